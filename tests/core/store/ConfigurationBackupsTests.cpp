/*
 * Exercises ConfigurationBackups on real folders and files: how snapshots rotate through five slot
 * files, when a daily one is due, which files count as backups, how a lock held elsewhere is met,
 * and what remains on disk after a failed or killed capture. The fixture sets up a temporary
 * settings folder; tests capture export documents, list the snapshots and also read the slot files
 * directly, so the class is not judged by its own word alone. Failures become short words that
 * compare like any other value. The last tests replace the file layer with one that injects errors
 * or holds a call.
 */
#include "core/store/ConfigurationBackups.h"

#include "core/store/SettingsStore.h"
#include "core/transfer/SettingsExport.h"
#include "foundation/Coding.h"
#include "foundation/Sha256.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/ForkedChild.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::modeOf;
using platform::TemporaryFolder;
using Failure = ConfigurationBackups::Failure;
using Reason = ConfigurationBackups::Reason;
using Snapshot = ConfigurationBackups::Snapshot;
using nlohmann::json;

// What a call ended with, as a short word.
std::string outcomeOf(const std::function<void()> &run) {
    // An exception of any other type passes through and fails the test, instead of being reported
    // under a wrong word.
    try {
        run();
    } catch (const Failure &failure) {
        // There is no default branch, so a compiler that warns about unhandled enum values points
        // here when a kind is added.
        switch (failure.kind()) {
        case Failure::Kind::unsafePath:
            return "unsafePath";
        case Failure::Kind::io:
            return "io";
        case Failure::Kind::invalidBackup:
            return "invalidBackup";
        case Failure::Kind::noAvailableSlot:
            return "noAvailableSlot";
        }
    } catch (const SettingsExport::ImportError &error) {
        // Only the size limit is told apart; the other import errors share one word because no
        // test needs more.
        return error.kind() == SettingsExport::ImportError::Kind::tooLarge ? "tooLarge"
                                                                           : "importError";
    } catch (const DecodingError &) {
        return "decodingError";
    }
    return "done";
}

json jsonOf(const std::string &text) { return json::parse(text); }

// A setup of one dock on the display, which has that name.
DockSettings settingsOn(const std::string &display) {
    DockSettings settings;
    // The random id makes two documents for the same display differ, so a test that compares
    // contents has to keep the bytes it captured.
    settings.docks = {DockConfig({.id = Uuid::random(), .displayUUID = display})};
    return settings;
}

// The export document the application makes of the setup on that display.
Bytes exportOn(const std::string &display, const std::string &name) {
    return SettingsExport::make(settingsOn(display), {{display, name}}, "/home/u", std::nullopt, {},
                                "1.0", "test")
        .encoded();
}

// Holds an exclusive flock on a folder from a child process until destroyed.
class LockHolder {
  public:
    // Returns only once the child has the lock, so a test never races with it. One pipe carries
    // the child's answer, the other keeps the child waiting. The child opens the folder itself
    // because an flock belongs to the open file, and a descriptor shared through fork would share
    // the lock too.
    explicit LockHolder(const Path &folder) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child must give up its copy of the write end. Otherwise the pipe would stay open
            // through the child itself, and its read below would never see the end of the stream.
            close(release_[1]);
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // A failure to open or lock is reported as 0 instead of leaving the parent to wait.
            char signal = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!write(ready[1], &signal, 1);
            (void)!read(release_[0], &signal, 1);
            // Ends the child without running exit handlers or flushing output buffers copied from
            // the test process, which would repeat the parent's output.
            _exit(0);
        }
        // With the parent's write end closed, a child that dies early makes the read below return
        // at once. The answer then keeps its initial 0 and the constructor throws.
        close(ready[1]);
        close(release_[0]);
        char signal = 0;
        (void)!read(ready[0], &signal, 1);
        close(ready[0]);
        if (signal != 1) {
            throw std::runtime_error("the child could not lock the folder");
        }
    }
    ~LockHolder() {
        // Closing the write end is the release signal: the child's read returns, it exits, and the
        // kernel drops the lock. Waiting for it means the lock is gone, and no zombie is left,
        // when the destructor returns.
        close(release_[1]);
        waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
};

class ConfigurationBackupsTest : public ::testing::Test {
  protected:
    // The order of these members matters, as they are initialised from top to bottom: the folder
    // has to exist before the paths built on it, and the file and process layers before the
    // backups object that is given them.
    TemporaryFolder temp;
    platform::LinuxFiles files;
    platform::LinuxProcesses processes;
    Path settingsFolder = temp.folder("Moorlane");
    // Only a path at this point. The folder itself appears with the first capture, and several
    // tests rely on it being absent until then.
    Path backupFolder = settingsFolder / "configuration-backups";
    ConfigurationBackups backups = backupsIn(settingsFolder);

    // Another decoder lets a test decide what the export reader answers, whatever bytes are
    // captured.
    ConfigurationBackups backupsIn(const Path &folder,
                                   ExportDecoder decoder = SettingsExport::decode) {
        return ConfigurationBackups::forApplicationDirectory(
            files, processes, Url::fileURL(folder.native()), std::move(decoder));
    }

    // An export document whose displays name the capture, so slots differ.
    static Bytes document(const std::string &tag) {
        return exportOn("DISPLAY-" + tag, "Screen " + tag);
    }

    void capture(Reason reason, double now, const std::string &tag = "x") {
        backups.capture(document(tag), reason, now);
    }

