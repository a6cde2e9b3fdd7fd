// The record of the platform's live services. main() makes one with makeLinuxPlatform() and
// installs it for the life of the process; owners are handed the services they use. Only the
// parameterless system() seams of the callers read Platform::current(), so that their logic
// can be wired to the live services without naming an implementation.
//
//     auto live = platform::makeLinuxPlatform();
//     platform::ScopedPlatform installed(*live);
//     FileDropPlanner::FileFacts::system();        // reaches live->files
//
// A test installs its own record (a simulated one, or one with a single member swapped) with
// ScopedPlatform for its duration.
#pragma once

#include "platform/runtime/Subscription.h"

#include <functional>
#include <memory>

namespace moorlane::platform {

class Clock;
class Queues;
class Files;
class StandardPaths;
class Processes;
class Screens;
class WindowServer;
class Workspace;
class Permissions;
class SystemDockHost;

struct Platform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Queues> queues;
    std::unique_ptr<Files> files;
    std::unique_ptr<StandardPaths> paths;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<WindowServer> windowServer;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<SystemDockHost> systemDock;
    // Until the returned subscription ends, the desktop seams (screens, window server,
    // workspace, permissions, system dock) answer from one reading of the desktop, so that one
    // control call sees one desktop and reads its description once. Empty where the desktop
    // needs no holding.
    std::function<Subscription()> holdDesktop;

    Platform();
    ~Platform();
    Platform(Platform &&) noexcept;
    Platform &operator=(Platform &&) noexcept;

    // The installed record. Throws std::logic_error when none is installed: a system() seam
    // used before main() or a test installed one is a programming error.
    static Platform &current();
};

// Installs a record as current() until destroyed, then restores the one before it. The
// record must outlive the scope; scopes nest and are made and ended on one thread.
class ScopedPlatform {
  public:
    explicit ScopedPlatform(Platform &platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform &) = delete;
    ScopedPlatform &operator=(const ScopedPlatform &) = delete;

  private:
    Platform *previous_;
};

// The real services of this machine (platform/linux), with the simulated desktop of
// sim::DesktopFile for what Linux lacks (screens, the window server, the workspace, the system
// dock, permissions): the file in the application's folder, read afresh at each question.
std::unique_ptr<Platform> makeLinuxPlatform();

} // namespace moorlane::platform
