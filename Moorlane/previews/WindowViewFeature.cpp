/*
 * Keeps the windows of the other applications listed and turns them into dock tiles while an
 * enabled dock wants them. Starting, ticking and changes of settings or environment go through
 * update(), which either observes the system and has the model refresh, or stops and clears the
 * state. The model refreshes by calling fetch(), which asks each running application for its
 * windows, gathers the answers in a shared Fetch and completes with one list of records. The same
 * step refills handles_, where tiles and activation look up the live window by record id. The
 * model's generation keeps a result begun before a reset from replacing those handles.
 */
#include "Moorlane/previews/WindowViewFeature.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "core/settings/DockSettings.h"
#include "core/windows/WindowCatalogProjection.h"
#include "helperkit/WindowAccess.h"
#include "platform/Platform.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Sync.h"
#include "platform/runtime/WorkItem.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <set>
#include <utility>

namespace moorlane {

namespace {

// Changes after which the window list may differ; observe() turns each into a signal to the
// watcher.
constexpr platform::SystemEvent workspaceChanges[] = {
    platform::SystemEvent::applicationActivated,  platform::SystemEvent::applicationLaunched,
    platform::SystemEvent::applicationTerminated, platform::SystemEvent::applicationHidden,
    platform::SystemEvent::applicationUnhidden,   platform::SystemEvent::activeSpaceChanged,
};

// The helper's watch when the link was active at the last fetch, else Accessibility observers.
// Runs off the main thread, so the link's state is read on the main thread and handed over.
WindowViewWatcher::Stop observeSystemWindows(const std::atomic<bool> &viaHelper, std::int32_t pid,
                                             std::function<void()> fired) {
    // Stays empty when there is neither a helper link nor an Accessibility client, and the caller
    // then gets an empty Stop. The branches exclude each other, so fired is moved from once at
    // most.
    std::optional<std::function<void()>> stop;
    if (viaHelper.load()) {
        stop = HelperLink::shared().watchWindows(pid, std::move(fired));
    } else if (platform::AXClient *ax = platform::Platform::current().ax.get()) {
        stop = WindowAccess::observeWindows(*ax, pid, WindowAccess::windowNotifications,
                                            std::move(fired));
    }
    return stop ? std::move(*stop) : WindowViewWatcher::Stop{};
}

// Without a main loop the work is dropped, not run at once.
void scheduleOnMain(double delay, std::function<void()> work) {
    if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
        loop->postAfter(delay, std::move(work));
    }
}

bool wantsWindowView(const DockSettings &settings) {
    return std::any_of(settings.docks.begin(), settings.docks.end(), [](const DockConfig &dock) {
        return dock.enabled && dock.wantsWindowView();
    });
}

// One flag per dock in settings order, so a comparison also notices docks that were added, removed
// or reordered: {true, false} differs from {true} and from {false, true}. Whether a dock is
// enabled is left out; the next tick() picks that up through wantsWindowView().
std::vector<bool> windowViewWishes(const DockSettings &settings) {
    std::vector<bool> wishes;
    wishes.reserve(settings.docks.size());
    for (const DockConfig &dock : settings.docks) {
        wishes.push_back(dock.wantsWindowView());
    }
    return wishes;
}

} // namespace

// One fetch: the applications asked, in launch order, and what each of them answered.
struct WindowViewFeature::Fetch {
    std::vector<App> apps;
    // Parallel to apps. An empty optional means no answer yet; an empty list means the application
    // answered and has no windows.
    std::vector<std::optional<std::vector<Window>>> answers;
    std::size_t outstanding = 0;
    std::vector<CatalogDisplay> displays;
    // The model's generation when the fetch began: a reset since makes the fetch stale.
    std::uint64_t generation = 0;
    std::function<void(std::vector<WindowViewRecord>)> completion;
    // Set once by fetched(). Late answers and the guard then return early, so completion runs once
    // at most.
    bool done = false;
    platform::WorkItem guard;
};

