// The search field and the table on the simulated desktop: typing through the window's field
// editor with the commands offered to the delegate first and its undo history, a table's rows,
// selection, scrolling, clicks and keys with the elements a screen reader sees, the cell's fixed
// layout, a titled window's close button, the default button's Return, disabled controls, the
// check box and the read-only text view.
#include "platform/windows/SearchField.h"
#include "platform/windows/TableView.h"

#include "platform/access/AccessibleElement.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// The shared fixture holds one window at (100, 100), 400 by 300, filled by a plain content view. A
// derived SetUp has to call this one before touching the window, which is null until then, and
// then adds its own controls to the content view.
class ControlWindow : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    ControlWindow() : SimulatedRecord({.install = true}) {}

    void SetUp() override {
        desktop->launch(sim::ownApplication());
        // Titled but not closable: the close button test relies on this window having no close
        // button.
        window = platform->windows->makeWindow(
            {.nonactivatingPanel = false, .borderless = false, .level = 3, .titled = true});
        window->setFrame({{100, 100}, {400, 300}}, true);
        content->setFrame({{0, 0}, {400, 300}});
        window->setContentView(content);
        window->orderFrontRegardless();
        // Simulated keys are sent without naming a window, so the window under test is made key
        // before a test types.
        window->makeKey();
    }

    // Base classes are built before members, so the record's platform and desktop already exist
    // when they are dereferenced here.
    sim::Input input{*platform, *desktop};
    // Built before a derived fixture's members and destroyed after them, so the controls made from
    // it there never see it missing.
    sim::SimulatedFonts fonts;
    std::shared_ptr<View> content = std::make_shared<View>();
    std::shared_ptr<Window> window;
};

// Puts a focused search field in the window and records what its delegate hears: the whole text
// after each change, and the name of each command offered.
class SearchFieldTest : public ControlWindow {
  protected:
    void SetUp() override {
        ControlWindow::SetUp();
        field->placeholder = "Search";
        field->setFrame({{10, 250}, {380, 30}});
        field->delegate.textDidChange = [this] { changes.push_back(field->text()); };
        // Returning true claims a command. Only moveDown: is claimed, so any other is recorded
        // here and then left to the field.
        field->delegate.doCommand = [this](std::string_view command) {
            offered.emplace_back(command);
            return command == "moveDown:";
        };
        content->addSubview(field);
        // A fatal failure in SetUp keeps the test body from running, so no test types into a field
        // that lacks the focus.
        ASSERT_TRUE(window->makeFirstResponder(field.get()));
        ASSERT_EQ(window->fieldEditorControl(), field.get());
    }
    // Each character comes with key code 0, so the field has to work from the characters. Keys
    // such as Delete or Tab are sent by their key code instead.
    void type(const std::string &characters) { input.key(0, {}, characters); }

    std::shared_ptr<SearchField> field = std::make_shared<SearchField>(fonts);
    std::vector<std::string> changes;
    std::vector<std::string> offered;
};

TEST_F(SearchFieldTest, TypingAndDeletingTellTheDelegateAtEveryKeystroke) {
    type("n");
    type("o");
    // One character of two scalars, deleted as one.
    type("e\u0301");
    // The accented letter is an e followed by a combining accent, three bytes in UTF-8. Deleting
    // by byte would leave broken text and deleting by scalar would leave "noe"; the next check
    // wants "no".
    EXPECT_EQ(field->text(), "noe\u0301");
    input.key(KeyCode::deleteKey);
    EXPECT_EQ(field->text(), "no");
    EXPECT_EQ(changes, (std::vector<std::string>{"n", "no", "noe\u0301", "no"}));
    // Typed letters are not offered as commands, only the deletion is. The delegate declines it,
    // so the field deletes by itself and reports the new text.
    EXPECT_EQ(offered, std::vector<std::string>{"deleteBackward:"});

    // Not typing: a control character, a function key, and keys with Command or Control.
    type("\x01");
    type("\xEF\x9C\x80"); // U+F700, the up arrow's character
    // The same "a" without a modifier would be inserted, so these two keys show that the modifier
    // alone keeps it out.
    input.key(0, ModifierFlags(Modifier::command), "a");
    input.key(0, ModifierFlags(Modifier::control), "a");
    EXPECT_EQ(field->text(), "no");
    EXPECT_EQ(changes.size(), 4U);

    // Set by the program: the delegate hears nothing.
    field->setText("abc");
    EXPECT_EQ(changes.size(), 4U);
}

