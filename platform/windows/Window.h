// One window of the application: a dock panel, an edge guard, a label. The window system makes
// it (WindowSystem::makeWindow) and it lives as long as its owners hold it: when the last one
// lets go, it leaves the screen and the window list.
//
//     auto panel = windows.makeWindow({.level = windowServer.dockWindowLevel() + 1,
//                                      .collectionBehavior = CollectionBehavior::docks});
//     panel->setFrame(barFrame, true);                   // screen space, never constrained
//     panel->orderFrontRegardless();
//     panel->animateAlpha(0, 0.25, [weak] { ... });      // done once the fade has ended
//     panel->setCanBecomeKey([this] { return allowsKeyFocus_; });
//
// A document-like window keeps its frame and may see every key first:
//
//     window->setContentMinSize({900, 600});             // every resize is held within these
//     if (!window->setFrameAutosaveName("Settings", defaults)) window->center(screens);
//     window->setEventFilter([](const Event &key) { return recorder.take(key); });
//
// Setters that find the value already set change nothing. Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace moorlane::platform {

class Screens;
class UserDefaults;
class View;
struct Event;

// How a window takes part in Spaces, window cycling and full-screen applications; combined with
// "|".
struct CollectionBehavior {
    static constexpr unsigned canJoinAllSpaces = 1;
    // Comes to the Space that is shown when it is ordered front.
    static constexpr unsigned moveToActiveSpace = 2;
    static constexpr unsigned transient = 8;
    static constexpr unsigned ignoresCycle = 64;
    static constexpr unsigned fullScreenAuxiliary = 256;
    // The two sets the dock windows use: 73, and 329 beside full-screen applications.
    static constexpr unsigned docks = canJoinAllSpaces | transient | ignoresCycle;
    static constexpr unsigned docksBesideFullScreen = docks | fullScreenAuxiliary;
};

// Who may read a window's contents: nobody, or other applications (reading, or also writing).
enum class WindowSharing { none, readOnly, readWrite };

struct WindowStyle {
    // Turns key without activating the application.
    bool nonactivatingPanel = true;
    // Without a title bar; such a window turns key only where setCanBecomeKey allows it.
    bool borderless = true;
    std::int64_t level = 0;
    unsigned collectionBehavior = 0;
    // With a title bar (together with borderless false); closable gives it a close button, and a
    // full-size content view lies under the title bar as well.
    bool titled = false;
    bool closable = false;
    bool fullSizeContentView = false;
    // The user may resize it by its edges (recorded only: the simulation has no edges to drag).
    bool resizable = false;

    bool operator==(const WindowStyle &) const = default;
};

class Window {
  public:
    virtual ~Window() = default;

    // Its number in the window list: never 0, never given to another window.
    virtual std::uint32_t number() const = 0;

    // Screen space.
    virtual Rect frame() const = 0;
    // Taken as given (but for the content size bounds, see setContentMinSize): the window system
    // never moves a window to fit a screen. `display` asks for the contents to be drawn at once.
    virtual void setFrame(Rect screenFrame, bool display) = 0;

    virtual std::int64_t level() const = 0;
    virtual void setLevel(std::int64_t level) = 0;
    virtual unsigned collectionBehavior() const = 0;
    virtual void setCollectionBehavior(unsigned behavior) = 0;

    virtual bool isVisible() const = 0;
    // Shows the window in front of every window of its level, whether or not the application
    // is active.
    virtual void orderFrontRegardless() = 0;
    // Hides the window; a key window stops being key.
    virtual void orderOut() = 0;

    // The alpha now, between 0 and 1: while an animation runs, its value at this moment.
    virtual double alpha() const = 0;
    // Ends a running animation (its `done` still runs) and sets the alpha at once. Values are
    // held within [0, 1]; NaN changes nothing.
    virtual void setAlpha(double alpha) = 0;
    // Moves the alpha to `to` over `seconds` and then calls `done` on the main loop, never
    // inside this call. A running animation ends where it stands and its `done` runs too. A
    // window that is destroyed first calls nothing.
    virtual void animateAlpha(double to, double seconds, std::function<void()> done) = 0;
    // Runs `onMain` on the main loop `seconds` from now (in every run loop mode, so a menu that
    // tracks holds nothing up), never inside this call: the clock of its views' animations.
    virtual void afterDelay(double seconds, std::function<void()> onMain) = 0;

