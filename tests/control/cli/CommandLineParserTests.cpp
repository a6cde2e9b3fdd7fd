/*
 * Feeds word lists to the command line parser and compares the invocation or the refusal that
 * comes back; the operations themselves are not carried out here. Accepted words go through
 * parse() and, where an operation is expected, through operationOf(), which reduces the invocation
 * to a name and JSON arguments. Words that must fail go through refusal(), which catches the
 * UsageError so that its message and hint can be compared. Two further tests look beneath parse(),
 * at the order of the routes and at the conversion of single words.
 */
#include "control/cli/CommandLineParser.h"

#include "control/foundation/OperationTable.h"
#include "core/environment/RuntimeEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Words = std::vector<std::string>;

CLIInvocation parse(const Words &words) { return CommandLineParser::parse(words); }

// The operation's name and its arguments as compact JSON, or "" when the command is no
// operation.
std::pair<std::string, JSONValue> operationOf(const CLIInvocation &invocation) {
    // get_if gives null when the variant holds another command, such as Help or MCP. The default
    // JSONValue returned then is null, which differs from the empty object of an operation without
    // arguments.
    const auto *operation = std::get_if<CLICommand::Operation>(&invocation.command.value);
    if (!operation) {
        return {"", JSONValue()};
    }
    return {operation->spec->name, JSONValue(operation->arguments)};
}

// Returns a copy of the error, which outlives the handler. Only UsageError is caught, so an
// exception of another type leaves this function and fails the test by itself.
UsageError refusal(const Words &words) {
    try {
        parse(words);
    } catch (const UsageError &error) {
        return error;
    }
    // ADD_FAILURE does not end the test, so a value still has to be returned; the caller's
    // comparisons go on with blank texts and the remaining rows of its table are still tried.
    ADD_FAILURE() << "accepted: " << ::testing::PrintToString(words);
    return UsageError("", "");
}

// Takes the expected usage text from the operation table, so a changed usage needs no change in
// the hints below. The name has to be one the table knows, because the result of find is used
// unchecked.
std::string usage(const char *operation) {
    return OperationTable::find(operation)->usage(RuntimeEnvironment::unrestricted());
}

