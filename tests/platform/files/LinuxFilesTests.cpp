/*
 * Exercises the Linux file layer against a real temporary folder and checks what ends up on disk:
 * contents, modes, links and leftover names. Calls return a result whose error carries an errno
 * value, and the tests pin that exact value, since callers tell cases apart by it. Writing goes in
 * steps: a folder is opened, a file is staged beside its destination under a temporary name, it
 * may be restaged, and it is then published or discarded. Where a real disk will not fail on
 * demand, a second implementation with injected system call failures stands in. Names are often
 * listed afterwards to show that no temporary file stayed behind.
 */
#include "platform/linux/LinuxFiles.h"

#include "platform/sim/FaultyFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <regex>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// The span only points at the characters of the text, so the text must live until the call taking
// the span returns. A literal does, and its closing zero is not counted: "x" gives one byte.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

std::string textOf(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// GoogleTest builds a new fixture object for each test, so no test sees the files of another and a
// listing of the folder can be compared in full.
class LinuxFilesTest : public ::testing::Test {
  protected:
    LinuxFiles real;
    // Calls go through the interface, so the default arguments used in these tests are the ones
    // the interface declares. It is bound to the member above and must stay declared after it.
    Files &files = real;
    TemporaryFolder temp;
};

// --- read ---

TEST_F(LinuxFilesTest, ReadsAtMostTheCapFromEitherEnd) {
    // Each byte is its own offset, so the expected text shows at once which part was read.
    const Path file = temp.write("f", "0123456789");
    struct Case {
        std::size_t cap;
        ReadFrom from;
        std::string expected;
    };
    // A cap of 10 is the exact size and 11 lies past it; both give the whole file. Four bytes from
    // the end are offsets 6 to 9. A cap of 20 from the end exceeds the file and must give all ten
    // bytes instead of failing on a start before the file. A cap of 0 is a success with no bytes.
    const Case cases[] = {
        {10, ReadFrom::start, "0123456789"}, {11, ReadFrom::start, "0123456789"},
        {4, ReadFrom::start, "0123"},        {4, ReadFrom::end, "6789"},
        {20, ReadFrom::end, "0123456789"},   {0, ReadFrom::start, ""},
    };
    for (const Case &c : cases) {
        auto read = files.read(file, c.cap, c.from);
        ASSERT_TRUE(read.ok()) << c.cap;
        EXPECT_EQ(textOf(*read), c.expected) << c.cap;
    }
}

// A read cut off by its cap is still a success, so a caller with a size limit asks for one byte
// more. With a limit of 4194304, a result of 4194305 bytes means too large, and anything shorter
// is the whole file. With the bare limit as the cap, both files here would give 4194304 bytes and
// look alike.
TEST_F(LinuxFilesTest, ACapOfOneMoreTellsAFileAtTheLimitFromALargerOne) {
    constexpr std::size_t limit = 4194304;
    const Path exact = temp.write("exact", std::string(limit, 'a'));
    const Path larger = temp.write("larger", std::string(limit + 1, 'b'));
    auto atLimit = files.read(exact, limit + 1);
    auto overLimit = files.read(larger, limit + 1);
    ASSERT_TRUE(atLimit.ok());
    ASSERT_TRUE(overLimit.ok());
    EXPECT_EQ(atLimit->size(), limit);
    EXPECT_EQ(overLimit->size(), limit + 1);
}

TEST_F(LinuxFilesTest, ReadRefusesWhatIsNotARegularFileWithoutBlocking) {
    const Path fifo = temp / "pipe";
    // Opening a pipe for reading waits for a writer unless the open is non-blocking. No writer
    // ever comes here, so a blocking open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    temp.folder("folder");
    temp.link("dangling", (temp / "nowhere").native());
    temp.link("to-folder", (temp / "folder").native());
    struct Case {
        const char *name;
        int code;
    };
    // Links are followed before the kind is judged: the link to a folder gives the same EISDIR as
    // the folder, and the dangling link the same ENOENT as a name that is not there.
    for (const Case c : {Case{"pipe", EINVAL}, Case{"folder", EISDIR}, Case{"to-folder", EISDIR},
                         Case{"missing", ENOENT}, Case{"dangling", ENOENT}}) {
        auto read = files.read(temp / c.name, 100);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().code, c.code) << c.name;
        EXPECT_FALSE(read.error().text.empty());
    }
}

// A plain read goes through a link, while opening for reading takes a flag that says whether a
// link as the last component may be followed.
TEST_F(LinuxFilesTest, ReadFollowsLinksAndOpenedReadsCanRefuseThem) {
    temp.write("target", "through the link");
    // The link holds the relative text "target", which is looked up in the folder of the link and
    // not in the current folder of the process.
    const Path link = temp.link("link", "target");
    auto read = files.read(link, 100);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(textOf(*read), "through the link");

    auto noFollow = files.openForReading(link, false);
    ASSERT_FALSE(noFollow.ok());
    // ELOOP is what open reports for a final link it was told not to follow, so a caller can tell
    // this refusal from a missing file.
    EXPECT_EQ(noFollow.error().code, ELOOP);

    auto opened = files.openForReading(link, true);
    ASSERT_TRUE(opened.ok());
    // The handle keeps the path it was asked for, even though the descriptor belongs to the
    // target.
    EXPECT_EQ(opened->path(), link);
    auto facts = files.openedFacts(*opened);
    ASSERT_TRUE(facts.ok());
    EXPECT_TRUE(facts->isRegular);
    // The identity taken from the open descriptor equals that of the target looked up without
    // following links, which proves that the descriptor is on the file and not on the link.
    EXPECT_EQ(facts->identity, files.facts(temp / "target", false)->identity);
    auto bytes = files.readOpened(*opened, 7);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(textOf(*bytes), "through");
}

