// One item row through a view host: its spoken name, warnings, icons by kind, background by
// state, the context menu's order, the accessibility actions and the remove button that shows on
// hover, on focus or while a preview reveals the controls.
#include "Moorlane/settings/items/ItemRow.h"

#include "Moorlane/settings/pages/PreviewRevealsControls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Mounts one ItemRow at a time in a ui::Host and checks it through the node tree, its modifiers
// and the callbacks it fires. The fixture owns the simulated application, the host and a log of
// callback names: a test takes a row from basic, adjusts it, hands it to open, then queries or
// drives the host. Input such as a hover needs settle before the tree is read again. Names,
// warning colours and icons are checked straight from ItemRow's static functions. The search below
// goes depth first, parent before children, and returns a pointer into the tree it was given, or
// null.
const ui::Node *findNode(const ui::Node &node, const std::function<bool(const ui::Node &)> &test) {
    if (test(node)) {
        return &node;
    }
    for (const ui::Node &child : node.children) {
        if (const ui::Node *found = findNode(child, test)) {
            return found;
        }
    }
    return nullptr;
}

// The key must be present and hold a double; std::get throws for another type, so a wrongly typed
// property fails the test instead of reading as a number.
double number(const ui::Props &props, const char *key) { return std::get<double>(props.at(key)); }

class ItemRowTest : public ::testing::Test {
  protected:
    // Builds a new host for each call; the assignment destroys the previous one, so node pointers
    // taken before a second open must not be used after it. The row comes by value, which lets a
    // test change its own copy and open it again.
    ui::Host &open(ItemRow row, platform::Appearance scheme = platform::Appearance::light,
                   bool revealed = false) {
        // The frame is the same 360 by 30 that settle lays out; change the two together. The
        // appearance goes in through the host's environment, the reveal flag through the node's.
        host = std::make_unique<ui::Host>(
            ui::Node(row).environment(previewRevealsControlsKey(), revealed).frame(360, 30),
            app.time.mainLoop(), *app.record->fonts, ui::Environment{.colorScheme = scheme});
        settle();
        return *host;
    }
    // The first run finishes pending work so that the layout sees its result; the second finishes
    // whatever the layout itself queued.
    void settle() {
        app.time.runUntilIdle();
        host->layout({360, 30});
        app.time.runUntilIdle();
    }
    const ui::Node &rowNode(const std::string &name) {
        const ui::Node *node = host->find(ui::Query::label(name));
        EXPECT_TRUE(node) << name;
        return *node;
    }
    // The paint of the row's background.
    ui::Props background(const std::string &name) {
        const ui::Node &row = rowNode(name);
        // Only the row's second child is searched, so a shape elsewhere in the row is not taken
        // for the background. With fewer than two children, or no shape there, the result is empty
        // props.
        const ui::Node *shape =
            row.children.size() > 1
                ? findNode(row.children[1],
                           [](const ui::Node &n) { return n.kind == ui::Kind::shape; })
                : nullptr;
        return shape ? shape->props : ui::Props{};
    }
    // Returns -1 when the button or its opacity modifier is absent, which keeps "not there" apart
    // from 0, "there but hidden".
    double removeOpacity(const std::string &title) {
        const ui::Node *button = host->find(ui::Query::label("Remove “" + title + "”"));
        const ui::Modifier *opacity =
            button ? button->modifier(ui::ModifierKind::opacity) : nullptr;
        return opacity ? number(opacity->props, "value") : -1;
    }
    // Describes the first of three rows, hence no move up. Each callback appends its name to
    // calls, so a test can check both which ones ran and in what order. The callbacks capture the
    // fixture.
    ItemRow basic(DockEntry entry) {
        return ItemRow{.entry = std::move(entry),
                       .position = 1,
                       .count = 3,
                       .canMoveUp = false,
                       .canMoveDown = true,
                       .moveUp = [this] { calls.push_back("up"); },
                       .moveDown = [this] { calls.push_back("down"); },
                       .remove = [this] { calls.push_back("remove"); }};
    }

    // Declared before the host because the host is given this application's main loop and fonts:
    // members are destroyed in reverse order, so the host goes first.
    SimulatedApplication app;
    std::unique_ptr<ui::Host> host;
    // Keeps growing across several open calls in one test unless the test clears it.
    std::vector<std::string> calls;
};

