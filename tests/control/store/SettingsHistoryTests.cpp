/*
 * Exercises the settings history on real files in a temporary folder: states are recorded, listed,
 * pruned, staged ahead of a commit and restored, and the resulting names, modes and bytes are
 * compared with literals. The fixture derives both the settings location and the history folder
 * from that temporary folder, so tests share nothing on disk. One fixed time is used for the
 * records, which lets expected names be spelled out in full. Failures are provoked with
 * FaultyFiles, with entries of the wrong kind, owner or mode, and with child processes killed
 * while they hold a staged state. Except in the last test, restoration is checked on snapshots
 * built in memory.
 */
#include "control/store/SettingsHistory.h"

#include "core/store/SettingsStore.h"
#include "foundation/Sha256.h"
#include "foundation/Unicode.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/control/SettingsFixture.h"
#include "tests/platform/ForkedChild.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Clock = std::chrono::system_clock;
using testing::SettingsFixture;

// 2026-12-15T09:12:34Z
const Clock::time_point when = Clock::time_point(std::chrono::seconds(1797325954));

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Directory iteration has no defined order, so the names are sorted to be comparable with a
// literal list. Hidden names are included and a leading dot sorts before letters, so a staged file
// left behind shows up first. A missing folder makes the iterator throw.
std::vector<std::string> namesIn(const Path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> idsOf(const std::vector<HistorySnapshot> &snapshots) {
    std::vector<std::string> ids;
    for (const HistorySnapshot &snapshot : snapshots) {
        ids.push_back(snapshot.id);
    }
    return ids;
}

// lstat examines a link itself, not its target. The mask drops the file type and keeps the
// permission bits together with setuid, setgid and sticky: a regular file with st_mode 0100600
// gives 0600. The zeroed status lets a path that cannot be examined give 0, which no test expects.
mode_t modeOf(const Path &path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// GoogleTest builds a new fixture for each test, so numbering starts at 1 every time. The history
// folder is deliberately not made here: the first record, or a stage that is allowed to, has to
// create it.
class SettingsHistoryTests : public ::testing::Test {
  protected:
    // The settings file itself is not written; only its name matters to the history, which lives
    // in "history" beside it and takes the name without ".json" as its stem. Binding goes through
    // the plain files even in tests that use FaultyFiles, so injected faults meet only the
    // history's own calls.
    SettingsLocation explicitLocation() {
        return SettingsLocation::bind(files, SettingsLocation::Request::explicitFile(Url::fileURL(
                                                 (folder / "settings.tabs-v4.json").native())));
    }
    Path historyFolder() const { return folder / "history"; }

    platform::LinuxFiles files;
    platform::TemporaryFolder folder;
};

TEST_F(SettingsHistoryTests, TheFirstRecordIsNumberOneAndHoldsThePreviousBytes) {
    const SettingsHistory history(files, explicitLocation());
    EXPECT_EQ(history.directory.filePath(), historyFolder().native());
    EXPECT_EQ(history.stem, "settings.tabs-v4");
    // A location given explicitly has no legacy history; the default location does, as a later
    // test shows.
    EXPECT_FALSE(history.legacy);

    const Bytes previous = bytesOf("{\"before\":1}");
    const Bytes written = bytesOf("");
    // The first argument, the state before the change, is what gets stored. The written bytes only
    // supply the fingerprint in the name. An empty optional means success, a value is a Failure.
    EXPECT_EQ(history.record(previous, "add_item", written, when), std::nullopt);

    // The parts are the stem, the number padded to six digits, the UTC time in compact form, the
    // operation and the first twelve hex digits of the SHA-256 of the written bytes.
    const std::string name = "settings.tabs-v4.000001.20261215T091234Z.add_item.e3b0c44298fc.json";
    EXPECT_EQ(namesIn(historyFolder()), std::vector<std::string>{name});
    // The modes are compared exactly, so a folder or file that others may merely read fails here
    // too.
    EXPECT_EQ(modeOf(historyFolder()), 0700u);
    EXPECT_EQ(modeOf(historyFolder() / name), 0600u);

    const std::vector<HistorySnapshot> snapshots = history.snapshots();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].id, "h1");
    EXPECT_EQ(snapshots[0].operation, "add_item");
    EXPECT_EQ(snapshots[0].written, "e3b0c44298fc");
    EXPECT_EQ(snapshots[0].savedAt, when);
    EXPECT_EQ(snapshots[0].savedAtText(), "2026-12-15T09:12:34Z");
    EXPECT_EQ(snapshots[0].size, static_cast<std::int64_t>(previous.size()));
    // An object without the tabs keys is a legacy document, whose source this location lacks.
    EXPECT_EQ(snapshots[0].sourceFormat, 3);
    EXPECT_EQ(snapshots[0].sourceURL, std::nullopt);
    EXPECT_EQ(snapshots[0].load(), previous);
}

