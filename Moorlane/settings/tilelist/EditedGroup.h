// The group the tile list's editor sheet edits: its tile and the content it was found in.
//
//     edited.set(EditedGroup{added->id, added->context});   // presents the editor for it
//
// Its identity is the group's UUID, so presenting another group replaces the sheet and all
// state inside it.
#pragma once

#include "core/model/ContentContext.h"
#include "foundation/Uuid.h"

#include <optional>

namespace moorlane {

struct EditedGroup {
    Uuid id;
    // Nothing: the list the dock shows now, looked up anew each time.
    std::optional<ContentContext> context{};

    bool operator==(const EditedGroup &) const = default;
};

} // namespace moorlane
