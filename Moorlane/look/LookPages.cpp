/*
 * Keeps a list of named page makers and supplies the built-in ones. A maker receives the
 * DockManager and returns a complete LookPage; the popover makers first search the settings for a
 * fitting tile and return a one-line page when there is none. Registering a page builds nothing:
 * the search and the building happen when its maker is called.
 */
#include "Moorlane/look/LookPages.h"

#include "Moorlane/look/GalleryLookPage.h"
#include "Moorlane/look/KitLookPage.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/widgets/DockShelfStore.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "Moorlane/widgets/popovers/DockCalendarPopover.h"
#include "Moorlane/widgets/popovers/DockInformationPopover.h"
#include "Moorlane/widgets/popovers/DockShelfPopover.h"
#include "Moorlane/widgets/popovers/DockWeatherPopover.h"

#include <algorithm>

namespace moorlane {

namespace {

// The content on the popover's plate, as the popover shows it, in a window of its first size.
LookPage onPopoverPlate(ui::Node content) {
    // Corner radius and size are taken from DockInformationPopover, so a change there shows here
    // too.
    return {std::move(content)
                .background({{"material", std::string("popover")},
                             {"shape", std::string("roundedRect")},
                             {"cornerRadius", DockInformationPopover::cornerRadius},
                             {"continuous", true}})
                .fixedSize(false, true),
            DockInformationPopover::initialHostSize};
}

// The kind and the presence of a widget are tested first, because `item.widget` is optional and
// may be dereferenced only when it holds a value.
bool isWidget(const DockItem &item, std::initializer_list<DockWidget> widgets) {
    return item.kind == DockItemKind::widget && item.widget &&
           std::find(widgets.begin(), widgets.end(), *item.widget) != widgets.end();
}

} // namespace

LookPages LookPages::builtIn() {
    LookPages pages;
    pages.add("popover-weather", [](DockManager &manager) {
        const auto tile = firstTile(
            manager, [](const DockItem &item) { return isWidget(item, {DockWidget::weather}); });
        if (!tile) {
            return missing("No weather tile in the settings.");
        }
        return onPopoverPlate(
            DockWeatherPopover{.item = *tile, .store = DockWeatherStore::shared()}.body());
    });
    // Either of the two widgets will do. The tile only decides whether the page can be shown; the
    // popover is built without it.
    pages.add("popover-calendar", [](DockManager &manager) {
        const auto tile = firstTile(manager, [](const DockItem &item) {
            return isWidget(item, {DockWidget::date, DockWidget::calendar});
        });
        if (!tile) {
            return missing("No date or calendar tile in the settings.");
        }
        return onPopoverPlate(DockCalendarPopover{}.body());
    });
    pages.add("popover-shelf", [](DockManager &manager) {
        const auto tile = firstTile(
            manager, [](const DockItem &item) { return isWidget(item, {DockWidget::shelf}); });
        if (!tile) {
            return missing("No shelf tile in the settings.");
        }
        // The popover finds its shelf by the tile's id. shared_from_this() requires that the
        // shared store is already owned by a shared_ptr.
        return onPopoverPlate(DockShelfPopover{.shelfID = tile->id,
                                               .store = DockShelfStore::shared().shared_from_this()}
                                  .body());
    });
    // These two ignore the manager, so they can be shown whatever tiles the settings hold.
    pages.add("kit", [](DockManager &) { return kitLookPage(); });
    pages.add("ui-gallery", [](DockManager &) { return galleryLookPage(); });
    return pages;
}

// Names stay unique: adding a known name replaces its maker and keeps its place. A second "kit"
// would still be listed fourth among the built-in pages.
void LookPages::add(std::string name, Make make) {
    for (Entry &entry : entries_) {
        if (entry.name == name) {
            entry.make = std::move(make);
            return;
        }
    }
    entries_.push_back({std::move(name), std::move(make)});
}

// Names must match exactly; an unknown one gives nullptr. The pointer leads into `entries_`, so it
// must not outlive this object, and a later add() can change the entry behind it.
const LookPages::Entry *LookPages::find(std::string_view name) const {
    for (const Entry &entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<std::string> LookPages::names() const {
    std::vector<std::string> out;
    for (const Entry &entry : entries_) {
        out.push_back(entry.name);
    }
    return out;
}

// Goes through the tab layouts in order, then through the items of each, and stops at the first
// fit. The caller gets a copy, which does not change with the settings.
std::optional<DockItem> LookPages::firstTile(const DockManager &manager,
                                             const std::function<bool(const DockItem &)> &fits) {
    for (const TabLayoutRecord &tab : manager.settings.value().tabLayouts(false)) {
        for (const DockItem &item : tab.layout.allItems()) {
            if (fits(item)) {
                return item;
            }
        }
    }
    return std::nullopt;
}

// Gives the makers an ordinary page to return, so their callers need no separate path for an
// absent tile.
LookPage LookPages::missing(std::string line) {
    return {ui::text(std::move(line)).padding(16).anchor("missing"), {480, 60}};
}

} // namespace moorlane
