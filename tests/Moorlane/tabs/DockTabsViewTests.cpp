// The tab strip view: its three forms and their widths, buttons kept by tab across updates,
// clicks through the simulated input that become selection commands, the menu of all tabs and
// the pop-up's menu through scripted menus, context clicks, the buttons' shared focus rule; and
// the tab colour dots.
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tabs/TabCommand.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/settings/DockSettings.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/input/Event.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/tabs/StripFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::RecordingCanvas;
using Form = DockGeometry::TabStripLayout::Form;

using StripView = testing::StripFixture;

// Table-driven: the fixture lays the strip out once per case, with the tab at index 1 as the shown
// one, and the checks recompute the expected places from the left and bottom margins. Because the
// shown tab is always index 1, a case needs at least two names, and the checks on names[1], isOn
// and the pop-up's selection rely on that.
TEST_F(StripView, EachFormHasItsButtonsWidthsAndPlaces) {
    // One layout to try: the tab names, the dock's edge and the room given to the strip, then the
    // expected form, the count of tab buttons and whether an overflow button stands beside them.
    // The row string goes into the failure trace.
    struct Case {
        const char *row;
        std::vector<std::string> names;
        DockEdge edge;
        Size room;
        Form form;
        std::size_t buttons;
        bool overflow;
    };
    // Sixty wide letters ask for more than the widest button allows, so this name pushes a button
    // to its upper width limit.
    const std::string longName(60, 'W');
    // The overflow case has 170 of room for six tabs, too little even at the least width of 44,
    // and ends with two buttons. The column needs its 600 of height for three tabs; with only 60
    // for five tabs the same edge kind falls back to the pop-up, which has no tab buttons at all.
    const std::vector<Case> cases{
        {"two tabs in a row", {"Mail", "Work"}, DockEdge::bottom, {600, 0}, Form::row, 2, false},
        {"a short and a long name", {"A", longName}, DockEdge::top, {600, 0}, Form::row, 2, false},
        {"a row that overflows",
         {"One", "Two", "Three", "Four", "Five", "Six"},
         DockEdge::bottom,
         {170, 0},
         Form::row,
         2,
         true},
        {"a column", {"Mail", "Work", "Home"}, DockEdge::left, {132, 600}, Form::column, 3, false},
        {"a column too short: the pop-up",
         {"Mail", "Work", "Home", longName, "Five"},
         DockEdge::right,
         {132, 60},
         Form::popUp,
         0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        tabs = makeTabs(c.names);
        show(1, c.edge, c.room);
        // Asserted rather than expected, as the checks below read through the layout and would
        // dereference an empty one.
        ASSERT_TRUE(strip->stripLayout());
        EXPECT_EQ(strip->stripLayout()->form, c.form);
        EXPECT_FALSE(strip->hidden);
        EXPECT_EQ(strip->toolTip, "This dock’s own tabs");
        EXPECT_EQ(strip->tabButtons().size(), c.buttons);
        EXPECT_EQ(strip->overflowButton() != nullptr, c.overflow);
        EXPECT_EQ(strip->popUpButton() != nullptr, c.form == Form::popUp);
        const double height = DockTabsView::sizes().controlHeight;
        // Both running positions start at the margin of 4. A row advances x by the button's width
        // plus a gap of 2; a column advances y by the control height plus 2. In the row with the
        // short name, the first button is 44 wide, so the second must begin at 4 + 44 + 2 = 50.
        double x = 4;
        double y = 4;
        for (std::size_t i = 0; i < strip->tabButtons().size(); ++i) {
            const DockTabButton &button = *strip->tabButtons()[i];
            const Rect f = button.frame();
            EXPECT_EQ(f.height(), height);
            // Row buttons take their width from their title, between 44 and 160, while column
            // buttons all fill the strip less a margin of 4 on both sides. So x is checked exactly
            // in both, but the width only as a range in a row.
            if (c.form == Form::row) {
                EXPECT_GE(f.width(), 44) << i;
                EXPECT_LE(f.width(), 160) << i;
                EXPECT_EQ(f.minX(), x) << i;
                x += f.width() + 2;
                EXPECT_EQ(button.alignment, platform::TextAlignment::center);
            } else {
                EXPECT_EQ(f.minX(), 4) << i;
                EXPECT_EQ(f.minY(), y) << i;
                EXPECT_EQ(f.width(), strip->bounds().width() - 8) << i;
                y += height + 2;
                EXPECT_EQ(button.alignment, platform::TextAlignment::left);
            }
            // The tool tip names the position among all tabs and the tab.
            const auto shown = static_cast<std::size_t>(strip->stripLayout()->shown[i]);
            // The button's index is not the tab's index once a row overflows, so the layout's
            // shown list translates between them. Positions are one-based: the tab at index 1
            // reads as position 2 of all the tabs, hidden ones counted too.
            EXPECT_EQ(button.toolTip, TabCopy::position(static_cast<std::int64_t>(shown) + 1,
                                                        static_cast<std::int64_t>(tabs.size())) +
                                          " " + tabs[shown].name);
            EXPECT_EQ(button.isOn, shown == 1);
        }
        if (c.overflow) {
            // The shown tab is among the buttons, the chevron right after them.
            EXPECT_NE(std::find(strip->stripLayout()->shown.begin(),
                                strip->stripLayout()->shown.end(), 1),
                      strip->stripLayout()->shown.end());
            // After the loop x stands one gap past the last tab button, which is just where the
            // overflow button has to begin.
            EXPECT_EQ(strip->overflowButton()->frame().minX(), x);
            EXPECT_EQ(strip->overflowButton()->toolTip, "All Tabs");
        }
        // The two limits met exactly: "A" is widened to 44 and the sixty letters are cut to 160.
        // The pop-up case also has the long name, but at index 3 and in another form, so it does
        // not come in here.
        if (c.names[1] == longName && c.form == Form::row) {
            EXPECT_EQ(strip->tabButtons()[0]->frame().width(), 44);
            EXPECT_EQ(strip->tabButtons()[1]->frame().width(), 160);
        }
        if (c.form == Form::popUp) {
            const DockTabsPopUpButton &popUp = *strip->popUpButton();
            // Unlike the row, the pop-up lists all five tabs, so its item index equals the tab
            // index and the selected item is 1.
            ASSERT_EQ(popUp.items().size(), tabs.size());
            EXPECT_EQ(popUp.indexOfSelectedItem(), 1u);
            EXPECT_LE(strip->stripLayout()->widths[0], 132);
            EXPECT_EQ(popUp.frame().width(), strip->bounds().width() - 8);
            EXPECT_EQ(popUp.toolTip, TabCopy::position(2, 5) + " Work");
            EXPECT_EQ(popUp.accessibilityLabel, "Tabs");
            // The spoken help joins three parts: the position, the running-apps state the tab
            // inherits with the default switched on, and the text that is also the strip's own
            // tool tip.
            EXPECT_EQ(popUp.accessibilityHelp,
                      TabCopy::position(2, 5) + " " +
                          TabCopy::runningState(RunningAppsChoice::inherit, true) +
                          " This dock’s own tabs");
        }
    }
}

// Two separate reasons for having no strip. First both tabs are there but the selected ID matches
// neither; then the selected tab exists but is the only one. A strip is laid out beforehand, so
// the checks show that the old controls are taken away and not merely never made.
TEST_F(StripView, NoStripWithoutTwoTabsOrWithoutTheShownTab) {
    tabs = makeTabs({"Mail", "Work"});
    show(0);
    ASSERT_TRUE(strip->stripLayout());
    const Uuid missing = Uuid::random();
    // Calls update() directly with a random ID, which a call by tab index could not express.
    strip->update({.tabs = tabs,
                   .selectedTabID = missing,
                   .scopeName = {},
                   .runningAppsByDefault = true,
                   .context = *context,
                   .edge = DockEdge::bottom,
                   .availableSize = {600, 0}});
    EXPECT_FALSE(strip->stripLayout());
    EXPECT_TRUE(strip->hidden);
    EXPECT_TRUE(strip->tabButtons().empty());
    EXPECT_TRUE(strip->subviews().empty());
    EXPECT_FALSE(strip->context());
    // The last values stay.
    EXPECT_EQ(strip->selectedTabID(), missing);
    tabs.resize(1);
    show(0);
    EXPECT_FALSE(strip->stripLayout());
    EXPECT_TRUE(strip->hidden);
}

// Buttons are matched by tab ID, not by position or name, so a button object survives a rename or
// a move. Code that holds a button, or has focus on it, depends on this identity.
TEST_F(StripView, ButtonsAreKeptByTabAcrossUpdatesAndFormsReplaceEachOther) {
    tabs = makeTabs({"Mail", "Work", "Home"});
    show(0);
    // A copy of the list, which shares ownership of its buttons. It keeps the removed button alive
    // for the checks on its ID and superview after the update.
    const auto first = strip->tabButtons();
    ASSERT_EQ(first.size(), 3u);
    // Renamed, reordered, one gone and one new.
    tabs[1].name = "Office";
    // After this the order is Office, Mail, and then the new Garden. Office was at index 1 and
    // Mail at index 0, hence the crossed comparison of second with first below.
    std::swap(tabs[0], tabs[1]);
    const Uuid gone = tabs[2].id;
    tabs[2] = makeTabs({"Garden"})[0];
    show(0);
    const auto second = strip->tabButtons();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0], first[1]);
    EXPECT_EQ(second[0]->title, "Office");
    EXPECT_EQ(second[0]->fullName, "Office");
    EXPECT_EQ(second[1], first[0]);
    EXPECT_NE(second[2], first[2]);
    EXPECT_EQ(first[2]->tabID(), gone);
    // Leaving the list is not enough; a dropped button must also leave the view tree, or it would
    // go on being drawn and clicked. The subview count of 3 confirms that nothing old remains.
    EXPECT_EQ(first[2]->superview(), nullptr);
    EXPECT_EQ(strip->subviews().size(), 3u);

    // The pop-up replaces the buttons, and is kept while the form stays.
    show(0, DockEdge::left, {132, 30});
    ASSERT_TRUE(strip->popUpButton());
    const auto popUp = strip->popUpButton();
    EXPECT_TRUE(strip->tabButtons().empty());
    EXPECT_EQ(strip->subviews().size(), 1u);
    // Same form, other tab: the pop-up object stays and only its selected item moves from 0 to 2.
    show(2, DockEdge::left, {132, 30});
    EXPECT_EQ(strip->popUpButton(), popUp);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2u);
    // With 600 of height the column fits again, so the pop-up must be given up and detached, just
    // as the buttons were before.
    show(0, DockEdge::left, {132, 600});
    EXPECT_FALSE(strip->popUpButton());
    EXPECT_EQ(strip->tabButtons().size(), 3u);
    EXPECT_EQ(popUp->superview(), nullptr);
}

