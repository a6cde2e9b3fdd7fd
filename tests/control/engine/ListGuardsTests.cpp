/*
 * Checks what happens when a list operation reaches a list through a dock: refused for the macOS
 * Dock, refused or warned about when several docks share the list, and explained when no dock or
 * another tab shows the result. Most tests run whole operations such as add_item, remove_item and
 * list_items and compare the texts in the tool style and, for several of them, in the command-line
 * style. The rest call ListGuards directly, for the note on mirrored docks, the JSON of the tabs
 * and the switch of docks to their own lists. Each test describes its docks in the fixture and
 * calls build() before it uses settings.
 */
#include "control/engine/ListGuards.h"

#include "tests/control/engine/ItemCalls.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using testing::tab;

// The base class is constructed before these members, so *machine exists by the time they take it.
// Both are fixed to the tool style; setting style in a test affects the calls through ok() and
// refused(), not these two objects.
struct ListGuardsTest : ItemCalls {
    ListGuards guards{*machine, CallStyle::tool};
    ListBinding binding{*machine, CallStyle::tool};

    // Builds a handle in the same steps for either kind of target: resolver, base of the list,
    // binding. The resolver is made from the current settings on each call, so build() has to come
    // first.
    ListHandle bound(const ListTarget &target) {
        const ReferenceResolver resolver = binding.resolver(settings);
        return binding.bind(binding.listBase(target, resolver), settings, {}, "tab", context);
    }
};

TEST_F(ListGuardsTest, AListOfTheMacOSDockIsReadOnly) {
    // Mail is in the shared list, so the refusals below come from what the dock shows and not from
    // an item that cannot be found.
    fixture.shared({SettingsFixture::app("Mail")}).systemDockMirror(studio, DockEdge::bottom);
    build();
    for (const CallStyle callStyle : {CallStyle::tool, CallStyle::commandLine}) {
        style = callStyle;
        // Adding, removing and moving are covered in both styles: six calls with the same code and
        // the same details. Only the texts depend on the style.
        const std::pair<const char *, JSONObject> calls[] = {
            {"add_item", {{"dock", "studio/bottom"}, {"target", "Mail"}}},
            {"remove_item", {{"dock", "studio/bottom"}, {"item", "Mail"}}},
            {"move_item", {{"dock", "studio/bottom"}, {"item", "Mail"}, {"position", "start"}}}};
        for (const auto &[operation, arguments] : calls) {
            const ControlError error = refused(operation, arguments);
            EXPECT_EQ(error.code, ControlErrorCode::macOSDockReadOnly) << operation;
            // The details do not name the operation, so a program can react to "content" without
            // reading the message.
            EXPECT_EQ(error.details, (JSONObject{{"parameter", "dock"},
                                                 {"dock", "studio/bottom"},
                                                 {"content", "macos_dock"}}));
        }
    }
    style = CallStyle::tool;
    // The operation is named in the words of the caller: add_item here, "radozov item add" for the
    // command line below. The way out follows the same rule, a tool call in one case and a command
    // in the other.
    const ControlError tool = refused("add_item", {{"dock", "studio/bottom"}, {"target", "Mail"}});
    EXPECT_EQ(tool.message, "studio/bottom shows the macOS Dock, which Moorlane only reads, so "
                            "add_item cannot change it. Nothing was changed.");
    EXPECT_EQ(tool.hint, "Change the macOS Dock itself, or first call update_dock (dock "
                         "\"studio/bottom\", content \"own\"): the dock then gets its own list, "
                         "starting as a copy of the macOS Dock where this process can read it. "
                         "Then repeat this call.");
    style = CallStyle::commandLine;
    const ControlError line = refused("add_item", {{"dock", "studio/bottom"}, {"target", "Mail"}});
    EXPECT_EQ(line.message, "studio/bottom shows the macOS Dock, which Moorlane only reads, so "
                            "radozov item add cannot change it. Nothing was changed.");
    EXPECT_EQ(line.hint, "Change the macOS Dock itself, or first run: radozov dock update "
                         "studio/bottom --content own (the dock then gets its own list, starting "
                         "as a copy of the macOS Dock where this process can read it), then repeat "
                         "this command.");
}

