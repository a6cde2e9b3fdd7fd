// One drawn tile as the bars, menus and features refer to it: what it stands for, what the bar
// draws for it, the identity text by which every part of the application finds it again after a
// rebuild, and the signature that tells whether its drawing must be redone.
//
//     Tile tile{.source = Tile::Source::ofItem(item), .title = "Atlas"};
//     tile.identity();    // the item's UUID text
//     if (tile.signature() != drawn) redraw(tile);
//
// Tiles are made afresh at every rebuild and compared only through identity() and signature():
// they have no equality of their own. Running applications and images are held by reference,
// shared with the workspace and the icon cache. Main thread only.
#pragma once

#include "foundation/Path.h"
#include "foundation/Uuid.h"
#include "core/model/DockItem.h"
#include "core/model/TileSlot.h"
#include "core/model/WindowViewEntry.h"
#include "core/widgets/WidgetFace.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Image;
class RunningApplication;
} // namespace platform

struct Tile {
    using App = std::shared_ptr<platform::RunningApplication>;

    struct Source {
        enum class Kind { item, running, window, tabSelection };
        Kind kind = Kind::item;
        // For an item.
        std::optional<DockItem> item{};
        // For a running application that no item matched.
        App running{};
        // For a window; absent on the placeholder of a window-view dock without windows.
        std::optional<WindowViewEntry> window{};

        static Source ofItem(DockItem item);
        static Source ofRunning(App app);
        static Source ofWindow(std::optional<WindowViewEntry> entry);
        static Source tabSelection();

        // The item's ID for an item tile.
        const Uuid *itemID() const { return item ? &item->id : nullptr; }
    };

    Source source{};
    TileSlot slot = TileSlot::icon;
    // Empty for separators and spacers.
    std::string title{};
    // The bundle, file or folder the tile opens.
    std::optional<Path> url{};
    // Present: drawn as running.
    App runningApp{};
    std::optional<std::string> badge{};
    std::optional<std::string> status{};
    std::shared_ptr<const platform::Image> icon{};
    // Tiles with equal keys show the same picture.
    std::string iconKey{};
    // Only application items are ever marked.
    bool isMissing = false;
    // For a group: its running application members, in member order.
    std::vector<App> runningMembers{};
    // For a group: the badge of each application member that has one.
    std::map<Uuid, std::string> memberBadges{};
    std::optional<WidgetFace> widgetFace{};

    // The item's UUID text, "pid:" with the process identifier (0 without one), "window:" with
    // the entry's id (nothing after it without an entry), or "tab-selection".
    std::string identity() const;
    // Changes whenever something the bar draws changes. Free texts have "%", "|", ";", "," and
    // ":" percent-escaped, so that a title or path holding a separator cannot make two different
    // drawings share a signature; texts without them read as written.
    std::string signature() const;
    // The tile stands for an item kept in the dock's list (not the placement's notion of
    // pinned, which counts the tab tile too).
    bool isPinned() const { return source.kind == Source::Kind::item; }
};

} // namespace moorlane
