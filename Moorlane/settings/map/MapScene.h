// What the arrangement map shows for one canvas size, computed afresh from the settings model on
// every pass and never stored: the display tiles in display order with their fitted labels, every
// dock's bar with its icons (predicted, or from its live placement), the free edges to add a dock
// at, and the key rows of the displays whose labels became badges. The map view draws it; its
// interaction hit-tests it and asks it where the remove control goes and where a dragged dock
// would land. Map coordinates: origin at the canvas's top left, y down.
//
//     MapTextMetrics metrics(fonts);
//     const MapScene scene = MapScene::forPass(state, {532, 333}, metrics);
//     const MapHit hit = scene.map.hit(pointer, scene.bars(), scene.addTargets, 3, 4, 16);
//
// Main thread: it reads the model.
#pragma once

#include "Moorlane/settings/map/MapLabelFitter.h"
#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "core/layout/ArrangementMap.h"
#include "core/layout/MapBarMetrics.h"
#include "core/model/DockConfig.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "platform/graphics/Font.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane {

class MapSceneMemo;
class MapTextMetrics;
class SettingsModelState;

// One dock's bar on the map.
struct MapDock {
    struct Tile {
        // The entry's index in the dock's map snapshot.
        std::int64_t id = 0;
        MapDockEntry entry;
        // Relative to the bar's top-left corner.
        Rect rect;
        friend bool operator==(const Tile &, const Tile &) = default;
    };

    DockConfig dock;
    Rect rect;
    std::vector<Tile> tiles;
    std::optional<std::string> hiddenReason;
    // A free dock's zone; none for a dock at an edge.
    std::optional<Rect> zoneRect;

    friend bool operator==(const MapDock &, const MapDock &) = default;
};

struct MapScene {
    struct Tile {
        DisplaySnapshot display;
        std::string name;
        // The display's map rectangle inset by 1.5.
        Rect rect;
        MapTileLabel label;
        friend bool operator==(const Tile &, const Tile &) = default;
    };
    struct KeyEntry {
        int number = 0;
        std::string name;
        friend bool operator==(const KeyEntry &, const KeyEntry &) = default;
    };

    // Taken from the canvas height below the map and its key.
    static constexpr double bottomSpace = 20;
    static constexpr double padding = 16;
    static constexpr double maxScale = 0.5;
    static constexpr double tileInset = 1.5;
    static constexpr double addTargetClearance = 3;
    static constexpr double labelInset = 5;
    static constexpr double labelBarGap = 4;
    static constexpr double keyRowHeight = 20;
    static constexpr double keyExtraHeight = 6;
    // A key entry's badge (16) and the gap beside it (5), and the spacing between entries.
    static constexpr double keyBadgeAndGap = 21;
    static constexpr double keySpacing = 14;
    static constexpr MapBarMetrics barMetrics{
        .margin = 4, .menuBarHeight = 5, .endInset = 6, .cornerGap = 4};

    ArrangementMap map;
    std::vector<Tile> tiles;
    std::vector<MapDock> docks;
    std::vector<MapAddTarget> addTargets;
    std::vector<KeyEntry> key;
    double keyHeight = 0;

    // The scene for a canvas with `keyHeight` kept for the key under the map.
    static MapScene build(const SettingsModelState &model, Size canvas, double keyHeight,
                          MapTextMetrics &metrics);
    // As the view builds it on each pass: once, and again with the key's height when the first
    // scene has a key.
    static MapScene forPass(const SettingsModelState &model, Size canvas, MapTextMetrics &metrics);
    // The same, taking from and adding to the scenes of one build of the page.
    static std::shared_ptr<const MapScene> forPass(const SettingsModelState &model, Size canvas,
                                                   MapTextMetrics &metrics, MapSceneMemo &memo);
    // The key's height for its entries at that width: 0 without entries, else rows of 20 plus 6.
    static double keyHeightFor(std::span<const KeyEntry> entries, double width,
                               MapTextMetrics &metrics);
    static constexpr platform::Font keyFont() { return platform::Font::system(11); }
    // "%d × %d" of the frame's width and height, rounded half away from zero.
    static std::string resolution(const DisplaySnapshot &display);

    // One bar per dock, for hit tests and arrow keys: a free dock by its zone.
    std::vector<MapBar> bars() const;
    const MapDock *dock(const Uuid &id) const;
    const Tile *tile(std::string_view displayUUID) const;
    // The bar the dock would take on the slot (with the swap that move makes); none without
    // that display's tile.
    std::optional<Rect> barRect(const DockConfig &dock, const MapSlot &slot,
                                const SettingsModelState &model) const;
    // The four places tried for a remove control, kept 11 points inside the canvas.
    static std::array<Point, 4> removeControlCenters(const Rect &bar, DockEdge edge, Size canvas);
    // The remove control's 24-point hit square for the dock, clear of its display's label.
    std::optional<Rect> removeControlHitRect(const std::optional<Uuid> &dockID, Size canvas) const;
    // A free 14-point square beside the tile (below, above, left, right) within `canvas`.
    static std::optional<Rect> outsideSpot(const Rect &tile, std::span<const Rect> others,
                                           const Rect &canvas);
};

// The scenes one build of a page made, by the canvas and key height each was built for: the page
// asks for the scene at the map's minimum height to learn its key, and the map drawn at that
// height (with the key's room) is the same scene. Made afresh with each build of the page, so
// that it never outlives the model state it was read from. Main thread.
class MapSceneMemo {
  public:
    // The scene build() makes for the canvas and key height: the one kept, else built and kept.
    std::shared_ptr<const MapScene> scene(const SettingsModelState &model, Size canvas,
                                          double keyHeight, MapTextMetrics &metrics);
    // Keeps a scene for the canvas and key height it was built for.
    void keep(Size canvas, std::shared_ptr<const MapScene> scene);

  private:
    struct Entry {
        Size canvas;
        double keyHeight = 0;
        std::shared_ptr<const MapScene> scene;
    };
    std::vector<Entry> entries_;
};

} // namespace moorlane