TEST_F(ItemRowTest, TheSpokenNameTellsMissingDetailsAndAnUnreadableIcon) {
    // Neither choose nor reset is set: the flag alone must add the warning sentence.
    const ItemIconActions unreadable{.isUnreadable = true};
    struct Case {
        DockEntry entry;
        std::optional<ItemIconActions> actions;
        const char *expected;
    };
    // The parts are joined with a comma in a fixed order: title, then "not found" or the detail,
    // then the icon warning. A missing entry drops its detail, so "3 items" is not spoken in the
    // first case. Empty braces for the actions mean no value.
    const Case cases[] = {
        {{.title = "Atlas", .isMissing = true, .detail = "3 items"}, {}, "Atlas, not found"},
        {{.kind = DockItemKind::folder, .title = "Plans", .detail = "Grid · by name"},
         {},
         "Plans, Grid · by name"},
        {{.title = "Atlas"}, {}, "Atlas"},
        {{.kind = DockItemKind::separator, .title = "ignored"}, {}, "Separator"},
        {{.title = "Atlas"},
         unreadable,
         "Atlas, The custom icon can’t be read. The standard icon is shown."},
        {{.title = "Atlas", .isMissing = true},
         unreadable,
         "Atlas, not found, The custom icon can’t be read. The standard icon is shown."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ItemRow::accessibilityName(c.entry, c.actions), c.expected);
    }
    // The visible title follows the same rule as the spoken name: for a separator the kind wins
    // over any stored title.
    EXPECT_EQ(ItemRow::title({.kind = DockItemKind::separator, .title = "x"}), "Separator");
}

// Both warnings are set on one row, so the test also shows that neither hides the other.
TEST_F(ItemRowTest, AMissingAppAndAnUnreadableIconAreShownWithTheirTooltips) {
    ItemRow row = basic({.title = "Atlas", .isMissing = true});
    row.iconActions = ItemIconActions{.choose = [] {}, .isUnreadable = true};
    open(row, platform::Appearance::dark);
    const ui::Node *missing = host->find(ui::Query::label("Not found"));
    // Has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_TRUE(missing);
    EXPECT_EQ(std::get<std::string>(missing->props.at("symbol")), "questionmark.circle.fill");
    const ui::Node &tree = host->tree();
    // Matches just the start of the tooltip, so the words after the dash can change without
    // breaking the test. The modifier is null on nodes without a tooltip and is tested before its
    // text is read.
    const ui::Node *tip = findNode(tree, [](const ui::Node &n) {
        const ui::Modifier *help = n.modifier(ui::ModifierKind::help);
        return help && std::get<std::string>(help->props.at("text")).starts_with("Not found –");
    });
    EXPECT_TRUE(tip);
    const ui::Node *unreadable = host->find(ui::Query::label("Icon can’t be read"));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(std::get<std::string>(unreadable->props.at("symbol")),
              "exclamationmark.triangle.fill");
    // The colours come from the static function, not from the drawn icons: a bright orange on
    // dark, a much darker one on light.
    EXPECT_EQ(ItemRow::warningColor(platform::Appearance::dark),
              (platform::Color{1.0, 0.7, 0.36, 1}));
    EXPECT_EQ(ItemRow::warningColor(platform::Appearance::light),
              (platform::Color{0.62, 0.28, 0.0, 1}));
}

// One row is opened three times with one state fewer each time, so each stage shows what the next
// state in line paints.
TEST_F(ItemRowTest, TheBackgroundFollowsDraggedThenCursorThenHover) {
    ItemRow row = basic({.title = "Atlas"});
    // Dragged and cursor are set together so that precedence decides the result.
    row.isDragged = true;
    row.isCursor = true;
    open(row, platform::Appearance::dark);
    ui::Props paint = background("Atlas");
    EXPECT_DOUBLE_EQ(number(paint, "fillRed"), 0.28);
    EXPECT_DOUBLE_EQ(number(paint, "fillAlpha"), 1);
    EXPECT_FALSE(paint.contains("strokeWidth")) << "no cursor border while dragged";
    EXPECT_EQ(number(paint, "cornerRadius"), 6);
    // One key starting with "shadow" is enough; the shadow's values are left open.
    bool shadowed = false;
    for (const auto &[key, value] : paint) {
        shadowed = shadowed || key.starts_with("shadow");
    }
    EXPECT_TRUE(shadowed);

    row.isDragged = false;
    // Without an appearance argument the row opens in light, so the alphas from here on are those
    // of the light scheme.
    open(row);
    paint = background("Atlas");
    EXPECT_DOUBLE_EQ(number(paint, "fillAlpha"), 0.18);
    EXPECT_DOUBLE_EQ(number(paint, "strokeWidth"), 1.5);
    EXPECT_DOUBLE_EQ(number(paint, "strokeAlpha"), 0.8);

    row.isCursor = false;
    open(row);
    // An idle row still has its background shape, with a fill alpha of 0 rather than no shape at
    // all.
    EXPECT_DOUBLE_EQ(number(background("Atlas"), "fillAlpha"), 0);
    host->hover(ui::Query::label("Atlas"), true);
    settle();
    EXPECT_DOUBLE_EQ(number(background("Atlas"), "fillAlpha"), 0.05);
}

