/*
 * Implements the window behaviour that needs no particular backend: closing, zooming, size bounds,
 * frame saving and key delivery. It is built on the virtual frame, setFrame, orderOut and similar
 * calls that a concrete window supplies. Changes of frame made here go through setFrame, whose
 * implementations are expected to apply constrainedFrame and then call frameDidChange, so the
 * bounds and the autosaved frame follow from there. Keys enter through sendEvent and pass the
 * filter, the key equivalents and the first responder in that order.
 */
#include "platform/windows/Window.h"

#include "platform/desktop/Screens.h"
#include "platform/input/Event.h"
#include "platform/system/UserDefaults.h"
#include "platform/windows/View.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace moorlane::platform {

namespace {

constexpr std::string_view frameKeyPrefix = "windowFrame.";

std::string frameKey(const std::string &name) { return std::string(frameKeyPrefix) + name; }

// A stored frame: four finite numbers and a size above zero; anything else counts as none.
std::optional<Rect> storedFrame(const nlohmann::json &value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    double numbers[4] = {};
    const char *names[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const auto found = value.find(names[i]);
        if (found == value.end() || !found->is_number()) {
            return std::nullopt;
        }
        numbers[i] = found->get<double>();
        if (!std::isfinite(numbers[i])) {
            return std::nullopt;
        }
    }
    if (!(numbers[2] > 0 && numbers[3] > 0)) {
        return std::nullopt;
    }
    return Rect{{numbers[0], numbers[1]}, {numbers[2], numbers[3]}};
}

// A bound as given, with what cannot bound anything (negative, not a number) as none.
double lowerBound(double value) { return value > 0 ? value : 0; }
// Zero, a negative number and NaN all fail the comparison and mean no maximum, so a maximum of 0
// does not shrink the window to nothing.
double upperBound(double value) {
    return value > 0 ? value : std::numeric_limits<double>::infinity();
}

} // namespace

// The enlarged squares do not overlap: close reaches from x 12 to 28 and miniaturize from 32 to
// 48. In a window 400 high they span y 378 to 394.
std::optional<Window::TitleButton> Window::titleButtonAt(Point inWindow) const {
    if (!hasCloseButton()) {
        return std::nullopt;
    }
    for (const TitleButton button :
         {TitleButton::close, TitleButton::miniaturize, TitleButton::zoom}) {
        // A little larger than drawn, as a pointer's aim is.
        if (titleButtonFrame(button, frame().size).insetBy(-2, -2).contains(inWindow)) {
            return button;
        }
    }
    return std::nullopt;
}

void Window::zoom(Rect visibleFrame) {
    // A stored frame doubles as the mark that the window is zoomed. The argument is then ignored,
    // and the mark is cleared so that the next call zooms again.
    if (unzoomed_) {
        const Rect back = *unzoomed_;
        unzoomed_.reset();
        setFrame(back, true);
        return;
    }
    unzoomed_ = frame();
    setFrame(visibleFrame, true);
}

bool Window::performClose() {
    // shouldClose_ is asked only here; calling close() directly closes without the question.
    if (!hasCloseButton() || (shouldClose_ && !shouldClose_())) {
        return false;
    }
    close();
    return true;
}

void Window::close() {
    // Copied: a subscriber may end its own or another subscription.
    std::vector<std::function<void()>> subscribers;
    for (const auto &entry : *willClose_) {
        subscribers.push_back(entry.second);
    }
    for (const auto &subscriber : subscribers) {
        subscriber();
    }
    // Saved after the subscribers have run, so a frame they set is the one stored. The window must
    // still be held at this point.
    saveFrame();
    orderOut();
}

Subscription Window::onWillClose(std::function<void()> willClose) {
    const std::uint64_t id = ++nextWillClose_;
    (*willClose_)[id] = std::move(willClose);
    // Held weakly, because the subscription may end after the window and its map are gone; there
    // is nothing left to erase then.
    std::weak_ptr<std::map<std::uint64_t, std::function<void()>>> weak = willClose_;
    return Subscription([weak, id] {
        if (const auto subscribers = weak.lock()) {
            subscribers->erase(id);
        }
    });
}

void Window::miniaturize() {
    // A window that is already hidden is not marked, so deminiaturize cannot bring up one that was
    // merely ordered out.
    if (!isVisible()) {
        return;
    }
    miniaturized_ = true;
    orderOut();
}

