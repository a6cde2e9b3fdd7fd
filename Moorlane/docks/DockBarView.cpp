#include "Moorlane/docks/DockBarView.h"

#include "Moorlane/docks/BarCoordinates.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "core/layout/Magnification.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <utility>

namespace moorlane {

DockBarView::DockBarView() : tabsView_(std::make_shared<DockTabsView>()) {
    addSubview(tabsView_);
    addTrackingArea({.rect = {}, .options = platform::TrackingArea::barOptions});
}

bool DockBarView::acceptsFirstMouse(const platform::Event & /*event*/) const { return true; }

void DockBarView::mouseEntered() {
    if (const auto owner = controller.lock()) {
        owner->pointerEntered();
    }
}

void DockBarView::mouseExited() {
    if (const auto owner = controller.lock()) {
        owner->pointerExited();
    }
}

DockBarView::~DockBarView() = default;

void DockBarView::configure(std::vector<Tile> newTiles, DockEdge edge, const DockMetrics &metrics,
                            std::optional<double> magnifiedSize, double barLength,
                            std::optional<TabStripPlacement> tabStrip) {
    tiles = std::move(newTiles);
    edge_ = edge;
    metrics_ = metrics;
    magnifiedSize_ = magnifiedSize;
    barLength_ = barLength;
    tabStrip_ = tabStrip;
    ++configurations_;
}

void DockBarView::setPointerRegions(std::optional<std::vector<Rect>> regions) {
    if (regions == pointerRegions_) {
        return;
    }
    pointerRegions_ = std::move(regions);
}

void DockBarView::draw(platform::Canvas &canvas) {
    if (!pointerRegions_) {
        canvas.fill(platform::BezierPath::rect(bounds()), pointerTint());
        return;
    }
    // One path, so overlapping regions are not tinted twice.
    platform::BezierPath path;
    for (const Rect &region : *pointerRegions_) {
        path.append(platform::BezierPath::rect(region));
    }
    canvas.fill(path, pointerTint());
}

platform::View *DockBarView::hitTest(Point inSuperview) {
    if (hidden || !frame().standardized().contains(inSuperview)) {
        return nullptr;
    }
    // The tab buttons take clicks only while the strip is really there: not concealed, and
    // not mostly faded by the magnified tiles.
    if (tabStrip_ && !tabsView_->hidden && !stripConcealed_ && magnifyProgress < 0.5) {
        const Point local = convertFromView(inSuperview, superview());
        if (tabsView_->frame().standardized().contains(local)) {
            View *button = tabsView_->hitTest(local);
            if (button != nullptr && button != tabsView_.get()) {
                return button;
            }
        }
    }
    return this;
}

void DockBarView::startAnimating() {
    const std::uint64_t generation = ++slideGeneration_;
    if (slideProgress == slideTarget) {
        finishSlide(generation);
        return;
    }
    // Between the two ends while it moves, as the real slide would be.
    slideProgress = (slideProgress + slideTarget) / 2;
    platform::Window *shown = window();
    if (shown == nullptr) {
        finishSlide(generation);
        return;
    }
    const auto weak = std::weak_ptr<platform::View>(weak_from_this());
    shown->afterDelay(reduceMotion ? 0 : slideSeconds, [weak, generation] {
        if (const auto view = weak.lock()) {
            static_cast<DockBarView &>(*view).finishSlide(generation);
        }
    });
}

void DockBarView::finishSlide(std::uint64_t generation) {
    if (generation != slideGeneration_) {
        return;
    }
    slideProgress = slideTarget;
    applyLayout();
    const auto owner = controller.lock();
    if (!owner) {
        return;
    }
    if (slideProgress <= 0) {
        owner->slideOutDidEnd();
    } else if (slideProgress >= 1) {
        owner->refreshStripReveal();
    }
}

void DockBarView::endHover() {
    const auto owner = controller.lock();
    if (!owner) {
        return;
    }
    owner->magnificationDidEnd();
    owner->showLabel("", {});
    if (owner->pointerInside) {
        owner->pointerExited();
    }
}

void DockBarView::setStripConcealed(bool concealed, bool animated,
                                    std::function<void()> completion) {
    const bool changed = concealed != stripConcealed_;
    stripConcealed_ = concealed;
    if (!animated || !changed || !tabStrip_ || tabsView_->hidden) {
        layoutTabStrip();
        if (completion) {
            completion();
        }
        return;
    }
    const double seconds = reduceMotion ? stripReducedMotionSeconds
                           : concealed  ? stripConcealSeconds
                                        : stripRevealSeconds;
    const double alpha = stripAlpha();
    if (stripBackground) {
        stripBackground->animateAlpha(alpha * backgroundAlpha(), seconds, nullptr);
    }
    tabsView_->animateAlpha(alpha, seconds, [completion = std::move(completion)] {
        if (completion) {
            completion();
        }
    });
}

void DockBarView::applyLayout() {
    ++layouts_;
    layoutTabStrip();
}

double DockBarView::stripAlpha() const {
    return stripConcealed_ ? 0 : std::clamp(1 - magnifyProgress, 0.0, 1.0);
}

void DockBarView::layoutTabStrip() {
    if (!tabStrip_ || tabsView_->hidden || !metrics_) {
        if (stripBackground) {
            stripBackground->hidden = true;
        }
        return;
    }
    const DockMetrics &m = *metrics_;
    const double inset = std::min(tabStrip_->depth, 4 * m.layoutScale);
    // Beyond the bar, away from the display edge, a gap of `inset` from it.
    const Rect rect = viewRect({.start = tabStrip_->axisOffset + axisOrigin,
                                .length = tabStrip_->length,
                                .depth = m.thickness() + inset,
                                .thickness = tabStrip_->depth - inset});
    const double alpha = stripAlpha();
    if (tabsView_->frame() != rect) {
        tabsView_->setFrame(rect);
    }
    // The strip lays out in unscaled points.
    const double scale = std::max(m.layoutScale, 0.000001);
    const Rect unscaled{{0, 0}, {rect.size.width / scale, rect.size.height / scale}};
    if (tabsView_->bounds() != unscaled) {
        tabsView_->setBounds(unscaled);
        tabsView_->setNeedsLayout();
    }
    tabsView_->alpha = alpha;
    if (stripBackground) {
        stripBackground->hidden = false;
        stripBackground->setFrame(rect);
        stripBackground->alpha = alpha * backgroundAlpha();
    }
}

std::vector<TileSlot> DockBarView::slots() const {
    std::vector<TileSlot> out;
    out.reserve(tiles.size());
    for (const Tile &tile : tiles) {
        out.push_back(tile.slot);
    }
    return out;
}

DockArrangement DockBarView::arrangement() const {
    if (!metrics_) {
        return {};
    }
    const Rect b = bounds();
    const bool across = edge_ == DockEdge::bottom || edge_ == DockEdge::top;
    const auto tileSlots = slots();
    return DockGeometry::arrangement(
        tileSlots, *metrics_,
        {.cursor = draggedIdentity ? std::nullopt : hoverCursor,
         .magnifiedSize = magnifiedSize_.value_or(metrics_->iconSize),
         .progress = magnifyProgress,
         .origin = axisOrigin,
         .barLength = barLength_ > 0 ? std::optional<double>(barLength_) : std::nullopt,
         .effectWidthFactor = 2.0,
         .cursorDepth = hoverDepth,
         .availableLength = across ? b.size.width : b.size.height});
}

BarCoordinates DockBarView::coordinates() const {
    std::optional<double> stripDepth;
    if (tabStrip_) {
        stripDepth = tabStrip_->depth;
    }
    return {.edge = edge_,
            .viewSize = bounds().size,
            .depthOffset =
                metrics_ ? BarCoordinates::depthOffsetFor(*metrics_, stripDepth, slideProgress)
                         : 0};
}

Rect DockBarView::viewRect(const AxisRect &rect) const { return coordinates().viewRect(rect); }

double DockBarView::thickness(const DockArrangement &arranged) const {
    return metrics_ ? BarGeometry::thickness(arranged, *metrics_) : 0;
}

std::optional<std::int64_t> DockBarView::tileIndex(Point point) const {
    if (!metrics_) {
        return std::nullopt;
    }
    return coordinates().tileIndex(point, arrangement().rects, *metrics_);
}

std::int64_t DockBarView::insertionIndex(Point point, std::span<const AxisRect> rects) const {
    if (!metrics_) {
        return 0;
    }
    const bool leadingSwitcher =
        !tiles.empty() && tiles.front().source.kind == Tile::Source::Kind::tabSelection;
    return coordinates().insertionIndex(point, rects, *metrics_, leadingSwitcher);
}

DropTarget DockBarView::dropTarget(Point point, std::span<const AxisRect> rects) const {
    if (!metrics_) {
        return DropTarget::gap(0);
    }
    const auto tileSlots = slots();
    return coordinates().dropTarget(point, rects, tileSlots, *metrics_);
}

AxisRect DockBarView::markerRect(std::int64_t gap, std::span<const AxisRect> rects) const {
    if (!metrics_) {
        return {};
    }
    return BarGeometry::markerRect(gap, rects, *metrics_, axisOrigin);
}

std::optional<DockBarView::SwitcherPosition> DockBarView::tabSwitcherPosition() const {
    const auto owner = controller.lock();
    const DockSettings *settings = owner ? owner->currentSettings() : nullptr;
    if (settings == nullptr) {
        return std::nullopt;
    }
    const auto content = DockPanelController::tabContent(owner->dockID(), *settings);
    if (!content) {
        return std::nullopt;
    }
    const auto found =
        std::find_if(content->tabs.begin(), content->tabs.end(),
                     [&](const DockTab &tab) { return tab.id == content->selectedTabID; });
    if (found == content->tabs.end()) {
        return std::nullopt;
    }
    return SwitcherPosition{.index = found - content->tabs.begin(),
                            .count = static_cast<std::int64_t>(content->tabs.size())};
}

} // namespace moorlane
