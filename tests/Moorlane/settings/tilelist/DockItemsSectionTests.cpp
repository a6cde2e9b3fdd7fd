// The inspector's tile list over a started manager: which list it names, its notes and empty
// texts, the add bar's entries with where they insert and the Trash's conditions, each command
// one undo step, the own list's commands asking first, the mirror that is never edited, and the
// icon commands of application rows.
#include "Moorlane/settings/tilelist/DockItemsSection.h"

#include "Moorlane/settings/model/EntryDecoration.h"
#include "Moorlane/settings/tilelist/StackEntryDetails.h"
#include "platform/input/KeyCodes.h"
#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using DockItemsSectionTest = testing::InspectorFixture;

// Flattens a layout to one word per tile, in list order, so a test can compare the order and the
// spacer sizes in a single expectation. A separator followed by a large spacer and a Trash gives
// {"separator", "large", "trash"}. Ids, names and paths are dropped, so two lists with equal words
// may still hold different tiles.
std::vector<std::string> kinds(const DockLayout &layout) {
    std::vector<std::string> out;
    for (const DockItem &item : layout.items) {
        switch (item.kind) {
        case DockItemKind::separator:
            out.push_back("separator");
            break;
        case DockItemKind::spacer:
            // A spacer is named by its size instead of its kind. Whatever is neither large nor
            // flexible reads as "small".
            out.push_back(item.spacerSize == SpacerSize::large      ? "large"
                          : item.spacerSize == SpacerSize::flexible ? "flexible"
                                                                    : "small");
            break;
        case DockItemKind::trash:
            out.push_back("trash");
            break;
        case DockItemKind::group:
            out.push_back("group");
            break;
        // Apps, folders and action tiles all end here, so they cannot be told apart in the result.
        default:
            out.push_back("other");
            break;
        }
    }
    return out;
}

// Puts back the sequence editor a test replaced.
struct SequenceEditorSwap {
    // Copied when the swap is constructed, so the swap must exist before a test assigns a new
    // editor through the reference that sequenceEditor() returns. The destructor then puts the
    // copy back, also when an assertion ends the test early.
    DockItemsSection::SequenceEditor saved = DockItemsSection::sequenceEditor();
    ~SequenceEditorSwap() { DockItemsSection::sequenceEditor() = saved; }
};

// Fixture for tests that work on the list the dock shows. setList and makeOwn prepare the content,
// chooseMore and more drive the add bar's menu, and shownLayout reads the result back from the
// manager's settings.
class ItemsSection : public DockItemsSectionTest {
  protected:
    // The rows decorated as the application decorates them (spacer sizes among them).
    void SetUp() override {
        // Has to be read before install(); otherwise TearDown would put the installed decoration
        // back and leave it in place for later tests. Installing before the base SetUp means the
        // rows are decorated from the start.
        saved = EntryDecoration::decorate;
        StackEntryDetails::install();
        DockItemsSectionTest::SetUp();
    }
    void TearDown() override {
        // The base fixture goes down first, while the decoration its rows were built with is still
        // in place.
        DockItemsSectionTest::TearDown();
        EntryDecoration::decorate = saved;
    }
    decltype(EntryDecoration::decorate) saved;
    // Returns a copy, so a layout kept from before a command can be compared with the one after
    // it.
    DockLayout shownLayout() { return manager->settings->layout(dock); }
    // Replaces the tiles of the first shared tab in the settings themselves, without going through
    // a list command. A dock on its own list or on a mirror does not show what is set here.
    void setList(std::vector<DockItem> items) {
        edit([&](DockSettings &s) { s.sharedTabs.tabs.front().layout = DockLayout(items); });
    }
    void makeOwn() {
        state().chooseContent(DockContentSource::own, dock);
        // The change has to be settled before the config is read. A failed assertion here leaves
        // this helper only, not the test that called it.
        settle();
        ASSERT_TRUE(config().usesOwnItems);
    }
    // Looks an entry up without choosing it and gives null when the menu has no such title. The
    // pointer leads into moreItems, which the next call overwrites, so use it before calling
    // again.
    const ui::MenuItem *more(const std::string &title) {
        moreItems = host->menu(ui::Query::label("More"));
        return ui::menuEntry(moreItems, {title});
    }
    bool chooseMore(const std::string &title) {
        // The result is kept until settle() has run, so a caller that asserts on it can read the
        // list straight away.
        const bool chosen = host->chooseMenuPath(ui::Query::label("More"), {title});
        settle();
        return chosen;
    }
    std::vector<ui::MenuItem> moreItems;
};

