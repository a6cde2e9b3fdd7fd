// The group editor sheet over a started manager: the group looked up anew with and without its
// context, the name field loaded once and stored cleaned as one merged step, the members in
// their scroll area moved and removed through the layout, "Add Apps…" up to the group's limit,
// the bundle switch, icon choice, pictograms and presentation each one step, and "Ungroup",
// which closes even when refused.
#include "Moorlane/settings/tilelist/GroupEditor.h"

#include "Moorlane/settings/tilelist/StackListActions.h"
#include "foundation/TextHygiene.h"
#include "platform/graphics/DrawnSymbols.h"
#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr const char *gone = "This group no longer exists.";
// Compared whole against the newest notice in the ungroup test, so the wording here must match the
// refusal to the letter.
constexpr const char *staleTab = "This tab changed in the meantime, so nothing was changed. Look "
                                 "at the tab again, then try once more.";

// member("Mail") is an app tile at /opt/Mail.app with the stored name Mail. The tests create
// nothing at that path, which is why the member rows are later looked up as "Mail, not found".
DockItem member(const std::string &name) {
    return DockItem::app("/opt/" + name + ".app", std::nullopt, name);
}

// Each test starts with a shown list of two tiles, the app Atlas and the group Tools with Mail and
// Notes. The helpers find the group by the id held in `group`, so a test that wants another group
// assigns that field first, then calls setShown() and present().
class GroupEditor : public testing::InspectorFixture {
  protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        group = DockItem::group("Tools", {member("Mail"), member("Notes")});
        setShown({member("Atlas"), group});
    }
    // The chooser is one static value shared by all tests. A test that replaces it would otherwise
    // leave its fixed answer behind for the tests that run after it.
    void TearDown() override { StackListActions::chooseItems = ItemChooser::openPanel; }

    // Replaces the whole shown list, not just one tile. A failing ASSERT returns from this helper
    // alone, so the test that called it runs on with the old list.
    void setShown(std::vector<DockItem> items) {
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items = items; }));
        settle();
    }
    // The sheet for the group, hosted alone.
    void present(std::optional<ContentContext> context = std::nullopt) {
        // Counted anew for each sheet, so a test that presents twice reads only the closes of the
        // sheet it presented last.
        closed = 0;
        // The sheet receives the group's id, not the item, and has to find the group itself.
        // Without a context it looks in whatever list the dock shows at that time; with one it
        // stays bound to the tab the context names.
        host = std::make_unique<ui::Host>(
            ui::Node(GroupEditorView{manager->settingsModel(), dock, group.id, std::move(context),
                                     [this] { ++closed; }}),
            app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    // Reads the group back through the view's own lookup, with the context the dock shows now. The
    // result is empty while the dock shows a list without the group, so tests that use -> on it
    // must have the group's tab on show.
    std::optional<DockItem> stored() {
        return GroupEditorView::group(model(), dock, group.id, manager->shownContent(dock));
    }
    std::string field() {
        const ui::Node *node = host->find(ui::Query::label("Group"));
        // A missing field or a field without text gives "(no field)", so a comparison fails with a
        // readable value instead of following a null pointer.
        const ui::Value *text = node ? node->prop("text") : nullptr;
        return text ? std::get<std::string>(*text) : "(no field)";
    }
    bool type(const std::string &text) {
        const bool set = host->set(ui::Query::label("Group"), text);
        settle();
        return set;
    }
    bool click(const std::string &label) {
        const bool clicked = host->click(ui::Query::label(label));
        settle();
        return clicked;
    }
    // The result says only that the switch was found and took the value. It says nothing about
    // what was stored: on a mirroring dock it is true while the settings stay as they were.
    bool toggleBundle(bool on) {
        const bool set = host->set(ui::Query::label("Bundle: a click opens all apps"), on);
        settle();
        return set;
    }
    // The pictogram cells that say they are selected.
    std::vector<std::string> selectedCells() {
        std::vector<std::string> out;
        for (const GroupEditorView::Pictogram &pictogram : GroupEditorView::pictograms()) {
            const ui::Node *cell = host->find(ui::Query::label(std::string(pictogram.title)));
            // A cell that is not drawn is passed over like an unselected one. An empty result can
            // therefore mean a hidden grid or a grid without a selection, so a test that expects
            // none selected has to check separately that a cell is there.
            if (!cell) {
                continue;
            }
            if (cell->accessibility("trait.selected")) {
                out.emplace_back(pictogram.title);
            }
        }
        return out;
    }
    // The selected tab is part of the settings, so a snapshot meant for comparison has to be taken
    // after the switch, not before it.
    void switchTab(const Uuid &tab) {
        editDock(dock, [&](DockConfig &d) { d.selectedSharedTabID = tab; });
    }

    DockItem group;
    int closed = 0;
};

TEST_F(GroupEditor, TheGroupIsLookedUpAnewWithoutAContextInTheShownList) {
    addSharedTabsOnStrip({"Work"});
    const Uuid first = manager->settings->sharedTabs.tabs[0].id;
    const Uuid work = manager->settings->sharedTabs.tabs[1].id;
    // The first tab holds the group. It has to be on show before the sheet opens, because a sheet
    // without a context follows the dock from tab to tab.
    switchTab(first);
    present();
    ASSERT_TRUE(hasText("Group"));
    EXPECT_FALSE(hasText(gone));
    EXPECT_TRUE(has("group.ungroup"));
    EXPECT_TRUE(has("group.add"));
    EXPECT_TRUE(has("group.done"));

    // The dock shows another tab: the group is gone, and only "Done" is left.
    switchTab(work);
    EXPECT_TRUE(hasText(gone));
    EXPECT_FALSE(has("group.ungroup"));
    EXPECT_FALSE(has("group.add"));
    EXPECT_TRUE(has("group.done"));
    // Taken once the other tab is selected, so the comparison below covers the click on "Done" and
    // nothing else.
    const DockSettings before = manager->settings.value();
    ASSERT_TRUE(click("Done"));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(manager->settings.value() == before) << "nothing is written";

    // Back on the first tab it is found again.
    switchTab(first);
    EXPECT_FALSE(hasText(gone));
    EXPECT_TRUE(has("group.ungroup"));
}

TEST_F(GroupEditor, AContextIsFollowedAcrossOtherEditsAndLostWithItsTab) {
    addSharedTabsOnStrip({"Work"});
    const Uuid first = manager->settings->sharedTabs.tabs[0].id;
    const Uuid work = manager->settings->sharedTabs.tabs[1].id;
    switchTab(first);
    const std::optional<ContentContext> context = manager->shownContent(dock);
    ASSERT_TRUE(context);
    present(context);

    // Other edits move the tab's revision on; the sheet follows and its edits still land.
    StackListActions::addSpacer(SpacerSize::large, dock, model());
    settle();
    // Checks the premise of the test: if the context had not moved on, the toggle below would land
    // even in a sheet that never followed anything.
    ASSERT_NE(manager->following(*context), context);
    EXPECT_FALSE(hasText(gone));
    ASSERT_TRUE(toggleBundle(true));
    // The dock showing another tab changes nothing for a sheet bound to its tab.
    switchTab(work);
    EXPECT_FALSE(hasText(gone));
    // stored() searches the list on show, not the sheet's tab, so the first tab must be shown
    // again before the bundle flag can be read.
    switchTab(first);
    EXPECT_TRUE(stored()->isBundle());

    // The tab removed: the group is lost.
    switchTab(work);
    // The dock has already been moved to the other tab, and the primary tab is changed in the same
    // edit as the removal, so neither the dock's selection nor the primary id is left naming a tab
    // that is gone.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        std::erase_if(s.sharedTabs.tabs, [&](const DockTab &tab) { return tab.id == first; });
        s.sharedTabs.primaryTabID = work;
    }));
    settle();
    EXPECT_TRUE(hasText(gone));
    EXPECT_FALSE(has("group.ungroup"));
}

