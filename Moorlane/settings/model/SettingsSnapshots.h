// The small value snapshots of the running system that the settings pages compare and draw: the
// connected displays, the rows of a dock's item list, a dock's tiles as the arrangement map shows
// them with its placement, the message log, and what the window may offer. The backend makes them
// from the manager's live state; the rules that turn tiles, the notice log and the bundle's
// version into snapshots are here, so that every backend follows them.
//
//     MapDockSnapshot map{previewSnapshot(tiles), std::nullopt};
//     map.placement = placementOfDrawnTiles(map.entries, drawnIdentities, controller.placement());
#pragma once

#include "core/layout/DisplayCameraHousing.h"
#include "core/layout/DockPlacement.h"
#include "core/model/DockItem.h"
#include "core/model/TileSlot.h"
#include "core/settings/DisplayDeviceIdentity.h"
#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "foundation/TextMap.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct Tile;

namespace platform {
class Image;
}

struct SettingsCapabilities {
    // The Automation page is offered.
    bool automation = true;
    std::string version{};
    std::string settingsFilePath{};

    bool operator==(const SettingsCapabilities &) const = default;
};

struct DisplaySnapshot {
    std::string uuid{};
    std::string name{};
    // Screen space: origin at the bottom left, y up.
    Rect frame{};
    bool isMain = false;
    std::optional<Rect> visibleFrame{};
    std::optional<DisplayCameraHousing> cameraHousing{};
    std::optional<DisplayDeviceIdentity> identity{};

    bool operator==(const DisplaySnapshot &) const = default;
};

// One row of a dock's item list. Icons compare by identity: two equal-looking pictures differ.
struct DockEntry {
    Uuid id{};
    DockItemKind kind = DockItemKind::app;
    std::string title{};
    std::shared_ptr<const platform::Image> icon{};
    bool isMissing = false;
    std::optional<Path> url{};
    bool isRunning = false;
    // Filled by the item list when it decorates the rows; empty in the backend's rows.
    std::optional<SpacerSize> spacerSize{};
    std::optional<std::string> detail{};
    std::optional<std::int64_t> memberCount{};

    bool operator==(const DockEntry &) const = default;
};

// One tile of a dock in the arrangement map.
struct MapDockEntry {
    std::string identity{};
    TileSlot slot = TileSlot::icon;
    std::shared_ptr<const platform::Image> icon{};
    // The tile comes from an item of the dock's list.
    bool isPinned = false;
    std::string title{};
    bool isRunning = false;
    std::optional<std::string> badge{};

    bool operator==(const MapDockEntry &) const = default;
};

struct MapDockSnapshot {
    std::vector<MapDockEntry> entries{};
    // The dock's placement with its kept indices into `entries`; none when the dock is not on
    // screen or its drawn tiles cannot all be matched.
    std::optional<DockPlacement> placement{};

    bool operator==(const MapDockSnapshot &) const = default;
};

// One row of the message log.
struct SettingsNotice {
    // The row's position in the list, from 0.
    std::int64_t id = 0;
    // Wall seconds.
    std::optional<double> date{};
    std::string text{};

    bool operator==(const SettingsNotice &) const = default;
};

// The order displays are drawn, numbered and named in: the smaller left edge first; at one left
// edge the one reaching higher (screen space has y up). Sort stably, so that equal ones keep the
// model's order.
bool displayOrderBefore(const DisplaySnapshot &a, const DisplaySnapshot &b);

// The name people see for a display: a connected display's name, numbered "%@ (%d)" among
// connected displays of that name from left to right (of two at one left edge the one reaching
// higher first); else the remembered name when not empty; else "Unknown display".
std::string settingsDisplayName(std::string_view uuid, const std::vector<DisplaySnapshot> &displays,
                                const TextMap &remembered);

// The version for display: the short version, with the build in parentheses when there is one
// that differs; "–" without a short version.
std::string settingsVersionText(const std::optional<std::string> &shortVersion,
                                const std::optional<std::string> &build);

struct LoggedNotice {
    double date = 0;
    std::string text{};
};

// The message log: the logged notices oldest first, the current notice in front (dated with the
// launch) unless the log holds its text, without what is dated at or before the clearing moment
// (undated entries count as the distant past), numbered from 0.
std::vector<SettingsNotice> settingsNotices(const std::vector<LoggedNotice> &log,
                                            const std::optional<std::string> &current,
                                            const std::optional<double> &launchDate,
                                            const std::optional<double> &clearedAt);

// The item rows of a dock's tiles: only tiles of items make a row.
std::vector<DockEntry> settingsEntries(const std::vector<Tile> &tiles);
// Every tile as the arrangement map draws it.
std::vector<MapDockEntry> previewSnapshot(const std::vector<Tile> &tiles);
// The placement with its kept indices pointing into `entries`: the k-th drawn tile of an identity
// takes the k-th entry of that identity (identities such as "pid:0" repeat). None when a drawn
// tile finds no entry or an identity is drawn a different number of times than listed.
std::optional<DockPlacement> placementOfDrawnTiles(const std::vector<MapDockEntry> &entries,
                                                   const std::vector<std::string> &drawn,
                                                   const DockPlacement &placement);

} // namespace moorlane
