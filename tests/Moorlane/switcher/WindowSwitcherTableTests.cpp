// The switcher panel's table and keys over the recording host and the scripted catalogue: moving
// the selection with and without a current row at several visible heights, keys refused while
// busy or without rows, the search field's commands, the ways of closing, row heights, cells and
// their detail lines, pages, the permission button and the snapshot details.
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/Input.h"
#include "platform/windows/Controls.h"
#include "platform/windows/SearchField.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/switcher/SwitcherPanelRig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace switchertest;
using platform::KeyCode;
using Reason = WindowPanelCloseReason;

// Builds a bare key press: only the type and the key code are set, so modifiers and characters
// keep the defaults of Event. Sent through the panel, it goes to whichever view is first responder
// at that moment.
platform::Event keyEvent(std::uint16_t code) {
    return {.type = platform::EventType::keyDown, .keyCode = code};
}

// Adds to the panel fixture what the table tests share: opening with known rows, forcing a visible
// height, and reading or setting the selection by row index. The controller keeps its selection as
// a window token, so the index helpers translate between the two.
struct SwitcherTable : SwitcherPanel {
    // Opens the panel with rows of the titles given, `visible` points of table showing.
    void openWith(const std::vector<std::string> &titles, double visible = 200,
                  double width = 500) {
        // The order matters: the panel has to be open before its window read can be answered, and
        // the size is set last so that it applies to the table already filled with rows.
        controller->open(std::nullopt);
        answerWindows(titles);
        setTableSize(width, visible);
    }
    // The visible height belongs to the scroll view, two levels above the table. The table itself
    // only takes the new width and keeps its own height, which is the sum of its rows and not what
    // is showing.
    void setTableSize(double width, double visible) {
        platform::View *scroll = controller->table().superview()->superview();
        scroll->setFrame({{0, 0}, {width, visible}});
        controller->table().setFrame({{0, 0}, {width, controller->table().frame().height()}});
    }
    // Finds the selection through the controller's token instead of asking the table, so that a
    // test can compare both. With no token, or with one that is no longer among the rows, the
    // answer is nullopt.
    std::optional<std::size_t> selectedIndex() const {
        const auto &rows = controller->rows();
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (controller->selectedToken() == rows[index].window.token) {
                return index;
            }
        }
        return std::nullopt;
    }
    // Selects through the table, as a click would, and then checks that the controller has
    // followed; nullopt clears the selection. A failed assertion leaves only this helper, so the
    // calling test runs on after it.
    void selectIndex(std::optional<std::size_t> index) {
        controller->table().selectRow(index);
        ASSERT_EQ(selectedIndex(), index);
    }
};

// Every case names the row it starts from, the visible height and the row it must end on. The last
// row is index 4, and no move wraps around or leaves the range 0 to 4.
TEST_F(SwitcherTable, KeysMoveTheSelectionByRowPageAndEnd) {
    const std::vector<std::string> five{"a", "b", "c", "d", "e"};
    struct Case {
        const char *name;
        std::uint16_t key;
        std::optional<std::size_t> from;
        double visible;
        std::size_t to;
    };
    // One-letter titles give rows 40 high, so a page is the visible height divided by 40, rounded
    // down, and at least 1. At 120 a page is 3: from row 1 page down reaches 4, from row 3 it
    // would reach 6 and is held at 4. At 79 the page is 1. Without a row, page down goes to page -
    // 1, so 400 points give 9, held at 4.
    const Case cases[] = {
        {"down without a row", KeyCode::downArrow, std::nullopt, 200, 0},
        {"up without a row", KeyCode::upArrow, std::nullopt, 200, 0},
        {"page down without a row: page - 1", KeyCode::pageDown, std::nullopt, 120, 2},
        {"page down without a row, short list", KeyCode::pageDown, std::nullopt, 400, 4},
        {"page up without a row", KeyCode::pageUp, std::nullopt, 120, 0},
        {"home without a row", KeyCode::home, std::nullopt, 200, 0},
        {"end without a row", KeyCode::end, std::nullopt, 200, 4},
        {"down", KeyCode::downArrow, 2, 200, 3},
        {"down at the end", KeyCode::downArrow, 4, 200, 4},
        {"up", KeyCode::upArrow, 2, 200, 1},
        {"up at the start", KeyCode::upArrow, 0, 200, 0},
        {"page down under two rows high moves one", KeyCode::pageDown, 2, 79, 3},
        {"page up under two rows high moves one", KeyCode::pageUp, 2, 79, 1},
        {"page down of three", KeyCode::pageDown, 1, 120, 4},
        {"page down held at the end", KeyCode::pageDown, 3, 120, 4},
        {"page up held at the start", KeyCode::pageUp, 2, 120, 0},
        {"nothing visible is a page of one", KeyCode::pageDown, 0, 0, 1},
        {"home", KeyCode::home, 3, 200, 0},
        {"end", KeyCode::end, 1, 200, 4},
    };
    openWith(five);
    ASSERT_EQ(controller->rows().size(), 5u);
    // Through the table, as the keyboard reaches it.
    controller->panel().makeFirstResponder(&controller->table());
    // One open panel serves all the cases. Size and starting row are therefore set anew each time,
    // and no case depends on where the one before it ended.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setTableSize(500, c.visible);
        selectIndex(c.from);
        controller->panel().sendEvent(keyEvent(c.key));
        EXPECT_EQ(selectedIndex(), c.to);
        // The table's highlighted row and the controller's token are separate state; a key that
        // moved just one of them would pass the line above or this one, but not both.
        EXPECT_EQ(controller->table().selectedRow(), c.to);
    }
}

