#include "core/store/FileReplacementWatcher.h"

#include "platform/linux/LinuxFileWatch.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Event = FileReplacementWatcher::Event;
using platform::FileChange;

// A file watch driven by the test: paths are watchable while the test says
// they exist, and changes are emitted by hand to the subscriber's queue.
class ScriptedWatch final : public platform::FileWatch {
  public:
    std::set<Path> present;

    std::optional<platform::WatchId> watchFolder(const Path &, platform::Deliver,
                                                 std::function<void(const FileChange &)>) override {
        return std::nullopt;
    }
    std::optional<platform::WatchId>
    watchFile(const Path &file, platform::Deliver deliver,
              std::function<void(const FileChange &)> onChange) override {
        if (present.count(file) == 0) {
            return std::nullopt;
        }
        const platform::WatchId id{next_++};
        watches_[id.value] = Watch{file, deliver, std::move(onChange)};
        return id;
    }
    bool isActive(platform::WatchId id) const override { return watches_.count(id.value) != 0; }
    bool followsPath(platform::WatchId id) const override {
        return isActive(id) && replaced_.count(id.value) == 0;
    }
    // Another file now has the path, while the watches of the old one live on.
    void replace(const Path &file) {
        for (const auto &[id, watch] : watches_) {
            if (watch.file == file) {
                replaced_.insert(id);
            }
        }
    }
    void cancel(platform::WatchId id) override { watches_.erase(id.value); }

    // Emits to every active watch of the path, as the kernel would; a lost
    // watch ends.
    void emit(const Path &file, FileChange::Kind kind) {
        for (auto it = watches_.begin(); it != watches_.end();) {
            if (it->second.file != file) {
                ++it;
                continue;
            }
            auto onChange = it->second.onChange;
            it->second.deliver.queue->async([onChange, kind] { onChange({kind, {}}); });
            it = kind == FileChange::Kind::watchLost ? watches_.erase(it) : std::next(it);
        }
    }
    std::size_t activeCount() const { return watches_.size(); }

  private:
    struct Watch {
        Path file;
        platform::Deliver deliver;
        std::function<void(const FileChange &)> onChange;
    };
    std::map<std::uint64_t, Watch> watches_;
    std::set<std::uint64_t> replaced_;
    std::uint64_t next_ = 1;
};

class FileReplacementWatcherTest : public ::testing::Test {
  protected:
    std::shared_ptr<FileReplacementWatcher> make(std::vector<double> delays) {
        return FileReplacementWatcher::create(
            watch, queue, std::move(delays),
            [this]() -> std::optional<Path> {
                attempts.push_back(time.now() - start);
                return file;
            },
            [this](Event event) {
                events.push_back({event, time.now() - start});
            });
    }
    // Event kinds heard so far.
    std::vector<Event> kinds() const {
        std::vector<Event> out;
        for (const auto &[event, at] : events) {
            out.push_back(event);
        }
        return out;
    }

    platform::sim::VirtualTime time;
    std::shared_ptr<platform::SerialQueue> queue = time.queues().serial("org.moorlane.test");
    ScriptedWatch watch;
    Path file = "/prefs/com.apple.dock.plist";
    double start = time.now();
    std::vector<double> attempts;
    std::vector<std::pair<Event, double>> events;
};

TEST_F(FileReplacementWatcherTest, NothingToWatchMeansNoWatchAndNoReports) {
    const auto watcher = make({0.05});
    EXPECT_FALSE(watcher->start());
    EXPECT_FALSE(watcher->isWatching());
    time.advance(10);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(attempts.size(), 1u);

    const auto nowhere = FileReplacementWatcher::create(
        watch, queue, {}, [] { return std::optional<Path>(); }, [&](Event) { ADD_FAILURE(); });
    watch.present.insert(file);
    EXPECT_FALSE(nowhere->start());
}

