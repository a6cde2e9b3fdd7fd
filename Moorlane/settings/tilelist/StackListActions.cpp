/*
 * Carries out the tile list's commands as guarded edits of one dock layout. A command settles
 * which list it means, then hands the model a callback that changes the layout; throwing inside
 * that callback refuses the edit. Additions go through insertAtEnd() or the group's own member
 * check, while changes to an existing tile go through update(). Callers learn from the return
 * value whether something happened, because the model does the reporting.
 */
#include "Moorlane/settings/tilelist/StackListActions.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/InsertionTargets.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/ItemFactory.h"
#include "core/model/TabError.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace moorlane {

ItemChooser::Choose &StackListActions::chooseItems = ItemChooser::chooseItems;

namespace {

// Without a key the edit never merges and stays an undo step of its own.
std::optional<MergeKey> mergeKey(const std::optional<std::string> &coalescing) {
    if (!coalescing) {
        return std::nullopt;
    }
    return MergeKey::text(*coalescing);
}

// Inserts a tile that shares no target (a spacer, a group) at the end; a list with no room for it
// is refused so that the user hears why nothing appeared.
void insertAtEnd(DockLayout &layout, DockItem item) {
    if (!layout.insert(std::move(item), StackListActions::endIndex(layout))) {
        throw ListInsertionRefusal(1);
    }
}

} // namespace

// With five tiles and Trash last this gives 4, so the new tile takes the fifth place and Trash
// moves to sixth. Trash anywhere else gives 5, and an empty list 0. The empty test must come
// first, as back() on an empty vector is undefined.
std::int64_t StackListActions::endIndex(const DockLayout &layout) {
    const auto count = static_cast<std::int64_t>(layout.items.size());
    if (!layout.items.empty() && layout.items.back().kind == DockItemKind::trash) {
        return count - 1;
    }
    return count;
}

// A missing manager gives nothing, just like a context that can't be followed. update() passes
// that on to the model as a refusal, so the edit can't land in another list.
std::optional<ContentContext>
StackListActions::resolve(SettingsModel &model, const Uuid &dockID,
                          const std::optional<ContentContext> &context) {
    if (!context) {
        return model.shownContent(dockID);
    }
    const std::shared_ptr<DockManager> manager = model.manager();
    return manager ? manager->following(*context) : std::nullopt;
}

void StackListActions::addSpacer(SpacerSize size, const Uuid &dockID, SettingsModel &model) {
    model.state().updateShownTab(dockID, std::nullopt, [size](DockLayout &layout) {
        insertAtEnd(layout, DockItem::spacer(size));
    });
}

std::optional<StackListActions::AddedGroup> StackListActions::addGroup(const Uuid &dockID,
                                                                       SettingsModel &model) {
    DockItem group = DockItem::group(std::nullopt, {});
    // The edit inserts a copy of the group, so this ID also names the stored tile.
    const Uuid groupID = group.id;
    const std::optional<ContentContext> content = model.shownContent(dockID);
    // Returning before updateLayout is what keeps this case silent: addMembers() calls it without
    // a context precisely to have the user told.
    if (!content) {
        return std::nullopt;
    }
    if (!model.state().updateLayout(content, dockID, std::nullopt,
                                    [&group](DockLayout &layout) { insertAtEnd(layout, group); })) {
        return std::nullopt;
    }
    const std::shared_ptr<DockManager> manager = model.manager();
    std::optional<ContentContext> followed = manager ? manager->following(*content) : std::nullopt;
    // Confirms that the dock's current layout really holds the group before an editor opens for
    // it. A context that was not followed does not fail the call, since GroupEditorView can look
    // in the shown list instead.
    if (!model.settings().layout(dockID).index(groupID)) {
        return std::nullopt;
    }
    return AddedGroup{.id = groupID, .context = std::move(followed)};
}

std::int64_t StackListActions::addMembers(const Uuid &groupID, const Uuid &dockID,
                                          SettingsModel &model,
                                          const std::optional<ContentContext> &context) {
    // The list is settled before the panel opens, so the files go to the list addressed then, even
    // if the dock shows another one by the time the user has chosen.
    const std::optional<ContentContext> resolved = resolve(model, dockID, context);
    if (model.settings().isMirroringSystemDock(dockID)) {
        model.explainSystemDockMirror(dockID);
        return 0;
    }
    if (!resolved) {
        // The model tells the user that the dock shows no list it could change.
        model.state().updateLayout(std::nullopt, dockID, std::nullopt, [](DockLayout &) {});
        return 0;
    }
    std::vector<DockItem> tiles;
    std::int64_t unstorable = 0;
    for (const Path &url : chooseItems("Add to Group")) {
        // A path the document cannot store is no member the group could not take: it is told
        // apart from a full group, and not counted as one.
        if (!DockItem::hasStorablePathText(url.native())) {
            ++unstorable;
            continue;
        }
        DockItem tile = ItemFactory::item(url);
        // Other kinds are dropped without being counted as refused.
        if (tile.kind == DockItemKind::app || tile.kind == DockItemKind::file ||
            tile.kind == DockItemKind::folder) {
            tiles.push_back(std::move(tile));
        }
    }
    // Reported once, after the loop and before the empty check, so a choice made up only of
    // unstorable paths is still explained. The storable ones carry on.
    if (unstorable > 0) {
        model.state().rejectTab(std::make_exception_ptr(UnstorablePathRefusal(unstorable)), dockID);
    }
    if (tiles.empty()) {
        return 0;
    }
    std::int64_t refused = 0;
    const bool applied =
        model.state().updateLayout(resolved, dockID, std::nullopt, [&](DockLayout &layout) {
            // Starts from zero inside the edit, so a repeated run would not count twice.
            refused = 0;
            const std::optional<std::size_t> index = layout.index(groupID);
            // Removed or turned into something else while the panel was open: not "full".
            if (!index || layout.items[*index].kind != DockItemKind::group) {
                throw TabError::of(TabError::Kind::staleContent);
            }
            for (const DockItem &tile : tiles) {
                // Read anew for each tile, because adding a member changes this list. It also
                // means that the same target chosen twice joins only once.
                const std::vector<DockItem> &members = layout.items[*index].groupMembers();
                if (std::any_of(members.begin(), members.end(), [&tile](const DockItem &member) {
                        return member.sameTarget(tile);
                    })) {
                    continue;
                }
                // A refusal doesn't end the loop. Take a group with 62 of its 64 members and five
                // chosen files, one already in it: that one is skipped, two join and two are
                // refused, so the result is 2.
                if (!layout.addMember(tile, groupID)) {
                    ++refused;
                }
            }
        });
    // A count from an edit that was not applied says nothing about the stored group, so it is
    // dropped.
    return applied ? refused : 0;
}

bool StackListActions::update(const Uuid &itemID, const Uuid &dockID, SettingsModel &model,
                              const std::optional<std::string> &coalescing,
                              const std::optional<ContentContext> &context,
                              const std::function<void(DockItem &)> &edit) {
    const std::optional<ContentContext> resolved = resolve(model, dockID, context);
    return model.state().updateLayout(resolved, dockID, mergeKey(coalescing),
                                      [&](DockLayout &layout) {
                                          // Checked inside the edit, against the very layout about
                                          // to change. Throwing makes the update count as not
                                          // applied, so callers get false.
                                          if (!layout.index(itemID)) {
                                              throw TabError::of(TabError::Kind::staleContent);
                                          }
                                          layout.update(itemID, edit);
                                      });
}

} // namespace moorlane
