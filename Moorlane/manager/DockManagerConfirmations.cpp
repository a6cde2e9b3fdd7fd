// The questions the manager asks before it acts, removing a dock after one, and the keyboard of
// the docks' menus while they track.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/system/Processes.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <utility>

namespace moorlane {

using Confirmation = DockManager::Confirmation;

// The factories here fill the kind and only the fields that makeConfirmationAlert reads for that
// kind; the rest keep their defaults.
Confirmation Confirmation::removeDock(DockConfig dock) {
    return {.kind = Kind::removeDock, .dock = std::move(dock)};
}
Confirmation Confirmation::openExecutable(Path file) {
    return {.kind = Kind::openExecutable, .file = std::move(file)};
}
Confirmation Confirmation::overwritePreset(std::int64_t slot, std::string name) {
    return {.kind = Kind::overwritePreset, .slot = slot, .name = std::move(name)};
}
Confirmation Confirmation::openAll(std::int64_t count) {
    return {.kind = Kind::openAll, .count = count};
}
// The three texts are keys: makeConfirmationAlert looks them up, so callers pass them
// untranslated.
Confirmation Confirmation::tabCommand(std::string title, std::string message,
                                      std::string confirmTitle) {
    return {.kind = Kind::tabCommand,
            .title = std::move(title),
            .message = std::move(message),
            .confirmTitle = std::move(confirmTitle)};
}
Confirmation Confirmation::mirrorIsReadOnly() { return {.kind = Kind::mirrorIsReadOnly}; }

// Builds the alert without showing it. Button indexes count from 0 in the order of alert.buttons,
// so moving a button means changing the indexes set for that kind too.
DockManager::ConfirmationAlert
DockManager::makeConfirmationAlert(const Confirmation &confirmation) const {
    using platform::AlertStyle;
    using Kind = Confirmation::Kind;
    const auto lookup = [](std::string_view text) { return StringTables::lookup(text); };
    ConfirmationAlert made;
    platform::Alert &alert = made.alert;
    alert.style = AlertStyle::warning;
    // Declining first, so that Return declines.
    const auto buttons = [&](std::string_view first, std::string second) {
        // The first text is looked up here, while the second must arrive already looked up.
        alert.buttons = {{lookup(first)}, {std::move(second)}};
    };
    switch (confirmation.kind) {
    case Kind::removeDock: {
        std::string displayName;
        bool ownList = false;
        if (confirmation.dock) {
            // The UUID is only the fallback. A display known as “Studio” shows that name, while an
            // unknown one or one with an empty name shows its UUID.
            displayName = confirmation.dock->displayUUID;
            const auto known = settings->knownDisplays.find(displayName);
            if (known != settings->knownDisplays.end() && !known->second.empty()) {
                displayName = known->second;
            }
            // Decides which consequence is named: a dock's own list goes with it, the shared list
            // does not.
            ownList = confirmation.dock->usesOwnItems;
        }
        alert.message = lookup("Remove this dock?");
        alert.informative =
            ownList ? formatText("The dock disappears from “%@”. Its own list is deleted.",
                                 {displayName})
                    : formatText("The dock disappears from “%@”. The shared list stays as it is.",
                                 {displayName});
        buttons("Cancel", lookup("Remove Dock"));
        // Index 1 is “Remove Dock”, the second button.
        made.destructiveButton = 1;
        break;
    }
    case Kind::openExecutable: {
        // The plain file name serves only when there is no workspace to give the display name.
        std::string name = lastPathComponent(confirmation.file.native());
        if (platform::Workspace *workspace = platform::Platform::current().workspace.get()) {
            name = workspace->displayName(confirmation.file);
        }
        alert.message = formatText("Open “%@”?", {name});
        alert.informative =
            lookup("This item is a program or a script, not a document: opening it runs it on "
                   "your Mac. Open it only if you put it into the dock yourself and know what it "
                   "does.");
        buttons("Cancel", lookup("Open"));
        break;
    }
    case Kind::overwritePreset:
        alert.message = formatText("Replace preset “%@”?", {confirmation.name});
        alert.informative = formatText(
            "Slot %d already holds a preset. It is replaced with the docks and settings on "
            "screen; its name stays. Right afterwards you can take this back with “Undo” in the "
            "settings window.",
            {confirmation.slot});
        buttons("Cancel", lookup("Replace"));
        break;
    case Kind::openAll:
        alert.style = AlertStyle::informational;
        alert.message = formatText("Open %d apps?", {confirmation.count});
        buttons("Cancel", lookup("Open"));
        break;
    case Kind::tabCommand:
        alert.message = lookup(confirmation.title);
        alert.informative = lookup(confirmation.message);
        buttons("Cancel", lookup(confirmation.confirmTitle));
        made.destructiveButton = 1;
        break;
    case Kind::hideSystemDockFromOutside:
        alert.style = AlertStyle::informational;
        alert.message = lookup("Use Moorlane instead of the macOS Dock?");
        alert.informative =
            lookup("Moorlane hides the macOS Dock while the app is running. The macOS Dock "
                   "restarts once. When you quit Moorlane, the macOS Dock returns.");
        buttons("Use Moorlane", lookup("Keep macOS Dock"));
        // The one question where Return agrees.
        made.returnButton = 0;
        made.escapeButton = 1;
        // Agreement is the first button here, so confirm must compare against index 0. Without
        // this line the answers would not match the buttons' order.
        made.confirmingButton = 0;
        break;
    case Kind::mirrorIsReadOnly:
        alert.style = AlertStyle::informational;
        alert.message = lookup("This dock shows your macOS Dock.");
        alert.informative = lookup("Change it there – or turn it into an own list.");
        // “OK” takes the declining place, so closing the alert with it leaves the dock mirroring;
        // the second button is the one that acts.
        buttons("OK", lookup("Make Own List"));
        break;
    }
    return made;
}

// A handler, when set, answers in place of the dialog. Without dialogs the answer is no, so
// nothing that needs agreement goes ahead.
bool DockManager::confirm(const Confirmation &confirmation) {
    if (confirmationHandler) {
        return confirmationHandler(confirmation);
    }
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (!dialogs) {
        return false;
    }
    const ConfirmationAlert made = makeConfirmationAlert(confirmation);
    // The dialogs activate the application before the alert shows.
    const platform::AlertAnswer answer = dialogs->runModal(made.alert);
    // Answers are numbered from firstButton: with a confirming index of 1, only firstButton + 1
    // counts as yes, and any other response declines.
    return answer.response ==
           platform::Alert::firstButton + static_cast<int>(made.confirmingButton);
}

void DockManager::removeDockAfterConfirmation(const Uuid &dockID) {
    const auto found = std::find_if(settings->docks.begin(), settings->docks.end(),
                                    [&](const DockConfig &dock) { return dock.id == dockID; });
    if (found == settings->docks.end()) {
        return;
    }
    // The alert is modal, so the manager may have shut down by the time the answer arrives.
    if (!confirm(Confirmation::removeDock(*found)) || didShutDown_) {
        return;
    }
    // Removed by ID rather than through the iterator found above, because the settings may have
    // changed while the question was showing.
    edit([&](DockSettings &copy) { copy.removeDock(dockID); });
}

void DockManager::ask(const ConfirmationRequest &request) {
    // The question is asked even when the request has no action; agreeing then does nothing.
    if (confirm(Confirmation::tabCommand(request.title, request.message, request.confirmTitle)) &&
        request.action) {
        request.action();
    }
}

// Each function looks the platform up when it is called, not when this is built, so a service that
// is absent at that moment leads to false, null or no effect.
DockManager::MenuKeyboard DockManager::MenuKeyboard::system() {
    return {
        .appIsActive =
            [] {
                platform::Platform &live = platform::Platform::current();
                if (!live.workspace || !live.processes) {
                    return false;
                }
                const auto front = live.workspace->frontmost();
                // The application counts as active when the frontmost process is this one.
                return front && front->pid() == live.processes->currentProcessID();
            },
        .keyWindow = []() -> std::shared_ptr<platform::Window> {
            platform::WindowSystem *windows = platform::Platform::current().windows.get();
            return windows ? windows->keyWindow() : nullptr;
        },
        .makeKey =
            [](const std::shared_ptr<platform::Window> &window) {
                if (window && window->isVisible()) {
                    window->makeKey();
                }
            },
        .orderOut =
            [](const std::shared_ptr<platform::Window> &window) {
                if (window) {
                    window->orderOut();
                }
            },
    };
}

DockManager::MenuTracking::MenuTracking(DockManager &manager,
                                        std::shared_ptr<platform::Window> window)
    : manager_(manager), window_(std::move(window)) {
    // Raised before any early return, because the destructor lowers the count whether or not the
    // keyboard was taken.
    manager_.changeMenuTracking(1);
    const MenuKeyboard &keyboard = manager_.menuKeyboard;
    // An active application already receives the keys, so the focus is left alone. holder_ then
    // stays empty, and the destructor only lowers the count.
    if (!window_ || keyboard.appIsActive()) {
        return;
    }
    std::shared_ptr<platform::Window> current = keyboard.keyWindow();
    if (current == window_) {
        return;
    }
    // May be null when no window had the keyboard; then there is nothing to give it back to at the
    // end.
    previous_ = std::move(current);
    // The dock's panel may take the keyboard only while a holder exists.
    holder_ = manager_.keyFocus_.push("menu");
    keyboard.makeKey(window_);
}

DockManager::MenuTracking::~MenuTracking() {
    try {
        if (holder_) {
            const MenuKeyboard &keyboard = manager_.menuKeyboard;
            // Asked before the holder is popped, because without a holder the panel may no longer
            // keep the keyboard and the answer could change.
            const bool stillKey = keyboard.keyWindow() == window_;
            manager_.keyFocus_.pop(*holder_);
            // Another window that became key meanwhile (an alert opened from the menu) keeps
            // the keyboard.
            if (stillKey && previous_) {
                keyboard.makeKey(previous_);
            }
        }
        manager_.changeMenuTracking(-1);
    } catch (...) {
        // An exception leaving a destructor would end the program, so it is logged and goes no
        // further.
        manager_.log("the end of a menu's tracking failed");
    }
}

} // namespace moorlane