WindowViewFeature::WindowViewFeature(HostFor hostFor, WindowBackend backend,
                                     WindowViewWatcher::Source watcherSource)
    : hostFor_(std::move(hostFor)), backend_(std::move(backend)),
      watcherSource_(std::move(watcherSource)) {
    // Only what the caller left empty is filled in. viaHelper_ exists just for this default
    // observer, which is how fetch() knows whether there is a flag to update.
    if (!watcherSource_.observe) {
        viaHelper_ = std::make_shared<std::atomic<bool>>(false);
        // The closure shares ownership of the flag instead of capturing the feature, so a watch
        // begun on another thread can read it whatever the feature's lifetime.
        watcherSource_.observe = [viaHelper = viaHelper_](std::int32_t pid,
                                                          std::function<void()> fired) {
            return observeSystemWindows(*viaHelper, pid, std::move(fired));
        };
    }
    if (!watcherSource_.schedule) {
        watcherSource_.schedule = scheduleOnMain;
    }
}

// Built on first use, because weak_from_this() gives nothing inside the constructor. The source
// refers to the feature weakly: the feature owns the model, and a strong reference back would keep
// both alive for good.
const std::shared_ptr<WindowViewModel> &WindowViewFeature::model() {
    if (!model_) {
        const std::weak_ptr<WindowViewFeature> weak = weak_from_this();
        WindowViewModel::Source source;
        source.fetch = [weak](std::function<void(std::vector<WindowViewRecord>)> completion) {
            if (const auto self = weak.lock()) {
                self->fetch(std::move(completion));
            }
        };
        source.activate =
            platform::weakly(weak, [](WindowViewFeature &self, const std::string &id) {
                // An id may come from a tile older than the last fetch, so a missing handle is an
                // ordinary case. True means that raise was called, not that the window came
                // forward.
                const auto handle = self.handles_.find(id);
                if (handle == self.handles_.end() || !handle->second.app ||
                    handle->second.app->isTerminated() || !self.backend_.raise) {
                    return false;
                }
                self.backend_.raise(handle->second.window, handle->second.app);
                return true;
            });
        model_ = WindowViewModel::create(std::move(source));
    }
    return model_;
}

const std::shared_ptr<WindowViewWatcher> &WindowViewFeature::watcher() {
    if (!watcher_) {
        watcher_ = WindowViewWatcher::create(model(), watcherSource_);
    }
    return watcher_;
}

// With pid 412, an element numbered 7 gives "412:7", a helper window 93 owned by process 500 gives
// "412:helper500.93", and a fake 2 gives "412:fake2". The words keep the three kinds apart when
// their numbers coincide.
std::string WindowViewFeature::windowID(const Window &window, std::int32_t pid) {
    std::string id = std::to_string(pid) + ":";
    if (window.element) {
        // The element's identity number: the same for every read of one window, never shared
        // by two live windows (a hash of the element could be).
        return id + std::to_string(window.element->id);
    }
    if (window.helperID != 0) {
        // A window without a pid of its own falls back to the application's.
        return id + "helper" + std::to_string(window.pid != 0 ? window.pid : pid) + "." +
               std::to_string(window.helperID);
    }
    return id + "fake" + std::to_string(window.fake);
}

void WindowViewFeature::start(const std::shared_ptr<DockManager> &manager) {
    host_ = hostFor_ ? hostFor_(manager) : nullptr;
    if (!host_) {
        return;
    }
    const std::weak_ptr<Host> host = host_;
    // Set before update() below, whose refresh could otherwise deliver a change that nobody hears.
    model()->onChange = [host] {
        if (const auto alive = host.lock()) {
            alive->scheduleRebuild();
        }
    };
    if (const DockSettings *settings = host_->settings()) {
        update(*settings, true);
    }
    host_->writeStatusIfChanged();
}

void WindowViewFeature::shutdown() { stop(); }

// Checks the conditions anew each time, so one that changed without a notification starts or stops
// window view here. The list is refreshed only if this call starts it.
void WindowViewFeature::tick(double now) {
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    if (settings != nullptr && update(*settings, false)) {
        watcher()->tick(now);
    }
}

