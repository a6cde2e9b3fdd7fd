/*
 * Checks file and folder watches against real inotify events in a temporary folder. A test
 * subscribes with a delivery target and a callback, changes files, then runs the main loop until
 * the awaited change has been recorded. With an empty target the changes arrive while that loop
 * runs; with a queue they are handed on to it, so the recorder locks its list. A watch belongs to
 * an inode rather than a path, which explains when it is shared, lost or left behind by a rename.
 * The later tests cover overflow, blocked lookups and cancelling during a callback.
 */
#include "platform/linux/LinuxFileWatch.h"

#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxQueues.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = FileChange::Kind;

// What one subscriber heard, safe to fill from a queue.
class Heard {
  public:
    // The callback keeps a pointer to this object, so the object must stay alive for as long as
    // changes can still be delivered.
    std::function<void(const FileChange &)> recorder() {
        return [this](const FileChange &change) {
            std::lock_guard lock(mutex_);
            changes_.push_back(change);
        };
    }
    // Kind and name must both match. Without a name this finds only changes to the watched object
    // itself: after "new.json" was written in a watched folder, has(Kind::written) is still false.
    bool has(Kind kind, const std::string &name = {}) const {
        std::lock_guard lock(mutex_);
        return std::find(changes_.begin(), changes_.end(), FileChange{kind, name}) !=
               changes_.end();
    }
    // Returns a copy, so the caller can walk it while further changes arrive.
    std::vector<FileChange> changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    // Spares the copy made by changes(), which matters when a flood is polled every millisecond.
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return changes_.size();
    }

  private:
    // Mutable because the const readers have to lock it too.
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
        // The exit status tells the two endings apart: 0 when the condition held, 1 when time ran
        // out.
        WorkItem giveUp = loop.postAfter(5.0, [&] { loop.quit(1); });
        const int status = loop.run();
        // Left pending, this item would fire during a later run of the same loop and end it with
        // status 1.
        giveUp.cancel();
        return status == 0;
    }
    // Lets events that are already on their way arrive.
    void settle() {
        // Waits a fixed 50 ms, because the absence of an event offers no condition to wait for.
        loop.postAfter(0.05, [&] { loop.quit(0); });
        loop.run();
    }

    TemporaryFolder temp;
    // Declared before `watch`, which refers to it. Destruction goes the other way round, so the
    // watch ends while its loop still exists.
    LinuxMainLoop loop;
    LinuxFileWatch watch{loop};
};

TEST_F(LinuxFileWatchTest, FolderReportsEntriesComingGoingAndChanging) {
    Heard heard;
    const auto id = watch.watchFolder(temp.path(), Deliver{}, heard.recorder());
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(watch.isActive(*id));

    temp.write("new.json", "{}");
    // Waiting for the last event of the write is enough: events come in order, so `created` has
    // been recorded by then.
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::written, "new.json"); }));
    EXPECT_TRUE(heard.has(Kind::created, "new.json"));

    // The three changes pile up in the kernel while the loop stands still. They are then read in
    // order, so once `removed` arrives the other three must be there as well.
    ASSERT_EQ(std::rename((temp / "new.json").c_str(), (temp / "moved.json").c_str()), 0);
    ASSERT_EQ(chmod((temp / "moved.json").c_str(), 0600), 0);
    ASSERT_EQ(unlink((temp / "moved.json").c_str()), 0);
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::removed, "moved.json"); }));
    EXPECT_TRUE(heard.has(Kind::movedOut, "new.json"));
    EXPECT_TRUE(heard.has(Kind::movedIn, "moved.json"));
    EXPECT_TRUE(heard.has(Kind::attributes, "moved.json"));
    // Entries may come and go without ending the watch on the folder that holds them.
    EXPECT_TRUE(watch.isActive(*id));
}

