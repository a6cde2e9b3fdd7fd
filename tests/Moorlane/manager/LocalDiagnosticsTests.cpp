// The local event journal through the manager: open from the first start unless switched off,
// never in read-only mode, switched off and on, its history deleted (with what a deletion left
// behind told once), and the last entry on disk before the application quits.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using testing::ManagerFixture;

// The tests run a dock manager on virtual time and judge the journal from two sides: the state the
// manager shows, and the files in the diagnostics folder. Deleting an open journal takes later
// turns of the main loop, so a test often looks once before runUntilIdle and again after it. The
// on/off choice is kept in MachineState, whose memory outlives a test and is therefore forgotten
// both before and after each one. A test that needs a failing deletion wraps the application's
// file service, and the teardown puts the first one back.
class LocalDiagnostics : public ManagerFixture {
  protected:
    void SetUp() override { MachineState::forgetMemory(); }
    void TearDown() override {
        // The order matters: the manager goes first, then the work it left queued runs, and only
        // then is a wrapped file service replaced, which destroys the wrapper that this work may
        // still use.
        manager.reset();
        app.time.runUntilIdle();
        MachineState::forgetMemory();
        if (inner) {
            app.record->files = std::move(inner);
        }
    }
    Path journalFolder() const { return folder() / "diagnostics"; }
    std::string journal() const { return contentsOf(journalFolder() / "events.jsonl"); }
    // The recorded events that end in the active state (the start event among them).
    std::size_t applicationStarts() const {
        const std::string text = journal();
        std::size_t count = 0;
        // A plain text search with the opening quote in the pattern, so an entry ending in
        // "inactive" is not counted. Going on one character past each hit counts each entry once.
        for (std::size_t at = text.find("\"after\":\"active\""); at != std::string::npos;
             at = text.find("\"after\":\"active\"", at + 1)) {
            ++count;
        }
        return count;
    }
    // Empty when no choice is stored. An empty optional does not equal false, so comparing the
    // result with false also requires that the choice was written.
    std::optional<bool> enabled() const {
        return MachineState::optionalBool(MachineState::Key::localDiagnosticsEnabled);
    }
    platform::sim::FaultyFiles &faulty() {
        // The original has to be parked in inner before the wrapper is built over it, and must
        // stay there as long as the wrapper lives. Call this once per test: a second call would
        // overwrite inner while the first wrapper still refers to it.
        inner = std::move(app.record->files);
        auto made = std::make_unique<platform::sim::FaultyFiles>(*inner);
        platform::sim::FaultyFiles &files = *made;
        app.record->files = std::move(made);
        return files;
    }

    // The application's own file service while a wrapper stands in its place; null in tests that
    // never call faulty().
    std::unique_ptr<platform::Files> inner;
};

TEST_F(LocalDiagnostics, AFirstStartRecordsAndTheLastEntryIsOnDiskAtOnceWhenFlushed) {
    start();
    ASSERT_TRUE(manager->diagnostics);
    manager->diagnostics->flush();
    EXPECT_EQ(applicationStarts(), 1U);
    struct stat facts {};
    ASSERT_EQ(::lstat(journalFolder().c_str(), &facts), 0);
    // The mask drops the file type bits and leaves the permissions: the folder is open to its
    // owner alone. lstat does not follow links, so these are the facts of the folder entry itself.
    EXPECT_EQ(facts.st_mode & 0777, 0700U);
    EXPECT_TRUE(std::filesystem::exists(journalFolder() / "writer.lock"));

    // The shell's entry at quit: on disk when flush returns, before any queue turns.
    manager->diagnostics->record(DockDiagnostics::Kind::application, DockDiagnostics::State::active,
                                 DockDiagnostics::State::inactive,
                                 DockDiagnostics::Reason::lifecycle);
    manager->diagnostics->flush();
    EXPECT_NE(journal().find("\"after\":\"inactive\""), std::string::npos);
}

TEST_F(LocalDiagnostics, ReadOnlyModeOpensNoJournalNotEvenAfterADeletion) {
    // Settings that do not parse put the manager in read-only mode, so the file must be there
    // before start().
    writeFile("{ not json");
    start();
    ASSERT_TRUE(manager->readOnlyReason());
    EXPECT_FALSE(manager->diagnostics);
    manager->setLocalDiagnostics(true);
    EXPECT_FALSE(manager->diagnostics);

    // Read-only mode begun during the run: the fresh journal after a deletion stays closed.
    manager = DockManager::make();
    writeFile("");
    // The broken file has to be gone before the second manager starts, or that one would be
    // read-only from the beginning as well.
    ASSERT_TRUE(app.record->files->remove(settingsFile(), false));
    start();
    ASSERT_TRUE(manager->diagnostics);
    manager->enterReadOnly("Read-only for the test.");
    // Starts empty, so the comparison with true below also proves that the completion ran.
    std::optional<bool> deleted;
    manager->eraseLocalDiagnostics([&](bool result) { deleted = result; });
    app.time.runUntilIdle();
    EXPECT_EQ(deleted, true);
    EXPECT_FALSE(manager->diagnostics);
    EXPECT_FALSE(std::filesystem::exists(journalFolder()));
}

