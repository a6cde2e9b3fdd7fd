/*
 * Runs remove_item, move_item and add_item through the ok and refused helpers against a small
 * described setup, then checks the answer and the stored settings side by side. Two fixture
 * structs describe a starting shared list and build it in their constructors. A test that needs a
 * fresh or different list calls build() again, and calls made without a build() in between see
 * each other's edits. One test checks the offset arithmetic of a move directly, and another checks
 * how words are turned into items without going through a call.
 */
#include "control/engine/ItemOperations.h"

#include "tests/control/engine/ItemCalls.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using testing::tab;

using Names = std::vector<std::string>;

// Reads the names from the settings, not from a call's payload, so a test can tell what was stored
// from what was merely reported.
Names sharedNames(const DockSettings &settings) {
    Names list;
    for (const DockItem &item : settings.sharedLayout().items) {
        list.push_back(ReferenceResolver::name(item));
    }
    return list;
}

// Starts from five apps in the shared list and one dock given without tabs of its own, which is
// why the summaries count one mirrored dock. Finder is position 1 and Numbers is position 5.
struct RemoveAndMove : ItemCalls {
    RemoveAndMove() {
        fixture
            .shared({SettingsFixture::app("Finder"), SettingsFixture::app("Mail"),
                     SettingsFixture::app("Safari"), SettingsFixture::app("Pages"),
                     SettingsFixture::app("Numbers")})
            .dock(studio, DockEdge::bottom);
        // Comes last because the list and the dock have to be described first. Tests that alter
        // the fixture later call build() again before their next call.
        build();
    }
};

TEST_F(RemoveAndMove, RemoveReportsTheItemAndWhatIsLeft) {
    // Copied before the call, because the item is gone from the list afterwards and its id is
    // still needed for the comparison. Index 2 here is position 3 in the call.
    const DockItem safari = sharedItems().items[2];
    const ControlResult result = ok("remove_item", {{"dock", "shared"}, {"item", 3}});
    EXPECT_EQ(result.summary, "Removed Safari from the shared list (shown by 1 mirrored dock); 4 "
                              "items left.");
    EXPECT_TRUE(result.changed);
    // The keys are compared as a sequence, so a changed order fails the test as much as a missing
    // key does.
    EXPECT_EQ(result.payload.keys(),
              (Names{"removed_item", "list", "items", "tab", "tab_shown_by"}));
    EXPECT_EQ((*result.payload["removed_item"])["index"]->serialized(), "3");
    EXPECT_EQ((*result.payload["removed_item"])["id"]->serialized(),
              "\"" + safari.id.text() + "\"");
    EXPECT_EQ(testing::names(result.payload), (Names{"Finder", "Mail", "Pages", "Numbers"}));
    // The tab as it was bound.
    EXPECT_EQ((*result.payload["tab"])["content_revision"]->serialized(), "\"0\"");
    // The stored tab has moved on to revision 1 while the payload still carries 0, the value from
    // before the edit. A caller must not take the reported number for the current one.
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 1u);
    EXPECT_EQ(sharedNames(settings), (Names{"Finder", "Mail", "Pages", "Numbers"}));
}

TEST_F(RemoveAndMove, RemovingTheLastItemLeavesAnEmptyList) {
    // Replaces the five apps of the constructor, so that a single removal empties the list.
    fixture.shared({SettingsFixture::app("Mail")});
    build();
    // Names the mirrored dock instead of "shared", yet the shared list is what gets edited. The
    // item is also found although its case differs from the stored name.
    const ControlResult result = ok("remove_item", {{"dock", "studio/bottom"}, {"item", "mail"}});
    EXPECT_EQ(result.summary,
              "Removed Mail from the shared list (shown by 1 mirrored dock); 0 items left.");
    EXPECT_EQ(result.payload["items"]->serialized(), "[]");

    // The empty list stays addressable: the refusal is about the item, not about the dock.
    const ControlError missing = refused("remove_item", {{"dock", "shared"}, {"item", "Mail"}});
    EXPECT_EQ(missing.code, ControlErrorCode::itemNotFound);
}