TEST_F(ItemsSection, TheSharedListIsNamedWithItsNoteAndHasNoListCommands) {
    // The list is emptied explicitly because the text for an empty list is among the things
    // checked.
    setList({});
    open();
    ASSERT_TRUE(has("inspector.list"));
    EXPECT_TRUE(hasText("Shared list"));
    EXPECT_TRUE(hasText("This is the shared list. A change appears in every dock that shows it."));
    EXPECT_TRUE(hasText("This list is empty. Add an app or a folder."));
    EXPECT_FALSE(has("inspector.listCommands"));
    EXPECT_TRUE(has("inspector.button"));
    EXPECT_TRUE(host->find(ui::Query::anchor("Add App or Folder…")));
    // This dock has no own list put aside yet, so the note about one must be missing. The test for
    // own lists covers the opposite case.
    EXPECT_FALSE(
        hasText("This dock keeps its own list while it shows another one. Tabs in it: 1."));
    const std::string hint = DockItemsSection::groupCreationHint();
    // The hint names the menu entry in curly quotes. Together the two checks show that the title
    // was filled in and that no raw "%@" placeholder is left.
    EXPECT_NE(hint.find("“New Group”"), std::string::npos) << hint;
    EXPECT_EQ(hint.find("%@"), std::string::npos) << hint;

    // A second tab brings the caption naming the shown one.
    EXPECT_FALSE(hasText("Tab “" + state().shownTabs(dock)->tabs.front().name + "”"));
    // With one tab there is nothing to tell apart, so the caption was missing above. The same text
    // is looked for again once the second tab exists.
    addSharedTabsOnStrip({"Work"});
    settle();
    EXPECT_TRUE(hasText("Tab “" + state().shownTabs(dock)->tabs.front().name + "”"));
}

TEST_F(ItemsSection, TheMoreEntriesInsertBeforeAFinalTrashEachAsOneStep) {
    setList({DockItem::trash()});
    open();
    // Counted after the list is set and the section is open, so the +4 below comes from the four
    // adds alone.
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(chooseMore("Add Separator"));
    ASSERT_TRUE(chooseMore("Add Small Spacer"));
    ASSERT_TRUE(chooseMore("Add Large Spacer"));
    ASSERT_TRUE(chooseMore("Add Flexible Spacer"));
    // Each tile went in directly before the Trash, which keeps the order of the commands: {trash},
    // then {separator, trash}, then {separator, small, trash}, and so on.
    EXPECT_EQ(kinds(shownLayout()),
              (std::vector<std::string>{"separator", "small", "large", "flexible", "trash"}));
    EXPECT_EQ(model().undoStepCount(), steps + 4);
    // The note depends on a flexible spacer being in the list. It is looked for again after the
    // undo, when that spacer is gone.
    EXPECT_TRUE(hasText("A flexible spacer makes this dock as long as its screen edge and pushes "
                        "the items apart. The alignment setting then has no effect."));

    // A Trash is listed: its entry is there but off, and choosing it adds nothing.
    const ui::MenuItem *trash = more("Add Trash");
    ASSERT_NE(trash, nullptr);
    EXPECT_FALSE(trash->enabled);
    // Calls the command directly, past the disabled menu entry. The command must refuse a second
    // Trash itself, and a refusal must leave no undo step behind.
    DockItemsSection::addTrash(model(), dock);
    settle();
    EXPECT_EQ(model().undoStepCount(), steps + 4);

    // Undo takes back one command at a time.
    ASSERT_TRUE(model().undo());
    settle();
    // Just the flexible spacer, the last one added, is taken back; the three earlier commands
    // stay.
    EXPECT_EQ(kinds(shownLayout()),
              (std::vector<std::string>{"separator", "small", "large", "trash"}));
    EXPECT_FALSE(hasText("A flexible spacer makes this dock as long as its screen edge and pushes "
                         "the items apart. The alignment setting then has no effect."));

    // "New Group…" adds a group before the Trash too.
    ASSERT_TRUE(chooseMore("New Group…"));
    EXPECT_EQ(kinds(shownLayout()),
              (std::vector<std::string>{"separator", "small", "large", "group", "trash"}));
}

