/*
 * Computes where everything on the arrangement map lies, from the displays and docks of the
 * settings model. A build lays out tile rectangles first, then the docks, and the tile labels
 * last, because a label has to keep clear of the bars. Labels too large for their tile turn into
 * numbered badges, whose names go into a key below the map; as the key takes height from the map,
 * forPass builds again once it knows that height. The memo shares finished scenes between calls
 * with the same canvas and key height. The remaining queries read a finished scene to find docks,
 * tiles, drop positions and the remove control.
 */
#include "Moorlane/settings/map/MapScene.h"

#include "Moorlane/settings/map/MapTextMetrics.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/StringTables.h"
#include "core/layout/DockGeometry.h"
#include "core/layout/MapDockLayout.h"
#include "core/settings/DockSettings.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

namespace moorlane {

namespace {

// Passed as the reserved edges when a label is fitted as if all four sides held a dock.
constexpr DockEdge sceneEdges[] = {DockEdge::bottom, DockEdge::top, DockEdge::left,
                                   DockEdge::right};

Rect centredSquare(Point centre, double side) {
    return {{centre.x - side / 2, centre.y - side / 2}, {side, side}};
}

// The first match wins, and null means that no display has this id. The pointer refers into the
// given vector, so it must not outlive it or a change to it.
const DisplaySnapshot *snapshotOf(const std::vector<DisplaySnapshot> &displays,
                                  std::string_view uuid) {
    for (const DisplaySnapshot &display : displays) {
        if (display.uuid == uuid) {
            return &display;
        }
    }
    return nullptr;
}

// A display without a visible frame is treated as usable over its full frame.
Rect visibleOrFrame(const DisplaySnapshot &display) {
    return display.visibleFrame.value_or(display.frame);
}

// Two parallel lists in the order of the entries: index i stands for the same entry in both, which
// lets the layout's kept indices point back into the snapshot.
struct EntryLists {
    std::vector<TileSlot> slots;
    std::vector<bool> pinned;
};
EntryLists listsOf(const std::vector<MapDockEntry> &entries) {
    EntryLists lists;
    for (const MapDockEntry &entry : entries) {
        lists.slots.push_back(entry.slot);
        lists.pinned.push_back(entry.isPinned);
    }
    return lists;
}

// How far the bars holding the edge reach into the tile; none without such a bar.
std::optional<double> deepestReach(const std::vector<MapBar> &bars, std::string_view uuid,
                                   DockEdge edge, const Rect &tile) {
    // Stays empty until a matching bar is found, which differs from a reach of 0: the caller then
    // assumes a standard depth. Bars of free docks are skipped, as they hold no edge. On the
    // bottom edge of a tile ending at y 200, bars starting at 180 and 170 reach 20 and 30, and the
    // result is 30.
    std::optional<double> deepest;
    for (const MapBar &bar : bars) {
        if (!bar.occupiesEdge || bar.slot.displayID != uuid || bar.slot.edge != edge) {
            continue;
        }
        double reach = 0;
        switch (edge) {
        case DockEdge::bottom:
            reach = tile.maxY() - bar.rect.minY();
            break;
        case DockEdge::top:
            reach = bar.rect.maxY() - tile.minY();
            break;
        case DockEdge::left:
            reach = bar.rect.maxX() - tile.minX();
            break;
        case DockEdge::right:
            reach = tile.maxX() - bar.rect.minX();
            break;
        }
        deepest = std::max(deepest.value_or(reach), reach);
    }
    return deepest;
}

// The label area of a tile clear of the bars on the reserved edges.
Rect labelArea(const Rect &tile, bool isMain, const std::set<DockEdge> &reserved,
               const std::vector<MapBar> &bars, std::string_view uuid) {
    // The margin on one side. The main display's top margin includes the menu bar even without a
    // dock there. A reserved edge takes the larger of the basic margin and the bar's reach plus
    // the gap; with no bar on it, the depth a bar would have is used instead.
    const auto inset = [&](DockEdge edge) {
        double basic = MapScene::labelInset;
        if (isMain && edge == DockEdge::top) {
            basic += MapScene::barMetrics.menuBar(tile);
        }
        if (!reserved.contains(edge)) {
            return basic;
        }
        const double reach = deepestReach(bars, uuid, edge, tile)
                                 .value_or(MapScene::barMetrics.depth(edge, tile, isMain));
        return std::max(basic, reach + MapScene::labelBarGap);
    };
    const double left = inset(DockEdge::left);
    const double right = inset(DockEdge::right);
    const double top = inset(DockEdge::top);
    const double bottom = inset(DockEdge::bottom);
    // Margins larger than the tile give a size of 0, never a negative one: a width of 50 with 30
    // on both sides yields 0.
    return {
        {tile.minX() + left, tile.minY() + top},
        {std::max(0.0, tile.width() - left - right), std::max(0.0, tile.height() - top - bottom)}};
}

// The largest part of a label area that keeps clear of the tile's free docks, their zone and
// the bar drawn in it (with the gap kept from a bar), so that a zone drawn over the tile leaves
// its name legible beside it: for each that reaches into the area, the widest of the strips
// left of, right of, above and below it.
Rect clearOfZones(Rect area, const std::vector<MapDock> &docks, std::string_view uuid) {
    // The area shrinks from one dock to the next, so a later dock is tested against what the
    // earlier ones left, and the order of the docks can affect the result.
    for (const MapDock &drawn : docks) {
        if (!drawn.zoneRect || drawn.dock.displayUUID != uuid) {
            continue;
        }
        // A negative inset enlarges, so the gap is kept on all sides. The bar is joined in because
        // it may reach past its zone.
        const Rect zone = drawn.zoneRect->unionWith(drawn.rect)
                              .insetBy(-MapScene::labelBarGap, -MapScene::labelBarGap);
        if (!zone.intersects(area)) {
            continue;
        }
        // For an area of 100 × 40 at the origin and a zone covering x 60 to 80 and y 10 to 50, the
        // strips hold 2400 on the left, 800 on the right, 1000 above and 0 below, so the left one
        // is taken. On a tie the earlier strip stays. A zone over the whole area leaves the first
        // strip with no width.
        const Rect strips[] = {
            {area.origin, {std::max(0.0, zone.minX() - area.minX()), area.height()}},
            {{zone.maxX(), area.minY()}, {std::max(0.0, area.maxX() - zone.maxX()), area.height()}},
            {area.origin, {area.width(), std::max(0.0, zone.minY() - area.minY())}},
            {{area.minX(), zone.maxY()}, {area.width(), std::max(0.0, area.maxY() - zone.maxY())}},
        };
        const Rect *best = &strips[0];
        for (const Rect &strip : strips) {
            if (strip.width() * strip.height() > best->width() * best->height()) {
                best = &strip;
            }
        }
        area = *best;
    }
    return area;
}

// True just when both labels are texts with the same size and rows. A badge on either side makes
// it false, so badges are never swapped by the caller.
bool sameChoices(const MapTileLabel &a, const MapTileLabel &b) {
    const auto *x = a.text();
    const auto *y = b.text();
    return x && y && x->fontSize == y->fontSize && x->showsResolution == y->showsResolution &&
           x->showsMain == y->showsMain;
}

} // namespace

MapScene MapScene::build(const SettingsModelState &model, Size canvas, double keyHeight,
                         MapTextMetrics &metrics) {
    const std::vector<DisplaySnapshot> &displays = model.displays();
    const DockSettings &settings = model.settings();
    // The key and the bottom space come off the canvas before the map is scaled. The lower limit
    // of 1 keeps the height positive on a canvas too small for both.
    const double mapHeight = std::max(1.0, canvas.height - keyHeight - bottomSpace);

    std::vector<MapScreen> screens;
    screens.reserve(displays.size());
    for (const DisplaySnapshot &display : displays) {
        screens.push_back({display.uuid, display.frame});
    }
    MapScene scene{ArrangementMap(screens, {canvas.width, mapHeight}, padding, maxScale),
                   {},
                   {},
                   {},
                   {},
                   keyHeight};

    // Also decides which displays exist for the rest of the build: docks and tiles of a display
    // without a rectangle here are skipped. If an id occurs twice, the first display with a
    // rectangle sets it.
    std::map<std::string, Rect, std::less<>> tileRects;
    for (const DisplaySnapshot &display : displays) {
        if (tileRects.contains(display.uuid)) {
            continue;
        }
        if (const auto mapped = scene.map.rect(std::string_view(display.uuid))) {
            // Each side moves in by tileInset, so displays that touch in the arrangement are drawn
            // twice that far apart.
            tileRects.emplace(display.uuid, mapped->insetBy(tileInset, tileInset));
        }
    }

    std::vector<const DisplaySnapshot *> ordered;
    for (const DisplaySnapshot &display : displays) {
        ordered.push_back(&display);
    }
    // Tiles and badge numbers follow this order. The sort is stable, so displays that compare
    // equal keep the model's order and their numbers do not swap between builds. Pointers are
    // sorted to leave the model's list untouched.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DisplaySnapshot *a, const DisplaySnapshot *b) {
                         return displayOrderBefore(*a, *b);
                     });

    for (const DockConfig &dock : settings.docks) {
        // A dock whose display is not present gets no bar, and dock() later returns null for it.
        const DisplaySnapshot *display = snapshotOf(displays, dock.displayUUID);
        if (!display || !tileRects.contains(dock.displayUUID)) {
            continue;
        }
        const MapDockSnapshot snapshot = model.mapSnapshot(dock.id);
        const EntryLists lists = listsOf(snapshot.entries);
        // A placement in the snapshot is drawn as it stands; without one, the layout is worked out
        // from the settings and the display's frames.
        const MapDockLayout layout =
            snapshot.placement
                ? MapDockLayout(scene.map, *snapshot.placement, dock.edge, lists.slots,
                                scene.map.rect(std::string_view(display->uuid)))
                : MapDockLayout(scene.map, display->frame, visibleOrFrame(*display), dock, settings,
                                lists.slots, lists.pinned, display->cameraHousing);
        MapDock drawn{dock, layout.bar, {}, std::nullopt, std::nullopt};
        // Item i of the kept indices belongs to tile i of the layout, while its value is an index
        // into the entries. The loop ends with the shorter of the two lists.
        const std::vector<std::int64_t> &kept = layout.placement.keptIndices;
        for (std::size_t i = 0; i < kept.size() && i < layout.tiles.size(); ++i) {
            // A placement and its snapshot are made apart: an index past the entries is skipped.
            if (kept[i] < 0 || static_cast<std::size_t>(kept[i]) >= snapshot.entries.size()) {
                continue;
            }
            // The tile keeps its entry index as its id, and its rectangle is made relative to the
            // bar: with the bar at x 40, a tile at x 52 is stored at 12. Moving a bar therefore
            // does not touch its tiles.
            drawn.tiles.push_back(
                {kept[i], snapshot.entries[static_cast<std::size_t>(kept[i])],
                 layout.tiles[i].offsetBy(-layout.bar.minX(), -layout.bar.minY())});
        }
        if (const auto reason = model.hiddenReasons().find(dock.id);
            reason != model.hiddenReasons().end()) {
            drawn.hiddenReason = reason->second;
        }
        // The zone is resolved against the display's bar area in screen coordinates first and then
        // mapped, as the map's conversion expects a rectangle on the screen.
        if (dock.zone) {
            const Rect area = DockGeometry::barArea(display->frame, visibleOrFrame(*display));
            drawn.zoneRect = scene.map.rect(dock.zone->frame(area));
        }
        scene.docks.push_back(std::move(drawn));
    }

    // Taken once all docks are placed and before the first label is fitted; any earlier and the
    // labels would miss bars.
    const std::vector<MapBar> bars = scene.bars();
    const Rect mapCanvas{{0, 0}, {canvas.width, mapHeight}};
    const std::string mainText = StringTables::lookup("Main display");
    for (const DisplaySnapshot *display : ordered) {
        const auto found = tileRects.find(display->uuid);
        // Skips displays without a rectangle and, for an id listed twice, the second one, so a
        // display yields one tile and one set of add targets.
        if (found == tileRects.end() ||
            std::any_of(scene.tiles.begin(), scene.tiles.end(),
                        [&](const Tile &t) { return t.display.uuid == display->uuid; })) {
            continue;
        }
        const Rect &rect = found->second;
        for (MapAddTarget &target : barMetrics.addTargets(display->uuid, rect, display->isMain,
                                                          bars, addTargetClearance)) {
            scene.addTargets.push_back(std::move(target));
        }
        std::set<DockEdge> occupied;
        // The docks on this display, read where they are kept rather than copied out.
        for (const DockConfig &dock : settings.docks) {
            // A dock with a zone floats freely and holds no edge; the label avoids it through
            // clearOfZones instead.
            if (!dock.zone && unicode::textEquals(dock.displayUUID, display->uuid)) {
                occupied.insert(dock.edge);
            }
        }
        const std::string name = model.displayName(display->uuid);
        const std::string size = resolution(*display);
        const std::optional<std::string> main =
            display->isMain ? std::optional(mainText) : std::nullopt;
        // The number the tile would get if its label became a badge. It is used up only when an
        // entry is added to the key, so numbers have no gaps: if the first and third displays need
        // badges and the second shows text, they get 1 and 2.
        const int number = static_cast<int>(scene.key.size()) + 1;
        const Rect clearOfDocks =
            clearOfZones(labelArea(rect, display->isMain, occupied, bars, display->uuid),
                         scene.docks, display->uuid);
        // The same fit with all four edges reserved, whether or not a dock is there.
        const Rect clearOfAll = clearOfZones(
            labelArea(rect, display->isMain, {std::begin(sceneEdges), std::end(sceneEdges)}, bars,
                      display->uuid),
            scene.docks, display->uuid);
        MapTileLabel label = MapLabelFitter::fit(name, size, main, clearOfDocks, number, metrics);
        MapTileLabel inner = MapLabelFitter::fit(name, size, main, clearOfAll, number, metrics);
        // If the tighter area allows the same text size and rows, its label is taken, so the name
        // also stays clear of edges that have no dock yet. Otherwise the roomier fit is kept
        // rather than losing size or rows.
        if (sameChoices(label, inner)) {
            label = std::move(inner);
        }
        if (label.badge()) {
            // An outside spot is sought only when the free area cannot hold a badge in one
            // direction or the other. If none is found, the badge stays inside at the place the
            // fitter gave it.
            if (clearOfDocks.width() < MapLabelFitter::badgeSide ||
                clearOfDocks.height() < MapLabelFitter::badgeSide) {
                std::vector<Rect> others;
                for (const auto &[uuid, other] : tileRects) {
                    if (uuid != display->uuid) {
                        others.push_back(other);
                    }
                }
                if (const auto spot = outsideSpot(rect, others, mapCanvas)) {
                    label.bounds = *spot;
                    label.isOutside = true;
                }
            }
            // Must happen for every badge, inside or outside, since the next number is counted
            // from the length of the key.
            scene.key.push_back(
                {number, display->isMain ? formatText("%@ (main display)", {name}) : name});
        }
        scene.tiles.push_back({*display, name, rect, std::move(label)});
    }
    return scene;
}

