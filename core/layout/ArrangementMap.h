// The model behind the miniature of all connected displays on the docks settings page: display
// frames scaled into a canvas, conversion between display and map coordinates, the display and
// edge under a point, what the pointer is over, and the dock an arrow key moves to. Map
// coordinates have their origin at the canvas's top-left corner with y growing downward;
// display coordinates are global screen points with y growing upward.
//
//     const ArrangementMap map(screens, canvasSize, /*padding=*/16, /*maxScale=*/0.5);
//     const Rect tile = map.rect(screen.frame);
//     const MapHit hit = map.hit(pointer, bars, targets, 3, 4, 16);
//     if (const auto *bar = std::get_if<MapHit::Bar>(&hit.value)) select(bar->id);
//
// Bars and add targets come from MapDockLayout and MapBarMetrics (MapBarMetrics.h).
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "core/model/DockOptions.h"
#include "core/model/DockZone.h"

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {

// One display: its UUID text and its frame in display coordinates.
struct MapScreen {
    std::string id;
    Rect frame;

    // Display UUIDs by canonical equivalence.
    friend bool operator==(const MapScreen &a, const MapScreen &b);
};

// An edge of one display.
struct MapSlot {
    std::string displayID;
    DockEdge edge = DockEdge::bottom;

    friend bool operator==(const MapSlot &a, const MapSlot &b);
    // Orders by display (canonically) and then edge, for sets and maps.
    friend bool operator<(const MapSlot &a, const MapSlot &b);
};

// One dock as drawn on the map.
struct MapBar {
    Uuid id;
    MapSlot slot;
    Rect rect;
    // The dock holds its edge; a dock in a free zone does not, so a dock can still be added there.
    bool occupiesEdge = false;

    friend bool operator==(const MapBar &, const MapBar &) = default;
};

// What a point of the map is over.
struct MapHit {
    struct Bar {
        Uuid id;
        friend bool operator==(const Bar &, const Bar &) = default;
    };
    // An add target at a free edge.
    struct FreeEdge {
        MapSlot slot;
        friend bool operator==(const FreeEdge &, const FreeEdge &) = default;
    };
    struct Display {
        std::string id;
        // Display UUIDs by canonical equivalence.
        friend bool operator==(const Display &a, const Display &b);
    };
    struct Nothing {
        friend constexpr bool operator==(const Nothing &, const Nothing &) = default;
    };

    std::variant<Nothing, Bar, FreeEdge, Display> value;

    static MapHit bar(Uuid id) { return {Bar{id}}; }
    static MapHit freeEdge(MapSlot slot) { return {FreeEdge{std::move(slot)}}; }
    static MapHit display(std::string id) { return {Display{std::move(id)}}; }
    static MapHit nothing() { return {Nothing{}}; }

    friend bool operator==(const MapHit &, const MapHit &) = default;
};

enum class MapDirection { left, right, up, down };

// One add target: where a dock would be added, and the mark drawn there.
struct MapAddTarget {
    MapSlot slot;
    Rect rect;

    friend bool operator==(const MapAddTarget &, const MapAddTarget &) = default;
};

class ArrangementMap {
  public:
    // Keeps the screens of positive width and height, scaled as large as the canvas less the
    // padding allows (never above `maxScale`) and centred in the whole canvas.
    ArrangementMap(std::span<const MapScreen> screens, Size canvas, double padding,
                   double maxScale);

    // From display points to map points.
    double scale() const { return scale_; }
    // The union of the kept display frames, in display coordinates.
    const Rect &bounds() const { return bounds_; }
    // The map point at which the top-left corner of `bounds` is drawn.
    Point origin() const { return origin_; }
    const std::vector<MapScreen> &screens() const { return screens_; }

    // The map rectangle of a rectangle in display coordinates.
    Rect rect(const Rect &screenFrame) const;
    // The map rectangle of the first screen with that UUID.
    std::optional<Rect> rect(std::string_view screenID) const;
    // The zone of a map rectangle drawn inside the display of `displayFrame`; a centred half-size
    // zone when the map or the display has no size.
    DockZone zone(const Rect &mapRect, const Rect &displayFrame) const;

    // From a point to a rectangle; 0 inside it and on its border.
    static double distance(Point point, const Rect &rect);
    // The edge of `rect` nearest to the point, ties going to bottom, top, left, right in that
    // order.
    static DockEdge nearestEdge(Point point, const Rect &rect);

    // The first display containing the point (its border counts), else the nearest within
    // `tolerance` (the earlier on a tie).
    std::optional<std::string> display(Point point, double tolerance) const;
    // The display and edge at which a dock dropped at the point lands.
    std::optional<MapSlot> dropSlot(Point point, double tolerance) const;
    // A bar (the topmost, i.e. later in the list, containing the point, else the nearest whose
    // rectangle grown by the slack or to `minimumBarTarget` does), else a free add target, else
    // the display, else nothing.
    MapHit hit(Point point, std::span<const MapBar> bars, std::span<const MapAddTarget> addTargets,
               double barSlack, double targetSlack, double minimumBarTarget) const;
    // The dock an arrow key moves to from `current`: the nearest bar in the direction, sideways
    // distance counting double; the first bar when `current` is none of them.
    static std::optional<Uuid> neighbour(const Uuid &current, MapDirection direction,
                                         std::span<const MapBar> bars);

    friend bool operator==(const ArrangementMap &, const ArrangementMap &) = default;

  private:
    // The index of the screen that `display` answers with.
    std::optional<std::size_t> displayIndex(Point point, double tolerance) const;

    double scale_ = 0;
    Rect bounds_;
    Point origin_;
    std::vector<MapScreen> screens_;
};

} // namespace moorlane