TEST_F(ItemRowTest, TheRemoveButtonShowsOnHoverFocusOrWhenRevealed) {
    open(basic({.title = "Atlas"}));
    EXPECT_EQ(removeOpacity("Atlas"), 0);
    host->hover(ui::Query::label("Atlas"), true);
    settle();
    EXPECT_EQ(removeOpacity("Atlas"), 1);
    // The pointer leaves before the focus arrives, so the opacity of 1 further down can come from
    // focus alone.
    host->hover(ui::Query::label("Atlas"), false);
    settle();
    EXPECT_EQ(removeOpacity("Atlas"), 0);
    // The button takes focus while its opacity is 0, and that focus is what brings it into view.
    ASSERT_TRUE(host->focus(ui::Query::label("Remove “Atlas”")));
    settle();
    EXPECT_EQ(removeOpacity("Atlas"), 1);

    // A new host with neither hover nor focus: the reveal flag is the only reason left for the
    // button to show.
    open(basic({.title = "Atlas"}), platform::Appearance::light, true);
    EXPECT_EQ(removeOpacity("Atlas"), 1);
    ASSERT_TRUE(host->click(ui::Query::label("Remove “Atlas”")));
    EXPECT_EQ(calls, std::vector<std::string>{"remove"});
}

TEST_F(ItemRowTest, TheContextMenuOrdersExtrasIconCommandsMovesAndRemoval) {
    ItemRow row = basic({.title = "Atlas"});
    row.contextExtras = {{.title = "Show in Finder", .action = [] {}}};
    // With choose but no reset, "Use Standard Icon" is still listed, but disabled.
    row.iconActions = ItemIconActions{.choose = [this] { calls.push_back("choose"); }};
    open(row);
    std::vector<ui::MenuItem> items = host->menu(ui::Query::label("Atlas"));
    std::vector<std::string> titles;
    std::vector<bool> enabled;
    for (const ui::MenuItem &item : items) {
        // Writing dividers as a dash lets one comparison cover the order of the items and the
        // place of the dividers.
        titles.push_back(item.separator ? "—" : item.title);
        enabled.push_back(item.enabled);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Show in Finder", "Choose Icon…", "Use Standard Icon", "—",
                                        "Move Up", "Move Down", "—", "Remove from Dock"}));
    // The indexes count dividers too, in step with titles: 2 is "Use Standard Icon", 4 "Move Up",
    // 5 "Move Down".
    EXPECT_FALSE(enabled[2]) << "no custom icon to reset";
    EXPECT_FALSE(enabled[4]) << "the first row cannot move up";
    EXPECT_TRUE(enabled[5]);
    EXPECT_TRUE(host->chooseMenuItem(ui::Query::label("Atlas"), "Choose Icon…"));
    EXPECT_TRUE(host->chooseMenuItem(ui::Query::label("Atlas"), "Move Down"));
    EXPECT_EQ(calls, (std::vector<std::string>{"choose", "down"}));

    // Without icon actions (a folder, the mirrored list): neither item, nor their divider.
    open(basic({.kind = DockItemKind::folder, .title = "Plans"}));
    titles.clear();
    for (const ui::MenuItem &item : host->menu(ui::Query::label("Plans"))) {
        titles.push_back(item.separator ? "—" : item.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Move Up", "Move Down", "—", "Remove from Dock"}));
}

TEST_F(ItemRowTest, AccessibilityActionsMoveOnlyWhereTheRowCanAndOfferOptionsAndIcons) {
    ItemRow row = basic({.title = "Atlas"});
    // This form of options runs a callback; the popover form comes later in the test.
    row.options = ItemOptions::run([this] { calls.push_back("options"); });
    row.iconActions =
        ItemIconActions{.choose = [] {}, .reset = [this] { calls.push_back("reset"); }};
    open(row);
    // The query names a label, not a node, so it stays usable after the row is opened in a new
    // host.
    const ui::Query query = ui::Query::label("Atlas");
    EXPECT_FALSE(host->performAccessibilityAction(query, "Move Up")) << "the first row";
    EXPECT_TRUE(host->performAccessibilityAction(query, "Move Down"));
    EXPECT_TRUE(host->performAccessibilityAction(query, "Options"));
    EXPECT_TRUE(host->performAccessibilityAction(query, "Use Standard Icon"));
    EXPECT_TRUE(host->performAccessibilityAction(query, "Remove from Dock"));
    // The refused "Move Up" left no "up" in the log.
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "options", "reset", "remove"}));
    EXPECT_EQ(rowNode("Atlas").accessibility("value"), "1 of 3");

    // An options action runs on click and never opens a popover.
    calls.clear();
    ASSERT_TRUE(host->click(ui::Query::label("Options for “Atlas”")));
    settle();
    EXPECT_EQ(calls, std::vector<std::string>{"options"});
    EXPECT_FALSE(
        findNode(host->tree(), [](const ui::Node &n) { return n.kind == ui::Kind::popover; }));

    // A popover opens on click and from the "Options" action.
    row.options = ItemOptions::inPopover([] { return ui::text("Folder options"); });
    // Without icon actions the row must also refuse the icon command as an accessibility action.
    row.iconActions.reset();
    open(row);
    EXPECT_FALSE(host->performAccessibilityAction(query, "Choose Icon…"));
    ASSERT_TRUE(host->click(ui::Query::label("Options for “Atlas”")));
    settle();
    EXPECT_TRUE(host->find(ui::Query::text("Folder options")));
    // Closed first, so that the text found at the end can only come from the "Options" action.
    ASSERT_TRUE(host->closePopover());
    settle();
    EXPECT_FALSE(host->find(ui::Query::text("Folder options")));
    EXPECT_TRUE(host->performAccessibilityAction(query, "Options"));
    settle();
    EXPECT_TRUE(host->find(ui::Query::text("Folder options")));
}