MapScene MapScene::forPass(const SettingsModelState &model, Size canvas, MapTextMetrics &metrics) {
    // The first build assumes no key. If no display needs a badge, that scene is final; otherwise
    // its key gives the height to set aside, and a second build lays the map out in what remains.
    // There are at most two builds.
    MapScene first = build(model, canvas, 0, metrics);
    if (first.key.empty()) {
        return first;
    }
    const double height = keyHeightFor(first.key, canvas.width - 32, metrics);
    return build(model, canvas, height, metrics);
}

std::shared_ptr<const MapScene> MapScene::forPass(const SettingsModelState &model, Size canvas,
                                                  MapTextMetrics &metrics, MapSceneMemo &memo) {
    // The same two steps as the overload without a memo, but either scene may come from the memo,
    // and the result is shared instead of copied.
    std::shared_ptr<const MapScene> first = memo.scene(model, canvas, 0, metrics);
    if (first->key.empty()) {
        return first;
    }
    const double height = keyHeightFor(first->key, canvas.width - 32, metrics);
    return memo.scene(model, canvas, height, metrics);
}

std::shared_ptr<const MapScene> MapSceneMemo::scene(const SettingsModelState &model, Size canvas,
                                                    double keyHeight, MapTextMetrics &metrics) {
    // Canvas and key height are compared exactly. The model and the metrics are not compared, so a
    // memo stands for one state of them and must not be carried over to another.
    for (const Entry &entry : entries_) {
        if (entry.canvas == canvas && entry.keyHeight == keyHeight) {
            return entry.scene;
        }
    }
    auto built =
        std::make_shared<const MapScene>(MapScene::build(model, canvas, keyHeight, metrics));
    keep(canvas, built);
    return built;
}