void WindowViewFeature::settingsChanged(const DockSettings &from, const DockSettings &to) {
    if (windowViewWishes(from) != windowViewWishes(to)) {
        update(to, true);
    }
}

void WindowViewFeature::environmentChanged() {
    if (const DockSettings *settings = host_ ? host_->settings() : nullptr) {
        update(*settings, true);
    }
}

std::vector<Tile> WindowViewFeature::tiles(const DockConfig &dock, const TileServices &services) {
    // No display means that windows of all displays are wanted.
    const std::optional<std::string> display =
        dock.runningAppMonitorScope == RunningAppMonitorScope::dockDisplay
            ? std::optional<std::string>(dock.displayUUID)
            : std::nullopt;
    const std::vector<WindowViewEntry> entries =
        model()->entries(dock.windowGrouping.value_or(WindowViewGrouping::none), display);
    return TileBuilder::windowTiles(
        entries,
        [this](const std::string &id) -> Tile::App {
            // An id without a handle yields a null application for the tile.
            const auto handle = handles_.find(id);
            return handle != handles_.end() ? handle->second.app : nullptr;
        },
        services);
}

// May be called repeatedly: the call that starts window view refreshes whatever the argument says,
// later ones only on request. Each refusal goes through stop(), which also works when nothing
// runs.
bool WindowViewFeature::update(const DockSettings &settings, bool refresh) {
    const bool runs = host_ && host_->runtimeReady() && wantsWindowView(settings) &&
                      host_->usable(Capability::windowTracking).isAvailable();
    if (!runs) {
        stop();
        return false;
    }
    if (!observing_) {
        observe();
        model()->refresh();
    } else if (refresh) {
        model()->refresh();
    }
    return true;
}

void WindowViewFeature::observe() {
    // Set before the lookup below, so that window view counts as started even without system
    // events; otherwise each tick would start and refresh it again.
    observing_ = true;
    platform::SystemEvents *events = platform::Platform::current().systemEvents.get();
    if (events == nullptr) {
        return;
    }
    const std::weak_ptr<WindowViewFeature> weak = weak_from_this();
    for (const platform::SystemEvent event : workspaceChanges) {
        observers_.push_back(events->subscribe(event, [weak](const platform::SystemEventInfo &) {
            if (const auto self = weak.lock()) {
                self->watcher()->signal();
            }
        }));
    }
}

// Uses the members and not model() or watcher(), so that stopping never creates them. The reset
// makes a fetch still under way stale: it may finish, but leaves handles_ empty.
void WindowViewFeature::stop() {
    observers_.clear();
    observing_ = false;
    if (watcher_) {
        watcher_->stop();
    }
    handles_.clear();
    if (model_) {
        model_->reset();
    }
}