TEST_F(SettingsHistoryTests, KeepsTheTwentyNewestNewestFirst) {
    const SettingsHistory history(files, explicitLocation());
    // Each text serves as both the stored state and the written bytes, so a state can be
    // recognised by its content and by its fingerprint. All records share one time, so only the
    // number can put them in order.
    for (int i = 1; i <= 25; ++i) {
        const std::string text = "{\"n\":" + std::to_string(i) + "}";
        ASSERT_EQ(history.record(bytesOf(text), "set_option", bytesOf(text), when), std::nullopt);
    }
    std::vector<std::string> expected;
    // 25 records with 20 kept leave numbers 6 to 25, counted down because the listing starts with
    // the newest.
    for (int n = 25; n >= 6; --n) {
        expected.push_back("h" + std::to_string(n));
    }
    const std::vector<HistorySnapshot> snapshots = history.snapshots();
    EXPECT_EQ(idsOf(snapshots), expected);
    EXPECT_EQ(namesIn(historyFolder()).size(), 20u);
    EXPECT_EQ(snapshots.back().load(), bytesOf("{\"n\":6}"));
    EXPECT_EQ(snapshots.front().written, SettingsHistory::fingerprint(bytesOf("{\"n\":25}")));
}

TEST_F(SettingsHistoryTests, ForeignNamesAreIgnoredAndNeverPruned) {
    const SettingsHistory history(files, explicitLocation());
    ASSERT_EQ(history.record(bytesOf("{}"), "add_item", bytesOf("{}"), when), std::nullopt);
    // Each name departs from a valid one in one part: unknown operation, number zero, time with
    // separators, no fingerprint, one part too many, a letter in the number, a time in the year
    // 9999, another stem, another extension. The short fingerprint "abc" is not what rules them
    // out, since other tests list names that carry it.
    const std::vector<std::string> foreign = {
        "settings.tabs-v4.000003.20261215T091234Z.bogus_op.abc.json",
        "settings.tabs-v4.000000.20261215T091234Z.add_item.abc.json",
        "settings.tabs-v4.000004.2026-12-15T09:12:34Z.add_item.abc.json",
        "settings.tabs-v4.000005.20261215T091234Z.add_item.json",
        "settings.tabs-v4.000006.20261215T091234Z.add_item.abc.d.json",
        "settings.tabs-v4.00000x.20261215T091234Z.add_item.abc.json",
        "settings.tabs-v4.000007.99991215T091234Z.add_item.abc.json",
        "settings.000008.20261215T091234Z.add_item.abc.json",
        "settings.tabs-v4.000009.20261215T091234Z.add_item.abc.txt",
    };
    for (const std::string &name : foreign) {
        folder.write(Path("history") / name, "{}", 0600);
    }
    // These two names are well formed, so only the kind of entry can rule them out: a folder, and
    // a link even though its target is a regular file.
    folder.folder("history/settings.tabs-v4.000010.20261215T091234Z.add_item.abc.json");
    folder.link("history/settings.tabs-v4.000011.20261215T091234Z.add_item.abc.json",
                (historyFolder() / foreign[0]).native());
    EXPECT_EQ(idsOf(history.snapshots()), std::vector<std::string>{"h1"});

    // The next number follows the last state of this history, not the planted names.
    for (int i = 0; i < 21; ++i) {
        ASSERT_EQ(history.record(bytesOf("{}"), "add_item", bytesOf("{}"), when), std::nullopt);
    }
    const std::vector<HistorySnapshot> snapshots = history.snapshots();
    // One record and 21 more make 22, of which 3 to 22 are kept. Had the planted names counted,
    // the highest, 11, would have made the second record number 12.
    EXPECT_EQ(snapshots.front().id, "h22");
    EXPECT_EQ(snapshots.back().id, "h3");
    for (const std::string &name : foreign) {
        EXPECT_TRUE(std::filesystem::exists(historyFolder() / name)) << name;
    }
}