// The static check decides which keys the panel takes at all; the second half shows that a taken
// key can still have no effect when there is nothing to select.
TEST_F(SwitcherTable, OnlyTheNineKeysAreTakenAndMovesNeedRowsAndNoSwitchInFlight) {
    for (const std::uint16_t code :
         {KeyCode::returnKey, KeyCode::keypadEnter, KeyCode::escape, KeyCode::home, KeyCode::end,
          KeyCode::pageUp, KeyCode::pageDown, KeyCode::downArrow, KeyCode::upArrow}) {
        EXPECT_TRUE(WindowSwitcherPanelController::handlesKey(code)) << code;
    }
    for (const std::uint16_t code : {KeyCode::tab, KeyCode::leftArrow, KeyCode::rightArrow,
                                     KeyCode::space, KeyCode::deleteKey, KeyCode::d}) {
        EXPECT_FALSE(WindowSwitcherPanelController::handlesKey(code)) << code;
    }

    // Without rows nothing moves, and Return asks for a switch that has nothing to switch to.
    controller->open(std::nullopt);
    answerWindows({});
    for (const std::uint16_t code : {KeyCode::downArrow, KeyCode::end, KeyCode::pageDown,
                                     KeyCode::returnKey, KeyCode::keypadEnter}) {
        controller->navigate(code);
        EXPECT_FALSE(controller->selectedToken().has_value());
    }
    // Return without a selection must not even begin the first stage of a switch, so no validation
    // has been asked for, and the panel stays open.
    EXPECT_TRUE(held.validations.empty());
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(SwitcherTable, WhileASwitchIsInFlightTheMovesDoNothingAndEscapeStillCloses) {
    openWith({"a", "b", "c"});
    // The middle row of three is chosen on purpose: from here each of the six moves would end on
    // row 0 or row 2 if it were let through, so an ignored refusal shows for every key. From the
    // first row, up, home and page up would prove nothing.
    selectIndex(1);
    switchInFlight(false, apps[0].instance);
    for (const std::uint16_t code : {KeyCode::downArrow, KeyCode::upArrow, KeyCode::home,
                                     KeyCode::end, KeyCode::pageUp, KeyCode::pageDown}) {
        controller->navigate(code);
        EXPECT_EQ(selectedIndex(), 1u);
    }
    // Escape goes through the same navigate call as the moves, but is not held back by the switch
    // in flight.
    controller->navigate(KeyCode::escape);
    EXPECT_FALSE(controller->isOpen());
}

// The keyboard focus can stay in the search field while the list is operated, because the field
// hands its editing commands to the controller. The result of doCommand tells whether the command
// was taken.
TEST_F(SwitcherTable, TheSearchFieldsCommandsMoveSwitchAndClose) {
    openWith({"a", "b", "c"});
    platform::SearchField &field = controller->searchField();
    // Fatal, because the calls below need a command handler to be set.
    ASSERT_TRUE(field.delegate.doCommand);
    // With no row selected, the first move down lands on row 0 and not on row 1, as the down arrow
    // does in the table.
    EXPECT_TRUE(field.delegate.doCommand("moveDown:"));
    EXPECT_EQ(selectedIndex(), 0u);
    EXPECT_TRUE(field.delegate.doCommand("moveDown:"));
    // The step down before this one reached row 1, so coming back to row 0 proves that both
    // commands moved the selection.
    EXPECT_TRUE(field.delegate.doCommand("moveUp:"));
    EXPECT_EQ(selectedIndex(), 0u);
    // Commands for the caret and the text are reported as not taken, even though the panel has
    // rows and a selection.
    EXPECT_FALSE(field.delegate.doCommand("moveLeft:"));
    EXPECT_FALSE(field.delegate.doCommand("deleteBackward:"));
    // Return in the field switches to the selected window.
    controller->panel().sendEvent(keyEvent(KeyCode::returnKey));
    EXPECT_EQ(held.validations.size(), 1u);
    // The validation that Return asked for is still unanswered here, so this also covers
    // cancelling while a switch is under way.
    EXPECT_TRUE(field.delegate.doCommand("cancelOperation:"));
    EXPECT_FALSE(controller->isOpen());
}

TEST_F(SwitcherTable, EscapeInTheFieldOrTheTableAndTheCloseButtonCloseAlike) {
    // The first way leaves the focus where opening the panel put it, the second moves it to the
    // table. In the third, performClose answers false and yet the panel has to be closed
    // afterwards, as the loop below checks.
    const std::function<void()> ways[] = {
        [this] { controller->panel().sendEvent(keyEvent(KeyCode::escape)); },
        [this] {
            controller->panel().makeFirstResponder(&controller->table());
            controller->panel().sendEvent(keyEvent(KeyCode::escape));
        },
        [this] { EXPECT_FALSE(controller->panel().performClose()); },
    };
    for (const auto &way : ways) {
        // The records are emptied before the panel opens again, so the single hide and the single
        // return of focus counted below belong to this pass alone.
        recorder.calls.clear();
        recorder.focusReturned.clear();
        openWith({"a"});
        way();
        EXPECT_FALSE(controller->isOpen());
        // Dismissed: the front goes back to what had it.
        EXPECT_EQ(recorder.focusReturned, std::vector<ProcessInstanceID>{finder});
        EXPECT_EQ(recorder.count("hide"), 1);
    }
}

// A row is its measured title height, rounded up, plus 22, and never under 40. One line gives 16 +
// 22 = 38, raised to 40; two lines give 32 + 22 = 54; with the title held at 48 the largest result
// here is 70.
TEST_F(SwitcherTable, RowHeightsFollowTheMeasuredTitleWithinFortyToEighty) {
    // 13-point text is 7.8 points a character and 15.6 a line in the simulated fonts.
    const std::string oneLine = "Inbox";
    // 420 characters of 7.8 points make about 3276 points of text, far more lines than the
    // 48-point limit admits at any width used here.
    std::string long_;
    for (int word = 0; word < 60; ++word) {
        long_ += "window ";
    }
    openWith(
        {oneLine, "two lines of text that wrap once at the width of this table here ok", long_, ""},
        200, 500);
    ASSERT_EQ(controller->rows().size(), 4u);
    // Looks rows up by title, so the test does not depend on the order in which the controller
    // lists them. An unknown title is recorded as a failure and answered with 0, since a fatal
    // assertion cannot be used in a lambda that returns a value.
    const auto heightOf = [this](const std::string &title) {
        for (std::size_t index = 0; index < controller->rows().size(); ++index) {
            if (controller->rows()[index].window.title == title) {
                return controller->heightOfRow(index);
            }
        }
        ADD_FAILURE() << title;
        return 0.0;
    };
    EXPECT_EQ(heightOf(oneLine), 40);
    // Two lines: 31.2 rounded up to 32, plus 22.
    EXPECT_EQ(heightOf("two lines of text that wrap once at the width of this table here ok"), 54);
    // Measured no higher than 48: 70 at most.
    EXPECT_EQ(heightOf(long_), 70);
    // An empty title is measured as "Untitled window": one line.
    EXPECT_EQ(heightOf(""), 40);
    EXPECT_EQ(controller->heightOfRow(99), 40) << "a stale row";
    // The table's rows take those heights.
    double total = 0;
    for (std::size_t index = 0; index < controller->rows().size(); ++index) {
        total += controller->heightOfRow(index);
    }
    // The table has to ask for the row heights again before its own height can be compared with
    // their sum.
    controller->table().reloadData();
    EXPECT_EQ(controller->table().frame().height(), total);

    // Narrower than 164 points, titles are measured 100 wide: 12 characters a line.
    setTableSize(120, 200);
    EXPECT_EQ(heightOf(oneLine), 40);
    // The title has 67 characters; at 12 a line it needs at least six lines, or 93.6 points, so
    // the 48-point limit applies and the row is 48 + 22 = 70.
    EXPECT_EQ(heightOf("two lines of text that wrap once at the width of this table here ok"), 70);
    setTableSize(10, 200);
    // The same height as at 120 points wide: the measuring width stops at 100 and does not shrink
    // to nothing or below with the table.
    EXPECT_EQ(heightOf("two lines of text that wrap once at the width of this table here ok"), 70);
    EXPECT_EQ(heightOf("Inbox"), 40);
}

// Checks the built cells themselves: their fonts, the spoken label, and the geometry of icon,
// title and detail line.
TEST_F(SwitcherTable, CellsShowTheTitleTheDetailLineAndAnIcon) {
    openWith({"", "Notes"});
    controller->table().reloadData();
    ASSERT_EQ(controller->table().numberOfRows(), 2u);
    std::vector<std::string> labels;
    for (std::size_t index = 0; index < 2; ++index) {
        // The cast yields null for a missing view as well as for one of another type, so the
        // assertion after it covers both before the cell is used.
        auto *cell = dynamic_cast<platform::TableCellView *>(controller->table().viewAtRow(index));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->arrangement, platform::TableCellView::Layout::stacked);
        // Three lines of 15.6 points are 46.8, which fits the 48 points that a title is measured
        // at most, so the row height leaves room for all the lines that can show.
        EXPECT_EQ(cell->textField->maximumLines, 3);
        EXPECT_EQ(cell->textField->font.size, 13);
        EXPECT_EQ(cell->textField->font.weight, platform::FontWeight::medium);
        EXPECT_EQ(cell->detailField->font.size, 11);
        // No icon from the host: the "app" symbol.
        EXPECT_NE(cell->imageView->image, nullptr);
        labels.push_back(cell->accessibilityLabel);
        // The title on top, the detail under it, the image centred at the leading edge.
        const Rect title = cell->textField->frame();
        const Rect detail = cell->detailField->frame();
        EXPECT_EQ(cell->imageView->frame().minX(), 8);
        // Leading margin 8, icon 24 wide, gap 10: the text begins at 42.
        EXPECT_EQ(title.minX(), 8 + 24 + 10);
        EXPECT_EQ(title.maxY(), cell->bounds().maxY() - 4);
        EXPECT_EQ(detail.maxY(), title.minY() - 1);
        EXPECT_EQ(detail.minX(), title.minX());
        EXPECT_EQ(detail.width(), title.width());
    }
    // Sorted because the order of the two rows is not what is being tested.
    std::sort(labels.begin(), labels.end());
    // No location was read: "Monitor unknown".
    EXPECT_EQ(labels, (std::vector<std::string>{"Notes, Atlas · Monitor unknown",
                                                "Untitled window, Atlas · Monitor unknown"}));
    // Index 5 is past the two rows; the table answers with no view.
    EXPECT_EQ(controller->table().viewAtRow(5), nullptr);
}

