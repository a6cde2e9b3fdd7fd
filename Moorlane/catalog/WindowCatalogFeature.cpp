/*
 * Wires a WindowCatalog to the clock, scheduler and adapters at construction, then feeds it
 * access, displays, processes and dock consumers. When access, displays or processes change, the
 * onInvalidation listener hears first and the catalogue is updated last; the catalogue's own
 * changes come back through changed() to onChange and the host's rebuild. Listeners run in the
 * middle of these methods and may call back in, which is why permanentlyStopped_ and the epochs
 * are tested again afterwards. Event subscriptions last only while something needs window data, as
 * updateObservers() decides. shutdown() merely withdraws access and consumers, whereas
 * finishShutdown() cannot be undone.
 */
#include "Moorlane/catalog/WindowCatalogFeature.h"

#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/CatalogSourceAdmission.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace moorlane {

// Reaches the catalogue and the feature from closures made before them, without keeping either.
struct WindowCatalogFeature::Binding {
    // Null until the constructor has built the catalogue and again once the destructor has dropped
    // it, so a closure has to test it at each call.
    WindowCatalog *catalog = nullptr;
    WindowCatalogFeature *feature = nullptr;
};

// The default scheduler: main-loop jobs by ID.
struct WindowCatalogFeature::Timing {
    std::function<double()> now;
    // An entry leaves just before its work runs or when it is cancelled, so an ID found here
    // belongs to a job still waiting.
    std::unordered_map<Uuid, platform::WorkItem> jobs{};
};

CatalogFeatureEvents CatalogFeatureEvents::system() {
    return CatalogFeatureEvents{.observe = [](std::function<void()> handler) {
        std::vector<platform::Subscription> tokens;
        platform::SystemEvents *events = platform::Platform::current().systemEvents.get();
        if (events == nullptr) {
            // An empty list is a valid answer: updateObservers() still counts the installation as
            // done and reads the processes once.
            return tokens;
        }
        for (const platform::SystemEvent event : {platform::SystemEvent::applicationHidden,
                                                  platform::SystemEvent::applicationUnhidden}) {
            tokens.push_back(events->subscribe(
                event, [handler](const platform::SystemEventInfo &) { handler(); }));
        }
        return tokens;
    }};
}

WindowCatalogFeature::WindowCatalogFeature() : WindowCatalogFeature(Options{}) {}

// The adapters and the catalogue need each other. The adapters are made first, because the
// catalogue takes their sources; their closures look the catalogue up through binding_ and report
// no context and no displays until it is entered there. Clock, schedule and cancel go to both, so
// times and job IDs mean the same on either side.
WindowCatalogFeature::WindowCatalogFeature(Options options)
    : binding_(std::make_shared<Binding>()), timing_(std::make_shared<Timing>()),
      registry_(std::make_shared<CatalogProcessRegistry>()),
      admission_(std::make_shared<CatalogSourceAdmission>()),
      events_(options.events ? std::move(*options.events) : CatalogFeatureEvents::system()) {
    binding_->feature = this;
    std::function<double()> now = options.now;
    if (!now) {
        now = [] { return platform::Platform::current().clock->monotonic(); };
    }
    timing_->now = now;
    WindowCatalog::Schedule schedule = options.schedule;
    WindowCatalog::CancelScheduled cancel = options.cancelScheduled;
    // The two defaults form a pair: the default cancel finds only IDs that the default schedule
    // stored, so options with their own schedule need their own cancelScheduled too.
    if (!schedule) {
        const std::weak_ptr<Timing> weak = timing_;
        schedule = [weak](double at, std::function<void()> work) {
            const Uuid id = Uuid::random();
            const auto timing = weak.lock();
            if (!timing) {
                return id;
            }
            double delay = at - timing->now();
            // Written as a negation so that NaN is caught along with times already past. Work due
            // at 10.0 when the clock reads 10.4 gives -0.4 and is posted with a delay of 0.
            if (!(delay >= 0)) {
                delay = 0;
            }
            timing->jobs[id] = platform::Platform::current().mainLoop->postAfter(
                delay, [weak, id, work = std::move(work)] {
                    // The entry goes before the work runs, so work that cancels its own ID or
                    // schedules again finds no trace of the finished job.
                    if (const auto alive = weak.lock()) {
                        alive->jobs.erase(id);
                    }
                    work();
                });
            return id;
        };
    }
    if (!cancel) {
        const std::weak_ptr<Timing> weak = timing_;
        cancel = [weak](const Uuid &id) {
            const auto timing = weak.lock();
            if (!timing) {
                return;
            }
            if (const auto found = timing->jobs.find(id); found != timing->jobs.end()) {
                found->second.cancel();
                timing->jobs.erase(found);
            }
        };
    }
    const std::weak_ptr<Binding> weakBinding = binding_;
    adapters_ = WindowCatalogAdapters::make(WindowCatalogAdapters::Parts{
        .registry = registry_,
        .admission = admission_,
        .currentContext = [weakBinding]() -> std::optional<CatalogQueryContext> {
            const auto bound = weakBinding.lock();
            if (!bound || bound->catalog == nullptr) {
                return std::nullopt;
            }
            return bound->catalog->currentQueryContext();
        },
        .now = now,
        .io = std::move(options.io),
        .actionIO = std::move(options.actionIO),
        .currentDisplays =
            [weakBinding] {
                const auto bound = weakBinding.lock();
                return bound && bound->catalog ? bound->catalog->displays()
                                               : std::vector<CatalogDisplay>{};
            },
        .schedule = schedule,
        .cancelScheduled = cancel});
    catalog_ = std::make_unique<WindowCatalog>(adapters_->sources(), now, schedule, cancel);
    binding_->catalog = catalog_.get();
    catalog_->setOnChange([weakBinding] {
        if (const auto bound = weakBinding.lock(); bound && bound->feature) {
            bound->feature->changed();
        }
    });
}

