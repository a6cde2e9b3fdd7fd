/*
 * Builds a window placer whose functions do no window work: each one except `runtimeActive` writes
 * a line to a shared log and gives back an empty answer. The helper functions that take a result
 * callback call it before they return, while the two waits drop theirs. All the functions share
 * one log through a copied pointer, so its lines stand in call order.
 */
#include "Moorlane/tiles/WindowPlacer.h"

#include "platform/desktop/Workspace.h"

namespace moorlane {

namespace {

// An empty application pointer is allowed and logs as "none"; process 42 logs as "42".
std::string pidText(const WindowPlacer::Application &application) {
    return application ? std::to_string(application->pid()) : "none";
}

} // namespace

WindowPlacer WindowPlacer::standIn(std::shared_ptr<std::vector<std::string>> calls) {
    // The shared pointer is captured by value and copied into each function below, so the log
    // lives at least as long as the placer. With a null pointer the lines are dropped and the
    // answers stay the same.
    const auto note = [calls](std::string line) {
        if (calls) {
            calls->push_back(std::move(line));
        }
    };
    WindowPlacer placer;
    // Leaves no line in the log, unlike the functions below.
    placer.runtimeActive = [] { return false; };
    placer.windowSnapshot = [note](const Application &application) {
        note("windowSnapshot " + pidText(application));
        // `unknown` stays false: the answer says there are no windows, not that they could not be
        // read.
        return WindowSnapshot{};
    };
    placer.fullScreenReturnPoints = [note](const Application &excluding,
                                           const std::vector<DisplayInfo> &on) {
        // One line holds all displays: process 42 with displays A and B gives
        // "fullScreenReturnPoints 42 A B".
        std::string line = "fullScreenReturnPoints " + pidText(excluding);
        for (const DisplayInfo &display : on) {
            line += " " + display.uuid;
        }
        note(std::move(line));
        return std::vector<FullScreenReturn>{};
    };
    placer.placeNewWindows = [note](const Application &application,
                                    const std::vector<WindowReference> &, bool,
                                    const DisplayInfo &on) {
        // The existing windows and the flag are not part of the line.
        note("placeNewWindows " + pidText(application) + " " + on.uuid);
    };
    // The inactive runtime starts no wait: the follow-up ends without a callback.
    placer.waitForWindows = [note](std::int32_t pid, double, Waited) {
        note("waitForWindows " + std::to_string(pid));
    };
    placer.bringMainWindow = [note](const Application &application, const DisplayInfo &to) {
        note("bringMainWindow " + pidText(application) + " " + to.uuid);
        return std::optional<Rect>();
    };
    placer.restoreMinimizedWindow = [note](const Application &application,
                                           const std::vector<WindowReference> &) {
        note("restoreMinimizedWindow " + pidText(application));
        return std::optional<WindowReference>();
    };
    placer.raise = [note](const WindowReference &window) { note("raise " + window); };
    placer.restoreFullScreen = [note](const std::vector<FullScreenReturn> &,
                                      const Application &application, Rect, std::function<bool()>) {
        note("restoreFullScreen " + pidText(application));
    };
    // No helper on this system: an empty list at once, as for an inactive runtime.
    placer.helperWindows = [note](std::int32_t pid,
                                  std::function<void(std::vector<HelperWindow>)> done) {
        // Logged before the callback runs, so calls made from inside it come later in the log.
        note("helperWindows " + std::to_string(pid));
        if (done) {
            done({});
        }
    };
    placer.helperSnapshot = [note](const Application &application,
                                   std::function<void(std::vector<HelperWindow>, bool)> then) {
        note("helperSnapshot " + pidText(application));
        if (then) {
            // False means the empty list counts as known, as in `windowSnapshot`.
            then({}, false);
        }
    };
    placer.helperPlaceNewWindows = [note](const Application &application,
                                          const std::vector<std::uint32_t> &, bool,
                                          const DisplayInfo &on) {
        note("helperPlaceNewWindows " + pidText(application) + " " + on.uuid);
    };
    placer.helperWaitForWindows = [note](std::int32_t pid, double, Waited) {
        note("helperWaitForWindows " + std::to_string(pid));
    };
    placer.helperBringMainWindow = [note](const Application &application, const DisplayInfo &to) {
        note("helperBringMainWindow " + pidText(application) + " " + to.uuid);
    };
    placer.helperRestoreMinimizedWindow =
        [note](const Application &application, const std::vector<std::uint32_t> &,
               std::function<void(std::optional<HelperWindow>)> done) {
            // The preferred window IDs are not logged, and the answer is always that nothing was
            // restored.
            note("helperRestoreMinimizedWindow " + pidText(application));
            if (done) {
                done(std::nullopt);
            }
        };
    placer.helperRaise = [note](std::int32_t pid, std::uint32_t windowID) {
        note("helperRaise " + std::to_string(pid) + " " + std::to_string(windowID));
    };
    return placer;
}

} // namespace moorlane
