// The folder watcher on virtual time over the simulated watch (bursts, the back-off series and
// its reset, the folder gone, stop, overflow), and once over real inotify with bounded waits.
#include "Moorlane/stacks/FolderWatcher.h"

#include "platform/Platform.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFileWatch.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/WorkItem.h"
#include "platform/sim/SimulatedFileWatch.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::FileChange;

class FolderWatching : public ::testing::Test {
  protected:
    void SetUp() override { folder = app.temp.folder("Watched"); }

    std::shared_ptr<FolderWatcher> watch(double debounce, bool backsOff, const Path &at) {
        start = app.time.now();
        auto watcher = FolderWatcher::start(at, debounce, backsOff, [this](bool gone) {
            (gone ? goneAt : changedAt).push_back(app.time.now() - start);
        });
        app.time.advance(0); // the watch is set up off the main thread
        return watcher;
    }
    platform::sim::SimulatedFileWatch &events() {
        return static_cast<platform::sim::SimulatedFileWatch &>(*app.record->fileWatch);
    }
    void write(const std::string &name = "a") {
        events().emit(folder, {FileChange::Kind::written, name});
    }
    // Writes every `step` seconds until `until` seconds after the watch began.
    void keepWriting(double step, double until) {
        while (app.time.now() - start < until - 1e-9) {
            write();
            app.time.advance(step);
        }
    }

    SimulatedApplication app;
    Path folder;
    double start = 0;
    std::vector<double> changedAt;
    std::vector<double> goneAt;
};

TEST_F(FolderWatching, ABurstIsOneNotificationAfterTheDelay) {
    const auto watcher = watch(0.3, false, folder);
    keepWriting(0.01, 0.1);
    app.time.advance(1);
    ASSERT_EQ(changedAt.size(), 1u);
    EXPECT_NEAR(changedAt[0], 0.3, 0.02);
    EXPECT_TRUE(goneAt.empty());
}

TEST_F(FolderWatching, SteadyWritesAreReportedAboutEveryDelayNeverPerWrite) {
    const auto watcher = watch(0.3, false, folder);
    keepWriting(0.1, 2.0);
    app.time.advance(1);
    EXPECT_GE(changedAt.size(), 4u);
    EXPECT_LE(changedAt.size(), 7u);
    for (std::size_t i = 1; i < changedAt.size(); ++i) {
        EXPECT_GE(changedAt[i] - changedAt[i - 1], 0.3 - 1e-6);
    }
}

// A folder that never rests: 2, 6, 14, 30, 60, 90 s; after a quiet minute the spacing starts
// over.
TEST_F(FolderWatching, SpacingGrowsToThirtySecondsAndStartsOverAfterAQuietMinute) {
    const auto watcher = watch(2.0, true, folder);
    keepWriting(0.1, 91);
    app.time.advance(5);
    const std::vector<double> expected{2, 6, 14, 30, 60, 90};
    ASSERT_EQ(changedAt.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(changedAt[i], expected[i], 0.15) << i;
    }
    app.time.advance(61);
    changedAt.clear();
    start = app.time.now();
    keepWriting(0.1, 7);
    app.time.advance(5);
    ASSERT_GE(changedAt.size(), 2u);
    EXPECT_NEAR(changedAt[0], 2, 0.15);
    EXPECT_NEAR(changedAt[1], 6, 0.15); // 4 s after the first report, not 30
}

TEST_F(FolderWatching, TheFolderGoneIsToldOnceAtOnceAndNothingAfter) {
    const auto watcher = watch(0.3, false, folder);
    write();
    app.time.advance(0.1);
    events().loseWatch(folder);
    app.time.advance(0);
    EXPECT_EQ(goneAt.size(), 1u);
    EXPECT_NEAR(goneAt[0], 0.1, 1e-6);
    write();
    app.time.advance(2);
    EXPECT_TRUE(changedAt.empty()); // the pending one was dropped too
    EXPECT_EQ(goneAt.size(), 1u);
    EXPECT_TRUE(watcher->isGone());
}

TEST_F(FolderWatching, StopAndMissingFoldersNeverReport) {
    auto stopped = watch(0.3, false, folder);
    write();
    app.time.advance(0.1);
    stopped->stop();
    write();
    app.time.advance(2);
    EXPECT_TRUE(changedAt.empty());

    const auto missing = watch(0.3, false, folder / "none");
    app.time.advance(2);
    EXPECT_TRUE(changedAt.empty());
    EXPECT_TRUE(goneAt.empty());

    // Released with a notification pending: nothing runs.
    auto released = watch(0.3, false, folder);
    write();
    app.time.advance(0.1);
    released.reset();
    app.time.advance(2);
    EXPECT_TRUE(changedAt.empty());
}

// Lost events are a change, and the watch is made again: the folder is not gone.
TEST_F(FolderWatching, AnOverflowIsAChangeAndTheWatchGoesOn) {
    const auto watcher = watch(0.3, false, folder);
    events().overflow();
    app.time.advance(1);
    EXPECT_EQ(changedAt.size(), 1u);
    EXPECT_TRUE(goneAt.empty());
    write();
    app.time.advance(1);
    EXPECT_EQ(changedAt.size(), 2u);
}

// Once over the kernel: a file made in the folder is heard, then the folder's removal.
TEST(FolderWatchingReal, InotifyReportsAChangeThenTheFolderGone) {
    platform::TemporaryFolder temp;
    const Path folder = temp.folder("Watched");
    platform::Platform live;
    live.clock = std::make_unique<platform::LinuxClock>();
    auto loop = std::make_unique<platform::LinuxMainLoop>();
    platform::LinuxMainLoop &mainLoop = *loop;
    live.mainLoop = std::move(loop);
    live.queues = std::make_unique<platform::LinuxQueues>();
    live.fileWatch = std::make_unique<platform::LinuxFileWatch>(mainLoop);
    platform::ScopedPlatform installed(live);

    std::vector<bool> heard;
    const auto watcher =
        FolderWatcher::start(folder, 0.05, false, [&](bool gone) { heard.push_back(gone); });
    // Bounded waits: the loop runs until the condition holds or 5 s pass.
    const auto runUntil = [&](const std::function<bool()> &done) {
        platform::Timer check = mainLoop.startRepeating(0.005, 0, [&] {
            if (done()) {
                mainLoop.quit(0);
            }
        });
        platform::WorkItem giveUp = mainLoop.postAfter(5.0, [&] { mainLoop.quit(1); });
        const int status = mainLoop.run();
        giveUp.cancel();
        return status == 0;
    };
    // The watch is made on its queue; write until it is heard.
    ASSERT_TRUE(runUntil([&] {
        std::ofstream(folder / "note.txt") << "x";
        return !heard.empty();
    }));
    EXPECT_EQ(heard.front(), false);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(runUntil([&] { return !heard.empty() && heard.back(); }));
    watcher->stop();
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
