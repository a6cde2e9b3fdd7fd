/*
 * Drives the set_items and copy_items operations and compares their summaries, warnings, payloads
 * and refusals word for word with what the settings hold afterwards. The two fixtures describe
 * docks and lists in their constructors and end with build(); a test that changes the fixture
 * calls build() again before its next operation. Calls expected to succeed go through ok(), which
 * the helpers set() and copy() wrap, and calls expected to fail go through refused(), which hands
 * back the error. The results are then read from the settings through sharedItems(), sharedSet()
 * and ownSet(index), where the index follows the order in which the docks were added.
 */
#include "control/engine/ItemOperations.h"

#include "tests/control/engine/ItemCalls.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using testing::tab;

using Names = std::vector<std::string>;

// Reads the top level only: a group counts as one name and its members are left out. The result
// keeps the order of the list, so comparing it with expected names checks the order as well.
Names namesOf(const DockLayout &layout) {
    Names list;
    for (const DockItem &item : layout.items) {
        list.push_back(ReferenceResolver::name(item));
    }
    return list;
}

// Every ID of the items and their members.
std::set<Uuid> idsOf(const DockLayout &layout) {
    // Includes group members, so a copied group that kept the IDs of its members would be noticed
    // even if the group itself got a new one.
    std::set<Uuid> ids;
    for (const DockItem &item : layout.items) {
        ids.insert(item.id);
        for (const DockItem &member : item.groupMembers()) {
            ids.insert(member.id);
        }
    }
    return ids;
}

// Expected both when an app is added by its path and when it is copied in from the macOS Dock, so
// the two operations have to word it alike. The path appears in full: the test that adds the app
// passes "~/Downloads/Tool.app", and the text shows /home/tester in place of the tilde.
const std::string toolWarning =
    "Tool is an app outside the usual application folders: /home/tester/Downloads/Tool.app. A "
    "click on the item starts whatever lies at that path. Tell the user this path before they use "
    "it.";

// ---- set_items ----

struct SetItems : ItemCalls {
    // Dock 0, studio/bottom, is given no tabs and so shows the shared list of three items. Dock 1,
    // side/bottom, has its own tab "General", which is why the tests reach it with ownSet(1).
    SetItems() {
        fixture
            .shared(
                {SettingsFixture::app("Finder"), SettingsFixture::app("Mail"), DockItem::trash()})
            .dock(studio, DockEdge::bottom)
            .dock(side, DockEdge::bottom,
                  {tab("General", {SettingsFixture::app("Safari"), SettingsFixture::app("Mail")})});
        build();
    }
    // Goes through ok(), so it fits calls that are expected to succeed, with or without a change.
    // Refusals are tested with refused() directly.
    ControlResult set(std::string_view dock, const Names &items) {
        return ok("set_items", {{"dock", dock}, {"items", JSONValue::strings(items)}});
    }
};

// The three entries use three kinds of reference: a name in lower case, a path, and the German
// word for the Trash. They resolve to the items already there in the same order, so the call
// counts as no change and the revision stays at 0.
TEST_F(SetItems, TheSameEntriesChangeNothing) {
    const ControlResult result = set("shared", {"finder", "/Applications/Mail.app", "Papierkorb"});
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.summary, "Nothing to change: the shared list already holds exactly these 3 "
                              "items.");
    EXPECT_TRUE(result.warnings.empty());
    // The payload has its full set of keys even when nothing changed, so a caller can read it the
    // same way in both cases.
    EXPECT_EQ(result.payload.keys(),
              (Names{"list", "items", "previous_items", "tab", "tab_shown_by"}));
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 0u);
}