// Each row is one command line that must be accepted. For "dock update studio/bottom --size 64"
// the first two words choose update_dock, the next fills its first free parameter, dock, and
// --size fills icon_size with the number 64.
TEST(CommandLineParser, PlacesTheWordsOfAnOperation) {
    struct Case {
        Words words;
        std::string operation;
        std::string arguments; // JSON; key order does not count
    };
    // Conversion follows the parameter, not the look of the word: 64 becomes a number for
    // icon_size, while -1 stays text for position. A word that does not convert is handed on as
    // text, as "abc" is for icon_size, and not refused here. After --confirm, "no" is taken as the
    // flag's value, but "backup.json" is no boolean word and stays the file. With "=" the value
    // belongs to the flag in any case, so "maybe" is kept as text.
    const Case cases[] = {
        {{"state"}, "get_state", "{}"},
        // Longest route first; an alias names the same operation.
        {{"items", "built-in"}, "list_items", R"({"dock":"built-in"})"},
        {{"item", "list", "built-in"}, "list_items", R"({"dock":"built-in"})"},
        {{"dock", "list"}, "list_docks", "{}"},
        {{"get", "iconSize"}, "get_options", R"({"key":"iconSize"})"},
        // Positionals, a flag before them, and a flag with "=".
        {{"dock", "add", "studio", "top"}, "add_dock", R"({"display":"studio","edge":"top"})"},
        {{"dock", "add", "--edge", "top", "studio"},
         "add_dock",
         R"({"display":"studio","edge":"top"})"},
        {{"dock", "add", "--display=studio", "--edge", "top"},
         "add_dock",
         R"({"display":"studio","edge":"top"})"},
        // A further flag name; the same value twice is no conflict; numbers convert.
        {{"dock", "update", "studio/bottom", "--size", "64", "--size", "64"},
         "update_dock",
         R"({"dock":"studio/bottom","icon_size":64})"},
        {{"dock", "update", "x", "--icon-size", "1.5"},
         "update_dock",
         R"({"dock":"x","icon_size":1.5})"},
        {{"dock", "update", "x", "--icon_size=abc"},
         "update_dock",
         R"({"dock":"x","icon_size":"abc"})"},
        {{"dock", "update", "x", "--size", "shared"},
         "update_dock",
         R"({"dock":"x","icon_size":null})"},
        // The value of a flag is the next word, whatever it looks like.
        {{"item", "move", "Safari", "--position", "-1"},
         "move_item",
         R"({"item":"Safari","position":"-1"})"},
        // A boolean flag takes a boolean word after it, and only such a word.
        {{"import", "backup.json", "--confirm"},
         "import_settings",
         R"({"file":"backup.json","confirm":true})"},
        {{"import", "backup.json", "--confirm", "no"},
         "import_settings",
         R"({"file":"backup.json","confirm":false})"},
        {{"import", "--confirm", "backup.json"},
         "import_settings",
         R"({"file":"backup.json","confirm":true})"},
        {{"import", "x", "--confirm=maybe"},
         "import_settings",
         R"({"file":"x","confirm":"maybe"})"},
        // Shortcuts set several parameters; the same shortcut twice is no conflict.
        {{"item", "add", "--app", "Safari"}, "add_item", R"({"target":"Safari","kind":"app"})"},
        {{"item", "add", "--app", "Safari", "--app", "Safari"},
         "add_item",
         R"({"target":"Safari","kind":"app"})"},
        {{"item", "add", "--trash=ignored"}, "add_item", R"({"kind":"trash"})"},
        {{"item", "add", "--group=Office"}, "add_item", R"({"name":"Office","kind":"group"})"},
        // After "--" every word is positional.
        {{"item", "add", "--", "--trash"}, "add_item", R"({"target":"--trash"})"},
        // Key/value flags build one object.
        {{"import", "f", "--map", "A=main", "--map", "B=built-in", "--map", "A=main"},
         "import_settings",
         R"({"file":"f","display_map":{"A":"main","B":"built-in"}})"},
        {{"import", "f", "--map=Studio Display="},
         "import_settings",
         R"({"file":"f","display_map":{"Studio Display":""}})"},
        // A list flag splits at commas and adds to what an earlier one gave.
        {{"item", "add", "--members", "Pages,Numbers, ,Keynote", "--members", "Final Cut"},
         "add_item",
         R"({"members":["Pages","Numbers","","Keynote","Final Cut"]})"},
        // Further words of a variadic parameter.
        {{"item", "set", "--dock", "shared", "Safari", "Mail"},
         "set_items",
         R"({"dock":"shared","items":["Safari","Mail"]})"},
        {{"item", "set", "--items", "Notes", "Safari", "Mail"},
         "set_items",
         R"({"items":["Notes","Safari","Mail"]})"},
        // Any value: null, booleans, numbers, JSON, else text.
        {{"set", "iconSize", "64"}, "set_option", R"({"key":"iconSize","value":64})"},
        {{"set", "autohide", "TRUE"}, "set_option", R"({"key":"autohide","value":true})"},
        {{"set", "autohide", "yes"}, "set_option", R"({"key":"autohide","value":"yes"})"},
        {{"set", "x", "Null"}, "set_option", R"({"key":"x","value":null})"},
        {{"set", "x", "[1,2]"}, "set_option", R"({"key":"x","value":[1,2]})"},
        {{"set", "x", "[1,"}, "set_option", R"({"key":"x","value":"[1,"})"},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message; the checks below do not stop the loop, so one run
        // shows all failing rows.
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const CLIInvocation invocation = parse(c.words);
        const auto [operation, arguments] = operationOf(invocation);
        EXPECT_EQ(operation, c.operation);
        EXPECT_EQ(arguments, JSONValue::parse(c.arguments)) << arguments.serialized();
        // Guards against marking ordinary commands as having come through "call", the one route
        // where this flag is expected to be set.
        EXPECT_FALSE(invocation.viaCall);
    }
}

TEST(CommandLineParser, GeneralFlagsCountAnywhereBeforeTheEndOfFlags) {
    const CLIInvocation before = parse({"--json", "state"});
    const CLIInvocation after = parse({"state", "--json"});
    // Compares the whole invocations, so a general flag may leave no trace of where it stood.
    EXPECT_EQ(before, after);
    EXPECT_TRUE(before.json);
    EXPECT_EQ(operationOf(before).first, "get_state");

    // --dry-run stands between "dock" and "add", yet both words still lead to add_dock, so general
    // flags must not break up a command's path. The first settings path loses its surrounding
    // blanks and line feed and then equals the second, which is why giving it twice is no conflict
    // here.
    const CLIInvocation all =
        parse({"dock", "--dry-run", "add", "--settings-file", "  /tmp/a.json\n", "studio", "top",
               "--settings-file=/tmp/a.json"});
    EXPECT_TRUE(all.dryRun);
    EXPECT_FALSE(all.json);
    EXPECT_EQ(all.settingsFile, "/tmp/a.json");
    EXPECT_EQ(operationOf(all).second, JSONValue::parse(R"({"display":"studio","edge":"top"})"));

    // After "--" a general flag is a word like any other.
    const UsageError error = refusal({"state", "--", "--json"});
    // get_state takes no positional words, so the "--json" behind "--" is left over and refused
    // instead of switching on JSON output.
    EXPECT_EQ(error.message, "radozov state got an argument it cannot place: \"--json\".");
    EXPECT_EQ(error.hint, "Usage: " + usage("get_state"));
}

// Covers the commands that are no operation, then "call", which names an operation directly. Help
// carries the remaining words as its topic, so "item add x --help" asks about "item add x".
TEST(CommandLineParser, ChoosesHelpVersionMcpAndCall) {
    using Help = CLICommand::Help;
    struct Case {
        Words words;
        CLICommand expected;
    };
    // No words, or general flags alone, mean help. Flags are left out of the topic: "-h dock
    // --edge" keeps just "dock". When help and version are both asked for, version wins, as in
    // "item add --help -v".
    const Case cases[] = {
        {{}, {Help{}}},
        {{"--json", "--dry-run", "--settings-file", "/tmp/s.json"}, {Help{}}},
        {{"help", "item", "add"}, {Help{{"item", "add"}}}},
        {{"item", "add", "x", "--help"}, {Help{{"item", "add", "x"}}}},
        {{"-h", "dock", "--edge"}, {Help{{"dock"}}}},
        {{"--version", "item", "add", "x"}, {CLICommand::Version{}}},
        {{"item", "add", "--help", "-v"}, {CLICommand::Version{}}},
        {{"version", "whatever"}, {CLICommand::Version{}}},
        {{"mcp"}, {CLICommand::MCP{}}},
        {{"--mcp"}, {CLICommand::MCP{}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        // Looks at the command alone; the general flags that the second row also sets are not
        // checked here.
        EXPECT_EQ(parse(c.words).command, c.expected);
    }

    // General flags may follow mcp, while other words after it are refused, as the row "mcp now
    // please" in the next test shows.
    const CLIInvocation server = parse({"mcp", "--settings-file", "/tmp/s.json"});
    EXPECT_EQ(server.command, CLICommand{CLICommand::MCP{}});
    EXPECT_EQ(server.settingsFile, "/tmp/s.json");

    const CLIInvocation bare = parse({"call", "add_dock"});
    EXPECT_TRUE(bare.viaCall);
    // Without JSON the arguments are an empty object, not null. The explicit std::string gives
    // make_pair the same pair type that operationOf returns.
    EXPECT_EQ(operationOf(bare), std::make_pair(std::string("add_dock"), JSONValue(JSONObject{})));

    // The arguments of call go on as they are, without the command line's conversions.
    const CLIInvocation call = parse({"call", "add_dock", R"({"display":"main","x":"64"})"});
    EXPECT_TRUE(call.viaCall);
    // "64" stays text here, whereas the same word after --size becomes a number.
    EXPECT_EQ(operationOf(call).second, JSONValue::parse(R"({"display":"main","x":"64"})"));
}

// Each row is one command line that must be refused, with its exact message. Changing a wording in
// the parser therefore means changing it here too.
TEST(CommandLineParser, RefusesWithItsMessagesAndHints) {
    const std::string settingsExample =
        "Example: radozov state --settings-file \"$HOME/dock-vezed/settings.json\". An empty "
        "value is never read as \"use the app's own settings\".";
    // Stops in the middle of the list on purpose: rows that use it compare only the beginning of
    // the hint, so operations further down the table can change freely.
    const std::string operations = "Operations: get_state, list_displays, list_docks,";
    struct Case {
        Words words;
        std::string message;
        std::string hint; // the whole hint, or its beginning when `hintIsPrefix`
        bool hintIsPrefix = false;
    };
    // Unlike an operation's flag, --settings-file does not accept a following flag as its value. A
    // repeated parameter is refused only when the values differ, and also when different flags
    // reach it: --app and --folder both set target, and --file sets a kind that contradicts
    // "--kind app". The long unknown option has 49 characters without its dashes and "=1", and the
    // message keeps the first 40. In the last row the byte C3 opens a two-byte UTF-8 character
    // that never ends; arguments are counted from 1, so the word is argument 2.
    const Case cases[] = {
        {{"--settings-file"},
         "--settings-file needs a path (nothing follows the flag).",
         settingsExample},
        {{"state", "--settings-file= \t"},
         "--settings-file needs a path (the value is empty).",
         settingsExample},
        {{"state", "--settings-file", "--json"},
         "--settings-file needs a path (\"--json\" is a flag, not a path).",
         settingsExample},
        {{"state", "--settings-file=/tmp/a.json", "--settings-file", "/tmp/b.json"},
         "--settings-file was given twice: /tmp/a.json and /tmp/b.json.",
         "Give it once."},
        {{"mcp", "now", "please"},
         "mcp takes no further arguments, got: now please.",
         "Start the server with: radozov mcp [--settings-file <path>]"},
        {{"dock"},
         "\"dock\" needs a subcommand.",
         "Use one of: radozov dock add, radozov dock list, radozov dock remove, radozov dock "
         "update. See: radozov help dock"},
        {{"preset", "save-it"},
         "\"preset save-it\" is not a command.",
         "Use one of: radozov preset clear, radozov preset list, radozov preset load, radozov "
         "preset save, radozov preset update. See: radozov help preset"},
        {{"stat"},
         "Unknown command \"stat\".",
         "Did you mean \"state\"? Commands: help, describe, state, displays, docks, dock, mode, "
         "item, items, set, get, options, history, undo, environment, preset, presets, export, "
         "import, call, version, mcp. See: radozov help"},
        {{"--jsn", "state"}, "Unknown command \"--jsn\".", "Commands: help, describe,", true},
        {{"zzzzzz"}, "Unknown command \"zzzzzz\".", "Commands: help, describe,", true},
        {{"call"},
         "call needs an operation name.",
         "Example: radozov call add_dock '{\"display\":\"main\",\"edge\":\"top\"}'. " + operations,
         true},
        {{"call", "Add_Dock"}, "There is no operation \"Add_Dock\".", operations, true},
        {{"call", "add_dock", "{\"display\":", "\"main\"}"},
         "call takes the operation and one JSON object, got 2 extra words.",
         "Put the JSON in single quotes: radozov call add_dock '{…}'"},
        {{"call", "add_dock", "[1]"},
         "The arguments of call must be one JSON object, got: [1]",
         "Example: radozov call add_dock '" +
             JSONValue(OperationTable::find("add_dock")->example.arguments).serialized() + "'"},
        {{"dock", "update", "x", "--size"},
         "--size needs a value.",
         "Usage: " + usage("update_dock")},
        {{"item", "add", "--app"}, "--app needs a value.", "Usage: " + usage("add_item")},
        {{"import", "f", "--map", "=main"},
         "--map needs <source>=<target>, got \"=main\".",
         "Example: --map \"Studio Display=main\". Usage: " + usage("import_settings")},
        {{"import", "f", "--map", "main"},
         "--map needs <source>=<target>, got \"main\".",
         "Example: --map \"Studio Display=main\". Usage: " + usage("import_settings")},
        {{"import", "f", "--map", "A=main", "--map", "A=studio"},
         "--map A was given twice: main and studio.",
         "Give it once."},
        {{"import", "f", "--display-map", "{}", "--map", "A=main"},
         "display_map was given twice: --display-map {} and --map A=main.",
         "Give it once."},
        {{"dock", "update", "studio/bottom", "--size", "64", "--size", "48"},
         "icon_size was given twice: --size 64 and --size 48.",
         "Give it once."},
        {{"item", "add", "--app", "Safari", "--folder", "Downloads"},
         "target was given twice: --app Safari and --folder Downloads.",
         "Give it once."},
        {{"item", "add", "--file", "a", "--kind", "app"},
         "kind was given twice: --file and --kind app.",
         "Give it once."},
        {{"dock", "add", "studio", "top", "left"},
         "radozov dock add got an argument it cannot place: \"left\".",
         "Usage: " + usage("add_dock")},
        {{"dock", "add", "--display", "studio", "built-in", "top"},
         "<display> was given twice: \"top\" and --display studio.",
         "Give it once. Usage: " + usage("add_dock")},
        {{"dock", "add", "--edg", "top"},
         "radozov dock add has no option --edg.",
         "Did you mean --edge? Options: --display, --edge,",
         true},
        {{"state", "--frobnicate-everything-in-sight-and-then-some-more=1"},
         "radozov state has no option --frobnicate-everything-in-sight-and-then-… (49 "
         "characters).",
         "Options: --json, --dry-run, --settings-file, --help. Usage: radozov state",
         true},
        // A command's own --dry-run is named once, not again among the flags every command has.
        {{"item", "remove", "--dock", "shared", "Mail", "--last"},
         "radozov item remove has no option --last.",
         "Options: --dock, --item, --tab, --dry-run, --json, --settings-file, --help. Usage:",
         true},
        {{"state", std::string("caf\xc3", 4)},
         "Argument 2 is not valid UTF-8 text.",
         "Give names and paths as UTF-8 text. Nothing was changed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const UsageError error = refusal(c.words);
        EXPECT_EQ(error.message, c.message);
        if (c.hintIsPrefix) {
            // Prints the full hint on failure, since a bare true or false would not show where the
            // beginning differs.
            EXPECT_TRUE(error.hint.starts_with(c.hint)) << error.hint;
        } else {
            EXPECT_EQ(error.hint, c.hint);
        }
    }
}

TEST(CommandLineParser, ShortensLongWordsInMessages) {
    // The limit depends on the message: 80 characters for an unknown command, 60 for an argument
    // without a place. The count in brackets is the full length, 100, not the number cut off.
    const std::string word(100, 'x');
    EXPECT_EQ(refusal({word}).message,
              "Unknown command \"" + std::string(80, 'x') + "… (100 characters)\".");
    // "a" and "b" take the places of display and edge, so the long word is the first one left
    // over.
    EXPECT_EQ(refusal({"dock", "add", "a", "b", word}).message,
              "radozov dock add got an argument it cannot place: \"" + std::string(60, 'x') +
                  "… (100 characters)\".");
    // Valid JSON, but an array and not an object, so it is refused. With its brackets it is 1 +
    // 250 + 1 = 252 characters long, of which the message shows 200.
    const std::string json = "[" + std::string(250, '1') + "]";
    EXPECT_EQ(refusal({"call", "get_state", json}).message,
              "The arguments of call must be one JSON object, got: " + json.substr(0, 200) +
                  "… (252 characters)");
}

TEST(CommandLineParser, RoutesTheLongestPathsFirstInTableOrder) {
    const std::vector<CommandLineParser::Route> &routes = CommandLineParser::routes();
    ASSERT_FALSE(routes.empty());
    // front() needs at least one route, which is why the check above ends the test when there is
    // none.
    std::size_t longest = routes.front().path.size();
    for (const CommandLineParser::Route &route : routes) {
        // Each path is compared with the one before it, so lengths may stay equal or fall but
        // never rise again. Were a short path tried first, it could take a command line meant for
        // a longer one that begins with the same words.
        EXPECT_LE(route.path.size(), longest);
        longest = route.path.size();
    }
    std::vector<std::string> words;
    for (const CommandLineParser::Route &route : routes) {
        std::string joined;
        for (const std::string &word : route.path) {
            joined += (joined.empty() ? "" : " ") + word;
        }
        // Path and operation name together tell an alias from the operation's other path: "dock
        // list=list_docks" and "docks=list_docks" are two entries.
        words.push_back(joined + "=" + route.spec->name);
    }
    // An operation's own path comes before its aliases of the same length.
    const auto at = [&](const std::string &entry) {
        // An entry that is not found gets the index words.size(), beyond every real one, so a
        // missing entry on the left of EXPECT_LT fails the check.
        return std::find(words.begin(), words.end(), entry) - words.begin();
    };
    EXPECT_LT(at("dock list=list_docks"), at("dock add=add_dock"));
    EXPECT_LT(at("item list=list_items"), at("item add=add_item"));
    // Length outranks table order: get_state is listed before list_docks among the operations, but
    // its path has only one word. The pairs of equal length around this line check the order
    // within one length.
    EXPECT_LT(at("dock list=list_docks"), at("state=get_state"));
    EXPECT_LT(at("docks=list_docks"), at("items=list_items"));
    EXPECT_LT(at("options=get_options"), at("get=get_options"));
    // A new operation or alias has to be counted here.
    EXPECT_EQ(routes.size(), 27u + 4u); // every operation once, and the four aliases
}

// Calls the converter directly, without routes or flags, to fix what each kind of parameter makes
// of a word.
TEST(CommandLineParser, ConvertsWordsByKind) {
    using Kind = ParameterSpec::Kind;
    struct Case {
        std::string word;
        Kind kind;
        JSONValue expected;
    };
    // A comma can be a decimal sign, so "12,5" gives 12.5, but "1,500", which could be read as 1.5
    // or 1500, stays text. In the list ",,a,,b\t, " the empty pieces are dropped and the tab after
    // b is trimmed, while the last piece, a single blank, is kept as an empty string. A line feed
    // is not trimmed from a piece. The kind "any" reads "False" as a boolean but leaves "on" as
    // text, and string, reference and position leave even "64", "true" and "null" alone.
    const Case cases[] = {
        {"64", Kind::number({}), JSONValue(64)},
        {"1e3", Kind::number({}), JSONValue(1000)},
        {"12,5", Kind::number({}), JSONValue(12.5)},
        {"1,500", Kind::number({}), JSONValue("1,500")},
        {"9e15", Kind::number({}), JSONValue(9e15)},
        {"NONE", Kind::numberOrNull({}), JSONValue()},
        {"shared", Kind::numberOrNull({}), JSONValue()},
        {"48", Kind::numberOrNull({}), JSONValue(48)},
        {" Off ", Kind::boolean(), JSONValue(false)},
        {"1", Kind::boolean(), JSONValue(true)},
        {"maybe", Kind::boolean(), JSONValue("maybe")},
        {",,a,,b\t, ", Kind::stringList(), JSONValue::strings({"a", "b", ""})},
        {"", Kind::stringList(), JSONValue::strings({})},
        {"a\n,b", Kind::stringList(), JSONValue::strings({"a\n", "b"})},
        {"on", Kind::any(), JSONValue("on")},
        {"False", Kind::any(), JSONValue(false)},
        {"-2.5", Kind::any(), JSONValue(-2.5)},
        {R"({"a":1})", Kind::any(), JSONValue::parse(R"({"a":1})")},
        {"[1]", Kind::object(), JSONValue("[1]")},
        {R"({"a":1})", Kind::object(), JSONValue::parse(R"({"a":1})")},
        {"64", Kind::string(), JSONValue("64")},
        {"true", Kind::reference(), JSONValue("true")},
        {"null", Kind::position(), JSONValue("null")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const JSONValue converted = CommandLineParser::convert(c.word, c.kind);
        EXPECT_EQ(converted, c.expected) << converted.serialized();
        // Checked apart from the value, so the test does not depend on how JSONValue's equality
        // treats values of different kinds.
        EXPECT_EQ(converted.kind(), c.expected.kind()) << converted.serialized();
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