TEST(SwitcherCellDetail, LocationTextsAndMarkersInTheirOrder) {
    SimulatedApplication app;
    PanelWindowRow row{.window = {.token = WindowActionToken(Uuid::random()),
                                  .process = ProcessInstanceID(Uuid::random()),
                                  .title = "Draft"},
                       .appName = "Quill"};
    // A copy made once the row is filled in, so the two differ in the minimized flag alone.
    PanelWindowRow minimized = row;
    minimized.window.isMinimized = true;
    using State = WindowLocationState;
    // The display name appears only when the state is current and a name is known. Unknown and
    // outdated leave out "Studio" although it is passed, and current without a name falls back to
    // the text for unknown. The hidden marker comes before the minimized one.
    const struct {
        const PanelWindowRow *row;
        State state;
        std::optional<std::string> display;
        bool hidden;
        const char *expected;
    } cases[] = {
        {&row, State::unknown, "Studio", false, "Quill · Monitor unknown"},
        {&row, State::outdated, "Studio", false, "Quill · Location outdated"},
        {&row, State::current, "Studio", false, "Quill · Studio · Location confirmed"},
        {&row, State::current, std::nullopt, false, "Quill · Monitor unknown"},
        {&row, State::current, "Studio", true, "Quill · Studio · Location confirmed · Hidden app"},
        {&minimized, State::outdated, std::nullopt, true,
         "Quill · Location outdated · Hidden app · Minimized"},
        {&minimized, State::unknown, std::nullopt, false, "Quill · Monitor unknown · Minimized"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WindowSwitcherPanelController::cellDetail(*c.row, c.state, c.display, c.hidden),
                  c.expected);
    }
}

