// The dock manager tells its window catalogue feature about access from its idle handling, about
// desktop switches and workspace changes, and stops it for good at its shutdown.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "platform/desktop/SystemEvents.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <algorithm>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = CatalogInvalidation::Kind;

// Starts a manager around a catalogue feature that the test also holds, so each case can act on
// the manager or the simulated desktop and read the effect from the feature. Invalidations arrive
// through a callback and collect in one list, and the tests count them by kind. That list also
// holds what the start itself reported, and queued work has to run before its effects are read.
class CatalogFeatureCalls : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        manager = DockManager::make(catalog);
        // Set before the start, so what the manager reports while starting is recorded too; the
        // first test relies on this when it expects a safety entry already.
        catalog->onInvalidation = [this](const CatalogInvalidation &v) { heard.push_back(v.kind); };
        // The first dock shows the shared list.
        app.withoutSystemDockPreferences();
        hideSystemDock();
        start();
        reconcile();
    }
    int count(Kind kind) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), kind));
    }

    std::shared_ptr<WindowCatalogFeature> catalog = std::make_shared<WindowCatalogFeature>();
    std::vector<Kind> heard;
};

TEST_F(CatalogFeatureCalls, IdleChangesAccessAndTheDesktopSwitchInvalidatesTheSpace) {
    ASSERT_TRUE(manager->isActive());
    // A baseline, because the start has already reported at least once; the sleep must add exactly
    // one to it.
    const int safety = count(Kind::safety);
    EXPECT_GE(safety, 1);
    manager->handleDisplayLifecycle(DisplayLifecycle::Event::screensSleep);
    EXPECT_EQ(count(Kind::safety), safety + 1);

    app.record->systemEvents->post(platform::SystemEvent::activeSpaceChanged);
    app.time.runUntilIdle();
    EXPECT_EQ(count(Kind::space), 1);

    manager->shutdown();
    EXPECT_TRUE(catalog->isPermanentlyStopped());
    EXPECT_TRUE(catalog->catalog().isStopped());
}

TEST_F(CatalogFeatureCalls, ALaunchRefreshesTheProcessesWhileADockConsumes) {
    const Uuid dock = manager->settings->docks.front().id;
    // Registered by hand, since no dock consumes the catalogue after this fixture's start.
    catalog->syncConsumers({CatalogDockConsumer{.dockID = dock,
                                                .context = manager->renderContext(dock),
                                                .displayUUID = "",
                                                .filter = {.onCurrentDesktops = true},
                                                .visible = true}});
    app.desktop->launch({.pid = 300, .bundleID = "org.example.atlas", .name = "Atlas"});
    app.time.runUntilIdle();
    const auto &processes = catalog->catalog().processes();
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(),
                            [](const CatalogProcess &p) { return p.pid == 300; }));
}

TEST_F(CatalogFeatureCalls, OnlyAChangeThatReplacesTabContentInvalidatesTheDocument) {
    // Flipped rather than set, so the edit is a real change whatever the starting value.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.showRunningApps = !s.showRunningApps; }));
    EXPECT_EQ(count(Kind::documentReplaced), 0);
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.documentID = Uuid::random(); }));
    EXPECT_EQ(count(Kind::documentReplaced), 1);
}

TEST_F(CatalogFeatureCalls, EachRebuildHandsTheCatalogueTheDocksLimitedToTheirDisplay) {
    // Empty before the edit, so the single consumer found below comes from the rebuild that the
    // edit caused.
    EXPECT_TRUE(catalog->consumers().empty());
    const Uuid dock = manager->settings->docks.front().id;
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.showRunningApps = true;
        s.docks.front().runningAppMonitorScope = RunningAppMonitorScope::dockDisplay;
    }));
    // The edit returns before the rebuild has handed over its consumers; they are read once the
    // queue is idle.
    app.time.runUntilIdle();
    ASSERT_EQ(catalog->consumers().size(), 1u);
    const CatalogDockConsumer &consumer = catalog->consumers()[0];
    EXPECT_EQ(consumer.dockID, dock);
    EXPECT_EQ(consumer.filter.displayUUID, manager->settings->docks.front().displayUUID);
    EXPECT_EQ(consumer.context, manager->renderContext(dock));
    EXPECT_TRUE(consumer.visible);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
