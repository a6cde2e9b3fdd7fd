// The home Trash: full when its files folder holds an entry other than ".DS_Store", and never
// created by asking; items moved into it with their trash info under a free name; the simulated one
// answers what the test set and logs the question.
#include "platform/linux/LinuxTrash.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedTrash.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Builds the folder up step by step and asks after each step. A Trash that does not exist is
// simply not full, and its path is known without it being made.
TEST(LinuxTrash, FullWhenItsFilesFolderHoldsAnEntry) {
    TemporaryFolder data;
    const LinuxTrash trash(data / "Trash");
    EXPECT_EQ(trash.homeTrash(), data / "Trash");

    EXPECT_FALSE(trash.isFull());
    EXPECT_FALSE(std::filesystem::exists(data / "Trash"));

    data.folder("Trash/files");
    // Only the files folder counts: an info entry without its item does not make the Trash full.
    data.write("Trash/info/old.trashinfo", "[Trash Info]\n");
    EXPECT_FALSE(trash.isFull());

    // A folder's view settings are no item in it.
    data.write("Trash/files/.DS_Store", "x");
    EXPECT_FALSE(trash.isFull());
    // Other hidden names do count. The exception is for the one name above and not for names that
    // start with a dot.
    data.write("Trash/files/.hidden", "x");
    EXPECT_TRUE(trash.isFull());
    std::filesystem::remove(data / "Trash/files/.DS_Store");
    EXPECT_TRUE(trash.isFull());
    std::filesystem::remove(data / "Trash/files/.hidden");
    data.folder("Trash/files/folder");
    EXPECT_TRUE(trash.isFull());

    // A file where the folder should be is no Trash.
    TemporaryFolder odd;
    odd.write("Trash/files", "not a folder");
    EXPECT_FALSE(LinuxTrash(odd / "Trash").isFull());
}

TEST(LinuxTrash, MovesItemsInWithTheirInfoUnderAFreeName) {
    TemporaryFolder data;
    LinuxTrash trash(data / "Trash");
    // The item is a folder with content, and the space in its parent's name shows the escaping in
    // the info file.
    data.write("a b/Old.app/Contents/marker", "first");
    const auto moved = trash.moveToTrash(data / "a b/Old.app");
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(*moved, data / "Trash/files/Old.app");
    EXPECT_EQ(contentsOf(data / "Trash/files/Old.app/Contents/marker"), "first");
    EXPECT_FALSE(std::filesystem::exists(data / "a b/Old.app"));
    const std::string info = contentsOf(data / "Trash/info/Old.app.trashinfo");
    // In the home Trash the info holds the absolute original path with the space written as %20.
    // The date changes with each run, so only the text up to it is compared.
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + (data / "a%20b/Old.app").native() +
                                 "\nDeletionDate="))
        << info;
    EXPECT_EQ(modeOf(data / "Trash/files"), 0700U);

    // The name is taken: the next free one, and the first stays as it was.
    data.write("a b/Old.app", "second");
    const auto again = trash.moveToTrash(data / "a b/Old.app");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, data / "Trash/files/Old.app.2");
    EXPECT_EQ(contentsOf(data / "Trash/files/Old.app.2"), "second");
    EXPECT_TRUE(std::filesystem::exists(data / "Trash/info/Old.app.2.trashinfo"));

    // Nothing there: no info is left behind.
    const auto missing = trash.moveToTrash(data / "gone");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    // The names are sorted by bytes, and "2" comes before "t". Two infos for two items show that
    // the failed move withdrew its own.
    EXPECT_EQ(namesIn(data / "Trash/info"),
              (std::vector<std::string>{"Old.app.2.trashinfo", "Old.app.trashinfo"}));
    EXPECT_FALSE(trash.moveToTrash("relative/item").ok());
}

// A Trash over the rules of a FaultyFiles, whose volumes all have the test's folder as their top.
LinuxTrash faultyTrash(sim::FaultyFiles &files, const TemporaryFolder &data) {
    // The home Trash lies in a folder "home" that does not exist yet, so a test can see whether
    // the attempt left it behind. The user id is that of the process, which is also what the tests
    // use to build the names of a volume's Trash.
    LinuxTrash::Options options;
    options.calls = files.systemCalls();
    // The capture holds its own copy of the path, so the callback does not depend on the folder
    // object passed in.
    options.topDirectory = [top = data.path()](const Path &) { return top; };
    options.uid = getuid();
    return LinuxTrash(data / "home/Trash", std::move(options));
}

