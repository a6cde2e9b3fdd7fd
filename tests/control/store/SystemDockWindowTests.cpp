/*
 * Checks how SystemDockWindow finds the rectangle of the dock's display-sized window, and how few
 * platform queries it spends on that. The fixture puts counting wrappers around the simulated
 * machine's window server and workspace; they forward each call unchanged. A test describes a
 * desktop as JSON, reads bounds() and compares both the rectangle and the counters. Time moves
 * only when a test advances the machine's clock, so the one-second pause between searches can be
 * checked to the millisecond.
 */
#include "control/store/SystemDockWindow.h"

#include "tests/control/store/SimulatedMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Counts the full window lists and the running-application lists asked of the platform.
class CountingWindowServer final : public platform::WindowServer {
  public:
    // Takes over the wrapped server, which must not be null: every call is forwarded through it
    // without a check.
    explicit CountingWindowServer(std::unique_ptr<platform::WindowServer> real)
        : real_(std::move(real)) {}
    std::optional<RawValue> windowList(unsigned options, std::uint32_t window) override {
        // Options of 0 count as a full list, any other value as a question about one window.
        ++(options == 0 ? fullLists : oneWindow);
        return real_->windowList(options, window);
    }
    std::optional<Rect> displayBounds(std::uint32_t id) const override {
        return real_->displayBounds(id);
    }
    std::uint32_t mainDisplayID() const override { return real_->mainDisplayID(); }
    std::int64_t dockWindowLevel() const override { return real_->dockWindowLevel(); }

    // Atomic because a finder may be read from several threads, as the last test does.
    std::atomic<int> fullLists{0};
    std::atomic<int> oneWindow{0};

  private:
    std::unique_ptr<platform::WindowServer> real_;
};

class CountingWorkspace final : public platform::Workspace {
  public:
    explicit CountingWorkspace(std::unique_ptr<platform::Workspace> real)
        : real_(std::move(real)) {}
    std::vector<std::shared_ptr<platform::RunningApplication>>
    runningApplications() const override {
        ++lists;
        return real_->runningApplications();
    }
    std::shared_ptr<platform::RunningApplication> frontmost() const override {
        return real_->frontmost();
    }
    void openApplication(const Path &bundle, const platform::OpenConfiguration &c) override {
        real_->openApplication(bundle, c);
    }
    void openApplication(const Path &bundle, const platform::OpenConfiguration &c,
                         Opened done) override {
        real_->openApplication(bundle, c, std::move(done));
    }
    bool open(const Url &url) override { return real_->open(url); }
    bool openFiles(const std::vector<Path> &files, const Path &with) override {
        return real_->openFiles(files, with);
    }
    void revealInFileViewer(const std::vector<Path> &items) override {
        real_->revealInFileViewer(items);
    }
    std::optional<Path> applicationPath(std::string_view bundleID) const override {
        return real_->applicationPath(bundleID);
    }
    std::optional<platform::BundleFacts> bundleFacts(const Path &item) const override {
        return real_->bundleFacts(item);
    }
    std::string displayName(const Path &item) const override { return real_->displayName(item); }
    std::shared_ptr<const platform::Image> icon(const Path &item) override {
        return real_->icon(item);
    }
    std::shared_ptr<const platform::Image> genericApplicationIcon() override {
        return real_->genericApplicationIcon();
    }

    // Mutable because runningApplications() is const and still has to count.
    mutable std::atomic<int> lists{0};

  private:
    std::unique_ptr<platform::Workspace> real_;
};

class SystemDockWindowTest : public ::testing::Test {
  protected:
    // Each service is moved out of the platform, wrapped and put back. The raw pointer is taken
    // before the wrapper is moved away, since the local unique_ptr is null afterwards.
    SystemDockWindowTest() {
        auto server =
            std::make_unique<CountingWindowServer>(std::move(machine.platform().windowServer));
        windows = server.get();
        machine.platform().windowServer = std::move(server);
        auto workspace =
            std::make_unique<CountingWorkspace>(std::move(machine.platform().workspace));
        applications = workspace.get();
        machine.platform().workspace = std::move(workspace);
    }

    SimulatedMachine machine;
    // Not owned: the machine's platform owns both wrappers, so these pointers hold as long as
    // nothing replaces the services again.
    CountingWindowServer *windows = nullptr;
    CountingWorkspace *applications = nullptr;
    // Initialised before the constructor body runs, so before the wrappers are in place. The
    // counters therefore see its calls only if it fetches the services from the platform at each
    // read.
    SystemDockWindow finder{machine.platform()};
};

// Builds a desktop of two displays; both arguments are pasted in as raw JSON, so "null" means no
// dock. The result points into one static string that the next call overwrites: use it up before
// calling again, and from one thread only.
const char *twoDisplays(const char *dock, const char *windows) {
    static std::string text;
    text = std::string(R"({"displays": [
        {"id": 1, "main": true, "frame": {"x": 0, "y": 0, "width": 1000, "height": 800}},
        {"id": 2, "frame": {"x": 1000, "y": -100, "width": 500, "height": 400}}],
      "systemDock": )") +
           dock + R"(, "windows": )" + windows + "}";
    return text.c_str();
}

