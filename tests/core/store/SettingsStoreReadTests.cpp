/*
 * Runs SettingsStore against real files in a temporary folder and checks how it reads, compares,
 * classifies and copies settings documents. A read returns the bytes with a binding, the resolved
 * URL plus device and inode, and failures are turned into short strings so that a case can compare
 * them directly. Two wrappers around the Linux file layer disturb the store: FaultyFiles makes a
 * chosen operation fail with an errno, and HookedFiles runs a callback just before an opened file
 * is read, standing in for another process. The store answers such a change by trying again, up to
 * readAttempts times, and then reports a conflict. The copy tests need the full lock services and
 * check both the returned URL and what is left on disk.
 */
#include "core/store/SettingsStore.h"

#include "core/store/SettingsLocation.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::TemporaryFolder;
using StoreError = SettingsStore::StoreError;
using FileReadError = SettingsStore::FileReadError;

// Taken from the store itself, so the cases at the boundary follow it when it changes.
constexpr std::size_t limit = SettingsStore::maxFileSize;

Url fileURL(const Path &path) { return Url::fileURL(path.native()); }

// The exception `run` throws, as text naming its kind.
std::string failureOf(const std::function<void()> &run) {
    try {
        run();
    } catch (const StoreError &error) {
        // A StoreError carries no errno into the text, so its kind alone is compared.
        switch (error.kind()) {
        case StoreError::Kind::notReadable:
            return "notReadable";
        case StoreError::Kind::conflict:
            return "conflict";
        case StoreError::Kind::tooLarge:
            return "tooLarge";
        }
    } catch (const FileReadError &error) {
        // Indexed by the numeric value of the kind, so the names must stay in the order of the
        // enumerators. The errno is added in brackets: a missing file gives "noSuchFile(" followed
        // by the value of ENOENT.
        const char *kinds[] = {"noSuchFile", "noPermission", "unknown"};
        return std::string(kinds[static_cast<int>(error.kind())]) + "(" +
               std::to_string(error.code()) + ")";
    }
    // Reached when nothing was thrown. Exceptions other than the two types above are not caught
    // here and fail the test that called.
    return "read";
}

class SettingsStoreReadTest : public ::testing::Test {
  protected:
    // The file layer is a parameter so that one path can be read through the plain, the faulty or
    // the hooked one.
    std::string readFailure(platform::Files &through, const Path &path) {
        return failureOf([&] { SettingsStore::readWithBinding(through, fileURL(path)); });
    }

    TemporaryFolder temp;
    platform::LinuxFiles real;
    // Wraps `real`, and `services` below refers to the members before it. Members are initialised
    // in the order of declaration, so this order has to stay.
    platform::sim::FaultyFiles faulty{real};
    platform::LinuxClock clock;
    platform::LinuxQueues queues;
    platform::LinuxProcesses processes;
    SettingsFileLock::Services services{real, clock, queues, processes};
};

TEST_F(SettingsStoreReadTest, ReadsUpToTheLimitWithTheIdentityOfTheFileRead) {
    // The limit is inclusive: exactly `limit` bytes are read in full, and one byte more is refused
    // below.
    const Path exact = temp.write("exact.json", std::string(limit, 'x'));
    const auto read = SettingsStore::readWithBinding(real, fileURL(exact));
    EXPECT_EQ(read.bytes.size(), limit);
    struct stat status {};
    // Device and inode come from a separate stat call, so the binding is checked against the
    // system and not against the store's own answer.
    ASSERT_EQ(stat(exact.c_str(), &status), 0);
    EXPECT_EQ(read.binding, (SettingsTargetBinding{fileURL(exact), status.st_dev, status.st_ino}));

    temp.write("over.json", std::string(limit + 1, 'x'));
    // An oversized file reads as notReadable, not as the tooLarge kind.
    EXPECT_EQ(readFailure(real, temp / "over.json"), "notReadable");
}

TEST_F(SettingsStoreReadTest, ALinkReadsItsTargetAndBindsIt) {
    const Path target = temp.write("dotfiles/m.json", "{}");
    const Path link = temp.link("config/settings.tabs-v4.json", target.native());
    const auto read = SettingsStore::readWithBinding(real, fileURL(link));
    // The binding names the file behind the link, so later steps that use it act on the target and
    // leave the link in place.
    EXPECT_EQ(read.binding.resolvedURL, fileURL(target));
    EXPECT_EQ(SettingsStore::read(real, fileURL(link)), bytesOf("{}"));
}

