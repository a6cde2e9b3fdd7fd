// The shortcut recorder inside a settings window, through the window's own key routing: while
// capturing every key is the recorder's, while reviewing Tab, Return and Escape work its buttons,
// an attached sheet keeps its keys, and leaving the recorder ends its recording.
#include "Moorlane/settings/window/SettingsPanelWindow.h"
#include "Moorlane/settings/windows/WindowShortcutCapture.h"
#include "platform/input/Event.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/settings/windows/RecorderRig.h"
#include "tests/QuilletUI/KitFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace recorderrig;

struct WindowShortcutRecorderWindow : KitFixture {
    RecorderRig rig;
    bool shown = true;
    bool sheet = false;
    std::shared_ptr<SettingsPanelWindow> panel =
        std::make_shared<SettingsPanelWindow>(platform->windows->makeWindow({}));
    std::shared_ptr<ui::HostingView> content;
    std::vector<std::string> commands;

    void SetUp() override {
        content = std::make_shared<ui::HostingView>(rig.root(&shown, &sheet), "Settings");
        panel->onFind = [this] { commands.push_back("find"); };
        panel->onEscape = [this] {
            commands.push_back("escape");
            return true;
        };
        panel->onUndo = [this] {
            commands.push_back("undo");
            return true;
        };
        panel->setContent(content);
        content->setFrame({{0, 0}, {600, 300}});
        settle(host(), {600, 300});
        ASSERT_TRUE(panel->window().makeFirstResponder(content.get()));
    }
    ui::Host &host() { return content->host(); }
    void send(std::uint16_t code, ModifierFlags modifiers = {}) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.modifiers = modifiers;
        event.window = &panel->window();
        panel->window().sendEvent(event);
        time.runUntilIdle();
    }
    void redraw() {
        host().invalidate();
        time.runUntilIdle();
    }
    std::shared_ptr<WindowShortcutRecording> startRecording() {
        EXPECT_TRUE(host().click(ui::Query::label("Record Shortcut…")));
        time.runUntilIdle();
        const auto capture = panel->shortcutCapture.lock();
        return capture ? capture->recording : nullptr;
    }
};

TEST_F(WindowShortcutRecorderWindow,
       WhileCapturingEveryKeyIsTheRecordersAndWhileReviewingTheButtonsAre) {
    const std::shared_ptr<WindowShortcutRecording> recording = startRecording();
    ASSERT_TRUE(recording);
    EXPECT_EQ(panel->window().firstResponder(), panel->shortcutCapture.lock().get());
    send(KeyCode::tab);
    EXPECT_EQ(recording->candidate(), (Shortcut{KeyCode::tab, {}}));
    send(KeyCode::returnKey);
    EXPECT_EQ(recording->candidate(), (Shortcut{KeyCode::returnKey, {}}));
    send(KeyCode::escape);
    EXPECT_FALSE(recording->isRecording());
    EXPECT_TRUE(commands.empty());

    startRecording();
    send(KeyCode::k, ModifierFlags(Modifier::command));
    EXPECT_EQ(recording->candidate(),
              (Shortcut{KeyCode::k, ShortcutModifiers{ShortcutModifiers::command}}));
    EXPECT_TRUE(commands.empty());
    // Reviewing: the keys go to the tree again, Tab between the buttons, Return applies.
    EXPECT_TRUE(focused(host(), "Apply"));
    send(KeyCode::tab);
    EXPECT_TRUE(focused(host(), "Cancel"));
    send(KeyCode::tab);
    send(KeyCode::returnKey);
    EXPECT_EQ(rig.commits, (std::vector<std::optional<Shortcut>>{Shortcut{
                               KeyCode::k, ShortcutModifiers{ShortcutModifiers::command}}}));
    EXPECT_FALSE(recording->isRecording());

    // Escape cancels a review even with the focus elsewhere, and the window's Escape waits.
    startRecording();
    send(zKey, ModifierFlags(Modifier::command));
    ASSERT_TRUE(recording->candidate());
    host().focus(ui::Query::label("Cancel"));
    panel->window().makeFirstResponder(nullptr);
    send(KeyCode::escape);
    EXPECT_FALSE(recording->isRecording());
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(rig.commits.size(), 1u);
    // Idle, the window's commands are its own again.
    ASSERT_TRUE(panel->window().makeFirstResponder(content.get()));
    send(KeyCode::escape);
    EXPECT_EQ(commands, (std::vector<std::string>{"escape"}));
}

TEST_F(WindowShortcutRecorderWindow, ASheetKeepsTheKeysAndLeavingEndsTheRecording) {
    const std::shared_ptr<WindowShortcutRecording> recording = startRecording();
    ASSERT_TRUE(recording);
    sheet = true;
    redraw();
    ASSERT_TRUE(panel->window().hasAttachedSheet());
    send(zKey, ModifierFlags(Modifier::command));
    EXPECT_FALSE(recording->candidate());
    // Escape is the alert's.
    send(KeyCode::escape);
    EXPECT_TRUE(recording->isCapturing());
    sheet = false;
    redraw();

    // Leaving the page while capturing ends the recording; back, the stored shortcut shows.
    shown = false;
    redraw();
    EXPECT_FALSE(recording->isRecording());
    EXPECT_EQ(host().firstResponder(), nullptr);
    shown = true;
    redraw();
    EXPECT_TRUE(shows(host(), "Not assigned"));
    EXPECT_TRUE(host().find(ui::Query::label("Record Shortcut…")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
