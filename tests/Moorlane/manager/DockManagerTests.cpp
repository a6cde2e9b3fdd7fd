// The dock manager as it is built: its initial state, its nine features in their fixed order, its
// published values, the feature kit's calls, and its seams.
#include "Moorlane/manager/DockManager.h"

#include "Moorlane/appicons/AppIconsFeature.h"
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/previews/WindowViewFeature.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A catalogue feature that records every call it is given with the manager's automatic depth at
// that moment, and observes bars.
class RecordingCatalog final : public WindowCatalogFeature, public BarObserver {
  public:
    void start(const std::shared_ptr<DockManager> &manager) override {
        // Set before the call is recorded, because record() reads the depth through it; the other
        // way round, the start would be noted with -1.
        manager_ = manager;
        record("start");
    }
    void shutdown() override { record("shutdown"); }
    // The time is cut to whole seconds to keep the expected text simple: 12.0 gives "tick 12".
    void tick(double now) override { record("tick " + std::to_string(static_cast<int>(now))); }
    void displaysChanged(const std::vector<DisplayInfo> &displays) override {
        record("displays " + std::to_string(displays.size()));
    }
    void settingsChanged(const DockSettings &, const DockSettings &) override {
        record("settings");
    }
    void environmentChanged() override { record("environment"); }
    void contribute(RebuildPlan &plan, const std::vector<DisplayInfo> &,
                    const DockSettings &) override {
        // Leaves a visible mark in the plan, so a test can tell that the plan it passed in is the
        // one the feature worked on.
        plan.wait("D1", HiddenReason::waitingForPreset);
        record("contribute");
    }
    // Answers itself, which puts this feature among the observers the manager asks about a press.
    BarObserver *barObserver() override { return this; }
    bool mouseDown(const BarInteraction &) override {
        // Recorded before the answer, so a press that is declined still counts as asked.
        record("mouseDown");
        return takesPresses;
    }

    // Appends the depth to the call, as in "tick 12 @1". Without a manager, before start() or once
    // the manager is gone, the suffix is "@-1".
    void record(std::string call) {
        const auto manager = manager_.lock();
        calls.push_back(std::move(call) + " @" +
                        std::to_string(manager ? manager->automaticDepth() : -1));
    }

    // Weak because the manager owns its features; a strong pointer back would keep both alive for
    // ever.
    std::weak_ptr<DockManager> manager_;
    std::vector<std::string> calls;
    // Decides the answer to a press; a test switches it on to make this feature take one.
    bool takesPresses = false;
};

