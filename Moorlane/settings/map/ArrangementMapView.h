// The arrangement map on the Docks page: every connected display in its real arrangement, every
// dock as a bar on it, the free edges to add a dock at and the key, built as a scene on every
// pass; and what a person does on it: select a dock by click or arrow key, drag it to another
// edge or display (swapping with a dock there) or into the remove zone, move and resize a free
// dock's zone, add a dock or an Action Pad at a free edge, and switch a dock, change what it
// shows or remove it from its menu. Each change is one operation of the settings model.
//
//     ui::Node map = ArrangementMapView{model, hover, drag, previewFocused, mapFocused};
//     const double h = ArrangementMapView::preferredHeight(state.displays(), width - 20);
//
// The decisions (visible targets, their states, the grab test, what a release does) are
// functions of the scene and the drag, so that they are checked without a pointer. Main thread.
#pragma once

#include "Moorlane/settings/map/MapDragSession.h"
#include "Moorlane/settings/map/MapScene.h"
#include "core/model/DockZone.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;
class SettingsModelState;

enum class MapAddTargetState { resting, offered, highlighted };

// The fixed lengths of the map's interaction.
namespace MapInteraction {
// A translation longer than this (Euclidean) with a grabbed dock is a drag.
inline constexpr double movementThreshold = 4;
inline constexpr double barSlack = 3;
inline constexpr double targetSlack = 4;
inline constexpr double minimumBarTarget = 16;
inline constexpr double dropTolerance = 14;

// Where a dock dropped is removed, along the bottom of the canvas.
Rect removeZone(Size canvas);
// The button that removes the selected dock, at the bottom-left corner.
Rect trashWell(Size canvas);
// The square on a zone's bottom-right corner that resizes it.
Rect resizeHandle(const Rect &zone);
// The new zone of a free dock's zone rectangle under the drag: moved, or resized about its
// top-left corner and kept inside `clip` (the display's usable area on the map) so that the
// corner stays where it is.
Rect movedZone(const MapDragSession &drag, const Rect &zone, const std::optional<Rect> &clip);
// The hit test of the map, with its slacks.
MapHit hit(const MapScene &scene, Point point);
// The dock a press at the point takes hold of: none on the remove control; the selected free
// dock by its resize handle; else the bar under it.
std::optional<Uuid> grabbed(const MapScene &scene, Point point, const std::optional<Uuid> &selected,
                            const std::optional<Rect> &removeControl);
// The add targets drawn: none while a dock is carried; all while there are no docks; else
// those not over their display's label unless the pointer is on that display.
std::vector<MapAddTarget> visibleTargets(const MapScene &scene,
                                         const std::optional<MapDragSession> &drag,
                                         const std::optional<std::string> &hoveredDisplay);
MapAddTargetState addTargetState(const MapAddTarget &target, const MapScene &scene,
                                 const std::optional<MapSlot> &hoveredSlot,
                                 const std::optional<std::string> &hoveredDisplay);
// The tile's label fades while the hovered target on its display covers it.
bool dimsLabel(const MapScene::Tile &tile, const std::vector<MapAddTarget> &visible,
               const std::optional<MapSlot> &hoveredSlot);
// What the pointer is over: the piece hit (nothing on the remove control), the display under
// it, and whether it is on the remove control.
struct Hover {
    MapHit hit = MapHit::nothing();
    std::optional<std::string> display{};
    bool onRemoveControl = false;
    bool operator==(const Hover &) const = default;
};
// None: the pointer left the map.
Hover hoverAt(const MapScene &scene, const std::optional<Point> &point,
              const std::optional<Rect> &removeControl);
// The edge dock a carried dock would change places with.
bool isSwapTarget(const DockConfig &dock, const std::optional<MapDragSession> &drag);
} // namespace MapInteraction

struct ArrangementMapView {
    std::shared_ptr<SettingsModel> model;
    // A state to present without a pointer (none, none, false in the settings window).
    std::optional<MapSlot> previewHover{};
    std::optional<MapDragSession> previewDrag{};
    bool previewFocused = false;
    // The host's focus state: true while the map has the keyboard focus.
    ui::Binding<bool> mapFocused = ui::Binding<bool>::constant(false);
    // The scenes of the page's build, which the map draws from where it can (none: its own).
    std::shared_ptr<MapSceneMemo> scenes{};

    // The height the map would like at the width: the displays at most half size, 180 to 620.
    static double preferredHeight(const std::vector<DisplaySnapshot> &displays, double width);
    // The least height that gives each display tile 143 × 88 points where the width allows,
    // at least 200, with the key's height; and the same before the key. The scene it reads goes
    // into `scenes` as the map drawn at that height.
    static double minimumHeight(const SettingsModel &model, double width,
                                MapSceneMemo *scenes = nullptr);
    static double minimumHeight(const std::vector<DisplaySnapshot> &displays, double width);
    // The part of the display a free dock may use, in screen coordinates.
    static std::optional<Rect> usableArea(const SettingsModelState &model,
                                          std::string_view displayID);
    // The zone widened and heightened to 180 × 160 points of the area (all of a smaller one).
    static DockZone minimumZone(const DockZone &zone, const Rect &area);

    // How a change made on the map lands: an ease-out of 0.18 s; none while motion is reduced.
    static std::optional<std::string> settle();

    // What a release at the end of a press does, on the model. `settled` hears of each change
    // that lands animated (a dock moved to an edge, a dock added at one).
    static void release(SettingsModel &model, const MapScene &scene, Size canvas, Point start,
                        Point end, const std::function<void()> &focusMap,
                        const std::function<void()> &settled = {});
    // The arrow keys: the first dock without a selection, else the neighbour that way.
    static void moveSelection(SettingsModelState &model, const MapScene &scene,
                              MapDirection direction);
    // Selects the dock and says so.
    static void select(SettingsModelState &model, const MapScene &scene, const Uuid &dockID);
    // A bar's context menu: remove, switch on or off, and (not for an Action Pad) the sources.
    static std::vector<ui::MenuItem> dockMenu(const std::shared_ptr<SettingsModel> &model,
                                              const DockConfig &dock);
    // At a free edge: at once when sandboxed, else a menu at the pointer offers a dock or an
    // Action Pad there. `settled` hears of a dock added (an Action Pad lands unanimated).
    static void offerAdd(const std::shared_ptr<SettingsModel> &model, const MapSlot &slot,
                         std::function<void()> settled = {});

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
