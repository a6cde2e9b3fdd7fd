/*
 * Draws a scaled map of the displays and their docks and turns clicks, drags, arrow keys, menus
 * and assistive actions into changes of the settings state. Each pass of body() obtains a MapScene
 * for the current canvas; the MapInteraction functions answer from that scene what lies under a
 * point, what a drag would do and which add targets show. The event handlers capture the same
 * scene, so a press is judged against the geometry that was drawn. A running drag lives in the
 * component's own state and alters just the selection in the model; release() applies the move,
 * resize or removal. Handlers hold the model weakly and do nothing once it is gone.
 */
#include "Moorlane/settings/map/ArrangementMapView.h"

#include "Moorlane/kit/ActionMenuItem.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/map/MapPieces.h"
#include "Moorlane/settings/map/MapTextMetrics.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/layout/DockGeometry.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Symbols.h"
#include "platform/input/Cursors.h"
#include "platform/input/Menus.h"
#include "platform/runtime/Sync.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

using platform::Color;

double length(Point from, Point to) { return std::hypot(to.x - from.x, to.y - from.y); }

Color whiteAt(double alpha) { return Color::white().withAlpha(alpha); }

// Without the platform's fonts (a bare platform) texts measure nothing.
struct NoFonts final : platform::Fonts {
    Size measure(std::string_view, const platform::Font &, std::optional<double>) const override {
        return {};
    }
    double lineHeight(const platform::Font &) const override { return 0; }
};

// Asks the current platform anew on each call, so a platform with fonts is used as soon as it is
// in place. The fallback is static because a reference is returned and has to outlive the call.
const platform::Fonts &mapFonts() {
    static const NoFonts none;
    const platform::Fonts *fonts = platform::Platform::current().fonts.get();
    return fonts ? *fonts : none;
}

// The open hand over dock bars, on systems that have one (15 on); given back off them.
void grabPointer(bool over) {
    platform::Platform &platform = platform::Platform::current();
    if (!platform.cursors || platform.systemMajorVersion < 15) {
        return;
    }
    // Push and pop have to pair up. The hover handler therefore calls this when onBar flips, not
    // on each hover event: going from one bar straight to another pushes nothing more.
    if (over) {
        platform.cursors->push(platform::CursorKind::openHand);
    } else {
        platform.cursors->pop();
    }
}

// The map takes the host's focus: a click or Tab that lands on it sets the binding, and the
// host asks the binding which node holds the focus.
void bindFocus(ui::Node &node, const ui::Binding<bool> &focus) {
    ui::Handlers &handlers = node.mutableHandlers();
    // The handlers copy the binding, since the reference passed in need not live as long as the
    // node does.
    handlers.takeFocus = [focus] { focus.set(true); };
    handlers.isFocused = [focus] { return focus.get(); };
    handlers.resignFocus = [focus] { focus.set(false); };
}

bool onBar(const MapHit &hit) { return std::holds_alternative<MapHit::Bar>(hit.value); }

// Puts a piece at a rect of the canvas. Position takes the centre, not the corner, and the frame
// is held to at least 1 by 1, so a collapsed rect still gives a usable frame: one 0 wide and 20
// high around x 50 becomes 1 by 20, still centred on x 50.
ui::Node placed(ui::Node piece, const Rect &rect) {
    return std::move(piece)
        .frame(std::max(1.0, rect.width()), std::max(1.0, rect.height()))
        .position(rect.midX(), rect.midY());
}

std::string edgeName(DockEdge edge) { return std::string(rawValue(edge)); }

// Used for zones at rest and, with selected set, for the ghost that follows a drag. The corner
// mark is a picture alone: what answers a press is the rectangle from
// MapInteraction::resizeHandle, so changing the size or offset of the mark does not move the area
// that can be grabbed.
ui::Node zoneOutline(const Rect &zone, bool selected, bool actionPad, Color accent) {
    std::vector<ui::Node> layers;
    layers.push_back(ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                .cornerRadius = 4,
                                .fill = accent.withAlpha(selected ? 0.14 : 0.05),
                                .stroke = selected ? accent : whiteAt(0.5),
                                .strokeWidth = selected ? 1.5 : 1,
                                .dash = {4, 3}}));
    ui::Node outline = ui::zstack(std::move(layers));
    if (actionPad) {
        // The result of overlay is dropped and outline is used again below, so this relies on
        // overlay changing the node itself.
        std::move(outline).overlay(ui::image("square.grid.2x2.fill")
                                       .fontWeight(platform::FontWeight::bold)
                                       .foreground(whiteAt(selected ? 1.0 : 0.75))
                                       .padding(3),
                                   ui::UnitPoint{0, 0});
    }
    if (selected) {
        std::move(outline).overlay(
            ui::image("arrow.up.left.and.arrow.down.right")
                .fontWeight(platform::FontWeight::bold)
                .foreground(Color::white())
                .frame(14, 14)
                .background(ui::Paint{
                    .shape = ui::ShapeKind::roundedRectangle, .cornerRadius = 3, .fill = accent})
                .offset(4, 4),
            ui::UnitPoint{1, 1});
    }
    // The outline is hidden from assistive tools because the dock's bar already carries the dock's
    // actions.
    return placed(std::move(outline).accessibilityHidden(), zone);
}

// The three states differ in strength alone; the shape and the symbol stay the same. Resting is
// the set of values given first, which the other two replace.
ui::Node addTargetView(MapAddTargetState state, bool increasedContrast, const Rect &rect) {
    double fill = 0.03, border = 0.3, symbol = 0.45;
    if (state == MapAddTargetState::offered) {
        fill = 0.07, border = 0.5, symbol = 0.72;
    } else if (state == MapAddTargetState::highlighted) {
        fill = 0.24, border = 0.95, symbol = 1.0;
    }
    // Contrast sets a floor instead of adding a fixed amount: a resting border goes from 0.3 to
    // 0.8 and its plus from 0.45 to 0.9, while the highlighted 0.95 and 1.0 stay as they are. The
    // fill is left alone, so the states can still be told apart.
    if (increasedContrast) {
        border = std::max(border, 0.8);
        symbol = std::max(symbol, 0.9);
    }
    // The corner radius follows the shorter side, so it stays below half of it and the straight
    // sides survive. A target of 20 by 60 gets a radius of 6.8.
    const double side = std::min(rect.width(), rect.height());
    return placed(
        ui::zstack(
            {ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                        .cornerRadius = side * 0.34,
                        .fill = whiteAt(fill),
                        .stroke = whiteAt(border),
                        .dash = {3, 2.5}}),
             ui::image("plus").fontWeight(platform::FontWeight::bold).foreground(whiteAt(symbol))})
            .accessibilityHidden(),
        rect);
}

} // namespace