// Both functions work on the page number of the snapshot given. A single application, a default
// snapshot and no snapshot all count as page 0, so going back stays at 0 and going on gives 1.
// Neither looks at how many pages exist; the enabled state of the buttons covers that.
TEST(SwitcherPages, MoreAndPreviousCountFromThePageShown) {
    PanelCatalogSnapshot onPage;
    onPage.selection = CatalogAppSelection::page(3);
    PanelCatalogSnapshot first;
    PanelCatalogSnapshot single;
    single.selection = CatalogAppSelection::single(ProcessInstanceID(Uuid::random()));
    using Panel = WindowSwitcherPanelController;
    EXPECT_EQ(Panel::morePage(&onPage), CatalogAppSelection::page(4));
    EXPECT_EQ(Panel::previousPage(&onPage), CatalogAppSelection::page(2));
    EXPECT_EQ(Panel::previousPage(&first), CatalogAppSelection::page(0));
    EXPECT_EQ(Panel::morePage(&first), CatalogAppSelection::page(1));
    EXPECT_EQ(Panel::previousPage(&single), CatalogAppSelection::page(0));
    EXPECT_EQ(Panel::morePage(&single), CatalogAppSelection::page(1));
    EXPECT_EQ(Panel::previousPage(nullptr), CatalogAppSelection::page(0));
    EXPECT_EQ(Panel::morePage(nullptr), CatalogAppSelection::page(1));
}

