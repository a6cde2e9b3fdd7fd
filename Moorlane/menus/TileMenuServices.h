// What a tile's context menu reaches beyond the dock manager: the stacks feature's folder and
// group operations, the information widgets' own entries, the action tiles' presentation and the
// opening of web addresses (the files to bundle come through ItemChooser). The menu reads them when
// an entry is chosen (or, for enabled flags, when it is built), so a test or a later area replaces
// one by assigning it:
//
//     TileMenuServices::current().openURL = [](const Url &) {};
//     TileMenuServices::current() = TileMenuServices::system();   // back to the defaults
//
// The defaults are what this build can do: the folder opened by the workspace (a failure told
// at the dock), quitting judged from the runtime environment, a widget without entries of its
// own that opens nothing, the action presentation of the manager's tile services,
// and the family-aware opening of addresses. The group operations that belong to the stacks
// feature (moving into a group, the group editor, opening and quitting all members) are refused
// with the system beep until that feature offers them. Main thread only.
#pragma once

#include "Moorlane/tiles/TileServices.h"
#include "core/model/ContentContext.h"
#include "core/model/DockWidget.h"
#include "foundation/Path.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Menu;
}

class DockManager;
struct DockItem;
struct Tile;
struct DragPayload;

struct TileMenuServices {
    // The folder in the file viewer; a failure is the service's to tell.
    std::function<void(DockManager &manager, const Uuid &dockID, const Path &folder)> openInFinder;
    // Moves (or copies) the dragged item into the group, at the end without an index.
    std::function<bool(DockManager &manager, const DragPayload &payload, const Uuid &groupID,
                       const Uuid &dockID, std::optional<std::int64_t> index,
                       const std::optional<ContentContext> &context, bool copy)>
        addToGroup;
    std::function<void(DockManager &manager, const Uuid &groupID, const Uuid &dockID,
                       const std::optional<ContentContext> &context)>
        editGroup;
    std::function<void(DockManager &manager, const DockItem &group, const Uuid &dockID)> openAll;
    std::function<void(DockManager &manager, const DockItem &group)> quitAll;
    // The tile that shows the item, with the title when one is given.
    std::function<Tile(DockManager &manager, const DockItem &item,
                       const std::optional<std::string> &title)>
        tile;
    // Whether other applications can be quit at all.
    std::function<bool(DockManager &manager)> canQuitApps;
    // Appends the widget's own entries.
    std::function<void(DockManager &manager, platform::Menu &menu, DockWidget widget)>
        widgetEntries;
    // The widget has an application or settings pane to open.
    std::function<bool(DockWidget widget)> widgetCanOpen;
    // How the action shows now for the frontmost application.
    std::function<DockActionPresentation(DockManager &manager, const DockAction &action)>
        actionPresentation;
    std::function<void(const Url &url)> openURL;

    static TileMenuServices system();
    // The services the menus use; the system's until replaced.
    static TileMenuServices &current();
};

} // namespace moorlane
