/*
 * Checks how an export document is read and written through TransferFiles, against real files in a
 * temporary folder that also serves as the home folder. Reads go through a path or, for a dash,
 * through a pipe that stands for standard input; both routes share the size limit and the rule
 * that the content is a JSON object. Writes are judged by the returned path, the file's content
 * and mode, and what is left in the folder afterwards. Refusals are captured as ControlError
 * values and compared word for word, since message and hint are what the user sees. One test swaps
 * in a file layer that fails on purpose to follow a write that breaks midway.
 */
#include "control/cli/TransferFiles.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/control/foundation/ControlErrorTesting.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::controlErrorOf;

// Each test gets a fresh instance, so the files one test creates cannot be seen by another.
class TransferFilesTest : public ::testing::Test {
  protected:
    platform::TemporaryFolder folder;
    platform::LinuxFiles files;
    // Stays below folder and files: members are initialized in declaration order, and this one is
    // built from both. The second value is the home folder, so "~" in these tests leads into the
    // temporary folder and not to the home of whoever runs them.
    TransferFiles::Services machine{files, folder.path().native()};

    std::string at(const std::string &relative) const { return (folder / relative).native(); }

    static std::string contents(const std::string &path) {
        // Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty
        // string here, not an error, so compare with content that is not empty.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Lists one folder without descending into subfolders. Names that begin with a dot are
    // included, which is how a forgotten temporary file would show up.
    std::vector<std::string> entries(const std::string &relative = "") const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder / relative)) {
            names.push_back(entry.path().filename().native());
        }
        // Directory iteration has no defined order, so the names are sorted before a test compares
        // them with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A JSON object padded with blanks to exactly `size` bytes.
    static std::string objectOfSize(std::size_t size) {
        std::string text = "{\"a\":1}";
        // The object takes 7 bytes and the rest is trailing blanks, which JSON allows. A size
        // below 7 would cut the object itself and leave invalid JSON.
        text.resize(size, ' ');
        return text;
    }

    // The document read from the read end of a pipe into which a thread writes `bytes`.
    JSONValue readPiped(const std::string &bytes, std::string_view path = " - ") {
        // The default path has blanks around the dash, so each piped read also shows that they are
        // trimmed before the dash is recognized. ends[0] is the read end, handed over in place of
        // standard input, and ends[1] belongs to the writer thread.
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        // The writing needs a thread of its own: a pipe holds far less than the 4 MiB documents
        // used here, so a write on this thread would block before the reader had started.
        std::thread writer([&] {
            // A reader that stops early makes the write fail instead of ending the process.
            sigset_t pipeSignal;
            // The mask applies to this thread only. With SIGPIPE blocked, a write to a pipe whose
            // read end is closed returns -1, which the loop below takes as the end.
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            // A single write may take only part of the bytes, so the loop continues from what was
            // accepted. Once it ends, closing the write end gives the reader its end of input;
            // without that, a reader below the limit would wait forever.
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(ends[1], bytes.data() + done, bytes.size() - done);
                if (n <= 0) {
                    break; // the reader stopped early
                }
                done += static_cast<std::size_t>(n);
            }
            ::close(ends[1]);
        });
        // Cleans up on both ways out, the normal return and an exception from readDocument. The
        // descriptor must be closed before the join: a writer stuck on a full pipe would otherwise
        // never finish and the join would hang. The join itself cannot be left out, because
        // destroying a thread that is still joinable terminates the program.
        struct Joined {
            std::thread &thread;
            int fd;
            ~Joined() {
                ::close(fd); // unblocks a writer the reader left behind
                thread.join();
            }
        } joined{writer, ends[0]};
        return TransferFiles::readDocument(machine, path, ends[0], std::nullopt);
    }

    // Passes -1 as the standard input descriptor, so a path mistaken for standard input would fail
    // with an error and not wait for the terminal.
    JSONValue read(const std::string &path,
                   const std::optional<std::string> &container = std::nullopt) {
        return TransferFiles::readDocument(machine, path, -1, container);
    }
};