WindowCatalogFeature::~WindowCatalogFeature() {
    // Cut off first, so that nothing the teardown below sets off can call into a feature that is
    // half destroyed.
    binding_->feature = nullptr;
    catalog_->setOnChange(nullptr);
    catalog_.reset();
    binding_->catalog = nullptr;
    // Covers the default scheduler only; with a schedule from the options this map stays empty.
    for (auto &job : timing_->jobs) {
        job.second.cancel();
    }
}

void WindowCatalogFeature::setHostFor(HostFor hostFor) { hostFor_ = std::move(hostFor); }

void WindowCatalogFeature::start(const std::shared_ptr<DockManager> &manager) {
    // Without a hostFor_ the host is null, and startWith() then hands the catalogue nothing.
    startWith(hostFor_ ? hostFor_(manager) : nullptr);
}

void WindowCatalogFeature::startWith(std::shared_ptr<CatalogFeatureHost> host) {
    host_ = std::move(host);
    if (!host_) {
        return;
    }
    accessFromHost();
    displaysChanged(host_->displays());
}

void WindowCatalogFeature::accessFromHost() {
    if (host_) {
        setAccess(host_->environment(), host_->isActive());
    }
}

void WindowCatalogFeature::environmentChanged() { accessFromHost(); }

// Reversible: host, catalogue and listeners stay, and a later setAccess() with granted true brings
// the feature back. Emptying the consumers ends the docks' demand. Without a host an environment
// built from default facts stands in, since setAccess() needs one.
void WindowCatalogFeature::shutdown() {
    if (permanentlyStopped_) {
        return;
    }
    setAccess(host_ ? host_->environment() : RuntimeEnvironment(RuntimeFacts{}), false);
    syncConsumers({});
}

void WindowCatalogFeature::finishShutdown() {
    if (permanentlyStopped_) {
        return;
    }
    // Set before the listener is told, so whatever it calls back into returns at once, and a
    // setAccess() still waiting on its own listener stops at its second check.
    permanentlyStopped_ = true;
    accessEpoch_ = Uuid::random();
    invalidated(CatalogInvalidation::safety());
    endAllActions();
    catalog_->shutdown();
    removeObservers();
    consumers_.clear();
    host_.reset();
}

void WindowCatalogFeature::invalidated(const CatalogInvalidation &invalidation) {
    if (onInvalidation) {
        onInvalidation(invalidation);
    }
}

// Tells the listener, ends the window actions and only then updates the catalogue, so switching
// stops before the data changes. The first call counts as a change because access_ is still empty.
void WindowCatalogFeature::setAccess(const RuntimeEnvironment &environment, bool granted,
                                     std::uint64_t runtimeAccessGeneration) {
    if (permanentlyStopped_) {
        return;
    }
    const bool accessChanged =
        !access_ || !(access_->environment == environment) || access_->granted != granted;
    const Uuid epoch = Uuid::random();
    // Marks this call as the latest. If the listener below calls setAccess() again, the inner call
    // draws a new epoch and the outer one stops after the hook. For example, an outer call
    // granting access whose listener withdraws it must not go on to hand the catalogue the older
    // grant.
    accessEpoch_ = epoch;
    access_ = CatalogFeatureAccess{environment, granted};
    if (accessChanged) {
        invalidated(CatalogInvalidation::safety());
    }
    if (permanentlyStopped_ || accessEpoch_ != epoch) {
        return;
    }
    if (accessChanged) {
        endAllActions();
    }
    // Reached without a change as well, since the generation may be new while environment and flag
    // are the same.
    catalog_->setAccess(environment, granted, runtimeAccessGeneration);
    updateObservers();
}