// --- replace, stage and publish ---

TEST_F(LinuxFilesTest, ReplaceWritesExactModeCreatesFoldersAndLeavesNoTemporaryFile) {
    // This umask takes away the owner's write bit and everything from group and others. Left to
    // it, 0640 would become 0400 and a folder asked for as 0700 would become 0500, in which an
    // ordinary user could create nothing. Exact modes therefore have to be set without relying on
    // the creation call.
    ScopedUmask unusual(0277);
    const Path file = temp / "Moorlane/deeper/settings.tabs-v4.json";
    // The first call has to create two levels of folders; the second finds them and the file in
    // place, so both the creating and the replacing path run.
    ASSERT_TRUE(files.replace(file, bytesOf("{\"v\":1}"), {}).ok());
    ASSERT_TRUE(files.replace(file, bytesOf("{\"v\":2}"), {.mode = 0640}).ok());
    EXPECT_EQ(contentsOf(file), "{\"v\":2}");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(modeOf(temp / "Moorlane"), 0700u);
    EXPECT_EQ(modeOf(temp / "Moorlane/deeper"), 0700u);
    // The temporary file is made beside the destination, so this folder is where a forgotten one
    // would show.
    EXPECT_EQ(namesIn(temp / "Moorlane/deeper"), std::vector<std::string>{"settings.tabs-v4.json"});
}

TEST_F(LinuxFilesTest, ReplaceWithoutFolderCreationNeedsTheFolder) {
    auto replaced = files.replace(temp / "missing/file", bytesOf("x"), {.createFolders = false});
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().code, ENOENT);
    // The failed call must not leave the folder behind either.
    EXPECT_FALSE(std::filesystem::exists(temp / "missing"));
}

// Publishing renames over the name itself. The link entry is swapped for a regular file, and the
// file it pointed to keeps its content, which writing through the link would have overwritten.
TEST_F(LinuxFilesTest, ReplaceReplacesALinkItselfNeverItsTarget) {
    temp.write("target", "kept");
    const Path link = temp.link("link", "target");
    ASSERT_TRUE(files.replace(link, bytesOf("new"), {}).ok());
    EXPECT_EQ(contentsOf(temp / "target"), "kept");
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contentsOf(link), "new");
}

TEST_F(LinuxFilesTest, AFailedPublicationLeavesTheDestinationAndNoTemporaryFile) {
    // A folder with something in it cannot be renamed over.
    temp.write("busy/inside", "x");
    auto replaced = files.replace(temp / "busy", bytesOf("file"), {});
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().code, EISDIR);
    // The temporary file would lie next to "busy", so this listing shows that it was cleaned up,
    // and the next one that the folder kept its content.
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"busy"});
    EXPECT_EQ(namesIn(temp / "busy"), std::vector<std::string>{"inside"});
}

// Follows one staged file from creation to publication, with a second one for the same destination
// alive in between, to show that two writers do not collide before they publish.
TEST_F(LinuxFilesTest, StagedFileHasAHiddenUniqueNameUntilPublished) {
    auto folder = files.openFolder(temp.path());
    ASSERT_TRUE(folder.ok());
    auto staged = files.stage(*folder, "settings.tabs-v4.json", bytesOf("staged"), 0600);
    ASSERT_TRUE(staged.ok());
    // The shape is a dot, the destination's name, a dot, the process id, "-locked-", a random UUID
    // in capitals and ".tmp". In the UUID the fixed 4 is the version and [89AB] the variant. The
    // dots of the name are escaped, as a bare dot in a pattern matches any character.
    const std::regex shape("\\.settings\\.tabs-v4\\.json\\." + std::to_string(getpid()) +
                           "-locked-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                           "[0-9A-F]{12}\\.tmp");
    EXPECT_TRUE(std::regex_match(staged->temporaryName(), shape)) << staged->temporaryName();
    // Its writer holds it exclusively until it is published: a shared lock cannot be had.
    EXPECT_TRUE(staged->holdsLock());
    // Locks made with flock belong to the open file description, so a fresh open in the same
    // process competes with the staged handle just as another process would. LOCK_NB makes a held
    // lock an error instead of a wait.
    const auto sharedLockRefused = [&](const Path &file) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // The order matters: errno is read only after flock has failed, and before close could
        // change it. A file that cannot be opened counts as not refused.
        const bool refused = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) {
            close(fd);
        }
        return refused;
    };
    EXPECT_TRUE(sharedLockRefused(temp / staged->temporaryName()));
    EXPECT_EQ(staged->destination(), temp / "settings.tabs-v4.json");
    EXPECT_EQ(contentsOf(temp / staged->temporaryName()), "staged");
    EXPECT_EQ(modeOf(temp / staged->temporaryName()), 0600u);
    // Until publication the destination does not exist, so readers cannot meet a half-written file
    // under the real name.
    EXPECT_FALSE(std::filesystem::exists(temp / "settings.tabs-v4.json"));

    auto second = files.stage(*folder, "settings.tabs-v4.json", bytesOf("other"), 0600);
    ASSERT_TRUE(second.ok());
    EXPECT_NE(second->temporaryName(), staged->temporaryName());
    // Discarding removes the temporary file at once, without waiting for the handle to go. The
    // single name listed after publication confirms it.
    second->discard();
    EXPECT_FALSE(second->isPending());

    ASSERT_TRUE(files.publish(*staged, Publication::replacing).ok());
    EXPECT_FALSE(staged->isPending());
    EXPECT_FALSE(staged->holdsLock());
    // False could also mean that the file could not be opened; the listing that follows shows that
    // it is there, so the lock really was released.
    EXPECT_FALSE(sharedLockRefused(temp / "settings.tabs-v4.json"));
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"settings.tabs-v4.json"});
    // Publication uses the handle up. A second try gets EINVAL and leaves the published file
    // alone.
    EXPECT_EQ(files.publish(*staged, Publication::replacing).error().code, EINVAL);
}