// The limit is inclusive for both sources: a document of exactly 4194304 bytes is parsed, and one
// byte more is refused.
TEST_F(TransferFilesTest, ReadsAtMostTheLimitFromAFileOrStandardInput) {
    const JSONValue expected = JSONValue::parse("{\"a\":1}");
    folder.write("full.json", objectOfSize(TransferFiles::readLimit));
    folder.write("over.json", objectOfSize(TransferFiles::readLimit + 1));
    EXPECT_EQ(read(at("full.json")), expected);
    const ControlError overFile = controlErrorOf([&] { read(at("over.json")); });
    EXPECT_EQ(overFile.code, ControlErrorCode::invalidDocument);
    // For a path, one message covers both an oversized file and something that is no regular file.
    // The folder case in the next test expects the same text.
    EXPECT_EQ(overFile.message, at("over.json") +
                                    " is not a regular file, or it is larger than 4194304 bytes, "
                                    "the most the app reads.");
    EXPECT_EQ(overFile.hint, "Pass the path of an export file. Nothing was changed.");
    EXPECT_EQ(overFile.details, JSONObject({{"parameter", "file"}}));

    EXPECT_EQ(readPiped(objectOfSize(TransferFiles::readLimit)), expected);
    const ControlError overPipe =
        controlErrorOf([&] { readPiped(objectOfSize(TransferFiles::readLimit + 1)); });
    // The text for a pipe speaks of size alone, and its hint does not ask for a path, since none
    // was typed.
    EXPECT_EQ(overPipe.message, "The document from standard input is larger than 4194304 bytes, "
                                "the most the app reads.");
    EXPECT_EQ(overPipe.hint, "Nothing was changed.");
}

TEST_F(TransferFilesTest, RefusesWhatIsNoExportDocument) {
    // Valid JSON, but with an array at the top level. It gets the same message as the truncated
    // text in broken.json.
    folder.write("list.json", "[1]");
    folder.write("broken.json", "{\"a\":");
    // One call prepares two cases: the folder "sub", which is not a regular file, and the empty
    // file inside it.
    folder.write("sub/x", "");
    const std::string notObject = "An export file is made with radozov export --file <path> or "
                                  "with \"Export\" in the Moorlane settings window. Nothing was "
                                  "changed.";
    struct Case {
        std::string path;
        ControlErrorCode code;
        std::string message;
        std::string hint;
    };
    // Only the missing file has a code of its own, pathNotFound. The others count as
    // invalidDocument, and an empty file is told apart by the addition in brackets.
    const Case cases[] = {
        {at("missing.json"), ControlErrorCode::pathNotFound,
         "There is no file at " + at("missing.json") + ".",
         "Check the path of the export file. Nothing was changed."},
        {at("sub"), ControlErrorCode::invalidDocument,
         at("sub") +
             " is not a regular file, or it is larger than 4194304 bytes, the most the app reads.",
         "Pass the path of an export file. Nothing was changed."},
        {at("list.json"), ControlErrorCode::invalidDocument,
         "The content of " + at("list.json") + " is not a JSON object.", notObject},
        {at("broken.json"), ControlErrorCode::invalidDocument,
         "The content of " + at("broken.json") + " is not a JSON object.", notObject},
        {at("sub/x"), ControlErrorCode::invalidDocument,
         "The content of " + at("sub/x") + " is not a JSON object (it is empty).", notObject},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const ControlError error = controlErrorOf([&] { read(c.path); });
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.hint, c.hint);
        EXPECT_EQ(error.details, JSONObject({{"parameter", "file"}}));
    }
    // The pipe is closed without a byte written. The message then names standard input where it
    // would otherwise show a path.
    const ControlError empty = controlErrorOf([&] { readPiped(""); });
    EXPECT_EQ(empty.message, "The content of standard input is not a JSON object (it is empty).");

    // Reading from descriptor -1 fails with EBADF, and the system's text for that error ends up in
    // the brackets.
    const ControlError unreadable = controlErrorOf([&] { TransferFiles::readAll(-1); });
    EXPECT_EQ(unreadable.message, "Standard input cannot be read (Bad file descriptor).");
    EXPECT_EQ(unreadable.hint, "Pipe the export file in: radozov import - < file. Nothing was "
                               "changed.");
}