TEST_F(GroupEditor, ADockMirroringTheMacOSDockIsExplainedNeverEdited) {
    // The context is taken while the dock still shows its shared tab. Mirroring starts only
    // afterwards, so the sheet has found its group and the refusal has to come from the edit
    // itself.
    present(manager->shownContent(dock));
    editDock(dock, [](DockConfig &d) { d.mirrorsSystemDock = true; });
    ASSERT_FALSE(hasText(gone)) << "the sheet's context still names the shared tab";
    const DockSettings before = manager->settings.value();
    // The switch accepts the input; the refusal shows in the unchanged settings and in the
    // confirmation that explains it.
    ASSERT_TRUE(toggleBundle(true));
    EXPECT_TRUE(manager->settings.value() == before);
    ASSERT_TRUE(model().confirmation());
    EXPECT_EQ(model().confirmation()->title, "This dock shows your macOS Dock.");
}

TEST_F(GroupEditor, NamesAreStoredCleanedAndTrimmed) {
    // One letter more than a stored name may have: 201 go in and 200 are kept.
    const std::string long201(201, 'a');
    struct Case {
        std::string typed;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"  Work  ", "Work"},   {"\tWork\t", "Work"},
        {"Work\n", "Work"},     {"Work \n", "Work"},
        {"   ", std::nullopt},  {"", std::nullopt},
        {"\n\t", std::nullopt}, {long201, std::string(200, 'a')},
        {"Wo\u200Brk", "Work"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(GroupEditorView::storedName(c.typed), c.stored);
        if (const auto name = GroupEditorView::storedName(c.typed)) {
            // Cleaning must be finished after one pass. If limited() still changed the result, the
            // name in the document would differ from the one storedName() promised. Blank cases
            // have no name to check and are left out.
            EXPECT_EQ(TextHygiene::limited(*name), *name) << "the document takes it as it is";
        }
    }
}

