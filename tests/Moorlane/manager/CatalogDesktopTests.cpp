// The window catalogue end to end in the dock manager on the simulated desktop: a dock limited to
// its display on a desktop of two displays, a live switch through the executor and the
// catalogue's action backend, and a switch whose Accessibility call hangs. Every test also holds
// the calls to the system to their budgets: one call per source in flight, window-list reads a
// second apart, no action on a window whose token was given back, and every token given back
// once the panel closed.
#include "Moorlane/catalog/CatalogBindings.h"
#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/WindowCatalogAdapters.h"
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;
namespace bindings = SystemDockWindows;

// The two ids keep the applications apart throughout: tiles, windows and the elements in the
// Accessibility log are all matched to Atlas or Beacon by pid.
constexpr std::int32_t atlasPID = 300;
constexpr std::int32_t beaconPID = 301;

// Runs the real manager and catalogue on virtual time, so nothing happens between two steps of a
// test unless it advances the clock. The reads and releases are noted in flights and released as
// they happen, and checkBudgets judges them afterwards, together with the desktop's own log.
class CatalogDesktop : public testing::ManagerFixture {
  protected:
    // One read of the system from its call to its answer.
    struct Flight {
        // Either "windowList" or "accessibility"; checkBudgets compares a flight only with the one
        // before it of the same source.
        std::string source;
        double began = 0;
        // Stays empty until the answer arrives. A read that never ends fails the budgets only if
        // another of its source begins after it.
        std::optional<double> ended{};
    };

    void SetUp() override {
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        // The table of bindings outlives a single fixture, so it is emptied here and again in
        // TearDown; entries left by another test would distort the counts taken in openPanel.
        bindings::catalogBindings().clear();
        // The docks show the shared list and the running applications beside it.
        app.withoutSystemDockPreferences();
        // Side covers x from 1440 to 2720. A window's origin therefore decides its display: Ledger
        // at x 100 lies left of Side, Notes at x 1600 lies on it.
        app.desktop->change([](DesktopWorld &world) {
            world.accessibilityTrusted = true;
            world.displays.push_back({.id = 2, .name = "Side", .frame = {{1440, 0}, {1280, 800}}});
        });
        // Running applications join a dock only with a bundle to open.
        app.desktop->launch({.pid = atlasPID,
                             .bundleID = "org.example.atlas",
                             .name = "Atlas",
                             .bundlePath = "/Applications/Atlas.app"});
        app.desktop->launch({.pid = beaconPID,
                             .bundleID = "org.example.beacon",
                             .name = "Beacon",
                             .bundlePath = "/Applications/Beacon.app"});
        atlasWindow = app.desktop->openWindow({.pid = atlasPID,
                                               .bounds = {{100, 100}, {400, 300}},
                                               .title = std::string("Ledger"),
                                               .focused = true});
        beaconWindow = app.desktop->openWindow({.pid = beaconPID,
                                                .bounds = {{1600, 100}, {400, 300}},
                                                .title = std::string("Notes"),
                                                .focused = true});
        // Both applications have a focused window, so the active one is named outright. The switch
        // to Notes then starts from Atlas and has something to change.
        app.desktop->change([](DesktopWorld &world) { world.input.activeApplication = atlasPID; });
        // The callbacks from recordingIO reach the feature through this fixture's member, which is
        // still empty while the feature is being built. They look at it only when a read is
        // called, by which time it is set.
        feature = std::make_shared<WindowCatalogFeature>(
            WindowCatalogFeature::Options{.io = recordingIO()});
        // The fixture's manager is replaced by one that holds this feature. That has to happen
        // before start, so that the manager started is the one with the recorded reads.
        manager = DockManager::make(feature);
        hideSystemDock();
        start();
        reconcile();
        dock = manager->settings->docks.front().id;
        ASSERT_TRUE(manager->isActive());
    }
    void TearDown() override {
        manager->shutdown();
        // Work already posted still captures this fixture and uses the bindings, so it runs out
        // before the table is emptied and the environment put back.
        app.time.runUntilIdle();
        bindings::catalogBindings().clear();
        AppEnvironment::setCurrent(savedEnvironment);
    }