TEST_F(SearchFieldTest, CommandsGoToTheDelegateFirstAndTheFieldHandlesTheRest) {
    auto next = std::make_shared<TableView>();
    content->addSubview(next);
    field->nextKeyView = next;
    type("a");
    // Drops the entry for "a", so that what follows is only what the commands change. Typing
    // offered no command, so the other list is still empty.
    changes.clear();

    input.key(KeyCode::downArrow);
    EXPECT_EQ(field->text(), "a") << "taken by the delegate";
    // The delegate declines both of these, yet the text stays as it was: Return puts no newline
    // into the field.
    input.key(KeyCode::upArrow);
    input.key(KeyCode::returnKey);
    EXPECT_EQ(field->text(), "a");
    EXPECT_TRUE(changes.empty());
    // Escape left to the field clears it.
    input.key(KeyCode::escape);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, std::vector<std::string>{""});
    // Tab left to the field goes to its next key view.
    input.key(KeyCode::tab);
    // The names stand in the order the keys were pressed. The claimed moveDown: is among them
    // because the offer comes before anyone acts.
    EXPECT_EQ(offered, (std::vector<std::string>{"moveDown:", "moveUp:", "insertNewline:",
                                                 "cancelOperation:", "insertTab:"}));
    EXPECT_EQ(window->firstResponder(), next.get());
    // Once the focus has moved to the table, the window's field editor no longer serves any
    // control.
    EXPECT_EQ(window->fieldEditorControl(), nullptr);
}

TEST_F(SearchFieldTest, AScreenReaderSeesASearchFieldWithItsText) {
    field->accessibilityLabel = "Find";
    type("x");
    AccessibleElement *element = field->accessibilityElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), AccessibleRole::searchField);
    EXPECT_EQ(element->label(), "Find");
    EXPECT_EQ(element->value(), "x");
    EXPECT_TRUE(element->focused());
    // The field's origin (10, 250) in the content view plus the window's (100, 100) gives (110,
    // 350) on the screen.
    EXPECT_EQ(element->screenFrame(), (Rect{{110, 350}, {380, 30}}));
    field->accessibilityLabel.clear();
    // With no label of its own, the field is announced by its placeholder. The element fetched
    // earlier gives the new answer, so it reads the field's present state.
    EXPECT_EQ(element->label(), "Search");
}

// Five rows of 36 points make a table 180 tall inside a scroll view 100 tall, so 80 points are out
// of sight. The data source reads the titles when asked: a test edits that list and then reloads.
class TableViewTest : public ControlWindow {
  protected:
    void SetUp() override {
        ControlWindow::SetUp();
        table->rowHeight = 36;
        table->allowsEmptySelection = false;
        table->dataSource.numberOfRows = [this] { return titles.size(); };
        table->dataSource.viewForRow = [this](std::size_t row) {
            ++made;
            auto cell = std::make_shared<TableCellView>(fonts);
            cell->textField->text = titles[row];
            // Differs from the title on purpose, so that a test can tell which of the two a screen
            // reader is given.
            cell->accessibilityLabel = titles[row] + ", App";
            return cell;
        };
        // Capturing the fixture rather than the table's shared pointer keeps the table from owning
        // itself. The clicked row is read while the action runs, so it must be set before that.
        table->doubleAction = [this] { doubled.push_back(table->clickedRow()); };
        // 100 points tall, 20 from the window's bottom.
        scroll->setFrame({{0, 20}, {400, 100}});
        scroll->layout();
        scroll->setDocumentView(table);
        content->addSubview(scroll);
    }
    // The screen point of a row's middle.
    Point rowPoint(std::size_t row) const {
        // A null target view gives window coordinates, which the next line turns into screen
        // coordinates for the simulated pointer.
        const Rect inWindow = table->convertToView(table->rectOfRow(row), nullptr);
        return window->convertToScreen({inWindow.midX(), inWindow.midY()});
    }