TEST_F(ListGuardsTest, RemovingThroughOneOfSeveralMirroredDocksIsRefused) {
    fixture.shared({SettingsFixture::app("Mail"), SettingsFixture::app("Safari")})
        .dock(studio, DockEdge::bottom)
        .dock(side, DockEdge::left);
    build();
    // Two docks show the list, so removing through one of them is refused and nothing is lost for
    // the other. The docks are named in the order in which the settings hold them.
    const ControlError tool = refused("remove_item", {{"dock", "studio/bottom"}, {"item", "Mail"}});
    EXPECT_EQ(tool.code, ControlErrorCode::sharedListAffected);
    EXPECT_EQ(tool.message, "studio/bottom is mirrored: it shows the shared list, which 2 docks "
                            "show (studio/bottom, side/left). remove_item through it would change "
                            "all of them. Nothing was changed.");
    EXPECT_EQ(tool.hint, "If all mirrored docks are meant, name the list \"shared\". If only this "
                         "dock is meant, first call update_dock (dock \"studio/bottom\", mode "
                         "\"individual\"), then repeat this call.");
    EXPECT_EQ(tool.details,
              (JSONObject{{"parameter", "dock"},
                          {"dock", "studio/bottom"},
                          {"shown_by", JSONValue::strings({"studio/bottom", "side/left"})}}));
    style = CallStyle::commandLine;
    // The command line names the shared list with an option, --dock shared, so the hint cannot
    // reuse the sentence for tools.
    EXPECT_EQ(refused("remove_item", {{"dock", "studio/bottom"}, {"item", "Mail"}}).hint,
              "If all mirrored docks are meant, use --dock shared. If only this dock is meant, "
              "first run: radozov dock update studio/bottom --mode individual, then repeat this "
              "command.");

    // Moving through the same dock goes ahead and says what it reached.
    style = CallStyle::tool;
    // Relies on the refusal above having left both items in place: Mail goes from position 1 to
    // position 2, the end of a list of two. Positions in the summary count from 1.
    const ControlResult moved =
        ok("move_item", {{"dock", "studio/bottom"}, {"item", "Mail"}, {"position", "end"}});
    EXPECT_EQ(moved.summary, "Moved Mail from position 1 to position 2 in the shared list (shown "
                             "by 2 mirrored docks).");
    // Instead of a refusal the caller gets a warning after the fact. It gives the steps in the
    // order they have to be taken: undo first, then make the dock individual, then repeat the
    // call.
    EXPECT_EQ(moved.warnings,
              (std::vector<std::string>{
                  "studio/bottom is mirrored, so this changed the shared list, which 2 docks "
                  "show: studio/bottom, side/left. If only this display was meant: undo, then "
                  "update_dock (dock \"studio/bottom\", mode \"individual\"), then repeat this "
                  "call."}));
    style = CallStyle::commandLine;
    const ControlResult added = ok("add_item", {{"dock", "studio/bottom"}, {"target", "Pages"}});
    // at(0) checks the first warning and leaves room for others. The advice to undo and to switch
    // the dock is now given as commands.
    EXPECT_EQ(added.warnings.at(0),
              "studio/bottom is mirrored, so this changed the shared list, which 2 docks show: "
              "studio/bottom, side/left. If only this display was meant: radozov undo, then "
              "radozov dock update studio/bottom --mode individual, then repeat this call.");
}

// side/left has its own tab here, which leaves one dock on the shared list. What counts is the
// number of docks that show the list, so the same call that was refused with two goes ahead
// without a warning.
TEST_F(ListGuardsTest, RemovingThroughTheOnlyMirroredDockGoesAhead) {
    fixture.shared({SettingsFixture::app("Mail"), SettingsFixture::app("Safari")})
        .dock(studio, DockEdge::bottom)
        .dock(side, DockEdge::left, {tab("Own")});
    build();
    const ControlResult removed = ok("remove_item", {{"dock", "studio/bottom"}, {"item", "Mail"}});
    EXPECT_EQ(removed.summary,
              "Removed Mail from the shared list (shown by 1 mirrored dock); 1 item left.");
    EXPECT_TRUE(removed.warnings.empty());
}

