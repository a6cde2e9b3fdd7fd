// The tiles of one bar from what its dock shows: its items in order, the running applications
// that no item claimed (after the last application tile, by launch date), badges, the Trash
// state, custom icons; and the information, action and window tiles drawn from live data. Also
// the one matching of an item to its running application, so that "running" means the same in
// every part of the application.
//
//     TileBuilder::Input input{.layout = layout, .running = TileBuilder::runningApps(workspace,
//     me)}; std::vector<Tile> tiles = TileBuilder::tiles(input, services); Tile::App app =
//     TileBuilder::runningApp(item, url, running, services);
//
// No state of its own; everything it asks goes through TileServices. Main thread only.
#pragma once

#include "Moorlane/tiles/Tile.h"
#include "Moorlane/tiles/TileServices.h"
#include "core/model/DockLayout.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Workspace;
} // namespace platform

namespace TileBuilder {

struct Input {
    DockLayout layout{};
    // In the caller's order (the workspace's launch order).
    std::vector<Tile::App> running{};
    // Running applications that no item matched get tiles.
    bool showRunning = false;
    // Badge texts keyed by the path of an application bundle.
    std::map<std::string, std::string> badges{};
    bool trashFull = false;
    std::vector<std::string> disabledBadgeBundleIDs{};
    // The shown tab's content, handed to the stack pictures.
    std::optional<ContentContext> content{};
    // The settings whose custom application icons apply; null: none.
    const DockSettings *appIcons = nullptr;
    // Admits a running application that no item matched (empty: every one).
    std::function<bool(const Tile::App &)> includeRunningExtra{};
};

std::vector<Tile> tiles(const Input &input, const TileServices &services);

// Regular applications other than this process, in the workspace's order.
std::vector<Tile::App> runningApps(const platform::Workspace &workspace, std::int32_t ownPID);

// The running copy the item's path names, else, while the item's own bundle carries the item's
// bundle identifier, the first running application of that identifier.
Tile::App runningApp(const DockItem &item, const std::optional<Path> &url,
                     const std::vector<Tile::App> &running, const TileServices &services);

// The face of a widget tile whose kind has no source of faces: its title alone.
WidgetFace placeholderFace(DockWidget kind);

// The tile of an action item, or of a weather or shelf widget item, made from the current
// state; nothing for every other item.
std::optional<Tile> informationTile(const DockItem &item, const TileServices &services);
Tile actionTile(const DockItem &item, const DockAction &action,
                const DockActionPresentation &presentation, const TileServices &services);
// One tile per entry whose application `app` gives, else the one placeholder tile.
std::vector<Tile> windowTiles(const std::vector<WindowViewEntry> &entries,
                              const std::function<Tile::App(const std::string &id)> &app,
                              const TileServices &services);

} // namespace TileBuilder

} // namespace moorlane