TEST_F(RemoveAndMove, MovesToEveryFormOfPosition) {
    // One move from the fresh five-app list: which item, where to, the full order afterwards and
    // the exact summary. Both references are JSON values because numbers and strings are accepted
    // for each.
    struct Case {
        JSONValue item;
        JSONValue position;
        Names order;
        std::string summary;
    };
    // A position is where the item ends up, counted without its old place. Mail to "after:Safari"
    // leaves Finder, Safari, Pages, Numbers once Mail is lifted out, so Mail lands at 3, not 4.
    // The table also covers a number sent as a string and a word with stray spaces and capitals.
    const Case cases[] = {
        {3,
         5,
         {"Finder", "Mail", "Pages", "Numbers", "Safari"},
         "Moved Safari from position 3 to position 5 in the shared list (shown by 1 mirrored "
         "dock)."},
        {3,
         "1",
         {"Safari", "Finder", "Mail", "Pages", "Numbers"},
         "Moved Safari from position 3 to position 1 in the shared list (shown by 1 mirrored "
         "dock)."},
        {"Mail",
         "after:Safari",
         {"Finder", "Safari", "Mail", "Pages", "Numbers"},
         "Moved Mail from position 2 to position 3 in the shared list (shown by 1 mirrored "
         "dock)."},
        {"Numbers",
         "before:Mail",
         {"Finder", "Numbers", "Mail", "Safari", "Pages"},
         "Moved Numbers from position 5 to position 2 in the shared list (shown by 1 mirrored "
         "dock)."},
        {"Pages",
         " First ",
         {"Pages", "Finder", "Mail", "Safari", "Numbers"},
         "Moved Pages from position 4 to position 1 in the shared list (shown by 1 mirrored "
         "dock)."},
        {1,
         "end",
         {"Mail", "Safari", "Pages", "Numbers", "Finder"},
         "Moved Finder from position 1 to position 5 in the shared list (shown by 1 mirrored "
         "dock)."},
        {5,
         "end",
         {"Finder", "Mail", "Safari", "Pages", "Numbers"},
         "Nothing to change: Numbers is already at position 5 of the shared list."},
        {2,
         2,
         {"Finder", "Mail", "Safari", "Pages", "Numbers"},
         "Nothing to change: Mail is already at position 2 of the shared list."},
    };
    for (const Case &c : cases) {
        // Each row assumes the original order and revision 0. Without a rebuild, a row would start
        // from the list its predecessor left behind.
        build();
        const ControlResult result =
            ok("move_item", {{"dock", "shared"}, {"item", c.item}, {"position", c.position}});
        EXPECT_EQ(sharedNames(settings), c.order) << c.summary;
        EXPECT_EQ(result.summary, c.summary);
        EXPECT_EQ(testing::names(result.payload), c.order);
        // The expected flag is read off the summary's first word, so a row for a move without
        // effect has to begin differently, as "Nothing to change" does.
        const bool moved = c.summary.starts_with("Moved");
        EXPECT_EQ(result.changed, moved) << c.summary;
        // A move to the place the item already has must not raise the revision: 0 stays 0, while a
        // real move gives 1.
        EXPECT_EQ(sharedSet().tabs[0].contentRevision, moved ? 1u : 0u) << c.summary;
        EXPECT_TRUE(result.warnings.empty()) << c.summary;
    }
    build();
    // The payload's item is described after the move, so its index is 5, and the old place is only
    // found in previous_index, which is 3.
    const ControlResult third = ok("move_item", {{"dock", "shared"}, {"item", 3}, {"position", 5}});
    EXPECT_EQ(third.payload.keys(),
              (Names{"item", "previous_index", "list", "items", "tab", "tab_shown_by"}));
    EXPECT_EQ((*third.payload["item"])["index"]->serialized(), "5");
    EXPECT_EQ(third.payload["previous_index"]->serialized(), "3");
}