TEST_F(TransferFilesTest, ExpandsTheHomeAndReadsAFileCalledDashThroughItsFolder) {
    folder.write("-", "{\"dash\":true}");
    folder.write("in home.json", "{\"home\":true}");
    // Only a bare dash means standard input. With a folder in front it is an ordinary file name,
    // and since read passes -1 as descriptor, this content can only have come from the file.
    EXPECT_EQ(read(at("-")), JSONValue::parse("{\"dash\":true}"));
    // The blank in front and the line break at the end are dropped, while the blank inside "in
    // home.json" belongs to the name and stays.
    EXPECT_EQ(read(" ~/in home.json\n"), JSONValue::parse("{\"home\":true}"));
    EXPECT_EQ(TransferFiles::expanded("~", "/home/u"), "/home/u");
    // The home replaces "~" first, giving /home/u/a/../b/./c; then "a/.." cancels out and "."
    // disappears. None of these folders has to exist.
    EXPECT_EQ(TransferFiles::expanded("~/a/../b/./c", "/home/u"), "/home/u/b/c");
    // Doubled slashes shrink to one and the slash at the end goes, so a path has one spelling in
    // messages.
    EXPECT_EQ(TransferFiles::expanded("/x//y/", "/home/u"), "/x/y");
}

// Passing a container is what stands for running inside the sandbox; the other tests pass
// std::nullopt.
TEST_F(TransferFilesTest, InsideTheSandboxReachesOnlyTheContainer) {
    const std::string container = at("box");
    folder.write("box/in.json", "{\"in\":true}");
    // The name holds blanks and a command substitution, so a hint that pasted it without quotes
    // would run a command when copied into a shell.
    folder.write("outside $(touch x).json", "{}");
    EXPECT_EQ(read(at("box/in.json"), container), JSONValue::parse("{\"in\":true}"));

    const std::string typed = at("outside $(touch x).json");
    const ControlError error = controlErrorOf([&] { read(typed, container); });
    EXPECT_EQ(error.code, ControlErrorCode::unavailable);
    EXPECT_EQ(error.message, "Inside the App Sandbox this program cannot open " + typed +
                                 ": it reaches only its own container.");
    // The suggested command passes the path to the shell as one literal word.
    EXPECT_EQ(error.hint, "Let the shell open the file instead: radozov import - < '" + typed +
                              "'. Nothing was changed.");
    EXPECT_EQ(error.details,
              JSONObject({{"parameter", "file"}, {"unavailable_code", "unavailable:sandbox"}}));
    // A sibling whose name begins like the container is outside it.
    EXPECT_EQ(controlErrorOf([&] {
                  // The container is ".../box" and the target ".../boxes.json", so a plain
                  // comparison of leading characters would wrongly accept it. The refusal for
                  // writing redirects output with ">" where the one for reading uses "<".
                  TransferFiles::write(machine, Bytes{'{', '}'}, at("boxes.json"), container, {});
              }).hint,
              "Let the shell open the file instead: radozov export > " + at("boxes.json") +
                  ". Nothing was changed.");
}