// In a column the titles are left-aligned, so a tab without a colour gets an empty image of its
// own to keep its title level with those that have a dot. Row titles are centred and need no such
// filler, so there the image is null.
TEST_F(StripView, DotsLineTitlesUpInAColumnOnly) {
    tabs = makeTabs({"Mail", "Work", "Home"});
    tabs[1].color = TabColor::teal;
    show(1, DockEdge::left, {132, 600});
    const auto &column = strip->tabButtons();
    EXPECT_EQ(column[0]->image, DockTabButton::emptyDot());
    // Compared as image pointers, so asking for the same colour and flag again has to give the
    // same image object, not an equal new one.
    EXPECT_EQ(column[1]->image, DockTabButton::smallDot(TabColor::teal, false));
    EXPECT_EQ(column[1]->alternateImage, DockTabButton::smallDot(TabColor::teal, true));
    EXPECT_EQ(column[1]->image->size(), (Size{8, 8}));
    show(1, DockEdge::bottom);
    const auto &row = strip->tabButtons();
    EXPECT_EQ(row[0]->image, nullptr);
    EXPECT_EQ(row[1]->image, DockTabButton::smallDot(TabColor::teal, false));
}

// A click only reports a selection command; the view does not change its own state. The owner
// applies the command and shows the result with its next update, so the buttons must keep their on
// state until then.
TEST_F(StripView, AClickChoosesAnotherTabAndNothingElse) {
    tabs = makeTabs({"Mail", "Work", "Home"});
    show(0);
    const auto buttons = strip->tabButtons();
    // The border shows while the pointer is over a button.
    input.moveTo(centreOf(*buttons[2]));
    EXPECT_TRUE(buttons[2]->mouseInside);
    clickOn(*buttons[1]);
    // The click moved the pointer from button 2 to button 1, so both the leaving and the entering
    // have to be noticed.
    EXPECT_FALSE(buttons[2]->mouseInside);
    EXPECT_TRUE(buttons[1]->mouseInside);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], TabCommand::select(tabs[1].id));
    // The shown tab stays on, the clicked one off, until the owner's next update.
    EXPECT_TRUE(buttons[0]->isOn);
    EXPECT_FALSE(buttons[1]->isOn);
    // Outside keyboard navigation a click leaves keyboard focus where it was.
    EXPECT_NE(window->firstResponder(), buttons[1].get());

    // Tab 0 is still the shown one, since no update came after the first click. Choosing it sends
    // nothing, and the button must not toggle itself off either.
    clickOn(*buttons[0]);
    EXPECT_EQ(commands.size(), 1u) << "the shown tab";
    EXPECT_TRUE(buttons[0]->isOn);

    // A press that leaves the button before the release clicks nothing.
    input.moveTo(centreOf(*buttons[2]));
    // Press on button 2, move to a point of the strip away from the buttons, and only then
    // release. The move has to come between the two, or this would be an ordinary click.
    input.down();
    input.moveTo(onScreen(*strip, {590, 290}));
    input.up();
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_TRUE(menuRequests.empty());
}

