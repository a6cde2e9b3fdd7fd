// Window-view docks through a recording host and backend on virtual time: when the feature runs,
// what a fetch makes of the applications' windows, window IDs, clicks on window tiles, stale and
// unanswered fetches, and the workspace's notifications.
#include "Moorlane/previews/WindowViewFeature.h"

#include "Moorlane/tiles/TileServices.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/SystemEvents.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using App = WindowViewFeature::App;
using Window = WindowViewFeature::Window;

// Runs a WindowViewFeature against three simulated applications and compares the records, tiles
// and handles it makes. The fixture's backend answers a fetch from a table of windows per process:
// directly, later when holdAnswers is set, or not at all. A fetch begins once switchView puts the
// single dock into window view and reports the settings change. The host and the fixture's flags
// stay writable after the feature is built, so a test changes a field, sends the matching notice
// and looks at the result. Delayed work proceeds when a test runs or advances sim.time, so an
// expectation placed before that call sees the state in between.
struct RecordingViewHost final : WindowViewFeature::Host {
    bool ready = true;
    DockSettings settings_;
    Availability tracking = Availability::available();
    std::vector<App> apps;
    std::vector<CatalogDisplay> displays_;
    int rebuilds = 0;
    int statusWrites = 0;

    bool runtimeReady() const override { return ready; }
    const DockSettings *settings() const override { return &settings_; }
    // Just windowTracking can be withdrawn by a test; other capabilities stay available, so a stop
    // after changing the field comes from tracking alone.
    Availability usable(Capability capability) const override {
        return capability == Capability::windowTracking ? tracking : Availability::available();
    }
    std::vector<App> runningApps() const override { return apps; }
    std::vector<CatalogDisplay> displays() const override { return displays_; }
    void scheduleRebuild() override { ++rebuilds; }
    void writeStatusIfChanged() override { ++statusWrites; }
};

struct WindowViewFeatureTest : ::testing::Test {
    SimulatedApplication sim;
    std::shared_ptr<RecordingViewHost> host = std::make_shared<RecordingViewHost>();
    // The windows each process answers with; a process missing here never answers.
    std::map<std::int32_t, std::vector<Window>> windows;
    // Answers held back until the test releases them.
    bool holdAnswers = false;
    // Each entry carries the window list as it was when the feature asked, so editing the table
    // afterwards does not alter an answer already held.
    std::vector<std::function<void()>> held;
    std::vector<std::int32_t> asked;
    std::vector<std::string> raised;
    // Processes being watched at this moment. The Stop handed out by observe removes the entry
    // again, so an empty set shows that the watches were really ended.
    std::set<std::int32_t> observed;
    bool canControl = true;
    std::shared_ptr<WindowViewFeature> feature;
    App early, late, middle;
    Uuid dockID = Uuid::random();

