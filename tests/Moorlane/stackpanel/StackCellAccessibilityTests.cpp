// The stack panel's cells as values and as assistive clients see them: equality of cells, roles
// and layout modes, the spoken value, the list of at most 2,000 entry elements that read
// everything live from the entries view, where they are on screen, and what the highlight tells.
#include "Moorlane/stackpanel/StackEntriesView.h"
#include "platform/graphics/Image.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AccessibleAction;
using platform::AccessibleElement;

std::vector<StackCell> titled(std::int64_t count) {
    std::vector<StackCell> cells;
    for (std::int64_t i = 0; i < count; ++i) {
        cells.push_back({.title = "e" + std::to_string(i)});
    }
    return cells;
}

TEST(StackCell, EqualityAndTheSpokenValue) {
    SimulatedApplication app;
    const auto picture =
        platform::Image::drawn({16, 16}, [](platform::Canvas &, platform::Appearance) {});
    const auto another =
        platform::Image::drawn({16, 16}, [](platform::Canvas &, platform::Appearance) {});
    const StackCell member{
        .role = StackCell::Role::member(Uuid::random()), .title = "Atlas", .icon = picture};
    StackCell same = member;
    EXPECT_EQ(member, same);
    same.icon = another; // the same picture drawn twice is another picture
    EXPECT_NE(member, same);
    EXPECT_NE(StackCell::Role::member(Uuid::random()), StackCell::Role::member(Uuid::random()));
    EXPECT_NE(StackCell::Role::finder(3), StackCell::Role::finder(4));
    EXPECT_EQ(StackCell::Role::entry(), StackCell::Role::entry());

    const std::vector<Rect> rows{{{0, 0}, {100, 40}}};
    const std::vector<Rect> icons{{{60, 0}, {40, 40}}};
    EXPECT_NE(StackLayoutMode::fan(rows, icons, true), StackLayoutMode::fan(rows, icons, false));
    EXPECT_EQ(StackLayoutMode::fan(rows, icons, true), StackLayoutMode::fan(rows, icons, true));
    EXPECT_NE(StackLayoutMode::grid(4, 64), StackLayoutMode::grid(4, 48));
    EXPECT_NE(StackLayoutMode::grid(4, 64), StackLayoutMode::list());
    EXPECT_EQ(StackLayoutMode::list(), StackLayoutMode::list());

    struct Case {
        StackCell cell;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {{.isBroken = true, .isRunning = true, .badge = "3"}, "not found"},
        {{.isRunning = true, .badge = "3"}, "running, 3 notifications"},
        {{.isRunning = true}, "running"},
        {{.isFolder = true, .isAlias = true}, "alias"},
        {{.isFolder = true}, "folder"},
        {{.title = "Report.pdf"}, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.cell.accessibilityValue(), c.value);
    }
}

class StackCellElements : public ::testing::Test {
  protected:
    void SetUp() override {
        view->setFrame({{0, 0}, {340, 600}});
        view->visibleArea = [] { return Rect{}; }; // no pictures asked for
        view->setCells(titled(2500), StackLayoutMode::list());
    }
    platform::sim::SimulatedAccessibility &accessibility() {
        return static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    }
    std::shared_ptr<platform::Window> show() {
        auto window = app.record->windows->makeWindow({.level = 30});
        window->setFrame({{100, 50}, {340, 600}}, true);
        window->setContentView(view);
        window->orderFrontRegardless();
        return window;
    }

    SimulatedApplication app;
    std::shared_ptr<StackEntriesView> view = std::make_shared<StackEntriesView>();
};

