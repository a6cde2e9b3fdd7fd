/*
 * Maintains the view tree and answers questions about geometry, window and appearance by walking
 * it. A superview owns its subviews through shared pointers, while superview_ is a raw pointer
 * back that destruction and removal must clear. The subviews are stored back to front, so the
 * searches for the pointer and for key equivalents run from the end. The window and the inherited
 * appearance are not cached in each view but looked up through the superviews, so moving a subtree
 * needs no update of stored copies. Conversions between views go through toSuperview and
 * fromSuperview, one level at a time.
 */
#include "platform/windows/View.h"

#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace moorlane::platform {

// Someone else may still hold a subview after this view is gone; without the reset, its walks up
// the tree would follow a dangling pointer.
View::~View() {
    for (const auto &view : subviews_) {
        view->superview_ = nullptr;
    }
}

// A scale set up with setBounds is lost here, because the bounds' size is overwritten. To scale
// the drawing, set the frame first and the bounds after it.
void View::setFrame(Rect frame) {
    frame_ = frame;
    bounds_.size = frame.size;
}

// Scales from the bounds to the frame's size, turns y up within the frame, then turns it down
// again if the superview is flipped. With frame {{10, 20}, {200, 100}} and bounds {{0, 0}, {100,
// 50}} both scales are 2, and (10, 5) becomes (30, 30) when neither view is flipped. It becomes
// (30, 110) when just one of the two is. Bounds without a width or height use a scale of 1 instead
// of dividing by zero.
Point View::toSuperview(Point point) const {
    const Rect own = bounds_.standardized();
    const double sx = own.width() > 0 ? frame_.width() / own.width() : 1;
    const double sy = own.height() > 0 ? frame_.height() / own.height() : 1;
    const double x = (point.x - own.minX()) * sx;
    double y = (point.y - own.minY()) * sy;
    if (isFlipped()) {
        y = frame_.height() - y;
    }
    const bool parentFlipped = superview_ != nullptr && superview_->isFlipped();
    if (parentFlipped) {
        // In a flipped superview the frame's origin is its top left and y runs down.
        return {frame_.minX() + x, frame_.minY() + (frame_.height() - y)};
    }
    return {frame_.minX() + x, frame_.minY() + y};
}

// The inverse of toSuperview with its steps in reverse order: in the example there, (30, 30) comes
// back as (10, 5). The two must change together, or points sent up the tree and down again drift.
// A frame of zero width or height gives a scale of 0, which is not divided by.
Point View::fromSuperview(Point point) const {
    const Rect own = bounds_.standardized();
    const double sx = own.width() > 0 ? frame_.width() / own.width() : 1;
    const double sy = own.height() > 0 ? frame_.height() / own.height() : 1;
    const bool parentFlipped = superview_ != nullptr && superview_->isFlipped();
    const double x = point.x - frame_.minX();
    double y =
        parentFlipped ? frame_.height() - (point.y - frame_.minY()) : point.y - frame_.minY();
    if (isFlipped()) {
        y = frame_.height() - y;
    }
    return {own.minX() + (sx != 0 ? x / sx : x), own.minY() + (sy != 0 ? y / sy : y)};
}

// The point must lie in this view's own frame before a subview is asked, so a part of a subview
// that sticks out takes no pointer, even where clipsToBounds is false. A view whose subviews all
// decline returns itself.
View *View::hitTest(Point inSuperview) {
    if (hidden || !frame_.standardized().contains(inSuperview)) {
        return nullptr;
    }
    const Point local = fromSuperview(inSuperview);
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (View *hit = (*it)->hitTest(local)) {
            return hit;
        }
    }
    return this;
}

void View::mouseDown(const Event &) { mouseDown(); }
void View::mouseDragged(const Event &) { mouseDragged(); }
void View::mouseUp(const Event &) { mouseUp(); }
void View::rightMouseDown(const Event &) { rightMouseDown(); }
void View::otherMouseDown(const Event &) { otherMouseDown(); }
void View::scrollWheel(const Event &) { scrollWheel(); }
void View::mouseEntered(const Event &) { mouseEntered(); }
void View::mouseExited(const Event &) { mouseExited(); }
void View::mouseMoved(const Event &) { mouseMoved(); }

