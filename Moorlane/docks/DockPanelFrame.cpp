// The panel's frame between layout passes, which of its parts take the pointer, and the
// questions and small requests other parts of the application put to the controller.
#include "Moorlane/docks/DockPanelController.h"

#include "core/layout/DockPlacement.h"
#include "core/settings/DockSettings.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

bool isFinite(const Rect &rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
           std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
}

// True when the bar runs horizontally, so its length is measured along x and its depth along y;
// for the left and right edges the two swap.
bool across(DockEdge edge) { return edge == DockEdge::bottom || edge == DockEdge::top; }

} // namespace

// Parking wins over everything else, but only once a screen is known. Otherwise the base is the
// expanded or resting frame, and an expanded dock without a placement falls back to the resting
// one.
Rect DockPanelController::currentFrame() const {
    if (isParked && screen_) {
        return DockPlacement::parkedWindowFrame(
            DockGeometry::barArea(screen_->frame, screen_->visibleFrame), edge_, edgeGuardDepth);
    }
    const Rect base = isExpanded && placement_ ? placement_->expandedWindowFrame(edge_) : baseFrame;
    // stripInFrame, not isStripRevealed, decides this: the window can still cover the strip's area
    // while the strip is concealed, and pointerRegions() then leaves that area out.
    if (stripInFrame && overlayStripFrame) {
        return base.unionWith(*overlayStripFrame);
    }
    return base;
}

// Brings the window, the bar view and the pointer regions in line with the current state flags.
// Callers change the flags first, because currentFrame() and pointerRegions() read them here.
void DockPanelController::applyFrame() {
    Rect frame = currentFrame();
    // A frame that is not finite would make the window server drop the window; the panel keeps
    // its last good frame instead.
    if (!isFinite(frame)) {
        frame = panel_.hasWindow() ? panel_.window().frame() : Rect{};
    }
    // axisOrigin is the gap between the window's leading end and the bar's. With a window starting
    // at x 100 and the bar at x 140 it is 40. Vertical bars measure from the top, since y grows
    // upwards and their first tile is the topmost.
    if (isParked) {
        barView_->axisOrigin = 0;
    } else if (across(edge_)) {
        barView_->axisOrigin = barFrame.minX() - frame.minX();
    } else {
        barView_->axisOrigin = frame.maxY() - barFrame.maxY();
    }
    if (panel_.hasWindow() && panel_.window().frame() != frame) {
        panel_.window().setFrame(frame, true);
    }
    barView_->setFrame({{0, 0}, frame.size});
    std::optional<std::vector<Rect>> regions = pointerRegions();
    if (regions) {
        // Regions arrive in screen space and the view, whose origin is zero, needs them relative
        // to the window: x 140 in a window at x 100 becomes 40.
        for (Rect &region : *regions) {
            region = region.offsetBy(-frame.minX(), -frame.minY());
        }
    }
    barView_->setPointerRegions(std::move(regions));
    barView_->setNeedsLayout();
    barView_->applyLayout();
}

void DockPanelController::setExpanded(bool expanded) {
    if (expanded == isExpanded) {
        return;
    }
    // Expanding is refused when there is nothing to grow into or the dock is parked. Collapsing is
    // not subject to this test, so a dock can't get stuck expanded.
    if (expanded && ((growth <= 0 && extraDepth <= 0) || isParked)) {
        return;
    }
    isExpanded = expanded;
    applyFrame();
    if (runs() && host_.updatePollConditions) {
        host_.updatePollConditions();
    }
}

// Has the same effect as setExpanded(false), including doing nothing when the dock is already
// collapsed.
void DockPanelController::magnificationDidEnd() {
    if (!isExpanded) {
        return;
    }
    isExpanded = false;
    applyFrame();
    if (runs() && host_.updatePollConditions) {
        host_.updatePollConditions();
    }
}

