// The Trash tile's actions: dropped files moved in order with one text per failure and earlier
// moves kept; the Trash opened; emptied only after the user confirmed, off the main thread,
// without following links, its failure told once on the main thread.
#include "Moorlane/menus/TrashActions.h"

#include "Moorlane/support/AppEnvironment.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/linux/LinuxTrash.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedTrash.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// AppEnvironment is set through static calls and outlives the fixture, so it is put back both
// before and after a test: a restricted environment left by one test would otherwise decide what
// the next may do. The desktop, the Trash and the temporary directory belong to the app member and
// start fresh with every test.
class TrashActionsTest : public ::testing::Test {
  protected:
    void SetUp() override { AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted()); }
    void TearDown() override { AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted()); }

    Path trash() const { return app.record->trash->homeTrash(); }
    // The cast is unchecked and holds as long as the record still has the simulated Trash. A test
    // that puts a LinuxTrash there must not call this afterwards.
    platform::sim::SimulatedTrash &simulated() {
        return static_cast<platform::sim::SimulatedTrash &>(*app.record->trash);
    }
    // Writes the file on the simulated Desktop as a side effect, with its own name as the content,
    // so that a later look at the contents tells which file arrived where.
    Url file(const std::string &name) const {
        return Url::fileURL(app.temp.write("Desktop/" + name, name).native());
    }
    std::vector<platform::sim::LoggedCall> alerts() const {
        return app.desktop->log().calls("dialogs");
    }
    bool alertShown() const {
        for (const auto &call : alerts()) {
            if (call.name == "runModal") {
                return true;
            }
        }
        return false;
    }

    SimulatedApplication app;
    std::vector<std::string> errors;
    std::function<void(const std::string &)> collect = [this](const std::string &text) {
        errors.push_back(text);
    };
};

TEST_F(TrashActionsTest, DroppedFilesGoToTheTrashInOrderWithOneTextPerFailure) {
    simulated().failMoves("*/Desktop/second.txt", EACCES);
    // Of the four URLs two succeed, one is refused by the simulated Trash and one is no file at
    // all. Failures come back in input order, and the third file still moves after the second has
    // failed.
    const auto failures =
        TrashActions::moveToTrash({file("first.txt"), file("second.txt"), file("third file.txt"),
                                   *Url::parse("https://example.com/page")});
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0],
              "“second.txt” could not be moved to the Trash: " + SystemError::textOf(EACCES) + ".");
    EXPECT_EQ(failures[1], "“https://example.com/page” is not a file.");
    EXPECT_EQ(platform::namesIn(trash() / "files"),
              (std::vector<std::string>{"first.txt", "third file.txt"}));
    EXPECT_TRUE(std::filesystem::exists(app.temp / "Desktop/second.txt"));

    // The info file names the original place, percent-encoded, and the local deletion time.
    const std::string info = platform::contentsOf(trash() / "info/third file.txt.trashinfo");
    // The expected prefix takes the Desktop path as it is and encodes the space in the name, so
    // the comparison holds while the temporary directory's own path has nothing that needs
    // percent-encoding.
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + (app.temp / "Desktop").native() +
                                 "/third%20file.txt\nDeletionDate="))
        << info;
    // The time itself varies, so its length is checked: 19 characters and a line break after the
    // key. An exact total also proves that nothing follows the date.
    EXPECT_EQ(info.size(), info.find("DeletionDate=") + std::string("DeletionDate=").size() +
                               std::string("2026-01-01T00:00:00\n").size());

    // The same name again: a fresh name, the first item untouched.
    app.temp.write("Desktop/first.txt", "again");
    // The earlier move freed the name on the Desktop, so this is a new file with other contents.
    // In the Trash it becomes first.txt.2, and the two contents show that neither replaced the
    // other.
    EXPECT_TRUE(TrashActions::moveToTrash({Url::fileURL((app.temp / "Desktop/first.txt").native())})
                    .empty());
    EXPECT_EQ(platform::contentsOf(trash() / "files/first.txt"), "first.txt");
    EXPECT_EQ(platform::contentsOf(trash() / "files/first.txt.2"), "again");
}

TEST_F(TrashActionsTest, SystemFailuresInsideTheRealTrashReportTheirTextsInOrder) {
    platform::sim::FaultyFiles files;
    // Another file system: renames fail across it; the volume's own Trash cannot be made.
    files.failAlways(platform::sim::SystemCall::rename, "*/Desktop/b.txt", EXDEV);
    // b.txt fails twice, first with EXDEV on the rename and then with EACCES on the directory. The
    // text expected below carries EACCES, the reason of the last step tried.
    files.failAlways(platform::sim::SystemCall::mkdir, "*/.Trash-*", EACCES);
    files.failAlways(platform::sim::SystemCall::open, "*/c.txt.trashinfo", EACCES);
    platform::LinuxTrash::Options options;
    options.calls = files.systemCalls();
    // Every path is said to lie on a volume whose top is the temporary directory, so the volume's
    // own Trash would be made there, where the mkdir rule above matches.
    options.topDirectory = [top = app.temp.path()](const Path &) { return top; };
    app.record->trash = std::make_unique<platform::LinuxTrash>(trash(), std::move(options));

    const auto failures =
        TrashActions::moveToTrash({file("a.txt"), file("b.txt"), file("c.txt"), file("d.txt")});
    EXPECT_EQ(
        failures,
        (std::vector<std::string>{
            "“b.txt” could not be moved to the Trash: " + SystemError::textOf(EACCES) + ".",
            "“c.txt” could not be moved to the Trash: " + SystemError::textOf(EACCES) + "."}));
    EXPECT_EQ(platform::namesIn(trash() / "files"), (std::vector<std::string>{"a.txt", "d.txt"}));
    // Files and info must agree: a failed move may leave no info file behind without its item.
    EXPECT_EQ(platform::namesIn(trash() / "info"),
              (std::vector<std::string>{"a.txt.trashinfo", "d.txt.trashinfo"}));
    EXPECT_EQ(platform::contentsOf(app.temp / "Desktop/b.txt"), "b.txt");
}