// Restaging changes where a staged file will go without writing it again: the temporary name is
// rebuilt from the new destination while content and lock stay.
TEST_F(LinuxFilesTest, AStagedFileTakesAnotherDestinationAndItsTemporaryName) {
    auto folder = files.openFolder(temp.path());
    ASSERT_TRUE(folder.ok());
    auto staged = files.stage(*folder, "a.state", bytesOf("staged"), 0600);
    ASSERT_TRUE(staged.ok());
    ASSERT_TRUE(files.restage(*staged, "b.state").ok());
    EXPECT_TRUE(
        staged->temporaryName().starts_with(".b.state." + std::to_string(getpid()) + "-locked-"))
        << staged->temporaryName();
    EXPECT_TRUE(staged->holdsLock());
    // Exactly one name is left, so the temporary file was renamed and not copied.
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{staged->temporaryName()});
    EXPECT_EQ(contentsOf(temp / staged->temporaryName()), "staged");
    // A name with a slash would leave the folder, so it is refused. The refusal must cost nothing:
    // the file is still there under its current temporary name.
    EXPECT_EQ(files.restage(*staged, "a/b").error().code, EINVAL);
    EXPECT_TRUE(std::filesystem::exists(temp / staged->temporaryName()));

    ASSERT_TRUE(files.publish(*staged, Publication::exclusive).ok());
    // The file arrives as "b.state"; nothing was ever created under the first destination,
    // "a.state".
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"b.state"});
    // Once published there is no temporary file left to rename.
    EXPECT_EQ(files.restage(*staged, "c.state").error().code, EINVAL);
}

TEST_F(LinuxFilesTest, NamesAtTheLengthLimitCanBeReplacedCopiedAndMoved) {
    // 255 bytes is the longest name here; the temporary twin of such a name
    // must fit too. "\xC3\xA9" is two bytes: one of the two names is cut
    // inside a character unless the cut backs off.
    std::string pairs;
    // 127 characters of two bytes make 254 bytes, and "x" in front makes 255. Characters start at
    // even offsets in the first name and at odd offsets in the second, so any fixed cut splits a
    // character in one of them.
    for (int i = 0; i < 127; ++i) {
        pairs += "\xC3\xA9";
    }
    // One instance serves all three names, so its count of injected failures keeps growing and is
    // compared with a value taken inside the loop.
    sim::FaultyFiles faulty;
    for (const std::string &name : {std::string(255, 'n'), pairs, "x" + pairs}) {
        const std::string shown = name.substr(0, 3);
        temp.folder("into");
        temp.folder("across");
        ASSERT_TRUE(files.replace(temp / name, bytesOf("long"), {}).ok()) << shown;
        EXPECT_EQ(contentsOf(temp / name), "long");

        auto folder = files.openFolder(temp.path());
        ASSERT_TRUE(folder.ok());
        auto staged = files.stage(*folder, name, bytesOf("staged"), 0600);
        ASSERT_TRUE(staged.ok()) << shown;
        const std::string &temporary = staged->temporaryName();
        // Finding the process id part from the right tells how much of the name was kept.
        const std::string tail = "." + std::to_string(getpid()) + "-";
        // The temporary name starts with a dot, so the position found is one more than the bytes
        // kept. In ".abc.77-" the part ".77-" is at 4, and 3 bytes of the name were kept.
        const std::size_t kept = temporary.rfind(tail) - 1;
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_EQ(temporary.substr(0, kept + 1), "." + name.substr(0, kept)) << shown;
        // Looks at the first byte that was dropped. UTF-8 continuation bytes have 10 as their top
        // bits: 0xA9 & 0xC0 is 0x80 and means a split character, while 0xC3 gives 0xC0 and starts
        // a new one.
        EXPECT_NE(static_cast<unsigned char>(name[kept]) & 0xC0, 0x80) << "cut inside a character";
        EXPECT_TRUE(temporary.ends_with(".tmp"));
        staged->discard();

        ASSERT_TRUE(files.copyNoReplace(temp / name, temp / "into").ok()) << shown;
        EXPECT_EQ(contentsOf(temp / "into" / name), "long");
        // A folder's children are copied under their own names.
        temp.write(Path("tree") / name, "child");
        ASSERT_TRUE(files.copyNoReplace(temp / "tree", temp / "into").ok()) << shown;
        EXPECT_EQ(contentsOf(temp / "into/tree" / name), "child");
        // Across file systems.
        const std::size_t failures = faulty.injectedFailures();
        // Both folders are on one file system, so a rename would simply work. One injected EXDEV
        // makes the move take its copying path, which needs a temporary twin of the long name as
        // well.
        faulty.failNext(sim::SystemCall::rename, "*/" + name, EXDEV);
        ASSERT_TRUE(faulty.moveNoReplace(temp / name, temp / "across", {}).ok()) << shown;
        EXPECT_EQ(contentsOf(temp / "across" / name), "long");
        // Exactly one more failure proves that the rule matched this rename. Without the check, a
        // pattern that missed would let the test pass on a plain rename.
        EXPECT_EQ(faulty.injectedFailures(), failures + 1);

        // The long name itself has moved away, and neither the discarded staged file nor any twin
        // of the copies is left.
        EXPECT_EQ(namesIn(temp.path()), (std::vector<std::string>{"across", "into", "tree"}));
        // The next name starts from an empty folder again; a leftover "tree" would bring the
        // previous child along.
        std::filesystem::remove_all(temp / "across");
        std::filesystem::remove_all(temp / "into");
        std::filesystem::remove_all(temp / "tree");
    }
}

