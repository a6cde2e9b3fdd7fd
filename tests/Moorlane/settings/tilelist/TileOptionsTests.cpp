// The folder and spacer option popovers over a started manager: what they show for a tile read
// through its defaults, each control's edit in the tile's canonical form as one undo step (a
// choice that changes nothing records none), the sort direction that follows a new key, and
// nothing shown for a tile that is not at the top level of the shown list.
#include "Moorlane/settings/tilelist/FolderOptionsView.h"
#include "Moorlane/settings/tilelist/SpacerOptionsView.h"

#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Only the id, kind and path are set here, so the display options start out absent. The random id
// keeps two tiles with the same path apart, and every later lookup goes by that id.
DockItem folderItem(const std::string &path) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::folder, .path = path};
}

// A test puts its tiles in the list first, then shows a popover for one id, drives its controls,
// and reads the outcome back from the settings rather than from the view. Checking both sides
// shows that an edit was stored and that the open view followed it.
class TileOptions : public testing::InspectorFixture {
  protected:
    void setList(std::vector<DockItem> items) {
        // Replaces the whole layout of the first shared tab, so tiles from an earlier call are
        // gone. There must be at least one shared tab, and the tests count on `dock` showing this
        // one, because stored() reads through layout(dock).
        edit([&](DockSettings &s) { s.sharedTabs.tabs.front().layout = DockLayout(items); });
    }
    void show(ui::Node view) {
        // The new host replaces the previous one, so node pointers found in the earlier view must
        // not be used after this.
        host = std::make_unique<ui::Host>(std::move(view), app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    void showFolder(const Uuid &id) { show(FolderOptionsView{manager->settingsModel(), dock, id}); }
    void showSpacer(const Uuid &id) { show(SpacerOptionsView{manager->settingsModel(), dock, id}); }
    // Returns a copy, which lets a test keep a tile as a snapshot while the settings change under
    // it. Only the top level is searched, so a tile inside a group is not found.
    DockItem stored(const Uuid &id) {
        for (const DockItem &item : manager->settings->layout(dock).items) {
            if (item.id == id) {
                return item;
            }
        }
        // A failure that does not stop the test: the caller goes on with a default item.
        ADD_FAILURE() << "no such tile";
        return {};
    }
    // Whether the segment or swatch is the one shown as chosen.
    bool chosen(const std::string &title) {
        const ui::Node *node = host->find(ui::Query::label(title));
        if (!node) {
            return false;
        }
        const ui::Value *trait = nullptr;
        // A choice can be marked in two ways: by the accessibility value "selected", or by a
        // modifier that carries the selected trait. For the trait the presence of the key is
        // enough; its value is not read. A title that is not shown counts as not chosen.
        for (const ui::Modifier &m : node->modifiers) {
            if (m.kind == ui::ModifierKind::accessibility) {
                if (const auto found = m.props.find("trait.selected"); found != m.props.end()) {
                    trait = &found->second;
                }
            }
        }
        return node->accessibility("value") == "selected" || trait != nullptr;
    }
    bool reverseChecked() {
        const ui::Node *box = host->find(ui::Query::label("Reverse order"));
        // This function returns a value, so it cannot use a fatal assertion. The expectation
        // records a missing check box, and the next line guards each step before reading it.
        EXPECT_TRUE(box && box->kind == ui::Kind::toggle);
        return box && box->handlers->get && std::get<bool>(box->handlers->get());
    }
    void setReverse(bool on) {
        ASSERT_TRUE(host->set(ui::Query::label("Reverse order"), on));
        settle();
    }
    void click(const std::string &label) {
        ASSERT_TRUE(host->click(ui::Query::label(label))) << label;
        settle();
    }
    // Tests compare differences of this count, so steps recorded before the part under test do not
    // matter.
    std::size_t steps() { return model().undoStepCount(); }
};

TEST_F(TileOptions, AFolderWithoutStoredOptionsShowsTheDefaults) {
    const DockItem folder = folderItem("/srv/Plans");
    setList({folder});
    showFolder(folder.id);
    EXPECT_TRUE(hasText("Folder options"));
    EXPECT_TRUE(chosen("Folder"));
    EXPECT_FALSE(chosen("Stack"));
    EXPECT_TRUE(chosen("No Color"));
    EXPECT_EQ(shown("View content as"), "Automatic");
    EXPECT_EQ(entries("View content as"),
              (std::vector<std::string>{"Automatic", "Fan", "Grid", "List", "Menu"}));
    EXPECT_TRUE(hasText("Automatic shows a fan for up to 8 items and a grid for more."));
    EXPECT_EQ(shown("Sort by"), "Name");
    EXPECT_EQ(entries("Sort by"), (std::vector<std::string>{"Name", "Date Added", "Date Modified",
                                                            "Date Created", "Kind"}));
    EXPECT_FALSE(reverseChecked());
    EXPECT_TRUE(hasText("Without the check mark: A to Z."));
    for (const char *row : {"Display as", "Color", "View content as", "Sort by"}) {
        // Each row must also be reachable as an anchor under its own title.
        EXPECT_TRUE(host->find(ui::Query::anchor(row))) << row;
    }
}

TEST_F(TileOptions, EachStyleShowsItsCaptionAndAutomaticIsStoredAsAbsent) {
    const DockItem folder = folderItem("/srv/Plans");
    setList({folder});
    showFolder(folder.id);
    // An empty `stored` means the tile keeps no style at all, and an empty `caption` means that
    // none of the captions below may be shown.
    struct Case {
        const char *style;
        std::optional<StackStyle> stored;
        std::optional<std::string> caption;
    };
    // The tile starts as Automatic, so that case comes last: each choice then differs from the one
    // before it and records exactly one step. Put first, it would change nothing and the step
    // count would not grow.
    const Case cases[] = {
        {"Grid", StackStyle::grid, std::nullopt},
        {"Fan", StackStyle::fan,
         "Fan: up to twelve items in an arc; the last row leads to Finder."},
        {"List", StackStyle::list, std::nullopt},
        {"Menu", StackStyle::menu, "Menu: a classic menu with submenus for folders."},
        {"Automatic", std::nullopt, "Automatic shows a fan for up to 8 items and a grid for more."},
    };
    const std::string captions[] = {
        "Fan: up to twelve items in an arc; the last row leads to Finder.",
        "Menu: a classic menu with submenus for folders.",
        "Automatic shows a fan for up to 8 items and a grid for more."};
    for (const Case &c : cases) {
        const std::size_t before = steps();
        ASSERT_TRUE(choose("View content as", c.style)) << c.style;
        EXPECT_EQ(stored(folder.id).stackStyle, c.stored) << c.style;
        EXPECT_EQ(shown("View content as"), c.style);
        EXPECT_EQ(steps(), before + 1) << c.style;
        for (const std::string &caption : captions) {
            // An empty optional equals no string, so for Grid and List all three captions must be
            // absent. For Fan the first must be shown and the other two must not.
            EXPECT_EQ(hasText(caption), c.caption == caption) << c.style << ": " << caption;
        }
    }
}

TEST_F(TileOptions, ANewSortKeySortsInItsNaturalDirectionAndReverseMeansItsOpposite) {
    const DockItem folder = folderItem("/srv/Plans");
    setList({folder});
    showFolder(folder.id);
    const DockItem before = stored(folder.id);

    // Checking and unchecking on the name key leaves the tile as it was.
    setReverse(true);
    // The name's natural direction is ascending, so the check mark stores false.
    EXPECT_EQ(stored(folder.id).sortAscending, false);
    EXPECT_TRUE(reverseChecked());
    setReverse(false);
    // Comparing the whole tile shows that unchecking clears the direction to absent; a stored true
    // would read the same but differ here.
    EXPECT_EQ(stored(folder.id), before);

    // With the name reversed, a date key clears the direction: newest first, unchecked.
    setReverse(true);
    ASSERT_TRUE(choose("Sort by", "Date Modified"));
    EXPECT_EQ(stored(folder.id).sortKey, StackSortKey::dateModified);
    EXPECT_EQ(stored(folder.id).sortAscending, std::nullopt);
    EXPECT_FALSE(reverseChecked());
    EXPECT_TRUE(hasText("Without the check mark: newest first."));

    // Reversed on a date key is the oldest first.
    setReverse(true);
    // A date sorts newest first by nature, so the same check mark that stored false for the name
    // stores true here.
    EXPECT_EQ(stored(folder.id).sortAscending, true);
    EXPECT_TRUE(reverseChecked());

    // Choosing the name again keeps it absent in the canonical form, and natural.
    ASSERT_TRUE(choose("Sort by", "Name"));
    // The tile held dateModified with ascending true. Both fields must go: true is the name's
    // natural direction, but the canonical form leaves it out.
    EXPECT_EQ(stored(folder.id), before);
    EXPECT_EQ(shown("Sort by"), "Name");
    EXPECT_FALSE(reverseChecked());
}

TEST_F(TileOptions, TheIconAndTintChoicesAreStepsOnlyWhenTheyChangeSomething) {
    const DockItem folder = folderItem("/srv/Plans");
    setList({folder});
    showFolder(folder.id);
    std::size_t before = steps();
    click("Stack");
    EXPECT_EQ(stored(folder.id).tileIcon, StackTileIcon::stack);
    EXPECT_TRUE(chosen("Stack"));
    click("Folder");
    EXPECT_EQ(stored(folder.id).tileIcon, std::nullopt);
    // Two steps, although the tile ends as it began: each click changed the stored icon.
    EXPECT_EQ(steps(), before + 2);

    before = steps();
    click("Red");
    EXPECT_EQ(stored(folder.id).tint, StackTint::red);
    EXPECT_TRUE(chosen("Red"));
    EXPECT_FALSE(chosen("No Color"));
    // The chosen swatch again: run, but nothing changes, so no step.
    click("Red");
    EXPECT_EQ(steps(), before + 1);
    click("Teal");
    click("No Color");
    EXPECT_EQ(stored(folder.id).tint, std::nullopt);
    // Red, Teal and No Color make three steps; the second click on Red added none.
    EXPECT_EQ(steps(), before + 3);
    // Undoing takes back only the last step, the change from Teal to No Color, and the open view
    // must follow.
    ASSERT_TRUE(model().undo());
    settle();
    EXPECT_EQ(stored(folder.id).tint, StackTint::teal);
    EXPECT_TRUE(chosen("Teal"));
}

TEST_F(TileOptions, NothingIsShownForATileOutsideTheShownListsTopLevel) {
    const DockItem inside = folderItem("/srv/Inner");
    const DockItem folder = folderItem("/srv/Plans");
    const DockItem spacer = DockItem::spacer(SpacerSize::large);
    setList({DockItem::group("Work", {inside}), folder, spacer});
    // The id exists in the list, but only as a member of the group, so the popover stays empty.
    showFolder(inside.id);
    EXPECT_FALSE(hasText("Folder options"));

    showFolder(folder.id);
    ASSERT_TRUE(hasText("Folder options"));
    showSpacer(spacer.id);
    ASSERT_TRUE(hasText("Spacer"));
    // Removed elsewhere: both popovers empty themselves at the next publication.
    setList({});
    EXPECT_FALSE(hasText("Spacer"));
    EXPECT_FALSE(hasText("Size"));
}

TEST_F(TileOptions, ASpacerShowsItsSizeAndStoresSmallAsAbsent) {
    const DockItem spacer = DockItem::spacer(SpacerSize::large);
    const DockItem plain = DockItem::spacer(SpacerSize::small);
    // With two spacers in the list, the view has to pick its tile by id and not by kind.
    setList({spacer, plain});
    showSpacer(plain.id);
    EXPECT_TRUE(chosen("Small"));
    EXPECT_TRUE(hasText("A gap half an icon wide."));

    showSpacer(spacer.id);
    EXPECT_TRUE(chosen("Large"));
    EXPECT_TRUE(hasText("A gap one icon wide."));
    const std::size_t before = steps();
    click("Flexible");
    EXPECT_EQ(stored(spacer.id).spacerSize, SpacerSize::flexible);
    EXPECT_TRUE(hasText("A flexible spacer makes this dock as long as its screen edge and pushes "
                        "the items apart. The alignment setting then has no effect."));
    click("Small");
    // Small is the default size, so choosing it clears the field instead of storing the value.
    EXPECT_EQ(stored(spacer.id).spacerSize, std::nullopt);
    EXPECT_TRUE(chosen("Small"));
    // The size shown already changes nothing.
    click("Small");
    // Large to Flexible and Flexible to Small are the two steps; the last click adds none.
    EXPECT_EQ(steps(), before + 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
