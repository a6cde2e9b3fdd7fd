#include "platform/linux/LinuxFileWatch.h"

#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxQueues.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace moorlane::platform {
namespace {

using Kind = FileChange::Kind;

// What one subscriber heard, safe to fill from a queue.
class Heard {
  public:
    std::function<void(const FileChange &)> recorder() {
        return [this](const FileChange &change) {
            std::lock_guard lock(mutex_);
            changes_.push_back(change);
        };
    }
    bool has(Kind kind, const std::string &name = {}) const {
        std::lock_guard lock(mutex_);
        return std::find(changes_.begin(), changes_.end(), FileChange{kind, name}) !=
               changes_.end();
    }
    std::vector<FileChange> changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<FileChange> changes_;
};

class LinuxFileWatchTest : public ::testing::Test {
  protected:
    // Runs the loop until `done` holds or 5 s pass; true when it held. The
    // condition is checked every millisecond: a bounded wait, not a sleep.
    bool runUntil(const std::function<bool()> &done) {
        Timer check = loop.startRepeating(0.001, 0, [&] {
            if (done()) {
                loop.quit(0);
            }
        });
        WorkItem giveUp = loop.postAfter(5.0, [&] { loop.quit(1); });
        const int status = loop.run();
        giveUp.cancel();
        return status == 0;
    }
    // Lets events that are already on their way arrive.
    void settle() {
        loop.postAfter(0.05, [&] { loop.quit(0); });
        loop.run();
    }

    TemporaryFolder temp;
    LinuxMainLoop loop;
    LinuxFileWatch watch{loop};
};

TEST_F(LinuxFileWatchTest, FolderReportsEntriesComingGoingAndChanging) {
    Heard heard;
    const auto id = watch.watchFolder(temp.path(), Deliver{}, heard.recorder());
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(watch.isActive(*id));

    temp.write("new.json", "{}");
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::written, "new.json"); }));
    EXPECT_TRUE(heard.has(Kind::created, "new.json"));

    ASSERT_EQ(std::rename((temp / "new.json").c_str(), (temp / "moved.json").c_str()), 0);
    ASSERT_EQ(chmod((temp / "moved.json").c_str(), 0600), 0);
    ASSERT_EQ(unlink((temp / "moved.json").c_str()), 0);
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::removed, "moved.json"); }));
    EXPECT_TRUE(heard.has(Kind::movedOut, "new.json"));
    EXPECT_TRUE(heard.has(Kind::movedIn, "moved.json"));
    EXPECT_TRUE(heard.has(Kind::attributes, "moved.json"));
    EXPECT_TRUE(watch.isActive(*id));
}

TEST_F(LinuxFileWatchTest, FileReportsWritesAttributesAndItsReplacement) {
    const Path file = temp.write("com.apple.dock.plist", "one");
    Heard heard;
    const auto id = watch.watchFile(file, Deliver{}, heard.recorder());
    ASSERT_TRUE(id.has_value());

    temp.write("com.apple.dock.plist", "two"); // rewritten in place
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::written); }));
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::attributes); }));
    EXPECT_TRUE(watch.isActive(*id));

    // A save that writes a new file and renames it over the old one.
    temp.write("replacement", "three");
    ASSERT_EQ(std::rename((temp / "replacement").c_str(), file.c_str()), 0);
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::watchLost); }));
    EXPECT_FALSE(watch.isActive(*id));
    EXPECT_EQ(heard.changes().back().kind, Kind::watchLost);

    // Nothing follows a lost watch.
    const std::size_t count = heard.changes().size();
    temp.write("com.apple.dock.plist", "four");
    settle();
    EXPECT_EQ(heard.changes().size(), count);
    watch.cancel(*id); // already ended: nothing happens
}

TEST_F(LinuxFileWatchTest, DeletedFileAndRemovedFolderLoseTheirWatches) {
    const Path file = temp.write("sub/settings.json", "{}");
    Heard fileHeard;
    Heard folderHeard;
    const auto fileId = watch.watchFile(file, Deliver{}, fileHeard.recorder());
    const auto folderId = watch.watchFolder(temp / "sub", Deliver{}, folderHeard.recorder());
    ASSERT_TRUE(fileId && folderId);
    std::filesystem::remove_all(temp / "sub");
    ASSERT_TRUE(runUntil(
        [&] { return fileHeard.has(Kind::watchLost) && folderHeard.has(Kind::watchLost); }));
    EXPECT_TRUE(folderHeard.has(Kind::removed, "settings.json"));
    EXPECT_FALSE(watch.isActive(*fileId));
    EXPECT_FALSE(watch.isActive(*folderId));
}

