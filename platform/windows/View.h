// A view: a rectangle of a window's content, with subviews, an appearance, and either its own
// drawing (draw) or a layer it hosts. Concrete and shared by the real and simulated platforms;
// the renderer draws the tree, and the window server asks hitTest where the pointer is.
//
//     auto bar = std::make_shared<BarView>();
//     bar->setFrame({{0, 0}, {600, 80}});
//     bar->setLayer(std::make_shared<Layer>());     // layer hosting: the layer first,
//     bar->setWantsLayer(true);                     // then wants a layer
//     window->setContentView(bar);
//
// Coordinates: a view's frame is in its superview's coordinates, its bounds in its own; bounds
// of another size than the frame scale what the view draws. y runs up unless isFlipped().
// Event methods are empty here, except keyDown, which passes the key up the superview chain, and
// the event-taking forms, which call the plain ones. Tracking areas report the pointer as
// sim::Input (or a real backend) routes it. Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/Appearance.h"
#include "platform/input/TrackingArea.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class AccessibleElement;
class Canvas;
class Layer;
class Window;
struct Event;

class View : public std::enable_shared_from_this<View> {
  public:
    bool hidden = false;
    double alpha = 1;
    // Subviews show only inside the bounds (a scroll view's clip view); the view's own drawing
    // is not cut.
    bool clipsToBounds = false;
    std::string identifier{};
    std::string toolTip{};
    // The view that takes the keyboard after this one (Tab); a window's key views form a loop.
    std::weak_ptr<View> nextKeyView{};

    View() = default;
    View(const View &) = delete;
    View &operator=(const View &) = delete;
    virtual ~View();

    Rect frame() const { return frame_; }
    // Keeps the bounds' origin; the bounds take the frame's size.
    void setFrame(Rect frame);
    Rect bounds() const { return bounds_; }
    // Bounds of another size than the frame scale the view's drawing into the frame.
    void setBounds(Rect bounds) { bounds_ = bounds; }

    virtual bool isFlipped() const { return false; }
    // The deepest visible view under the point (in the superview's coordinates); nullptr where
    // the view lets the pointer through.
    virtual View *hitTest(Point inSuperview);
    virtual bool acceptsFirstResponder() const { return false; }
    // A control that edits its text through its window's field editor (a text field): made
    // first responder, it hands the keys to the field editor, which passes on what it does not
    // take to the control.
    virtual bool editsThroughFieldEditor() const { return false; }
    // Whether a click that reaches this view while the application is inactive acts as well as
    // bringing the window forward.
    virtual bool acceptsFirstMouse(const Event &event) const {
        (void)event;
        return false;
    }

    // What the view draws itself, in its bounds' coordinates (y up unless flipped), beneath
    // its subviews. A view that hosts a layer draws the layer instead.
    virtual void draw(Canvas &canvas) { (void)canvas; }

    virtual void layout() {}
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Runs layout() where it was asked for, this view first, then its subviews.
    void layoutIfNeeded();

    virtual void mouseDown() {}
    virtual void mouseDragged() {}
    virtual void mouseUp() {}
    virtual void rightMouseDown() {}
    virtual void otherMouseDown() {}
    virtual void scrollWheel() {}
    virtual void mouseEntered() {}
    virtual void mouseExited() {}
    virtual void mouseMoved() {}
    // The forms the input routes: each calls the plain form above, so a view that needs no
    // details of the event overrides that one.
    virtual void mouseDown(const Event &event);
    virtual void mouseDragged(const Event &event);
    virtual void mouseUp(const Event &event);
    virtual void rightMouseDown(const Event &event);
    virtual void otherMouseDown(const Event &event);
    virtual void scrollWheel(const Event &event);
    virtual void mouseEntered(const Event &event);
    virtual void mouseExited(const Event &event);
    virtual void mouseMoved(const Event &event);
    // A key for the first responder: by default it goes on to the superview; the top of the
    // chain lets it go.
    virtual void keyDown(const Event &event);
    // Offered a key before the window's first responder: by default a visible view asks its
    // subviews, front first. True takes the key.
    virtual bool performKeyEquivalent(const Event &event);
    virtual void didChangeEffectiveAppearance() {}
    virtual void didChangeBackingProperties() {}
    virtual void didMoveToWindow() {}

