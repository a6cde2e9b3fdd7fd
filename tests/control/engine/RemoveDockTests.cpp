/*
 * Calls remove_dock on settings with three docks and checks both what the call reports and what is
 * left in the settings. The fixture is filled and built in the constructor, so each test starts
 * from the same three docks. A test then calls through ok or refused and compares the returned
 * result or error with the settings member. The docks are addressed by index as well as by
 * reference, so the order in which they are added matters.
 */
#include "control/engine/DockOperations.h"

#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using Names = std::vector<std::string>;

// Takes the first count names, so count must lie between 0 and 5, the length of the array. apps(2)
// gives Finder and Mail.
std::vector<DockItem> apps(int count) {
    const char *names[] = {"Finder", "Mail", "Safari", "Pages", "Numbers"};
    std::vector<DockItem> items;
    for (int n = 0; n < count; ++n) {
        items.push_back(SettingsFixture::app(names[n]));
    }
    return items;
}

struct RemoveDockTest : ItemCalls {
    RemoveDockTest() {
        // The order fixes the indexes the tests use: 0 is studio/bottom, 1 is studio/left with its
        // own tabs, 2 is side/bottom.
        fixture.shared({SettingsFixture::app("Mail")})
            .dock(studio, DockEdge::bottom)
            .dock(studio, DockEdge::left,
                  {testing::tab("Work", apps(2)), testing::tab("Empty"),
                   testing::tab("Play", apps(5))})
            .dock(side, DockEdge::bottom);
        // Gives the first and third tab a value that differs from the untouched second tab, whose
        // color the payload reports as null.
        fixture.edit([](DockSettings &s) {
            s.docks[1].ownTabs.set()->tabs[0].color = TabColor::red;
            s.docks[1].ownTabs.set()->tabs[2].runningApps = RunningAppsChoice::off;
        });
        build();
    }
};

TEST_F(RemoveDockTest, ADockWithOwnTabsIsReportedInFullAndGoesWithItsList) {
    // Read before the call, because afterwards index 1 is side/bottom.
    const Uuid id = settings.docks[1].id;
    const ControlResult result = ok("remove_dock", {{"dock", "studio/left"}});
    // The 7 items are the sum over the three tabs: 2 in Work, 0 in Empty and 5 in Play.
    EXPECT_EQ(result.summary,
              "Removed the dock at the left edge of Studio (studio/left). Its own 3 tabs with 7 "
              "items were deleted with it; the shared list is untouched.");
    EXPECT_TRUE(result.warnings.empty());
    ASSERT_EQ(settings.docks.size(), 2u);
    EXPECT_FALSE(settings.dock(id).has_value());
    EXPECT_EQ(sharedItems().items.size(), 1u);

    EXPECT_EQ(result.payload.keys(), (Names{"removed_dock", "remaining_docks"}));
    const JSONValue &removed = *result.payload["removed_dock"];
    const Names keys = removed.objectValue()->keys();
    // Stepping back two from the end below needs at least two keys.
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(Names(keys.end() - 2, keys.end()), (Names{"own_items", "own_tabs"}));
    EXPECT_EQ(removed["ref"]->serialized(), "\"studio/left\"");
    // own_items holds 2 entries, the size of the first tab alone, while own_tabs carries the three
    // tabs in full.
    EXPECT_EQ(removed["own_items"]->arrayValue()->size(), 2u);
    const JSONValue::Array &tabs = *removed["own_tabs"]->arrayValue();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].objectValue()->keys(),
              (Names{"id", "name", "primary", "color", "running_apps", "items"}));
    EXPECT_EQ(tabs[0]["name"]->serialized(), "\"Work\"");
    EXPECT_EQ(tabs[0]["primary"]->serialized(), "true");
    EXPECT_EQ(tabs[0]["color"]->serialized(), "\"red\"");
    EXPECT_EQ(tabs[1]["color"]->serialized(), "null");
    EXPECT_EQ(tabs[1]["primary"]->serialized(), "false");
    EXPECT_EQ(tabs[2]["running_apps"]->serialized(), "\"off\"");
    EXPECT_EQ(tabs[2]["items"]->arrayValue()->size(), 5u);
    EXPECT_EQ(result.payload["remaining_docks"]->serialized(),
              R"(["studio/bottom","side/bottom"])");
}

// The three removals build on each other. Taking side/bottom first leaves studio/left at index 1
// for the resize.
TEST_F(RemoveDockTest, ASharedDockSaysNothingOfAnOwnListAndTheLastDocksAreWarnedAbout) {
    ControlResult result = ok("remove_dock", {{"dock", "side/bottom"}});
    EXPECT_EQ(result.summary, "Removed the dock at the bottom edge of Side (side/bottom).");
    EXPECT_EQ(result.warnings, (Names{"Side has no dock any more."}));
    const JSONValue &removed = *result.payload["removed_dock"];
    EXPECT_EQ(removed["own_items"]->serialized(), "[]");
    EXPECT_EQ(removed["own_tabs"]->serialized(), "[]");

    // A single own tab is "its own list".
    settings.docks[1].ownTabs.set()->tabs.resize(1);
    result = ok("remove_dock", {{"dock", "studio/left"}});
    EXPECT_TRUE(result.summary.ends_with(
        " Its own list of 2 items was deleted with it; the shared list is untouched."))
        << result.summary;
    // Studio still has its bottom dock, so nothing is warned about.
    EXPECT_TRUE(result.warnings.empty());

    style = CallStyle::commandLine;
    result = ok("remove_dock", {{"dock", "studio/bottom"}});
    // The one warning that no dock is left stands alone; no second one says that Studio has none.
    EXPECT_EQ(result.warnings,
              (Names{"No dock is left. Create one with radozov dock add <display> <edge>."}));
    EXPECT_EQ(result.payload["remaining_docks"]->serialized(), "[]");
    EXPECT_TRUE(settings.docks.empty());
}

TEST_F(RemoveDockTest, AnUnknownDockIsRefusedAndChangesNothing) {
    EXPECT_EQ(refused("remove_dock", {{"dock", "side/top"}}).code, ControlErrorCode::dockNotFound);
    EXPECT_EQ(refused("remove_dock", {}).code, ControlErrorCode::missingArgument);
    // Both refusals must leave the three docks in place.
    EXPECT_EQ(settings.docks.size(), 3u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
