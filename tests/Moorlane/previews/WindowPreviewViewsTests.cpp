// The window preview panel's views: reusing cell views, the keyboard with its neighbours in a
// grid, the cell's layout and state drawing, pictures fading in once, and what assistive
// clients read and do.
#include "Moorlane/previews/WindowPreviewViews.h"

#include "QuilletUI/QuilletAccessibility.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::KeyCode;
using platform::Modifier;

// Each test gets a fresh fixture, so the view starts without cells and the log starts empty. The
// view reports through callbacks that append one string per call, which lets a test check which
// callback ran, for which cell and in what order with a single comparison.
class PreviewViewsTest : public ::testing::Test {
  protected:
    PreviewViewsTest() {
        view = std::make_shared<WindowPreviewView>(*app.record->fonts);
        view->onActivate = [this](std::size_t i) {
            log.push_back("activate " + std::to_string(i));
        };
        view->onClose = [this](std::size_t i) { log.push_back("close " + std::to_string(i)); };
        view->onMinimize = [this](std::size_t i) {
            log.push_back("minimize " + std::to_string(i));
        };
        view->onCancel = [this] { log.push_back("cancel"); };
    }

    static std::vector<WindowPreviewCell> cellsOf(std::size_t count, bool controls = true) {
        std::vector<WindowPreviewCell> made;
        for (std::size_t i = 0; i < count; ++i) {
            made.push_back({.title = "Window " + std::to_string(i), .hasControls = controls});
        }
        return made;
    }
    // `columns` cells of 100 × 80 per row, rows from the top down.
    static std::vector<Rect> grid(std::size_t count, std::size_t columns) {
        std::vector<Rect> frames;
        for (std::size_t i = 0; i < count; ++i) {
            // Index 4 with 3 columns is column 1 of row 1: x = 10 + 110 = 120 and y = 200 - 90 =
            // 110. The division by columns must stay an integer division before the cast, or cells
            // in one row would get different heights. `columns` must not be 0 unless `count` is 0
            // too.
            const double x = 10 + 110.0 * static_cast<double>(i % columns);
            const double y = 200 - 90.0 * static_cast<double>(i / columns);
            frames.push_back({{x, y}, {100, 80}});
        }
        return frames;
    }
    void configure(std::size_t count, std::size_t columns, bool controls = true) {
        view->configure(cellsOf(count, controls), grid(count, columns), "Windows of Atlas", true);
    }
    // Hands the event straight to the view, so keyboard tests need neither a window nor focus.
    void key(std::uint16_t code, platform::ModifierFlags modifiers = {}) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.modifiers = modifiers;
        view->keyDown(event);
    }
    // Returns the calls logged since the last time and empties the log, so one check never sees
    // the calls of an earlier one.
    std::vector<std::string> taken() { return std::exchange(log, {}); }

    // Declared before the view because the view is built with this application's fonts. Members
    // are destroyed in reverse order, so the fixture lets go of the view first.
    SimulatedApplication app;
    std::shared_ptr<WindowPreviewView> view;
    std::vector<std::string> log;
};

TEST_F(PreviewViewsTest, CellViewsAreReusedAndASelectionStaysInRange) {
    configure(8, 4);
    const auto first = view->cellViews().front();
    // Index 6 exists among eight cells but not among five, so the next configure has to move the
    // selection to the last cell, 4.
    view->select(6);
    configure(5, 4);
    EXPECT_EQ(view->cellViews().size(), 5U);
    EXPECT_EQ(view->subviews().size(), 5U);
    // Compares identity, not content: the first cell view must be the same object after the number
    // of cells shrinks.
    EXPECT_EQ(view->cellViews().front(), first);
    EXPECT_EQ(view->selectedIndex(), 4U);
    EXPECT_TRUE(view->cellViews()[4]->isSelected);
    // Fewer frames than cells: the rest get an empty frame.
    view->configure(cellsOf(3), grid(2, 4), "Windows of Atlas", true);
    // The grid has two frames for three cells, so index 2 is the one left without a frame.
    EXPECT_EQ(view->cellViews()[2]->frame(), Rect{});
    view->configure({}, {}, "Windows of Atlas", true);
    EXPECT_EQ(view->selectedIndex(), std::nullopt);
}