void MapSceneMemo::keep(Size canvas, std::shared_ptr<const MapScene> scene) {
    // The scene must not be null, as its key height is read here, before the pointer is moved into
    // the entry. Nothing checks for an entry with the same size; the lookup returns the one kept
    // first.
    const double keyHeight = scene->keyHeight;
    entries_.push_back({canvas, keyHeight, std::move(scene)});
}

double MapScene::keyHeightFor(std::span<const KeyEntry> entries, double width,
                              MapTextMetrics &metrics) {
    if (entries.empty()) {
        return 0;
    }
    double sum = 0;
    // Adds up the entries as if they stood in one long line, with badge, gap and spacing, and
    // divides that by the width: a sum of 450 at a width of 200 is 2.25, which rounds up to 3
    // rows.
    for (const KeyEntry &entry : entries) {
        sum += metrics.width(entry.name, keyFont()) + keyBadgeAndGap + keySpacing;
    }
    // The inner limit avoids dividing by zero or a negative width, which a canvas narrower than
    // the margin taken off in forPass would give.
    const double rows = std::max(1.0, std::ceil(sum / std::max(1.0, width)));
    return rows * keyRowHeight + keyExtraHeight;
}

std::string MapScene::resolution(const DisplaySnapshot &display) {
    const auto whole = [](double value) -> long long {
        // Rounding a value that is infinite or not a number has no defined result, so it is shown
        // as 0. Ordinary sizes go to the nearest whole number: 1919.6 becomes 1920.
        if (!std::isfinite(value)) {
            return 0;
        }
        // Beyond any display, and within what a long long holds.
        return std::llround(std::clamp(value, -1e15, 1e15));
    };
    return formatText("%d \u00d7 %d",
                      {whole(display.frame.width()), whole(display.frame.height())});
}