TEST_F(SettingsStoreReadTest, FailuresKeepTheirCause) {
    temp.folder("folder.json");
    // Opening a FIFO for reading normally waits for a writer. None exists here, so a blocking open
    // would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((temp / "pipe.json").c_str(), 0600), 0);
    temp.link("dangling.json", (temp / "nowhere.json").native());
    // A link to itself, which the system gives up on with ELOOP.
    temp.link("loop.json", "loop.json");
    temp.write("plain.json", "{}");

    // Things that are not regular files give notReadable without an errno. A missing name (ENOENT)
    // and a plain file used as a folder (ENOTDIR) both count as noSuchFile, and the errno tells
    // them apart.
    const struct {
        Path path;
        std::string failure;
    } cases[] = {
        {temp / "folder.json", "notReadable"},
        {temp / "pipe.json", "notReadable"}, // never blocks
        {"/dev/null", "notReadable"},
        {temp / "missing.json", "noSuchFile(" + std::to_string(ENOENT) + ")"},
        {temp / "plain.json/inner", "noSuchFile(" + std::to_string(ENOTDIR) + ")"},
        {temp / "dangling.json", "noSuchFile(" + std::to_string(ENOENT) + ")"},
        {temp / "loop.json", "unknown(" + std::to_string(ELOOP) + ")"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(readFailure(real, c.path), c.failure) << c.path;
    }

    // Each injected fault is used up by the read that follows it, so the three cases do not affect
    // one another.
    faulty.failNext(platform::sim::FileOp::openForReading, "*/plain.json", EACCES);
    EXPECT_EQ(readFailure(faulty, temp / "plain.json"),
              "noPermission(" + std::to_string(EACCES) + ")");
    faulty.failNext(platform::sim::FileOp::readOpened, "*/plain.json", EIO);
    EXPECT_EQ(readFailure(faulty, temp / "plain.json"), "unknown(" + std::to_string(EIO) + ")");
    // Failing to query the opened file loses its errno and becomes notReadable, while the same EIO
    // from reading the contents is kept as unknown.
    faulty.failNext(platform::sim::FileOp::openedFacts, "*/plain.json", EIO);
    EXPECT_EQ(readFailure(faulty, temp / "plain.json"), "notReadable");
}

TEST_F(SettingsStoreReadTest, AFileReplacedWhileItIsReadIsReadAgainThenAConflict) {
    const Path file = temp.write("settings.json", "old");
    HookedFiles hooked(real);
    int replacements = 0;
    // A rename puts a new inode at the path while the descriptor already open still refers to the
    // old file. The contents are numbered v1, v2 and so on, which shows which replacement a read
    // returned.
    const auto replace = [&] {
        const std::string next = "v" + std::to_string(++replacements);
        temp.write("next.json", next);
        // A failed ASSERT returns from this lambda only, and needs it to return void.
        ASSERT_EQ(std::rename((temp / "next.json").c_str(), file.c_str()), 0);
    };

    // Replaced once (a commit of another process): the next try reads the new file.
    hooked.beforeReadOpened = replace;
    const auto settled = SettingsStore::readWithBinding(hooked, fileURL(file));
    EXPECT_EQ(settled.bytes, bytesOf("v1"));
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // The inode must be that of the replacement: new bytes with the old identity would bind the
    // wrong file.
    EXPECT_EQ(settled.binding.inode, status.st_ino);

    // Replaced at every try: a conflict after the bounded tries.
    replacements = 0;
    hooked.beforeEveryReadOpened = replace;
    EXPECT_EQ(readFailure(hooked, file), "conflict");
    // One replacement happens per try, so the counter also proves that the store stops at its
    // bound.
    EXPECT_EQ(replacements, SettingsStore::readAttempts);

    // The same file written in place while it is read, every time: a conflict too; once: the
    // bytes as they are afterwards.
    const auto append = [&] {
        // Appending keeps the inode, so comparing identities alone would miss this change.
        std::FILE *grown = std::fopen(file.c_str(), "ab");
        std::fputs("+", grown);
        std::fclose(grown);
    };
    hooked.beforeEveryReadOpened = append;
    EXPECT_EQ(readFailure(hooked, file), "conflict");
    hooked.beforeEveryReadOpened = nullptr;
    hooked.beforeReadOpened = append;
    // The replacements left "v" and the number of tries, the failed read added one plus sign per
    // try, and the single hook adds one more. With three tries the file would hold "v3++++".
    EXPECT_EQ(SettingsStore::read(hooked, fileURL(file)),
              bytesOf("v" + std::to_string(SettingsStore::readAttempts) +
                      std::string(SettingsStore::readAttempts + 1, '+')));

    // A link pointed elsewhere at every try is a conflict; once, the new target is read.
    const Path a = temp.write("a.json", "a");
    temp.write("b.json", "b");
    const Path link = temp.link("link.json", a.native());
    bool toB = true;
    // The link starts at a.json and switches to the other file at every try, so the target opened
    // is never the target found afterwards. It is removed first because create_symlink does not
    // overwrite.
    hooked.beforeEveryReadOpened = [&] {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(temp / (toB ? "b.json" : "a.json"), link);
        toB = !toB;
    };
    EXPECT_EQ(readFailure(hooked, link), "conflict");
    hooked.beforeEveryReadOpened = nullptr;
    // Where the switching stopped depends on the number of tries, so the link is put back on
    // a.json before the single change.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(a, link);
    hooked.beforeReadOpened = [&] {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(temp / "b.json", link);
    };
    const auto relinked = SettingsStore::readWithBinding(hooked, fileURL(link));
    EXPECT_EQ(relinked.bytes, bytesOf("b"));
    EXPECT_EQ(relinked.binding.resolvedURL, fileURL(temp / "b.json"));
}

TEST_F(SettingsStoreReadTest, AComparisonReadsAWindowAtATimeAndStopsAtTheFirstDifference) {
    // Three windows and a part of one.
    std::string text(3 * 128 * 1024 + 7, 'x');
    // A window of 131072 bytes is no multiple of 26 (the remainder is 6), so the second window
    // begins with 'g' and not 'a'. Comparing against the wrong window would therefore show up as a
    // difference.
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    const Path file = temp.write("settings.json", text);
    const Bytes bytes = bytesOf(text);
    HookedFiles hooked(real);
    int reads = 0;
    hooked.beforeEveryReadOpened = [&] { ++reads; };
    const SettingsTargetBinding binding =
        SettingsStore::readWithBinding(real, fileURL(file)).binding;

    const auto changedAt = [&](std::size_t at) {
        Bytes other = bytes;
        // Flipping the lowest bit always gives a different byte and keeps the length, so the size
        // cannot reveal the change.
        other[at] ^= 1;
        return other;
    };
    const struct {
        const char *name;
        Bytes expected;
        bool same;
        // The text has 393223 bytes. Its last byte, at index 393222, lies in the fourth window,
        // which starts at 393216, so that case takes 4 reads. A different length is settled with
        // no read at all.
        int reads; // the four windows and the read that finds the end
    } cases[] = {
        {"the same bytes", bytes, true, 5},
        {"the last byte differs", changedAt(bytes.size() - 1), false, 4},
        {"the first byte differs", changedAt(0), false, 1},
        {"one byte fewer", Bytes(bytes.begin(), bytes.end() - 1), false, 0},
        {"one byte more",
         [&] {
             Bytes longer = bytes;
             longer.push_back('!');
             return longer;
         }(),
         false, 0},
    };
    for (const auto &c : cases) {
        reads = 0;
        const auto compared = SettingsStore::compareWithBinding(hooked, fileURL(file), c.expected);
        EXPECT_EQ(compared.same, c.same) << c.name;
        // The binding is expected in every case, also when the bytes differ.
        EXPECT_EQ(compared.binding, binding) << c.name;
        EXPECT_EQ(reads, c.reads) << c.name;
    }

    // Replaced by a file of the same bytes at every try: a conflict, as for a read. Grown while
    // compared: compared again, and it no longer holds the bytes. Failures keep their cause.
    hooked.beforeEveryReadOpened = [&] {
        temp.write("next.json", text);
        ASSERT_EQ(std::rename((temp / "next.json").c_str(), file.c_str()), 0);
    };
    EXPECT_EQ(failureOf([&] { SettingsStore::compareWithBinding(hooked, fileURL(file), bytes); }),
              "conflict");
    hooked.beforeEveryReadOpened = nullptr;
    hooked.beforeReadOpened = [&] {
        std::FILE *grown = std::fopen(file.c_str(), "ab");
        std::fputs("+", grown);
        std::fclose(grown);
    };
    EXPECT_FALSE(SettingsStore::compareWithBinding(hooked, fileURL(file), bytes).same);
    EXPECT_EQ(failureOf([&] {
                  SettingsStore::compareWithBinding(real, fileURL(temp / "missing.json"), bytes);
              }),
              "noSuchFile(" + std::to_string(ENOENT) + ")");
}

TEST_F(SettingsStoreReadTest, AFileGrowingPastTheLimitWhileReadIsRefused) {
    const Path file = temp.write("settings.json", "{}");
    HookedFiles hooked(real);
    // The file has 2 bytes when it is opened and `limit` + 2 when it is read, so a size check at
    // opening is not enough. The outcome is the same as for a file that was too large from the
    // start.
    hooked.beforeReadOpened = [&] {
        std::FILE *grown = std::fopen(file.c_str(), "ab");
        const std::string more(limit, 'x');
        std::fwrite(more.data(), 1, more.size(), grown);
        std::fclose(grown);
    };
    EXPECT_EQ(readFailure(hooked, file), "notReadable");
}

// Only a member at the top level of an object counts, never one nested deeper or quoted inside a
// string. Its value must be a number: 3.0 passes as 3, while "5", true and 3.5 do not. 1e30 counts
// as older although it has no fraction.
TEST(SettingsStoreBefore10, OnlyAnIntegralVersionOf3OrMoreIsCurrent) {
    // With a repeated key the last one decides: 3 then 2 is older, 2 then 3 is current. Keys are
    // compared after unescaping, and in the last case the string ends in an escaped backslash, so
    // the quote after it really closes the string.
    const struct {
        const char *bytes;
        bool before10;
    } cases[] = {
        {R"({})", true},
        {R"({"version":null})", true},
        {R"({"version":2})", true},
        {R"({"version":-1})", true},
        {R"({"version":"5"})", true},
        {R"({"version":3.5})", true},
        {R"({"version":true})", true},
        {R"({"version":1e30})", true},
        {R"([3])", true},
        {"not json", true},
        {R"({"version":3})", false},
        {R"({"version":3.0})", false},
        {R"({"version":5,"schema":"moorlane-tabs"})", false},
        {R"({"version":3,"version":2})", true},
        {R"({"version":2,"version":3})", false},
        {R"({"version":3,"version":null})", true},
        {R"({"versio\u006e":3})", false},
        {R"({"a":{"version":3},"b":["version",3]})", true},
        {R"({"a":"{\"version\":3}","b":[{"version":3}]})", true},
        {R"({"version":{"version":3}})", true},
        {R"({"version":[3]})", true},
        {" { \"x\" : \"\\\\\" , \"version\" :\n 4 } \n", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsStore::isBefore10(bytesOf(c.bytes)), c.before10) << c.bytes;
        // Bytes a read parsed as a document are answered from their top level alone, alike.
        if (nlohmann::json::accept(std::string_view(c.bytes))) {
            EXPECT_EQ(
                SettingsStore::isBefore10(bytesOf(c.bytes), SettingsStore::Parsed::asDocument),
                c.before10)
                << c.bytes;
        }
    }
}

TEST(SettingsStoreUnreadCopy, NamedByWholeSeconds) {
    // The fraction is cut off, not rounded: .9 stays in the same second. NaN has no integer value
    // to convert to, so it is named as 0.
    EXPECT_EQ(SettingsStore::unreadCopyName(1767225600.9), "settings.unread-1767225600.json");
    EXPECT_EQ(SettingsStore::unreadCopyName(0), "settings.unread-0.json");
    EXPECT_EQ(SettingsStore::unreadCopyName(std::nan("")), "settings.unread-0.json");
}

TEST_F(SettingsStoreReadTest, CopiesAreKeptBesideTheLinkedTargetWithMode0600) {
    // Under this mask a file created with the usual 0666 would end up as 0644, so finding 0600
    // below shows that the store chose the mode.
    const platform::ScopedUmask mask(0022);
    const Path target = temp.write("dotfiles/m.json", "{}");
    const Path link = temp.link("config/Moorlane/settings.tabs-v4.json", target.native());
    const SettingsStore store(fileURL(link), services);

    const auto kept = store.keepCopy(bytesOf("first"), "settings.unread-7.json", false);
    ASSERT_TRUE(kept.has_value());
    // The copy lands in the target's folder, not in config/Moorlane where the link is.
    EXPECT_EQ(*kept, fileURL(temp / "dotfiles/settings.unread-7.json"));
    EXPECT_EQ(platform::contentsOf(temp / "dotfiles/settings.unread-7.json"), "first");
    EXPECT_EQ(platform::modeOf(temp / "dotfiles/settings.unread-7.json"), 0600u);
    EXPECT_TRUE(hiddenNamesIn(temp / "dotfiles").empty());
}

TEST_F(SettingsStoreReadTest, AnExistingCopyIsNeverReplacedUnlessAsked) {
    const Path settings = temp.write("settings.tabs-v4.json", "{}");
    const SettingsStore store(fileURL(settings), services);
    // Created with 0644 so that the mode tells whether the file was rewritten: it stays when the
    // copy is merely accepted and becomes 0600 when it is replaced.
    const Path copy = temp.write("settings.unread-7.json", "first", 0644);

    // The same bytes: the existing copy is that copy.
    EXPECT_EQ(store.keepCopy(bytesOf("first"), "settings.unread-7.json", false), fileURL(copy));
    EXPECT_EQ(platform::modeOf(copy), 0644u);

    // Other bytes in the same second: never reported as this copy, never written over it.
    const auto second = store.keepCopy(bytesOf("second"), "settings.unread-7.json", false);
    EXPECT_EQ(second, fileURL(temp / "settings.unread-7-2.json"));
    EXPECT_EQ(platform::contentsOf(copy), "first");
    EXPECT_EQ(platform::contentsOf(temp / "settings.unread-7-2.json"), "second");
    // The search passes the first name, which holds other bytes, and stops at the -2 copy with
    // equal bytes, so repeating the call does not pile up files.
    EXPECT_EQ(store.keepCopy(bytesOf("second"), "settings.unread-7.json", false), second);

    // Asked to replace: the copy takes the new bytes and mode 0600.
    EXPECT_EQ(store.keepCopy(bytesOf("third"), "settings.unread-7.json", true), fileURL(copy));
    EXPECT_EQ(platform::contentsOf(copy), "third");
    EXPECT_EQ(platform::modeOf(copy), 0600u);
}

TEST_F(SettingsStoreReadTest, ACopyThatCannotBeWrittenGivesNothingAndLeavesNothing) {
    const Path settings = temp.write("settings.tabs-v4.json", "{}");
    SettingsFileLock::Services failing{faulty, clock, queues, processes};
    const SettingsStore store(fileURL(settings), failing);
    // Covers both halves of a write, preparing the new file and putting it in place, each with and
    // without permission to replace.
    for (const auto op : {platform::sim::FileOp::stage, platform::sim::FileOp::publish}) {
        faulty.failNext(op, "*", ENOSPC);
        // A full disk gives an empty result and no exception, so callers have to check for it.
        EXPECT_FALSE(store.keepCopy(bytesOf("x"), "settings.before-import.json", true));
        faulty.failNext(op, "*", ENOSPC);
        EXPECT_FALSE(store.keepCopy(bytesOf("x"), "settings.unread-1.json", false));
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "settings.before-import.json"));
    EXPECT_FALSE(std::filesystem::exists(temp / "settings.unread-1.json"));
    // A failed publish comes after the staged file was made, so this also checks that it was
    // removed.
    EXPECT_TRUE(hiddenNamesIn(temp.path()).empty());
}

