// Whether "radozov mcp" runs as the main executable of the application bundle, in which case a
// request to open the application reaches the server's process and must start a separate
// instance instead.
//
//     AppHostedServer::isMainExecutable("/Applications/Moorlane.app/Contents/MacOS/Moorlane",
//                                       "Moorlane")                                  // true
//     AppHostedServer::isMainExecutable("/usr/local/bin/Moorlane", "Moorlane")       // false
//
// Symbolic links are resolved first, so a link on the PATH that points into the bundle counts as
// the bundle's executable, while a copy outside a "MacOS" folder, or under another name, does not.
#pragma once

#include <string_view>

namespace moorlane {

class AppHostedServer {
  public:
    AppHostedServer() = delete;

    static bool isMainExecutable(std::string_view path, std::string_view executableName);
};

} // namespace moorlane