// ---- Decisions ----

namespace MapInteraction {

// The strip that takes a dropped dock, in canvas coordinates. A canvas of 400 by 300 gives x 16 to
// 384 and y 267 to 296. Both the drawing during a drag and the drop in release() use this
// function, so what is shown and what removes cannot drift apart.
Rect removeZone(Size canvas) {
    return {{16, canvas.height - 33}, {std::max(1.0, canvas.width - 32), 29}};
}

// A 34 by 26 button centred 33 from the left and 13 above the bottom. Its left edge falls on 16,
// the same as that of the strip which takes its place during a drag.
Rect trashWell(Size canvas) { return {{33 - 17, canvas.height - 13 - 13}, {34, 26}}; }

// A 14 by 14 square centred on the zone's bottom right corner, so half of it reaches 7 points
// beyond the zone. A test of the zone's own rect would miss that part.
Rect resizeHandle(const Rect &zone) { return {{zone.maxX() - 7, zone.maxY() - 7}, {14, 14}}; }

// Where a dragged zone ends up, in map coordinates. A move shifts the whole rect and ignores clip;
// a resize keeps the top left corner and moves the far edges. With a zone at (100, 100) of 200 by
// 100, a resize by (150, -120) and a clip ending at x 400, the right edge goes to 450 and back to
// 400, and the height stops at 1: the result is 300 by 1.
Rect movedZone(const MapDragSession &drag, const Rect &zone, const std::optional<Rect> &clip) {
    const double dx = drag.location.x - drag.origin.x;
    const double dy = drag.location.y - drag.origin.y;
    if (!drag.isResizing) {
        return zone.offsetBy(dx, dy);
    }
    double maxX = zone.minX() + std::max(zone.width() + dx, 1.0);
    double maxY = zone.minY() + std::max(zone.height() + dy, 1.0);
    if (clip) {
        maxX = std::min(maxX, clip->maxX());
        maxY = std::min(maxY, clip->maxY());
    }
    // The sides are limited again after clipping, because a clip that ends left of or above the
    // zone's corner would otherwise give a negative size.
    return {{zone.minX(), zone.minY()},
            {std::max(maxX - zone.minX(), 1.0), std::max(maxY - zone.minY(), 1.0)}};
}

// Hover, grab and click all ask through here, so they share one set of slacks. A call with other
// values elsewhere would let the pointer show one piece and the press act on another.
MapHit hit(const MapScene &scene, Point point) {
    const std::vector<MapBar> bars = scene.bars();
    return scene.map.hit(point, bars, scene.addTargets, barSlack, targetSlack, minimumBarTarget);
}

// Tells which dock a press at this point takes hold of, if there is one. The order matters: the
// remove control comes first and yields nothing, so a press on it cannot start a drag. The resize
// handle of the selected zone comes next, because it may lie away from the dock's bar or over
// another one. After that a bar counts, while free edges and empty ground give nothing.
std::optional<Uuid> grabbed(const MapScene &scene, Point point, const std::optional<Uuid> &selected,
                            const std::optional<Rect> &removeControl) {
    if (removeControl && removeControl->contains(point)) {
        return std::nullopt;
    }
    if (selected) {
        if (const MapDock *dock = scene.dock(*selected);
            dock && dock->zoneRect && resizeHandle(*dock->zoneRect).contains(point)) {
            return *selected;
        }
    }
    const MapHit under = hit(scene, point);
    if (const auto *bar = std::get_if<MapHit::Bar>(&under.value)) {
        return bar->id;
    }
    return std::nullopt;
}

// Chooses the add targets worth drawing. While a dock is carried there are none, and with no docks
// at all everything is offered. Otherwise the hovered display shows all of its targets, and the
// others hold back those that would cover the display's label.
std::vector<MapAddTarget> visibleTargets(const MapScene &scene,
                                         const std::optional<MapDragSession> &drag,
                                         const std::optional<std::string> &hoveredDisplay) {
    if (drag && drag->isMoving) {
        return {};
    }
    if (scene.docks.empty()) {
        return scene.addTargets;
    }
    std::vector<MapAddTarget> out;
    for (const MapAddTarget &target : scene.addTargets) {
        if (hoveredDisplay && target.slot.displayID == *hoveredDisplay) {
            out.push_back(target);
            continue;
        }
        const MapScene::Tile *tile = scene.tile(target.slot.displayID);
        if (!tile) {
            continue;
        }
        // The negative inset grows the label by 2 points on each side. A label from x 100 to 160
        // counts as 98 to 162, so at the same height a target ending at x 99 is held back although
        // it does not touch the text. A label placed outside its tile holds nothing back.
        if (tile->label.isOutside || !target.rect.intersects(tile->label.bounds.insetBy(-2, -2))) {
            out.push_back(target);
        }
    }
    return out;
}

// The first match wins: the slot under the pointer is highlighted even on an empty map, where all
// the others are offered. With docks present, targets are offered on the hovered display and rest
// elsewhere.
MapAddTargetState addTargetState(const MapAddTarget &target, const MapScene &scene,
                                 const std::optional<MapSlot> &hoveredSlot,
                                 const std::optional<std::string> &hoveredDisplay) {
    if (hoveredSlot && *hoveredSlot == target.slot) {
        return MapAddTargetState::highlighted;
    }
    if (scene.docks.empty()) {
        return MapAddTargetState::offered;
    }
    if (!hoveredDisplay) {
        return MapAddTargetState::resting;
    }
    return target.slot.displayID == *hoveredDisplay ? MapAddTargetState::offered
                                                    : MapAddTargetState::resting;
}

// A label gives way just while the pointer is on a target that covers it. The margin of 2 is the
// one visibleTargets uses, so the targets held back there are the ones that dim the label once
// hovering brings them out. The two margins have to change together. During a move the visible
// list is empty and nothing dims.
bool dimsLabel(const MapScene::Tile &tile, const std::vector<MapAddTarget> &visible,
               const std::optional<MapSlot> &hoveredSlot) {
    if (!hoveredSlot) {
        return false;
    }
    return std::any_of(visible.begin(), visible.end(), [&](const MapAddTarget &target) {
        return target.slot.displayID == tile.display.uuid && target.slot == *hoveredSlot &&
               target.rect.intersects(tile.label.bounds.insetBy(-2, -2));
    });
}

// Sums up the pointer's place for the hover handler. On the remove control the hit is reported as
// nothing, so the bar beneath gets no open hand, but the display is still reported and its add
// targets stay in view. No point, as when the pointer has left, gives the default value.
Hover hoverAt(const MapScene &scene, const std::optional<Point> &point,
              const std::optional<Rect> &removeControl) {
    if (!point) {
        return {};
    }
    const bool onControl = removeControl && removeControl->contains(*point);
    // The tolerance is 0 here: hovering counts inside a display, while drops accept points nearby
    // through dropTolerance.
    return {onControl ? MapHit::nothing() : hit(scene, *point), scene.map.display(*point, 0),
            onControl};
}

// True for a dock that sits on the edge the carried dock would land on. Docks with a free zone are
// left out, and so is the carried dock itself, which would otherwise be marked when held over its
// own place.
bool isSwapTarget(const DockConfig &dock, const std::optional<MapDragSession> &drag) {
    return !dock.zone && drag && drag->isMoving && drag->target && drag->dockID != dock.id &&
           drag->target->displayID == dock.displayUUID && drag->target->edge == dock.edge;
}

} // namespace MapInteraction

