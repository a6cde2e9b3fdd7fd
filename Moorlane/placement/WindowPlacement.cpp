/*
 * Moves an application's windows onto a chosen display, un-minimises one, and brings a displaced
 * full-screen window back into view. There are two parallel routes: direct calls on accessibility
 * elements, and requests to the helper that name windows by pid and number. Both share one
 * process-wide access flag with a generation; asynchronous work remembers the generation it began
 * under and stops once that is no longer current. Placement of new windows runs on repeating
 * timers kept in one map, while waits repeat on a serial queue for the direct route and from reply
 * to reply for the helper. Until setRuntimeAccess(true) is called, window lists come back empty.
 * place() fits all of this into a WindowPlacer, where elements travel as text references.
 */
#include "Moorlane/placement/WindowPlacement.h"

#include "Moorlane/placement/AXAttributes.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/Displays.h"
#include "helperkit/WindowAccess.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/Timer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

namespace moorlane::WindowPlacement {

namespace {

using platform::AXClient;
using platform::AXValue;

// Guarded by a lock, unlike Timers, because waitStep reads it from the wait queue while
// setRuntimeAccess writes it.
struct Runtime {
    std::mutex lock;
    bool allowed = false;
    // Counts changes of allowed, not calls. Off, on, off, on gives 0, 1, 2, 3: work begun at 1 is
    // stale at 3 although access is allowed again.
    std::uint64_t generation = 0;
};

Runtime &runtime() {
    static Runtime shared;
    return shared;
}

// Main thread only.
struct Timers {
    // Ids only rise and are not reused, so stopping an old placement cannot remove a newer one's
    // timer.
    std::uint64_t nextID = 1;
    // Holds direct and helper placements alike. Erasing an entry is how a placement is stopped; no
    // separate cancel is called.
    std::map<std::uint64_t, platform::Timer> running;
};

Timers &timers() {
    static Timers shared;
    return shared;
}

// Reads both values under one lock so that they belong together. Two separate reads could pair an
// old flag with a new generation.
std::pair<bool, std::uint64_t> access() {
    Runtime &state = runtime();
    const std::lock_guard<std::mutex> held(state.lock);
    return {state.allowed, state.generation};
}

// The answer can be out of date as soon as the lock is released, so long work has to ask again
// after each slow step, as waitStep does.
bool stillCurrent(std::uint64_t generation) {
    const auto [allowed, now] = access();
    return allowed && now == generation;
}

bool placementAvailable() {
    return AppEnvironment::current().availability(Capability::windowPlacement).isAvailable();
}

platform::Platform &live() { return platform::Platform::current(); }

using placement::attribute;
using placement::attributeAs;

// Nothing when the application's window list cannot be read.
std::optional<std::vector<AXElement>> countedWindows(AXClient &ax, std::int32_t pid) {
    const AXElement application = ax.application(pid);
    // The limit is set before the first read of an element, and again for each window below, so
    // that an application that hangs holds up each read only briefly.
    ax.setMessagingTimeout(application, messagingTimeout);
    auto listed = attributeAs<std::vector<AXElement>>(ax, application, "AXWindows");
    // Nothing is kept apart from an empty list: windowSnapshot reports it as unknown, and tick
    // tries again at its next turn instead of believing that there are no windows.
    if (!listed) {
        return std::nullopt;
    }
    std::vector<AXElement> counted;
    for (const AXElement &window : *listed) {
        ax.setMessagingTimeout(window, messagingTimeout);
        const auto role = attributeAs<std::string>(ax, window, "AXRole");
        // A window whose role or subrole cannot be read is left out; it does not make the whole
        // list fail.
        if (!role || *role != "AXWindow") {
            continue;
        }
        const auto subrole = attributeAs<std::string>(ax, window, "AXSubrole");
        // Only standard windows and dialogs count. A floating panel, for example, has the role
        // AXWindow but another subrole and is therefore not moved, waited for or restored.
        if (subrole && (*subrole == "AXStandardWindow" || *subrole == "AXDialog")) {
            counted.push_back(window);
        }
    }
    return counted;
}

std::optional<std::vector<AXElement>> countedIfAllowed(std::int32_t pid) {
    AXClient *ax = live().ax.get();
    // Without access the answer is an empty list, not nothing. A caller for whom "no windows" and
    // "not asked" differ must test access first, as tick does.
    if (ax == nullptr || !runtimeAllowed()) {
        return std::vector<AXElement>{};
    }
    return countedWindows(*ax, pid);
}

// Unreadable counts as not minimised.
bool isMinimized(AXClient &ax, const AXElement &window) {
    return attributeAs<bool>(ax, window, "AXMinimized").value_or(false);
}

bool contains(const std::vector<AXElement> &list, const AXElement &window) {
    return std::find(list.begin(), list.end(), window) != list.end();
}

// Every screen is converted with the height of the first one, whichever screen is meant. With
// screens 900 and 1440 high, both use 900; the fallback's own height serves only when no screen is
// listed.
double firstScreenHeight(const platform::ScreenRecord &fallback) {
    const auto screens = live().screens->screens();
    return screens.empty() ? fallback.frame.height() : screens.front().frame.height();
}

std::optional<Rect> displayBounds(const DisplayInfo &display) {
    return live().windowServer->displayBounds(display.displayID);
}

// Halves go away from zero: 10.5 becomes 11 and -10.5 becomes -11. Negative coordinates do occur,
// on displays left of or above the first one.
double roundedAway(double value) { return std::round(value); }

// Where the frame lies in the free room of its source, from 0 (at the start) to 1 (at the end). A
// frame at 150 and 400 wide in a source from 0 to 1000 gives 150 / 600 = 0.25. The clamp covers
// frames that stick out of the source.
double share(double frameMin, double frameSize, double sourceMin, double sourceSize) {
    // With one point of free room or less, or a frame larger than its source, the quotient would
    // be meaningless or divide by zero, so the frame counts as centred.
    if (sourceSize - frameSize > 1) {
        return std::clamp((frameMin - sourceMin) / (sourceSize - frameSize), 0.0, 1.0);
    }
    return 0.5;
}

// What one placement's timer carries from tick to tick.
struct Placement {
    Application application;
    // Windows that were there beforehand; the placement leaves them where they are.
    std::vector<AXElement> existing;
    // While true, existing is not usable and no window may be moved, since old windows could not
    // be told from new ones.
    bool existingUnknown = false;
    // Windows already tried once, whatever came of it.
    std::vector<AXElement> handled;
    DisplayInfo display;
    double start = 0;
    // Empty until a move succeeds. From then on the placement ends afterLastMove after its latest
    // success, even if placementSeconds has not run out.
    std::optional<double> lastPlaced;
    std::uint64_t generation = 0;
};

void stopPlacement(std::uint64_t id) { timers().running.erase(id); }

// One turn of a direct placement: it stops itself when its time or its application is gone,
// otherwise reads the window list and moves each window that is neither existing nor handled.
void tick(std::uint64_t id, Placement &placement) {
    const double now = live().clock->monotonic();
    if (!stillCurrent(placement.generation) || now - placement.start > placementSeconds ||
        !placement.application || placement.application->isTerminated() ||
        (placement.lastPlaced && now - *placement.lastPlaced > afterLastMove)) {
        // The timer's closure owns the placement, so nothing may use the reference after the timer
        // is erased; hence the immediate return.
        stopPlacement(id);
        return;
    }
    std::optional<std::vector<AXElement>> windows;
    // Tested here although countedIfAllowed tests access too: its empty list would otherwise be
    // taken below for the real list before the launch, and old windows would later pass for new.
    if (runtimeAllowed() && placementAvailable()) {
        windows = countedIfAllowed(placement.application->pid());
    }
    if (placement.existingUnknown) {
        // The list before the launch could not be read: the first one read now stands for it.
        if (windows) {
            placement.existing = std::move(*windows);
            placement.existingUnknown = false;
        }
        // Nothing is moved in this turn, whether or not a list was read. Windows count as new only
        // from the list after the one that was taken over.
        return;
    }
    if (!windows) {
        return;
    }
    for (const AXElement &window : *windows) {
        // The time was taken before the list was read, so that read uses up the budget too.
        // Windows not reached are not yet in handled and come up again at the next tick.
        if (live().clock->monotonic() - now > tickReadBudget) {
            return; // a slow application: the rest waits for the next tick
        }
        if (contains(placement.existing, window) || contains(placement.handled, window)) {
            continue;
        }
        // Noted before the move, so a window that does not fit or does not need moving is not
        // tried at every tick, and the misfit handler is not called for it again and again.
        placement.handled.push_back(window);
        switch (move(window, placement.display)) {
        case MoveOutcome::moved:
            // Reads the clock afresh, because the move itself can take time and afterLastMove
            // should run from its end.
            placement.lastPlaced = live().clock->monotonic();
            break;
        case MoveOutcome::unchanged:
            break;
        case MoveOutcome::doesNotFit:
            if (misfitHandler()) {
                misfitHandler()(placement.application);
            }
            break;
        }
    }
}

// Hands the result over to the main loop. Access is checked when the posted block runs, not when
// it is posted; if it changed in between, the callback is dropped without an answer.
void deliver(platform::MainLoop &loop, std::uint64_t generation, WindowsFound then,
             std::vector<AXElement> windows, bool found) {
    loop.post([generation, then = std::move(then), windows = std::move(windows), found] {
        if (stillCurrent(generation) && then) {
            then(windows, found);
        }
    });
}

// What a wait needs on its queue, collected beforehand so that the steps there do not go through
// live(). The three raw pointers are not owned and have to outlive the wait.
struct Wait {
    AXClient *ax = nullptr;
    platform::MainLoop *loop = nullptr;
    platform::Clock *clock = nullptr;
    std::shared_ptr<platform::SerialQueue> queue;
    std::int32_t pid = 0;
    double timeout = 0;
    double start = 0;
    std::uint64_t generation = 0;
    WindowsFound then;
};

// One step of a direct wait, run on the wait queue. Each step schedules the next with a closure
// that holds the Wait, so the Wait lives until a step returns without scheduling another.
void waitStep(std::shared_ptr<Wait> wait) {
    if (!stillCurrent(wait->generation)) {
        return;
    }
    // An unreadable list counts as empty here, so an application that does not answer yet is asked
    // again until the timeout.
    auto windows = countedWindows(*wait->ax, wait->pid).value_or(std::vector<AXElement>{});
    // Asked a second time because reading the list can take long, and the minimised checks below
    // would send still more requests.
    if (!stillCurrent(wait->generation)) {
        return;
    }
    // One window that is not minimised is enough. Minimised ones do not end the wait, but they are
    // in the list that is handed over.
    const bool found = std::any_of(windows.begin(), windows.end(), [&wait](const AXElement &w) {
        return !isMinimized(*wait->ax, w);
    });
    // The timeout is tested after a read, so even a timeout of 0 gets one full look at the windows
    // before the answer is false.
    if (found || wait->clock->monotonic() - wait->start >= wait->timeout) {
        deliver(*wait->loop, wait->generation, wait->then, std::move(windows), found);
        return;
    }
    wait->queue->asyncAfter(waitInterval, [wait] { waitStep(wait); });
}

bool buttonsPressed() { return live().screens->pressedMouseButtons() != 0; }

// A missing application counts as terminated. Callers rely on this and test it before they call
// pid(), so the order of their conditions matters.
bool terminated(const Application &application) {
    return !application || application->isTerminated();
}

std::int32_t frontmostPID() {
    const auto front = live().workspace->frontmost();
    // 0 stands for no frontmost application, so comparisons with a running application's pid fail.
    return front ? front->pid() : 0;
}

bool fullScreenOrUnreadable(AXClient &ax, const AXElement &window) {
    // Only a readable "no" counts as having left full screen; an unreadable window keeps the
    // return going. fullScreenReturnPoints is stricter and takes only a readable "yes".
    return attributeAs<bool>(ax, window, "AXFullScreen").value_or(true);
}

bool displayUnchanged(const ReturnPoint &point) {
    for (const DisplayInfo &display : Displays::all()) {
        if (display.uuid == point.displayUUID) {
            // The bounds must match exactly, so a display that was moved or resized since counts
            // as changed. Bounds that cannot be read equal no rectangle and give false too.
            return displayBounds(display) == point.bounds;
        }
    }
    return false;
}

// The frames of the application's windows that are not minimised, unreadable ones left out.
std::vector<std::pair<AXElement, Rect>> visibleFrames(AXClient &ax, std::int32_t pid) {
    std::vector<std::pair<AXElement, Rect>> frames;
    for (const AXElement &window : axWindows(pid)) {
        if (isMinimized(ax, window)) {
            continue;
        }
        if (const auto frame = WindowFrameWriter::frame(ax, window)) {
            frames.emplace_back(window, *frame);
        }
    }
    return frames;
}

// Shared by the repeated checks of one return. isCurrent is called without a test for empty, since
// restoreFullScreen turns an empty one away.
struct FullScreenCheck {
    ReturnPoint point;
    Application launched;
    std::function<bool()> isCurrent;
    std::uint64_t generation = 0;
    double start = 0;
};

// Second half of restoreFullScreen: looks again and again whether the full-screen window is back
// on screen, then puts the launched application in front. Any condition that no longer holds ends
// the return without a further activation.
void checkFullScreen(const std::shared_ptr<FullScreenCheck> &check) {
    AXClient *ax = live().ax.get();
    const ReturnPoint &point = check->point;
    const std::int32_t front = frontmostPID();
    // Access, the display, the mouse buttons and both applications are checked afresh each time,
    // since each can change between two looks. Either application may be in front while the switch
    // is under way; a third one in front ends it.
    if (ax == nullptr || !stillCurrent(check->generation) || !check->isCurrent() ||
        terminated(point.application) || terminated(check->launched) || buttonsPressed() ||
        !placementAvailable() || !displayUnchanged(point) ||
        (front != check->launched->pid() && front != point.application->pid()) ||
        !fullScreenOrUnreadable(*ax, point.window)) {
        return;
    }
    const auto onScreen = Displays::onScreenWindows();
    const bool showsAgain =
        std::any_of(onScreen.begin(), onScreen.end(), [&point](const WindowInfo &window) {
            // The window list is matched by owner, layer, visibility and the exact bounds noted
            // earlier, so another window of the same application does not pass for the full-screen
            // one.
            return window.ownerPID == point.application->pid() && window.layer == 0 &&
                   window.alpha > 0 && window.bounds == point.windowBounds;
        });
    // When time runs out the launched application is activated as well, so it does not stay behind
    // just because the window never appeared in the list.
    if (showsAgain || live().clock->monotonic() - check->start >= returnCheckSeconds) {
        check->launched->activate();
        return;
    }
    live().mainLoop->postAfter(returnCheckInterval, [check] { checkFullScreen(check); });
}
} // namespace

// Includes the minimised windows, so that one the user opens again later is not taken for a new
// window and moved.
std::vector<AXElement> Snapshot::existing() const {
    std::vector<AXElement> all = visible;
    all.insert(all.end(), minimized.begin(), minimized.end());
    return all;
}

// Belongs on the main thread, because withdrawing access clears the timers.
void setRuntimeAccess(bool allowed) {
    {
        Runtime &state = runtime();
        const std::lock_guard<std::mutex> held(state.lock);
        // Only a real change starts a new generation; allowing access twice in a row leaves
        // running work alone.
        if (allowed != state.allowed) {
            ++state.generation;
        }
        state.allowed = allowed;
    }
    if (!allowed) {
        // The lock is already released here. Waits and full-screen checks are not in this map;
        // they end at their next check of the generation.
        timers().running.clear();
    }
}

bool runtimeAllowed() { return access().first; }

std::uint64_t runtimeGeneration() { return access().second; }

// Folds an unreadable list into an empty one. Where that difference matters, windowSnapshot tells
// it through unknown.
std::vector<AXElement> axWindows(std::int32_t pid) {
    return countedIfAllowed(pid).value_or(std::vector<AXElement>{});
}

Snapshot windowSnapshot(const Application &application) {
    Snapshot snapshot;
    AXClient *ax = live().ax.get();
    // Without access the snapshot is empty and unknown stays false: nothing was asked, so nothing
    // failed.
    if (!application || ax == nullptr || !runtimeAllowed() || !placementAvailable()) {
        return snapshot;
    }
    const auto windows = countedWindows(*ax, application->pid());
    if (!windows) {
        // Given to placeNewWindows as existingUnknown, this keeps an empty list from being
        // believed, which would make every old window look new.
        snapshot.unknown = true;
        return snapshot;
    }
    for (const AXElement &window : *windows) {
        (isMinimized(*ax, window) ? snapshot.minimized : snapshot.visible).push_back(window);
    }
    return snapshot;
}

// Starts a timer and returns; the moving is done by tick. Without access, availability or an
// application, no timer is started.
void placeNewWindows(const Application &application, const std::vector<AXElement> &existing,
                     bool existingUnknown, const DisplayInfo &display) {
    const auto [allowed, generation] = access();
    if (!allowed || !placementAvailable() || !application) {
        return;
    }
    auto placement = std::make_shared<Placement>();
    placement->application = application;
    placement->existing = existing;
    placement->existingUnknown = existingUnknown;
    placement->display = display;
    placement->start = live().clock->monotonic();
    placement->generation = generation;
    Timers &all = timers();
    // The id is drawn before the timer exists because the timer's closure needs it to erase its
    // own entry.
    const std::uint64_t id = all.nextID++;
    all.running.emplace(id, live().mainLoop->startRepeating(
                                tickInterval, 0, [id, placement] { tick(id, *placement); }));
}

// Reads on a serial queue so that a slow application does not hold up the caller, and answers on
// the main loop. Without access the callback is not called at all, so a caller must not count on
// an answer.
void waitForWindows(std::int32_t pid, double timeout, WindowsFound then) {
    const auto [allowed, generation] = access();
    if (!allowed) {
        return;
    }
    platform::Platform &record = live();
    if (!placementAvailable() || record.ax == nullptr) {
        // An unavailable placement is answered with no windows and found false, through the main
        // loop like the regular result and not from inside this call.
        deliver(*record.mainLoop, generation, std::move(then), {}, false);
        return;
    }
    auto wait = std::make_shared<Wait>();
    wait->ax = record.ax.get();
    wait->loop = record.mainLoop.get();
    wait->clock = record.clock.get();
    wait->queue = record.queues->serial(waitQueueLabel);
    wait->pid = pid;
    wait->timeout = timeout;
    wait->start = record.clock->monotonic();
    wait->generation = generation;
    wait->then = std::move(then);
    wait->queue->async([wait] { waitStep(wait); });
}

// Moves one window if its centre lies on another display. An unreadable frame, unreadable display
// bounds and a window already there all come back as unchanged, so the outcome alone does not tell
// them apart.
MoveOutcome move(const AXElement &window, const DisplayInfo &display) {
    AXClient *ax = live().ax.get();
    if (ax == nullptr || !runtimeAllowed()) {
        return MoveOutcome::unchanged;
    }
    const auto current = WindowFrameWriter::frame(*ax, window);
    const auto bounds = displayBounds(display);
    if (!current || !bounds) {
        return MoveOutcome::unchanged;
    }
    const auto target = destination(*current, display);
    if (!target) {
        return MoveOutcome::unchanged;
    }
    switch (WindowFrameWriter::write(*ax, window, *target, *current, *bounds)) {
    case WindowFrameWriter::Outcome::moved:
        return MoveOutcome::moved;
    case WindowFrameWriter::Outcome::doesNotFit:
        return MoveOutcome::doesNotFit;
    case WindowFrameWriter::Outcome::unchanged:
        break;
    }
    return MoveOutcome::unchanged;
}

// The centre decides which display a window is on. On a display from 0 to 1440, a window at 1200
// and 400 wide has its centre at 1400 and stays, although it hangs over the edge.
std::optional<Rect> destination(const Rect &frame, const DisplayInfo &display) {
    const Point centre{frame.midX(), frame.midY()};
    const auto bounds = displayBounds(display);
    if (!bounds || bounds->contains(centre)) {
        return std::nullopt;
    }
    const Rect target = visibleBounds(display.screen);
    // If the centre lies near no screen, the target stands in as the source, and the clamp in
    // share then puts the window at an edge where it lies outside.
    Rect source = target;
    for (const platform::ScreenRecord &screen : live().screens->screens()) {
        // The visible area leaves out strips such as the menu bar, so it is widened by 40 on each
        // side before the test. Where widened areas overlap, the first screen in the list wins.
        if (visibleBounds(screen).insetBy(-40, -40).contains(centre)) {
            source = visibleBounds(screen);
            break;
        }
    }
    return placedFrame(frame, source, target);
}

// Keeps the relative position and shrinks the size where needed, but does not enlarge it. A 400 by
// 300 frame at (150, 100) in a 1000 by 800 source at the origin has shares 0.25 and 0.2; in a 2000
// by 1200 area starting at (1000, 0) it goes to 1000 + 0.25 * 1600 = 1400 and 0.2 * 900 = 180.
Rect placedFrame(const Rect &frame, const Rect &source, const Rect &into) {
    const double width = std::min(into.width(), frame.width());
    const double height = std::min(into.height(), frame.height());
    const double across = share(frame.minX(), frame.width(), source.minX(), source.width());
    const double down = share(frame.minY(), frame.height(), source.minY(), source.height());
    // Only the origin is rounded. A frame cut down to the full width or height has no free room
    // left, so it starts at the area's edge whatever its share.
    return {{roundedAway(into.minX() + across * (into.width() - width)),
             roundedAway(into.minY() + down * (into.height() - height))},
            {width, height}};
}

// Converted into the coordinates of window frames and displayBounds, so that destination can
// compare the three directly.
Rect visibleBounds(const platform::ScreenRecord &screen) {
    return platform::toListSpace(screen.visibleFrame, firstScreenHeight(screen));
}

// Finds at most one full-screen window per display, to be remembered before something covers it.
// The window list tells what is on screen, accessibility tells what is full screen, and the two
// are matched by pid and identical frame.
std::vector<ReturnPoint> fullScreenReturnPoints(const Application &excluding,
                                                const std::vector<DisplayInfo> &on) {
    std::vector<ReturnPoint> points;
    AXClient *ax = live().ax.get();
    if (ax == nullptr || !runtimeAllowed() || !placementAvailable()) {
        return points;
    }
    const auto onScreen = Displays::onScreenWindows();
    const auto running = live().workspace->runningApplications();
    for (const DisplayInfo &display : on) {
        const auto bounds = displayBounds(display);
        if (!bounds) {
            continue;
        }
        for (const WindowInfo &listed : onScreen) {
            // These tests need only the list already at hand; they come first because axWindows
            // further down asks the owning application and can be slow.
            if (listed.layer != 0 || !(listed.alpha > 0) ||
                (excluding && listed.ownerPID == excluding->pid()) ||
                !bounds->contains(Point{listed.bounds.midX(), listed.bounds.midY()})) {
                continue;
            }
            const auto owner =
                std::find_if(running.begin(), running.end(), [&listed](const Application &app) {
                    return app && app->pid() == listed.ownerPID && !app->isTerminated();
                });
            if (owner == running.end()) {
                continue;
            }
            std::optional<AXElement> fullScreen;
            for (const AXElement &window : axWindows(listed.ownerPID)) {
                // Comparing with true also rejects an attribute that could not be read.
                if (attributeAs<bool>(*ax, window, "AXFullScreen") == true &&
                    WindowFrameWriter::frame(*ax, window) == listed.bounds) {
                    fullScreen = window;
                    break;
                }
            }
            // A window without a full-screen match does not end the search; the next one in the
            // list is tried. The break after a match leaves only this display's search.
            if (fullScreen) {
                points.push_back({*owner, *fullScreen, display.uuid, *bounds, listed.bounds});
                break;
            }
        }
    }
    return points;
}

// Moves one visible window, by preference the main one, and returns the frame it had before the
// move. restoreFullScreen takes such a frame as movedFrom to find the display the window came
// from.
std::optional<Rect> bringMainWindow(const Application &application, const DisplayInfo &to) {
    AXClient *ax = live().ax.get();
    if (ax == nullptr || !application || !runtimeAllowed() || !placementAvailable()) {
        return std::nullopt;
    }
    const auto frames = visibleFrames(*ax, application->pid());
    const auto bounds = displayBounds(to);
    if (frames.empty() || !bounds) {
        return std::nullopt;
    }
    // One visible window on the target display is enough to leave all of them where they are, even
    // if the main window is elsewhere.
    for (const auto &shown : frames) {
        if (bounds->contains(Point{shown.second.midX(), shown.second.midY()})) {
            return std::nullopt;
        }
    }
    // The first visible window is used when the main window cannot be read, is minimised or has no
    // readable frame, since it is then not among the frames.
    auto chosen = frames.front();
    const auto main =
        attributeAs<AXElement>(*ax, ax->application(application->pid()), "AXMainWindow");
    for (const auto &shown : frames) {
        if (main && shown.first == *main) {
            chosen = shown;
            break;
        }
    }
    switch (move(chosen.first, to)) {
    case MoveOutcome::moved:
        ax->performAction(chosen.first, "AXRaise");
        return chosen.second;
    case MoveOutcome::doesNotFit:
        if (misfitHandler()) {
            misfitHandler()(application);
        }
        break;
    case MoveOutcome::unchanged:
        break;
    }
    return std::nullopt;
}

// Shows the full-screen window of the display that the launched application's window was moved
// away from, then leaves it to checkFullScreen to put the launched application in front again.
void restoreFullScreen(const std::vector<ReturnPoint> &points, const Application &launched,
                       const Rect &movedFrom, std::function<bool()> isCurrent) {
    const auto [allowed, generation] = access();
    AXClient *ax = live().ax.get();
    if (!allowed || ax == nullptr || !isCurrent || !isCurrent() || buttonsPressed()) {
        return;
    }
    // The centre of the old frame picks the display. Without a point for it, no full-screen window
    // was noted there and nothing is done.
    const Point centre{movedFrom.midX(), movedFrom.midY()};
    const auto point = std::find_if(points.begin(), points.end(), [&centre](const ReturnPoint &p) {
        return p.bounds.contains(centre);
    });
    if (point == points.end() || terminated(point->application) || terminated(launched) ||
        frontmostPID() != launched->pid()) {
        return;
    }
    // Asks again what was asked at the start, because the calls in between take time, and adds the
    // slower checks. Past this line the windows visibly change.
    if (!stillCurrent(generation) || !isCurrent() || buttonsPressed() || !placementAvailable() ||
        !displayUnchanged(*point) || !fullScreenOrUnreadable(*ax, point->window)) {
        return;
    }
    // Raising orders the window within its application, and activating then brings that
    // application forward; the order makes this window the one that comes up.
    raise(point->window);
    point->application->activate();
    auto check = std::make_shared<FullScreenCheck>();
    check->point = *point;
    check->launched = launched;
    // Moved only now, since the checks above still call it.
    check->isCurrent = std::move(isCurrent);
    check->generation = generation;
    check->start = live().clock->monotonic();
    live().mainLoop->postAfter(returnCheckInterval, [check] { checkFullScreen(check); });
}

// Opens one minimised window, the preferred ones first. With windows A, B, C and C preferred, the
// candidates are C, A, B, C; if A and C are minimised, C is opened. The repeated entry does no
// harm because the first match ends the search.
std::optional<AXElement> restoreMinimizedWindow(const Application &application,
                                                const std::vector<AXElement> &preferring) {
    AXClient *ax = live().ax.get();
    if (ax == nullptr || terminated(application) || !runtimeAllowed() || !placementAvailable()) {
        return std::nullopt;
    }
    const auto counted = axWindows(application->pid());
    std::vector<AXElement> candidates;
    for (const AXElement &preferred : preferring) {
        // Preferences that are no longer among the application's counted windows are dropped.
        if (contains(counted, preferred)) {
            candidates.push_back(preferred);
        }
    }
    candidates.insert(candidates.end(), counted.begin(), counted.end());
    for (const AXElement &window : candidates) {
        if (attributeAs<bool>(*ax, window, "AXMinimized") == true) {
            if (ax->setAttribute(window, "AXMinimized", AXValue(false)) !=
                platform::AXError::success) {
                // A failed attempt ends the search; no other window is opened in its place.
                return std::nullopt;
            }
            return window;
        }
    }
    return std::nullopt;
}

void raise(const AXElement &window) {
    AXClient *ax = live().ax.get();
    if (ax != nullptr && runtimeAllowed()) {
        ax->performAction(window, "AXRaise");
    }
}

// Returned by reference so that the function can be replaced or emptied; for that reason callers
// here test it before each use.
HelperPerform &helper() {
    static HelperPerform perform = [](const HelperRequest &request,
                                      std::function<void(HelperReply)> reply) {
        HelperLink::shared().perform(request, std::move(reply));
    };
    return perform;
}

namespace {

bool helperUsable() {
    return AppEnvironment::current().usable(Capability::windowPlacement).isAvailable();
}

// The helper's list; nothing when it could not be asked or did not give one.
void helperList(std::int32_t pid,
                std::function<void(std::optional<std::vector<HelperWindow>>)> completion) {
    if (!runtimeAllowed() || !helperUsable() || !helper()) {
        // Posted and not called directly, so the completion does not run inside the caller. It is
        // called without a test for empty, so callers have to pass a real function.
        live().mainLoop->post([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    helper()(HelperRequest::windows(pid),
             [completion = std::move(completion)](const HelperReply &reply) {
                 // Any other kind of reply counts as no list.
                 if (const auto *list = reply.as<HelperReply::Windows>()) {
                     completion(list->windows);
                 } else {
                     completion(std::nullopt);
                 }
             });
}

// The helper's counterpart to Placement. Windows are known by number, so seen serves for both the
// existing and the handled ones.
struct HelperPlacement {
    Application application;
    std::set<std::uint32_t> seen;
    bool existingUnknown = false;
    DisplayInfo display;
    double start = 0;
    std::optional<double> lastPlaced;
    // True while a list request is under way, so that a slow helper does not collect one request
    // per tick.
    bool outstanding = false;
    std::uint64_t generation = 0;
};

// Like tick, but the list arrives in a callback. That callback holds the placement too, so it
// stays valid even if its timer is erased before the reply comes.
void helperTick(std::uint64_t id, const std::shared_ptr<HelperPlacement> &placement) {
    const double now = live().clock->monotonic();
    if (!stillCurrent(placement->generation) || now - placement->start > placementSeconds ||
        terminated(placement->application) ||
        (placement->lastPlaced && now - *placement->lastPlaced > afterLastMove)) {
        stopPlacement(id);
        return;
    }
    if (placement->outstanding) {
        return;
    }
    placement->outstanding = true;
    const std::int32_t pid = placement->application->pid();
    helperList(pid, [placement, pid](std::optional<std::vector<HelperWindow>> windows) {
        // Cleared before any return below; otherwise one failed reply would block all later ticks
        // of this placement.
        placement->outstanding = false;
        if (!stillCurrent(placement->generation) || !windows) {
            return;
        }
        if (placement->existingUnknown) {
            // The list before the launch is not known: this first one stands for it.
            for (const HelperWindow &window : *windows) {
                placement->seen.insert(window.id);
            }
            placement->existingUnknown = false;
            return;
        }
        for (const HelperWindow &window : *windows) {
            // Inserting both tests and marks the window: second is false for a known number. It is
            // marked before the move, so a failed move is not repeated.
            if (!placement->seen.insert(window.id).second) {
                continue;
            }
            helperMove(window, pid, placement->display, [placement](bool placed) {
                if (placed && stillCurrent(placement->generation)) {
                    placement->lastPlaced = live().clock->monotonic();
                }
            });
        }
    });
}

struct HelperWait {
    std::int32_t pid = 0;
    double timeout = 0;
    double start = 0;
    std::uint64_t generation = 0;
    std::function<void(std::vector<HelperWindow>, bool)> then;
};

// The next request is sent waitInterval after a reply, not after the previous request, so the
// requests of one wait do not overlap. A failed request arrives as an empty list and the wait goes
// on until its timeout.
void helperWaitStep(const std::shared_ptr<HelperWait> &wait) {
    helperWindows(wait->pid, [wait](std::vector<HelperWindow> windows) {
        if (!stillCurrent(wait->generation)) {
            return;
        }
        const bool found =
            std::any_of(windows.begin(), windows.end(),
                        [](const HelperWindow &window) { return !window.minimized; });
        if (found || live().clock->monotonic() - wait->start >= wait->timeout) {
            if (wait->then) {
                wait->then(std::move(windows), found);
            }
            return;
        }
        live().mainLoop->postAfter(waitInterval, [wait] { helperWaitStep(wait); });
    });
}

} // namespace

void helperWindows(std::int32_t pid, std::function<void(std::vector<HelperWindow>)> completion) {
    helperList(pid, [completion =
                         std::move(completion)](std::optional<std::vector<HelperWindow>> windows) {
        if (completion) {
            completion(windows.value_or(std::vector<HelperWindow>{}));
        }
    });
}

void helperSnapshot(const Application &application,
                    std::function<void(std::vector<HelperWindow>, bool unknown)> then) {
    // The helper's reply and the time limit race for one answer. Both closures share this flag and
    // the callback, and whichever comes second finds the flag set and does nothing.
    auto answered = std::make_shared<bool>(false);
    auto finish = std::make_shared<std::function<void(std::optional<std::vector<HelperWindow>>)>>(
        [answered, then = std::move(then)](std::optional<std::vector<HelperWindow>> windows) {
            if (*answered) {
                return;
            }
            *answered = true;
            if (then) {
                then(windows.value_or(std::vector<HelperWindow>{}), !windows);
            }
        });
    if (!application) {
        // Without an application the empty list is certain, so unknown is false; the time limit
        // below passes nothing, which makes unknown true.
        live().mainLoop->post([finish] { (*finish)(std::vector<HelperWindow>{}); });
        return;
    }
    live().mainLoop->postAfter(helperSnapshotWait, [finish] { (*finish)(std::nullopt); });
    helperList(application->pid(),
               [finish](std::optional<std::vector<HelperWindow>> windows) { (*finish)(windows); });
}

// Whether the helper is usable is not asked here but by helperList at each tick, so a helper that
// becomes usable within placementSeconds still gets its requests.
void helperPlaceNewWindows(const Application &application, const std::set<std::uint32_t> &existing,
                           bool existingUnknown, const DisplayInfo &display) {
    const auto [allowed, generation] = access();
    if (!allowed || !application) {
        return;
    }
    auto placement = std::make_shared<HelperPlacement>();
    placement->application = application;
    placement->seen = existing;
    placement->existingUnknown = existingUnknown;
    placement->display = display;
    placement->start = live().clock->monotonic();
    placement->generation = generation;
    Timers &all = timers();
    const std::uint64_t id = all.nextID++;
    // Shares the map with the direct placements, so withdrawing access stops both kinds at once.
    all.running.emplace(id, live().mainLoop->startRepeating(
                                tickInterval, 0, [id, placement] { helperTick(id, placement); }));
}

// As with waitForWindows, the callback is not called if access is missing at the start or changes
// during the wait.
void helperWaitForWindows(std::int32_t pid, double timeout,
                          std::function<void(std::vector<HelperWindow>, bool found)> then) {
    const auto [allowed, generation] = access();
    if (!allowed) {
        return;
    }
    auto wait = std::make_shared<HelperWait>();
    wait->pid = pid;
    wait->timeout = timeout;
    wait->start = live().clock->monotonic();
    wait->generation = generation;
    wait->then = std::move(then);
    helperWaitStep(wait);
}

// Follows the order of restoreMinimizedWindow, with the list and the action each taking a round
// trip to the helper. Failure at any stage is answered with nothing.
void helperRestoreMinimizedWindow(const Application &application,
                                  const std::vector<std::uint32_t> &preferring,
                                  std::function<void(std::optional<HelperWindow>)> completion) {
    if (!application) {
        live().mainLoop->post([completion] {
            if (completion) {
                completion(std::nullopt);
            }
        });
        return;
    }
    const std::int32_t pid = application->pid();
    helperWindows(
        pid, [application, pid, preferring, completion](std::vector<HelperWindow> windows) {
            std::vector<HelperWindow> candidates;
            for (const std::uint32_t id : preferring) {
                const auto found = std::find_if(windows.begin(), windows.end(),
                                                [id](const HelperWindow &w) { return w.id == id; });
                if (found != windows.end()) {
                    candidates.push_back(*found);
                }
            }
            candidates.insert(candidates.end(), windows.begin(), windows.end());
            const auto chosen = std::find_if(candidates.begin(), candidates.end(),
                                             [](const HelperWindow &w) { return w.minimized; });
            // Asked after the reply, because the application may have quit while the list was
            // being fetched.
            if (terminated(application) || chosen == candidates.end() || !helper()) {
                if (completion) {
                    completion(std::nullopt);
                }
                return;
            }
            // Copied because chosen points into a local list that is gone by the time the helper
            // replies. The copy dates from before the action, so its minimized field is still true
            // when it is handed over.
            const HelperWindow window = *chosen;
            helper()(HelperRequest::windowAction(pid, window.id, HelperWindowAction::unminimize),
                     [window, completion](const HelperReply &reply) {
                         if (completion) {
                             completion(reply.isDone() ? std::optional<HelperWindow>(window)
                                                       : std::nullopt);
                         }
                     });
        });
}

// Applies the rules of bringMainWindow to the helper's list, but reports nothing back: callers do
// not learn the old frame.
void helperBringMainWindow(const Application &application, const DisplayInfo &to) {
    if (!application) {
        return;
    }
    const std::int32_t pid = application->pid();
    helperWindows(pid, [application, pid, to](std::vector<HelperWindow> windows) {
        std::vector<HelperWindow> visible;
        std::copy_if(windows.begin(), windows.end(), std::back_inserter(visible),
                     [](const HelperWindow &w) { return !w.minimized; });
        const auto bounds = displayBounds(to);
        // Access and the application are checked when the list arrives, not when it is requested,
        // since both can change meanwhile.
        if (!runtimeAllowed() || terminated(application) || visible.empty() || !bounds) {
            return;
        }
        for (const HelperWindow &window : visible) {
            if (bounds->contains(Point{window.frame.midX(), window.frame.midY()})) {
                return;
            }
        }
        const auto main = std::find_if(visible.begin(), visible.end(),
                                       [](const HelperWindow &w) { return w.main; });
        const HelperWindow chosen = main != visible.end() ? *main : visible.front();
        helperMove(chosen, pid, to, [pid, id = chosen.id](bool placed) {
            // The raise waits for the reply to the move and is left out if the window was not
            // placed.
            if (placed && helper()) {
                helper()(HelperRequest::windowAction(pid, id, HelperWindowAction::raise),
                         [](const HelperReply &) {});
            }
        });
    });
}

// The completion is called only if a request is sent. A window already on the display, unreadable
// bounds or a missing helper end here in silence, so nothing may depend on being called back.
void helperMove(const HelperWindow &window, std::int32_t pid, const DisplayInfo &to,
                std::function<void(bool placed)> completion) {
    // Works from the frame in the given record and does not read it again, so the record should be
    // recent.
    const auto target = destination(window.frame, to);
    if (!target || !helper()) {
        return;
    }
    helper()(HelperRequest::placeWindow(pid, window.id, *target),
             [completion = std::move(completion)](const HelperReply &reply) {
                 if (completion) {
                     completion(reply.isDone());
                 }
             });
}

// Empty until someone assigns it, so it is tested before each call. tick and bringMainWindow call
// it when a window does not fit.
std::function<void(const Application &)> &misfitHandler() {
    static std::function<void(const Application &)> handler;
    return handler;
}

std::size_t runningPlacements() { return timers().running.size(); }

// Writes pid and id as text, such as "ax:412:7"; element reads the same form back, so the two have
// to change together.
WindowPlacer::WindowReference reference(const AXElement &window) {
    return "ax:" + std::to_string(window.pid) + ":" + std::to_string(window.id);
}

// Accepts only the exact form that reference writes. "ax:412:7" gives pid 412 and id 7, while
// "ax:412", "ax:412:" and "ax:412:7x" give nothing, as do numbers too large for their field.
std::optional<AXElement> element(const WindowPlacer::WindowReference &reference) {
    constexpr std::string_view prefix = "ax:";
    if (reference.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    const char *begin = reference.data() + prefix.size();
    const char *end = reference.data() + reference.size();
    AXElement window;
    const auto pid = std::from_chars(begin, end, window.pid);
    // The end is tested before the character is read; without that, "ax:412" would be read past
    // its last digit.
    if (pid.ec != std::errc() || pid.ptr == end || *pid.ptr != ':') {
        return std::nullopt;
    }
    const auto id = std::from_chars(pid.ptr + 1, end, window.id);
    if (id.ec != std::errc() || id.ptr != end) {
        return std::nullopt;
    }
    return window;
}

namespace {

std::vector<WindowPlacer::WindowReference> references(const std::vector<AXElement> &windows) {
    std::vector<WindowPlacer::WindowReference> out;
    out.reserve(windows.size());
    for (const AXElement &window : windows) {
        out.push_back(reference(window));
    }
    return out;
}

// Anything that is not a window element is left out.
std::vector<AXElement> elements(const std::vector<WindowPlacer::WindowReference> &references) {
    std::vector<AXElement> windows;
    for (const auto &item : references) {
        if (auto window = element(item)) {
            windows.push_back(*window);
        }
    }
    return windows;
}

// The record's points, each with its application found again among the running ones; points
// whose window or application is gone are left out.
std::vector<ReturnPoint> returnPoints(const std::vector<WindowPlacer::FullScreenReturn> &returns) {
    std::vector<ReturnPoint> points;
    const auto running = live().workspace->runningApplications();
    for (const auto &item : returns) {
        const auto window = element(item.window);
        const auto owner =
            std::find_if(running.begin(), running.end(), [&item](const Application &app) {
                return app && app->pid() == item.appPID;
            });
        if (window && owner != running.end()) {
            points.push_back({*owner, *window, item.displayUUID, item.bounds, item.windowBounds});
        }
    }
    return points;
}

} // namespace

// Overwrites the members below in a copy of base and leaves its other members as given. The
// functions set here capture nothing, so all placers made this way work on the same process-wide
// state.
WindowPlacer place(WindowPlacer base) {
    base.runtimeActive = [] { return runtimeAllowed(); };
    base.windowSnapshot = [](const Application &application) {
        const Snapshot read = windowSnapshot(application);
        return WindowPlacer::WindowSnapshot{.visible = references(read.visible),
                                            .minimized = references(read.minimized),
                                            .unknown = read.unknown};
    };
    base.placeNewWindows = [](const Application &application,
                              const std::vector<WindowPlacer::WindowReference> &existing,
                              bool existingUnknown, const DisplayInfo &on) {
        placeNewWindows(application, elements(existing), existingUnknown, on);
    };
    base.fullScreenReturnPoints = [](const Application &excluding,
                                     const std::vector<DisplayInfo> &on) {
        std::vector<WindowPlacer::FullScreenReturn> returns;
        for (const ReturnPoint &point : fullScreenReturnPoints(excluding, on)) {
            // The application is present in every point, because fullScreenReturnPoints takes its
            // owners only from non-null running ones.
            returns.push_back({.appPID = point.application->pid(),
                               .window = reference(point.window),
                               .displayUUID = point.displayUUID,
                               .bounds = point.bounds,
                               .windowBounds = point.windowBounds});
        }
        return returns;
    };
    base.bringMainWindow = [](const Application &application, const DisplayInfo &to) {
        return bringMainWindow(application, to);
    };
    base.restoreMinimizedWindow = [](const Application &application,
                                     const std::vector<WindowPlacer::WindowReference> &preferring)
        -> std::optional<WindowPlacer::WindowReference> {
        const auto restored = restoreMinimizedWindow(application, elements(preferring));
        if (!restored) {
            return std::nullopt;
        }
        return reference(*restored);
    };
    base.raise = [](const WindowPlacer::WindowReference &window) {
        // A reference that does not name an element is ignored.
        if (const auto found = element(window)) {
            raise(*found);
        }
    };
    base.restoreFullScreen = [](const std::vector<WindowPlacer::FullScreenReturn> &returns,
                                const Application &application, Rect movedFrom,
                                std::function<bool()> isCurrent) {
        restoreFullScreen(returnPoints(returns), application, movedFrom, std::move(isCurrent));
    };
    base.helperWindows = [](std::int32_t pid, std::function<void(std::vector<HelperWindow>)> done) {
        helperWindows(pid, std::move(done));
    };
    base.helperSnapshot = [](const Application &application,
                             std::function<void(std::vector<HelperWindow>, bool)> then) {
        helperSnapshot(application, std::move(then));
    };
    base.helperPlaceNewWindows = [](const Application &application,
                                    const std::vector<std::uint32_t> &existing,
                                    bool existingUnknown, const DisplayInfo &on) {
        // The numbers go from a list into a set, so duplicates in the list do not matter.
        helperPlaceNewWindows(application, {existing.begin(), existing.end()}, existingUnknown, on);
    };
    base.helperWaitForWindows = [](std::int32_t pid, double timeout, WindowPlacer::Waited then) {
        // The placer learns only whether a window was found; the list itself is dropped here, as
        // in waitForWindows below.
        helperWaitForWindows(pid, timeout,
                             [then = std::move(then)](std::vector<HelperWindow>, bool found) {
                                 if (then) {
                                     then(found);
                                 }
                             });
    };
    base.helperBringMainWindow = [](const Application &application, const DisplayInfo &to) {
        helperBringMainWindow(application, to);
    };
    base.helperRestoreMinimizedWindow = [](const Application &application,
                                           const std::vector<std::uint32_t> &preferring,
                                           std::function<void(std::optional<HelperWindow>)> done) {
        helperRestoreMinimizedWindow(application, preferring, std::move(done));
    };
    base.helperRaise = [](std::int32_t pid, std::uint32_t windowID) {
        // Access is tested here because this request goes straight to the helper and not through
        // helperList.
        if (helper() && runtimeAllowed()) {
            helper()(HelperRequest::windowAction(pid, windowID, HelperWindowAction::raise),
                     [](const HelperReply &) {});
        }
    };
    base.waitForWindows = [](std::int32_t pid, double timeout, WindowPlacer::Waited then) {
        waitForWindows(pid, timeout, [then = std::move(then)](std::vector<AXElement>, bool found) {
            if (then) {
                then(found);
            }
        });
    };
    return base;
}

} // namespace moorlane::WindowPlacement
