// The state of one shortcut recorder: idle, capturing the next key, or reviewing a candidate
// the rules accept. The recorder view draws from it; the settings window hands it keys.
//
//     WindowShortcutRecording recording;
//     recording.start(launcherShortcut);         // "Record Shortcut…": capturing, reserved copied
//     recording.receive(KeyCode::k, Modifier::control | Modifier::option);   // refused, capturing
//     recording.accept(commit);                  // stores through the host, then idle
//
// The recording stores nothing itself: an accepted candidate goes to the host's commit.
// Main thread.
#pragma once

#include "core/model/WindowSwitcherShortcut.h"
#include "platform/input/KeyCodes.h"
#include "platform/runtime/Published.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorlane {

class WindowShortcutRecording {
  public:
    using Commit = std::function<bool(std::optional<WindowSwitcherShortcut>)>;

    bool isRecording() const { return recording_.value(); }
    bool isCapturing() const { return capturing_.value(); }
    const std::optional<WindowSwitcherShortcut> &candidate() const { return candidate_.value(); }
    const std::optional<WindowSwitcherShortcut> &reserved() const { return reserved_; }

    // Starts capturing with no candidate; `reserved` is the shortcut this one must differ from.
    void start(std::optional<WindowSwitcherShortcut> reserved);
    // A key-down while capturing: Escape cancels, any other key becomes the candidate, and an
    // acceptable candidate ends capturing. Ignored unless capturing.
    void receive(std::uint16_t keyCode, platform::ModifierFlags flags);
    // Hands an acceptable candidate to `commit`; true (and idle) when the host took it. A
    // refused commit leaves the same candidate under review.
    bool accept(const Commit &commit);
    // Ends the recording without storing anything.
    void cancel();

    // Why the candidate cannot be applied: its conflict, or existingDockShortcut when it is
    // the reserved shortcut. Nothing without a candidate or for an acceptable one.
    std::optional<WindowShortcutConflict> refusal() const;
    // The caption under the recorder while recording; nothing while idle.
    std::optional<std::string> caption() const;

    // Called with the current value now and with every change after it.
    [[nodiscard]] platform::Subscription onRecordingChange(std::function<void(bool)> fn,
                                                           platform::MainLoop *deferTo = nullptr);
    [[nodiscard]] platform::Subscription onCapturingChange(std::function<void(bool)> fn,
                                                           platform::MainLoop *deferTo = nullptr);
    [[nodiscard]] platform::Subscription
    onCandidateChange(std::function<void(const std::optional<WindowSwitcherShortcut> &)> fn,
                      platform::MainLoop *deferTo = nullptr);

  private:
    platform::Published<bool> recording_{false};
    platform::Published<bool> capturing_{false};
    platform::Published<std::optional<WindowSwitcherShortcut>> candidate_;
    std::optional<WindowSwitcherShortcut> reserved_;
};

// The four shortcut modifiers of an event's flags; Caps Lock, Function and the keypad flag are
// not among them.
ShortcutModifiers shortcutModifiers(platform::ModifierFlags flags);

} // namespace moorlane