TEST_F(LinuxFileWatchTest, FileReportsWritesAttributesAndItsReplacement) {
    const Path file = temp.write("com.apple.dock.plist", "one");
    Heard heard;
    const auto id = watch.watchFile(file, Deliver{}, heard.recorder());
    ASSERT_TRUE(id.has_value());

    // Rewriting in place keeps the inode, and so the watch.
    temp.write("com.apple.dock.plist", "two"); // rewritten in place
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::written); }));
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::attributes); }));
    EXPECT_TRUE(watch.isActive(*id));

    // A save that writes a new file and renames it over the old one.
    temp.write("replacement", "three");
    // The rename takes the old inode's last name away. Nobody has it open, so the kernel deletes
    // it and its watch ends with it.
    ASSERT_EQ(std::rename((temp / "replacement").c_str(), file.c_str()), 0);
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::watchLost); }));
    EXPECT_FALSE(watch.isActive(*id));
    EXPECT_EQ(heard.changes().back().kind, Kind::watchLost);

    // Nothing follows a lost watch.
    const std::size_t count = heard.changes().size();
    // Writes to the new inode under the old path, which the ended watch never covered.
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
    // The file has to go before its folder can, so the folder's subscriber hears of the removal
    // before it loses its own watch.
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
    // Gives the same inode a second name. Both subscribers then depend on one kernel watch,
    // whichever path they used.
    ASSERT_EQ(link(file.c_str(), hardLink.c_str()), 0);
    const auto secondId = watch.watchFile(hardLink, Deliver{}, second.recorder());
    ASSERT_TRUE(folderId && firstId && secondId);
    // Each subscription keeps its own id, which is what allows one to be cancelled alone.
    EXPECT_NE(firstId->value, secondId->value);

    // Must not remove the kernel watch, since the second subscriber still needs it.
    watch.cancel(*firstId);
    EXPECT_FALSE(watch.isActive(*firstId));
    EXPECT_TRUE(watch.isActive(*secondId));
    temp.write("shared", "written after the cancel");
    ASSERT_TRUE(runUntil([&] { return second.has(Kind::written); }));
    ASSERT_TRUE(runUntil([&] { return folderWide.has(Kind::written, "shared"); }));
    // Adding the hard link changed the inode while `first` was still subscribed, but the loop had
    // not run before the cancel. Events already waiting are therefore withheld as well.
    EXPECT_TRUE(first.changes().empty());
    // A file subscriber hears about the file itself, never about entries.
    for (const FileChange &change : second.changes()) {
        // The folder's subscriber got this same write under the name "shared"; here the name has
        // to be empty.
        EXPECT_TRUE(change.rawName.empty());
    }
}

TEST_F(LinuxFileWatchTest, CancelledWatchesHearNothingMore) {
    Heard heard;
    const auto id = watch.watchFolder(temp.path(), Deliver{}, heard.recorder());
    ASSERT_TRUE(id.has_value());
    watch.cancel(*id);
    // A second cancel of the same id has no effect.
    watch.cancel(*id);
    temp.write("after", "x");
    settle();
    EXPECT_TRUE(heard.changes().empty());
}

TEST_F(LinuxFileWatchTest, PathsThatCannotBeWatchedGiveNothing) {
    const Path file = temp.write("file", "x");
    EXPECT_FALSE(watch.watchFolder(temp / "missing", Deliver{}, [](const FileChange &) {}));
    EXPECT_FALSE(watch.watchFile(temp / "missing", Deliver{}, [](const FileChange &) {}));
    // The path exists, but a folder watch refuses anything that is not a folder.
    EXPECT_FALSE(watch.watchFolder(file, Deliver{}, [](const FileChange &) {}));
    // An id that was never handed out is simply inactive.
    EXPECT_FALSE(watch.isActive(WatchId{12345}));
}

