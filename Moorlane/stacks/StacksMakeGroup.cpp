// The stacks feature's grouping of applications dropped onto an application tile.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stacks/AppCategories.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "foundation/TextHygiene.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>

namespace moorlane {

namespace {

// How a moved tile leaves its list: from the top level, or from the group it is a member of.
struct Leave {
    // The tile or member to take out. The new group gets its own copy of the application, so this
    // id names the old place only.
    Uuid id;
    // Empty for a tile at the top level, otherwise the group that holds the member.
    std::optional<Uuid> group;

    // Works on whichever layout it is given: the changed copy of the target list, or the source
    // list inside an update of the settings.
    void apply(DockLayout &layout) const {
        if (group) {
            layout.removeMember(id, *group);
        } else {
            layout.remove(id);
        }
    }
};

// The size test comes first because the subtraction is unsigned: a text of 3 characters and a tail
// of 6 would otherwise wrap to a huge start position.
bool endsWith(const std::string &text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares by target rather than by id, so two tiles with different ids that open the same
// application count as one.
bool sharesTarget(const std::vector<DockItem> &items, const DockItem &item) {
    return std::any_of(items.begin(), items.end(),
                       [&](const DockItem &each) { return each.sameTarget(item); });
}

bool holds(const std::vector<Uuid> &ids, const Uuid &id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A pinned application as the notice names it.
std::string pinnedName(const DockItem &item) {
    // A name that is set but empty falls through to the file name without its extension, and an
    // item with neither a name nor a path gives an empty string.
    if (item.name && !item.name->empty()) {
        return *item.name;
    }
    return item.path ? Path(*item.path).stem().native() : std::string();
}

} // namespace

// Gives a name for the group only when the whole chain holds: an application, a resolved location,
// a workspace, bundle facts, a category and a known name for it. A break anywhere gives no value,
// which lets makeGroup try the next application.
std::optional<std::string> StacksFeature::categoryName(const DockItem &item) {
    if (item.kind != DockItemKind::app) {
        return std::nullopt;
    }
    const std::optional<Path> url = ItemFactory::resolvedURL(item);
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    const auto facts = url && workspace ? workspace->bundleFacts(*url) : std::nullopt;
    const auto name =
        facts && facts->category ? AppCategories::name(*facts->category) : std::nullopt;
    if (!name) {
        return std::nullopt;
    }
    std::string cleaned = TextHygiene::clipped(TextHygiene::clean(*name), DockItem::maxNameLength);
    // Cleaning can leave nothing over, and an empty string counts as no name, so that it can't end
    // the search in makeGroup.
    return cleaned.empty() ? std::nullopt : std::optional<std::string>(std::move(cleaned));
}

// Works out the whole grouping on copies and assigns to settings only at the very end, so each
// outcome other than created leaves the caller's settings as they were. Pinned is filled only on
// success, and rejection only together with the rejected outcome. The order is: find the tile that
// was hit, collect what joins it, check the limits, build the new list, then write it.
StacksFeature::GroupChange StacksFeature::makeGroup(DockSettings &settings, const GroupSeed &seed,
                                                    const GroupIncoming &incoming,
                                                    const ContentContext &target,
                                                    std::vector<DockItem> &pinned,
                                                    std::exception_ptr &rejection) {
    pinned.clear();
    rejection = nullptr;
    // A pointer, because a reference could not be bound inside the try block and used after it.
    const DockLayout *listed = nullptr;
    try {
        listed = &settings.layout(target);
    } catch (...) {
        rejection = std::current_exception();
        return GroupChange::rejected();
    }
    const DockLayout &layout = *listed;
    const std::size_t count = layout.items.size();

    // The tile that was hit.
    DockItem hit;
    std::size_t hitIndex = 0;
    bool inList = false;
    // Set only for a running application without a tile in the list; it then points to the further
    // items that may have to be pinned with it.
    const std::vector<DockItem> *keeping = nullptr;
    if (const auto *item = std::get_if<GroupSeed::Item>(&seed.value)) {
        // The list may have changed since the drop began, so the tile is looked up again by id and
        // must still be an application.
        const auto at = layout.index(item->itemID);
        if (!at || layout.items[*at].kind != DockItemKind::app) {
            return GroupChange::gone();
        }
        hit = layout.items[*at];
        hitIndex = *at;
        inList = true;
    } else {
        const auto &running = std::get<GroupSeed::Running>(seed.value);
        if (running.item.kind != DockItemKind::app) {
            return GroupChange::gone();
        }
        // A running application that also has a tile in this list is treated as that tile, so the
        // group replaces it instead of listing the application twice.
        const auto found =
            std::find_if(layout.items.begin(), layout.items.end(), [&](const DockItem &each) {
                return each.kind == DockItemKind::app && running.item.sameTarget(each);
            });
        if (found != layout.items.end()) {
            hit = *found;
            hitIndex = static_cast<std::size_t>(found - layout.items.begin());
            inList = true;
        } else {
            hit = running.item;
            // Clamped to 0 up to count, where count means behind the last tile. With 4 tiles, a
            // position of 9 becomes 4 and one of -1 becomes 0.
            hitIndex = static_cast<std::size_t>(
                std::clamp<std::int64_t>(running.position, 0, static_cast<std::int64_t>(count)));
            keeping = &running.keeping;
        }
    }

    // What was dropped, and how a moved tile leaves its list.
    std::vector<DockItem> candidates;
    // At most one of sameListID and leave is set. The first is for a top-level tile of the target
    // list, which moves into the group; the second is for a tile or member that has to be removed
    // from where it was.
    std::optional<Uuid> sameListID;
    std::optional<Leave> leave;
    bool leaveWithinList = false;
    const DragPayload *dragged = nullptr;
    if (const auto *apps = std::get_if<GroupIncoming::Apps>(&incoming.value)) {
        candidates = apps->apps;
    } else {
        const auto &payload = std::get<GroupIncoming::Payload>(incoming.value);
        dragged = &payload.payload;
        std::optional<DockItem> candidate = draggedItem(*dragged, settings);
        if (!candidate) {
            return GroupChange::gone();
        }
        candidates.push_back(std::move(*candidate));
        // Without a recorded source, the tab that the dragged item's dock shows now stands for it.
        const std::optional<DockSettings::ShownTab> sourceTab =
            dragged->source ? std::optional(DockSettings::ShownTab{dragged->source->setID,
                                                                   dragged->source->tabID})
                            : settings.shownTab(dragged->dockID);
        leaveWithinList =
            sourceTab && sourceTab->setID == target.setID && sourceTab->tabID == target.tabID;
        // A copy keeps its original, and so does a drag from a dock that mirrors the system's.
        const bool leaves = !payload.copy && !settings.isMirroringSystemDock(dragged->dockID);
        if (dragged->itemID && !dragged->groupID) {
            // One list never holds a tile both at the top level and in the new group.
            if (leaveWithinList && layout.index(*dragged->itemID)) {
                sameListID = dragged->itemID;
            } else if (leaves) {
                leave = Leave{*dragged->itemID, std::nullopt};
            }
        } else if (dragged->itemID && leaves) {
            // A member dragged out of a group is removed from that group, even when the group is
            // in the target list.
            leave = Leave{*dragged->itemID, dragged->groupID};
        }
    }

    std::vector<DockItem> joining;
    // Keeps applications only, each target once, and not the one that was hit. With A hit and A,
    // B, B dropped, just B joins; with only A dropped nothing is left and the outcome is gone.
    for (const DockItem &candidate : candidates) {
        if (candidate.kind == DockItemKind::app && !candidate.sameTarget(hit) &&
            !sharesTarget(joining, candidate)) {
            joining.push_back(candidate);
        }
    }
    if (joining.empty()) {
        return GroupChange::gone();
    }
    // If the dragged tile itself did not make it into joining, it is not part of the move and has
    // to stay in the list.
    if (sameListID && std::none_of(joining.begin(), joining.end(),
                                   [&](const DockItem &each) { return each.id == *sameListID; })) {
        sameListID.reset();
    }

    // The two tiles keep their left-to-right order inside the group.
    std::vector<DockItem> members;
    // The index has a value here, since sameListID is set only after the same lookup succeeded and
    // the layout has not changed. A tile dragged from index 1 onto index 3 comes first in the
    // group; one dragged from 3 onto 1 comes second.
    if (sameListID && *layout.index(*sameListID) < hitIndex) {
        members = joining;
        members.push_back(hit);
    } else {
        members.push_back(hit);
        members.insert(members.end(), joining.begin(), joining.end());
    }
    const auto joiningCount = static_cast<std::int64_t>(joining.size());
    // Counts the members of all the list's groups as they would be afterwards, for the limit per
    // list.
    auto listMembers =
        static_cast<std::int64_t>(layout.memberCount()) + static_cast<std::int64_t>(members.size());
    // A member that leaves another group of this list is not counted twice.
    if (leave && leave->group && leaveWithinList) {
        --listMembers;
    }
    // Two limits apply, one for the new group and one for all groups of the list together; both
    // are reported as a full group, with the number of applications that wanted to join.
    if (static_cast<std::int64_t>(members.size()) > DockLayout::maxGroupMembers ||
        listMembers > DockLayout::maxGroupMembersPerList) {
        return GroupChange::groupFull(joiningCount);
    }

    // The top-level tiles that the group replaces. Their ids also decide below which members keep
    // their id.
    std::vector<Uuid> leaving;
    if (inList) {
        leaving.push_back(hit.id);
    }
    if (sameListID) {
        leaving.push_back(*sameListID);
    }
    const auto remaining =
        static_cast<std::int64_t>(count) - static_cast<std::int64_t>(leaving.size());
    // The group itself needs one place. In a list at its limit, hitting a tile of that list frees
    // one and the group fits, while hitting a running application without a tile frees none and
    // the list is full.
    if (remaining >= DockLayout::maxItemsPerList) {
        return GroupChange::listFull();
    }

    std::vector<DockItem> extras;
    if (keeping) {
        for (const DockItem &item : *keeping) {
            // Skips what the new list will hold anyway: the hit application, those joining it,
            // items already in the layout and repeats among the extras.
            if (item.kind == DockItemKind::app && !item.sameTarget(hit) &&
                !sharesTarget(joining, item) && !layout.contains(item) &&
                !sharesTarget(extras, item)) {
                extras.push_back(item.canonicalized());
            }
        }
        // Left out quietly when they would overfill the list: the group still comes.
        if (remaining + 1 + static_cast<std::int64_t>(extras.size()) >
            DockLayout::maxItemsPerList) {
            extras.clear();
        }
    }

    std::optional<std::string> name = categoryName(hit);
    // The tile that was hit has first say over the name, then the joining applications in order;
    // the loop stops at the first category found. If there is none, the looked-up word for a
    // folder is used.
    for (std::size_t i = 0; !name && i < joining.size(); ++i) {
        name = categoryName(joining[i]);
    }
    DockItem group = DockItem::group(name ? *name : StringTables::lookup("Folder"), {});
    std::vector<DockItem> stored;
    for (const DockItem &member : members) {
        // Members are plain applications, so settings that a tile carried for its own stack or
        // look are dropped.
        DockItem kept = member.canonicalized();
        kept.stackStyle.reset();
        kept.sortKey.reset();
        kept.sortAscending.reset();
        kept.tileIcon.reset();
        kept.tint.reset();
        // Only a tile that leaves this list's top level may keep its id. Any other member can have
        // an original that stays elsewhere, and a shared id would then name two items.
        if (!holds(leaving, member.id)) {
            kept.id = Uuid::random();
        }
        stored.push_back(std::move(kept));
    }
    group.members = std::move(stored);

    DockLayout changed = layout;
    std::size_t removedBefore = 0;
    // Tiles that vanish before the hit one shift the insertion point. In A, B, C, D with A dragged
    // onto C, hitIndex is 2 and removedBefore is 1, so the group goes to index 1 and the list
    // becomes B, group, D.
    for (std::size_t i = 0; i < hitIndex && i < count; ++i) {
        removedBefore += holds(leaving, layout.items[i].id) ? 1 : 0;
    }
    std::erase_if(changed.items, [&](const DockItem &each) { return holds(leaving, each.id); });
    const std::size_t at = std::min(hitIndex - removedBefore, changed.items.size());
    const auto insertAt = changed.items.begin() + static_cast<std::ptrdiff_t>(at);
    // The extras go directly before the group. Insert returns the first inserted place, or the
    // insertion point itself when there are none, so adding the count gives the place behind them.
    // With two extras at index 2, the group lands at index 4.
    const auto afterExtras = changed.items.insert(insertAt, extras.begin(), extras.end()) +
                             static_cast<std::ptrdiff_t>(extras.size());
    // Read before the group is moved into the list.
    const Uuid groupID = group.id;
    changed.items.insert(afterExtras, std::move(group));
    // Runs after the insertion, so that a removal here can't disturb the index worked out above.
    // It finds the old member by its id and group, and the new one has a different id.
    if (leave && leaveWithinList) {
        leave->apply(changed);
    }

    // Source and target are both edited on this copy, so a failure in the second edit does not
    // leave the application removed from the first.
    DockSettings working = settings;
    try {
        // A removal within the target list is already part of changed; made as a separate edit, it
        // would be overwritten when the whole list is replaced below.
        if (leave && !leaveWithinList) {
            const Leave out = *leave;
            const auto edit = [out](DockLayout &list) { out.apply(list); };
            if (dragged->source) {
                working.updateLayout(*dragged->source, edit);
            } else {
                working.updateShownTab(dragged->dockID, edit);
            }
        }
        working.updateLayout(target, [&changed](DockLayout &list) { list = changed; });
    } catch (const TabError &error) {
        // The end of the error's path tells which limit was hit: a path ending in .items means too
        // many tiles in a list, one ending in .members too many in a group. Other errors go back
        // to the caller as a rejection.
        if (error.kind() == TabError::Kind::capacityExceeded && endsWith(error.path(), ".items")) {
            return GroupChange::listFull();
        }
        if (error.kind() == TabError::Kind::capacityExceeded &&
            endsWith(error.path(), ".members")) {
            return GroupChange::groupFull(joiningCount);
        }
        rejection = std::current_exception();
        return GroupChange::rejected();
    } catch (...) {
        rejection = std::current_exception();
        return GroupChange::rejected();
    }
    // The one place where the caller's settings change, after both edits went through.
    settings = std::move(working);
    pinned = std::move(extras);
    return GroupChange::created(groupID);
}

// Runs the grouping against the host's live settings and turns its outcome into messages. Context
// and source are validated first, the grouping runs on a copy, and only a created group is
// applied.
GroupOutcome StacksFeature::makeGroup(const GroupSeed &seed, const GroupIncoming &incoming,
                                      const Uuid &dockID,
                                      const std::optional<ContentContext> &context) {
    if (!host_ || !host_->settings() || host_->refusesEditing(dockID)) {
        return GroupOutcome::refused();
    }
    if (!context) {
        host_->reportTabRejection(std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)),
                                  dockID);
        return GroupOutcome::refused();
    }
    GroupIncoming filled = incoming;
    try {
        host_->validate(*context);
        if (auto *payload = std::get_if<GroupIncoming::Payload>(&filled.value)) {
            // Settles which tab the drag came from while it can still be validated, so the
            // grouping does not have to fall back on the shown tab when one is found here.
            if (!payload->payload.source) {
                payload->payload.source = host_->shownContent(payload->payload.dockID);
            }
            if (payload->payload.source) {
                host_->validate(*payload->payload.source);
            }
        }
    } catch (...) {
        host_->reportTabRejection(std::current_exception(), dockID);
        return GroupOutcome::refused();
    }
    // Kept from before the change, because the notice needs it for its undo.
    const DockSettings before = *host_->settings();
    DockSettings working = before;
    std::vector<DockItem> pinned;
    std::exception_ptr rejection;
    const GroupChange change = makeGroup(working, seed, filled, *context, pinned, rejection);
    switch (change.kind) {
    case GroupChange::Kind::groupFull:
        reportFullGroup(change.joining, dockID);
        return GroupOutcome::refused();
    case GroupChange::Kind::gone:
        return GroupOutcome::gone();
    case GroupChange::Kind::listFull:
        host_->reportFullList(1, dockID);
        return GroupOutcome::refused();
    case GroupChange::Kind::rejected:
        host_->reportTabRejection(rejection, dockID);
        return GroupOutcome::refused();
    case GroupChange::Kind::created:
        break;
    }
    if (!host_->apply(working)) {
        return GroupOutcome::refused();
    }
    std::vector<std::string> names;
    for (const DockItem &item : pinned) {
        names.push_back(pinnedName(item));
    }
    // Has to follow apply, since the notice takes the host's current settings as the state after
    // the change. Without pinned items there is no text, and no notice appears.
    showPinNotice(names, before, dockID);
    return GroupOutcome::created(*change.groupID);
}

} // namespace moorlane
