// The delegate's menus: the main menu installed once before the main loop runs, and the status
// item with its menu and the two fixed global shortcuts, started by the launch.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/shell/AppDelegate.h"
#include "Moorlane/shell/ApplicationMenus.h"
#include "Moorlane/shell/StatusMenu.h"
#include "platform/Platform.h"
#include "platform/input/Menus.h"

namespace moorlane {

void AppDelegate::showAboutPanel() {
    ++aboutPanelRequests_;
    manager_->log("the About panel was asked for (not part of this build)");
}

void AppDelegate::installApplicationMenu() {
    platform::MenuHost *menus = platform::Platform::current().menus.get();
    if (!menus) {
        return;
    }
    ApplicationEditingMenu::install(*menus);
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    ApplicationMenus::installApplicationMenu(
        *menus, {
                    .showAbout =
                        [weak] {
                            if (const auto self = weak.lock()) {
                                self->showAboutPanel();
                            }
                        },
                    .showSettings =
                        [weak] {
                            if (const auto self = weak.lock()) {
                                self->settingsWindow_.show(std::nullopt);
                            }
                        },
                    .quit =
                        [weak] {
                            if (const auto self = weak.lock()) {
                                self->terminate();
                            }
                        },
                });
}

void AppDelegate::startStatusItem() {
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    StatusMenu::Actions actions{
        .showSettings =
            [weak] {
                if (const auto self = weak.lock()) {
                    self->settingsWindow_.show(std::nullopt);
                }
            },
        .showAbout =
            [weak] {
                if (const auto self = weak.lock()) {
                    self->showAboutPanel();
                }
            },
        .quit =
            [weak] {
                if (const auto self = weak.lock()) {
                    self->terminate();
                }
            },
    };
    statusItemController_ = StatusItemController::make(
        manager_, updateChecker_, std::move(actions), StatusMenu::Neighbours::forManager(manager_));
    statusItemController_->actions[DockShortcut::toggleDocks] =
        [weak = std::weak_ptr<DockManager>(manager_)] {
            if (const auto manager = weak.lock()) {
                manager->toggleDocksByShortcut();
            }
        };
    // The switcher's shortcut opens the switcher on the main thread.
    manager_->windowSwitcherOpen =
        [weak = std::weak_ptr<DockManager>(manager_)](std::optional<Uuid> dockID) {
            if (const auto manager = weak.lock()) {
                manager->openWindowSwitcher(dockID);
            }
        };
    statusItemController_->start();
    manager_->log("status item shown: " +
                  std::string(statusItemController_->statusItem() ? "yes" : "no"));
}

} // namespace moorlane
