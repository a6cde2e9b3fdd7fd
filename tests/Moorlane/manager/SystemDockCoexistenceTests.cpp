// The manager beside the macOS Dock: the check that rebuilds only for a change, the rechecks after
// events, the launch decision with its notices (also once more when a sandboxed launch first hears
// from the helper), the answer to an unconfirmed hide, Bring Back, and why a dock is not shown.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "core/environment/HelperOperation.h"
#include "foundation/RawEnum.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Decision = SystemDockPlan::StartDecision;

class SystemDockCoexistence : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        MachineState::forgetMemory();
        hideSystemDock();
        // The macOS Dock as the manager's seams see it: hidden by this system while `hidden`.
        manager->seams.systemDockHiddenByUsProvider = [this] { return hidden; };
        manager->seams.setSystemDockHidden = [this](bool hide) {
            asked.push_back(hide ? "hide" : "show");
            if (!hide && restoring) {
                hidden = false;
            }
        };
        manager->seams.restoreSystemDock = [this] { asked.push_back("restoreNow"); };
        const auto live = manager->seams.displayProvider;
        manager->seams.displayProvider = [this, live] {
            std::vector<DisplayInfo> shown = live();
            for (DisplayInfo &display : shown) {
                display.screen.visibleFrame.size.height -= shrink;
            }
            if (extraDisplay && !shown.empty()) {
                DisplayInfo another = shown.front();
                another.uuid = "ANOTHER";
                shown.push_back(another);
            }
            return shown;
        };
    }
    void TearDown() override { AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted()); }

    void startAndSettle() {
        start();
        reconcile();
        app.time.advance(SystemDockRecheck::backoff.back());
        asked.clear();
    }
    static void setMarker(std::optional<bool> value) {
        if (value) {
            MachineState::set(*value, MachineState::Key::hideSystemDockConfirmed);
        } else {
            MachineState::set(std::optional<std::string>(),
                              MachineState::Key::hideSystemDockConfirmed);
        }
    }
    // A second display to the right of the first, and a macOS Dock this system did not hide.
    void startBesideAVisibleMacOSDockOnTwoDisplays() {
        app.desktop->change([](platform::sim::DesktopWorld &world) {
            world.displays.push_back(
                {.id = 2, .uuid = "SECOND", .name = "Second", .frame = {{1440, 0}, {1280, 800}}});
        });
        manager->seams.systemDockSightingProvider = [] { return SystemDockLocator::Sighting{}; };
        startAndSettle();
    }
    std::optional<bool> marker() const {
        return MachineState::optionalBool(MachineState::Key::hideSystemDockConfirmed);
    }
    static RuntimeEnvironment sandboxed(bool helperAnswered) {
        RuntimeFacts facts;
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        if (helperAnswered) {
            const auto all = allCases<HelperOperation>();
            facts.helperOperations = {all.begin(), all.end()};
        }
        return RuntimeEnvironment(facts);
    }

    std::optional<bool> hidden = false;
    // Whether a show takes effect (a refused write leaves it hidden).
    bool restoring = true;
    double shrink = 0;
    bool extraDisplay = false;
    std::vector<std::string> asked;
};

TEST_F(SystemDockCoexistence, TheCheckRebuildsOnlyForAChangeOfTheSameDisplays) {
    startAndSettle();
    const int rebuilds = manager->counters().rebuilds;
    const int checks = manager->counters().systemDockChecks;
    manager->checkSystemDock();
    EXPECT_EQ(manager->counters().rebuilds, rebuilds) << "nothing changed";
    EXPECT_EQ(manager->counters().systemDockChecks, checks + 1);

    // A display more is the display lifecycle's: no look, no rebuild.
    extraDisplay = true;
    const auto watchBefore = manager->systemDockWatch();
    manager->checkSystemDock();
    EXPECT_EQ(manager->counters().rebuilds, rebuilds);
    EXPECT_EQ(manager->systemDockWatch(), watchBefore);
    extraDisplay = false;

    // A visible frame that changed (the macOS Dock took more room) rebuilds once and publishes
    // the displays anew, though the resolved edges stay.
    shrink = 20;
    manager->checkSystemDock();
    EXPECT_EQ(manager->counters().rebuilds, rebuilds + 1);
    ASSERT_FALSE(manager->displays->empty());
    const double height = manager->displays->front().screen.visibleFrame.size.height;
    manager->checkSystemDock();
    EXPECT_EQ(manager->counters().rebuilds, rebuilds + 1);
    EXPECT_EQ(manager->displays->front().screen.visibleFrame.size.height, height);
}