// A free dock is listed with its whole zone instead of its bar and marked as not holding the edge,
// which is what makes deepestReach pass over it. The order is that of the docks.
std::vector<MapBar> MapScene::bars() const {
    std::vector<MapBar> out;
    out.reserve(docks.size());
    for (const MapDock &drawn : docks) {
        out.push_back({drawn.dock.id,
                       {drawn.dock.displayUUID, drawn.dock.edge},
                       drawn.zoneRect.value_or(drawn.rect),
                       !drawn.dock.zone.has_value()});
    }
    return out;
}

// The pointer refers into this scene's own list, so it is valid only as long as the scene lives
// and its docks are not changed.
const MapDock *MapScene::dock(const Uuid &id) const {
    for (const MapDock &drawn : docks) {
        if (drawn.dock.id == id) {
            return &drawn;
        }
    }
    return nullptr;
}

const MapScene::Tile *MapScene::tile(std::string_view displayUUID) const {
    for (const Tile &candidate : tiles) {
        if (candidate.display.uuid == displayUUID) {
            return &candidate;
        }
    }
    return nullptr;
}

// Tells where the bar would lie if the dock were moved to the slot. The result is empty if the
// slot's display has no tile or the settings do not hold the dock.
std::optional<Rect> MapScene::barRect(const DockConfig &dock, const MapSlot &slot,
                                      const SettingsModelState &model) const {
    const Tile *target = tile(slot.displayID);
    if (!target) {
        return std::nullopt;
    }
    // The move is made on a copy, so the model stays as it is while the layout sees all docks as
    // they would be after the move. Unlike in build, a placement in the snapshot is not used; the
    // changed settings decide.
    DockSettings copy = model.settings();
    copy.moveDock(dock.id, slot.displayID, slot.edge);
    const std::optional<DockConfig> moved = copy.dock(dock.id);
    if (!moved) {
        return std::nullopt;
    }
    const EntryLists lists = listsOf(model.mapSnapshot(dock.id).entries);
    const DisplaySnapshot &display = target->display;
    return MapDockLayout(map, display.frame, visibleOrFrame(display), *moved, copy, lists.slots,
                         lists.pinned, display.cameraHousing)
        .bar;
}