TEST_F(PreviewViewsTest, TheKeyboard) {
    // One row of the table: the grid, the cell selected beforehand, the key pressed, then the
    // selection and the logged calls expected afterwards.
    struct Case {
        std::size_t count;
        std::size_t columns;
        std::size_t from;
        std::uint16_t key;
        platform::ModifierFlags modifiers;
        std::optional<std::size_t> selected;
        std::vector<std::string> calls;
    };
    const platform::ModifierFlags none{};
    const platform::ModifierFlags command = Modifier::command;
    // Up and Down look for a cell in the same column first. With five cells in rows of three, Down
    // from 2 finds nothing below, as the second row holds only 3 and 4, so it goes on to the next
    // cell, 3. From 1 in a full grid of six it lands on 1 + 3 = 4.
    const Case cases[] = {
        // One row: Right wraps, Down is Tab, Up is Shift-Tab.
        {3, 3, 2, KeyCode::rightArrow, none, 0, {}},
        {3, 3, 0, KeyCode::leftArrow, none, 2, {}},
        {3, 3, 1, KeyCode::downArrow, none, 2, {}},
        {3, 3, 0, KeyCode::tab, none, 1, {}},
        {3, 3, 0, KeyCode::tab, Modifier::shift, 2, {}},
        // Two rows of three: straight up and down, else the previous or next cell.
        {6, 3, 4, KeyCode::upArrow, none, 1, {}},
        {6, 3, 1, KeyCode::downArrow, none, 4, {}},
        {5, 3, 3, KeyCode::rightArrow, none, 4, {}},
        {5, 3, 2, KeyCode::downArrow, none, 3, {}},
        // Keys that act on the current cell.
        {3, 3, 1, KeyCode::returnKey, none, 1, {"activate 1"}},
        {3, 3, 1, KeyCode::space, none, 1, {"activate 1"}},
        {3, 3, 1, KeyCode::keypadEnter, none, 1, {"activate 1"}},
        {3, 3, 1, 13, command, 1, {"close 1"}},
        {3, 3, 1, 46, command, 1, {"minimize 1"}},
        {3, 3, 1, 13, none, 1, {}},
        {3, 3, 1, KeyCode::escape, none, 1, {"cancel"}},
        // Another letter: closes with Command, ignored without.
        {3, 3, 1, 0, command, 1, {"cancel"}},
        {3, 3, 1, 0, none, 1, {}},
    };
    // All rows share one view, so each sets its own cells and selection before the key. The loop
    // variable must stay a reference: its distance from the start of the array is the row number
    // printed on failure.
    for (const Case &each : cases) {
        configure(each.count, each.columns);
        view->select(each.from);
        key(each.key, each.modifiers);
        EXPECT_EQ(view->selectedIndex(), each.selected) << &each - cases;
        EXPECT_EQ(taken(), each.calls) << &each - cases;
    }
    // Command-W on a cell without controls does nothing.
    configure(3, 3, /*controls=*/false);
    // Both shortcuts must be swallowed here. Falling through to the rule for other Command keys
    // would log a cancel.
    view->select(0);
    key(13, command);
    key(46, command);
    EXPECT_TRUE(taken().empty());
    // Without cells every key cancels.
    view->configure({}, {}, "Windows of Atlas", true);
    key(KeyCode::leftArrow);
    EXPECT_EQ(taken(), std::vector<std::string>{"cancel"});
}

TEST_F(PreviewViewsTest, CellLayoutAndState) {
    configure(1, 1);
    PreviewCellView &cell = *view->cellViews()[0];
    // A narrow cell makes the insets visible: 20 wide less 6 on either side leaves 8 for the
    // label.
    cell.setFrame({{0, 0}, {20, 40}});
    cell.layout();
    EXPECT_EQ(cell.label().frame(), (Rect{{6, 3}, {8, 16}}));
    // The picture area starts 4 points above the title strip.
    EXPECT_GE(cell.imageLayer()->position.y - cell.imageLayer()->bounds.height() / 2, 26);

    // Hover shows the controls only for a cell that offers them; selection draws the border.
    EXPECT_TRUE(cell.closeButton().hidden);
    cell.mouseEntered();
    EXPECT_FALSE(cell.closeButton().hidden);
    EXPECT_FALSE(cell.minimizeButton().hidden);
    EXPECT_NEAR(cell.layer()->background->alpha, 0.14, 1e-9);
    cell.mouseExited();
    EXPECT_TRUE(cell.closeButton().hidden);
    EXPECT_EQ(cell.layer()->background->alpha, 0);
    view->select(0);
    EXPECT_EQ(cell.layer()->borderWidth, 2);
    {
        // The option holds only inside this block. The state is refreshed by hand so that the cell
        // reads it, and the cell is selected but no longer hovered, so 0.3 is not the hover fill
        // from above.
        QuilletAccessibility::ScopedProvider contrast(
            QuilletAccessibility::Option::increaseContrast, [] { return true; });
        cell.updateState();
        EXPECT_NEAR(cell.layer()->background->alpha, 0.3, 1e-9);
    }

    // A minimised window is drawn faded; a picture hides the icon.
    WindowPreviewCell minimized{.title = "Draft", .isMinimized = true, .hasControls = true};
    cell.configure(minimized, 0, view);
    EXPECT_FLOAT_EQ(cell.imageLayer()->opacity, 0.55F);
    EXPECT_FLOAT_EQ(cell.iconLayer()->opacity, 0.55F);
    EXPECT_FALSE(cell.iconLayer()->hidden);
    EXPECT_EQ(cell.minimizeButton().accessibilityLabel, "Restore Window");
    // The drawing does nothing because only the presence of a picture matters here, not its
    // pixels.
    cell.setImage(
        platform::Image::drawn({40, 30}, [](platform::Canvas &, platform::Appearance) {}));
    EXPECT_TRUE(cell.iconLayer()->hidden);
    EXPECT_TRUE(cell.imageLayer()->contents);
}