TEST_F(SystemDockCoexistence, ALaterTriggerReplacesTheWholeScheduleOfRechecks) {
    startAndSettle();
    manager->scheduleSystemDockRechecks(SystemDockRecheck::backoff);
    app.time.advance(0.3);
    manager->scheduleSystemDockRechecks(SystemDockRecheck::backoff);
    EXPECT_EQ(manager->pendingSystemDockRechecks(), 4U);
    const int rebuilds = manager->counters().rebuilds;
    app.time.advance(0.49);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds) << "counted from the second trigger";
    app.time.advance(0.02);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds + 1);
    app.time.advance(3.5);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds + 4);
    EXPECT_EQ(manager->pendingSystemDockRechecks(), 0U);

    // A recheck that finds another set of displays hands it to the display lifecycle.
    manager->scheduleSystemDockRechecks(SystemDockRecheck::backoff);
    extraDisplay = true;
    app.time.advance(0.5);
    EXPECT_FALSE(manager->displayLifecycle().isReady());
    manager->cancelSystemDockRechecks();
    EXPECT_EQ(manager->pendingSystemDockRechecks(), 0U);
}

TEST_F(SystemDockCoexistence, EachLaunchDecisionIsCarriedOut) {
    startAndSettle();
    struct Case {
        const char *what;
        bool fileWantsHide;
        std::optional<bool> marker;
        std::optional<bool> hidden;
        bool restoring;
        Decision decision;
        std::vector<std::string> asked;
        std::optional<bool> markerAfter;
        bool awaits;
        std::optional<std::string> notice;
    };
    const std::string restored =
        "Moorlane was not quit properly last time. The macOS Dock has been restored.";
    const std::string notRestored =
        "Moorlane was not quit properly last time, and the macOS Dock could not be restored. "
        "Turning off auto-hide in System Settings › Desktop & Dock brings it back.";
    const Case cases[] = {
        {"left hidden by a run that did not end",
         false,
         true,
         true,
         true,
         Decision::keepVisible(true),
         {"show"},
         false,
         false,
         restored},
        {"left hidden, and the show refused",
         false,
         true,
         true,
         false,
         Decision::keepVisible(true),
         {"show"},
         false,
         false,
         notRestored},
        {"not wanted",
         false,
         std::nullopt,
         false,
         true,
         Decision::keepVisible(false),
         {"show"},
         false,
         false,
         std::nullopt},
        {"wanted and confirmed",
         true,
         true,
         false,
         true,
         Decision::hide(),
         {"hide"},
         true,
         false,
         std::nullopt},
        {"wanted, still hidden by us",
         true,
         std::nullopt,
         true,
         true,
         Decision::adoptAndHide(),
         {"hide"},
         true,
         false,
         std::nullopt},
        {"wanted, never confirmed",
         true,
         std::nullopt,
         false,
         true,
         Decision::ask(),
         {},
         std::nullopt,
         true,
         std::nullopt},
    };
    for (const Case &row : cases) {
        setMarker(row.marker);
        hidden = row.hidden;
        restoring = row.restoring;
        asked.clear();
        manager->notice.set(std::nullopt);
        EXPECT_EQ(manager->decideHideAtStart(row.fileWantsHide), row.decision) << row.what;
        EXPECT_EQ(asked, row.asked) << row.what;
        EXPECT_EQ(marker(), row.markerAfter) << row.what;
        EXPECT_EQ(manager->hideAwaitsConfirmation(), row.awaits) << row.what;
        EXPECT_EQ(manager->notice.value(), row.notice) << row.what;
    }

    // Where the macOS Dock cannot be controlled, a wish to hide it is unavailable.
    AppEnvironment::setCurrent(sandboxed(false));
    asked.clear();
    EXPECT_EQ(manager->decideHideAtStart(true), Decision::unavailable());
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(manager->hideAwaitsConfirmation());
}