    // Slot name → generation of every listed snapshot.
    std::map<std::string, std::int64_t> generations() {
        // The map is ordered by slot name, so the order of the listing is lost; tests about that
        // order walk the snapshots themselves.
        std::map<std::string, std::int64_t> found;
        for (const Snapshot &snapshot : backups.snapshots()) {
            found[snapshot.id] = snapshot.generation;
        }
        return found;
    }

    Snapshot listed(const std::string &id) {
        for (const Snapshot &snapshot : backups.snapshots()) {
            if (snapshot.id == id) {
                return snapshot;
            }
        }
        // Throwing makes a missing slot fail the test at once, where an empty snapshot could slip
        // through a later comparison.
        throw std::runtime_error("no snapshot in " + id);
    }
};

TEST_F(ConfigurationBackupsTest, FirstCaptureCreatesTheFolderAndWritesAVerifiableSlot) {
    EXPECT_TRUE(backups.snapshots().empty());
    EXPECT_FALSE(std::filesystem::exists(backupFolder)) << "listing creates nothing";

    const Bytes exported = exportOn("A-1", "Studio");
    // The time ends in a quarter, which a double holds exactly, so it can be compared without a
    // tolerance after its trip through the JSON text.
    backups.capture(exported, Reason::beforeChange, 1000.25);

    // Folder and file are open to their owner only. Later tests show that other modes are refused
    // when the files are read back.
    EXPECT_EQ(modeOf(backupFolder), 0700u);
    EXPECT_EQ(modeOf(backupFolder / "backup-1.json"), 0600u);
    const std::vector<Snapshot> listing = backups.snapshots();
    ASSERT_EQ(listing.size(), 1u);
    const Snapshot &snapshot = listing[0];
    EXPECT_EQ(snapshot.id, "backup-1.json");
    EXPECT_EQ(snapshot.generation, 1);
    EXPECT_EQ(snapshot.createdAt, 1000.25);
    EXPECT_EQ(snapshot.reason, Reason::beforeChange);
    EXPECT_EQ(snapshot.lastDailyAt, std::nullopt);

    // The file: compact, keys sorted (a canonical rewrite changes nothing),
    // the metadata member, and the digest of exactly the rest.
    const std::string file = contentsOf(backupFolder / "backup-1.json");
    json whole = jsonOf(file);
    // The json type keeps object keys sorted and dump() adds no spaces, so parsing and dumping
    // gives the same text only if the file was written in that form.
    EXPECT_EQ(whole.dump(), file);
    const json metadata = whole["automaticConfigurationBackup"];
    EXPECT_EQ(metadata["format"], "moorlane-configuration-backup-1");
    EXPECT_EQ(metadata["generation"], 1);
    EXPECT_EQ(metadata["reason"], "beforeChange");
    // Without any daily snapshot the member is left out of the file, not written as null.
    EXPECT_FALSE(metadata.contains("lastDailyAt"));
    // The digest cannot cover the member that holds it, so that member is taken out before
    // hashing.
    whole.erase("automaticConfigurationBackup");
    const std::string payload = whole.dump();
    EXPECT_EQ(snapshot.digest, Sha256::hex(Sha256::hash(payload)));
    EXPECT_EQ(metadata["digest"], snapshot.digest);
    EXPECT_EQ(whole, jsonOf(std::string(exported.begin(), exported.end())))
        << "the payload is the export document itself";

    // data(for:) gives the whole file, which reads as the export it was.
    const Bytes data = backups.data(snapshot);
    EXPECT_EQ(std::string(data.begin(), data.end()), file);
    const SettingsExport back = SettingsExport::decode(data);
    EXPECT_FALSE(back.isBareSettingsFile);
    EXPECT_EQ(back.displays, (std::vector<ExportedDisplay>{{"A-1", "Studio"}}));
    EXPECT_EQ(back.settings, SettingsExport::decode(exported).settings);
    EXPECT_TRUE(hiddenNamesIn(backupFolder).empty()) << "no temporary file is left";
}

TEST_F(ConfigurationBackupsTest, BothInitialisersNameTheSameFolder) {
    const ConfigurationBackups direct(files, processes, Url::fileURL(backupFolder.native()),
                                      SettingsExport::decode);
    EXPECT_EQ(backups.directory(), direct.directory());
    const auto slashed = ConfigurationBackups::forApplicationDirectory(
        files, processes, Url::fileURL(settingsFolder.native() + "/"), SettingsExport::decode);
    EXPECT_EQ(slashed.directory(), direct.directory());

    // Captured through one object and listed through the other, which shows that they share the
    // folder on disk and not just an equal path.
    direct.capture(document("a"), Reason::daily, 5);
    EXPECT_EQ(generations(), (std::map<std::string, std::int64_t>{{"backup-1.json", 1}}));
    EXPECT_FALSE(std::filesystem::exists(backupFolder / "configuration-backups"))
        << "never nested twice";
}