    // The system's reads, each one timed, and every token given back with the element it named.
    CatalogAdapterIO recordingIO() {
        // The system's reads get the virtual clock too, so their capture times and the times of
        // the flights lie on one scale.
        CatalogAdapterIO system =
            WindowCatalogAdapters::systemIO(nullptr, [this] { return app.time.now(); });
        CatalogAdapterIO io;
        io.environment = system.environment;
        io.readCG = [this, read = system.readCG](
                        std::function<void(std::optional<RawValue>, double)> completion) {
            // The flight is remembered by index and not by reference, since a later push_back may
            // move the vector's elements while this read is still open.
            const std::size_t at = begin("windowList");
            read([this, at, completion](std::optional<RawValue> list, double capturedAt) {
                // The end is noted before the completion runs, so that work done there does not
                // count as part of the read. A completion may start the next read at the same
                // instant: ended at 2.0 and began at 2.0 is within the budget.
                flights[at].ended = app.time.now();
                completion(std::move(list), capturedAt);
            });
        };
        io.readAX = [this](const CatalogProcess &process, const CatalogQueryContext &context,
                           std::shared_ptr<CatalogReadPermit> permit,
                           std::function<void(AXQueryResult)> completion) {
            const auto running = feature->registry().application(process.instance);
            // An application that is unknown to the registry or has ended is answered at once,
            // without a call to the system. No flight is opened for it, so it uses up none of the
            // budget.
            if (!running || running->isTerminated()) {
                completion(AXQueryResult{.status = CatalogSourceStatus::unavailable,
                                         .issues = {CatalogIssue::appEnded},
                                         .process = process.instance,
                                         .context = context});
                return;
            }
            // Both applications share this one source name, so a read of Atlas and a read of
            // Beacon may not overlap either.
            const std::size_t at = begin("accessibility");
            bindings::catalogWindows(running, process, context, std::move(permit),
                                     [this, at, completion](AXQueryResult result) {
                                         flights[at].ended = app.time.now();
                                         completion(std::move(result));
                                     });
        };
        // Notes the element behind each token before passing the tokens on. The order matters:
        // once release has run, a token may no longer lead to its element.
        io.releaseTokens = [this, release = system.releaseTokens](const WindowTokenSet &tokens) {
            for (const WindowActionToken &token : tokens) {
                // A token without a binding, or whose binding names no element, leaves no entry in
                // released but is still handed to release.
                const auto bound = bindings::catalogBindings().find(token);
                if (bound != bindings::catalogBindings().end() && bound->second.identity.element) {
                    const platform::AXElement &element = *bound->second.identity.element;
                    // The key has the form "pid:id", for example "301:7", which is how
                    // checkBudgets looks up the element of a logged call. If several tokens named
                    // one element, the last release overwrites the earlier ones.
                    released[std::to_string(element.pid) + ":" + std::to_string(element.id)] =
                        app.time.now();
                }
            }
            release(tokens);
        };
        return io;
    }
    // Opens a flight at the current time and returns its index, with which the caller notes the
    // end.
    std::size_t begin(const std::string &source) {
        flights.push_back({source, app.time.now()});
        return flights.size() - 1;
    }

    // Edits the first dock in the settings, the same one whose id SetUp kept, so extraTiles shows
    // the effect.
    void limitDockToItsDisplay() {
        ASSERT_TRUE(manager->edit([](DockSettings &s) {
            s.showRunningApps = true;
            s.docks.front().runningAppMonitorScope = RunningAppMonitorScope::dockDisplay;
        }));
        app.time.runUntilIdle();
    }
    // The running applications the dock shows without an item of their own.
    std::set<std::int32_t> extraTiles() {
        std::set<std::int32_t> pids;
        for (const Tile &tile : manager->tiles(dock)) {
            if (tile.source.kind == Tile::Source::Kind::running && tile.source.running) {
                pids.insert(tile.source.running->pid());
            }
        }
        return pids;
    }
    // Moves only the origin and keeps the size: Notes, 400 wide, spans x 600 to 1000 after a move
    // to 600. A number that no window has changes nothing.
    void moveWindow(std::uint32_t number, Point origin) {
        app.desktop->change([&](DesktopWorld &world) {
            for (auto &window : world.windows) {
                if (window.number == number) {
                    window.bounds.origin = origin;
                }
            }
        });
    }