TEST_F(SystemDockCoexistence, ALaunchThatFindsItsOwnHideAdoptsItAndSaysSo) {
    hidden = true;
    startAndSettle();
    EXPECT_EQ(marker(), true);
    const std::vector<std::string> notices = noticeTexts();
    EXPECT_NE(std::find(notices.begin(), notices.end(),
                        "The macOS Dock was already hidden by Moorlane when it started, so hiding "
                        "stays on without asking. To bring it back, turn off “Hide the macOS Dock "
                        "while Moorlane is running” under “macOS Dock”, or click “Bring Back” "
                        "there."),
              notices.end());
}

TEST_F(SystemDockCoexistence, ASandboxedLaunchDecidesAgainOnceTheHelperHasAnswered) {
    startAndSettle();
    // The helper has not answered yet: nothing can be known or done.
    AppEnvironment::setCurrent(sandboxed(false));
    hidden = std::nullopt;
    EXPECT_EQ(manager->decideHideAtStart(true), Decision::unavailable());
    manager->recheckSystemDock();
    EXPECT_TRUE(asked.empty()) << "still waiting for the helper";

    // Its first report: the last run's hide is still in place, and is taken over.
    AppEnvironment::setCurrent(sandboxed(true));
    hidden = true;
    manager->recheckSystemDock();
    EXPECT_EQ(asked, std::vector<std::string>{"hide"});
    EXPECT_EQ(marker(), true);
    // Once only.
    manager->recheckSystemDock();
    EXPECT_EQ(asked.size(), 1U);
}

TEST_F(SystemDockCoexistence, AnUnconfirmedHideIsResolvedOnceByTheAnswer) {
    startAndSettle();
    ASSERT_TRUE(manager->hideAwaitsConfirmation()) << "a new document wishes to hide";

    manager->resolveUnconfirmedHide(true);
    EXPECT_EQ(asked, std::vector<std::string>{"hide"});
    EXPECT_EQ(marker(), true);
    EXPECT_EQ(manager->pendingSystemDockRechecks(), 4U);
    manager->resolveUnconfirmedHide(false);
    EXPECT_TRUE(manager->settings->hideSystemDock) << "a second answer changes nothing";

    // Asked now and refused: the settings stop hiding, and so does the confirmation.
    setMarker(std::nullopt);
    ASSERT_EQ(manager->decideHideAtStart(true), Decision::ask());
    std::vector<DockManager::Confirmation> questions;
    manager->confirmationHandler = [&](const DockManager::Confirmation &question) {
        questions.push_back(question);
        return false;
    };
    manager->resolveUnconfirmedHide(std::nullopt);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0], DockManager::Confirmation::hideSystemDockFromOutside());
    EXPECT_FALSE(manager->settings->hideSystemDock);
    EXPECT_EQ(marker(), false);
    EXPECT_FALSE(manager->hideAwaitsConfirmation());
}

TEST_F(SystemDockCoexistence, BringBackRestoresAtOnceAndStopsHiding) {
    startAndSettle();
    ASSERT_TRUE(manager->hideAwaitsConfirmation());
    manager->restoreSystemDockNow();
    EXPECT_EQ(asked.front(), "restoreNow");
    EXPECT_FALSE(manager->settings->hideSystemDock);
    EXPECT_FALSE(manager->hideAwaitsConfirmation());
}

TEST_F(SystemDockCoexistence, TheReasonADockIsHiddenFollowsTheFirstRuleThatApplies) {
    startAndSettle();
    const DockConfig shown = manager->settings->docks.front();
    const std::string display = shown.displayUUID;
    EXPECT_EQ(manager->hiddenReason(shown), std::nullopt);

    DockConfig off = shown;
    off.enabled = false;
    off.displayUUID = "GONE";
    EXPECT_EQ(manager->hiddenReason(off), "Switched off");
    DockConfig elsewhere = shown;
    elsewhere.displayUUID = "GONE";
    EXPECT_EQ(manager->hiddenReason(elsewhere), "Display not connected");

    // Over a full-screen application a dock that only hides when it floats: floating it is
    // hidden, at its edge it is not.
    ASSERT_TRUE(manager->edit(
        [](DockSettings &s) { s.docks.front().fullScreenBehavior = FullScreenBehavior::reveal; }));
    manager->fullScreenDisplays.set({display});
    DockConfig floating = manager->settings->docks.front();
    EXPECT_EQ(manager->hiddenReason(floating), std::nullopt);
    floating.floating = DockFloat(0.5, 0.5);
    EXPECT_EQ(manager->hiddenReason(floating), "Hidden while an app is in full screen");

    manager->docksHiddenByShortcut.set(true);
    EXPECT_EQ(manager->hiddenReason(floating), "Hidden with the keyboard shortcut ⌃⇧⌘D");

    const std::pair<HiddenReason, const char *> texts[] = {
        {HiddenReason::systemDockVisible,
         "macOS Dock at this edge – your dock stays hidden as long as it is there"},
        {HiddenReason::systemDockKept, "The macOS Dock is kept at this edge"},
        {HiddenReason::systemDockFullScreen,
         "In full screen macOS brings in its own Dock at this edge"},
        {HiddenReason::waitingForPreset, "Waiting for the preset for these displays"},
    };
    for (const auto &[reason, text] : texts) {
        EXPECT_EQ(DockManager::text(reason), text);
    }
}