TEST_F(RemoveAndMove, PositionsOutsideTheListOrAtTheItemItselfAreRefused) {
    // Moving does not lengthen the list, so with five items 6 is already out of range. The number
    // and the string "6" have to be refused alike.
    for (const JSONValue &position : {JSONValue(0), JSONValue(6), JSONValue("6")}) {
        const ControlError error =
            refused("move_item", {{"dock", "shared"}, {"item", 2}, {"position", position}});
        EXPECT_EQ(error.code, ControlErrorCode::invalidPosition);
        // A string position is quoted bare in the message. Its serialized form would bring JSON
        // quotes along, hence the choice between the two here.
        EXPECT_EQ(error.message,
                  "Position " +
                      std::string(position.stringValue() != nullptr ? *position.stringValue()
                                                                    : position.serialized()) +
                      " is outside the shared list, which has 5 items.");
        EXPECT_EQ(error.hint, "Use a number from 1 to 5, or \"start\" / \"end\".");
        EXPECT_EQ(error.details, (JSONObject{{"parameter", "position"},
                                             {"allowed", JSONObject{{"min", 1}, {"max", 5}}}}));
    }
    // Mail cannot serve as its own anchor, because the place before it has no meaning once it is
    // lifted out. This gets its own message instead of counting as a move without effect.
    const ControlError itself =
        refused("move_item", {{"dock", "shared"}, {"item", "Mail"}, {"position", "before:Mail"}});
    EXPECT_EQ(itself.message, "An item cannot be placed before or after itself.");
    EXPECT_EQ(itself.hint, "Name another item, or use a number, \"start\" or \"end\".");
    EXPECT_EQ(itself.details, (JSONObject{{"parameter", "position"}}));
    // An unknown word gets the same error code as a number outside the range.
    EXPECT_EQ(refused("move_item", {{"dock", "shared"}, {"item", 2}, {"position", "middle"}}).code,
              ControlErrorCode::invalidPosition);
}

// The offset is an insertion point in the list that still holds the moving item. Moving down,
// position p becomes offset p; moving up, it becomes p - 1.
TEST(MoveDestinationTests, OffsetsForEveryPosition) {
    // Five items of the same kind are enough, since the expected offsets follow from the length,
    // the starting index and the position.
    const DockLayout five({DockItem::separator(), DockItem::separator(), DockItem::separator(),
                           DockItem::separator(), DockItem::separator()});
    using Position = ReferenceResolver::Position;
    // Positions passed to at() count from 1, while from and offset count from 0.
    struct Case {
        Position position;
        std::size_t from;
        std::int64_t offset;
    };
    // From index 2 to position 5 gives offset 5: with the item taken out, that point is index 4,
    // which is position 5. An item staying put gets its own index back, so at(3) from 2 is 2, and
    // end() from 4 is 4 rather than 5.
    const Case cases[] = {
        {Position::at(5), 2, 5},
        {Position::at(1), 2, 0},
        {Position::at(3), 2, 2},
        {Position::at(3), 0, 3},
        {Position::relative(2, true), 1, 3},
        {Position::relative(2, false), 4, 2},
        {Position::start(), 3, 0},
        {Position::end(), 4, 4},
        {Position::end(), 1, 5},
    };
    // No settings are involved here, so the rows do not depend on each other.
    for (const Case &c : cases) {
        EXPECT_EQ(ItemOperations::moveDestination(c.position, c.from, five, "list"), c.offset);
    }
}

// ---- add_item ----

struct AddItem : ItemCalls {
    // App, group, folder and Trash stand in this order so that the default place of a new item
    // shows which neighbour it was sorted to.
    AddItem() {
        fixture
            .shared({SettingsFixture::app("Finder"), DockItem::group("Office", {}),
                     SettingsFixture::folder("/home/tester/Downloads"), DockItem::trash()})
            .dock(studio, DockEdge::bottom);
        build();
    }
    // Fills in "shared" when no dock is given and keeps a dock that is. The arguments are taken by
    // value, so a table row passed in stays unchanged.
    ControlResult add(JSONObject arguments) {
        arguments.set("dock", arguments["dock"] ? *arguments["dock"] : JSONValue("shared"));
        return ok("add_item", arguments);
    }
    // Sets the dock to "shared" in every case, even over one that was passed. A test about another
    // dock or a missing one therefore has to call refused itself.
    ControlError refusedAdd(JSONObject arguments) {
        arguments.set("dock", "shared");
        return refused("add_item", arguments);
    }
};