TEST_F(SettingsHistoryTests, TheLegacyHistoryFollowsAndIsNeverPruned) {
    const SettingsLocation location =
        SettingsLocation::bind(files, SettingsLocation::Request::defaultSettings(folder.path()));
    const SettingsHistory history(files, location);
    ASSERT_TRUE(history.legacy);
    EXPECT_EQ(history.legacy->directory, history.directory);
    // Both histories use the same folder, so the stem alone tells their files apart. Matching on a
    // mere prefix would mix them up.
    EXPECT_EQ(history.legacy->stem, "settings");

    const Path old = folder / "Moorlane" / "history";
    folder.write("Moorlane/history/settings.000002.20261215T091234Z.add_item.abc.json",
                 "{\"docks\":[]}", 0600);
    folder.write("Moorlane/history/settings.000001.20261215T091234Z.add_item.abc.json",
                 "{\"docks\":[]}", 0600);
    // The mode is set explicitly because a folder that others may change is refused, and then
    // nothing would be recorded or listed.
    chmod(old.c_str(), 0700);
    for (int i = 0; i < 22; ++i) {
        ASSERT_EQ(history.record(bytesOf("{}"), "add_item", bytesOf("{}"), when), std::nullopt);
    }
    const std::vector<HistorySnapshot> snapshots = history.snapshots();
    // The limit of 20 applies to the current history only: 22 records shrink to 3 to 22, and the
    // two legacy states follow after them, 20 + 2 = 22. The "legacy:" prefix keeps ids unique
    // although both histories have an h2 in their numbering.
    ASSERT_EQ(snapshots.size(), 22u);
    EXPECT_EQ(snapshots[0].id, "h22");
    EXPECT_EQ(snapshots[19].id, "h3");
    EXPECT_EQ(snapshots[20].id, "legacy:h2");
    EXPECT_EQ(snapshots[21].id, "legacy:h1");
    EXPECT_EQ(snapshots[21].sourceFormat, 3);
    // Here the location knows where the legacy document lived, so the snapshot can name its
    // source; with an explicit location the same format leaves it empty.
    EXPECT_EQ(snapshots[21].sourceURL, location.legacySourceURL);
}

TEST_F(SettingsHistoryTests, AFolderOfAnotherUserOrOpenToOthersIsNeverUsed) {
    const Bytes state = bytesOf("{}");
    const std::string planted = "settings.tabs-v4.000001.20261215T091234Z.add_item.abc.json";

    // Owned by someone else: this history belongs to another user ID than the folder's.
    folder.write(Path("history") / planted, "{}", 0600);
    // With an acceptable mode, ownership remains the only ground for refusing the folder.
    chmod(historyFolder().c_str(), 0700);
    // The third argument is the user ID that the folder must belong to. Using one above the real
    // ID makes the test's own folder count as a stranger's, without needing root to change its
    // owner.
    const SettingsHistory stranger(files, explicitLocation(), geteuid() + 1);
    EXPECT_TRUE(stranger.snapshots().empty());
    const std::optional<SettingsHistory::Failure> failure =
        stranger.record(state, "add_item", state, when);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, "the folder " + historyFolder().native() +
                                   " is not a folder of this user that only this user may change");

    // Writable by the group.
    const SettingsHistory history(files, explicitLocation());
    // The owner is right this time, so the refusal has to come from the group's write permission.
    chmod(historyFolder().c_str(), 0770);
    EXPECT_TRUE(history.snapshots().empty());
    // A value here is a failure. The listing that follows shows that the refused record added no
    // file and that the one already there was left alone.
    EXPECT_TRUE(history.record(state, "add_item", state, when));
    EXPECT_EQ(namesIn(historyFolder()), std::vector<std::string>{planted});

    // A link to a folder of the user's own.
    std::filesystem::remove_all(historyFolder());
    const Path elsewhere = folder.folder("elsewhere");
    // The target would be accepted if it were reached directly, being this user's and 0700, so the
    // refusal can only be due to the link.
    chmod(elsewhere.c_str(), 0700);
    folder.link("history", elsewhere.native());
    EXPECT_TRUE(history.record(state, "add_item", state, when));
    EXPECT_TRUE(namesIn(elsewhere).empty());
}