// The hint's text wraps onto two lines at most beside its button, and keeps to one where it
// fits.
TEST_F(PreviewViewsTest, TheHintWrapsItsTextOntoTwoLinesAtMost) {
    const platform::Fonts &fonts = *app.record->fonts;
    PictureHintView hint(fonts);
    const platform::Label &label = hint.label();
    EXPECT_TRUE(label.wraps);
    EXPECT_EQ(label.maximumLines, 2);
    const double line = fonts.lineHeight(label.font);
    // Lays the hint out at a width and returns the height of its text without the label's padding,
    // so results compare directly with multiples of the line height. Every call also checks the
    // gap of 8 before the button and that the button ends at the right edge.
    const auto laidOut = [&](double width) {
        hint.setFrame({{0, 0}, {width, 44}});
        hint.layout();
        EXPECT_LE(label.frame().maxX(), hint.button().frame().minX() - 8) << width;
        EXPECT_EQ(hint.button().frame().maxX(), width);
        return label.frame().height() - platform::Label::padding.height;
    };
    // Narrow: the text would take more than two lines.
    ASSERT_GT(fonts.lines(label.text, label.font, 40).size(), 2U);
    // Adds the button, the gap and the padding to 40, which leaves exactly 40 points for the text.
    EXPECT_DOUBLE_EQ(
        laidOut(40 + hint.button().fittingSize().width + 8 + platform::Label::padding.width),
        2 * line);
    EXPECT_DOUBLE_EQ(laidOut(600), line);
}

TEST_F(PreviewViewsTest, OnlyTheFirstPictureFadesIn) {
    configure(2, 2);
    const auto picture = [] {
        return platform::Image::drawn({40, 30}, [](platform::Canvas &, platform::Appearance) {});
    };
    view->setImage(picture(), 0);
    EXPECT_NE(view->cellViews()[0]->imageLayer()->animation("picture"), nullptr);
    // Without this the first fade could still be on the layer, and the next check could not tell
    // whether a second one was added.
    view->cellViews()[0]->imageLayer()->removeAllAnimations();
    view->setImage(picture(), 0);
    EXPECT_EQ(view->cellViews()[0]->imageLayer()->animation("picture"), nullptr);
    EXPECT_TRUE(view->cells()[0].image);
    {
        QuilletAccessibility::ScopedProvider still(QuilletAccessibility::Option::reduceMotion,
                                                   [] { return true; });
        // Cell 1 has no picture yet and would otherwise fade in, so reduced motion is the only
        // reason for the missing animation.
        view->setImage(picture(), 1);
        EXPECT_EQ(view->cellViews()[1]->imageLayer()->animation("picture"), nullptr);
    }
    // Out of range: ignored.
    view->setImage(picture(), 5);
    EXPECT_EQ(view->cells().size(), 2U);
}

TEST_F(PreviewViewsTest, WhatAssistiveClientsReadAndDo) {
    // The assistive client reads the view through a window, so this test needs a real place for it
    // on screen.
    auto window = app.record->windows->makeWindow({.level = 0});
    window->setFrame({{100, 100}, {400, 300}}, false);
    view->setFrame({{0, 0}, {400, 300}});
    window->setContentView(view);
    window->orderFrontRegardless();
    std::vector<WindowPreviewCell> cells = cellsOf(2);
    // The two cells differ on purpose: the first offers no controls and so no custom actions, the
    // second is minimized and so has a value and a restore action.
    cells[1].isMinimized = true;
    cells[0].hasControls = false;
    view->configure(cells, grid(2, 2), "Windows of Atlas", true);
    auto &accessibility =
        static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    platform::sim::AssistiveClient client(*window, accessibility);
    const auto tree = client.tree();
    // Stops the test here on a mismatch, since the lines below index into the tree.
    ASSERT_EQ(tree.size(), 1U);
    const auto &list = tree.front();
    EXPECT_EQ(list.role, platform::AccessibleRole::list);
    EXPECT_EQ(list.label, "Windows of Atlas");
    ASSERT_EQ(list.children.size(), 2U);
    EXPECT_EQ(list.children[0].role, platform::AccessibleRole::button);
    EXPECT_EQ(list.children[0].label, "Window 0");
    EXPECT_EQ(list.children[0].value, std::nullopt);
    EXPECT_TRUE(list.children[0].customActions.empty());
    EXPECT_EQ(list.children[1].value, "minimized");
    EXPECT_EQ(list.children[1].customActions,
              (std::vector<std::string>{"Close Window", "Restore Window"}));

    // Restoring goes through the same callback as minimizing, so the log says "minimize 1". Unlike
    // a press, it has run by the time the call returns.
    EXPECT_TRUE(client.invoke(list.children[1].identifier, "Restore Window"));
    EXPECT_EQ(taken(), std::vector<std::string>{"minimize 1"});
    // A press activates on the next turn.
    EXPECT_TRUE(client.press(list.children[0].identifier));
    EXPECT_TRUE(taken().empty());
    app.time.runUntilIdle();
    EXPECT_EQ(taken(), std::vector<std::string>{"activate 0"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
