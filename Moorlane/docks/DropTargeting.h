// The rules of a drop on a bar that need no bar: the operation each situation prefers, the guard
// that refuses list edits once the dock shows other content than when the drag entered, and
// which drags an Action Pad takes.
//
//     const unsigned op = DropTargeting::operation(DropTargeting::filesOntoTrash, mask);
//     if (auto error = DropTargeting::guardError(bar.dropContext, bar.shownContent)) ...
//
// The bar's own resolution (DockBarDrop.cpp) applies these at every drag update.
#pragma once

#include "Moorlane/docks/DropKind.h"
#include "core/layout/DropTarget.h"
#include "core/model/TabError.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace moorlane {

struct ContentContext;
struct DragPayload;
class Uuid;

// The bar's decision for a drag at a point: no target refuses the drop.
struct DropResolution {
    std::optional<DropTarget> target{};
    // The operation shown to the drag source; none when refused.
    unsigned operation = 0;
    DropKind kind = DropKind::gap;
    // A short text shown next to a tile target.
    std::optional<std::string> tag{};

    static DropResolution refused(DropKind kind = DropKind::gap) { return {{}, 0, kind, {}}; }
    bool operator==(const DropResolution &) const = default;
};

namespace DropTargeting {

using Preferences = std::array<unsigned, 3>;

// Files or web links at a gap; files onto a shelf tile.
extern const Preferences filesAtGap;
extern const Preferences filesOntoShelf;
// Files onto an application, running application or window tile; onto a group tile.
extern const Preferences filesOntoApplication;
extern const Preferences filesOntoGroup;
extern const Preferences filesOntoTrash;
// A dragged tile: move, else copy.
extern const Preferences draggedTile;

// The first operation of the list that the mask allows; none when it allows none.
unsigned operation(std::span<const unsigned> preferences, unsigned mask);

// The source offers copy but not move: a dragged tile is copied, not moved.
bool copies(unsigned mask);

// Why a list edit planned on `entered` may not go ahead now that the dock shows `shown`:
// missingSet when it shows nothing, replacedArrangement for another document, arrangement or
// generation, staleContent for another set, tab or revision; nothing without `entered` or when
// all is the same.
std::optional<TabError::Kind> guardError(const std::optional<ContentContext> &entered,
                                         const std::optional<ContentContext> &shown);

// An Action Pad takes files dropped onto its shelf tile and its own tiles moved within it.
bool actionPadAccepts(const DragPayload *payload, const Uuid &dockID, bool filesOntoShelf);

} // namespace DropTargeting

} // namespace moorlane
