/*
 * Keeps the application's simulated windows in step with the desktop's window list. Each
 * DesktopWindow holds its own state and, after a change that the list shows, calls publish() on
 * the state it shares with the system. publish() rebuilds the list in one desktop change, takes
 * key away from a window that may no longer have it, and then has noteKeyChange() post the loss
 * and the gain to the observers. Callers own the windows while the shared state keeps raw
 * pointers, so a window must take itself out of that state before it is gone.
 */
#include "platform/sim/DesktopWindowSystem.h"

#include "platform/desktop/Screens.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/windows/View.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>

namespace moorlane::platform::sim {

namespace {
// Declared ahead because Shared keeps pointers to windows, while the window class needs the whole
// of Shared for its inline methods.
class DesktopWindow;
} // namespace

// Held by the system and by each window it makes, so a window that outlives the system can still
// publish itself. It must be owned by a shared_ptr, as noteKeyChange() takes a weak pointer to it
// for the calls it posts.
struct DesktopWindowSystem::Shared : std::enable_shared_from_this<DesktopWindowSystem::Shared> {
    std::shared_ptr<Desktop> desktop;
    std::int32_t pid = 0;
    // The live windows in the order they were made; each removes itself as it ends.
    std::vector<DesktopWindow *> windows;
    // Counts order-fronts, so that the most recent one stacks first within a level.
    std::uint64_t orderFronts = 0;

    // The visible windows, front to back.
    std::vector<DesktopWindow *> stacking() const;
    // Writes every window into the desktop's window list in stacking order, the hidden ones
    // last; `closed` leaves the list. A key window that is hidden or closed stops being key.
    void publish(std::optional<std::uint32_t> closed = std::nullopt);

    // The key window last seen, and those told of its changes.
    std::optional<std::uint32_t> lastKey;
    // Raised before each use, so the first subscription gets 1 and an id is not given twice;
    // cancelling one subscription cannot remove another.
    std::uint64_t nextObserver = 0;
    std::vector<std::pair<std::uint64_t, std::function<void(Window &, bool)>>> keyObservers;
    // Posts the loss and the gain of key since the last look, for the windows still here.
    void noteKeyChange();
    // Null when the number belongs to another application's window or to one that has already
    // removed itself.
    DesktopWindow *find(std::uint32_t number) const;
};

namespace {

// A NaN passes through std::clamp unchanged, so callers that take an alpha from outside sort NaN
// out first.
double heldAlpha(double alpha) { return std::clamp(alpha, 0.0, 1.0); }

// The window shows the tree anew or at another size: its tracking areas may follow.
void updateTrackingAreas(View &view) {
    view.updateTrackingAreas();
    // A copy: an update may add or remove subviews.
    const auto subviews = view.subviews();
    for (const auto &subview : subviews) {
        updateTrackingAreas(*subview);
    }
}

// The text view that edits the text of whichever control of its window is being edited.
class DesktopFieldEditor final : public View {
  public:
    bool acceptsFirstResponder() const override { return true; }
};

class DesktopWindow final : public Window, public std::enable_shared_from_this<DesktopWindow> {
  public:
    // Makes the window's state only. Until makeWindow() adds the pointer to the shared list,
    // publish() does not know the window.
    DesktopWindow(std::shared_ptr<DesktopWindowSystem::Shared> shared, const WindowStyle &style,
                  std::uint32_t number, std::uint32_t space)
        : shared_(std::move(shared)), style_(style), number_(number), space_(space) {}

    // The order matters: the window leaves the shared list before publish() walks it, so no entry
    // is built from a half-destroyed object. Its number is passed along because the desktop still
    // lists it and would otherwise treat it as another application's window. Key observers hear
    // nothing of the loss, since find() no longer knows the number.
    ~DesktopWindow() override {
        if (content_) {
            content_->setWindow(nullptr);
        }
        fade_.reset();
        std::erase(shared_->windows, this);
        shared_->publish(number_);
    }

    std::uint32_t number() const override { return number_; }

