// "radozov mcp" run as the main executable of the application bundle. Then the server's process
// counts as the running application, and a request to open the application reaches it instead
// of starting the application: the server runs on a thread of its own while the main thread runs
// the application object (no Dock icon, no menu bar), whose delegate answers such a request by
// starting a new, separate instance. The process exits as soon as the server has finished.
//
//     if (AppHostedServer::isMainExecutableOfAnApp()) {
//         return AppHostedServer::run(log, [&] { return MCPStdio::run(...); });  // exits
//     }
//     AppHostedServer::isMainExecutable("/Applications/Moorlane.app/Contents/MacOS/Moorlane",
//                                       "Moorlane")                                  // true
//     AppHostedServer::isMainExecutable("/usr/local/bin/Moorlane", "Moorlane")       // false
//
// Symbolic links are resolved first, so a link on the PATH that points into the bundle counts as
// the bundle's executable, while a copy outside a "MacOS" folder, or under another name, does not.
//
// Host is the seam to the process and its application object. On this system no application
// object receives requests to open the application, so Host::system() keeps the main thread
// waiting until the server ends the process, and the delegate is only ever asked by tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

namespace platform {
class Files;
}

class AppHostedServer {
  public:
    AppHostedServer() = delete;

    using Log = std::function<void(const std::string &line)>;
    // The failure's description, or none when the new instance started.
    using Launched = std::function<void(std::optional<std::string> failure)>;

    // The application object's delegate: it answers a request to open the application.
    class Delegate {
      public:
        using Open = std::function<void(const std::string &bundle, Launched completion)>;

        Delegate(Log log, Open open, std::string bundle);

        // Starts a new instance of the application at the bundle and logs how that went (the
        // completion may come on another thread); false, so that the application object does
        // nothing more itself.
        bool applicationShouldHandleReopen(bool hasVisibleWindows) const;

      private:
        Log log_;
        Open open_;
        std::string bundle_;
    };

    struct Host {
        // The folder of the main bundle, the executable name its information declares, and the
        // path of the running executable; none when unknown.
        std::function<std::optional<std::string>()> bundlePath;
        std::function<std::optional<std::string>()> executableName;
        std::function<std::optional<std::string>()> executablePath;
        // Makes the delegate the application object's delegate and prohibits activation.
        std::function<void(std::shared_ptr<const Delegate>)> install;
        // Runs the application's main loop on the calling thread; does not return in practice.
        std::function<void()> runMainLoop;
        // Ends the process with the status; called on the server's thread.
        std::function<void(int status)> exit;
        // Opens the application at the bundle as a new, separate instance.
        Delegate::Open openNewInstance;

        // The running executable, from /proc/self/exe, as forExecutable describes it, reading
        // through the installed platform's files.
        static Host system();
        // This system's host for the executable at `path`: its bundle is the folder above
        // "Contents/MacOS" when it sits there, otherwise its own folder, as for a tool outside
        // any bundle; the bundle's information is read as the application reads it
        // (platform::BundleInfo, Contents/Info.json). The files must outlive the host.
        static Host forExecutable(std::optional<std::string> path, platform::Files &files);

      private:
        static Host forExecutable(std::optional<std::string> path,
                                  std::function<platform::Files &()> files);
    };

    // Whether the bundle is an ".app", declares an executable name and the running executable
    // is that bundle's main executable; false as soon as one of these is unknown.
    static bool isMainExecutableOfAnApp();
    static bool isMainExecutableOfAnApp(const Host &host);

    static bool isMainExecutable(std::string_view path, std::string_view executableName);

    // Installs the delegate, starts a detached thread that runs `body` and then ends the process
    // with its status, and runs the main loop. Returns only when the host's main loop does (a
    // test's), with 0.
    static int run(const Log &log, std::function<int()> body);
    static int run(const Host &host, const Log &log, std::function<int()> body);
};

} // namespace moorlane