TEST_F(AddItem, NewItemsGoToTheirDefaultPlaces) {
    // The position counts from 1 and is compared with the index in the payload, apart from the
    // summary text that also mentions it.
    struct Case {
        JSONObject arguments;
        std::size_t position;
        std::string summary;
    };
    // Against Finder, Office, Downloads, Trash, a new app follows the app at 2 and a new group
    // follows the group at 3. The other kinds go to 4, which pushes the Trash to 5 and keeps it
    // last.
    const Case cases[] = {
        {{{"target", "Mail"}},
         2,
         "Added Mail to the shared list at position 2 of 5 (shown by 1 "
         "mirrored dock)."},
        {{{"name", "Work"}},
         3,
         "Added the group Work (no members yet) to the shared list at "
         "position 3 of 5 (shown by 1 mirrored dock)."},
        {{{"target", "~/Documents"}},
         4,
         "Added Documents to the shared list at position 4 of 5 "
         "(shown by 1 mirrored dock)."},
        {{{"kind", "separator"}},
         4,
         "Added separator to the shared list at position 4 of 5 "
         "(shown by 1 mirrored dock)."},
        {{{"kind", "spacer"}},
         4,
         "Added a small spacer to the shared list at position 4 of 5 "
         "(shown by 1 mirrored dock)."},
        {{{"widget", "clock"}},
         4,
         "Added the Clock widget to the shared list at position 4 of 5 "
         "(shown by 1 mirrored dock)."},
    };
    for (const Case &c : cases) {
        // Every row expects "of 5", which holds only if the list is back to four items.
        build();
        const ControlResult result = add(c.arguments);
        EXPECT_EQ(result.summary, c.summary);
        EXPECT_EQ((*result.payload["item"])["index"]->intValue(),
                  static_cast<std::int64_t>(c.position));
        EXPECT_EQ(result.payload.keys(), (Names{"item", "list", "items", "tab", "tab_shown_by"}));
        EXPECT_EQ(sharedSet().tabs[0].contentRevision, 1u);
    }
    // An empty list takes everything at position 1; the Trash goes to the end.
    fixture.shared({});
    build();
    EXPECT_EQ(add({{"target", "Papierkorb"}}).summary,
              "Added Trash to the shared list at position 1 of 1 (shown by 1 mirrored dock).");
    // Runs on the list that now holds just the Trash. Mail goes in front of it, so it gets
    // position 1 of 2 instead of the end.
    EXPECT_EQ(add({{"target", "Mail"}}).summary,
              "Added Mail to the shared list at position 1 of 2 (shown by 1 mirrored dock).");
}

TEST_F(AddItem, GivenPositions) {
    struct Case {
        JSONValue position;
        Names order;
    };
    // With four items, 5 is valid because adding makes room for one more. A position that is given
    // wins over the default place, so Mail may end up behind the Trash.
    const Case cases[] = {
        {5, {"Finder", "Office", "Downloads", "Trash", "Mail"}},
        {"start", {"Mail", "Finder", "Office", "Downloads", "Trash"}},
        {"end", {"Finder", "Office", "Downloads", "Trash", "Mail"}},
        {"after:Office", {"Finder", "Office", "Mail", "Downloads", "Trash"}},
        {"before:Finder", {"Mail", "Finder", "Office", "Downloads", "Trash"}},
    };
    for (const Case &c : cases) {
        build();
        add({{"target", "Mail"}, {"position", c.position}});
        EXPECT_EQ(sharedNames(settings), c.order) << c.position.serialized();
    }
    // One build is enough for both refusals: a refused call leaves the list at four items, as the
    // second message confirms.
    build();
    for (const int position : {0, 6}) {
        const ControlError error = refusedAdd({{"target", "Mail"}, {"position", position}});
        EXPECT_EQ(error.code, ControlErrorCode::invalidPosition);
        EXPECT_EQ(error.message, "Position " + std::to_string(position) +
                                     " is outside the shared list, which has 4 items.");
        // The upper bound is the item count plus one, here 4 + 1, whereas a move is bounded by the
        // count itself.
        EXPECT_EQ(error.hint, "Use a number from 1 to 5, or \"start\" / \"end\".");
        EXPECT_EQ(error.details, (JSONObject{{"parameter", "position"},
                                             {"allowed", JSONObject{{"min", 1}, {"max", 5}}}}));
    }
}