TEST_F(SetItems, ItemsThatStayKeepTheirIdentity) {
    // A copy, not a reference: the call below rewrites this very tab, and the old IDs are needed
    // for the comparison afterwards.
    const DockLayout before = ownSet(1)->tabs[0].layout;
    const ControlResult result = set("side/bottom", {"Safari", "Mail", "Pages", "Keynote"});
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.summary, "The list of dock side/bottom now holds 4 items: Safari, Mail, "
                              "Pages, Keynote (before: 2 items).");
    const DockLayout &after = ownSet(1)->tabs[0].layout;
    EXPECT_EQ(namesOf(after), (Names{"Safari", "Mail", "Pages", "Keynote"}));
    EXPECT_EQ(after.items[0].id, before.items[0].id);
    EXPECT_EQ(after.items[1].id, before.items[1].id);
    // Pages was not in the list before, so it must get an ID that neither an old item nor an old
    // group member had.
    EXPECT_FALSE(idsOf(before).contains(after.items[2].id));
    // Adding two items in one call counts as one change, so the revision goes from 0 to 1.
    EXPECT_EQ(ownSet(1)->tabs[0].contentRevision, 1u);
    EXPECT_EQ(testing::names(result.payload), (Names{"Safari", "Mail", "Pages", "Keynote"}));
    EXPECT_EQ((*result.payload["previous_items"]).arrayValue()->size(), 2u);
    // The payload carries the revision from before the call, and as a string: it says "0" while
    // the tab itself already stands at 1.
    EXPECT_EQ((*result.payload["tab"])["content_revision"]->serialized(), "\"0\"");

    // An empty array is a valid list and clears the target. The one mirrored dock in the summary
    // is studio/bottom, since side/bottom has its own list.
    const ControlResult emptied = set("shared", {});
    EXPECT_EQ(emptied.summary, "The shared list is now empty (before: 3 items) (shown by 1 "
                               "mirrored dock).");
    EXPECT_TRUE(sharedItems().items.empty());
}

// An entry can be matched with an item already in the list, so it does not depend on the app being
// found on the machine. "gone" matches the item Gone in spite of the case.
TEST_F(SetItems, AnAppNoLongerInstalledCanStillBeNamed) {
    fixture.shared({SettingsFixture::app("Gone"), SettingsFixture::app("Mail")});
    build();
    // Taken before the call, because the new order moves the item from index 0 to index 1. The
    // same ID there shows that it was moved and not created again.
    const Uuid gone = sharedItems().items[0].id;
    const ControlResult result = set("shared", {"Mail", "gone"});
    EXPECT_EQ(namesOf(sharedItems()), (Names{"Mail", "Gone"}));
    EXPECT_EQ(sharedItems().items[1].id, gone);
    EXPECT_TRUE(result.warnings.empty());
}

TEST_F(SetItems, NewAppsOutsideTheApplicationFoldersAreNamedOnce) {
    const ControlResult added = set("shared", {"Finder", "~/Downloads/Tool.app", "Mail"});
    EXPECT_EQ(added.warnings, (Names{toolWarning}));
    // Tool is in the list by now and can be given by name. The warning belongs to the moment an
    // app comes in, so keeping it gives none, although the call does change the list: Mail goes
    // and the order is new.
    const ControlResult again = set("shared", {"Tool", "Finder"});
    EXPECT_TRUE(again.changed);
    EXPECT_TRUE(again.warnings.empty());
}