    // Opens the catalogue's panel and waits for its first round and the source's spacing.
    const PanelCatalogSnapshot &openPanel() {
        // Taken before the panel opens, as bindings may exist already. Closing the panel must
        // bring the table back to this count, not to zero.
        liveElements = bindings::catalogBindings().size();
        // As the switcher does when it opens.
        feature->updateProcesses(manager->seams.runningAppsProvider());
        feature->catalog().openPanel(std::nullopt);
        app.time.advance(3);
        const auto &snapshot = feature->catalog().panelSnapshot();
        EXPECT_TRUE(snapshot && snapshot->endedAt);
        return *snapshot;
    }
    // Needs an open panel, because it reads the rows of its snapshot. The first row with the title
    // wins, and the result is empty if there is none.
    std::optional<WindowSwitchContext> contextFor(const std::string &title) {
        for (const PanelWindowRow &row : feature->catalog().panelSnapshot()->rows) {
            if (row.window.title == title) {
                return feature->catalog().switchContext(row.window.token);
            }
        }
        return std::nullopt;
    }
    // Each call builds a new executor, with its clock and its delayed jobs on virtual time. A
    // refusal as busy after a hung switch therefore cannot come from the state of the earlier
    // executor.
    std::shared_ptr<WindowSwitchExecutor> executor() {
        return WindowSwitchExecutor::make(
            feature->adapters().makeActionBackend(),
            [this](const WindowSwitchContext &context) {
                return feature->catalog().isCurrent(context);
            },
            [this] { return app.time.now(); },
            [this](double at, std::function<void()> job) {
                const Uuid id = Uuid::random();
                jobs[id] = app.time.mainLoop().postAt(at, [this, id, job = std::move(job)] {
                    // The entry is removed before the job runs, so a cancel of the same id from
                    // inside the job finds nothing to do.
                    jobs.erase(id);
                    job();
                });
                return id;
            },
            [this](const Uuid &id) {
                // An id whose job has already run or been cancelled is no longer in the map, and
                // cancelling it again has no effect.
                if (const auto found = jobs.find(id); found != jobs.end()) {
                    found->second.cancel();
                    jobs.erase(found);
                }
            });
    }
    // Runs a switch to the window of that title until it ends, at most 5 s.
    WindowSwitchState switchTo(const std::string &title) {
        const auto context = contextFor(title);
        EXPECT_TRUE(context);
        if (!context) {
            return {};
        }
        const auto switching = executor();
        EXPECT_TRUE(switching->start(*context));
        // Fifty steps of 0.1 s make the 5 s. The small step also keeps the measured end close to
        // the real one, at most a step late. If the time runs out, the state returned is not
        // terminal and the caller's comparison fails.
        for (int step = 0; step < 50 && !switching->state().isTerminal(); ++step) {
            app.time.advance(0.1);
        }
        return switching->state();
    }
    // The number must be that of a window in the world, since the search result is used without a
    // check.
    const platform::sim::SimulatedWindow &window(std::uint32_t number) const {
        const auto &windows = app.desktop->world()->windows;
        return *std::find_if(windows.begin(), windows.end(),
                             [&](const auto &each) { return each.number == number; });
    }