TEST_F(LinuxFileWatchTest, DeliversOnTheGivenQueue) {
    LinuxQueues queues;
    auto queue = queues.serial("org.moorlane.watch-test");
    Heard heard;
    std::atomic<bool> onQueue{false};
    const auto id = watch.watchFolder(temp.path(), Deliver{queue.get()},
                                      [&, record = heard.recorder()](const FileChange &change) {
                                          // Stored before the change is recorded, so the flag is
                                          // already set when the test thread finds the change.
                                          onQueue = queue->isCurrent();
                                          record(change);
                                      });
    ASSERT_TRUE(id.has_value());
    temp.write("queued", "x");
    // Kept in a variable instead of asserted at once: a failing assertion would return from the
    // test before the watch is cancelled.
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
    // Joining first makes it safe to read `id` here, and proves that the call needs no running
    // loop to finish.
    adder.join();
    ASSERT_TRUE(id.has_value());
    temp.write("from-thread", "x");
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::created, "from-thread"); }));
}

// How many events the kernel queues for one inotify instance before it
// overflows.
std::size_t queuedEventsLimit() {
    std::ifstream in("/proc/sys/fs/inotify/max_queued_events");
    // Stays zero when the value cannot be read, which makes the overflow test skip itself.
    std::size_t limit = 0;
    in >> limit;
    return limit;
}

// Many events at once: attribute changes of two files by turns, which the
// kernel cannot fold into one.
void flood(const Path &first, const Path &second, std::size_t events) {
    for (std::size_t i = 0; i < events; ++i) {
        // The file alternates on every step and the mode on every second one: first 0600, second
        // 0600, first 0640, second 0640. Neighbouring events thus name different files, and each
        // file's mode keeps changing.
        ASSERT_EQ(chmod((i % 2 == 0 ? first : second).c_str(), i % 4 < 2 ? 0600 : 0640), 0);
    }
}

TEST_F(LinuxFileWatchTest, AfterAnOverflowEveryWatchIsLostSoThatCallersRenew) {
    const std::size_t limit = queuedEventsLimit();
    // Zero means the limit is unknown; a very large one would take too many chmod calls to exceed.
    if (limit == 0 || limit > 200000) {
        GTEST_SKIP() << "the kernel's queue holds " << limit << " events";
    }
    const Path file = temp.write("settings.json", "1");
    const Path a = temp.write("busy/a", "");
    const Path b = temp.write("busy/b", "");
    Heard fileHeard;
    Heard folderHeard;
    const auto fileId = watch.watchFile(file, Deliver{}, fileHeard.recorder());
    const auto folderId = watch.watchFolder(temp / "busy", Deliver{}, folderHeard.recorder());
    ASSERT_TRUE(fileId && folderId);
    // Nobody reads while the queue overflows, and the file is replaced by a
    // rename meanwhile: the events that would end its watch are lost.
    flood(a, b, limit + 10);
    // The queue is already full at this point, so nothing about the rename gets through. Done
    // before the flood, it would have ended the file's watch in the ordinary way.
    temp.write("new", "2");
    ASSERT_EQ(std::rename((temp / "new").c_str(), file.c_str()), 0);
    ASSERT_TRUE(runUntil(
        [&] { return fileHeard.has(Kind::watchLost) && folderHeard.has(Kind::watchLost); }));
    EXPECT_TRUE(fileHeard.has(Kind::overflow));
    // The overflow is reported first and the loss last, so a subscriber that renews on `watchLost`
    // has missed nothing in between.
    EXPECT_EQ(fileHeard.changes().back().kind, Kind::watchLost);
    EXPECT_FALSE(watch.isActive(*fileId));
    EXPECT_FALSE(watch.isActive(*folderId));

    // Renewed by path, the watch follows the new file.
    Heard renewed;
    ASSERT_TRUE(watch.watchFile(file, Deliver{}, renewed.recorder()));
    temp.write("settings.json", "3");
    ASSERT_TRUE(runUntil([&] { return renewed.has(Kind::written); }));
}

TEST_F(LinuxFileWatchTest, AFloodOfEventsLeavesTheLoopRoomForItsOtherWork) {
    const Path a = temp.write("a", "");
    const Path b = temp.write("b", "");
    Heard heard;
    ASSERT_TRUE(watch.watchFolder(temp.path(), Deliver{}, heard.recorder()));
    // Several reads' worth, well below an overflow.
    const std::size_t events = std::min<std::size_t>(10000, queuedEventsLimit() / 2);
    flood(a, b, events);
    std::size_t heardBeforeOtherWork = 0;
    // Queued after the flood but before the loop runs, so the events and this item compete for the
    // same loop.
    loop.post([&] { heardBeforeOtherWork = heard.count(); });
    ASSERT_TRUE(runUntil([&] { return heard.count() >= events; }));
    // Above zero, the events had their turn first; below the total, they gave way before all of
    // them were delivered.
    EXPECT_GT(heardBeforeOtherWork, 0u);
    EXPECT_LT(heardBeforeOtherWork, events);
}