TEST(DockManager, ANewManagerHasTheInitialValues) {
    SimulatedApplication app;
    const auto manager = DockManager::make();

    EXPECT_FALSE(manager->didStart());
    EXPECT_FALSE(manager->didShutDown());
    EXPECT_FALSE(manager->runtimeFeaturesStarted());
    EXPECT_EQ(manager->runtimeAccessGeneration(), 0U);
    EXPECT_EQ(manager->dockPID(), -1);
    // This generation begins at 1, unlike the runtime access generation, which begins at 0.
    EXPECT_EQ(manager->arrangementGeneration(), 1U);
    // The published value and the mirror itself are two sources for the same state and have to
    // agree from the beginning.
    EXPECT_EQ(manager->systemDockMirrorAccess.value(), SystemDockMirror::Access::notConnected);
    EXPECT_EQ(manager->systemDockMirror().access(), SystemDockMirror::Access::notConnected);
    EXPECT_EQ(manager->controllerCount(), 0U);
    // An unknown identifier gives a null pointer, so callers have to check it or know that the
    // dock exists.
    EXPECT_EQ(manager->controller(Uuid::random()), nullptr);
    EXPECT_FALSE(manager->boundRead());
    EXPECT_FALSE(manager->settingsLocation());
    EXPECT_FALSE(manager->readOnlyReason());
    // The default document, whose identifier is new each time one is made.
    DockSettings defaults;
    // The identifier and the shared tabs are taken from the manager, so the comparison below
    // covers the remaining fields of the defaults.
    defaults.documentID = manager->settings->documentID;
    defaults.sharedTabs = manager->settings->sharedTabs;
    EXPECT_EQ(manager->settings.value(), defaults);
    EXPECT_TRUE(manager->displays.value().empty());
    EXPECT_EQ(manager->environment(), RuntimeEnvironment::unrestricted());
    EXPECT_FALSE(manager->coexistence.value());
    EXPECT_TRUE(manager->noticeLog.value().empty());
    EXPECT_EQ(manager->diagnosticsErasing.value(), 0);
    EXPECT_EQ(manager->systemDockMirrorRevision.value(), 0);
    EXPECT_EQ(manager->automaticDepth(), 0);
    EXPECT_EQ(manager->counters(), DockManager::PollCounters{});
    EXPECT_EQ(manager->rebuildPlan(), RebuildPlan());
    EXPECT_TRUE(manager->screensAwake());
    EXPECT_TRUE(manager->sessionActive());
    EXPECT_FALSE(manager->systemDockWatch().scene());
    // Before the start the manager accepts no changes of intent, and a request to load a preset is
    // turned down too.
    EXPECT_FALSE(manager->acceptsIntentChanges());
    EXPECT_FALSE(manager->loadPreset(1));
}

TEST(DockManager, TheSettingsFileIsTheDefaultOneUnlessGiven) {
    SimulatedApplication app;
    // The home folder is a directory inside the test's temporary folder, so the default path never
    // points at the user's own settings.
    const Path expected = app.temp.path() / "home/.config/Moorlane/settings.json";
    EXPECT_EQ(DockManager::make()->settingsURL(), expected);
    EXPECT_EQ(DockManager::make()->requestedSettingsURL(), expected);
    // A null catalogue leaves that choice to the manager; the path given after it is used for both
    // locations as it stands.
    const auto given = DockManager::make(nullptr, Path("/elsewhere/s.json"));
    EXPECT_EQ(given->settingsURL(), "/elsewhere/s.json");
    EXPECT_EQ(given->requestedSettingsURL(), "/elsewhere/s.json");
}

TEST(DockManager, TheSharedInstanceIsOneObject) {
    SimulatedApplication app;
    const std::shared_ptr<DockManager> &first = DockManager::shared();
    // Compares the addresses of the objects, since equal settings would not prove that it is one
    // manager.
    EXPECT_EQ(first.get(), DockManager::shared().get());
    EXPECT_EQ(first->settingsURL().filename(), "settings.json");
}

TEST(DockManager, NineFeaturesInTheirFixedOrder) {
    SimulatedApplication app;
    const auto catalog = std::make_shared<RecordingCatalog>();
    for (const auto &given : {std::shared_ptr<WindowCatalogFeature>(),
                              std::shared_ptr<WindowCatalogFeature>(catalog)}) {
        // Made once without a catalogue and once with the recording one. In both rounds the
        // manager must hold exactly one catalogue, in the same place.
        const auto manager = DockManager::make(given);
        std::vector<std::string> names;
        int catalogues = 0;
        for (const auto &feature : manager->features()) {
            names.emplace_back(feature->name());
            // Counted by type as well as by name, so a given catalogue that was added beside the
            // built-in one instead of replacing it would give 2.
            catalogues += std::dynamic_pointer_cast<WindowCatalogFeature>(feature) ? 1 : 0;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"pin", "presets", "windows", "windowView",
                                                   "windowCatalog", "stacks", "edit", "keyboard",
                                                   "appIcons"}));
        EXPECT_EQ(catalogues, 1);
        // The named accessors must return the very objects in the list, not further instances of
        // the same features.
        EXPECT_EQ(manager->windowCatalogFeature(), manager->features()[4]);
        if (given) {
            // Checked by identity: the manager uses the object it was given.
            EXPECT_EQ(manager->features()[4], given);
        }
        EXPECT_EQ(manager->windowView(), manager->features()[3]);
        EXPECT_EQ(manager->pin(), manager->features()[0]);
        EXPECT_EQ(manager->stacks(), manager->features()[5]);
        EXPECT_EQ(manager->editMode(), manager->features()[6]);
    }
}