// The home Trash is tried first. When the rename into it reports another file system, the item
// goes to a Trash on its own volume by a rename, since a copy of a large item could take long.
TEST(LinuxTrash, ItemsOfAnotherFileSystemGoToThatVolumesTrashNeverCopied) {
    const std::string user = std::to_string(getuid());
    const std::string shared = ".Trash/" + user;
    const std::string own = ".Trash-" + user;
    struct Case {
        const char *name;
        // Prepares the volume's top folder.
        void (*prepare)(const TemporaryFolder &);
        std::string landsIn;
    };
    // The shared ".Trash" is used only when it is a real folder with the sticky bit, which keeps
    // users from removing each other's entries. If it is missing, not sticky or a link, the user's
    // own ".Trash-" folder at the top is taken.
    const Case cases[] = {
        {"no shared folder", [](const TemporaryFolder &) {}, own},
        {"a sticky shared folder",
         [](const TemporaryFolder &data) {
             data.folder(".Trash");
             chmod((data / ".Trash").c_str(), 01777);
         },
         shared},
        {"a shared folder that is not sticky",
         [](const TemporaryFolder &data) {
             data.folder(".Trash");
             chmod((data / ".Trash").c_str(), 0777);
         },
         own},
        {"a shared folder that is a link to a sticky folder",
         [](const TemporaryFolder &data) {
             data.folder("elsewhere");
             chmod((data / "elsewhere").c_str(), 01777);
             data.link(".Trash", (data / "elsewhere").native());
         },
         own},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder data;
        c.prepare(data);
        data.write("volume/My Notes.txt", "notes");
        sim::FaultyFiles files;
        // Only a rename into the home Trash matches, and only the next one fails, so the later
        // rename into the volume's Trash goes through.
        files.failNext(sim::SystemCall::rename, "*/home/Trash/files/*", EXDEV);
        LinuxTrash trash = faultyTrash(files, data);

        const auto moved = trash.moveToTrash(data / "volume/My Notes.txt");
        ASSERT_TRUE(moved.ok()) << moved.error().text;
        EXPECT_EQ(*moved, data / c.landsIn / "files/My Notes.txt");
        EXPECT_EQ(contentsOf(*moved), "notes");
        EXPECT_FALSE(std::filesystem::exists(data / "volume/My Notes.txt"));
        // The mask keeps the sticky and set-id bits, so the folder must have exactly 0700 and none
        // of those.
        EXPECT_EQ(modeOf(data / c.landsIn) & 07777, 0700U);
        // The home Trash took back its claim and the folders it made for it; the volume's info
        // holds the path from its top.
        EXPECT_FALSE(std::filesystem::exists(data / "home"));
        const std::string info = contentsOf(data / c.landsIn / "info/My Notes.txt.trashinfo");
        // The path is relative to the top of the volume, so it stays right when the volume is
        // mounted elsewhere. The home Trash stores an absolute path instead.
        EXPECT_NE(info.find("\nPath=volume/My%20Notes.txt\n"), std::string::npos) << info;
        EXPECT_FALSE(std::filesystem::exists(data / "elsewhere" / user));
    }
}

TEST(LinuxTrash, FailuresReportTheirTextsAndTakeTheClaimBack) {
    TemporaryFolder data;
    data.write("a.txt", "a");
    data.write("b.txt", "b");
    data.write("c.txt", "c");
    sim::FaultyFiles files;
    // b cannot be renamed anywhere, not even into its volume's Trash: it stays where it is.
    files.failAlways(sim::SystemCall::rename, "*/b.txt", EXDEV);
    // The info file is created before the item is moved. If that fails, the error is reported and
    // c.txt has not been touched.
    files.failAlways(sim::SystemCall::open, "*/c.txt.trashinfo", EACCES);
    LinuxTrash trash = faultyTrash(files, data);

    EXPECT_TRUE(trash.moveToTrash(data / "a.txt").ok());
    const auto b = trash.moveToTrash(data / "b.txt");
    ASSERT_FALSE(b.ok());
    // The first EXDEV sends b to its volume's Trash, where the second one is final and becomes the
    // reported code.
    EXPECT_EQ(b.error().code, EXDEV);
    EXPECT_EQ(b.error().text,
              "“b.txt” could not be moved to the Trash: " + SystemError::textOf(EXDEV) + ".");
    const auto c = trash.moveToTrash(data / "c.txt");
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error().code, EACCES);

    EXPECT_EQ(contentsOf(data / "home/Trash/files/a.txt"), "a");
    EXPECT_EQ(contentsOf(data / "b.txt"), "b");
    EXPECT_EQ(contentsOf(data / "c.txt"), "c");
    // Only the item that was moved has an info file; the claim made for b was withdrawn.
    EXPECT_EQ(namesIn(data / "home/Trash/info"), std::vector<std::string>{"a.txt.trashinfo"});
    // b's attempt left no volume Trash behind, and nothing in the Trash it went to first.
    EXPECT_FALSE(std::filesystem::exists(data / (".Trash-" + std::to_string(getuid()))));
}