TEST_F(TrashActionsTest, OpeningShowsTheTrashOnlyWhenTheCapabilityIsAvailable) {
    TrashActions::open();
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{
                                    Url::fileURL((trash() / "files").native()).absoluteString()});

    // Evidence of a sandbox takes the capability away, so the second call opens nothing and the
    // count stays at the one URL from before.
    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    AppEnvironment::setCurrent(RuntimeEnvironment(sandboxed));
    TrashActions::open();
    EXPECT_EQ(app.openedURLs().size(), 1u);
}

TEST_F(TrashActionsTest, EmptyingAsksFirstAndADeclineRemovesNothing) {
    // The write helper takes a path relative to the temporary directory, so that prefix and one
    // slash are cut off: with /t as the temporary directory and /t/a/Trash as the Trash, a/Trash
    // remains.
    app.temp.write(trash().native().substr(app.temp.path().native().size() + 1) + "/files/kept",
                   "x");
    // No answer scripted: the alert counts as closed. Return answers the first button, Cancel.
    for (const int response : {platform::Alert::closed, platform::Alert::firstButton}) {
        app.desktop->queueAlert({.answer = {.response = response}});
        TrashActions::emptyWithConfirmation(collect);
        app.time.runUntilIdle();
    }
    TrashActions::emptyWithConfirmation(collect);
    app.time.runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(trash() / "files/kept"));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(app.desktop->log().calls("trash").empty());

    std::vector<std::string> shown;
    // Keeps the arguments of the last question asked. The order of the buttons matters: Cancel is
    // the first, so confirming means firstButton + 1 in the tests below.
    for (const auto &call : alerts()) {
        if (call.name == "runModal") {
            shown = call.arguments;
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Are you sure you want to permanently erase the items in the Trash?",
                         "You can’t undo this action.", "Cancel", "Empty Trash"}));
}

TEST_F(TrashActionsTest, AConfirmedEmptyingRunsOffTheMainThreadAndFollowsNoLink) {
    const std::string relative = trash().native().substr(app.temp.path().native().size() + 1);
    app.temp.write("outside/precious.txt", "keep");
    app.temp.write(relative + "/files/folder/inner.txt", "x");
    // One link sits inside a folder and leads to a directory, the other lies at the top and leads
    // to a file. Following either could erase precious.txt, whose contents are checked at the end.
    app.temp.link(relative + "/files/folder/to-outside", (app.temp / "outside").native());
    app.temp.link(relative + "/files/to-file", (app.temp / "outside/precious.txt").native());
    app.temp.write(relative + "/info/folder.trashinfo", "[Trash Info]\n");
    // Starts the shared probe from a refusal, so that the facts read at the end can show the
    // successful emptying turning it into a confirmation.
    EnvironmentProbe::shared().noteAutomationFinderRefused(true);

    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    TrashActions::emptyWithConfirmation(collect);
    app.time.runUntilIdle();

    EXPECT_TRUE(platform::namesIn(trash() / "files").empty());
    EXPECT_TRUE(platform::namesIn(trash() / "info").empty());
    EXPECT_EQ(platform::contentsOf(app.temp / "outside/precious.txt"), "keep");
    EXPECT_TRUE(errors.empty());
    const auto emptied = app.desktop->log().calls("trash");
    ASSERT_EQ(emptied.size(), 1u);
    EXPECT_EQ(emptied[0].queue, TrashActions::emptyingQueue);
    const RuntimeFacts facts = EnvironmentProbe::shared().facts();
    EXPECT_FALSE(facts.automationFinderRefused);
    EXPECT_TRUE(facts.automationFinderConfirmed);
}

TEST_F(TrashActionsTest, AFailedEmptyingIsToldOnceOnTheMainThreadWithTheSystemsReason) {
    simulated().failEmpty(EIO);
    // Finder automation noted as refused: the question is still asked.
    RuntimeFacts refused;
    refused.automationFinderRefused = true;
    AppEnvironment::setCurrent(RuntimeEnvironment(refused));
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    // Starts false, so it can become true only if the callback runs, and runs on the main thread.
    bool onMain = false;
    TrashActions::emptyWithConfirmation([&](const std::string &text) {
        onMain = app.record->mainLoop->isMainThread();
        errors.push_back(text);
    });
    EXPECT_TRUE(errors.empty());
    app.time.runUntilIdle();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(errors[0], "The Trash could not be emptied. Allow Moorlane to control Finder under "
                         "System Settings › Privacy & Security › Automation, then try again. "
                         "(macOS says: " +
                             SystemError::textOf(EIO) + ")");
}

TEST_F(TrashActionsTest, NothingIsAskedWithoutTheTrashCapabilities) {
    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    AppEnvironment::setCurrent(RuntimeEnvironment(sandboxed));
    // The queued answer would confirm, so if the question were asked the Trash would be emptied
    // and both checks would fail.
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    TrashActions::emptyWithConfirmation(collect);
    app.time.runUntilIdle();
    EXPECT_FALSE(alertShown());
    EXPECT_TRUE(app.desktop->log().calls("trash").empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