TEST_F(FileReplacementWatcherTest, WritesAndAttributeChangesReportChanged) {
    watch.present.insert(file);
    const auto watcher = make({0.05});
    ASSERT_TRUE(watcher->start());
    EXPECT_TRUE(events.empty()); // never from inside start()
    for (const auto kind : {FileChange::Kind::written, FileChange::Kind::attributes}) {
        watch.emit(file, kind);
    }
    time.runUntilIdle();
    EXPECT_EQ(kinds(), (std::vector<Event>{Event::changed, Event::changed}));
    EXPECT_TRUE(watcher->isWatching());
    EXPECT_EQ(attempts.size(), 1u);
}

TEST_F(FileReplacementWatcherTest, LostEventsOrAPathThatNamesAnotherFileRenewTheWatch) {
    watch.present.insert(file);
    const auto watcher = make({0.05});
    ASSERT_TRUE(watcher->start());
    // An overflow may have swallowed the end of the watch.
    watch.emit(file, FileChange::Kind::overflow);
    time.runUntilIdle();
    EXPECT_EQ(kinds(), std::vector<Event>{Event::changed});
    EXPECT_EQ(attempts.size(), 2u);
    EXPECT_EQ(watch.activeCount(), 1u);

    // Replaced while the old file is held open: its watch hears one more
    // event (its link count) and is not lost.
    watch.replace(file);
    watch.emit(file, FileChange::Kind::attributes);
    time.runUntilIdle();
    EXPECT_EQ(kinds(), (std::vector<Event>{Event::changed, Event::changed}));
    EXPECT_EQ(attempts.size(), 3u);
    EXPECT_EQ(watch.activeCount(), 1u);
    EXPECT_TRUE(watcher->isWatching());
}

TEST_F(FileReplacementWatcherTest, AReplacedFileIsWatchedAgainAtOnce) {
    watch.present.insert(file);
    const auto watcher = make({0.05, 0.25, 1, 4});
    ASSERT_TRUE(watcher->start());
    watch.emit(file, FileChange::Kind::watchLost);
    time.runUntilIdle();
    EXPECT_EQ(kinds(), std::vector<Event>{Event::changed});
    EXPECT_EQ(attempts, (std::vector<double>{0, 0}));
    EXPECT_TRUE(watcher->isWatching());
    EXPECT_EQ(watch.activeCount(), 1u);

    // The new file is the one followed now.
    watch.emit(file, FileChange::Kind::written);
    time.runUntilIdle();
    EXPECT_EQ(kinds(), (std::vector<Event>{Event::changed, Event::changed}));
}

TEST_F(FileReplacementWatcherTest, ADeletedFileIsRetriedAfterEachDelayThenLost) {
    watch.present.insert(file);
    const auto watcher = make({0.05, 0.25, 1, 4});
    ASSERT_TRUE(watcher->start());
    watch.present.clear();
    watch.emit(file, FileChange::Kind::watchLost);
    time.advance(5.3 - 1e-6);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(watcher->isWatching());
    time.advance(1e-6);
    ASSERT_EQ(kinds(), std::vector<Event>{Event::lost});
    EXPECT_NEAR(events[0].second, 5.3, 1e-9);
    const std::vector<double> expected{0, 0, 0.05, 0.3, 1.3, 5.3};
    ASSERT_EQ(attempts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(attempts[i], expected[i], 1e-9) << i;
    }
    time.advance(100);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(watcher->isWatching());
}