TEST(DockManager, PublishedValuesAnnounceBeforeTheyChange) {
    SimulatedApplication app;
    const auto manager = DockManager::make();
    std::vector<bool> hiddenWhenAnnounced;
    std::vector<int> revisionWhenAnnounced;
    // The callback reads the values while the announcement is running, so each entry shows what a
    // subscriber sees at that moment.
    const auto subscription = manager->objectWillChange.subscribe([&] {
        hiddenWhenAnnounced.push_back(manager->docksHiddenByShortcut.value());
        revisionWhenAnnounced.push_back(manager->systemDockMirrorRevision.value());
    });

    manager->docksHiddenByShortcut.set(true);
    // The recorded value is false although true was being set: the announcement comes first, the
    // change after it.
    EXPECT_EQ(hiddenWhenAnnounced, std::vector<bool>{false});
    manager->systemDockMirrorRevision.set(1);
    // The first 0 was noted when the other value was announced, the second just before this one
    // became 1.
    EXPECT_EQ(revisionWhenAnnounced, (std::vector<int>{0, 0}));

    // Only a difference announces.
    EXPECT_FALSE(manager->docksHiddenByShortcut.setIfChanged(true));
    // An equal copy of the whole document counts as no difference, so it must not announce either.
    EXPECT_FALSE(manager->settings.setIfChanged(DockSettings(manager->settings.value())));
    // Still the two announcements from above; both attempts with equal values were silent.
    EXPECT_EQ(hiddenWhenAnnounced.size(), 2U);
    EXPECT_TRUE(manager->fullScreenDisplays.setIfChanged({"D1"}));
    EXPECT_TRUE(manager->notice.setIfChanged("Saved."));
    // Two real differences, one in the set of displays and one in the notice, raise the count from
    // 2 to 4.
    EXPECT_EQ(hiddenWhenAnnounced.size(), 4U);

    // set() announces even an equal value.
    manager->notice.set("Saved.");
    EXPECT_EQ(hiddenWhenAnnounced.size(), 5U);
}

TEST(DockManager, StartTickAndEnvironmentRunAsAutomaticWork) {
    SimulatedApplication app;
    const auto catalog = std::make_shared<RecordingCatalog>();
    const auto manager = DockManager::make(catalog);

    // Not delivered before the features were started.
    manager->featuresSettingsChanged(DockSettings(), DockSettings());
    // Neither call may reach the catalogue yet; a feature would otherwise hear of changes before
    // its own start.
    manager->featuresEnvironmentChanged();
    EXPECT_TRUE(catalog->calls.empty());

    manager->startRuntimeFeatures();
    manager->startRuntimeFeatures(); // once per runtime start
    // The time comes back in the expected list as "tick 12".
    manager->tickFeatures(12);
    manager->featuresEnvironmentChanged();
    manager->featuresSettingsChanged(DockSettings(), DockSettings());
    // Set before the call below, which takes no argument; the feature is told about the published
    // list, hence "displays 2".
    manager->displays.set({DisplayInfo{.uuid = "D1"}, DisplayInfo{.uuid = "D2"}});
    manager->featuresDisplaysChanged();
    RebuildPlan plan;
    manager->contributeFeatures(plan, manager->displays.value(), manager->settings.value());
    // The wait the catalogue put on D1 arrives in the caller's own plan.
    EXPECT_EQ(plan.waitingDisplays().at("D1"), HiddenReason::waitingForPreset);
    manager->stopRuntimeFeatures();
    manager->stopRuntimeFeatures(); // only once

    // Stopped: not delivered any more.
    manager->featuresSettingsChanged(DockSettings(), DockSettings());
    manager->featuresEnvironmentChanged();

    // The whole record in order. Start, tick and environment run at depth 1, as automatic work;
    // settings, displays, contribution and shutdown run at depth 0. The repeated start and stop
    // and the calls outside that span leave no entry.
    EXPECT_EQ(catalog->calls,
              (std::vector<std::string>{"start @1", "tick 12 @1", "environment @1", "settings @0",
                                        "displays 2 @0", "contribute @0", "shutdown @0"}));
    // Every raise of the depth was matched by a lowering, so later work is not taken for
    // automatic.
    EXPECT_EQ(manager->automaticDepth(), 0);
    EXPECT_TRUE(manager->runtimeFeaturesStarted() == false);
}