    // The bounds are kept in list space and converted on each read with the first screen's present
    // height. The same conversion serves setFrame() in the other direction.
    Rect frame() const override {
        return toListSpace(listBounds_, shared_->desktop->world()->firstScreenHeight());
    }
    // Compares after constraining and converting, so a request that ends at the present bounds
    // does nothing. The bounds are stored before the content is sized, because fillWindow() reads
    // them, and frameDidChange() comes last, when the list, the content and the tracking areas
    // already agree. A mere move leaves the content alone.
    void setFrame(Rect screenFrame, bool) override {
        const Rect bounds = toListSpace(constrainedFrame(screenFrame),
                                        shared_->desktop->world()->firstScreenHeight());
        if (bounds != listBounds_) {
            const bool resized = bounds.size != listBounds_.size;
            listBounds_ = bounds;
            shared_->publish();
            if (resized && content_) {
                fillWindow(*content_);
                updateTrackingAreas(*content_);
            }
            frameDidChange();
        }
    }

    std::int64_t level() const override { return style_.level; }
    void setLevel(std::int64_t level) override {
        if (level != style_.level) {
            style_.level = level;
            shared_->publish();
        }
    }
    unsigned collectionBehavior() const override { return style_.collectionBehavior; }
    void setCollectionBehavior(unsigned behavior) override {
        if (behavior != style_.collectionBehavior) {
            style_.collectionBehavior = behavior;
            shared_->publish();
        }
    }

    bool isVisible() const override { return visible_; }
    // Publishes even when the window is already visible, because its place may change. With two
    // windows of one level stamped 1 and 2, ordering the first one front again stamps it 3, and it
    // then stacks before the other.
    void orderFrontRegardless() override {
        visible_ = true;
        orderedFront_ = ++shared_->orderFronts;
        // A window of one Space stays on the one shown when it comes to the front.
        space_ = shared_->desktop->world()->activeSpace;
        shared_->publish();
    }
    void orderOut() override {
        if (visible_) {
            visible_ = false;
            shared_->publish();
        }
    }

    // Worked out from the clock on each read, with no timer steps in between. A fade from 1 to 0
    // that starts at 10 and ends at 10.25 has a share of 0.1 / 0.25 = 0.4 at 10.1, which gives
    // 0.6.
    double alpha() const override {
        if (!fade_) {
            return alpha_;
        }
        const double now = shared_->desktop->clock()->monotonic();
        // A fade of no length has its end at its start and returns here, so the division below
        // does not meet a zero length. It also covers the time between the end of a fade and the
        // loop's call to finishFade().
        if (!(now < fade_->end)) {
            return fade_->to;
        }
        const double share = (now - fade_->start) / (fade_->end - fade_->start);
        return heldAlpha(fade_->from + (fade_->to - fade_->from) * share);
    }
    void setAlpha(double alpha) override {
        if (std::isnan(alpha)) {
            return;
        }
        // Comes first because it sets alpha_ to where the fade stands. A stopped fade is published
        // even if the new value equals that, as the list holds the alpha of the last publish, not
        // the moving one.
        const bool faded = stopFade();
        const double held = heldAlpha(alpha);
        if (faded || held != alpha_) {
            alpha_ = held;
            shared_->publish();
        }
    }
    void animateAlpha(double to, double seconds, std::function<void()> done) override {
        // The stopped fade leaves alpha_ at its present value, from which the new one starts, so a
        // reversal halfway does not jump.
        if (stopFade()) {
            shared_->publish();
        }
        // Negative and NaN lengths fail the comparison and become 0. Such a fade still ends
        // through the loop, like a longer one.
        const double length = seconds > 0 ? seconds : 0;
        const double start = shared_->desktop->clock()->monotonic();
        // An empty Fade is put in place first and filled there. A temporary that already carried
        // the work item would call cancel on it in its destructor.
        fade_ = Fade{};
        fade_->from = alpha_;
        fade_->to = std::isnan(to) ? alpha_ : heldAlpha(to);
        fade_->start = start;
        fade_->end = start + length;
        fade_->done = std::move(done);
        // In every mode: a fade goes on while a menu tracks or an alert is open.
        fade_->item = shared_->desktop->loop()->postAfter(
            length,
            [weak = weak_from_this()] {
                if (const auto window = weak.lock()) {
                    window->finishFade();
                }
            },
            RunLoopModes::common);
    }

    // Not tied to the window: the callback runs even if the window is gone by then, so it must
    // hold what it needs by itself.
    void afterDelay(double seconds, std::function<void()> onMain) override {
        shared_->desktop->loop()->postAfter(seconds > 0 ? seconds : 0, std::move(onMain),
                                            RunLoopModes::common);
    }

    bool ignoresMouseEvents() const override { return ignoresMouse_; }
    void setIgnoresMouseEvents(bool ignores) override { ignoresMouse_ = ignores; }

