/*
 * Lists another application's windows and raises or closes one of them, by one of two routes: the
 * helper, reached through the seams, or Accessibility calls put on one serial queue. The
 * environment picks the route of a listing, while an action follows the window itself, whose
 * nonzero helperID sends it to the helper. A listing asked for with a completion does its blocking
 * part on the window queue and posts the list back to the main loop. Client, clock and loop are
 * captured as bare pointers or references, so they must outlive the queued work.
 */
#include "Moorlane/catalog/AppWindows.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/tiles/AppNewWindowCommand.h"
#include "helperkit/WindowAccess.h"
#include "helperkit/WindowReadBudget.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"

namespace moorlane::AppWindows {

namespace {

using platform::AXElement;

// The limits of a fresh listing for a window action.
constexpr double listSeconds = 0.5;
// Half of listSeconds, so two calls that take their full limit use up a whole listing.
constexpr double perCallSeconds = 0.25;

bool windowListAvailable() {
    return AppEnvironment::current().availability(Capability::windowList).isAvailable();
}

bool helperIsSource() {
    return AppEnvironment::current().source(Capability::windowList) == CapabilitySource::helper;
}

void beep() {
    if (auto *dialogs = platform::Platform::current().dialogs.get()) {
        dialogs->beep();
    }
}

// Runs on the window queue with the installed client; nothing without one.
void onWindowQueue(std::function<void(platform::AXClient &)> work) {
    platform::Platform &live = platform::Platform::current();
    platform::AXClient *ax = live.ax.get();
    if (!ax) {
        return;
    }
    live.queues->serial(windowQueue)->async([ax, work = std::move(work)] { work(*ax); });
}

// The helper's window action, tried once more when it failed.
void helperAction(std::uint32_t helperID, std::string_view action) {
    const auto &perform = helperSeams().perform;
    // An unset seam does nothing. The second result is ignored, so an action is asked for at most
    // twice and its failure is not reported.
    if (perform && !perform(helperID, action)) {
        perform(helperID, action);
    }
}

} // namespace

HelperSeams &helperSeams() {
    static HelperSeams seams;
    return seams;
}

std::vector<AppWindow> readWindows(platform::AXClient &ax, const AXElement &application,
                                   bool includeUntitled, const WindowReadBudget &budget) {
    std::vector<AppWindow> windows;
    // The limit goes in with the read, before blank titles are dropped below, so the result can
    // hold fewer than maxWindows even when the application has more.
    for (const WindowReading &reading : WindowAccess::readWindows(
             application, includeUntitled, budget, maxWindows, WindowAccess::reader(ax))) {
        AppWindow window{.title = AppNewWindowCommand::cleanedTitle(reading.title),
                         .isMinimized = reading.isMinimized,
                         .element = reading.element,
                         .pid = application.pid};
        // Folding white space can leave nothing of a title made of it.
        if (window.title.empty() && !includeUntitled) {
            continue;
        }
        windows.push_back(std::move(window));
    }
    return windows;
}

// Splits the helper read in two: the checks and captures happen now, the waiting happens when the
// returned function is called. No function means another source must be used; a function that
// gives an empty list means the helper is the source but has nothing to offer.
std::optional<std::function<std::vector<AppWindow>()>>
menuWindowsViaHelper(const std::shared_ptr<platform::RunningApplication> &app) {
    if (!app || !helperIsSource()) {
        return std::nullopt;
    }
    if (!AppEnvironment::current().usable(Capability::windowList).isAvailable()) {
        return [] { return std::vector<AppWindow>{}; };
    }
    // Prepared here, on the main thread; sent and awaited by whoever runs the read.
    const std::int32_t pid = app->pid();
    // A copy, so the read does not touch the shared seams from another thread and keeps the
    // function that was set when it was prepared.
    const auto ask = helperSeams().windows;
    return [pid, ask] {
        std::vector<AppWindow> kept;
        const auto reply = ask ? ask(pid, helperWait) : std::nullopt;
        for (const AppWindow &window : reply.value_or(std::vector<AppWindow>{})) {
            // Counts kept windows, not listed ones: of 67 windows with 3 untitled among the first,
            // all 64 titled ones are kept.
            if (kept.size() == maxWindows) {
                break;
            }
            AppWindow shown = window;
            shown.title = AppNewWindowCommand::cleanedTitle(window.title);
            if (!shown.title.empty()) {
                kept.push_back(std::move(shown));
            }
        }
        return kept;
    };
}

void bringToFront(const AppWindow &window,
                  const std::shared_ptr<platform::RunningApplication> &app) {
    if (!app) {
        return;
    }
    // Comes before the choice of route, so a hidden application is shown whichever way the window
    // is then raised.
    if (app->isHidden()) {
        app->unhide();
    }
    if (window.helperID != 0) {
        helperAction(window.helperID, "raise");
        return;
    }
    if (!windowListAvailable() || !window.element) {
        app->activate();
        return;
    }
    app->activate();
    // A window that cannot be raised leaves the application in front at least.
    onWindowQueue([element = *window.element](platform::AXClient &ax) {
        WindowAccess::raise(ax, element, false);
    });
}

void close(const AppWindow &window) {
    if (window.helperID != 0) {
        helperAction(window.helperID, "close");
        return;
    }
    // Unlike bringToFront there is no lesser action to fall back on, so nothing happens.
    if (!windowListAvailable() || !window.element) {
        return;
    }
    onWindowQueue(
        [element = *window.element](platform::AXClient &ax) { WindowAccess::close(ax, element); });
}

void windows(const std::shared_ptr<platform::RunningApplication> &app,
             std::function<void(std::vector<AppWindow>)> completion) {
    platform::Platform &live = platform::Platform::current();
    platform::MainLoop &loop = *live.mainLoop;
    // Every path answers through this, the empty ones included, so the completion is always posted
    // to the main loop and is not called directly from here.
    const auto finish = [&loop, completion](std::vector<AppWindow> list) {
        loop.post([completion, list = std::move(list)] { completion(list); });
    };
    if (!app) {
        finish({});
        return;
    }
    if (helperIsSource()) {
        const auto read = menuWindowsViaHelper(app);
        live.queues->serial(windowQueue)->async([read, finish] {
            // The source is checked a second time inside menuWindowsViaHelper, which may return no
            // function; that case still has to answer, with an empty list.
            finish(read ? (*read)() : std::vector<AppWindow>{});
        });
        return;
    }
    // The client is checked here because onWindowQueue would drop the work without a word, and the
    // completion would then never run.
    if (!windowListAvailable() || !live.ax) {
        finish({});
        return;
    }
    const std::int32_t pid = app->pid();
    const platform::Clock *clock = live.clock.get();
    onWindowQueue([pid, clock, finish](platform::AXClient &ax) {
        const auto uptime = [clock] { return clock->uptime(); };
        // The deadline is set when the work starts, so time spent waiting in the queue does not
        // count against it. Started at an uptime of 100.0, the listing has until 100.5.
        const WindowReadBudget budget(uptime() + listSeconds, perCallSeconds, uptime);
        finish(readWindows(ax, ax.application(pid), true, budget));
    });
}

void showAllWindows(const std::shared_ptr<platform::RunningApplication> &app) {
    platform::Platform &live = platform::Platform::current();
    // A dock host that is present but has no process counts as not running.
    const bool dockRunning = live.systemDock && live.systemDock->processID().has_value();
    if (!app || !windowListAvailable() || !app->bundlePath() || !dockRunning) {
        beep();
        return;
    }
    // Without the macOS Dock's own action, the nearest thing: the application shown in front.
    if (app->isHidden()) {
        app->unhide();
    }
    app->activate();
}

} // namespace moorlane::AppWindows
