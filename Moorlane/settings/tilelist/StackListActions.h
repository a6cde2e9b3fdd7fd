// The tile-list commands of the settings window: a spacer or an empty group added before a Trash
// that ends the list, chosen files added to a group, one tile changed in place, each through the
// settings model as one undo step; and the shared file chooser.
//
//     StackListActions::addSpacer(SpacerSize::large, dockID, model);
//     if (auto added = StackListActions::addGroup(dockID, model)) openEditor(added->id, ...);
//     if (StackListActions::update(itemID, dockID, model, std::nullopt, std::nullopt,
//                                  [&](DockItem &item) { item.name = typed; }))
//         model.announce(...);                // only for an edit that was applied
//
// A given content context is followed to its current revision and refused when it no longer
// resolves; it is never replaced by what the dock shows now. Main thread only.
#pragma once

#include "Moorlane/support/ItemChooser.h"
#include "core/model/ContentContext.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorlane {

class SettingsModel;

struct StackListActions {
    StackListActions() = delete;

    // The files the user chose under the panel title, empty when cancelled: the shared chooser
    // that the tile menus and the preset editor ask too, so replacing it replaces it for all.
    static ItemChooser::Choose &chooseItems;

    // Where new spacers and groups go: the end of the list, before a Trash that ends it.
    static std::int64_t endIndex(const DockLayout &layout);

    // A new spacer of the size in the list the dock shows now. A full list is refused with the
    // full-list notice and changes nothing.
    static void addSpacer(SpacerSize size, const Uuid &dockID, SettingsModel &model);

    struct AddedGroup {
        Uuid id;
        // The changed list at its new revision; nothing when it no longer resolves.
        std::optional<ContentContext> context;
        bool operator==(const AddedGroup &) const = default;
    };
    // A new empty group in the list the dock shows now; nothing when the dock shows no list
    // (said to nobody), the edit was refused (explained or reported) or the list was full.
    static std::optional<AddedGroup> addGroup(const Uuid &dockID, SettingsModel &model);

    // Asks for files ("Add to Group") and adds the applications, folders and files among them
    // to the group, in the panel's order, as one undo step; members already in the group are
    // skipped. How many the group could not take (its 64 or the list's 600 members); 0 when
    // nothing was chosen or the edit was refused. A mirrored dock is explained and a missing or
    // stale list reported without a panel; a group gone meanwhile is reported as stale.
    static std::int64_t addMembers(const Uuid &groupID, const Uuid &dockID, SettingsModel &model,
                                   const std::optional<ContentContext> &context);

    // Applies the edit to the top-level tile with that ID in the list at `context` (nothing:
    // the one the dock shows now) and stores its canonical form, as one undo step merging with
    // the newest step of the same key. A tile no longer in the list is refused as stale and
    // reported, the document unchanged. Whether the edit was applied, so that a caller
    // announces only what happened.
    static bool update(const Uuid &itemID, const Uuid &dockID, SettingsModel &model,
                       const std::optional<std::string> &coalescing,
                       const std::optional<ContentContext> &context,
                       const std::function<void(DockItem &)> &edit);

    // The context at its current revision, or without one what the dock shows now.
    static std::optional<ContentContext> resolve(SettingsModel &model, const Uuid &dockID,
                                                 const std::optional<ContentContext> &context);
};

} // namespace moorlane
