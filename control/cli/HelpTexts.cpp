// The help texts of the command line. Every line about an operation, argument or option is
// derived from the operation and option tables and the guide; only the frame around them (the
// general help's references, flags and exit codes, the fixed texts of call, mcp and version) is
// written here.
#include "control/cli/CommandLineParser.h"
#include "control/cli/TextRenderer.h"
#include "control/engine/SelfDescription.h"
#include "control/foundation/CallStyle.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/OptionTable.h"
#include "control/foundation/internal/Words.h"
#include "core/environment/RuntimeEnvironment.h"

#include <algorithm>
#include <utility>

namespace moorlane {

namespace {

// Ends in a blank so that a command's words can follow directly: "radozov " and "dock add" give
// "radozov dock add".
constexpr std::string_view cli = "radozov ";

// Gathers a help text line by line and joins it at the end. Sections are set apart by calling
// empty() before each one, so a section that is left out must leave out its empty() too. For
// example add("A"), empty(), add("B") gives "A\n\nB".
class HelpLines {
  public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    void empty() { lines_.emplace_back(); }
    // Takes the lines of a finished table, one entry per line, in their order.
    void add(const std::vector<std::string> &lines) {
        lines_.insert(lines_.end(), lines.begin(), lines.end());
    }
    std::string joined() const { return internal::joinedWords(lines_, "\n"); }

