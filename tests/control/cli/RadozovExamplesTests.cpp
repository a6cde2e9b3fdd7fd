// What a new user meets: a fresh home with no simulated desktop file (the standard world, one
// display and the standard applications), and every example line that `radozov help`,
// `radozov help <command>` and `radozov describe` print, and every example of the guide the MCP
// server gives, run as written. Each succeeds; one that names a display the standard world lacks
// fails only for that, with the hint that lists the displays there are.
#include "tests/control/cli/RadozovCommand.h"

#include "control/foundation/OperationTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// The words of a line as a POSIX shell splits them: blanks part them, '…' is taken as it is,
// "…" and a backslash outside quotes escape what follows.
std::vector<std::string> shellWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            word += line.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                }
                word += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// An example and the lines to run before it, as the texts print them.
struct Example {
    std::vector<std::string> setup;
    std::string line;
    bool operator<(const Example &other) const {
        return std::tie(setup, line) < std::tie(other.setup, other.line);
    }
};

std::string trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The examples of a help text: under "EXAMPLES" or "EXAMPLE", each line that starts with
// "radozov ", after the "# first: radozov …" lines before it.
std::vector<Example> helpExamples(const std::string &help) {
    std::vector<Example> examples;
    std::vector<std::string> setup;
    bool inExamples = false;
    for (const std::string &line : linesOf(help)) {
        if (line == "EXAMPLES" || line == "EXAMPLE") {
            inExamples = true;
            continue;
        }
        if (!inExamples || line.empty()) {
            inExamples = inExamples && !line.empty();
            continue;
        }
        const std::string text = trimmed(line);
        if (text.starts_with("# first: radozov ")) {
            setup.push_back(text.substr(std::string("# first: ").size()));
        } else if (text.starts_with("radozov ")) {
            examples.push_back({setup, text});
        }
    }
    return examples;
}

// The command-line examples of the self-description's operations: "`op` with `{…}` after `setup`
// with `{…}`, or `radozov …` after `radozov …`". The calls the example stands on are the same
// for both forms; as a command they are `radozov call setup '{…}'`.
std::vector<Example> describedExamples(const std::string &markdown) {
    std::vector<Example> examples;
    for (const std::string &line : linesOf(markdown)) {
        const std::size_t commandForm = line.find(", or `radozov ");
        if (!line.starts_with("Example, for ") || commandForm == std::string::npos) {
            continue;
        }
        Example example;
        const std::string toolForm = line.substr(0, commandForm);
        const std::string after = " after `";
        for (std::size_t at = toolForm.find(after); at != std::string::npos;
             at = toolForm.find(after, at + 1)) {
            const std::size_t name = at + after.size();
            const std::size_t nameEnd = toolForm.find('`', name);
            const std::size_t json = toolForm.find('`', nameEnd + 1) + 1;
            const std::size_t jsonEnd = toolForm.find('`', json);
            example.setup.push_back("radozov call " + toolForm.substr(name, nameEnd - name) + " '" +
                                    toolForm.substr(json, jsonEnd - json) + "'");
            at = jsonEnd;
        }
        std::vector<std::string> quoted;
        for (std::size_t at = line.find("`radozov ", commandForm); at != std::string::npos;
             at = line.find("`radozov ", at + 1)) {
            const std::size_t end = line.find('`', at + 1);
            quoted.push_back(line.substr(at + 1, end - at - 1));
            at = end;
        }
        example.line = quoted.front();
        example.setup.insert(example.setup.end(), quoted.begin() + 1, quoted.end());
        examples.push_back(std::move(example));
    }
    return examples;
}

// Whether an outcome is the refusal of a display the standard world lacks, whose hint names the
// display it has by its alias.
bool refusesOnlyTheDisplay(const std::string &text) {
    return text.find("display_not_found") != std::string::npos &&
           text.find("use one of the aliases: built-in.") != std::string::npos;
}

class RadozovExamples : public RadozovCommand {
  public:
    // A new user's home: no desktop description, no application of their own.
    void SetUp() override { temp.folder("home"); }
    void TearDown() override { closeHome(); }

