// The decision layer of a dock's edit mode, where tiles are rearranged, removed and separated
// with spacers from the keyboard: what an edit key does, which editable tile is selected next,
// the step of an arrow in a dock laid out as a grid, and the two list edits that need index
// arithmetic. The edit feature keeps the selection and the undo history and carries out the
// actions.
//
//     DockEditAction action = DockEditing::action(key, option, dock.edge);
//     switch (action.kind()) {
//     case DockEditAction::Kind::select:
//         selection = DockEditing::index(selection, action.count(), editable);
//         break;
//     case DockEditAction::Kind::move:
//         DockEditing::move(selectedID, action.count(), layout);
//         break;
//     ...
//     }
//
// Editable flags list the bar's positions in bar order, true where the tile can be edited; the
// selection follows the keyboard navigation's rules over them. Positions and steps may come
// from anywhere, so every sum of them saturates instead of overflowing.
#pragma once

#include "foundation/Uuid.h"
#include "core/model/DockLayout.h"
#include "core/model/DockOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane {

// A key given to a dock in edit mode. The edit feature maps any key pressed with Control, and
// any with Command other than Command-Z and Shift-Command-Z (without Option or Control), to
// `other`.
enum class DockEditKey {
    left,
    right,
    up,
    down,
    home,
    end,
    deleteKey, // Delete (backspace) or Forward Delete
    space,
    returnKey, // Return or the keypad's Enter
    escape,
    menu,
    undo, // Command-Z
    redo, // Shift-Command-Z
    other,
};

// What an edit key asks the edit feature to do.
class DockEditAction {
  public:
    enum class Kind {
        select, // move the selection by count() editable tiles
        move,   // move the selected item count() places in its list
        selectFirst,
        selectLast,
        remove,
        insertSpacer, // after the selected item
        undo,
        redo,
        showMenu,
        finish, // leave edit mode and give the focus back
        none,
    };

    // Any action but the two with a count.
    DockEditAction(Kind kind) : kind_(kind) {}
    static DockEditAction select(std::int64_t count) { return {Kind::select, count}; }
    static DockEditAction move(std::int64_t count) { return {Kind::move, count}; }

    Kind kind() const { return kind_; }
    std::int64_t count() const { return count_; }

    friend bool operator==(const DockEditAction &, const DockEditAction &) = default;

  private:
    DockEditAction(Kind kind, std::int64_t count) : kind_(kind), count_(count) {}

    Kind kind_;
    std::int64_t count_ = 0;
};

class DockEditing {
  public:
    DockEditing() = delete;

    // The action of a key on a dock at `edge`: the arrows along the bar select (or, with
    // Option, move the selected item), the arrow pointing into the screen opens the menu, the
    // one pointing out of it is not handled.
    static DockEditAction action(DockEditKey key, bool option, DockEdge edge);

    // The selection functions of keyboard navigation, with the editable tiles as the focusable
    // ones.
    static std::optional<std::int64_t> index(std::optional<std::int64_t> current, std::int64_t step,
                                             const std::vector<bool> &editable);
    static std::optional<std::int64_t> firstIndex(const std::vector<bool> &editable);
    static std::optional<std::int64_t> lastIndex(const std::vector<bool> &editable);
    static std::optional<std::int64_t> index(const std::optional<std::string> &keeping,
                                             std::optional<std::int64_t> previousIndex,
                                             std::span<const std::string> identities,
                                             const std::vector<bool> &editable);

    // The selection step of an arrow key in a dock whose tiles stand in rows of `perRow` (a
    // value below 2 counts as 1): along a row by one, across rows by `perRow`. Nothing for any
    // other key.
    static std::optional<std::int64_t> gridStep(DockEditKey key, DockEdge edge,
                                                std::int64_t perRow);

    // Moves the first top-level item with that ID `step` places, clamped to the list. Whether
    // it moved: false for an unknown ID or a step that leaves it where it is.
    static bool move(const Uuid &id, std::int64_t step, DockLayout &layout);

    // Where a spacer inserted after the item goes: just after the first top-level item with
    // that ID, else (no ID, or one not in the list) at the end of the applications.
    static std::int64_t spacerIndex(const std::optional<Uuid> &after, const DockLayout &layout);
};

} // namespace moorlane