TEST_F(AddItem, AnItemAlreadyThereIsReportedOrMovedNeverAddedTwice) {
    // Without a position, a match ends the call with nothing changed. The match ignores case, and
    // the summary uses the stored name.
    const ControlResult kept = add({{"target", "finder"}});
    EXPECT_FALSE(kept.changed);
    EXPECT_EQ(kept.summary, "Nothing to change: Finder is already in the shared list, at "
                            "position 1.");
    EXPECT_EQ(kept.payload.keys(), (Names{"item", "already_present", "previous_index", "list",
                                          "items", "tab", "tab_shown_by"}));
    EXPECT_EQ(kept.payload["already_present"]->serialized(), "true");
    EXPECT_TRUE(kept.warnings.empty());

    // With a position, the same match becomes a move. The list keeps its four items, and the later
    // calls in this test work on the new order.
    const ControlResult moved = add({{"target", "/home/tester/Downloads"}, {"position", "start"}});
    EXPECT_TRUE(moved.changed);
    EXPECT_EQ(moved.summary, "Downloads was already in the shared list; moved it from position 3 "
                             "to position 1 (shown by 1 mirrored dock).");
    EXPECT_EQ(moved.payload["previous_index"]->serialized(), "3");
    EXPECT_EQ((*moved.payload["item"])["index"]->serialized(), "1");
    EXPECT_EQ(sharedNames(settings), (Names{"Downloads", "Finder", "Office", "Trash"}));

    EXPECT_EQ(add({{"target", "trash"}}).summary,
              "Nothing to change: Trash is already in the shared list, at position 4.");
    // The list is now Downloads, Finder, Office, Trash, so the separator takes 4 and the Trash
    // moves to 5. Here the kind comes from the target word alone.
    EXPECT_EQ(add({{"target", "separator"}}).summary,
              "Added separator to the shared list at position 4 of 5 (shown by 1 mirrored dock).");
}

TEST_F(AddItem, AFolderAlreadyThereKeepsHowItOpens) {
    // Gives the folder a known style, so that asking for another one can be told apart from asking
    // for the same one.
    DockItem grid = SettingsFixture::folder("/home/tester/Downloads");
    grid.stackStyle = StackStyle::grid;
    grid.name = "Downloads";
    fixture.shared({grid});
    build();
    // Asks for list where the item has grid. The style is not applied, and the warning says so,
    // because the summary alone would hide that part of the request was dropped.
    const ControlResult noted = add({{"target", "~/Downloads"}, {"style", "list"}});
    EXPECT_EQ(noted.summary,
              "Nothing to change: Downloads is already in the shared list, at position 1.");
    EXPECT_EQ(noted.warnings, (Names{"Downloads is already in the list and keeps how it opens and "
                                     "sorts; add_item does not change an item. Use update_item "
                                     "for that."}));
    EXPECT_EQ(sharedItems().items[0].stackStyle, StackStyle::grid);
    // No style asked for, or the one the item already has, means nothing was dropped and so there
    // is nothing to warn about.
    EXPECT_TRUE(add({{"target", "~/Downloads"}}).warnings.empty());
    EXPECT_TRUE(add({{"target", "~/Downloads"}, {"style", "grid"}}).warnings.empty());
}

TEST_F(AddItem, SpacersWidgetsAndTheirWords) {
    // The size can be part of the target word. The flexible one carries a warning because it
    // affects the whole bar, not just its own place.
    const ControlResult flexible = add({{"target", "spacer:flexible"}});
    EXPECT_EQ(flexible.summary, "Added a flexible spacer to the shared list at position 4 of 5 "
                                "(shown by 1 mirrored dock).");
    EXPECT_EQ(flexible.warnings,
              (Names{"A flexible spacer makes the bar as long as its screen edge and pushes what "
                     "follows it to the far end; the alignment of the dock then has no effect."}));
    build();
    // When the word and the separate argument disagree, the argument wins: large in the target and
    // small in size gives a small spacer.
    EXPECT_TRUE(add({{"target", "spacer:large"}, {"size", "small"}})
                    .summary.starts_with("Added a small spacer"));
    build();
    // The same precedence holds for widgets: the widget argument overrides the one named in the
    // target.
    EXPECT_TRUE(add({{"target", "widget:clock"}, {"widget", "weather"}})
                    .summary.starts_with("Added the Weather widget"));

    const ControlError widgetOnApp = refusedAdd({{"target", "Mail"}, {"widget", "clock"}});
    EXPECT_EQ(widgetOnApp.message, "widget does not fit an app.");
    EXPECT_EQ(widgetOnApp.hint, "widget is for a widget. Leave it out, or see describe.");
    EXPECT_EQ(widgetOnApp.details, (JSONObject{{"parameter", "widget"}}));

    // A widget has no default, so the refusal lists every accepted name to let the caller choose
    // one.
    const ControlError noWidget = refusedAdd({{"kind", "widget"}});
    EXPECT_EQ(noWidget.code, ControlErrorCode::missingArgument);
    EXPECT_EQ(noWidget.message,
              "add_item needs widget for a widget: clock, date, calendar, weather, battery, cpu, "
              "memory, codex, claude, bluetoothBattery, gpu, timer, ipAddress, shelf.");
    EXPECT_EQ(noWidget.hint, "Pass widget, e.g. \"clock\".");

    // In the sandbox, widgets are refused even when the list shows that widget already.
    fixture.shared({DockItem::widgetItem(DockWidget::clock)});
    build();
    testing::sandbox(*machine);
    // Without the sandbox this call would find the clock already in the list and report no change,
    // so the refusal shows that availability is decided first.
    const ControlError sandboxed = refusedAdd({{"widget", "clock"}});
    EXPECT_EQ(sandboxed.code, ControlErrorCode::unavailable);
    EXPECT_EQ(sandboxed.details["unavailable_code"]->serialized(),
              "\"unavailable:notVerifiedInSandbox\"");
}