TEST(SwitcherDetails, TwoFixedParagraphsThenUnqueriedAppsAndEachIssueOnceByName) {
    SimulatedApplication app;
    const std::string fixed =
        "This is a snapshot. Apps were read at different times. Locations become outdated after "
        "two seconds. Refresh reads a new snapshot; it does not repeat a window switch.\n\n"
        "Each round reads at most 64 apps, 64 windows per app and 512 windows in total.";
    EXPECT_EQ(WindowSwitcherPanelController::detailsText(nullptr), fixed);
    // A snapshot without unqueried apps or issues adds nothing, not even an empty paragraph, and
    // reads the same as having no snapshot.
    PanelCatalogSnapshot clean;
    EXPECT_EQ(WindowSwitcherPanelController::detailsText(&clean), fixed);

    PanelCatalogSnapshot troubled;
    troubled.unqueriedApps = {ProcessInstanceID(Uuid::random()), ProcessInstanceID(Uuid::random())};
    // Both apps report appEnded, which must appear once. The issues are listed out of order here,
    // and the random keys let the order of the apps vary between runs, so the fixed order expected
    // below cannot come from the order of insertion or of the map.
    troubled.perAppIssues[ProcessInstanceID(Uuid::random())] = {CatalogIssue::roundDeadline,
                                                                CatalogIssue::appEnded};
    troubled.perAppIssues[ProcessInstanceID(Uuid::random())] = {CatalogIssue::appEnded,
                                                                CatalogIssue::ambiguousGeometry};
    EXPECT_EQ(WindowSwitcherPanelController::detailsText(&troubled),
              fixed + "\n\n2 apps need a separate snapshot round"
                      "\n\nSome window locations could not be matched uniquely."
                      "\n\nAn app ended during the snapshot."
                      "\n\nThe time limit for the snapshot round was reached.");
}