// The watch after a hide: each check looks whether macOS still keeps space for a macOS Dock this
// system hid, and answers with a restart, at most three in a row and 4 s apart unless the second
// hide step is in place (before one, macOS is made to give the space up); a hide that took is
// completed from the second check on.
TEST_F(SystemDockCoexistence, AnIgnoredHideIsAnsweredByAtMostThreeRestarts) {
    startAndSettle();
    struct Case {
        const char *what;
        bool spaceKept;
        bool timeModifier;
        // What each of the six checks did, in order, and whether it released held space.
        std::vector<std::string> checks;
        std::vector<bool> released;
    };
    const Case cases[] = {
        {"ignored, before the second step",
         true,
         false,
         {"", "restart", "restart", "restart", "", ""},
         {true, true, true, true, true, true}},
        {"ignored, the second step in place",
         true,
         true,
         {"restart", "restart", "restart", "", "", ""},
         {false, false, false, true, true, true}},
        {"taken at once",
         false,
         false,
         {"", "finish", "finish", "finish", "finish", "finish"},
         {false, false, false, false, false, false}},
    };
    for (const Case &row : cases) {
        manager->seams.systemDockSightingProvider = [] {
            return SystemDockLocator::Sighting{.hiddenByMoorlane = true};
        };
        manager->seams.systemDockEdgeProvider = [&row](const DisplayInfo &) {
            return row.spaceKept ? std::optional(DockEdge::bottom) : std::nullopt;
        };
        manager->seams.systemDockHasHiddenTimeModifier = [&row] { return row.timeModifier; };
        std::string done;
        bool released = false;
        manager->seams.releaseSystemDockHeldSpace = [&] { released = true; };
        manager->seams.restartSystemDockAfterIgnoredHide = [&] { done += "restart"; };
        manager->seams.finishSystemDockHide = [&] { done += "finish"; };
        // The rebuilds' own release of held space stays out of the way.
        manager->cancelSystemDockRechecks();

        manager->watchForIgnoredHide(DockManager::ignoredHideChecks);
        std::vector<std::string> checks;
        std::vector<bool> releases;
        const auto check = [&](double after) {
            app.time.advance(after - 0.01);
            EXPECT_TRUE(done.empty()) << row.what;
            released = false;
            app.time.advance(0.01);
            checks.push_back(std::exchange(done, {}));
            releases.push_back(released);
            manager->cancelSystemDockRechecks();
        };
        check(2);
        for (int more = 1; more < 6; ++more) {
            check(5);
        }
        EXPECT_EQ(checks, row.checks) << row.what;
        EXPECT_EQ(releases, row.released) << row.what;
        app.time.advance(30);
        EXPECT_TRUE(done.empty()) << row.what << ": the watch ended";
        // A settled check between watches starts the count afresh.
        manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
            return std::optional<DockEdge>();
        };
        manager->restartDockIfItIgnoredHide(manager->displays.value());
        EXPECT_EQ(manager->ignoredHideRestarts(), 0) << row.what;
    }
}

