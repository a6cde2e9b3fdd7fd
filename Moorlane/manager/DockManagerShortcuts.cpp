// Shortcuts of the manager: hiding every dock (or holding auto-hiding docks revealed) by one
// toggle, and the window switcher's and the launcher's user-chosen hot keys: when each may be in
// effect, why not, their registration kept in line with the settings, and their edits.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/ManagerWindowPanelHost.h"
#include "Moorlane/support/StringTables.h"
#include "platform/input/HotKeys.h"

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace moorlane {

// ---- Docks hidden by shortcut ----

void DockManager::announceLookedUp(std::string_view text) { announce(StringTables::lookup(text)); }

// The flag is set first, so that the opacity and the reveal already work with the hold. A hide
// that is still pending is cancelled before the reveal, or it could fire into it.
void DockManager::holdRevealed(DockPanelController &controller) {
    controller.isHeldByShortcut = true;
    controller.refreshOverlapOpacity();
    controller.delayedHide().cancel();
    controller.reveal();
}

void DockManager::releaseHold(DockPanelController &controller) {
    controller.isHeldByShortcut = false;
    controller.refreshOverlapOpacity();
    controller.delayedHide().cancel();
    // Ending the hold does not by itself hide the bar: the pointer, an open menu, a drag or
    // another hold keeps it revealed, and a bar that does not park has nowhere to hide.
    if (controller.parks && !controller.pointerInside && !controller.menuOpen &&
        !controller.dragging && controller.extraHolds.empty()) {
        // The controller's own delayed hide, which tests the holds again when it fires.
        controller.scheduleHide();
    }
}

// The cases are tried in a fixed order: docks hidden by the shortcut come back, held docks are let
// go, parking docks are held revealed, and only if there are none of these is everything hidden.
// With one auto-hiding and one fixed dock, the first press reveals the auto-hiding one, the second
// releases it, and the fixed one is never touched.
void DockManager::toggleDocksByShortcut() {
    if (didShutDown_) {
        return;
    }
    if (docksHiddenByShortcut.value()) {
        docksHiddenByShortcut.set(false);
        rebuildPanels();
        announceLookedUp("Docks shown");
        return;
    }
    // The controllers are collected before any of them is acted on, so the walk over controllers_
    // is finished whatever those calls do; the shared pointers keep them alive meanwhile.
    std::vector<std::shared_ptr<DockPanelController>> held;
    std::vector<std::shared_ptr<DockPanelController>> parking;
    for (const auto &[id, controller] : controllers_) {
        if (controller->isHeldByShortcut) {
            held.push_back(controller);
        }
        if (controller->parks) {
            parking.push_back(controller);
        }
    }
    if (!held.empty()) {
        for (const auto &controller : held) {
            releaseHold(*controller);
        }
        announceLookedUp("Docks hidden");
        return;
    }
    if (!parking.empty()) {
        for (const auto &controller : parking) {
            holdRevealed(*controller);
        }
        announceLookedUp("Docks shown");
        return;
    }
    docksHiddenByShortcut.set(true);
    rebuildPanels();
    announceLookedUp("Docks hidden");
}

// Sets a given state where toggleDocksByShortcut flips it, and never holds a dock revealed. A
// state that is already in effect is a success without a rebuild or an announcement; false comes
// only after shutdown.
bool DockManager::setDocksHiddenByShortcut(bool hidden) {
    if (didShutDown_) {
        return false;
    }
    if (hidden == docksHiddenByShortcut.value()) {
        return true;
    }
    // The holds are dropped before hiding, so that no controller still counts as held when the
    // toggle next looks for held ones.
    if (hidden) {
        std::vector<std::shared_ptr<DockPanelController>> held;
        for (const auto &[id, controller] : controllers_) {
            if (controller->isHeldByShortcut) {
                held.push_back(controller);
            }
        }
        for (const auto &controller : held) {
            releaseHold(*controller);
        }
    }
    docksHiddenByShortcut.set(hidden);
    rebuildPanels();
    announceLookedUp(hidden ? "Docks hidden" : "Docks shown");
    return true;
}

// ---- Conditions ----

bool DockManager::isAwake() const {
    // A display lifecycle that nobody has asked for yet counts as not awake, the same test that
    // keeps rebuildPanels from running.
    return screensAwake_ && sessionActive_ && displayLifecycle_ && displayLifecycle_->isReady();
}

bool DockManager::windowSwitcherCanOpen() const {
    if (!isRunning() || !isAwake()) {
        return false;
    }
    // A missing accessibility permission does not keep the switcher from opening, though any other
    // obstacle to window tracking does. Its shortcut is stricter: windowShortcutUsable wants the
    // tracking to be available.
    const Availability tracking = environment().usable(Capability::windowTracking);
    return tracking.isAvailable() || (tracking.kind() == Availability::Kind::needsPermission &&
                                      tracking.permission() == Permission::accessibility);
}

bool DockManager::launcherCanOpen() const { return isRunning() && !environment().sandboxed(); }

// Asked twice: when the key is registered and again when it fires, since sleep or a withdrawn
// permission may come in between.
bool DockManager::windowShortcutUsable() const {
    return allowsWindowShortcutRegistration && isRunning() && isAwake() &&
           environment().usable(Capability::windowTracking).isAvailable() &&
           environment().availability(Capability::globalShortcut).isAvailable();
}

// Asks neither for an awake session nor for window tracking, unlike the switcher's condition, so
// this key can stay registered while the displays are not ready.
bool DockManager::launcherShortcutUsable() const {
    return allowsWindowShortcutRegistration && isRunning() &&
           environment().availability(Capability::globalShortcut).isAvailable() &&
           !environment().sandboxed();
}

// Returns the first obstacle found, so the order sets what the user is told: a saved shortcut that
// breaks a rule is named even if a permission is missing as well. A default reason stands for a
// manager that is not running or not awake, and no value means that nothing stands in the way.
// Having no saved shortcut is not a reason.
std::optional<WindowShortcutInactiveReason> DockManager::windowSwitcherInactivity() const {
    if (const auto &saved = settings->windowSwitcherShortcut) {
        if (const auto conflict = WindowShortcutRules::conflict(*saved)) {
            return WindowShortcutInactiveReason::conflictWith(*conflict);
        }
    }
    if (const Availability tracking = environment().usable(Capability::windowTracking);
        !tracking.isAvailable()) {
        return WindowShortcutInactiveReason::capability(tracking);
    }
    if (const Availability global = environment().availability(Capability::globalShortcut);
        !global.isAvailable()) {
        return WindowShortcutInactiveReason::capability(global);
    }
    if (!allowsWindowShortcutRegistration) {
        return WindowShortcutInactiveReason{
            .kind = WindowShortcutInactiveReason::Kind::registrationDisabled};
    }
    if (!isRunning() || !isAwake()) {
        return WindowShortcutInactiveReason{};
    }
    return std::nullopt;
}

// Must stay in step with launcherShortcutUsable: a condition added there without a reason here
// would show the shortcut as active while it is not registered.
std::optional<WindowShortcutInactiveReason> DockManager::launcherInactivity() const {
    if (const auto &saved = settings->launcherShortcut) {
        if (const auto conflict = WindowShortcutRules::conflict(*saved)) {
            return WindowShortcutInactiveReason::conflictWith(*conflict);
        }
    }
    if (const Availability global = environment().availability(Capability::globalShortcut);
        !global.isAvailable()) {
        return WindowShortcutInactiveReason::capability(global);
    }
    // The launcher's shortcut is never registered in a sandbox: say so, rather than show a
    // shortcut that looks active and does nothing.
    if (environment().sandboxed()) {
        return WindowShortcutInactiveReason::capability(
            Availability::unavailable(Unavailability::sandbox));
    }
    if (!allowsWindowShortcutRegistration) {
        return WindowShortcutInactiveReason{
            .kind = WindowShortcutInactiveReason::Kind::registrationDisabled};
    }
    if (!isRunning()) {
        return WindowShortcutInactiveReason{};
    }
    return std::nullopt;
}

// ---- Controllers and registration ----

WindowSwitcherShortcutController &DockManager::windowShortcutController() {
    if (!windowShortcutController_) {
        windowShortcutController_ = std::make_unique<WindowSwitcherShortcutController>(
            WindowHotKeyBackend::system(), [weak = weak_from_this()] {
                // The controller belongs to the manager, so its functions hold only a weak
                // reference. The conditions are tested again because they may have changed since
                // the key was registered. The empty value means that no particular dock is asked
                // for.
                const auto manager = weak.lock();
                if (manager && manager->windowShortcutUsable() && manager->windowSwitcherOpen) {
                    manager->windowSwitcherOpen(std::nullopt);
                }
            });
        // A change in the controller is passed on as a change of the manager, so whoever shows the
        // shortcut's status by observing the manager looks again.
        windowShortcutController_->onChange = [weak = weak_from_this()] {
            if (const auto manager = weak.lock()) {
                manager->objectWillChange.send();
            }
        };
    }
    return *windowShortcutController_;
}

WindowSwitcherShortcutController &DockManager::launcherShortcutController() {
    if (!launcherShortcutController_) {
        launcherShortcutController_ = std::make_unique<WindowSwitcherShortcutController>(
            WindowHotKeyBackend::system(), [weak = weak_from_this()] {
                const auto manager = weak.lock();
                if (manager && manager->launcherShortcutUsable()) {
                    // openLauncher closes a launcher that is already open, so the same key opens
                    // and closes it.
                    manager->openLauncher();
                }
            });
        launcherShortcutController_->onChange = [weak = weak_from_this()] {
            if (const auto manager = weak.lock()) {
                manager->objectWillChange.send();
            }
        };
    }
    return *launcherShortcutController_;
}

// Cannot be const: the first question about the status makes the controller.
WindowShortcutStatus DockManager::windowSwitcherShortcutStatus() {
    return windowShortcutController().status();
}

WindowShortcutStatus DockManager::launcherShortcutStatus() {
    return launcherShortcutController().status();
}

namespace {

// A saved shortcut that breaks a rule (no modifier, Command-Tab, an invalid key) is reported by its
// inactivity reason and never registered: a bare key held globally would take it from every
// application.
bool registrable(const std::optional<WindowSwitcherShortcut> &saved) {
    // An empty setting passes, so usability then depends on the conditions alone.
    return !saved || !WindowShortcutRules::conflict(*saved);
}

} // namespace

// Handles the launcher's key as well as the switcher's. Call it whenever the settings or one of
// the conditions change; after shutdown it does nothing.
void DockManager::reconcileWindowSwitcherShortcut() {
    if (didShutDown_) {
        return;
    }
    launcherShortcutController().reconcile(settings->launcherShortcut,
                                           launcherShortcutUsable() &&
                                               registrable(settings->launcherShortcut));
    const bool windowUsable =
        windowShortcutUsable() && registrable(settings->windowSwitcherShortcut);
    if (shortcutCommitPrepared_) {
        // An edit of this shortcut is being written: its transaction decides the registration.
        windowShortcutController().invalidateIfUnusable(windowUsable);
    } else {
        windowShortcutController().reconcile(settings->windowSwitcherShortcut, windowUsable);
    }
}

// Returns false with nothing written when the launcher already has the shortcut, when it breaks a
// rule, or when the controller's stored value is not the saved one. An empty shortcut passes the
// first and the last of the tests on its own value and so clears the setting.
bool DockManager::editWindowSwitcherShortcut(
    const std::optional<WindowSwitcherShortcut> &shortcut) {
    if (shortcut && shortcut == settings->launcherShortcut) {
        return false;
    }
    // Brings the controller up to the saved setting first; if stored still differs after this, the
    // edit is given up rather than started from a wrong value.
    reconcileWindowSwitcherShortcut();
    WindowSwitcherShortcutController &controller = windowShortcutController();
    const std::optional<WindowSwitcherShortcut> saved = settings->windowSwitcherShortcut;
    const bool usable = windowShortcutUsable();
    if (controller.stored() != saved) {
        return false;
    }
    if (shortcut && WindowShortcutRules::conflict(*shortcut)) {
        return false;
    }
    // The function refers to the argument shortcut, so it must run before this method returns.
    return controller.transact(shortcut, usable, true, [this, &shortcut] {
        // The earlier value is kept so that edits may nest. The outer one finds false, sets true,
        // writes, restores false and reconciles; an inner one finds true, leaves it true and
        // leaves the reconciling to the outer one.
        const bool before = std::exchange(shortcutCommitPrepared_, true);
        const bool result =
            edit([&](DockSettings &copy) { copy.windowSwitcherShortcut = shortcut; });
        shortcutCommitPrepared_ = before;
        if (!before) {
            reconcileWindowSwitcherShortcut();
        }
        return result;
    });
}

bool DockManager::editLauncherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut) {
    // The two hot keys may not be equal, but both may be empty, which is why shortcut itself is
    // tested first.
    if (shortcut && shortcut == settings->windowSwitcherShortcut) {
        return false;
    }
    if (!didShutDown_) {
        launcherShortcutController().reconcile(settings->launcherShortcut,
                                               launcherShortcutUsable());
    }
    WindowSwitcherShortcutController &controller = launcherShortcutController();
    const std::optional<WindowSwitcherShortcut> saved = settings->launcherShortcut;
    const bool usable = launcherShortcutUsable();
    if (controller.stored() != saved) {
        return false;
    }
    if (shortcut && WindowShortcutRules::conflict(*shortcut)) {
        return false;
    }
    return controller.transact(shortcut, usable, true, [this, &shortcut] {
        return edit([&](DockSettings &copy) { copy.launcherShortcut = shortcut; });
    });
}