// Follows one popover from its size to its replacement, and the replacement to the closing of the
// panel.
TEST_F(SwitcherTable, TheDetailsPopoverIsSizedByItsTextAndReplacedOrClosedWithThePanel) {
    openWith({"a"});
    controller->detailsClicked();
    // This plain pointer does not keep the window alive, so it is used only until the second click
    // replaces the popover.
    platform::Window *first = controller->detailPopover();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    ASSERT_NE(controller->detailLabel(), nullptr);
    EXPECT_EQ(controller->detailLabel()->text, controller->snapshotDetails());
    EXPECT_EQ(controller->detailLabel()->font.size, 12);
    // 12-point text, 7.2 a character: the two paragraphs wrap at 300 into 10 lines of 14.4
    // (and two empty ones); 144 + 8 tall, in a document 32 higher, shown at most 280 high.
    const Rect label = controller->detailLabel()->frame();
    EXPECT_EQ(label.width(), 300);
    EXPECT_GE(label.height(), 104);
    EXPECT_EQ(first->frame().width(), 332);
    // With the label 152 high the window is 184, below the limit of 280. The width is always the
    // 300 of the text plus 32.
    EXPECT_EQ(first->frame().height(), std::min(280.0, label.height() + 32));
    // Above the details button.
    EXPECT_GE(first->frame().minY(),
              controller->panel()
                  .convertToScreen(controller->detailButton()
                                       .convertToView(controller->detailButton().bounds(), nullptr)
                                       .origin)
                  .y);

    // A second one replaces it (the first is ordered out and let go).
    controller->detailsClicked();
    platform::Window *second = controller->detailPopover();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    controller->close(Reason::dismissed);
    EXPECT_EQ(controller->detailPopover(), nullptr);
}

// Plays real presses through the simulated input, so that the window under the pointer, the
// outside press that closes the popover and the normal handling of that press all take part.
TEST_F(SwitcherTable, TheDetailsPopoverClosesOnAPressOutsideItAndThePressStillActs) {
    platform::sim::Input input(*app.record, *app.desktop);
    controller->open(std::nullopt);
    answerWindows({"a", "b"});
    // As the live host shows it: this application active, the panel in front.
    app.record->windows->activateApp();
    // The panel has to be in front, or a press aimed at its table or button could land on another
    // window.
    controller->panel().orderFrontRegardless();
    // Gives the screen position of the middle of a rectangle, going from view to window to screen,
    // because the input is moved in screen coordinates.
    const auto screenPoint = [](platform::Window &window, platform::View &view, Rect inView) {
        const Rect inWindow = view.convertToView(inView, nullptr);
        return window.convertToScreen(Point{inWindow.midX(), inWindow.midY()});
    };
    // Shows the popover and holds on to it through the window system, which lets it go once
    // it is closed.
    const auto openDetails = [&] {
        // The local variable named held below is the popover's owner and hides the fixture's held
        // inside this lambda.
        controller->detailsClicked();
        platform::Window *shown = controller->detailPopover();
        EXPECT_NE(shown, nullptr);
        std::shared_ptr<platform::Window> held =
            shown ? app.record->windows->windowAt(shown->convertToScreen(Point{40, 40})) : nullptr;
        // The window found at that point must be the popover itself; anything else would mean that
        // another window covers it and the presses below would miss.
        EXPECT_EQ(held.get(), shown);
        return held;
    };

    // A press inside keeps it, with either button.
    std::shared_ptr<platform::Window> popover = openDetails();
    ASSERT_NE(popover, nullptr);
    input.moveTo(popover->convertToScreen(Point{40, 40}));
    input.click();
    input.click(1, platform::sim::Input::Button::right);
    // Comparing addresses is meaningful because popover still owns its window: no new window can
    // have taken the same address.
    EXPECT_EQ(controller->detailPopover(), popover.get());
    EXPECT_TRUE(popover->isVisible());

    // A press in the panel's table closes it and still selects the row under it.
    input.moveTo(
        screenPoint(controller->panel(), controller->table(), controller->table().rectOfRow(1)));
    input.click();
    EXPECT_EQ(controller->detailPopover(), nullptr);
    EXPECT_FALSE(popover->isVisible());
    // The same press did both things: it closed the popover and went on to the table.
    EXPECT_EQ(selectedIndex(), std::optional<std::size_t>(1));

    // A press in another application (the desktop beneath every window) closes it too; the
    // panel itself stays to its own rules.
    popover = openDetails();
    ASSERT_NE(popover, nullptr);
    input.moveTo({1400, 860});
    input.click();
    EXPECT_EQ(controller->detailPopover(), nullptr);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(controller->isOpen());

    // A press on the details button closes the popover and shows a fresh one, which the old
    // watch no longer closes.
    popover = openDetails();
    ASSERT_NE(popover, nullptr);
    input.moveTo(screenPoint(controller->panel(), controller->detailButton(),
                             controller->detailButton().bounds()));
    // The press comes first and closes the old popover as an outside press; the button's own
    // action then opens the new one.
    input.click();
    // Takes hold of the window as openDetails does, but without calling detailsClicked, which
    // would replace the popover that the button has just shown.
    std::shared_ptr<platform::Window> fresh =
        controller->detailPopover()
            ? app.record->windows->windowAt(
                  controller->detailPopover()->convertToScreen(Point{40, 40}))
            : nullptr;
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, popover);
    EXPECT_FALSE(popover->isVisible());
    // This point is inside the new popover. A watch left over from the old one could take it for
    // an outside press and close the wrong window.
    input.moveTo(fresh->convertToScreen(Point{40, 40}));
    input.click();
    EXPECT_EQ(controller->detailPopover(), fresh.get());
    EXPECT_TRUE(fresh->isVisible());

    // Another application becoming active closes it.
    app.desktop->launch({.pid = 300, .bundleID = "org.example.atlas", .name = "Atlas"});
    ASSERT_TRUE(app.desktop->activate(300));
    // Lets the queued work run, so the change of the active application has been delivered before
    // the popover is checked.
    app.time.runUntilIdle();
    EXPECT_EQ(controller->detailPopover(), nullptr);
    EXPECT_FALSE(fresh->isVisible());

    // Closing the panel closes it and ends the watch: a later press reaches nothing of it.
    fresh = openDetails();
    ASSERT_NE(fresh, nullptr);
    controller->close(Reason::dismissed);
    // Can still be asked because fresh owns the window; the controller has already let go of it.
    EXPECT_FALSE(fresh->isVisible());
    input.moveTo({1400, 860});
    input.click();
    EXPECT_EQ(controller->detailPopover(), nullptr);
}