TEST_F(ConfigurationBackupsTest, SnapshotsRotateThroughTheFiveSlotsByGeneration) {
    // Fills the slots in order, so slot number and generation agree from 1 to 5 and each later
    // replacement is easy to follow.
    for (int i = 1; i <= 5; ++i) {
        capture(Reason::beforeChange, 100.0 * i, std::to_string(i));
    }
    EXPECT_EQ(generations(), (std::map<std::string, std::int64_t>{{"backup-1.json", 1},
                                                                  {"backup-2.json", 2},
                                                                  {"backup-3.json", 3},
                                                                  {"backup-4.json", 4},
                                                                  {"backup-5.json", 5}}));
    // The sixth capture replaces generation 1 in backup-1.json, the seventh generation 2 in
    // backup-2.json. A generation is one more than the highest present, whatever slot it lands in.
    capture(Reason::beforeChange, 600, "6");
    capture(Reason::beforeChange, 700, "7");
    const std::vector<Snapshot> listing = backups.snapshots();
    // Pairs in a vector keep the order in which the snapshots are listed, which the map from
    // generations() would hide.
    std::vector<std::pair<std::string, std::int64_t>> order;
    for (const Snapshot &snapshot : listing) {
        order.emplace_back(snapshot.id, snapshot.generation);
    }
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::int64_t>>{{"backup-2.json", 7},
                                                                        {"backup-1.json", 6},
                                                                        {"backup-5.json", 5},
                                                                        {"backup-4.json", 4},
                                                                        {"backup-3.json", 3}}))
        << "newest first; each new snapshot replaced the oldest";
    EXPECT_TRUE(hiddenNamesIn(backupFolder).empty());
}

TEST_F(ConfigurationBackupsTest, TheNewestDailySnapshotSurvivesBeforeChangeSnapshots) {
    capture(Reason::daily, 100, "daily");
    for (int i = 2; i <= 5; ++i) {
        capture(Reason::beforeChange, 100.0 * i, std::to_string(i));
    }
    // A daily capture now would replace the daily one (it is the oldest).
    {
        // Works on a copy so that the daily capture leaves the original slots as they are for the
        // second half of the test. The copied folder and files need modes 0700 and 0600 to count
        // as backups, and the copy takes the modes over.
        TemporaryFolder other;
        std::filesystem::copy(settingsFolder, other.path() / "Moorlane",
                              std::filesystem::copy_options::recursive);
        const auto copy = backupsIn(other.path() / "Moorlane");
        copy.capture(document("d2"), Reason::daily, 900);
        const std::vector<Snapshot> listing = copy.snapshots();
        ASSERT_EQ(listing.size(), 5u);
        EXPECT_EQ(listing[0].id, "backup-1.json");
        EXPECT_EQ(listing[0].reason, Reason::daily);
        EXPECT_EQ(listing[0].generation, 6);
    }
    // Before-change captures replace the oldest before-change snapshot instead.
    capture(Reason::beforeChange, 600, "6");
    // The daily snapshot has generation 1 and is the oldest, yet it is passed over: capture 6
    // takes backup-2.json, which held generation 2, and capture 7 takes backup-3.json, which held
    // 3.
    capture(Reason::beforeChange, 700, "7");
    const Snapshot daily = listed("backup-1.json");
    EXPECT_EQ(daily.reason, Reason::daily);
    EXPECT_EQ(daily.generation, 1);
    EXPECT_EQ(generations(), (std::map<std::string, std::int64_t>{{"backup-1.json", 1},
                                                                  {"backup-2.json", 6},
                                                                  {"backup-3.json", 7},
                                                                  {"backup-4.json", 4},
                                                                  {"backup-5.json", 5}}));
    // Each before-change snapshot carries the daily snapshot's time.
    EXPECT_EQ(daily.lastDailyAt, 100.0);
    // The two times are separate: this snapshot was made at 700 but still names 100 as the time of
    // the last daily one.
    EXPECT_EQ(listed("backup-3.json").lastDailyAt, 100.0);
    EXPECT_EQ(listed("backup-3.json").createdAt, 700.0);
}

TEST_F(ConfigurationBackupsTest, TheDailyRuleCountsElapsedSeconds) {
    int produced = 0;
    // Counts its calls, since building an export that is then not needed would be wasted work.
    const auto producer = [&] {
        ++produced;
        return document(std::to_string(produced));
    };
    EXPECT_TRUE(backups.captureDailyIfNeeded(producer, 1000)) << "no daily time recorded";
    EXPECT_EQ(listed("backup-1.json").lastDailyAt, 1000.0);

    // A before-change snapshot in between keeps measuring from the daily one.
    capture(Reason::beforeChange, 50000);
    // 86399 seconds after the daily snapshot is one short of a day, so nothing is due; at exactly
    // 86400 it is. The capture at 50000 plays no part in the sum.
    EXPECT_FALSE(backups.captureDailyIfNeeded(producer, 1000 + 86399));
    EXPECT_EQ(produced, 1) << "the producer is asked only when a snapshot is due";
    EXPECT_TRUE(backups.captureDailyIfNeeded(producer, 1000 + 86400));
    EXPECT_EQ(produced, 2);
    EXPECT_EQ(backups.snapshots().front().reason, Reason::daily);
    EXPECT_EQ(backups.snapshots().front().lastDailyAt, 87400.0);

    // The clock went back one second before the newest daily time.
    EXPECT_TRUE(backups.captureDailyIfNeeded(producer, 87399));
    EXPECT_EQ(produced, 3);
    // One before-change snapshot and three daily ones, all in slots that were still free.
    EXPECT_EQ(backups.snapshots().size(), 4u);

    // The producer's failure is handed on and nothing is written.
    const auto failing = []() -> Bytes { throw std::runtime_error("no export"); };
    EXPECT_THROW(backups.captureDailyIfNeeded(failing, 1e9), std::runtime_error);
    EXPECT_EQ(backups.snapshots().size(), 4u);
}

