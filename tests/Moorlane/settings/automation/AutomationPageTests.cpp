// The "AI & Automation" page over a running manager's settings model: its sections, the switch
// written to the settings file as one undoable step and obeyed by the control command's check,
// the note by whether the macOS Dock can be controlled, exact copies, the settings file's row
// and its reveal, and the connection section's warning for a path that would not keep working.
#include "Moorlane/settings/automation/AutomationPage.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/settings/automation/AssistantEntries.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/support/AIIntegration.h"
#include "platform/input/Pasteboard.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Starts a manager, hosts the page on its settings model and then checks a click by its effects:
// the settings in memory, the text of the settings file, the pasteboard and the calls logged by
// the desktop. open() has to come before the other helpers that use the host, and anything that
// should shape the start has to be arranged before it. After a click that changes settings or
// unfolds rows, settle() must run before the page or the file is read again.
class AutomationPageTest : public ManagerFixture {
  protected:
    // Without a path the page shows the lines for the program's own path; a path given here takes
    // its place.
    ui::Host &open(std::optional<std::string> path = std::nullopt) {
        // The manager has to be started first, as the page is built on its settings model.
        start();
        host = std::make_unique<ui::Host>(AutomationPage{manager->settingsModel(), path},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
        return *host;
    }
    // Work is run on both sides of the layout, so that what the layout itself sets off is also
    // done on return.
    void settle() {
        app.time.runUntilIdle();
        host->layout({640, 2400});
        app.time.runUntilIdle();
    }
    bool shows(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    // A file that cannot be read gives an empty text, which then appears in the message of a
    // failed search.
    std::string fileText() {
        const auto bytes = fileBytes();
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // The placeholder makes a copy that never happened visible as a mismatch.
    std::string pasteboard() {
        return app.record->pasteboards->general()
            .string(platform::PasteboardItem::textType)
            .value_or("<empty>");
    }

    // Declared in the derived fixture, the host is destroyed before the members of the base it was
    // built from.
    std::unique_ptr<ui::Host> host;
};

// This text is the beginning of the longer one below. The checks that one is shown and the other
// is not therefore rely on a text query matching a whole text, not a part of it.
constexpr const char *withoutHiding =
    "An assistant can only change the settings of Moorlane. It cannot start apps through "
    "Moorlane and gets no network access from it.";
constexpr const char *withHiding =
    "An assistant can only change the settings of Moorlane. It cannot start apps through "
    "Moorlane and gets no network access from it. Before the macOS Dock is hidden at an "
    "assistant’s request, Moorlane asks you.";

TEST_F(AutomationPageTest, TheSwitchIsOneUndoableStepWrittenToTheSettingsFile) {
    open();
    for (const char *section :
         {"automation.access", "automation.connect", "automation.try", "automation.file"}) {
        EXPECT_NE(host->find(ui::Query::probe(section)), nullptr) << section;
    }
    EXPECT_NE(
        host->find(ui::Query::label("AI & Automation: " + subtitle(SettingsPage::automation))),
        nullptr);
    // Access is on at the start, so the single click below switches it off.
    ASSERT_TRUE(manager->settings->assistantAccess);
    const std::size_t steps = manager->settingsModel()->undoStepCount();
    ASSERT_TRUE(host->click(ui::Query::label("Allow assistants to change settings")));
    settle();
    EXPECT_FALSE(manager->settings->assistantAccess);
    EXPECT_NE(fileText().find("\"assistantAccess\": false"), std::string::npos) << fileText();
    EXPECT_EQ(manager->settingsModel()->undoStepCount(), steps + 1);
    // The toggle is looked up after settle(), so its state is that of the page after the change,
    // not of the tree that was clicked.
    const ui::Node *toggle = host->find(ui::Query::label("Allow assistants to change settings"));
    ASSERT_NE(toggle, nullptr);
    const ui::Value *isOn = toggle->prop("isOn");
    ASSERT_NE(isOn, nullptr);
    EXPECT_EQ(*isOn, ui::Value(false));

    ASSERT_TRUE(manager->settingsModel()->undoLastStep());
    settle();
    EXPECT_TRUE(manager->settings->assistantAccess);
    // Only the stored false is ruled out, so it makes no difference whether the file writes true
    // or leaves the key out.
    EXPECT_EQ(fileText().find("\"assistantAccess\": false"), std::string::npos);
}

TEST_F(AutomationPageTest, TheNoteMentionsHidingTheMacOSDockOnlyWhereItCanBeControlled) {
    open();
    EXPECT_TRUE(shows(withHiding));
    EXPECT_FALSE(shows(withoutHiding));
}

TEST_F(AutomationPageTest, WithoutControlOfTheMacOSDockTheNoteEndsBeforeHiding) {
    // This comes before open(), which starts the manager, so that the manager runs without those
    // preferences from the beginning.
    app.withoutSystemDockPreferences();
    open();
    EXPECT_TRUE(shows(withoutHiding));
    EXPECT_FALSE(shows(withHiding));
}

TEST_F(AutomationPageTest, QuestionsAndEntriesAreCopiedExactlyAndTheFileRowReveals) {
    open();
    for (const std::string question :
         {"Which docks do I have?", "Make the icons in my docks a little bigger.",
          "Put a dock on the left edge of my second display."}) {
        // The click alone has to fill the pasteboard; no settle() is needed before it is read.
        // Each copy is compared with its whole text, so neither a leftover of the previous one nor
        // an added quotation mark would pass.
        ASSERT_TRUE(host->click(ui::Query::label("Copy “" + question + "”"))) << question;
        EXPECT_EQ(pasteboard(), question);
    }

    const std::string path = AIIntegration::cliPath();
    // The rest of the test needs the entries, and they depend on where the program lies: a build
    // folder with an exclamation mark in its name would hide them. The assertion stops here and
    // names the path.
    ASSERT_TRUE(AssistantEntries::showsEntries(path)) << path;
    EXPECT_TRUE(shows("Setting it up once is enough. Open the entry for your assistant. An "
                      "assistant that itself runs in the App Sandbox cannot start this program."));
    EXPECT_EQ(host->find(ui::Query::label("Copy “Command for the ChatGPT desktop app”")), nullptr)
        << "the entries start collapsed";
    // Opening a group adds its rows to the page, and settle() has to run before their copy buttons
    // can be found.
    ASSERT_TRUE(host->click(ui::Query::label("ChatGPT desktop app and Codex")));
    settle();
    ASSERT_TRUE(host->click(ui::Query::label("Copy “Command for the ChatGPT desktop app”")));
    EXPECT_EQ(pasteboard(), AssistantEntries::chatGPTCommand(path));
    ASSERT_TRUE(host->click(ui::Query::label("Another assistant that can use a terminal")));
    settle();
    ASSERT_TRUE(host->click(ui::Query::label("Copy “Message for the chat”")));
    // The chat message is compared with the prompt the app itself hands out, so the two cannot
    // drift apart unnoticed.
    EXPECT_EQ(pasteboard(), AIIntegration::assistantPrompt());

    // The path comes from the model's capabilities, the same value the page is expected to
    // display.
    const std::string file = manager->settingsModel()->state().capabilities().settingsFilePath;
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(shows(file));
    ASSERT_TRUE(host->click(ui::Query::label("Reveal Settings File in Finder")));
    app.time.runUntilIdle();
    bool revealed = false;
    // A reveal is recognised by a workspace call with the settings folder in one of its arguments.
    // The call's name is left open, except that it must not be "open".
    for (const auto &call : app.desktop->log().calls("workspace")) {
        for (const std::string &argument : call.arguments) {
            revealed = revealed || argument.find(folder().native()) != std::string::npos;
        }
        EXPECT_NE(call.name, "open") << "the file itself is never opened";
    }
    EXPECT_TRUE(revealed);
}

TEST_F(AutomationPageTest, AnUnusablePathShowsTheWarningAloneWhileTheOtherSectionsStay) {
    const std::string warning =
        "Move Moorlane to the Applications folder and open it from there; then the lines to copy "
        "are shown here. Right now macOS runs it from a temporary place whose path changes with "
        "every start.";
    const std::string footer = "Setting it up once is enough. Open the entry for your assistant. "
                               "An assistant that itself runs in the App Sandbox cannot start "
                               "this program.";
    // One manager serves all cases; only the page is built anew for each path.
    start();
    // The three unusable paths fail for different reasons, a temporary folder, an exclamation mark
    // and a deleted program, yet share one warning. The last path is the counterpart that shows
    // the entries.
    const struct {
        std::string path;
        bool entries;
    } cases[] = {
        {"/private/var/folders/q/AppTranslocation/9/d/Moorlane.app/Contents/MacOS/Moorlane", false},
        {"/opt/new!/radozov", false},
        {"/opt/m/radozov (deleted)", false},
        {"/opt/m/radozov", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        host = std::make_unique<ui::Host>(AutomationPage{manager->settingsModel(), c.path},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
        // The warning and the footer exclude each other: for each path exactly one of them is
        // expected.
        EXPECT_EQ(shows(warning), !c.entries);
        EXPECT_EQ(shows(footer), c.entries);
        EXPECT_EQ(host->find(ui::Query::label("Claude (desktop app)")) != nullptr, c.entries);
        // These two sections do not depend on the path and are expected in all cases.
        EXPECT_TRUE(shows("Try it"));
        EXPECT_TRUE(shows("Settings file"));
        EXPECT_NE(host->find(ui::Query::label("Reveal Settings File in Finder")), nullptr);
    }
}

// The built control command, run as its own process in a test home of its own (never the
// user's) and pointed at the settings file the page's manager writes.
class ControlCommand final : public RadozovCommand {
    // The empty body only makes the class concrete, so that a test can create it as an ordinary
    // object; GoogleTest does not register or run it.
    void TestBody() override {}
};

std::string errorCode(const JSONValue &result) {
    const JSONValue *error = result["error"];
    const JSONValue *code = error ? (*error)["code"] : nullptr;
    const std::string *text = code ? code->stringValue() : nullptr;
    return text ? *text : "<none>";
}

TEST_F(AutomationPageTest, TheControlCommandObeysTheSwitchInTheFileThePageWrites) {
    open();
    ControlCommand command;
    // GoogleTest calls SetUp only on tests it runs itself, so it is called by hand here, before
    // the first command.
    command.SetUp();
    const std::map<std::string, std::string> file{{"MOORLANE_SETTINGS", requested().native()}};
    // Asks the command, not the manager, for the state of the switch. A missing value gives an
    // empty optional, which equals neither true nor false, so both expectations below would fail
    // on it.
    const auto access = [&] {
        const Outcome state = command.run({"state", "--json"}, file);
        EXPECT_EQ(state.status, 0) << state.out << state.err;
        const JSONValue result = RadozovCommand::json(state);
        const JSONValue *value = result["assistant_access"];
        return value ? value->boolValue() : std::nullopt;
    };
    ASSERT_EQ(access(), true);

    ASSERT_TRUE(host->click(ui::Query::label("Allow assistants to change settings")));
    // The command is a separate process that knows the switch only through the file, so the change
    // has to be written before it runs.
    settle();
    ASSERT_NE(fileText().find("\"assistantAccess\": false"), std::string::npos);
    // The whole text is kept so that the refused call can be shown to change nothing at all, not
    // only to leave iconSize alone.
    const std::string written = fileText();
    // The refusal is checked twice: by a status other than 0 and by the error code, which tells it
    // from a call that failed for another reason.
    const Outcome refused = command.run({"set", "iconSize", "64", "--json"}, file);
    EXPECT_NE(refused.status, 0);
    EXPECT_EQ(errorCode(RadozovCommand::json(refused)), "disabled_by_user") << refused.out;
    // Access off blocks changes only: the state query still succeeds and reports false.
    EXPECT_EQ(access(), false) << "reading still answers";
    EXPECT_EQ(fileText(), written) << "a refused call leaves the file alone";

    // Undone in the window: the command may change the settings again.
    ASSERT_TRUE(manager->settingsModel()->undoLastStep());
    // The undo also has to reach the file before the command reads it again.
    settle();
    EXPECT_EQ(access(), true);
    const Outcome set = command.run({"set", "iconSize", "64"}, file);
    EXPECT_EQ(set.status, 0) << set.out << set.err;
    // The file is read directly after the command has ended, because it was the command and not
    // the manager that wrote the 64.
    EXPECT_NE(fileText().find("\"iconSize\": 64"), std::string::npos) << fileText();
    // The file the command rewrote is the one the page names.
    EXPECT_EQ(manager->settingsModel()->state().capabilities().settingsFilePath,
              settingsFile().native());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