  private:
    std::vector<std::string> lines_;
};

std::string words(const std::vector<std::string> &list) { return internal::joinedWords(list, " "); }

// The JSON form placed between single quotes in the `radozov call` examples.
std::string compact(const JSONObject &arguments) { return JSONValue(arguments).serialized(); }

// Two spaces, the term padded with spaces to `width`, then the text.
std::string termLine(std::string_view term, std::size_t width, std::string_view text) {
    std::string line = "  " + std::string(term);
    // The comparison comes first because the sizes are unsigned: width minus a longer term would
    // wrap around to a huge count. "display" with width 10 gets three blanks; a term of the full
    // width or more gets none and touches the text, so callers choose a width above their longest
    // term.
    line.append(width > term.size() ? width - term.size() : 0, ' ');
    return line + std::string(text);
}

// A fixed text of the help: its lines.
std::string fixed(const std::vector<std::string> &lines) {
    return internal::joinedWords(lines, "\n");
}

// The operation names come from the table, so a new operation appears here by itself. The example
// is a raw string because its JSON is full of quotes.
std::string callText() {
    return fixed({"Usage: radozov call <operation> ['<json arguments>'] [--json]", "",
                  "Runs an operation by its name with the same arguments as the MCP tool.",
                  "Operations: " + internal::joinedWords(OperationTable::names(), ", "), "",
                  "EXAMPLE",
                  R"(  radozov call add_dock '{"display":"main","edge":"top"}' --json)"});
}

std::string mcpText() {
    return fixed({"Usage: radozov mcp [--settings-file <path>]", "",
                  "Starts the Model Context Protocol server: JSON-RPC 2.0, one message per line "
                  "on standard input and output, logs on standard error. The tools are the "
                  "operations of `radozov help`. The server ends when its input is closed."});
}

std::string versionText() {
    return fixed({"Usage: radozov version (or: radozov --version)", "",
                  "Prints the version of the control layer."});
}

// The commands whose own command words begin with `word` (aliases are other spellings of the
// same commands and are left out).
std::optional<std::string> commandsStartingWith(const std::string &word) {
    std::vector<std::vector<std::string>> rows;
    // The first match in table order; it supplies the command for the closing "Details" line and
    // also tells whether there was a match at all.
    const OperationSpec *first = nullptr;
    for (const OperationSpec &operation : OperationTable::all()) {
        // The check for an empty path has to precede front(), which is undefined on an empty
        // vector.
        if (!operation.cli.path.empty() && operation.cli.path.front() == word) {
            first = first ? first : &operation;
            rows.push_back({std::string(cli) + operation.shortUsage(), operation.brief});
        }
    }
    if (!first) {
        // No value lets help() go on to its fixed topics instead of printing an empty table.
        return std::nullopt;
    }
    HelpLines lines;
    lines.add("Commands starting with \"" + word + "\":");
    lines.empty();
    lines.add(TextRenderer::table({"COMMAND", "WHAT IT DOES"}, rows));
    lines.empty();
    lines.add("Details: radozov help " + words(first->cli.path));
    return lines.joined();
}

// Parameter names use "_", while options on the command line use "-": "include_document" becomes
// "include-document". The name is taken by value, so the table's own string is not altered.
std::string dashed(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// One row of the ARGUMENTS table. The first cell collects every spelling: a required positional
// "display" without extra flags gives "<display> or --display (required)", and a variadic "items"
// begins with "<items>... or ".
std::vector<std::string> argumentRow(const OperationSpec &operation, const ParameterSpec &parameter,
                                     const RuntimeEnvironment &runtime) {
    const std::string name = dashed(parameter.name);
    std::string cell;
    if (operation.cli.isPositional(parameter.name)) {
        cell = "<" + name + "> or ";
    } else if (operation.cli.variadic == parameter.name) {
        cell = "<" + name + ">... or ";
    }
    std::vector<std::string> forms;
    // Source-and-target flags stand before the plain option, because they are added to the forms
    // first.
    for (const auto &flag : operation.cli.keyValueFlags) {
        if (flag.parameter == parameter.name) {
            forms.push_back("--" + flag.flag + " <source>=<target> (may repeat)");
        }
    }
    forms.push_back("--" + name);
    // Further flags of the same parameter follow its own name, written exactly as the table has
    // them.
    for (const std::string &flag : parameter.flags) {
        forms.push_back("--" + flag);
    }
    cell += internal::joinedWords(forms, ", ") + (parameter.required ? " (required)" : "");
    // A parameter that takes an option key gets the short words "option key" in place of its
    // typeText().
    const std::string type = parameter.kind.which() == ParameterSpec::Kind::Case::optionKey
                                 ? "option key"
                                 : parameter.typeText();
    // Descriptions are worded for the MCP tools, so they pass through forCommandLine() before they
    // are shown here.
    return {cell, type, TextRenderer::forCommandLine(parameter.description(runtime))};
}

// One row of the SHORTCUTS table. A shortcut takes a value of its own as soon as one of its
// settings has none fixed. With "enabled" fixed to "false" the second cell reads "--enabled false"
// and the flag stands alone; without a fixed value both cells show "<value>".
std::vector<std::string> shortcutRow(const CLIBinding::Shortcut &shortcut) {
    const bool allFixed =
        std::all_of(shortcut.set.begin(), shortcut.set.end(),
                    [](const auto &setting) { return setting.value.has_value(); });
    std::vector<std::string> sets;
    for (const auto &setting : shortcut.set) {
        sets.push_back("--" + setting.parameter + " " + setting.value.value_or("<value>"));
    }
    return {"--" + shortcut.flag + (allFixed ? "" : " <value>"), internal::joinedWords(sets, " ")};
}

std::vector<std::string> optionRow(const ControlOption &option, const RuntimeEnvironment &runtime) {
    std::string meaning = TextRenderer::forCommandLine(option.meaning);
    // An option that does not work in this environment is still listed, with the reason added to
    // its meaning, so the table has the same keys everywhere.
    if (const auto reason = option.availability(runtime).reason()) {
        meaning += " NOT AVAILABLE HERE: " + SelfDescription::unavailabilityText(*reason);
    }
    return {option.key, option.allowedText(), option.defaultValue().serialized(), meaning};
}

} // namespace

// Looks the topic up from the most exact meaning to the loosest: operation name, complete command
// path, first word of several commands, then the fixed topics. No value means that nothing
// matched, which the control command reports as a usage failure.
std::optional<std::string> TextRenderer::help(std::span<const std::string> topic,
                                              const RuntimeEnvironment &runtime) {
    if (topic.empty()) {
        return generalHelp(runtime);
    }
    // Operation names such as "add_dock" are single words, so only a topic of one word can be one.
    if (topic.size() == 1) {
        if (const OperationSpec *operation = OperationTable::find(topic.front())) {
            return help(*operation, runtime);
        }
    }
    for (const auto &route : CommandLineParser::routes()) {
        // With both ends given, the lengths must agree too, so a topic that is only the beginning
        // of a path does not match. A word that is a complete command gets its details here,
        // before the list of commands sharing that word is tried.
        if (std::equal(topic.begin(), topic.end(), route.path.begin(), route.path.end())) {
            return help(*route.spec, runtime);
        }
    }
    if (topic.size() == 1) {
        if (auto list = commandsStartingWith(topic.front())) {
            return list;
        }
    }
    // From here on only the first word counts, so "call" followed by further words still shows the
    // text of call. front() is valid because an empty topic returned at the top.
    const std::string &first = topic.front();
    if (first == "call") {
        return callText();
    }
    if (first == "mcp" || first == "--mcp") {
        return mcpText();
    }
    if (first == "help") {
        return generalHelp(runtime);
    }
    if (first == "version") {
        return versionText();
    }
    return std::nullopt;
}

std::string TextRenderer::generalHelp(const RuntimeEnvironment &) {
    HelpLines lines;
    lines.add("radozov: control Moorlane from Terminal or from an AI assistant.");
    lines.empty();
    lines.add("Usage: radozov <command> [arguments] [--json] [--dry-run] [--settings-file <path>]");
    lines.empty();
    lines.add("COMMANDS");
    std::vector<std::vector<std::string>> rows;
    // Operations appear in table order with their own short usage and brief. The four rows after
    // the loop are written by hand and must be kept in step with the fixed topics in help().
    for (const OperationSpec &operation : OperationTable::all()) {
        rows.push_back({operation.shortUsage(), operation.brief});
    }
    rows.push_back({"call <operation> ['<json>']",
                    "Run an operation by name with JSON arguments, like an MCP tool."});
    rows.push_back({"mcp", "Start the MCP server on standard input and output."});
    rows.push_back({"help [<command>]", "This text, or the details of one command."});
    rows.push_back({"version", "Print the version (also: --version)."});
    lines.add(table({"COMMAND", "WHAT IT DOES"}, rows));

    lines.empty();
    lines.add("REFERENCES");
    const std::pair<std::string_view, std::string_view> references[] = {
        {"display", "alias from `radozov displays` (studio, built-in), \"main\", part of the "
                    "name, index, or UUID"},
        {"dock", "<display>/<edge> (studio/top), the dock id, or the display when it has one dock"},
        {"list", "a dock, or \"shared\" for the list all mirrored docks show"},
        {"item", "full name (also of a group), bundle id, path, index, or \"trash\" / "
                 "\"separator\" / \"spacer\""},
        {"position", "number from 1, start, end, before:<item>, after:<item>"}};
    for (const auto &[term, text] : references) {
        // The width of 10 leaves two blanks after the longest term, "position". A longer term
        // needs a larger width.
        lines.add(termLine(term, 10, text));
    }

    lines.empty();
    lines.add("FLAGS (anywhere on the line)");
    const std::pair<std::string_view, std::string_view> flags[] = {
        {"--json", "print the result as JSON (the same object the MCP tools return)"},
        {"--dry-run", "show what would change, save nothing"},
        {"--settings-file <path>",
         "work on this file (also: environment variable MOORLANE_SETTINGS)"},
        {"--help, --version", "this text (or the help of the command given), the version"}};
    for (const auto &[flag, text] : flags) {
        // "--settings-file <path>" has 22 characters, so a width of 24 leaves two blanks after it.
        lines.add(termLine(flag, 24, text));
    }

    lines.empty();
    lines.add("EXIT CODES");
    // These meanings must agree with the codes that the control run returns. The example codes
    // under 1 are literal text, while the list under 2 is taken from SelfDescription.
    lines.add("  0  ok");
    lines.add(
        "  1  the operation failed in the current state (every error code not listed under 2,");
    lines.add("     e.g. edge_occupied, dock_not_found, shared_list_affected, disabled_by_user, "
              "nothing_to_undo, conflict)");
    lines.add("  2  the call itself was wrong: unknown command, option or argument, missing or "
              "mistyped value");
    lines.add("     (" + SelfDescription::usageCodes() + ")");

    lines.empty();
    lines.add("Output and messages are in English, whatever the system language: assistants read "
              "one wording.");
    lines.add("Changes can be taken back: radozov undo (see radozov history).");
    lines.add("What this program may do here (sandbox, permissions, each capability): radozov "
              "environment");
    lines.empty();
    lines.add("Details and all options of a command: radozov help <command>, e.g. radozov help "
              "dock add");
    lines.empty();
    lines.add("EXAMPLES");
    for (std::string_view name :
         {"add_dock", "update_dock", "set_items", "add_item", "set_option"}) {
        // A name the table does not know is skipped without a word, so after renaming an operation
        // this list has to be changed too, or its example disappears from the help.
        if (const OperationSpec *operation = OperationTable::find(name)) {
            lines.add("  " + operation->example.cli);
        }
    }
    lines.add("  radozov state --json");
    lines.empty();
    lines.add("For AI assistants: radozov describe");
    return lines.joined();
}

// The details of one operation. Usage, description and example are always shown; aliases,
// arguments, shortcuts and options get a section only when there is something to put in it.
std::string TextRenderer::help(const OperationSpec &operation, const RuntimeEnvironment &runtime) {
    HelpLines lines;
    lines.add("Usage: " + operation.usage(runtime));
    lines.empty();
    lines.add(forCommandLine(operation.description(runtime)));

    if (!operation.cli.aliases.empty()) {
        std::vector<std::string> aliases;
        for (const auto &alias : operation.cli.aliases) {
            aliases.push_back(std::string(cli) + words(alias));
        }
        lines.empty();
        lines.add("Also: " + internal::joinedWords(aliases, ", "));
    }

    std::vector<std::vector<std::string>> arguments;
    // Asks for the command-line parameters in this environment, so the rows can depend on the
    // runtime.
    for (const ParameterSpec &parameter : operation.commandLineParameters(runtime)) {
        arguments.push_back(argumentRow(operation, parameter, runtime));
    }
    // The blank line and the title are inside the condition too; otherwise an operation without
    // arguments would show a bare heading.
    if (!arguments.empty()) {
        lines.empty();
        lines.add("ARGUMENTS");
        lines.add(table({"ARGUMENT", "TYPE", "MEANING"}, arguments));
    }

    if (!operation.cli.shortcuts.empty()) {
        std::vector<std::vector<std::string>> shortcuts;
        for (const auto &shortcut : operation.cli.shortcuts) {
            shortcuts.push_back(shortcutRow(shortcut));
        }
        lines.empty();
        lines.add("SHORTCUTS");
        lines.add(table({"OPTION", "SAME AS"}, shortcuts));
    }

    // Only these two operations work with option keys as their subject, so only their help carries
    // the complete option table.
    if (operation.name == "set_option" || operation.name == "get_options") {
        std::vector<std::vector<std::string>> options;
        for (const ControlOption &option : OptionTable::all()) {
            options.push_back(optionRow(option, runtime));
        }
        lines.empty();
        lines.add("OPTIONS");
        lines.add(table({"KEY", "ALLOWED", "DEFAULT", "MEANING"}, options));
    }

    lines.empty();
    lines.add("EXAMPLE");
    lines.add("  # " + operation.example.request);
    // Steps that must come first for the example to work, written as `radozov call` lines with
    // their JSON. Those in cliSetup follow as ready-made command lines.
    for (const auto &call : operation.exampleSetup) {
        lines.add("  # first: radozov call " + call.operation + " '" + compact(call.arguments) +
                  "'");
    }
    for (const std::string &line : operation.cliSetup) {
        lines.add("  # first: " + line);
    }
    lines.add("  " + operation.example.cli);
    // The same example a second time, through `call`, with the arguments an MCP tool would get.
    lines.add("  radozov call " + operation.name + " '" + compact(operation.example.arguments) +
              "' --json");
    return lines.joined();
}

// Rewords text written for tool calls into command-line spelling. Operation names are replaced
// first, then a few fixed argument forms: "confirm=true" becomes "--confirm" and "enabled=false"
// becomes "--enabled false".
std::string TextRenderer::forCommandLine(std::string_view text) {
    // Longest names first, so that a name holding a shorter one is replaced whole.
    static const std::vector<const OperationSpec *> named = [] {
        // Built once, at the first call. The list keeps pointers into OperationTable::all(), so
        // the table's entries must stay where they are for the life of the program.
        std::vector<const OperationSpec *> list;
        for (const OperationSpec &operation : OperationTable::all()) {
            // Names without "_" are left out because they can also be ordinary words: "describe"
            // in a sentence must stay as it is.
            if (operation.name.find('_') != std::string::npos) {
                list.push_back(&operation);
            }
        }
        std::stable_sort(list.begin(), list.end(), [](const auto *a, const auto *b) {
            return a->name.size() > b->name.size();
        });
        return list;
    }();
    const auto replaceAll = [](std::string &in, std::string_view from, std::string_view to) {
        // The search resumes behind the inserted text, so a replacement that contains `from` is
        // not replaced again and the loop ends. `from` must not be empty, since an empty string is
        // found at every position.
        for (std::size_t at = in.find(from); at != std::string::npos;
             at = in.find(from, at + to.size())) {
            in.replace(at, from.size(), to);
        }
    };
    std::string result(text);
    for (const OperationSpec *operation : named) {
        replaceAll(result, operation->name,
                   CallStyle(CallStyle::commandLine).name(operation->name));
    }
    // Only these exact forms are known. Another one, such as "enabled=true", passes through
    // unchanged until it is added here.
    const std::pair<std::string_view, std::string_view> wordings[] = {
        {"confirm=true", "--confirm"},
        {"swap=true", "--swap"},
        {"enabled=false", "--enabled false"},
        {"mode=individual", "--mode individual"}};
    for (const auto &[from, to] : wordings) {
        replaceAll(result, from, to);
    }
    return result;
}

} // namespace moorlane
