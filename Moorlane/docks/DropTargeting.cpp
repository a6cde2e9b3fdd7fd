/*
 * Stateless rules: each function answers from its arguments alone, so the same drag state gives
 * the same answer on each update. The preference arrays are ordered data for operation(), which
 * scans them from front to back, so reordering an entry changes what the drag source is shown.
 */
#include "Moorlane/docks/DropTargeting.h"

#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/docks/DropServices.h"
#include "core/model/ContentContext.h"

namespace moorlane::DropTargeting {

using Op = DragOperation;

const Preferences filesAtGap{Op::link, Op::copy, Op::generic};
const Preferences filesOntoShelf{Op::link, Op::copy, Op::generic};
const Preferences filesOntoApplication{Op::copy, Op::generic, Op::link};
const Preferences filesOntoGroup{Op::copy, Op::generic, Op::link};
const Preferences filesOntoTrash{Op::move, Op::generic, Op::remove};
// Two entries; the third (none) is never allowed by any mask.
const Preferences draggedTile{Op::move, Op::copy, Op::none};

unsigned operation(std::span<const unsigned> preferences, unsigned mask) {
    for (const unsigned wanted : preferences) {
        // Every bit of the wanted operation must be in the mask. A none entry is skipped first,
        // since an empty value would pass that test for any mask. With filesOntoTrash and a mask
        // of generic | remove, move fails and generic is returned.
        if (wanted != Op::none && (mask & wanted) == wanted) {
            return wanted;
        }
    }
    return Op::none;
}

bool copies(unsigned mask) { return (mask & (Op::copy | Op::move)) == Op::copy; }

std::optional<TabError::Kind> guardError(const std::optional<ContentContext> &entered,
                                         const std::optional<ContentContext> &shown) {
    if (!entered) {
        return std::nullopt;
    }
    if (!shown) {
        return TabError::Kind::missingSet;
    }
    // Tested before set, tab and revision, so replacedArrangement wins when both groups differ.
    if (entered->store != shown->store || entered->arrangement != shown->arrangement ||
        entered->arrangementGeneration != shown->arrangementGeneration) {
        return TabError::Kind::replacedArrangement;
    }
    if (entered->setID != shown->setID || entered->tabID != shown->tabID ||
        entered->contentRevision != shown->contentRevision) {
        return TabError::Kind::staleContent;
    }
    return std::nullopt;
}

bool actionPadAccepts(const DragPayload *payload, const Uuid &dockID, bool filesOntoShelf) {
    if (payload == nullptr) {
        return filesOntoShelf;
    }
    // filesOntoShelf plays no part once there is a payload.
    return payload->dockID == dockID && !payload->groupID;
}

} // namespace moorlane::DropTargeting