TEST_F(ItemsSection, TheTrashGoesToTheVeryEndAndOnlyWhereItIsUsable) {
    setList({});
    open();
    ASSERT_TRUE(chooseMore("Add Separator"));
    EXPECT_EQ(kinds(shownLayout()), (std::vector<std::string>{"separator"}));
    ASSERT_NE(more("Add Trash"), nullptr);
    // The menu is read anew for this check. The list holds a separator but no Trash, so the entry
    // is on.
    EXPECT_TRUE(more("Add Trash")->enabled);
    ASSERT_TRUE(chooseMore("Add Trash"));
    ASSERT_TRUE(chooseMore("Add Separator"));
    // The Trash was appended after the first separator, and the second separator then went in
    // before it. Adding the Trash therefore fixes the end of the list for later adds as well.
    EXPECT_EQ(kinds(shownLayout()), (std::vector<std::string>{"separator", "separator", "trash"}));

    sandbox();
    // In the sandbox the entry is missing altogether, unlike the case of a Trash already listed,
    // where it stays in the menu but is off.
    EXPECT_EQ(more("Add Trash"), nullptr);
    // The lookup above found nothing but still filled moreItems, which is what the next check
    // reads. back() on an empty vector would be undefined, hence the assertion.
    ASSERT_FALSE(moreItems.empty());
    // Without the Trash no divider trails the group entry.
    EXPECT_EQ(moreItems.back().title, "New Group…");
}

TEST_F(ItemsSection, TheAddBarIsStackedAboveTheScaleAndWideWhereItFits) {
    setList({});
    // Scale and width each force stacking by themselves. At 1200 points the bar is side by side up
    // to 1.25 and stacked at 1.3; 2400 points do not help at scale 2; and 420 points are too
    // narrow even at scale 1.
    const struct {
        double width;
        double scale;
        bool sideBySide;
    } cases[] = {
        {1200, 1, true}, {1200, 1.25, true}, {1200, 1.3, false}, {2400, 2, false}, {420, 1, false}};
    for (const auto &c : cases) {
        open({c.width, 900}, c.scale);
        const ui::Node *add = host->find(ui::Query::label("Add App or Folder…"));
        const ui::Node *more = host->find(ui::Query::label("More"));
        ASSERT_TRUE(add && more) << c.scale;
        const Rect a = add->placedFrame;
        const Rect m = more->placedFrame;
        if (c.sideBySide) {
            // Side by side means that the menu begins past the button's trailing edge and that its
            // top lies above the button's bottom, so the two share a row. Exact distances are left
            // open.
            EXPECT_GT(m.minX(), a.maxX()) << c.scale;
            EXPECT_LT(m.minY(), a.maxY()) << c.scale;
        } else {
            // Under it, starting at the same leading edge (the menu's label sits in its margin).
            EXPECT_GE(m.minY(), a.maxY()) << c.scale;
            EXPECT_LT(m.minX(), a.minX() + 20) << c.scale;
        }
    }
}

