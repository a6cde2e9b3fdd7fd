// Displays, idle and the running applications on the simulated desktop: bursts of display events
// reconciled once after the quiet period, the longer quiet period after a wake, no
// reconciliation while the session is away, the polls off while idle and run at once when it
// ends, pushes against the macOS Dock's edge, a saved arrangement that cannot be restored, and
// the regular applications followed through launches, quits and policy changes.
#include "Moorlane/manager/DefaultLayout.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PollScheduler.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/system/StandardPaths.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;
using Event = DisplayLifecycle::Event;
using Poll = PollPlan::Poll;

class DisplaysAndIdle : public ManagerFixture {
  protected:
    void SetUp() override {
        hideSystemDock();
        const auto live = manager->seams.displayProvider;
        manager->seams.displayProvider = [this, live] {
            ++displayReads;
            return live();
        };
        start();
        reconcile();
        // The rechecks of the macOS Dock that every start schedules have run.
        app.time.advance(SystemDockRecheck::backoff.back());
        readsAfterStart = displayReads;
        checksAfterStart = manager->counters().systemDockChecks;
    }
    // The displays are read by every reconciliation, and by every check of the macOS Dock.
    int reconciliations() const {
        return displayReads - readsAfterStart -
               (manager->counters().systemDockChecks - checksAfterStart);
    }
    int fired(Poll poll) const {
        const auto &counts = manager->pollScheduler()->fireCount();
        const auto found = counts.find(poll);
        return found == counts.end() ? 0 : found->second;
    }

    int displayReads = 0;
    int readsAfterStart = 0;
    int checksAfterStart = 0;
};

TEST_F(DisplaysAndIdle, ABurstOfDisplayChangesIsReconciledOnceAfterTheQuietPeriod) {
    for (int i = 0; i < 3; ++i) {
        manager->handleDisplayLifecycle(Event::screensChanged);
        app.time.advance(0.4);
    }
    EXPECT_FALSE(manager->isActive());
    app.time.advance(1.5);
    EXPECT_EQ(reconciliations(), 0);
    app.time.advance(0.2);
    EXPECT_EQ(reconciliations(), 1);
    EXPECT_TRUE(manager->isActive());
}

TEST_F(DisplaysAndIdle, AfterAWakeTheDisplaysWaitFiveSecondsEvenForALaterChange) {
    manager->handleDisplayLifecycle(Event::screensSleep);
    EXPECT_FALSE(manager->screensAwake());
    manager->handleDisplayLifecycle(Event::screensWake);
    app.time.advance(1.0);
    manager->handleDisplayLifecycle(Event::screensChanged);
    app.time.advance(3.9);
    EXPECT_EQ(reconciliations(), 0);
    app.time.advance(0.2);
    EXPECT_EQ(reconciliations(), 1);
}

TEST_F(DisplaysAndIdle, WhileTheSessionIsAwayNothingIsReconciledOrPolled) {
    manager->handleDisplayLifecycle(Event::sessionResigned);
    manager->handleDisplayLifecycle(Event::screensChanged);
    EXPECT_TRUE(manager->pollScheduler()->timers().empty());
    const int environment = fired(Poll::environment);
    app.time.advance(60);
    EXPECT_EQ(reconciliations(), 0);
    EXPECT_EQ(fired(Poll::environment), environment);

    // Back: one reconciliation 5 s later, and then each of the four polls runs once at once.
    const int systemDock = fired(Poll::systemDock);
    const int badges = fired(Poll::badges);
    const int trash = fired(Poll::trash);
    manager->handleDisplayLifecycle(Event::sessionActive);
    app.time.advance(4.9);
    EXPECT_EQ(reconciliations(), 0);
    app.time.advance(0.2);
    EXPECT_EQ(reconciliations(), 1);
    EXPECT_EQ(fired(Poll::environment), environment + 1);
    EXPECT_EQ(fired(Poll::systemDock), systemDock + 1);
    EXPECT_EQ(fired(Poll::badges), badges + 1);
    EXPECT_EQ(fired(Poll::trash), trash + 1);
    EXPECT_FALSE(manager->pollScheduler()->timers().empty());
}