    std::vector<std::string> titles{"Atlas", "Notes", "Mail", "Maps", "Music"};
    std::shared_ptr<TableView> table = std::make_shared<TableView>();
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>();
    int made = 0;
    std::vector<std::optional<std::size_t>> doubled;
};

TEST_F(TableViewTest, RowsFollowTheDataSourceAndTheSelectionTheRows) {
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 5U);
    EXPECT_EQ(made, 5);
    EXPECT_EQ(table->frame().size, (Size{400, 180}));
    // Rows are laid out from the first one on: row 2 starts at 2 * 36 = 72.
    EXPECT_EQ(table->rectOfRow(2), (Rect{{0, 72}, {400, 36}}));
    EXPECT_EQ(table->viewAtRow(2)->frame(), table->rectOfRow(2));
    // Forbidding an empty selection does not make a load select a row; it only stops a later
    // selectRow from clearing one.
    EXPECT_EQ(table->selectedRow(), std::nullopt);

    table->selectRow(3);
    EXPECT_EQ(table->selectedRow(), 3U);
    table->selectRow(9);
    table->selectRow(std::nullopt);
    EXPECT_EQ(table->selectedRow(), 3U) << "out of range, and no empty selection";

    // Every reload makes every row again; a selection beyond the rows goes.
    table->reloadData();
    EXPECT_EQ(made, 10);
    // The selection is kept by row number across the reload.
    EXPECT_EQ(table->selectedRow(), 3U);
    titles.resize(2);
    table->reloadData();
    // Row 3 is gone now that two rows are left. The selection becomes empty even though
    // allowsEmptySelection is false.
    EXPECT_EQ(table->selectedRow(), std::nullopt);

    // An inset table keeps its rows off the sides.
    table->style = TableView::Style::inset;
    // The margin is taken off both sides of the width, while the row's height and its start at 36
    // stay. The new style counts without a reload.
    EXPECT_EQ(table->rectOfRow(1),
              (Rect{{TableView::insetMargin, 36}, {400 - 2 * TableView::insetMargin, 36}}));
}

TEST_F(TableViewTest, ScrollingToARowClicksAndKeys) {
    table->reloadData();
    table->scrollRowToVisible(4);
    // The scroll goes just far enough: the last row ends at 180 and the visible part is 100 tall,
    // so the offset is 80.
    EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 180 - 100);
    table->scrollRowToVisible(0);
    EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 0);

    input.moveTo(rowPoint(1));
    input.click();
    EXPECT_EQ(table->selectedRow(), 1U);
    EXPECT_EQ(table->clickedRow(), 1U);
    EXPECT_TRUE(doubled.empty());
    // A double click runs the action once, with row 1 as the clicked row; the single click before
    // it ran nothing.
    input.click(2);
    EXPECT_EQ(doubled, (std::vector<std::optional<std::size_t>>{1U}));
    // The click also gave the table the focus, which the arrow keys below depend on.
    EXPECT_EQ(window->firstResponder(), table.get());

    input.key(KeyCode::downArrow);
    input.key(KeyCode::downArrow);
    EXPECT_EQ(table->selectedRow(), 3U);
    input.key(KeyCode::downArrow);
    input.key(KeyCode::downArrow);
    EXPECT_EQ(table->selectedRow(), 4U) << "the last row holds";
    // Nothing asked for this scroll: moving the selection by key brings the selected row into
    // view.
    EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 80);
    // Six presses for four steps up from row 4, so the extra two show that the selection stops at
    // row 0 instead of wrapping or clearing.
    for (int i = 0; i < 6; ++i) {
        input.key(KeyCode::upArrow);
    }
    EXPECT_EQ(table->selectedRow(), 0U);
}

