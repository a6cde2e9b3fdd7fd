// The one coordinator of the running application. It owns the current settings and the one
// funnel through which they change, the dock features, and the state every other part of the
// application reaches the docks through. This file holds what the manager is made of: its
// published values, its stored state, its construction and the calls of the feature kit; its
// life after construction (start, shutdown, displays, the settings funnel, rebuilds) is added by
// the files of those concerns.
//
//     auto manager = DockManager::make();                       // builds state; reads nothing
//     manager->seams.displayProvider = [&] { return displays; };  // before start
//     Subscription s = manager->objectWillChange.subscribe([] { /* a value is about to change */
//     });
//
// The manager lives in a shared pointer, so that everything it installs can hold it weakly
// (guarded()). All of it belongs to the main thread; no lock guards its state.
#pragma once

#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/placement/MakeRoomController.h"
#include "Moorlane/previews/WindowViewFeature.h"
#include "Moorlane/support/AppActivationServices.h"
#include "Moorlane/support/DisplayInfo.h"
#include "Moorlane/support/ManagerSeams.h"
#include "Moorlane/systemdock/SystemDockEdgeClamp.h"
#include "Moorlane/systemdock/SystemDockMirror.h"
#include "control/cli/DockFocusTarget.h"
#include "core/coexistence/Coexistence.h"
#include "core/coexistence/RebuildPlan.h"
#include "core/coexistence/SystemDockWatch.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/foundation/Path.h"
#include "core/foundation/Uuid.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsRead.h"
#include "platform/runtime/Published.h"
#include "platform/runtime/Sync.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

class DockEditFeature;
class DockPanelController;
class PinFeature;
class StacksFeature;

class DockManager final : public DockFocusTarget, public std::enable_shared_from_this<DockManager> {
    struct Token {};

  public:
    template <class T> using Published = platform::Published<T>;

    struct Notice {
        // Wall seconds.
        double date = 0;
        std::string text;

        bool operator==(const Notice &) const = default;
    };

    struct PollCounters {
        int runningAppsCalls = 0;
        int rebuilds = 0;
        int fullScreenChecks = 0;
        int systemDockChecks = 0;
        int badgeReads = 0;
        int trashReads = 0;
        int arrayChanges = 0;
        int policyChanges = 0;

        bool operator==(const PollCounters &) const = default;
    };

    // The manager with the given catalogue feature in place of a new one and the given settings
    // file in place of the default one. It only builds state: it reads no file, installs no
    // observer and starts no timer.
    static std::shared_ptr<DockManager>
    make(std::shared_ptr<WindowCatalogFeature> catalogFeature = nullptr,
         std::optional<Path> settingsURL = std::nullopt);
    // The process's manager, built on first access with neither; never replaced. First access is
    // on the main thread when launching finishes.
    static const std::shared_ptr<DockManager> &shared();

    DockManager(Token, std::shared_ptr<WindowCatalogFeature> catalogFeature,
                std::optional<Path> settingsURL);
    ~DockManager() override;
    DockManager(const DockManager &) = delete;
    DockManager &operator=(const DockManager &) = delete;

    // ---- Published values: each announces on objectWillChange before it changes ----

    // Sent before any published value changes.
    platform::Subject objectWillChange;
    Published<int> diagnosticsErasing{0};
    Published<std::optional<bool>> diagnosticsDeletionResult;
    Published<DockSettings> settings;
    Published<std::vector<DisplayInfo>> displays;
    // Always holds an environment; optional only because a published value starts empty.
    Published<std::optional<RuntimeEnvironment>> publishedEnvironment{
        RuntimeEnvironment::unrestricted()};
    Published<std::optional<Coexistence::Plan>> coexistence;
    Published<std::optional<std::string>> notice;
    Published<std::vector<Notice>> noticeLog;
    Published<bool> docksHiddenByShortcut{false};
    Published<std::map<std::string, DockEdge>> systemDockEdges;
    Published<std::set<std::string>> fullScreenDisplays;
    Published<std::optional<std::string>> systemDockSlidesInOn;
    Published<SystemDockMirror::Access> systemDockMirrorAccess{
        SystemDockMirror::Access::notConnected};
    Published<int> systemDockMirrorRevision{0};

    // Sent once after every completed rebuild of the panels.
    platform::Subject barsDidRebuild;

    const RuntimeEnvironment &environment() const { return *publishedEnvironment.value(); }

    // ---- Seams: replaceable before start ----
    ManagerSeams seams;
    AppActivationServices appActivationServices;

    // ---- Lifecycle ----
    bool didStart() const { return didStart_; }
    bool didShutDown() const { return didShutDown_; }
    bool runtimeFeaturesStarted() const { return runtimeFeaturesStarted_; }
    std::uint64_t runtimeAccessGeneration() const { return runtimeAccessGeneration_; }
    // Set and cleared by the application shell.
    bool isRelaunching = false;

    // ---- Settings file ----
    const Path &settingsURL() const { return settingsURL_; }
    const Path &requestedSettingsURL() const { return requestedSettingsURL_; }
    const std::optional<SettingsLocation> &settingsLocation() const { return settingsLocation_; }
    const std::optional<SettingsRead> &boundRead() const { return boundRead_; }
    const std::optional<std::string> &readOnlyReason() const { return readOnlyReason_; }
    bool isFirstRun() const { return isFirstRun_; }

