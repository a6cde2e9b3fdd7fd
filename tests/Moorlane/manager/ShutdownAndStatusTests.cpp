// The end of the manager's service and the status file: what shutdown stops, closes and puts
// back, that late work changes nothing, and the status file written owner-only, only when its
// bytes change and again after a failed write.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PollScheduler.h"
#include "Moorlane/placement/WindowPlacement.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/FaultyFiles.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

// Replaces the call that hides or shows the macOS Dock with a counter, so that the tests can tell
// how often shutdown gives the Dock back.
class Shutdown : public ManagerFixture {
  protected:
    void SetUp() override {
        hideSystemDock();
        // Saved before the next line replaces it, for the test that needs the real effect on the
        // simulated Dock.
        live = manager->seams.setSystemDockHidden;
        // Only calls that show the Dock count: false adds 1, true adds 0.
        manager->seams.setSystemDockHidden = [this](bool hidden) { shownAgain += !hidden; };
        manager->seams.log = [this](const std::string &line) { lines.push_back(line); };
    }
    int shownAgain = 0;
    std::vector<std::string> lines;
    // The manager's own seam, through the macOS Dock's control point.
    std::function<void(bool)> live;
};

TEST_F(Shutdown, QuittingGivesTheSimulatedMacOSDockBackWithTheUsersValues) {
    SystemDockControl::setEnabled(true);
    app.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
    start();
    reconcile();
    // A copy of the value, since the preferences in the simulated world change when the Dock is
    // hidden.
    const RawValue before = *app.desktop->world()->systemDock->preferences;
    SystemDock::setHidden(true);
    reconcile();
    ASSERT_TRUE(SystemDock::wasLeftHidden()) << "hidden with the trust the probe found";
    ASSERT_NE(*app.desktop->world()->systemDock->preferences, before);
    // The counter from SetUp would only record the call. With the manager's own function back in
    // place, shutdown reaches the simulated Dock and its preferences can be compared.
    manager->seams.setSystemDockHidden = live;
    manager->shutdown();
    reconcile();
    EXPECT_FALSE(SystemDock::wasLeftHidden());
    EXPECT_EQ(*app.desktop->world()->systemDock->preferences, before);
    // The control switch and the Dock's state are static, so they are put back for the tests that
    // follow.
    SystemDockControl::setEnabled(false);
    SystemDock::reset();
}

TEST_F(Shutdown, WindowPlacementRunsFromTheRuntimeStartUntilShutdown) {
    // Set to false first, so that the true found below can only come from the start.
    WindowPlacement::setRuntimeAccess(false);
    start();
    reconcile();
    EXPECT_TRUE(WindowPlacement::runtimeAllowed());
    EXPECT_TRUE(manager->windowPlacer.runtimeActive());
    // A window that does not fit is told once per run, by the application's name.
    const auto atlas =
        app.desktop->launch({.pid = 42, .bundleID = "org.example.atlas", .name = "Atlas %@"});
    ASSERT_TRUE(WindowPlacement::misfitHandler());
    WindowPlacement::misfitHandler()(atlas);
    // The second call adds no notice. The percent sign in the application's name has to come out
    // unchanged, which shows that the name is put into the text and not read as a format itself.
    WindowPlacement::misfitHandler()(atlas);
    const auto texts = noticeTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "The window of “Atlas %@” does not fit on that display."),
              1);
    manager->shutdown();
    EXPECT_FALSE(WindowPlacement::runtimeAllowed());
    // The handler can still be called after shutdown, but it adds no notice.
    WindowPlacement::misfitHandler()(atlas);
    EXPECT_EQ(noticeTexts().size(), texts.size());
}

TEST_F(Shutdown, BeforeStartNothingHappensAndStartStillRuns) {
    manager->shutdown();
    // A shutdown before the start is not recorded as one; otherwise the start that follows would
    // find a manager that had already ended.
    EXPECT_FALSE(manager->didShutDown());
    EXPECT_EQ(shownAgain, 0);
    start();
    reconcile();
    EXPECT_TRUE(manager->didStart());
    EXPECT_EQ(manager->controllerCount(), manager->settings->docks.size());
}

