// Edits of one item of a dock's list from the tile list and its item editors, through the
// settings model, and the labelled row those editors are built of.
//
//     if (StackListActions::update(itemID, dockID, model, "name:" + id, std::nullopt,
//                                  [&](DockItem &item) { item.name = typed; }))
//         model.announce(...);                // only for an edit that was applied
//
// Main thread only.
#pragma once

#include "Moorlane/support/ItemChooser.h"
#include "core/model/ContentContext.h"
#include "core/model/DockItem.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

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

    // Applies the edit to the item with that ID in the list at `context` (nothing: the one the
    // dock shows now) as one undo step, merging with the newest step of the same key. An item no
    // longer in the list is refused as stale and reported, the document unchanged. Whether the
    // edit was applied, so that a caller announces only what happened.
    static bool update(const Uuid &itemID, const Uuid &dockID, SettingsModel &model,
                       const std::optional<std::string> &coalescing,
                       const std::optional<ContentContext> &context,
                       const std::function<void(DockItem &)> &edit);
};

// A row of the tile option editors: the title at its natural width, at least 8 points of space,
// then the content, centred vertically and 10 points apart.
struct LabeledRow {
    LabeledRow() = delete;

    // The title is shown as given.
    static ui::Node view(std::string title, ui::Node content);
};

} // namespace moorlane