// Right clicks and control-clicks go to the dock's menu, not to a selection or to a menu of the
// strip's own. The control-click on the pop-up is left out here because it opens the pop-up's own
// menu.
TEST_F(StripView, ContextClicksOnEveryKindOfControlOpenTheDocksMenu) {
    tabs = makeTabs({"One", "Two", "Three", "Four", "Five", "Six"});
    show(0, DockEdge::bottom, {170, 0});
    ASSERT_TRUE(strip->overflowButton());
    using Button = platform::sim::Input::Button;
    // The casts give the two button types one common pointer type for the list. Both kinds of
    // click are made on both controls, which adds four requests.
    for (const platform::View *control :
         {static_cast<const platform::View *>(strip->tabButtons()[1].get()),
          static_cast<const platform::View *>(strip->overflowButton().get())}) {
        input.moveTo(centreOf(*control));
        input.click(1, Button::right);
        clickOn(*control, platform::Modifier::control);
    }
    // Too low for a column, so the row's buttons give way to the pop-up; the control pointers from
    // the loop are not used after this.
    show(0, DockEdge::left, {132, 30});
    ASSERT_TRUE(strip->popUpButton());
    input.moveTo(centreOf(*strip->popUpButton()));
    input.click(1, Button::right);
    // On the strip itself, beside its controls.
    const Point beside = onScreen(*strip, {300, 250});
    input.moveTo(beside);
    input.click(1, Button::right);
    clickAt(beside, platform::Modifier::control);
    // Four requests from the tab and overflow buttons, one from the pop-up and two from the bare
    // strip make seven.
    EXPECT_EQ(menuRequests, std::vector<bool>(7, true));
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(menus().shown().empty());
}