TEST_F(SettingsHistoryTests, PlantedAndOversizedFilesAreNeverRestored) {
    const SettingsHistory history(files, explicitLocation());
    ASSERT_EQ(history.record(bytesOf("{}"), "add_item", bytesOf("{}"), when), std::nullopt);
    const std::string big = "settings.tabs-v4.000002.20261215T091234Z.add_item.abc.json";
    // One byte above the limit under a valid name. Such a file still appears in the listing and
    // keeps its number, but its format is 0 and load returns nothing.
    folder.write(Path("history") / big,
                 std::string(static_cast<std::size_t>(SettingsStore::maxFileSize) + 1, ' '), 0600);
    std::vector<HistorySnapshot> snapshots = history.snapshots();
    ASSERT_EQ(idsOf(snapshots), (std::vector<std::string>{"h2", "h1"}));
    EXPECT_EQ(snapshots[0].sourceFormat, 0);
    EXPECT_EQ(snapshots[0].load(), std::nullopt);

    if (geteuid() != 0) {
        GTEST_SKIP() << "handing a file to another user needs root";
    }
    const std::string planted = "settings.tabs-v4.000003.20261215T091234Z.add_item.abc.json";
    const Path plantedPath = folder.write(Path("history") / planted, "{}", 0600);
    ASSERT_EQ(chown(plantedPath.c_str(), 4242, 4242), 0);
    EXPECT_EQ(idsOf(history.snapshots()), (std::vector<std::string>{"h2", "h1"}));
    // A listed file handed to another user afterwards is not read either.
    snapshots = history.snapshots();
    // The names sort in ascending order, so index 0 is the file of number 1, while the listing is
    // newest first and has h1 at index 1. The snapshot was taken before the change of owner, so
    // load must examine the file again when it is called.
    ASSERT_EQ(chown((historyFolder() / namesIn(historyFolder())[0]).c_str(), 4242, 4242), 0);
    EXPECT_EQ(snapshots[1].load(), std::nullopt);
}

TEST_F(SettingsHistoryTests, ARecordThatCannotStoreAnswersAndLeavesNothing) {
    folder.write("history", "a file in the folder's place", 0600);
    const SettingsHistory history(files, explicitLocation());
    std::optional<SettingsHistory::Failure> failure =
        history.record(bytesOf("{}"), "add_item", bytesOf("{}"), when);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, "the folder " + historyFolder().native() +
                                   " is not a folder of this user that only this user may change");

    std::filesystem::remove(historyFolder());
    // A regular file as the parent makes creating the folder impossible even for root, which
    // missing permissions would not. The reason therefore speaks of creation, not of a folder that
    // was found and refused.
    folder.write("blocker", "", 0600);
    const SettingsLocation inside = SettingsLocation::bind(
        files, SettingsLocation::Request::explicitFile(
                   Url::fileURL((folder / "blocker" / "settings.tabs-v4.json").native())));
    failure = SettingsHistory(files, inside).record(bytesOf("{}"), "add_item", bytesOf("{}"), when);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason,
              "the folder " + (folder / "blocker" / "history").native() + " cannot be created");
}

TEST_F(SettingsHistoryTests, AFailedWriteLeavesNoPartFileAndATakenNameMovesOn) {
    platform::sim::FaultyFiles faulty;
    const SettingsHistory history(faulty, explicitLocation());
    ASSERT_EQ(history.record(bytesOf("{\"n\":1}"), "add_item", bytesOf("{}"), when), std::nullopt);
    const std::vector<std::string> before = namesIn(historyFolder());

    // The pattern matches the hidden name under which a state is written before it gets its final
    // one, so the fault strikes before anything is published. It is used up by one matching call,
    // and the next record can write again.
    faulty.failNext(platform::sim::SystemCall::write, "*/history/.*.state.*", ENOSPC);
    const std::optional<SettingsHistory::Failure> failure =
        history.record(bytesOf("{\"n\":2}"), "add_item", bytesOf("{}"), when);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, std::generic_category().message(ENOSPC));
    // The comparison includes hidden names, so a staged file left behind by the failed write would
    // show.
    EXPECT_EQ(namesIn(historyFolder()), before);

    // Another writer took number 2 between the listing and the creation.
    faulty.failNext(platform::sim::FileOp::publish, "*/settings.tabs-v4.000002.*", EEXIST);
    ASSERT_EQ(history.record(bytesOf("{\"n\":3}"), "add_item", bytesOf("{}"), when), std::nullopt);
    // The clash is only simulated, so no file with number 2 exists. The record answers EEXIST by
    // trying the next number and succeeds as 3, leaving a gap in the listing.
    EXPECT_EQ(idsOf(history.snapshots()), (std::vector<std::string>{"h3", "h1"}));
}