// The handle owns its temporary file: leaving the inner scope without publishing must delete it,
// so an early return in a caller leaves nothing behind.
TEST_F(LinuxFilesTest, AnUnpublishedStagedFileIsRemovedWithItsHandle) {
    auto folder = files.openFolder(temp.path());
    ASSERT_TRUE(folder.ok());
    {
        auto staged = files.stage(*folder, "copy.json", bytesOf("never published"), 0600);
        ASSERT_TRUE(staged.ok());
        EXPECT_EQ(namesIn(temp.path()).size(), 1u);
    }
    EXPECT_TRUE(namesIn(temp.path()).empty());
}

// Exclusive publication lets the first writer win. The second gets EEXIST, and its data is still
// staged, so the caller may choose another name.
TEST_F(LinuxFilesTest, ExclusivePublicationNeverReplaces) {
    temp.write("settings.json.bak", "first writer");
    auto folder = files.openFolder(temp.path());
    ASSERT_TRUE(folder.ok());
    {
        auto staged = files.stage(*folder, "settings.json.bak", bytesOf("second writer"), 0600);
        ASSERT_TRUE(staged.ok());
        auto published = files.publish(*staged, Publication::exclusive);
        ASSERT_FALSE(published.ok());
        EXPECT_EQ(published.error().code, EEXIST);
        // A failed publication does not use up the handle. The temporary file goes only when the
        // scope ends, which the listing after it relies on.
        EXPECT_TRUE(staged->isPending());
    }
    EXPECT_EQ(contentsOf(temp / "settings.json.bak"), "first writer");
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"settings.json.bak"});

    auto staged = files.stage(*folder, "fresh.bak", bytesOf("fresh"), 0600);
    ASSERT_TRUE(staged.ok());
    ASSERT_TRUE(files.publish(*staged, Publication::exclusive).ok());
    EXPECT_EQ(contentsOf(temp / "fresh.bak"), "fresh");
    // One link means that no second name, such as the temporary one, still points to the published
    // file.
    EXPECT_EQ(files.facts(temp / "fresh.bak")->links, 1u);
    EXPECT_EQ(namesIn(temp.path()), (std::vector<std::string>{"fresh.bak", "settings.json.bak"}));
}

// The destination must be a single name inside the opened folder. An empty name, the two dot names
// and anything with a slash would name the folder itself or a place elsewhere.
TEST_F(LinuxFilesTest, StageRefusesNamesThatAreNotOneComponent) {
    auto folder = files.openFolder(temp.path());
    ASSERT_TRUE(folder.ok());
    for (const char *name : {"", ".", "..", "a/b", "/abs"}) {
        auto staged = files.stage(*folder, name, bytesOf("x"), 0600);
        ASSERT_FALSE(staged.ok()) << name;
        EXPECT_EQ(staged.error().code, EINVAL) << name;
    }
    // Listing the folder shows that a refused name leaves no temporary file.
    EXPECT_TRUE(namesIn(temp.path()).empty());
}

// --- facts and list ---