TEST_F(ConfigurationBackupsTest, SlotsThatAreNotValidSnapshotsAreSkippedAndNeverReplaced) {
    for (int i = 1; i <= 5; ++i) {
        capture(Reason::beforeChange, i, std::to_string(i));
    }
    TemporaryFolder outside;
    // Hand-edited by one byte: a display name changes, the digest no longer fits.
    {
        std::string text = contentsOf(backupFolder / "backup-1.json");
        // Both names have eight characters, so the text stays valid JSON of the same length, and
        // the file is written anew with mode 0600. Only the digest can give the change away.
        text.replace(text.find("Screen 1"), 8, "Screen 9");
        std::filesystem::remove(backupFolder / "backup-1.json");
        temp.write("Moorlane/configuration-backups/backup-1.json", text, 0600);
    }
    // Truncated.
    {
        const std::string text = contentsOf(backupFolder / "backup-2.json");
        std::filesystem::resize_file(backupFolder / "backup-2.json", text.size() / 2);
    }
    // Wrong mode.
    chmod((backupFolder / "backup-3.json").c_str(), 0644);
    // A symbolic link to a valid snapshot elsewhere.
    std::filesystem::copy_file(backupFolder / "backup-4.json", outside / "valid.json");
    std::filesystem::remove(backupFolder / "backup-4.json");
    std::filesystem::create_symlink(outside / "valid.json", backupFolder / "backup-4.json");
    // A second hard link.
    ASSERT_EQ(link((backupFolder / "backup-5.json").c_str(), (outside / "twin.json").c_str()), 0);

    // Read after the damage was done, so that the comparison below shows what the refused captures
    // did, not what the test did.
    std::map<std::string, std::string> before;
    for (const std::string_view name : ConfigurationBackups::names) {
        before[std::string(name)] = contentsOf(backupFolder / name);
    }
    EXPECT_TRUE(backups.snapshots().empty());
    // Every slot is occupied by something that is not a valid snapshot. Such a file is neither
    // free nor replaceable, so a capture has nowhere to go, whatever its reason.
    EXPECT_EQ(outcomeOf([&] { capture(Reason::beforeChange, 10); }), "noAvailableSlot");
    EXPECT_EQ(outcomeOf([&] { capture(Reason::daily, 10); }), "noAvailableSlot");
    for (const std::string_view name : ConfigurationBackups::names) {
        EXPECT_EQ(contentsOf(backupFolder / name), before[std::string(name)]) << name;
    }
    // Equal contents would not reveal a link that had been swapped for a regular file, so this is
    // checked separately.
    EXPECT_TRUE(std::filesystem::is_symlink(backupFolder / "backup-4.json"));
    EXPECT_TRUE(hiddenNamesIn(backupFolder).empty());

    // One slot freed: the capture goes there, and the damaged ones stay.
    std::filesystem::remove(backupFolder / "backup-3.json");
    // The generation starts at 1 again, because no valid snapshot is left to count on from.
    capture(Reason::beforeChange, 11);
    EXPECT_EQ(generations(), (std::map<std::string, std::int64_t>{{"backup-3.json", 1}}));
}

// Slots whose digest fits what they hold but whose content the export reader refuses are no
// backups either: the reader still reads every slot, and reads it as it reads any export.
TEST_F(ConfigurationBackupsTest, SlotsWithAFittingDigestThatTheReaderRefusesAreSkipped) {
    for (int i = 1; i <= 5; ++i) {
        capture(Reason::beforeChange, i, std::to_string(i));
    }
    const std::string key(ConfigurationBackups::metadataKey);
    // The slot rewritten with `change` made to its payload and the digest made to fit again;
    // `tail` goes after the document's text.
    const auto rewrite = [&](const std::string &name, const std::function<void(json &)> &change,
                             const std::string &tail = "") {
        // The metadata is taken out, the payload changed, the digest computed over the compact
        // text of what remains, and the metadata put back. Generation and reason stay as they
        // were, so only the export reader can object to the slot. The tail lies outside the
        // digest.
        json document = json::parse(contentsOf(backupFolder / name));
        json metadata = document[key];
        document.erase(key);
        change(document);
        metadata["digest"] = Sha256::hex(Sha256::hash(writeCompact(document)));
        document[key] = metadata;
        std::filesystem::remove(backupFolder / name);
        temp.write("Moorlane/configuration-backups/" + name, writeCompact(document) + tail, 0600);
    };
    // Not an export of this application.
    rewrite("backup-1.json", [](json &document) { document["format"] = "other"; });
    // A NUL byte and more text after the document.
    rewrite(
        "backup-2.json", [](json &) {}, std::string(1, '\0') + "{}");
    // Settings without a dock.
    rewrite("backup-3.json", [](json &document) { document["settings"]["docks"] = json::array(); });
    // Newer than this reader.
    rewrite("backup-4.json", [](json &document) { document["formatVersion"] = 99; });

    EXPECT_EQ(generations(), (std::map<std::string, std::int64_t>{{"backup-5.json", 5}}));
    // The damaged slots are never replaced: only the valid one is.
    std::map<std::string, std::string> before;
    for (const std::string_view name : ConfigurationBackups::names) {
        before[std::string(name)] = contentsOf(backupFolder / name);
    }
    // With four slots refused, the single valid one is also the oldest valid one, so the new
    // snapshot overwrites it and takes generation 6.
    capture(Reason::beforeChange, 6, "6");
    for (const std::string_view name : ConfigurationBackups::names) {
        if (name != "backup-5.json") {
            EXPECT_EQ(contentsOf(backupFolder / name), before[std::string(name)]) << name;
        }
    }
    EXPECT_EQ(generations(), (std::map<std::string, std::int64_t>{{"backup-5.json", 6}}));
    EXPECT_NE(contentsOf(backupFolder / "backup-5.json").find("Screen 6"), std::string::npos);

    // Given its own format version back, a slot is a backup again.
    rewrite("backup-4.json",
            [](json &document) { document["formatVersion"] = SettingsExport::formatVersion; });
    // The slot returns with its old generation 4: being refused had not marked or changed it.
    EXPECT_EQ(generations(),
              (std::map<std::string, std::int64_t>{{"backup-4.json", 4}, {"backup-5.json", 6}}));
}