TEST_F(TableViewTest, AScreenReaderSeesATableOfRows) {
    table->accessibilityLabel = "Results";
    table->reloadData();
    table->selectRow(1);
    AccessibleElement *element = table->accessibilityElement();
    EXPECT_EQ(element->role(), AccessibleRole::table);
    EXPECT_EQ(element->label(), "Results");
    const auto rows = element->children();
    ASSERT_EQ(rows.size(), 5U);
    EXPECT_EQ(rows[1]->role(), AccessibleRole::row);
    EXPECT_EQ(rows[1]->label(), "Notes, App");
    EXPECT_FALSE(rows[0]->selected());
    EXPECT_TRUE(rows[1]->selected());
    // The row's parent is the very element the table handed out, compared by address.
    EXPECT_EQ(rows[1]->parent(), element);
}

TEST(TableCellViewLayout, ImageTitleAndDetailSitAtTheirFixedPlaces) {
    const sim::SimulatedFonts fonts;
    TableCellView cell(fonts);
    cell.textField->text = "A title that is much too long to fit beside its detail";
    cell.detailField->text = "In the dock";
    cell.setFrame({{0, 0}, {300, 36}});
    cell.layout();
    // A 24 point image in a 36 point row leaves (36 - 24) / 2 = 6 above and below.
    EXPECT_EQ(cell.imageView->frame(), (Rect{{6, 6}, {24, 24}}));
    const Size detail = cell.detailField->fittingSize();
    EXPECT_DOUBLE_EQ(cell.detailField->frame().maxX(), 300 - 8);
    EXPECT_DOUBLE_EQ(cell.detailField->frame().width(), detail.width);
    EXPECT_DOUBLE_EQ(cell.detailField->frame().midY(), 18);
    EXPECT_DOUBLE_EQ(cell.textField->frame().minX(), 40);
    // The detail keeps its full fitting width at the right, and the long title gives way, ending 8
    // points before it.
    EXPECT_DOUBLE_EQ(cell.textField->frame().maxX(), cell.detailField->frame().minX() - 8)
        << "cut before the detail";
    EXPECT_DOUBLE_EQ(cell.textField->frame().midY(), 18);

    // A short title keeps its fitting width.
    cell.textField->text = "Atlas";
    // The frames were computed for the old text, so the cell is laid out again before it is
    // measured.
    cell.layout();
    EXPECT_DOUBLE_EQ(cell.textField->frame().width(), cell.textField->fittingSize().width);
}

TEST_F(ControlWindow, ATitledClosableWindowsCloseButtonAsksFirst) {
    EXPECT_FALSE(window->hasCloseButton()) << "titled but not closable";
    EXPECT_FALSE(window->performClose());
    auto closable = platform->windows->makeWindow(
        {.nonactivatingPanel = false, .borderless = false, .titled = true, .closable = true});
    auto borderless = platform->windows->makeWindow({.closable = true});
    EXPECT_TRUE(closable->hasCloseButton());
    // Closable alone is not enough: without a title bar there is no button.
    EXPECT_FALSE(borderless->hasCloseButton());

    closable->orderFrontRegardless();
    int asked = 0;
    bool allow = false;
    closable->setShouldClose([&] {
        ++asked;
        return allow;
    });
    // A refusal returns false and leaves the window on screen. The question is put again at the
    // next attempt, so two attempts count two.
    EXPECT_FALSE(closable->performClose());
    EXPECT_TRUE(closable->isVisible());
    allow = true;
    EXPECT_TRUE(closable->performClose());
    EXPECT_FALSE(closable->isVisible());
    EXPECT_EQ(asked, 2);
    // Kept when closed: it shows again.
    closable->orderFrontRegardless();
    EXPECT_TRUE(closable->isVisible());
}

