// The inspector's layout and running-apps options over a started manager: the view mode and
// window grouping with their availability, the grid rows written in canonical form, the Action
// Pad's rows, and the running-app filters through the per-dock binding with their reasons.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/settings/inspector/DockInspector.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"

#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using InspectorLayout = testing::InspectorFixture;

TEST_F(InspectorLayout, GridRowsAreWrittenCanonicallyAndColumnsNeedTwoRows) {
    open();
    EXPECT_TRUE(hasText("Needs two or more rows."));
    EXPECT_FALSE(enabled("Columns"));
    ASSERT_TRUE(clickWithin("inspector.layout", ui::Query::label("3")));
    EXPECT_EQ(config().rows, 3);
    EXPECT_TRUE(enabled("Columns"));
    EXPECT_EQ(shown("Columns"), "Automatic");
    ASSERT_EQ(entries("Columns").size(), 12u);
    EXPECT_EQ(entries("Columns")[1], "2") << "no column count of 1";
    ASSERT_TRUE(choose("Columns", "12"));
    EXPECT_EQ(config().columns, 12);
    ASSERT_TRUE(choose("Columns", "Automatic"));
    EXPECT_EQ(config().columns, std::nullopt);
    ASSERT_TRUE(clickWithin("inspector.layout", ui::Query::label("1")));
    EXPECT_EQ(config().rows, std::nullopt);
    EXPECT_FALSE(enabled("Columns"));

    ASSERT_TRUE(host->set(ui::Query::label("Captions under the buttons"), ui::Value(true)));
    settle();
    EXPECT_EQ(config().captions, true);
    ASSERT_TRUE(host->set(ui::Query::label("Captions under the buttons"), ui::Value(false)));
    settle();
    EXPECT_EQ(config().captions, std::nullopt);
}

TEST_F(InspectorLayout, TheViewModeStoresOnlyWhatDiffersFromTheDefaultAndSaysWhatItNeeds) {
    open();
    EXPECT_EQ(shown("Show as"), "Dock");
    EXPECT_FALSE(host->find(ui::Query::label("Group windows")));
    ASSERT_TRUE(choose("Show as", "Windows"));
    EXPECT_EQ(config().viewMode, DockViewMode::windows);
    // Window tracking waits for a permission here: the hint follows the choice.
    EXPECT_TRUE(host->find(ui::Query::label("Open System Settings")));
    EXPECT_TRUE(enabled("Show as"));
    ASSERT_TRUE(choose("Group windows", "By app"));
    EXPECT_EQ(config().windowGrouping, WindowViewGrouping::app);
    ASSERT_TRUE(choose("Group windows", "In order of opening"));
    EXPECT_EQ(config().windowGrouping, std::nullopt);
    ASSERT_TRUE(choose("Show as", "Dock"));
    EXPECT_EQ(config().viewMode, std::nullopt);

    // Sandboxed, window tracking is unavailable: disabled with the reason, and no grid rows for
    // a dock that uses none.
    sandbox();
    EXPECT_FALSE(enabled("Show as"));
    EXPECT_TRUE(hasText(
        *AvailabilityRow::reasonText(state().environment().usable(Capability::windowTracking))));
    EXPECT_FALSE(host->find(ui::Query::label("Rows")));
    editDock(dock, [](DockConfig &d) { d.captions = true; });
    EXPECT_TRUE(host->find(ui::Query::label("Captions under the buttons")));
}

TEST_F(InspectorLayout, AnActionPadLaysOutItsOrientationAndGridInEveryEdition) {
    Uuid pad;
    edit([&](DockSettings &s) {
        pad = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.2, 0.2}, {0.3, 0.3}}), true);
    });
    dock = pad;
    sandbox();
    open();
    EXPECT_FALSE(host->find(ui::Query::label("Show as")));
    EXPECT_TRUE(hasText("Needs two or more rows."));
    const ui::Node *layout = host->find(ui::Query::probe("inspector.layout"));
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(within(*layout, ui::Query::label("Vertical")) ||
                within(*layout, ui::Query::text("Vertical")));
}