    void closePanelAndCheckBudgets() {
        feature->catalog().closePanel();
        // Gives the releases that follow the closing time to run before the bindings are counted.
        app.time.advance(1);
        EXPECT_EQ(bindings::catalogBindings().size(), liveElements)
            << "every token of the panel is given back";
        // Without a recorded release, the check for actions after a release would pass with
        // nothing to compare.
        EXPECT_FALSE(released.empty());
        checkBudgets();
    }
    void checkBudgets() {
        std::map<std::string, const Flight *> last;
        for (const Flight &flight : flights) {
            SCOPED_TRACE(flight.source + " at " + std::to_string(flight.began));
            // The map yields a null pointer for a source seen for the first time, so its first
            // flight has nothing to be compared with.
            if (const Flight *before = last[flight.source]) {
                ASSERT_TRUE(before->ended) << "began while another read was in flight";
                EXPECT_GE(flight.began, *before->ended);
                if (flight.source == "windowList") {
                    // The second is measured from start to start. The tolerance absorbs rounding:
                    // 4.1 - 3.1 comes out slightly below 1 in floating point.
                    EXPECT_GE(flight.began - before->began, 1.0 - 1e-9);
                }
            }
            last[flight.source] = &flight;
        }
        // The window server's own log: the catalogue's calls never overlap.
        bool inFlight = false;
        for (const auto &call : app.desktop->log().calls("windowServer")) {
            if (call.queue != WindowCatalogAdapters::cgQueueLabel) {
                continue;
            }
            // The entries must alternate between "began" and some other result. With no call open
            // the next entry has to be "began"; with one open, a second "began" makes both sides
            // true and fails.
            EXPECT_NE(inFlight, call.result == "began");
            inFlight = call.result == "began";
        }
        for (const auto &call : app.desktop->log().calls("ax")) {
            // Only these two calls act on a window. Reads of an element are left out, so they may
            // come after its release.
            if (call.name != "performAction" && call.name != "setAttribute") {
                continue;
            }
            const auto gone = released.find(call.arguments.at(0));
            if (gone != released.end()) {
                // An action at the very instant of the release still passes. Elements that were
                // never released are not limited.
                EXPECT_LE(call.time.value_or(0), gone->second)
                    << call.name << " on " << gone->first << " after its token was given back";
            }
        }
    }

    // Initialised when the fixture is constructed, before SetUp installs its own environment, so
    // TearDown can put the earlier one back.
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
    std::shared_ptr<WindowCatalogFeature> feature;
    Uuid dock;
    std::uint32_t atlasWindow = 0;
    std::uint32_t beaconWindow = 0;
    std::vector<Flight> flights;
    std::map<std::string, double> released;
    // The executor's delayed jobs that are neither run nor cancelled, by the id the executor was
    // given for them.
    std::map<Uuid, platform::WorkItem> jobs;
    std::size_t liveElements = 0;
};

TEST_F(CatalogDesktop, ADockLimitedToItsDisplayShowsOnlyApplicationsWithAWindowThere) {
    limitDockToItsDisplay();
    EXPECT_TRUE(extraTiles().contains(beaconPID)) << "nothing is proven before a reading";
    // Long enough for a window list to be read. Atlas stays because Ledger is on the dock's
    // display, and Beacon goes because Notes is on Side.
    app.time.advance(3);
    EXPECT_TRUE(extraTiles().contains(atlasPID));
    EXPECT_FALSE(extraTiles().contains(beaconPID));
    EXPECT_FALSE(feature->hasFallback(dock));

    // Its window comes over to the dock's display: the next reading brings the tile back.
    moveWindow(beaconWindow, {600, 200});
    app.time.advance(3);
    EXPECT_TRUE(extraTiles().contains(beaconPID));
    // And Atlas's window leaves for the other display.
    moveWindow(atlasWindow, {1700, 300});
    app.time.advance(3);
    EXPECT_FALSE(extraTiles().contains(atlasPID));
    EXPECT_TRUE(extraTiles().contains(beaconPID));

    // A window list that returns nothing proves nothing: every application comes back.
    app.desktop->script().add({.seam = "windowServer", .name = "windowList", .refuse = true});
    app.time.advance(5);
    // Ledger still lies on Side here, so the tile is back because of the fallback and not because
    // of a window on this display.
    EXPECT_TRUE(extraTiles().contains(atlasPID));
    EXPECT_TRUE(feature->hasFallback(dock));
    checkBudgets();
    // Asks for at least as many reads as the test has waits (3, 3, 3 and 5 s), so the spacing
    // check has had real reads to compare.
    EXPECT_GE(std::count_if(flights.begin(), flights.end(),
                            [](const Flight &f) { return f.source == "windowList"; }),
              4);
}

