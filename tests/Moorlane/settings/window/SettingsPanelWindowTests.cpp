// The settings window's keys: the command table, keys routed through the window (the shortcut
// recorder first, the focused control, then the window's commands, nothing while a sheet is
// attached), the Edit menu's Undo and Redo, and closures whose model is gone.
#include "Moorlane/settings/docks/DocksMapCard.h"
#include "Moorlane/settings/window/SettingsPanelWindow.h"

#include "Moorlane/settings/window/WindowShortcutCapture.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/input/Menus.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using Command = SettingsPanelWindow::Command;
using platform::KeyCode;
using platform::Modifier;
using platform::ModifierFlags;

constexpr std::uint16_t zKey = 6;

TEST(SettingsPanelWindowKeys, EachKeyFindsItsCommandRowByRow) {
    const ModifierFlags none{};
    const ModifierFlags command(Modifier::command);
    const struct {
        std::uint16_t code;
        const char *characters;
        ModifierFlags modifiers;
        bool editingText;
        Command expected;
    } rows[] = {
        {KeyCode::k, "k", command, false, Command::find},
        // Command-K even while a field is edited; Caps Lock and the keyboard's flags do not count.
        {KeyCode::k, "K", command | Modifier::capsLock, true, Command::find},
        {KeyCode::k, "k", command | Modifier::shift, false, Command::none},
        // While a text field is edited the window takes nothing else.
        {zKey, "z", command, true, Command::none},
        {KeyCode::escape, "\x1b", none, true, Command::none},
        {zKey, "z", command, false, Command::undo},
        {zKey, "Z", command | Modifier::shift, false, Command::redo},
        {zKey, "z", command | Modifier::option, false, Command::none},
        {zKey, "z", ModifierFlags(Modifier::control), false, Command::none},
        {zKey, "z", none, false, Command::none},
        {2, "d", command, false, Command::none},
        // Delete is the focused control's, never the window's.
        {KeyCode::deleteKey, "\x7f", none, false, Command::none},
        {KeyCode::forwardDelete, "\xef\x9c\xa8", ModifierFlags(Modifier::function), false,
         Command::none},
        // Escape carries a character: only a held modifier keeps it from the window.
        {KeyCode::escape, "\x1b", none, false, Command::escape},
        {KeyCode::escape, "\x1b", ModifierFlags(Modifier::option), false, Command::none},
        {KeyCode::returnKey, "\r", none, false, Command::none},
        // A synthetic key without characters is known by its code.
        {zKey, "", command, false, Command::undo},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(SettingsPanelWindow::command({row.code, row.characters, row.modifiers},
                                               row.editingText, true),
                  row.expected)
            << row.code << " " << row.characters;
    }
    EXPECT_EQ(SettingsPanelWindow::command({KeyCode::k, "k", command}, false, false),
              Command::none);
}

class SettingsPanelWindowTest : public SettingsWindowRig {};

TEST_F(SettingsPanelWindowTest, TheWindowsKeysReachTheModel) {
    show();
    editIconSize(60);
    ASSERT_TRUE(model().canUndo());
    key(zKey, "z", Modifier::command);
    EXPECT_EQ(manager->settings->iconSize, original);
    key(zKey, "z", Modifier::command | Modifier::shift);
    EXPECT_EQ(manager->settings->iconSize, 60);
    // Option-Command-Z is not the window's.
    key(zKey, "z", Modifier::command | Modifier::option);
    EXPECT_EQ(manager->settings->iconSize, 60);

    // Delete removes the selected dock only while the list or the map has the focus.
    state().select(dock);
    key(KeyCode::deleteKey, "\x7f");
    EXPECT_FALSE(model().confirmation());
    EXPECT_TRUE(manager->settings->dock(dock));
    ASSERT_TRUE(host().focus(ui::Query::anchor("docks.list")));
    settle();
    key(KeyCode::deleteKey, "\x7f");
    // The dock shows the shared list: it goes at once, as one undo step.
    EXPECT_FALSE(manager->settings->dock(dock));

    // Last, as it leaves the sidebar's search field edited, whose own undo then takes Command-Z.
    const int requests = state().searchFocusRequest();
    key(KeyCode::k, "k", Modifier::command);
    EXPECT_EQ(state().searchFocusRequest(), requests + 1);
    settle();
    ASSERT_TRUE(model().canUndo());
    key(zKey, "z", Modifier::command);
    EXPECT_FALSE(manager->settings->dock(dock)) << "Command-Z went past the edited field";
}

