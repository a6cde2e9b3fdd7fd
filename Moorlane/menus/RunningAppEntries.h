// A running application's entries in a context menu: its windows (read from the application
// while the menu is built, for a tenth of a second at most), its own New Window commands (which
// may arrive later and are then inserted into the open menu), "Show in Finder", and hide and
// quit. The tile menu of an application calls, in this order:
//
//     DockMenus::addRunningAppEntries(*menu, app, adopt);   // windows and new-window entries
//     ... "Options" with DockMenus::addShowInFinder(options, tile.url) ...
//     DockMenus::addRunningAppActions(*menu, app);          // show all, hide or show, quit
//
// The pieces that do not depend on the menu: the window titles shortened in the middle to the
// menu's width, and the closure that quits the application, checked when chosen so that a quit
// never reaches another process.
//
//     std::string shown = windowMenuTitle(title, 320, [&](std::string_view t) {
//         return fonts.measure(t, Font::menu()).width; });
//     if (auto quit = quitter(app, QuitRoute::direct, services)) (*quit)(false);
//
// Main thread only, over the installed platform.
#pragma once

#include "Moorlane/catalog/SystemDockWindows.h"
#include "Moorlane/tiles/AppNewWindowCommand.h"
#include "core/environment/Availability.h"
#include "core/environment/RuntimeEnvironment.h"
#include "foundation/Path.h"
#include "platform/input/Menus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane::platform {
class RunningApplication;
}

namespace moorlane {

// The title read from another application, cleaned (white space runs folded, controls and
// format characters removed, at most 200 bytes) and shortened in the middle with "…" until it
// measures at most maxWidth.
std::string windowMenuTitle(std::string_view title, double maxWidth,
                            const std::function<double(std::string_view)> &measure);

// How other applications are quit: through the helper, directly, or not at all.
enum class QuitRoute { helper, direct, none };

struct QuitServices {
    // Sends the helper's quit request for the pid, as a request the user made; the reply
    // tells whether it succeeded.
    std::function<void(std::int32_t pid, bool force, std::function<void(bool)> reply)> helperQuit;
    // The application that runs with this pid now; nullptr when none does.
    std::function<std::shared_ptr<platform::RunningApplication>(std::int32_t pid)> running;
    std::function<void()> beep;
};

// The closure that quits the application (force: forcibly), or nothing when the route is none.
// When chosen, the application must not have terminated and the process of its pid must still
// be the one launched at its launch date; otherwise the beep, and nothing is sent. A failed
// helper reply beeps.
std::optional<std::function<void(bool force)>>
quitter(const std::shared_ptr<platform::RunningApplication> &app, QuitRoute route,
        QuitServices services);

// ---- The menu's entries ----

// What the entries reach beyond the installed platform: the helper link (which starts only with
// sandbox evidence) and the shell's permission centre. Replaceable by tests and by the shell.
struct RunningAppServices {
    // The process facts as probed now; by default the process's environment probe.
    std::function<RuntimeFacts()> probeFacts;
    // Asks for the permission, or opens its pane; by default the Accessibility pane opens.
    std::function<void(Permission)> askOrOpenSettings;
    // The permission's name as System Settings shows it.
    std::function<std::string(Permission)> permissionTitle;
    // The product name of the running bundle.
    std::function<std::string()> productName;
    // The helper's quit request; by default through the helper link.
    std::function<void(std::int32_t pid, bool force, std::function<void(bool)> reply)> helperQuit;

    static RunningAppServices system();
    // The record the entries use; starts as system().
    static RunningAppServices &shared();
};

// Inserts a running application's new-window entries that arrive after its menu was built: while
// the menu is open at once, before it opens when it opens, never after it closed, at most once.
// It is the menu's delegate (the delegate it replaces still hears every call) and lives exactly
// as long as the menu, which it holds weakly.
class AppMenuEntriesUpdate final : public platform::MenuDelegate {
    struct Made {};

  public:
    static std::shared_ptr<AppMenuEntriesUpdate>
    make(const std::shared_ptr<platform::Menu> &menu,
         std::shared_ptr<platform::RunningApplication> app,
         std::function<void(platform::Menu &)> adopt);
    AppMenuEntriesUpdate(Made, const std::shared_ptr<platform::Menu> &menu,
                         std::shared_ptr<platform::RunningApplication> app,
                         std::function<void(platform::Menu &)> adopt);