TEST_F(ConfigurationBackupsTest, OnlyTheFiveSlotNamesAreBackups) {
    capture(Reason::beforeChange, 1);
    // Exact copies of a valid snapshot, so nothing but the file name can keep them out of the
    // list.
    std::filesystem::copy_file(backupFolder / "backup-1.json", backupFolder / "backup-6.json");
    std::filesystem::copy_file(backupFolder / "backup-1.json", backupFolder / "backup-01.json");
    EXPECT_EQ(generations(), (std::map<std::string, std::int64_t>{{"backup-1.json", 1}}));

    Snapshot renamed = listed("backup-1.json");
    renamed.id = "backup-6.json";
    // Refused before the disk is touched: a directory that is no file URL
    // would fail with unsafePath once opened.
    const ConfigurationBackups elsewhere(
        files, processes, *Url::parse("https://example.com/backups"), SettingsExport::decode);
    // This object's folder is not a file URL, as the listing on the next line proves. Getting
    // invalidBackup instead of unsafePath therefore shows that the name is checked first.
    EXPECT_EQ(outcomeOf([&] { elsewhere.data(renamed); }), "invalidBackup");
    EXPECT_EQ(outcomeOf([&] { elsewhere.snapshots(); }), "unsafePath");
}

TEST_F(ConfigurationBackupsTest, DataForASnapshotWhoseSlotChangedFails) {
    for (int i = 1; i <= 5; ++i) {
        capture(Reason::beforeChange, i, std::to_string(i));
    }
    // Both snapshots are taken while all five slots hold their first contents. The sixth capture
    // then replaces backup-1.json alone, which makes one of them stale and leaves the other valid.
    const Snapshot oldest = listed("backup-1.json");
    const Snapshot second = listed("backup-2.json");
    capture(Reason::beforeChange, 6, "6");
    EXPECT_EQ(outcomeOf([&] { backups.data(oldest); }), "invalidBackup");
    EXPECT_EQ(outcomeOf([&] { backups.data(second); }), "done");

    // Any field that differs counts.
    Snapshot edited = second;
    // The slot and its digest still match; the snapshot had no daily time, and giving it one is
    // enough to make it unknown.
    edited.lastDailyAt = 1;
    EXPECT_EQ(outcomeOf([&] { backups.data(edited); }), "invalidBackup");

    std::filesystem::remove_all(backupFolder);
    // A folder that has vanished counts as a snapshot that is gone, not as an error of the file
    // system.
    EXPECT_EQ(outcomeOf([&] { backups.data(second); }), "invalidBackup");
}

TEST_F(ConfigurationBackupsTest, ALockHeldByAnotherProcessFailsAtOnce) {
    capture(Reason::daily, 1);
    // Has to be listed before the lock is taken, since listing needs the lock as well.
    const Snapshot snapshot = listed("backup-1.json");
    // The lock is held until the end of the test, so a call that waited for it instead of failing
    // would hang here.
    const LockHolder holder(backupFolder);
    bool produced = false;
    EXPECT_EQ(outcomeOf([&] { backups.snapshots(); }), "io");
    EXPECT_EQ(outcomeOf([&] { backups.data(snapshot); }), "io");
    EXPECT_EQ(outcomeOf([&] { capture(Reason::beforeChange, 2); }), "io");
    EXPECT_EQ(outcomeOf([&] {
                  backups.captureDailyIfNeeded(
                      [&] {
                          produced = true;
                          return document("x");
                      },
                      1e9);
              }),
              "io");
    // The lock is taken before the daily rule is looked at, so no export is built for a capture
    // that cannot go ahead.
    EXPECT_FALSE(produced);
}

TEST_F(ConfigurationBackupsTest, ADocumentTooLargeWhenFinishedLeavesNothingBehind) {
    // The export itself fits (compact, as the export writer may send it); the
    // metadata member pushes the finished document past the limit.
    const Bytes plain = document("big");
    json padded = json::parse(plain.begin(), plain.end());
    // The second part counts the 13 characters that an empty padding member adds. Filling it with
    // maxFileSize - base - 10 characters gives a document exactly 10 bytes under the limit, less
    // room than the metadata needs.
    const std::size_t base = padded.dump().size() + std::string(R"(,"padding":"")").size();
    padded["padding"] = std::string(ConfigurationBackups::maxFileSize - base - 10, 'p');
    Bytes exported = bytesOf(padded.dump());
    ASSERT_EQ(exported.size(), ConfigurationBackups::maxFileSize - 10);
    EXPECT_EQ(outcomeOf([&] { backups.capture(exported, Reason::beforeChange, 1); }), "tooLarge");
    // is_empty throws for a path that does not exist, so this also shows that the folder had been
    // made before the size was found too large.
    EXPECT_TRUE(std::filesystem::is_empty(backupFolder)) << "no slot and no temporary file";

    // An input beyond the limit is refused by the export reader.
    padded["padding"] = std::string(ConfigurationBackups::maxFileSize - base + 1, 'p');
    exported = bytesOf(padded.dump());
    EXPECT_EQ(outcomeOf([&] { backups.capture(exported, Reason::beforeChange, 1); }), "tooLarge");
}

