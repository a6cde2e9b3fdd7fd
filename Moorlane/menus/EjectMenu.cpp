/*
 * Builds the menu of volumes that can be ejected and gives a dock manager the function that makes
 * it. Each build works on its own copy of the volume list, and the click handlers keep copies too,
 * so a later change of the list does not alter a menu already made. A click hands the volumes to
 * the services, and a message, if one comes back, travels through `report` to the dock the menu
 * was built for.
 */
#include "Moorlane/menus/EjectMenu.h"

#include "Moorlane/actions/CachedDockVolumes.h"
#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/input/Menus.h"

#include <algorithm>

namespace moorlane {

std::shared_ptr<const platform::Image> EjectMenu::placeholder() {
    // Made on the first call and shared by all later ones, so volumes without an icon reuse one
    // image.
    static const std::shared_ptr<const platform::Image> image = platform::Image::drawn(
        {iconSide, iconSide}, [](platform::Canvas &canvas, platform::Appearance) {
            const Rect bounds{{0, 0}, {iconSide, iconSide}};
            platform::Symbols *symbols = platform::Platform::current().symbols.get();
            const auto symbol = symbols ? symbols->image("externaldrive", iconSide) : nullptr;
            // A symbol without width or height would make the scale below a division by zero, so
            // it gets the outline too.
            if (!symbol || symbol->size().width <= 0 || symbol->size().height <= 0) {
                canvas.stroke(platform::BezierPath::roundedRect(bounds.insetBy(1.5, 4.5), 2),
                              platform::StrokeStyle{}, platform::Color{0, 0, 0, 1});
                return;
            }
            // The smaller ratio fits the whole symbol in the square without distortion. A 20 by 16
            // symbol gives min(0.8, 1) = 0.8, so it is drawn 16 by 12.8 and starts 1.6 down.
            const double scale = std::min(bounds.size.width / symbol->size().width,
                                          bounds.size.height / symbol->size().height);
            const Size drawn{symbol->size().width * scale, symbol->size().height * scale};
            canvas.drawImage(*symbol, Rect{{(bounds.size.width - drawn.width) / 2,
                                            (bounds.size.height - drawn.height) / 2},
                                           drawn});
        });
    return image;
}

std::shared_ptr<platform::Menu>
EjectMenu::menu(DockActionServices &services,
                std::function<void(const std::string &message)> report) {
    auto menu = std::make_shared<platform::Menu>();
    menu->autoenablesItems = false;
    const std::vector<DockVolume> volumes = services.volumes().ejectableVolumes();
    if (volumes.empty()) {
        auto none = std::make_shared<platform::MenuItem>();
        none->title = StringTables::lookup("No drive to eject");
        none->enabled = false;
        menu->insert(none, menu->items.size());
        return menu;
    }
    // The handlers keep this plain pointer, so the services must outlive the menu.
    DockActionServices *owner = &services;
    const auto ejecting = [owner, report](std::vector<DockVolume> chosen) {
        return [owner, report, chosen = std::move(chosen)] {
            owner->eject(chosen, [report](std::optional<std::string> message) {
                // No message means there is nothing to tell, and an empty `report` is allowed.
                if (message && report) {
                    report(*message);
                }
            });
        };
    };
    for (const DockVolume &volume : volumes) {
        menu->insert(ActionMenuItem::make(volume.name, platform::MenuItemState::off, true,
                                          volume.icon ? volume.icon : placeholder(),
                                          ejecting({volume})),
                     menu->items.size());
    }
    if (volumes.size() >= 2) {
        auto separator = std::make_shared<platform::MenuItem>();
        separator->separator = true;
        menu->insert(separator, menu->items.size());
        menu->insert(ActionMenuItem::make(StringTables::lookup("Eject All"),
                                          platform::MenuItemState::off, true, nullptr,
                                          ejecting(volumes)),
                     menu->items.size());
    }
    return menu;
}

void EjectMenu::install(const std::shared_ptr<DockManager> &manager) {
    // The manager stores the builder set below; a strong pointer inside it would keep the manager
    // alive for ever.
    const std::weak_ptr<DockManager> weak = manager;
    // The eject tiles show the count of the cached list: draw them again when it changes.
    if (auto *cache = dynamic_cast<CachedDockVolumes *>(&DockActionServices::shared().volumes())) {
        cache->setOnChange([weak] {
            if (const auto owner = weak.lock()) {
                owner->refreshInformationTiles();
            }
        });
    }
    // The dock's identifier is copied into the closure, because the message can arrive after this
    // call has returned.
    manager->ejectMenuBuilder = [weak](const Uuid &dockID) {
        return menu(DockActionServices::shared(), [weak, dockID](const std::string &message) {
            if (const auto owner = weak.lock()) {
                owner->report(message, dockID, true);
            }
        });
    };
}

} // namespace moorlane