    // A new user's home has their Downloads folder, which examples name. The examples run in it,
    // as in a shell opened there: a file an example names without a folder is written there
    // and goes with the home, not into the folder the tests run in.
    void freshHome() {
        closeHome();
        std::filesystem::remove_all(home());
        std::filesystem::create_directories(home() / "Downloads");
        startsIn = open(home().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(startsIn, 0) << home();
    }
    void closeHome() {
        if (startsIn >= 0) {
            close(startsIn);
            startsIn = -1;
        }
    }

    static std::vector<std::string> command(const std::string &line) {
        std::vector<std::string> words = shellWords(line);
        EXPECT_FALSE(words.empty() || words.front() != "radozov") << line;
        if (!words.empty()) {
            words.erase(words.begin());
        }
        return words;
    }

    // Runs each example on a fresh home after its setup; gives each line's exit status.
    std::map<std::string, int> runAll(const std::set<Example> &examples) {
        std::map<std::string, int> statuses;
        for (const Example &example : examples) {
            SCOPED_TRACE(example.line);
            freshHome();
            bool setUp = true;
            for (const std::string &line : example.setup) {
                const Outcome first = run(command(line));
                setUp = setUp && first.status == 0;
                EXPECT_TRUE(first.status == 0 || refusesOnlyTheDisplay(first.out + first.err))
                    << "setup " << line << ": " << first.out << first.err;
            }
            if (!setUp) {
                continue;
            }
            const Outcome outcome = run(command(example.line));
            statuses[example.line] = outcome.status;
            if (outcome.status != 0) {
                // The error's code is in the JSON of --json.
                std::vector<std::string> words = command(example.line);
                words.push_back("--json");
                const Outcome json = run(words);
                EXPECT_TRUE(refusesOnlyTheDisplay(json.out + json.err))
                    << "exit " << outcome.status << ": " << outcome.out << outcome.err << json.out;
                EXPECT_EQ(outcome.status, 1) << outcome.err;
            }
        }
        return statuses;
    }
};

TEST_F(RadozovExamples, EveryExampleOfTheHelpAndTheDescriptionRunsOnAFreshHome) {
    std::set<Example> examples;
    const Outcome help = run({"help"});
    ASSERT_EQ(help.status, 0) << help.err;
    for (const Example &example : helpExamples(help.out)) {
        examples.insert(example);
    }
    const std::size_t general = examples.size();
    EXPECT_GE(general, 5u) << help.out;
    for (const OperationSpec &operation : OperationTable::all()) {
        std::vector<std::string> words{"help"};
        words.insert(words.end(), operation.cli.path.begin(), operation.cli.path.end());
        const Outcome shown = run(words);
        ASSERT_EQ(shown.status, 0) << operation.name << ": " << shown.err;
        const std::vector<Example> found = helpExamples(shown.out);
        // Its command-line example and the same as a call.
        EXPECT_EQ(found.size(), 2u) << operation.name << ": " << shown.out;
        examples.insert(found.begin(), found.end());
    }
    const Outcome described = run({"describe"});
    ASSERT_EQ(described.status, 0) << described.err;
    const std::vector<Example> fromDescription = describedExamples(described.out);
    EXPECT_EQ(fromDescription.size(), OperationTable::all().size());
    examples.insert(fromDescription.begin(), fromDescription.end());

    const std::map<std::string, int> statuses = runAll(examples);
    // The applications the examples name are the standard world's.
    for (const char *line : {"radozov item set --dock shared Safari Mail",
                             "radozov item add --dock shared --app Safari --position start",
                             "radozov item move --dock shared Mail --position after:Safari"}) {
        ASSERT_TRUE(statuses.contains(line)) << line;
        EXPECT_EQ(statuses.at(line), 0) << line;
    }
}

// One MCP session on a fresh home: the calls are sent in turn and the server's answers read
// back, one per call, after the end of its input.
class GuideSession {
  public:
    explicit GuideSession(const RadozovExamples &fixture) : fixture_(fixture) {}

    void call(const std::string &tool, const JSONValue &arguments) {
        lines_ += R"({"jsonrpc":"2.0","id":)" + std::to_string(++calls_) +
                  R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" +
                  arguments.serialized() + "}}\n";
    }

