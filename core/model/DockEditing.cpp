/*
 * Turns a key in edit mode into an action and does the index arithmetic behind selection, grid
 * steps, moves and spacers. The selection functions hold no rules of their own: they translate the
 * editable flags into tile slots and hand them to the keyboard navigation. No state is kept
 * between calls, and the only thing changed is the layout passed in for a move.
 */
#include "core/model/DockEditing.h"

#include "core/model/KeyboardNavigation.h"
#include "core/model/TileSlot.h"

namespace moorlane {

namespace {

using Index = std::int64_t;

// Editable tiles are the focusable ones; the rest are skipped as separators are.
std::vector<TileSlot> slotsOf(const std::vector<bool> &editable) {
    // One slot per flag in the same order, so a position the navigation returns is also a position
    // in the flags.
    std::vector<TileSlot> slots;
    slots.reserve(editable.size());
    for (const bool flag : editable) {
        slots.push_back(flag ? TileSlot::icon : TileSlot::separator);
    }
    return slots;
}

} // namespace

DockEditAction DockEditing::action(DockEditKey key, bool option, DockEdge edge) {
    using K = DockEditKey;
    using A = DockEditAction::Kind;
    const auto arrows = KeyboardNavigation::edgeArrows<K>(edge);
    if (key == arrows.backward) {
        return option ? DockEditAction::move(-1) : DockEditAction::select(-1);
    }
    if (key == arrows.forward) {
        return option ? DockEditAction::move(1) : DockEditAction::select(1);
    }
    // Option makes no difference to this arrow or to the keys in the switch below.
    if (key == arrows.inward) {
        return A::showMenu;
    }
    switch (key) {
    case K::left:
    case K::right:
    case K::up:
    case K::down:
        return A::none; // the arrow pointing out of the screen
    case K::home:
        return A::selectFirst;
    case K::end:
        return A::selectLast;
    case K::deleteKey:
        return A::remove;
    case K::space:
        return A::insertSpacer;
    case K::returnKey:
    case K::escape:
        return A::finish;
    case K::menu:
        return A::showMenu;
    case K::undo:
        return A::undo;
    case K::redo:
        return A::redo;
    case K::other:
        return A::none;
    }
    // The switch names each key and has no default, so a compiler can warn when a new key is left
    // out.
    return A::none;
}

std::optional<Index> DockEditing::index(std::optional<Index> current, Index step,
                                        const std::vector<bool> &editable) {
    return KeyboardNavigation::index(current, step, slotsOf(editable));
}

std::optional<Index> DockEditing::firstIndex(const std::vector<bool> &editable) {
    return KeyboardNavigation::firstIndex(slotsOf(editable));
}

std::optional<Index> DockEditing::lastIndex(const std::vector<bool> &editable) {
    return KeyboardNavigation::lastIndex(slotsOf(editable));
}

std::optional<Index> DockEditing::index(const std::optional<std::string> &keeping,
                                        std::optional<Index> previousIndex,
                                        std::span<const std::string> identities,
                                        const std::vector<bool> &editable) {
    return KeyboardNavigation::index(keeping, previousIndex, identities, slotsOf(editable));
}

std::optional<Index> DockEditing::gridStep(DockEditKey key, DockEdge edge, Index perRow) {
    // Keeps the step at 1 or more: a perRow of 0 would give a step that goes nowhere, and a
    // negative one would reverse the arrows.
    const Index across = perRow < 2 ? 1 : perRow;
    const bool horizontal = isHorizontal(edge);
    // A horizontal dock's rows run left to right; a vertical dock's run top to bottom.
    const Index leftRight = horizontal ? 1 : across;
    const Index upDown = horizontal ? across : 1;
    // With perRow 4 on a bottom dock, right gives 1 and down gives 4; on a left dock, right gives
    // 4 and down gives 1.
    switch (key) {
    case DockEditKey::left:
        return -leftRight;
    case DockEditKey::right:
        return leftRight;
    case DockEditKey::up:
        return -upDown;
    case DockEditKey::down:
        return upDown;
    default:
        return std::nullopt;
    }
}

bool DockEditing::move(const Uuid &id, Index step, DockLayout &layout) {
    const auto from = layout.index(id);
    if (!from) {
        return false;
    }
    // The ID was found, so the list holds at least one item and size() - 1 cannot wrap around.
    const std::size_t target =
        KeyboardNavigation::clampedStep(*from, step, layout.items.size() - 1);
    if (target == *from) {
        return false;
    }
    // The layout takes a gap of the list as it was: the one after the target when moving
    // towards the end, so the item lands on the target.
    const std::size_t gap = target < *from ? target : target + 1;
    layout.move(id, static_cast<Index>(gap));
    return true;
}

Index DockEditing::spacerIndex(const std::optional<Uuid> &after, const DockLayout &layout) {
    if (after) {
        if (const auto found = layout.index(*after)) {
            return static_cast<Index>(*found + 1);
        }
    }
    return static_cast<Index>(layout.appsEnd());
}

} // namespace moorlane