// ---- Sizes and zones ----

double ArrangementMapView::preferredHeight(const std::vector<DisplaySnapshot> &displays,
                                           double width) {
    if (displays.empty()) {
        return 200;
    }
    Rect all = displays.front().frame.standardized();
    for (const DisplaySnapshot &display : displays) {
        all = all.unionWith(display.frame);
    }
    const double room = std::max(1.0, width - 32);
    // The displays are fitted to the width but drawn at half size at most. Two displays of 1920 by
    // 1080 side by side in a width of 800 give 768 / 3840 = 0.2 and a height of 216 + 52 = 268.
    // One alone in a width of 1200 would give 0.61, is held to 0.5 and comes to 592. A union no
    // wider than 1 is not divided by; room is at least 1, so the cap of 0.5 then applies.
    const double scale = std::min(all.width() <= 1 ? room : room / all.width(), 0.5);
    return std::clamp(all.height() * scale + 32 + 20, 180.0, 620.0);
}

double ArrangementMapView::minimumHeight(const std::vector<DisplaySnapshot> &displays,
                                         double width) {
    std::optional<Rect> all;
    double need = 0;
    for (const DisplaySnapshot &display : displays) {
        const Rect &f = display.frame;
        // Empty displays are skipped before they are divided by. Written as a negated test, it
        // skips sizes that are not numbers as well.
        if (!(f.width() > 0 && f.height() > 0)) {
            continue;
        }
        all = all ? all->unionWith(f) : f.standardized();
        // The scale at which this display is drawn at least 143 wide and 88 high. The largest one
        // is kept, since the whole map shares a single scale and the smallest display has to
        // remain legible.
        need = std::max({need, 143 / f.width(), 88 / f.height()});
    }
    if (!all) {
        return 200;
    }
    const double room = std::max(1.0, width - 32);
    // The available width still wins, so in a narrow window displays may fall below that size.
    // Example: a 640 by 480 display above one of 1920 by 1080, width 700. The small one needs 143
    // / 640 = 0.223, the width would allow 0.348, and the union's height of 1560 gives 348.6 + 52,
    // rounded up to 401.
    const double scale = std::min(room / all->width(), std::min(need, 0.5));
    return std::max(200.0, std::ceil(all->height() * scale + 32 + 20));
}

// Adds the room for the key below the map to the height found from the displays. How tall the key
// is depends on its entries, which come from a scene, so a scene is first built with no key height
// and then measured. If a memo is given, that work is kept for the pass that draws at this size.
double ArrangementMapView::minimumHeight(const SettingsModel &model, double width,
                                         MapSceneMemo *scenes) {
    const SettingsModelState &state = model.state();
    const double h = minimumHeight(state.displays(), width);
    if (state.displays().empty()) {
        return h;
    }
    MapTextMetrics metrics(mapFonts());
    MapScene scene = MapScene::build(state, {width, h}, 0, metrics);
    const double key = MapScene::keyHeightFor(scene.key, width - 32, metrics);
    // The map drawn at this height keeps the key's room below the same map: the same scene,
    // where the sum gives the map's height back exactly.
    if (scenes && (h + key) - key == h) {
        // The key height has to be filled in before the scene is stored, because from then on it
        // is shared and const. It is kept under the full canvas height h + key, not under the h it
        // was built with, as a pass asks by the size of its canvas.
        scene.keyHeight = key;
        scenes->keep({width, h + key}, std::make_shared<const MapScene>(std::move(scene)));
    }
    return h + key;
}

// The part of a display in which docks may lie, or nothing when no display has this id any more;
// release() then leaves the zone as it was. A display that reports no visible frame is taken at
// its full frame.
std::optional<Rect> ArrangementMapView::usableArea(const SettingsModelState &model,
                                                   std::string_view displayID) {
    for (const DisplaySnapshot &display : model.displays()) {
        if (display.uuid == displayID) {
            return DockGeometry::barArea(display.frame,
                                         display.visibleFrame.value_or(display.frame));
        }
    }
    return std::nullopt;
}

// Zones are stored as fractions of the area, while the smallest size is 180 by 160 in the
// display's own units, so the limit depends on the area. For 1440 by 900 it is 0.125 by 0.178: a
// zone of 0.05 by 0.5 becomes 0.125 by 0.5. An area smaller than the limit asks for the full 1,
// not more.
DockZone ArrangementMapView::minimumZone(const DockZone &zone, const Rect &area) {
    const double leastWidth = area.width() <= 1 ? 1 : std::min(1.0, 180 / area.width());
    const double leastHeight = area.height() <= 1 ? 1 : std::min(1.0, 160 / area.height());
    const Rect &r = zone.rect();
    return DockZone(
        Rect{r.origin, {std::max(r.width(), leastWidth), std::max(r.height(), leastHeight)}});
}

// ---- What the person does ----

void ArrangementMapView::select(SettingsModelState &model, const MapScene &scene,
                                const Uuid &dockID) {
    // Selection that is also announced, for arrow keys and assistive actions. A dock that the
    // scene does not hold is still selected, but nothing is announced.
    model.select(dockID);
    if (const MapDock *dock = scene.dock(dockID)) {
        model.announceSelection(dock->dock);
    }
}

void ArrangementMapView::moveSelection(SettingsModelState &model, const MapScene &scene,
                                       MapDirection direction) {
    const std::vector<MapBar> bars = scene.bars();
    const std::optional<Uuid> &selected = model.selectedDockID();
    // A selection may be missing from the bars, because nothing is chosen or because the chosen
    // dock has no bar in this scene. The first arrow key then picks the first bar, whatever its
    // direction. From a known bar with no neighbour that way, the selection stays put.
    const bool known = selected && std::any_of(bars.begin(), bars.end(), [&](const MapBar &bar) {
                           return bar.id == *selected;
                       });
    if (!known) {
        if (!bars.empty()) {
            select(model, scene, bars.front().id);
        }
        return;
    }
    if (const auto next = ArrangementMap::neighbour(*selected, direction, bars)) {
        select(model, scene, *next);
    }
}