TEST_F(ItemsSection, RowsMoveAndRemoveInTheShownListOneStepEach) {
    setList({DockItem::separator(), DockItem::trash()});
    open();
    // Kept as a whole layout, since the check after the undo compares complete items and not just
    // their kinds.
    const DockLayout before = shownLayout();
    const std::size_t steps = model().undoStepCount();
    const std::vector<DockEntry> entries = state().entries(dock);
    ASSERT_EQ(entries.size(), 2u);
    // Delete on the focused first row takes the separator away, with its toast.
    ASSERT_TRUE(host->click(ui::Query::text("Separator")));
    settle();
    ASSERT_TRUE(host->key(ui::KeyPress{.keyCode = platform::KeyCode::deleteKey}));
    settle();
    EXPECT_EQ(kinds(shownLayout()), (std::vector<std::string>{"trash"}));
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    ASSERT_TRUE(model().undo());
    settle();
    EXPECT_EQ(shownLayout().items, before.items);
}

TEST_F(ItemsSection, AnOwnListOffersItsCommandsWhichAskFirst) {
    makeOwn();
    open();
    EXPECT_TRUE(hasText("Own list"));
    EXPECT_FALSE(hasText("This is the shared list. A change appears in every dock that shows it."));
    ASSERT_TRUE(has("inspector.listCommands"));
    EXPECT_TRUE(hasText("Make this list the shared list"));
    EXPECT_TRUE(hasText("Reset to the shared list"));
    // Whether the import is offered depends on the system Dock being readable where the test runs,
    // so the expectation follows that answer instead of a fixed value.
    EXPECT_EQ(hasText("Import from the macOS Dock"), state().canReadSystemDock());

    // A full copy of the settings. Both commands are compared with it, so that a change made
    // before the question is answered would show.
    const DockSettings before = *manager->settings;
    ASSERT_TRUE(clickWithin("inspector.listCommands", ui::Query::label("Reset…")));
    ASSERT_TRUE(model().confirmation());
    EXPECT_EQ(*manager->settings, before);
    // Drops the first question unanswered. If it stayed, the check after "Use…" would pass on this
    // leftover confirmation even if that command asked nothing.
    model().setConfirmation(std::nullopt);
    ASSERT_TRUE(clickWithin("inspector.listCommands", ui::Query::label("Use…")));
    EXPECT_TRUE(model().confirmation());
    EXPECT_EQ(*manager->settings, before);

    // Back on the shared list, the own tab set it keeps is noted.
    state().chooseContent(DockContentSource::shared, dock);
    settle();
    EXPECT_TRUE(hasText("This dock keeps its own list while it shows another one. Tabs in it: 1."));
    EXPECT_FALSE(has("inspector.listCommands"));
}

TEST_F(ItemsSection, AMirrorIsExplainedNeverEditedAndCanBecomeAnOwnList) {
    // Set in the config before open(), so the section is built for a mirror from the beginning.
    editDock(dock, [](DockConfig &d) { d.mirrorsSystemDock = true; });
    open();
    EXPECT_TRUE(hasText("Items of your macOS Dock"));
    EXPECT_TRUE(hasText("This dock shows your macOS Dock. Change it there – or turn it into an "
                        "own list."));
    // A mirror has no add bar. The text for an empty list is ruled out too, because it tells the
    // reader to add something, which cannot be done here.
    EXPECT_FALSE(has("inspector.button"));
    EXPECT_FALSE(hasText("This list is empty. Add an app or a folder."));
    // This takes effect without a confirmation, unlike the commands of an own list: one click ends
    // the mirroring, and the section then names the list as the dock's own.
    ASSERT_TRUE(host->click(ui::Query::label("Make Own List")));
    settle();
    EXPECT_FALSE(manager->settings->isMirroringSystemDock(dock));
    EXPECT_TRUE(hasText("Own list"));
}

TEST_F(ItemsSection, AnActionPadListsTilesWithoutAddBarOrCommands) {
    Uuid pad;
    edit([&](DockSettings &s) {
        // The new dock's id is taken out of the edit so the fixture can be pointed at it
        // afterwards.
        pad = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.2, 0.2}, {0.3, 0.3}}), true);
    });
    // The fixture's helpers work on this member, so it has to change before open() builds the
    // section.
    dock = pad;
    open();
    EXPECT_TRUE(hasText("Tiles"));
    EXPECT_TRUE(hasText("This Action Pad is empty. Add a tile above."));
    EXPECT_FALSE(has("inspector.button"));
    EXPECT_FALSE(has("inspector.listCommands"));
}