    virtual bool ignoresMouseEvents() const = 0;
    // The pointer passes through the window to whatever lies beneath.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;

    // Asked each time the window could turn key; without one a borderless window never turns
    // key and any other may.
    virtual void setCanBecomeKey(std::function<bool()> canBecomeKey) = 0;
    virtual bool canBecomeKey() const = 0;
    // Makes the window key when it is visible and may turn key; otherwise nothing changes. A
    // non-activating panel turns key without activating the application; another window
    // activates it.
    virtual void makeKey() = 0;
    // Whether taking a click or turning key activates the application (not a non-activating
    // panel).
    virtual bool activatesApplication() const { return false; }
    virtual bool isKey() const = 0;

    // The view that fills the window; the window shows it from (0, 0), y up.
    virtual void setContentView(std::shared_ptr<View> view) = 0;
    virtual std::shared_ptr<View> contentView() const = 0;
    // Only set here: keys reach it once events are dispatched. False for a view of another
    // window or one that does not accept it; nullptr makes the window itself first responder.
    virtual bool makeFirstResponder(View *view) = 0;
    virtual View *firstResponder() const = 0;
    // The control whose text the window's field editor edits while that field editor is the
    // first responder (a control that edits through it was made first responder); nullptr
    // otherwise.
    virtual View *fieldEditorControl() const { return nullptr; }

    // Whether the title bar has a close button (a titled, closable window).
    virtual bool hasCloseButton() const { return false; }
    // Whether the user may resize it (made with a resizable style).
    virtual bool isResizable() const { return false; }
    // Asked when the close button is pressed: whether the window may close. Unset: it may.
    void setShouldClose(std::function<bool()> shouldClose) {
        shouldClose_ = std::move(shouldClose);
    }
    // Presses the close button: the window closes (see close) when it has one and may close.
    // Whether it closed. The window object stays, to be shown again.
    bool performClose();
    // Tells the will-close subscribers, writes the autosaved frame and orders the window out.
    void close();
    // Runs `willClose` each time the window is about to close, until the subscription ends (it
    // may outlive the window).
    Subscription onWillClose(std::function<void()> willClose);
    // The buttons at the leading end of the title bar of a window with a close button: where
    // each lies in a window of that size (window coordinates, y up), and which one a point of
    // the window is on (nothing for a window without them).
    enum class TitleButton { close, miniaturize, zoom };
    static Rect titleButtonFrame(TitleButton button, Size windowSize) {
        // 12-point circles 20 points apart, centred 14 points below the top edge.
        constexpr double diameter = 12, first = 20, apart = 20, fromTop = 14;
        const double index = button == TitleButton::close         ? 0
                             : button == TitleButton::miniaturize ? 1
                                                                  : 2;
        return {{first + index * apart - diameter / 2, windowSize.height - fromTop - diameter / 2},
                {diameter, diameter}};
    }
    std::optional<TitleButton> titleButtonAt(Point inWindow) const;
    // The zoom button: the window takes the visible frame given (held within its content
    // bounds); pressed again, it goes back to the frame it had.
    void zoom(Rect visibleFrame);
    // Orders the window out without closing it; shown again by deminiaturize (or any order
    // front).
    void miniaturize();
    void deminiaturize();
    bool isMiniaturized() const { return miniaturized_ && !isVisible(); }

    // Bounds of the content size (the simulated window's content fills its frame): every later
    // setFrame, and the frame restored from the defaults, is held within them, keeping the
    // top-left corner. Zero, and infinity, for none.
    void setContentMinSize(Size size);
    void setContentMaxSize(Size size);
    Size contentMinSize() const { return contentMin_; }
    Size contentMaxSize() const { return contentMax_; }
    // A new content size, the top-left corner kept.
    void setContentSize(Size size);
    // Restores the frame stored under the defaults key "windowFrame.<name>" (as {x, y, width,
    // height} in screen space; anything else there counts as none) and from now on writes the
    // frame there after every move and resize and on closing. Whether a frame was restored. The
    // defaults must outlive the window; an empty name stops the saving.
    bool setFrameAutosaveName(std::string name, UserDefaults &defaults);
    const std::string &frameAutosaveName() const { return autosaveName_; }
    // Centres the window on the main screen's visible frame (the first screen's when none is
    // main); nothing without screens.
    void center(const Screens &screens);
    // Recorded only: the simulation draws no toolbar.
    const std::string &toolbarIdentifier() const { return toolbarIdentifier_; }
    void setToolbarIdentifier(std::string identifier) {
        toolbarIdentifier_ = std::move(identifier);
    }