// May return nothing, in which case the caller leaves the change without animation.
std::optional<std::string> ArrangementMapView::settle() {
    return SettingsMotion::animation("easeOut 0.18");
}

// Carries out a finished press, for drags and clicks alike; a tap passes its starting point twice
// and so has no distance. The branches are tried in order: the remove control, then a drag that
// holds a dock, then a click judged at the end point. A press that took hold of nothing ends as a
// click however far it went.
void ArrangementMapView::release(SettingsModel &model, const MapScene &scene, Size canvas,
                                 Point start, Point end, const std::function<void()> &focusMap,
                                 const std::function<void()> &settled) {
    SettingsModelState &state = model.state();
    // Copied, as the calls below can change the selection while this value is still being
    // compared.
    const std::optional<Uuid> selected = state.selectedDockID();
    const std::optional<Rect> removeControl = scene.removeControlHitRect(selected, canvas);
    // The control works like a button: it has to be pressed and let go inside. Letting go
    // elsewhere cancels, and the return keeps such a press from clearing the selection or adding a
    // dock.
    if (removeControl && removeControl->contains(start)) {
        if (removeControl->contains(end) && selected) {
            state.requestRemoval(*selected);
        }
        return;
    }
    const std::optional<Uuid> dockID =
        MapInteraction::grabbed(scene, start, selected, removeControl);
    // The same threshold starts the move while dragging. A dock carried away and brought back to
    // within it ends as a click, since the distance is measured from start to end and not along
    // the path.
    if (length(start, end) > MapInteraction::movementThreshold && dockID) {
        const MapDock *drawn = scene.dock(*dockID);
        // Tested ahead of zones and edges, so that the strip wins where it overlaps a place that
        // could take the dock.
        if (MapInteraction::removeZone(canvas).contains(end)) {
            state.requestRemoval(*dockID);
        } else if (drawn && drawn->zoneRect) {
            const Rect &zone = *drawn->zoneRect;
            const bool resizing =
                dockID == selected && MapInteraction::resizeHandle(zone).contains(start);
            // A resized zone stays on its display, even if the pointer has crossed into another
            // one. A moved zone goes to the display at or near the pointer, or stays on its own
            // when there is none.
            const std::string display = resizing
                                            ? drawn->dock.displayUUID
                                            : scene.map.display(end, MapInteraction::dropTolerance)
                                                  .value_or(drawn->dock.displayUUID);
            if (const auto area = usableArea(state, display)) {
                // A session made up for this one calculation, so that the drop uses the same
                // arithmetic as the ghost. For a resize the far edges are also limited to the
                // display's usable area.
                const MapDragSession drag{*dockID, start, end, true, std::nullopt, false, resizing};
                const std::optional<Rect> clip =
                    resizing ? std::optional(scene.map.rect(*area)) : std::nullopt;
                const Rect moved = MapInteraction::movedZone(drag, zone, clip);
                // The steps cannot be swapped: the moved rect is in map points, scene.map.zone
                // turns it into fractions of the area, and the minimum size is defined on those
                // fractions.
                state.updateZone(*dockID, display,
                                 minimumZone(scene.map.zone(moved, *area), *area));
            }
        } else {
            const auto slot = scene.map.dropSlot(end, MapInteraction::dropTolerance);
            // Read from the settings, not from the scene, which may be older; a dock that has gone
            // in the meantime gives nothing. A drop on the dock's own edge is no change, so it
            // neither moves the dock nor runs settled, which would start the animation.
            const std::optional<DockConfig> dock = state.settings().dock(*dockID);
            if (slot && dock &&
                !(dock->displayUUID == slot->displayID && dock->edge == slot->edge)) {
                state.moveDock(*dockID, *slot);
                if (settled) {
                    settled();
                }
            }
        }
        // Reached after any drag that held a dock, including one that changed nothing, so the
        // arrow and delete keys work right afterwards.
        focusMap();
        return;
    }
    const MapHit hit = MapInteraction::hit(scene, end);
    if (const auto *bar = std::get_if<MapHit::Bar>(&hit.value)) {
        // Selects on the state directly, without the announcement that select() makes for keys and
        // assistive actions.
        state.select(bar->id);
        focusMap();
    } else if (const auto *edge = std::get_if<MapHit::FreeEdge>(&hit.value)) {
        focusMap();
        // The menu outlives this call and needs a shared owner to watch, so the model has to be
        // held by a shared_ptr already; shared_from_this fails otherwise.
        offerAdd(model.shared_from_this(), edge->slot, settled);
    } else {
        state.select(std::nullopt);
    }
}

// Builds the context menu of one dock. The menu can stay open while the settings change, so its
// actions keep the dock's id and a weak model rather than the dock passed in. The ellipsis follows
// the same test as elsewhere in the map and appears when removal asks first.
std::vector<ui::MenuItem> ArrangementMapView::dockMenu(const std::shared_ptr<SettingsModel> &model,
                                                       const DockConfig &dock) {
    const std::weak_ptr<SettingsModel> weak = model;
    const Uuid id = dock.id;
    std::vector<ui::MenuItem> items;
    items.push_back({.title = StringTables::lookup(
                         SettingsModelState::removalAsksFirst(dock) ? "Remove\u2026" : "Remove"),
                     .action =
                         [weak, id] {
                             if (auto live = weak.lock()) {
                                 live->state().requestRemoval(id);
                             }
                         },
                     .destructive = true});
    // The action sets the opposite of the value its title was made from. If the dock is switched
    // elsewhere while the menu is open, the item still does what it says instead of toggling back.
    const bool enabled = dock.enabled;
    items.push_back({.title = StringTables::lookup(enabled ? "Turn Off" : "Turn On"),
                     .action = [weak, id, enabled] {
                         if (auto live = weak.lock()) {
                             live->state().setEnabled(!enabled, id);
                         }
                     }});
    // An Action Pad gets no choice of content, so the divider is left out with it.
    if (!dock.isActionPad()) {
        items.push_back(ui::menuDivider());
        for (const DockContentSource source :
             {DockContentSource::macOSDock, DockContentSource::shared, DockContentSource::own}) {
            items.push_back({.title = title(source),
                             .action =
                                 [weak, id, source] {
                                     if (auto live = weak.lock()) {
                                         live->state().chooseContent(source, id);
                                     }
                                 },
                             .checked = dock.contentSource() == source});
        }
    }
    return items;
}

