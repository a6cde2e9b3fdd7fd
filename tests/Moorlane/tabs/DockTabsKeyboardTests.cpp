// The tab strip by keyboard and through a screen reader: which control takes focus, the strip's
// keys through the simulated keyboard (moves without wrapping, choosing, the routes out, keys it
// leaves to the views above), focus across updates, and the elements, actions and notices an
// assistive client sees.
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tabs/TabCommand.h"
#include "platform/access/AccessibleElement.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/tabs/StripFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AccessibleAction;
using platform::AccessibleNotification;
using platform::AccessibleRole;
using platform::KeyCode;
using platform::Modifier;
using platform::sim::AssistiveClient;
using Step = DockTabsView::KeyboardStep;

// The strip's parent: it hears every key the strip passes on.
class KeyRecorder final : public platform::View {
  public:
    // The base method is not called, so a key stops here. An empty list after a press therefore
    // means that the strip took the key itself.
    void keyDown(const platform::Event &event) override { heard.push_back(event.keyCode); }
    std::vector<std::uint16_t> heard;
};

// The keys can be sent in two ways. press() goes through the simulated keyboard and the window's
// first responder, as real typing does, while keyEvent() builds an event for calling handleKey()
// directly, where its return value is what matters.
class StripKeys : public testing::StripFixture {
  protected:
    // The base set-up comes first because it provides the strip and the window used here. The
    // window has to be key for the presses to arrive, and it is allowed to become key before it is
    // asked to.
    void SetUp() override {
        StripFixture::SetUp();
        // The strip sits in a parent that records what reaches it.
        strip->removeFromSuperview();
        parent->setFrame({{10, 10}, {600, 300}});
        parent->addSubview(strip);
        strip->setFrame({{0, 0}, {600, 300}});
        window->contentView()->addSubview(parent);
        window->setCanBecomeKey([] { return true; });
        window->makeKey();
        ASSERT_TRUE(window->isKey());
        strip->keyboardRoute = [this](Step step) { steps.push_back(step); };
    }

    // Keyboard navigation's entry into the strip.
    bool enter() {
        strip->acceptsKeyboardFocus = true;
        return strip->focusSelectedTab();
    }
    // This is the window's first responder, whatever view it is. The strip's focusedControl()
    // covers its own controls, so the two are compared where they should agree.
    platform::View *focused() const { return window->firstResponder(); }
    // Each key is sent with a space as its character, even the arrows and letters, so the strip
    // has to decide by key code and modifiers.
    void press(std::uint16_t code, platform::ModifierFlags modifiers = {}) {
        input.key(code, modifiers, " ");
    }
    static platform::Event keyEvent(std::uint16_t code, platform::ModifierFlags modifiers = {}) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.modifiers = modifiers;
        return event;
    }
    // The cast is unchecked and holds as long as the fixture's record contains the simulated
    // accessibility.
    platform::sim::SimulatedAccessibility &accessibility() {
        return static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    }
    // Six tabs in a row of three buttons and the overflow button, the first shown.
    void showThreeAndOverflow() {
        tabs = makeTabs({"One", "Two", "Three", "Four", "Five", "Six"});
        show(0, DockEdge::bottom, {200, 0});
        ASSERT_EQ(strip->tabButtons().size(), 3u);
        ASSERT_TRUE(strip->overflowButton());
    }
    // Lists the controls in the order the arrow keys visit them, with the overflow button last.
    // The pointers do not keep the buttons alive, so the list is fetched again after the strip has
    // changed its form.
    std::vector<platform::View *> arrowControls() const {
        std::vector<platform::View *> out;
        for (const auto &button : strip->tabButtons()) {
            out.push_back(button.get());
        }
        if (strip->overflowButton()) {
            out.push_back(strip->overflowButton().get());
        }
        return out;
    }

    std::shared_ptr<KeyRecorder> parent = std::make_shared<KeyRecorder>();
    std::vector<Step> steps;
};

