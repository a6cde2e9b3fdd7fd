// The settings model's backend over the running manager: the launcher only between start and
// shutdown, the support hand-offs behind the action interceptor, change deliveries one per
// signal on a later turn, the message log cleared, the arrangement map's placement only for a
// shown dock, and the model following the manager (the preset slot kept in the user defaults).
#include "Moorlane/manager/ManagerBackend.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/manager/SupportReportPreview.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/system/UserDefaults.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

// A backend is put over the fixture's manager, or the manager's own settings model is used, and a
// change made on one side is read back on the other. Changes made directly on the manager reach
// the model on a later turn, so those tests run the loop before they look, while a load or an undo
// asked of the model can be read at once. Tests that need a dock on screen hide the macOS Dock
// before the start and reconcile after it, because the panels are built only then.
class ManagerBackendTest : public ManagerFixture {};

TEST_F(ManagerBackendTest, TheLauncherOpensOnlyWhileTheManagerRuns) {
    // Built before the start on purpose: the backend asks the manager at each call and keeps no
    // answer from its construction.
    ManagerBackend backend(manager);
    EXPECT_FALSE(backend.launcherCanOpen());
    start();
    EXPECT_TRUE(backend.launcherCanOpen());
    manager->shutdown();
    EXPECT_FALSE(backend.launcherCanOpen());
    // The launcher is refused both before the start and after the shutdown, so the end is checked
    // by its own flag too.
    EXPECT_TRUE(backend.didShutDown());
}

TEST_F(ManagerBackendTest, SupportHandOffsAskTheInterceptorFirst) {
    start();
    ManagerBackend backend(manager);
    std::vector<std::string> asked;
    manager->actionInterceptor = [&](const std::string &action) {
        asked.push_back(action);
        // True means the interceptor has dealt with the action and no preview follows. Only the
        // copy is taken over, so three actions are asked about but two alerts are reviewed.
        return action == "support-report:copy";
    };
    static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle)
        .setInfo("MoorlaneSupportEmail", "support@maker.test");
    std::vector<std::string> reviewed;
    // services() hands out shared state, so a copy is kept and put back below. Otherwise later
    // tests would call a lambda that refers to this test's dead local vector.
    const SupportReportPreview::Services saved = SupportReportPreview::services();
    SupportReportPreview::services().runModal = [&](const platform::Alert &alert) {
        // The title of the first button tells which hand-off the alert belongs to.
        reviewed.push_back(alert.buttons.at(0).title);
        return platform::AlertAnswer{};
    };
    backend.createSupportReport();
    backend.copySupportReport();
    backend.reportProblem();
    SupportReportPreview::services() = saved;
    EXPECT_EQ(asked, (std::vector<std::string>{"support-report:save", "support-report:copy",
                                               "support-report:email-draft"}));
    EXPECT_EQ(reviewed, (std::vector<std::string>{"Save", "Open Email Draft"}));
}

TEST_F(ManagerBackendTest, EachChangeIsDeliveredOnceOnALaterTurn) {
    start();
    int deliveries = 0;
    {
        // The backend lives in this block only, so it is destroyed with the third delivery still
        // queued. The counter lives outside, where a late call would show up as 3.
        ManagerBackend backend(manager);
        backend.onChange = [&] { ++deliveries; };
        manager->barsDidRebuild.send();
        manager->barsDidRebuild.send();
        EXPECT_EQ(deliveries, 0);
        app.time.runUntilIdle();
        // Two signals sent before one run of the loop are not merged: the count goes from 0
        // straight to 2.
        EXPECT_EQ(deliveries, 2);
        manager->barsDidRebuild.send();
    }
    // Gone before its delivery ran: nothing is called.
    app.time.runUntilIdle();
    EXPECT_EQ(deliveries, 2);
}

TEST_F(ManagerBackendTest, ClearingTheLogForgetsTheShownNoticeAndKeepsLaterOnes) {
    start();
    reconcile();
    ManagerBackend backend(manager);
    manager->report("Nothing to open", std::nullopt, false);
    ASSERT_FALSE(backend.notices().empty());
    backend.clearNotices();
    EXPECT_TRUE(backend.notices().empty());
    EXPECT_FALSE(manager->notice.value());
    // Moves the clock on, so the second notice is later than the clearing.
    app.time.advance(1);
    manager->report("Moved", std::nullopt, false);
    const std::vector<SettingsNotice> notices = backend.notices();
    ASSERT_EQ(notices.size(), 1U);
    // Numbering follows what the backend still lists: this is the second notice reported, but the
    // first one left, so its id is 0.
    EXPECT_EQ(notices[0].id, 0);
    EXPECT_EQ(notices[0].text, "Moved");
}