// Choosing an item must not send the command while the menu is still tracking, since the owner may
// update the strip in reply and replace the controls the menu belongs to. The choice is held until
// tracking has ended and then sent.
TEST_F(StripView, TheMenuOfAllTabsChoosesOnlyAfterItClosed) {
    tabs = makeTabs({"One", "Two", "Three", "Four", "Five", "Six"});
    tabs[4].color = TabColor::red;
    show(1, DockEdge::bottom, {170, 0});
    ASSERT_TRUE(strip->overflowButton());

    // Builds the menu without opening it, so its items can be checked before any script runs. It
    // lists all six tabs, although the row has room for only two buttons.
    const auto menu = strip->allTabsMenu();
    EXPECT_EQ(menu->title, "Tabs");
    EXPECT_FALSE(menu->autoenablesItems);
    ASSERT_EQ(menu->items.size(), tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // The cast is unchecked and relies on the menu holding nothing but tab items, with no
        // separators among them.
        const auto &item = static_cast<const DockTabMenuItem &>(*menu->items[i]);
        EXPECT_EQ(item.title, tabs[i].name);
        EXPECT_EQ(item.state, i == 1 ? platform::MenuItemState::on : platform::MenuItemState::off);
        EXPECT_EQ(item.image, i == 4 ? DockTabButton::smallDot(TabColor::red, false) : nullptr);
    }

    // Picked: the command comes after the menu closed and its tracking ended.
    bool trackedByOwner = false;
    // The tracker wraps the opening of the menu: it is handed the step that presents it and has to
    // call it, or no menu would appear.
    strip->menuTracker = [&](const std::function<void()> &present) {
        trackedByOwner = true;
        present();
    };
    std::vector<std::size_t> commandsWhileTracking;
    // Assigning replaces the handler that was there, so this one fills trackingSeen itself. It
    // also notes how many commands had been sent at the start and at the end of tracking.
    strip->onMenuTracking = [&](bool tracking) {
        trackingSeen.push_back(tracking);
        commandsWhileTracking.push_back(commands.size());
    };
    // The script is queued before the click, as the menu consumes it while it is open.
    menus().play(platform::sim::MenuScript().wait(1).choose({"Five"}));
    clickOn(*strip->overflowButton());
    EXPECT_TRUE(trackedByOwner);
    EXPECT_EQ(trackingSeen, (std::vector<bool>{true, false}));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], TabCommand::select(tabs[4].id));
    // The held choice is emptied once sent; left in place, it could be sent again after a later
    // menu was dismissed.
    EXPECT_FALSE(strip->chosenInMenu());
    ASSERT_EQ(menus().shown().size(), 1u);
    // At the overflow button's lower left corner.
    const Rect b = strip->overflowButton()->bounds();
    EXPECT_EQ(menus().shown()[0].at, onScreen(*strip->overflowButton(), {b.minX(), b.minY()}));

    // Dismissed, or the shown tab picked: nothing.
    menus().play(platform::sim::MenuScript().close());
    // Opens the same menu without a click. Closing it leaves no choice; "Two" is the tab already
    // shown, so choosing it sends no command either.
    strip->showAllTabs();
    menus().play(platform::sim::MenuScript().choose({"Two"}));
    strip->showAllTabs();
    EXPECT_EQ(commands.size(), 1u);
    // Three menus give two entries each. The first pair is 0, 0: even when the end of tracking was
    // reported, the command for "Five" had not been sent. The later pairs stay at 1, as neither of
    // those menus added a command.
    EXPECT_EQ(commandsWhileTracking, (std::vector<std::size_t>{0, 0, 1, 1, 1, 1}));
}

