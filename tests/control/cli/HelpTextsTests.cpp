/*
 * Checks the help texts that TextRenderer builds from the operation and option tables. Most tests
 * render a text, split it with linesOf and then look at fixed positions, whole lines or line
 * beginnings. Expected values are largely taken from the same OperationSpec and ControlOption
 * entries the help describes, so a changed wording in a table needs no change here, while a
 * changed layout or number of operations does. A runtime is passed in to compare the wording
 * outside and inside the sandbox.
 */
#include "control/cli/TextRenderer.h"
#include "control/engine/SelfDescription.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/OptionTable.h"
#include "core/environment/RuntimeEnvironment.h"
#include "tests/control/foundation/TestRuntimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Words = std::vector<std::string>;

// Gives an empty optional when no topic matches. The unrestricted runtime is the default, so the
// tests of topic choice don't depend on where they run.
std::optional<std::string>
helpFor(const Words &topic,
        const RuntimeEnvironment &runtime = RuntimeEnvironment::unrestricted()) {
    return TextRenderer::help(topic, runtime);
}

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops the newline and keeps empty lines, so "a\n\nb" gives three entries and the
    // fixed indexes below count blank lines too. A newline at the very end adds no entry.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool hasLine(const std::vector<std::string> &lines, const std::string &line) {
    // Compares the whole line, including its indentation and column spacing, so a match inside a
    // longer line doesn't count.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The line that begins with `start`, or "" when there is none.
std::string lineStarting(const std::vector<std::string> &lines, const std::string &start) {
    // The first match wins. Callers therefore often end the prefix with the spaces after a column,
    // which keeps one name from matching a longer one that begins with it.
    for (const auto &line : lines) {
        if (line.starts_with(start)) {
            return line;
        }
    }
    return "";
}

// Dereferences the lookup without a check, so the name must be one that the table holds.
const OperationSpec &operation(std::string_view name) { return *OperationTable::find(name); }

TEST(HelpTexts, TopicsChooseTheirTextFirstMatchWins) {
    const std::string general = TextRenderer::generalHelp(RuntimeEnvironment::unrestricted());
    EXPECT_EQ(helpFor({}), general);
    EXPECT_EQ(helpFor({"help"}), general);
    // A leading "help" settles the choice, and the words after it are not looked up: this gives
    // the general text, not that of add_dock.
    EXPECT_EQ(helpFor({"help", "dock", "add"}), general);

    EXPECT_EQ(helpFor({"mcp"}), helpFor({"--mcp"}));
    EXPECT_EQ(helpFor({"mcp"}),
              "Usage: radozov mcp [--settings-file <path>]\n\nStarts the Model Context Protocol "
              "server: JSON-RPC 2.0, one message per line on standard input and output, logs on "
              "standard error. The tools are the operations of `radozov help`. The server ends "
              "when its input is closed.");
    EXPECT_EQ(helpFor({"version", "whatever"}),
              "Usage: radozov version (or: radozov --version)\n\nPrints the version of the "
              "control layer.");

    // "call" wins in the same way over the operation named after it.
    const auto call = linesOf(*helpFor({"call", "add_dock"}));
    // Asserted because the lines up to index 6 are read below.
    ASSERT_EQ(call.size(), 7U);
    EXPECT_EQ(call[0], "Usage: radozov call <operation> ['<json arguments>'] [--json]");
    EXPECT_TRUE(call[3].starts_with("Operations: get_state, list_displays, list_docks, "))
        << call[3];
    // 26 commas separate 27 names, the number of operations that the general help is also checked
    // for. A new operation changes both numbers.
    EXPECT_EQ(std::count(call[3].begin(), call[3].end(), ','), 26);
    EXPECT_EQ(call[6], R"(  radozov call add_dock '{"display":"main","edge":"top"}' --json)");

    // A topic has to match completely. An extra word after an operation name or a command path
    // gives no help, nor does a near miss such as "stat" or a flag alone.
    for (const Words &none : {Words{"dock", "zzz"}, Words{"stat"}, Words{"add_dock", "x"},
                              Words{"item", "add", "x"}, Words{"--json"}}) {
        EXPECT_EQ(helpFor(none), std::nullopt) << none.front();
    }
}