TEST(DockManager, AFeatureWithOnlyTheDefaultsChangesNothing) {
    SimulatedApplication app;
    const auto manager = DockManager::make();
    // Only the dock is named; the other fields of the press keep their defaults.
    const BarInteraction press{.dockID = Uuid::random()};
    // None of the features has been started here, so this is how they answer before there is any
    // runtime state.
    for (const auto &feature : manager->features()) {
        if (feature->name() == AppIconsFeature::featureName ||
            feature->name() == DockEditFeature::featureName ||
            feature->name() == KeyboardFeature::featureName ||
            feature->name() == WindowsFeature::featureName) {
            // The custom icons offer the icon entries of application tiles and edit mode its
            // entries, once started; keyboard navigation only ends on a press and the windows
            // feature only notes it. None takes one.
            ASSERT_NE(feature->barObserver(), nullptr);
            EXPECT_FALSE(feature->barObserver()->mouseDown(press));
            EXPECT_TRUE(feature->barObserver()->menuSections(press).empty());
        } else {
            // The remaining five of the nine offer no observer at all, so the manager has to
            // expect null here.
            EXPECT_EQ(feature->barObserver(), nullptr) << feature->name();
        }
        RebuildPlan plan;
        feature->contribute(plan, {}, manager->settings.value());
        // Comparing with a fresh plan catches any entry a feature might add without having
        // something to say.
        EXPECT_EQ(plan, RebuildPlan());
    }
    EXPECT_FALSE(manager->deliverMouseDown(press));
    // The base class can be used as it is: it declines the press and offers no menu entries, so an
    // observer overrides only what it needs.
    BarObserver plain;
    EXPECT_FALSE(plain.mouseDown(press));
    EXPECT_TRUE(plain.menuSections(press).empty());
}

TEST(DockManager, TheObserverThatTakesAPressEndsTheAsking) {
    SimulatedApplication app;
    const auto catalog = std::make_shared<RecordingCatalog>();
    const auto manager = DockManager::make(catalog);
    // The catalogue comes after the windows feature and before edit mode, keyboard navigation
    // and the custom icons, none of which takes a press.
    const std::vector<BarObserver *> observers = manager->barObservers();
    // The four built-in observers and the recording catalogue. The other four features have none
    // and are left out, so no null entries appear.
    ASSERT_EQ(observers.size(), 5U);
    ASSERT_EQ(observers[1], catalog.get());
    // Nobody takes the press, so the asking runs to the end and the manager reports false.
    EXPECT_FALSE(manager->deliverMouseDown({}));
    catalog->takesPresses = true;
    EXPECT_TRUE(manager->deliverMouseDown({}));
    // One call for each press: the catalogue was asked both when it declined and when it accepted.
    EXPECT_EQ(catalog->calls.size(), 2U);
}