TEST_F(DisplaysAndIdle, PushesCountOnTheHomeEdgeAndAtMostTwiceASecond) {
    ASSERT_TRUE(manager->settings->avoidSystemDock);
    // A macOS Dock that this system did not hide: pushes at its edge may call it.
    const auto hiddenSighting = manager->seams.systemDockSightingProvider;
    manager->seams.systemDockSightingProvider = [] { return SystemDockLocator::Sighting{}; };
    manager->rebuildPanels();
    // Whether a push now registers.
    const auto registers = [this](DockEdge edge) {
        manager->pointerPushes(edge, "");
        return manager->pointerPushingSince() == app.time.now();
    };
    const struct {
        std::optional<DockEdge> home;
        DockEdge pushed;
        bool counts;
    } cases[] = {
        {std::nullopt, DockEdge::bottom, true},    {std::nullopt, DockEdge::left, true},
        {std::nullopt, DockEdge::top, false},      {DockEdge::left, DockEdge::left, true},
        {DockEdge::left, DockEdge::bottom, false}, {DockEdge::top, DockEdge::top, true},
    };
    for (const auto &row : cases) {
        manager->systemDockHomeEdge = row.home;
        app.time.advance(1.0);
        EXPECT_EQ(registers(row.pushed), row.counts);
    }
    manager->systemDockHomeEdge.reset();
    app.time.advance(1.0);
    EXPECT_TRUE(registers(DockEdge::bottom));
    app.time.advance(0.3);
    EXPECT_FALSE(registers(DockEdge::bottom));
    app.time.advance(0.3);
    EXPECT_TRUE(registers(DockEdge::bottom));

    // Nothing while this system hides the macOS Dock, nor while the docks do not avoid it.
    manager->seams.systemDockSightingProvider = hiddenSighting;
    manager->rebuildPanels();
    manager->systemDockHomeEdge.reset();
    app.time.advance(1.0);
    EXPECT_FALSE(registers(DockEdge::bottom));
    manager->seams.systemDockSightingProvider = [] { return SystemDockLocator::Sighting{}; };
    manager->rebuildPanels();
    ASSERT_TRUE(manager->edit([](DockSettings &settings) { settings.avoidSystemDock = false; }));
    manager->systemDockHomeEdge.reset();
    app.time.advance(1.0);
    EXPECT_FALSE(registers(DockEdge::bottom));
}

TEST_F(DisplaysAndIdle, AnArrangementThatCannotBeRestoredKeepsTheRegistrationsAndIsToldOnce) {
    // Two docks on the one display, and an arrangement saved for it that puts the first on the
    // second's edge: each is valid, restoring it is not.
    const std::string display = manager->displays->front().uuid;
    ASSERT_TRUE(manager->edit([&](DockSettings &settings) {
        settings.addDock(display, DockEdge::top);
        settings.displayArrangements.active.reset();
        settings.displayArrangements.saved.clear();
        DisplayArrangements::Position first;
        first.dockID = settings.docks[0].id;
        first.displayUUID = display;
        first.edge = DockEdge::top;
        settings.displayArrangements.saved.push_back({.displays = {display}, .positions = {first}});
    }));
    const std::size_t notices = manager->noticeLog->size();
    for (int round = 0; round < 2; ++round) {
        manager->handleDisplayLifecycle(Event::screensChanged);
        app.time.advance(2.5);
    }
    EXPECT_EQ(manager->noticeLog->size(), notices + 1);
    EXPECT_EQ(manager->notice.value(),
              "The saved dock positions could not be restored for these displays. Your current "
              "docks and saved positions were kept.");
    EXPECT_EQ(manager->settings->docks.size(), 2U);
    EXPECT_FALSE(manager->settings->displayArrangements.active);
    // The display stays registered in the settings.
    EXPECT_FALSE(manager->settings->knownDisplays.empty());
}

class RunningApplications : public ManagerFixture {
  protected:
    void SetUp() override {
        hideSystemDock();
        start();
        reconcile();
    }
};

TEST_F(RunningApplications, OnlyChangesOfTheRegularSetRebuild) {
    EXPECT_EQ(manager->dockPID(), 200);
    // Finder; not the application itself.
    EXPECT_EQ(manager->regularPIDs(), (std::set<std::int32_t>{201}));
    // Whether the workspace change asked for a rebuild (the polls ask for their own, later).
    const auto rebuildsAfter = [this](const std::function<void()> &change) {
        app.time.advance(0.2);
        change();
        app.time.runUntilIdle();
        return manager->rebuildPending();
    };

    // An accessory comes and goes: tracked, but no rebuild.
    EXPECT_FALSE(rebuildsAfter([&] {
        app.desktop->launch({.pid = 300,
                             .bundleID = "org.example.agent",
                             .policy = platform::ActivationPolicy::accessory});
    }));
    EXPECT_EQ(manager->policyObservationCount(), 3U);
    EXPECT_FALSE(rebuildsAfter([&] { app.desktop->quit(300); }));
    EXPECT_EQ(manager->policyObservationCount(), 2U);

    // A regular one: a rebuild each way.
    EXPECT_TRUE(rebuildsAfter([&] {
        app.desktop->launch({.pid = 301, .bundleID = "org.example.atlas", .name = "Atlas"});
    }));
    EXPECT_TRUE(manager->regularPIDs().contains(301));
    EXPECT_TRUE(rebuildsAfter([&] { app.desktop->quit(301); }));
    EXPECT_FALSE(manager->regularPIDs().contains(301));

    // Finder turned accessory is seen at the next workspace event.
    EXPECT_TRUE(rebuildsAfter([&] {
        app.desktop->change([](platform::sim::DesktopWorld &world) {
            for (auto &application : world.applications) {
                if (application.pid == 201) {
                    application.policy = platform::ActivationPolicy::accessory;
                }
            }
        });
        app.desktop->launch({.pid = 302, .policy = platform::ActivationPolicy::accessory});
    }));
    EXPECT_FALSE(manager->regularPIDs().contains(201));
    EXPECT_GE(manager->counters().policyChanges, 1);
}

