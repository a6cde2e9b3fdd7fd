// The assistant connection lines over a table of paths: JSON and shell escaping, the blocks'
// shape, the lines run through a real shell and the blocks read back as JSON, and the paths
// whose lines would not keep working.
#include "Moorlane/settings/automation/AssistantEntries.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The texts are looked up: a bare platform stands in, with no text tables.
struct AssistantEntriesTest : ::testing::Test {
    platform::Platform bare;
    // The order of the two members matters: the platform is built before it is installed, and the
    // installation is undone before the platform is destroyed.
    platform::ScopedPlatform installed{bare};
};

// What `sh -c script` prints on standard output.
std::string shellOutput(const std::string &script) {
    // The child's standard output is sent into the pipe's write end, and the parent collects it
    // from the read end.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return "<no pipe>";
    }
    const pid_t child = ::fork();
    // The child either becomes the shell or leaves with _exit, which skips the test program's exit
    // handlers and does not flush its copied buffers a second time.
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    // The loop ends when read returns 0, which needs every write end closed; that is why the
    // parent closes its own first. Reading comes before waiting, as a child with more output than
    // the pipe holds would otherwise block forever.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    // The wait collects the ended child. Its status is not passed on, so a failed script shows
    // only in what it printed.
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

// The shell's words of a line, the argument at `index` (1-based) printed alone.
std::string shellArgument(const std::string &line, int index) {
    // "set --" turns the line's words into positional parameters, even if one starts with a dash.
    // The braces are needed from the tenth on, since $10 would mean $1 followed by 0. printf adds
    // no newline, so the result can be compared exactly.
    return shellOutput("set -- " + line + "; printf '%s' \"${" + std::to_string(index) + "}\"");
}

TEST_F(AssistantEntriesTest, EveryLineCarriesThePathExactlyThroughTheShellAndJson) {
    // Besides a plain path, these carry a space, the characters that stay special inside double
    // quotes, a command substitution, a single quote, a letter outside ASCII and a tab.
    const std::string paths[] = {
        "/Applications/Moorlane.app/Contents/MacOS/Moorlane",
        "/opt/my apps/radozov",
        "/tmp/a\"b$c`d\\e/radozov",
        "/tmp/$(touch x)/it's/radozov",
        "/Users/zoë/Moorlane",
        "/tmp/tab\there/radozov",
    };
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(AssistantEntries::showsEntries(path));
        // The indexes count the words of each line: "claude mcp add --transport stdio --scope user
        // moorlane --" is nine, so the path is the tenth and mcp the eleventh. "codex mcp add
        // moorlane --" is five, which puts the path sixth.
        EXPECT_EQ(shellArgument(AssistantEntries::claudeCodeCommand(path), 10), path);
        EXPECT_EQ(shellArgument(AssistantEntries::claudeCodeCommand(path), 11), "mcp");
        EXPECT_EQ(shellArgument(AssistantEntries::chatGPTCommand(path), 1), path);
        EXPECT_EQ(shellArgument(AssistantEntries::codexCommand(path), 6), path);
        EXPECT_EQ(shellArgument(AssistantEntries::codexCommand(path), 7), "mcp");

        // parse throws on malformed text, so reading the block back also proves that it is valid
        // JSON.
        const nlohmann::json file = nlohmann::json::parse(AssistantEntries::jsonFile(path));
        EXPECT_EQ(file["mcpServers"]["moorlane"]["command"], path);
        EXPECT_EQ(file["mcpServers"]["moorlane"]["args"], nlohmann::json::array({"mcp"}));
        // jsonEntry gives a single member without outer braces, for pasting into an existing
        // object, so braces are added before parsing.
        const nlohmann::json entry =
            nlohmann::json::parse("{" + AssistantEntries::jsonEntry(path) + "}");
        EXPECT_EQ(entry["moorlane"]["command"], path);
        for (const std::string &block :
             {AssistantEntries::jsonEntry(path), AssistantEntries::jsonFile(path)}) {
            EXPECT_NE(block.back(), '\n');
        }
    }
}

TEST_F(AssistantEntriesTest, BlocksAndLinesAreWrittenExactly) {
    const std::string path = "/x/a\"b$c`d\\e";
    // JSON needs only the quote and the backslash escaped; the dollar sign and the backtick stay
    // as they are, unlike in the shell lines below.
    EXPECT_EQ(AssistantEntries::jsonEntry(path), "\"moorlane\": {\n"
                                                 "  \"command\": \"/x/a\\\"b$c`d\\\\e\",\n"
                                                 "  \"args\": [\"mcp\"]\n"
                                                 "}");
    EXPECT_EQ(AssistantEntries::jsonFile("/p"), "{\n"
                                                "  \"mcpServers\": {\n"
                                                "    \"moorlane\": {\n"
                                                "      \"command\": \"/p\",\n"
                                                "      \"args\": [\"mcp\"]\n"
                                                "    }\n"
                                                "  }\n"
                                                "}");
    // Backslashes are doubled first: the one added before a quote is not doubled again.
    const std::string quoted = "\"/x/a\\\"b\\$c\\`d\\\\e\"";
    EXPECT_EQ(AssistantEntries::claudeCodeCommand(path),
              "claude mcp add --transport stdio --scope user moorlane -- " + quoted + " mcp");
    EXPECT_EQ(AssistantEntries::chatGPTCommand(path), quoted + " mcp");
    EXPECT_EQ(AssistantEntries::codexCommand(path), "codex mcp add moorlane -- " + quoted + " mcp");
    // The message names the program twice in its shell-quoted form, and without the mcp argument
    // that the other lines carry.
    EXPECT_EQ(AssistantEntries::chatMessage(path),
              "You can control my Moorlane app with the command-line tool " + quoted +
                  ". First run " + quoted +
                  " describe and read the output. Ask me before you remove a dock or hide the "
                  "macOS Dock.");
}

TEST_F(AssistantEntriesTest, ControlCharactersBecomeJsonEscapes) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain", "plain"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {std::string("nul\0x", 5), "nul\\u0000x"},
        {"\x1f\x7f", "\\u001f\x7f"},
        {"\\\"", "\\\\\\\""},
        {"é", "é"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AssistantEntries::jsonEscaped(c.text), c.escaped) << c.text;
    }
}

TEST_F(AssistantEntriesTest, PathsWhoseLinesWouldNotKeepWorkingShowNoEntries) {
    // The near misses mark the limits: AppTranslocation counts in its exact case and as a folder
    // with something below it, and " (deleted)" only at the very end. An exclamation mark, a line
    // break and bytes that are not UTF-8 hide the entries wherever they stand in these paths.
    const struct {
        std::string path;
        bool shown;
    } cases[] = {
        {"/private/var/folders/x/AppTranslocation/1234/d/Moorlane.app/Contents/MacOS/Moorlane",
         false},
        {"/private/apptranslocation/Moorlane", true},
        {"/opt/AppTranslocation", true},
        {"/opt/wow!/radozov", false},
        {"/opt/two\nlines/radozov", false},
        {"/opt/two\rlines/radozov", false},
        {"/opt/\xff\xfe/radozov", false},
        {"/opt/m/radozov (deleted)", false},
        {"/opt/m (deleted)/radozov", true},
        {"/opt/m/radozov", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AssistantEntries::showsEntries(c.path), c.shown) << c.path;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
