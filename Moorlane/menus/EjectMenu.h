// The eject tile's menu: one item per ejectable volume (its menu icon, else the placeholder
// drive), "Eject All" below them when there are two or more, or the one disabled "No drive to
// eject". It reads the cached list, never the disks.
//
//     auto menu = EjectMenu::menu(DockActionServices::shared(),
//                                 [&](const std::string &message) { show(message); });
//     EjectMenu::install(manager);     // the manager pops it up over the eject tile
//
// Choosing an item ejects its volumes; a message naming those that would not go reaches
// `report` on the main loop. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace moorlane {

class DockActionServices;
class DockManager;

namespace platform {
class Image;
class Menu;
} // namespace platform

class EjectMenu {
  public:
    EjectMenu() = delete;

    static constexpr double iconSide = 16;

    // A drive drawn in template style: the "externaldrive" symbol, else a rounded outline.
    static std::shared_ptr<const platform::Image> placeholder();
    static std::shared_ptr<platform::Menu>
    menu(DockActionServices &services, std::function<void(const std::string &message)> report);
    // Makes the manager's eject menu this one, reporting next to the tile's dock with the beep,
    // and redraws the information tiles when the cached list changes.
    static void install(const std::shared_ptr<DockManager> &manager);
};

} // namespace moorlane