TEST_F(CatalogDesktop, ASwitchRaisesTheChosenWindowAndActivatesItsApplication) {
    const PanelCatalogSnapshot &snapshot = openPanel();
    ASSERT_GE(snapshot.rows.size(), 2u);
    ASSERT_TRUE(app.record->workspace->frontmost());
    ASSERT_EQ(app.record->workspace->frontmost()->pid(), atlasPID);

    const WindowSwitchState ended = switchTo("Notes");
    EXPECT_EQ(ended, WindowSwitchState::ended(
                         WindowSwitchTerminal::result(WindowSwitchOutcome::confirmedSuccess())));
    ASSERT_TRUE(app.record->workspace->frontmost());
    EXPECT_EQ(app.record->workspace->frontmost()->pid(), beaconPID);
    const auto &windows = app.desktop->world()->windows;
    const auto front = std::find_if(windows.begin(), windows.end(),
                                    [](const auto &each) { return each.pid == beaconPID; });
    EXPECT_EQ(front->number, beaconWindow);
    EXPECT_TRUE(window(beaconWindow).focused);
    EXPECT_TRUE(feature->adapters().actionContexts().empty()) << "the request was ended";
    closePanelAndCheckBudgets();
}

TEST_F(CatalogDesktop, AHungAccessibilityCallEndsTheSwitchAndHoldsTheSourceUntilItReturns) {
    openPanel();
    const auto gate = app.time.gate("beacon");
    // Only calls to Beacon hang. The panel was filled beforehand, so the switch starts with a
    // valid row and meets the hang on its own calls.
    app.desktop->script().add({.seam = "ax", .pid = beaconPID, .hangUntil = gate});
    const double startedAt = app.time.now();
    const WindowSwitchState hung = switchTo("Notes");
    ASSERT_TRUE(hung.terminal);
    // The switch has 3 s to give up; the 0.1 is the step in which switchTo looks at the state.
    EXPECT_LE(app.time.now() - startedAt, 3.0 + 0.1 + 1e-9);
    // Either ending is accepted: the check before the action got no answer, or the outcome of the
    // action could not be told. Success is not among them.
    const std::vector<WindowSwitchTerminal> expected{
        WindowSwitchTerminal::validationRefused(
            WindowValidationFailure::notConfirmed(CatalogIssue::responseMissing)),
        WindowSwitchTerminal::result(WindowSwitchOutcome::unknown())};
    EXPECT_NE(std::find(expected.begin(), expected.end(), *hung.terminal), expected.end());

    // While the call hangs the source stays closed to the next switch.
    app.time.advance(1);
    // Ledger belongs to Atlas, whose own calls do not hang. The refusal thus shows that the hung
    // call holds the source for both applications.
    const WindowSwitchState busy = switchTo("Ledger");
    EXPECT_EQ(busy, WindowSwitchState::ended(WindowSwitchTerminal::validationRefused(
                        WindowValidationFailure::of(WindowValidationFailure::Kind::sourceBusy))));

    // Once it returned and a second passed, the source is admitted again.
    gate->open();
    // Slightly more than the second the source needs after the call returned, so the switch does
    // not fall on the boundary.
    app.time.advance(1.1);
    const WindowSwitchState admitted = switchTo("Ledger");
    EXPECT_EQ(admitted, WindowSwitchState::ended(
                            WindowSwitchTerminal::result(WindowSwitchOutcome::confirmedSuccess())));
    EXPECT_EQ(app.record->workspace->frontmost()->pid(), atlasPID);
    closePanelAndCheckBudgets();
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
