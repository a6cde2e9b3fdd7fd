// The titles of stack options and spacer sizes, the tint swatches, and the "Color" and "View
// content as" submenus with their check marks and edits.
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::MenuItemState;

// Joins the titles in table order, with a comma after the last one too, so one string comparison
// pins the wording, the order and the number of options.
template <class E> std::string titles() {
    std::string out;
    for (const auto &[value, raw] : RawEnumTable<E>::entries) {
        out += title(value) + ",";
    }
    return out;
}

TEST(StackOptionTitles, TitlesColoursAndSwatches) {
    SimulatedApplication app;
    EXPECT_EQ(titles<StackTint>(), "Red,Orange,Yellow,Green,Teal,Blue,Purple,Pink,");
    EXPECT_EQ(titles<StackSortKey>(), "Name,Date Added,Date Modified,Date Created,Kind,");
    EXPECT_EQ(titles<StackStyle>(), "Automatic,Fan,Grid,List,Menu,");
    EXPECT_EQ(titles<SpacerSize>(), "Small,Large,Flexible,");
    EXPECT_EQ(systemColor(StackTint::teal), platform::SystemColor::teal);

    for (const auto &[tint, raw] : RawEnumTable<StackTint>::entries) {
        const auto image = swatch(tint);
        EXPECT_EQ(image->size(), (Size{12, 12}));
        EXPECT_EQ(image->accessibilityDescription(), title(tint));
        for (const auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
            // A fresh canvas for each appearance keeps the count below to the fills of a single
            // draw.
            platform::RecordingCanvas canvas;
            image->draw(canvas, appearance);
            const auto fills = canvas.callsOf<platform::RecordingCanvas::Fill>();
            ASSERT_EQ(fills.size(), 1u) << raw;
            // The dot leaves a margin of one on each side: 1 + 10 + 1 fills the 12 of the image.
            EXPECT_EQ(fills[0].path, platform::BezierPath::ellipse(Rect{{1, 1}, {10, 10}}));
            // The inner call maps the tint to a system color, the outer one resolves that color
            // for the appearance being drawn.
            EXPECT_EQ(fills[0].color, platform::systemColor(systemColor(tint), appearance));
        }
    }
}

// The checked titles of a submenu, and what choosing each item did to a copy of the item.
struct Built {
    std::vector<std::string> checked;
    std::vector<DockItem> chosen;
};

// Runs one of the submenu builders on an empty menu, then calls the handler of each entry in
// order. Separators are skipped, so an index into the chosen list counts only the entries that can
// be picked.
Built build(void (*add)(platform::Menu &, const DockItem &, DockMenus::ChangeItem),
            const DockItem &item, const std::string &expectedTitle) {
    platform::Menu menu;
    Built built;
    // Each edit gets its own copy of the item, so one choice never shows in the next. The callback
    // holds references to locals, so the handlers have to run before this function returns.
    add(menu, item, [&](const DockMenus::ItemEdit &edit) {
        DockItem copy = item;
        edit(copy);
        built.chosen.push_back(copy);
    });
    EXPECT_EQ(menu.items.size(), 1u);
    const auto &holder = menu.items.at(0);
    EXPECT_EQ(holder->title, expectedTitle);
    EXPECT_EQ(holder->submenu->title, expectedTitle);
    for (const auto &entry : holder->submenu->items) {
        if (entry->state == MenuItemState::on) {
            built.checked.push_back(entry->title);
        }
        if (!entry->separator) {
            EXPECT_TRUE(entry->enabled);
            EXPECT_TRUE(entry->handler) << entry->title;
            // The expectation above does not stop the test, so an empty handler must not be called
            // here.
            if (entry->handler) {
                entry->handler();
            }
        }
    }
    return built;
}

TEST(StackOptionMenus, ColorSubmenu) {
    SimulatedApplication app;
    DockItem folder{.kind = DockItemKind::folder, .path = "/f"};
    Built plain = build(&DockMenus::addTintMenu, folder, "Color");
    EXPECT_EQ(plain.checked, std::vector<std::string>{"No Color"});
    // "No Color" plus the eight tints. Index 0 clears the tint, and Teal, fifth in the table,
    // lands at index 5.
    ASSERT_EQ(plain.chosen.size(), 9u);
    EXPECT_FALSE(plain.chosen[0].tint);
    EXPECT_EQ(plain.chosen[5].tint, StackTint::teal);

    folder.tint = StackTint::teal;
    Built teal = build(&DockMenus::addTintMenu, folder, "Color");
    EXPECT_EQ(teal.checked, std::vector<std::string>{"Teal"});
    // Only an item that already has a tint shows that "No Color" really clears it.
    EXPECT_FALSE(teal.chosen[0].tint);
}

TEST(StackOptionMenus, StyleSubmenu) {
    SimulatedApplication app;
    DockItem folder{.kind = DockItemKind::folder, .path = "/f"};
    Built unset = build(&DockMenus::addStyleMenu, folder, "View content as");
    // An item without a stored style is marked as Automatic.
    EXPECT_EQ(unset.checked, std::vector<std::string>{"Automatic"});
    ASSERT_EQ(unset.chosen.size(), 5u);
    // Automatic is stored, not cleared.
    EXPECT_EQ(unset.chosen[0].stackStyle, StackStyle::automatic);
    // No extra entry comes before the styles, so the index is the table position: Automatic 0, Fan
    // 1, Grid 2.
    EXPECT_EQ(unset.chosen[2].stackStyle, StackStyle::grid);

    folder.stackStyle = StackStyle::list;
    EXPECT_EQ(build(&DockMenus::addStyleMenu, folder, "View content as").checked,
              std::vector<std::string>{"List"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