TEST_F(InspectorLayout, TheRunningAppFiltersGoThroughTheDockBindingAndStopForAReason) {
    open();
    ASSERT_TRUE(openMoreOptions());
    EXPECT_EQ(shown("Windows on"), "All displays");
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(choose("Windows on", "This dock’s display"));
    app.time.advance(0.3);
    ASSERT_TRUE(choose("Windows on", "All displays"));
    app.time.advance(0.3);
    ASSERT_TRUE(choose("Windows on", "This dock’s display"));
    EXPECT_EQ(config().runningAppMonitorScope, RunningAppMonitorScope::dockDisplay);
    EXPECT_EQ(model().undoStepCount(), steps + 1) << "quick changes merge into one step";
    ASSERT_TRUE(
        host->set(ui::Query::label("Apps with windows on the current desktops"), ui::Value(true)));
    settle();
    EXPECT_TRUE(config().runningAppsOnCurrentDesktops);
    EXPECT_EQ(model().undoStepCount(), steps + 2);
    EXPECT_TRUE(hasText("This tab controls whether running apps are shown. Pins and app groups "
                        "always remain visible."));
    // The simulated catalogue has no complete window result yet, so the dock shows every
    // running app for now and says so.
    EXPECT_TRUE(hasText("Window metadata is uncertain. Running apps remain visible until a "
                        "fresh complete result is available."));

    // With a reason both controls keep their values but stop, and the reason comes last; the
    // uncertain metadata shows only without one.
    const DockInspector inspector{manager->settingsModel(), config()};
    struct Case {
        std::optional<std::string> reason;
        bool uncertain;
        std::optional<std::string> last;
    };
    const std::string uncertain = "Window metadata is uncertain. Running apps remain visible "
                                  "until a fresh complete result is available.";
    const Case cases[] = {
        {"The dock shows the macOS Dock.", true, "The dock shows the macOS Dock."},
        {std::nullopt, true, uncertain},
        {std::nullopt, false, std::nullopt}};
    for (const Case &c : cases) {
        ui::Host block(inspector.runningWindowsSection(c.reason, c.uncertain), app.time.mainLoop(),
                       *app.record->fonts, ui::Environment{});
        block.layout({600, 600});
        const ui::Node *picker = block.find(ui::Query::label("Windows on"));
        const ui::Node *toggle =
            block.find(ui::Query::label("Apps with windows on the current desktops"));
        ASSERT_TRUE(picker && toggle);
        EXPECT_EQ(picker->enabled, !c.reason);
        EXPECT_EQ(toggle->enabled, !c.reason);
        EXPECT_EQ(block.find(ui::Query::text(uncertain)) != nullptr, c.last == uncertain);
        if (c.reason) {
            EXPECT_TRUE(block.find(ui::Query::text(*c.reason)));
        }
    }
}

TEST_F(InspectorLayout, TheUncertainMetadataCaptionFollowsTheCataloguesAnswer) {
    const std::string uncertain = "Window metadata is uncertain. Running apps remain visible "
                                  "until a fresh complete result is available.";
    const std::shared_ptr<WindowCatalogFeature> catalog = manager->windowCatalogFeature();
    ASSERT_NE(catalog, nullptr);
    open();
    ASSERT_TRUE(openMoreOptions());
    // Shown on every display, the dock needs no window data: nothing is uncertain.
    ASSERT_EQ(shown("Windows on"), "All displays");
    EXPECT_FALSE(catalog->hasFallback(dock));
    EXPECT_FALSE(hasText(uncertain));
    ASSERT_TRUE(choose("Windows on", "This dock’s display"));
    EXPECT_TRUE(catalog->hasFallback(dock));
    EXPECT_TRUE(hasText(uncertain));
    ASSERT_TRUE(choose("Windows on", "All displays"));
    EXPECT_FALSE(catalog->hasFallback(dock));
    EXPECT_FALSE(hasText(uncertain));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