TEST_F(ListGuardsTest, SharedNoteCountsDocksSwitchedOff) {
    fixture.shared({}).dock(studio, DockEdge::bottom).dock(side, DockEdge::left);
    build();
    // Bound once and used for three notes: sharedNote() takes the settings as a separate argument
    // and counts from them each time, so the edits of enabled below show up without binding again.
    ListHandle handle = bound(ListTarget::shared());
    EXPECT_EQ(ListGuards::sharedNote(handle, settings), " (shown by 2 mirrored docks)");
    settings.docks[0].enabled = false;
    // Docks that are switched off are still mirrored and are counted apart: 2 becomes 1 and 1
    // more.
    EXPECT_EQ(ListGuards::sharedNote(handle, settings),
              " (shown by 1 mirrored dock, 1 more switched off)");
    settings.docks[1].enabled = false;
    // With no dock left switched on the note is still written and starts from 0, so the two that
    // are off do not go unmentioned.
    EXPECT_EQ(ListGuards::sharedNote(handle, settings),
              " (shown by 0 mirrored docks, 2 more switched off)");
    fixture.dock(studio, DockEdge::top, {tab("Own")});
    build();
    // The dock just added is the third one, hence index 2. It has its own list, and for such a
    // list the note is empty, so it can be appended to a summary without a check.
    EXPECT_EQ(ListGuards::sharedNote(bound(ListTarget::dock(fixture.dockID(2))), settings), "");
}

TEST_F(ListGuardsTest, ChangingATabAnotherDockDoesNotShowIsSaid) {
    // Docks are numbered in the order they are added, so docks[1] is side/left. It is set to show
    // the second tab, Work, while studio/bottom stays on General.
    fixture.sharedTabs({tab("General", {SettingsFixture::app("Mail")}), tab("Work")})
        .dock(studio, DockEdge::bottom)
        .dock(side, DockEdge::left)
        .edit([](DockSettings &s) { s.docks[1].selectedSharedTabID = s.sharedTabs.tabs[1].id; });
    build();
    // No tab is named, so the change goes to the primary tab General. side/left shows Work at the
    // moment, and without the warning its user would look for Safari in vain.
    const ControlResult added = ok("add_item", {{"dock", "shared"}, {"target", "Safari"}});
    EXPECT_EQ(added.warnings,
              (std::vector<std::string>{"This changed the tab \"General\" (the primary tab). "
                                        "side/left shows another tab of this list right now and "
                                        "shows the change after switching to it."}));

    // list_items through the dock that shows the second tab lists the primary one.
    const ControlResult listed = ok("list_items", {{"dock", "side/left"}});
    // Reading through a dock also means the primary tab and not the one the dock shows. The 2
    // items are Mail and the Safari added above; Work would have none.
    EXPECT_EQ(listed.summary, "Dock side/left is mirrored; the tab \"General\" of the shared "
                              "list has 2 items.");
    // The same situation as after a change, but worded for reading: it says which tab was listed
    // and how to read another one.
    EXPECT_EQ(listed.warnings,
              (std::vector<std::string>{"These are the items of the tab \"General\" (the primary "
                                        "tab); side/left shows another tab of this list right "
                                        "now. Pass tab to read another tab."}));
}

// The change is made all the same; the warning only says why it cannot be seen. Its reason has to
// match the docks there are, so it is checked without and with a dock that shows the macOS Dock.
TEST_F(ListGuardsTest, AChangeNoDockShowsIsSaid) {
    fixture.shared({SettingsFixture::app("Mail")}).dock(studio, DockEdge::bottom, {tab("Own")});
    build();
    EXPECT_EQ(ok("add_item", {{"dock", "shared"}, {"target", "Safari"}}).warnings,
              (std::vector<std::string>{"No dock shows the shared list right now (every dock is "
                                        "individual), so this change is not visible until a "
                                        "dock is mirrored."}));
    // One dock is no longer individual but still does not show the shared list, so the words in
    // brackets have to change while the rest stays.
    fixture.systemDockMirror(side, DockEdge::left);
    build();
    EXPECT_EQ(ok("add_item", {{"dock", "shared"}, {"target", "Safari"}}).warnings,
              (std::vector<std::string>{"No dock shows the shared list right now (every dock is "
                                        "individual or shows the macOS Dock), so this change is "
                                        "not visible until a dock is mirrored."}));
}