TEST_F(LinuxFilesTest, FactsDescribeTheObjectOrItsLink) {
    const Path script = temp.write("script", "#!/bin/sh\n", 0755);
    const Path plain = temp.write("plain", "12345", 0640);
    const Path link = temp.link("link", "plain");

    // Asking about a missing file is a success that says it does not exist. Callers must look at
    // the exists field and not only at whether the call worked.
    auto missing = files.facts(temp / "missing");
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->exists);
    EXPECT_FALSE(files.facts(plain / "below")->exists); // ENOTDIR is "nothing there"

    auto facts = files.facts(plain);
    ASSERT_TRUE(facts.ok());
    EXPECT_TRUE(facts->exists && facts->isRegular);
    EXPECT_FALSE(facts->isDirectory || facts->isSymlink || facts->executable);
    EXPECT_EQ(facts->size, 5u);
    EXPECT_EQ(facts->mode, 0640u);
    EXPECT_EQ(facts->links, 1u);
    EXPECT_EQ(facts->uid, geteuid());
    // The expected values come from a stat made by the test itself, not from the code under test.
    struct stat status {};
    ASSERT_EQ(stat(plain.c_str(), &status), 0);
    // A file is identified by its device and inode together, as an inode number is unique only
    // within one file system.
    EXPECT_EQ(facts->identity, (FileIdentity{status.st_dev, status.st_ino}));
    // The time is a number of seconds with a fraction, while tv_sec has the fraction cut off. The
    // two can differ by just under one second, which the tolerance allows.
    EXPECT_NEAR(facts->modified, static_cast<double>(status.st_mtim.tv_sec), 1.0);
    EXPECT_FALSE(facts->onReadOnlyVolume);

    EXPECT_TRUE(files.facts(script)->executable);
    // By default the facts are those of the link's target; with false as second argument they are
    // the link's own, so its identity differs.
    EXPECT_EQ(files.facts(link)->identity, facts->identity);
    auto linkItself = files.facts(link, false);
    ASSERT_TRUE(linkItself.ok());
    EXPECT_TRUE(linkItself->isSymlink);
    EXPECT_NE(linkItself->identity, facts->identity);
    EXPECT_TRUE(files.facts(temp.path())->isDirectory);
}

TEST_F(LinuxFilesTest, ListGivesRawNamesSortedWithoutFollowingLinks) {
    temp.write("b", "bb");
    temp.write(std::string("caf\xe9"), "not UTF-8"); // Latin-1 byte: kept as it is
    temp.folder("a-folder");
    temp.link("a-link", "b");
    auto listed = files.list(temp.path());
    ASSERT_TRUE(listed.ok());
    std::vector<std::string> names;
    for (const DirEntry &entry : *listed) {
        names.push_back(entry.rawName);
    }
    // The order goes by bytes: "a-folder" before "a-link", since "f" comes before "l". The name
    // that is not UTF-8 comes back unchanged, without being replaced or left out.
    EXPECT_EQ(names, (std::vector<std::string>{"a-folder", "a-link", "b", std::string("caf\xe9")}));
    EXPECT_TRUE((*listed)[0].facts.isDirectory);
    // The entry describes the link itself. Its target "b" is a regular file, so followed facts
    // would not say that it is a link.
    EXPECT_TRUE((*listed)[1].facts.isSymlink);
    EXPECT_EQ((*listed)[2].facts.size, 2u);

    // Unlike facts, which report absence as a success, a listing needs a folder and fails without
    // one.
    auto missing = files.list(temp / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(files.list(temp / "b").error().code, ENOTDIR);
}

// The walk sees what list sees, in the file system's order, and stops when asked: the visitor
// is never called again after it says no.
TEST_F(LinuxFilesTest, ForEachEntryStreamsRawNamesAndStopsWhenAsked) {
    temp.write("b", "bb");
    temp.write(std::string("caf\xe9"), "not UTF-8");
    temp.folder("a-folder");
    temp.link("a-link", "gone");
    std::vector<DirEntry> seen;
    ASSERT_TRUE(files
                    .forEachEntry(temp.path(),
                                  [&](const DirEntry &entry) {
                                      seen.push_back(entry);
                                      return true;
                                  })
                    .ok());
    // The walk gives no fixed order, so the entries are sorted by raw name before they are
    // compared with the sorted list.
    std::sort(seen.begin(), seen.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.rawName < b.rawName; });
    EXPECT_EQ(seen, *files.list(temp.path()));
    EXPECT_TRUE(seen[1].facts.exists && seen[1].facts.isSymlink); // the broken link itself

    // The visitor counts its calls and goes on while the count is below 2: the first call gives 1
    // and continues, the second gives 2 and stops. The folder holds four entries, so a walk that
    // ignored the answer would count 4. Stopping early is still a success.
    int visits = 0;
    ASSERT_TRUE(
        files.forEachEntry(temp.path(), [&](const DirEntry &) { return ++visits < 2; }).ok());
    EXPECT_EQ(visits, 2);

    struct Case {
        Path folder;
        int code;
    };
    for (const Case &row : {Case{temp / "missing", ENOENT}, Case{temp / "b", ENOTDIR}}) {
        const auto walked = files.forEachEntry(row.folder, [](const DirEntry &) { return true; });
        ASSERT_FALSE(walked.ok());
        EXPECT_EQ(walked.error().code, row.code) << row.folder;
    }
    // A failure made inside the real code reaches the caller with its errno.
    sim::FaultyFiles faulty;
    faulty.failNext(sim::SystemCall::open, temp.path().native(), EACCES);
    const auto refused = faulty.forEachEntry(temp.path(), [](const DirEntry &) { return true; });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, EACCES);
}

// --- resolveLinks ---