// A pop-up button would normally keep the picked item as its selection. Here the picked item only
// becomes a command, and the selection goes back to the shown tab until the owner updates the
// strip.
TEST_F(StripView, ThePopUpsMenuChoosesATabAndShowsTheShownOneAgain) {
    tabs = makeTabs({"Mail", "Work", "Home"});
    show(0, DockEdge::left, {132, 30});
    const auto popUp = strip->popUpButton();
    ASSERT_TRUE(popUp);
    menus().play(platform::sim::MenuScript().choose({"Home"}));
    clickOn(*popUp);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], TabCommand::select(tabs[2].id));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0u) << "until the owner's update";
    EXPECT_EQ(trackingSeen, (std::vector<bool>{true, false}));
    // A control-click is the pop-up's own: its menu opens.
    menus().play(platform::sim::MenuScript().close());
    clickOn(*popUp, platform::Modifier::control);
    // One menu from the plain click and one from the control-click; the latter was closed without
    // a choice, so the command count stays at 1.
    EXPECT_EQ(menus().shown().size(), 2u);
    EXPECT_TRUE(menuRequests.empty());
    EXPECT_EQ(commands.size(), 1u);
}

// The tab, overflow and pop-up buttons share one rule: they take keyboard focus only inside a
// strip whose acceptsKeyboardFocus is set.
TEST_F(StripView, ButtonsTakeKeyboardFocusOnlyWhileTheStripAcceptsIt) {
    tabs = makeTabs({"One", "Two", "Three", "Four", "Five", "Six"});
    show(0, DockEdge::bottom, {170, 0});
    auto tab = strip->tabButtons()[0];
    auto overflow = strip->overflowButton();
    // The row form has no pop-up, so one is made by hand and put into the strip. That lets all
    // three kinds be tested against the same strip.
    auto popUp = std::make_shared<DockTabsPopUpButton>(*app.record->fonts);
    strip->addSubview(popUp);
    // Asks the three focus questions of all three buttons. They have to agree: a button that
    // refused focus but still counted as a key view would be a stop that cannot be entered.
    const auto check = [&](bool expected) {
        EXPECT_EQ(tab->acceptsFirstResponder(), expected);
        EXPECT_EQ(tab->canBecomeKeyView(), expected);
        EXPECT_EQ(tab->becomeFirstResponder(), expected);
        EXPECT_EQ(overflow->acceptsFirstResponder(), expected);
        EXPECT_EQ(overflow->canBecomeKeyView(), expected);
        EXPECT_EQ(overflow->becomeFirstResponder(), expected);
        EXPECT_EQ(popUp->acceptsFirstResponder(), expected);
        EXPECT_EQ(popUp->canBecomeKeyView(), expected);
        EXPECT_EQ(popUp->becomeFirstResponder(), expected);
    };
    check(false);
    // Set on the strip alone, with no update in between, so the buttons must look the value up
    // when asked instead of keeping a copy.
    strip->acceptsKeyboardFocus = true;
    check(true);
    EXPECT_TRUE(window->makeFirstResponder(tab.get()));
    // Outside a strip, never.
    popUp->removeFromSuperview();
    // The strip still accepts focus here, so the refusal comes only from the pop-up having no
    // strip above it.
    EXPECT_FALSE(popUp->acceptsFirstResponder());
    for (const platform::View *view : {static_cast<const platform::View *>(strip.get()),
                                       static_cast<const platform::View *>(tab.get()),
                                       static_cast<const platform::View *>(overflow.get()),
                                       static_cast<const platform::View *>(popUp.get())}) {
        // This answer does not follow the focus rule: the detached pop-up gives it too.
        EXPECT_TRUE(view->acceptsFirstMouse({}));
    }
}

