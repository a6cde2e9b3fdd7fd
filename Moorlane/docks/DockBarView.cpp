#include "Moorlane/docks/DockBarView.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Window.h"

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
    stripConcealed_ = concealed;
    if (!completion) {
        return;
    }
    platform::Window *shown = window();
    if (!animated || shown == nullptr) {
        completion();
        return;
    }
    shown->afterDelay(reduceMotion ? 0 : slideSeconds, std::move(completion));
}

} // namespace moorlane