TEST_F(LinuxFilesTest, ResolveLinksFollowsTheFinalComponentByTheRules) {
    // The folders "l" and "b" are siblings, so the relative target "../b/settings.json" leads to
    // the file only when it is read from the folder of the link.
    temp.folder("a/l");
    temp.folder("a/b");
    temp.write("a/b/settings.json", "{}");
    temp.link("a/l/settings.json", "../b/settings.json");
    temp.link("absolute", (temp / "a/b/settings.json").native());
    // The folder "gone" does not exist. The ".." is resolved in the text of the path, giving
    // "nowhere.json" in the root; asking the file system would fail here.
    temp.link("dangling", "gone/../nowhere.json");
    temp.link("loop1", "loop2");
    temp.link("loop2", "loop1");
    // A link in the middle of the path is not the final component: kept.
    temp.link("via", "a");
    struct Case {
        std::string path;
        std::string expected;
    };
    const std::string root = temp.path().native();
    // The result is a plain path and not an error: missing files, dangling links and loops still
    // give an answer. Only a link at the end of the path is followed, so "via" stays as written.
    const Case cases[] = {
        {root + "/a/b/settings.json", root + "/a/b/settings.json"},
        {root + "/a/l/settings.json", root + "/a/b/settings.json"},
        {root + "/absolute", root + "/a/b/settings.json"},
        {root + "/dangling", root + "/nowhere.json"},
        {root + "/missing", root + "/missing"},
        {root + "/via/b/settings.json", root + "/via/b/settings.json"},
        {root + "/loop1", root + "/loop1"}, // 32 hops: an even number lands back here
    };
    for (const Case &c : cases) {
        EXPECT_EQ(files.resolveLinks(c.path).native(), c.expected) << c.path;
    }
}

TEST_F(LinuxFilesTest, ResolveLinksStopsAfterThirtyTwoHops) {
    // link0 -> link1 -> ... -> link39 -> end
    temp.write("end", "x");
    for (int i = 0; i < 40; ++i) {
        temp.link("link" + std::to_string(i), i == 39 ? "end" : "link" + std::to_string(i + 1));
    }
    // Each hop raises the number by one, so 32 hops from link0 end at link32, still a link. From
    // link10 it takes 29 hops to link39 and one more to "end", 30 in all and within the limit.
    EXPECT_EQ(files.resolveLinks(temp / "link0"), temp / "link32");
    EXPECT_EQ(files.resolveLinks(temp / "link10"), temp / "end");
}

TEST_F(LinuxFilesTest, CanonicalPathResolvesEveryComponent) {
    temp.folder("real/Moorlane");
    temp.link("via", "real");
    // The path of the temporary folder may itself contain a link, so its canonical form is taken
    // first and the expected path is built on that.
    const Path canonicalRoot = *files.canonicalPath(temp.path());
    // Here the link "via" lies in the middle and is resolved too, together with the dot
    // components. That is the difference from resolveLinks, as is the ENOENT for a missing path.
    auto canonical = files.canonicalPath(temp / "via/./Moorlane/../Moorlane");
    ASSERT_TRUE(canonical.ok());
    EXPECT_EQ(*canonical, canonicalRoot / "real/Moorlane");
    EXPECT_EQ(files.canonicalPath(temp / "missing").error().code, ENOENT);
}

// --- folders ---

TEST_F(LinuxFilesTest, MakeFolderGivesExactModesAndKnowsWhatExists) {
    // With this umask a folder left as mkdir made it would lack the owner's write bit, and "y"
    // could not be created inside "x" by an ordinary user. Every level needs its mode set before
    // the next one is made.
    ScopedUmask unusual(0277);
    ASSERT_TRUE(files.makeFolder(temp / "x/y/z", 0700, true).ok());
    for (const char *made : {"x", "x/y", "x/y/z"}) {
        EXPECT_EQ(modeOf(temp / made), 0700u) << made;
    }
    // With true as last argument missing parents are made and a folder already there is a success,
    // with or without a closing slash. With false the same path gives EEXIST, and a missing parent
    // gives ENOENT.
    EXPECT_TRUE(files.makeFolder(temp / "x/y/z", 0700, true).ok());
    EXPECT_TRUE(files.makeFolder(temp / "x/y/z/", 0700, true).ok());
    EXPECT_EQ(files.makeFolder(temp / "x/y/z", 0700, false).error().code, EEXIST);
    EXPECT_EQ(files.makeFolder(temp / "p/q", 0755, false).error().code, ENOENT);
    ASSERT_TRUE(files.makeFolder(temp / "single", 0750, false).ok());
    EXPECT_EQ(modeOf(temp / "single"), 0750u);
    temp.write("file", "x");
    // The tolerance for what exists covers folders only: a file in that place is ENOTDIR, whether
    // it is the last component or a parent.
    EXPECT_EQ(files.makeFolder(temp / "file", 0700, true).error().code, ENOTDIR);
    EXPECT_EQ(files.makeFolder(temp / "file/below", 0700, true).error().code, ENOTDIR);
}

// --- moves and copies ---