TEST_F(SettingsHistoryTests, AStateStagedBeforeTheLockIsNamedOnlyWhenItIsRecorded) {
    platform::sim::FaultyFiles faulty;
    const SettingsHistory history(faulty, explicitLocation());
    const Bytes previous = bytesOf("{\"n\":1}");
    const Bytes written = bytesOf("");
    const std::vector<std::string> none;
    // Leaves out hidden names and so sees published states only. Where leftovers matter, the test
    // uses namesIn directly.
    const auto listed = [&] {
        std::vector<std::string> names = namesIn(historyFolder());
        std::erase_if(names, [](const std::string &name) { return name.starts_with('.'); });
        return names;
    };

    // Written under a hidden name that no listing shows; another writer records number 1
    // meanwhile, so the staged state becomes number 2, with the fingerprint of what was written,
    // given after the state was staged (the digest taken by the commit, here of other bytes, so
    // that a name from the bytes themselves shows).
    // Only a write that goes ahead makes the folder: not one staged while the call may still
    // be refused.
    EXPECT_FALSE(history.stage(previous, "add_item", when));
    EXPECT_FALSE(std::filesystem::exists(historyFolder()));
    // The last argument permits making the folder; without it, stage returns nothing while the
    // folder is missing. The later calls can omit it because the folder exists by then.
    std::optional<SettingsHistory::Staged> staged = history.stage(previous, "add_item", when, true);
    ASSERT_TRUE(staged && staged->file);
    EXPECT_EQ(listed(), none);
    staged->naming(written, Sha256::hash(bytesOf("abc")));
    ASSERT_EQ(history.record(bytesOf("{}"), "undo", bytesOf("{}"), when), std::nullopt);
    // The staged state is handed over by move: record publishes its file or reports its failure.
    // The variable must be given a new stage before it is used again.
    ASSERT_EQ(history.record(previous, "add_item", written, when, std::move(staged)), std::nullopt);
    const std::string second =
        "settings.tabs-v4.000002.20261215T091234Z.add_item.ba7816bf8f01.json";
    EXPECT_EQ(namesIn(historyFolder()),
              (std::vector<std::string>{"settings.tabs-v4.000001.20261215T091234Z.undo."
                                        "44136fa355b3.json",
                                        second}));
    std::ifstream in(historyFolder() / second);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"n\":1}");

    // A write that failed ahead is reported by the record, which does not write it again.
    faulty.failNext(platform::sim::SystemCall::write, "*/history/.*.state.*", ENOSPC);
    staged = history.stage(previous, "add_item", when);
    // A failed write still returns a Staged, holding a failure in place of a file, unlike the
    // missing folder, which gave no Staged at all.
    ASSERT_TRUE(staged && staged->failure);
    const std::optional<SettingsHistory::Failure> failure =
        history.record(previous, "add_item", written, when, std::move(staged));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, std::generic_category().message(ENOSPC));
    // The injected fault was used up by stage. A record that wrote the state itself would have
    // succeeded and left a third file.
    EXPECT_EQ(namesIn(historyFolder()).size(), 2u);

    // The folder replaced after the state was staged: the state goes to the folder now there,
    // examined again, and the staged file with the old folder.
    staged = history.stage(previous, "add_item", when);
    ASSERT_TRUE(staged && staged->file);
    // The rename takes the hidden staged file along, so the path of the history folder no longer
    // leads to it.
    std::filesystem::rename(historyFolder(), folder / "old-history");
    ASSERT_EQ(mkdir(historyFolder().c_str(), 0700), 0);
    ASSERT_EQ(history.record(previous, "add_item", written, when, std::move(staged)), std::nullopt);
    // The new folder is empty, so numbering begins at 1 again. No digest was given through naming
    // this time, so the fingerprint comes from the written bytes passed to record.
    EXPECT_EQ(listed(), std::vector<std::string>{
                            "settings.tabs-v4.000001.20261215T091234Z.add_item.e3b0c44298fc.json"});
    // Only the two published states remain; a staged file not cleaned up would be counted as a
    // third.
    EXPECT_EQ(namesIn(folder / "old-history").size(), 2u);
}