TEST_F(SearchFieldTest, TypingLeavesAnUndoHistoryUnlessUndoIsOff) {
    type("a");
    type("b");
    input.key(KeyCode::deleteKey);
    // Each keystroke is an action of its own, two insertions and one deletion, with no grouping of
    // typed letters.
    EXPECT_EQ(field->undoManager().actionCount(), 3U);
    changes.clear();
    field->undoManager().undo();
    EXPECT_EQ(field->text(), "ab") << "the deletion taken back";
    // Unlike setText, an undo tells the delegate about the new text.
    EXPECT_EQ(changes, std::vector<std::string>{"ab"});
    field->undoManager().undo();
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(field->undoManager().actionCount(), 1U) << "undoing registers nothing";
    field->undoManager().removeAllActions();
    EXPECT_FALSE(field->undoManager().canUndo());
    // With an empty history undo does nothing, and the text stays "a".
    field->undoManager().undo();
    EXPECT_EQ(field->text(), "a");

    field->allowsUndo = false;
    type("c");
    input.key(KeyCode::escape);
    EXPECT_EQ(field->text(), "");
    // Both the typed "c" and the clearing by Escape went unrecorded. The history was emptied
    // above, so anything found here would come from these two.
    EXPECT_FALSE(field->undoManager().canUndo());
}

TEST_F(SearchFieldTest, ReturnClicksTheButtonWithItsKeyEquivalentBeforeTheField) {
    auto button = std::make_shared<PushButton>(fonts, "Switch window");
    button->keyEquivalent = std::string(PushButton::returnKeyEquivalent);
    int clicks = 0;
    button->action = [&clicks] { ++clicks; };
    content->addSubview(button);
    struct Case {
        const char *name;
        std::uint16_t key;
        ModifierFlags modifiers;
        bool enabled;
        bool hidden;
        bool clicks;
    };
    // One key equivalent answers both Return and keypad Enter. The other rows each change one
    // thing that must stop the click: a modifier, the enabled state, visibility or the key.
    for (const Case &c : {Case{"Return", KeyCode::returnKey, {}, true, false, true},
                          Case{"Enter", KeyCode::keypadEnter, {}, true, false, true},
                          Case{"Command-Return", KeyCode::returnKey,
                               ModifierFlags(Modifier::command), true, false, false},
                          Case{"disabled", KeyCode::returnKey, {}, false, false, false},
                          Case{"hidden", KeyCode::returnKey, {}, true, true, false},
                          Case{"another key", KeyCode::downArrow, {}, true, false, false}}) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        offered.clear();
        button->enabled = c.enabled;
        button->hidden = c.hidden;
        // Command-Return carries the same "\r" as Return, so only the modifier tells them apart;
        // it neither clicks nor reaches the delegate. With the button disabled or hidden, Return
        // goes on to the field as a command.
        input.key(c.key, c.modifiers, c.key == KeyCode::downArrow ? "" : "\r");
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        // Taken by the button, the key goes nowhere else.
        EXPECT_EQ(offered.empty(), c.clicks || c.modifiers.contains(Modifier::command));
    }
}