TEST_F(LinuxFilesTest, MovesNeverReplace) {
    temp.write("item", "moving");
    temp.write("into/item", "already there");
    temp.write("other", "renamed");

    // The second argument of a move is the folder to move into, and the item keeps its name;
    // renameNoReplace takes the complete new path instead. A taken name is reported as a clash,
    // apart from other failures, and leaves both files as they were.
    const MoveOutcome clash = files.moveNoReplace(temp / "item", temp / "into");
    EXPECT_EQ(clash.kind, MoveOutcome::Kind::clash);
    EXPECT_EQ(clash.code, EEXIST);
    EXPECT_EQ(contentsOf(temp / "into/item"), "already there");
    EXPECT_EQ(contentsOf(temp / "item"), "moving");

    EXPECT_EQ(files.renameNoReplace(temp / "other", temp / "item").kind, MoveOutcome::Kind::clash);
    ASSERT_TRUE(files.renameNoReplace(temp / "other", temp / "settings.corrupt-1.json").ok());
    EXPECT_EQ(contentsOf(temp / "settings.corrupt-1.json"), "renamed");
    EXPECT_FALSE(std::filesystem::exists(temp / "other"));

    temp.folder("elsewhere");
    ASSERT_TRUE(files.moveNoReplace(temp / "item", temp / "elsewhere").ok());
    EXPECT_EQ(contentsOf(temp / "elsewhere/item"), "moving");

    const MoveOutcome missing = files.moveNoReplace(temp / "gone", temp / "elsewhere");
    EXPECT_EQ(missing.kind, MoveOutcome::Kind::failed);
    EXPECT_EQ(missing.code, ENOENT);
}

TEST_F(LinuxFilesTest, MoveChecksTheFolderItWasMeantFor) {
    temp.write("item", "x");
    temp.folder("into");
    const FileIdentity into = files.facts(temp / "into")->identity;
    // The identity of the parent folder serves as a wrong expectation: it is a real folder, just
    // not the one the path leads to.
    const FileIdentity other = files.facts(temp.path())->identity;

    // The path "into" is fine, but its identity differs from the expected one, so the move is
    // refused and the item stays. This covers a folder that was swapped for another after the
    // caller chose it.
    const MoveOutcome refused = files.moveNoReplace(temp / "item", temp / "into", other);
    EXPECT_EQ(refused.kind, MoveOutcome::Kind::failed);
    EXPECT_TRUE(std::filesystem::exists(temp / "item"));
    ASSERT_TRUE(files.moveNoReplace(temp / "item", temp / "into", into).ok());
    EXPECT_TRUE(std::filesystem::exists(temp / "into/item"));
}

TEST_F(LinuxFilesTest, CopiesKeepModesTimesAndLinksAndNeverReplace) {
    temp.write("tree/file", "contents", 0750);
    temp.write("tree/sub/deep", "deep", 0600);
    temp.link("tree/link", "file");
    // The first entry is the access time and the second the modification time, which has half a
    // second on top to show that fractions are copied.
    timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (temp / "tree/file").c_str(), times, 0), 0);
    temp.folder("into");

    ASSERT_TRUE(files.copyNoReplace(temp / "tree", temp / "into").ok());
    EXPECT_EQ(contentsOf(temp / "into/tree/file"), "contents");
    EXPECT_EQ(contentsOf(temp / "into/tree/sub/deep"), "deep");
    EXPECT_EQ(modeOf(temp / "into/tree/file"), 0750u);
    EXPECT_EQ(modeOf(temp / "into/tree/sub/deep"), 0600u);
    // Equality is meant here: a half has an exact form in a double, so 1234567890.5 is stored
    // without rounding.
    EXPECT_EQ(files.facts(temp / "into/tree/file")->modified, 1234567890.5);
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "into/tree/link"));
    // The link is copied with its text, not its target. As that text is relative, the copied link
    // now points to the copied file.
    EXPECT_EQ(std::filesystem::read_symlink(temp / "into/tree/link"), "file");
    EXPECT_EQ(namesIn(temp / "into"), std::vector<std::string>{"tree"});
    EXPECT_EQ(contentsOf(temp / "tree/file"), "contents"); // the original stays

    EXPECT_EQ(files.copyNoReplace(temp / "tree/file", temp / "into/tree").kind,
              MoveOutcome::Kind::clash);
    EXPECT_EQ(files.copyNoReplace(temp / "tree", temp / "into").kind, MoveOutcome::Kind::clash);
    // Into itself would never end.
    EXPECT_EQ(files.copyNoReplace(temp / "tree", temp / "tree/sub").code, EINVAL);
    EXPECT_EQ(namesIn(temp / "tree/sub"), std::vector<std::string>{"deep"});
}