TEST_F(Shutdown, ClosesEveryPanelStopsThePollsAndShowsTheSystemDockOnce) {
    start();
    reconcile();
    ASSERT_GT(manager->controllerCount(), 0U);
    // Holds a shared pointer to the controller, so it can still be asked whether it closed after
    // the manager has let it go.
    const auto panel = manager->controllers().begin()->second;
    ASSERT_NE(manager->pollScheduler(), nullptr);
    ASSERT_FALSE(manager->pollScheduler()->timers().empty());
    const std::uint64_t generation = manager->runtimeAccessGeneration();

    manager->shutdown();
    EXPECT_TRUE(manager->didShutDown());
    EXPECT_FALSE(manager->runtimeFeaturesStarted());
    EXPECT_EQ(manager->runtimeAccessGeneration(), generation + 1);
    EXPECT_EQ(manager->controllerCount(), 0U);
    EXPECT_TRUE(panel->isClosed());
    EXPECT_TRUE(manager->pollScheduler()->timers().empty());
    EXPECT_TRUE(manager->watchedFolders().empty());
    EXPECT_EQ(shownAgain, 1);

    // A second call does nothing.
    const std::size_t logged = lines.size();
    manager->shutdown();
    EXPECT_EQ(shownAgain, 1);
    EXPECT_EQ(lines.size(), logged);
}

TEST_F(Shutdown, WorkQueuedBeforeItChangesNothingAfterwards) {
    start();
    reconcile();
    // Both the rebuild and the changed file are still waiting when the manager shuts down, because
    // no time passes in between.
    manager->scheduleRebuild();
    writeFile("{}");
    const int rebuilds = manager->counters().rebuilds;
    const int reloads = manager->reloadCount();
    manager->shutdown();
    // Long enough for the waiting work to come due. The counters must stand where they did before
    // shutdown.
    app.time.advance(10);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds);
    EXPECT_EQ(manager->reloadCount(), reloads);
    EXPECT_EQ(manager->controllerCount(), 0U);
    // Nor do the displays come back: the lifecycle ended with the manager.
    app.desktop->post(platform::SystemEvent::screenParametersChanged, {});
    app.time.advance(10);
    EXPECT_EQ(manager->controllerCount(), 0U);
}

TEST_F(Shutdown, ARelaunchLeavesTheSystemDockOnlyToAFallbackThatStarted) {
    // The macOS Dock stays hidden in one case only: a relaunch whose fallback reports that it
    // started. A fallback that fails, none at all, or a plain quit each give it back once.
    const struct {
        bool relaunching;
        std::optional<bool> fallbackStarts;
        int shownAgain;
    } cases[] = {
        {true, true, 0},
        {true, false, 1},
        {true, std::nullopt, 1},
        {false, true, 1},
    };
    for (const auto &c : cases) {
        manager = DockManager::make();
        // SetUp hooks into the manager it finds, so it has to run again for each new one. The
        // counter belongs to the fixture and would otherwise carry over from the row before.
        SetUp();
        shownAgain = 0;
        int fallbackStarts = 0;
        if (c.fallbackStarts) {
            manager->startRelaunchFallback = [&, starts = *c.fallbackStarts] {
                ++fallbackStarts;
                return starts;
            };
        }
        start();
        reconcile();
        manager->isRelaunching = c.relaunching;
        manager->shutdown();
        EXPECT_EQ(manager->controllerCount(), 0U);
        EXPECT_EQ(shownAgain, c.shownAgain) << ::testing::Message() << c.relaunching;
        // Only a relaunch asks for the fallback.
        EXPECT_EQ(fallbackStarts, c.relaunching && c.fallbackStarts ? 1 : 0);
    }
}