bool View::performKeyEquivalent(const Event &event) {
    if (hidden) {
        return false;
    }
    // Held: a click may change the tree.
    const std::vector<std::shared_ptr<View>> views = subviews_;
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        if ((*view)->performKeyEquivalent(event)) {
            return true;
        }
    }
    return false;
}

void View::keyDown(const Event &event) {
    if (superview_ != nullptr) {
        superview_->keyDown(event);
    }
}

TrackingArea::Id View::addTrackingArea(TrackingArea area) {
    // Shared by all views, so that an ID rarely names two areas even across views.
    static std::atomic<TrackingArea::Id> next{0};
    // Counting up before use makes the first ID 1, which leaves 0 free to mean none.
    area.id = ++next;
    trackingAreas_.push_back(area);
    return area.id;
}

void View::removeTrackingArea(TrackingArea::Id id) {
    std::erase_if(trackingAreas_, [id](const TrackingArea &area) { return area.id == id; });
}

// Works from the top down: the superview first reduces its own bounds, so the clipping and hiding
// of every ancestor is already in what it returns.
Rect View::visibleRect() const {
    if (hidden) {
        return {};
    }
    Rect visible = bounds_.standardized();
    if (superview_ != nullptr) {
        const Rect shown = superview_->visibleRect();
        if (shown.isEmpty()) {
            return {};
        }
        // The superview's visible part, brought into this view's bounds.
        const Point a = fromSuperview({shown.minX(), shown.minY()});
        // Flipping can swap which corner is the lower one, hence the min and max of both below.
        // For a view 100 wide at x 50 in a superview 100 wide, a.x is -50 and b.x is 50, which
        // leaves 0 to 50 visible.
        const Point b = fromSuperview({shown.maxX(), shown.maxY()});
        // By hand rather than Rect::intersection: the drawing module links this file without
        // the foundation's sources.
        const double minX = std::max(visible.minX(), std::min(a.x, b.x));
        const double minY = std::max(visible.minY(), std::min(a.y, b.y));
        const double maxX = std::min(visible.maxX(), std::max(a.x, b.x));
        const double maxY = std::min(visible.maxY(), std::max(a.y, b.y));
        visible = Rect{{minX, minY}, {maxX - minX, maxY - minY}};
    }
    // Without an overlap the subtraction above gives a negative size, which has to be turned into
    // an empty rectangle.
    return visible.isEmpty() || visible.size.width < 0 || visible.size.height < 0 ? Rect{}
                                                                                  : visible;
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the call, so that a layout() which asks for another layout keeps that
        // request for the next pass.
        needsLayout_ = false;
        layout();
    }
    // A copy: layout may add or remove subviews.
    const auto views = subviews_;
    for (const auto &view : views) {
        view->layoutIfNeeded();
    }
}

void View::addSubview(std::shared_ptr<View> view, std::optional<View *> below) {
    if (!view || view.get() == this) {
        return;
    }
    const auto keep = view;
    // Taken while the view is still in its old place: a move between superviews of the same
    // effective appearance then notifies nobody.
    const Appearance before = view->effectiveAppearance();
    view->removeFromSuperview();
    view->superview_ = this;
    // Looked up only after the removal above, which may have erased the view from this same vector
    // and invalidated iterators. Inserting at the position of `below` puts the view directly
    // behind it; when `below` is not a subview here, the search ends at end() and the view goes to
    // the front.
    auto at = subviews_.end();
    if (below && *below != nullptr) {
        at = std::find_if(subviews_.begin(), subviews_.end(),
                          [&](const std::shared_ptr<View> &v) { return v.get() == *below; });
    }
    subviews_.insert(at, view);
    view->setWindow(window());
    if (view->effectiveAppearance() != before) {
        view->appearanceChanged();
    }
}

void View::removeFromSuperview() {
    if (superview_ == nullptr) {
        return;
    }
    // The superview's vector may hold the last reference, and erasing it would destroy this view
    // in the middle of the call.
    const auto keep = shared_from_this();
    View *from = std::exchange(superview_, nullptr);
    std::erase_if(from->subviews_,
                  [this](const std::shared_ptr<View> &view) { return view.get() == this; });
    setWindow(nullptr);
}

