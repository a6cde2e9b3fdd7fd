// Opening links and files with the handlers of the user's desktop session: xdg-open, and
// xdg-email for "mailto:" addresses, started without a shell with the address as one argument.
//
//     LinuxOpener opener(processes, {"/usr/local/bin", "/usr/bin", "/bin"});
//     opener(*Url::parse("https://example.com"));     // false: refused or not started
//
// Only "http", "https" and "mailto" addresses and absolute file paths are opened; nothing that
// could read as an option of the handler (a text beginning with "-") is ever passed.
#pragma once

#include "foundation/Path.h"
#include "foundation/Url.h"
#include "platform/system/Processes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class LinuxOpener {
  public:
    // The processes must outlive the opener. The handlers are looked for in `searchFolders`.
    LinuxOpener(Processes &processes, std::vector<Path> searchFolders)
        : processes_(processes), searchFolders_(std::move(searchFolders)) {}

    // Whether a graphical session can be reached: DISPLAY or WAYLAND_DISPLAY is set.
    static bool hasDesktopSession(const std::map<std::string, std::string> &environment);
    // The folders of a PATH value, absolute ones only.
    static std::vector<Path> searchFoldersOf(const std::string &pathVariable);
    // The handler's name and the one argument, or nothing for an address that is not opened.
    static std::optional<std::vector<std::string>> command(const Url &url);

    bool operator()(const Url &url) const;
    // Whether the desktop names a default application for the URL's scheme: asks
    // `xdg-mime query default x-scheme-handler/<scheme>` (no shell; at most outputLimit bytes
    // read, and the program is stopped after queryTimeout seconds). False without the program,
    // for a scheme that is not plain letters, digits, "+", "-" and ".", or an empty answer.
    bool canOpen(const Url &url) const;
    static constexpr std::size_t outputLimit = 4096;
    static constexpr int queryTimeoutMilliseconds = 2000;

  private:
    Processes &processes_;
    std::vector<Path> searchFolders_;
};

} // namespace moorlane::platform