TEST(HelpTexts, AnOperationHasTheSameHelpByNameCommandWordsAndAliases) {
    // Running over the table covers a new operation without a new case. The text rendered straight
    // from the spec is the reference for each way of asking.
    for (const OperationSpec &spec : OperationTable::all()) {
        const std::string own = TextRenderer::help(spec, RuntimeEnvironment::unrestricted());
        EXPECT_EQ(helpFor({spec.name}), own) << spec.name;
        // The path is the list of command words, for example dock and add for add_dock.
        EXPECT_EQ(helpFor(spec.cli.path), own) << spec.name;
        // An alias is a word list of its own, such as "dock list" for list_docks.
        for (const auto &alias : spec.cli.aliases) {
            EXPECT_EQ(helpFor(alias), own) << spec.name;
        }
    }
}

TEST(HelpTexts, AFirstWordListsItsCommandsByTheirOwnWordsOnly) {
    const auto lines = linesOf(*helpFor({"dock"}));
    ASSERT_GE(lines.size(), 6U);
    EXPECT_EQ(lines[0], "Commands starting with \"dock\":");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].substr(0, 11), "  COMMAND  ");
    EXPECT_NE(lines[2].find("WHAT IT DOES"), std::string::npos);
    // add, update and remove; list_docks ("docks") is reached by "dock list" only as an alias.
    ASSERT_EQ(lines.size(), 3U + 3U + 2U);
    // Rows keep the order add, update, remove, which puts add_dock at 3 and the removal at 5.
    EXPECT_TRUE(lines[3].starts_with("  " + ("radozov " + operation("add_dock").shortUsage())));
    EXPECT_TRUE(lines[3].ends_with(operation("add_dock").brief));
    EXPECT_TRUE(lines[5].starts_with("  radozov dock remove"));
    EXPECT_EQ(lines[6], "");
    // The example in the details line is the first command listed, which is why the preset help
    // below ends with "preset list".
    EXPECT_EQ(lines[7], "Details: radozov help dock add");
    EXPECT_EQ(linesOf(*helpFor({"preset"})).back(), "Details: radozov help preset list");
}

TEST(HelpTexts, GeneralHelpDocumentsEveryCommandAndIsTheSameEverywhere) {
    const std::string outside = TextRenderer::generalHelp(RuntimeEnvironment::unrestricted());
    // Unlike the help of single operations, the general text must not vary with the runtime.
    EXPECT_EQ(TextRenderer::generalHelp(sandboxedRuntime()), outside);
    const auto lines = linesOf(outside);
    EXPECT_EQ(lines[0], "radozov: control Moorlane from Terminal or from an AI assistant.");
    EXPECT_EQ(lines[2],
              "Usage: radozov <command> [arguments] [--json] [--dry-run] [--settings-file <path>]");
    EXPECT_EQ(lines[4], "COMMANDS");
    // The header, 27 operations in table order, then call, mcp, help and version.
    ASSERT_GT(lines.size(), 5U + 1U + 27U + 4U);
    for (std::size_t i = 0; i < OperationTable::all().size(); ++i) {
        const OperationSpec &spec = OperationTable::all()[i];
        // The space after the usage shows that it ends there, and the two spaces before the brief
        // show that it begins a column of its own.
        EXPECT_TRUE(lines[6 + i].starts_with("  " + spec.shortUsage() + " ")) << lines[6 + i];
        EXPECT_TRUE(lines[6 + i].ends_with("  " + spec.brief)) << lines[6 + i];
    }
    EXPECT_TRUE(lines[33].starts_with("  call <operation> ['<json>']  "));
    EXPECT_TRUE(lines[36].ends_with("  Print the version (also: --version)."));

    EXPECT_TRUE(hasLine(lines, "  display   alias from `radozov displays` (studio, built-in), "
                               "\"main\", part of the name, index, or UUID"));
    EXPECT_TRUE(
        hasLine(lines, "  position  number from 1, start, end, before:<item>, after:<item>"));
    EXPECT_TRUE(hasLine(lines, "  --json                  print the result as JSON (the same "
                               "object the MCP tools return)"));
    EXPECT_TRUE(hasLine(lines, "  --settings-file <path>  work on this file (also: environment "
                               "variable MOORLANE_SETTINGS)"));
    EXPECT_TRUE(hasLine(lines, "     (usage_error, unknown_operation, unknown_argument, "
                               "missing_argument, invalid_argument, unknown_option, "
                               "invalid_value, out_of_range)"));

    const auto examples = std::find(lines.begin(), lines.end(), "EXAMPLES");
    // Must be fatal, because examples + 1 is not a valid iterator when the heading is missing.
    ASSERT_NE(examples, lines.end());
    // Takes everything up to the end, so the comparison also fails when anything is added after
    // the last line.
    const std::vector<std::string> tail(examples + 1, lines.end());
    const std::vector<std::string> expected = {"  " + operation("add_dock").example.cli,
                                               "  " + operation("update_dock").example.cli,
                                               "  " + operation("set_items").example.cli,
                                               "  " + operation("add_item").example.cli,
                                               "  " + operation("set_option").example.cli,
                                               "  radozov state --json",
                                               "",
                                               "For AI assistants: radozov describe"};
    EXPECT_EQ(tail, expected);
}