// A settings file of any valid name keeps its states: a name derived from a long stem is cut to
// fit (storepaths::derivedName), and listed, numbered and pruned as any other.
TEST_F(SettingsHistoryTests, AFileOfAnyValidNameKeepsItsStates) {
    // Builds a name of exactly the given number of bytes, five of them for ".json". Whole units
    // are added while they fit and "x" fills the rest, so no multi-byte character is split. For
    // 254 bytes and the three-byte euro sign, 249 bytes are left, which is 83 units and no filler.
    // The size must be at least 5.
    const auto repeated = [](std::size_t bytes, const std::string &unit) {
        std::string text;
        while (text.size() + unit.size() + 5 <= bytes) {
            text += unit;
        }
        text += std::string(bytes - 5 - text.size(), 'x');
        return text + ".json";
    };
    // A published name adds 53 bytes to the stem here: 7 for the number, 17 for the time, 11 for
    // the operation, 13 for the fingerprint, each with its dot, and 5 for ".json". The 170-byte
    // name gives 165 + 53 = 218 and fits the usual Linux limit of 255; the 210-byte name gives 205
    // + 53 = 258 and has to be cut.
    const std::vector<std::string> names = {
        "a.json",           repeated(170, "n"),      repeated(210, "n"),
        repeated(255, "n"), repeated(255, "\u00e9"), repeated(254, "\u20ac")};
    for (const std::string &name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        // Starting without a history makes numbering begin at 1 for each name, which the ids h22
        // and h3 below depend on.
        std::filesystem::remove_all(historyFolder());
        const Path file =
            folder.write(name, R"({"schema":"moorlane-tabs","schemaVersion":5})", 0600);
        const SettingsLocation location = SettingsLocation::bind(
            files, SettingsLocation::Request::explicitFile(Url::fileURL(file.native())));
        ASSERT_EQ(location.effectiveURL.filePath(), file.native());
        const SettingsHistory history(files, location);
        // The stem is kept at full length; only the names of stored files are shortened.
        EXPECT_EQ(history.stem, name.substr(0, name.size() - 5));
        for (std::size_t n = 1; n <= SettingsHistory::keptStates + 2; ++n) {
            const std::string text = "{\"n\":" + std::to_string(n) + "}";
            ASSERT_EQ(history.record(bytesOf(text), "set_option", bytesOf(text), when),
                      std::nullopt);
        }
        const std::vector<HistorySnapshot> snapshots = history.snapshots();
        ASSERT_EQ(snapshots.size(), SettingsHistory::keptStates);
        EXPECT_EQ(snapshots.front().id, "h22");
        EXPECT_EQ(snapshots.front().load(), bytesOf("{\"n\":22}"));
        EXPECT_EQ(snapshots.back().id, "h3");
        const std::vector<std::string> stored = namesIn(historyFolder());
        EXPECT_EQ(stored.size(), SettingsHistory::keptStates);
        for (const std::string &entry : stored) {
            EXPECT_LE(entry.size(), std::size_t{255}) << entry;
            // A cut at a fixed byte count could fall inside a two-byte or three-byte character,
            // which is what the accented and euro names are there to reveal.
            EXPECT_TRUE(unicode::isValidUtf8(entry)) << entry;
        }
        std::filesystem::remove(file);
    }
}

// A writer killed after its change landed left the state before it staged, named by what the
// change wrote. Whether that writer is gone is told by the lock it held on the file, which ended
// with it: listed and stored at once, before its parent reaps it (until then its pid still names
// a process, a zombie). A live writer's state, staged for the same bytes, is its own.
TEST_F(SettingsHistoryTests, AKilledWritersStateIsListedAndStoredBeforeItsWriterIsReaped) {
    const SettingsHistory history(files, explicitLocation());
    const platform::LinuxProcesses processes;
    ASSERT_EQ(history.record(bytesOf("{\"n\":0}"), "add_item", bytesOf("{\"n\":1}"), when),
              std::nullopt);
    const Bytes previous = bytesOf("{\"n\":1}");
    const Bytes landed = bytesOf("{\"n\":2}");
    // Forks a child that stages a state, names it after the landed bytes and then sleeps with the
    // lock held. The parent waits for one byte from the child, so on return the staged file is
    // complete, named and locked.
    const auto stagingWriter = [&](Clock::time_point at) {
        int staged[2];
        EXPECT_EQ(pipe2(staged, O_CLOEXEC), 0);
        const pid_t pid = platform::inChild([&] {
            close(staged[0]);
            std::optional<SettingsHistory::Staged> state = history.stage(previous, "add_item", at);
            // Without the lock the test would prove nothing, so the child ends early and sends no
            // byte.
            if (!state || !state->file || !state->file->holdsLock()) {
                return 1;
            }
            state->naming(landed, Sha256::hash(landed));
            [[maybe_unused]] auto told = write(staged[1], "+", 1);
            // Keeps the process, and with it the staged state and its lock, in place until
            // SIGKILL, which runs no destructors and so leaves the file behind.
            pause();
            return 0;
        });
        // The child then holds the only write end. If it ends early, read returns 0 and the check
        // fails instead of blocking forever.
        close(staged[1]);
        char told = 0;
        EXPECT_EQ(read(staged[0], &told, 1), 1);
        close(staged[0]);
        return pid;
    };
    // Ends and reaps a child on every way out of the test, including an early return from an
    // ASSERT. The kill has to come before the wait because a paused child would never end by
    // itself. A second kill does no harm: the pid of an unreaped child is not given to another
    // process.
    struct Ending {
        pid_t pid;
        ~Ending() {
            kill(pid, SIGKILL);
            platform::exitStatusOf(pid);
        }
    };
    const Ending killed{stagingWriter(when)};
    // Staged later: taken for a dead writer's, it would be the one stored.
    const Ending live{stagingWriter(when + std::chrono::hours(1))};
    ASSERT_EQ(kill(killed.pid, SIGKILL), 0);
    ASSERT_TRUE(platform::waitUntilEndedUnreaped(killed.pid));
    // Confirms the premise: judged by its pid alone, the killed writer would still count as alive.
    ASSERT_TRUE(processes.isAlive(killed.pid));

    // The extra arguments let the listing take in the dead writer's state, still under its hidden
    // name, as number 2 after the recorded number 1.
    const std::vector<HistorySnapshot> listed = history.snapshots(&processes, landed);
    ASSERT_EQ(idsOf(listed), (std::vector<std::string>{"h2", "h1"}));
    // The live writer staged an hour later, so this time shows that the killed writer's state was
    // chosen.
    EXPECT_EQ(listed[0].savedAt, when);
    EXPECT_EQ(listed[0].written, SettingsHistory::fingerprint(landed));
    EXPECT_EQ(listed[0].load(), previous);

    history.sweepLeftovers(processes, landed);
    const std::string stored = "settings.tabs-v4.000002.20261215T091234Z.add_item." +
                               SettingsHistory::fingerprint(landed) + ".json";
    std::vector<std::string> names = namesIn(historyFolder());
    // The live writer's hidden file and the stored states 1 and 2. The dot sorts first, so index 0
    // is the hidden one and index 2 is the newly stored state.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(names[0].starts_with(".")) << names[0]; // the live writer's
    EXPECT_NE(names[0].find("." + std::to_string(live.pid) + "-locked-"), std::string::npos);
    EXPECT_EQ(names[2], stored);
    EXPECT_EQ(platform::contentsOf(historyFolder() / stored), "{\"n\":1}");
    // The id listed before the sweep must still name the same state once it is stored.
    EXPECT_EQ(idsOf(history.snapshots(&processes, landed)), (std::vector<std::string>{"h2", "h1"}));
}