std::optional<std::vector<Rect>> DockPanelController::pointerRegions() const {
    if (isParked || isExpanded || !placement_) {
        return std::nullopt;
    }
    // A tab strip with its own resting frame takes precedence; the on-demand overlay strip is
    // considered only without one.
    if (tabStripFrame) {
        return placement_->restingPointerRegions(edge_);
    }
    if (!stripInFrame || !overlayStripFrame) {
        return std::nullopt;
    }
    // The bar reaches the display edge by its margin, so the pointer between them is the dock's.
    const Rect bar = placement_->barFrame;
    // The margin is added on the side facing the display edge. For a bottom bar at y 8, height 60
    // and margin 8, the region runs from y 0 to 68.
    const double margin = placement_->metrics.edgeMargin;
    Rect region = bar;
    switch (edge_) {
    case DockEdge::bottom:
        region = {{bar.minX(), bar.minY() - margin}, {bar.width(), bar.height() + margin}};
        break;
    case DockEdge::top:
        region = {{bar.minX(), bar.minY()}, {bar.width(), bar.height() + margin}};
        break;
    case DockEdge::left:
        region = {{bar.minX() - margin, bar.minY()}, {bar.width() + margin, bar.height()}};
        break;
    case DockEdge::right:
        region = {{bar.minX(), bar.minY()}, {bar.width() + margin, bar.height()}};
        break;
    }
    std::vector<Rect> regions{region};
    // While concealed, the strip adds no region, so the pointer passes through the part of the
    // window kept for it.
    if (isStripRevealed) {
        regions.push_back(*overlayStripFrame);
    }
    return regions;
}

// True only for a point inside the window's actual frame but outside every region. Without regions
// the whole panel takes the pointer, so the answer is false.
bool DockPanelController::letsPointerThrough(Point screenPoint) const {
    const std::optional<std::vector<Rect>> regions = pointerRegions();
    if (!regions || !panel_.hasWindow()) {
        return false;
    }
    if (!panel_.window().frame().standardized().contains(screenPoint)) {
        return false;
    }
    return std::none_of(regions->begin(), regions->end(),
                        [&](const Rect &region) { return region.contains(screenPoint); });
}

// Before the first placement, the depth is estimated from the resting frame's extent perpendicular
// to the edge.
DockGeometry::Footprint DockPanelController::footprint() const {
    if (placement_) {
        return placement_->footprint(edge_);
    }
    return {.edge = edge_, .depth = across(edge_) ? baseFrame.height() : baseFrame.width()};
}

// Computes the tile's place from a fresh layout of all slots within barFrame, rather than from
// what the bar view currently draws. An unknown identity gives nothing; of duplicates, the first
// counts.
std::optional<Rect> DockPanelController::restingScreenRect(const std::string &tileIdentity) const {
    const std::vector<Tile> &tiles = barView_->tiles;
    const auto found = std::find_if(tiles.begin(), tiles.end(), [&](const Tile &tile) {
        return tile.identity() == tileIdentity;
    });
    if (found == tiles.end()) {
        return std::nullopt;
    }
    std::vector<TileSlot> slots;
    slots.reserve(tiles.size());
    for (const Tile &tile : tiles) {
        slots.push_back(tile.slot);
    }
    const double barLength = across(edge_) ? barFrame.width() : barFrame.height();
    const std::optional<double> flexible = DockGeometry::flexibleLength(slots, metrics_, barLength);
    const std::vector<AxisRect> rects = DockGeometry::layout(slots, metrics_, {}, 0, flexible);
    const auto index = static_cast<std::size_t>(found - tiles.begin());
    if (index >= rects.size()) {
        return std::nullopt;
    }
    // Start runs along the bar and depth away from the display edge. At the bottom, a bar at (100,
    // 8) with start 50 and depth 6 puts the tile at (150, 14). On vertical bars start counts down
    // from the top: maxY 700, start 50 and length 48 give y 602.
    const AxisRect &r = rects[index];
    switch (edge_) {
    case DockEdge::bottom:
        return Rect{{barFrame.minX() + r.start, barFrame.minY() + r.depth},
                    {r.length, r.thickness}};
    case DockEdge::top:
        return Rect{{barFrame.minX() + r.start, barFrame.maxY() - r.depth - r.thickness},
                    {r.length, r.thickness}};
    case DockEdge::left:
        return Rect{{barFrame.minX() + r.depth, barFrame.maxY() - r.start - r.length},
                    {r.thickness, r.length}};
    case DockEdge::right:
        return Rect{{barFrame.maxX() - r.depth - r.thickness, barFrame.maxY() - r.start - r.length},
                    {r.thickness, r.length}};
    }
    return std::nullopt;
}