// The pointer at the macOS Dock's edge, as the edge monitor sees it: a move into a push zone
// pushes, leaving every zone ends the push a second later, and a new push within that second
// keeps it.
TEST_F(SystemDockCoexistence, TheEdgeMonitorTurnsMovesAtTheEdgeIntoPushes) {
    // Two displays, a dock shown, a macOS Dock this system did not hide: the watch follows the
    // pointer, so the poll conditions install the monitor.
    startBesideAVisibleMacOSDockOnTwoDisplays();
    ASSERT_EQ(manager->displays->size(), 2U);
    manager->rebuildPanels();
    EXPECT_TRUE(manager->hasEdgeMonitor());
    auto &monitors = static_cast<platform::sim::SimulatedEventMonitors &>(*app.record->monitors);
    const std::size_t global = monitors.globalCount();
    const std::size_t local = monitors.localCount();
    manager->installEdgeMonitorIfNeeded();
    EXPECT_EQ(monitors.globalCount(), global) << "one pair";
    EXPECT_EQ(monitors.localCount(), local);
    ASSERT_FALSE(manager->edgeZones().empty());

    platform::sim::Input input{*app.record, *app.desktop};
    input.moveTo({100, 1});
    ASSERT_TRUE(manager->pointerPushingSince());
    const double pushed = *manager->pointerPushingSince();
    input.moveTo({100, 450});
    app.time.advance(0.9);
    EXPECT_EQ(manager->pointerPushingSince(), pushed) << "not ended before a second";
    input.moveTo({120, 1});
    app.time.advance(0.5);
    input.moveTo({100, 450});
    app.time.advance(0.99);
    EXPECT_TRUE(manager->pointerPushingSince()) << "kept by the second push";
    app.time.advance(0.02);
    EXPECT_FALSE(manager->pointerPushingSince());

    // Hidden by this system: the watch no longer wants the pointer.
    manager->seams.systemDockSightingProvider = [] {
        return SystemDockLocator::Sighting{.hiddenByMoorlane = true};
    };
    manager->rebuildPanels();
    manager->updatePollConditions();
    EXPECT_FALSE(manager->hasEdgeMonitor());
    EXPECT_EQ(monitors.globalCount(), global - 1);
}

// With separate Spaces the macOS Dock may follow the pointer to the second display: a touch of
// that display's bottom edge holds the place, and once the pointer has gone the place is given
// back at the watch's deadline and a margin, not before.
TEST_F(SystemDockCoexistence, APlaceHeldForAnArrivingMacOSDockIsReleasedAtItsDeadline) {
    startBesideAVisibleMacOSDockOnTwoDisplays();
    ASSERT_EQ(manager->displays->size(), 2U);
    ASSERT_TRUE(manager->systemDockWatch().watchesPointer());

    // The second display's bottom edge, in screen space (the first display is 900 high).
    manager->slideInPointerMoved({2000, 100.5});
    ASSERT_FALSE(manager->systemDockWatch().arrival().places().empty());
    manager->slideInPointerMoved({2000, 500});
    const auto deadline = manager->systemDockWatch().releaseDeadline();
    ASSERT_TRUE(deadline);
    const int rebuilds = manager->counters().rebuilds;
    app.time.advanceTo(*deadline + DockManager::slideInReleaseMargin - 0.001);
    EXPECT_FALSE(manager->systemDockWatch().arrival().places().empty());
    app.time.advance(0.002);
    EXPECT_TRUE(manager->systemDockWatch().arrival().places().empty());
    EXPECT_GT(manager->counters().rebuilds, rebuilds);
}

// Where the macOS Dock is seen: its edge is remembered per machine, and the first time it comes
// to an edge where a dock stands, that dock says once why it steps aside.
TEST_F(SystemDockCoexistence, TheMacOSDockArrivingAtADocksEdgeIsRememberedAndExplainedOnce) {
    MachineState::set("bottom", MachineState::Key::lastSystemDockEdge);
    startAndSettle();
    const DockConfig dock = manager->settings->docks.front();
    ASSERT_EQ(dock.edge, DockEdge::bottom);
    const std::size_t notices = noticeTexts().size();

    // macOS keeps space at the left: that is where it is now, and where it is remembered.
    manager->seams.systemDockSightingProvider = [] { return SystemDockLocator::Sighting{}; };
    manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
        return std::optional(DockEdge::left);
    };
    manager->recheckSystemDock();
    EXPECT_EQ(MachineState::string(MachineState::Key::lastSystemDockEdge), "left");
    EXPECT_EQ(noticeTexts().size(), notices) << "no dock stands at the left";

    // At the bottom, where the dock stands: told once, naming the display.
    manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
        return std::optional(DockEdge::bottom);
    };
    manager->recheckSystemDock();
    ASSERT_EQ(noticeTexts().size(), notices + 1);
    EXPECT_EQ(noticeTexts().back(),
              "The macOS Dock has moved to “Simulated Display”. The dock of Moorlane at that edge "
              "makes room and comes back when the macOS Dock leaves again. To use every edge "
              "with Moorlane, turn on “Hide macOS Dock” in the settings of Moorlane.");
    EXPECT_TRUE(MachineState::boolean(MachineState::Key::explainedSystemDockArrival));
    EXPECT_EQ(MachineState::string(MachineState::Key::lastSystemDockEdge), "bottom");
    manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
        return std::optional(DockEdge::left);
    };
    manager->recheckSystemDock();
    manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
        return std::optional(DockEdge::bottom);
    };
    manager->recheckSystemDock();
    EXPECT_EQ(noticeTexts().size(), notices + 1) << "once per machine";
}