    // Process IDs, launch dates and the host's order disagree on purpose: the host lists 301, 302,
    // 303, while the dates 3000, 1000, 2000 give 302, 303, 301. A list in launch order therefore
    // can't come about by keeping the host's order or sorting by process ID.
    void SetUp() override {
        late = sim.desktop->launch({.pid = 301, .name = "Late", .launchDate = 3000});
        early = sim.desktop->launch({.pid = 302, .name = "Early", .launchDate = 1000});
        middle = sim.desktop->launch({.pid = 303, .name = "Middle", .launchDate = 2000});
        host->apps = {late, early, middle};
        // Two displays side by side: x from 0 to 1000 belongs to LEFT, from 1000 to 2000 to RIGHT.
        // A window at x 1100 is thus on RIGHT, and one at x -5000 with width 400 touches neither.
        host->displays_ = {{.uuid = "LEFT", .bounds = {{0, 0}, {1000, 800}}},
                           {.uuid = "RIGHT", .bounds = {{1000, 0}, {1000, 800}}}};
        host->settings_.docks.push_back(DockConfig({.id = dockID, .displayUUID = "LEFT"}));
        windows[301] = {window(301, 1, "Late one", {{10, 10}, {400, 300}})};
        // The first window is 99 wide and open, so it is left out. The second is far smaller but
        // minimised, so it stays. Of the five windows in the table, four are expected in the list.
        windows[302] = {window(302, 2, "Narrow", {{10, 10}, {99, 400}}),
                        window(302, 3, "Tiny minimised", {{10, 10}, {20, 20}}, true),
                        window(302, 4, "Right", {{1100, 10}, {400, 300}}, false, true)};
        windows[303] = {window(303, 5, "Nowhere", {{-5000, 0}, {400, 300}})};
        // Makes 302 the active application, which together with the main flag on "Right" decides
        // the focused record.
        early->activate();

        WindowBackend backend;
        backend.canControlWindows = [this] { return canControl; };
        backend.windows = [this](const App &app, std::function<void(std::vector<Window>)> done) {
            // Noted before the lookup, so an application that stays silent still counts as asked.
            asked.push_back(app->pid());
            const auto answer = windows.find(app->pid());
            if (answer == windows.end()) {
                return;
            }
            auto reply = [done, list = answer->second] { done(list); };
            if (holdAnswers) {
                held.push_back(std::move(reply));
            } else {
                reply();
            }
        };
        backend.raise = [this](const Window &window, const App &) {
            raised.push_back(window.title);
        };
        backend.isActive = [](const App &app) { return app->isActive(); };
        WindowViewWatcher::Source watching;
        // The callback for window changes is dropped, so a refresh in these tests has to come from
        // settings, a tick, the environment or a system event.
        watching.observe = [this](std::int32_t pid, std::function<void()>) {
            observed.insert(pid);
            return WindowViewWatcher::Stop([this, pid] { observed.erase(pid); });
        };
        // Does the work inline and passes on its Stop at once, so the watched set is filled
        // without waiting for another thread.
        watching.attach = [](std::function<WindowViewWatcher::Stop()> work,
                             std::function<void(WindowViewWatcher::Stop)> completion) {
            completion(work());
        };
        // The manager argument is ignored, which is why the tests can start the feature with a
        // null manager.
        feature = std::make_shared<WindowViewFeature>(
            [this](const std::shared_ptr<DockManager> &) { return host; }, backend, watching);
    }

    // The process and element numbers end up in the record's ID: process 301 with element 1
    // becomes "301:1".
    static Window window(std::int32_t pid, std::uint64_t element, std::string title, Rect frame,
                         bool minimized = false, bool main = false) {
        Window made{
            .title = std::move(title), .isMinimized = minimized, .frame = frame, .isMain = main};
        made.element = platform::AXElement{.pid = pid, .id = element};
        return made;
    }
    // The settings are copied before the change because the feature is given both the old and the
    // new state. The idle run then lets the fetch finish, unless answers are held or missing.
    void switchView(DockViewMode mode) {
        const DockSettings before = host->settings_;
        host->settings_.docks[0].viewMode = mode;
        feature->settingsChanged(before, host->settings_);
        sim.time.runUntilIdle();
    }
    // Reads the model's whole list, before a dock's monitor scope is applied; tileTitles shows
    // what is left for the dock.
    std::vector<std::string> titles() {
        std::vector<std::string> made;
        for (const WindowViewRecord &record : feature->model()->records()) {
            made.push_back(record.title);
        }
        return made;
    }
    std::vector<std::string> tileTitles() {
        std::vector<std::string> made;
        for (const Tile &tile : feature->tiles(host->settings_.docks[0], TileServices{})) {
            made.push_back(tile.title);
        }
        return made;
    }
};