// Clearing the strip removes the button that has focus, so focus must be passed on, but only after
// clear() has returned. The first round has just focusContent; the second adds keyboardRoute,
// which then takes its place.
TEST_F(StripView, AFocusedButtonThatIsClearedHandsFocusOnAfterwards) {
    tabs = makeTabs({"Mail", "Work"});
    std::vector<std::string> handedTo;
    strip->focusContent = [&] { handedTo.push_back("content"); };
    for (const bool routed : {false, true}) {
        if (routed) {
            strip->keyboardRoute = [&](DockTabsView::KeyboardStep step) {
                // Any step other than content is recorded as "?", so a wrong step fails the final
                // comparison instead of passing unseen.
                handedTo.push_back(step == DockTabsView::KeyboardStep::content ? "route" : "?");
            };
        }
        show(0);
        // Must be set before the next line, as a tab button refuses to become first responder
        // without it.
        strip->acceptsKeyboardFocus = true;
        ASSERT_TRUE(window->makeFirstResponder(strip->tabButtons()[0].get()));
        strip->clear();
        // The count is that of the rounds before: 0 in the first, and in the second the 1 left by
        // the first. The new entry arrives only when the pending work is run below.
        EXPECT_EQ(handedTo.size(), routed ? 1u : 0u) << "not within clear()";
        app.time.runUntilIdle();
    }
    EXPECT_EQ(handedTo, (std::vector<std::string>{"content", "route"}));
    // Without focus in the strip, nothing is handed on.
    show(0);
    // The strip is shown and cleared again, but no button was given focus this time, so the list
    // keeps its two entries.
    strip->clear();
    app.time.runUntilIdle();
    EXPECT_EQ(handedTo.size(), 2u);
}

