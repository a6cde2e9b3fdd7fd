/*
 * Checks how presets, docks, tabs and action tiles are turned into entities that can be listed and
 * found again. Each query has two sides: `suggestedEntities` builds the list from the manager's
 * current settings, and `entities` picks from it by identifier, leaving out what it does not find.
 * Tabs and tiles are identified by two UUIDs joined with a slash, the dock's first, which
 * `pairedIdentifiers` reads back. The fixture supplies a manager with one dock and one shared tab,
 * and tests reshape its settings through `change` before they query.
 */
#include "Moorlane/intents/DockEntities.h"

#include "tests/Moorlane/intents/IntentsFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::IntentsFixture;
using Entities = IntentsFixture;

// Display identifiers for docks whose display is not connected. The second is used without a name,
// which gives the label "Unknown display".
const std::string office = "0FF1CE00-0000-4000-8000-000000000001";
const std::string never = "0FF1CE00-0000-4000-8000-000000000002";

TEST(DockEntityIdentifiers, PairsAreReadFromTheirPiecesInEitherCase) {
    const Uuid a = *Uuid::parse("11111111-2222-4333-8444-555555555555");
    const Uuid b = *Uuid::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
    const std::string joined = pairedIdentifier(a, b);
    // Two UUID texts of 36 characters and the slash between them: 36 + 1 + 36 = 73.
    EXPECT_EQ(joined.size(), 73u);
    using Pair = std::optional<std::pair<Uuid, Uuid>>;
    struct Case {
        std::string id;
        Pair ids;
    };
    // Empty pieces and pieces that are no UUID are skipped, so "/a//b" and "a/tab/b" both give the
    // pair. What counts is that exactly two UUIDs remain: three, one or none give no value.
    const Case cases[] = {
        {joined, Pair({a, b})},
        {joined + "/", Pair({a, b})},
        {"/" + a.text() + "//" + b.text(), Pair({a, b})},
        {a.text() + "/tab/" + b.text(), Pair({a, b})},
        {"11111111-2222-4333-8444-555555555555/aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee", Pair({a, b})},
        {joined + "/" + a.text(), std::nullopt},
        {a.text(), std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pairedIdentifiers(c.id), c.ids) << c.id;
        // The entities must read their identifiers by the same rules, so each case is run through
        // them as well.
        EXPECT_EQ((DockTabEntity{c.id, "", ""}.ids()), c.ids);
        EXPECT_EQ((ActionTileEntity{c.id, ""}.ids()), c.ids);
    }
}

// A choice is matched by its exact raw text, so a different case or an empty string gives no value
// and does not fall back to a default.
TEST(DockEntityIdentifiers, StateChoicesAreExactRawValues) {
    EXPECT_EQ(fromRaw<DockSwitchChoice>("on"), DockSwitchChoice::on);
    EXPECT_EQ(fromRaw<DockSwitchChoice>("toggle"), DockSwitchChoice::toggle);
    EXPECT_EQ(fromRaw<DockSwitchChoice>("On"), std::nullopt);
    EXPECT_EQ(fromRaw<DockSwitchChoice>(""), std::nullopt);
    EXPECT_EQ(switchRequest(DockSwitchChoice::off), DockSwitchRequest::off);
}

TEST_F(Entities, EmptySettingsGiveEmptyLists) {
    change([](DockSettings &s) { s.docks.clear(); });
    EXPECT_TRUE(DockPresetQuery::suggestedEntities(*manager).empty());
    EXPECT_TRUE(DockEntityQuery::suggestedEntities(*manager).empty());
    EXPECT_TRUE(DockTabQuery::suggestedEntities(*manager).empty());
    EXPECT_TRUE(ActionTileQuery::suggestedEntities(*manager).empty());
    // An identifier that names nothing gives an empty result, not an error.
    EXPECT_TRUE(DockEntityQuery::entities(*manager, {Uuid::random()}).empty());
}