TEST(DockManager, EverySeamIsReplacedBeforeStartAndNoneReachesTheSystem) {
    SimulatedApplication app;
    const auto manager = DockManager::make();
    std::vector<std::string> asked;
    // Assigned as a whole. Designated initialisers have to follow the order in which the members
    // are declared, so a new seam must be inserted at its proper place.
    manager->seams = {
        .displayProvider =
            [&] {
                asked.emplace_back("displays");
                return std::vector<DisplayInfo>{};
            },
        .scheduleDisplayRefresh = [&](std::function<void()>, double) -> ManagerSeams::Cancel {
            // The work handed in is dropped and the returned cancel does nothing, so no refresh is
            // ever pending.
            asked.emplace_back("refresh");
            return [] {};
        },
        .primaryMouseButtonIsDown =
            [&] {
                asked.emplace_back("button");
                return true;
            },
        .systemDockEdgeProvider = [&](const DisplayInfo &) -> std::optional<DockEdge> {
            asked.emplace_back("edge");
            return DockEdge::left;
        },
        .systemDockSightingProvider =
            [&] {
                asked.emplace_back("sighting");
                return SystemDockLocator::Sighting{};
            },
        .systemDockHiddenByUsProvider = [&]() -> std::optional<bool> {
            asked.emplace_back("hidden");
            return true;
        },
        .runningAppsProvider =
            [&] {
                asked.emplace_back("running");
                return std::vector<std::shared_ptr<platform::RunningApplication>>{};
            },
        .fullScreenProvider =
            [&](const std::vector<DisplayInfo> &) {
                asked.emplace_back("fullScreen");
                return std::set<std::string>{};
            },
        .overlapWindowsProvider =
            [&] {
                asked.emplace_back("windows");
                return std::vector<WindowInfo>{};
            },
        .separateSpacesProvider =
            [&] {
                asked.emplace_back("spaces");
                return false;
            },
        .postAnnouncement = [&](const std::string &text) { asked.push_back("say " + text); },
        .beep = [&] { asked.emplace_back("beep"); },
        .setSystemDockHidden = [&](bool) { asked.emplace_back("hidden"); },
        .log = [&](const std::string &line) { asked.push_back("log " + line); },
        .onMain =
            [&](std::function<void()> work) {
                asked.emplace_back("main");
                work();
            },
    };
    manager->appActivationServices = {
        .open = [&](const Path &, const platform::OpenConfiguration &,
                    AppActivationServices::Opened) { asked.emplace_back("open"); },
        .reveal = [&](const Path &) { asked.emplace_back("reveal"); },
        .hideOthers =
            [&](const AppActivationServices::Application &) { asked.emplace_back("hideOthers"); },
    };
    // Called through the manager's own copy, which shows that the assignment took effect.
    const ManagerSeams &seams = manager->seams;
    seams.displayProvider();
    // The second pair of parentheses calls the cancel function that the seam returns, so both
    // halves are exercised and "refresh" is noted once.
    seams.scheduleDisplayRefresh([] {}, 2.0)();
    EXPECT_TRUE(seams.primaryMouseButtonIsDown());
    EXPECT_EQ(seams.systemDockEdgeProvider({}), DockEdge::left);
    seams.systemDockSightingProvider();
    EXPECT_EQ(seams.systemDockHiddenByUsProvider(), true);
    seams.runningAppsProvider();
    seams.fullScreenProvider({});
    seams.overlapWindowsProvider();
    seams.separateSpacesProvider();
    seams.postAnnouncement("Dock removed.");
    // The null completion is harmless here, because the replacement ignores it and only notes the
    // call.
    manager->appActivationServices.open("/Applications/Atlas.app", {}, nullptr);
    manager->appActivationServices.reveal("/tmp/x");
    manager->appActivationServices.hideOthers(nullptr);
    // Eleven calls through the seams and three through the activation services, each noted once.
    EXPECT_EQ(asked.size(), 14U);
    // Nothing reached the simulated desktop, and the manager's files lie in the test's folder.
    EXPECT_TRUE(app.desktop->log().calls().empty());
    // A search backwards from position 0 can only match at the very beginning, so 0 means that the
    // settings path starts with the temporary folder.
    EXPECT_EQ(manager->settingsURL().native().rfind(app.temp.path().native(), 0), 0U);
}