TEST_F(SettingsStoreReadTest, Before10CopyIsKeptOnceForOlderDocumentsOnly) {
    const Path settings = temp.write("settings.json", "{}");
    const SettingsStore store(fileURL(settings), services);
    const Path copy = temp / "settings.before-1.0.json";
    for (const char *current : {R"({"version":3})", R"({"version":5})"}) {
        EXPECT_FALSE(store.keepBefore10CopyIfNeeded(bytesOf(current)));
    }
    EXPECT_FALSE(std::filesystem::exists(copy));

    EXPECT_EQ(store.keepBefore10CopyIfNeeded(bytesOf(R"({"version":2})")), fileURL(copy));
    // The second call finds the same bytes under the name and returns that copy again.
    EXPECT_EQ(store.keepBefore10CopyIfNeeded(bytesOf(R"({"version":2})")), fileURL(copy));
    EXPECT_EQ(platform::contentsOf(copy), R"({"version":2})");
    // Other older documents, including bytes that do not parse, get a different name, so the first
    // copy made keeps its contents.
    for (const char *older : {R"({})", R"({"version":"2"})", "not json"}) {
        const auto kept = store.keepBefore10CopyIfNeeded(bytesOf(older));
        ASSERT_TRUE(kept.has_value()) << older;
        EXPECT_NE(*kept, fileURL(copy)) << older;
        EXPECT_EQ(platform::contentsOf(kept->filePath()), older);
    }
    EXPECT_EQ(platform::contentsOf(copy), R"({"version":2})");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