TEST_F(SetItems, RefusalsLeaveTheDocumentAsItWas) {
    // Both spellings mean the same app, so the second one is the duplicate. The message counts
    // entries from 1 and quotes the entry as it was passed.
    const ControlError twice =
        refused("set_items", {{"dock", "shared"}, {"items", JSONValue::strings({"Mail", "mail"})}});
    EXPECT_EQ(twice.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(twice.message, "Mail appears twice in items (entry 2: \"mail\").");

    // One more than the limit of 300. Separators may repeat, so the duplicate check does not step
    // in and the limit is what refuses the call.
    Names many(301, "separator");
    const ControlError tooMany =
        refused("set_items", {{"dock", "shared"}, {"items", JSONValue::strings(many)}});
    EXPECT_EQ(tooMany.code, ControlErrorCode::limitReached);
    EXPECT_EQ(tooMany.message,
              "The shared list would have 301 items; the app allows at most 300 in one list.");

    EXPECT_EQ(
        refused("set_items", {{"dock", "shared"}, {"items", JSONValue::strings({"Nope"})}}).code,
        ControlErrorCode::appNotFound);
    // A "group:" reference looks for a group that exists, and the shared list has none called
    // Office. That is why the code is itemNotFound, where the plain name above gives appNotFound.
    EXPECT_EQ(
        refused("set_items", {{"dock", "shared"}, {"items", JSONValue::strings({"group:Office"})}})
            .code,
        ControlErrorCode::itemNotFound);

    // The shared list named through one of two docks that show it.
    fixture.dock(side, DockEdge::top);
    // From here on studio/bottom and side/top both show the shared list. Replacing it through one
    // of them would change the other too, so the call has to name "shared" to go ahead.
    build();
    EXPECT_EQ(
        refused("set_items", {{"dock", "studio/bottom"}, {"items", JSONValue::strings({"Mail"})}})
            .code,
        ControlErrorCode::sharedListAffected);

    fixture.systemDockMirror(side, DockEdge::left);
    build();
    // side/left shows the macOS Dock, which is never written from here, so the refusal does not
    // depend on the entries.
    EXPECT_EQ(
        refused("set_items", {{"dock", "side/left"}, {"items", JSONValue::strings({"Mail"})}}).code,
        ControlErrorCode::macOSDockReadOnly);
}

// ---- copy_items ----

struct CopyItems : ItemCalls {
    // The shared list has five items and studio/bottom shows it without a list of its own.
    // side/bottom has two tabs: Home with three items, where the group Office counts as one, and
    // Work with a single item. These counts return in the summaries below.
    CopyItems() {
        fixture
            .shared({SettingsFixture::app("Finder"), SettingsFixture::app("Mail"),
                     SettingsFixture::app("Safari"), SettingsFixture::app("Pages"),
                     DockItem::trash()})
            .dock(studio, DockEdge::bottom)
            .dock(side, DockEdge::bottom,
                  {tab("Home", {SettingsFixture::app("Keynote"),
                                DockItem::group("Office", {SettingsFixture::app("Pages"),
                                                           SettingsFixture::app("Numbers")}),
                                DockItem::separator()}),
                   tab("Work", {SettingsFixture::app("Mail")})});
        build();
    }
    ControlResult copy(JSONObject arguments) { return ok("copy_items", arguments); }
};

TEST_F(CopyItems, ADocksListOverTheSharedListGetsFreshIDs) {
    // Copied before the call, so that the IDs of the source can be compared with those of the
    // target afterwards.
    const DockLayout source = ownSet(1)->tabs[0].layout;
    const ControlResult result = copy({{"from", "side/bottom"}, {"to", "shared"}});
    EXPECT_TRUE(result.changed);
    // No tab is named, so the first tab of the source is taken. The summary still says which one
    // that was, since the source has two.
    EXPECT_EQ(result.summary, "Copied the tab \"Home\" of the list of dock side/bottom (3 items) "
                              "over the shared list, which had 5 items.");
    EXPECT_EQ(result.payload.keys(),
              (Names{"list", "items", "previous_items", "from_tab", "to_tab"}));
    EXPECT_EQ(result.payload["items"]->serialized(), "[\"Keynote\",\"Office\",\"separator\"]");
    EXPECT_EQ((*result.payload["from_tab"])["name"]->serialized(), "\"Home\"");
    EXPECT_EQ((*result.payload["to_tab"])["content_revision"]->serialized(), "\"0\"");
    // sameContent() holds although the loop below finds no ID in common, so it compares items
    // without their identity. The IDs in the loop include those of Pages and Numbers inside the
    // group Office.
    EXPECT_TRUE(sharedItems().sameContent(source));
    for (const Uuid &id : idsOf(sharedItems())) {
        EXPECT_FALSE(idsOf(source).contains(id));
    }
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 1u);

    // Another tab by name, and the Work tab over the own list's first tab.
    const ControlResult work = copy(
        {{"from", "side/bottom"}, {"from_tab", "work"}, {"to", "side/bottom"}, {"to_tab", "Home"}});
    // The tab name is matched in any case, "work" for Work. Source and target are the same dock,
    // which is allowed because the tabs differ. Home still counts 3 items, since the first copy
    // only read it.
    EXPECT_EQ(work.summary, "Copied the tab \"Work\" of the list of dock side/bottom (1 item) over "
                            "the tab \"Home\" of the own list of dock side/bottom, which had 3 "
                            "items.");
    EXPECT_EQ(namesOf(ownSet(1)->tabs[0].layout), (Names{"Mail"}));
}