TEST_F(ConfigurationBackupsTest, CapturesRefuseWhatIsNotAPlainExportBeforeTouchingTheDisk) {
    // A decoder that ignores its input and gives a fixed result, which lets a case reach the
    // checks that come after decoding.
    const auto returning = [](SettingsExport value) {
        return [value](std::span<const std::uint8_t>) { return value; };
    };
    SettingsExport bare;
    bare.isBareSettingsFile = true;
    SettingsExport dropped;
    dropped.droppedItems = 1;
    struct Case {
        const char *name;
        ExportDecoder decoder;
        Bytes bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bare settings", returning(bare), document("x"), "invalidBackup"},
        {"dropped entries", returning(dropped), document("x"), "invalidBackup"},
        {"not an object", returning(SettingsExport()), bytesOf("[1]"), "invalidBackup"},
        {"reader refuses", SettingsExport::decode, bytesOf(R"({"format":"other"})"), "importError"},
        {"not JSON", returning(SettingsExport()), bytesOf("{"), "decodingError"},
    };
    for (const Case &c : cases) {
        const auto refusing = backupsIn(settingsFolder, c.decoder);
        EXPECT_EQ(outcomeOf([&] { refusing.capture(c.bytes, Reason::beforeChange, 1); }),
                  c.expected)
            << c.name;
        // Checked after each case, so that a folder made too early is blamed on the case that made
        // it.
        EXPECT_FALSE(std::filesystem::exists(backupFolder)) << c.name;
    }
    // The export reader on a bare settings document.
    const Bytes settings = SettingsStore::encode(settingsOn("A-1"));
    EXPECT_EQ(outcomeOf([&] { backups.capture(settings, Reason::beforeChange, 1); }),
              "invalidBackup");
}

TEST_F(ConfigurationBackupsTest, OutOfRangeGenerationAndTimeAreRefused) {
    // JSON has no way to write either value as a number, so they are refused before a file is made
    // of them.
    EXPECT_EQ(
        outcomeOf([&] { capture(Reason::beforeChange, std::numeric_limits<double>::quiet_NaN()); }),
        "invalidBackup");
    EXPECT_EQ(
        outcomeOf([&] { capture(Reason::beforeChange, std::numeric_limits<double>::infinity()); }),
        "invalidBackup");

    // A slot written by hand in the documented format, at the largest generation.
    const Bytes exported = document("max");
    json whole = json::parse(exported.begin(), exported.end());
    // The digest text is taken before the metadata member is added, matching what is hashed when a
    // slot is read.
    const std::string payload = whole.dump();
    whole["automaticConfigurationBackup"] = {
        {"format", "moorlane-configuration-backup-1"},
        {"generation", std::numeric_limits<std::int64_t>::max()},
        {"createdAt", 12.5},
        {"reason", "beforeChange"},
        {"digest", Sha256::hex(Sha256::hash(payload))}};
    std::filesystem::create_directory(backupFolder);
    // create_directory is subject to the umask, so the mode is set explicitly; anything but 0700
    // would be refused for that reason instead.
    chmod(backupFolder.c_str(), 0700);
    temp.write("Moorlane/configuration-backups/backup-3.json", whole.dump(), 0600);
    EXPECT_EQ(listed("backup-3.json").generation, std::numeric_limits<std::int64_t>::max());
    // Four slots are free, so space is not the problem: the next generation would be one above the
    // largest 64-bit value.
    EXPECT_EQ(outcomeOf([&] { capture(Reason::beforeChange, 1); }), "invalidBackup");

    // The same file with a generation of 0 or another format tag is no backup.
    for (const json &change : {json{{"generation", 0}}, json{{"format", "other"}}}) {
        json edited = whole;
        edited["automaticConfigurationBackup"].update(change);
        std::filesystem::remove(backupFolder / "backup-3.json");
        temp.write("Moorlane/configuration-backups/backup-3.json", edited.dump(), 0600);
        EXPECT_TRUE(backups.snapshots().empty()) << change.dump();
    }
}

TEST_F(ConfigurationBackupsTest, FoldersThatAreNotSafeAreRefused) {
    // No settings folder: listing is empty, capturing never creates it.
    const auto missing = backupsIn(temp / "absent");
    EXPECT_TRUE(missing.snapshots().empty());
    EXPECT_EQ(outcomeOf([&] { missing.capture(document("a"), Reason::daily, 1); }), "unsafePath");
    EXPECT_FALSE(std::filesystem::exists(temp / "absent"));

    // A backup folder with other bits than 0700, found rather than made here.
    std::filesystem::create_directory(backupFolder);
    chmod(backupFolder.c_str(), 0755);
    EXPECT_EQ(outcomeOf([&] { backups.snapshots(); }), "unsafePath");
    EXPECT_EQ(outcomeOf([&] { capture(Reason::daily, 1); }), "unsafePath");
    // The folder is refused as found and its mode is not corrected.
    EXPECT_EQ(modeOf(backupFolder), 0755u);

    // A backup folder or a settings folder that is a symbolic link.
    std::filesystem::remove(backupFolder);
    // The target has the right mode, which leaves the link as the only reason for refusal.
    const Path real = temp.folder("real");
    chmod(real.c_str(), 0700);
    std::filesystem::create_symlink(real, backupFolder);
    EXPECT_EQ(outcomeOf([&] { backups.snapshots(); }), "unsafePath");
    EXPECT_EQ(outcomeOf([&] { capture(Reason::daily, 1); }), "unsafePath");
    std::filesystem::create_symlink(settingsFolder, temp / "linked");
    const auto linked = backupsIn(temp / "linked");
    EXPECT_EQ(outcomeOf([&] { linked.snapshots(); }), "unsafePath");
    // Nothing was written through the link into its target.
    EXPECT_TRUE(std::filesystem::is_empty(real));
}

