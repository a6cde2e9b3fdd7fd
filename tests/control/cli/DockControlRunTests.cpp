// The parts of a control run that need no settings file: naming the command, the version, the
// writers, and the answers given before any file is touched (usage failures, the version).
#include "control/cli/ControlIO.h"
#include "control/cli/DockControlMain.h"
#include "control/foundation/JSONValue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(DockControlRun, NamesTheCommandOnlyWhereTheTextNamesIt) {
    // Each text is run through namingCommand with "moorlane" as the name to put in.
    struct Case {
        std::string text;
        std::string named;
    };
    // What stands on both sides decides. The word is replaced at the start of the text or after a
    // space, newline, backtick or quote, when a space, colon, backtick or quote follows. A slash
    // before it, or a letter, hyphen, slash or full stop after it, keeps it, so "radozov." at the
    // end of the last row is left alone.
    const Case cases[] = {
        {"radozov: wrong", "moorlane: wrong"},
        {"See: radozov help", "See: moorlane help"},
        {"Change it with radozov dock update main/bottom", "Change it with moorlane dock update "
                                                           "main/bottom"},
        {"run `radozov docks` or \"radozov\"", "run `moorlane docks` or \"moorlane\""},
        {"line\nradozov state", "line\nmoorlane state"},
        // User values that merely contain the word stay as they are.
        {"There is no file at ~/radozov/s.json.", "There is no file at ~/radozov/s.json."},
        {"Added radozov-tools.", "Added radozov-tools."},
        {"xradozov radozovx radozov.", "xradozov radozovx radozov."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DockControlMain::namingCommand(c.text, "moorlane"), c.named) << c.text;
    }
    EXPECT_EQ(DockControlMain::namingCommand("radozov: x", "radozov"), "radozov: x");
    // An empty name must not erase the word, so the text comes back unchanged.
    EXPECT_EQ(DockControlMain::namingCommand("radozov: x", ""), "radozov: x");
}

TEST(DockControlRun, TheCommandNameIsTheLastComponentMadeVisible) {
    using Words = std::vector<std::string>;
    // With no element 0 to take a name from, the built-in name is used.
    EXPECT_EQ(DockControlMain::commandName(Words{}), "radozov");
    EXPECT_EQ(DockControlMain::commandName(Words{"/opt/moorlane/bin/radozov", "state"}), "radozov");
    EXPECT_EQ(DockControlMain::commandName(Words{"moorlane"}), "moorlane");
    EXPECT_EQ(DockControlMain::commandName(Words{"./tools/dock\x1b[2J"}), "dock\\u001b[2J");
}

TEST(DockControlRun, TheVersionFallsBackForAnEmptyOrPlaceholderValue) {
    EXPECT_EQ(DockControlMain::version("0.1.0"), "0.1.0");
    EXPECT_EQ(DockControlMain::version(""), "1.0.0");
    EXPECT_EQ(DockControlMain::version("__VERSION__"), "1.0.0");
    // The call without an argument is only required to give some text, since its value is not
    // fixed by this test.
    EXPECT_FALSE(DockControlMain::version().empty());
}

// Stands in for the terminal: it keeps the lines of one run in memory and fails the test if the
// run asks for an environment.
struct Captured {
    std::vector<std::string> out;
    std::vector<std::string> err;

    // The callbacks hold a pointer to this object, so it has to stay in place and outlive the
    // ControlIO. The tests keep it in a local variable that lasts beyond the run.
    ControlIO io() {
        ControlIO io;
        io.out = [this](std::string_view line) -> std::optional<SystemError> {
            out.emplace_back(line);
            // An empty optional reports that the write succeeded.
            return std::nullopt;
        };
        io.err = [this](std::string_view line) { err.emplace_back(line); };
        io.makeEnvironment = [] {
            // ADD_FAILURE records the failure and goes on, which a lambda with a return value
            // needs; FAIL would return without one.
            ADD_FAILURE() << "the machine was asked for";
            return std::shared_ptr<ControlEnvironment>();
        };
        return io;
    }
};

TEST(DockControlRun, AWrongCallIsTwoLinesOrOneJSONResultAndExitCodeTwo) {
    Captured text;
    EXPECT_EQ(DockControlMain::run(
                  std::vector<std::string>{"/usr/bin/moorlane", "docks", "--bogus"}, text.io()),
              2);
    EXPECT_TRUE(text.out.empty());
    // The size is asserted first because a failed EXPECT would go on to index an empty vector.
    ASSERT_EQ(text.err.size(), 2u);
    EXPECT_TRUE(text.err[0].starts_with("moorlane: ")) << text.err[0];

    // With --json the failure moves to standard output as a single object and standard error stays
    // empty; the exit code is the same.
    Captured json;
    EXPECT_EQ(DockControlMain::run(
                  std::vector<std::string>{"radozov", "docks", "--bogus", "--json"}, json.io()),
              2);
    EXPECT_TRUE(json.err.empty());
    ASSERT_EQ(json.out.size(), 1u);
    const JSONValue result = JSONValue::parse(json.out[0]);
    EXPECT_EQ(*result["operation"]->stringValue(), "radozov");
    EXPECT_EQ(*(*result["error"])["code"]->stringValue(), "usage_error");

    // A word that is not UTF-8 is refused, never mended.
    Captured bytes;
    EXPECT_EQ(DockControlMain::run(std::vector<std::string>{"radozov", "item", "add", "\xff"},
                                   bytes.io()),
              2);
    ASSERT_FALSE(bytes.err.empty());
    // Arguments are counted after the program name: item is 1, add is 2, and the byte 0xff, which
    // can't occur in UTF-8, is 3.
    EXPECT_EQ(bytes.err[0], "radozov: Argument 3 is not valid UTF-8 text.");
}

TEST(DockControlRun, VersionLineAndJSON) {
    Captured plain;
    EXPECT_EQ(
        DockControlMain::run(std::vector<std::string>{"/x/moorlane", "--version"}, plain.io()), 0);
    EXPECT_EQ(plain.out, std::vector<std::string>{"moorlane " + DockControlMain::version()});
    Captured json;
    EXPECT_EQ(DockControlMain::run(std::vector<std::string>{"/x/moorlane", "version", "--json"},
                                   json.io()),
              0);
    ASSERT_EQ(json.out.size(), 1u);
    // The JSON name stays "radozov" although the program was called as moorlane; only the plain
    // line follows the name it was called by.
    EXPECT_EQ(JSONValue::parse(json.out[0]),
              JSONValue(JSONObject{{"name", "radozov"}, {"version", DockControlMain::version()}}));
}

TEST(DockControlRun, TheSystemWriterPutsOutEveryByte) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // More than a pipe holds, so the writer has to go on after partial writes.
    const std::string text(300000, 'x');
    std::string read;
    // The reader must already run while the line is written, since a write to a full pipe blocks
    // until someone reads. No fatal assertion may come before the join: returning with a joinable
    // thread ends the process.
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
            read.append(buffer, static_cast<std::size_t>(n));
        }
    });
    ControlIO::writeLine(ends[1], text);
    // The reader's loop ends when read returns 0, which needs the write end closed. Joining before
    // this would wait forever.
    close(ends[1]);
    reader.join();
    close(ends[0]);
    // writeLine adds the newline itself, so 300001 bytes are expected. The string is looked at
    // only after the join, when the reader no longer changes it.
    EXPECT_EQ(read, text + "\n");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