    // The results of the calls, in their order.
    std::vector<JSONValue> results() const {
        const Path input = fixture_.temp.path() / "mcp-in.txt";
        std::ofstream(input) << R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":)"
                             << R"({"protocolVersion":"2025-03-26"}})"
                             << "\n"
                             << R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                             << "\n"
                             << lines_;
        const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
        const pid_t pid =
            fixture_.start({"mcp"}, fixture_.temp.path() / "mcp-out.txt",
                           fixture_.temp.path() / "mcp-err.txt", {}, std::nullopt, in);
        close(in);
        EXPECT_EQ(RadozovCommand::exitCodeOf(pid), 0);
        std::vector<JSONValue> results(static_cast<std::size_t>(calls_));
        for (const std::string &line : linesOf(contentsOf(fixture_.temp.path() / "mcp-out.txt"))) {
            const JSONValue answer = JSONValue::parse(line);
            const JSONValue *id = answer["id"];
            const JSONValue *result = answer["result"];
            if (id && id->intValue() && *id->intValue() > 0 && *id->intValue() <= calls_ &&
                result) {
                results[static_cast<std::size_t>(*id->intValue() - 1)] = *result;
            }
        }
        return results;
    }

  private:
    const RadozovExamples &fixture_;
    std::string lines_;
    int calls_ = 0;
};

bool succeeded(const JSONValue &result) {
    const JSONValue *error = result["isError"];
    return result.objectValue() != nullptr && !(error && error->boolValue() && *error->boolValue());
}

TEST_F(RadozovExamples, EveryExampleOfTheMCPGuideRunsOnAFreshHome) {
    GuideSession asking(*this);
    asking.call("describe", JSONObject{});
    const std::vector<JSONValue> described = asking.results();
    ASSERT_TRUE(succeeded(described.front())) << described.front().serialized();
    const JSONValue *content = described.front()["content"];
    ASSERT_TRUE(content && content->arrayValue() && !content->arrayValue()->empty());
    const JSONValue parsed = JSONValue::parse(*(*content->arrayValue())[0]["text"]->stringValue());
    const JSONValue *guide = &parsed;

    // Each operation's example after its setup, and each worked example call after call.
    struct Run {
        std::string request;
        std::vector<std::pair<std::string, JSONValue>> calls;
    };
    std::vector<Run> runs;
    for (const JSONValue &operation : *(*guide)["operations"]->arrayValue()) {
        const JSONValue &example = *operation["example"];
        Run run{*example["request"]->stringValue(), {}};
        if (const JSONValue *after = example["after"]) {
            for (const JSONValue &setup : *after->arrayValue()) {
                run.calls.emplace_back(*setup["operation"]->stringValue(), *setup["arguments"]);
            }
        }
        run.calls.emplace_back(*operation["name"]->stringValue(), *example["arguments"]);
        runs.push_back(std::move(run));
    }
    // The worked examples are turns of a conversation with a user whose docks already hold
    // Safari, Mail, the Downloads folder and the Trash, as the guide's own words have it.
    std::vector<std::pair<std::string, JSONValue>> earlier;
    for (const char *target : {"Safari", "Mail", "~/Downloads"}) {
        earlier.emplace_back("add_item", JSONObject{{"dock", "shared"}, {"target", target}});
    }
    earlier.emplace_back("add_item", JSONObject{{"dock", "shared"}, {"kind", "trash"}});
    for (const JSONValue &worked : *(*guide)["worked_examples"]->arrayValue()) {
        Run run{*worked["request"]->stringValue(), earlier};
        for (const JSONValue &step : *worked["calls"]->arrayValue()) {
            run.calls.emplace_back(*step["operation"]->stringValue(), *step["arguments"]);
        }
        runs.push_back(std::move(run));
    }
    ASSERT_FALSE(runs.empty());

    for (const Run &run : runs) {
        SCOPED_TRACE(run.request);
        freshHome();
        GuideSession session(*this);
        for (const auto &[tool, arguments] : run.calls) {
            session.call(tool, arguments);
        }
        const std::vector<JSONValue> results = session.results();
        for (std::size_t i = 0; i < results.size(); ++i) {
            const std::string text = results[i].serialized();
            const std::string asked = run.calls[i].first + " " + run.calls[i].second.serialized();
            EXPECT_TRUE(succeeded(results[i]) || refusesOnlyTheDisplay(text))
                << asked << ": " << text;
            if (!succeeded(results[i])) {
                break; // what follows stood on it
            }
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