void WindowCatalogFeature::displaysChanged(const std::vector<DisplayInfo> &displays) {
    std::vector<CatalogDisplay> list;
    // Asked only with displays to place: a list without any needs no window server.
    platform::WindowServer *server =
        displays.empty() ? nullptr : platform::Platform::current().windowServer.get();
    for (const DisplayInfo &display : displays) {
        std::optional<Rect> bounds;
        if (server != nullptr) {
            bounds = server->displayBounds(display.displayID);
        }
        // A display whose bounds are unknown stays in the list with an empty rectangle, so its
        // UUID can still be matched.
        list.push_back(CatalogDisplay{.uuid = display.uuid, .bounds = bounds.value_or(Rect{})});
    }
    // The listener hears only of a real difference, and does so while the catalogue still holds
    // the old displays.
    if (!(list == catalog_->displays())) {
        invalidated(CatalogInvalidation::displays());
    }
    catalog_->setDisplays(list);
}

void WindowCatalogFeature::invalidate(const CatalogInvalidation &invalidation) {
    if (permanentlyStopped_) {
        return;
    }
    // The listener may call finishShutdown(), hence the second test of the flag right after it.
    invalidated(invalidation);
    if (permanentlyStopped_) {
        return;
    }
    // These two kinds take the ground from every action, and an ended process only from its own.
    // Space and display changes leave running actions alone.
    if (invalidation.kind == CatalogInvalidation::Kind::safety ||
        invalidation.kind == CatalogInvalidation::Kind::documentReplaced) {
        endAllActions();
    }
    if (invalidation.kind == CatalogInvalidation::Kind::processEnded && invalidation.process) {
        endActions(*invalidation.process);
    }
    catalog_->invalidate(invalidation);
}

void WindowCatalogFeature::endAllActions() {
    for (const WindowSwitchContext &context : adapters_->actionContexts()) {
        adapters_->endAction(context);
    }
}

void WindowCatalogFeature::endActions(const ProcessInstanceID &process) {
    for (const WindowSwitchContext &context : adapters_->actionContexts()) {
        if (context.process == process) {
            adapters_->endAction(context);
        }
    }
}

void WindowCatalogFeature::syncConsumers(const std::vector<CatalogDockConsumer> &consumers) {
    // The comparison includes the order of the docks. Stopping at an equal list spares the
    // catalogue a needless update when the same settings are synced again.
    if (permanentlyStopped_ || consumers == consumers_) {
        return;
    }
    consumers_ = consumers;
    catalog_->setDockConsumers(consumers_);
    updateObservers();
}

bool WindowCatalogFeature::wantsMetadataPoll() const { return catalog_->hasVisibleDockDemand(); }

void WindowCatalogFeature::pollMetadata() {
    if (wantsMetadataPoll()) {
        catalog_->requestMetadata();
    }
}

// Each doubt is settled in favour of showing the application: a dock that is no consumer, a
// context the host calls outdated, or a process the registry does not know. Only an explicit
// exclude from the catalogue leaves the tile out.
bool WindowCatalogFeature::includeExtra(const platform::RunningApplication &app,
                                        const Uuid &dockID) const {
    const auto consumer =
        std::find_if(consumers_.begin(), consumers_.end(),
                     [&](const CatalogDockConsumer &each) { return each.dockID == dockID; });
    if (consumer == consumers_.end()) {
        return true;
    }
    if (host_ && !host_->isCurrent(consumer->context)) {
        return true;
    }
    const auto process = registry_->process(app.pid());
    if (!process) {
        return true;
    }
    // Compares the object, not just the number. If process 500 ended and its number now belongs to
    // another application, the decision held for that one says nothing about the object passed in.
    if (registry_->application(process->instance).get() != &app) {
        return true;
    }
    return catalog_->decision(process->instance, dockID) != RunningAppFilterDecision::exclude;
}

