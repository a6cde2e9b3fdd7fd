/*
 * Passes the settings model's window switcher and launcher requests to the dock manager, both
 * following the same pattern. Each call locks the manager anew: opening does nothing when it is
 * gone, while the status and inactivity queries answer with fixed values.
 */
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/ManagerBackend.h"
#include "Moorlane/manager/ShortcutInactivity.h"
#include "Moorlane/switcher/WindowSwitcher.h"

namespace moorlane {

namespace {

// Shared by both status queries, so the switcher and the launcher give the same answer when the
// manager is gone.
constexpr WindowShortcutStatus withoutManager{.kind = WindowShortcutStatus::Kind::savedInactive};

} // namespace

bool ManagerBackend::windowSwitcherCanOpen() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->windowSwitcherCanOpen();
}

void ManagerBackend::openWindowSwitcher() {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->openWindowSwitcher(std::nullopt);
    }
}

WindowShortcutStatus ManagerBackend::windowSwitcherShortcutStatus() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->windowSwitcherShortcutStatus() : withoutManager;
}

std::optional<WindowShortcutInactiveReason> ManagerBackend::windowSwitcherInactivity() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    // The fallback is a filled optional holding a value-initialized reason, not an empty one, so a
    // missing manager is still reported as a reason for inactivity.
    return manager ? manager->windowSwitcherInactivity() : WindowShortcutInactiveReason{};
}

void ManagerBackend::openLauncher() {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->openLauncher();
    }
}

WindowShortcutStatus ManagerBackend::launcherShortcutStatus() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->launcherShortcutStatus() : withoutManager;
}

std::optional<WindowShortcutInactiveReason> ManagerBackend::launcherInactivity() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->launcherInactivity() : WindowShortcutInactiveReason{};
}

} // namespace moorlane