    // Where the first late item goes.
    std::size_t insertionIndex = 0;

    // Moves the entries' items into the menu at insertionIndex, when the menu is there and has
    // not closed, nothing was inserted yet, the application still runs, the entries are not
    // empty and the window list is usable now.
    void insert(const AppNewWindowCommand::DockEntries &entries);
    // The entries read: inserted now while the menu is open, else kept for its opening.
    void arrived(const AppNewWindowCommand::DockEntries &entries);
    // Entries were added while the menu was built.
    void markInserted() { inserted_ = true; }

    bool inserted() const { return inserted_; }
    bool isOpen() const { return isOpen_; }
    bool closed() const { return closed_; }
    bool hasPending() const { return pending_.has_value(); }
    std::shared_ptr<platform::Menu> menu() const { return menu_.lock(); }

    void menuNeedsUpdate(platform::Menu &menu) override;
    void menuWillOpen(platform::Menu &menu) override;
    void menuDidClose(platform::Menu &menu) override;

  private:
    std::weak_ptr<platform::Menu> menu_;
    std::shared_ptr<platform::RunningApplication> app_;
    std::function<void(platform::Menu &)> adopt_;
    std::shared_ptr<platform::MenuDelegate> previous_;
    bool inserted_ = false;
    bool isOpen_ = false;
    bool closed_ = false;
    std::optional<AppNewWindowCommand::DockEntries> pending_;
};

} // namespace moorlane

namespace moorlane::DockMenus {

// The result of starting the reads for one menu: the window list's availability when they
// started and one getter each, called at most once, on the main thread, while the menu is built.
struct AppReads {
    Availability availability = Availability::available();
    std::function<std::vector<SystemDockWindows::AppWindow>()> windows;
    std::function<AppNewWindowCommand::DockEntries()> entries;
};

// How long a menu waits for its reads, and the width of a window's entry.
inline constexpr double readWait = 0.1;
inline constexpr double windowTitleWidth = 320;

// The running application's window section and new-window entries, reads started now: the
// windows it lists within a tenth of a second, the entries known by then, and the entries that
// arrive later inserted below the window section while the menu is open or when it opens.
// `adopt` sees the late entries' items before they move into the menu. The menu must be held by
// a shared pointer; the object that inserts late entries becomes its delegate and lives with it.
void addRunningAppEntries(platform::Menu &menu,
                          const std::shared_ptr<platform::RunningApplication> &app,
                          std::function<void(platform::Menu &)> adopt);

// "Show in Finder", enabled exactly when a file is given; it reveals the file in the viewer.
void addShowInFinder(platform::Menu &menu, const std::optional<Path> &file);

// "Show All Windows" (or why not), "Hide" or "Show", then "Quit" with "Force Quit" as its
// Option alternate (never for the file viewer). No separator.
void addRunningAppActions(platform::Menu &menu,
                          const std::shared_ptr<platform::RunningApplication> &app);

// Opens the Accessibility privacy pane of System Settings (the older address first).
void openAccessibilitySettings();

// ---- The pieces the entry point is made of ----

// Brings the runtime environment up to date and starts the window read (and the new-window
// entries' read when asked for) on the menu-reads pool; `entriesReady` hears the entries on the
// main loop when their read ends, in time or late. Nothing starts without a usable window list.
AppReads startReads(const std::shared_ptr<platform::RunningApplication> &app, bool withEntries,
                    std::function<void(const AppNewWindowCommand::DockEntries &)> entriesReady);
// The window entries (each with its Option alternate that closes it), then "Close All Windows"
// or the Accessibility permission block, then a separator when anything was added.
void addRunningAppWindows(platform::Menu &menu,
                          const std::shared_ptr<platform::RunningApplication> &app,
                          const AppReads &reads);
// The new-window block, ending with a separator; nothing for no entries.
void addAppDockEntries(platform::Menu &menu, const AppNewWindowCommand::DockEntries &entries);
// The quit closure over the environment's route and the shared services.
std::optional<std::function<void(bool force)>>
quitter(const std::shared_ptr<platform::RunningApplication> &app);
// The title measured in the menu font.
std::string windowMenuTitle(std::string_view title, double maxWidth);

} // namespace moorlane::DockMenus