TEST_F(StackCellElements, TheListHoldsAnElementForEachOfTheFirst2000Entries) {
    AccessibleElement *list = view->accessibilityElement();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), platform::AccessibleRole::list);
    EXPECT_EQ(list->orientation(), platform::AccessibleOrientation::vertical);
    EXPECT_EQ(list->value(), "2500 items");
    EXPECT_EQ(list->label(), std::nullopt); // no controller
    const auto children = list->children();
    ASSERT_EQ(children.size(), 2000u);
    EXPECT_EQ(children[1999]->label(), "e1999");
    EXPECT_EQ(children[7]->role(), platform::AccessibleRole::button);
    EXPECT_TRUE(children[7]->enabled());
    EXPECT_EQ(children[7]->parent(), list);
    // Asked again with the same cells, the same elements.
    EXPECT_EQ(list->children(), children);
    EXPECT_EQ(view->accessibilityElementAt(2100), nullptr);

    // An element read after the cells changed speaks for the cell now at its index, or not at
    // all, and refuses to act beyond the cells.
    std::vector<StackCell> fewer = titled(2);
    fewer[1].title = "Notes";
    fewer[1].isFolder = true;
    view->setCells(fewer, StackLayoutMode::list());
    EXPECT_EQ(list->value(), "2 items");
    const auto fresh = list->children();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[1]->label(), "Notes");
    EXPECT_EQ(fresh[1]->value(), "folder");
    view->setCells(titled(1), StackLayoutMode::list());
    EXPECT_EQ(list->value(), "1 item");
    const StackCellAccessibilityElement stale(view, 1);
    EXPECT_EQ(stale.label(), std::nullopt);
    EXPECT_EQ(stale.value(), std::nullopt);
    EXPECT_EQ(stale.screenFrame(), Rect{});
    EXPECT_FALSE(
        const_cast<StackCellAccessibilityElement &>(stale).perform(AccessibleAction::press));

    // Once the view is gone every element answers nothing.
    const StackCellAccessibilityElement orphan(view, 0);
    view.reset();
    EXPECT_EQ(orphan.label(), std::nullopt);
    EXPECT_EQ(orphan.parent(), nullptr);
    EXPECT_FALSE(orphan.focused());
}

TEST_F(StackCellElements, ElementsAreOnScreenWhereTheirEntriesAreAndFollowTheHighlight) {
    AccessibleElement *list = view->accessibilityElement();
    // In no window: no frame.
    EXPECT_EQ(list->children()[2]->screenFrame(), Rect{});
    const auto window = show();
    // Row 2 of the flipped list lies 60 to 88 points below the top of the 600-point window.
    EXPECT_EQ(list->children()[2]->screenFrame(), (Rect{{100, 50 + 600 - 88}, {340, 28}}));
    EXPECT_EQ(list->hitTest({200, 50 + 600 - 70}), list->children()[2]);
    EXPECT_EQ(list->hitTest({200, 50 + 600 - 2}), list); // the margin above the first row
    EXPECT_EQ(list->focusedElement(), list);

    const std::size_t before = accessibility().notices().size();
    view->highlight(3, false);
    EXPECT_EQ(view->highlighted, 3);
    EXPECT_TRUE(list->children()[3]->focused());
    EXPECT_FALSE(list->children()[2]->focused());
    EXPECT_EQ(list->focusedElement(), list->children()[3]);
    ASSERT_EQ(accessibility().notices().size(), before + 1);
    EXPECT_EQ(accessibility().notices().back().notification,
              platform::AccessibleNotification::focusedElementChanged);
    EXPECT_EQ(accessibility().notices().back().label, "e3");
    // The same entry again tells nothing; an index outside the cells clears the highlight.
    view->highlight(3, false);
    EXPECT_EQ(accessibility().notices().size(), before + 1);
    view->highlight(2500, false);
    EXPECT_EQ(view->highlighted, std::nullopt);

    // Beyond the elements the entry is announced, with its value.
    std::vector<StackCell> cells = titled(2500);
    cells[2100].isFolder = true;
    view->setCells(cells, StackLayoutMode::list());
    EXPECT_EQ(accessibility().notices().back().notification,
              platform::AccessibleNotification::layoutChanged);
    view->highlight(2100, false);
    ASSERT_FALSE(accessibility().announcements().empty());
    EXPECT_EQ(accessibility().announcements().back(),
              (platform::sim::SimulatedAccessibility::Announcement{
                  "e2100, folder", platform::AnnouncementPriority::high}));
}

TEST_F(StackCellElements, PressAndShowMenuWaitForTheNextTurn) {
    show();
    AccessibleElement *element = view->accessibilityElement()->children()[4];
    // Without a controller nothing opens, but the actions are taken and run later, harmlessly.
    EXPECT_TRUE(element->perform(AccessibleAction::press));
    EXPECT_TRUE(element->perform(AccessibleAction::showMenu));
    EXPECT_FALSE(element->perform(AccessibleAction::increment));
    app.time.runUntilIdle();
    // The cells shrink before the turn: the press finds no cell and does nothing. (Elements go
    // with the cell list: clients read the list again after its layout-changed notice.)
    EXPECT_TRUE(element->perform(AccessibleAction::press));
    view->setCells(titled(2), StackLayoutMode::list());
    app.time.runUntilIdle();
    EXPECT_EQ(view->accessibilityElement()->children().size(), 2u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
