/*
 * Builds the settings page through which a user lets an assistant control the application.
 * AutomationPage::body() subscribes to the model once, then lays out four sections from top to
 * bottom: access, connection, first questions and the settings file. The connection section
 * depends only on the command's path and shows its copyable lines after AssistantEntries has
 * accepted that path; the access and file sections read the model. Texts are looked up during each
 * drawing, and some of them refer to neighbouring rows by position or label, so order and wording
 * belong together.
 */
#include "Moorlane/settings/automation/AutomationPage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/automation/AssistantEntries.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/controls/DisclosureRow.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/support/AIIntegration.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/runtime/Subscription.h"

#include <optional>
#include <vector>

namespace moorlane {

namespace {

// The English text is itself the key, so rewording a literal also changes what the string tables
// are asked for.
std::string look(std::string_view key) { return StringTables::lookup(key); }

// Lets the text take the full width and as much height as it then needs, so that long or
// translated sentences run over several lines.
ui::Node wrapping(std::string text) {
    return ui::text(std::move(text))
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

ui::Node entryContent(std::vector<ui::Node> parts) {
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 10}, std::move(parts))
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

// Only the label is looked up. The text to copy is passed on exactly as built, because a command
// or a JSON block must not be translated. Monospaced suits those; the chat message turns it off
// because it is prose.
CopyBox box(std::string_view label, std::string text, bool monospaced = true) {
    return CopyBox{look(label), std::move(text), monospaced, AssistantEntries::copyToPasteboard};
}

// Expects a path that showsEntries has accepted. It builds every entry at once, whether or not its
// row is opened, and each box gets its text from a different AssistantEntries function, because a
// JSON file, a shell and a chat need different escaping.
std::vector<ui::Node> connectionEntries(const std::string &path) {
    std::vector<ui::Node> entries;
    // The steps speak of the first and the second block below, so the single entry must stay ahead
    // of the whole file. Swapped, a user with existing content would be told to paste a complete
    // file inside it.
    entries.push_back(DisclosureRow{
        look("Claude (desktop app)"),
        entryContent(
            {GuideSteps{{look("In the menu bar, click “Claude” and choose “Settings…”. Open "
                              "“Developer” there and click “Edit Config”."),
                         look("The file claude_desktop_config.json opens or is shown in the "
                              "Finder; Claude creates it if it does not exist yet. If you only "
                              "see it in the Finder, open it with TextEdit."),
                         look("If the file already has content, leave it as it is and only add "
                              "the entry: paste the first block below inside the curly brackets "
                              "after \"mcpServers\". Two entries are separated by a comma."),
                         look("If the file is empty or contains only { }, replace everything "
                              "with the second block below."),
                         look("Save the file, quit Claude completely (⌘Q) and open it again."),
                         look("To check: in Claude, click the “+” at the bottom left of the input "
                              "field and point at “Connectors”. “moorlane” is listed there.")},
                        true},
             box("Only the entry – add it to an existing file", AssistantEntries::jsonEntry(path)),
             box("The whole file – only if it is empty", AssistantEntries::jsonFile(path))})});
    entries.push_back(DisclosureRow{
        look("Claude Code (in Terminal)"),
        entryContent({wrapping(look("Open Terminal, paste this line and press Return. It needs "
                                    "to be done only once.")),
                      box("Command for Terminal", AssistantEntries::claudeCodeCommand(path))})});
    // Two ways to register share this row. The desktop app has a form with its own name field, so
    // its line is just the quoted path and the argument; the Codex line is a complete command that
    // also carries the name. Each instruction must stand directly above its own box.
    entries.push_back(DisclosureRow{
        look("ChatGPT desktop app and Codex"),
        entryContent(
            {InfoNote{look("Use this local setup for the ChatGPT desktop app, Codex in Terminal "
                           "or the Codex extension for code editors. ChatGPT on the web needs a "
                           "separately configured connection to this Mac."),
                      InfoNote::Kind::info},
             wrapping(look("ChatGPT desktop app: open Settings › “MCP servers” › “Add server”. "
                           "Enter the name moorlane, choose “STDIO” and enter this line as the "
                           "command. Then restart the app.")),
             box("Command for the ChatGPT desktop app", AssistantEntries::chatGPTCommand(path)),
             wrapping(look("Codex: open Terminal, paste this line and press Return.")),
             box("Command for Terminal", AssistantEntries::codexCommand(path))})});
    entries.push_back(DisclosureRow{
        look("Another assistant that can use a terminal"),
        entryContent(
            {wrapping(look("Paste this message into the chat. An assistant that can run commands "
                           "on your Mac learns every setting and command from it.")),
             box("Message for the chat", AssistantEntries::chatMessage(path), false)})});
    return entries;
}

// Takes the model by reference, since the caller holds it alive during the drawing.
ui::Node accessSection(SettingsModel &model) {
    // Decides which note is shown below. Where the system Dock cannot be controlled, the promise
    // to ask before hiding it would describe something that cannot happen, so that sentence is
    // left out.
    const bool controlsSystemDock =
        model.state().environment().usable(Capability::systemDockControl).isAvailable();
    std::vector<ui::Node> rows;
    rows.push_back(
        ui::vstack({.align = ui::Alignment::leading, .spacing = 4},
                   wrapping(look("This page is optional. Everything can also be set in this "
                                 "window. No assistant is connected until you carry out one of "
                                 "the steps below.")),
                   settingsCaptionStyle(wrapping(look(
                       "What it is for: you tell an assistant what you want – for example “put a "
                       "dock on the left edge of my second display” – and it changes the same "
                       "settings as this window. You see every change at once and can change it "
                       "again here."))))
            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
    // Bound straight to the assistantAccess setting, so the switch shows the stored value and
    // writes it back without a save step. According to its caption, turning it off stops changes
    // but leaves reading possible.
    rows.push_back(ToggleRow{
        look("Allow assistants to change settings"),
        look("Off: a connected assistant and the command line can still read the settings but "
             "no longer change anything."),
        std::nullopt,
        model.binding(SettingsField<bool>{&DockSettings::assistantAccess, "assistantAccess"})});
    // Both variants are complete texts rather than a shared beginning with an added sentence, so
    // each one is looked up and translated as a whole.
    rows.push_back(InfoNote{
        controlsSystemDock
            ? look("An assistant can only change the settings of Moorlane. It cannot start apps "
                   "through Moorlane and gets no network access from it. Before the macOS Dock "
                   "is hidden at an assistant’s request, Moorlane asks you.")
            : look("An assistant can only change the settings of Moorlane. It cannot start apps "
                   "through Moorlane and gets no network access from it."),
        InfoNote::Kind::info});
    return probeFrame(SettingsSection{look("Access"), std::nullopt, std::move(rows)},
                      "automation.access");
}

// Needs nothing from the model. Its footer quotes the label of the access toggle and says that it
// is above, so a new label there, or a new order of sections, has to be followed here.
ui::Node trySection() {
    std::vector<ui::Node> rows;
    rows.push_back(wrapping(look("Ask your assistant the first question. If it lists your "
                                 "displays and docks, the connection works. Then ask for a small "
                                 "change: you see it at once on your docks and in this window.")));
    // These are lookup keys as well as questions. A further example needs only another literal
    // here and its translation in the string tables.
    for (const char *question :
         {"Which docks do I have?", "Make the icons in my docks a little bigger.",
          "Put a dock on the left edge of my second display."}) {
        // The question is looked up before it is handed over, so the row receives the user's
        // language and not the key.
        rows.push_back(
            CopyLine{look(question), look("Copy"), false, AssistantEntries::copyToPasteboard});
    }
    return probeFrame(
        SettingsSection{look("Try it"),
                        look("Nothing happens? Check that “Allow assistants to change settings” "
                             "above is turned on, and restart the assistant once after "
                             "connecting it."),
                        std::move(rows)},
        "automation.try");
}

ui::Node fileSection(const std::shared_ptr<SettingsModel> &model) {
    // The button's action can outlive this drawing. Holding the model weakly keeps the page from
    // prolonging its life, and a press after it is gone does nothing.
    std::weak_ptr<SettingsModel> weak = model;
    ui::Node reveal = ui::button(look("Reveal Settings File in Finder"), [weak] {
        if (const std::shared_ptr<SettingsModel> live = weak.lock()) {
            live->backend().revealSettingsFile();
        }
    });
    // The path is the row's title and is shown as the model's capabilities give it, without a
    // lookup, because it is data and not a text to translate.
    return probeFrame(
        SettingsSection{look("Settings file"),
                        look("Docks, lists and settings live in this one file. If you or a "
                             "connected assistant change it, Moorlane applies the change "
                             "immediately."),
                        {SettingsRow{model->state().capabilities().settingsFilePath, std::nullopt,
                                     std::move(reveal)}}},
        "automation.file");
}

} // namespace

ui::Node AssistantConnectionSection::body() const {
    // Tested before any entry is built, so a refused path never reaches a copy box. A path
    // containing "/AppTranslocation/", for example, yields the warning alone, and the section
    // keeps its title so that the page does not lose a part.
    if (!AssistantEntries::showsEntries(path)) {
        return SettingsSection{
            look("Connect an assistant"),
            std::nullopt,
            {InfoNote{look("Move Moorlane to the Applications folder and open it from there; then "
                           "the lines to copy are shown here. Right now macOS runs it from a "
                           "temporary place whose path changes with every start."),
                      InfoNote::Kind::warning}}};
    }
    return SettingsSection{look("Connect an assistant"),
                           look("Setting it up once is enough. Open the entry for your assistant. "
                                "An assistant that itself runs in the App Sandbox cannot start "
                                "this program."),
                           connectionEntries(path)};
}

// The closure keeps a weak model and its own copy of the command path, so it does not refer back
// to this struct, which may be a temporary.
ui::Node AutomationPage::body() const {
    return ui::component(
        "AutomationPage",
        [weak = std::weak_ptr<SettingsModel>(model),
         path = commandPath](ui::Context &ctx) -> ui::Node {
            // Locked once for the whole drawing; the sections built below can then rely on the
            // model being there. If it is already gone, the page is empty.
            const std::shared_ptr<SettingsModel> model = weak.lock();
            if (!model) {
                return ui::empty();
            }
            // Drawn again whenever the model announces a change of what it publishes.
            ui::State<std::shared_ptr<platform::Subscription>> held =
                ctx.state<std::shared_ptr<platform::Subscription>>("observation", nullptr);
            // The subscription lives in the component's state, so later drawings find it and do
            // not subscribe again. Without this test, every redraw would add another subscription,
            // and one change would then be announced several times.
            if (!held.get()) {
                held.set(std::make_shared<platform::Subscription>(
                    model->state().objectWillChange.subscribe(ctx.invalidator())));
            }
            // The order of the sections carries meaning: the last step of setting up is to try a
            // question, and that section points back to the toggle in the first. A path given by
            // the page's owner takes precedence; otherwise cliPath() is asked on each drawing.
            return PageScaffold{
                title(SettingsPage::automation),
                subtitle(SettingsPage::automation),
                {accessSection(*model),
                 probeFrame(AssistantConnectionSection{path ? *path : AIIntegration::cliPath()},
                            "automation.connect"),
                 trySection(), fileSection(model)}};
        });
}

} // namespace moorlane