TEST_F(ItemsSection, IconCommandsOnlyForApplicationRowsOfAnEditableList) {
    // One row for each case: an app with its standard icon, an app with an icon of its own, and a
    // separator, which has no icon commands.
    DockItem app = DockItem::app("/Applications/Mail.app", "com.example.mail");
    DockItem custom = DockItem::app("/Applications/Notes.app", "com.example.notes");
    custom.iconAssetID = "missing-asset";
    setList({app, custom, DockItem::separator()});
    open();
    // Built by hand and asked directly, without going through the shown view.
    const DockItemsSection section{manager->settingsModel(), config(), std::nullopt, nullptr};
    const std::vector<DockEntry> entries = state().entries(dock);
    ASSERT_EQ(entries.size(), 3u);
    const auto plain = section.iconActions(entries[0]);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->choose);
    // An empty reset function means there is no custom icon to take away, while choosing one is
    // still possible.
    EXPECT_FALSE(plain->reset);
    EXPECT_FALSE(plain->isUnreadable);
    const auto withIcon = section.iconActions(entries[1]);
    ASSERT_TRUE(withIcon);
    EXPECT_TRUE(withIcon->reset);
    // The stored picture is not in the document, so it cannot be resolved.
    EXPECT_TRUE(withIcon->isUnreadable);
    EXPECT_FALSE(section.iconActions(entries[2]));

    const std::size_t steps = model().undoStepCount();
    withIcon->reset();
    settle();
    // The index is that of the custom app in the list set above. Its tile stays and loses just the
    // reference to the picture.
    EXPECT_FALSE(shownLayout().items[1].iconAssetID);
    EXPECT_EQ(model().undoStepCount(), steps + 1);

    editDock(dock, [](DockConfig &d) { d.mirrorsSystemDock = true; });
    // Constructed anew after the edit, so that it is made from the config that mirrors. The first
    // section was made from the config before it.
    const DockItemsSection mirrored{manager->settingsModel(), config(), std::nullopt, nullptr};
    // The kind of row no longer matters here: under a mirror even an application row gets no icon
    // commands.
    for (const DockEntry &entry : state().entries(dock)) {
        EXPECT_FALSE(mirrored.iconActions(entry)) << entry.title;
    }
}

// Each call makes a tile with a fresh id, so a test has to keep the returned item to find its row
// later. No name is given; the row for "/srv/Plans" appears as "Plans".
DockItem folderTile(const std::string &path) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::folder, .path = path};
}

// Sets nothing but the kind of action. The tests use it for a sequence, which has options, and for
// a volume action, which has none.
DockItem actionTile(DockActionKind kind) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::action, .action = DockAction(kind)};
}

// The checked titles of a menu's entries, and an entry's action run by its path.
std::vector<std::string> checkedTitles(const std::vector<ui::MenuItem> &items) {
    std::vector<std::string> out;
    for (const ui::MenuItem &item : items) {
        if (item.checked) {
            out.push_back(item.title);
        }
        // The recursion returns paths relative to the submenu, so each level adds its own title in
        // front.
        for (const std::string &inner : checkedTitles(item.submenu)) {
            out.push_back(item.title + " > " + inner);
        }
    }
    return out;
}