// Withdrawing permission also makes the panel give up the keyboard if it holds it, by taking it
// off screen and presenting it again.
void DockPanelController::setAllowsKeyFocus(bool allows) {
    panel_.setAllowsKeyFocus(allows);
    refreshOverlapOpacity();
    if (allows || !panel_.hasWindow()) {
        return;
    }
    const std::shared_ptr<platform::Window> key = host_.keyWindow ? host_.keyWindow() : nullptr;
    // Another window, or none, has the keyboard, so the panel can stay on screen undisturbed.
    if (key != panel_.shared()) {
        return;
    }
    panel_.window().makeFirstResponder(nullptr);
    const DockDiagnostics::State before = visibility();
    // Must be read before the panel is ordered out; afterwards it would no longer tell whether to
    // bring the panel back.
    const bool wasVisible = panel_.isVisible();
    if (host_.orderOutKeyWindow) {
        host_.orderOutKeyWindow(panel_.shared());
    } else {
        panel_.window().orderOut();
    }
    record(DockDiagnostics::Kind::panelVisibility, before, visibility(),
           DockDiagnostics::Reason::focus);
    if (wasVisible) {
        // Back on screen, no longer key.
        if (host_.presentWindow) {
            host_.presentWindow(panel_.window());
        } else {
            panel_.window().orderFrontRegardless();
        }
        record(DockDiagnostics::Kind::panelVisibility, DockDiagnostics::State::hidden, visibility(),
               DockDiagnostics::Reason::focus);
    }
}

// Moves only the window; baseFrame and the settings stay as they are. The offset is therefore the
// total since the drag began: passing 10 and then 15 leaves the panel 15 away, not 25.
void DockPanelController::previewFloatingMove(Size offset) {
    if (!placement_ || !placement_->isFloating || isParked || !panel_.hasWindow()) {
        return;
    }
    // The moved frame has the resting size, so the dock has to be collapsed first.
    if (isExpanded) {
        setExpanded(false);
    }
    const Rect moved{{baseFrame.minX() + offset.width, baseFrame.minY() + offset.height},
                     baseFrame.size};
    if (isFinite(moved)) {
        panel_.window().setFrame(moved, true);
    }
}

void DockPanelController::finishFloatingMove(Size offset) {
    if (!placement_ || !placement_->isFloating || !screen_) {
        return;
    }
    const Rect area = DockGeometry::barArea(screen_->frame, screen_->visibleFrame);
    const Rect bar = barFrame;
    const DockSettings *settings = currentSettings();
    // With no way to commit the move, the panel goes back from its previewed position to the frame
    // its state calls for.
    if ((host_.didShutDown && host_.didShutDown()) || settings == nullptr || !host_.applyEdit) {
        applyFrame();
        return;
    }
    // The edit is made on a copy, so a refusal leaves the current settings untouched.
    DockSettings edited = *settings;
    edited.updateDock(dockID_, [&](DockConfig &config) {
        DockPlacement::moveFloating(config, bar, offset.width, offset.height, area);
    });
    edited.normalize();
    // Applied, the manager's rebuild places the dock; refused, it is reported and the panel
    // returns to its stored frame.
    if (!host_.applyEdit(std::move(edited))) {
        applyFrame();
    }
}

} // namespace moorlane