TEST_F(SettingsPanelWindowTest, EscapeEndsTheTourFirstThenClearsTheSelection) {
    show(dock);
    state().setArrangementCollapsed(false);
    ASSERT_EQ(state().selectedDockID(), dock);
    model().startTour();
    settle();
    key(KeyCode::escape, "\x1b");
    EXPECT_FALSE(model().tourStep());
    EXPECT_EQ(state().selectedDockID(), dock);
    state().setPage(SettingsPage::docks);
    key(KeyCode::escape, "\x1b");
    EXPECT_FALSE(state().selectedDockID());
}

TEST_F(SettingsPanelWindowTest, AShortcutBeingRecordedTakesItsKeysBeforeTheWindow) {
    show(dock);
    state().setArrangementCollapsed(false);
    model().startTour();
    settle();
    auto recording = std::make_shared<WindowShortcutRecording>();
    recording->start(std::nullopt);
    auto capture = std::make_shared<WindowShortcutCaptureView>();
    capture->recording = recording;
    panel().content()->addSubview(capture);
    EXPECT_EQ(panel().shortcutCapture.lock(), capture);

    // Capturing, but not the first responder: the key goes on to the window.
    key(KeyCode::k, "k", Modifier::command);
    EXPECT_FALSE(recording->candidate());
    EXPECT_TRUE(recording->isCapturing());
    ASSERT_TRUE(panel().window().makeFirstResponder(capture.get()));
    key(zKey, "z", Modifier::command);
    const WindowSwitcherShortcut commandZ{zKey, ShortcutModifiers{ShortcutModifiers::command}};
    EXPECT_EQ(recording->candidate(), commandZ);
    EXPECT_FALSE(recording->isCapturing());
    // Escape cancels the review and neither ends the tour nor clears the selection.
    key(KeyCode::escape, "\x1b");
    EXPECT_FALSE(recording->isRecording());
    EXPECT_TRUE(model().tourStep());
    EXPECT_EQ(state().selectedDockID(), dock);
}

TEST_F(SettingsPanelWindowTest, TheCaptureViewFollowsItsRecordingAndTakesKeyEquivalents) {
    show(dock);
    auto recording = std::make_shared<WindowShortcutRecording>();
    auto capture = std::make_shared<WindowShortcutCaptureView>();
    panel().content()->addSubview(capture);
    platform::View *before = panel().window().firstResponder();
    capture->setRecording(recording);
    // Following the recording does not take the first responder by itself.
    EXPECT_EQ(panel().window().firstResponder(), before);

    recording->start(std::nullopt);
    EXPECT_EQ(panel().window().firstResponder(), capture.get());
    platform::Event commandQ;
    commandQ.type = platform::EventType::keyDown;
    commandQ.keyCode = 12;
    commandQ.characters = "q";
    commandQ.modifiers = Modifier::command;
    EXPECT_TRUE(capture->performKeyEquivalent(commandQ));
    const WindowSwitcherShortcut taken{12, ShortcutModifiers{ShortcutModifiers::command}};
    EXPECT_EQ(recording->candidate(), taken);
    // Reviewing: the view gives up the first responder and takes no key equivalent.
    EXPECT_NE(panel().window().firstResponder(), capture.get());
    EXPECT_FALSE(capture->performKeyEquivalent(commandQ));

    // A recording that is replaced is no longer followed.
    auto other = std::make_shared<WindowShortcutRecording>();
    capture->setRecording(other);
    recording->start(std::nullopt);
    EXPECT_NE(panel().window().firstResponder(), capture.get());
    other->start(std::nullopt);
    EXPECT_EQ(panel().window().firstResponder(), capture.get());
    other->cancel();
    EXPECT_NE(panel().window().firstResponder(), capture.get());
}