// Fixture for what a row offers besides its tile: its options and the extra entries of its context
// menu. Sections are made on demand with a group editor that just records its calls, and results
// are read from the stored tile.
class RowExtras : public ItemsSection {
  protected:
    // Makes a new section from the config as it is at the call. Without an editor the
    // openGroupEditor function stays empty, which is what hides the editing of groups.
    DockItemsSection section(bool withEditor = true) {
        DockItemsSection made{manager->settingsModel(), config(), std::nullopt, nullptr};
        if (withEditor) {
            // Notes the request in opened instead of showing a sheet. The function captures the
            // fixture, so a section must not be used after the test ends.
            made.openGroupEditor = [this](const Uuid &id, const std::optional<ContentContext> &at) {
                opened.emplace_back(id, at);
            };
        }
        return made;
    }
    // Finds the row by its tile's id. A missing row is recorded as a failure and an empty entry is
    // returned, so the test runs on and later failures may only follow from this one.
    DockEntry entry(const Uuid &id) {
        for (const DockEntry &each : state().entries(dock)) {
            if (each.id == id) {
                return each;
            }
        }
        ADD_FAILURE() << "no row";
        return {};
    }
    std::vector<ui::MenuItem> extras(const Uuid &id) { return section().contextExtras(entry(id)); }
    // Runs the entry a path leads to in the row's extras as they are built now.
    void choose(const Uuid &id, const std::vector<std::string> &path) {
        // Held in a local for as long as the action runs, because the entry found below points
        // into it. Building the menu anew each time also makes its check marks and toggles start
        // from what is stored now.
        const std::vector<ui::MenuItem> items = extras(id);
        const ui::MenuItem *item = ui::menuEntry(items, path);
        ASSERT_TRUE(item && item->action) << path.back();
        item->action();
        settle();
    }
    // Reads the tile from the settings rather than from the row, so a check shows what was saved
    // and not what is displayed.
    DockItem stored(const Uuid &id) {
        for (const DockItem &item : shownLayout().items) {
            if (item.id == id) {
                return item;
            }
        }
        ADD_FAILURE() << "no tile";
        return {};
    }
    // The group's id and the content context of each request, in the order they came.
    std::vector<std::pair<Uuid, std::optional<ContentContext>>> opened;
    // Constructed with the fixture, hence before the test body can replace the editor, and
    // destroyed with it, so the replacement lasts for one test.
    SequenceEditorSwap sequences;
};

TEST_F(RowExtras, OptionsAreChosenByKind) {
    const DockItem folder = folderTile("/srv/Plans");
    const DockItem spacer = DockItem::spacer(SpacerSize::large);
    const DockItem group = DockItem::group("Work", {});
    const DockItem sequence = actionTile(DockActionKind::sequence);
    const DockItem volume = actionTile(DockActionKind::volumeUp);
    const DockItem app = DockItem::app("/Applications/Mail.app", "com.example.mail");
    setList({folder, spacer, group, sequence, volume, app, DockItem::separator()});
    open();
    // Gives sequences an editor to show in their popover. Any simple view will do, because the
    // test looks at the kind of options and not at their content.
    DockItemsSection::sequenceEditor() = [](const std::shared_ptr<SettingsModel> &, const Uuid &,
                                            const Uuid &) { return ui::text("Sequence editor"); };
    // The two sections differ in nothing but the group editor. In the table below the group is
    // therefore the one row whose answer changes, from no options to an action.
    const DockItemsSection plain = section(false);
    const DockItemsSection withEditor = section();
    using Kind = ItemOptions::Kind;
    const struct {
        Uuid id;
        std::optional<Kind> plain;
        std::optional<Kind> withEditor;
    } cases[] = {
        {folder.id, Kind::popover, Kind::popover}, {spacer.id, Kind::popover, Kind::popover},
        {group.id, std::nullopt, Kind::action},    {sequence.id, Kind::popover, Kind::popover},
        {volume.id, std::nullopt, std::nullopt},   {app.id, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const DockEntry row = entry(c.id);
        const auto without = plain.options(row);
        const auto with = withEditor.options(row);
        // Reduced to the kind so that it can be compared with the table, where an empty optional
        // stands for a row without options.
        EXPECT_EQ(without ? std::optional<Kind>(without->kind) : std::nullopt, c.plain)
            << row.title;
        EXPECT_EQ(with ? std::optional<Kind>(with->kind) : std::nullopt, c.withEditor) << row.title;
    }
    // The last tile in the list is the separator, which has no options even when there is a group
    // editor.
    EXPECT_FALSE(withEditor.options(state().entries(dock).back()));

    // The group's options open the editor at once, on the content the dock shows then.
    withEditor.options(entry(group.id))->action();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().first, group.id);
    EXPECT_EQ(opened.front().second, state().shownContent(dock));

    // A folder row's options button opens its popover in the list.
    ASSERT_TRUE(host->click(ui::Query::label("Options for “Plans”")));
    settle();
    EXPECT_TRUE(hasText("Folder options"));
}