TEST_F(TableViewTest, DisabledControlsTakeNoClicksKeysOrFocus) {
    table->reloadData();
    table->enabled = false;
    input.moveTo(rowPoint(1));
    input.click();
    EXPECT_EQ(table->selectedRow(), std::nullopt) << "the click did not select";
    EXPECT_FALSE(window->makeFirstResponder(table.get()));
    // Handed straight to the table, since a control that refuses the focus would not be sent keys
    // by the window.
    table->keyDown(Event{.type = EventType::keyDown, .keyCode = KeyCode::downArrow});
    EXPECT_EQ(table->selectedRow(), std::nullopt);
    EXPECT_FALSE(table->accessibilityElement()->enabled());

    auto field = std::make_shared<SearchField>(fonts);
    content->addSubview(field);
    field->enabled = false;
    EXPECT_FALSE(window->makeFirstResponder(field.get()));
    field->keyDown(Event{.type = EventType::keyDown, .characters = "a"});
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->accessibilityElement()->enabled());

    int actions = 0;
    auto button = std::make_shared<PushButton>(fonts, "Refresh");
    // Lets the button take the focus at all, so that the refusal below comes from being disabled.
    button->acceptsKeyFocus = true;
    button->action = [&actions] { ++actions; };
    auto popUp = std::make_shared<PopUpButton>(fonts);
    popUp->addItem({.title = "All apps"});
    popUp->addItem({.title = "Atlas"});
    popUp->action = [&actions] { ++actions; };
    content->addSubview(button);
    content->addSubview(popUp);
    button->enabled = false;
    popUp->enabled = false;
    button->performClick();
    EXPECT_FALSE(button->accessibilityElement()->perform(AccessibleAction::press));
    EXPECT_FALSE(button->accessibilityElement()->enabled());
    EXPECT_FALSE(window->makeFirstResponder(button.get()));
    popUp->chooseItem(1);
    // The first item added is the selected one, and a choice made while disabled leaves it so.
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0U);
    EXPECT_FALSE(popUp->accessibilityElement()->enabled());
    EXPECT_EQ(actions, 0);

    // Enabled again, each acts; selecting in code runs no action.
    button->enabled = true;
    popUp->enabled = true;
    EXPECT_TRUE(window->makeFirstResponder(button.get()));
    button->performClick();
    popUp->selectItem(1);
    EXPECT_EQ(actions, 1);
    // Item 1 is already selected, yet choosing it runs the action again: one from the button and
    // one from here make two.
    popUp->chooseItem(1);
    popUp->chooseItem(5);
    EXPECT_EQ(actions, 2) << "an item out of range is no choice";
    popUp->accessibilityLabel = "Choose apps";
    EXPECT_EQ(popUp->accessibilityElement()->label(), "Choose apps");
    EXPECT_EQ(popUp->accessibilityElement()->value(), "Atlas");
    EXPECT_EQ(popUp->accessibilityElement()->role(), AccessibleRole::popUpButton);
}

TEST(CheckBoxAndTextView, ACheckBoxTurnsOnAndOffAndATextViewFollowsItsWidth) {
    sim::SimulatedFonts fonts;
    PushButton box(fonts, "On current desktops");
    box.type = PushButton::Type::checkBox;
    int actions = 0;
    box.action = [&] {
        ++actions;
        // The count is raised first, so it is 1 during the first click, when the box must be on,
        // and 2 during the second, when it must be off.
        EXPECT_EQ(box.isOn, actions == 1) << "the state changes before the action";
    };
    AccessibleElement &element = *box.accessibilityElement();
    EXPECT_EQ(element.role(), AccessibleRole::checkBox);
    EXPECT_EQ(element.value(), "0");
    box.performClick();
    EXPECT_EQ(element.value(), "1");
    box.performClick();
    EXPECT_FALSE(box.isOn);
    EXPECT_EQ(actions, 2);
    const Font font = Font::system(Font::systemFontSize(ControlSize::regular));
    // The width is box, gap and title side by side; the height is the taller of text line and box,
    // with padding above and below.
    EXPECT_EQ(box.fittingSize(), (Size{PushButton::checkBoxSide + PushButton::checkBoxSpacing +
                                           fonts.measure("On current desktops", font).width,
                                       std::max(fonts.lineHeight(font), PushButton::checkBoxSide) +
                                           2 * PushButton::verticalPadding}));

    TextView text(fonts);
    text.font = Font::system(12);
    text.textInset = {8, 8};
    EXPECT_DOUBLE_EQ(text.heightForWidth(300), 16) << "nothing but the inset";
    const std::string words = "Window switcher needs Accessibility. No windows have been read.";
    text.setText(words);
    text.fitWidth(120);
    // The inset of 8 on each side leaves 120 - 16 = 104 for the words to wrap in, and adds 16 to
    // their height.
    EXPECT_EQ(text.frame().size, (Size{120, fonts.measure(words, text.font, 104).height + 16}));
    EXPECT_GT(text.heightForWidth(120), text.heightForWidth(600)) << "narrower, taller";
    EXPECT_EQ(text.accessibilityElement()->value(), words);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