TEST_F(SettingsPanelWindowTest, NoKeyIsRoutedWhileASheetIsAttached) {
    show(dock);
    const int requests = state().searchFocusRequest();
    model().setConfirmation(
        ConfirmationRequest{"question", "Remove this dock?", "", "Remove", true, [] {}});
    settle();
    ASSERT_TRUE(panel().window().hasAttachedSheet());
    auto recording = std::make_shared<WindowShortcutRecording>();
    recording->start(std::nullopt);
    auto capture = std::make_shared<WindowShortcutCaptureView>();
    capture->recording = recording;
    panel().content()->addSubview(capture);
    EXPECT_FALSE(panel().handleKey({KeyCode::k, "k", Modifier::command}));
    EXPECT_EQ(state().searchFocusRequest(), requests);
    // Escape is the alert's: its Cancel closes it, the recording goes on.
    key(KeyCode::escape, "\x1b");
    EXPECT_TRUE(recording->isCapturing());
    EXPECT_FALSE(model().confirmation());
}

TEST_F(SettingsPanelWindowTest, TheEditMenuFollowsTheHistoryExceptWhileATextIsEdited) {
    show();
    platform::MenuItem undo{.title = "Undo Typing", .action = "undo:"};
    platform::MenuItem redo{.title = "Redo", .action = "redo:"};
    platform::MenuItem paste{.title = "Paste", .action = "paste:"};
    EXPECT_EQ(panel().validateMenuItem(undo), model().canUndo());
    EXPECT_EQ(undo.title, "Undo");
    EXPECT_EQ(panel().validateMenuItem(redo), false);
    EXPECT_EQ(panel().validateMenuItem(paste), std::nullopt);
    editIconSize(60);
    EXPECT_EQ(panel().validateMenuItem(undo), true);
    EXPECT_TRUE(panel().perform("undo:"));
    EXPECT_EQ(manager->settings->iconSize, original);
    EXPECT_EQ(panel().validateMenuItem(redo), true);

    // A field being edited keeps Command-Z and the menu's Undo for its own text.
    bool editing = true;
    int textUndos = 0;
    panel().editingText = [&editing] { return editing; };
    panel().textUndo = [&textUndos] { ++textUndos; };
    undo.title = "Undo Typing";
    EXPECT_EQ(panel().validateMenuItem(undo), std::nullopt);
    EXPECT_EQ(undo.title, "Undo Typing");
    key(zKey, "z", Modifier::command | Modifier::shift);
    EXPECT_EQ(manager->settings->iconSize, original);
    panel().redo();
    panel().undo();
    EXPECT_EQ(textUndos, 1);
    EXPECT_EQ(manager->settings->iconSize, original);
    editing = false;
    panel().redo();
    EXPECT_EQ(manager->settings->iconSize, 60);
}

TEST_F(SettingsPanelWindowTest, CommandZInTheSearchFieldUndoesTypingBeforeTheSettings) {
    show();
    editIconSize(60);
    const ui::Query field = ui::Query::label("Search settings");
    key(KeyCode::k, "k", Modifier::command);
    ASSERT_TRUE(host().isEditingText());
    ASSERT_TRUE(host().type(field, "to"));
    ASSERT_TRUE(host().type(field, "ur"));
    settle();
    const auto typed = [this, &field] {
        const ui::Node *found = host().find(field);
        return found ? found->text() : std::string("(none)");
    };
    ASSERT_EQ(typed(), "tour");
    // The key and the menu's Undo take the field's steps back; the settings stay.
    key(zKey, "z", Modifier::command);
    EXPECT_EQ(typed(), "to");
    EXPECT_TRUE(panel().perform("undo:"));
    settle();
    EXPECT_EQ(typed(), "");
    key(zKey, "Z", Modifier::command | Modifier::shift);
    EXPECT_EQ(typed(), "to");
    panel().redo();
    settle();
    EXPECT_EQ(typed(), "tour");
    key(zKey, "z", Modifier::command);
    key(zKey, "z", Modifier::command);
    key(zKey, "z", Modifier::command);
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(manager->settings->iconSize, 60) << "no typing left: still not the settings'";

    // Out of the field (in the page list), Command-Z is the settings' again.
    ASSERT_TRUE(host().focus(ui::Query::anchor("settings.sidebar.list")));
    settle();
    ASSERT_FALSE(host().isEditingText());
    key(zKey, "z", Modifier::command);
    EXPECT_EQ(manager->settings->iconSize, original);
}