TEST_F(ListGuardsTest, ListItemsOfAMirroringDockReadsTheMacOSDock) {
    fixture.shared({SettingsFixture::app("Mail")})
        .systemDockMirror(studio, DockEdge::bottom)
        .systemDockMirror(side, DockEdge::left);
    build();
    // Two items, none of which is in the shared list, so the result shows that the macOS Dock was
    // read and not the list behind it.
    machine->dockItems = DockLayout({SettingsFixture::app("Finder"), DockItem::trash()});
    const ControlResult listed = ok("list_items", {{"dock", "studio/bottom"}});
    EXPECT_EQ(listed.summary, "Dock studio/bottom shows the macOS Dock with 2 items (read-only "
                              "here).");
    EXPECT_EQ(listed.payload.keys(),
              (std::vector<std::string>{"list", "items", "tab", "tab_shown_by", "tabs"}));
    // Both docks show the macOS Dock, but shown_by holds the one that was asked for.
    EXPECT_EQ(listed.payload["list"]->serialized(),
              R"({"kind":"macos_dock","dock":"studio/bottom","shown_by":["studio/bottom"]})");
    EXPECT_EQ(testing::names(listed.payload), (std::vector<std::string>{"Finder", "Trash"}));
    EXPECT_EQ(listed.payload["tab"]->serialized(), "null");
    EXPECT_TRUE(listed.warnings.empty());

    // Passing a tab for a dock that shows the macOS Dock is refused, not ignored. The hint
    // mentions the dock's own tabs because they are kept and come back once the content is "own"
    // again.
    const ControlError tabbed = refused("list_items", {{"dock", "studio/bottom"}, {"tab", ""}});
    EXPECT_EQ(tabbed.code, ControlErrorCode::tabNotFound);
    EXPECT_EQ(tabbed.message,
              "Dock studio/bottom shows the macOS Dock, which has no tab \"\" here.");
    EXPECT_EQ(tabbed.hint, "Leave tab out to read the items of the macOS Dock. The dock keeps its "
                           "own tabs for later; update_dock (dock \"studio/bottom\", content "
                           "\"own\") shows them again.");

    machine->dockItems.reset();
    // Reading still succeeds when the macOS Dock cannot be read, with an empty array and a
    // warning. The empty array alone would look like a Dock without items.
    const ControlResult unread = ok("list_items", {{"dock", "side/left"}});
    EXPECT_EQ(unread.summary, "Dock side/left shows the macOS Dock, which this process cannot "
                              "read.");
    EXPECT_EQ(unread.payload["items"]->serialized(), "[]");
    // Names both docks that show the macOS Dock, although the call asked for side/left alone.
    EXPECT_EQ(unread.warnings,
              (std::vector<std::string>{"studio/bottom, side/left show the macOS Dock. This "
                                        "process cannot read the macOS Dock, so its items are "
                                        "not listed here; the app shows them."}));
    testing::sandbox(*machine);
    // In the sandbox the user first has to connect the macOS Dock in the app, so the ending
    // differs: it says where to do that and what such a dock shows until then.
    EXPECT_EQ(ok("list_items", {{"dock", "side/left"}}).warnings.at(0),
              "studio/bottom, side/left show the macOS Dock. This process cannot read the macOS "
              "Dock, so its items are not listed here; the app shows them once the user has "
              "connected the macOS Dock in its settings window (Docks, \"What does this dock "
              "show?\"); until then such a dock shows the shared list.");
}

TEST_F(ListGuardsTest, TabsReportCountsAndRevisions) {
    std::vector<DockItem> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back(SettingsFixture::app("App " + std::to_string(i)));
    }
    // The name holds a zero-width space, which must not reach the output: the JSON below says
    // plain "General".
    DockTab general = tab("Gen\u200Beral", twelve);
    general.contentRevision = 7;
    const DockTabSet set = testing::tabSet({general, tab("Work")});
    // The IDs are taken from the set itself, so the expectation holds whatever they are. The first
    // tab is the primary one, items is a number and content_revision a string.
    EXPECT_EQ(ListGuards::tabsJSON(set).serialized(),
              R"([{"id":")" + set.tabs[0].id.text() +
                  R"(","name":"General","primary":true,"items":12,"content_revision":"7"},)" +
                  R"({"id":")" + set.tabs[1].id.text() +
                  R"(","name":"Work","primary":false,"items":0,"content_revision":"0"}])");
}