TEST_F(StripKeys, TheStripOffersFocusOnlyWhileShownWithControlsAndFocusesTheShownTab) {
    tabs = makeTabs({"Mail"});
    show(0);
    EXPECT_FALSE(strip->offersKeyboardFocus()) << "one tab: no strip";
    EXPECT_FALSE(enter());

    tabs = makeTabs({"Mail", "Work", "Home"});
    // The enter() above switched this on although it found nothing to focus. It is switched off
    // again to show the refusal first.
    strip->acceptsKeyboardFocus = false;
    show(1);
    EXPECT_TRUE(strip->offersKeyboardFocus());
    EXPECT_FALSE(strip->focusSelectedTab()) << "outside keyboard navigation the buttons refuse";
    EXPECT_EQ(strip->focusedControl(), nullptr);
    EXPECT_TRUE(enter());
    // Focus enters at the shown tab, index 1, and not at the first button.
    EXPECT_EQ(focused(), strip->tabButtons()[1].get());
    EXPECT_EQ(strip->focusedControl(), focused());
    EXPECT_TRUE(commands.empty()) << "focus never chooses";

    // The pop-up form focuses the pop-up.
    tabs = makeTabs({"Mail", "Work", "Home", std::string(60, 'W'), "Five"});
    show(1, DockEdge::right, {132, 60});
    ASSERT_TRUE(strip->popUpButton());
    EXPECT_TRUE(strip->offersKeyboardFocus());
    // Called without enter(), since keyboard navigation is still on from the step above.
    EXPECT_TRUE(strip->focusSelectedTab());
    EXPECT_EQ(focused(), strip->popUpButton().get());

    // Hidden, or outside any window: nothing to focus.
    strip->hidden = true;
    EXPECT_FALSE(strip->offersKeyboardFocus());
    EXPECT_FALSE(strip->focusSelectedTab());
    strip->hidden = false;
    strip->removeFromSuperview();
    EXPECT_FALSE(strip->focusSelectedTab());
    EXPECT_EQ(strip->focusedControl(), nullptr);
}

TEST_F(StripKeys, ArrowsHomeAndEndMoveAlongTheButtonsAndOverflowWithoutWrapping) {
    showThreeAndOverflow();
    ASSERT_TRUE(enter());
    const auto controls = arrowControls();
    struct Press {
        std::uint16_t key;
        std::size_t focusedAfter;
    };
    // The presses form one chain starting at index 0, each going on from where the last one left
    // focus. Home leads to 0, End to 3, then Left to 2, Up to 1 and Down to 2. A row put in
    // between changes what the later rows must expect.
    const std::vector<Press> presses{
        {KeyCode::rightArrow, 1}, {KeyCode::rightArrow, 2}, {KeyCode::rightArrow, 3},
        {KeyCode::rightArrow, 3}, // the overflow button is the last stop: no wrap
        {KeyCode::home, 0},       {KeyCode::leftArrow, 0}, // nor before the first
        {KeyCode::end, 3},        {KeyCode::leftArrow, 2},  {KeyCode::upArrow, 1},
        {KeyCode::downArrow, 2},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(::testing::Message() << "key " << p.key);
        press(p.key);
        EXPECT_EQ(focused(), controls[p.focusedAfter]);
    }
    EXPECT_TRUE(commands.empty()) << "moving focus never selects a tab";
    EXPECT_TRUE(parent->heard.empty()) << "every one of these keys was the strip's";
    // Reaching the overflow button with the arrows focuses it without opening its menu.
    EXPECT_TRUE(menus().shown().empty());

    // A column: Up and Down move as well, and so do Left and Right.
    tabs = makeTabs({"Mail", "Work", "Home"});
    // With a height of 600 the three tabs fit without an overflow button, so index 2 is the last
    // stop and the second Down stays there.
    show(0, DockEdge::left, {132, 600});
    ASSERT_EQ(strip->stripLayout()->form, DockGeometry::TabStripLayout::Form::column);
    ASSERT_TRUE(strip->focusSelectedTab());
    const auto column = arrowControls();
    press(KeyCode::downArrow);
    EXPECT_EQ(focused(), column[1]);
    press(KeyCode::rightArrow);
    EXPECT_EQ(focused(), column[2]);
    press(KeyCode::downArrow);
    EXPECT_EQ(focused(), column[2]);
    press(KeyCode::upArrow);
    EXPECT_EQ(focused(), column[1]);
}

