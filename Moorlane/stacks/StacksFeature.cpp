#include "Moorlane/stacks/StacksFeature.h"

#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/support/ItemFactory.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"

#include <algorithm>

namespace moorlane {

namespace {

const DockItem *stacksItemWithID(const std::vector<DockItem> &items, const Uuid &id) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const DockItem &item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

} // namespace

std::optional<DockItem> StacksFeature::draggedItem(const DragPayload &payload,
                                                   const DockSettings &settings) {
    const DockLayout *list = nullptr;
    if (payload.source) {
        try {
            list = &settings.layout(*payload.source);
        } catch (const TabError &) {
            return std::nullopt;
        }
    } else {
        list = &settings.layout(payload.dockID);
    }
    if (payload.itemID) {
        if (!payload.groupID) {
            const DockItem *item = stacksItemWithID(list->items, *payload.itemID);
            return item ? std::optional<DockItem>(*item) : std::nullopt;
        }
        const DockItem *group = stacksItemWithID(list->items, *payload.groupID);
        if (group == nullptr || group->kind != DockItemKind::group) {
            return std::nullopt;
        }
        const DockItem *member = stacksItemWithID(group->groupMembers(), *payload.itemID);
        return member ? std::optional<DockItem>(*member) : std::nullopt;
    }
    if (payload.path) {
        return ItemFactory::item(*payload.path);
    }
    return std::nullopt;
}

} // namespace moorlane
