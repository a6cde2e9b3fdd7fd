// The tile list of the selected dock in the inspector: which list the dock shows (its own, the
// shared one, the macOS Dock's live items, an Action Pad's tiles), its rows to reorder and
// remove, the add bar, and for an own list the commands that replace it (each asked first).
//
//     ui::Node list = DockItemsSection{model, dock, std::nullopt, &StackEditorRequest::shared()};
//
// The group editor sheet hangs on the add bar: "New Group…", a group row's options and the
// requests of "Edit Group…" in a dock open it.
//
// Every edit goes to the list the dock shows when it runs, as one undo step. Its layout-probe
// names are anchors too, so that a page drawn in a browser names its parts. Main thread.
#pragma once

#include "Moorlane/settings/items/ItemRow.h"
#include "Moorlane/settings/tilelist/EditedGroup.h"
#include "core/model/ContentContext.h"
#include "core/model/DockConfig.h"
#include "core/model/DockItem.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;
class StackEditorRequest;
struct DockEntry;

struct DockItemsSection {
    std::shared_ptr<SettingsModel> model;
    DockConfig dock;
    // The group whose editor sheet is open when the section first shows; none normally.
    std::optional<EditedGroup> editedGroup{};
    // The pending requests to edit a group, taken for this dock when the add bar shows and
    // whenever the requested group changes; none: no requests are taken.
    StackEditorRequest *stackEditor = nullptr;
    // Opens the group editor on a group of the shown list, in the content the dock shows at that
    // moment. Unset: group rows offer no editor (no options button, no "Edit Group…").
    std::function<void(const Uuid &groupID, const std::optional<ContentContext> &context)>
        openGroupEditor{};

    // The add bar's two forms: stacked above this text scale, else side by side when it fits.
    static constexpr double stackedAboveScale = 1.25;

    ui::Node body() const;
    operator ui::Node() const { return body(); }

    // A row's options by its kind: a folder's or a spacer's popover, a sequence's editor, the
    // group editor at once (never on an Action Pad); none for every other row.
    std::optional<ItemOptions> options(const DockEntry &entry) const;
    // The entries that head a folder's, a spacer's or a group's context menu, read from the tile
    // as it is stored now; none for other rows and for a tile no longer in the shown list.
    std::vector<ui::MenuItem> contextExtras(const DockEntry &entry) const;
    // The editor of an action tile that runs a sequence, which the Action Pad's views provide;
    // unset: such tiles have no options here.
    using SequenceEditor = std::function<ui::Node(const std::shared_ptr<SettingsModel> &model,
                                                  const Uuid &dockID, const Uuid &itemID)>;
    static SequenceEditor &sequenceEditor();

    // The custom-icon commands of an application row of an editable list; none otherwise.
    std::optional<ItemIconActions> iconActions(const DockEntry &entry) const;
    // A separator or spacer at the end of the shown list, before a Trash that ends it; a Trash
    // at the very end. Each one undo step; a full list or a second Trash changes nothing.
    static void addSeparator(SettingsModel &model, const Uuid &dockID);
    static void addTrash(SettingsModel &model, const Uuid &dockID);

    // "Hold one app over another…" with the dock's "New Group" label filled in.
    static std::string groupCreationHint();

  private:
    // The list body, with the group editor sheet bound to the section's edited group.
    ui::Node listBody(const ui::Binding<std::optional<EditedGroup>> &edited) const;
};

} // namespace moorlane