TEST_F(Entities, PresetsComeBySlotNamedOrNumbered) {
    change([](DockSettings &s) {
        ASSERT_TRUE(s.savePreset(3, std::string()));
        ASSERT_TRUE(s.savePreset(1, std::string("Work")));
    });
    // Makes sure that the settings keep slot 3 first, in the order of saving. Without that, the
    // sorted list expected below would prove nothing about the query's own ordering.
    ASSERT_EQ(manager->settings->presets.front().slot, 3);
    const std::vector<DockPresetEntity> expected = {{1, "Work"}, {3, "Preset 3"}};
    EXPECT_EQ(DockPresetQuery::suggestedEntities(*manager), expected);
    // The repeated slot 3 comes back once, and slot 7, which holds no preset, is left out.
    EXPECT_EQ(DockPresetQuery::entities(*manager, {3, 3, 7}),
              (std::vector<DockPresetEntity>{{3, "Preset 3"}}));
}

TEST_F(Entities, EveryDockIsListedByItsLabel) {
    // A name is filled in as it is, "%" and all.
    addDisconnectedDock(office, "Office %@ 100%", DockEdge::left);
    addDisconnectedDock(never, std::nullopt, DockEdge::top);
    // A dock that is switched off is still listed.
    change([](DockSettings &s) { s.docks.at(1).enabled = false; });
    const std::vector<DockEntity> docks = DockEntityQuery::suggestedEntities(*manager);
    ASSERT_EQ(docks.size(), 3u);
    EXPECT_EQ(docks[0], (DockEntity{dock(0).id, "Bottom dock on Simulated Display"}));
    EXPECT_EQ(docks[1], (DockEntity{dock(1).id, "Left dock on Office %@ 100%"}));
    EXPECT_EQ(docks[2], (DockEntity{dock(2).id, "Top dock on Unknown display"}));
    // Asked for as third, unknown, first, but answered as first, third: the result follows the
    // order of the docks, not of the request.
    EXPECT_EQ(DockEntityQuery::entities(*manager, {dock(2).id, Uuid::random(), dock(0).id}),
              (std::vector<DockEntity>{docks[0], docks[2]}));
}

TEST_F(Entities, TabsCarryTheirDockAndAreFoundByTheExactIdentifier) {
    change([](DockSettings &s) {
        DockTab added;
        added.id = Uuid::random();
        added.name = "Work";
        s.sharedTabs.tabs.push_back(added);
    });
    const std::vector<DockTabEntity> tabs = DockTabQuery::suggestedEntities(*manager);
    ASSERT_EQ(tabs.size(), 2u);
    const Uuid second = manager->settings->sharedTabs.tabs.at(1).id;
    EXPECT_EQ(tabs[1], (DockTabEntity{dock(0).id.text() + "/" + second.text(), "Work",
                                      "Bottom dock on Simulated Display"}));
    std::string lower = tabs[1].id;
    for (char &c : lower) {
        // `std::tolower` is undefined for negative values other than `EOF`, and a plain `char` may
        // be negative, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(DockTabQuery::entities(*manager, {tabs[1].id, tabs[1].id}),
              (std::vector<DockTabEntity>{tabs[1]}));
    // The query compares identifier texts exactly, so the lowercase form finds nothing, although
    // the next line shows that it parses to the same pair of UUIDs.
    EXPECT_TRUE(DockTabQuery::entities(*manager, {lower}).empty());
    EXPECT_EQ(pairedIdentifiers(lower), tabs[1].ids());
}

TEST_F(Entities, ActionTilesAreTitledByTheirNameOrKindAndTheirDock) {
    const DockItem volume = actionTile(DockActionKind::volumeUp);
    // The settings keep no empty tile name: such a tile is titled by its kind too.
    const DockItem unnamed = actionTile(DockActionKind::copy, std::string());
    const DockItem named = actionTile(DockActionKind::paste, std::string("Insert"));
    const Uuid pad = addActionPad({volume, unnamed, named});
    const std::vector<ActionTileEntity> tiles = ActionTileQuery::suggestedEntities(*manager);
    // The part shared by the titles: an en dash, then the label of the dock that holds the tile.
    const std::string label = " \u2013 Action Pad on Simulated Display";
    const std::vector<ActionTileEntity> expected = {
        {pad.text() + "/" + volume.id.text(), "Volume Up" + label},
        {pad.text() + "/" + unnamed.id.text(), "Copy" + label},
        {pad.text() + "/" + named.id.text(), "Insert" + label},
    };
    EXPECT_EQ(tiles, expected);
    // Text that is no identifier at all is passed over, and the tile asked for with it is still
    // found.
    EXPECT_EQ(ActionTileQuery::entities(*manager, {expected[2].id, "nothing"}),
              (std::vector<ActionTileEntity>{expected[2]}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