TEST_F(WindowViewFeatureTest, AWindowViewDockShowsTheWindowsOfTheApplicationsInLaunchOrder) {
    feature->start(nullptr);
    EXPECT_EQ(host->statusWrites, 1);
    EXPECT_FALSE(feature->isObserving()) << "no dock in window view";
    // Starting alone asks no application for windows, since the dock is not yet in window view.
    EXPECT_TRUE(asked.empty());

    switchView(DockViewMode::windows);
    EXPECT_TRUE(feature->isObserving());
    EXPECT_EQ(observed, (std::set<std::int32_t>{301, 302, 303}));
    // The earliest launched first; a narrow window only when minimised.
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"Tiny minimised", "Right", "Nowhere", "Late one"}));
    // The order is "Tiny minimised", "Right", "Nowhere", "Late one", so index 1 is the main window
    // of 302 and index 3 the window of 301.
    const auto &records = feature->model()->records();
    EXPECT_EQ(records[1].id, "302:4");
    EXPECT_EQ(records[1].appName, "Early");
    EXPECT_TRUE(records[1].isFocused) << "the main window of the active application";
    EXPECT_FALSE(records[3].isFocused);
    EXPECT_EQ(records[1].displayUUID, "RIGHT");
    EXPECT_EQ(records[2].displayUUID, std::nullopt);
    EXPECT_EQ(feature->handles().size(), 4u);
    EXPECT_GE(host->rebuilds, 1) << "a fetch rebuilds the bars";

    // Every display, then only the dock's own (windows on no known display stay).
    EXPECT_EQ(tileTitles().size(), 4u);
    // Changed without settingsChanged: the scope is read from the dock passed to tiles, so it
    // takes effect without a new fetch.
    host->settings_.docks[0].runningAppMonitorScope = RunningAppMonitorScope::dockDisplay;
    EXPECT_EQ(tileTitles(), (std::vector<std::string>{"Tiny minimised", "Nowhere", "Late one"}));

    switchView(DockViewMode::dock);
    EXPECT_FALSE(feature->isObserving());
    EXPECT_TRUE(feature->model()->records().empty());
    EXPECT_TRUE(feature->handles().empty());
    EXPECT_TRUE(observed.empty());
}

// An ID is the process ID, a colon and the window's own number. The words "helper" and "fake" keep
// the kinds apart: helper window 77 and element 77 of one process would give "512:helper512.77"
// and "512:77". Title and frame play no part, so a renamed or moved window keeps its ID.
TEST_F(WindowViewFeatureTest, WindowIDsAreStableAndNeverShared) {
    Window helperWindow{.title = "Via helper"};
    helperWindow.helperID = 77;
    helperWindow.pid = 512;
    Window fakeOne{.fake = 1};
    Window fakeTwo{.fake = 2};
    const Window read = window(512, 9001, "Read", {});
    Window readAgain = window(512, 9001, "Read again", {{5, 5}, {300, 300}});
    const Window sibling = window(512, 9002, "Sibling", {});
    EXPECT_EQ(WindowViewFeature::windowID(helperWindow, 512), "512:helper512.77");
    EXPECT_EQ(WindowViewFeature::windowID(fakeOne, 300), "300:fake1");
    EXPECT_EQ(WindowViewFeature::windowID(fakeTwo, 300), "300:fake2");
    EXPECT_EQ(WindowViewFeature::windowID(read, 512), "512:9001");
    EXPECT_EQ(WindowViewFeature::windowID(read, 512), WindowViewFeature::windowID(readAgain, 512));
    EXPECT_NE(WindowViewFeature::windowID(read, 512), WindowViewFeature::windowID(sibling, 512));
}