TEST_F(ListGuardsTest, SwitchingDocksToOwnListsLeavesActionPadsAlone) {
    fixture.shared({SettingsFixture::app("Mail")})
        .dock(studio, DockEdge::bottom)
        .dock(side, DockEdge::left)
        .edit([](DockSettings &s) { s.docks[1].actionPad = true; });
    build();
    // All docks: the mode switch; the Action Pad keeps the shared list and is named.
    DockSettings all = settings;
    // The switch changes the document passed to it, so the test works on a copy and keeps settings
    // for the next part. It returns the docks it left alone, here the Action Pad, so that the
    // caller can name them.
    EXPECT_EQ(guards.switchToOwnItems({fixture.dockID(0), fixture.dockID(1)}, all),
              (std::vector<Uuid>{fixture.dockID(1)}));
    EXPECT_TRUE(all.docks[0].usesOwnItems);
    EXPECT_FALSE(all.docks[1].usesOwnItems);

    DockSettings some = settings;
    EXPECT_TRUE(guards.switchToOwnItems({fixture.dockID(0)}, some).empty());
    ASSERT_NE(some.docks[0].ownTabs.set(), nullptr);
    // A switched dock starts with the content of the shared list, so nothing changes on the screen
    // at first. The ASSERT before it guards the pointer used here.
    EXPECT_TRUE(some.docks[0].ownTabs.set()->tabs[0].layout.sameContent(settings.sharedLayout()));

    // A dock that is gone cannot switch: nothing changes.
    DockSettings gone = settings;
    const Bytes before = SettingsStore::encode(gone);
    // The first ID belongs to a dock that could be switched and the second to none. The call has
    // to fail as a whole; switching the first dock and then giving up would leave half a change.
    const ControlError error = testing::controlErrorOf([&] {
        guards.switchToOwnItems({fixture.dockID(0), Uuid::random()}, gone);
    });
    EXPECT_EQ(error.code, ControlErrorCode::limitReached);
    EXPECT_EQ(error.message, "A dock cannot get its own list: the copy of the shared list does not "
                             "fit into the app's limits");
    EXPECT_EQ(error.hint, "Nothing was changed. Remove items, tabs or docks you no longer need, "
                          "then try again.");
    // The comparison of the encoded settings covers the whole document, so a list already created
    // for the first dock would show up too.
    EXPECT_EQ(SettingsStore::encode(gone), before);
}

TEST_F(ListGuardsTest, SwitchingDocksThatDoNotFitNamesTheSize) {
    // A shared list of 2.6 MB: a second copy of it passes the size limit of the file.
    std::vector<DockItem> heavy;
    // 120 items stay well below the 300 allowed in one list, so the size is what stops the switch.
    // Each item carries a bookmark of the largest size allowed. One copy of 2.6 MB fits below
    // 4194304 bytes, two with about 5.2 MB do not.
    for (int i = 0; i < 120; ++i) {
        DockItem file = SettingsFixture::file("/home/tester/file" + std::to_string(i) + ".txt");
        file.bookmark = Bytes(DockItem::maxBookmarkSize, static_cast<std::uint8_t>(i));
        heavy.push_back(std::move(file));
    }
    fixture.shared(heavy).dock(studio, DockEdge::bottom);
    build();
    const ControlError error =
        testing::controlErrorOf([&] { guards.switchToOwnItems({fixture.dockID(0)}, settings); });
    EXPECT_EQ(error.code, ControlErrorCode::limitReached);
    // Only the beginning and the end are compared, because the number between them is the exact
    // encoded size and would change with any change to the format.
    EXPECT_TRUE(error.message.starts_with("A dock cannot get its own list: The settings would be "))
        << error.message;
    EXPECT_TRUE(error.message.ends_with(" bytes; the app reads at most 4194304.")) << error.message;
    // The switch worked on settings itself this time, not on a copy, so the mode shows that the
    // refusal came before anything was kept.
    EXPECT_FALSE(settings.docks[0].usesOwnItems);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