    void setCanBecomeKey(std::function<bool()> canBecomeKey) override {
        canBecomeKey_ = std::move(canBecomeKey);
    }
    // The callback, once set, decides alone and is asked anew each time; without one, every style
    // but the borderless one can become key.
    bool canBecomeKey() const override {
        return canBecomeKey_ ? canBecomeKey_() : !style_.borderless;
    }
    void makeKey() override {
        // A hidden window is turned away because publish() would take key from it again at the
        // next change.
        if (!visible_ || isKey() || !canBecomeKey()) {
            return;
        }
        // A non-activating panel turns key without activating the application.
        shared_->desktop->change([number = number_, activate = !style_.nonactivatingPanel,
                                  pid = shared_->pid](DesktopWorld &world) {
            // Key and activation are set in one change, so no reader of the desktop sees the
            // window key with the application not yet active.
            world.input.keyWindow = number;
            if (activate) {
                world.input.activeApplication = pid;
            }
        });
        shared_->noteKeyChange();
    }
    bool activatesApplication() const override { return !style_.nonactivatingPanel; }
    bool isResizable() const override { return style_.resizable; }
    bool hasCloseButton() const override {
        return style_.titled && style_.closable && !style_.borderless;
    }
    bool isKey() const override { return shared_->desktop->world()->input.keyWindow == number_; }

    void setContentView(std::shared_ptr<View> view) override {
        if (view == content_) {
            return;
        }
        if (content_) {
            content_->setWindow(nullptr);
        }
        content_ = std::move(view);
        // Runs after the old view has let go of the window, and takes the field editor out of the
        // old tree, since the editor is kept and used again. The old responder is forgotten as
        // well, so a new content view starts without one.
        endFieldEditing();
        firstResponder_.reset();
        if (content_) {
            content_->removeFromSuperview();
            content_->setWindow(this);
            fillWindow(*content_);
            updateTrackingAreas(*content_);
        }
    }
    std::shared_ptr<View> contentView() const override { return content_; }
    // The content view fills the window, as the window server sizes it: a window made, given its
    // view and then its size shows and hit tests that view across all of it.
    void fillWindow(View &view) const {
        const Rect whole{{0, 0}, listBounds_.size};
        if (view.frame() != whole) {
            view.setFrame(whole);
        }
    }
    bool makeFirstResponder(View *view) override {
        // The field editor cannot be asked for by itself, as it works only inside a control. The
        // answer just says whether it is the responder now.
        if (view != nullptr && view == fieldEditor_.get()) {
            return firstResponder() == view;
        }
        // A refusal leaves the present responder and any editing as they were; only an accepted
        // view, or null to clear the responder, gets past this line.
        if (view != nullptr && (view->window() != this || !view->acceptsFirstResponder())) {
            return false;
        }
        endFieldEditing();
        if (view != nullptr && view->editsThroughFieldEditor()) {
            // The field editor lies inside the control, so what it does not take goes on to it.
            if (!fieldEditor_) {
                fieldEditor_ = std::make_shared<DesktopFieldEditor>();
            }
            // Added before it is named the responder, because firstResponder() accepts a view only
            // while its window() is this window.
            view->addSubview(fieldEditor_);
            editedControl_ = view->weak_from_this();
            firstResponder_ = fieldEditor_;
            return true;
        }
        firstResponder_ = view != nullptr ? view->weak_from_this() : std::weak_ptr<View>();
        return true;
    }
    View *fieldEditorControl() const override {
        const std::shared_ptr<View> control = editedControl_.lock();
        // Editing may end without endFieldEditing(), for instance when the control is destroyed,
        // another view becomes the responder or the editor is moved elsewhere, so each of these is
        // checked on every call.
        if (!control || !fieldEditor_ || firstResponder() != fieldEditor_.get() ||
            fieldEditor_->superview() != control.get()) {
            return nullptr;
        }
        return control.get();
    }
    // Returns a plain pointer that keeps nothing alive, so callers should use it at once and not
    // store it.
    View *firstResponder() const override {
        // A view that left the window since is no longer its responder.
        const std::shared_ptr<View> responder = firstResponder_.lock();
        return responder && content_ && responder->window() == this ? responder.get() : nullptr;
    }