// A button can outlive its strip when someone else holds it. Its handlers must then notice that
// the strip is gone and do nothing, not reach into a destroyed view.
TEST_F(StripView, HandlersOfAStripThatIsGoneDoNothing) {
    tabs = makeTabs({"Mail", "Work"});
    show(0);
    const auto button = strip->tabButtons()[0];
    const platform::Event press{};
    ASSERT_TRUE(button->onContextMenu);
    // Shows that the handler works while the strip lives; otherwise the unchanged count at the end
    // would prove nothing.
    button->onContextMenu(&press);
    EXPECT_EQ(menuRequests.size(), 1u);
    // Button and strip are taken out of the view tree before the reset, so that the tree does not
    // keep the strip alive. The local copy keeps the button.
    button->removeFromSuperview();
    strip->removeFromSuperview();
    strip.reset();
    button->onContextMenu(&press);
    // False tells the caller that the key was not handled, so it can go elsewhere.
    EXPECT_FALSE(button->onKey(press));
    EXPECT_EQ(menuRequests.size(), 1u);
}

// Draws the shown and the other tab's button on a recording canvas. Only the shown one has a
// filled plate, half a point inside its bounds; both draw their title exactly once.
TEST_F(StripView, ATabButtonDrawsItsOnStateAsAPlate) {
    tabs = makeTabs({"Mail", "Work"});
    show(0);
    for (const bool on : {true, false}) {
        DockTabButton &button = *strip->tabButtons()[on ? 0 : 1];
        RecordingCanvas canvas;
        button.draw(canvas);
        const auto fills = canvas.callsOf<RecordingCanvas::Fill>();
        const auto plate = platform::BezierPath::roundedRect(button.bounds().insetBy(0.5, 0.5), 5);
        // Asserted, because the next checks index the first fill.
        ASSERT_EQ(fills.size(), on ? 1u : 0u);
        if (on) {
            EXPECT_EQ(fills[0].path, plate);
            EXPECT_EQ(fills[0].color,
                      platform::systemColor(platform::SystemColor::controlBackground,
                                            button.effectiveAppearance()));
        }
        EXPECT_EQ(canvas.callsOf<RecordingCanvas::DrawText>().size(), 1u);
    }
}

// For each colour, tries two diameters, with and without ring, in two appearances: eight drawings
// in all.
TEST(DockTabsView, DotsInEveryColourWithAndWithoutRing) {
    SimulatedApplication app;
    // Walks the table of colours, so a colour added to it is tested too. The numeric comparison
    // fails if the two enumerations fall out of step.
    for (const auto &[color, raw] : RawEnumTable<TabColor>::entries) {
        // Each tab colour is the system colour of the same name; both lists run red to gray.
        EXPECT_EQ(static_cast<int>(DockTabsView::systemColor(color)), static_cast<int>(color))
            << raw;
        for (const double diameter : {8.0, 11.0}) {
            for (const bool ring : {false, true}) {
                // Made once and then drawn for both appearances, so the fill colour has to be
                // looked up at drawing time and not fixed when the image is made.
                const auto dot = DockTabsView::dot(color, ring, diameter);
                ASSERT_TRUE(dot);
                EXPECT_EQ(dot->size(), (Size{diameter, diameter}));
                EXPECT_EQ(dot->accessibilityDescription(), TabCopy::colorName(color));
                const auto oval =
                    platform::BezierPath::ellipse(Rect{{0.5, 0.5}, {diameter - 1, diameter - 1}});
                // The oval sits half a point inside the image: for a diameter of 8 it runs from
                // 0.5 to 7.5. A ring of width 1, centred on that line, then reaches exactly from 0
                // to 8 and is not cut off at the edge.
                for (const auto look : {platform::Appearance::light, platform::Appearance::dark}) {
                    RecordingCanvas canvas;
                    dot->draw(canvas, look);
                    const auto fills = canvas.callsOf<RecordingCanvas::Fill>();
                    ASSERT_EQ(fills.size(), 1u) << raw;
                    EXPECT_EQ(fills[0].path, oval);
                    EXPECT_EQ(fills[0].color,
                              platform::systemColor(DockTabsView::systemColor(color), look));
                    const auto strokes = canvas.callsOf<RecordingCanvas::Stroke>();
                    ASSERT_EQ(strokes.size(), ring ? 1u : 0u) << raw;
                    if (ring) {
                        EXPECT_EQ(strokes[0].path, oval);
                        EXPECT_EQ(strokes[0].style.width, 1);
                        // Unlike the fill, the ring has the same white in both appearances.
                        EXPECT_EQ(strokes[0].color, platform::Color::white().withAlpha(0.9));
                    }
                }
            }
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
