/*
 * Actions take one of two routes, picked by the window itself: a helper identifier leads to
 * requests through services(), continued in each reply, while an element leads to the serial
 * window queue, where Accessibility calls may block without holding up the main thread. Listing
 * picks its route from the environment and turns both kinds of answer into AppWindow values, which
 * later carry what an action needs. Work that must touch applications or report back returns
 * through the main loop. App Exposé has no helper route: it walks the Dock's elements on the
 * window queue, under a time budget that starts when the work does.
 */
#include "Moorlane/catalog/SystemDockWindows.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/AppEnvironment.h"
#include "helperkit/WindowReadBudget.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"

#include <algorithm>

namespace moorlane::SystemDockWindows {

namespace {

using platform::AXClient;
using platform::AXElement;
using platform::AXValue;
using platform::RunningApplication;

// Gates the in-process routes only. Listing through the helper asks usable() instead, and an
// action on a helper window asks nothing here and leaves refusal to the helper.
bool windowListAvailable() {
    return AppEnvironment::current().availability(Capability::windowList).isAvailable();
}

bool helperIsSource() {
    return AppEnvironment::current().source(Capability::windowList) == CapabilitySource::helper;
}

// Silent when the platform has no dialogs.
void windowsBeep() {
    if (auto *dialogs = platform::Platform::current().dialogs.get()) {
        dialogs->beep();
    }
}

void onMain(std::function<void()> work) {
    platform::Platform::current().mainLoop->post(std::move(work));
}

// Runs on the window queue with the installed client; nothing without one.
void onWindowQueue(std::function<void(AXClient &)> work) {
    platform::Platform &live = platform::Platform::current();
    AXClient *ax = live.ax.get();
    if (ax == nullptr) {
        return;
    }
    // The client is captured as a bare pointer, so it must outlive work still waiting in the
    // queue.
    live.queues->serial(windowQueueLabel)->async([ax, work = std::move(work)] { work(*ax); });
}

// A reply that is not a window list, such as a failure, gives an empty result, so callers cannot
// tell it from an application without windows.
std::vector<AppWindow> mapped(const HelperReply &reply, std::int32_t pid, std::size_t limit) {
    std::vector<AppWindow> windows;
    if (const auto *list = reply.as<HelperReply::Windows>()) {
        for (const HelperWindow &window : list->windows) {
            // Tested before each push, so a limit of 64 gives at most 64 windows and a limit of 0
            // gives none.
            if (windows.size() == limit) {
                break;
            }
            windows.push_back(fromHelper(window, pid));
        }
    }
    return windows;
}

// Sends the action and, on a refusal with retry set, asks for a fresh list and sends it once more
// to the window found there. The second attempt passes retry as false, so one action costs at most
// three requests. `then` runs after the last reply whatever that reply says, which lets
// bringToFront activate the application even when the raise failed.
void helperWindowAction(const AppWindow &window, HelperWindowAction action, bool retry,
                        std::function<void()> then) {
    // Closing and minimising pass no continuation, and calling an empty std::function would throw.
    const auto finish = [then] {
        if (then) {
            then();
        }
    };
    services().perform(
        HelperRequest::windowAction(window.pid, window.helperID, action),
        [window, action, retry, then, finish](HelperReply reply) {
            // Success and other failures end here; only a refused target suggests that the
            // identifier is out of date.
            if (reply.failure() != HelperFailure::targetRefused || !retry) {
                finish();
                return;
            }
            // The target refused: a fresh list tells which window it is now, when exactly one
            // has its raw title and frame; two alike could make a repeated close hit the wrong
            // one, so then nothing is repeated.
            services().perform(HelperRequest::windows(window.pid), [window, action, then,
                                                                    finish](HelperReply fresh) {
                std::optional<AppWindow> match;
                int matches = 0;
                // The largest size_t lifts the limit. With 64 as the limit, a twin in place 65
                // would go unseen and a count of 1 would be wrong.
                for (const AppWindow &candidate :
                     mapped(fresh, window.pid, static_cast<std::size_t>(-1))) {
                    // Both must be equal exactly: a window moved or renamed since it was listed
                    // gives no match, and the action is not repeated. The raw title is compared
                    // because the display title has been through a conversion.
                    if (candidate.rawTitle == window.rawTitle && candidate.frame == window.frame) {
                        ++matches;
                        match = candidate;
                    }
                }
                if (matches == 1) {
                    // The match carries the fresh identifier, so this request differs from the
                    // refused one.
                    helperWindowAction(*match, action, false, then);
                } else {
                    finish();
                }
            });
        });
}

// Brings the application forward, first by handing over from the current application, then by a
// plain request. With Accessibility allowed, a later check forces it to the front if neither
// worked.
void activate(const std::shared_ptr<RunningApplication> &app, bool mayUseAccessibility) {
    platform::Platform &live = platform::Platform::current();
    const auto current = live.workspace ? live.workspace->currentApplication() : nullptr;
    bool activated = false;
    if (current) {
        // Under cooperative activation on macOS the active application yields first, and the other
        // then activates from it; the reverse order would ask before the way is given.
        current->yieldActivation(*app);
        activated = app->activateFrom(*current);
    }
    if (!activated) {
        app->activate();
    }
    if (!mayUseAccessibility) {
        return;
    }
    const std::int32_t pid = app->pid();
    // Activation takes effect some time after the request, so isActive() is read 0.3 seconds later
    // and not at once. An ended application is skipped, as its process identifier may by then
    // belong to another process.
    live.mainLoop->postAfter(frontmostCheck, [app, pid] {
        if (!app->isActive() && !app->isTerminated()) {
            onWindowQueue([pid](AXClient &ax) { WindowAccess::makeFrontmost(ax, pid); });
        }
    });
}

} // namespace

Services Services::system() {
    return {
        [](const HelperRequest &request, std::function<void(HelperReply)> reply) {
            HelperLink::shared().perform(request, false, std::move(reply));
        },
        [](const HelperRequest &request) { return HelperLink::shared().blockingRequest(request); }};
}

// Built on first use and handed out by reference, so a replaced member holds for every later call.
Services &services() {
    static Services installed = Services::system();
    return installed;
}

// Keeps the title in both forms: the display title for showing, the raw one for finding the window
// again after a refusal. The element stays empty, so actions can only go through the helper.
AppWindow fromHelper(const HelperWindow &window, std::int32_t pid) {
    return {.title = WindowAccess::displayTitle(window.title),
            .isMinimized = window.minimized,
            .frame = window.frame,
            .isMain = window.main,
            .helperID = window.id,
            .pid = pid,
            .windowNumber = static_cast<std::uint32_t>(window.windowNumber),
            .rawTitle = window.title};
}

std::vector<AppWindow> readWindows(const AXElement &application, bool includeUntitled,
                                   const WindowReadBudget &budget,
                                   const WindowAccess::AttributeReader &read) {
    std::vector<AppWindow> windows;
    for (WindowReading &reading :
         WindowAccess::readWindows(application, includeUntitled, budget, maxWindows, read)) {
        // The helper identifier keeps its default of 0, which is what sends later actions to the
        // element.
        windows.push_back({.title = std::move(reading.title),
                           .isMinimized = reading.isMinimized,
                           .frame = reading.frame,
                           .isMain = reading.isMain,
                           .element = reading.element});
    }
    return windows;
}

void windows(const std::shared_ptr<RunningApplication> &app,
             std::function<void(std::vector<AppWindow>)> completion) {
    const RuntimeEnvironment &environment = AppEnvironment::current();
    const bool viaHelper = environment.source(Capability::windowList) == CapabilitySource::helper;
    // The helper must be both the source and usable. When it is the source but not usable, the
    // next test gives an empty list and does not fall back to Accessibility.
    if (app && viaHelper && environment.usable(Capability::windowList).isAvailable()) {
        const std::int32_t pid = app->pid();
        services().perform(HelperRequest::windows(pid), [pid, completion](HelperReply reply) {
            completion(mapped(reply, pid, maxWindows));
        });
        return;
    }
    platform::Platform &live = platform::Platform::current();
    if (!app || viaHelper || !environment.availability(Capability::windowList).isAvailable() ||
        !live.ax) {
        // Posted like the in-process result, so a caller on this path is not called back from
        // within its own call.
        onMain([completion] { completion({}); });
        return;
    }
    const std::int32_t pid = app->pid();
    const platform::Clock *clock = live.clock.get();
    onWindowQueue([pid, clock, completion](AXClient &ax) {
        const auto uptime = [clock] { return clock->uptime(); };
        // Made on the queue, not by the caller, so time spent waiting behind other work does not
        // use up the second. Started at uptime 50.0, the list must be done by 51.0.
        const WindowReadBudget budget(uptime() + listSeconds, perCallSeconds, uptime);
        // Untitled windows are kept here; the menus' list below drops them.
        auto list = readWindows(ax.application(pid), true, budget, WindowAccess::reader(ax));
        onMain([completion, list = std::move(list)] { completion(list); });
    });
}

// An empty optional says that the helper is not the source or there is no application. A helper
// that is the source but cannot be asked gives a function returning no windows, so the two cases
// stay apart.
std::optional<std::function<std::vector<AppWindow>()>>
menuWindowsViaHelper(const std::shared_ptr<RunningApplication> &app) {
    if (!app || !helperIsSource()) {
        return std::nullopt;
    }
    const std::int32_t pid = app->pid();
    std::optional<Services::BlockingSend> send;
    if (AppEnvironment::current().usable(Capability::windowList).isAvailable() &&
        services().blockingRequest) {
        send = services().blockingRequest(HelperRequest::windows(pid));
    }
    if (!send) {
        return [] { return std::vector<AppWindow>{}; };
    }
    // Prepared here, on the main thread; sent and awaited by whoever runs the read.
    return [pid, send = std::move(*send)] {
        std::vector<AppWindow> titled;
        const std::optional<HelperReply> reply = send(menuHelperWait);
        if (reply) {
            // The limit applies before untitled windows are dropped: of 70 windows sent, 64 are
            // looked at, and if 10 of those have no title the menu gets 54.
            for (AppWindow &window : mapped(*reply, pid, maxWindows)) {
                if (!window.title.empty()) {
                    titled.push_back(std::move(window));
                }
            }
        }
        return titled;
    };
}

void close(const AppWindow &window) {
    if (window.helperID != 0) {
        helperWindowAction(window, HelperWindowAction::close, true, nullptr);
        return;
    }
    if (!windowListAvailable() || !window.element) {
        return;
    }
    // The element is copied into the work, since the caller's window may be gone when the queue
    // reaches it.
    onWindowQueue([element = *window.element](AXClient &ax) { WindowAccess::close(ax, element); });
}

void setMinimized(bool minimized, const AppWindow &window) {
    if (window.helperID != 0) {
        helperWindowAction(
            window, minimized ? HelperWindowAction::minimize : HelperWindowAction::unminimize, true,
            nullptr);
        return;
    }
    if (!windowListAvailable() || !window.element) {
        return;
    }
    // The wanted state travels with the work, so repeating the call asks for the same state again
    // and does not toggle it.
    onWindowQueue([element = *window.element, minimized](AXClient &ax) {
        WindowAccess::setMinimized(ax, element, minimized);
    });
}

// Raises the window first and activates its application afterwards, on both routes. Without a
// usable element only the application comes forward.
void bringToFront(const AppWindow &window, const std::shared_ptr<RunningApplication> &app) {
    if (!app) {
        return;
    }
    if (window.helperID != 0) {
        if (app->isHidden()) {
            app->unhide();
        }
        // Activation waits for the helper's last reply, including that of a retry, and does
        // without the Accessibility check.
        helperWindowAction(window, HelperWindowAction::raise, true,
                           [app] { activate(app, false); });
        return;
    }
    if (!windowListAvailable() || !window.element) {
        activate(app, false);
        return;
    }
    if (app->isHidden()) {
        app->unhide();
    }
    // Whether to restore is decided by the state at listing time, not read again here.
    onWindowQueue([element = *window.element, unminimize = window.isMinimized, app](AXClient &ax) {
        WindowAccess::raise(ax, element, unminimize);
        // Posted from the queue once the raise has returned, because activation uses the workspace
        // and main loop from the main thread.
        onMain([app] { activate(app, true); });
    });
}

// Goes through the first list among the Dock's children and acts on the first application item
// whose resolved path matches. The path passed in must already be resolved, since only the item's
// side is resolved here. True means the action itself was reported as performed.
bool showExpose(const Path &applicationPath, const AXElement &dock, const WindowReadBudget &budget,
                const WindowAccess::AttributeReader &read,
                const WindowAccess::ActionPerformer &perform,
                const std::function<Path(const Path &)> &resolve) {
    using Elements = std::vector<AXElement>;
    // Every call gets what is left of the budget at most; none is made once it is spent.
    bool spent = false;
    const auto attribute = [&](const AXElement &element,
                               std::string_view name) -> std::optional<AXValue> {
        const auto timeout = budget.timeout();
        if (!timeout) {
            // Without this flag a spent budget would look like an item lacking the attribute, and
            // the loop would go on through the remaining items.
            spent = true;
            return std::nullopt;
        }
        return read(element, name, *timeout);
    };
    const auto elementsOf = [&](const AXElement &element) -> std::optional<Elements> {
        auto value = attribute(element, "AXChildren");
        if (value && std::holds_alternative<Elements>(*value)) {
            return std::get<Elements>(std::move(*value));
        }
        return std::nullopt;
    };
    const auto lists = elementsOf(dock);
    if (!lists || lists->empty()) {
        return false;
    }
    const auto items = elementsOf(lists->front());
    if (!items || items->empty()) {
        return false;
    }
    const std::size_t count = std::min(items->size(), maxDockItems);
    for (std::size_t index = 0; index < count && !spent; ++index) {
        const AXElement &item = (*items)[index];
        // Read before the address, so separators, folders and other items cost one call and not
        // two.
        const auto subrole = attribute(item, "AXSubrole");
        if (!subrole || !std::holds_alternative<std::string>(*subrole) ||
            std::get<std::string>(*subrole) != "AXApplicationDockItem") {
            continue;
        }
        const auto url = attribute(item, "AXURL");
        if (!url || !std::holds_alternative<Url>(*url) || !std::get<Url>(*url).isFileURL() ||
            resolve(Path(std::get<Url>(*url).filePath())) != applicationPath) {
            continue;
        }
        // Asked anew, as the reads above have used time. A match found with nothing left gives
        // false, and no further item is tried.
        const auto timeout = budget.timeout();
        return timeout && perform(item, "AXShowExpose", *timeout);
    }
    return false;
}

void showAllWindows(const std::shared_ptr<RunningApplication> &app) {
    platform::Platform &live = platform::Platform::current();
    std::shared_ptr<RunningApplication> dock;
    if (live.workspace) {
        for (const auto &running : live.workspace->runningApplications()) {
            if (running->bundleID() == "com.apple.dock") {
                dock = running;
                break;
            }
        }
    }
    const auto bundle = app ? app->bundlePath() : std::nullopt;
    // Everything the queued work needs is checked first, so these cases beep at once; a failure on
    // the queue beeps through the main loop.
    if (!windowListAvailable() || !bundle || !dock || !live.files || !live.ax) {
        windowsBeep();
        return;
    }
    platform::Files *files = live.files.get();
    // Without symbolic links, as a file-system path; one that cannot be resolved stays as it is.
    const auto resolve = [files](const Path &path) {
        Path trimmed = path;
        // A trailing slash leaves the last component empty and would spoil the comparison:
        // "/Applications/Example.app/" becomes "/Applications/Example.app".
        if (trimmed.has_filename() == false && trimmed.has_parent_path()) {
            trimmed = trimmed.parent_path();
        }
        const auto canonical = files->canonicalPath(trimmed);
        return canonical ? *canonical : trimmed;
    };
    const std::int32_t dockPID = dock->pid();
    const platform::Clock *clock = live.clock.get();
    // The bundle path is resolved on the queue, with the same function as the Dock items, so both
    // sides compare in one form and the file system is not asked on the main thread.
    onWindowQueue([path = *bundle, dockPID, clock, resolve](AXClient &ax) {
        const auto uptime = [clock] { return clock->uptime(); };
        const WindowReadBudget budget(uptime() + exposeSeconds, perCallSeconds, uptime);
        if (!showExpose(resolve(path), ax.application(dockPID), budget, WindowAccess::reader(ax),
                        WindowAccess::performer(ax), resolve)) {
            onMain(windowsBeep);
        }
    });
}

} // namespace moorlane::SystemDockWindows