TEST_F(FileReplacementWatcherTest, AFileThatReappearsDuringTheRetriesIsFollowed) {
    watch.present.insert(file);
    const auto watcher = make({0.05, 0.25, 1, 4});
    ASSERT_TRUE(watcher->start());
    watch.present.clear();
    watch.emit(file, FileChange::Kind::watchLost);
    time.advance(1.0);
    watch.present.insert(file);
    time.advance(0.3);
    ASSERT_EQ(kinds(), std::vector<Event>{Event::changed});
    EXPECT_NEAR(events[0].second, 1.3, 1e-9);
    EXPECT_TRUE(watcher->isWatching());
    time.advance(100);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(FileReplacementWatcherTest, StoppingRestartingOrReleasingVoidsEarlierWork) {
    watch.present.insert(file);
    auto watcher = make({0.05, 0.25});
    ASSERT_TRUE(watcher->start());
    watch.present.clear();
    watch.emit(file, FileChange::Kind::watchLost);
    time.advance(0.01);
    watcher->stop();
    time.advance(100);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(time.pendingCount(), 0u);

    // A restart drops the old source: an event of it that arrives afterwards
    // is not reported (here it is queued behind the restart on the queue).
    watch.present.insert(file);
    ASSERT_TRUE(watcher->start());
    queue->async([&] {
        watch.emit(file, FileChange::Kind::written);
        EXPECT_TRUE(watcher->start());
    });
    time.runUntilIdle();
    EXPECT_EQ(watch.activeCount(), 1u);
    EXPECT_TRUE(events.empty());

    // Released while a retry is scheduled: the retry does nothing.
    watch.present.clear();
    watch.emit(file, FileChange::Kind::watchLost);
    time.runUntilIdle();
    watcher.reset();
    time.advance(100);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(watch.activeCount(), 0u);
}

TEST_F(FileReplacementWatcherTest, WithoutDelaysAFailedReopenIsLostAtOnce) {
    watch.present.insert(file);
    const auto watcher = make({});
    ASSERT_TRUE(watcher->start());
    watch.present.clear();
    watch.emit(file, FileChange::Kind::watchLost);
    time.runUntilIdle();
    EXPECT_EQ(kinds(), std::vector<Event>{Event::lost});
}

// The real inotify watch, on a temporary folder, with the real loop and queue.
class FileReplacementWatcherOnDiskTest : public ::testing::Test {
  protected:
    std::shared_ptr<FileReplacementWatcher> make(std::vector<double> delays) {
        return FileReplacementWatcher::create(
            watch, queue, std::move(delays), [this] { return std::optional<Path>(file); },
            [this](Event event) {
                std::lock_guard lock(mutex);
                heard.push_back(event);
            });
    }
    std::size_t count(Event event) {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::count(heard.begin(), heard.end(), event));
    }
    // Runs the loop until `done` holds or 5 s pass; checked every millisecond.
    bool runUntil(const std::function<bool()> &done) {
        platform::Timer check = loop.startRepeating(0.001, 0, [&] {
            if (done()) {
                loop.quit(0);
            }
        });
        platform::WorkItem giveUp = loop.postAfter(5.0, [&] { loop.quit(1); });
        const int status = loop.run();
        giveUp.cancel();
        return status == 0;
    }

    platform::TemporaryFolder temp;
    platform::LinuxMainLoop loop;
    platform::LinuxFileWatch watch{loop};
    platform::LinuxQueues queues;
    std::shared_ptr<platform::SerialQueue> queue = queues.serial("org.moorlane.test.watcher");
    Path file = temp.write("prefs/com.apple.dock.plist", "1");
    std::mutex mutex;
    std::vector<Event> heard;
};