// The centres come in order of preference: first the two beside the corners facing into the
// screen, then the two past the middle of the bar's ends. For a bottom bar from x 100 to 200 and y
// 180 to 200, the first is (214, 166). The caller takes the earliest that suits, so reordering
// them moves the control.
std::array<Point, 4> MapScene::removeControlCenters(const Rect &bar, DockEdge edge, Size canvas) {
    constexpr double off = 14;
    std::array<Point, 4> centres;
    switch (edge) {
    case DockEdge::bottom:
        centres = {Point{bar.maxX() + off, bar.minY() - off},
                   Point{bar.minX() - off, bar.minY() - off}, Point{bar.maxX() + off, bar.midY()},
                   Point{bar.minX() - off, bar.midY()}};
        break;
    case DockEdge::top:
        centres = {Point{bar.maxX() + off, bar.maxY() + off},
                   Point{bar.minX() - off, bar.maxY() + off}, Point{bar.maxX() + off, bar.midY()},
                   Point{bar.minX() - off, bar.midY()}};
        break;
    case DockEdge::left:
        centres = {Point{bar.maxX() + off, bar.minY() - off},
                   Point{bar.maxX() + off, bar.maxY() + off}, Point{bar.midX(), bar.minY() - off},
                   Point{bar.midX(), bar.maxY() + off}};
        break;
    case DockEdge::right:
        centres = {Point{bar.minX() - off, bar.minY() - off},
                   Point{bar.minX() - off, bar.maxY() + off}, Point{bar.midX(), bar.minY() - off},
                   Point{bar.midX(), bar.maxY() + off}};
        break;
    }
    constexpr double keep = 11;
    for (Point &centre : centres) {
        // Centres too near the border are pulled in: x 305 on a canvas 300 wide becomes 289. The
        // upper limit is never below the lower one, as std::clamp requires; a canvas 20 wide gives
        // 11 for both.
        centre.x = std::clamp(centre.x, keep, std::max(keep, canvas.width - keep));
        centre.y = std::clamp(centre.y, keep, std::max(keep, canvas.height - keep));
    }
    return centres;
}