TEST_F(Shutdown, AReadOnlyManagerClosesAndRestoresLikeAnyOther) {
    // A schema version the manager does not accept makes it read-only from the start, as the
    // assertion below confirms.
    writeFile(R"({"schemaVersion": 99})");
    start();
    reconcile();
    ASSERT_TRUE(manager->readOnlyReason());
    manager->shutdown();
    EXPECT_EQ(manager->controllerCount(), 0U);
    EXPECT_EQ(shownAgain, 1);
    EXPECT_TRUE(manager->readOnlyReason());
}

class StatusFile : public ManagerFixture {
  protected:
    Path status() const { return folder() / "status.json"; }
    std::optional<std::string> text() const {
        // Reads through the application's file layer, so a replaced layer is used here too. A file
        // that cannot be read gives an empty optional.
        const auto bytes = app.record->files->read(status(), 65536);
        return bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end()))
                     : std::nullopt;
    }
};

TEST_F(StatusFile, HoldsTheSixKeysOwnerOnlyAndTheModeOnceTheDocksAreBuilt) {
    start();
    ASSERT_TRUE(text());
    auto document = nlohmann::json::parse(*text());
    EXPECT_EQ(document.size(), 6U);
    for (const char *key :
         {"version", "pid", "sandboxed", "accessibility", "windowPlacementAvailable", "mode"}) {
        EXPECT_TRUE(document.contains(key)) << key;
    }
    // Before the first rebuild there is no plan yet.
    EXPECT_EQ(document["mode"], "");
    EXPECT_EQ(document["pid"], app.record->processes->currentProcessID());
    struct stat facts {};
    ASSERT_EQ(stat(status().c_str(), &facts), 0);
    // The mask removes the file type and keeps all permission bits, so the special bits have to be
    // clear as well.
    EXPECT_EQ(facts.st_mode & 07777, 0600U);

    reconcile();
    document = nlohmann::json::parse(*text());
    EXPECT_NE(document["mode"], "");
    // Sorted keys, pretty-printed.
    EXPECT_EQ(*text(), document.dump(2) + "\n");
}

TEST_F(StatusFile, IsWrittenOnlyWhenItsBytesChange) {
    start();
    reconcile();
    ASSERT_TRUE(text());
    // Removed behind the manager's back: nothing changed, so nothing is written.
    std::filesystem::remove(status());
    // Neither call looks at the disk: the new bytes are compared with those last written, so the
    // removed file does not come back.
    manager->refreshStatusFile();
    manager->writeStatusIfChanged();
    EXPECT_FALSE(text());
}

TEST_F(StatusFile, AFailedWriteIsTriedAgainAtTheNextChance) {
    auto real = std::move(app.record->files);
    // The faulty layer refers to the real one, which must stay alive as long as it is in use. The
    // real one goes back into the record at the end, before the local pointer is gone.
    app.record->files = std::make_unique<platform::sim::FaultyFiles>(*real);
    auto &faulty = static_cast<platform::sim::FaultyFiles &>(*app.record->files);
    // Every write at start fails (the manager's and the window-view feature's).
    faulty.failAlways(platform::sim::FileOp::replace, "*/status.json", ENOSPC);
    // No answer on Finder automation refreshes the status file meanwhile.
    manager->pin()->finderAutomation = nullptr;
    start();
    EXPECT_FALSE(text());
    faulty.clear();
    // Nothing the file reports changed meanwhile; it is written all the same.
    manager->writeStatusIfChanged();
    EXPECT_TRUE(text());
    app.record->files = std::move(real);
}

TEST_F(StatusFile, NothingIsWrittenAfterShutdown) {
    start();
    // Removed before shutdown, so that a write by the shutdown itself or by either later call
    // would show as the file coming back.
    std::filesystem::remove(status());
    manager->shutdown();
    manager->refreshStatusFile();
    manager->writeStatusIfChanged();
    EXPECT_FALSE(text());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
