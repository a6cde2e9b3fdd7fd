/*
 * Compares the JSON of dock items with exact text, so the key names, their order and the cases
 * where a key is left out are all pinned. Each test makes DockItem values, passes them through the
 * fixture's ItemReports, and checks either the whole serialized string or single members of the
 * JSONValue. Whole strings of items need a known ID, which fixed() supplies; the list test takes
 * items as they come and looks at single keys instead. Moving a key breaks these tests even when
 * the data stays the same.
 */
#include "control/engine/ItemReports.h"

#include "tests/control/engine/ItemTestSupport.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Members are initialised in the order they are declared, and each is built from the one above it:
// machine, then construction, then reports. Moving one up would hand it an object that does not
// exist yet.
struct ItemReportsTest : ::testing::Test {
    std::shared_ptr<FakeControlEnvironment> machine = testing::itemMachine();
    ItemConstruction construction{*machine, CallStyle::tool};
    ItemReports reports{construction};

    // The index counts from zero while the report counts from one, so the default 0 gives the
    // "index":1 that head expects.
    std::string json(const DockItem &item, std::size_t index = 0) {
        return reports.itemJSON(item, index).serialized();
    }
};

// The JSON of an item with a fixed ID.
DockItem fixed(DockItem item) {
    // Only the outer item gets the fixed ID; members of a group need their own call. The literal
    // must stay a well-formed UUID because the parse result is dereferenced without a check.
    item.id = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
    return item;
}

// Stops after the comma, so an expected string in the table starts at "kind" and brings the
// closing brace itself.
const std::string head = R"({"index":1,"id":"00000000-0000-0000-0000-00000000000A",)";

