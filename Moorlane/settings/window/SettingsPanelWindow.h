// The settings window itself: a titled platform window hosting the root view, which turns the
// window's own keys (find, undo, redo, delete, escape) and a recorded shortcut's keys into calls
// its owner installs, validates the Edit menu's Undo and Redo, and ends the tour on closing.
//
//     auto panel = std::make_shared<SettingsPanelWindow>(windows.makeWindow(style));
//     panel->onUndo = [weak] { auto m = weak.lock(); return m && m->undo(); };
//     panel->setContent(std::make_shared<ui::HostingView>(root, "Settings"));
//
// Keys: a shortcut being recorded sees them first (the window's event filter, nothing while a
// sheet is attached); then the focused control; then handleKey, except Command-K, which comes
// before the focused control. Main thread only.
#pragma once

#include "platform/input/KeyCodes.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

enum class ControlActiveState;
class SettingsModel;
class WindowShortcutCaptureView;

namespace platform {
struct Event;
struct MenuItem;
class Window;
} // namespace platform

namespace ui {
class HostingView;
}

class SettingsPanelWindow : public std::enable_shared_from_this<SettingsPanelWindow> {
  public:
    explicit SettingsPanelWindow(std::shared_ptr<platform::Window> window);
    ~SettingsPanelWindow();
    SettingsPanelWindow(const SettingsPanelWindow &) = delete;
    SettingsPanelWindow &operator=(const SettingsPanelWindow &) = delete;

    // Escape; true when it was used.
    std::function<bool()> onEscape;
    // Command-K.
    std::function<void()> onFind;
    // Command-Z or Undo, Shift-Command-Z or Redo; true when a step was taken back or made again.
    std::function<bool()> onUndo;
    std::function<bool()> onRedo;
    // The window is about to close (its close button, close(), or the application's close).
    std::function<void()> onClose;
    // Whether Undo and Redo are enabled in the menu.
    std::function<bool()> canUndo;
    std::function<bool()> canRedo;
    // The shortcut recorder that lives in this window, if any.
    std::weak_ptr<WindowShortcutCaptureView> shortcutCapture;
    // Whether a text field is being edited, and its own undo and redo (the window's undo
    // manager for text); by default the hosted tree answers, with its text fields' own undo.
    std::function<bool()> editingText;
    std::function<void()> textUndo;
    std::function<void()> textRedo;

    platform::Window &window() { return *window_; }
    const std::shared_ptr<platform::Window> &sharedWindow() const { return window_; }
    // The hosting view becomes the content view and the window's key handler is installed on
    // its tree; from then on its tree's controlActiveState follows the window's key state and
    // the application's activation.
    void setContent(std::shared_ptr<ui::HostingView> view);
    // How the window's controls are drawn: as in the key window, as in another window of the
    // active application, or as behind another application.
    static ControlActiveState activeState(bool isKey, bool appIsActive);
    const std::shared_ptr<ui::HostingView> &content() const { return content_; }

    // The title follows the model's page from now on.
    void bindTitle(const std::shared_ptr<SettingsModel> &model);
    // The Edit menu's actions.
    void undo();
    void redo();
    // onClose, then the window closes (ordered out; it can be shown again).
    void close();

    // What the window decides of a menu item before the menu opens: the title and enabled state
    // of Undo ("undo:") and Redo ("redo:"); nothing for any other item, and while a text field
    // is edited, when the item is left as it is.
    std::optional<bool> validateMenuItem(platform::MenuItem &item);
    // A standard menu action sent to the window; whether it knew it.
    bool perform(const std::string &action);

    // The window's commands, as handleKey finds them.
    enum class Command { none, find, undo, redo, escape };
    struct Key {
        std::uint16_t keyCode = 0;
        // Without modifiers, as typed.
        std::string characters{};
        platform::ModifierFlags modifiers{};
    };
    // Which command the key is: the modifiers masked to the four keys, the character lower-cased.
    // Command-K even while a text field is edited (when `hasFind`); nothing else then.
    static Command command(const Key &key, bool editingText, bool hasFind);
    // The command carried out; whether the key was used.
    bool handleKey(const Key &key);
    // The shortcut recorder's rule: Escape cancels a recording, any key goes to a capturing
    // recorder that has the focus; whether the key was taken.
    bool filterKey(const platform::Event &event);

    // The settings window that holds this platform window, if any.
    static SettingsPanelWindow *owning(const platform::Window *window);

  private:
    bool isEditingText() const;
    void followActiveState();
    void showActiveState();

    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<ui::HostingView> content_;
    platform::Subscription titleObservation_;
    platform::Subscription willClose_;
    platform::Subscription keyChanges_;
    platform::Subscription becameActive_;
    platform::Subscription resignedActive_;
};

} // namespace moorlane
