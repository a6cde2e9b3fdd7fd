// The pin feature over a running manager: the report refreshed once per turn and published only
// when it changed, the consent withdrawn with pinning, the Finder automation read only where it
// counts, and the Displays settings opened.
#include "Moorlane/support/MachineState.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Keeps each completion instead of answering, so a test chooses when the answer comes and what it
// is. The size of `pending` is the number of questions still open, as long as answered ones are
// taken out.
class FakeFinderAutomation final : public FinderAutomation {
  public:
    void sync(Completion completion) override { pending.push_back(std::move(completion)); }
    std::vector<Completion> pending;
};

class PinFeatureTest : public testing::ManagerFixture {
  protected:
    // Does not start the manager: each test does so itself, after setting what has to be there at
    // the start. The automation is replaced here because starting already asks it once.
    void SetUp() override {
        hideSystemDock();
        pin = manager->pin();
        ASSERT_TRUE(pin);
        pin->finderAutomation = automation;
        pin->noteFinderRefused = [this](bool refused) { noted.push_back(refused); };
        // Asked once per refresh.
        pin->separateSpacesProvider = [this] {
            ++refreshes;
            return false;
        };
        manager->seams.log = [](const std::string &) {};
    }
    // The consent is kept outside the manager and would not go with it, so it is cleared here for
    // the next test.
    void TearDown() override {
        MachineState::set(false, MachineState::Key::pinSystemDockConfirmed);
    }

    std::shared_ptr<PinFeature> pin;
    std::shared_ptr<FakeFinderAutomation> automation = std::make_shared<FakeFinderAutomation>();
    std::vector<bool> noted;
    int refreshes = 0;
};

TEST_F(PinFeatureTest, RebuildsInOneTurnRefreshTheReportOnceAndAnEqualReportIsNotPublished) {
    start();
    reconcile();
    int published = 0;
    const auto subscription =
        pin->reports.report.onChange([&](const SystemDockReport &) { ++published; });
    // Runs out the refreshes left from the start, so that the count taken next belongs to the two
    // rebuilds alone.
    app.time.runUntilIdle();
    const RebuildPlan plan = manager->rebuildPlan();
    const int before = refreshes;
    // Both rebuilds fall in one turn. They only leave a refresh pending, and it runs once when the
    // loop does: the count goes up by one, not two.
    manager->rebuildPanels();
    manager->rebuildPanels();
    EXPECT_TRUE(pin->refreshPending());
    // The plan stays the rebuild's own.
    EXPECT_EQ(manager->rebuildPlan(), plan);
    app.time.runUntilIdle();
    EXPECT_FALSE(pin->refreshPending());
    EXPECT_EQ(refreshes, before + 1);
    // The baseline is taken after the rebuilds, since the test does not say whether they
    // published.
    const int afterRebuilds = published;
    const SystemDockReport &report = pin->reports.report.value();
    ASSERT_EQ(report.displays.size(), 1u);
    EXPECT_EQ(report.displays[0].name, "Simulated Display");
    EXPECT_TRUE(report.displays[0].isMain);
    EXPECT_FALSE(report.separateSpaces);
    EXPECT_EQ(report.presence, SystemDockReport::Presence::hiddenByMoorlane);

    manager->rebuildPanels();
    app.time.runUntilIdle();
    // A direct refresh, without a rebuild or a turn of the loop, has to hold back an equal report
    // as well.
    pin->refresh();
    EXPECT_EQ(published, afterRebuilds);

    // This setting is part of the report, so the report now differs and is published exactly once.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.avoidSystemDock = false; }));
    app.time.runUntilIdle();
    EXPECT_EQ(published, afterRebuilds + 1);
    EXPECT_FALSE(pin->reports.report->avoidSystemDock);
}

