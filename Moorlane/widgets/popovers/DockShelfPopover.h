// The view of a shelf tile's popover: the shelf's entries (icon, name and folder of each) to
// open, reveal, copy, drag out or remove, "Remove All", "Add Files…" through the open panel,
// files dropped on it, and warnings when the shelf could not be saved or files cannot be found.
// It keeps no data of its own: it reads the shelf store at every draw and changes it only through
// the store.
//
//     DockShelfPopover view{.shelfID = tile.id, .store = store, .onContentChange = refit};
//     auto popover = DockInformationPopover::make(view.body());
//
// Texts are looked up each time the view is drawn; names and folders are shown as they stand.
// Main thread only; dropped items are loaded on later turns of the main loop.
#pragma once

#include "foundation/Path.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {

class DockShelfStore;

struct DockShelfPopover {
    Uuid shelfID;
    std::shared_ptr<DockShelfStore> store;
    // Called when the number of entries changed since the last draw.
    std::function<void()> onContentChange{};

    ui::Node body() const;

    // The file URLs among the dropped items, in the order their loads finished; `completion`
    // runs on a later turn, and only when there is at least one.
    static void loadURLs(const std::vector<std::shared_ptr<ui::ItemProvider>> &providers,
                         std::function<void(std::vector<Url>)> completion);
    // The folder of the file as shown under its name: "~" for the home folder and below it (the
    // user's real home), else the folder's path as it stands.
    static std::string location(const Path &file);
    static std::string location(const Path &file, const std::string &home);
};

} // namespace moorlane
