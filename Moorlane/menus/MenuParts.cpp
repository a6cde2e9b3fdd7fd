#include "Moorlane/menus/MenuParts.h"

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "platform/Platform.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace moorlane {

platform::Menu &MenuParts::addSubmenu(platform::Menu &menu, const std::string &title) {
    auto holder = std::make_shared<platform::MenuItem>();
    holder->title = title;
    holder->submenu = std::make_shared<platform::Menu>();
    holder->submenu->title = title;
    holder->submenu->autoenablesItems = false;
    menu.items.push_back(holder);
    return *holder->submenu;
}

void MenuParts::addSeparator(platform::Menu &menu) {
    auto separator = std::make_shared<platform::MenuItem>();
    separator->separator = true;
    menu.items.push_back(separator);
}

void MenuParts::addHeading(platform::Menu &menu, const std::string &title) {
    auto heading = std::make_shared<platform::MenuItem>();
    heading->title = title;
    heading->enabled = false;
    menu.items.push_back(heading);
}

void MenuParts::popUpInView(const std::shared_ptr<platform::Menu> &menu,
                            const std::shared_ptr<platform::View> &view, Point point,
                            DockManager *manager) {
    platform::MenuHost *host = platform::Platform::current().menus.get();
    if (!host || !view || view->window() == nullptr) {
        return;
    }
    std::shared_ptr<DockPanelController> panel;
    if (const auto *bar = dynamic_cast<const DockBarView *>(view.get())) {
        panel = bar->controller.lock();
    }
    if (panel) {
        panel->setMenuOpen(true);
    }
    const Point screen = view->window()->convertToScreen(view->convertToView(point, nullptr));
    if (manager) {
        manager->withTrackingMenu(panel ? panel->panel() : nullptr,
                                  [&] { host->popUp(menu, screen); });
    } else {
        host->popUp(menu, screen);
    }
    if (panel) {
        panel->setMenuOpen(false);
    }
}

} // namespace moorlane