TEST_F(ItemReportsTest, EveryKindWithItsKeysAndUnsetWords) {
    DockItem folder =
        fixed(DockItem{.kind = DockItemKind::folder, .path = "/home/tester/Downloads"});
    // Copies keep the fixed ID, and each folder variant adds to the one before it.
    DockItem datedFolder = folder;
    // sortAscending stays unset, and the default direction depends on the key: by name the report
    // says ascending, by date_added it says descending. Setting it, as in ascendingDates,
    // overrides that default.
    datedFolder.sortKey = StackSortKey::dateAdded;
    DockItem ascendingDates = datedFolder;
    ascendingDates.sortAscending = true;
    ascendingDates.stackStyle = StackStyle::grid;
    ascendingDates.tileIcon = StackTileIcon::stack;
    ascendingDates.tint = StackTint::teal;
    DockItem weather = fixed(DockItem::widgetItem(DockWidget::weather));
    weather.weatherLocation = DockWeatherLocation{"Oslo", 59.5, 10};
    // Without a widget value the report leaves the widget key out and falls back to the name
    // "Unknown widget"; bareAction below does the same with "unknown action".
    DockItem bareWidget = fixed(DockItem{.kind = DockItemKind::widget});
    // With no name given, the report uses the host of the URL, here example.org.
    DockItem link = fixed(DockItem{.kind = DockItemKind::link, .url = "https://example.org/"});
    DockItem volume = fixed(DockItem{.kind = DockItemKind::action,
                                     .action = DockAction(DockActionKind::volumeUp, "dev-1")});
    // A sequence without steps still reports "steps":[], so a reader can tell it from an action
    // that has no steps key.
    DockItem sequence = fixed(
        DockItem{.kind = DockItemKind::action, .action = DockAction(DockActionKind::sequence)});
    // The first step carries a device and a pause of 0.5; the second has neither, and its JSON
    // drops both keys instead of writing null.
    DockItem steps =
        fixed(DockItem{.kind = DockItemKind::action,
                       .action = DockAction(
                           DockActionKind::sequence, std::nullopt,
                           std::vector<DockActionStep>{
                               DockActionStep(DockAction(DockActionKind::audioOutput, "spk"), 0.5),
                               DockActionStep(DockAction(DockActionKind::copy))})});
    DockItem bareAction = fixed(DockItem{.kind = DockItemKind::action});

    // The second row has neither name nor path: the name falls back to the kind, "app", and the
    // path key is missing.
    const std::pair<DockItem, std::string> cases[] = {
        {fixed(DockItem::app("/Applications/Safari.app", "com.apple.Safari", "Safari")),
         R"("kind":"app","name":"Safari","bundle_id":"com.apple.Safari","path":"/Applications/Safari.app"})"},
        {fixed(DockItem{.kind = DockItemKind::app, .bundleID = "com.apple.mail"}),
         R"("kind":"app","name":"app","bundle_id":"com.apple.mail"})"},
        {folder,
         R"("kind":"folder","name":"Downloads","path":"/home/tester/Downloads","style":"automatic","sort":"name","order":"ascending","icon":"folder","color":"none"})"},
        {datedFolder,
         R"("kind":"folder","name":"Downloads","path":"/home/tester/Downloads","style":"automatic","sort":"date_added","order":"descending","icon":"folder","color":"none"})"},
        {ascendingDates,
         R"("kind":"folder","name":"Downloads","path":"/home/tester/Downloads","style":"grid","sort":"date_added","order":"ascending","icon":"stack","color":"teal"})"},
        {fixed(DockItem::group("Office", {})),
         R"("kind":"group","name":"Office","style":"automatic","symbol":"default","color":"none","members":[]})"},
        {fixed(DockItem::spacer(SpacerSize::small)),
         R"("kind":"spacer","name":"spacer","size":"small"})"},
        {fixed(DockItem::spacer(SpacerSize::flexible)),
         R"("kind":"spacer","name":"spacer","size":"flexible"})"},
        {fixed(DockItem::separator()), R"("kind":"separator","name":"separator"})"},
        {fixed(DockItem::trash()), R"("kind":"trash","name":"Trash"})"},
        {weather,
         R"("kind":"widget","name":"Weather widget","widget":"weather","weather_location":{"name":"Oslo","latitude":59.5,"longitude":10}})"},
        {bareWidget, R"("kind":"widget","name":"Unknown widget"})"},
        {link, R"("kind":"link","name":"example.org","url":"https://example.org/"})"},
        {volume,
         R"("kind":"action","name":"volumeUp action","action":"volumeUp","device_uid":"dev-1"})"},
        {sequence, R"("kind":"action","name":"sequence action","action":"sequence","steps":[]})"},
        {steps,
         R"("kind":"action","name":"sequence action","action":"sequence","steps":[{"action":"audioOutput","device_uid":"spk","pause_seconds":0.5},{"action":"copy"}]})"},
        {bareAction, R"("kind":"action","name":"unknown action"})"},
    };
    // Each row is reported at index 0, whatever its place in the table, because head fixes the
    // number at 1.
    for (const auto &[item, rest] : cases) {
        EXPECT_EQ(json(item), head + rest);
    }
}

TEST_F(ItemReportsTest, GroupMembersAreNumberedInsideTheGroupAndCarryTheirOwnRisk) {
    DockItem group = fixed(DockItem::group(
        "Tools",
        {fixed(DockItem::app("/Applications/Mail.app", "com.apple.mail", "Mail")),
         fixed(DockItem::app("/home/tester/Downloads/Tool.app", "org.example.tool", "Tool"))}));
    group.symbol = "star.fill";
    // Index 6 makes the group number 7, while its members start again at 1.
    const JSONValue object = reports.itemJSON(group, 6);
    EXPECT_EQ(object["index"]->intValue(), 7);
    EXPECT_EQ(object["symbol"]->serialized(), "\"star.fill\"");
    // Refers into object, which therefore has to outlive these checks.
    const JSONValue &members = *object["members"];
    EXPECT_EQ(
        members[0]->serialized(),
        R"({"index":1,"id":"00000000-0000-0000-0000-00000000000A","kind":"app","name":"Mail","bundle_id":"com.apple.mail","path":"/Applications/Mail.app"})");
    EXPECT_EQ((*members[1])["index"]->intValue(), 2);
    // Tool.app lies in Downloads, not in /Applications, so this member is flagged.
    EXPECT_EQ((*members[1])["outside_application_folders"]->boolValue(), true);
    // Nothing follows members, so the flag of the second member is not repeated on the group.
    EXPECT_EQ(object.objectValue()->keys().back(), "members");
}

TEST_F(ItemReportsTest, RiskFlagComesLast) {
    const DockItem tool =
        fixed(DockItem::app("/home/tester/Downloads/Tool.app", "org.example.tool", "Tool"));
    EXPECT_EQ(
        json(tool),
        head +
            R"("kind":"app","name":"Tool","bundle_id":"org.example.tool","path":"/home/tester/Downloads/Tool.app","outside_application_folders":true})");
    // The script has no name of its own; the report takes it from the path without the extension,
    // so build.sh becomes "build".
    const DockItem script =
        fixed(DockItem{.kind = DockItemKind::file, .path = "/home/tester/build.sh"});
    EXPECT_EQ(
        json(script),
        head +
            R"("kind":"file","name":"build","path":"/home/tester/build.sh","runs_when_opened":true})");
}

TEST_F(ItemReportsTest, ListsAreNumberedFromOne) {
    EXPECT_EQ(reports.itemsJSON(DockLayout()).serialized(), "[]");
    // These items have no fixed ID, so the checks pick single keys instead of comparing the whole
    // text.
    const JSONValue list =
        reports.itemsJSON(DockLayout({DockItem::separator(), DockItem::trash()}));
    // ASSERT ends the test here if the size is wrong, before the elements below are dereferenced.
    ASSERT_EQ(list.arrayValue()->size(), 2u);
    EXPECT_EQ((*list[0])["index"]->intValue(), 1);
    EXPECT_EQ((*list[1])["index"]->intValue(), 2);
    EXPECT_EQ((*list[1])["kind"]->serialized(), "\"trash\"");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
