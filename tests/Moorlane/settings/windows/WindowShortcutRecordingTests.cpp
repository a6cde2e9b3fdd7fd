// The shortcut recorder's state without views: its states and transitions, its captions, and
// the text of a shortcut with fixed and layout key names.
#include "Moorlane/settings/windows/WindowShortcutLabel.h"
#include "Moorlane/settings/windows/WindowShortcutRecording.h"
#include "platform/input/KeyboardLayout.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::KeyCode;
using platform::Modifier;
using platform::ModifierFlags;

// Short names keep each row of the tables below readable. They are the stored shortcut's
// modifiers, not the event flags of platform::Modifier that receive() takes.
constexpr std::uint8_t cmd = ShortcutModifiers::command;
constexpr std::uint8_t ctl = ShortcutModifiers::control;
constexpr std::uint8_t opt = ShortcutModifiers::option;
constexpr std::uint8_t sft = ShortcutModifiers::shift;
// A key code stands for a key and not for a letter: the layout table decides the name, and a later
// test gives this same code the name "ab".
constexpr std::uint16_t sKey = 1;

// Takes 32 bits, wider than the 16-bit codes a key press has in these tests, because a stored
// shortcut can hold such a number and its label must cope with it.
WindowSwitcherShortcut shortcut(std::uint32_t keyCode, std::initializer_list<std::uint8_t> mods) {
    return WindowSwitcherShortcut{keyCode, ShortcutModifiers(mods)};
}

enum class State { idle, capturing, reviewing };

// Reads the three states out of two flags: recording and capturing, recording only, or neither.
// When idle it also checks that no capturing flag or candidate is left behind, so each use of it
// tests that rule too.
State stateOf(const WindowShortcutRecording &recording) {
    if (!recording.isRecording()) {
        EXPECT_FALSE(recording.isCapturing());
        EXPECT_FALSE(recording.candidate());
        return State::idle;
    }
    return recording.isCapturing() ? State::capturing : State::reviewing;
}

// The layout table is global: every test that changes it puts the fixed one back.
struct LayoutRestore {
    // Resetting on entry as well means that a test starts from the fixed table whatever ran before
    // it.
    LayoutRestore() { platform::KeyboardLayout::resetTable(); }
    ~LayoutRestore() { platform::KeyboardLayout::resetTable(); }
};

const char *const pressText = "Press a shortcut. Escape cancels recording.";
const char *const reviewText =
    "Review your shortcut, then choose Apply. Tab moves between controls. Escape cancels.";

