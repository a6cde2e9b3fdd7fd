// The stacks feature's additions to groups: a dragged tile, dropped files and a new empty group.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"

#include <algorithm>

namespace moorlane {

namespace {

// Both add overloads filter with this before they touch a list, so a group can never become a
// member of another group.
bool joinsGroups(DockItemKind kind) {
    return kind == DockItemKind::app || kind == DockItemKind::file || kind == DockItemKind::folder;
}

// The group tile is in the list and one of its members has the item's target.
bool holdsTarget(const DockLayout &layout, const Uuid &groupID, const DockItem &item) {
    // A group missing from the list counts as holding nothing, which also keeps an empty index
    // from being dereferenced.
    const auto at = layout.index(groupID);
    if (!at) {
        return false;
    }
    const std::vector<DockItem> &members = layout.items[*at].groupMembers();
    return std::any_of(members.begin(), members.end(),
                       [&](const DockItem &member) { return member.sameTarget(item); });
}

bool sameList(const ContentContext &a, const ContentContext &b) {
    return a.setID == b.setID && a.tabID == b.tabID;
}

// Wrapped as an exception pointer so that a missing list can take the same reporting path as an
// error that was caught.
std::exception_ptr missingSet() {
    return std::make_exception_ptr(TabError::of(TabError::Kind::missingSet));
}

} // namespace

void StacksFeature::reportFullGroup(std::int64_t count, const Uuid &dockID) {
    if (!host_) {
        return;
    }
    host_->report(formatText("A group holds at most %d items. Not added, because the group is "
                             "full: %d.",
                             {DockLayout::maxGroupMembers, count}),
                  dockID, true);
}

// Rethrows the stored error to learn its type. host_ is used without a test, so callers must have
// checked it first.
bool StacksFeature::refuseAdding(std::exception_ptr error, const Uuid &dockID) {
    try {
        std::rethrow_exception(error);
    } catch (const TabError &refusal) {
        const std::string &path = refusal.path();
        const std::string_view members = ".members";
        // The size test comes first because the unsigned subtraction would wrap for a path shorter
        // than the suffix. With "items.members", 13 - 8 = 5, and the comparison starts at the dot.
        if (refusal.kind() == TabError::Kind::capacityExceeded && path.size() >= members.size() &&
            path.compare(path.size() - members.size(), members.size(), members) == 0) {
            reportFullGroup(1, dockID);
            return false;
        }
    } catch (...) {
    }
    host_->reportTabRejection(error, dockID);
    return false;
}

// All edits go to the copy `working` and reach the settings only through the final apply, so any
// earlier return leaves both lists as they were.
bool StacksFeature::add(const DragPayload &payload, const Uuid &groupID, const Uuid &dockID,
                        std::optional<std::int64_t> position,
                        const std::optional<ContentContext> &context, bool copy) {
    if (!host_ || !host_->settings() || host_->refusesEditing(dockID)) {
        return false;
    }
    if (!context) {
        host_->reportTabRejection(missingSet(), dockID);
        return false;
    }
    // Without a source of its own, the payload is taken to come from the list shown by the dock it
    // was dragged from, which may differ from the target dock.
    const std::optional<ContentContext> source =
        payload.source ? payload.source : host_->shownContent(payload.dockID);
    try {
        host_->validate(*context);
        if (source) {
            host_->validate(*source);
        }
    } catch (...) {
        host_->reportTabRejection(std::current_exception(), dockID);
        return false;
    }
    DockSettings working = *host_->settings();
    // The lookup gets the resolved source, so the item is read from the same list the removal
    // edits later.
    DragPayload located = payload;
    located.source = source;
    std::optional<DockItem> item = draggedItem(located, working);
    // Tiles that cannot be members, and a member dropped on its own group, are turned away
    // without a word.
    if (!item || !joinsGroups(item->kind) || payload.groupID == groupID) {
        return false;
    }
    std::optional<DockLayout> before;
    try {
        before = working.layout(*context);
    } catch (const std::exception &) {
        // The edit below reports the address's error.
    }
    // The old tile may stay, and within one list old and new exist side by side until the removal.
    // That removal goes by the payload's old ID, so it cannot hit the new member.
    item->id = Uuid::random();
    const bool withinList = source && sameList(*source, *context);
    // A mirrored macOS Dock list is never changed: its tile is copied.
    const std::optional<Uuid> removal =
        copy || working.isMirroringSystemDock(payload.dockID) ? std::nullopt : payload.itemID;
    const std::optional<Uuid> fromGroup = payload.groupID;
    // Dereferences `removal`, so call it only when that is set.
    const auto removeOld = [&removal, &fromGroup](DockLayout &layout) {
        if (fromGroup) {
            layout.removeMember(*removal, *fromGroup);
        } else {
            layout.remove(*removal);
        }
    };
    bool added = false;
    bool duplicate = false;
    DockLayout after;
    try {
        working.updateLayout(*context, [&](DockLayout &layout) {
            // Must be asked before addMember, since afterwards the new member itself would match.
            // It tells a duplicate from a full group when addMember returns false.
            duplicate = holdsTarget(layout, groupID, *item);
            added = layout.addMember(*item, groupID, position);
            // A duplicate still gives up its old tile, so the drag ends as a move. When the group
            // is full, the tile keeps its place.
            if (withinList && removal && (added || duplicate)) {
                removeOld(layout);
            }
            after = layout;
        });
    } catch (...) {
        return refuseAdding(std::current_exception(), dockID);
    }
    if (!added && !duplicate) {
        reportFullGroup(1, dockID);
        return false;
    }
    if (removal && !withinList) {
        try {
            if (!source) {
                std::rethrow_exception(missingSet());
            }
            // The second list is edited on the same working copy, so a failure here also discards
            // the member already added to the group.
            working.updateLayout(*source, removeOld);
        } catch (...) {
            return refuseAdding(std::current_exception(), dockID);
        }
    } else if (before && after == *before) {
        // Copying a tile whose target the group already holds changes nothing, so it succeeds
        // without an apply.
        return true;
    }
    return host_->apply(working);
}

bool StacksFeature::add(const std::vector<Path> &files, const Uuid &groupID, const Uuid &dockID,
                        std::optional<std::int64_t> position,
                        const std::optional<ContentContext> &context) {
    if (!host_ || !host_->settings()) {
        return false;
    }
    std::vector<DockItem> items;
    for (const Path &file : files) {
        DockItem item = ItemFactory::item(file);
        if (joinsGroups(item.kind)) {
            items.push_back(std::move(item));
        }
    }
    std::int64_t added = 0;
    std::int64_t refused = 0;
    const bool changed = host_->change(context, dockID, [&](DockLayout &layout) {
        // Reset inside the edit so that the counts describe one run of it alone.
        added = 0;
        refused = 0;
        std::optional<std::int64_t> at = position;
        for (const DockItem &item : items) {
            const bool duplicate = holdsTarget(layout, groupID, item);
            if (layout.addMember(item, groupID, at)) {
                ++added;
                // The position advances only after a successful add. From position 2, with the
                // second of three files a duplicate, the first goes to 2 and the third to 3.
                if (at) {
                    ++*at;
                }
            } else if (!duplicate) {
                ++refused;
            }
        }
    });
    if (!changed) {
        return false;
    }
    if (refused > 0) {
        reportFullGroup(refused, dockID);
    }
    // If two of five new files fit, three are reported and the result is true. Duplicates alone
    // also give true, while refusals with nothing added give false.
    return added > 0 || refused == 0;
}

void StacksFeature::addGroup(const std::optional<ContentContext> &context, const Uuid &dockID,
                             std::int64_t index) {
    if (!host_ || !host_->settings()) {
        return;
    }
    std::vector<DockItem> inserted;
    inserted.push_back(DockItem::group(std::nullopt, {}));
    // Kept before the insertion so that the new group can be found again afterwards.
    const Uuid groupID = inserted.front().id;
    if (!host_->insert(inserted, context, index, dockID) || !context) {
        return;
    }
    // Read after the insertion, because the editor should open only if the dock shows the edited
    // list at this point and the group is really in it.
    const std::optional<ContentContext> shown = host_->shownContent(dockID);
    const DockSettings *settings = host_->settings();
    if (!shown || !settings || !sameList(*shown, *context)) {
        return;
    }
    try {
        if (!settings->layout(*shown).index(groupID)) {
            return;
        }
    } catch (const std::exception &) {
        return;
    }
    editGroup(groupID, dockID, shown);
}

} // namespace moorlane