TEST_F(LinuxFileWatchTest, SubscribersOfOneInodeShareAWatchWithoutEndingEachOther) {
    const Path file = temp.write("shared", "x");
    Heard folderWide;
    Heard first;
    Heard second;
    const auto folderId = watch.watchFolder(temp.path(), Deliver{}, folderWide.recorder());
    // A second subscriber on the folder's inode with another mask: added
    // alone, its mask would replace the folder mask and IN_CLOSE_WRITE would
    // be lost for the first.
    const auto onFolderInode = watch.watchFile(temp.path(), Deliver{}, [](const FileChange &) {});
    ASSERT_TRUE(onFolderInode.has_value());
    const auto firstId = watch.watchFile(file, Deliver{}, first.recorder());
    // The same inode by another name: one kernel watch, two subscribers.
    const Path hardLink = temp / "hard";
    ASSERT_EQ(link(file.c_str(), hardLink.c_str()), 0);
    const auto secondId = watch.watchFile(hardLink, Deliver{}, second.recorder());
    ASSERT_TRUE(folderId && firstId && secondId);
    EXPECT_NE(firstId->value, secondId->value);

    watch.cancel(*firstId);
    EXPECT_FALSE(watch.isActive(*firstId));
    EXPECT_TRUE(watch.isActive(*secondId));
    temp.write("shared", "written after the cancel");
    ASSERT_TRUE(runUntil([&] { return second.has(Kind::written); }));
    ASSERT_TRUE(runUntil([&] { return folderWide.has(Kind::written, "shared"); }));
    EXPECT_TRUE(first.changes().empty());
    // A file subscriber hears about the file itself, never about entries.
    for (const FileChange &change : second.changes()) {
        EXPECT_TRUE(change.rawName.empty());
    }
}

TEST_F(LinuxFileWatchTest, CancelledWatchesHearNothingMore) {
    Heard heard;
    const auto id = watch.watchFolder(temp.path(), Deliver{}, heard.recorder());
    ASSERT_TRUE(id.has_value());
    watch.cancel(*id);
    watch.cancel(*id);
    temp.write("after", "x");
    settle();
    EXPECT_TRUE(heard.changes().empty());
}

TEST_F(LinuxFileWatchTest, PathsThatCannotBeWatchedGiveNothing) {
    const Path file = temp.write("file", "x");
    EXPECT_FALSE(watch.watchFolder(temp / "missing", Deliver{}, [](const FileChange &) {}));
    EXPECT_FALSE(watch.watchFile(temp / "missing", Deliver{}, [](const FileChange &) {}));
    EXPECT_FALSE(watch.watchFolder(file, Deliver{}, [](const FileChange &) {}));
    EXPECT_FALSE(watch.isActive(WatchId{12345}));
}

TEST_F(LinuxFileWatchTest, DeliversOnTheGivenQueue) {
    LinuxQueues queues;
    auto queue = queues.serial("org.moorlane.watch-test");
    Heard heard;
    std::atomic<bool> onQueue{false};
    const auto id = watch.watchFolder(temp.path(), Deliver{queue.get()},
                                      [&, record = heard.recorder()](const FileChange &change) {
                                          onQueue = queue->isCurrent();
                                          record(change);
                                      });
    ASSERT_TRUE(id.has_value());
    temp.write("queued", "x");
    const bool arrived = runUntil([&] { return heard.has(Kind::created, "queued"); });
    // Later events of the write must not reach the queue once `heard` is gone.
    watch.cancel(*id);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(onQueue);
}

TEST_F(LinuxFileWatchTest, WatchesMayBeAddedFromAnotherThread) {
    Heard heard;
    std::optional<WatchId> id;
    std::thread adder([&] { id = watch.watchFolder(temp.path(), Deliver{}, heard.recorder()); });
    adder.join();
    ASSERT_TRUE(id.has_value());
    temp.write("from-thread", "x");
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::created, "from-thread"); }));
}

} // namespace
} // namespace moorlane::platform
