// The file watch on virtual time: what the watched files change and what the test emits reach
// the watches on the simulated loop, in order, and lost or cancelled watches hear nothing more.
#include "platform/sim/SimulatedFileWatch.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = FileChange::Kind;

// The kind's number is the index into names, so the list must keep the order of FileChange::Kind
// and grow with it. The name is added only when there is one: "written settings.json" for a
// folder's watch, plain "attributes" for a file's.
std::string text(const FileChange &change) {
    static const char *const names[] = {"created",  "written", "attributes", "movedIn",
                                        "movedOut", "removed", "overflow",   "watchLost"};
    return std::string(names[static_cast<int>(change.kind)]) +
           (change.rawName.empty() ? "" : " " + change.rawName);
}

// The span borrows the characters without copying them, so the text must outlive its use; the
// string literals passed here do.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

class SimulatedFileWatchTest : public ::testing::Test {
  protected:
    // The callback holds the list by reference, so no turn of the loop may deliver to it once the
    // test's local list is gone.
    std::function<void(const FileChange &)> into(std::vector<std::string> &heard) {
        return [&heard](const FileChange &change) { heard.push_back(text(change)); };
    }

    VirtualTime time;
    TemporaryFolder temp;
    std::shared_ptr<LinuxFiles> real = std::make_shared<LinuxFiles>();
    // Watches are opened on watch, while changes are made through files, which wraps the same real
    // files and reports what it changes to those watches.
    SimulatedFileWatch watch{time.mainLoop(), real};
    std::unique_ptr<Files> files = watch.watchedFiles(real);
};

TEST_F(SimulatedFileWatchTest, WhatTheFilesChangeReachesFolderAndFileWatchesOnTheLoop) {
    const Path folder = temp.path() / "Moorlane";
    // The folder and a.json exist before the watches begin, so neither shows up in what is heard.
    ASSERT_TRUE(files->makeFolder(folder, 0700, true).ok());
    ASSERT_TRUE(files->replace(folder / "a.json", bytesOf("1"), {}).ok());
    std::vector<std::string> inFolder;
    std::vector<std::string> ofFile;
    const auto folderWatch = watch.watchFolder(folder, Deliver{}, into(inFolder));
    const auto fileWatch = watch.watchFile(folder / "a.json", Deliver{}, into(ofFile));
    ASSERT_TRUE(folderWatch && fileWatch);
    EXPECT_TRUE(watch.followsPath(*fileWatch));

    ASSERT_TRUE(files->setMode(folder / "a.json", 0644).ok());
    ASSERT_TRUE(files->replace(folder / "b.json", bytesOf("2"), {}).ok());
    EXPECT_TRUE(inFolder.empty()); // delivered on a later turn, never inline
    time.runUntilIdle();
    // Replacing puts a finished file in place under its name, so even the new b.json is heard as
    // movedIn, not as created or written.
    EXPECT_EQ(inFolder, (std::vector<std::string>{"attributes a.json", "movedIn b.json"}));
    EXPECT_EQ(ofFile, (std::vector<std::string>{"attributes"}));

    // A save over the watched file takes its object away from the path: the watch is lost.
    ASSERT_TRUE(files->replace(folder / "a.json", bytesOf("3"), {}).ok());
    // The loss shows in the watch's state at once, before the loop turns; the "watchLost" message
    // waits for the next turn.
    EXPECT_FALSE(watch.isActive(*fileWatch));
    EXPECT_FALSE(watch.followsPath(*fileWatch));
    ASSERT_EQ(files->renameNoReplace(folder / "b.json", folder / "c.json").kind,
              MoveOutcome::Kind::ok);
    ASSERT_TRUE(files->remove(folder / "c.json", false).ok());
    time.runUntilIdle();
    EXPECT_EQ(ofFile, (std::vector<std::string>{"attributes", "watchLost"}));
    // The rename inside the folder is heard as two changes, movedOut b.json and then movedIn
    // c.json. The save over a.json is one more movedIn, and the folder's watch survives it.
    EXPECT_EQ(inFolder,
              (std::vector<std::string>{"attributes a.json", "movedIn b.json", "movedIn a.json",
                                        "movedOut b.json", "movedIn c.json", "removed c.json"}));
    // Removing the folder ends its watch.
    ASSERT_TRUE(files->remove(folder, true).ok());
    time.runUntilIdle();
    EXPECT_EQ(inFolder.back(), "watchLost");
    EXPECT_FALSE(watch.isActive(*folderWatch));
}