TEST_F(ManagerBackendTest, OnlyAShownDockHasAPlacementInItsMap) {
    hideSystemDock();
    start();
    reconcile();
    ManagerBackend backend(manager);
    const Uuid dock = manager->settings->docks.front().id;
    ASSERT_TRUE(manager->controller(dock));
    const MapDockSnapshot shown = backend.mapSnapshot(dock);
    EXPECT_FALSE(shown.entries.empty());
    ASSERT_TRUE(shown.placement);
    // As many kept indices as entries: the placement leaves none of them out here.
    EXPECT_EQ(shown.placement->keptIndices.size(), shown.entries.size());
    // The backend's entry list holds the pinned entries alone, while the map snapshot may show
    // others besides.
    EXPECT_EQ(backend.entries(dock).size(),
              static_cast<std::size_t>(std::count_if(shown.entries.begin(), shown.entries.end(),
                                                     [](const auto &e) { return e.isPinned; })));

    // An ID that belongs to no dock gives an empty snapshot without a placement, not a failure.
    const MapDockSnapshot unknown = backend.mapSnapshot(Uuid::random());
    EXPECT_TRUE(unknown.entries.empty());
    EXPECT_FALSE(unknown.placement);
    EXPECT_EQ(backend.capabilities().settingsFilePath, manager->settingsURL().string());
}

TEST_F(ManagerBackendTest, TheModelFollowsTheManagerAndStoresThePresetSlot) {
    hideSystemDock();
    start();
    reconcile();
    SettingsModel &model = *manager->model();
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 44; }));
    app.time.runUntilIdle();
    EXPECT_EQ(model.state().settings().iconSize, 44);

    ASSERT_TRUE(manager->savePreset(2, std::string("Desk"), false));
    // Preset 2 was saved at size 44; moving to 60 makes sure that loading it changes something.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 60; }));
    // Emptied first, so the 2 found below can come only from the load and not from the save before
    // it.
    model.lastPresetSlot.reset();
    ASSERT_TRUE(manager->loadPreset(2, DockManager::PresetLoadOrigin::user));
    app.time.runUntilIdle();
    EXPECT_EQ(model.lastPresetSlot.get(), std::optional<std::int64_t>(2));
    EXPECT_EQ(app.record->defaults->value("lastLoadedPresetSlot"), 2);

    // The undo toast is spoken through the accessibility system, interrupting.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 62; }));
    ASSERT_TRUE(model.undo());
    // The cast gives null if another kind of accessibility service is installed, which the next
    // assertion catches before it is used.
    const auto *access = dynamic_cast<const platform::sim::SimulatedAccessibility *>(
        app.record->accessibility.get());
    ASSERT_TRUE(access);
    ASSERT_FALSE(access->announcements().empty());
    EXPECT_EQ(access->announcements().back(),
              (platform::sim::SimulatedAccessibility::Announcement{
                  "Change undone Press Shift-Command-Z to redo.", 90}));
}

TEST_F(ManagerBackendTest, AModelLoadGoesThroughTheManagerAndOneUndoRestoresSlotAndArrangement) {
    hideSystemDock();
    start();
    reconcile();
    SettingsModel &model = *manager->model();
    // Saved without a name; the toast below shows that the slot number then supplies one, "Preset
    // 3".
    model.state().requestSavePreset(3);
    ASSERT_TRUE(manager->settings->preset(3));
    ASSERT_TRUE(model.state().connectedDisplaySet().stable);
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 40; }));
    // A slot other than the one loaded, so the undo has to bring back 1 and cannot pass by leaving
    // 3 in place.
    model.lastPresetSlot = 1;
    // A full copy taken after both changes. Comparing all of it later shows that a single undo
    // restores everything the load replaced.
    const DockSettings before = manager->settings.value();
    model.state().loadPreset(3);
    EXPECT_NE(manager->settings->iconSize, 40);
    // Read without running the loop: a load through the model stores its slot within the call.
    EXPECT_EQ(app.record->defaults->value("lastLoadedPresetSlot"), 3);
    EXPECT_EQ(model.toast()->text, "Loaded “Preset 3”");
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(manager->settings.value(), before);
    EXPECT_EQ(model.lastPresetSlot.get(), std::optional<std::int64_t>(1));
    EXPECT_EQ(app.record->defaults->value("lastLoadedPresetSlot"), 1);
}

// The settings window's main display is the one the display services name, as the world and
// the control command have it, wherever the key window is (a window switcher opened on the
// second display, say).
TEST_F(ManagerBackendTest, TheMainDisplayIsTheServicesOneWhereverTheKeyWindowIs) {
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        world.displays.push_back({.id = 2,
                                  .uuid = std::string("D2"),
                                  .name = "Side",
                                  .frame = {{1440, 0}, {1280, 800}}});
    });
    start();
    reconcile();
    ManagerBackend backend(manager);
    // Keeps the order of the displays along with the flags, so one comparison covers the names,
    // their order and which of them is main.
    const auto mains = [&backend] {
        std::vector<std::pair<std::string, bool>> found;
        for (const DisplaySnapshot &display : backend.displays()) {
            found.emplace_back(display.name, display.isMain);
        }
        return found;
    };
    const std::string first = app.desktop->world()->displays.front().name;
    const std::vector<std::pair<std::string, bool>> expected{{first, true}, {"Side", false}};
    EXPECT_EQ(mains(), expected);
    app.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
    // The window spans x 1500 to 2100, wholly on the second display, which covers 1440 to 2720.
    const std::uint32_t window =
        app.desktop->openWindow({.pid = 42, .bounds = {{1500, 100}, {600, 400}}});
    app.desktop->change(
        [window](platform::sim::DesktopWorld &world) { world.input.keyWindow = window; });
    EXPECT_EQ(mains(), expected);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