TEST_F(GroupEditor, TheNameFieldLoadsOnceAndTypingIsOneStep) {
    present();
    EXPECT_EQ(field(), "Tools");
    const std::size_t steps = model().undoStepCount();
    const std::size_t notices = noticeTexts().size();

    // The first and last of the five entries lie four seconds apart, far more than 1.2 s, and
    // still make one step. The window is counted from the previous keystroke, so each new one
    // extends it.
    for (const std::string typed : {"  W", "  Wo", "  Wor", "  Work", "  Work  "}) {
        ASSERT_TRUE(type(typed));
        app.time.advance(1.0);
    }
    EXPECT_EQ(stored()->name, "Work");
    EXPECT_EQ(field(), "  Work  ") << "the field keeps what was typed";
    EXPECT_EQ(model().undoStepCount(), steps + 1) << "keystrokes within 1.2 s merge";

    // After a pause the next keystroke is a step of its own; a pasted line break is not stored
    // and draws no refusal.
    app.time.advance(1.3);
    ASSERT_TRUE(type("Work\n"));
    EXPECT_EQ(stored()->name, "Work");
    ASSERT_TRUE(type("Works\n"));
    EXPECT_EQ(stored()->name, "Works");
    // The two entries add one step together: "Work\n" cleans to the name already stored, and only
    // "Works\n" changes it.
    EXPECT_EQ(model().undoStepCount(), steps + 2);
    EXPECT_EQ(noticeTexts().size(), notices);

    // Emptied, the group has no name; a rename elsewhere leaves the field as typed.
    ASSERT_TRUE(type("   "));
    EXPECT_FALSE(stored()->name);
    // Written past the sheet, straight through the manager, so the field could pick up the new
    // name only by reloading, which it must not do while the sheet is open.
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
        layout.update(group.id, [](DockItem &g) { g.name = "Elsewhere"; });
    }));
    settle();
    EXPECT_EQ(field(), "   ");

    // A new sheet loads the stored name.
    present();
    EXPECT_EQ(field(), "Elsewhere");
}