// Only the window_ of the topmost view counts; a subview's own field is not consulted.
Window *View::window() const {
    const View *top = this;
    while (top->superview_ != nullptr) {
        top = top->superview_;
    }
    return top->window_;
}

void View::setWindow(Window *window) {
    if (superview_ == nullptr) {
        if (window_ == window) {
            return;
        }
        window_ = window;
    }
    didMoveToWindow();
    for (const auto &view : subviews_) {
        view->setWindow(window);
    }
}

void View::setAppearance(std::optional<Appearance> appearance) {
    if (appearance == appearance_) {
        return;
    }
    // Compared by effect rather than by value: setting light explicitly on a view that already
    // inherits light is stored but not announced.
    const Appearance before = effectiveAppearance();
    appearance_ = appearance;
    if (effectiveAppearance() != before) {
        appearanceChanged();
    }
}

Appearance View::effectiveAppearance() const {
    for (const View *view = this; view != nullptr; view = view->superview_) {
        if (view->appearance_) {
            return *view->appearance_;
        }
    }
    return Appearance::light;
}

void View::appearanceChanged() {
    didChangeEffectiveAppearance();
    for (const auto &view : subviews_) {
        // A subview with its own appearance shields its whole subtree, where nothing has changed.
        if (!view->appearance_) {
            view->appearanceChanged();
        }
    }
}

void View::setWantsLayer(bool wants) {
    wantsLayer_ = wants;
    // A layer set earlier is kept, and turning the wish off does not drop it either.
    if (wants && !layer_) {
        layer_ = std::make_shared<Layer>();
    }
}

Point View::convertToView(Point point, const View *other) const {
    // Up to the window's content coordinates, then down to the other view.
    for (const View *view = this; view != nullptr; view = view->superview_) {
        point = view->toSuperview(point);
    }
    return other != nullptr ? other->convertFromView(point, nullptr) : point;
}

Point View::convertFromView(Point point, const View *other) const {
    if (other != nullptr) {
        point = other->convertToView(point, nullptr);
    }
    // fromSuperview takes one step down, so the path has to be walked from the top view to this
    // one, the reverse of the order in which it is collected.
    std::vector<const View *> chain;
    for (const View *view = this; view != nullptr; view = view->superview_) {
        chain.push_back(view);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        point = (*it)->fromSuperview(point);
    }
    return point;
}

// Two opposite corners are enough, since the conversions only move, scale and flip. A flip can
// swap the corners, so the origin is taken from the minimum and the size from the absolute
// difference.
Rect View::convertToView(Rect rect, const View *other) const {
    const Point a = convertToView(Point{rect.minX(), rect.minY()}, other);
    const Point b = convertToView(Point{rect.maxX(), rect.maxY()}, other);
    return Rect{{std::min(a.x, b.x), std::min(a.y, b.y)},
                {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

void View::animateAlpha(double to, double seconds, std::function<void()> done) {
    const double from = alpha;
    // With NaN the alpha stays as it is, but the fade is still recorded and `done` still runs.
    if (!std::isnan(to)) {
        alpha = std::clamp(to, 0.0, 1.0);
    }
    Window *shownIn = window();
    if (shownIn == nullptr) {
        alphaFade_.reset();
        if (done) {
            done();
        }
        return;
    }
    const double length = seconds > 0 ? seconds : 0;
    alphaFade_ = AlphaFade{.from = from, .to = alpha, .seconds = length};
    const std::uint64_t fade = ++fades_;
    // Weakly: a view gone before its fade ends calls nothing, as a window does.
    shownIn->afterDelay(length, [weak = weak_from_this(), fade, done = std::move(done)] {
        const auto view = weak.lock();
        if (view == nullptr) {
            return;
        }
        // An older fade's timer may fire while a newer fade runs. The number taken at the start
        // lets it clear only its own record, while its `done` runs regardless.
        if (view->fades_ == fade) {
            view->alphaFade_.reset();
        }
        if (done) {
            done();
        }
    });
}

} // namespace moorlane::platform