TEST_F(AddItem, GroupsWithMembers) {
    const ControlResult office =
        add({{"name", "Work"}, {"members", JSONValue::strings({"Pages", "Numbers", "Keynote"})}});
    EXPECT_EQ(office.summary, "Added the group Work (3 members: Pages, Numbers, Keynote) to the "
                              "shared list at position 3 of 5 (shown by 1 mirrored dock).");
    // Refers into the payload of the result above, so it is valid only as long as that result is.
    const JSONValue &members = *(*office.payload["item"])["members"];
    EXPECT_EQ(members.arrayValue()->size(), 3u);

    build();
    // A member is checked like an item of its own, so the warning about an unusual location names
    // the app inside the group with its full path.
    const ControlResult risky =
        add({{"name", "Tools"}, {"members", JSONValue::strings({"~/Downloads/Tool.app"})}});
    EXPECT_EQ(risky.warnings.at(0),
              "Tool is an app outside the usual application folders: "
              "/home/tester/Downloads/Tool.app. A click on the item starts whatever lies at that "
              "path. Tell the user this path before they use it.");

    // A group of that name is there already: left as it is.
    build();
    // The name is trimmed and compared without regard to case, so it matches Office. The summary
    // repeats the caller's trimmed spelling, not the stored one.
    const ControlResult same = add({{"name", " office "}});
    EXPECT_EQ(same.summary, "Nothing to change: office is already in the shared list, at "
                            "position 2.");
    EXPECT_TRUE(same.warnings.empty());
    // Members were asked for and not applied, so this time a warning is due. The bare name above
    // asked for nothing that could be lost.
    const ControlResult other =
        add({{"name", "office"}, {"members", JSONValue::strings({"Mail"})}});
    EXPECT_FALSE(other.changed);
    EXPECT_EQ(other.warnings,
              (Names{"The group office already exists and was left as it is; add_item does not "
                     "change a group. Change its members, style or icon with update_item."}));

    // One more than the limit of 64. The same names are used again below on an existing group,
    // where the call reports no change instead of a limit error.
    const std::vector<std::string> many = installApps(65);
    const ControlError tooMany =
        refusedAdd({{"name", "Big"}, {"members", JSONValue::strings(many)}});
    EXPECT_EQ(tooMany.code, ControlErrorCode::limitReached);
    EXPECT_EQ(tooMany.message,
              "The group Big would have 65 members; the app allows at most 64 in one group.");
    // A group already there is not measured.
    EXPECT_FALSE(add({{"name", "Office"}, {"members", JSONValue::strings(many)}}).changed);
}