TEST_F(TransferFilesTest, WritesAnExportOnlyItsOwnerCanReadWithoutLeavingATemporaryFile) {
    const Bytes bytes{'{', '"', 'x', '"', ':', '1', '}'};
    // The old file starts with mode 0644, so the 0600 expected below shows that a replaced file
    // does not keep its wider permissions.
    folder.write("out/old.json", "old", 0644);
    // The protected settings path does not exist in this test, so the write also shows that a
    // protected file that is missing does not get in the way.
    const std::string fresh = TransferFiles::write(machine, bytes, at("out/new.json"), std::nullopt,
                                                   {{at("settings.tabs-v4.json")}, {}});
    // The blank in front of the path is trimmed, and the returned path is the one really written,
    // without it.
    const std::string replaced =
        TransferFiles::write(machine, bytes, " " + at("out/old.json"), std::nullopt, {});
    EXPECT_EQ(fresh, at("out/new.json"));
    EXPECT_EQ(replaced, at("out/old.json"));
    for (const std::string &path : {fresh, replaced}) {
        EXPECT_EQ(contents(path), "{\"x\":1}");
        struct stat facts {};
        ASSERT_EQ(::stat(path.c_str(), &facts), 0);
        // The mask 07777 drops the file type and keeps the permission and special bits, so the
        // comparison fails on any extra bit.
        EXPECT_EQ(facts.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(entries("out"), (std::vector<std::string>{"new.json", "old.json"}));
}

TEST_F(TransferFilesTest, NeverReplacesTheSettingsTheirBeforeImportCopyOrTheStoresCopies) {
    const std::string settings = at("Moorlane/settings.tabs-v4.json");
    const std::string beforeImport = at("Moorlane/settings.before-import.json");
    const std::string recovery = at("Moorlane/settings.tabs-v4.json.bak");
    const std::string state = at("Moorlane/history/1.json");
    folder.write("Moorlane/settings.tabs-v4.json", "settings");
    folder.write("Moorlane/settings.before-import.json", "before");
    folder.write("Moorlane/settings.tabs-v4.json.bak", "recovery");
    folder.write("Moorlane/history/1.json", "state");
    // Three kinds of detour lead to the protected files: a symbolic link to the file, one to its
    // folder, and further down hard links.
    folder.link("to-settings.json", settings);
    folder.link("to-state.json", state);
    folder.link("Moorlane-link", at("Moorlane"));
    // A hard link is a second name for the same file, so no resolving of paths would reveal the
    // relation; only the identity of the file does.
    ASSERT_EQ(::link(beforeImport.c_str(), at("hard.json").c_str()), 0);
    ASSERT_EQ(::link(recovery.c_str(), at("hard-recovery.json").c_str()), 0);
    // The store's copies name the settings file too: its own words still win.
    const TransferFiles::ProtectedFiles protectedFiles{{settings, beforeImport},
                                                       {settings, recovery, state}};
    const std::string own = "that is a file of Moorlane itself (its settings file, or the copy "
                            "kept before an import); an export has another format and would "
                            "replace it.";
    const std::string copy = "that is a file of Moorlane itself (a copy it keeps of its "
                             "settings: for recovery, of an earlier or unreadable file, or an "
                             "earlier state for undo); an export has another format and would "
                             "replace it.";
    // Each target is paired with the reason expected for it, so the table checks both that the
    // write is refused and which of the two lists decided the wording.
    const std::pair<std::string, const std::string *> targets[] = {
        {settings, &own},
        {beforeImport, &own},
        {at("to-settings.json"), &own},
        {at("hard.json"), &own},
        {at("Moorlane-link/settings.tabs-v4.json"), &own},
        {at("Moorlane/./settings.before-import.json"), &own},
        {recovery, &copy},
        {at("hard-recovery.json"), &copy},
        {at("to-state.json"), &copy},
        {at("Moorlane-link/history/1.json"), &copy},
    };
    for (const auto &entry : targets) {
        const auto &target = entry.first;
        const auto &reason = entry.second;
        SCOPED_TRACE(target);
        const ControlError error = controlErrorOf([&] {
            TransferFiles::write(machine, Bytes{'{', '}'}, target, std::nullopt, protectedFiles);
        });
        EXPECT_EQ(error.code, ControlErrorCode::writeFailed);
        // Only the end of the message is compared, because the text before it contains a path that
        // differs per target.
        EXPECT_TRUE(error.message.ends_with(": " + *reason)) << error.message;
        EXPECT_EQ(error.hint, "Nothing was written. Name another file, e.g. --file "
                              "moorlane-settings.json.");
    }
    // The refusals alone would not show that the files survived, so their contents are read back.
    EXPECT_EQ(contents(settings), "settings");
    EXPECT_EQ(contents(beforeImport), "before");
    EXPECT_EQ(contents(recovery), "recovery");
    EXPECT_EQ(contents(state), "state");
    EXPECT_TRUE(TransferFiles::isSameFile(files, at("hard.json"), protectedFiles.settings));
    // A path where nothing exists matches no protected file, and an empty list matches nothing,
    // not even the settings file itself.
    EXPECT_FALSE(TransferFiles::isSameFile(files, at("other.json"), protectedFiles.settings));
    EXPECT_FALSE(TransferFiles::isSameFile(files, settings, {}));
}

// Each refusal has a reason and a hint of its own, and the existing files must come through
// unchanged.
TEST_F(TransferFilesTest, RefusesTargetsThatAreNoWritableFile) {
    folder.write("target.json", "target");
    folder.link("link.json", at("target.json"));
    // Mode 0400 leaves the owner reading rights only. The folder stays writable, so swapping in a
    // new file would still be possible and the refusal has to come from the file's own mode.
    folder.write("locked.json", "locked", 0400);
    ::mkdir(at("dir").c_str(), 0755);
    struct Case {
        std::string path;
        std::string reason;
        std::string hint;
    };
    const std::string nameAFile =
        "Nothing was written. Name a file, e.g. --file moorlane-settings.json.";
    // In target.json/x.json the parent exists but is a file, and it is reported like a missing
    // folder. The link is refused although the file it points to could be written.
    const Case cases[] = {
        {at("none/x.json"), "the folder " + at("none") + " does not exist",
         "Nothing was written. Create the folder first, or name a file in an existing folder."},
        {at("target.json/x.json"), "the folder " + at("target.json") + " does not exist",
         "Nothing was written. Create the folder first, or name a file in an existing folder."},
        {"~/", "that is a folder", nameAFile},
        {at("dir"), "that is a folder", nameAFile},
        {at("link.json"), "that is not a regular file", nameAFile},
        // Refused also where the process could write it anyway (as root).
        {at("locked.json"), "the file is write-protected",
         "Nothing was written. Choose another name, or make the file writable (chmod u+w)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const ControlError error = controlErrorOf([&] {
            TransferFiles::write(machine, Bytes{'{', '}'}, c.path, std::nullopt, {});
        });
        EXPECT_EQ(error.code, ControlErrorCode::writeFailed);
        // The message shows the expanded path: "~/" appears as the temporary folder, without the
        // slash at the end.
        EXPECT_EQ(error.message, "The export cannot be written to " +
                                     TransferFiles::expanded(c.path, machine.home) + ": " +
                                     c.reason + ".");
        EXPECT_EQ(error.hint, c.hint);
        EXPECT_EQ(error.details, JSONObject({{"parameter", "file"}}));
    }
    EXPECT_EQ(contents(at("target.json")), "target");
    // Replacing the link by a regular file would leave target.json intact and still be wrong, so
    // the link itself is checked too.
    EXPECT_TRUE(std::filesystem::is_symlink(at("link.json")));
    EXPECT_EQ(contents(at("locked.json")), "locked");

    // After trimming, a blank and a line break leave nothing. That is a mistake in the argument,
    // so the code is invalidArgument and not writeFailed.
    const ControlError empty = controlErrorOf([&] {
        TransferFiles::write(machine, Bytes{'{', '}'}, " \n", std::nullopt, {});
    });
    EXPECT_EQ(empty.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(empty.message, "--file needs a path, but the value is empty.");
    EXPECT_EQ(empty.hint, "Example: radozov export --file moorlane-settings.json");
}

TEST_F(TransferFilesTest, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    platform::sim::FaultyFiles faulty;
    // The pattern matches only a hidden temporary file next to the target, named after it. The
    // failure can therefore strike only if the bytes go there first and not straight into
    // old.json.
    faulty.failAlways(platform::sim::SystemCall::write, "*/.old.json.*.tmp", ENOSPC);
    // Same home as before, but every file operation of the write under test now runs through the
    // failing layer. The test's own set-up does not use it.
    const TransferFiles::Services failing{faulty, machine.home};
    folder.write("old.json", "old", 0600);
    const ControlError error = controlErrorOf(
        [&] { TransferFiles::write(failing, Bytes(1000, 'x'), at("old.json"), std::nullopt, {}); });
    EXPECT_EQ(error.code, ControlErrorCode::writeFailed);
    EXPECT_EQ(error.message,
              "The export cannot be written to " + at("old.json") + ": No space left on device.");
    EXPECT_EQ(error.hint, "Nothing was written.");
    EXPECT_EQ(contents(at("old.json")), "old");
    // The folder holds nothing but the old file, so the temporary file was removed after the
    // failed write.
    EXPECT_EQ(entries(), std::vector<std::string>{"old.json"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