void WindowViewFeature::fetch(std::function<void(std::vector<WindowViewRecord>)> completion) {
    // Without window control the watcher gets an empty set of processes, and the model an empty
    // list instead of no answer.
    if (!host_ || !backend_.canControlWindows || !backend_.canControlWindows()) {
        handles_.clear();
        watcher()->sync({});
        completion({});
        return;
    }
    std::vector<App> apps = host_->runningApps();
    // Must come first, since the sorting and the loops below dereference each entry.
    std::erase(apps, nullptr);
    const auto launched = [](const App &app) {
        // An unknown launch date sorts before the known ones: none, 20, 10 becomes none, 10, 20.
        // The stable sort leaves equal dates in the host's order.
        return app->launchDate().value_or(-std::numeric_limits<double>::infinity());
    };
    std::stable_sort(apps.begin(), apps.end(), [&](const App &left, const App &right) {
        return launched(left) < launched(right);
    });
    std::set<std::int32_t> pids;
    for (const App &app : apps) {
        pids.insert(app->pid());
    }
    if (viaHelper_) {
        // Stored before sync(), so that a watch begun for these processes reads the present state
        // of the link.
        viaHelper_->store(HelperLink::shared().isStarted());
    }
    watcher()->sync(pids);
    if (apps.empty()) {
        handles_.clear();
        completion({});
        return;
    }
    auto job = std::make_shared<Fetch>();
    job->displays = host_->displays();
    job->generation = model()->generation();
    job->completion = std::move(completion);
    job->answers.resize(apps.size());
    // The full count is set before the first question, so an application that answers at once
    // cannot end the fetch while others are still to be asked.
    job->outstanding = apps.size();
    job->apps = std::move(apps);
    // Held here until it completes: an application may drop its answer without giving one.
    inFlight_ = job;
    const std::weak_ptr<WindowViewFeature> weak = weak_from_this();
    if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
        // An application that has not answered by then counts as having no windows.
        // The fetch holds its guard, so the guard holds the fetch weakly.
        const std::weak_ptr<Fetch> pending = job;
        job->guard = loop->postAfter(fetchGuard, [weak, pending] {
            const auto self = weak.lock();
            if (const auto fetch = pending.lock(); self && fetch) {
                self->fetched(fetch);
            }
        });
    }
    for (std::size_t index = 0; index < job->apps.size(); ++index) {
        // The callback holds the job strongly and the feature weakly: an answer can come after the
        // feature is gone and is then ignored.
        backend_.windows(job->apps[index], [weak, job, index](std::vector<Window> windows) {
            if (const auto self = weak.lock()) {
                self->answered(job, index, std::move(windows));
            }
        });
    }
}

void WindowViewFeature::answered(const std::shared_ptr<Fetch> &fetch, std::size_t index,
                                 std::vector<Window> windows) {
    // A second answer from the same application must not count: with two applications asked, it
    // would bring outstanding to 0 while the other is still silent.
    if (fetch->done || fetch->answers[index]) {
        return;
    }
    fetch->answers[index] = std::move(windows);
    if (--fetch->outstanding == 0) {
        fetched(fetch);
    }
}

void WindowViewFeature::fetched(const std::shared_ptr<Fetch> &fetch) {
    if (fetch->done) {
        return;
    }
    fetch->done = true;
    fetch->guard.cancel();
    // A newer fetch may have taken this place already; only the fetch's own entry is released.
    if (inFlight_ == fetch) {
        inFlight_.reset();
    }
    std::map<std::string, Handle> handles;
    std::vector<WindowViewRecord> records;
    for (std::size_t index = 0; index < fetch->apps.size(); ++index) {
        const App &app = fetch->apps[index];
        // Happens when the guard ended the wait; the applications that did answer are still
        // listed.
        if (!fetch->answers[index]) {
            continue;
        }
        const bool active = backend_.isActive && backend_.isActive(app);
        const std::int32_t pid = app->pid();
        for (const Window &window : *fetch->answers[index]) {
            // Both sides must reach the limit: 100 by 100 stays, 99 by 400 goes. Minimised windows
            // are kept whatever their size.
            if (!window.isMinimized &&
                (window.frame.width() < smallestSide || window.frame.height() < smallestSide)) {
                continue;
            }
            std::string id = windowID(window, pid);
            // Copies the id as the key; the record below then moves it away, so the order matters.
            handles[id] = Handle{window, app};
            records.push_back(
                {.id = std::move(id),
                 .pid = pid,
                 .appName = app->localizedName().value_or(""),
                 .title = window.title,
                 .isMinimized = window.isMinimized,
                 .isFocused = window.isMain && active,
                 .displayUUID = WindowCatalogProjection::display(window.frame, fetch->displays)});
        }
    }
    // A fetch made stale by a stop or reset since it began leaves the handles alone; the model
    // drops its records by the same token.
    if (model()->generation() == fetch->generation) {
        // Replaced before completion runs, so that a rebuild it sets off finds a handle for each
        // new id.
        handles_ = std::move(handles);
    }
    const auto completion = std::move(fetch->completion);
    if (completion) {
        completion(std::move(records));
    }
}

} // namespace moorlane
