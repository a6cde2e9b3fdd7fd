// The sheet in which one group tile of a dock's list is edited: its name, whether it is a bundle,
// its pictogram, tint and presentation, and its members (added, reordered, removed); or it is
// dissolved into its members. Only the tile list presents it, for its EditedGroup.
//
//     ui::Node sheet = GroupEditorView{model, dockID, edited.id, edited.context, close};
//     GroupEditorView::pictogramName("star.fill");        // "Star"
//     GroupCreationHint::text();                          // how a group is made in a dock
//
// The sheet keeps no settings: every rendering looks the group up in the model's current
// settings (following its context, or in the list the dock shows now), and every change is one
// guarded edit of the layout that holds it, refused once the group left that layout. Only the
// name field's text lives in the sheet, loaded once. Main thread only.
#pragma once

#include "core/model/ContentContext.h"
#include "core/model/DockItem.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class SettingsModel;

// The sentence that tells how a group is made in a dock, with the dock's "New Group" label.
struct GroupCreationHint {
    GroupCreationHint() = delete;
    static std::string text();
};

struct GroupEditorView {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;
    Uuid groupID;
    // Taken from the EditedGroup and never changed while the sheet is open.
    std::optional<ContentContext> context;
    // Dismisses the sheet; the tile list clears its edited group in it.
    std::function<void()> close;

    static constexpr double width = 440;
    // The member list's scroll area: 30 points a row and 8 more, at most 196.
    static double memberListHeight(std::size_t members);

    struct Pictogram {
        std::string_view symbol;
        std::string_view title;
    };
    // The 24 pictograms a group tile can show, in the grid's order.
    static const std::vector<Pictogram> &pictograms();
    // The looked-up title of a pictogram's symbol name; "Pictogram" for any other name.
    static std::string pictogramName(std::string_view symbol);

    // The group as stored now: the first top-level tile of that ID and kind in the addressed
    // list; nothing once it left it or the list no longer resolves.
    static std::optional<DockItem> group(const SettingsModel &model, const Uuid &dockID,
                                         const Uuid &groupID,
                                         const std::optional<ContentContext> &context);
    // What the name field stores for typed text: cleaned as names are stored and trimmed of
    // spaces and tabs; nothing when that leaves nothing.
    static std::optional<std::string> storedName(std::string_view typed);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