TEST_F(WindowViewFeatureTest, AClickRaisesTheWindowWhileItsApplicationRuns) {
    feature->start(nullptr);
    switchView(DockViewMode::windows);
    EXPECT_TRUE(feature->model()->activate("301:1"));
    EXPECT_EQ(raised, (std::vector<std::string>{"Late one"}));
    // An ID without a record is refused and raises nothing.
    EXPECT_FALSE(feature->model()->activate("301:999"));

    sim.desktop->quit(301);
    sim.time.runUntilIdle();
    EXPECT_FALSE(feature->model()->activate("301:1")) << "its application quit";
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(WindowViewFeatureTest, AFetchAnsweredAfterAStopChangesNothing) {
    feature->start(nullptr);
    holdAnswers = true;
    switchView(DockViewMode::windows);
    // One held answer for each of the three applications; all are released after the dock has left
    // window view.
    ASSERT_EQ(held.size(), 3u);
    switchView(DockViewMode::dock);
    // The exchange empties the member first, so an answer that led to another request would not
    // change the vector being walked.
    for (auto &answer : std::exchange(held, {})) {
        answer();
    }
    sim.time.runUntilIdle();
    EXPECT_TRUE(feature->handles().empty());
    EXPECT_TRUE(feature->model()->records().empty());

    // Started again, it fetches afresh.
    holdAnswers = false;
    switchView(DockViewMode::windows);
    EXPECT_EQ(feature->handles().size(), 4u);
}

// The fetch publishes nothing until each application has answered or the guard runs out, so two
// quick answers are not shown as a partial list.
TEST_F(WindowViewFeatureTest, AnApplicationThatNeverAnswersCountsAsWindowlessAfterTheGuard) {
    windows.erase(302);
    feature->start(nullptr);
    switchView(DockViewMode::windows);
    EXPECT_TRUE(titles().empty()) << "still waiting for the silent application";
    sim.time.advance(WindowViewFeature::fetchGuard);
    sim.time.runUntilIdle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Nowhere", "Late one"}))
        << "the others' windows, in launch order";
}

TEST_F(WindowViewFeatureTest, ItRunsOnlyWhileTheRuntimeAndTheEnvironmentAllow) {
    feature->start(nullptr);
    switchView(DockViewMode::windows);
    ASSERT_TRUE(feature->isObserving());

    host->ready = false; // the screens sleep
    // The tick notices that the runtime is no longer ready, and it drops the records along with
    // the watches.
    feature->tick(sim.time.now());
    EXPECT_FALSE(feature->isObserving());
    EXPECT_TRUE(feature->model()->records().empty());

    host->ready = true;
    // Cleared so that the count of three below covers just the fetch after waking.
    asked.clear();
    feature->tick(sim.time.now());
    sim.time.runUntilIdle();
    EXPECT_TRUE(feature->isObserving());
    EXPECT_EQ(asked.size(), 3u) << "a fresh fetch after waking";

    host->tracking = Availability::needsPermission(Permission::accessibility);
    // Takes effect within the call: the feature has stopped before any tick or idle run.
    feature->environmentChanged();
    EXPECT_FALSE(feature->isObserving());

    // Without window control the list is empty and nothing is watched.
    host->tracking = Availability::available();
    // Differs from withdrawn tracking: the feature keeps running, but with nothing to list or
    // watch.
    canControl = false;
    feature->environmentChanged();
    sim.time.runUntilIdle();
    EXPECT_TRUE(feature->isObserving());
    EXPECT_TRUE(feature->model()->records().empty());
    EXPECT_TRUE(observed.empty());
}

TEST_F(WindowViewFeatureTest, WorkspaceChangesRefreshTheList) {
    feature->start(nullptr);
    switchView(DockViewMode::windows);
    asked.clear();
    // Editing the table tells the feature nothing; the posted event is what makes it ask again.
    windows[301].push_back(window(301, 6, "Late two", {{10, 10}, {400, 300}}));
    sim.record->systemEvents->post(platform::SystemEvent::applicationActivated);
    // Gives a refresh that is delayed after the event time to run. Three requests then mean a
    // single fetch of three applications.
    sim.time.advance(1.0);
    sim.time.runUntilIdle();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(titles().back(), "Late two");

    // The event posted afterwards is a different one, and a second of virtual time passes, so a
    // refresh merely delayed would show up too.
    feature->shutdown();
    asked.clear();
    sim.record->systemEvents->post(platform::SystemEvent::applicationLaunched);
    sim.time.advance(1.0);
    sim.time.runUntilIdle();
    EXPECT_TRUE(asked.empty()) << "nothing is observed after the shutdown";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