TEST_F(RowExtras, AFoldersMenusCheckTheStoredChoicesAndEditThem) {
    const DockItem folder = folderTile("/srv/Plans");
    setList({folder});
    open();
    // Nothing has been chosen for this folder, yet one entry in each submenu is checked: the
    // default that applies then.
    EXPECT_EQ(checkedTitles(extras(folder.id)),
              (std::vector<std::string>{"View content as > Automatic", "Sort by > Name",
                                        "Display as > Folder"}));
    const std::vector<ui::MenuItem> items = extras(folder.id);
    // Three submenus and a closing separator, which sets them apart from the entries that follow
    // in the row's own menu.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items.back().separator);
    // The entry exists although it was not among the checked titles, so it is offered but off.
    ASSERT_NE(ui::menuEntry(items, {"Sort by", "Reverse Order"}), nullptr);

    const std::size_t steps = model().undoStepCount();
    choose(folder.id, {"Sort by", "Date Added"});
    EXPECT_EQ(stored(folder.id).sortKey, StackSortKey::dateAdded);
    // No stored direction means the natural one of the chosen key.
    EXPECT_EQ(stored(folder.id).sortAscending, std::nullopt);
    EXPECT_EQ(checkedTitles(extras(folder.id))[1], "Sort by > Date Added");
    EXPECT_EQ(checkedTitles(extras(folder.id)).size(), 3u);
    choose(folder.id, {"Sort by", "Reverse Order"});
    // For dates the natural order is descending, so reversing it stores ascending = true. The
    // checked "Reverse Order" is the fourth title.
    EXPECT_EQ(stored(folder.id).sortAscending, true);
    EXPECT_EQ(checkedTitles(extras(folder.id)).size(), 4u);
    choose(folder.id, {"Sort by", "Reverse Order"});
    // The second choice clears the value instead of storing false, which brings the folder back to
    // the natural direction and to three checked titles.
    EXPECT_EQ(stored(folder.id).sortAscending, std::nullopt);
    EXPECT_EQ(checkedTitles(extras(folder.id)).size(), 3u);
    EXPECT_EQ(model().undoStepCount(), steps + 3);

    // Reversed, the current key chosen again goes back to its natural direction.
    choose(folder.id, {"Sort by", "Reverse Order"});
    choose(folder.id, {"Sort by", "Date Added"});
    // The reversal had stored true again; choosing the key that is already current clears it, so
    // this choice is not without effect.
    EXPECT_EQ(stored(folder.id).sortAscending, std::nullopt);

    choose(folder.id, {"View content as", "Grid"});
    choose(folder.id, {"Display as", "Stack"});
    EXPECT_EQ(stored(folder.id).stackStyle, StackStyle::grid);
    EXPECT_EQ(stored(folder.id).tileIcon, StackTileIcon::stack);
    EXPECT_EQ(checkedTitles(extras(folder.id)),
              (std::vector<std::string>{"View content as > Grid", "Sort by > Date Added",
                                        "Display as > Stack"}));
    // The row's context menu starts with them.
    const std::vector<ui::MenuItem> menu =
        host->menu(ui::Query::label("Plans, Grid · by date added"));
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front().title, "View content as");
}