TEST_F(ConfigurationBackupsTest, AFolderMadeUnderARestrictiveUmaskGetsMode0700) {
    // This mask would cut a requested 0700 down to 0500 and 0600 down to 0400, so the expected
    // modes come about only if they are set after creation.
    const mode_t previous = umask(0277);
    const std::string outcome = outcomeOf([&] { capture(Reason::daily, 1); });
    // The umask belongs to the whole process, so it is put back before any check that might touch
    // files.
    umask(previous);
    EXPECT_EQ(outcome, "done");
    EXPECT_EQ(modeOf(backupFolder), 0700u);
    EXPECT_EQ(modeOf(backupFolder / "backup-1.json"), 0600u);
    EXPECT_EQ(generations(), (std::map<std::string, std::int64_t>{{"backup-1.json", 1}}));
    // A second capture shows that the folder passes the checks made on one that already exists.
    capture(Reason::beforeChange, 2);
    EXPECT_EQ(generations().size(), 2u);
}

// The slot files and what each holds.
std::map<std::string, std::string> slotsIn(const Path &folder) {
    std::map<std::string, std::string> found;
    for (const std::string_view name : ConfigurationBackups::names) {
        // A missing slot gets no entry, so comparing two of these maps also notices a slot that
        // appeared or vanished.
        if (std::filesystem::exists(folder / name)) {
            found[std::string(name)] = contentsOf(folder / name);
        }
    }
    return found;
}