TEST(HelpTexts, OperationHelpHasUsageDescriptionArgumentsAndExample) {
    const RuntimeEnvironment runtime = RuntimeEnvironment::unrestricted();
    for (const OperationSpec &spec : OperationTable::all()) {
        const auto lines = linesOf(TextRenderer::help(spec, runtime));
        EXPECT_EQ(lines[0], "Usage: " + spec.usage(runtime));
        // Specs are worded for tool calls, so the expected description goes through the same
        // rewriting as the help. It has to fit on one line to equal lines[2].
        EXPECT_EQ(lines[2], TextRenderer::forCommandLine(spec.description(runtime)));
        // Comparing two booleans checks both directions: the heading is there when there are
        // parameters, and absent when there are none.
        EXPECT_EQ(hasLine(lines, "ARGUMENTS"), !spec.commandLineParameters(runtime).empty())
            << spec.name;
        EXPECT_EQ(hasLine(lines, "SHORTCUTS"), !spec.cli.shortcuts.empty()) << spec.name;
        // Some examples only work after other calls. Those are shown as comment lines with their
        // arguments in serialized form, ready to be passed to "call".
        for (const auto &call : spec.exampleSetup) {
            EXPECT_TRUE(hasLine(lines, "  # first: radozov call " + call.operation + " '" +
                                           JSONValue(call.arguments).serialized() + "'"))
                << spec.name;
        }
        for (const auto &line : spec.cliSetup) {
            EXPECT_TRUE(hasLine(lines, "  # first: " + line)) << spec.name;
        }
        EXPECT_TRUE(hasLine(lines, "  # " + spec.example.request)) << spec.name;
        // The example is given twice at the end: as a command on the last line but one, and as the
        // equivalent tool call on the last.
        EXPECT_EQ(lines[lines.size() - 2], "  " + spec.example.cli);
        EXPECT_EQ(lines.back(), "  radozov call " + spec.name + " '" +
                                    JSONValue(spec.example.arguments).serialized() + "' --json");
    }

    const auto import = linesOf(TextRenderer::help(operation("import_settings"), runtime));
    // A missing row fails here as well, since lineStarting then gives "" and nothing is found in
    // it.
    EXPECT_NE(lineStarting(import, "  <file> or --file").find("(required)"), std::string::npos);
    EXPECT_NE(lineStarting(import, "  --map <source>=<target> (may repeat), --display-map  "), "");
    // The whole document is a tool call's argument only.
    EXPECT_EQ(lineStarting(import, "  --document"), "");

    const auto add = linesOf(TextRenderer::help(operation("add_dock"), runtime));
    // Two flags for one parameter share a row, the full name before the short one.
    EXPECT_NE(lineStarting(add, "  --icon-size, --size  "), "");
    EXPECT_TRUE(lineStarting(add, "  <display> or --display (required)  ")
                    .ends_with(TextRenderer::forCommandLine(
                        operation("add_dock").parameter("display")->text)));
    // The option table belongs to the help of operations that work on options, such as set_option,
    // and would be noise here.
    EXPECT_FALSE(hasLine(add, "OPTIONS"));

    const auto list = linesOf(TextRenderer::help(operation("list_docks"), runtime));
    // The alias is shown as a full command line, with the program name before it.
    EXPECT_TRUE(hasLine(list, "Also: radozov dock list"));
    const auto set = linesOf(TextRenderer::help(operation("set_items"), runtime));
    EXPECT_NE(lineStarting(set, "  <items>... or --items"), "");
}