    // The display that holds the window's centre wins. With displays side by side, the left one
    // 1440 wide, a window from 1300 to 1700 has its centre at 1500 and belongs to the right one.
    // If none holds the centre, the first display with a screen is taken; without such a display
    // there is no answer.
    std::optional<std::uint32_t> screen() const override {
        const auto world = shared_->desktop->world();
        const Point centre{listBounds_.midX(), listBounds_.midY()};
        const SimulatedDisplay *first = nullptr;
        for (const SimulatedDisplay &display : world->displays) {
            if (!display.screen) {
                continue;
            }
            if (first == nullptr) {
                first = &display;
            }
            if (display.frame.contains(centre)) {
                return display.id;
            }
        }
        return first != nullptr ? std::optional(first->id) : std::nullopt;
    }
    double backingScale() const override {
        const auto id = screen();
        const auto world = shared_->desktop->world();
        for (const SimulatedDisplay &display : world->displays) {
            if (id && display.id == *id) {
                return display.scale;
            }
        }
        return 1;
    }

    // What the window list shows of it.
    SimulatedWindow entry(const DesktopWorld &world) const {
        // Looks the owner up in the world passed in, which is the one publish() is changing at
        // that moment.
        const SimulatedApplication *owner = world.application(shared_->pid);
        const bool everySpace =
            (style_.collectionBehavior & CollectionBehavior::canJoinAllSpaces) != 0;
        // A window that joins all Spaces is listed with space 0, whichever Space it was last
        // ordered front on. The alpha is a snapshot of a running fade.
        return {.number = number_,
                .pid = shared_->pid,
                .layer = style_.level,
                .bounds = listBounds_,
                .onScreen = visible_,
                .alpha = alpha(),
                .ownerName = owner != nullptr ? owner->name : std::nullopt,
                .space = everySpace ? 0 : space_};
    }
    std::uint64_t orderedFront() const { return orderedFront_; }

  private:
    struct Fade {
        double from = 1;
        double to = 1;
        double start = 0;
        double end = 0;
        std::function<void()> done;
        WorkItem item{};

        // A window destroyed mid-fade calls nothing.
        ~Fade() { item.cancel(); }
    };

    // Ends a running fade where it stands; its `done` still runs, on a later turn. Whether one
    // ran.
    bool stopFade() {
        if (!fade_) {
            return false;
        }
        // Must be read before the fade is dropped, since alpha() works the value out from it.
        // Publishing is left to the caller, which may change alpha_ further.
        alpha_ = alpha();
        if (auto done = std::move(fade_->done)) {
            shared_->desktop->loop()->post(std::move(done), RunLoopModes::common);
        }
        fade_.reset();
        return true;
    }

    // Reached only while the fade still exists: stopping or replacing it destroys the Fade, whose
    // destructor cancels the work item. The callback is moved out and the fade dropped before it
    // is called, so it sees the final alpha and may start another fade.
    void finishFade() {
        alpha_ = fade_->to;
        const auto done = std::move(fade_->done);
        fade_.reset();
        shared_->publish();
        if (done) {
            done();
        }
    }

    std::shared_ptr<DesktopWindowSystem::Shared> shared_;
    WindowStyle style_;
    const std::uint32_t number_;
    Rect listBounds_{};
    bool visible_ = false;
    std::uint64_t orderedFront_ = 0;
    std::uint32_t space_ = 0;
    double alpha_ = 1;
    std::optional<Fade> fade_;
    bool ignoresMouse_ = false;
    std::function<bool()> canBecomeKey_;
    std::shared_ptr<View> content_;
    // Weak: a responder view that is destroyed is no longer anybody's responder.
    std::weak_ptr<View> firstResponder_;
    // The window's one field editor, made when a control first edits through it, and that
    // control while it does.
    std::shared_ptr<View> fieldEditor_;
    std::weak_ptr<View> editedControl_;

    // Takes the editor out of its control but keeps it for the next one. The responder is left to
    // the callers, which set or clear it right after.
    void endFieldEditing() {
        if (fieldEditor_ && fieldEditor_->superview() != nullptr) {
            fieldEditor_->removeFromSuperview();
        }
        editedControl_.reset();
    }
};

} // namespace

std::vector<DesktopWindow *> DesktopWindowSystem::Shared::stacking() const {
    std::vector<DesktopWindow *> visible;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(visible),
                 [](const DesktopWindow *window) { return window->isVisible(); });
    // Visible windows have distinct stamps, because only orderFrontRegardless() makes a window
    // visible and it takes a new one each time. So there are no ties, and the unstable sort gives
    // one fixed order.
    std::sort(visible.begin(), visible.end(), [](const DesktopWindow *a, const DesktopWindow *b) {
        if (a->level() != b->level()) {
            return a->level() > b->level();
        }
        return a->orderedFront() > b->orderedFront();
    });
    return visible;
}