TEST_F(StripKeys, ReturnSpaceAndEnterChooseTheFocusedTabOrShowAllTabs) {
    showThreeAndOverflow();
    ASSERT_TRUE(enter());
    for (const std::uint16_t key : {KeyCode::returnKey, KeyCode::space, KeyCode::keypadEnter}) {
        SCOPED_TRACE(::testing::Message() << "key " << key);
        commands.clear();
        // The previous round left focus on the second tab, so Home takes it back to the shown one.
        // The shown tab itself has not changed: choosing sends a command, and the strip waits for
        // its owner's update, so the three rounds start from the same state.
        press(KeyCode::home);
        press(key);
        EXPECT_TRUE(commands.empty()) << "the shown tab is chosen already";
        press(KeyCode::rightArrow);
        press(key);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0], TabCommand::select(tabs[1].id));
        EXPECT_EQ(focused(), strip->tabButtons()[1].get()) << "focus stays on the chosen tab";
    }
    EXPECT_TRUE(strip->tabButtons()[0]->isOn) << "the owner's next update shows the choice";

    // On the overflow button the same keys show every tab; a tab picked there is chosen once the
    // menu has closed.
    commands.clear();
    press(KeyCode::end);
    // The script has to be queued before the key, because the menu opens and closes within the
    // press.
    menus().play(platform::sim::MenuScript().choose({"Five"}));
    press(KeyCode::space);
    ASSERT_EQ(menus().shown().size(), 1u);
    // The strip reports that menu tracking has begun and then that it has ended, once each.
    EXPECT_EQ(trackingSeen, (std::vector<bool>{true, false}));
    // "Five" has no button of its own in this row, so the menu is the way to it, and the command
    // carries the id of tab index 4.
    EXPECT_EQ(commands, (std::vector<TabCommand>{TabCommand::select(tabs[4].id)}));
    EXPECT_TRUE(parent->heard.empty());
}