TEST_F(LinuxFileWatchTest, ASlowLookupOnAnotherThreadDoesNotHoldTheMainLoop) {
    // The lookup of `slow` blocks until the test lets it go, whichever call
    // makes it.
    LinuxClock clock;
    LinuxQueues queues;
    const Path slow = temp.folder("network-home");
    auto entered = queues.semaphore();
    auto release = queues.semaphore();
    std::atomic<bool> blocking{false};
    // The untouched calls are kept apart because the replacements below forward to them;
    // forwarding through `calls` would make each replacement call itself.
    const SystemCalls real = SystemCalls::system();
    SystemCalls calls = real;
    const auto lookUp = [&](const char *path) {
        if (std::string_view(path) == slow.native()) {
            blocking = true;
            // Tells the test that the lookup has begun, so that it does not write its file too
            // early.
            entered->signal();
            // Bounded so that a held loop shows up as a failure, not a hang. The lookup would let
            // go after 2 s, the event would still arrive within runUntil's 5 s, and
            // `heardWhileBlocked` would then be false.
            release->wait(clock.monotonic() + 2.0);
            blocking = false;
        }
    };
    calls.openat = [&](int folder, const char *name, int flags, mode_t mode) {
        lookUp(name);
        return real.openat(folder, name, flags, mode);
    };
    calls.addWatch = [&](int inotify, const char *path, std::uint32_t mask) {
        lookUp(path);
        return real.addWatch(inotify, path, mask);
    };
    LinuxFileWatch slowWatch(loop, calls);
    std::atomic<bool> heardWhileBlocked{false};
    Heard heard;
    temp.folder("local");
    ASSERT_TRUE(slowWatch.watchFolder(temp / "local", Deliver{},
                                      [&, record = heard.recorder()](const FileChange &change) {
                                          // Samples the flag at the moment of delivery; by the
                                          // time the test looks, the lookup may have ended.
                                          heardWhileBlocked = blocking.load();
                                          record(change);
                                      }));
    std::optional<WatchId> slowId;
    std::thread adder([&] { slowId = slowWatch.watchFolder(slow, Deliver{}, [](auto &) {}); });
    ASSERT_TRUE(entered->wait(clock.monotonic() + 5.0));
    temp.write("local/x", "x");
    // Not asserted yet: the lookup has to be released and the thread joined first, as destroying a
    // joinable std::thread terminates the program.
    const bool heardAtAll = runUntil([&] { return heard.has(Kind::created, "x"); });
    release->signal();
    adder.join();
    ASSERT_TRUE(heardAtAll);
    EXPECT_TRUE(heardWhileBlocked);
    EXPECT_TRUE(slowId.has_value());
}