// One undecided process is enough for true. When all are decided, or none is listed, the answer
// rests on whether window presence can be read at all; before the first setAccess() that is
// unknown and counts as a fallback.
bool WindowCatalogFeature::hasFallback(const Uuid &dockID) const {
    const bool consumes =
        std::any_of(consumers_.begin(), consumers_.end(),
                    [&](const CatalogDockConsumer &each) { return each.dockID == dockID; });
    if (!consumes) {
        return false;
    }
    for (const CatalogProcess &process : catalog_->processes()) {
        if (catalog_->decision(process.instance, dockID) ==
            RunningAppFilterDecision::fallbackUnknown) {
            return true;
        }
    }
    if (!access_) {
        return true;
    }
    return !access_->environment.availability(Capability::windowPresence).isAvailable();
}

void WindowCatalogFeature::changed() {
    // Comes first because the change may have opened or closed the panel, and with it the need for
    // the observers.
    updateObservers();
    if (onChange) {
        onChange();
    }
    // Tested after onChange, which may have finished the feature and dropped the host.
    if (host_ && !permanentlyStopped_) {
        host_->scheduleRebuild();
    }
}

// A visible dock counts by itself; an open panel counts only while access is granted.
bool WindowCatalogFeature::hasSourceDemand() const {
    return catalog_->hasVisibleDockDemand() ||
           (access_ && access_->granted && catalog_->panelSnapshot().has_value());
}

void WindowCatalogFeature::workspaceChanged() {
    if (permanentlyStopped_ || !hasSourceDemand()) {
        return;
    }
    // Without a host the list is empty, so every process known so far is treated as ended.
    updateProcesses(host_ ? host_->runningApps()
                          : std::vector<std::shared_ptr<platform::RunningApplication>>{});
    if (!permanentlyStopped_) {
        catalog_->requestMetadata();
    }
}

// Brings registry, actions, listener and catalogue in line with the applications now running, in
// that order. Null and terminated entries are dropped first.
void WindowCatalogFeature::updateProcesses(
    const std::vector<std::shared_ptr<platform::RunningApplication>> &apps) {
    if (permanentlyStopped_) {
        return;
    }
    std::vector<ProcessInstanceID> previous;
    // Taken before anything is bound, as the ended instances are found by comparing this list with
    // the new one.
    for (const CatalogProcess &process : catalog_->processes()) {
        previous.push_back(process.instance);
    }
    std::vector<std::shared_ptr<platform::RunningApplication>> kept;
    std::unordered_set<std::int32_t> pids;
    for (const auto &app : apps) {
        if (app && !app->isTerminated()) {
            kept.push_back(app);
            pids.insert(app->pid());
        }
    }
    for (const auto &entry : registry_->snapshot()) {
        if (pids.count(entry.first) != 0) {
            continue;
        }
        // The number the binding is stored under; remove() still checks the object.
        if (const auto bound = registry_->application(entry.second.instance)) {
            registry_->remove(entry.first, bound);
        }
    }
    std::vector<CatalogProcess> listed;
    std::unordered_set<ProcessInstanceID> current;
    for (const auto &app : kept) {
        listed.push_back(registry_->bind(app));
        current.insert(listed.back().instance);
    }
    // Compares instances rather than process numbers, so a process counts as ended even when its
    // number is in use again under a new instance.
    for (const ProcessInstanceID &instance : previous) {
        if (current.count(instance) != 0) {
            continue;
        }
        endActions(instance);
        // Only the listener is told here. The catalogue works out the ended instances itself in
        // setProcesses(), so calling invalidate() would make it handle each of them twice.
        invalidated(CatalogInvalidation::processEnded(instance));
    }
    if (!permanentlyStopped_) {
        catalog_->setProcesses(listed);
    }
}