TEST(DockManager, TheLiveSeamsReadTheSimulatedDesktop) {
    // The world is altered before the application is built, because it is handed over at
    // construction.
    platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    world.input.pressedButtons = 1;
    // Two entries that must not show up as running applications: the simulated process itself, and
    // one with the accessory policy.
    world.applications.push_back({.pid = platform::sim::simulatedProcessID,
                                  .bundleID = "com.halvardsen.Moorlane",
                                  .resident = true});
    world.applications.push_back({.pid = 31,
                                  .bundleID = "org.example.menu",
                                  .policy = platform::ActivationPolicy::accessory});
    SimulatedApplication app(world);
    const auto manager = DockManager::make();
    EXPECT_TRUE(manager->seams.primaryMouseButtonIsDown());
    const auto displays = manager->seams.displayProvider();
    ASSERT_EQ(displays.size(), 1U);
    // The standard world keeps the macOS Dock on the bottom edge.
    EXPECT_EQ(manager->seams.systemDockEdgeProvider(displays[0]), DockEdge::bottom);
    std::vector<std::int32_t> running;
    for (const auto &application : manager->seams.runningAppsProvider()) {
        running.push_back(application->pid());
        EXPECT_EQ(application->policy(), platform::ActivationPolicy::regular);
    }
    // Without this, the policy check in the loop above would also pass on an empty list.
    EXPECT_FALSE(running.empty());
    EXPECT_EQ(std::count(running.begin(), running.end(), platform::sim::simulatedProcessID), 0);

    bool ran = false;
    const ManagerSeams::Cancel cancel =
        manager->seams.scheduleDisplayRefresh([&] { ran = true; }, 2.0);
    app.time.advance(1.0);
    EXPECT_FALSE(ran);
    // Cancelled after one of its two seconds. The next advance goes to second 3, past the due
    // time, and the work must still not run.
    cancel();
    app.time.advance(2.0);
    EXPECT_FALSE(ran);
    // The returned cancel is thrown away here, and the work runs all the same: letting go of it
    // does not cancel anything.
    manager->seams.scheduleDisplayRefresh([&] { ran = true; }, 2.0);
    app.time.advance(2.0);
    EXPECT_TRUE(ran);
}

TEST(DockManager, GuardedCallbacksHoldTheManagerWeakly) {
    SimulatedApplication app;
    auto manager = DockManager::make();
    int runs = 0;
    // The wrapper supplies the manager as the first argument; the caller passes only the step.
    auto callback = manager->guarded([&runs](DockManager &, int step) { runs += step; });
    callback(2);
    EXPECT_EQ(runs, 2);
    // A callback that arrives off the main thread is handed to the main loop.
    std::vector<std::function<void()>> handedOver;
    // Replaces the hand-over with a queue the test empties itself, so it can choose whether the
    // work runs before or after the manager is gone.
    manager->seams.onMain = [&](std::function<void()> work) {
        handedOver.push_back(std::move(work));
    };
    callback(3);
    // Unchanged until the queued work is called; only then does the step of 3 make it 5.
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(handedOver.size(), 1U);
    handedOver.front()();
    EXPECT_EQ(runs, 5);
    // Once the manager is gone, nothing runs and nothing keeps it alive.
    callback(7);
    const std::weak_ptr<DockManager> weak = manager;
    manager.reset();
    // The wrapper and the queued step of 7 both still exist here, so an expired pointer proves
    // that neither owns the manager.
    EXPECT_TRUE(weak.expired());
    // The work was queued while the manager lived but runs after its end, so it has to look again;
    // otherwise the sum would become 12.
    handedOver.back()();
    // A fresh call after the end is dropped as well, which leaves the sum at 5.
    callback(11);
    EXPECT_EQ(runs, 5);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