    // ---- Change bookkeeping ----
    std::uint64_t arrangementGeneration() const { return arrangementGeneration_; }
    const std::map<Uuid, std::uint64_t> &selectionGenerations() const {
        return selectionGenerations_;
    }
    // Nesting depth of work the manager does on its own: a change made inside counts as
    // automatic.
    int automaticDepth() const { return automaticDepth_; }
    int applyDepth() const { return applyDepth_; }
    int replacementDepth() const { return replacementDepth_; }
    int menuTrackingDepth() const { return menuTrackingDepth_; }
    int internalDragDepth() const { return internalDragDepth_; }

    // ---- Displays, running applications ----
    bool screensAwake() const { return screensAwake_; }
    bool sessionActive() const { return sessionActive_; }
    const RebuildPlan &rebuildPlan() const { return rebuildPlan_; }
    const PollCounters &counters() const { return counters_; }
    std::int32_t dockPID() const { return dockPID_; }
    const std::set<std::int32_t> &regularPIDs() const { return regularPIDs_; }
    // The panel controller of a shown dock; nullptr for a dock that is not shown.
    std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const;
    std::size_t controllerCount() const { return controllers_.size(); }

    // ---- Collaborators ----
    const MakeRoomController &makeRoom() const { return makeRoom_; }
    const SystemDockMirror &systemDockMirror() const { return systemDockMirror_; }
    const SystemDockWatch &systemDockWatch() const { return systemDockWatch_; }

    // ---- Features, in their fixed order ----
    const std::vector<std::shared_ptr<DockFeature>> &features() const { return features_; }
    std::shared_ptr<WindowCatalogFeature> windowCatalogFeature() const;
    std::shared_ptr<WindowViewFeature> windowView() const;
    std::shared_ptr<DockEditFeature> editMode() const;
    std::shared_ptr<StacksFeature> stacks() const;
    std::shared_ptr<PinFeature> pin() const;

    // The features' bar observers, in feature order.
    std::vector<BarObserver *> barObservers() const;

    // ---- The feature kit's calls: every feature in order, on the main thread ----

    // Starts every feature as automatic work and marks them started. Once per runtime start;
    // nothing after shutdown or while they run.
    void startRuntimeFeatures();
    // Shuts every feature down when they were started, and marks them stopped.
    void stopRuntimeFeatures();
    // Periodic work, as automatic work.
    void tickFeatures(double now);
    // Only while the features run; as automatic work.
    void featuresEnvironmentChanged();
    void featuresDisplaysChanged();
    // Only while the features run.
    void featuresSettingsChanged(const DockSettings &from, const DockSettings &to);
    void contributeFeatures(RebuildPlan &plan, const std::vector<DisplayInfo> &displays,
                            const DockSettings &settings);
    // Asks the observers in order; the first that takes the press ends the asking. True when
    // one took it.
    bool deliverMouseDown(const BarInteraction &interaction);

    // Raises the automatic depth for the life of the returned value.
    class AutomaticWork {
      public:
        explicit AutomaticWork(DockManager &manager);
        ~AutomaticWork();
        AutomaticWork(const AutomaticWork &) = delete;
        AutomaticWork &operator=(const AutomaticWork &) = delete;

      private:
        DockManager &manager_;
    };

    // A callable for a system facility or a collaborator: it holds the manager weakly, does
    // nothing once the manager is gone or has shut down, and runs `fn(manager, args...)` on the
    // main thread (handing work that arrives on another thread to the main loop).
    template <class Fn> auto guarded(Fn fn) {
        return platform::weakly(
            weak_from_this(), [fn = std::move(fn)](DockManager &manager, auto... args) mutable {
                auto run = [weak = manager.weak_from_this(), fn, args...]() mutable {
                    const auto alive = weak.lock();
                    if (alive && !alive->didShutDown_) {
                        fn(*alive, args...);
                    }
                };
                manager.seams.onMain(std::move(run));
            });
    }

    // ---- DockFocusTarget ----
    bool acceptsIntentChanges() const override;
    // Preset loading and hiding the docks by shortcut are not built yet: each refuses.
    bool loadPreset(int slot) override;
    bool setDocksHiddenByShortcut(bool hidden) override;

  private:
    friend class AutomaticWork;

    // Lifecycle.
    bool didStart_ = false;
    bool didShutDown_ = false;
    bool runtimeFeaturesStarted_ = false;
    std::uint64_t runtimeAccessGeneration_ = 0;

    // Settings file and document.
    Path settingsURL_;
    Path requestedSettingsURL_;
    std::optional<SettingsLocation> settingsLocation_;
    std::optional<SettingsRead> boundRead_;
    std::optional<std::string> readOnlyReason_;
    bool isFirstRun_ = false;

    // Change bookkeeping.
    std::uint64_t arrangementGeneration_ = 1;
    std::map<Uuid, std::uint64_t> selectionGenerations_;
    int automaticDepth_ = 0;
    int applyDepth_ = 0;
    int replacementDepth_ = 0;
    int menuTrackingDepth_ = 0;
    int internalDragDepth_ = 0;

    // Displays, environment and idle.
    bool screensAwake_ = true;
    bool sessionActive_ = true;
    RebuildPlan rebuildPlan_;
    std::map<Uuid, std::shared_ptr<DockPanelController>> controllers_;
    PollCounters counters_;

    // Running applications.
    std::set<std::int32_t> regularPIDs_;
    std::int32_t dockPID_ = -1;

    // Owned collaborators.
    std::vector<std::shared_ptr<DockFeature>> features_;
    MakeRoomController makeRoom_;
    SystemDockMirror systemDockMirror_;
    SystemDockEdgeClamp edgeClamp_;
    SystemDockWatch systemDockWatch_;

    // Every published value's announcement, forwarded to objectWillChange.
    std::vector<platform::Subscription> announcements_;
};

} // namespace moorlane