// Can be called at any time and as often as wanted: it installs once when demand appears and
// removes when demand ends.
void WindowCatalogFeature::updateObservers() {
    if (!hasSourceDemand() || permanentlyStopped_) {
        removeObservers();
        return;
    }
    // An epoch means installed or being installed. The test also stops the loop in which
    // updateProcesses() below changes the catalogue and changed() leads back here.
    if (observerEpoch_ || installingObservers_) {
        return;
    }
    // Needed besides the epoch: if demand ends inside observe(), removeObservers() clears the
    // epoch, and a second installation could otherwise start within the first.
    installingObservers_ = true;
    const Uuid epoch = Uuid::random();
    observerEpoch_ = epoch;
    const std::weak_ptr<Binding> weak = binding_;
    std::vector<platform::Subscription> tokens = events_.observe([weak, epoch] {
        const auto bound = weak.lock();
        if (!bound || bound->feature == nullptr) {
            return;
        }
        WindowCatalogFeature &feature = *bound->feature;
        // A handler of an earlier installation carries an old epoch and is ignored, even if its
        // event was already on the way.
        if (feature.observerEpoch_ == epoch && feature.hasSourceDemand()) {
            feature.workspaceChanged();
        }
    });
    installingObservers_ = false;
    if (!permanentlyStopped_ && observerEpoch_ == epoch && hasSourceDemand()) {
        observers_ = std::move(tokens);
        // Reads the processes at once, since whatever started or quit while nobody observed was
        // missed.
        updateProcesses(host_ ? host_->runningApps()
                              : std::vector<std::shared_ptr<platform::RunningApplication>>{});
    }
    // Tokens of an installation overtaken while it ran end here, with the vector.
}

void WindowCatalogFeature::removeObservers() {
    // Epoch and member are emptied before the subscriptions end, so a call that comes back while
    // they end finds the feature already not observing.
    observerEpoch_.reset();
    std::vector<platform::Subscription> tokens = std::move(observers_);
    observers_.clear();
    tokens.clear();
}

// As an example, a shown tab set to off hides the applications even with the global option on; a
// tab that says neither follows that option, as does a dock with no shown tab or one whose set
// cannot be found.
bool WindowCatalogFeature::showsRunningApps(const DockSettings &settings, const Uuid &dockID) {
    const auto &docks = settings.docks;
    const auto dock = std::find_if(docks.begin(), docks.end(),
                                   [&](const DockConfig &config) { return config.id == dockID; });
    if (dock != docks.end() && dock->isActionPad()) {
        return false;
    }
    const auto shown = settings.shownTab(dockID);
    if (!shown) {
        return settings.showRunningApps;
    }
    const DockTabSet *set = nullptr;
    for (const DockConfig &config : docks) {
        if (const DockTabSet *own = config.ownTabs.set(); own && own->id == shown->setID) {
            set = own;
            break;
        }
    }
    if (set == nullptr && settings.sharedTabs.id == shown->setID) {
        set = &settings.sharedTabs;
    }
    if (set == nullptr) {
        return settings.showRunningApps;
    }
    for (const DockTab &tab : set->tabs) {
        if (tab.id != shown->tabID) {
            continue;
        }
        if (tab.runningApps == RunningAppsChoice::on) {
            return true;
        }
        if (tab.runningApps == RunningAppsChoice::off) {
            return false;
        }
        // The shown tab was found but makes no choice of its own, so searching on is pointless and
        // the global option decides.
        break;
    }
    return settings.showRunningApps;
}

std::vector<CatalogDockConsumer> WindowCatalogFeature::dockConsumers(
    const DockSettings &settings, const std::set<std::string> &connected,
    const std::set<Uuid> &visible, const std::map<Uuid, RenderContext> &contexts) {
    std::vector<CatalogDockConsumer> consumers;
    for (const DockConfig &dock : settings.docks) {
        if (!dock.enabled || !connected.count(dock.displayUUID) || dock.mirrorsSystemDock == true ||
            !showsRunningApps(settings, dock.id)) {
            continue;
        }
        // Left empty, it means that windows on any display count.
        std::optional<std::string> scope;
        if (dock.runningAppMonitorScope == RunningAppMonitorScope::dockDisplay) {
            scope = dock.displayUUID;
        }
        // With neither limit the dock shows its applications whatever their windows do. A dock
        // limited to display A gets the filter {A, false}, one limited to current desktops {none,
        // true}; one with neither is skipped.
        if (!scope && !dock.runningAppsOnCurrentDesktops) {
            continue;
        }
        // includeExtra() later asks the host whether this context is still current, so a dock that
        // has not been rendered cannot be a consumer yet.
        const auto context = contexts.find(dock.id);
        if (context == contexts.end()) {
            continue;
        }
        // A hidden dock is listed too, with visible false, so its filter is known although it is
        // not on screen.
        consumers.push_back(CatalogDockConsumer{
            .dockID = dock.id,
            .context = context->second,
            .displayUUID = dock.displayUUID,
            .filter = WindowSpatialFilter{.displayUUID = std::move(scope),
                                          .onCurrentDesktops = dock.runningAppsOnCurrentDesktops},
            .visible = visible.count(dock.id) > 0});
    }
    return consumers;
}

} // namespace moorlane