TEST(HelpTexts, ShortcutsShowAValueOnlyWhereTheFlagTakesOne) {
    const auto lines =
        linesOf(TextRenderer::help(operation("add_item"), RuntimeEnvironment::unrestricted()));
    EXPECT_NE(lineStarting(lines, "  OPTION"), "");
    // The value given to --app is passed on as --target, and the kind is set along with it. The
    // shortcut for the trash needs no value, so its row shows none on either side.
    EXPECT_TRUE(lineStarting(lines, "  --app <value>  ").ends_with("--target <value> --kind app"));
    const std::string trash = lineStarting(lines, "  --trash  ");
    EXPECT_TRUE(trash.ends_with("--kind trash")) << trash;
}

TEST(HelpTexts, TheSandboxChangesWordingAndMarksOptionsItRulesOut) {
    const RuntimeEnvironment inside = sandboxedRuntime();
    const RuntimeEnvironment outside = RuntimeEnvironment::unrestricted();
    const OperationSpec &addItem = operation("add_item");
    // Fatal because the optional is dereferenced next; an operation without its own sandbox
    // wording would have nothing to compare.
    ASSERT_TRUE(addItem.sandboxText);
    EXPECT_EQ(linesOf(TextRenderer::help(addItem, inside))[2],
              TextRenderer::forCommandLine(*addItem.sandboxText));

    const std::string marker = " NOT AVAILABLE HERE: ";
    for (std::string_view name : {"set_option", "get_options"}) {
        const auto in = linesOf(TextRenderer::help(operation(name), inside));
        const auto out = linesOf(TextRenderer::help(operation(name), outside));
        ASSERT_TRUE(hasLine(in, "OPTIONS"));
        // Counts the options ruled out by the sandbox itself, so that the loop can't pass without
        // having met one.
        int bySandbox = 0;
        for (const ControlOption &option : OptionTable::all()) {
            // The space after the key keeps a key from finding the row of a longer key that starts
            // with it.
            const std::string row = lineStarting(in, "  " + option.key + " ");
            const auto reason = option.availability(inside).reason();
            // An option can be unavailable for another reason too. Such a row still needs the
            // marker with its own text, but it doesn't add to this count.
            bySandbox += reason == Unavailability::sandbox ? 1 : 0;
            EXPECT_TRUE(reason
                            ? row.ends_with(marker + SelfDescription::unavailabilityText(*reason))
                            : row.find(marker) == std::string::npos)
                << row;
            // The default is looked for between double spaces, as a column of its own, so the same
            // text inside a description doesn't satisfy the check.
            EXPECT_NE(row.find("  " + option.defaultValue().serialized() + "  "), std::string::npos)
                << row;
            // The same option carries no marker outside the sandbox, which ties the marker to the
            // runtime passed in and not to the option.
            EXPECT_EQ(lineStarting(out, "  " + option.key + " ").find(marker), std::string::npos);
        }
        EXPECT_GT(bySandbox, 0);
    }
}

TEST(HelpTexts, ToolWordingBecomesCommandLineWording) {
    // Covers each kind of rewriting at once: an operation name becomes its command, "confirm=true"
    // becomes the bare flag --confirm, and other values follow their flag, as in "--enabled
    // false". "describe" is an ordinary word as well as a command, so it stays without the program
    // name.
    EXPECT_EQ(TextRenderer::forCommandLine(
                  "Use update_dock with confirm=true, or set_mode_for_all and mode=individual; "
                  "swap=true and enabled=false. get_state stays get_state, describe stays."),
              "Use radozov dock update with --confirm, or radozov mode and --mode individual; "
              "--swap and --enabled false. radozov state stays radozov state, describe stays.");
    // A name that holds a shorter one is replaced whole.
    EXPECT_EQ(TextRenderer::forCommandLine("list_items, set_items"),
              "radozov item list, radozov item set");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