TEST_F(GroupEditor, MembersScrollMoveAndRemoveThroughTheGroupsLayout) {
    struct Height {
        std::size_t members;
        double points;
    };
    // Up to the cap the height is 30 points a row plus 8: one member gives 38 and six give 188.
    // Seven would need 218, so the area stops at 196 and scrolls, and a full group of 64 is no
    // taller.
    for (const Height h : {Height{1, 38}, Height{6, 188}, Height{7, 196}, Height{64, 196}}) {
        EXPECT_EQ(GroupEditorView::memberListHeight(h.members), h.points) << h.members;
    }
    present();
    EXPECT_TRUE(hasText("Apps in this group"));
    EXPECT_TRUE(hasText("2 apps"));
    // Walks the tree depth first and returns the first scroll node it meets, so a scroll area
    // placed ahead of the member list in the sheet would be measured instead. It is a
    // std::function because the lambda has to call itself by name.
    std::function<const ui::Node *(const ui::Node &)> scrollIn =
        [&](const ui::Node &at) -> const ui::Node * {
        if (at.kind == ui::Kind::scroll) {
            return &at;
        }
        for (const ui::Node &child : at.children) {
            if (const ui::Node *found = scrollIn(child)) {
                return found;
            }
        }
        return nullptr;
    };
    const ui::Node *area = scrollIn(host->tree());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->placedFrame.size.height, 68) << "two rows of 30 and 8";
    EXPECT_EQ(area->placedFrame.size.width, GroupEditorView::width - 40) << "inside the padding";
    const std::size_t steps = model().undoStepCount();

    ASSERT_TRUE(host->performAccessibilityAction(ui::Query::label("Mail, not found"), "Move Down"));
    settle();
    ASSERT_EQ(stored()->groupMembers().size(), 2u);
    EXPECT_EQ(stored()->groupMembers()[0].name, "Notes");
    EXPECT_EQ(stored()->groupMembers()[1].name, "Mail");
    EXPECT_EQ(model().undoStepCount(), steps + 1);

    // The rows are picked by label, not by place, because the move above has left Notes first and
    // Mail second.
    for (const char *row : {"Mail, not found", "Notes, not found"}) {
        ASSERT_TRUE(host->performAccessibilityAction(ui::Query::label(row), "Remove from Dock"));
        settle();
    }
    // One step for the move and one for each removal. No time is advanced between them, so none of
    // them may merge with the one before.
    EXPECT_EQ(model().undoStepCount(), steps + 3);
    ASSERT_TRUE(stored()) << "an emptied group stays";
    EXPECT_TRUE(stored()->groupMembers().empty());
    EXPECT_TRUE(hasText("This group is empty. Add apps with the button below, or drag apps onto "
                        "the group in a dock."));
    EXPECT_TRUE(hasText("0 apps"));
    const DockLayout &shown = manager->settings->layout(dock);
    // The two are Atlas and the emptied group. Had the removed members gone to the list instead,
    // there would be four.
    EXPECT_EQ(shown.items.size(), 2u) << "the removed members are dropped, not put in the list";
}

TEST_F(GroupEditor, AddAppsFillsTheGroupUpToItsLimitAndSaysHowManyDidNotFit) {
    std::vector<DockItem> sixty;
    for (int i = 0; i < 60; ++i) {
        sixty.push_back(member("App " + std::to_string(i)));
    }
    // Replaces the fixture's group, so that present() and stored() look for the id of the one put
    // in the list here.
    group = DockItem::group("Full", sixty);
    setShown({group});
    present();
    // Inside this test the name hides the helper that the other tests use to pick a value in a
    // menu.
    const auto choose = [&](std::vector<Path> paths) {
        // The paths are captured by value because the chooser stays installed after this call
        // returns, until it is replaced again or the test is torn down.
        StackListActions::chooseItems = [paths](const std::string &) { return paths; };
        ASSERT_TRUE(click("Add Apps…"));
    };
    std::vector<Path> ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back("/opt/New " + std::to_string(i) + ".app");
    }
    // Sixty members and ten new apps make 70. The first four fill the group to 64, and the
    // remaining six are the number named in the warning.
    const std::string full =
        "A group holds at most 64 items. Not added, because the group is full: 6.";
    choose(ten);
    EXPECT_EQ(stored()->groupMembers().size(), 64u);
    EXPECT_TRUE(hasText(full));
    choose({});
    EXPECT_FALSE(hasText(full)) << "nothing chosen clears the warning";
}