TEST_F(StripKeys, TabShiftTabEscapeAndTheMenuKeyLeaveThroughTheirRoutes) {
    tabs = makeTabs({"Mail", "Work", "Home"});
    show(0);
    ASSERT_TRUE(enter());
    int contentCalls = 0;
    strip->focusContent = [&] { ++contentCalls; };
    struct Case {
        const char *row;
        // Says whether keyboardRoute is set for the row. Without it Tab falls back to
        // focusContent, while Shift-Tab and Escape have no fallback and still count as handled.
        bool routed;
        std::uint16_t key;
        platform::ModifierFlags modifiers;
        std::vector<Step> steps;
        int content;
        std::size_t menus;
    };
    const std::vector<Case> cases{
        {"Tab goes on to the tiles", true, KeyCode::tab, {}, {Step::content}, 0, 0},
        {"Shift-Tab goes back", true, KeyCode::tab, Modifier::shift, {Step::back}, 0, 0},
        {"Escape leaves", true, KeyCode::escape, {}, {Step::leave}, 0, 0},
        {"the menu key opens the dock's menu", true, KeyCode::menu, {}, {}, 0, 1},
        {"Tab without a route focuses the tiles", false, KeyCode::tab, {}, {}, 1, 0},
        {"Shift-Tab without a route does nothing", false, KeyCode::tab, Modifier::shift, {}, 0, 0},
        {"Escape without a route does nothing", false, KeyCode::escape, {}, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        steps.clear();
        contentCalls = 0;
        menuRequests.clear();
        strip->keyboardRoute = nullptr;
        if (c.routed) {
            strip->keyboardRoute = [this](Step step) { steps.push_back(step); };
        }
        press(c.key, c.modifiers);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(contentCalls, c.content);
        // The vector holds as many false entries as the row expects menus: one for the menu key,
        // none for the others.
        EXPECT_EQ(menuRequests, std::vector<bool>(c.menus, false)) << "a request without event";
        EXPECT_TRUE(parent->heard.empty()) << "handled, even with no callback set";
    }
    // With none of the callbacks set, these keys still count as handled.
    strip->keyboardRoute = nullptr;
    strip->focusContent = nullptr;
    strip->onShowMenu = nullptr;
    // handleKey() is called directly because its result is the point here. Focus is still on a tab
    // button, without which it would return false.
    for (const std::uint16_t key : {KeyCode::tab, KeyCode::escape, KeyCode::menu}) {
        EXPECT_TRUE(strip->handleKey(keyEvent(key))) << key;
    }
}

TEST_F(StripKeys, KeysTheStripDoesNotHandleGoOnToTheViewsAbove) {
    showThreeAndOverflow();
    ASSERT_TRUE(enter());
    // Focus starts on the middle tab, where both Left and Right could move it. At either end one
    // of the arrows would stay put anyway and the unchanged focus would prove less.
    press(KeyCode::rightArrow);
    platform::View *before = focused();
    ASSERT_EQ(before, strip->tabButtons()[1].get());
    struct Case {
        const char *row;
        std::uint16_t key;
        platform::ModifierFlags modifiers;
    };
    // The same keys without a modifier belong to the strip, so the rows with Shift, Control,
    // Option or Command show that an extra modifier gives the key away. Shift-Tab, tested above,
    // is the exception.
    const std::vector<Case> cases{
        {"Shift with an arrow", KeyCode::rightArrow, Modifier::shift},
        {"Control with an arrow", KeyCode::leftArrow, Modifier::control},
        {"Option with Return", KeyCode::returnKey, Modifier::option},
        {"Command with Tab", KeyCode::tab, Modifier::command},
        {"Command with Escape", KeyCode::escape, Modifier::command},
        {"Shift with Return", KeyCode::returnKey, Modifier::shift},
        {"a letter", KeyCode::d, {}},
        {"an unknown code", 0x7f, {}},
        {"Delete", KeyCode::deleteKey, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        parent->heard.clear();
        press(c.key, c.modifiers);
        EXPECT_EQ(parent->heard, std::vector<std::uint16_t>{c.key}) << "passed on, not dropped";
        EXPECT_EQ(focused(), before);
    }
    // A key with no characters at all is passed on as well.
    parent->heard.clear();
    input.key(KeyCode::d);
    EXPECT_EQ(parent->heard, std::vector<std::uint16_t>{KeyCode::d});
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(steps.empty());

    // Not a key press, or no control of the strip has focus: not the strip's.
    platform::Event flags = keyEvent(KeyCode::rightArrow);
    // The key code is still that of an arrow the strip would act on, so the refusal comes from the
    // event's type.
    flags.type = platform::EventType::flagsChanged;
    EXPECT_FALSE(strip->handleKey(flags));
    // With no first responder even Tab and Escape are refused, and no route is called. The strip
    // handles keys on behalf of its focused control.
    ASSERT_TRUE(window->makeFirstResponder(nullptr));
    for (const std::uint16_t key : {KeyCode::rightArrow, KeyCode::tab, KeyCode::escape}) {
        EXPECT_FALSE(strip->handleKey(keyEvent(key))) << key;
    }
    EXPECT_TRUE(steps.empty());
}

TEST_F(StripKeys, InThePopUpFormOnlyTabEscapeAndTheMenuKeyAreTheStrips) {
    tabs = makeTabs({"Mail", "Work", "Home", std::string(60, 'W'), "Five"});
    show(1, DockEdge::right, {132, 60});
    ASSERT_TRUE(enter());
    ASSERT_EQ(focused(), strip->popUpButton().get());

    // Space and the vertical arrows open the pop-up's menu, as a pop-up does; the rest go on.
    for (const std::uint16_t key : {KeyCode::space, KeyCode::downArrow, KeyCode::upArrow}) {
        menus().play(platform::sim::MenuScript().close());
        // The list of shown menus grows over the test, so each key is checked against the count
        // just before it.
        const std::size_t shownBefore = menus().shown().size();
        press(key);
        EXPECT_EQ(menus().shown().size(), shownBefore + 1) << key;
    }
    // Return, Enter, Right, Home and End belong to the strip in the button forms. Here they reach
    // the parent, since a single pop-up has nothing to move along.
    for (const std::uint16_t key : {KeyCode::returnKey, KeyCode::keypadEnter, KeyCode::rightArrow,
                                    KeyCode::home, KeyCode::end}) {
        parent->heard.clear();
        press(key);
        EXPECT_EQ(parent->heard, std::vector<std::uint16_t>{key});
    }
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(focused(), strip->popUpButton().get());

    // A tab chosen in the pop-up's menu from the keyboard is a selection command.
    menus().play(platform::sim::MenuScript().choose({"Home"}));
    press(KeyCode::space);
    EXPECT_EQ(commands, (std::vector<TabCommand>{TabCommand::select(tabs[2].id)}));

    // Focus is still on the pop-up after its menu has closed, so the three routes work from there
    // just as they do from a tab button.
    press(KeyCode::tab);
    press(KeyCode::tab, Modifier::shift);
    press(KeyCode::escape);
    EXPECT_EQ(steps, (std::vector<Step>{Step::content, Step::back, Step::leave}));
}

TEST_F(StripKeys, FocusSurvivesUpdatesThatKeepTheShownTabAndFollowsItOtherwise) {
    tabs = makeTabs({"Mail", "Work", "Home"});
    show(0);
    ASSERT_TRUE(enter());
    press(KeyCode::end);
    // Keeping a shared pointer holds the old button alive, so finding the same pointer after the
    // update proves reuse. A new button could not have taken its address.
    const auto home = strip->tabButtons()[2];
    ASSERT_EQ(focused(), home.get());

    // The same shown tab, renamed: the focused button stays focused.
    tabs[0].name = "Post";
    show(0);
    // Focus is on Home while Mail is the shown tab. An update that keeps Mail shown must not pull
    // focus over to it.
    EXPECT_EQ(focused(), home.get());
    EXPECT_EQ(strip->tabButtons()[2], home) << "kept by tab";

    // Another shown tab: focus goes to it.
    show(1);
    // This time the shown tab changes from Mail to Work, and focus leaves Home for Work although
    // the Home button is still there.
    EXPECT_EQ(focused(), strip->tabButtons()[1].get());

    // A form change takes the buttons away: the pop-up gets focus.
    tabs.push_back(tabs[0]);
    // The copied tab needs an id of its own, since the strip keeps its buttons by tab id. Its long
    // name then forces the change to the pop-up.
    tabs.back().id = Uuid::random();
    tabs.back().name = std::string(60, 'W');
    show(1, DockEdge::right, {132, 60});
    ASSERT_TRUE(strip->popUpButton());
    EXPECT_EQ(focused(), strip->popUpButton().get());

    // No layout any more: focus is handed on once the update has returned.
    tabs.resize(1);
    show(0);
    EXPECT_TRUE(strip->hidden);
    // The route is not called from inside the update, so an owner is not entered again while it is
    // still updating the strip. The step appears after the main loop has run.
    EXPECT_TRUE(steps.empty());
    app.time.runUntilIdle();
    EXPECT_EQ(steps, std::vector<Step>{Step::content});

    // Without focus in the strip an update focuses nothing.
    tabs = makeTabs({"Mail", "Work"});
    show(1);
    // Keyboard navigation is still switched on at this point, so the flag alone does not make an
    // update take focus.
    EXPECT_EQ(strip->focusedControl(), nullptr);
}

TEST_F(StripKeys, AClickOutsideKeyboardNavigationLeavesFocusWhereItWas) {
    tabs = makeTabs({"Mail", "Work"});
    show(0);
    // enter() is not called in this test, so the strip starts outside keyboard navigation, and
    // clearing the first responder gives a known state to compare with.
    ASSERT_TRUE(window->makeFirstResponder(nullptr));
    clickOn(*strip->tabButtons()[1]);
    EXPECT_EQ(commands, (std::vector<TabCommand>{TabCommand::select(tabs[1].id)}));
    EXPECT_EQ(focused(), nullptr);
    EXPECT_EQ(strip->focusedControl(), nullptr);
    // Inside keyboard navigation a click takes focus with it.
    strip->acceptsKeyboardFocus = true;
    // The same click on the same button now moves focus, so the flag alone makes the difference.
    clickOn(*strip->tabButtons()[1]);
    EXPECT_EQ(focused(), strip->tabButtons()[1].get());
}

// ---- What a screen reader sees ----

class StripAccess : public StripKeys {
  protected:
    // The client needs the finished window and the record's accessibility, so it can be made only
    // after the base set-up. That is why it is held in an optional.
    void SetUp() override {
        StripKeys::SetUp();
        listener.emplace(*window, accessibility());
    }
    // The strip is expected to be the one root of the tree. With an empty tree a blank node is
    // returned, so the test fails on its checks and does not read past the end.
    AssistiveClient::Node stripNode() {
        const auto tree = client().tree();
        EXPECT_EQ(tree.size(), 1u);
        return tree.empty() ? AssistiveClient::Node{} : tree.front();
    }
    // An element without an identifier is listed by the name of its role. The tab buttons appear
    // as their tab ids and the strip as "tabGroup".
    std::vector<std::string> noticed(AccessibleNotification kind) const {
        std::vector<std::string> out;
        for (const auto &notice : listener->notices(kind)) {
            out.push_back(notice.identifier.empty() ? std::string(rawValue(notice.role))
                                                    : notice.identifier);
        }
        return out;
    }
    AssistiveClient &client() { return *listener; }

    std::optional<AssistiveClient> listener;
};

// The strip's help puts the name of the tabs' scope before this text, separated by a space, and
// uses the text alone when that name is empty.
constexpr const char *keysHelp = "Arrow keys choose a tab, Return or Space shows it, Tab goes to "
                                 "its items, and Escape returns to your app.";

TEST_F(StripAccess, TheStripIsATabGroupOfTabButtonsAndTheOverflowButton) {
    tabs = makeTabs({"One", "Two", "Three", "Four", "Five", "Six"});
    // The first three tabs take one choice each, so the help texts cover off, inherit and on. The
    // inherited one names the setting for all docks as its source.
    tabs[1].runningApps = RunningAppsChoice::inherit;
    tabs[2].runningApps = RunningAppsChoice::on;
    tabs[0].runningApps = RunningAppsChoice::off;
    show(1, DockEdge::bottom, {200, 0});
    ASSERT_EQ(strip->tabButtons().size(), 3u);

    const auto node = stripNode();
    EXPECT_EQ(node.role, AccessibleRole::tabGroup);
    EXPECT_EQ(node.label, "Tabs");
    EXPECT_EQ(node.help, std::string("This dock’s own tabs. ") + keysHelp);
    EXPECT_EQ(node.orientation, platform::AccessibleOrientation::horizontal);
    EXPECT_TRUE(node.enabled);
    ASSERT_EQ(node.children.size(), 4u) << "three tabs, then the overflow button";
    struct Expected {
        std::string name;
        std::string value;
        std::string help;
    };
    // The positions count the six tabs and not the three buttons, so a listener learns that there
    // are more behind the overflow button. The value "1" marks the shown tab and must agree with
    // the selected flag.
    const std::vector<Expected> expected{
        {"One", "0", "Tab 1 of 6. Running apps are hidden in this tab."},
        {"Two", "1", "Tab 2 of 6. Running apps are shown, as set for all docks."},
        {"Three", "0", "Tab 3 of 6. Running apps are shown in this tab."},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto &tab = node.children[i];
        EXPECT_EQ(tab.role, AccessibleRole::radioButton);
        EXPECT_EQ(tab.subrole, "AXTabButton");
        EXPECT_EQ(tab.label, expected[i].name);
        EXPECT_EQ(tab.value, expected[i].value);
        EXPECT_EQ(tab.selected, expected[i].value == "1");
        EXPECT_EQ(tab.help, expected[i].help);
        EXPECT_EQ(tab.identifier, tabs[i].id.text());
        // The centre of the button and its size are checked together, so a frame in the wrong
        // coordinates or of the wrong extent is noticed.
        EXPECT_TRUE(tab.frame.contains(centreOf(*strip->tabButtons()[i])));
        EXPECT_EQ(tab.frame.size, strip->tabButtons()[i]->bounds().size);
    }
    const auto &overflow = node.children[3];
    EXPECT_EQ(overflow.role, AccessibleRole::menuButton);
    EXPECT_EQ(overflow.label, "All Tabs");
    EXPECT_EQ(strip->accessibilityTabs().size(), 3u) << "the tabs are the tab buttons alone";

    // Parents lead back to the strip, hit tests down to the button under the point.
    const auto *tabElement = strip->tabButtons()[2]->accessibilityElement();
    EXPECT_EQ(tabElement->parent(), strip->accessibilityElement());
    EXPECT_EQ(strip->accessibilityElement()->parent(), nullptr) << "the backdrop shows none";
    EXPECT_EQ(client().hitTest(centreOf(*strip->tabButtons()[2])), tabElement);
    EXPECT_EQ(client().hitTest(centreOf(*strip->overflowButton())),
              strip->overflowButton()->accessibilityElement());
    // The point is inside the strip's 600 by 300 but far from the row of buttons, so the hit stays
    // with the strip's own element.
    EXPECT_EQ(client().hitTest(onScreen(*strip, {300, 290})), strip->accessibilityElement());

    // A column reads vertically; an empty scope name leaves only the key help.
    tabs = makeTabs({"Mail", "Work", "Home"});
    // update() is called directly because the empty scope name has to be given here. The size of
    // 132 by 600 on the left edge leads to the column.
    strip->update({.tabs = tabs,
                   .selectedTabID = tabs[0].id,
                   .scopeName = "",
                   .runningAppsByDefault = true,
                   .context = *context,
                   .edge = DockEdge::left,
                   .availableSize = {132, 600}});
    const auto column = stripNode();
    EXPECT_EQ(column.orientation, platform::AccessibleOrientation::vertical);
    EXPECT_EQ(column.help, keysHelp);
    EXPECT_EQ(column.children.size(), 3u);
}

TEST_F(StripAccess, ThePopUpIsTheOnlyChildOfItsForm) {
    tabs = makeTabs({"Mail", "Work", "Home", std::string(60, 'W'), "Five"});
    // The tab inherits and the default given below is off, so the text must say hidden. The same
    // choice reads as shown in the test above.
    tabs[1].runningApps = RunningAppsChoice::inherit;
    strip->update({.tabs = tabs,
                   .selectedTabID = tabs[1].id,
                   .scopeName = "Shared tabs",
                   .runningAppsByDefault = false,
                   .context = *context,
                   .edge = DockEdge::right,
                   .availableSize = {132, 60}});
    const auto node = stripNode();
    EXPECT_EQ(node.orientation, platform::AccessibleOrientation::vertical);
    ASSERT_EQ(node.children.size(), 1u);
    const auto &popUp = node.children[0];
    EXPECT_EQ(popUp.role, AccessibleRole::menuButton);
    EXPECT_EQ(popUp.label, "Tabs");
    EXPECT_EQ(popUp.value, "Work");
    // The pop-up speaks for the shown tab, so its help starts with that tab's position and running
    // apps, and the scope name comes last. In the strip's own help the scope comes first.
    EXPECT_EQ(popUp.help, "Tab 2 of 5. Running apps are hidden, as set for all docks. Shared tabs");
    // The pop-up's tabs are not offered as tab elements. A client learns the shown one from the
    // pop-up's value.
    EXPECT_TRUE(strip->accessibilityTabs().empty());
}

TEST_F(StripAccess, PressAndShowMenuActOnTheControls) {
    showThreeAndOverflow();
    auto *second = strip->tabButtons()[1]->accessibilityElement();
    EXPECT_TRUE(client().press(tabs[1].id.text()));
    EXPECT_TRUE(commands.empty()) << "on the next turn, not inside the client's call";
    app.time.runUntilIdle();
    EXPECT_EQ(commands, (std::vector<TabCommand>{TabCommand::select(tabs[1].id)}));

    // Unlike a press, this takes effect at once: the request is there before the main loop has run
    // again.
    EXPECT_TRUE(client().perform(tabs[1].id.text(), AccessibleAction::showMenu));
    EXPECT_EQ(menuRequests, std::vector<bool>{false}) << "the dock's menu, without an event";
    // An action the button does not offer is refused, so the client is told that nothing happened.
    EXPECT_FALSE(second->perform(AccessibleAction::increment));

    // The overflow button's press shows every tab.
    menus().play(platform::sim::MenuScript().close());
    EXPECT_TRUE(strip->overflowButton()->accessibilityElement()->perform(AccessibleAction::press));
    // The press is accepted before the menu opens. A menu opened inside the client's call would
    // hold that call until the menu closed.
    EXPECT_TRUE(menus().shown().empty());
    app.time.runUntilIdle();
    EXPECT_EQ(menus().shown().size(), 1u);

    // A button gone before its deferred press does nothing.
    EXPECT_TRUE(second->perform(AccessibleAction::press));
    commands.clear();
    tabs.resize(1);
    show(0);
    app.time.runUntilIdle();
    EXPECT_TRUE(commands.empty());
    // One tab gives no strip, so even the remaining tab has no element to be found.
    EXPECT_EQ(client().find(tabs[0].id.text()), nullptr);

    // The pop-up's press opens its menu.
    tabs = makeTabs({"Mail", "Work", "Home", std::string(60, 'W'), "Five"});
    show(0, DockEdge::right, {132, 60});
    menus().play(platform::sim::MenuScript().choose({"Five"}));
    EXPECT_TRUE(strip->popUpButton()->accessibilityElement()->perform(AccessibleAction::press));
    app.time.runUntilIdle();
    EXPECT_EQ(commands, (std::vector<TabCommand>{TabCommand::select(tabs[4].id)}));
}

TEST_F(StripAccess, UpdatesAndFocusMovesAreNoticedAndTheFocusIsWhereKeysGo) {
    tabs = makeTabs({"Mail", "Work", "Home"});
    show(0);
    // The second update changes nothing and is still announced, so a client hears one layout
    // notice per update and not per difference.
    show(0);
    EXPECT_EQ(noticed(AccessibleNotification::layoutChanged),
              (std::vector<std::string>{"tabGroup", "tabGroup"}))
        << "after every update";
    EXPECT_EQ(client().focusedElement(), nullptr);

    ASSERT_TRUE(enter());
    press(KeyCode::rightArrow);
    press(KeyCode::rightArrow);
    // Entering gives the first notice and two moves give the next two. The third Right stays on
    // the last button, so four steps make three notices.
    press(KeyCode::rightArrow); // held at the last: no move, nothing to say
    EXPECT_EQ(noticed(AccessibleNotification::focusedElementChanged),
              (std::vector<std::string>{tabs[0].id.text(), tabs[1].id.text(), tabs[2].id.text()}));
    // The client's focused element must be the button that receives the keys, or a screen reader
    // would speak about one control while typing reached another.
    EXPECT_EQ(client().focusedElement(), strip->tabButtons()[2]->accessibilityElement());
    const auto node = stripNode();
    EXPECT_TRUE(node.children[2].focused);
    EXPECT_FALSE(node.children[0].focused);

    // Keys go nowhere while the window is not key: no focus to report.
    window->orderOut();
    EXPECT_EQ(client().focusedElement(), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