// A refused move leaves the item where it was, and of the Trash folders only those that were
// there before.
TEST(LinuxTrash, ARefusedMoveLeavesTheItemAndNoFolderItMade) {
    const std::string own = ".Trash-" + std::to_string(getuid());
    struct Case {
        const char *name;
        // Prepares the volume's top folder: the folder that must stay empty.
        Path (*prepare)(const TemporaryFolder &, const std::string &own);
        const char *renameFails;
        int code;
    };
    // In the first case only the rename into the home Trash fails, so the move would succeed if
    // the link were accepted; ENOTDIR shows that it was not. In the second each rename of the item
    // fails, and the inner folders made for the attempt must go again while the volume's Trash
    // that was there before stays.
    const Case cases[] = {
        // The volume's own Trash, a link another user planted, is never used.
        {"a volume's Trash that is a link",
         [](const TemporaryFolder &data, const std::string &own) {
             const Path planted = data.folder("planted");
             data.link(own, planted.native());
             return planted;
         },
         "*/home/Trash/files/*", ENOTDIR},
        {"a volume's Trash there already, without its inner folders",
         [](const TemporaryFolder &data, const std::string &own) {
             const Path there = data.folder(own);
             chmod(there.c_str(), 0700);
             return there;
         },
         "*/item.txt", EXDEV},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder data;
        data.write("item.txt", "x");
        const Path stays = c.prepare(data, own);
        sim::FaultyFiles files;
        files.failAlways(sim::SystemCall::rename, c.renameFails, EXDEV);
        LinuxTrash trash = faultyTrash(files, data);

        const auto moved = trash.moveToTrash(data / "item.txt");
        ASSERT_FALSE(moved.ok());
        EXPECT_EQ(moved.error().code, c.code);
        EXPECT_EQ(contentsOf(data / "item.txt"), "x");
        EXPECT_FALSE(std::filesystem::exists(data / "home"));
        // For the link this means that nothing was put into its target, and for the existing Trash
        // that the inner folders are gone.
        EXPECT_TRUE(namesIn(stays).empty());
    }
}

TEST(LinuxTrash, EmptyingRemovesEverythingInsideWithoutFollowingLinks) {
    TemporaryFolder data;
    LinuxTrash trash(data / "Trash");
    // Nothing there yet: nothing to do, nothing made.
    EXPECT_TRUE(trash.empty().ok());
    EXPECT_FALSE(std::filesystem::exists(data / "Trash"));

    data.write("outside/keep.txt", "keep");
    data.write("Trash/files/folder/deep/file", "x");
    data.write("Trash/files/plain", "x");
    // One link lies at the top level and one inside a folder, so both the first step and the
    // recursive removal are tested for not following links.
    data.link("Trash/files/link-out", (data / "outside").native());
    data.link("Trash/files/folder/link-file", (data / "outside/keep.txt").native());
    data.write("Trash/info/folder.trashinfo", "[Trash Info]\n");
    // This file describes the folders in the Trash, so it goes with them. The unknown file next to
    // it is not the Trash's own and stays.
    data.write("Trash/directorysizes", "1 2 folder\n");
    data.write("Trash/other-tool-state", "kept");

    ASSERT_TRUE(trash.empty().ok());
    EXPECT_TRUE(namesIn(data / "Trash/files").empty());
    EXPECT_TRUE(namesIn(data / "Trash/info").empty());
    EXPECT_EQ(namesIn(data / "Trash"),
              (std::vector<std::string>{"files", "info", "other-tool-state"}));
    EXPECT_EQ(contentsOf(data / "outside/keep.txt"), "keep");
    EXPECT_FALSE(trash.isFull());
}

TEST(LinuxTrash, EmptyingGoesOnPastAFailureAndReportsIt) {
    TemporaryFolder data;
    data.write("Trash/files/a", "a");
    data.write("Trash/files/b", "b");
    sim::FaultyFiles files;
    // Removing "a" fails each time. "b" must still be deleted, so the loop may not stop at the
    // first error, and the error must still reach the caller.
    files.failAlways(sim::SystemCall::unlink, "*/Trash/files/a", EACCES);
    LinuxTrash::Options options;
    options.calls = files.systemCalls();
    LinuxTrash trash(data / "Trash", std::move(options));

    const auto emptied = trash.empty();
    ASSERT_FALSE(emptied.ok());
    EXPECT_EQ(emptied.error().code, EACCES);
    EXPECT_EQ(namesIn(data / "Trash/files"), std::vector<std::string>{"a"});
}

