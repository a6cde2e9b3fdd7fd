// What the Trash tile does with the user's Trash: open it, empty it once the user confirmed,
// and move dropped files into it.
//
//     TrashActions::open();                               // a click on the Trash tile
//     TrashActions::emptyWithConfirmation([&](const std::string &text) {
//         manager.report(text, dockID, true);             // the tile menu's "Empty Trash"
//     });
//     auto failures = TrashActions::moveToTrash(dropped); // files dropped on the tile
//
// Everything runs in the application on the XDG Trash of the installed platform; this platform
// has no helper to hand the work to. Emptying blocks on the disk, so it runs on its own serial
// queue and its failure comes back on the main thread. Main thread only.
#pragma once

#include "foundation/Url.h"

#include <functional>
#include <string>
#include <vector>

namespace moorlane::TrashActions {

// The label of the queue that empties the Trash.
inline constexpr const char *emptyingQueue = "Moorlane.Trash";

// Opens the Trash's files in the file viewer, when the trash capability is available.
void open();

// Asks whether to erase the Trash for good ("Cancel" first, so Return cancels); on "Empty
// Trash" empties it off the main thread. `onError` gets one sentence, at most once, on the main
// thread, only when emptying failed. Nothing happens when the trash or emptyTrash capability is
// unavailable.
void emptyWithConfirmation(std::function<void(const std::string &)> onError);

// Moves each file to the Trash in order; one text per URL that could not be moved, in order.
// Nothing is undone when a later one fails.
std::vector<std::string> moveToTrash(const std::vector<Url> &files);

} // namespace moorlane::TrashActions
