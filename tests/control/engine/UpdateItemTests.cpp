/*
 * Drives update_item against a shared list of five items shown by one dock, and checks the result,
 * the refusal wording and the stored list after each call. The fixture builds the settings, its
 * update and refusedUpdate helpers aim a call at the shared list, and its shared helper reads an
 * item back. State carries over inside a test: later calls see what earlier ones stored, so the
 * calls cannot be reordered freely. Positions in arguments and payloads count from 1, while reads
 * of the settings count from 0. The last test checks the wording of changes directly, without a
 * call.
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

// The order is under test, not just the set of names: the refusal's details must list them in
// exactly this sequence, and both hints repeat it, the command line with dashes for underscores.
// The same order decides which of several misfitting arguments a refusal names.
const Names everyChange = {"style", "sort",   "order",   "icon",        "color",         "size",
                           "name",  "symbol", "members", "add_members", "remove_members"};

// The shared list holds, by position: 1 Finder, 2 the Downloads folder, 3 the group Office with
// three members, 4 the empty group Tools, 5 a spacer. Tests address the spacer by its number 5, so
// inserting an item before it breaks them.
struct UpdateItem : ItemCalls {
    UpdateItem() {
        DockItem downloads = SettingsFixture::folder("/home/tester/Downloads");
        downloads.name = "Downloads";
        // The style is set explicitly so that a change reads "grid → list". Sort, order and icon
        // are not set here, and their old values are reported as name, ascending and folder.
        downloads.stackStyle = StackStyle::grid;
        DockItem spacer = DockItem::spacer(SpacerSize::small);
        // Leaves the stored size unset on purpose. The spacer test still expects "size small →
        // flexible", so an unset size has to be reported as small.
        spacer.spacerSize.reset();
        fixture
            .shared({SettingsFixture::app("Finder"), downloads,
                     DockItem::group("Office", {SettingsFixture::app("Pages"),
                                                SettingsFixture::app("Numbers"),
                                                SettingsFixture::app("Keynote")}),
                     DockItem::group("Tools", {}), spacer})
            .dock(studio, DockEdge::bottom);
        // Comes after the settings are described. Tests that alter the fixture afterwards call it
        // again before their next operation.
        build();
    }
    // Sends the call to the shared list and expects it to succeed. The dock argument is
    // overwritten, so a test for another dock has to use ok directly.
    ControlResult update(JSONObject arguments) {
        arguments.set("dock", "shared");
        return ok("update_item", arguments);
    }
    // The counterpart of update for calls that must fail; it hands back the error for a closer
    // look. The arguments come in by value because the dock is added to them, and the table of
    // refused cases passes const objects.
    ControlError refusedUpdate(JSONObject arguments) {
        arguments.set("dock", "shared");
        return refused("update_item", arguments);
    }
    // Counts from 0, one less than the item argument: shared(4) is item 5. An index past the end
    // throws from at() instead of reading beyond the list.
    const DockItem &shared(std::size_t index) const { return sharedItems().items.at(index); }
};

// Naming the item alone does not count as a change. The tool wording uses parameter names, the
// command-line wording uses flags.
TEST_F(UpdateItem, ACallWithoutChangesIsRefusedInBothWordings) {
    const ControlError tool = refusedUpdate({{"item", "Downloads"}});
    EXPECT_EQ(tool.code, ControlErrorCode::missingArgument);
    EXPECT_EQ(tool.message, "update_item was called without anything to change.");
    // Compares just the beginning, because the text of the example that follows is not fixed by
    // this test.
    EXPECT_TRUE(tool.hint.starts_with("Pass at least one of: style, sort, order, icon, color, "
                                      "size, name, symbol, members, add_members, "
                                      "remove_members. Example arguments: {"))
        << tool.hint;
    EXPECT_EQ(tool.details, (JSONObject{{"allowed", JSONValue::strings(everyChange)}}));

    // Switches the wording for the calls that follow in this test; the same arguments then give
    // the command-line message.
    style = CallStyle::commandLine;
    const ControlError command = refusedUpdate({{"item", "Downloads"}});
    EXPECT_EQ(command.message, "radozov item update was called without anything to change.");
    EXPECT_TRUE(command.hint.starts_with(
        "Give at least one of: --style, --sort, --order, --icon, --color, --size, --name, "
        "--symbol, --members, --add-members, --remove-members. Example: radozov item update "))
        << command.hint;
}

TEST_F(UpdateItem, ArgumentsTheKindDoesNotTakeAreRefused) {
    struct Case {
        JSONObject arguments;
        std::string message;
        std::string hint;
        JSONObject details;
    };
    // One misfit for each kind of item. In the Office case icon is passed before sort, yet sort is
    // named, since it comes earlier in the list of changes. An app takes no changes, so its
    // allowed list is an empty array instead of being left out. The spacer has no name and is
    // called "spacer" in the message.
    const Case cases[] = {
        {{{"item", "Downloads"}, {"size", "large"}},
         "size does not fit Downloads, which is a folder.",
         "For a folder pass: style, sort, order, icon, color.",
         {{"parameter", "size"},
          {"allowed", JSONValue::strings({"style", "sort", "order", "icon", "color"})}}},
        {{{"item", "Finder"}, {"color", "red"}},
         "color does not fit Finder, which is an app.",
         "An app has nothing update_item can change. Folders take style, sort, order, icon, "
         "color; groups take style, name, symbol, color, members; spacers take size.",
         {{"parameter", "color"}, {"allowed", JSONValue::Array{}}}},
        // The first misfit in the order of the change arguments is named.
        {{{"item", "Office"}, {"icon", "stack"}, {"sort", "kind"}},
         "sort does not fit Office, which is a group.",
         "For a group pass: style, name, symbol, color, members, add_members, remove_members.",
         {{"parameter", "sort"},
          {"allowed", JSONValue::strings({"style", "name", "symbol", "color", "members",
                                          "add_members", "remove_members"})}}},
        {{{"item", 5}, {"style", "grid"}},
         "style does not fit spacer, which is a spacer.",
         "For a spacer pass: size.",
         {{"parameter", "style"}, {"allowed", JSONValue::strings({"size"})}}},
    };
    for (const Case &c : cases) {
        const ControlError error = refusedUpdate(c.arguments);
        EXPECT_EQ(error.code, ControlErrorCode::invalidArgument) << c.message;
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.hint, c.hint);
        EXPECT_EQ(error.details, c.details) << c.message;
    }
    // The argument would fit a folder, but the item does not exist, so the error is about the
    // item.
    EXPECT_EQ(refusedUpdate({{"item", "Nope"}, {"style", "grid"}}).code,
              ControlErrorCode::itemNotFound);
    // Here the parameter fits the folder and its value does not. The code is the same as for a
    // misfit parameter.
    EXPECT_EQ(refusedUpdate({{"item", "Downloads"}, {"style", "tiles"}}).code,
              ControlErrorCode::invalidArgument);
}

TEST_F(UpdateItem, AFolderOpensSortsAndIsTintedAsTold) {
    const ControlResult result =
        update({{"item", "Downloads"}, {"style", "list"}, {"sort", "date_added"}});
    EXPECT_TRUE(result.changed);
    // Just style and sort were passed. Sorting by date_added also turned the order to descending,
    // and that side effect is reported as a change of its own.
    EXPECT_EQ(result.summary, "Updated Downloads in the shared list (shown by 1 mirrored dock): "
                              "style grid → list, sort name → date_added, order ascending → "
                              "descending.");
    // The keys are compared as a list, so their order in the payload counts too.
    EXPECT_EQ(result.payload.keys(), (Names{"item", "changes", "list", "tab", "tab_shown_by"}));
    EXPECT_EQ(result.payload["changes"]->serialized(),
              "[\"style grid → list\",\"sort name → date_added\",\"order ascending → "
              "descending\"]");
    // The payload counts from 1: Downloads is item 2 here and shared(1) below.
    EXPECT_EQ((*result.payload["item"])["index"]->serialized(), "2");
    EXPECT_EQ((*result.payload["item"])["style"]->serialized(), "\"list\"");
    // The revision is written as a string. It reads 0 in this payload, while the stored tab stands
    // at 1 once the call has returned.
    EXPECT_EQ((*result.payload["tab"])["content_revision"]->serialized(), "\"0\"");
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(shared(1).stackStyle, StackStyle::list);
    EXPECT_EQ(shared(1).sortKey, StackSortKey::dateAdded);
    // Three values changed, but the revision went up by one: it counts calls that changed
    // something, not fields.
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 1u);

    // A tint that is not there is not removed: nothing moves.
    const ControlResult none = update({{"item", "Downloads"}, {"color", "none"}});
    // A call that changes nothing still succeeds. It reports changed as false with an empty list
    // of changes, and the revision stays at 1.
    EXPECT_FALSE(none.changed);
    EXPECT_EQ(none.summary, "Nothing to change: Downloads in the shared list already has these "
                            "values.");
    EXPECT_EQ(none.payload["changes"]->serialized(), "[]");
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 1u);

    const ControlResult tinted = update(
        {{"item", "Downloads"}, {"color", "blue"}, {"icon", "stack"}, {"order", "ascending"}});
    // The lines follow the fixed order of the changes, not that of the arguments: color was passed
    // first and is reported last.
    EXPECT_EQ(tinted.payload["changes"]->serialized(),
              "[\"order descending → ascending\",\"icon folder → stack\",\"color none → "
              "blue\"]");
    EXPECT_EQ(shared(1).tint, StackTint::blue);
    EXPECT_EQ(update({{"item", "Downloads"}, {"color", "none"}}).payload["changes"]->serialized(),
              "[\"color blue → none\"]");
    // The color "none" empties the optional; it is not stored as a tint of its own.
    EXPECT_FALSE(shared(1).tint.has_value());
}

TEST_F(UpdateItem, ASpacerChangesItsSize) {
    // The spacer is found by position, and its unset size counts as small in the summary.
    const ControlResult flexible = update({{"item", 5}, {"size", "flexible"}});
    EXPECT_EQ(flexible.summary, "Updated spacer in the shared list (shown by 1 mirrored dock): "
                                "size small → flexible.");
    // The warning belongs to the change to flexible. Repeating the same size below changes nothing
    // and gives no warning.
    EXPECT_EQ(flexible.warnings,
              (Names{"A flexible spacer makes the bar as long as its screen edge and pushes what "
                     "follows it to the far end; the alignment of the dock then has no effect."}));
    EXPECT_EQ(shared(4).spacerSize, SpacerSize::flexible);

    const ControlResult again = update({{"item", 5}, {"size", "flexible"}});
    EXPECT_FALSE(again.changed);
    EXPECT_TRUE(again.warnings.empty());
    // The old value is the flexible size stored by the first call, so this line depends on the
    // calls above.
    EXPECT_EQ(update({{"item", 5}, {"size", "large"}}).payload["changes"]->serialized(),
              "[\"size flexible → large\"]");
}

TEST_F(UpdateItem, AGroupIsRenamedAndGetsASymbol) {
    // Blanks are trimmed at both ends, including the no-break space U+00A0. What remains differs
    // from the old name just in its case, and a group does not clash with itself.
    const ControlResult renamed = update({{"item", "Office"}, {"name", "  office\u00a0"}});
    EXPECT_EQ(renamed.payload["changes"]->serialized(), "[\"name Office → office\"]");
    // The summary calls the item by its old name, the one the caller used.
    EXPECT_EQ(renamed.summary, "Updated Office in the shared list (shown by 1 mirrored dock): "
                               "name Office → office.");

    // The stored name is "office" by now. " OFFICE " clashes with it after trimming and without
    // regard to case, and the message quotes the trimmed name in the caller's own case.
    const ControlError clash = refusedUpdate({{"item", "Tools"}, {"name", " OFFICE "}});
    EXPECT_EQ(clash.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(clash.message, "Another group in the shared list is already called \"OFFICE\".");
    EXPECT_EQ(clash.hint, "Choose another name. Nothing was changed.");
    EXPECT_EQ(clash.details, (JSONObject{{"parameter", "name"}}));

    // Spaces and a tab are trimmed away, which leaves an empty name.
    const ControlError empty = refusedUpdate({{"item", "Tools"}, {"name", " \t "}});
    EXPECT_EQ(empty.message, "The name of a group cannot be empty.");
    EXPECT_EQ(empty.hint, "Pass a name such as \"Office\". Nothing was changed.");

    // Symbols are trimmed like names. Tools had none, and an unset symbol is reported as
    // "default".
    const ControlResult symbol = update({{"item", "Tools"}, {"symbol", " square.grid.2x2 "}});
    EXPECT_EQ(symbol.payload["changes"]->serialized(), "[\"symbol default → square.grid.2x2\"]");
    EXPECT_EQ(shared(3).symbol, "square.grid.2x2");
    // Capitals are refused in a symbol name, not lowered.
    const ControlError upper = refusedUpdate({{"item", "Tools"}, {"symbol", "Briefcase"}});
    EXPECT_EQ(upper.message, "\"Briefcase\" is not the name of an SF Symbol: lower-case letters, "
                             "digits and dots, at most 64 characters.");
    EXPECT_EQ(upper.details, (JSONObject{{"parameter", "symbol"}}));
    // "Default" is accepted despite its capital, so the word is recognised apart from the rule for
    // symbol names. It clears the stored symbol.
    EXPECT_EQ(update({{"item", "Tools"}, {"symbol", "Default"}}).payload["changes"]->serialized(),
              "[\"symbol square.grid.2x2 → default\"]");
    EXPECT_FALSE(shared(3).symbol.has_value());
}

TEST_F(UpdateItem, GroupMembersAreReplacedRemovedAndAdded) {
    // Copied before any change, so the identities of Pages, Numbers and Keynote can be compared
    // after the list has been altered.
    const std::vector<DockItem> office = shared(2).groupMembers();
    // Mail and Safari are not at fault here; the combination of the two arguments is. The details
    // name members as the parameter.
    const ControlError mixed = refusedUpdate({{"item", "Office"},
                                              {"members", JSONValue::strings({"Mail"})},
                                              {"add_members", JSONValue::strings({"Safari"})}});
    EXPECT_EQ(mixed.message, "members replaces the whole list of members; it cannot be combined "
                             "with add_members or remove_members.");
    EXPECT_EQ(mixed.details, (JSONObject{{"parameter", "members"}}));

    // Each entry is found among the members the earlier ones left.
    const ControlResult removed =
        update({{"item", "Office"}, {"remove_members", JSONValue::strings({"1", "1"})}});
    // The first "1" removes Pages, which makes Numbers the first member, so the second "1" removes
    // Numbers. Keynote is left.
    EXPECT_EQ(removed.payload["changes"]->serialized(), "[\"members 3 → 1 (Keynote)\"]");
    // Stops the test if the count is wrong, since the next line reads the first member.
    ASSERT_EQ(shared(2).groupMembers().size(), 1u);
    EXPECT_EQ(shared(2).groupMembers()[0].id, office[2].id);

    // A member already there stays where it is; a new one outside the application folders is
    // named with its path.
    const ControlResult added =
        update({{"item", "Office"},
                {"add_members", JSONValue::strings({"keynote", "Mail", "~/Downloads/Tool.app"})}});
    // Three entries are passed but one member becomes three: "keynote" matches Keynote without
    // regard to case and is not added again.
    EXPECT_EQ(added.payload["changes"]->serialized(), "[\"members 1 → 3 (Keynote, Mail, Tool)\"]");
    // The warning shows the path with ~ expanded. If there were no warning, at(0) would throw and
    // fail the test.
    EXPECT_EQ(added.warnings.at(0),
              "Tool is an app outside the usual application folders: "
              "/home/tester/Downloads/Tool.app. A click on the item starts whatever lies at that "
              "path. Tell the user this path before they use it.");
    // Keynote keeps its first place and its identity, so naming it in add_members did not replace
    // it with a fresh item.
    EXPECT_EQ(shared(2).groupMembers()[0].id, office[2].id);

    // members keeps the identity of those that stay; the Tool was warned about already.
    const ControlResult replaced =
        update({{"item", "Office"}, {"members", JSONValue::strings({"Tool", "Keynote", "Pages"})}});
    // The count stays at 3, but Mail gave way to Pages and the order is now that of the argument.
    EXPECT_EQ(replaced.payload["changes"]->serialized(),
              "[\"members 3 → 3 (Tool, Keynote, Pages)\"]");
    EXPECT_TRUE(replaced.warnings.empty());
    // Keynote moved to the second place and still has the id it had in the original group.
    EXPECT_EQ(shared(2).groupMembers()[1].id, office[2].id);
    // Names and positions can be mixed. "tool" leaves Keynote and Pages, "2" then removes Pages
    // and "1" removes Keynote. An emptied group is written as 0, without brackets.
    EXPECT_EQ(
        update({{"item", "Office"}, {"remove_members", JSONValue::strings({"tool", "2", "1"})}})
            .payload["changes"]
            ->serialized(),
        "[\"members 3 → 0\"]");

    // Office is empty at this point. Removing a member that is not there is refused, not ignored.
    const ControlError missing =
        refusedUpdate({{"item", "Office"}, {"remove_members", JSONValue::strings({"Mail"})}});
    EXPECT_EQ(missing.code, ControlErrorCode::itemNotFound);
}

TEST_F(UpdateItem, MemberLimitsHoldForTheGroupAndTheList) {
    // One more than the 64 members a group may have.
    const std::vector<std::string> names = installApps(65);
    const ControlError group =
        refusedUpdate({{"item", "Tools"}, {"members", JSONValue::strings(names)}});
    EXPECT_EQ(group.code, ControlErrorCode::limitReached);
    EXPECT_EQ(group.message,
              "The group Tools would have 65 members; the app allows at most 64 in one group.");

    // Ten groups of 60 fill the list; one more member anywhere is too many.
    std::vector<DockItem> groups;
    // 10 × 60 = 600 members is exactly the limit of the list, while each group stays below 64.
    // That way the next call can run into the list's limit alone.
    for (int g = 0; g < 10; ++g) {
        std::vector<DockItem> members;
        for (int i = 0; i < 60; ++i) {
            members.push_back(SettingsFixture::app("App " + std::to_string(i)));
        }
        groups.push_back(DockItem::group("G" + std::to_string(g), members));
    }
    // Replaces the earlier shared list: from here on the items are G0 to G9, and Finder, Office
    // and the others are gone.
    fixture.shared(groups);
    build();
    // G3 would grow to 61, which a group may hold, but the list would reach 601. App 60 is a new
    // member, as the loop stopped at App 59.
    const ControlError list =
        refusedUpdate({{"item", "G3"}, {"add_members", JSONValue::strings({"App 60"})}});
    EXPECT_EQ(list.code, ControlErrorCode::limitReached);
    EXPECT_EQ(list.message, "The groups of this list would have 601 members together; the app "
                            "allows at most 600 in one list.");
    // Swapping one member for another keeps the count.
    EXPECT_TRUE(update({{"item", "G3"},
                        {"remove_members", JSONValue::strings({"App 0"})},
                        {"add_members", JSONValue::strings({"App 60"})}})
                    .changed);
}

TEST_F(UpdateItem, ATabOfADocksOwnList) {
    // A second dock with tabs of its own, next to the studio dock from the constructor. The two
    // tabs show that a change stays in the one addressed.
    fixture.dock(side, DockEdge::bottom,
                 {tab("Home", {SettingsFixture::app("Mail")}),
                  tab("Work", {DockItem::group("Desk", {SettingsFixture::app("Pages")})})});
    build();
    // Calls ok instead of update, which would overwrite the dock with "shared". The tab "Work" is
    // found by "work".
    const ControlResult result =
        ok("update_item",
           {{"dock", "side/bottom"}, {"tab", "work"}, {"item", "Desk"}, {"color", "green"}});
    EXPECT_EQ(result.summary,
              "Updated Desk in the tab \"Work\" of the list of dock side/bottom: color none → "
              "green.");
    EXPECT_EQ(ownSet(1)->tabs[1].layout.items[0].tint, StackTint::green);
    // The revision is kept for each tab: Work moves to 1 and Home stays at 0.
    EXPECT_EQ(ownSet(1)->tabs[1].contentRevision, 1u);
    EXPECT_EQ(ownSet(1)->tabs[0].contentRevision, 0u);
}

// Compares two items in memory, so the expected lines depend on nothing but the fields set here.
TEST(ItemChangesTests, LinesInTheirOrder) {
    DockItem before = DockItem::group("Office", {SettingsFixture::app("Mail")});
    DockItem after = before;
    after.name = "Desk";
    after.stackStyle = StackStyle::fan;
    after.symbol = "briefcase";
    after.tint = StackTint::red;
    // An engaged but empty list of members, which gives "members 1 → 0".
    after.members = std::vector<DockItem>{};
    EXPECT_EQ(ItemOperations::itemChanges(before, after),
              (Names{"name Office → Desk", "style automatic → fan", "symbol default → briefcase",
                     "color none → red", "members 1 → 0"}));
    EXPECT_TRUE(ItemOperations::itemChanges(before, before).empty());
    // An unset value equals its default.
    DockItem folder = SettingsFixture::folder("/home/tester/Downloads");
    // Fields never set and fields set to their defaults must give no lines; otherwise writing out
    // a default would pass for a change.
    DockItem explicitDefaults = folder;
    explicitDefaults.stackStyle = StackStyle::automatic;
    explicitDefaults.sortKey = StackSortKey::name;
    explicitDefaults.tileIcon = StackTileIcon::standard;
    EXPECT_TRUE(ItemOperations::itemChanges(folder, explicitDefaults).empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