TEST_F(SettingsPanelWindowTest, TheApplicationsEditMenuIsValidatedAndSentByTheKeyWindow) {
    auto main = std::make_shared<platform::Menu>();
    auto edit = std::make_shared<platform::Menu>();
    auto undo = std::make_shared<platform::MenuItem>(
        platform::MenuItem{.title = "Undo", .action = "undo:"});
    auto redo = std::make_shared<platform::MenuItem>(
        platform::MenuItem{.title = "Redo", .action = "redo:"});
    edit->items = {undo, redo};
    main->items.push_back(
        std::make_shared<platform::MenuItem>(platform::MenuItem{.title = "Edit", .submenu = edit}));
    app.record->menus->setMainMenu(main);
    SettingsWindow::routeEditMenu(*app.record->menus);
    ASSERT_TRUE(edit->delegate);
    ASSERT_TRUE(undo->handler);

    show();
    editIconSize(60);
    ASSERT_EQ(app.record->windows->keyWindow(), panel().sharedWindow());
    edit->delegate->menuNeedsUpdate(*edit);
    EXPECT_TRUE(undo->enabled);
    EXPECT_FALSE(redo->enabled);
    undo->handler();
    EXPECT_EQ(manager->settings->iconSize, original);
    edit->delegate->menuNeedsUpdate(*edit);
    EXPECT_TRUE(redo->enabled);
    // Closed, the window is not key: the menu is left alone and the action goes nowhere.
    SettingsWindow::close();
    settle();
    redo->handler();
    EXPECT_EQ(manager->settings->iconSize, original);
}

TEST_F(SettingsPanelWindowTest, ClosuresWhoseModelIsGoneDoNothingAndAnswerFalse) {
    auto other = std::make_shared<SettingsModel>();
    const auto window = SettingsWindow::makeWindow(other);
    ASSERT_TRUE(window);
    other.reset();
    EXPECT_FALSE(window->onEscape());
    EXPECT_FALSE(window->onUndo());
    EXPECT_FALSE(window->onRedo());
    EXPECT_FALSE(window->canUndo());
    EXPECT_FALSE(window->canRedo());
    window->onFind();
    window->onClose();
    platform::MenuItem undo{.action = "undo:"};
    EXPECT_EQ(window->validateMenuItem(undo), false);
}

TEST(SettingsPanelWindowActiveState, KeyWindowFirstThenTheApplicationsActivation) {
    const struct {
        bool isKey;
        bool appIsActive;
        ControlActiveState state;
    } cases[] = {
        {true, true, ControlActiveState::key},
        {true, false, ControlActiveState::key},
        {false, true, ControlActiveState::active},
        {false, false, ControlActiveState::inactive},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsPanelWindow::activeState(c.isKey, c.appIsActive), c.state)
            << c.isKey << c.appIsActive;
    }
}

TEST_F(SettingsPanelWindowTest, ItsControlsFollowTheWindowsKeyStateAndTheApplications) {
    show();
    const auto state = [&] { return host().environment().get(controlActiveStateKey()); };
    ASSERT_TRUE(panel().window().isKey());
    EXPECT_EQ(state(), ControlActiveState::key);

    // Another window of the application turns key.
    const std::shared_ptr<platform::Window> other = app.record->windows->makeWindow({});
    other->setFrame({{0, 0}, {200, 100}}, true);
    other->setCanBecomeKey([] { return true; });
    other->orderFrontRegardless();
    other->makeKey();
    settle();
    ASSERT_FALSE(panel().window().isKey());
    EXPECT_EQ(state(), ControlActiveState::active);

    // Another application comes to the front, and then this one again with the window key.
    app.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.input.activeApplication = 4242; });
    app.record->systemEvents->post(platform::SystemEvent::appDidResignActive);
    settle();
    EXPECT_EQ(state(), ControlActiveState::inactive);
    app.record->windows->activateApp();
    app.record->systemEvents->post(platform::SystemEvent::appDidBecomeActive);
    settle();
    EXPECT_EQ(state(), ControlActiveState::active);
    panel().window().makeKey();
    settle();
    EXPECT_EQ(state(), ControlActiveState::key);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