// Adds a dock at a free edge, either at once or through a menu that offers a dock or an Action
// Pad. The sandboxed case comes first and does not depend on the platform having menus; without
// menus, the other case does nothing.
void ArrangementMapView::offerAdd(const std::shared_ptr<SettingsModel> &model, const MapSlot &slot,
                                  std::function<void()> settled) {
    if (model->state().environment().sandboxed()) {
        model->state().addDock(slot);
        if (settled) {
            settled();
        }
        return;
    }
    platform::Platform &platform = platform::Platform::current();
    if (!platform.menus) {
        return;
    }
    const std::weak_ptr<SettingsModel> weak = model;
    auto menu = std::make_shared<platform::Menu>();
    const auto add = [&](std::string title, std::string_view symbol,
                         ActionMenuItem::Handler handler) {
        auto item = ActionMenuItem::make(
            std::move(title), platform::MenuItemState::off, true,
            platform.symbols ? platform.symbols->image(symbol, 16) : nullptr, std::move(handler));
        if (platform.systemMajorVersion >= 27) {
            item->preferredImageVisibility = 1;
        }
        // Inserting at the current size appends, so the order of the add calls below is the order
        // of the menu.
        menu->insert(std::move(item), menu->items.size());
    };
    // settled is moved into this handler, so nothing after this call may use it. The Action Pad
    // below is added without it and does not start the settle animation.
    add(dockTitle(slot.edge), "rectangle.bottomthird.inset.filled",
        [weak, slot, settled = std::move(settled)] {
            if (auto live = weak.lock()) {
                live->state().addDock(slot);
                if (settled) {
                    settled();
                }
            }
        });
    add(StringTables::lookup("Action Pad"), "square.grid.2x2.fill", [weak, slot] {
        if (auto live = weak.lock()) {
            // An Action Pad floats, so just the display of the slot is used and its edge plays no
            // part. The zone is in fractions: on an area of 1600 by 1000 it asks for 560 by 350,
            // placed 400 from the left and 250 from the top.
            live->state().addFreeDock(slot.displayID, DockZone(Rect{{0.25, 0.25}, {0.35, 0.35}}),
                                      true);
        }
    });
    // The menu opens at the pointer; a platform that reports no screens gets the zero point
    // instead.
    const Point at = platform.screens ? platform.screens->pointerLocation() : Point{};
    platform.menus->popUp(menu, at);
}

// ---- The view ----

