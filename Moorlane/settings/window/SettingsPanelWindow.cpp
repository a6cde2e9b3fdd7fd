/*
 * Wraps one platform window and routes its keys, menu actions and focus changes to closures the
 * owner installs. A key press can arrive by two paths: the event filter set in the constructor
 * serves a shortcut being recorded, and the handler installed by setContent classifies the key
 * with a static function before running the matching closure. Undo and redo go to the text being
 * edited first and otherwise to the owner. A process-wide list of live panels lets a capture view
 * find the panel around it. The object must be owned by a shared_ptr before setContent is called,
 * because its later callbacks hold it weakly.
 */
#include "Moorlane/settings/window/SettingsPanelWindow.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/docks/DocksMapCard.h"
#include "Moorlane/settings/window/WindowShortcutCapture.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/input/Event.h"
#include "platform/input/Menus.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

// Raw pointers, not owners: the constructor adds each panel and the destructor removes it, so an
// entry is valid for as long as it is listed. The static sits inside the function so that it
// exists on first use, whatever the order of static initialisation.
std::vector<SettingsPanelWindow *> &livePanels() {
    static std::vector<SettingsPanelWindow *> panels;
    return panels;
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF, which a plain char above 127 can be.
std::string lowered(std::string text) {
    for (char &c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

SettingsPanelWindow::SettingsPanelWindow(std::shared_ptr<platform::Window> window)
    : window_(std::move(window)) {
    livePanels().push_back(this);
    // Captures a bare this, which is why the destructor replaces the filter with an empty one: the
    // window is shared and may outlive the panel.
    window_->setEventFilter([this](const platform::Event &event) { return filterKey(event); });
    // Closing by any way ends what the window runs (the tour) first.
    willClose_ = window_->onWillClose([this] {
        // The closure is copied before the call, so the owner may reassign or clear onClose from
        // inside it without destroying the function that is running.
        if (const auto close = onClose) {
            close();
        }
    });
}

SettingsPanelWindow::~SettingsPanelWindow() {
    auto &panels = livePanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    window_->setEventFilter({});
}

// Compares by identity of the platform window, and returns null when no live panel wraps it.
SettingsPanelWindow *SettingsPanelWindow::owning(const platform::Window *window) {
    for (SettingsPanelWindow *panel : livePanels()) {
        if (panel->window_.get() == window) {
            return panel;
        }
    }
    return nullptr;
}

void SettingsPanelWindow::setContent(std::shared_ptr<ui::HostingView> view) {
    content_ = std::move(view);
    // weak_from_this yields an empty pointer unless a shared_ptr already owns the panel. Keys
    // would then go unhandled and the active state would not be followed, so this must not be
    // called from a constructor.
    const std::weak_ptr<SettingsPanelWindow> weak = weak_from_this();
    content_->host().setWindowKeyPressHandler([weak](const ui::KeyPress &press) {
        const auto self = weak.lock();
        return self &&
               self->handleKey({press.keyCode, press.charactersIgnoringModifiers, press.modifiers});
    });
    window_->setContentView(content_);
    followActiveState();
}

// Being key wins over the application's state: (true, false) gives key, (false, true) gives active
// and (false, false) gives inactive.
ControlActiveState SettingsPanelWindow::activeState(bool isKey, bool appIsActive) {
    if (isKey) {
        return ControlActiveState::key;
    }
    return appIsActive ? ControlActiveState::active : ControlActiveState::inactive;
}

void SettingsPanelWindow::followActiveState() {
    const platform::Platform &platform = platform::Platform::current();
    const std::weak_ptr<SettingsPanelWindow> weak = weak_from_this();
    const auto show = [weak] {
        if (const auto self = weak.lock()) {
            self->showActiveState();
        }
    };
    if (platform.windows) {
        // The arguments are ignored because any window's change can matter here; the callback
        // reads this window's state afresh instead.
        keyChanges_ = platform.windows->onKeyChange([show](platform::Window &, bool) { show(); });
    }
    if (platform.systemEvents) {
        const auto heard = [show](const platform::SystemEventInfo &) { show(); };
        becameActive_ =
            platform.systemEvents->subscribe(platform::SystemEvent::appDidBecomeActive, heard);
        resignedActive_ =
            platform.systemEvents->subscribe(platform::SystemEvent::appDidResignActive, heard);
    }
    // Shows the present state at once, since the subscriptions above report only later changes.
    showActiveState();
}

void SettingsPanelWindow::showActiveState() {
    if (!content_) {
        return;
    }
    const platform::Platform &platform = platform::Platform::current();
    const ControlActiveState state =
        activeState(window_->isKey(), platform.windows && platform.windows->appIsActive());
    ui::Host &host = content_->host();
    // Several notices can arrive for one switch of window or application; the environment is set
    // again only when the value really differs.
    if (host.environment().get(controlActiveStateKey()) == state) {
        return;
    }
    // Starts from a copy of the host's environment so that its other values survive the
    // replacement.
    ui::Environment environment = host.environment();
    environment.set(controlActiveStateKey(), state);
    host.setEnvironment(std::move(environment));
}

void SettingsPanelWindow::bindTitle(const std::shared_ptr<SettingsModel> &model) {
    window_->setTitle(title(model->state().page()));
    const std::weak_ptr<SettingsModel> weakModel = model;
    const std::weak_ptr<platform::Window> weakWindow = window_;
    // Told before a change: the title is read again once the change is made.
    titleObservation_ = model->state().objectWillChange.subscribe([weakModel, weakWindow] {
        // Without a main loop the change is not followed and the old title stays.
        platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        if (!loop) {
            return;
        }
        // Posting lets the notifying setter finish, so the page read inside is the new one. Model
        // and window are both locked again there, as either may have gone by the time the loop
        // gets to it.
        loop->post([weakModel, weakWindow] {
            const auto live = weakModel.lock();
            const auto window = weakWindow.lock();
            if (live && window) {
                window->setTitle(title(live->state().page()));
            }
        });
    });
}

// An installed editingText closure decides alone, even when it answers false; the hosted tree is
// asked only when there is none.
bool SettingsPanelWindow::isEditingText() const {
    if (editingText) {
        return editingText();
    }
    return content_ && content_->host().isEditingText();
}

// While text is edited the owner's onUndo is never reached, so a menu Undo cannot take back a
// settings change behind an open text field. redo follows the same order.
void SettingsPanelWindow::undo() {
    if (isEditingText()) {
        if (textUndo) {
            textUndo();
        } else if (content_) {
            content_->host().undoText();
        }
    } else if (const auto act = onUndo) {
        act();
    }
}

void SettingsPanelWindow::redo() {
    if (isEditingText()) {
        if (textRedo) {
            textRedo();
        } else if (content_) {
            content_->host().redoText();
        }
    } else if (const auto act = onRedo) {
        act();
    }
}

void SettingsPanelWindow::close() { window_->close(); }

// An empty result means the window has no say and the item stays untouched, which differs from
// false, a disabled item. With no canUndo or canRedo installed the item is disabled.
std::optional<bool> SettingsPanelWindow::validateMenuItem(platform::MenuItem &item) {
    if (item.action.empty() || isEditingText()) {
        return std::nullopt;
    }
    if (item.action == "undo:") {
        item.title = StringTables::lookup("Undo");
        item.enabled = canUndo && canUndo();
        return item.enabled;
    }
    if (item.action == "redo:") {
        item.title = StringTables::lookup("Redo");
        item.enabled = canRedo && canRedo();
        return item.enabled;
    }
    return std::nullopt;
}

// The result tells whether the action's name was known, not whether anything was undone: "undo:"
// gives true even with nothing to take back.
bool SettingsPanelWindow::perform(const std::string &action) {
    if (action == "undo:") {
        undo();
        return true;
    }
    if (action == "redo:") {
        redo();
        return true;
    }
    return false;
}

SettingsPanelWindow::Command SettingsPanelWindow::command(const Key &key, bool editingText,
                                                          bool hasFind) {
    using platform::Modifier;
    const platform::ModifierFlags held = key.modifiers.commandKeys();
    const std::string typed = lowered(key.characters);
    std::string_view character = typed;
    // Some key events carry no characters. The key code then stands in for the two letters that
    // matter, so Command with the K key and empty text still gives "k"; any other key leaves the
    // character empty.
    if (typed.empty()) {
        character = key.keyCode == platform::KeyCode::k   ? std::string_view("k")
                    : key.keyCode == platform::KeyCode::z ? std::string_view("z")
                                                          : std::string_view();
    }
    const platform::ModifierFlags command(Modifier::command);
    // Tested before the editing check, so find works from inside a text field. The modifiers must
    // match exactly: Shift-Command-K is not find.
    if (character == "k" && held == command && hasFind) {
        return Command::find;
    }
    if (editingText) {
        return Command::none;
    }
    // A z never reaches the escape test below: plain z or Option-Command-Z ends here as none.
    if (character == "z") {
        if (held == command) {
            return Command::undo;
        }
        if (held == (Modifier::shift | Modifier::command)) {
            return Command::redo;
        }
        return Command::none;
    }
    // Any other key with a modifier held is not the window's. Escape carries a character of its
    // own, so only a held modifier rules it out. Delete belongs to the focused control (the dock
    // list's, the map's), never to the window.
    if (!held.empty()) {
        return Command::none;
    }
    if (key.keyCode == platform::KeyCode::escape) {
        return Command::escape;
    }
    return Command::none;
}

bool SettingsPanelWindow::handleKey(const Key &key) {
    // With a sheet attached the window's commands rest, so Command-Z cannot change settings under
    // the sheet.
    if (window_->hasAttachedSheet()) {
        return false;
    }
    // Each closure is held while it runs: it may replace itself.
    switch (command(key, isEditingText(), bool(onFind))) {
    // Find counts as used whatever its closure does, since it returns nothing; the other commands
    // pass on their closure's own answer, so an undo with nothing to take back leaves the key
    // unused.
    case Command::find:
        if (const auto act = onFind) {
            act();
        }
        return true;
    case Command::undo:
        if (const auto act = onUndo) {
            return act();
        }
        return false;
    case Command::redo:
        if (const auto act = onRedo) {
            return act();
        }
        return false;
    case Command::escape:
        if (const auto act = onEscape) {
            return act();
        }
        return false;
    case Command::none:
        return false;
    }
    return false;
}

bool SettingsPanelWindow::filterKey(const platform::Event &event) {
    if (event.type != platform::EventType::keyDown) {
        return false;
    }
    // The view registered for this window comes first. Failing that, the first responder is tried,
    // and the dynamic cast gives null when it is some other kind of view.
    std::shared_ptr<WindowShortcutCaptureView> capture = shortcutCapture.lock();
    platform::View *responder = window_->firstResponder();
    if (!capture && responder) {
        capture =
            std::dynamic_pointer_cast<WindowShortcutCaptureView>(responder->shared_from_this());
    }
    if (!capture || !capture->recording || !capture->recording->isRecording()) {
        return false;
    }
    // Escape ends the recording even when the recorder has lost the focus, so this test must
    // precede the focus test below.
    if (event.keyCode == platform::KeyCode::escape) {
        capture->recording->cancel();
        return true;
    }
    // Other keys are taken only when the recorder is capturing and is itself the first responder;
    // otherwise they travel on as usual.
    if (capture->recording->isCapturing() && responder == capture.get()) {
        capture->keyDown(event);
        return true;
    }
    return false;
}

namespace {

// A capture view placed in a settings window becomes that window's shortcut capture.
[[maybe_unused]] const bool shortcutCapturePlacement = [] {
    // Installed once, during static initialisation, and it consults the list of panels only when a
    // view is placed. A view outside any settings window is ignored, and a later view in the same
    // window takes the earlier one's place.
    WindowShortcutCaptureView::setPlacement([](WindowShortcutCaptureView &view) {
        if (SettingsPanelWindow *panel = SettingsPanelWindow::owning(view.window())) {
            panel->shortcutCapture =
                std::static_pointer_cast<WindowShortcutCaptureView>(view.shared_from_this());
        }
    });
    return true;
}();

} // namespace

} // namespace moorlane