// A capture whose file calls fail as on a full disk, a failing disk or a refusal: it fails, the
// slots keep what they held, no temporary file stays, and the next capture succeeds.
TEST_F(ConfigurationBackupsTest, FailingFileCallsLeaveTheSlotsAsTheyWereAndNothingBehind) {
    using platform::sim::FileOp;
    using platform::sim::SystemCall;
    // The patterns keep staged files and finished slots apart: a staged name starts with a dot and
    // ends in .tmp, so a fault can be aimed at one stage of a capture.
    const std::string temporary = "*/configuration-backups/.backup-*.tmp";
    const std::string slot = "*/configuration-backups/backup-*.json";
    struct Case {
        const char *name;
        // Snapshots before the capture: none (no folder yet), 2 (a free slot) or 5 (a
        // replacement).
        int existing;
        std::function<void(platform::sim::FaultyFiles &)> inject;
        std::string expected;
        // The snapshot is in place although the call reported a failure.
        bool landed = false;
    };
    // A new snapshot is staged in a temporary file and then put in place: by link when a slot is
    // free, by rename when all five are taken. That is why the two cases start from 2 and 5
    // snapshots. The folder is flushed last, so a failure there is reported although the snapshot
    // has landed.
    const std::vector<Case> cases = {
        {"folder not made", 0,
         [](auto &f) { f.failNext(SystemCall::mkdir, "*/configuration-backups", EACCES); }, "io"},
        {"folder not opened", 2,
         [](auto &f) { f.failNext(FileOp::openFolder, "*/configuration-backups", EACCES); },
         "unsafePath"},
        {"temporary refused", 2, [&](auto &f) { f.failNext(SystemCall::open, temporary, EACCES); },
         "io"},
        {"disk full", 2, [&](auto &f) { f.failAlways(SystemCall::write, temporary, ENOSPC); },
         "io"},
        {"disk full, replacing", 5,
         [&](auto &f) { f.failAlways(SystemCall::write, temporary, ENOSPC); }, "io"},
        {"flush fails", 2, [&](auto &f) { f.failNext(SystemCall::fsync, temporary, EIO); }, "io"},
        {"link fails", 2, [&](auto &f) { f.failNext(SystemCall::link, slot, EIO); }, "io"},
        {"rename fails", 5, [&](auto &f) { f.failNext(SystemCall::rename, slot, EIO); }, "io"},
        {"mode refused", 2, [&](auto &f) { f.failNext(SystemCall::fchmod, temporary, EACCES); },
         "io"},
        {"folder flush fails", 2,
         [](auto &f) { f.failNext(SystemCall::fsync, "*/configuration-backups", EIO); }, "io",
         true},
        // An unreadable slot is neither listed nor free: the capture takes another.
        {"slot unreadable", 2,
         [](auto &f) { f.failAlways(SystemCall::read, "*/backup-1.json", EIO); }, "done", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(backupFolder);
        // The starting snapshots are made through the fixture's own file layer, so the faults
        // below can only strike the capture under test.
        for (int i = 1; i <= c.existing; ++i) {
            capture(Reason::beforeChange, i, std::to_string(i));
        }
        const std::map<std::string, std::string> before = slotsIn(backupFolder);
        platform::sim::FaultyFiles faulty;
        const auto failing = ConfigurationBackups::forApplicationDirectory(
            faulty, processes, Url::fileURL(settingsFolder.native()), SettingsExport::decode);
        c.inject(faulty);
        EXPECT_EQ(outcomeOf([&] { failing.capture(document("new"), Reason::beforeChange, 50); }),
                  c.expected);
        // Proves that the fault was really met; a pattern that matched no call would otherwise go
        // unnoticed, most of all where the capture is expected to succeed.
        EXPECT_GE(faulty.injectedFailures(), 1u);
        faulty.clear();

        const std::map<std::string, std::string> after = slotsIn(backupFolder);
        for (const auto &[name, bytes] : before) {
            // A replacement that landed took the oldest slot; every other slot is untouched.
            if (!(c.landed && c.existing == 5 && name == "backup-1.json")) {
                // A slot that has disappeared reads as an empty text and so shows up as a
                // difference.
                EXPECT_EQ(after.count(name) ? after.at(name) : "", bytes) << name;
            }
        }
        // With the unreadable slot, for instance, 2 snapshots become 3: once reading works again
        // the old slot counts as before, and the new snapshot sits in a third one.
        EXPECT_EQ(backups.snapshots().size(),
                  static_cast<std::size_t>(std::min(5, c.existing + (c.landed ? 1 : 0))));
        // The case in which the folder could not be made has no folder to look into.
        if (std::filesystem::exists(backupFolder)) {
            EXPECT_TRUE(hiddenNamesIn(backupFolder).empty());
        }
        // Uses the object that has just failed, so a lock or other state it had kept would show up
        // now.
        EXPECT_EQ(outcomeOf([&] { failing.capture(document("next"), Reason::beforeChange, 60); }),
                  "done");
    }
}

// The pipe end a child writes to once it reached the call it waits in.
bool toldWithin(int fd, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    // poll also reports a pipe whose writer has gone. The read then returns 0 bytes, so a child
    // that ended without a word gives false, as does a timeout.
    return poll(&ready, 1, milliseconds) == 1 && read(fd, &byte, 1) == 1;
}

// A capture killed at each kind of file call it makes: every slot holds what it held, the
// folder's lock is free at once, and the next capture removes what the killed one staged.
TEST_F(ConfigurationBackupsTest, ACaptureKilledAtAnyFileCallLeavesWholeSnapshotsAndNoLeftovers) {
    using platform::sim::FileOp;
    // One snapshot has to exist, or the capture would find no slot to open and read and those
    // steps would never be reached.
    capture(Reason::daily, 1, "first");
    const std::pair<FileOp, const char *> steps[] = {
        {FileOp::facts, "facts"},
        {FileOp::makeFolder, "makeFolder"},
        {FileOp::openFolder, "openFolder"},
        {FileOp::openedFacts, "openedFacts"},
        {FileOp::list, "list"},
        {FileOp::openForReading, "openForReading"},
        {FileOp::readOpened, "readOpened"},
        {FileOp::stage, "stage"},
        {FileOp::publish, "publish"},
    };
    int round = 0;
    for (const auto &entry : steps) {
        const FileOp op = entry.first;
        const char *const name = entry.second;
        SCOPED_TRACE(name);
        ++round;
        const std::map<std::string, std::string> before = slotsIn(backupFolder);
        int told[2];
        ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
        const FileOp step = op;
        const pid_t child = platform::inChild([&] {
            close(told[0]);
            platform::sim::FaultyFiles held;
            // The child reports that it has reached the call and then sleeps inside it, so the
            // kill strikes at a known point and not after a guessed delay.
            held.holdAlways(step, "*", [&] {
                [[maybe_unused]] auto written = write(told[1], "+", 1);
                pause();
            });
            const auto killed = ConfigurationBackups::forApplicationDirectory(
                held, processes, Url::fileURL(settingsFolder.native()), SettingsExport::decode);
            killed.capture(document("killed"), Reason::beforeChange, 100.0 + round);
            // Reached only if the capture never makes the call; the exit status is then 0 and not
            // that of a killed process.
            return 0;
        });
        // While the parent kept its own write end open, a child that ended silently could not be
        // noticed and the wait would run its full ten seconds.
        close(told[1]);
        const bool reached = toldWithin(told[0], 10'000);
        close(told[0]);
        // SIGKILL cannot be caught, so no destructor or cleanup runs in the child, as in a sudden
        // crash.
        kill(child, SIGKILL);
        EXPECT_EQ(platform::exitStatusOf(child), 128 + SIGKILL);
        // Asserted only after the child has been killed and collected, so leaving the test at this
        // point leaves no process behind.
        ASSERT_TRUE(reached) << "the capture never made that call";

        // Holds for the publish step too, as the child is stopped before the staged file takes its
        // slot.
        EXPECT_EQ(slotsIn(backupFolder), before);
        if (op == FileOp::publish) {
            EXPECT_EQ(hiddenNamesIn(backupFolder).size(), 1u) << "the staged snapshot stays";
        }
        // The lock died with the process; the next capture sweeps what it staged.
        EXPECT_EQ(outcomeOf([&] { capture(Reason::beforeChange, 200.0 + round, name); }), "done");
        EXPECT_TRUE(hiddenNamesIn(backupFolder).empty());
        // The count grows from 1 to 5 over the first four rounds; after that each capture replaces
        // the oldest before-change snapshot.
        EXPECT_EQ(backups.snapshots().size(), std::min<std::size_t>(5, before.size() + 1));
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