TEST_F(AddItem, ArgumentsTheKindDoesNotTake) {
    struct Case {
        JSONObject arguments;
        std::string message;
        std::string hint;
    };
    // The kind is worked out first, from the target, the name or kind, and the extra argument is
    // then held against it. Downloads and the Trash are in the list already and are still refused,
    // so being present does not excuse an argument that does not fit.
    const Case cases[] = {
        {{{"target", "Mail"}, {"style", "grid"}},
         "style does not fit an app.",
         "style is for a folder or a group. Leave it out, or see describe."},
        {{{"name", "G"}, {"sort", "kind"}},
         "sort does not fit a group.",
         "sort is for a folder. Leave it out, or see describe."},
        {{{"target", "~/Downloads"}, {"members", JSONValue::strings({"Mail"})}},
         "members does not fit a folder.",
         "members is for a group. Leave it out, or see describe."},
        {{{"kind", "trash"}, {"icon", "stack"}},
         "icon does not fit the Trash.",
         "icon is for a folder. Leave it out, or see describe."},
        {{{"kind", "spacer"}, {"style", "fan"}},
         "style does not fit a spacer.",
         "style is for a folder or a group. Leave it out, or see describe."},
        {{{"target", "~/build.sh"}, {"size", "large"}},
         "size does not fit a file.",
         "size is for a spacer. Leave it out, or see describe."},
    };
    // Needs no rebuild between rows, because each call is refused and adds nothing.
    for (const Case &c : cases) {
        const ControlError error = refusedAdd(c.arguments);
        EXPECT_EQ(error.code, ControlErrorCode::invalidArgument);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.hint, c.hint);
    }
    // This is the fixture's call style, not the style argument of the request. It changes where
    // the hint sends the reader for help.
    style = CallStyle::commandLine;
    EXPECT_EQ(refusedAdd({{"target", "Mail"}, {"style", "grid"}}).hint,
              "style is for a folder or a group. Leave it out, or see radozov help item add.");
}

TEST_F(AddItem, MissingAndSurplusTargets) {
    // The rule is the same for both callers, but the wording has to use names each can type:
    // argument names for a tool, flags for the command line.
    for (const CallStyle callStyle : {CallStyle::tool, CallStyle::commandLine}) {
        style = callStyle;
        const ControlError none = refusedAdd({});
        EXPECT_EQ(none.code, ControlErrorCode::missingArgument);
        EXPECT_EQ(none.message,
                  style == CallStyle::tool
                      ? "add_item needs a target (app name, bundle id or path) unless kind is "
                        "separator, spacer, group or trash."
                      : "radozov item add needs a target (app name, bundle id or path) unless "
                        "--separator, --spacer, --group or --trash is given.");
        EXPECT_TRUE(none.hint.starts_with(style == CallStyle::tool ? "Example arguments: "
                                                                   : "Example: radozov"))
            << none.hint;
        EXPECT_EQ(none.details, (JSONObject{{"parameter", "target"}}));

        // The name consists of spaces and a zero-width space. It must count as missing, or the
        // group would show up without a visible name.
        const ControlError noName = refusedAdd({{"kind", "group"}, {"name", " \u200B "}});
        EXPECT_EQ(noName.message, style.name("add_item") + " needs a name for the group.");
        EXPECT_EQ(noName.hint, style == CallStyle::tool
                                   ? "Pass name, e.g. \"Office\", and the apps as members."
                                   : "Example: radozov item add --dock shared --group Office "
                                     "--members Pages,Numbers,Keynote");
    }
    style = CallStyle::tool;
    // Two arguments contradict each other, and neither is silently preferred. The hint offers both
    // ways out, whereas a group or widget gets a hint naming the argument it is called by.
    const ControlError trash = refusedAdd({{"kind", "trash"}, {"target", "Mail"}});
    EXPECT_EQ(trash.message, "kind=trash takes no target, but target \"Mail\" was given.");
    EXPECT_EQ(trash.hint, "Leave target out, or leave kind out to add \"Mail\".");
    EXPECT_EQ(trash.details, (JSONObject{{"parameter", "target"}}));
    EXPECT_EQ(refusedAdd({{"kind", "group"}, {"target", "Mail"}}).hint,
              "A group is named with name; its apps go into members.");
    EXPECT_TRUE(refusedAdd({{"kind", "widget"}, {"target", "Mail"}})
                    .hint.starts_with("A widget is named with widget: clock, date"));
    // "dock" stays required.
    EXPECT_EQ(refused("add_item", {{"target", "Mail"}}).code, ControlErrorCode::missingArgument);
}