TEST_F(RowExtras, ASpacerChoosesItsSizeAndOtherRowsHaveNoExtras) {
    const DockItem spacer = DockItem::spacer(SpacerSize::small);
    const DockItem app = DockItem::app("/Applications/Mail.app", "com.example.mail");
    setList({spacer, app, DockItem::separator(), DockItem::trash()});
    open();
    EXPECT_EQ(checkedTitles(extras(spacer.id)), (std::vector<std::string>{"Size > Small"}));
    // Changes the size of the same tile: its id stays, which is why the following lines can still
    // find it.
    choose(spacer.id, {"Size", "Flexible"});
    EXPECT_EQ(stored(spacer.id).spacerSize, SpacerSize::flexible);
    EXPECT_EQ(checkedTitles(extras(spacer.id)), (std::vector<std::string>{"Size > Flexible"}));
    for (const DockEntry &row : state().entries(dock)) {
        if (row.kind != DockItemKind::spacer) {
            EXPECT_TRUE(section().contextExtras(row).empty()) << row.title;
        }
    }
    // A row whose tile left the list meanwhile has none either.
    const DockEntry gone = entry(spacer.id);
    setList({app});
    EXPECT_TRUE(section().contextExtras(gone).empty());
}

TEST_F(RowExtras, AGroupIsEditedOrUngroupedInTheShownList) {
    const DockItem mail = DockItem::app("/Applications/Mail.app", "com.example.mail");
    // The same application as the tile outside the group, but under an id of its own. Ungrouping
    // thus meets a duplicate that can be recognised by the application, not by the id.
    DockItem again = mail;
    again.id = Uuid::random();
    const DockItem notes = DockItem::app("/Applications/Notes.app", "com.example.notes");
    const DockItem group = DockItem::group("Work", {again, notes});
    setList({mail, DockItem::separator(), group});
    open();
    std::vector<std::string> titles;
    for (const ui::MenuItem &item : extras(group.id)) {
        // Separators have no useful title, so they are written as "-" to make their position part
        // of the comparison.
        titles.push_back(item.separator ? "-" : item.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Edit Group…", "Ungroup", "-"}));
    choose(group.id, {"Edit Group…"});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().first, group.id);
    EXPECT_EQ(opened.front().second, state().shownContent(dock));
    // Without an editor to open, only "Ungroup" is offered.
    const std::vector<ui::MenuItem> bare = section(false).contextExtras(entry(group.id));
    // "Ungroup" and the closing separator are what is left.
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare.front().title, "Ungroup");

    const std::size_t steps = model().undoStepCount();
    choose(group.id, {"Ungroup"});
    std::vector<Uuid> ids;
    for (const DockItem &item : shownLayout().items) {
        ids.push_back(item.id);
    }
    EXPECT_EQ(ids.size(), 3u);
    // The group {again, notes} is dissolved where it stood, after the separator. The second copy
    // of Mail is dropped because the list already has that app, so three tiles remain: mail,
    // separator, notes. The id shows that the tile kept is the one that stood outside the group.
    EXPECT_EQ(ids[0], mail.id);
    EXPECT_EQ(shownLayout().items[1].kind, DockItemKind::separator);
    EXPECT_EQ(shownLayout().items[2].bundleID, "com.example.notes");
    // Removing the group and putting its tiles in its place count as one step together.
    EXPECT_EQ(model().undoStepCount(), steps + 1);
}

TEST_F(RowExtras, AnActionPadsGroupRowsOfferNoEditor) {
    Uuid pad;
    edit([&](DockSettings &s) {
        pad = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.2, 0.2}, {0.3, 0.3}}), true);
    });
    const DockItem group = DockItem::group("Work", {});
    // The group goes in through the pad's own content context, since setList writes to the shared
    // list and would not reach the pad.
    ASSERT_TRUE(manager->updateLayout(manager->contentContext(pad),
                                      [&](DockLayout &layout) { layout.insert(group, 0); }));
    settle();
    dock = pad;
    open();
    // section() does supply a group editor here, so it is the Action Pad that rules out the
    // options and not a missing editor.
    EXPECT_FALSE(section().options(entry(group.id)));
    const std::vector<ui::MenuItem> items = section().contextExtras(entry(group.id));
    ASSERT_FALSE(items.empty());
    // In an ordinary dock "Edit Group…" would come first; here the menu starts with "Ungroup".
    EXPECT_EQ(items.front().title, "Ungroup");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