TEST_F(LinuxFileWatchTest, CancelWaitsForACallbackRunningOnAQueueAndNoneStartsAfterIt) {
    LinuxClock clock;
    LinuxQueues queues;
    auto queue = queues.serial("org.moorlane.watch-test");
    auto entered = queues.semaphore();
    auto release = queues.semaphore();
    auto cancelled = queues.semaphore();
    std::atomic<int> calls{0};
    std::atomic<bool> firstEnded{false};
    const auto id = watch.watchFolder(temp.path(), Deliver{queue.get()}, [&](const FileChange &) {
        // Only the first delivery blocks; later ones just count.
        if (calls++ == 0) {
            entered->signal();
            release->wait(clock.monotonic() + 5.0);
            firstEnded = true;
        }
    });
    ASSERT_TRUE(id.has_value());
    temp.write("a", "x"); // created, written, attributes: three deliveries queued
    // The loop has to run here, since it reads the events and passes them to the queue.
    ASSERT_TRUE(runUntil([&] { return calls.load() >= 1; }));
    ASSERT_TRUE(entered->wait(clock.monotonic() + 5.0));
    std::atomic<bool> endedWhenCancelReturned{false};
    std::atomic<int> callsWhenCancelReturned{0};
    // Cancelling needs a thread of its own, because it blocks until the callback ends and this
    // thread is the one that releases the callback.
    std::thread canceller([&] {
        watch.cancel(*id);
        // Read straight after cancel() returns: true only if cancel() waited for the callback to
        // finish.
        endedWhenCancelReturned = firstEnded.load();
        callsWhenCancelReturned = calls.load();
        cancelled->signal();
    });
    // The callback is still running: cancel() has not returned.
    EXPECT_FALSE(cancelled->wait(clock.monotonic() + 0.2));
    release->signal();
    canceller.join();
    EXPECT_TRUE(endedWhenCancelReturned);
    // Deliveries queued before the cancel may run until it returns, none
    // after.
    auto drained = queues.semaphore();
    // The queue is serial, so this item runs behind every delivery queued earlier. Once it has
    // signalled, none of them can still change the count.
    queue->async([&] { drained->signal(); });
    ASSERT_TRUE(drained->wait(clock.monotonic() + 5.0));
    EXPECT_EQ(calls.load(), callsWhenCancelReturned.load());
}

TEST_F(LinuxFileWatchTest, ACallbackMayCancelItsOwnWatch) {
    LinuxClock clock;
    LinuxQueues queues;
    auto queue = queues.serial("org.moorlane.watch-test");
    std::atomic<int> calls{0};
    std::optional<WatchId> id;
    std::mutex idMutex;
    {
        // Held until `id` is stored, so a callback on the queue cannot read it while it is still
        // empty.
        std::lock_guard lock(idMutex);
        id = watch.watchFolder(temp.path(), Deliver{queue.get()}, [&](const FileChange &) {
            ++calls;
            std::lock_guard lock(idMutex);
            // Must return although a callback is running: it is this very callback, and waiting
            // for it to end would block forever.
            watch.cancel(*id);
        });
    }
    ASSERT_TRUE(id.has_value());
    temp.write("a", "x");
    ASSERT_TRUE(runUntil([&] { return calls.load() >= 1; }));
    // Lets the loop read whatever else the write caused; the marker below then shows that the
    // queue has been emptied too.
    settle();
    auto drained = queues.semaphore();
    queue->async([&] { drained->signal(); });
    ASSERT_TRUE(drained->wait(clock.monotonic() + 5.0));
    // One write causes several events, but only the first may reach the callback.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(watch.isActive(*id));
}

TEST_F(LinuxFileWatchTest, FollowsPathTellsWhenTheWatchedFileWasReplacedWhileHeldOpen) {
    const Path file = temp.write("settings.json", "1");
    Heard heard;
    const auto id = watch.watchFile(file, Deliver{}, heard.recorder());
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(watch.followsPath(*id));
    // Someone holds the old file open: its watch lives on and is not lost.
    const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // An open descriptor keeps the inode alive after its last name is gone. The kernel then
    // reports a changed link count as `attributes` instead of a deletion.
    ASSERT_GE(held, 0);
    temp.write("new", "2");
    ASSERT_EQ(std::rename((temp / "new").c_str(), file.c_str()), 0);
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::attributes); }));
    EXPECT_FALSE(heard.has(Kind::watchLost));
    EXPECT_TRUE(watch.isActive(*id));
    // Active but no longer following: the watch sits on the old inode while the path leads to the
    // new one. Only this question reveals it, since no loss has been reported.
    EXPECT_FALSE(watch.followsPath(*id));
    // Closing drops the last reference, so the inode is deleted at last and the watch is lost.
    close(held);
    ASSERT_TRUE(runUntil([&] { return heard.has(Kind::watchLost); }));
    EXPECT_FALSE(watch.followsPath(*id));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