TEST_F(AddItem, ActionPadsTakeAppsButNoFolders) {
    // The second dock gets a tab of its own and so does not mirror the shared list. It is docks[1]
    // because the constructor has already added the studio dock at index 0.
    fixture.shared({}).dock(side, DockEdge::left, {tab("Pad")}).edit([](DockSettings &s) {
        s.docks[1].actionPad = true;
    });
    build();
    const ControlError folder =
        refused("add_item", {{"dock", "side/left"}, {"target", "~/Downloads"}});
    EXPECT_EQ(folder.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(folder.message, "An Action Pad holds only apps and action and information tiles; "
                              "add folders, files and links to a dock.");
    EXPECT_EQ(folder.hint, "Use a dock for folders, files, links and groups; put apps and widgets "
                           "in the Action Pad.");
    EXPECT_EQ(folder.details, (JSONObject{{"parameter", "dock"}}));
    // The same pad accepts an app, so the refusal above depends on the kind of item and not on the
    // pad alone.
    EXPECT_TRUE(ok("add_item", {{"dock", "side/left"}, {"target", "Mail"}}).changed);
    // The shared list named "shared" is never an Action Pad's.
    EXPECT_TRUE(add({{"target", "~/Downloads"}}).changed);
}

TEST_F(AddItem, AFullListRefusesNewItemsButStillReportsPresentOnes) {
    std::vector<DockItem> full;
    // 299 apps plus Mail make exactly 300, the largest list allowed, so one more item gives the
    // 301 in the message.
    for (int i = 0; i < 299; ++i) {
        full.push_back(SettingsFixture::app("App " + std::to_string(i)));
    }
    full.push_back(SettingsFixture::app("Mail"));
    fixture.shared(full);
    build();
    const ControlError error = refusedAdd({{"target", "Safari"}});
    EXPECT_EQ(error.code, ControlErrorCode::limitReached);
    EXPECT_EQ(error.message,
              "The shared list would have 301 items; the app allows at most 300 in one list.");
    // Mail is found in the list and only moved, so the count stays at 300 and the limit does not
    // apply.
    EXPECT_TRUE(add({{"target", "Mail"}, {"position", "start"}}).changed);
    EXPECT_EQ(sharedNames(settings).front(), "Mail");
}

TEST_F(AddItem, RiskyTargetsAreNamedInTheWarnings) {
    // The script is added all the same. The warning and runs_when_opened carry the risk to the
    // caller, who is told the full path and not just the name.
    const ControlResult script = add({{"target", "~/build.sh"}});
    EXPECT_EQ(script.warnings.at(0),
              "build.sh is a script or program, not a document: /home/tester/build.sh. A click on "
              "the item runs it (Moorlane asks the user once before it does). Tell the user this "
              "path before they use it.");
    EXPECT_EQ((*script.payload["item"])["runs_when_opened"]->serialized(), "true");
}

TEST_F(AddItem, ItemWordsNameTheListsItemsEvenWhenTheirAppIsGone) {
    // This app is absent from the machine, so a lookup there would fail. It can be found only
    // through the list passed in.
    const DockItem gone = SettingsFixture::app("Gone");
    const DockLayout current({gone, SettingsFixture::app("Mail"), DockItem::separator()});
    const ReferenceResolver resolver = ListBinding(*machine, style).resolver(settings);
    const ItemConstruction construction(*machine, style);
    // Name in another case, bundle id, full path and file name must all lead to the same item of
    // the list.
    for (const char *word : {"gone", "com.example.gone", "/Applications/Gone.app", "Gone.app"}) {
        const std::vector<DockItem> items =
            construction.items({"separator", "Mail", word}, current, resolver);
        // The result follows the order of the words, not of the list: the items at index 2, 1 and
        // 0. They equal the list's own entries, so existing items are reused.
        EXPECT_EQ(items, (std::vector<DockItem>{current.items[2], current.items[1], gone})) << word;
    }
    // The duplicate is detected after the words are resolved, since the two spellings differ as
    // text but mean one item. Entries are counted from 1 in the message.
    const ControlError twice = testing::controlErrorOf([&] {
        construction.items({"Gone", "/Applications/Gone.app"}, current, resolver);
    });
    EXPECT_EQ(twice.message, "Gone appears twice in items (entry 2: \"/Applications/Gone.app\").");
    // A number is no name, and an app the list does not hold is looked up.
    EXPECT_EQ(testing::controlErrorOf([&] { construction.items({"1"}, current, resolver); }).code,
              ControlErrorCode::appNotFound);
    // Safari is not in the given list, so this one does come from the machine, with the path it
    // has there.
    EXPECT_EQ(construction.items({"Safari"}, current, resolver).front().path,
              "/Applications/Safari.app");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