std::optional<Rect> MapScene::removeControlHitRect(const std::optional<Uuid> &dockID,
                                                   Size canvas) const {
    // No id and an id without a bar in this scene end the same way, with no rectangle.
    const MapDock *drawn = dockID ? dock(*dockID) : nullptr;
    if (!drawn) {
        return std::nullopt;
    }
    const std::array<Point, 4> centres =
        removeControlCenters(drawn->rect, drawn->dock.edge, canvas);
    // Both limits are optional. A label drawn outside its tile is not avoided, and without a tile
    // for the display there is no limit at all, so the first centre is taken.
    std::optional<Rect> avoid;
    std::optional<Rect> allowed;
    if (const Tile *own = tile(drawn->dock.displayUUID)) {
        if (!own->label.isOutside) {
            avoid = own->label.bounds;
        }
        // The control may stick out of its tile by up to 5.
        allowed = own->rect.insetBy(-5, -5);
    }
    const auto clearOfLabel = [&](const Rect &square) {
        return !avoid || !square.intersects(*avoid);
    };
    const auto within = [&](const Rect &square) { return !allowed || allowed->contains(square); };
    std::optional<Point> chosen;
    for (const Point &centre : centres) {
        const Rect square = centredSquare(centre, 18);
        if (clearOfLabel(square) && within(square)) {
            chosen = centre;
            break;
        }
    }
    // Second try: leaving the tile is now accepted, but covering the label is not. If that fails
    // as well, the first centre is used, so a dock that is drawn always gets a rectangle.
    if (!chosen) {
        for (const Point &centre : centres) {
            if (clearOfLabel(centredSquare(centre, 18))) {
                chosen = centre;
                break;
            }
        }
    }
    // The candidates were tested as squares of 18, but the area returned is 24 wide, 3 more on
    // each side. Around x 214, the test covers 205 to 223 and the result 202 to 226.
    return centredSquare(chosen.value_or(centres.front()), 24);
}

std::optional<Rect> MapScene::outsideSpot(const Rect &tile, std::span<const Rect> others,
                                          const Rect &canvas) {
    // The distance runs from the tile's edge to the centre of a square of 14, which leaves a gap
    // of 2: below a tile ending at y 100, the square spans 102 to 116. It thus never touches its
    // own tile, which the caller need not list among the others.
    constexpr double distance = 9;
    const Point candidates[] = {{tile.midX(), tile.maxY() + distance},
                                {tile.midX(), tile.minY() - distance},
                                {tile.minX() - distance, tile.midY()},
                                {tile.maxX() + distance, tile.midY()}};
    for (const Point &centre : candidates) {
        const Rect square = centredSquare(centre, 14);
        // The candidates are tried below, above, left and right. One that would stick out of the
        // canvas is dropped, not shifted, because shifting could push it onto the tile.
        if (!canvas.contains(square)) {
            continue;
        }
        // The other tiles are enlarged by 1 on each side, so the spot also keeps a small distance
        // from its neighbours.
        if (std::none_of(others.begin(), others.end(), [&](const Rect &other) {
                return square.intersects(other.insetBy(-1, -1));
            })) {
            return square;
        }
    }
    return std::nullopt;
}

} // namespace moorlane