TEST_F(SystemDockWindowTest, TheOneDisplaySizedWindowIsFoundAndThenCheckedCheaply) {
    machine.describe(twoDisplays(R"({"pid": 40, "display": 2})", "[]"));
    // The description lists no windows, so this rectangle comes from the window that the simulated
    // dock itself has on display 2.
    EXPECT_EQ(finder.bounds(), (Rect{{1000, -100}, {500, 400}}));
    EXPECT_EQ(windows->fullLists, 1);
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(finder.bounds(), (Rect{{1000, -100}, {500, 400}}));
    }
    // The remembered window is asked for alone; no new search.
    EXPECT_EQ(windows->fullLists, 1);
    EXPECT_EQ(windows->oneWindow, 3);
}

TEST_F(SystemDockWindowTest, WithoutTheDockNothingIsFoundAndTheNextSearchWaitsOneSecond) {
    machine.describe(twoDisplays("null", "[]"));
    EXPECT_EQ(finder.bounds(), std::nullopt);
    EXPECT_EQ(finder.bounds(), std::nullopt);
    // The pause runs from the search, not from the latest read: at 0.999 seconds the count is
    // still 1, at 1.000 it becomes 2.
    machine.clock().advance(0.999);
    EXPECT_EQ(finder.bounds(), std::nullopt);
    EXPECT_EQ(applications->lists, 1);
    machine.clock().advance(0.001); // exactly one second after the search
    EXPECT_EQ(finder.bounds(), std::nullopt);
    EXPECT_EQ(applications->lists, 2);
    // With no dock process found, the window list is not even requested.
    EXPECT_EQ(windows->fullLists, 0);
}

TEST_F(SystemDockWindowTest, OnlyExactlyOneDisplaySizedDockWindowAtTheDockLevelCounts) {
    struct Case {
        const char *name;
        const char *windows;
        std::optional<Rect> found;
    };
    // In the first case window 9 fills display 1 while the dock's own window fills display 2,
    // which makes two candidates. In the second each window misses by one property: width 999
    // instead of 1000, layer 0 instead of 20, pid 41 instead of 40.
    const Case cases[] = {
        {"a second display-sized one", R"([{"number": 9, "pid": 40, "layer": 20,
            "bounds": {"x": 0, "y": 0, "width": 1000, "height": 800}}])",
         std::nullopt},
        {"others that are no candidates", R"([
            {"number": 9, "pid": 40, "layer": 20, "bounds": {"x": 0, "y": 0, "width": 999, "height": 800}},
            {"number": 10, "pid": 40, "layer": 0, "bounds": {"x": 0, "y": 0, "width": 1000, "height": 800}},
            {"number": 11, "pid": 41, "layer": 20, "bounds": {"x": 0, "y": 0, "width": 1000, "height": 800}}])",
         Rect{{1000, -100}, {500, 400}}},
    };
    for (const Case &test : cases) {
        // A new finder for each case, so that neither a remembered window nor the pause after a
        // search carries over.
        SystemDockWindow fresh(machine.platform());
        machine.describe(twoDisplays(R"({"pid": 40, "display": 2})", test.windows));
        EXPECT_EQ(fresh.bounds(), test.found) << test.name;
    }
    // Two candidates: nothing remembered, so the next read searches again once a second passed.
    SystemDockWindow fresh(machine.platform());
    machine.describe(twoDisplays(R"({"pid": 40, "display": 2})", cases[0].windows));
    // The loop above has already added to the counter, so only the difference is compared.
    const int before = windows->fullLists;
    EXPECT_EQ(fresh.bounds(), std::nullopt);
    machine.clock().advance(1);
    EXPECT_EQ(fresh.bounds(), std::nullopt);
    EXPECT_EQ(windows->fullLists, before + 2);
    EXPECT_EQ(windows->oneWindow, 0);
}

TEST_F(SystemDockWindowTest, ARestartedDockIsFoundAgainAfterTheSearchInterval) {
    machine.describe(twoDisplays(R"({"pid": 40})", "[]"));
    EXPECT_EQ(finder.bounds(), (Rect{{0, 0}, {1000, 800}}));
    // The dock restarts with a new process: its old window is no longer the dock's.
    machine.describe(twoDisplays(R"({"pid": 41, "display": 2})", "[]"));
    // The remembered window fails its check, but the clock has not moved since the first search,
    // so a new one is not yet due.
    EXPECT_EQ(finder.bounds(), std::nullopt);
    machine.clock().advance(1);
    EXPECT_EQ(finder.bounds(), (Rect{{1000, -100}, {500, 400}}));
}

// Readers on several threads share one finder: one search between them, not one each.
TEST_F(SystemDockWindowTest, SeveralThreadsShareOneSearch) {
    // Nobody advances the clock, so all 4 x 25 = 100 reads fall within the pause after the first
    // search.
    machine.describe(twoDisplays("null", "[]"));
    std::vector<std::thread> readers;
    std::atomic<int> found{0};
    for (int reader = 0; reader < 4; ++reader) {
        readers.emplace_back([&] {
            for (int read = 0; read < 25; ++read) {
                found += finder.bounds() ? 1 : 0;
            }
        });
    }
    for (auto &reader : readers) {
        reader.join();
    }
    EXPECT_EQ(found, 0);
    EXPECT_EQ(applications->lists, 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
