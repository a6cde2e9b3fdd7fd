/*
 * Locates one window in the window server's list and remembers its number, so that later reads ask
 * about that window alone. A read first rechecks the remembered number; when that fails, the
 * number is forgotten and the whole list is searched against the display rectangles, unless the
 * last search is too recent. A successful search stores the process and window numbers that the
 * next recheck compares with. The private methods use this state without locking and rely on
 * bounds() holding the mutex.
 */
#include "control/store/SystemDockWindow.h"

#include "core/coexistence/WindowList.h"

#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Clock.h"

#include <limits>
#include <vector>

namespace moorlane {

namespace {

namespace windowKeys = platform::windowKeys;

// Accepts 1 to 4294967295. A missing, zero, negative or larger number gives nothing, so the cast
// at the end cannot wrap.
std::optional<std::uint32_t> windowNumber(const RawValue &entry) {
    const RawValue *number = entry.find(windowKeys::number);
    const auto value = number != nullptr ? number->integer() : std::nullopt;
    if (!value || *value <= 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

// An entry without an owner or a layer does not match, and neither does one whose value cannot be
// read as an integer, since an empty optional never equals a number.
bool isDockWindow(const RawValue &entry, std::int32_t dockPID, std::int64_t dockLayer) {
    const RawValue *owner = entry.find(windowKeys::ownerPID);
    const RawValue *layer = entry.find(windowKeys::layer);
    return owner != nullptr && layer != nullptr && owner->integer() == std::int64_t{dockPID} &&
           layer->integer() == dockLayer;
}

// The comparison is exact: a window one point shorter than its display does not count as
// display-sized.
bool sameRect(const Rect &a, const Rect &b) { return a.origin == b.origin && a.size == b.size; }

} // namespace

// Only a reference is captured, so the platform record must outlive the finder.
SystemDockWindow::SystemDockWindow(platform::Platform &live)
    : platform_([&live]() -> platform::Platform & { return live; }) {}

SystemDockWindow::SystemDockWindow()
    : platform_([]() -> platform::Platform & { return platform::Platform::current(); }) {}

SystemDockWindow &SystemDockWindow::shared() {
    static SystemDockWindow finder;
    return finder;
}

std::int64_t SystemDockWindow::dockLayer(platform::Platform &live) {
    // The level is asked for once and then kept for the life of the finder.
    if (!dockLayer_) {
        dockLayer_ = live.windowServer->dockWindowLevel();
    }
    return *dockLayer_;
}

std::optional<Rect> SystemDockWindow::bounds() {
    platform::Platform &live = platform_();
    const std::lock_guard guard(mutex_);
    if (windowID_) {
        if (auto found = boundsOf(live, *windowID_)) {
            return found;
        }
    }
    windowID_.reset();
    const double now = live.clock->monotonic();
    // With a search at 10.0, a read at 10.4 gives nothing and one at 11.0 searches again. The
    // initial minus infinity lets the first read search at once.
    if (now - lastSearch_ < searchInterval) {
        return std::nullopt;
    }
    lastSearch_ = now;
    return search(live);
}

std::optional<Rect> SystemDockWindow::boundsOf(platform::Platform &live, std::uint32_t window) {
    const auto list =
        live.windowServer->windowList(platform::WindowServer::includingWindow, window);
    if (!list || list->array() == nullptr) {
        return std::nullopt;
    }
    for (const RawValue &entry : *list->array()) {
        // Owner and layer are checked again, so a number that now belongs to some other window is
        // refused.
        if (windowNumber(entry) == window && isDockWindow(entry, dockPID_, dockLayer(live))) {
            return WindowList::bounds(entry);
        }
    }
    return std::nullopt;
}

std::optional<Rect> SystemDockWindow::search(platform::Platform &live) {
    std::optional<std::int32_t> dock;
    for (const auto &application : live.workspace->runningApplications()) {
        if (application->bundleID() == "com.apple.dock") {
            dock = application->pid();
            break;
        }
    }
    if (!dock) {
        return std::nullopt;
    }
    const auto list = live.windowServer->windowList(0);
    if (!list || list->array() == nullptr) {
        return std::nullopt;
    }
    dockPID_ = *dock;
    std::vector<Rect> screenBounds;
    for (const auto &screen : live.screens->screens()) {
        if (auto displayBounds = live.windowServer->displayBounds(screen.displayID)) {
            screenBounds.push_back(*displayBounds);
        }
    }
    std::optional<std::uint32_t> found;
    std::optional<Rect> foundBounds;
    int candidates = 0;
    for (const RawValue &entry : *list->array()) {
        if (!isDockWindow(entry, dockPID_, dockLayer(live))) {
            continue;
        }
        const auto bounds = WindowList::bounds(entry);
        const auto number = windowNumber(entry);
        if (!bounds || !number) {
            continue;
        }
        for (const Rect &screen : screenBounds) {
            if (sameRect(*bounds, screen)) {
                ++candidates;
                found = number;
                foundBounds = bounds;
                // Stops at the first match, so that one window counts once even when two displays
                // report the same rectangle.
                break;
            }
        }
    }
    // The dock keeps exactly one such window; with two, neither can be told to be it.
    if (candidates != 1) {
        return std::nullopt;
    }
    windowID_ = found;
    return foundBounds;
}

} // namespace moorlane