TEST_F(FileReplacementWatcherOnDiskTest, FollowsRewritesReplacementsAndDeletion) {
    const auto watcher = make({0.05, 0.05});
    ASSERT_TRUE(watcher->start());

    temp.write("prefs/com.apple.dock.plist", "2"); // in place
    ASSERT_TRUE(runUntil([&] { return count(Event::changed) >= 1; }));

    // Replaced by a rename: the watch moves to the new file, which it then follows.
    temp.write("prefs/new.plist", "3");
    std::filesystem::rename(temp / "prefs/new.plist", file);
    ASSERT_TRUE(runUntil([&] { return watcher->isWatching() && count(Event::changed) >= 2; }));
    const std::size_t before = count(Event::changed);
    temp.write("prefs/com.apple.dock.plist", "4");
    ASSERT_TRUE(runUntil([&] { return count(Event::changed) > before; }));

    // Deleted and recreated at once: still followed.
    std::filesystem::remove(file);
    temp.write("prefs/com.apple.dock.plist", "5");
    ASSERT_TRUE(
        runUntil([&] { return watcher->isWatching() && count(Event::changed) > before + 1; }));
    EXPECT_EQ(count(Event::lost), 0u);

    // Its folder removed: lost after the retries.
    std::filesystem::remove_all(temp / "prefs");
    ASSERT_TRUE(runUntil([&] { return count(Event::lost) == 1; }));
    EXPECT_FALSE(watcher->isWatching());
}

// Runs `body` in a child process and gives its exit status. The child makes
// only system calls: the parent has threads (its queue), so nothing else is
// safe after the fork.
int inChild(const std::function<int()> &body) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST_F(FileReplacementWatcherOnDiskTest, SurvivesAnOverflowThatSwallowedAReplacement) {
    std::size_t limit = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    if (limit == 0 || limit > 200000) {
        GTEST_SKIP() << "the kernel's queue holds " << limit << " events";
    }
    const auto watcher = make({0.05, 0.05});
    ASSERT_TRUE(watcher->start());
    // Another watch of the same instance is flooded by another process,
    // which then replaces the settings file by a rename, all while nobody
    // reads: the queue overflows and the end of the file's watch is lost.
    const Path a = temp.write("busy/a", "");
    const Path b = temp.write("busy/b", "");
    ASSERT_TRUE(watch.watchFolder(temp / "busy", {}, [](const FileChange &) {}));
    const Path fresh = temp.write("prefs/fresh.plist", "2");
    const std::size_t events = limit + 10;
    ASSERT_EQ(inChild([&] {
                  for (std::size_t i = 0; i < events; ++i) {
                      if (chmod((i % 2 == 0 ? a : b).c_str(), i % 4 < 2 ? 0600 : 0640) != 0) {
                          return 1;
                      }
                  }
                  return rename(fresh.c_str(), file.c_str()) == 0 ? 0 : 1;
              }),
              0);
    ASSERT_TRUE(runUntil([&] { return count(Event::changed) >= 1 && watcher->isWatching(); }));

    // The renewed watch hears the next writer, another process again.
    const std::size_t before = count(Event::changed);
    ASSERT_EQ(inChild([&] {
                  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                  const bool written = fd >= 0 && write(fd, "3", 1) == 1;
                  return written && close(fd) == 0 ? 0 : 1;
              }),
              0);
    ASSERT_TRUE(runUntil([&] { return count(Event::changed) > before; }));
    EXPECT_EQ(count(Event::lost), 0u);
}

TEST_F(FileReplacementWatcherOnDiskTest, FollowsReplacementsWhileTheOldFilesAreHeldOpen) {
    const auto watcher = make({0.05, 0.05});
    ASSERT_TRUE(watcher->start());
    std::vector<int> held;
    for (const char *contents : {"2", "3"}) {
        // A reader keeps the file open while it is replaced: its watch lives
        // on, and the watcher must notice that the path names a new file.
        held.push_back(open(file.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(held.back(), 0);
        const std::size_t before = count(Event::changed);
        temp.write("prefs/new.plist", contents);
        std::filesystem::rename(temp / "prefs/new.plist", file);
        ASSERT_TRUE(
            runUntil([&] { return count(Event::changed) > before && watcher->isWatching(); }));
    }
    // Written in place: heard through the newest watch.
    const std::size_t before = count(Event::changed);
    temp.write("prefs/com.apple.dock.plist", "4");
    ASSERT_TRUE(runUntil([&] { return count(Event::changed) > before; }));
    for (int fd : held) {
        close(fd);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