TEST(SettingsHistoryValues, FingerprintAndFormat) {
    EXPECT_EQ(SettingsHistory::fingerprint({}), "e3b0c44298fc");
    EXPECT_EQ(SettingsHistory::fingerprint(bytesOf("abc")), "ba7816bf8f01");
    // Format 0 stands for a document that is not recognised. An object with neither a schema nor
    // sharedTabs counts as legacy 3. A moorlane-tabs version must be a whole number from 1 to
    // 9007199254740991, which is 2^53 - 1: 4.0 passes as 4, while 4.5, true and the next larger
    // integer do not.
    const struct {
        const char *json;
        std::int64_t format;
    } cases[] = {
        {R"({"docks":[]})", 3},
        {R"({})", 3},
        {R"({"schema":"moorlane-tabs","schemaVersion":5})", 5},
        {R"({"schema":"moorlane-tabs","schemaVersion":4.0})", 4},
        {R"({"schema":"moorlane-tabs","schemaVersion":true})", 0},
        {R"({"schema":"moorlane-tabs","schemaVersion":0})", 0},
        {R"({"schema":"moorlane-tabs","schemaVersion":4.5})", 0},
        {R"({"schema":"moorlane-tabs","schemaVersion":9007199254740992})", 0},
        {R"({"schema":"moorlane-tabs","schemaVersion":9007199254740991})", 9007199254740991},
        {R"({"schema":"other","schemaVersion":5})", 0},
        {R"({"sharedTabs":{}})", 0},
        {R"([])", 0},
        {"not json", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsHistory::format(bytesOf(c.json)), c.format) << c.json;
    }
    // Parsing has to undo stamping exactly, since a listing gets the time back from the file name.
    // The display form has separators and is not accepted in names.
    EXPECT_EQ(SettingsHistory::parseStamp("20261215T091234Z"), when);
    EXPECT_EQ(SettingsHistory::stamp(when), "20261215T091234Z");
    EXPECT_EQ(SettingsHistory::display(when), "2026-12-15T09:12:34Z");
}

// ---- Restoration ----

HistorySnapshot snapshotOf(std::optional<Bytes> bytes, std::string id = "h4") {
    HistorySnapshot snapshot;
    snapshot.id = std::move(id);
    // A state without bytes gets format 0, as a listed file that cannot be loaded does.
    snapshot.sourceFormat = bytes ? SettingsHistory::format(*bytes) : 0;
    snapshot.sourceURL = Url::fileURL("/restore/settings.tabs-v4.json");
    // The function holds its own copy of the bytes, so the snapshot stays usable after the
    // argument is gone. An empty optional plays the part of a file that can no longer be read.
    snapshot.load = [bytes] { return bytes; };
    return snapshot;
}