// ---- Opening ----

void DockManager::openWindowSwitcher(std::optional<Uuid> dockID) {
    if (!windowSwitcherCanOpen()) {
        return;
    }
    // The panel is made on the first opening and kept; the dock is handed over on each call, so a
    // later opening may be for another one.
    if (!windowSwitcherPanelStorage_) {
        windowSwitcherPanelStorage_ =
            systemWindowSwitcherPanel(shared_from_this(), windowSwitcherPermissionSettings);
    }
    windowSwitcherPanelStorage_->open(dockID);
}

void DockManager::openLauncher() {
    if (!isRunning() || environment().sandboxed()) {
        return;
    }
    if (!launcherPanelStorage_) {
        launcherPanelStorage_ = LauncherPanelController::system(launcherServices());
    }
    // A second call closes the launcher, which gives a caller such as the hot key a toggle without
    // keeping any state.
    if (launcherPanelStorage_->isOpen()) {
        launcherPanelStorage_->close(false);
    } else {
        launcherPanelStorage_->open();
    }
}

// Builds the set of functions through which the launcher reaches the manager. Once the manager is
// gone, the lists come back empty and the actions do nothing, so the launcher needs no test of its
// own before a call.
LauncherPanelController::Manager DockManager::launcherServices() {
    const std::weak_ptr<DockManager> weak = weak_from_this();
    // Every member asks for the manager afresh: the launcher lives as long as the manager keeps
    // it, and its functions must never keep the manager alive.
    LauncherPanelController::Manager services;
    services.exists = [weak] { return !weak.expired(); };
    // Stricter than exists: a manager that is still there but no longer running, or that is
    // sandboxed, may be asked for lists but is not to act.
    services.mayAct = [weak] {
        const auto self = weak.lock();
        return self && self->isRunning() && !self->environment().sandboxed();
    };
    services.dockIDs = [weak] {
        std::vector<Uuid> ids;
        if (const auto self = weak.lock()) {
            for (const DockConfig &dock : self->settings->docks) {
                ids.push_back(dock.id);
            }
        }
        return ids;
    };
    services.presets = [weak] {
        std::vector<LauncherPreset> presets;
        if (const auto self = weak.lock()) {
            for (const DockPreset &preset : self->settings->presets) {
                presets.push_back({preset.slot, preset.name});
            }
        }
        return presets;
    };
    services.tiles = [weak](const Uuid &dockID) {
        const auto self = weak.lock();
        // The list of running applications is left empty here, whereas rebuildPanels passes the
        // real one.
        return self ? self->tiles(dockID, self->settings.value(), {}) : std::vector<Tile>{};
    };
    services.launch = [weak](const Tile &tile, const Uuid &dockID) {
        if (const auto self = weak.lock()) {
            self->launch(tile, dockID, false);
        }
    };
    services.openFile = [weak](const Path &file, const Uuid &dockID) {
        if (const auto self = weak.lock()) {
            self->openFile(file, dockID);
        }
    };
    services.loadPreset = [weak](std::int64_t slot) {
        if (const auto self = weak.lock()) {
            self->loadPreset(slot, PresetLoadOrigin::user);
        }
    };
    // The token must go back through popKeyFocus to end the focus it stands for. No value means
    // that the manager was gone and nothing was pushed.
    services.pushKeyFocus = [weak](const std::string &reason) -> std::optional<Uuid> {
        const auto self = weak.lock();
        return self ? std::optional<Uuid>(self->keyFocus_.push(reason)) : std::nullopt;
    };
    services.popKeyFocus = [weak](const Uuid &token) {
        if (const auto self = weak.lock()) {
            self->keyFocus_.pop(token);
        }
    };
    services.dismissPopover = [weak] {
        if (const auto self = weak.lock()) {
            self->popovers().dismiss(PopoverDismissReason::replaced);
        }
    };
    services.applicationRoots = [weak] {
        const auto self = weak.lock();
        // The manager's own roots count only while it lives and has a function for them; otherwise
        // the launcher's default roots are used, so this never fails for want of a manager.
        return self && self->launcherApplicationRoots
                   ? self->launcherApplicationRoots()
                   : LauncherPanelController::defaultApplicationRoots();
    };
    return services;
}

} // namespace moorlane