TEST(WindowShortcutRecordingState, KeysWhileCapturingFollowTheRulesAndTheReservedShortcut) {
    SimulatedApplication app;
    const WindowSwitcherShortcut launcher = shortcut(sKey, {cmd, opt});
    // The candidate is expected for refused keys too, because the recorder shows what was pressed
    // beside the reason. A null caption stands for no caption at all.
    struct Case {
        const char *what;
        std::uint16_t keyCode;
        ModifierFlags flags;
        State after;
        std::optional<WindowSwitcherShortcut> candidate;
        const char *caption;
    };
    // The rules are narrow. Command-Tab is refused with or without Shift, but Control-Command-Tab
    // is accepted. D is refused only with Control, Shift and Command together, although start()
    // was given a different reserved shortcut.
    const Case cases[] = {
        {"Shift alone does not count", KeyCode::k, Modifier::shift, State::capturing,
         shortcut(KeyCode::k, {sft}), "Use Command, Control or Option with another key."},
        {"Control-Option is VoiceOver's", KeyCode::k, Modifier::control | Modifier::option,
         State::capturing, shortcut(KeyCode::k, {ctl, opt}),
         "Control-Option is reserved for VoiceOver."},
        {"Command-Tab", KeyCode::tab, Modifier::command, State::capturing,
         shortcut(KeyCode::tab, {cmd}), "Command-Tab is reserved for the macOS app switcher."},
        {"Command-Shift-Tab", KeyCode::tab, Modifier::command | Modifier::shift, State::capturing,
         shortcut(KeyCode::tab, {cmd, sft}), "Command-Tab is reserved for the macOS app switcher."},
        {"the dock shortcut D", KeyCode::d, Modifier::control | Modifier::shift | Modifier::command,
         State::capturing, shortcut(KeyCode::d, {ctl, sft, cmd}),
         "This shortcut is reserved for Moorlane."},
        {"the other global shortcut", sKey, Modifier::command | Modifier::option, State::capturing,
         launcher, "This shortcut is reserved for Moorlane."},
        {"Control-Command-Tab", KeyCode::tab, Modifier::control | Modifier::command,
         State::reviewing, shortcut(KeyCode::tab, {ctl, cmd}), reviewText},
        {"D with Control and Command only", KeyCode::d, Modifier::control | Modifier::command,
         State::reviewing, shortcut(KeyCode::d, {ctl, cmd}), reviewText},
        {"Caps Lock, Function and keypad flags are dropped", KeyCode::k,
         Modifier::option | Modifier::capsLock | Modifier::function | Modifier::numericPad,
         State::reviewing, shortcut(KeyCode::k, {opt}), reviewText},
        {"Escape cancels", KeyCode::escape, ModifierFlags{}, State::idle, std::nullopt, nullptr},
        {"Escape with modifiers cancels", KeyCode::escape, Modifier::command | Modifier::control,
         State::idle, std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new recording for each row, so no candidate or state carries over from the case
        // before.
        WindowShortcutRecording recording;
        recording.start(launcher);
        EXPECT_EQ(recording.caption(), pressText);
        recording.receive(c.keyCode, c.flags);
        EXPECT_EQ(stateOf(recording), c.after);
        EXPECT_EQ(recording.candidate(), c.candidate);
        // The null pointer is turned into an empty optional first, since a std::string must not be
        // built from null.
        EXPECT_EQ(recording.caption(),
                  c.caption ? std::optional<std::string>(c.caption) : std::nullopt);
        // Apply is possible exactly when reviewing.
        int commits = 0;
        // The callback counts and returns true, so a false result from accept() can only mean that
        // the recording did not offer its candidate. The count confirms that the callback was not
        // even called then.
        const bool applied = recording.accept([&commits](auto) { return ++commits > 0; });
        EXPECT_EQ(applied, c.after == State::reviewing);
        EXPECT_EQ(commits, c.after == State::reviewing ? 1 : 0);
    }
}

TEST(WindowShortcutRecordingState, TransitionsBetweenIdleCapturingAndReviewing) {
    SimulatedApplication app;
    WindowShortcutRecording recording;
    std::vector<std::optional<WindowSwitcherShortcut>> committed;
    bool hostTakes = false;
    // Captures hostTakes by reference, so changing the variable later changes the host's answer
    // without building another callback. Each offered value is recorded, including those the host
    // refuses.
    const WindowShortcutRecording::Commit commit = [&](auto value) {
        committed.push_back(value);
        return hostTakes;
    };

    // Idle takes no key and applies nothing.
    recording.receive(KeyCode::k, Modifier::command);
    EXPECT_EQ(stateOf(recording), State::idle);
    EXPECT_FALSE(recording.caption());
    EXPECT_FALSE(recording.accept(commit));
    EXPECT_TRUE(committed.empty());

    // Capturing with no candidate cannot apply; a refused key keeps capturing and the next key
    // replaces it.
    recording.start(std::nullopt);
    EXPECT_EQ(stateOf(recording), State::capturing);
    EXPECT_FALSE(recording.accept(commit));
    recording.receive(KeyCode::k, Modifier::shift);
    EXPECT_EQ(stateOf(recording), State::capturing);
    recording.receive(KeyCode::k, Modifier::command);
    EXPECT_EQ(stateOf(recording), State::reviewing);
    // While reviewing no further key is taken.
    recording.receive(KeyCode::d, Modifier::control);
    // Control-D would be acceptable while capturing, so the unchanged candidate shows that the
    // state blocked the key and not a rule.
    EXPECT_EQ(recording.candidate(), shortcut(KeyCode::k, {cmd}));

    // A refused commit leaves the same candidate under review.
    EXPECT_FALSE(recording.accept(commit));
    EXPECT_EQ(stateOf(recording), State::reviewing);
    EXPECT_EQ(recording.candidate(), shortcut(KeyCode::k, {cmd}));
    hostTakes = true;
    EXPECT_TRUE(recording.accept(commit));
    EXPECT_EQ(stateOf(recording), State::idle);
    // The same value twice: once from the refused commit and once from the accepted one. The
    // attempts made while idle or without an acceptable key never reached the callback.
    const std::vector<std::optional<WindowSwitcherShortcut>> expected = {
        shortcut(KeyCode::k, {cmd}), shortcut(KeyCode::k, {cmd})};
    EXPECT_EQ(committed, expected);

    // Starting again clears an earlier candidate and replaces the reserved shortcut.
    recording.start(shortcut(KeyCode::k, {cmd}));
    recording.receive(KeyCode::k, Modifier::command);
    // A shortcut reserved through start() is reported with the same conflict value as the dock's
    // own, which is why both give the caption that names Moorlane.
    EXPECT_EQ(recording.refusal(), WindowShortcutConflict::existingDockShortcut);
    // A rule's text wins over the reserved test.
    recording.start(shortcut(KeyCode::k, {ctl, opt}));
    recording.receive(KeyCode::k, Modifier::control | Modifier::option);
    EXPECT_EQ(recording.caption(), "Control-Option is reserved for VoiceOver.");
    recording.start(std::nullopt);
    EXPECT_FALSE(recording.candidate());
    EXPECT_FALSE(recording.reserved());
    // Command-K was refused a moment ago while it was reserved. It is accepted now, so the earlier
    // reservation is really gone.
    recording.receive(KeyCode::k, Modifier::command);
    EXPECT_EQ(stateOf(recording), State::reviewing);
    // Cancel from review, and from capturing, stores nothing.
    recording.cancel();
    EXPECT_EQ(stateOf(recording), State::idle);
    recording.start(std::nullopt);
    recording.cancel();
    EXPECT_EQ(stateOf(recording), State::idle);
    // Still the two commits from before: nothing after the accepted one, neither the restarts nor
    // the cancels, offered a value to the host.
    EXPECT_EQ(committed.size(), 2u);
}

TEST(WindowShortcutRecordingState, CancellingClearsTheCandidateBeforeTheFlags) {
    WindowShortcutRecording recording;
    recording.start(std::nullopt);
    recording.receive(KeyCode::k, Modifier::command);
    std::vector<std::string> seen;
    // The results of the three registrations are held in locals so that they last until the end of
    // the test.
    auto candidate = recording.onCandidateChange(
        [&](const auto &value) { seen.push_back(value ? "candidate" : "no candidate"); });
    auto recordingFlag =
        recording.onRecordingChange([&](bool on) { seen.push_back(on ? "recording" : "idle"); });
    auto capturing = recording.onCapturingChange(
        [&](bool on) { seen.push_back(on ? "capturing" : "not capturing"); });
    // Drops anything reported during registration, so the list holds only what the next calls
    // cause.
    seen.clear();
    // receive() ignores even Escape once a key is under review. Whoever handles keys in that state
    // has to call cancel() itself.
    recording.receive(KeyCode::escape, ModifierFlags{}); // reviewing: not taken
    EXPECT_TRUE(seen.empty());
    recording.cancel();
    // Capturing was already off, so it does not fire again.
    EXPECT_EQ(seen, (std::vector<std::string>{"no candidate", "idle"}));
}

TEST(WindowShortcutLabelText, ModifiersInOrderThenTheKeyName) {
    SimulatedApplication app;
    // Declared after the application, so it is destroyed first and resets the table while the
    // application still exists.
    const LayoutRestore layout;
    struct Case {
        WindowSwitcherShortcut shortcut;
        const char *text;
    };
    // The first row lists its modifiers backwards and still reads ⌃⌥⇧⌘, so the order comes from
    // the label and not from the caller. Keys without a usable name fall back to their number.
    const Case cases[] = {
        {shortcut(KeyCode::k, {cmd, sft, opt, ctl}), "⌃⌥⇧⌘K"},
        {shortcut(KeyCode::k, {ctl, opt}), "⌃⌥K"},
        {shortcut(KeyCode::returnKey, {cmd, sft}), "⇧⌘↩"},
        {shortcut(KeyCode::tab, {ctl}), "⌃⇥"},
        {shortcut(KeyCode::space, {cmd}), "⌘Window shortcut Space key"},
        {shortcut(KeyCode::deleteKey, {}), "⌫"},
        {shortcut(KeyCode::escape, {}), "⎋"},
        {shortcut(KeyCode::keypadEnter, {}), "⌤"},
        {shortcut(KeyCode::forwardDelete, {}), "⌦"},
        {shortcut(KeyCode::leftArrow, {}), "←"},
        {shortcut(KeyCode::rightArrow, {}), "→"},
        {shortcut(KeyCode::downArrow, {}), "↓"},
        {shortcut(KeyCode::upArrow, {}), "↑"},
        {shortcut(18, {opt}), "⌥1"},
        {shortcut(42, {}), "\\"},
        {shortcut(KeyCode::home, {cmd}), "⌘Window shortcut key 115"},
        {shortcut(96, {}), "Window shortcut key 96"}, // F5 has no printable name
        {shortcut(128, {cmd}), "⌘Window shortcut key 128"},
        {shortcut(4000000000u, {}), "Window shortcut key 4000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The largest code must appear in full: cut to 16 bits, 4000000000 would read as key
        // 10240.
        EXPECT_EQ(WindowShortcutLabel::string(c.shortcut), c.text);
    }
    EXPECT_EQ(WindowShortcutLabel::string(std::nullopt), "Not assigned");
    EXPECT_EQ(WindowShortcutLabel::string(std::optional(shortcut(KeyCode::k, {cmd}))), "⌘K");
}

TEST(WindowShortcutLabelText, LayoutNamesAreUpperCasedAndInvisibleOnesFallBack) {
    SimulatedApplication app;
    const LayoutRestore layout;
    // This replaces the whole table instead of adding to it, so a key not listed here has no
    // layout name at all.
    platform::KeyboardLayout::setTable(platform::KeyboardLayout::Table{
        {KeyCode::k, "ö"},
        {KeyCode::d, "\x10"},         // a control character, as function keys give
        {KeyCode::f, "\xEF\x9C\x80"}, // U+F700, private use
        {sKey, "ab\xEF\x9C\x80"},     // a visible name with a private-use tail
        {12, std::string(20, 'q')},   // longer than a layout translates
        {KeyCode::space, "x"},        // fixed names come first
    });
    // Upper casing has to work beyond ASCII: "ö" becomes "Ö".
    EXPECT_EQ(WindowShortcutLabel::string(shortcut(KeyCode::k, {cmd})), "⌘Ö");
    EXPECT_EQ(WindowShortcutLabel::string(shortcut(KeyCode::d, {cmd})), "⌘Window shortcut key 2");
    EXPECT_EQ(WindowShortcutLabel::string(shortcut(KeyCode::f, {cmd})), "⌘Window shortcut key 3");
    // Only a name that starts with something visible counts as printable. Once it does, the rest
    // is kept, so the private-use character at the end stays while "ab" becomes "AB".
    EXPECT_EQ(WindowShortcutLabel::layoutKeyName(sKey), "AB\xEF\x9C\x80");
    // Names are limited to 16 characters here, so the 20 letters in the table come back as 16.
    EXPECT_EQ(WindowShortcutLabel::layoutKeyName(12), std::string(16, 'Q'));
    EXPECT_EQ(WindowShortcutLabel::string(shortcut(KeyCode::space, {})),
              "Window shortcut Space key");
    // A key the table lacks, and no layout at all.
    EXPECT_EQ(WindowShortcutLabel::layoutKeyName(40 + 1), std::nullopt);
    // An empty table means that there is no layout, which differs from resetTable(), which brings
    // the fixed one back. Even K then falls back to its number, 40.
    platform::KeyboardLayout::setTable(std::nullopt);
    EXPECT_EQ(WindowShortcutLabel::string(shortcut(KeyCode::k, {ctl})), "⌃Window shortcut key 40");
    // An injected key name is asked only for keys without a fixed name.
    std::vector<std::uint32_t> asked;
    // Stands in for the layout and records each code it is asked for, so the test can tell a name
    // that was never requested from one that was requested and dropped.
    const auto named = [&asked](std::uint32_t code) -> std::optional<std::string> {
        asked.push_back(code);
        return "Ж";
    };
    EXPECT_EQ(WindowShortcutLabel::string(shortcut(KeyCode::upArrow, {}), named), "↑");
    EXPECT_EQ(WindowShortcutLabel::string(shortcut(7, {opt}), named), "⌥Ж");
    // The injected function would have answered "Ж" for this code too. The number shows that it
    // was not consulted, and the list below, holding only 7, confirms it.
    EXPECT_EQ(WindowShortcutLabel::string(shortcut(200, {}), named), "Window shortcut key 200");
    EXPECT_EQ(asked, std::vector<std::uint32_t>{7});
    // Done by hand although the guard repeats it at the end, so that the test can check that the
    // fixed name of K really returns.
    platform::KeyboardLayout::resetTable();
    EXPECT_EQ(WindowShortcutLabel::layoutKeyName(KeyCode::k), "K");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