TEST_F(SimulatedFileWatchTest, TheTestEmitsLosesOverflowsAndRefuses) {
    std::vector<std::string> first;
    std::vector<std::string> second;
    const auto one = watch.watchFolder(temp.path(), Deliver{}, into(first));
    const auto two = watch.watchFolder(temp.path(), Deliver{}, into(second));
    ASSERT_TRUE(one && two);
    watch.emit(temp.path(), {Kind::written, "settings.json"});
    // The change has already been emitted to both watches, but the loop has not turned yet:
    // cancelling now drops the delivery still waiting for the second.
    watch.cancel(*two);
    watch.cancel(*two); // already ended: nothing happens
    time.runUntilIdle();
    EXPECT_EQ(first, (std::vector<std::string>{"written settings.json"}));
    EXPECT_TRUE(second.empty()); // cancelled before its delivery ran

    // An overflow is reported and then ends the watch, so "watchLost" follows it and the later
    // emit finds nobody.
    watch.overflow();
    watch.emit(temp.path(), {Kind::created, "late"}); // after the loss: nothing
    time.runUntilIdle();
    EXPECT_EQ(first, (std::vector<std::string>{"written settings.json", "overflow", "watchLost"}));

    // The same folder spelled with an empty last part: loseWatch, given the plain path, must still
    // find this watch.
    const auto again = watch.watchFolder(temp.path() / "", Deliver{}, into(second));
    ASSERT_TRUE(again);
    watch.loseWatch(temp.path());
    time.runUntilIdle();
    EXPECT_EQ(second, (std::vector<std::string>{"watchLost"}));

    // The refusal affects new watches only while it is switched on; the same request succeeds once
    // it is off again.
    watch.refuseWatches(true);
    EXPECT_EQ(watch.watchFolder(temp.path(), Deliver{}, into(first)), std::nullopt);
    watch.refuseWatches(false);
    EXPECT_NE(watch.watchFolder(temp.path(), Deliver{}, into(first)), std::nullopt);
    // What is not there, or a file watched as a folder, cannot be watched.
    EXPECT_EQ(watch.watchFile(temp / "missing", Deliver{}, into(first)), std::nullopt);
    EXPECT_EQ(watch.watchFolder(temp.write("plain", "x"), Deliver{}, into(first)), std::nullopt);
}

TEST_F(SimulatedFileWatchTest, DeliversOnTheGivenQueue) {
    const auto queue = time.queues().serial("org.moorlane.settings");
    std::string ranOn;
    // Deliver takes a plain pointer to the queue, which the local variable keeps alive until the
    // delivery has run. The callback notes the label current while it runs, and that must be the
    // queue's.
    ASSERT_TRUE(watch.watchFolder(temp.path(), Deliver{queue.get()},
                                  [&](const FileChange &) { ranOn = time.currentLabel(); }));
    ASSERT_TRUE(files->replace(temp / "x", bytesOf("x"), {}).ok());
    time.runUntilIdle();
    EXPECT_EQ(ranOn, "org.moorlane.settings");
}

TEST_F(SimulatedFileWatchTest, FilesThatOutliveTheWatchReportNothing) {
    std::unique_ptr<Files> kept;
    {
        // The inner scope ends this watch while the files made from it live on in kept.
        SimulatedFileWatch gone(time.mainLoop(), real);
        ASSERT_TRUE(gone.watchFolder(temp.path(), Deliver{}, [](const FileChange &) {
            ADD_FAILURE() << "a watch that ended heard a change";
        }));
        kept = gone.watchedFiles(real);
    }
    // The write itself must still succeed without the watch. No pending work afterwards shows that
    // nothing was left queued for it, beyond the callback not having run.
    EXPECT_TRUE(kept->replace(temp / "after", bytesOf("x"), {}).ok());
    time.runUntilIdle();
    EXPECT_EQ(time.pendingCount(), 0u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
