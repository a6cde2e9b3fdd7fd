// The record of the platform's live services. main() makes one with makeLinuxPlatform() and
// installs it for the life of the process; owners are handed the services they use. Only the
// parameterless system() seams of the callers read Platform::current(), so that their logic
// can be wired to the live services without naming an implementation.
//
//     auto live = platform::makeLinuxPlatform({.role = platform::LinuxOptions::Role::application});
//     platform::ScopedPlatform installed(*live);
//     FileDropPlanner::FileFacts::system();        // reaches live->files
//
// A test installs its own record (sim::makePlatform, or one with a single member swapped) with
// ScopedPlatform for its duration. Members a role does not have are null: a control call has
// no main loop, file watch, Trash, bookmarks, signals, plug-ins, login item, system events,
// dialogs, notes or windows.
#pragma once

#include "platform/runtime/Subscription.h"

#include <functional>
#include <memory>

namespace moorlane::platform {

class Clock;
class MainLoop;
class Queues;
class Files;
class Bookmarks;
class TrashService;
class FileWatch;
class StandardPaths;
class UserDefaults;
class AppBundle;
class Processes;
class Signals;
class PluginLoader;
class LoginItemService;
class Screens;
class WindowServer;
class Workspace;
class SystemEvents;
class Permissions;
class SystemDockHost;
class Dialogs;
class DistributedNotifications;
class WindowSystem;
class DisplayLinks;
class Fonts;
class Symbols;
class HotKeyCenter;
class MenuHost;
class Pasteboards;
class Accessibility;
class EventMonitors;
class Cursors;
class AXClient;
class Drags;
class HelperConnector;
class SystemReadings;
class AudioSystem;
class Brightness;
class Geocoder;
class MediaPlayers;
class Thumbnails;
class WindowPictures;
class Volumes;

struct Platform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<MainLoop> mainLoop;
    std::unique_ptr<Queues> queues;
    std::unique_ptr<Files> files;
    std::unique_ptr<FileWatch> fileWatch;
    // Null in a control call.
    std::unique_ptr<TrashService> trash;
    std::unique_ptr<Bookmarks> bookmarks;
    std::unique_ptr<StandardPaths> paths;
    // Both null in a control call, which never reads the application's defaults or bundle.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppBundle> bundle;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<Signals> signals;
    std::unique_ptr<PluginLoader> plugins;
    std::unique_ptr<LoginItemService> loginItems;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<WindowServer> windowServer;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<SystemEvents> systemEvents;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<SystemDockHost> systemDock;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<DistributedNotifications> distributed;
    std::unique_ptr<WindowSystem> windows;
    // Frame ticks for animation; a control call has none.
    std::unique_ptr<DisplayLinks> displayLinks;
    // A control call has none of these six.
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<Symbols> symbols;
    std::unique_ptr<HotKeyCenter> hotKeys;
    std::unique_ptr<MenuHost> menus;
    std::unique_ptr<Pasteboards> pasteboards;
    std::unique_ptr<Accessibility> accessibility;
    // Simulated only; a control call has none.
    std::unique_ptr<EventMonitors> monitors;
    // The pointer's shape; a control call has none.
    std::unique_ptr<Cursors> cursors;
    // Other applications' Accessibility; simulated only, null in a control call.
    std::unique_ptr<AXClient> ax;
    // Pictures of other applications' windows; simulated only, null in a control call.
    std::unique_ptr<WindowPictures> windowPictures;
    // Drag sessions of the application's windows; null in a control call.
    std::unique_ptr<Drags> drags;
    // The connection to the privileged helper; null in a control call.
    std::unique_ptr<HelperConnector> helper;
    // The machine's batteries, load and addresses for the information tiles; null in a control
    // call.
    std::unique_ptr<SystemReadings> readings;
    // The sound devices: the sound server through the audio module in the application, the
    // simulated ones in tests; null in a control call.
    std::unique_ptr<AudioSystem> audio;
    // The displays' brightness: simulated (Linux has no general route); null in a control call.
    std::unique_ptr<Brightness> brightness;
    // The place search for weather places: simulated and offline (Linux has none); null in a
    // control call.
    std::unique_ptr<Geocoder> geocoder;
    // The music players the media controls steer: simulated (Linux has no such events); null in
    // a control call.
    std::unique_ptr<MediaPlayers> mediaPlayers;
    // Pictures of PNG and JPEG files for the stacks; a control call has none.
    std::unique_ptr<Thumbnails> thumbnails;
    // The mounted volumes and ejecting them: the mount table is real on Linux, ejecting
    // simulated; null in a control call.
    std::unique_ptr<Volumes> volumes;
    // Texts that change "from version 27 on" keep the older form on Linux.
    int systemMajorVersion = 26;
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

struct LinuxOptions {
    enum class Role {
        // A radozov call: the record it always had, so that a call starts no slower. No main
        // loop, watch or thread; the desktop's description is read at each question (one
        // reading per held call).
        control,
        // The application: the real main loop, file watch, plug-in loader and login item, and
        // the live desktop, which follows its description file. Its signals are the caller's,
        // blocked before this record starts a thread.
        application,
    };
    Role role = Role::control;
};

// The real services of this machine (platform/linux), with the simulated desktop of
// sim::DesktopFile for what Linux lacks (screens, the window server, the workspace, the system
// dock, permissions, dialogs, notes): the file "simulated-desktop.json" in the application's
// folder.
std::unique_ptr<Platform> makeLinuxPlatform(const LinuxOptions &options = {});

} // namespace moorlane::platform