    // Called with every key-down the window receives, before its first responder: true takes
    // the key, which then goes nowhere else. Skipped while a sheet is attached.
    void setEventFilter(std::function<bool(const Event &)> filter) {
        eventFilter_ = std::move(filter);
    }
    // Asked whether a sheet is attached to the window (the hosted tree answers from the sheets
    // it presents); unset: none is.
    void setAttachedSheetQuery(std::function<bool()> query) { attachedSheet_ = std::move(query); }
    bool hasAttachedSheet() const { return attachedSheet_ && attachedSheet_(); }
    // Delivers an event the window received: a key-down goes to the event filter (unless a
    // sheet is attached) and, when not taken there, to a button whose key equivalent it is
    // (View::performKeyEquivalent), else to the first responder. Whether the filter took it.
    bool sendEvent(const Event &event);

    // The display the window's centre lies on (or the first one); nothing with no display.
    virtual std::optional<std::uint32_t> screen() const = 0;
    // Pixels per point of that display.
    virtual double backingScale() const = 0;

    // Plain properties the window server only keeps: they change nothing in the simulation.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool hasClearBackground() const { return clearBackground_; }
    void setClearBackground(bool clear) { clearBackground_ = clear; }
    bool hasShadow() const { return shadow_; }
    void setHasShadow(bool shadow) { shadow_ = shadow; }
    const std::string &title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setHidesOnDeactivate(bool hides) { hidesOnDeactivate_ = hides; }
    bool isMovable() const { return movable_; }
    void setMovable(bool movable) { movable_ = movable; }
    bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }
    void setAcceptsMouseMovedEvents(bool accepts) { acceptsMouseMoved_ = accepts; }
    // The title bar of a titled window: whether it shows the title, and whether it draws no
    // background of its own, so that the content shows through.
    bool titleVisible() const { return titleVisible_; }
    void setTitleVisible(bool visible) { titleVisible_ = visible; }
    bool titlebarAppearsTransparent() const { return titlebarTransparent_; }
    void setTitlebarAppearsTransparent(bool transparent) { titlebarTransparent_ = transparent; }
    // Whether other applications may read the window's contents; nothing: never set, the
    // window server's default.
    std::optional<WindowSharing> sharingType() const { return sharing_; }
    void setSharingType(WindowSharing sharing) { sharing_ = sharing; }
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool movable) { movableByBackground_ = movable; }

    // Between the window's content coordinates (y up from its bottom left) and screen space.
    Point convertToScreen(Point inWindow) const {
        return {frame().minX() + inWindow.x, frame().minY() + inWindow.y};
    }
    Point convertFromScreen(Point onScreen) const {
        return {onScreen.x - frame().minX(), onScreen.y - frame().minY()};
    }

  protected:
    // What a requested frame becomes: its size held within the content bounds, the top-left
    // corner (screen space is y up) kept. Implementations call it in setFrame.
    Rect constrainedFrame(Rect requested) const;
    // Implementations call it after setFrame changed the frame: writes the autosaved frame.
    void frameDidChange();

  private:
    void saveFrame();

    Size contentMin_{0, 0};
    Size contentMax_{std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    std::string autosaveName_;
    UserDefaults *autosaveDefaults_ = nullptr;
    std::string toolbarIdentifier_;
    bool miniaturized_ = false;
    std::optional<Rect> unzoomed_;
    std::function<bool(const Event &)> eventFilter_;
    std::function<bool()> attachedSheet_;
    std::shared_ptr<std::map<std::uint64_t, std::function<void()>>> willClose_ =
        std::make_shared<std::map<std::uint64_t, std::function<void()>>>();
    std::uint64_t nextWillClose_ = 0;
    bool opaque_ = true;
    bool clearBackground_ = false;
    bool shadow_ = true;
    std::string title_;
    bool hidesOnDeactivate_ = false;
    bool movable_ = true;
    bool acceptsMouseMoved_ = false;
    bool titleVisible_ = true;
    bool titlebarTransparent_ = false;
    bool movableByBackground_ = false;
    std::optional<WindowSharing> sharing_;
    std::function<bool()> shouldClose_;
};

} // namespace moorlane::platform