void Window::deminiaturize() {
    if (!isMiniaturized()) {
        return;
    }
    miniaturized_ = false;
    orderFrontRegardless();
}

// Only stores the bound; the present frame is not adjusted until the next setFrame.
void Window::setContentMinSize(Size size) {
    contentMin_ = {lowerBound(size.width), lowerBound(size.height)};
}

void Window::setContentMaxSize(Size size) {
    contentMax_ = {upperBound(size.width), upperBound(size.height)};
}

void Window::setContentSize(Size size) {
    const Rect current = frame();
    // Screen space runs upwards, so the origin has to move for the top edge to stay. A frame from
    // y 100 to 400 given a height of 200 starts at y 200.
    setFrame({{current.minX(), current.maxY() - size.height}, size}, true);
}

Rect Window::constrainedFrame(Rect requested) const {
    const auto held = [](double length, double low, double high) {
        // A maximum below the minimum counts as the minimum.
        return std::max(low, std::min(length, high));
    };
    const double width = held(requested.width(), contentMin_.width, contentMax_.width);
    const double height = held(requested.height(), contentMin_.height, contentMax_.height);
    if (width == requested.size.width && height == requested.size.height) {
        // Untouched, to the last bit.
        return requested;
    }
    // Measured from the top edge of the requested frame, not of the current one. A request from y
    // 100 to 500 with a minimum height of 600 becomes y -100 with height 600, its top still at
    // 500.
    const Rect given = requested.standardized();
    return {{given.minX(), given.maxY() - height}, {width, height}};
}

void Window::frameDidChange() { saveFrame(); }

void Window::saveFrame() {
    if (autosaveName_.empty() || autosaveDefaults_ == nullptr) {
        return;
    }
    const Rect current = frame();
    autosaveDefaults_->set(frameKey(autosaveName_), nlohmann::json{{"x", current.minX()},
                                                                   {"y", current.minY()},
                                                                   {"width", current.width()},
                                                                   {"height", current.height()}});
}

bool Window::setFrameAutosaveName(std::string name, UserDefaults &defaults) {
    autosaveName_ = std::move(name);
    autosaveDefaults_ = autosaveName_.empty() ? nullptr : &defaults;
    if (autosaveDefaults_ == nullptr) {
        return false;
    }
    // Read before any setFrame, since saving is already on and a change of frame would overwrite
    // the stored value. Content bounds should be set before this call: the restored frame is held
    // only within those known by then.
    const std::optional<nlohmann::json> stored = defaults.value(frameKey(autosaveName_));
    const std::optional<Rect> restored = stored ? storedFrame(*stored) : std::nullopt;
    if (!restored) {
        return false;
    }
    setFrame(*restored, true);
    return true;
}

void Window::center(const Screens &screens) {
    const std::vector<ScreenRecord> all = screens.screens();
    if (all.empty()) {
        return;
    }
    const std::optional<std::uint32_t> main = screens.mainScreenID();
    const auto found = std::find_if(all.begin(), all.end(), [&](const ScreenRecord &screen) {
        return main && screen.displayID == *main;
    });
    // The visible frame's origin need not be zero, so its midpoints are used. A 900 by 600 window
    // on a visible frame of {{0, 0}, {1440, 860}} lands at (270, 130).
    const Rect visible = (found != all.end() ? *found : all.front()).visibleFrame;
    const Rect current = frame();
    setFrame({{visible.midX() - current.width() / 2, visible.midY() - current.height() / 2},
              current.size},
             true);
}

bool Window::sendEvent(const Event &event) {
    if (event.type != EventType::keyDown) {
        return false;
    }
    // An attached sheet switches off only the filter; key equivalents and the first responder
    // still get the key.
    if (eventFilter_ && !hasAttachedSheet()) {
        // Held: the filter may replace itself.
        const auto filter = eventFilter_;
        if (filter(event)) {
            return true;
        }
    }
    // A button's key equivalent (the default button's Return) comes before the first responder.
    if (const std::shared_ptr<View> content = contentView();
        content && content->performKeyEquivalent(event)) {
        // The key is used up, yet the result is false, because it reports only whether the filter
        // took the key.
        return false;
    }
    if (View *responder = firstResponder()) {
        // Held: the key may close what shows it.
        const std::shared_ptr<View> held = responder->shared_from_this();
        held->keyDown(event);
    }
    return false;
}

} // namespace moorlane::platform
