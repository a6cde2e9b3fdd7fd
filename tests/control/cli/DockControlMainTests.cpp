/*
 * Feeds argument vectors to the static DockControlMain::classify and checks which kind of start it
 * picks: the app, a control run, a render or a rejection. The file's own classify puts a program
 * path before the words, so a table row lists only what a user would type. Kind and message are
 * compared separately, and the rejection texts are composed from the shared constants below.
 * Nothing is started or written, because only the returned Invocation is looked at.
 */
#include "control/cli/DockControlMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Invocation = DockControlMain::Invocation;
using Kind = Invocation::Kind;

// Ends the message for each unknown word. The comparison is exact, so a command added to or
// dropped from the real message has to change here too.
const std::string commandList =
    "Commands: help, describe, state, displays, docks, dock, mode, item, items, set, get, "
    "options, history, undo, environment, preset, presets, export, import, call, version, mcp. "
    "Without arguments this program starts the Moorlane app.";
// The whole message, with no word quoted before it, when nothing but flags such as --json and
// --dry-run was given.
const std::string missingCommand =
    "A command is missing, e.g. state --json. Without arguments this program starts the "
    "Moorlane app.";
// Takes precedence over the general missing-command text once --settings-file is present. It is
// also expected for "--settings-file state", where "state" is taken as the flag's path and no
// command is left.
const std::string settingsWithoutCommand =
    "--settings-file needs a command, e.g. state --settings-file <path>. The app itself always "
    "uses its own settings; without arguments this program starts it.";

// Takes the vector by value, so the insertion changes a private copy and the case can still be
// printed afterwards. The inner call must stay qualified: a plain classify(words) would find this
// helper again and recurse.
Invocation classify(std::vector<std::string> words) {
    // Element 0 of an argument vector is the program. Without this entry the first word of a case
    // would be taken for it and skipped.
    words.insert(words.begin(), "/Applications/Moorlane.app/Contents/MacOS/Moorlane");
    return DockControlMain::classify(words);
}

TEST(DockControlMain, ClassifiesArgumentVectors) {
    struct Case {
        std::vector<std::string> words;
        Invocation expected;
    };
    // A leading word with one dash goes to the app, even before a command, except for -h, -V and
    // -v and for words that read wholly as a number: "-5" and "-1e3" are rejected, "-5abc" is not.
    // Leading control flags are stepped over to find the command, so "--json --dry-run item" is a
    // control run. A render flag counts behind --pointer, --click or --run-intent, but not behind
    // a command such as "state".
    const Case cases[] = {
        {{}, Invocation::app()},
        {{"-psn_0_12345", "state"}, Invocation::app()},
        {{"-NSDocumentRevisionsDebugMode", "YES"}, Invocation::app()},
        {{"-5abc"}, Invocation::app()}, // no number: the whole word must read as one
        {{"-x"}, Invocation::app()},
        {{"-5"}, Invocation::rejected("\"-5\" is not a command. " + commandList)},
        {{"-0.5", "state"}, Invocation::rejected("\"-0.5\" is not a command. " + commandList)},
        {{"-1e3"}, Invocation::rejected("\"-1e3\" is not a command. " + commandList)},
        {{"-h"}, Invocation::control()},
        {{"-V"}, Invocation::control()},
        {{"-v", "--json"}, Invocation::control()},
        {{"--help", "--settings-file", "/tmp/s.json"}, Invocation::control()},
        {{"--version", "--settings-file=/tmp/s.json"}, Invocation::control()},
        {{"--help", "frobnicate"}, Invocation::control()},
        {{"state", "--json"}, Invocation::control()},
        {{"--json", "--dry-run", "item", "add", "Safari"}, Invocation::control()},
        {{"--settings-file", "/tmp/s.json", "docks"}, Invocation::control()},
        {{"mcp"}, Invocation::control()},
        {{"--mcp"}, Invocation::control()},
        // The render's own words decide; what follows is the application's to read.
        {{"--render-docks", "/tmp/out"}, Invocation::render()},
        {{"--render-docks"}, Invocation::render()},
        {{"--pointer", "1,2", "--render-docks", "/tmp/out"}, Invocation::render()},
        {{"--click", "1,2", "--render-docks", "/tmp/out"}, Invocation::render()},
        {{"--render-docks", "state"}, Invocation::render()},
        {{"--look", "popover-calendar"}, Invocation::app()},
        {{"--look"}, Invocation::app()},
        {{"state", "--render-docks", "/tmp/out"}, Invocation::control()},
        // Shortcuts actions run by the application after its start, or before a render.
        {{"--list-intents"}, Invocation::app()},
        {{"--run-intent", "SwitchDockIntent", "--intent-arg", "state=off"}, Invocation::app()},
        {{"--run-focus-filter", "hide=on", "preset=2"}, Invocation::app()},
        {{"--run-intent", "HideDocksIntent", "--render-docks", "/tmp/out"}, Invocation::render()},
        {{"--render-docks", "/tmp/out", "--list-intents"}, Invocation::render()},
        {{"--intent-arg", "state=off"},
         Invocation::rejected("\"--intent-arg\" is not a command. " + commandList)},
        {{"--render-docks=/tmp/out"},
         Invocation::rejected("\"--render-docks=/tmp/out\" is not a command. " + commandList)},
        {{"--json"}, Invocation::rejected(missingCommand)},
        {{"--dry-run", "--json"}, Invocation::rejected(missingCommand)},
        {{"--settings-file", "/tmp/s.json"}, Invocation::rejected(settingsWithoutCommand)},
        {{"--settings-file=/tmp/s.json"}, Invocation::rejected(settingsWithoutCommand)},
        {{"--settings-file"}, Invocation::rejected(settingsWithoutCommand)},
        {{"--settings-file", "state"}, Invocation::rejected(settingsWithoutCommand)},
        {{"stat"},
         Invocation::rejected("\"stat\" is not a command. Did you mean \"state\"? " + commandList)},
        {{"STATE"},
         Invocation::rejected("\"STATE\" is not a command. Did you mean \"state\"? " +
                              commandList)},
        {{"--frobnicate"},
         Invocation::rejected("\"--frobnicate\" is not a command. " + commandList)},
        {{"a\tb"}, Invocation::rejected("\"a\\u0009b\" is not a command. " + commandList)},
    };
    for (const Case &c : cases) {
        const Invocation got = classify(c.words);
        // Expectations that don't abort let the remaining rows run after a mismatch, and the
        // printed words tell which row failed.
        EXPECT_EQ(got.kind, c.expected.kind) << ::testing::PrintToString(c.words);
        EXPECT_EQ(got.message, c.expected.message) << ::testing::PrintToString(c.words);
    }
    // The helper can't produce a vector without even a program path, so this case calls the real
    // function directly.
    EXPECT_EQ(DockControlMain::classify(std::vector<std::string>{}), Invocation::app());
}

TEST(DockControlMain, LongWordsAreShownShortened) {
    // Parentheses are needed here: braces would choose the initializer-list constructor and give
    // the two characters "dx" instead of 100 times x.
    const std::string word(100, 'x');
    const Invocation got = classify({word});
    ASSERT_EQ(got.kind, Kind::rejected);
    // 60 of the 100 characters are kept, then the ellipsis and the full length follow inside the
    // quotes, so the message stays short but still tells how long the word was.
    EXPECT_EQ(got.message, "\"" + std::string(60, 'x') +
                               "\u2026 (100 characters)\" is not a command. " + commandList);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