// Three states in turn: permission present, permission missing during a switch, and permission
// missing with nothing under way. Only the last one closes the panel and opens the settings.
TEST_F(SwitcherTable, ThePermissionButtonClosesThenAsksWhileThePermissionIsMissing) {
    // Available: nothing.
    openWith({"a"});
    controller->permissionClicked();
    EXPECT_TRUE(controller->isOpen());
    EXPECT_EQ(recorder.count("openPermissionSettings"), 0);
    // Busy: nothing.
    recorder.availability = Availability::needsPermission(Permission::accessibility);
    selectIndex(0);
    // The permission is already missing at this point, so the switch in flight is the one thing
    // that can hold the button back.
    switchInFlight(false, apps[0].instance);
    controller->permissionButton().performClick();
    EXPECT_TRUE(controller->isOpen());
    controller->close(Reason::dismissed);

    // Drops the hide from the close above; otherwise the search for the first hide would find that
    // one and the order check would prove nothing.
    recorder.calls.clear();
    recorder.focusReturned.clear();
    controller->open(std::nullopt);
    controller->permissionButton().performClick();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(recorder.count("openPermissionSettings"), 1);
    EXPECT_TRUE(recorder.focusReturned.empty()) << "closed as focusLeft";
    const auto hide = std::find(recorder.calls.begin(), recorder.calls.end(), "hide");
    const auto ask =
        std::find(recorder.calls.begin(), recorder.calls.end(), "openPermissionSettings");
    // If no hide had been recorded, the search would give the end of the list, which is not before
    // ask, so this also fails when the panel never closed.
    EXPECT_LT(hide, ask) << "closed first, then asked";
}