TEST_F(PinFeatureTest, SwitchingPinningOffWithdrawsTheConsentAndOnChangesNothing) {
    MachineState::set(true, MachineState::Key::pinSystemDockConfirmed);
    start();
    // The settings do not ask for pinning: the consent goes at start.
    EXPECT_FALSE(MachineState::boolean(MachineState::Key::pinSystemDockConfirmed));

    // Pinning is asked for first and the consent set after it; the next edit changes only the
    // display, which must leave the consent alone.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.pinSystemDock = true; }));
    MachineState::set(true, MachineState::Key::pinSystemDockConfirmed);
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.pinSystemDockDisplayUUID = "B"; }));
    EXPECT_TRUE(MachineState::boolean(MachineState::Key::pinSystemDockConfirmed));
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.pinSystemDock = false; }));
    EXPECT_FALSE(MachineState::boolean(MachineState::Key::pinSystemDockConfirmed));
}

TEST_F(PinFeatureTest, FinderAutomationIsReadOnceAtATimeOnlyOutsideTheSandboxForTheTrash) {
    // The first launch's dock shows the macOS Dock, Trash included: the Trash is wanted.
    start();
    ASSERT_EQ(automation->pending.size(), 1u);
    // The question from the start is still open, so asking again adds none.
    pin->syncAutomationPermission();
    EXPECT_EQ(automation->pending.size(), 1u);
    EXPECT_TRUE(pin->automationPermissionPending());

    // Only a clear answer is noted: true for declined, false for granted. The other two leave the
    // earlier note as it was.
    const struct {
        FinderAutomation::Status status;
        std::vector<bool> noted;
    } answers[] = {
        {FinderAutomation::Status::declined, {true}},
        {FinderAutomation::Status::notAsked, {}},
        {FinderAutomation::Status::unknown, {}},
        {FinderAutomation::Status::granted, {false}},
    };
    for (const auto &answer : answers) {
        SCOPED_TRACE(static_cast<int>(answer.status));
        // The first row answers the question asked at the start; later rows have to ask anew,
        // which also shows that an answer ends the wait.
        if (automation->pending.empty()) {
            pin->syncAutomationPermission();
        }
        ASSERT_EQ(automation->pending.size(), 1u);
        noted.clear();
        // The list is emptied before the completion runs, so a question asked from inside it would
        // land in a fresh list and not in the one being read.
        const auto done = std::exchange(automation->pending, {});
        done.front()(answer.status);
        EXPECT_FALSE(pin->automationPermissionPending());
        EXPECT_EQ(noted, answer.noted);
    }

    // An answer that comes once the Trash is no longer wanted notes nothing.
    pin->syncAutomationPermission();
    ASSERT_EQ(automation->pending.size(), 1u);
    // Gives the dock an empty shared list while the question is open. The same declined answer
    // that noted true above now has to note nothing.
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        s.setContentSource(DockContentSource::shared, s.docks.front().id, std::nullopt, "General");
        s.setSharedLayout({});
    }));
    noted.clear();
    std::exchange(automation->pending, {}).front()(FinderAutomation::Status::declined);
    EXPECT_TRUE(noted.empty());
    pin->syncAutomationPermission();
    EXPECT_TRUE(automation->pending.empty());

    // In the sandbox nothing is asked.
    ASSERT_TRUE(
        manager->edit([](DockSettings &s) { s.setSharedLayout(DockLayout({DockItem::trash()})); }));
    // The Trash is back in the layout, so it is wanted again and only the sandbox can explain that
    // nothing is asked.
    RuntimeFacts facts = manager->environment().facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    pin->syncAutomationPermission();
    EXPECT_TRUE(automation->pending.empty());
}

TEST_F(PinFeatureTest, TheDisplaysSettingsOpenUnlessAnInterceptorTakesTheAction) {
    start();
    std::vector<std::string> offered;
    bool takes = true;
    // Returning true means the interceptor has handled the action, and no URL is opened. It is
    // offered the action both times, whatever it answers.
    manager->actionInterceptor = [&](const std::string &action) {
        offered.push_back(action);
        return takes;
    };
    pin->openDisplaysSettings();
    EXPECT_TRUE(app.openedURLs().empty());
    takes = false;
    pin->openDisplaysSettings();
    EXPECT_EQ(offered, (std::vector<std::string>(2, "open-system-settings:displays")));
    EXPECT_EQ(app.openedURLs(),
              std::vector<std::string>{
                  "x-apple.systempreferences:com.apple.Displays-Settings.extension"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