TEST_F(LocalDiagnostics, SwitchingOffDeletesAndOnOpensAgainOnlyAfterTheDeletion) {
    start();
    ASSERT_TRUE(manager->diagnostics);
    manager->setLocalDiagnostics(false);
    EXPECT_FALSE(manager->diagnostics);
    EXPECT_EQ(manager->diagnosticsErasing.value(), 1);
    // The choice is stored within the call, before the deletion has finished.
    EXPECT_EQ(enabled(), false);
    // On again while the deletion runs: no second journal yet.
    manager->setLocalDiagnostics(true);
    EXPECT_FALSE(manager->diagnostics);
    app.time.runUntilIdle();
    EXPECT_EQ(manager->diagnosticsErasing.value(), 0);
    EXPECT_EQ(manager->diagnosticsDeletionResult.value(), true);
    ASSERT_TRUE(manager->diagnostics);
    manager->diagnostics->flush();
    // Two journals were opened in this run, yet one start is found: the first went with the
    // deletion, and the fresh one begins with a start event of its own.
    EXPECT_EQ(applicationStarts(), 1U);

    // Off, and the deletion done: on opens at once.
    manager->setLocalDiagnostics(false);
    app.time.runUntilIdle();
    EXPECT_FALSE(manager->diagnostics);
    EXPECT_FALSE(std::filesystem::exists(journalFolder()));
    manager->setLocalDiagnostics(true);
    ASSERT_TRUE(manager->diagnostics);
    EXPECT_EQ(enabled(), true);
}

TEST_F(LocalDiagnostics, TwoQuickDeletionsAndTheirCompletionsEachOnceOnTheMainLoop) {
    start();
    std::vector<bool> results;
    manager->eraseLocalDiagnostics([&](bool deleted) { results.push_back(deleted); });
    manager->eraseLocalDiagnostics([&](bool deleted) { results.push_back(deleted); });
    // Never inside the call.
    EXPECT_TRUE(results.empty());
    // Two requests still read 1, so the value is no count of the callers waiting.
    EXPECT_EQ(manager->diagnosticsErasing.value(), 1);
    app.time.runUntilIdle();
    EXPECT_EQ(results.size(), 2U);
    EXPECT_EQ(manager->diagnosticsErasing.value(), 0);
    // Recording stays on: a fresh journal.
    EXPECT_TRUE(manager->diagnostics);

    // Nothing open and nothing on disk is a success; a completion outlives the manager.
    manager->setLocalDiagnostics(false);
    manager->eraseLocalDiagnostics([&](bool deleted) { results.push_back(deleted); });
    // The manager goes before the loop turns. The completion touches only the local vector, which
    // is still alive when it runs.
    manager.reset();
    app.time.runUntilIdle();
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
}

TEST_F(LocalDiagnostics, AFolderThatIsALinkLosesOnlyTheLink) {
    // Recording is off before the start, so the missing journal below follows from the stored
    // choice and not from the link.
    MachineState::set(false, MachineState::Key::localDiagnosticsEnabled);
    const Path elsewhere = app.temp.write("elsewhere/keep.txt", "k").parent_path();
    // create_directories returns false for a folder that already exists, so the second test
    // accepts that case.
    ASSERT_TRUE(std::filesystem::create_directories(folder().native()) ||
                std::filesystem::is_directory(folder().native()));
    std::filesystem::create_directory_symlink(elsewhere.native(), journalFolder().native());
    start();
    EXPECT_FALSE(manager->diagnostics);
    manager->setLocalDiagnostics(true);
    // The journal refuses the linked folder and records nothing there.
    ASSERT_TRUE(manager->diagnostics);
    manager->diagnostics->flush();
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "events.jsonl"));

    manager->eraseLocalDiagnostics();
    app.time.runUntilIdle();
    // A removal that followed the link would have taken this file along.
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "keep.txt"));
    EXPECT_FALSE(std::filesystem::is_symlink(journalFolder().native()));
}

TEST_F(LocalDiagnostics, ADeletionThatLeavesDataBehindTurnsRecordingOffUntilOneSucceeds) {
    start();
    manager->setLocalDiagnostics(false);
    app.time.runUntilIdle();
    // The first deletion took the folder away; without a new one there would be nothing for the
    // failing removal to meet.
    ASSERT_TRUE(app.record->files->makeFolder(journalFolder(), 0700, false));
    platform::sim::FaultyFiles &files = faulty();
    files.failAlways(platform::sim::FileOp::remove, "*/diagnostics", EBUSY);
    std::optional<bool> deleted;
    manager->eraseLocalDiagnostics([&](bool result) { deleted = result; });
    app.time.runUntilIdle();
    EXPECT_EQ(deleted, false);
    EXPECT_EQ(manager->diagnosticsDeletionResult.value(), false);
    EXPECT_EQ(enabled(), false);
    const std::string announcement =
        "The event history could not be fully deleted. Recording is off. Some data may remain "
        "on this Mac. Try Delete Event History again. If it still fails, contact support.";
    EXPECT_EQ(manager->lastAnnouncement(), announcement);
    // The failure is spoken but is not the latest entry of the notice log. The empty check keeps
    // back() from being called on an empty list.
    EXPECT_TRUE(noticeTexts().empty() || noticeTexts().back() != announcement);

    // After a failed deletion, switching on is refused: no journal opens and the stored choice
    // stays false.
    manager->setLocalDiagnostics(true);
    EXPECT_FALSE(manager->diagnostics);
    EXPECT_EQ(enabled(), false);

    files.clear();
    manager->eraseLocalDiagnostics();
    // Read without turning the loop: with no journal open, the result changes from false to true
    // within the call.
    EXPECT_EQ(manager->diagnosticsDeletionResult.value(), true);
    manager->setLocalDiagnostics(true);
    EXPECT_TRUE(manager->diagnostics);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