TEST_F(SwitcherTable, ThePopUpsTheCheckBoxAndThePageButtonsChooseThroughTheCatalogue) {
    openWith({"a", "b"});
    // A reference to the controller's own list, which runs parallel to the items of the pop-up:
    // position 1 here is item 1 there. The name hides the fixture's apps.
    const auto &apps = controller->applicationIDs();
    ASSERT_GE(apps.size(), 2u);
    ASSERT_FALSE(apps[0].has_value()) << "the first item stands for the page";
    // An application: a round of that one alone.
    controller->appFilter().chooseItem(1);
    ASSERT_TRUE(rig.catalog->panelSnapshot());
    // The selection changes as soon as the item is chosen; no window read has been answered in
    // between.
    EXPECT_EQ(rig.catalog->panelSnapshot()->selection, CatalogAppSelection::single(*apps[1]));
    // The page's item, from a single application: page 0.
    controller->appFilter().chooseItem(0);
    EXPECT_EQ(rig.catalog->panelSnapshot()->selection, CatalogAppSelection::page(0));
    // One page of applications: neither page button can be used.
    EXPECT_FALSE(controller->previousButton().enabled);
    EXPECT_FALSE(controller->moreButton().enabled);

    // A display, then the desktop condition on top of it.
    const auto &displays = controller->displayIDs();
    ASSERT_GE(displays.size(), 2u);
    ASSERT_TRUE(displays[1].has_value());
    controller->displayFilter().chooseItem(1);
    EXPECT_EQ(rig.catalog->panelFilter().displayUUID, displays[1]);
    EXPECT_FALSE(rig.catalog->panelFilter().onCurrentDesktops);
    controller->desktopFilter().performClick();
    // The two conditions add up: switching on the desktop condition must not reset the display
    // chosen before it.
    EXPECT_EQ(rig.catalog->panelFilter().displayUUID, displays[1]);
    EXPECT_TRUE(rig.catalog->panelFilter().onCurrentDesktops);
}

TEST_F(SwitcherTable, MoreAndPreviousAppsMoveBetweenPagesOfApplications) {
    std::vector<CatalogProcess> many;
    // 70 applications are more than the 64 that one round reads, so page 0 is full and 6 are left
    // for page 1. Each gets its own process number, 100 to 169.
    for (int index = 0; index < 70; ++index) {
        many.push_back(makeProcess("App " + std::to_string(index), 100 + index));
    }
    // Set before the panel opens, so that its first round already sees more than one page.
    rig.catalog->setProcesses(many);
    openWith({"a"});
    ASSERT_TRUE(controller->moreButton().enabled);
    controller->moreButton().performClick();
    ASSERT_TRUE(rig.catalog->panelSnapshot());
    EXPECT_EQ(rig.catalog->panelSnapshot()->selection, CatalogAppSelection::page(1));
    // Answers the window read of page 1 before the button back to page 0 is tried.
    answerWindows({"b"});
    ASSERT_TRUE(controller->previousButton().enabled);
    controller->previousButton().performClick();
    EXPECT_EQ(rig.catalog->panelSnapshot()->selection, CatalogAppSelection::page(0));
}

// Goes through the states of the button in one run: no selection, a selected row, a switch in
// flight, the blocked row and then another row.
TEST_F(SwitcherTable, SwitchWindowIsEnabledOnlyForASelectedRowThatIsNotBlocked) {
    openWith({"a", "b"});
    EXPECT_FALSE(controller->switchButton().enabled);
    controller->navigate(KeyCode::downArrow);
    EXPECT_TRUE(controller->switchButton().enabled);
    controller->navigate(KeyCode::returnKey);
    ASSERT_EQ(held.validations.size(), 1u);
    EXPECT_FALSE(controller->switchButton().enabled) << "busy";
    held.validations.back()(ValidatedWindow{});
    // The size is read again on every pass, so a step that is added in answer to an earlier one is
    // accepted too.
    for (std::size_t step = 0; step < held.steps.size(); ++step) {
        held.steps[step](WindowStepResult::accepted());
    }
    // Every step was accepted, but nothing confirmed that the window came to the front. Once the
    // clock has moved on, the switch ends undecided and its row is blocked.
    rig.clock.advance(2);
    ASSERT_TRUE(controller->blockedToken().has_value()) << "the outcome stayed unknown";
    EXPECT_FALSE(controller->switchButton().enabled);
    // Moves from row 0 to row 1. The block belongs to the token of one window, so the button comes
    // back for any row with another token.
    controller->navigate(KeyCode::downArrow);
    EXPECT_TRUE(controller->switchButton().enabled) << "another row";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