// The same reference means two different lists here: as source a mirrored dock stands for the
// shared list it shows, as target for its own list. That is why from and to may be equal for such
// a dock.
TEST_F(CopyItems, ADockShowingTheSharedListGetsItsOwnCopy) {
    // "Reset this dock": the dock keeps showing the shared list until it is switched.
    const ControlResult reset = copy({{"from", "studio/bottom"}, {"to", "studio/bottom"}});
    EXPECT_EQ(reset.summary, "Copied the shared list (5 items) over the own list of dock "
                             "studio/bottom, which had 0 items.");
    // The copy goes into a list the dock does not show, so without this warning the caller would
    // expect to see a change on the screen.
    EXPECT_EQ(reset.warnings,
              (Names{"Dock studio/bottom is mirrored and keeps showing the shared list. Switch it "
                     "with update_dock (dock \"studio/bottom\", mode \"individual\") to see the "
                     "copied list."}));
    // shown_by is empty because the only dock that could show this list still shows the shared
    // one.
    EXPECT_EQ((*reset.payload["list"]).serialized(),
              R"({"kind":"own","dock":"studio/bottom","shown_by":[]})");
    // ASSERT and not EXPECT: the next lines dereference the pointer, so the test has to stop here
    // if no own list was created.
    ASSERT_NE(ownSet(0), nullptr);
    EXPECT_TRUE(ownSet(0)->tabs[0].layout.sameContent(sharedItems()));
    EXPECT_EQ(ownSet(0)->tabs[0].contentRevision, 1u);
    // Copying fills the own list but leaves the mode of the dock alone; switching is a separate
    // call to update_dock.
    EXPECT_FALSE(settings.docks[0].usesOwnItems);

    // The same copy again ends where it began and takes itself back whole.
    const Bytes before = SettingsStore::encode(settings);
    const ControlResult again = copy({{"from", "shared"}, {"to", "studio/bottom"}});
    // The content already matches, so the copy is dropped, including the fresh IDs it would have
    // brought. The comparison of the encoded bytes below would show a new ID or a raised revision.
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.summary, "Nothing to change: the own list of dock studio/bottom already "
                             "matches the shared list.");
    EXPECT_TRUE(again.warnings.empty());
    EXPECT_EQ(SettingsStore::encode(settings), before);

    style = CallStyle::commandLine;
    fixture.dock(side, DockEdge::top);
    build();
    // at(0) throws if there is no warning, which ends the test as a failure instead of reading
    // past the end. The same advice is given here as a command, because the style was switched
    // above.
    EXPECT_EQ(copy({{"from", "shared"}, {"to", "side/top"}}).warnings.at(0),
              "Dock side/top is mirrored and keeps showing the shared list. Switch it with "
              "radozov dock update side/top --mode individual to see the copied list.");
}

// Studio/bottom has no own list and the source is empty, so 0 items meet 0 items and count as
// equal.
TEST_F(CopyItems, AnEmptyCopyOntoADockWithoutOwnListChangesNothing) {
    fixture.shared({});
    build();
    const Bytes before = SettingsStore::encode(settings);
    const ControlResult result = copy({{"from", "shared"}, {"to", "studio/bottom"}});
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.summary, "Nothing to change: the own list of dock studio/bottom already "
                              "matches the shared list.");
    // No own list may be left behind just to hold nothing, so the pointer stays null and the
    // encoded settings are the same byte for byte.
    EXPECT_EQ(ownSet(0), nullptr);
    EXPECT_EQ(SettingsStore::encode(settings), before);
}

TEST_F(CopyItems, SourceAndTargetMustDiffer) {
    // parameter is the argument the error points to: "from" where both sides are the shared list,
    // "to" where both are the same tab of an own list.
    struct Case {
        JSONObject arguments;
        std::string message;
        std::string parameter;
    };
    // The second row names a mirrored dock as source, which is the shared list again. The third
    // leaves both tabs out, so both sides fall to Home. The fourth shows that tab names which
    // differ only in case are the same tab.
    const Case cases[] = {
        {{{"from", "shared"}, {"to", "shared"}},
         "Source and target are both the shared list.",
         "from"},
        {{{"from", "studio/bottom"}, {"to", "shared"}},
         "Source and target are both the shared list.",
         "from"},
        {{{"from", "side/bottom"}, {"to", "side/bottom"}},
         "Source and target are the same list (tab \"Home\" of the own list of dock "
         "side/bottom).",
         "to"},
        {{{"from", "side/bottom"}, {"from_tab", "Work"}, {"to", "side/bottom"}, {"to_tab", "work"}},
         "Source and target are the same list (tab \"Work\" of the own list of dock "
         "side/bottom).",
         "to"},
    };
    for (const Case &c : cases) {
        const ControlError error = refused("copy_items", c.arguments);
        EXPECT_EQ(error.code, ControlErrorCode::invalidArgument) << c.message;
        EXPECT_EQ(error.message, c.message);
        // Compares the details as a whole, so a further key beside parameter would fail too.
        EXPECT_EQ(error.details, (JSONObject{{"parameter", c.parameter}})) << c.message;
    }

    // Two tabs of the shared list: the same tab is refused, two different ones are copied.
    fixture.sharedTabs(
        {tab("One", {SettingsFixture::app("Mail")}), tab("Two", {SettingsFixture::app("Safari")})});
    build();
    // With several tabs the two sides can differ inside the shared list, so the text now speaks of
    // the same tab and the hint offers from_tab and to_tab. Neither is passed here, so both sides
    // fall to the first tab.
    const ControlError same = refused("copy_items", {{"from", "shared"}, {"to", "shared"}});
    EXPECT_EQ(same.message, "Source and target are both the same tab of the shared list.");
    EXPECT_EQ(same.hint, "Copy from an individual dock to \"shared\", from \"shared\" to a dock, "
                         "or between two tabs with from_tab and to_tab.");
    const ControlResult tabs =
        copy({{"from", "shared"}, {"from_tab", "Two"}, {"to", "shared"}, {"to_tab", "One"}});
    EXPECT_EQ(tabs.summary, "Copied the tab \"Two\" of the shared list (1 item) over the tab "
                            "\"One\" of the shared list, which had 1 item.");
    EXPECT_EQ(namesOf(sharedSet().tabs[0].layout), (Names{"Safari"}));
}