TEST_F(SystemDockCoexistence, DesktopAndDockSettingsOpenUnlessAnInterceptorTakesThem) {
    startAndSettle();
    std::vector<std::string> intercepted;
    manager->actionInterceptor = [&](const std::string &action) {
        intercepted.push_back(action);
        return true;
    };
    manager->openDesktopAndDockSettings();
    EXPECT_EQ(intercepted, std::vector<std::string>{"open-system-settings:desktop-and-dock"});
    EXPECT_TRUE(app.openedURLs().empty());
    manager->actionInterceptor = nullptr;
    manager->openDesktopAndDockSettings();
    EXPECT_EQ(
        app.openedURLs(),
        std::vector<std::string>{"x-apple.systempreferences:com.apple.Desktop-Settings.extension"});
}

// The watch matches the macOS Dock's window and the guard zones in the global display space: a
// display above the first has its own bounds there, not its screen frame.
TEST_F(SystemDockCoexistence, TheWatchSeesEachDisplayByItsOwnBounds) {
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        world.displays.push_back(
            {.id = 2, .uuid = "ABOVE", .name = "Above", .frame = {{0, -800}, {1280, 800}}});
    });
    startAndSettle();
    ASSERT_EQ(manager->displays->size(), 2U);
    const auto &facts = manager->systemDockWatch().facts();
    ASSERT_TRUE(facts);
    ASSERT_EQ(facts->screens.size(), 2U);
    EXPECT_EQ(facts->screens[0].bounds, (Rect{{0, 0}, {1440, 900}}));
    EXPECT_TRUE(facts->screens[0].isMain);
    EXPECT_EQ(facts->screens[1].bounds, (Rect{{0, -800}, {1280, 800}}));
    EXPECT_EQ(facts->screens[1].frame, (Rect{{0, 900}, {1280, 800}}));
    EXPECT_FALSE(facts->screens[1].isMain);
}

// With the journal on, what was seen of the macOS Dock is journalled once per change; with it off
// nothing is.
TEST_F(SystemDockCoexistence, TheJournalHoldsOneEntryPerChangeOfWhatWasSeen) {
    startAndSettle();
    ASSERT_TRUE(manager->diagnostics) << "the journal is on at a first start";
    const auto observations = [this] {
        manager->diagnostics->flush();
        const std::string text = platform::contentsOf(folder() / "diagnostics/events.jsonl");
        std::vector<std::string> seen;
        for (std::size_t at = text.find("\"systemDockObservation\""); at != std::string::npos;
             at = text.find("\"systemDockObservation\"", at + 1)) {
            const std::size_t line = text.rfind('\n', at);
            const std::size_t from = line == std::string::npos ? 0 : line + 1;
            const std::size_t after = text.find("\"after\":\"", from);
            seen.push_back(text.substr(after + 9, text.find('"', after + 9) - after - 9));
        }
        return seen;
    };
    const std::size_t before = observations().size();
    manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
        return std::optional(DockEdge::bottom);
    };
    manager->recheckSystemDock();
    manager->recheckSystemDock();
    std::vector<std::string> seen = observations();
    ASSERT_EQ(seen.size(), before + 1) << "once for the change";
    EXPECT_EQ(seen.back(), "active");

    // Off: the change goes unrecorded.
    const std::shared_ptr<DockDiagnostics> journal = std::exchange(manager->diagnostics, nullptr);
    manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
        return std::optional<DockEdge>();
    };
    manager->recheckSystemDock();
    manager->diagnostics = journal;
    EXPECT_EQ(observations().size(), before + 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