TEST_F(GroupEditor, TheSwitchIconTintStyleAndPictogramsAreStepsOfTheirOwn) {
    present();
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(toggleBundle(true));
    EXPECT_EQ(stored()->groupClick, GroupClickMode::openAll);
    EXPECT_TRUE(hasText("Bundle"));
    EXPECT_TRUE(hasText("A click on this icon starts or activates every app of the bundle. "
                        "Right-click lists the apps one by one."));
    ASSERT_TRUE(toggleBundle(false));
    EXPECT_FALSE(stored()->groupClick) << "off stores no click mode, not the panel";
    EXPECT_FALSE(hasText("Bundle"));
    EXPECT_TRUE(hasText("Group"));
    EXPECT_TRUE(hasText("Off: a click opens the panel with the apps."));

    EXPECT_EQ(shown("Icon"), "First four apps");
    EXPECT_FALSE(host->find(ui::Query::label("Pictogram")));
    // An absent symbol is what stands for "First four apps", so picking "Pictogram" has to store a
    // symbol at once. The folder is the one it starts with.
    ASSERT_TRUE(choose("Icon", "Pictogram"));
    EXPECT_EQ(stored()->symbol, "folder.fill");
    EXPECT_EQ(selectedCells(), std::vector<std::string>{"Folder"});
    ASSERT_TRUE(click("Star"));
    EXPECT_EQ(stored()->symbol, "star.fill");
    EXPECT_EQ(selectedCells(), std::vector<std::string>{"Star"});
    ASSERT_TRUE(choose("Icon", "First four apps"));
    EXPECT_FALSE(stored()->symbol);
    ASSERT_TRUE(choose("Icon", "Pictogram"));
    EXPECT_EQ(stored()->symbol, "folder.fill") << "the former pictogram is forgotten";

    EXPECT_EQ(shown("View content as"), "Automatic");
    ASSERT_TRUE(choose("View content as", "Grid"));
    EXPECT_EQ(stored()->stackStyle, StackStyle::grid);
    ASSERT_TRUE(choose("View content as", "Automatic"));
    EXPECT_FALSE(stored()->stackStyle) << "automatic is stored as absent";
    EXPECT_EQ(shown("View content as"), "Automatic");

    ASSERT_TRUE(click("Teal"));
    EXPECT_EQ(stored()->tint, StackTint::teal);
    ASSERT_TRUE(click("No Color"));
    EXPECT_FALSE(stored()->tint);
    // Ten edits: the switch on and off, four icon changes including the star, two styles and two
    // tints. They follow one another without a pause, so even two changes of the same control must
    // not merge.
    EXPECT_EQ(model().undoStepCount(), steps + 10);

    // A symbol another writer stored: "Pictogram" with no cell selected.
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
        // The symbol is not in the pictogram table. The sheet has to show it as a pictogram
        // without marking a cell and without replacing it by the folder.
        layout.update(group.id, [](DockItem &g) { g.symbol = "custom.thing"; });
    }));
    settle();
    EXPECT_EQ(shown("Icon"), "Pictogram");
    EXPECT_TRUE(host->find(ui::Query::label("Folder")));
    EXPECT_TRUE(selectedCells().empty());
}

TEST_F(GroupEditor, UngroupPutsTheMembersInPlaceAndClosesEvenWhenRefused) {
    present();
    ASSERT_TRUE(click("Ungroup"));
    EXPECT_EQ(closed, 1);
    const DockLayout &after = manager->settings->layout(dock);
    // Two tiles become three: Atlas keeps its place, and Mail and Notes take the group's slot in
    // their old order.
    ASSERT_EQ(after.items.size(), 3u);
    EXPECT_EQ(after.items[1].name, "Mail");
    EXPECT_EQ(after.items[2].name, "Notes");

    // The group left the list after the sheet was drawn: refused, reported, closed all the same.
    group = DockItem::group("Again", {member("Mail")});
    setShown({group});
    present();
    // No settle() follows, so the host still holds the sheet as it was drawn, with a button for a
    // group that has already left the list.
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                [&](DockLayout &layout) { layout.remove(group.id); }));
    const DockSettings before = manager->settings.value();
    ASSERT_TRUE(host->click(ui::Query::label("Ungroup"))) << "the sheet drawn before";
    settle();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(manager->settings.value() == before);
    const auto notices = noticeTexts();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), staleTab);
}

TEST_F(GroupEditor, PictogramsAreDrawnAndTitledAndTheHintIsFilledIn) {
    const auto &pictograms = GroupEditorView::pictograms();
    // The count is fixed here on purpose of comparison: a pictogram added to the table or taken
    // from it must be matched by this number.
    EXPECT_EQ(pictograms.size(), 24u);
    platform::DrawnSymbols symbols;
    for (const GroupEditorView::Pictogram &pictogram : pictograms) {
        SCOPED_TRACE(std::string(pictogram.symbol));
        EXPECT_NE(symbols.image(pictogram.symbol, 14), nullptr);
        // The title is looked up by symbol alone, so a symbol listed twice under different titles
        // would fail for one of the two.
        EXPECT_EQ(GroupEditorView::pictogramName(pictogram.symbol), pictogram.title);
    }
    EXPECT_EQ(GroupEditorView::pictogramName("message.fill"), "Speech Bubble");
    // A symbol outside the table, the empty one included, gets the general word instead of its raw
    // name.
    EXPECT_EQ(GroupEditorView::pictogramName("custom.thing"), "Pictogram");
    EXPECT_EQ(GroupEditorView::pictogramName(""), "Pictogram");
    EXPECT_EQ(GroupCreationHint::text(),
              "Hold one app over another in the dock until “New Group” appears, then release. "
              "Drag more apps onto the group.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