TEST(SimulatedTrash, ScriptedFailuresPerPathAndForEmptying) {
    TemporaryFolder data;
    sim::CallLog log;
    sim::SimulatedTrash trash(log, data / "home/Trash");
    data.write("keep.txt", "k");
    data.write("go.txt", "g");
    trash.failMoves("*/keep.txt", EPERM);

    // The simulated Trash moves files for real unless a pattern set by the test matches, in which
    // case the item stays and the given code comes back.
    const auto kept = trash.moveToTrash(data / "keep.txt");
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error().code, EPERM);
    EXPECT_TRUE(std::filesystem::exists(data / "keep.txt"));
    ASSERT_TRUE(trash.moveToTrash(data / "go.txt").ok());
    EXPECT_EQ(namesIn(data / "home/Trash/files"), std::vector<std::string>{"go.txt"});

    trash.failEmpty(EIO);
    EXPECT_EQ(trash.empty().error().code, EIO);
    EXPECT_EQ(namesIn(data / "home/Trash/files"), std::vector<std::string>{"go.txt"});
    // The scripted failure stays in force until it is set to 0; then emptying works on the real
    // folder again.
    trash.failEmpty(0);
    EXPECT_TRUE(trash.empty().ok());
    EXPECT_TRUE(namesIn(data / "home/Trash/files").empty());
    std::vector<std::string> names;
    for (const sim::LoggedCall &call : log.calls("trash")) {
        names.push_back(call.name);
    }
    // The failed calls are logged too: two moves and two emptyings, in the order they were made.
    EXPECT_EQ(names, (std::vector<std::string>{"moveToTrash", "moveToTrash", "empty", "empty"}));
}

TEST(LinuxTrash, HoldsWhatLiesInsideATrashFilesFolderOfThisUser) {
    TemporaryFolder data;
    // A fixed user id makes the paths below mean the same whoever runs the test.
    LinuxTrash trash(data / "share/Trash", {.uid = 1000});
    data.write("doc.txt", "x");
    const auto moved = trash.moveToTrash(data / "doc.txt");
    ASSERT_TRUE(moved.ok());
    EXPECT_TRUE(trash.holds(*moved));
    EXPECT_FALSE(trash.holds(data / "doc.txt"));

    const std::string home = (data / "share/Trash").native();
    // The paths under "/media" need not exist, as the answer follows from the path itself. Dot
    // components are resolved first, so "files/../info" is not inside files. Names are compared
    // whole: "Trashx" only begins like the home Trash. The files folder itself is not held, only
    // what lies inside it, and a volume's Trash counts only with user id 1000.
    const std::pair<std::string, bool> cases[] = {
        {home + "/files/a/b.txt", true},
        {home + "/files/../info/b.trashinfo", false},
        {home + "/files", false},
        {home + "/info/b.trashinfo", false},
        {home + "x/files/b.txt", false},
        {"/media/usb/.Trash-1000/files/b.txt", true},
        {"/media/usb/.Trash-1000/files", false},
        {"/media/usb/.Trash-1001/files/b.txt", false},
        {"/media/usb/.Trash/1000/files/deep/b.txt", true},
        {"/media/usb/.Trash/1001/files/b.txt", false},
        {"/media/usb/.Trash/1000/info/b.trashinfo", false},
        {"/home/me/Trash/files/b.txt", false},
    };
    for (const auto &[path, held] : cases) {
        EXPECT_EQ(trash.holds(path), held) << path;
    }
    sim::CallLog log;
    // The simulated Trash must judge the same path alike.
    EXPECT_TRUE(sim::SimulatedTrash(log, data / "share/Trash").holds(*moved));
}

TEST(SimulatedTrash, AnswersWhatTheTestSetAndLogsIt) {
    sim::CallLog log;
    sim::SimulatedTrash trash(log, "/home/.local/share/Trash");
    EXPECT_FALSE(trash.isFull());
    trash.setFull(true);
    EXPECT_TRUE(trash.isFull());
    // Two questions give two entries; setting the answer is not a call to the Trash and is not
    // logged.
    EXPECT_EQ(log.calls("trash").size(), 2u);
    EXPECT_EQ(trash.homeTrash(), Path("/home/.local/share/Trash"));
}

// What is moved into its home Trash for real fills it, as the test's word does; emptying it
// empties both, so that a Trash tile follows a drop and an "Empty Trash".
TEST(SimulatedTrash, IsFullWhileItsHomeTrashHoldsSomethingAndEmptyAfterEmptying) {
    TemporaryFolder data;
    sim::CallLog log;
    sim::SimulatedTrash trash(log, data / "share/Trash");
    EXPECT_FALSE(trash.isFull());
    // Here the files folder really holds an item, with no answer set by the test.
    ASSERT_TRUE(trash.moveToTrash(data.write("Desk/a.txt", "a")).ok());
    EXPECT_TRUE(trash.isFull());
    ASSERT_TRUE(trash.empty().ok());
    EXPECT_FALSE(trash.isFull());
    // Now only the test's word makes it full, with nothing in the folder. Emptying has to clear
    // that as well, or the Trash would stay full for good.
    trash.setFull(true);
    ASSERT_TRUE(trash.empty().ok());
    EXPECT_FALSE(trash.isFull());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
