/*
 * Checks how an operation and its arguments are written out for a reader, either as a tool call or
 * as a radozov command line. Values arrive as strings, so a number, a literal or a placeholder is
 * told from plain text by its form alone. Command lines are compared as text and, for difficult
 * values, also run through a real shell by shellWords, which shows the words a program would
 * receive. Tool calls with such values are parsed back as JSON.
 */
#include "control/foundation/CallStyle.h"

#include "control/foundation/JSONValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unordered_set>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Arguments = std::vector<CallStyle::Argument>;

// The Case struct in the first test has members named tool and commandLine too. In its loop the
// bare names still mean these two constants, and c.tool and c.commandLine the expected texts.
const CallStyle tool = CallStyle::tool;
const CallStyle commandLine = CallStyle::commandLine;

// The words a POSIX shell makes of each command line, found by letting one /bin/sh parse them
// all: each word ends in a NUL byte, each line in a byte 1.
std::vector<std::vector<std::string>> shellWords(const std::vector<std::string> &lines) {
    // A single script for all lines starts one shell instead of one for each value.
    std::string script;
    for (const auto &line : lines) {
        // "set --" turns the words of the line into the shell's own parameters, so radozov is not
        // started, and the dashes keep a leading - from being read as an option of set. The quoted
        // "$@" preserves empty words and blanks. The final byte closes the line even if it had no
        // words.
        script +=
            "set -- " + line + "\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done; printf '\\1'\n";
    }
    FILE *pipe = popen(script.c_str(), "r");
    if (!pipe) {
        throw std::runtime_error("popen failed");
    }
    std::string output;
    char buffer[256];
    // The output contains NUL bytes, so it is appended by length and not as a C string. The loop
    // ends when fread returns 0.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    pclose(pipe);
    std::vector<std::vector<std::string>> parsed(1);
    std::string word;
    // Splits at the two marker bytes. This works as long as no value under test contains a byte 1
    // itself; a NUL could not get this far, since the script is passed as a C string.
    for (char c : output) {
        if (c == '\0') {
            parsed.back().push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before the next word
            // is collected.
            word.clear();
        } else if (c == '\1') {
            parsed.emplace_back();
        } else {
            word += c;
        }
    }
    // Each closing byte opens a list for the next line, so one empty list is left over at the end.
    // Two lines give three lists, of which two are kept; no lines give an empty result.
    parsed.pop_back();
    return parsed;
}

