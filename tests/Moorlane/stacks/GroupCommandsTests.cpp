// A group's applications opened and quit at once: only the ones not running are opened, asking
// above eight; running ones but Finder are asked to quit, without force, unless the action
// interceptor takes them or the environment cannot quit other applications.
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/desktop/Workspace.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The fixture swaps real quitting for a recorder, so quitAll is judged by the names in quits,
// while openAll is judged by how many live applications the simulated desktop gains. Group members
// are bundles written to the temporary folder, and a running member is such a bundle that has also
// been launched. Launches may be deferred, so the opening test runs the clock until idle before it
// counts.
class GroupCommands : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        // The environment is set through a static call and would outlast a test, so it is put in
        // place before the dock starts and again in TearDown.
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
        dock = startOnSharedTabs();
        stacks = manager->stacks();
        // Quitting has two steps: the manager passes a running application and gets back the
        // function that quits it. That function holds its own copy of the name, and a forced quit
        // would be recorded as "Mail (forced)", which fails the comparison with "Mail".
        manager->applicationQuitter =
            [this](const Tile::App &running) -> std::optional<std::function<void(bool)>> {
            const std::string name = running->localizedName().value_or("");
            return [this, name](bool force) { quits.push_back(name + (force ? " (forced)" : "")); };
        };
    }
    void TearDown() override { AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted()); }

    // An application the workspace can launch, not running.
    DockItem installed(const std::string &name) {
        // Two steps up from Apps/Atlas.app/Contents/Info.plist give Apps/Atlas.app, the bundle the
        // item must point at.
        const Path bundle = app.temp
                                .write("Apps/" + name + ".app/Contents/Info.plist",
                                       "<plist version=\"1.0\"><dict><key>CFBundlePackageType"
                                       "</key><string>APPL</string></dict></plist>")
                                .parent_path()
                                .parent_path();
        return DockItem::app(bundle.native(), std::nullopt, name);
    }
    DockItem running(const std::string &name, std::int32_t pid,
                     std::optional<std::string> bundleID = std::nullopt) {
        DockItem item = installed(name);
        // The application is launched from the item's own path and with the same bundle ID, so the
        // two can be matched even when no ID is given.
        app.desktop->launch(
            {.pid = pid, .bundleID = bundleID, .name = name, .bundlePath = *item.path});
        item.bundleID = bundleID;
        return item;
    }
    // Terminated applications are left out, so a difference between two counts means live ones.
    std::size_t runningCount() {
        const auto all = app.desktop->applications();
        return static_cast<std::size_t>(std::count_if(
            all.begin(), all.end(), [](const auto &each) { return !each->isTerminated(); }));
    }

    Uuid dock;
    std::shared_ptr<StacksFeature> stacks;
    std::vector<std::string> quits;
};

TEST_F(GroupCommands, OpenAllLaunchesOnlyTheApplicationsNotRunningAskingAboveEight) {
    struct Case {
        int newcomers;
        bool accept;
        std::size_t launched;
    };
    int round = 0;
    // Eight newcomers come with a refusing answer on purpose: a question asked there would leave
    // nothing launched instead of eight.
    for (const Case &each : {Case{8, false, 8}, Case{9, false, 0}, Case{9, true, 9}}) {
        SCOPED_TRACE(each.newcomers);
        // Applications from earlier rounds keep running, so the round goes into names and process
        // IDs; a reused name could pass for one already running.
        ++round;
        std::vector<DockItem> members{running("Busy" + std::to_string(round), 600 + round)};
        for (int i = 0; i < each.newcomers; ++i) {
            members.push_back(installed("App" + std::to_string(round) + "-" + std::to_string(i)));
        }
        // With eight newcomers the group has ten members, so counting the running one or the
        // folder would wrongly cross the limit.
        members.push_back({.id = Uuid::random(), .kind = DockItemKind::folder, .path = "/tmp"});
        std::vector<std::int64_t> asked;
        manager->confirmationHandler = [&](const DockManager::Confirmation &question) {
            asked.push_back(question.count);
            return each.accept;
        };
        // Counted after the members are built, because running() itself adds a live application.
        const std::size_t before = runningCount();
        stacks->openAll(DockItem::group("Bundle", members), dock);
        app.time.runUntilIdle();
        EXPECT_EQ(asked, each.newcomers > 8 ? std::vector<std::int64_t>{each.newcomers}
                                            : std::vector<std::int64_t>{});
        EXPECT_EQ(runningCount(), before + each.launched);
    }

    // Everything already runs: nothing is asked and nothing opens.
    std::vector<DockItem> busy;
    // Ten members exceed eight, so a question here would mean that running ones were counted.
    for (int i = 0; i < 10; ++i) {
        busy.push_back(running("Running" + std::to_string(i), 700 + i));
    }
    bool askedAgain = false;
    manager->confirmationHandler = [&](const DockManager::Confirmation &) {
        askedAgain = true;
        return true;
    };
    const std::size_t before = runningCount();
    stacks->openAll(DockItem::group("Busy", busy), dock);
    app.time.runUntilIdle();
    EXPECT_FALSE(askedAgain);
    EXPECT_EQ(runningCount(), before);
}

TEST_F(GroupCommands, QuitAllSkipsFinderMissingAndInterceptedMembers) {
    const DockItem finder =
        DockItem::app("/System/Library/CoreServices/Finder.app", "com.apple.finder", "Finder");
    const DockItem mail = running("Mail", 301, "com.example.mail");
    const DockItem notes = running("Notes", 302, "com.example.notes");
    const DockItem atlas = installed("Atlas");
    const DockItem file{.id = Uuid::random(), .kind = DockItemKind::file, .path = "/tmp/a.txt"};
    const DockItem group = DockItem::group("Tools", {finder, mail, notes, atlas, file});
    std::vector<std::string> offered;
    // Returning true takes the action over: Notes is offered but does not reach the quitter, while
    // Mail passes through.
    manager->actionInterceptor = [&](const std::string &action) {
        offered.push_back(action);
        return action == "quit:Notes";
    };

    EXPECT_TRUE(stacks->canQuitApps());
    stacks->quitAll(group);
    EXPECT_EQ(quits, std::vector<std::string>{"Mail"});
    EXPECT_EQ(offered, (std::vector<std::string>{"quit:Mail", "quit:Notes"}));

    // Sandboxed, other applications cannot be quit: nothing is asked.
    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    manager->publishedEnvironment.set(RuntimeEnvironment(sandboxed));
    EXPECT_FALSE(stacks->canQuitApps());
    stacks->quitAll(group);
    EXPECT_EQ(quits, std::vector<std::string>{"Mail"});
    // Still the two offers from the first call, so the interceptor was not consulted either.
    EXPECT_EQ(offered.size(), 2u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