void DesktopWindowSystem::Shared::publish(std::optional<std::uint32_t> closed) {
    // The numbers whose old entries are to be replaced or dropped; those in the second set may
    // also stay key.
    std::set<std::uint32_t> ours;
    std::set<std::uint32_t> shown;
    for (const DesktopWindow *window : windows) {
        ours.insert(window->number());
        if (window->isVisible()) {
            shown.insert(window->number());
        }
    }
    if (closed) {
        // The closed window is no longer among the live ones, so its number is added by hand. Its
        // old entry is then skipped below, and it loses key because it is not among the shown.
        ours.insert(*closed);
    }
    const std::vector<DesktopWindow *> front = stacking();
    desktop->change([&](DesktopWorld &world) {
        // The other windows keep their order; each of ours goes in front of the first one of
        // its level or lower, as it would have come to the front after them.
        std::vector<SimulatedWindow> merged;
        merged.reserve(world.windows.size() + windows.size());
        std::size_t next = 0;
        for (SimulatedWindow &other : world.windows) {
            if (ours.count(other.number) != 0) {
                continue;
            }
            // With ours at levels 21 and 0 and the others at 25, 0 and -1, the 25 stays first; at
            // the other 0 both of ours go in, which gives 25, 21, our 0, the other 0, -1.
            for (; next < front.size() && front[next]->level() >= other.layer; ++next) {
                merged.push_back(front[next]->entry(world));
            }
            merged.push_back(std::move(other));
        }
        // What is left lies below all the other windows, or there are no others.
        for (; next < front.size(); ++next) {
            merged.push_back(front[next]->entry(world));
        }
        for (const DesktopWindow *window : windows) {
            if (!window->isVisible()) {
                merged.push_back(window->entry(world));
            }
        }
        world.windows = std::move(merged);
        // Only a key window of this application is touched; one that belongs to another
        // application keeps key.
        if (world.input.keyWindow && ours.count(*world.input.keyWindow) != 0 &&
            shown.count(*world.input.keyWindow) == 0) {
            world.input.keyWindow.reset();
        }
    });
    // Comes after the change, since it compares the key window the desktop has now with the last
    // one seen.
    noteKeyChange();
}

DesktopWindow *DesktopWindowSystem::Shared::find(std::uint32_t number) const {
    for (DesktopWindow *window : windows) {
        if (window->number() == number) {
            return window;
        }
    }
    return nullptr;
}

// Almost every window change ends here, so an unchanged key window must return early or observers
// would be told again on each move. lastKey is replaced before anything is posted. When key goes
// from our window 5 to another application's 9, only the loss of 5 is posted, as find() does not
// know 9.
void DesktopWindowSystem::Shared::noteKeyChange() {
    const std::optional<std::uint32_t> now = desktop->world()->input.keyWindow;
    if (now == lastKey) {
        return;
    }
    const std::optional<std::uint32_t> before = std::exchange(lastKey, now);
    const auto tell = [this](std::optional<std::uint32_t> number, bool becameKey) {
        DesktopWindow *window = number ? find(*number) : nullptr;
        if (window == nullptr || keyObservers.empty()) {
            return;
        }
        // Posted and not called directly, so observers run outside the window method that caused
        // the change. The weak pointers let a window closed before that turn drop its notice.
        desktop->loop()->post(
            [shared = weak_from_this(), weak = window->weak_from_this(), becameKey] {
                const auto self = shared.lock();
                const auto target = weak.lock();
                if (!self || !target) {
                    return;
                }
                // A copy: an observer may end its own or another's subscription.
                const auto observers = self->keyObservers;
                // Because the loop runs over the copy, an observer removed by an earlier one in
                // this round is still called once more.
                for (const auto &[id, observer] : observers) {
                    observer(*target, becameKey);
                }
            },
            RunLoopModes::common);
    };
    tell(before, false);
    tell(now, true);
}

DesktopWindowSystem::DesktopWindowSystem(std::shared_ptr<Desktop> desktop, std::int32_t pid)
    : shared_(std::make_shared<Shared>()) {
    if (!desktop || !desktop->isLive()) {
        throw std::logic_error("sim::DesktopWindowSystem: the desktop must be live");
    }
    shared_->desktop = std::move(desktop);
    shared_->pid = pid;
}

