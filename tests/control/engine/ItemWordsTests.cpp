/*
 * Checks how words typed by a caller are turned into items, widgets, group names and stack
 * settings. The ItemWords functions have separate outcomes that callers rely on: a value for a
 * match, an empty optional when the text does not have that form at all, and for widgets a
 * ControlError when the prefix is right but the name is unknown. The stack words are checked in
 * both directions, from value to word and back.
 */
#include "control/engine/ItemWords.h"

#include "control/foundation/StackWords.h"
#include "tests/control/engine/ItemTestSupport.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::controlErrorOf;

// Blanks around the word and its case do not matter, but the rest must match exactly: "trash can"
// is no special item.
TEST(ItemWordsTests, SpecialWordsInEnglishAndGerman) {
    // The size inside SpecialItem is optional too: a plain "spacer" matches with its size unset,
    // which differs from no match at all.
    struct Case {
        const char *word;
        std::optional<SpecialItem> expected;
    };
    // A size must follow the colon directly and be known. "spacer: large", "spacer:huge" and
    // "spacer:" give no match; they do not fall back to a spacer without a size.
    const Case cases[] = {
        {" Trash ", SpecialItem{DockItemKind::trash, {}}},
        {"TRASH", SpecialItem{DockItemKind::trash, {}}},
        {"Papierkorb", SpecialItem{DockItemKind::trash, {}}},
        {"separator\n", SpecialItem{DockItemKind::separator, {}}},
        {"Trennstrich", SpecialItem{DockItemKind::separator, {}}},
        {"spacer", SpecialItem{DockItemKind::spacer, {}}},
        {"abstand", SpecialItem{DockItemKind::spacer, {}}},
        {"spacer:large", SpecialItem{DockItemKind::spacer, SpacerSize::large}},
        {"Abstand:Flexible", SpecialItem{DockItemKind::spacer, SpacerSize::flexible}},
        {"SPACER:SMALL", SpecialItem{DockItemKind::spacer, SpacerSize::small}},
        {"spacer: large", std::nullopt},
        {"spacer:huge", std::nullopt},
        {"spacer:", std::nullopt},
        {"trash can", std::nullopt},
        {"Safari", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ItemWords::specialItem(c.word), c.expected) << c.word;
    }
}

TEST(ItemWordsTests, WidgetWordsMatchWithoutCaseAndRefuseUnknownNames) {
    EXPECT_EQ(ItemWords::widgetReference("widget:bluetoothBattery"), DockWidget::bluetoothBattery);
    EXPECT_EQ(ItemWords::widgetReference("widget:ipaddress"), DockWidget::ipAddress);
    // Unlike the size of a spacer, a widget name may have blanks around it after the colon.
    EXPECT_EQ(ItemWords::widgetReference("WIDGET: clock "), DockWidget::clock);
    EXPECT_EQ(ItemWords::widgetReference("clock"), std::nullopt);
    EXPECT_EQ(ItemWords::widgetReference("widgets:clock"), std::nullopt);

    // Once the prefix matches, an empty name is an error and not an empty optional.
    const ControlError empty = controlErrorOf([] { ItemWords::widgetReference("widget:"); });
    EXPECT_EQ(empty.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(empty.message, "There is no widget called \"\".");
    EXPECT_EQ(empty.hint, "Widgets: widget:clock, widget:date, widget:calendar, widget:weather, "
                          "widget:battery, widget:cpu, widget:memory, widget:codex, widget:claude, "
                          "widget:bluetoothBattery, widget:gpu, widget:timer, widget:ipAddress, "
                          "widget:shelf.");
    EXPECT_EQ(empty.details["parameter"]->serialized(), "\"widget\"");
    // One entry for each of the 14 widgets named in the hint, so a new widget changes both
    // expectations.
    EXPECT_EQ(empty.details["allowed"]->arrayValue()->size(), 14u);

    // The name has 5 + 90 = 95 characters. The message shows the first 80 in lower case, "radio"
    // and 75 times x, followed by the full length.
    const ControlError unknown =
        controlErrorOf([] { ItemWords::widgetReference("widget:Radio" + std::string(90, 'x')); });
    EXPECT_EQ(unknown.message,
              "There is no widget called \"radio" + std::string(75, 'x') + "… (95 characters)\".");
}

// The prefix is matched without case, while the name after it is only trimmed.
TEST(ItemWordsTests, GroupWordsKeepTheCallersCase) {
    EXPECT_EQ(ItemWords::groupReference("group:Office"), "Office");
    EXPECT_EQ(ItemWords::groupReference(" Gruppe:  Büro Zwei "), "Büro Zwei");
    // An empty name is still a match, holding an empty string; without the prefix there is no
    // value.
    EXPECT_EQ(ItemWords::groupReference("GROUP:"), "");
    EXPECT_EQ(ItemWords::groupReference("groups:Office"), std::nullopt);
    EXPECT_EQ(ItemWords::groupReference("Office"), std::nullopt);
}

TEST(StackWordsTests, WordsAndStoredValuesMapBothWays) {
    for (const auto &entry : StackWords::sort) {
        EXPECT_EQ(StackWords::word(entry.value), entry.raw);
        EXPECT_EQ(StackWords::sortKey(entry.raw), entry.value);
    }
    EXPECT_EQ(StackWords::word(StackSortKey::dateAdded), "date_added");
    // The word for standard is "folder". The enumerator's own name is not accepted as input, and
    // neither is "dateAdded" for date_added.
    EXPECT_EQ(StackWords::word(StackTileIcon::standard), "folder");
    EXPECT_EQ(StackWords::tileIcon("stack"), StackTileIcon::stack);
    EXPECT_EQ(StackWords::tileIcon("standard"), std::nullopt);
    EXPECT_EQ(StackWords::sortKey("dateAdded"), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
