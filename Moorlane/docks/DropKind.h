// What a drop on a bar does: into the gap between tiles, onto the Trash, opened with an
// application, into a folder, into a group, making a new group, or onto a shelf.
#pragma once

namespace moorlane {

enum class DropKind { gap, trash, openWith, intoFolder, intoGroup, newGroup, intoShelf };

} // namespace moorlane
