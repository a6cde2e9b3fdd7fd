#include "Moorlane/docks/DropTargeting.h"

#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/docks/DropServices.h"
#include "core/model/ContentContext.h"

namespace moorlane::DropTargeting {

using namespace DragOperation;

const Preferences filesAtGap{link, copy, generic};
const Preferences filesOntoShelf{link, copy, generic};
const Preferences filesOntoApplication{copy, generic, link};
const Preferences filesOntoGroup{copy, generic, link};
const Preferences filesOntoTrash{move, generic, remove};
// Two entries; the third (none) is never allowed by any mask.
const Preferences draggedTile{move, copy, none};

unsigned operation(std::span<const unsigned> preferences, unsigned mask) {
    for (const unsigned wanted : preferences) {
        if (wanted != none && (mask & wanted) == wanted) {
            return wanted;
        }
    }
    return none;
}

bool copies(unsigned mask) { return (mask & (copy | move)) == copy; }

std::optional<TabError::Kind> guardError(const std::optional<ContentContext> &entered,
                                         const std::optional<ContentContext> &shown) {
    if (!entered) {
        return std::nullopt;
    }
    if (!shown) {
        return TabError::Kind::missingSet;
    }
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
    return payload->dockID == dockID && !payload->groupID;
}

} // namespace moorlane::DropTargeting