TEST_F(RunningApplications, ARestartedSystemDockIsLookedAtWhileItSettles) {
    app.time.advance(SystemDockRecheck::backoff.back());
    ASSERT_EQ(manager->pendingSystemDockRechecks(), 0U);
    ASSERT_TRUE(app.desktop->restartSystemDock());
    app.time.runUntilIdle();
    EXPECT_NE(manager->dockPID(), 200);
    EXPECT_EQ(manager->pendingSystemDockRechecks(), SystemDockRecheck::backoff.size());
    const int rebuilds = manager->counters().rebuilds;
    app.time.advance(SystemDockRecheck::backoff.back());
    EXPECT_EQ(manager->pendingSystemDockRechecks(), 0U);
    EXPECT_GT(manager->counters().rebuilds, rebuilds);
}

class DefaultLayoutTest : public ManagerFixture {};

// Installed applications of the test's home, found by their bundle identifiers.
void install(const Path &home, const std::string &name, const std::string &bundleID) {
    const Path plist = home / "Applications" / (name + ".app") / "Contents/Info.plist";
    std::filesystem::create_directories(plist.parent_path());
    std::ofstream(plist) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>)"
                         << bundleID << "</string></dict></plist>";
}

TEST_F(DefaultLayoutTest, TheFirstRunListsTheDesktopsApplicationsASeparatorDownloadsAndTrash) {
    const Path home = app.temp.path() / "home";
    install(home, "Notes", "com.apple.Notes");
    install(home, "Safari", "com.apple.Safari");
    const Path downloads = app.record->paths->downloads();
    ASSERT_TRUE(app.record->files->makeFolder(downloads, 0700, true));
    const DockLayout layout = DefaultLayout::make();
    std::vector<DockItemKind> kinds;
    for (const DockItem &item : layout.items) {
        kinds.push_back(item.kind);
    }
    // The table's order, not the folder's; then the separator, Downloads and the Trash.
    ASSERT_EQ(kinds.size(), 5U);
    EXPECT_EQ(layout.items[0].path, (home / "Applications/Safari.app").native());
    EXPECT_EQ(layout.items[1].path, (home / "Applications/Notes.app").native());
    EXPECT_EQ(kinds[2], DockItemKind::separator);
    EXPECT_EQ(layout.items[3].path, downloads.native());
    EXPECT_EQ(kinds[4], DockItemKind::trash);

    // A first start that cannot read the macOS Dock's list takes it as the shared list.
    app.withoutSystemDockPreferences();
    start();
    EXPECT_EQ(manager->settings->sharedLayout().items.size(), 5U);
}

TEST_F(DefaultLayoutTest, AnApplicationMovedOnDiskIsFollowedAndNoItemIsDropped) {
    const Path home = app.temp.path() / "home";
    install(home, "Atlas", "org.example.atlas");
    const Path installed = home / "Applications/Atlas.app";
    DockLayout layout;
    layout.items = {
        // Moved: found again by its bundle identifier.
        DockItem::app((home / "Old/Atlas.app").native(), "org.example.atlas"),
        // Gone without a trace, still in place, and not an application: unchanged.
        DockItem::app((home / "Old/Lost.app").native(), "org.example.lost"),
        DockItem::app(installed.native(), "org.example.atlas"),
        DockItem::separator(),
    };
    DockSettings settings;
    settings.setSharedLayout(layout);
    const auto adopted = DockManager::adoptingMovedApps(settings).sharedLayout().items;
    ASSERT_EQ(adopted.size(), layout.items.size());
    DockItem expected = layout.items[0];
    expected.path = installed.native();
    EXPECT_EQ(adopted[0], expected);
    for (std::size_t i = 1; i < layout.items.size(); ++i) {
        EXPECT_EQ(adopted[i], layout.items[i]) << ::testing::Message() << i;
    }
}

TEST_F(DefaultLayoutTest, WithoutDownloadsNoPlaceIsLeftForIt) {
    const DockLayout layout = DefaultLayout::make();
    for (const DockItem &item : layout.items) {
        EXPECT_NE(item.path, app.record->paths->downloads().native());
    }
    // The standard desktop has none of the six installed: the separator and the Trash.
    ASSERT_EQ(layout.items.size(), 2U);
    EXPECT_EQ(layout.items[0].kind, DockItemKind::separator);
    EXPECT_EQ(layout.items[1].kind, DockItemKind::trash);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
