/*
 * A small state machine over three published values and the reserved shortcut. start() leads to
 * capturing, receive() to review once the candidate has no refusal, and accept() or cancel() back
 * to idle. refusal() is worked out anew on each call, and receive(), accept() and caption() all
 * rest on it, so the caption and what can be stored agree.
 */
#include "Moorlane/settings/windows/WindowShortcutRecording.h"

#include "Moorlane/settings/pages/WindowSwitcherCopy.h"
#include "Moorlane/support/StringTables.h"

#include <utility>

namespace moorlane {

// Other flags are dropped so that they can't make equal shortcuts differ: Control, Option and Caps
// Lock together give {control, option}.
ShortcutModifiers shortcutModifiers(platform::ModifierFlags flags) {
    using platform::Modifier;
    ShortcutModifiers modifiers;
    if (flags.contains(Modifier::command)) {
        modifiers.insert(ShortcutModifiers{ShortcutModifiers::command});
    }
    if (flags.contains(Modifier::control)) {
        modifiers.insert(ShortcutModifiers{ShortcutModifiers::control});
    }
    if (flags.contains(Modifier::option)) {
        modifiers.insert(ShortcutModifiers{ShortcutModifiers::option});
    }
    if (flags.contains(Modifier::shift)) {
        modifiers.insert(ShortcutModifiers{ShortcutModifiers::shift});
    }
    return modifiers;
}

void WindowShortcutRecording::start(std::optional<WindowSwitcherShortcut> reserved) {
    // The candidate and the reserved shortcut are replaced before the flags change, so observers
    // of the flags see nothing of an earlier attempt.
    candidate_.set(std::nullopt);
    reserved_ = std::move(reserved);
    recording_.setIfChanged(true);
    capturing_.setIfChanged(true);
}

void WindowShortcutRecording::receive(std::uint16_t keyCode, platform::ModifierFlags flags) {
    if (!isRecording() || !isCapturing()) {
        return;
    }
    // Modifiers are not looked at, so Escape with Command held cancels as well.
    if (keyCode == platform::KeyCode::escape) {
        cancel();
        return;
    }
    // Set before refusal(), which reads it. A refused candidate stays for the caption while
    // capturing goes on, and the next key replaces it.
    candidate_.set(WindowSwitcherShortcut{keyCode, shortcutModifiers(flags)});
    if (refusal()) {
        return;
    }
    capturing_.setIfChanged(false);
}

bool WindowShortcutRecording::accept(const Commit &commit) {
    if (!isRecording() || !candidate() || refusal()) {
        return false;
    }
    // An empty commit counts as a refusal, where calling it would throw.
    if (!commit || !commit(*candidate())) {
        return false;
    }
    cancel();
    return true;
}

void WindowShortcutRecording::cancel() {
    if (candidate()) {
        candidate_.set(std::nullopt);
    }
    // Recording ends before capturing: the recorder's capturing observer would otherwise take this
    // for the start of a review and move focus to "Apply".
    recording_.setIfChanged(false);
    capturing_.setIfChanged(false);
}

std::optional<WindowShortcutConflict> WindowShortcutRecording::refusal() const {
    if (!candidate()) {
        return std::nullopt;
    }
    if (const auto conflict = WindowShortcutRules::conflict(*candidate())) {
        return conflict;
    }
    // Compared last, so a shortcut that also breaks a general rule is reported with that rule's
    // conflict.
    if (reserved_ && *reserved_ == *candidate()) {
        return WindowShortcutConflict::existingDockShortcut;
    }
    return std::nullopt;
}

std::optional<std::string> WindowShortcutRecording::caption() const {
    if (!isRecording()) {
        return std::nullopt;
    }
    // Asked before isCapturing(): a refused key leaves capturing on, and the prompt would hide the
    // reason.
    if (const auto conflict = refusal()) {
        return WindowSwitcherCopy::conflict(*conflict);
    }
    if (isCapturing()) {
        return StringTables::lookup("Press a shortcut. Escape cancels recording.");
    }
    return StringTables::lookup(
        "Review your shortcut, then choose Apply. Tab moves between controls. Escape cancels.");
}

platform::Subscription WindowShortcutRecording::onRecordingChange(std::function<void(bool)> fn,
                                                                  platform::MainLoop *deferTo) {
    return recording_.onChange(std::move(fn), deferTo);
}

platform::Subscription WindowShortcutRecording::onCapturingChange(std::function<void(bool)> fn,
                                                                  platform::MainLoop *deferTo) {
    return capturing_.onChange(std::move(fn), deferTo);
}

platform::Subscription WindowShortcutRecording::onCandidateChange(
    std::function<void(const std::optional<WindowSwitcherShortcut> &)> fn,
    platform::MainLoop *deferTo) {
    return candidate_.onChange(std::move(fn), deferTo);
}

} // namespace moorlane
