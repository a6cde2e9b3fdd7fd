// The delegate's menus: the main menu installed once before the main loop runs, and the status
// item with its menu and the two fixed global shortcuts, made by the launch, which then keeps
// them in line with the settings (updateStatusItem, updateShortcut).
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/settings/window/SettingsWindow.h"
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

void AppDelegate::installApplicationMenus() {
    platform::MenuHost *menus = platform::Platform::current().menus.get();
    // A platform without a menu host gets no main menu at all; the launch simply goes on without
    // one.
    if (!menus) {
        return;
    }
    // This has to come first: it creates the main menu when the host has none, and
    // installApplicationMenu below gives up without adding anything when there is no main menu.
    ApplicationEditingMenu::install(*menus);
    SettingsWindow::routeEditMenu(*menus);
    // The handlers live in menu items that the host holds, so they capture the delegate weakly. A
    // strong capture would keep it alive as long as the menu; this way a choice made after it is
    // gone does nothing. The delegate must already be owned by a shared_ptr, or the weak pointer
    // is empty from the start.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    ApplicationMenus::installApplicationMenu(*menus,
                                             {
                                                 .showAbout =
                                                     [weak] {
                                                         if (const auto self = weak.lock()) {
                                                             self->showAboutPanel();
                                                         }
                                                     },
                                                 .showSettings =
                                                     [weak] {
                                                         if (const auto self = weak.lock()) {
                                                             SettingsWindow::show(*self->manager_);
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
    // Weak again, here because the delegate owns the controller that receives these actions: a
    // strong capture kept by the controller would close a cycle, and neither object would ever be
    // destroyed.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    StatusMenu::Actions actions{
        .showSettings =
            [weak] {
                if (const auto self = weak.lock()) {
                    SettingsWindow::show(*self->manager_);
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
    // Assigning replaces any controller made before. The actions are moved in, so they cannot be
    // used after this statement.
    statusItemController_ = StatusItemController::make(
        manager_, updateChecker_, std::move(actions), StatusMenu::Neighbours::forManager(manager_));
}

} // namespace moorlane