TEST(SettingsHistoryRestoration, AReadyStateComesBackByteForByte) {
    SettingsFixture fixture;
    fixture.dock("D", DockEdge::bottom).shared({SettingsFixture::app("Mail")});
    const Bytes stored = fixture.bytes();

    // The last argument is the present value of the assistant switch. It agrees with the stored
    // state here, so nothing is adjusted and the stored bytes come back without being encoded
    // again.
    const SettingsHistory::Restoration same =
        SettingsHistory::restoration(snapshotOf(stored), "General", true);
    EXPECT_EQ(same.bytes, stored);
    EXPECT_TRUE(same.adjustedKeys.empty());
    EXPECT_EQ(same.sourceFormat, 5);
    // Without a present value there is nothing to preserve, so the stored bytes are again returned
    // unchanged.
    EXPECT_EQ(SettingsHistory::restoration(snapshotOf(stored), "General", std::nullopt).bytes,
              stored);

    // The user's switch for assistants is never taken back by an undo.
    const SettingsHistory::Restoration adjusted =
        SettingsHistory::restoration(snapshotOf(stored), "General", false);
    EXPECT_EQ(adjusted.adjustedKeys, std::vector<std::string>{"assistantAccess"});
    EXPECT_FALSE(adjusted.settings.assistantAccess);
    // Once a key has been adjusted the stored bytes no longer fit the settings, so the result must
    // be a fresh encoding of them.
    EXPECT_EQ(adjusted.bytes, SettingsStore::encode(adjusted.settings));
    EXPECT_NE(adjusted.bytes, stored);
}

TEST(SettingsHistoryRestoration, ALegacyStateIsEncodedInTheCurrentSchema) {
    // There is no schema key, so this reads as format 3. sourceFormat goes on reporting 3, while
    // the returned bytes are of format 5.
    const Bytes legacy = bytesOf(R"({"version":3,"sharedLayout":{"items":[]},"docks":[]})");
    const SettingsHistory::Restoration restored =
        SettingsHistory::restoration(snapshotOf(legacy), "General", std::nullopt);
    EXPECT_EQ(restored.sourceFormat, 3);
    EXPECT_EQ(restored.bytes, SettingsStore::encode(restored.settings));
    EXPECT_EQ(SettingsHistory::format(restored.bytes), 5);
}

TEST(SettingsHistoryRestoration, FailuresNameTheState) {
    const struct {
        std::optional<Bytes> bytes;
        std::string reason; // the whole reason, or its start when it ends in ": "
    } cases[] = {
        {std::nullopt, "the stored state h4 cannot be read any more"},
        {bytesOf(R"({"schema":"moorlane-tabs","schemaVersion":9,"sharedTabs":{}})"),
         "the stored state h4 uses tabs schema 9 of a later version of Moorlane"},
        {bytesOf(R"({"schema":"moorlane-tabs","schemaVersion":5,"docks":5})"),
         "the stored state h4 cannot be restored: "},
    };
    for (const auto &c : cases) {
        try {
            // Unlike record, which returns its Failure, restoration throws it.
            SettingsHistory::restoration(snapshotOf(c.bytes), "General", std::nullopt);
            // Reached only if restoration returned, which would mean that a broken state was
            // accepted.
            ADD_FAILURE() << c.reason;
        } catch (const SettingsHistory::Failure &failure) {
            if (c.reason.ends_with(": ")) {
                EXPECT_TRUE(failure.reason.starts_with(c.reason)) << failure.reason;
                // The general text must be followed by the actual cause, so a reason that stops at
                // the colon fails.
                EXPECT_GT(failure.reason.size(), c.reason.size());
            } else {
                EXPECT_EQ(failure.reason, c.reason);
            }
        }
    }
}

TEST_F(SettingsHistoryTests, AStatePrunedAfterListingCannotBeReadAnyMore) {
    const SettingsHistory history(files, explicitLocation());
    ASSERT_EQ(history.record(bytesOf("{}"), "add_item", bytesOf("{}"), when), std::nullopt);
    const std::vector<HistorySnapshot> snapshots = history.snapshots();
    std::filesystem::remove_all(historyFolder());
    // The snapshot outlives its file because load reads only when called, and the missing file
    // then becomes a Failure. If the listing were empty, at(0) would throw std::out_of_range,
    // which this check reports as the wrong type.
    EXPECT_THROW(SettingsHistory::restoration(snapshots.at(0), "General", std::nullopt),
                 SettingsHistory::Failure);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