// Each row gives one call in both forms. Some parameters are positional on the command line, such
// as display and edge, while others, such as from and to, need a flag. A confirm of "true" shrinks
// to the bare flag.
TEST(CallStyle, TheDocumentedExamples) {
    struct Case {
        const char *operation;
        Arguments arguments;
        const char *commandLine;
        const char *tool;
    } cases[] = {
        {"undo", {}, "radozov undo", "undo"},
        {"set_mode_for_all",
         {{"mode", "mirrored"}},
         "radozov mode mirrored",
         "set_mode_for_all (mode \"mirrored\")"},
        {"copy_items",
         {{"from", "studio/left"}, {"to", "shared"}},
         "radozov item copy --from studio/left --to shared",
         "copy_items (from \"studio/left\", to \"shared\")"},
        {"add_dock",
         {{"display", "Studio Display"}, {"edge", "top"}},
         "radozov dock add \"Studio Display\" top",
         "add_dock (display \"Studio Display\", edge \"top\")"},
        {"update_dock",
         {{"dock", "<dock>"}, {"mode", "individual"}},
         "radozov dock update <dock> --mode individual",
         "update_dock (dock <dock>, mode \"individual\")"},
        {"set_option",
         {{"key", "iconSize"}, {"value", "64"}},
         "radozov set iconSize 64",
         "set_option (key \"iconSize\", value 64)"},
        {"import_settings",
         {{"file", "backup.json"}, {"confirm", "true"}},
         "radozov import backup.json --confirm",
         "import_settings (file \"backup.json\", confirm true)"},
        {"move_item",
         {{"position", "after:Safari"}},
         "radozov item move --position after:Safari",
         "move_item (position \"after:Safari\")"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(commandLine.call(c.operation, c.arguments), c.commandLine);
        EXPECT_EQ(tool.call(c.operation, c.arguments), c.tool);
    }
}

TEST(CallStyle, NamesOperationsInEachVocabulary) {
    EXPECT_EQ(commandLine.name("add_dock"), "radozov dock add");
    EXPECT_EQ(commandLine.name("get_state"), "radozov state");
    EXPECT_EQ(commandLine.name("undo"), "radozov undo");
    EXPECT_EQ(tool.name("add_dock"), "add_dock");
    // Unknown names come back as they are, in both styles, and their arguments are dropped. The
    // match is exact: "Add_Dock" is not add_dock.
    for (const char *unknown : {"no_such_operation", "Add_Dock", ""}) {
        EXPECT_EQ(commandLine.name(unknown), unknown);
        EXPECT_EQ(tool.name(unknown), unknown);
        EXPECT_EQ(commandLine.call(unknown, {{"x", "1"}}), unknown);
        EXPECT_EQ(tool.call(unknown, {{"x", "1"}}), unknown);
    }
}

TEST(CallStyle, ArgumentsThatAreNoParametersFlagsAndLatePositionals) {
    // Kept for tools, left out on the command line.
    EXPECT_EQ(commandLine.call("get_state", {{"verbose", "true"}}), "radozov state");
    EXPECT_EQ(tool.call("get_state", {{"verbose", "true"}}), "get_state (verbose true)");
    // A boolean other than "true" is a flag with its value.
    EXPECT_EQ(commandLine.call("import_settings", {{"confirm", "false"}}),
              "radozov import --confirm false");
    EXPECT_EQ(tool.call("import_settings", {{"confirm", "false"}}),
              "import_settings (confirm false)");
    // A positional argument after a missing one is written as a flag, after the path.
    EXPECT_EQ(commandLine.call("add_dock", {{"edge", "top"}, {"dry_run", "true"}}),
              "radozov dock add --edge top --dry-run");
    // The pairs come in as name, slot but are written as slot, name: positional values follow the
    // order of the command, not that of the caller.
    EXPECT_EQ(commandLine.call("save_preset", {{"name", "Office"}, {"slot", "1"}}),
              "radozov preset save 1 Office");
    // The variadic value is written as the caller gives it.
    EXPECT_EQ(commandLine.call("set_items", {{"dock", "shared"}, {"items", "Safari Mail"}}),
              "radozov item set --dock shared Safari Mail");
    // The items come first here because the caller gave them first; in the call above the flag led
    // for the same reason.
    EXPECT_EQ(commandLine.call("set_items", {{"items", "<items>..."}, {"dock", "<dock>"}}),
              "radozov item set <items>... --dock <dock>");
    // The first of two pairs of one name fills the position, the other becomes a flag.
    EXPECT_EQ(commandLine.call("remove_dock", {{"dock", "a"}, {"dock", "b"}}),
              "radozov dock remove a --dock b");
}

TEST(CallStyle, ToolValuesBareOnlyForPlaceholdersLiteralsAndNumbers) {
    struct Case {
        const char *value;
        const char *written;
    } cases[] = {
        {"12", "12"},
        {"1e3", "1e3"},
        {"-0.5", "-0.5"},
        {"true", "true"},
        {"null", "null"},
        {"<display>", "<display>"},
        {"<display>/<edge>", "<display>/<edge>"},
        {"12 items", "\"12 items\""},
        {"Studio Display", "\"Studio Display\""},
        {"True", "\"True\""},
        {"inf", "\"inf\""},
        {"nan", "\"nan\""},
        {"0x10", "\"0x10\""},
        {"", "\"\""},
    };
    // Bare values are those that JSON would read as a number or literal, plus placeholders. "inf",
    // "nan" and "0x10" are quoted although C's number parsing accepts them, and "True" because
    // JSON literals are lower-case.
    for (const auto &c : cases) {
        EXPECT_EQ(tool.call("undo", {{"snapshot", c.value}}),
                  std::string("undo (snapshot ") + c.written + ")");
    }
    // The command line quotes by the shell's needs instead: the placeholder stays bare, and the
    // space calls for double quotes.
    EXPECT_EQ(commandLine.call("undo", {{"snapshot", "<display>"}}), "radozov undo <display>");
    EXPECT_EQ(commandLine.call("undo", {{"snapshot", "12 items"}}), "radozov undo \"12 items\"");
}

// This decision matters because shellWord leaves a placeholder unquoted, so whatever passes here
// reaches the command line as it stands.
TEST(CallStyle, PlaceholdersAreOnlyAngleBracketNames) {
    for (const char *value :
         {"<dock>", "<items>...", "<display>/<edge>", "<source>=<target>",
          "<display in the document>=<display here>", "<a,b,...>", "<dry-run>", "<>"}) {
        EXPECT_TRUE(CallStyle::isPlaceholder(value)) << value;
        EXPECT_EQ(CallStyle::shellWord(value), value);
    }
    // Unquoted, these would mean something to a shell. "<a>/home/me/.profile" would read from a
    // and write to the profile, and "<$(id)>" would run a command. Text after the closing bracket,
    // a line break or an unclosed second name is enough to rule a value out.
    for (const char *value : {"<hide|reveal|show>", "<a>b", "<a>/home/me/.profile", "<a", "a<b>",
                              "<a;b>", "<$(id)>", "<a>...x", "<a>\n", "", "<a>/<b"}) {
        EXPECT_FALSE(CallStyle::isPlaceholder(value)) << value;
    }
}

// Values from the user's machine or an imported document, in both styles: the command line
// must hand each one to the program as one word, unchanged, and run nothing else; a tool
// call must carry it as the JSON string it is.
TEST(CallStyle, HostileValuesStayOneLiteralWord) {
    const std::string hostile[] = {
        "$(echo INJECTED)",
        "`echo INJECTED`",
        "it's",
        "'; echo INJECTED; '",
        "a;echo INJECTED",
        "a|echo INJECTED",
        "a && echo INJECTED",
        "line\nbreak",
        "line\necho INJECTED",
        "say \"hi\" \\ there",
        "$HOME",
        "~/Downloads",
        "*",
        "a\tb",
        "<x; echo INJECTED>",
        "<a>/tmp/moorlane-call-style-probe",
        "",
        "-rf",
        "--help",
        "--settings-file=/etc/passwd",
        "-",
    };
    std::vector<std::string> lines;
    for (const std::string &value : hostile) {
        // Adds two lines for each value: the whole call at the even index 2i and the single word
        // at the odd index 2i + 1. The checks below rely on this pairing.
        lines.push_back(commandLine.call("remove_item", {{"dock", "shared"}, {"item", value}}));
        lines.push_back(CallStyle::shellWord(value));
    }
    const auto parsed = shellWords(lines);
    // A wrong count would shift the pairs or make the lookups below run past the end, so the test
    // stops here.
    ASSERT_EQ(parsed.size(), lines.size());
    for (std::size_t i = 0; i < std::size(hostile); ++i) {
        const std::string &value = hostile[i];
        SCOPED_TRACE(value);
        // "-rf" is normally positional, but is written as --item=-rf, after the other flag. Joined
        // by the equals sign, it cannot be read as an option.
        if (value.starts_with('-')) {
            // Never a word that could be taken for a flag: the value rides on its own flag.
            EXPECT_EQ(parsed[2 * i],
                      (std::vector<std::string>{"radozov", "item", "remove", "--dock", "shared",
                                                "--item=" + value}));
        } else {
            EXPECT_EQ(parsed[2 * i], (std::vector<std::string>{"radozov", "item", "remove", value,
                                                               "--dock", "shared"}));
        }
        // On its own shellWord promises one unchanged word and no more: "-rf" stays "-rf". Keeping
        // it from acting as a flag is the work of call.
        EXPECT_EQ(parsed[2 * i + 1], std::vector<std::string>{value});

        const std::string call = tool.call("remove_item", {{"dock", "shared"}, {"item", value}});
        const std::string prefix = "remove_item (dock \"shared\", item ";
        // The cut below subtracts these lengths, so it makes sense just when both ends are there.
        ASSERT_TRUE(call.starts_with(prefix) && call.ends_with(")"));
        const std::string written = call.substr(prefix.size(), call.size() - prefix.size() - 1);
        // Parsing the written value must give back the original string, quotes, backslashes and
        // tabs included.
        EXPECT_EQ(JSONValue::parse(written), JSONValue(value));
        // Line breaks have to be escaped, which keeps the whole call on one line.
        EXPECT_EQ(written.find('\n'), std::string::npos);
    }
}

// For values that are real even if they look like a placeholder, such as a file actually named
// <dock>. shellWord would leave that one bare, while shellLiteral quotes it.
TEST(CallStyle, ShellLiteralsQuoteEvenWhatLooksLikeAPlaceholder) {
    const std::vector<std::string> values = {"<dock>", "<items>...", "/tmp/a b", "~/x\"$(id)\"",
                                             "plain.json"};
    std::vector<std::string> lines;
    for (const std::string &value : values) {
        lines.push_back(CallStyle::shellLiteral(value));
    }
    const auto parsed = shellWords(lines);
    ASSERT_EQ(parsed.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(parsed[i], std::vector<std::string>{values[i]});
    }
    EXPECT_EQ(CallStyle::shellLiteral("<dock>"), "'<dock>'");
    // Quotes are added where they are needed, not everywhere.
    EXPECT_EQ(CallStyle::shellLiteral("plain.json"), "plain.json");
}

TEST(CallStyle, ShellWordsKeepThePlainFormsOfTheExamples) {
    EXPECT_EQ(CallStyle::shellWord("studio/left"), "studio/left");
    EXPECT_EQ(CallStyle::shellWord("Studio Display"), "\"Studio Display\"");
    EXPECT_EQ(CallStyle::shellWord("after:Safari"), "after:Safari");
    // All the punctuation in this value passes without quotes, so names and paths made of these
    // characters stay readable.
    EXPECT_EQ(CallStyle::shellWord("a=b,c@d%e+f-g_h.i"), "a=b,c@d%e+f-g_h.i");
    // A single quote cannot stand inside single quotes. The text is closed, the quote is written
    // with a backslash, and the text is opened again.
    EXPECT_EQ(CallStyle::shellWord("it's"), "'it'\\''s'");
    EXPECT_EQ(CallStyle::shellWord("$x"), "'$x'");
    EXPECT_EQ(CallStyle::shellWord(""), "''");
    // item is positional here, but its leading dash moves it onto its flag. position is no
    // parameter of update_item and is left out; move_item below does take it.
    EXPECT_EQ(commandLine.call("update_item", {{"item", "-5"}, {"position", "-1"}}),
              "radozov item update --item=-5");
    EXPECT_EQ(commandLine.call("move_item", {{"item", "Mail"}, {"position", "-1"}}),
              "radozov item move Mail --position=-1");
}

TEST(CallStyle, ValueSemantics) {
    EXPECT_EQ(CallStyle(CallStyle::tool), tool);
    EXPECT_NE(tool, commandLine);
    // The set gets three entries, two of them equal. It ends up with two because hashing agrees
    // with ==, as an unordered set requires.
    std::unordered_set<CallStyle> styles{tool, commandLine, CallStyle::tool};
    EXPECT_EQ(styles.size(), 2U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
