/*
 * Turns simulated pointer, button, scroll and key actions into the events that monitors, menus,
 * drags and views receive. An action first updates the shared location, button mask or modifiers,
 * then asks in turn whether a drag session or a tracking menu takes it, and then looks for a
 * window. Window events pass the local monitors before a view hears them; events without a window
 * go to the global monitors. A press records its view, click count and place, and the later moves
 * and release of that button depend on this record. Tracking areas are compared with the previous
 * set after moves and final releases.
 */
#include "platform/sim/Input.h"

#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/input/HotKeys.h"
#include "platform/input/Menus.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWindowSystem.h"
#include "platform/sim/SimulatedDrags.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/View.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace moorlane::platform::sim {

namespace {

// The button's number serves both as its slot in the per-button arrays and as its bit in buttons_:
// left is bit 1, right is bit 2, other is bit 4.
std::size_t index(Input::Button button) { return static_cast<std::size_t>(button); }

EventType downType(Input::Button button) {
    switch (button) {
    case Input::Button::left:
        return EventType::leftDown;
    case Input::Button::right:
        return EventType::rightDown;
    case Input::Button::other:
        break;
    }
    return EventType::otherDown;
}

EventType upType(Input::Button button) {
    switch (button) {
    case Input::Button::left:
        return EventType::leftUp;
    case Input::Button::right:
        return EventType::rightUp;
    case Input::Button::other:
        break;
    }
    return EventType::otherUp;
}

// Compares ownership, not addresses, so an entry whose view has died still matches itself and
// cannot match a new view made at the same address. The id alone is not enough, because the view
// is part of an area's identity here.
bool sameArea(const std::weak_ptr<View> &a, TrackingArea::Id idA, const std::weak_ptr<View> &b,
              TrackingArea::Id idB) {
    return idA == idB && !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

// The window system and the monitors are required: a missing or different implementation gives a
// null cast and throws. Menus and drags are optional and stay null, so each use of them needs a
// check first.
Input::Input(Platform &platform, Desktop &desktop)
    : platform_(platform), desktop_(desktop), windows_([&]() -> DesktopWindowSystem & {
          auto *windows = dynamic_cast<DesktopWindowSystem *>(platform.windows.get());
          if (windows == nullptr) {
              throw std::logic_error("sim::Input needs the simulated window system");
          }
          return *windows;
      }()),
      monitors_([&]() -> SimulatedEventMonitors & {
          auto *monitors = dynamic_cast<SimulatedEventMonitors *>(platform.monitors.get());
          if (monitors == nullptr) {
              throw std::logic_error("sim::Input needs the simulated event monitors");
          }
          return *monitors;
      }()),
      menus_(dynamic_cast<SimulatedMenuHost *>(platform.menus.get())),
      drags_(dynamic_cast<SimulatedDrags *>(platform.drags.get())) {
    const auto world = desktop_.world();
    // The desktop keeps the pointer in global display space while location_ is in list space. A
    // rectangle of no size carries the point through the flip.
    location_ = toListSpace(Rect{world->input.pointer, {0, 0}}, world->firstScreenHeight()).origin;
    // Buttons already down in the world count as held from the start, though no view is recorded
    // as having taken their press.
    buttons_ = world->input.pressedButtons;
}

Input::~Input() = default;

// With no window the window location equals the screen location, and with no clock the time is 0.
// The event holds a bare window pointer, so the caller must keep the shared pointer for as long as
// the event is in use.
Event Input::makeEvent(EventType type, const std::shared_ptr<Window> &window) const {
    Event event;
    event.type = type;
    event.screenLocation = location_;
    event.window = window.get();
    event.locationInWindow = window ? window->convertFromScreen(location_) : location_;
    event.modifiers = modifiers_;
    event.timestamp = platform_.clock ? platform_.clock->uptime() : 0;
    return event;
}

// Lets the pointer taps see a move and change where it lands, so the caller must use the returned
// point, not the one it asked for.
Point Input::tapped(Point screenPoint) const {
    if (monitors_.pointerTapCount() == 0) {
        return screenPoint;
    }
    using Kind = PointerTapEvent::Kind;
    // One kind is chosen even with several buttons down, left before right before other: a mask of
    // 6 (right and other) gives rightDragged.
    const Kind kind = (buttons_ & 1u) != 0   ? Kind::leftDragged
                      : (buttons_ & 2u) != 0 ? Kind::rightDragged
                      : (buttons_ & 4u) != 0 ? Kind::otherDragged
                                             : Kind::moved;
    // The taps see the global display space; the flip is its own inverse.
    const double height = desktop_.world()->firstScreenHeight();
    const auto flip = [height](Point point) {
        return toListSpace(Rect{point, {0, 0}}, height).origin;
    };
    return flip(monitors_.deliverToTaps(kind, flip(screenPoint)));
}

// Publishes the pointer and buttons to the desktop, flipped back to global space. Call it after
// changing location_ or buttons_ and before running handlers, or code that reads the desktop sees
// the old state.
void Input::updatePointer() {
    const double height = desktop_.world()->firstScreenHeight();
    desktop_.movePointer(toListSpace(Rect{location_, {0, 0}}, height).origin, buttons_);
}

// The view is a bare pointer and the monitors run before it is used, so the caller must hold it
// alive through the call. A null view means that only the monitors hear the event.
void Input::dispatchPointer(Event event, const std::shared_ptr<Window> &window, View *view) {
    if (!window) {
        monitors_.deliverGlobal(event);
        return;
    }
    // A local monitor may swallow the event or hand back a changed one; from here on only the
    // returned event counts, including its type.
    const std::optional<Event> passed = monitors_.deliverLocal(std::move(event));
    if (!passed || view == nullptr) {
        return;
    }
    switch (passed->type) {
    case EventType::leftDown:
        view->mouseDown(*passed);
        break;
    case EventType::rightDown:
        view->rightMouseDown(*passed);
        break;
    case EventType::otherDown:
        view->otherMouseDown(*passed);
        break;
    case EventType::scroll:
        view->scrollWheel(*passed);
        break;
    case EventType::leftDragged:
        view->mouseDragged(*passed);
        break;
    case EventType::leftUp:
        view->mouseUp(*passed);
        break;
    // Other types end at the monitors. A mouseMoved is among them, since views hear of moves
    // through their tracking areas in track().
    default:
        break;
    }
}

// True also proves that drags_ is not null, so callers use the pointer directly after this check.
bool Input::dragSession() const { return drags_ != nullptr && drags_->active(); }

// Sets the modifiers for the events that follow without sending an event itself. A running drag
// session is told at once, at the unchanged place, so it can react to the new keys.
void Input::hold(ModifierFlags modifiers) {
    modifiers_ = modifiers;
    if (dragSession()) {
        drags_->movePointer(location_, modifiers_);
    }
}

// As with dragSession(), true proves that menus_ is not null.
bool Input::menuTracks() const { return menus_ != nullptr && menus_->isTracking(); }

// Empty when the platform has no screens.
std::vector<Rect> Input::displayFrames() const {
    std::vector<Rect> frames;
    if (platform_.screens) {
        for (const ScreenRecord &screen : platform_.screens->screens()) {
            frames.push_back(screen.frame);
        }
    }
    return frames;
}

// Routes a move to the tracking menu, the drag session, the view that took the left press or the
// window under the pointer, in that order, except that a drag session goes ahead of a menu.
void Input::moveTo(Point screenPoint) {
    // Kept before the taps run, so the comparison below is with the place the pointer really
    // reached: a tap that holds the pointer still makes this no move.
    const Point was = location_;
    location_ = tapped(screenPoint);
    updatePointer();
    if (menuTracks() && !dragSession()) {
        // A tracking menu has the pointer: views hear nothing of it meanwhile. A pointer placed
        // again where it rests (as before each press and release) is no move: a menu that opened
        // under it highlights no row until the hand moves.
        if (platform_.fonts && location_ != was) {
            menus_->pointerMoved(location_, *platform_.fonts, displayFrames());
        }
        return;
    }
    const std::shared_ptr<Window> hit = windows_.windowAt(location_);
    const bool dragging = (buttons_ & 1u) != 0;
    if (dragging && dragSession()) {
        drags_->movePointer(location_, modifiers_);
    } else if (dragging) {
        // The drag goes to the view that took the press, wherever the pointer is now.
        const auto view = pressed_[0].lock();
        Window *owner = view ? view->window() : nullptr;
        std::shared_ptr<Window> target;
        // The view knows its window only as a bare pointer. The search gives a shared pointer to
        // hold during the dispatch and drops a window that is no longer listed.
        for (const auto &window : windows_.orderedWindows()) {
            if (window.get() == owner) {
                target = window;
            }
        }
        if (view && target) {
            dispatchPointer(makeEvent(EventType::leftDragged, target), target, view.get());
        } else {
            // The pressed view is gone or its window is no longer listed, so the drag is reported
            // for the window under the pointer, to the monitors alone.
            dispatchPointer(makeEvent(EventType::leftDragged, hit), hit, nullptr);
        }
        // The view began a drag session: it takes the press from here on, first over the
        // pointer's place now.
        if (dragSession()) {
            // Without this, a session cancelled while the button is still down would let later
            // drags and the release reach the view that began it.
            pressed_[0].reset();
            drags_->movePointer(location_, modifiers_);
        }
    } else {
        dispatchPointer(makeEvent(EventType::mouseMoved, hit), hit, nullptr);
    }
    track(hit, true);
}

// Gathers the tracking areas under the pointer, a view before its subviews. Areas that overlap are
// all gathered, because nothing here hides one behind another.
void Input::collectInside(View &view, Window &window, bool dragging,
                          std::vector<Inside> &into) const {
    // A hidden view takes its whole subtree with it, so areas below it that held the pointer drop
    // out and count as left.
    if (view.hidden) {
        return;
    }
    if (!view.trackingAreas().empty()) {
        const Point inWindow = window.convertFromScreen(location_);
        const Point local = view.convertFromView(inWindow, nullptr);
        const bool active = windows_.appIsActive();
        for (const TrackingArea &area : view.trackingAreas()) {
            // While the application is inactive such an area is left out as if the pointer were
            // elsewhere, so outside a drag the next track() treats it as exited.
            if (!active && (area.options & TrackingArea::activeAlways) == 0) {
                continue;
            }
            // Silent during a drag: kept as it was, for the first move after it.
            if (dragging && (area.options & TrackingArea::enabledDuringMouseDrag) == 0) {
                continue;
            }
            // An inVisibleRect area follows the view's visible part and its own rectangle is
            // ignored.
            const Rect rect = (area.options & TrackingArea::inVisibleRect) != 0
                                  ? view.visibleRect()
                                  : area.rect.standardized();
            if (rect.contains(local)) {
                into.push_back({view.weak_from_this(), area.id, area.options});
            }
        }
    }
    for (const auto &subview : view.subviews()) {
        collectInside(*subview, window, dragging, into);
    }
}

// Compares the areas under the pointer now with those of the last call. If A and B held it before
// and B and C do now, A is exited, C is entered and B is moved. A null hit leaves the new set
// empty, so outside a drag all former areas are exited.
void Input::track(const std::shared_ptr<Window> &hit, bool moving) {
    // A drag here means that any button is down, whereas moveTo() sends drag events for the left
    // button alone.
    const bool dragging = buttons_ != 0;
    std::vector<Inside> now;
    if (hit) {
        if (const auto content = hit->contentView()) {
            collectInside(*content, *hit, dragging, now);
        }
    }
    // An area silent during a drag keeps its state until the drag ends.
    if (dragging) {
        // Carried over from the old set, such an area appears in both lists and so neither exits
        // nor enters. Entries whose view has died are dropped.
        for (const Inside &was : inside_) {
            if ((was.options & TrackingArea::enabledDuringMouseDrag) == 0 && !was.view.expired()) {
                now.push_back(was);
            }
        }
    }
    const auto contains = [](const std::vector<Inside> &list, const Inside &entry) {
        return std::any_of(list.begin(), list.end(), [&](const Inside &other) {
            return sameArea(other.view, other.area, entry.view, entry.area);
        });
    };
    std::vector<Inside> exited;
    std::vector<Inside> entered;
    std::vector<Inside> moved;
    for (const Inside &was : inside_) {
        if (!contains(now, was)) {
            exited.push_back(was);
        }
    }
    for (const Inside &is : now) {
        (contains(inside_, is) ? moved : entered).push_back(is);
    }
    // Stored before any handler runs. A handler that sends input itself then compares with the new
    // set and does not repeat these exits and entries, and the loops below walk local lists that
    // it cannot change.
    inside_ = now;

    const auto deliver = [this](const Inside &entry, EventType type) {
        // An earlier handler in the same round may have destroyed this view. The lock skips a dead
        // one and keeps a live one through its own handler.
        const auto view = entry.view.lock();
        if (!view) {
            return;
        }
        // Only an area the view still has, in the window that shows it now.
        const auto &areas = view->trackingAreas();
        if (std::none_of(areas.begin(), areas.end(),
                         [&](const TrackingArea &area) { return area.id == entry.area; })) {
            return;
        }
        Window *window = view->window();
        Event event;
        event.type = type;
        event.screenLocation = location_;
        event.window = window;
        event.locationInWindow = window ? window->convertFromScreen(location_) : location_;
        event.modifiers = modifiers_;
        event.timestamp = platform_.clock ? platform_.clock->uptime() : 0;
        event.trackingArea = entry.area;
        if (type == EventType::mouseEntered) {
            view->mouseEntered(event);
        } else if (type == EventType::mouseExited) {
            view->mouseExited(event);
        } else {
            view->mouseMoved(event);
        }
    };
    // Exits go out before entries, so a view hears that the pointer left the old area before
    // another hears that it arrived.
    for (const Inside &entry : exited) {
        if ((entry.options & TrackingArea::enteredAndExited) != 0) {
            deliver(entry, EventType::mouseExited);
        }
    }
    for (const Inside &entry : entered) {
        if ((entry.options & TrackingArea::enteredAndExited) != 0) {
            deliver(entry, EventType::mouseEntered);
        }
    }
    for (const Inside &entry : moved) {
        // After a release the pointer has not moved, so up() passes false and areas that stay
        // under it get no mouseMoved.
        if (moving && (entry.options & TrackingArea::moved) != 0) {
            deliver(entry, EventType::mouseMoved);
        }
    }
}

// Offers the press to an open menu, then the status items, then the window's title buttons, and
// last to the content. The first taker ends the call, and pressed_ is then still empty, so the
// release finds no view.
void Input::down(Button button) {
    const std::size_t at = index(button);
    buttons_ |= 1u << at;
    updatePointer();
    Event event = makeEvent(downType(button), nullptr);
    event.buttonNumber = static_cast<int>(at);
    // Counted before the press is routed, so one that a menu or a status item takes still counts
    // toward a double click.
    event.clickCount = countPress(button, event.timestamp);
    // Kept for the release, which reports the same count as its press.
    heldCount_[at] = event.clickCount;
    // Cleared up front so that no early return below leaves the view of an older press to receive
    // this one's release.
    pressed_[at].reset();
    pressedAt_[at] = location_;
    // Read before the press can open a menu. True together with a menu tracking at the release
    // tells up() that the menu opened in between.
    pressedPastMenus_[at] = !menuTracks();
    pressedOnMenuBar_[at] = false;
    if (menuTracks()) {
        // Outside every open menu the press closes it, and goes no further.
        if (platform_.fonts) {
            menus_->pointerPressed(location_, *platform_.fonts, displayFrames());
        }
        return;
    }
    // The menu bar lies above every window: a press on a status item's button clicks it, which
    // opens its menu below it (tracking until the menu closes) or runs its action.
    if (menus_ != nullptr) {
        for (const auto &item : menus_->statusItems()) {
            if (item && item->buttonFrame().standardized().contains(location_)) {
                // A copy: the click may remove the item.
                const std::shared_ptr<StatusItem> clicked = item;
                // Marked before the click runs, so a release sent from inside its action already
                // finds the mark and goes to no window. The loop must not go on after the click,
                // since the list of items may have changed.
                pressedOnMenuBar_[at] = true;
                clicked->performClick();
                return;
            }
        }
    }
    const std::shared_ptr<Window> hit = windows_.windowAt(location_);
    if (!hit) {
        // A press outside every window takes the key state away before the global monitors hear of
        // it.
        windows_.resignKey();
        dispatchPointer(event, nullptr, nullptr);
        return;
    }
    // The title bar's buttons are the window server's: they act on their window, whose
    // content hears nothing of the press.
    if (const auto titled = hit->titleButtonAt(hit->convertFromScreen(location_));
        titled && button == Button::left) {
        // The local shared pointer keeps the window alive while its own button closes it.
        if (hit->activatesApplication()) {
            windows_.activateApp();
        }
        hit->makeKey();
        switch (*titled) {
        case Window::TitleButton::close:
            hit->performClose();
            break;
        case Window::TitleButton::miniaturize:
            hit->miniaturize();
            break;
        case Window::TitleButton::zoom:
            if (platform_.screens) {
                for (const ScreenRecord &screen : platform_.screens->screens()) {
                    if (screen.frame.contains(location_)) {
                        hit->zoom(screen.visibleFrame);
                    }
                }
            }
            break;
        }
        return;
    }
    event.window = hit.get();
    event.locationInWindow = hit->convertFromScreen(location_);
    const std::shared_ptr<View> content = hit->contentView();
    // Held: a monitor or the window's key change may take the view out of its tree.
    std::shared_ptr<View> held;
    if (View *found = content ? content->hitTest(event.locationInWindow) : nullptr) {
        held = found->shared_from_this();
    }
    View *view = held.get();
    // The first click on an inactive application's window only brings the window forward,
    // unless the view under it takes the first mouse.
    const bool acts = windows_.appIsActive() || (view != nullptr && view->acceptsFirstMouse(event));
    if (hit->activatesApplication()) {
        windows_.activateApp();
    }
    hit->makeKey();
    if (!acts) {
        // The monitors still hear this click, but their answer is not used and pressed_ stays
        // empty, so no view gets the press, its drags or its release.
        monitors_.deliverLocal(event);
        return;
    }
    // The window is asked again because makeKey() need not have made it key. The responder changes
    // before the dispatch, so mouseDown() already runs with the new one.
    if (view != nullptr && view->acceptsFirstResponder() && hit->isKey()) {
        hit->makeFirstResponder(view);
    }
    if (view != nullptr) {
        // Recorded before the dispatch, so input sent from within mouseDown() finds the view. It
        // also means that a press swallowed by a monitor still sends its drags and release to this
        // view.
        pressed_[at] = view->weak_from_this();
    }
    dispatchPointer(event, hit, view);
}

// Ends a press: as a drop if a drag session runs, else through the menu, else to the view that
// took the press, wherever the pointer is now.
void Input::up(Button button) {
    const std::size_t at = index(button);
    // Cleared first, so that the desktop, the drop and the final track() see the button as up.
    buttons_ &= ~(1u << at);
    updatePointer();
    if (button == Button::left && dragSession()) {
        // The drop: the session ends, and the release reaches no view.
        pressed_[at].reset();
        drags_->release(location_);
        // While another button is down the drag goes on for tracking areas, so they wait for the
        // last release.
        if (buttons_ == 0) {
            track(windows_.windowAt(location_), false);
        }
        return;
    }
    Event event = makeEvent(upType(button), nullptr);
    event.buttonNumber = static_cast<int>(at);
    event.clickCount = heldCount_[at];
    // Empties the slot and holds the view in one step: it cannot die during its mouseUp(), and a
    // second release without a press finds nothing.
    const std::shared_ptr<View> view = std::exchange(pressed_[at], {}).lock();
    const bool onMenuBar = std::exchange(pressedOnMenuBar_[at], false);
    // Handles a release under an open menu. If doubleClickDistance_ were 4, a press at x 100 let
    // go at 104 would have stayed and one let go at 105 would not; both axes must pass.
    if (menuTracks()) {
        // The press opened the menu: let go where it was pressed, the menu stays open for the
        // choice that follows.
        const bool stayed = std::abs(location_.x - pressedAt_[at].x) <= doubleClickDistance_ &&
                            std::abs(location_.y - pressedAt_[at].y) <= doubleClickDistance_;
        // The exchange stands first so that the mark is used up even when the pointer moved. A
        // press on the open menu sets it to false, so its release goes on to choose a row.
        if (std::exchange(pressedPastMenus_[at], false) && stayed) {
            return;
        }
        if (platform_.fonts) {
            menus_->pointerReleased(location_, *platform_.fonts, displayFrames());
        }
        return;
    }
    // The status item took the press and no menu tracks any more, so the release belongs to no
    // window.
    if (onMenuBar) {
        return;
    }
    std::shared_ptr<Window> target;
    if (view) {
        for (const auto &window : windows_.orderedWindows()) {
            if (window.get() == view->window()) {
                target = window;
            }
        }
    }
    if (!target) {
        // The view is gone, or its window is no longer listed. The window under the pointer then
        // stands in for the monitors, and the check below keeps the release from a view of another
        // window.
        target = windows_.windowAt(location_);
    }
    event.window = target.get();
    event.locationInWindow = target ? target->convertFromScreen(location_) : location_;
    dispatchPointer(event, target,
                    target && view && view->window() == target.get() ? view.get() : nullptr);
    if (buttons_ == 0) {
        // Areas silent during the drag catch up now.
        track(windows_.windowAt(location_), false);
    }
}

// Each press is measured from the one before, not from the first. If the interval were 0.5,
// presses at 10.0, 10.4 and 10.8 in one place would count 1, 2 and 3; another button, a longer
// wait or a larger move starts again at 1.
int Input::countPress(Button button, double now) {
    int count = 1;
    if (forcedCount_) {
        count = *forcedCount_;
    } else if (lastPress_ && lastPress_->button == button &&
               now - lastPress_->time <= doubleClickInterval_ &&
               std::abs(location_.x - lastPress_->location.x) <= doubleClickDistance_ &&
               std::abs(location_.y - lastPress_->location.y) <= doubleClickDistance_) {
        count = lastPress_->count + 1;
    }
    // A forced count is stored too, so a plain press soon after click(2) in the same place counts
    // 3.
    lastPress_ = LastPress{button, now, location_, count};
    return count;
}

// Sends a single press and release that carry the count, not that many pairs. A count of 0 or less
// becomes 1.
void Input::click(int count, Button button) {
    forcedCount_ = std::max(1, count);
    down(button);
    // Reset before the release, which takes its count from heldCount_; left set, it would fix the
    // count of later presses.
    forcedCount_.reset();
    up(button);
}

void Input::scroll(double dx, double dy, ScrollPhase phase, ScrollPhase momentumPhase,
                   bool precise) {
    if (menus_ != nullptr && menus_->isTracking()) {
        return;
    }
    const std::shared_ptr<Window> hit = windows_.windowAt(location_);
    Event event = makeEvent(EventType::scroll, hit);
    event.scrollDX = dx;
    event.scrollDY = dy;
    event.precise = precise;
    event.phase = phase;
    event.momentumPhase = momentumPhase;
    // Holds the view found by the hit test, because a monitor may take it out of its tree before
    // scrollWheel() is called.
    std::shared_ptr<View> held;
    if (hit) {
        if (const std::shared_ptr<View> content = hit->contentView()) {
            if (View *found = content->hitTest(event.locationInWindow)) {
                held = found->shared_from_this();
            }
        }
    }
    dispatchPointer(std::move(event), hit, held.get());
}

// Sends a key to the drag session, the tracking menu, a window command or the key window, in that
// order. The modifiers given here stay in force for later events until key() or hold() changes
// them.
void Input::key(std::uint16_t code, ModifierFlags modifiers, std::string characters, bool repeat) {
    if (dragSession()) {
        modifiers_ = modifiers;
        // Escape with the button still down ends the drag without a drop; other keys only
        // change the modifiers the session sees.
        if (code == KeyCode::escape && (buttons_ & 1u) != 0) {
            drags_->cancel();
        } else {
            drags_->movePointer(location_, modifiers_);
        }
        return;
    }
    modifiers_ = modifiers;
    if (menuTracks()) {
        // A tracking menu takes the keys: the arrows, Return and Escape.
        if (!KeyCode::isModifierKey(code)) {
            menus_->key(code);
        }
        return;
    }
    const std::shared_ptr<Window> keyWindow = windows_.keyWindow();
    // Comes before the monitors, so they do not hear a key that closes or minimizes the window.
    if (keyWindow && performsWindowCommand(*keyWindow, code, modifiers, characters)) {
        return;
    }
    Event event = makeEvent(
        KeyCode::isModifierKey(code) ? EventType::flagsChanged : EventType::keyDown, keyWindow);
    event.keyCode = code;
    event.isRepeat = repeat && !KeyCode::isModifierKey(code);
    // Copied before the next line moves the string out; in the other order this field could end up
    // empty.
    event.charactersIgnoringModifiers = characters;
    event.characters = std::move(characters);
    if (!keyWindow) {
        monitors_.deliverGlobal(event);
        return;
    }
    const std::optional<Event> passed = monitors_.deliverLocal(std::move(event));
    // A change of modifiers stops at the monitors, and so does an event that a monitor turned into
    // another type.
    if (!passed || passed->type != EventType::keyDown) {
        return;
    }
    // The window's event filter, then its first responder.
    keyWindow->sendEvent(*passed);
}

// Returns true when the key belongs to a window command, and key() then sends no event. Without
// menus, or for a modifier key alone, it returns false and the key goes its usual way.
bool Input::performsWindowCommand(Window &window, std::uint16_t code, ModifierFlags modifiers,
                                  const std::string &characters) {
    if (menus_ == nullptr || KeyCode::isModifierKey(code)) {
        return false;
    }
    std::uint32_t held = 0;
    held |= modifiers.contains(Modifier::command) ? HotKeyModifiers::command : 0;
    held |= modifiers.contains(Modifier::shift) ? HotKeyModifiers::shift : 0;
    held |= modifiers.contains(Modifier::option) ? HotKeyModifiers::option : 0;
    held |= modifiers.contains(Modifier::control) ? HotKeyModifiers::control : 0;
    // Lowercase, so that Command with "W" or "w" finds the item whose key is "w". Shift counts
    // through the mask, which must match exactly: Command and Shift together do not match an item
    // that asks for Command alone.
    std::string typed = characters;
    std::transform(typed.begin(), typed.end(), typed.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (typed.empty() || (held & HotKeyModifiers::command) == 0) {
        return false;
    }
    // The main menu's window commands (Close, Minimize) by their key equivalents: the menu bar
    // hands them to the key window, whose views never hear the key.
    std::function<const MenuItem *(const Menu &)> find = [&](const Menu &menu) -> const MenuItem * {
        for (const auto &item : menu.items) {
            if (!item) {
                continue;
            }
            if (item->submenu) {
                if (const MenuItem *found = find(*item->submenu)) {
                    return found;
                }
            } else if (item->enabled && !item->handler && item->keyEquivalent == typed &&
                       item->keyModifiers == held &&
                       (item->action == "performClose:" || item->action == "performMiniaturize:")) {
                return item.get();
            }
        }
        return nullptr;
    };
    // Held to the end of the call, since the command found is a bare pointer into this menu tree.
    const std::shared_ptr<Menu> main = menus_->mainMenu();
    const MenuItem *command = main ? find(*main) : nullptr;
    if (command == nullptr) {
        return false;
    }
    if (command->action == "performClose:") {
        window.performClose();
    } else if (window.hasCloseButton()) {
        window.miniaturize();
    }
    return true;
}

// Starts a drag that no view here began. After it, moveTo() moves the session, up() with the left
// button drops it and Escape in key() cancels it.
void Input::dragFromOutside(std::vector<PasteboardItem> items, std::int32_t pid, unsigned mask) {
    if (drags_ == nullptr) {
        throw std::logic_error("sim::Input needs the simulated drags to drag from outside");
    }
    // The left button must count as held, because moveTo() and the Escape check in key() look at
    // this bit. The slot is emptied so that no view from an earlier press hears this drag.
    buttons_ |= 1u;
    pressed_[0].reset();
    updatePointer();
    drags_->startFromOutside(std::move(items), pid, mask, location_, modifiers_);
}

} // namespace moorlane::platform::sim