DesktopWindowSystem::~DesktopWindowSystem() = default;

// The desktop gives out the number and lists the window hidden; publish() then replaces that entry
// with the window's own. The caller gets the only owning pointer, and letting go of it closes the
// window.
std::shared_ptr<Window> DesktopWindowSystem::makeWindow(const WindowStyle &style) {
    Desktop &desktop = *shared_->desktop;
    const std::uint32_t number =
        desktop.openWindow({.pid = shared_->pid, .layer = style.level, .onScreen = false});
    auto window =
        std::make_shared<DesktopWindow>(shared_, style, number, desktop.world()->activeSpace);
    shared_->windows.push_back(window.get());
    shared_->publish();
    return window;
}

// Null also when a window of another application is key, since only this system's windows are
// asked.
std::shared_ptr<Window> DesktopWindowSystem::keyWindow() const {
    for (DesktopWindow *window : shared_->windows) {
        if (window->isKey()) {
            return window->shared_from_this();
        }
    }
    return nullptr;
}

bool DesktopWindowSystem::appIsActive() const {
    return shared_->desktop->world()->input.activeApplication == shared_->pid;
}

void DesktopWindowSystem::activateApp() {
    if (appIsActive()) {
        return;
    }
    shared_->desktop->change(
        [pid = shared_->pid](DesktopWorld &world) { world.input.activeApplication = pid; });
}

void DesktopWindowSystem::setActivationPolicy(ActivationPolicy policy) {
    // Indexed by the policy's value, so the names must stay in the order of the ActivationPolicy
    // enumerators. The call is logged before the live check and thus also on a desktop that is not
    // live.
    static constexpr const char *names[] = {"regular", "accessory", "prohibited"};
    shared_->desktop->log().record(
        {"windows", "setActivationPolicy", {names[static_cast<int>(policy)]}});
    if (!shared_->desktop->isLive()) {
        return;
    }
    shared_->desktop->change([pid = shared_->pid, policy](DesktopWorld &world) {
        if (SimulatedApplication *own = world.application(pid)) {
            // A dock that kept its band after a hide gives it up once the policy flips.
            if (own->policy != policy && world.systemDock) {
                world.systemDock->bandHeld = false;
            }
            own->policy = policy;
        }
    });
}

Subscription
DesktopWindowSystem::onKeyChange(std::function<void(Window &, bool becameKey)> onMain) {
    const std::uint64_t id = ++shared_->nextObserver;
    shared_->keyObservers.emplace_back(id, std::move(onMain));
    // The weak pointer lets a subscription outlive the system; cancelling it then does nothing.
    return Subscription([weak = std::weak_ptr<Shared>(shared_), id] {
        if (const auto shared = weak.lock()) {
            std::erase_if(shared->keyObservers,
                          [id](const auto &observer) { return observer.first == id; });
        }
    });
}

void DesktopWindowSystem::resignKey() {
    // Both are checked because the desktop may have lost its key window without this system having
    // looked since; the loss is then still told.
    if (!shared_->lastKey && !shared_->desktop->world()->input.keyWindow) {
        return;
    }
    shared_->desktop->change([](DesktopWorld &world) { world.input.keyWindow.reset(); });
    shared_->noteKeyChange();
}

bool DesktopWindowSystem::hasModalWindow() const { return shared_->desktop->openModalAlerts() > 0; }

std::vector<std::shared_ptr<Window>> DesktopWindowSystem::orderedWindows() const {
    std::vector<std::shared_ptr<Window>> ordered;
    for (DesktopWindow *window : shared_->stacking()) {
        ordered.push_back(window->shared_from_this());
    }
    return ordered;
}

} // namespace moorlane::platform::sim

namespace moorlane::platform::sim {

// Asks this application's windows front to back and does not consider those of other applications
// that may lie before them. A window whose alpha at the point is 0 is passed over, so a click on a
// clear spot reaches the next window behind it.
std::shared_ptr<Window> DesktopWindowSystem::windowAt(Point screenPoint) const {
    for (DesktopWindow *window : shared_->stacking()) {
        // A window faded out entirely takes no clicks, as on the real window server.
        if (window->ignoresMouseEvents() || !(window->alpha() > 0) ||
            !window->frame().standardized().contains(screenPoint)) {
            continue;
        }
        if (alphaAt(*window, window->convertFromScreen(screenPoint)) > 0) {
            return window->shared_from_this();
        }
    }
    return nullptr;
}

} // namespace moorlane::platform::sim
