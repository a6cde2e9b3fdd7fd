// Other applications' windows through Accessibility, where this process may act itself: their
// list read within a time budget, raising, bringing an application forward, minimising,
// closing, and observing their changes.
//
//     WindowReadBudget budget(uptime() + 1.0, 0.25, uptime);
//     auto windows = WindowAccess::readWindows(ax, ax.application(pid), false, budget, 64,
//                                              WindowAccess::reader(ax));
//     WindowAccess::raise(ax, windows.front().element, true);
//     auto stop = WindowAccess::observeWindows(ax, pid, WindowAccess::windowNotifications,
//                                              [] { refresh(); });
//
// Nothing is kept between calls: every value is read fresh. Reads block for up to their
// time-outs (never call them on the main thread); observers call back on the main loop.
#pragma once

#include "foundation/Geometry.h"
#include "platform/desktop/AXClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class WindowReadBudget;

struct WindowReading {
    // Cleaned for display; empty when the window has none.
    std::string title{};
    bool isMinimized = false;
    // List space; all zero when its position or size could not be read.
    Rect frame{};
    bool isMain = false;
    platform::AXElement element{};
    bool operator==(const WindowReading &) const = default;
};

namespace WindowAccess {

// What a window observer listens to, in this order.
inline const std::vector<std::string> windowNotifications{
    "AXWindowCreated",      "AXUIElementDestroyed",   "AXTitleChanged",
    "AXWindowMiniaturized", "AXWindowDeminiaturized", "AXFocusedWindowChanged"};

// The context handed to the system with every registration of one observer.
struct Signal {
    std::function<void()> fired;
};

// The shape of read(): an element's attribute within a messaging time-out, or nothing.
using AttributeReader = std::function<std::optional<platform::AXValue>(const platform::AXElement &,
                                                                       std::string_view, double)>;

// The attribute after the element's messaging time-out was set to `timeout`; nothing when
// setting it or the read fails.
std::optional<platform::AXValue> read(platform::AXClient &ax, const platform::AXElement &element,
                                      std::string_view attribute, double timeout);
// True when the action was performed within the time-out.
bool perform(platform::AXClient &ax, const platform::AXElement &element, std::string_view action,
             double timeout);
// read() bound to the client.
AttributeReader reader(platform::AXClient &ax);
// The shape of perform(), and perform() bound to the client.
using ActionPerformer = std::function<bool(const platform::AXElement &, std::string_view, double)>;
ActionPerformer performer(platform::AXClient &ax);

// A window title in display form (TextHygiene::display), white space it would drop (tabs, line
// breaks) turned into spaces first, so that the words it separated stay apart.
std::string displayTitle(std::string_view title);

// The application's standard windows and dialogs in the order of "AXWindows", of the first
// `maxWindows` elements only, untitled ones when asked for. Each read's time-out is what is
// left of the budget at most; once it is spent the walk stops and gives what it has.
std::vector<WindowReading> readWindows(const platform::AXElement &application, bool includeUntitled,
                                       const WindowReadBudget &budget, std::size_t maxWindows,
                                       const AttributeReader &read);

// Fire and forget: errors are ignored.
void raise(platform::AXClient &ax, const platform::AXElement &window, bool unminimize);
void makeFrontmost(platform::AXClient &ax, std::int32_t pid);
void setMinimized(platform::AXClient &ax, const platform::AXElement &window, bool minimized);
// Presses the window's close button, when it has one.
void close(platform::AXClient &ax, const platform::AXElement &window);

// A function that ends the observation; nothing when it cannot start (no observer, or the
// window-created notification refused). Releasing the function ends it too.
std::optional<std::function<void()>> observeWindows(platform::AXClient &ax, std::int32_t pid,
                                                    const std::vector<std::string> &notifications,
                                                    std::function<void()> fired);
// The one callback of every window observer: a new window also gets its end and its title
// changes registered, then the signal fires. Does nothing without a context.
void callback(platform::AXClient &ax, const platform::AXObserver &observer,
              const platform::AXElement &element, std::string_view notification, void *context);

} // namespace WindowAccess

namespace WindowFrameWriter {

enum class Outcome { moved, unchanged, doesNotFit };

// Position and size as one rectangle; nothing unless both can be read.
std::optional<Rect> frame(platform::AXClient &ax, const platform::AXElement &window);
// Moves (and where the size differs from `current`'s, resizes) the window, then checks that it
// ended up within `within` (4 points of slack on each side); where it did not, the origin is
// put back and the outcome is doesNotFit.
Outcome write(platform::AXClient &ax, const platform::AXElement &window, const Rect &frame,
              const Rect &current, const Rect &within);

} // namespace WindowFrameWriter

} // namespace moorlane