TEST_F(ItemRowTest, IconsFollowTheKindAndTheSpacerSize) {
    // Gives the width of the outermost node that has one, because the search visits a parent
    // before its children; -1 if none has.
    const auto widthOf = [](const ui::Node &node) {
        const ui::Node *framed = findNode(node, [](const ui::Node &n) {
            const ui::Modifier *frame = n.modifier(ui::ModifierKind::frame);
            return frame && frame->props.contains("width");
        });
        return framed ? number(framed->modifier(ui::ModifierKind::frame)->props, "width") : -1;
    };
    // The kind and the key are checked before the value is read, so images without a symbol are
    // skipped.
    const auto hasSymbol = [](const ui::Node &node, const char *symbol) {
        return findNode(node, [symbol](const ui::Node &n) {
                   return n.kind == ui::Kind::image && n.props.contains("symbol") &&
                          std::get<std::string>(n.props.at("symbol")) == symbol;
               }) != nullptr;
    };
    const ui::Environment environment;
    struct Case {
        std::optional<SpacerSize> size;
        double width;
        bool arrow;
    };
    // An unset size looks like large: 18 wide, no arrow. Flexible has the same width, so the arrow
    // alone tells it apart.
    const Case cases[] = {{SpacerSize::small, 10, false},
                          {SpacerSize::large, 18, false},
                          {SpacerSize::flexible, 18, true},
                          {std::nullopt, 18, false}};
    for (const Case &c : cases) {
        const ui::Node icon =
            ItemRow::icon({.kind = DockItemKind::spacer, .spacerSize = c.size}, environment);
        EXPECT_EQ(widthOf(icon), c.width);
        EXPECT_EQ(hasSymbol(icon, "arrow.left.and.right"), c.arrow);
    }
    EXPECT_EQ(widthOf(ItemRow::icon({.kind = DockItemKind::separator}, environment)), 1.5);
    EXPECT_TRUE(hasSymbol(ItemRow::icon({.title = "No icon"}, environment), "app.dashed"));
    // One opaque black pixel is picture enough to replace the placeholder symbol.
    const auto picture =
        platform::Image::fromBitmap({.width = 1, .height = 1, .rgbaPremultiplied = {0, 0, 0, 255}});
    EXPECT_FALSE(hasSymbol(ItemRow::icon({.icon = picture}, environment), "app.dashed"));
    // The tile's own picture, as the dock draws it.
    const ui::Node pictured = ItemRow::icon({.icon = picture}, environment);
    // Looks for the given picture itself; a missing placeholder alone would not prove that it is
    // drawn.
    EXPECT_NE(findNode(pictured,
                       [&picture](const ui::Node &n) {
                           return n.kind == ui::Kind::image && n.picture == picture;
                       }),
              nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