    // The element assistive clients see for this view; nullptr: the view shows none of its own
    // (a client looks at its subviews instead).
    virtual AccessibleElement *accessibilityElement() { return nullptr; }

    // Tracking areas, in the order added. The ID given is never 0 and never given twice by
    // the view; removing an ID the view does not hold changes nothing.
    TrackingArea::Id addTrackingArea(TrackingArea area);
    void removeTrackingArea(TrackingArea::Id id);
    const std::vector<TrackingArea> &trackingAreas() const { return trackingAreas_; }
    // Asked when the view's window shows it or changes its frame: the moment to replace
    // tracking areas that depend on the view's size.
    virtual void updateTrackingAreas() {}
    // The bounds less what the superviews clip away, in the bounds' coordinates; empty when
    // hidden or clipped entirely.
    Rect visibleRect() const;

    // Adds at the front, or just below `below` when it is a subview. A view in another tree
    // leaves it first.
    void addSubview(std::shared_ptr<View> view, std::optional<View *> below = std::nullopt);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>> &subviews() const { return subviews_; }
    View *superview() const { return superview_; }
    Window *window() const;

    // nullopt: the superview's (or the window's default, light).
    void setAppearance(std::optional<Appearance> appearance);
    std::optional<Appearance> appearance() const { return appearance_; }
    Appearance effectiveAppearance() const;

    void setLayer(std::shared_ptr<Layer> layer) { layer_ = std::move(layer); }
    void setWantsLayer(bool wants);
    bool wantsLayer() const { return wantsLayer_; }
    // The hosted layer; a view that wants a layer without one set gets a plain one.
    const std::shared_ptr<Layer> &layer() const { return layer_; }

    // Between this view's bounds and another view's bounds in the same window (nullptr: the
    // window's content coordinates, y up).
    Point convertToView(Point point, const View *other) const;
    Point convertFromView(Point point, const View *other) const;
    Rect convertToView(Rect rect, const View *other) const;

    // A fade of the view's alpha: the alpha (the model value, which a render without a time
    // draws) takes `to` at once, held within [0, 1], and `done` runs on the window's main loop
    // `seconds` later, never inside this call. A fade started meanwhile replaces this one's
    // record; both `done`s run. A view outside any window has nothing to fade and calls `done`
    // at once.
    struct AlphaFade {
        double from = 1;
        double to = 1;
        double seconds = 0;
        bool operator==(const AlphaFade &) const = default;
    };
    void animateAlpha(double to, double seconds, std::function<void()> done);
    // The fade under way, until its time has passed (for tests and the renderer's sampling).
    const std::optional<AlphaFade> &alphaFade() const { return alphaFade_; }

    // Called by the window that shows this view as its content (nullptr when it stops).
    void setWindow(Window *window);

  private:
    // From bounds to the superview's coordinates (or the window's for the content view).
    Point toSuperview(Point point) const;
    Point fromSuperview(Point point) const;
    void appearanceChanged();

    Rect frame_{};
    Rect bounds_{};
    bool needsLayout_ = false;
    std::vector<std::shared_ptr<View>> subviews_;
    View *superview_ = nullptr;
    Window *window_ = nullptr;
    std::optional<Appearance> appearance_;
    std::shared_ptr<Layer> layer_;
    bool wantsLayer_ = false;
    std::optional<AlphaFade> alphaFade_;
    std::vector<TrackingArea> trackingAreas_;
    std::uint64_t fades_ = 0;
};

// A view the user operates (a button, a pop-up, a field, a table). While disabled it takes no
// clicks, keys or keyboard focus, draws dimmed, and assistive clients hear that it is.
class Control : public View {
  public:
    bool enabled = true;
};

} // namespace moorlane::platform
