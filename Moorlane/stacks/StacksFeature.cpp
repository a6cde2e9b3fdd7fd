#include "Moorlane/stacks/StacksFeature.h"

#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/support/ItemFactory.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"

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

StacksFeature::DropPlan StacksFeature::plan(const std::vector<Path> & /*files*/,
                                            const Path & /*folder*/, unsigned /*mask*/,
                                            const platform::Pasteboard & /*pasteboard*/) const {
    return {};
}

bool StacksFeature::opensOnSpringLoading(const DockItem &item) {
    return item.kind == DockItemKind::folder && item.effectiveStackStyle() != StackStyle::menu;
}

bool StacksFeature::refuseWithBeep() const {
    if (beep) {
        beep();
    } else if (platform::Dialogs *dialogs = platform::Platform::current().dialogs.get()) {
        dialogs->beep();
    }
    return false;
}

GroupOutcome StacksFeature::makeGroup(const GroupSeed & /*seed*/,
                                      const GroupIncoming & /*incoming*/, const Uuid & /*dockID*/,
                                      const std::optional<ContentContext> & /*context*/) {
    refuseWithBeep();
    return GroupOutcome::refused();
}

bool StacksFeature::add(const DragPayload & /*payload*/, const DockItem & /*group*/,
                        const Uuid & /*dockID*/, std::optional<std::int64_t> /*position*/,
                        const std::optional<ContentContext> & /*context*/, bool /*copy*/) {
    return refuseWithBeep();
}

bool StacksFeature::add(const std::vector<Path> & /*files*/, const DockItem & /*group*/,
                        const Uuid & /*dockID*/, std::optional<std::int64_t> /*position*/,
                        const std::optional<ContentContext> & /*context*/) {
    return refuseWithBeep();
}

bool StacksFeature::dropFiles(const std::vector<Path> & /*files*/, const Path & /*folder*/,
                              const std::string & /*name*/, const Uuid & /*dockID*/,
                              const std::string & /*tileIdentity*/, unsigned /*mask*/,
                              const platform::Pasteboard & /*pasteboard*/) {
    return refuseWithBeep();
}

} // namespace moorlane