TEST_F(LinuxFilesTest, MoveAcrossFileSystemsCopiesThenRemovesTheOriginal) {
    TemporaryFolder other("/dev/shm");
    struct stat here {
    }, there{};
    ASSERT_EQ(stat(temp.path().c_str(), &here), 0);
    ASSERT_EQ(stat(other.path().c_str(), &there), 0);
    // On one file system the rename would succeed and the copying path would never run, so a pass
    // would prove nothing.
    if (here.st_dev == there.st_dev) {
        GTEST_SKIP() << "/tmp and /dev/shm are one file system here";
    }
    temp.write("folder/a", "across", 0640);
    temp.write("folder/b/c", "deeper");
    ASSERT_TRUE(files.moveNoReplace(temp / "folder", other.path()).ok());
    EXPECT_EQ(contentsOf(other / "folder/a"), "across");
    EXPECT_EQ(contentsOf(other / "folder/b/c"), "deeper");
    EXPECT_EQ(modeOf(other / "folder/a"), 0640u);
    EXPECT_FALSE(std::filesystem::exists(temp / "folder"));

    temp.write("file", "x");
    other.write("file", "taken");
    // The clash rule holds across file systems too. The original is removed only after a
    // successful copy, so it must still be there, and the final listing shows no partial copy.
    EXPECT_EQ(files.moveNoReplace(temp / "file", other.path()).kind, MoveOutcome::Kind::clash);
    EXPECT_EQ(contentsOf(other / "file"), "taken");
    EXPECT_TRUE(std::filesystem::exists(temp / "file"));
    EXPECT_EQ(namesIn(other.path()), (std::vector<std::string>{"file", "folder"}));
}

// --- appending ---

TEST_F(LinuxFilesTest, AppendingCreatesWithTheModeAndAddsAtTheEnd) {
    const Path log = temp / "events.jsonl";
    {
        // The inner scope ends the first handle, so the file is opened anew below and the second
        // write has to find the existing end.
        auto opened = files.openForAppending(log, 0600);
        ASSERT_TRUE(opened.ok());
        // A program started by this process must not inherit the open log.
        EXPECT_TRUE(fcntl(opened->fd(), F_GETFD) & FD_CLOEXEC);
        ASSERT_TRUE(files.writeOpened(*opened, bytesOf("one\n")).ok());
        auto facts = files.openedFacts(*opened);
        ASSERT_TRUE(facts.ok());
        EXPECT_EQ(facts->mode, 0600u);
    }
    auto again = files.openForAppending(log, 0600);
    ASSERT_TRUE(again.ok());
    // Even after a seek to the start, a write lands at the end.
    ASSERT_EQ(lseek(again->fd(), 0, SEEK_SET), 0);
    ASSERT_TRUE(files.writeOpened(*again, bytesOf("two\n")).ok());
    EXPECT_EQ(contentsOf(log), "one\ntwo\n");
    // An existing file keeps its mode, for the caller to judge.
    const Path wide = temp.write("wide", "", 0644);
    auto opened = files.openForAppending(wide, 0600);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(files.openedFacts(*opened)->mode, 0644u);
}

// A log path that turns out to be a link is refused with ELOOP before anything is written, so the
// target keeps its content.
TEST_F(LinuxFilesTest, AppendingNeverFollowsALink) {
    const Path target = temp.write("target", "kept");
    const Path link = temp.link("events.jsonl", target.native());
    auto opened = files.openForAppending(link, 0600);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().code, ELOOP);
    EXPECT_EQ(contentsOf(target), "kept");
}

// --- remove and setMode ---

TEST_F(LinuxFilesTest, RemoveNeverFollowsALink) {
    temp.write("outside/precious", "keep me");
    temp.write("tree/file", "x");
    temp.link("tree/escape", (temp / "outside").native());
    temp.link("link-to-outside", (temp / "outside").native());

    // Even a recursive removal takes away only the link when the path names one, though the link
    // leads to a folder with content.
    ASSERT_TRUE(files.remove(temp / "link-to-outside", true).ok());
    // symlink_status examines the link itself, so a link that was left behind would be seen even
    // if its target were gone.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(temp / "link-to-outside")));
    // The same rule holds deeper down: "escape" is deleted as a link during the walk, and the
    // folder it leads to is not entered.
    ASSERT_TRUE(files.remove(temp / "tree", true).ok());
    EXPECT_FALSE(std::filesystem::exists(temp / "tree"));
    EXPECT_EQ(contentsOf(temp / "outside/precious"), "keep me");
}

TEST_F(LinuxFilesTest, RemoveReportsWhatStopsIt) {
    temp.write("full/file", "x");
    // Without the recursive flag a folder must be empty.
    EXPECT_EQ(files.remove(temp / "full", false).error().code, ENOTEMPTY);
    EXPECT_EQ(files.remove(temp / "missing", false).error().code, ENOENT);
    // A path ending in ".." names the parent, here the whole temporary folder, so it is refused
    // even with the recursive flag.
    EXPECT_EQ(files.remove(temp / "full/..", true).error().code, EINVAL);
    ASSERT_TRUE(files.remove(temp / "full/file", false).ok());
    ASSERT_TRUE(files.remove(temp / "full", false).ok());
    EXPECT_TRUE(namesIn(temp.path()).empty());
}

TEST_F(LinuxFilesTest, SetModeChangesTheFileButNeverThroughALink) {
    const Path file = temp.write("file", "x", 0644);
    const Path link = temp.link("link", "file");
    ASSERT_TRUE(files.setMode(file, 0600).ok());
    EXPECT_EQ(modeOf(file), 0600u);
    // Changing the mode of a link itself is not supported, and following it would alter a file the
    // caller did not name. The call therefore fails, and the target keeps 0600.
    auto throughLink = files.setMode(link, 0666);
    ASSERT_FALSE(throughLink.ok());
    EXPECT_EQ(throughLink.error().code, EOPNOTSUPP);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(files.setMode(temp / "missing", 0600).error().code, ENOENT);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