ui::Node ArrangementMapView::body() const {
    // The component runs later than this call, so it works on a copy of the view and not on this.
    const ArrangementMapView self = *this;
    ui::Node map = ui::component("ArrangementMap", [self](ui::Context &ctx) {
        const std::shared_ptr<SettingsModel> model = self.model;
        // Without a model the map is an empty canvas that still fills its place and takes part in
        // focus, so the host's binding keeps working.
        if (!model) {
            ui::Node canvas = ui::zstack(std::vector<ui::Node>{})
                                  .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                                  .focusable();
            bindFocus(canvas, self.mapFocused);
            return canvas;
        }
        observeSettingsModel(ctx, *model);
        ui::State<MapHit> hover = ctx.state<MapHit>("hover", MapHit::nothing());
        ui::State<std::optional<std::string>> hoveredDisplay =
            ctx.state<std::optional<std::string>>("hoveredDisplay", std::nullopt);
        ui::State<bool> hoversRemove = ctx.state<bool>("hoversRemove", false);
        // The drag in progress; null when none runs.
        ui::State<std::shared_ptr<const MapDragSession>> liveDrag =
            ctx.state<std::shared_ptr<const MapDragSession>>("drag", nullptr);
        // How many changes made here landed animated: the settle animation is keyed to it, so
        // that it runs for those changes only.
        ui::State<int> settles = ctx.state<int>("settles", 0);
        const std::function<void()> settled = [settles]() mutable {
            settles.set(settles.get() + 1);
        };
        // The canvas of the last pass: add targets jump to their places when it changes.
        ui::State<std::shared_ptr<Size>> lastCanvas =
            ctx.state<std::shared_ptr<Size>>("canvas", std::make_shared<Size>());
        const ui::Binding<bool> focus = self.mapFocused;
        const bool mapFocused = focus.get();
        const MapEnvironment environment = MapEnvironment::from(ctx.environment());
        const std::weak_ptr<SettingsModel> weak = model;

        return ui::geometryReader([=](Size canvas) mutable {
            const SettingsModelState &state = model->state();
            MapTextMetrics metrics(mapFonts());
            // A shared memo lets this pass reuse a scene kept for the same canvas, such as the one
            // left by minimumHeight. Either way the scene is held by shared_ptr, because the
            // handlers below keep it beyond the pass.
            const std::shared_ptr<const MapScene> scene =
                self.scenes
                    ? MapScene::forPass(state, canvas, metrics, *self.scenes)
                    : std::make_shared<const MapScene>(MapScene::forPass(state, canvas, metrics));
            // A real drag outranks the preview one. For hovering it is the other way round: a
            // preview slot, when set, wins over the pointer, and the shown display is taken from
            // it too so that slot and display agree.
            const std::optional<MapDragSession> drag =
                liveDrag.get() ? std::optional(*liveDrag.get()) : self.previewDrag;
            const bool carrying = drag && drag->isMoving;
            std::optional<MapSlot> hoveredSlot = self.previewHover;
            if (!hoveredSlot) {
                if (const auto *edge = std::get_if<MapHit::FreeEdge>(&hover.get().value)) {
                    hoveredSlot = edge->slot;
                }
            }
            const std::optional<std::string> shownDisplay =
                self.previewHover ? std::optional(self.previewHover->displayID)
                                  : hoveredDisplay.get();
            const std::vector<MapAddTarget> visible =
                MapInteraction::visibleTargets(*scene, drag, shownDisplay);
            const std::optional<Uuid> selected = state.selectedDockID();
            // No remove control while a dock is carried. The hover and drag handlers capture this
            // value, so it cannot be hit during that time either.
            const std::optional<Rect> removeControl =
                carrying ? std::nullopt : scene->removeControlHitRect(selected, canvas);
            const Color accent = accentColor(environment.scheme);
            const bool focused = mapFocused || self.previewFocused;
            const std::function<void()> focusMap = [focus] { focus.set(true); };

            // Later layers lie on top: tiles, then zones, add targets, bars, the remove control,
            // outside badges and the key, and last the pieces of a drag or the trash button. The
            // ids tie a piece to its display or dock, so it keeps its identity when others come
            // and go.
            std::vector<ui::Node> layers;
            layers.push_back(ui::shape({.fill = Color::clear()})
                                 .frame(canvas.width, canvas.height)
                                 .position(canvas.width / 2, canvas.height / 2));
            if (state.displays().empty()) {
                layers.push_back(
                    settingsFont(ui::text(StringTables::lookup("No display detected")), 13)
                        .foreground(ui::Shade::secondary)
                        .position(canvas.width / 2, canvas.height / 2));
            }
            for (const MapScene::Tile &tile : scene->tiles) {
                layers.push_back(
                    MapDisplayTile{tile, MapInteraction::dimsLabel(tile, visible, hoveredSlot)}
                        .body(environment.scheme)
                        .position(tile.rect.midX(), tile.rect.midY())
                        .id("tile " + tile.display.uuid));
            }
            for (const MapDock &dock : scene->docks) {
                if (dock.zoneRect) {
                    layers.push_back(zoneOutline(*dock.zoneRect, dock.dock.id == selected,
                                                 dock.dock.isActionPad(), accent)
                                         .id("zone " + dock.dock.id.text()));
                }
            }
            // The size is written through the shared pointer and not with set(), so remembering it
            // in the middle of a pass does not count as a change of state. The first pass finds
            // the default size there and normally counts as resized, which keeps the targets from
            // animating in.
            const bool resized = *lastCanvas.get() != canvas;
            *lastCanvas.get() = canvas;
            // The visible slots, written as display and edge in order, become part of the
            // animation's key. The key changes when a target appears or goes, but not when one is
            // merely highlighted, so pointing at a target does not restart the fade.
            std::string slots;
            for (const MapAddTarget &target : visible) {
                slots += target.slot.displayID + " " + edgeName(target.slot.edge) + ",";
            }
            const std::optional<std::string> targetMotion =
                resized ? std::nullopt : SettingsMotion::animation("easeOut 0.12 slots " + slots);
            for (const MapAddTarget &target : visible) {
                ui::Node view =
                    addTargetView(
                        MapInteraction::addTargetState(target, *scene, hoveredSlot, shownDisplay),
                        environment.increasedContrast, target.rect)
                        .transition("opacity")
                        .id("add " + target.slot.displayID + " " + edgeName(target.slot.edge));
                if (targetMotion) {
                    view = ui::Node(std::move(view).animation(*targetMotion));
                }
                layers.push_back(std::move(view));
            }
            const std::string removeAsking = StringTables::lookup("Remove\u2026");
            const std::string removeNow = StringTables::lookup("Remove");
            for (const MapDock &dock : scene->docks) {
                const Uuid id = dock.dock.id;
                const std::string label = state.dockLabel(dock.dock);
                // Filled by position, so the order has to follow the fields of MapDockBar. Several
                // neighbours are plain bools, and two of them swapped would still compile.
                const MapDockBar bar{dock,
                                     id == selected,
                                     focused,
                                     carrying && drag->dockID == id,
                                     MapInteraction::isSwapTarget(dock.dock, drag),
                                     label};
                // The menu reads the dock from the scene it holds rather than a copy of its own.
                const DockConfig *config = &dock.dock;
                layers.push_back(
                    bar.body(environment)
                        .position(dock.rect.midX(), dock.rect.midY())
                        .contextMenu([weak, scene, config] {
                            // The capture of scene looks idle but is needed: config points into
                            // that scene, and dropping the capture would leave the pointer
                            // dangling once a later pass replaces it.
                            auto live = weak.lock();
                            return live ? dockMenu(live, *config) : std::vector<ui::MenuItem>{};
                        })
                        .accessibilityDefaultAction([weak, scene, id, focusMap]() mutable {
                            auto live = weak.lock();
                            if (!live) {
                                return false;
                            }
                            // Goes through select() so that the choice is announced, and returns
                            // true to report the action as done; with the model gone it reports
                            // false.
                            select(live->state(), *scene, id);
                            focusMap();
                            return true;
                        })
                        .accessibilityAction(
                            SettingsModelState::removalAsksFirst(dock.dock) ? removeAsking
                                                                            : removeNow,
                            [weak, id] {
                                auto live = weak.lock();
                                if (live) {
                                    live->state().requestRemoval(id);
                                }
                                return live != nullptr;
                            })
                        .id("dock " + id.text()));
            }
            if (removeControl && selected) {
                // The selection is just an id, so the dock is looked up again and the control is
                // left out when there is none.
                if (const std::optional<DockConfig> chosen = state.selectedDock()) {
                    const bool asks = SettingsModelState::removalAsksFirst(*chosen);
                    const Uuid id = chosen->id;
                    // The visible control is a bare cross, so its spoken name says which dock it
                    // removes: the inner text joins the dock's kind and its display, and the outer
                    // one puts the action in front.
                    const std::string name = formatText(
                        "Remove %@",
                        {formatText("%@ on %@",
                                    {kindTitle(*chosen), state.displayName(chosen->displayUUID)})});
                    const bool hot = hoversRemove.get();
                    ui::Node control = ui::zstack(
                        {ui::shape(
                             {.shape = ui::ShapeKind::circle,
                              .fill = hot ? Color{0.86, 0.12, 0.14, 1} : Color{0.96, 0.96, 0.96, 1},
                              .stroke = Color::black().withAlpha(hot ? 0 : 0.35),
                              .strokeWidth = 0.75,
                              .shadow = ui::Shadow{Color::black().withAlpha(0.45), 2, 0, 1}})
                             .frame(18, 18),
                         ui::image("xmark")
                             .fontWeight(platform::FontWeight::heavy)
                             .foreground(hot ? Color::white() : Color{0.15, 0.15, 0.15, 1})});
                    // Pointing at the control otherwise changes colour alone, so people who ask
                    // for cues without colour get a ring as well.
                    if (hot && environment.differentiateWithoutColor) {
                        std::move(control).overlay(ui::shape({.shape = ui::ShapeKind::circle,
                                                              .stroke = Color::white(),
                                                              .strokeWidth = 2})
                                                       .frame(18, 18));
                    }
                    layers.push_back(
                        placed(std::move(control), *removeControl)
                            .help(StringTables::lookup(
                                asks ? "Remove this dock \u2013 you are asked first, because "
                                       "its own list goes with it"
                                     : "Remove this dock \u2013 \u201cUndo\u201d brings it back"))
                            .accessibilityElement(ui::AccessibilityChildren::ignore)
                            .accessibilityLabel(name)
                            .accessibilityAddTraits(ui::AccessibilityTrait::button)
                            .accessibilityDefaultAction([weak, id] {
                                auto live = weak.lock();
                                if (live) {
                                    live->state().requestRemoval(id);
                                }
                                return live != nullptr;
                            })
                            .id("remove control"));
                }
            }
            // A loop of its own after the docks: a badge placed outside its tile would be covered
            // by bars if it were drawn along with the tile.
            for (const MapScene::Tile &tile : scene->tiles) {
                if (const auto *badge = tile.label.badge(); badge && tile.label.isOutside) {
                    layers.push_back(
                        MapNumberBadge{badge->number, false, 14.0}
                            .body(environment.scheme)
                            .position(tile.label.bounds.midX(), tile.label.bounds.midY())
                            .id("badge " + tile.display.uuid));
                }
            }
            // The key sits 20 above the bottom edge. With a canvas 300 high and a key of 40 its
            // centre is at 260, so it covers y 240 to 280 and leaves the lowest 20 free.
            if (!scene->key.empty()) {
                layers.push_back(
                    MapKeyView{scene->key}
                        .body(environment.scheme)
                        .frame(std::max(1.0, canvas.width - 32), scene->keyHeight)
                        .position(canvas.width * 0.5, canvas.height - 20 - scene->keyHeight * 0.5)
                        .id("key"));
            }
            // While a dock is carried the remove strip stands where the trash button was. The dock
            // id is tested as well, since the code below reads it.
            if (carrying && drag->dockID) {
                const Rect zone = MapInteraction::removeZone(canvas);
                const bool active = drag->overRemoveZone;
                const Color red{0.84, 0.10, 0.12, 1};
                const Color ink = active ? Color::white()
                                  : environment.scheme == platform::Appearance::dark
                                      ? Color{1.0, 0.62, 0.58, 1}
                                      : Color{0.72, 0.05, 0.08, 1};
                layers.push_back(
                    placed(ui::hstack({.align = ui::Alignment::center, .spacing = 6},
                                      ui::image("trash").foreground(ink),
                                      settingsFont(ui::text(StringTables::lookup(
                                                       active ? "Release to remove the dock"
                                                              : "Drag here to remove")),
                                                   ui::TextStyle::subheadline,
                                                   platform::FontWeight::semibold)
                                          .foreground(ink)
                                          .lineLimit(1),
                                      ui::spacer())
                               .padding(ui::Insets{.leading = 9})
                               .background(ui::Paint{.shape = ui::ShapeKind::roundedRectangle,
                                                     .cornerRadius = 8,
                                                     .fill = active ? red : red.withAlpha(0.1),
                                                     .stroke = active ? red : red.withAlpha(0.75),
                                                     .strokeWidth = 1.25,
                                                     .dash = active ? std::vector<double>{}
                                                                    : std::vector<double>{4, 3}}),
                           zone)
                        .accessibilityHidden()
                        .id("remove zone"));
                // If the carried dock is not in the scene, the strip still shows but no ghost is
                // drawn.
                if (const MapDock *carried = scene->dock(*drag->dockID)) {
                    const double dx = drag->location.x - drag->origin.x;
                    const double dy = drag->location.y - drag->origin.y;
                    if (carried->zoneRect) {
                        // The ghost is drawn without a clip, so it follows the pointer freely;
                        // limits and minimum size are applied when the drag ends.
                        const Rect ghost =
                            MapInteraction::movedZone(*drag, *carried->zoneRect, std::nullopt);
                        layers.push_back(
                            zoneOutline(ghost, true, carried->dock.isActionPad(), accent)
                                .id("zone ghost"));
                    } else if (drag->target &&
                               !(drag->target->displayID == carried->dock.displayUUID &&
                                 drag->target->edge == carried->dock.edge)) {
                        if (const auto spot = scene->barRect(carried->dock, *drag->target, state)) {
                            // Another dock already on that edge means the drop concerns two docks,
                            // which is shown by a stronger fill and by arrows. On a free edge the
                            // arrows are there but fully transparent.
                            const bool occupied = std::any_of(
                                scene->docks.begin(), scene->docks.end(), [&](const MapDock &d) {
                                    return d.dock.id != carried->dock.id &&
                                           d.dock.displayUUID == drag->target->displayID &&
                                           d.dock.edge == drag->target->edge;
                                });
                            layers.push_back(
                                placed(ui::zstack(
                                           {ui::shape(
                                                {.shape = ui::ShapeKind::roundedRectangle,
                                                 .cornerRadius =
                                                     std::min(spot->width(), spot->height()) * 0.34,
                                                 .fill = accent.withAlpha(occupied ? 0.9 : 0.55),
                                                 .stroke = whiteAt(0.9),
                                                 .strokeWidth = 1.5}),
                                            ui::image("arrow.left.arrow.right")
                                                .fontWeight(platform::FontWeight::bold)
                                                .foreground(Color::white())
                                                .opacity(occupied ? 1 : 0)}),
                                       *spot)
                                    .accessibilityHidden()
                                    .id("target highlight"));
                        }
                    }
                    // The scene is shared and const, so the carried bar is drawn from a copy. With
                    // the hidden reason and the zone cleared it is drawn as an ordinary bar,
                    // shifted by the distance from the press to the pointer.
                    MapDock copy = *carried;
                    copy.hiddenReason.reset();
                    copy.zoneRect.reset();
                    layers.push_back(
                        MapDockBar{.item = copy, .selected = true}
                            .body(environment)
                            .opacity(active ? 0.55 : 1)
                            .position(carried->rect.midX() + dx, carried->rect.midY() + dy)
                            .accessibilityHidden()
                            .id("carried"));
                }
            } else if (!scene->docks.empty()) {
                const Rect well = MapInteraction::trashWell(canvas);
                layers.push_back(
                    placed(ui::button(
                               ui::image("trash")
                                   .foreground(ui::Shade::secondary)
                                   .frame(34, 26)
                                   .background(ui::Paint{
                                       .shape = ui::ShapeKind::roundedRectangle,
                                       .cornerRadius = 7,
                                       .fill = primaryColor(environment.scheme).withAlpha(0.06),
                                       .stroke = primaryColor(environment.scheme).withAlpha(0.22)}),
                               [weak] {
                                   auto live = weak.lock();
                                   if (!live) {
                                       return;
                                   }
                                   // Reads the selection when the button is pressed and not when
                                   // it was drawn, so it acts on the dock selected at that moment.
                                   if (const auto id = live->state().selectedDockID()) {
                                       live->state().requestRemoval(*id);
                                   }
                               })
                               .buttonStyle(ui::ButtonStyle::plain),
                           well)
                        .help(StringTables::lookup(
                            selected ? "Remove the selected dock \u2013 or drag any dock here"
                                     : "Trash: drag a dock here to remove it"))
                        .accessibilityLabel(StringTables::lookup("Trash for docks"))
                        .accessibilityHint(
                            StringTables::lookup("Trash: drag a dock here to remove it"))
                        .id("trash well"));
            }

            // ---- Handlers of the whole map ----
            ui::DragGesture gesture;
            // With no minimum distance the gesture reports from the press on. What counts as a
            // move is decided by movementThreshold below, which release() applies too.
            gesture.minimumDistance = 0;
            gesture.changed = [=](const ui::DragValue &value) mutable {
                auto live = weak.lock();
                if (!live) {
                    return;
                }
                // Works on a copy, because the stored session is const and is replaced as a whole.
                std::optional<MapDragSession> session;
                if (liveDrag.get()) {
                    session = *liveDrag.get();
                }
                if (!session) {
                    // What the press took hold of is settled once, at the first event, from the
                    // starting point. Later events keep that dock even when the pointer crosses
                    // others.
                    session =
                        MapDragSession{.dockID = MapInteraction::grabbed(
                                           *scene, value.startLocation, selected, removeControl),
                                       .origin = value.startLocation};
                }
                session->location = value.location;
                const double moved = length(value.startLocation, value.location);
                if (moved > MapInteraction::movementThreshold) {
                    // The carried dock is the selected one from its first move on.
                    if (const auto grabbedID = MapInteraction::grabbed(*scene, value.startLocation,
                                                                       selected, removeControl)) {
                        live->state().select(*grabbedID);
                    }
                }
                if (session->dockID) {
                    const MapDock *dock = scene->dock(*session->dockID);
                    if (dock && dock->zoneRect && session->dockID == selected) {
                        // Judged by where the press began and not by where the pointer is now;
                        // otherwise a resize would turn into a move as soon as the pointer left
                        // the small handle.
                        session->isResizing =
                            MapInteraction::resizeHandle(*dock->zoneRect).contains(session->origin);
                    }
                    // Once set, this stays set for the session, so going back towards the start
                    // does not make the carried dock flicker between moving and resting.
                    if (!session->isMoving && moved > MapInteraction::movementThreshold) {
                        session->isMoving = true;
                    }
                    if (session->isMoving) {
                        // Over the strip there is no target, which removes the highlight and the
                        // swap mark in the same step. The tolerance is the one release() uses, so
                        // the marked place is the one a drop would take.
                        session->overRemoveZone =
                            MapInteraction::removeZone(canvas).contains(value.location);
                        session->target = session->overRemoveZone
                                              ? std::nullopt
                                              : scene->map.dropSlot(value.location,
                                                                    MapInteraction::dropTolerance);
                    }
                }
                // Sessions are compared by value, and the state is set when something differs, so
                // events that change nothing cause no new pass.
                if (!liveDrag.get() || *session != *liveDrag.get()) {
                    liveDrag.set(std::make_shared<const MapDragSession>(*session));
                }
            };
            gesture.ended = [=](const ui::DragValue &value) {
                if (auto live = weak.lock()) {
                    release(*live, *scene, canvas, value.startLocation, value.location, focusMap,
                            settled);
                }
            };
            // A click lands where it was pressed: the pointer need not have moved over the map
            // before it (a page in a browser reports no hover between presses).
            gesture.tapAt = [=](const ui::DragValue &value) {
                if (auto live = weak.lock()) {
                    release(*live, *scene, canvas, value.startLocation, value.startLocation,
                            focusMap, settled);
                }
            };
            // Clears the session, which takes away the ghosts and the strip and brings the trash
            // button back. The test avoids setting the state when no drag was stored.
            gesture.reset = [liveDrag]() mutable {
                if (liveDrag.get()) {
                    liveDrag.set(nullptr);
                }
            };

            ui::Node stacked = ui::zstack(std::move(layers));
            // At zero nothing here has settled yet, so the map appears without animation. After
            // that the count is part of the key, which makes each settled change a new animation,
            // while other changes leave the key as it was.
            if (settles.get() > 0) {
                if (const auto animation = settle()) {
                    stacked = ui::Node(std::move(stacked).animation(*animation + " settle " +
                                                                    std::to_string(settles.get())));
                }
            }
            ui::Node map = std::move(stacked)
                               .frame(std::max(1.0, canvas.width), std::max(1.0, canvas.height))
                               .overlay(ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                                   .cornerRadius = 7,
                                                   .stroke = accent.withAlpha(
                                                       environment.increasedContrast ? 1.0 : 0.7),
                                                   .strokeWidth = 2})
                                            .padding(3)
                                            .opacity(focused ? 1 : 0)
                                            .accessibilityHidden()
                                            .id("focus ring"))
                               .contentShape("rectangle")
                               .focusable()
                               .onMoveCommand([weak, scene](ui::MoveDirection direction) {
                                   auto live = weak.lock();
                                   if (!live) {
                                       return;
                                   }
                                   // Indexed by the toolkit's direction, so the order has to match
                                   // the enumerators of ui::MoveDirection. A different order would
                                   // compile and send the arrow keys the wrong way.
                                   constexpr MapDirection directions[] = {
                                       MapDirection::left, MapDirection::right, MapDirection::up,
                                       MapDirection::down};
                                   moveSelection(live->state(), *scene,
                                                 directions[static_cast<int>(direction)]);
                               })
                               .onDeleteCommand(platform::weakly(weak, [](SettingsModel &live) {
                                   live.state().requestRemovalOfSelection();
                               }))
                               .gesture(std::move(gesture))
                               .onContinuousHover([=](std::optional<Point> at) mutable {
                                   const MapInteraction::Hover now =
                                       MapInteraction::hoverAt(*scene, at, removeControl);
                                   // Written only on a change: moving within one piece redraws
                                   // nothing.
                                   if (!(hover.get() == now.hit)) {
                                       // Compared before hover is set, since the old value tells
                                       // whether the pointer was on a bar. Setting it first would
                                       // hide the change, and the open hand would be neither shown
                                       // nor given back.
                                       if (onBar(hover.get()) != onBar(now.hit)) {
                                           grabPointer(onBar(now.hit));
                                       }
                                       hover.set(now.hit);
                                   }
                                   // The three hover values are compared separately, because one
                                   // can change without the others: stepping from a bar onto the
                                   // remove control above it leaves the display the same.
                                   if (hoversRemove.get() != now.onRemoveControl) {
                                       hoversRemove.set(now.onRemoveControl);
                                   }
                                   if (hoveredDisplay.get() != now.display) {
                                       hoveredDisplay.set(now.display);
                                   }
                               });
            bindFocus(map, focus);
            return std::move(map)
                .accessibilityElement(ui::AccessibilityChildren::contain)
                .accessibilityLabel(StringTables::lookup("Arrangement of displays and docks"))
                .accessibilityHint(StringTables::lookup(
                    "Arrow keys: choose a dock \u00b7 Delete: remove it \u00b7 Esc: clear the "
                    "selection \u00b7 \u2318Z: undo"));
        });
    });
    // A click on the map as a whole (where the host finds it by the caller's name) takes the
    // focus too; the canvas inside answers which node holds it.
    map.mutableHandlers().takeFocus = [focus = mapFocused] { focus.set(true); };
    return std::move(map).focusable();
}

} // namespace moorlane