TEST_F(CopyItems, FromTheMacOSDock) {
    fixture.systemDockMirror(side, DockEdge::left);
    build();
    // dockItems is what the fake machine lets the process read of the macOS Dock. Tool lies
    // outside the application folders and is the one item here that should cause a warning.
    machine->dockItems = DockLayout(
        {SettingsFixture::app("Safari"),
         DockItem::app("/home/tester/Downloads/Tool.app", std::string("org.example.tool"), "Tool"),
         DockItem::trash()});
    const ControlResult result = copy({{"from", "side/left"}, {"to", "side/bottom"}});
    EXPECT_EQ(result.summary, "Copied the macOS Dock shown by dock side/left (3 items) over the "
                              "tab \"Home\" of the own list of dock side/bottom, which had 3 "
                              "items.");
    // The macOS Dock has no tabs here, so from_tab is null instead of a tab object; the key itself
    // is kept.
    EXPECT_EQ(result.payload["from_tab"]->serialized(), "null");
    // The copied app outside the application folders is named as an added one is.
    EXPECT_EQ(result.warnings, (Names{toolWarning}));
    EXPECT_EQ(namesOf(ownSet(1)->tabs[0].layout), (Names{"Safari", "Tool", "Trash"}));

    // A tab named for the macOS Dock is refused, not ignored, and candidates is an empty array
    // because there is no tab to suggest.
    const ControlError tabbed =
        refused("copy_items", {{"from", "side/left"}, {"from_tab", "Home"}, {"to", "shared"}});
    EXPECT_EQ(tabbed.code, ControlErrorCode::tabNotFound);
    EXPECT_EQ(tabbed.message,
              "Dock side/left shows the macOS Dock, which has no tab \"Home\" here.");
    EXPECT_EQ(tabbed.hint, "Leave from_tab out to copy the items of the macOS Dock. Nothing was "
                           "changed.");
    EXPECT_EQ(tabbed.details,
              (JSONObject{{"parameter", "from_tab"}, {"candidates", JSONValue::Array{}}}));

    // An empty dockItems means that the macOS Dock cannot be read, which is not the same as a Dock
    // without items. The copy is refused, so the target is not emptied by mistake.
    machine->dockItems.reset();
    const ControlError unreadable =
        refused("copy_items", {{"from", "side/left"}, {"to", "shared"}});
    EXPECT_EQ(unreadable.code, ControlErrorCode::unavailable);
    EXPECT_EQ(unreadable.message, "side/left shows the macOS Dock, which this process cannot "
                                  "read, so there is nothing to copy. Nothing was changed.");
    EXPECT_EQ(unreadable.hint,
              "In the settings window of Moorlane the shared list has the button \"Copy from the "
              "macOS Dock\"; tell the user. Nothing else can do it from here.");
    EXPECT_EQ(unreadable.details, (JSONObject{{"parameter", "from"}}));

    // Still refused as read-only while the macOS Dock cannot be read, so the check of the target
    // does not rely on its items. The parameter is "to", the name this operation uses for its
    // target.
    const ControlError readOnly = refused("copy_items", {{"from", "shared"}, {"to", "side/left"}});
    EXPECT_EQ(readOnly.code, ControlErrorCode::macOSDockReadOnly);
    EXPECT_EQ(readOnly.details["parameter"]->serialized(), "\"to\"");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
