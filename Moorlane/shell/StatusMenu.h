// The status item: the application's handle in the menu bar, as it has no icon in the system
// dock. A click opens the status menu, rebuilt from the current state on every click (the
// settings window, the window switcher and launcher, the pending update, shared or own lists,
// presets, the macOS Dock, auto-hide, hiding all docks, help, About and Quit). The controller
// keeps the item in step with the settings (it may be hidden) and the pending update (a dot on
// the icon), and registers the two fixed global shortcuts.
//
//     auto status = StatusItemController::make(manager, updateChecker, actions);
//     HotKey::setAction(DockShortcut::toggleDocks, [m] { m->toggleDocksByShortcut(); });
//     status->start();                     // item, shortcuts, and updates after each change
//     StatusMenu::build(*manager, actions, neighbours);   // what a click shows
//
// Main thread only; updates after a settings or update change run on a later turn of the main
// loop, never inside the change.
#pragma once

#include "core/model/DockOptions.h"
#include "core/model/WindowSwitcherShortcut.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::platform {
class Menu;
class StatusItem;
enum class MenuItemState;
} // namespace moorlane::platform

namespace moorlane {

class DockConfig;
class DockManager;
class UpdateChecker;

class StatusMenu {
  public:
    StatusMenu() = delete;

    // What the menu calls back into the application for.
    struct Actions {
        std::function<void()> showSettings;
        std::function<void()> showAbout;
        // The application's quit request, ended as a normal quit.
        std::function<void()> quit;
    };

    // The preset on screen: its slot and whether the docks changed since it was loaded.
    struct OnScreen {
        std::int64_t slot = 0;
        bool changed = false;
    };

    // What the menu reaches of other parts of the application. An empty function leaves its
    // entry disabled (or, for the update, out of the menu).
    struct Neighbours {
        // The update entry: shown while `updateTitle` gives a title.
        std::function<std::optional<std::string>()> updateTitle{};
        std::function<void()> updateAction{};
        // Presets.
        std::function<bool(std::int64_t slot)> loadPreset{};
        // With no name, asking before an occupied slot is replaced; true when saved.
        std::function<bool(std::int64_t slot)> savePreset{};
        std::function<void(std::int64_t slot)> adoptConnectedDisplays{};
        std::function<bool()> canUndoPresetLoad{};
        std::function<void()> undoPresetLoad{};
        std::function<bool()> presetSwitchingActive{};
        std::function<std::optional<OnScreen>()> presetOnScreen{};
        // The macOS Dock's settings, where the application cannot control it.
        std::function<void()> openDesktopAndDockSettings{};
        // Support reports.
        std::function<void()> reportProblem{};
        std::function<void()> createSupportReport{};

        // What this copy has: the update entry of the shared checker while it can check, the
        // presets through the manager (the preset on screen as the one whose content equals the
        // arrangement); the support reports through the manager, "Report a Problem…" only while
        // the build configures a support address.
        static Neighbours forManager(const std::shared_ptr<DockManager> &manager);
    };

    static std::shared_ptr<platform::Menu> build(DockManager &manager, const Actions &actions,
                                                 const Neighbours &neighbours);
    // Off when no dock shows the mode's list (or there are none), on when all do, else mixed.
    // Docks that mirror the macOS Dock match neither mode.
    static platform::MenuItemState state(DockMode mode, const std::vector<DockConfig> &docks);
    // "Moorlane Help": the help page for the bundle's first preferred localisation ("en"
    // without one); nothing while the build has no web site.
    static std::optional<std::string> helpLanguage();
};

class StatusItemController : public std::enable_shared_from_this<StatusItemController> {
    struct Token {};

  public:
    static constexpr const char *autosaveName = "Moorlane";

    static std::shared_ptr<StatusItemController> make(std::shared_ptr<DockManager> manager,
                                                      UpdateChecker &updateChecker,
                                                      StatusMenu::Actions actions,
                                                      StatusMenu::Neighbours neighbours);
    StatusItemController(Token, std::shared_ptr<DockManager> manager, UpdateChecker &updateChecker,
                         StatusMenu::Actions actions, StatusMenu::Neighbours neighbours);
    ~StatusItemController();
    StatusItemController(const StatusItemController &) = delete;
    StatusItemController &operator=(const StatusItemController &) = delete;

    // Whether the workspace asks for increased contrast or differentiation without colour.
    std::function<bool()> badgeOutlined;

    // Updates the item and the shortcuts now and after every later change of the settings or
    // the pending update.
    void start();
    // Ends the updates and gives the hot keys back; the item stays until the process ends.
    void stop();

    void updateStatusItem();
    // Registers each fixed shortcut that is wanted and has an action in the application's hot
    // keys (HotKey), releases the others; the first failure of the run is reported.
    void updateShortcut();
    // A left or right click on the item: opens a freshly built menu and detaches it after.
    void statusItemClicked();

    const std::shared_ptr<platform::StatusItem> &statusItem() const { return statusItem_; }
    const std::optional<std::string> &shownUpdate() const { return shownUpdate_; }
    bool reportedShortcutFailure() const { return reportedShortcutFailure_; }
    static bool isRegistered(DockShortcut shortcut);
    // The actions of the two fixed shortcuts in the application's hot keys: showing or hiding
    // the docks, and keyboard navigation's focus. The manager is held weakly.
    static void setShortcutActions(const std::shared_ptr<DockManager> &manager);

  private:
    bool wanted(DockShortcut shortcut) const;
    void reportFailure(DockShortcut shortcut);

    std::shared_ptr<DockManager> manager_;
    UpdateChecker &updateChecker_;
    StatusMenu::Actions menuActions_;
    StatusMenu::Neighbours neighbours_;
    std::shared_ptr<platform::StatusItem> statusItem_;
    std::optional<std::string> shownUpdate_;
    bool reportedShortcutFailure_ = false;
    std::vector<platform::Subscription> subscriptions_;
};

} // namespace moorlane
