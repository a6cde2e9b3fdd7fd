/*
 * Drives SettingsStore's writing, decoding and loading against real files in a temporary folder,
 * with faults injected into the file calls and a virtual clock in place of real waiting. Small
 * helpers build documents and turn a thrown write failure into text, so a test can compare an
 * outcome with one string. The fixture wires one set of file, clock, queue and process services
 * into the stores a test makes, so a fault armed on the files or a step of the clock reaches them.
 * The write tests cover size, file mode, links, expected contents and lock waits; the load tests
 * cover what is reported, copied or moved aside.
 */
#include "foundation/Coding.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsStore.h"
#include "core/store/SettingsStoreLoadReport.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/VirtualTime.h"
#include "tests/core/store/ForeignLock.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::modeOf;
using platform::TemporaryFolder;
using StoreError = SettingsStore::StoreError;
using Failure = SettingsFileLock::Failure;
using LoadResult = SettingsStore::LoadResult;
using json = nlohmann::json;

Url fileURL(const Path &path) { return Url::fileURL(path.native()); }

std::string textOf(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// The failure `run` throws, as text naming its kind.
std::string failureOf(const std::function<void()> &run) {
    // Only the two exception types caught here become text. An exception of another type passes
    // through to the caller, which is why the unexaminable file further down is tested with its
    // own try block.
    try {
        run();
    } catch (const StoreError &error) {
        // The enumerator's number is the index, so these names must keep the order of
        // StoreError::Kind and grow with it.
        const char *kinds[] = {"tooLarge", "notReadable", "conflict"};
        return kinds[static_cast<int>(error.kind())];
    } catch (const Failure &failure) {
        // A busy lock carries no code in the text, while other failures do: a full disk gives
        // "unavailable(28)" on Linux.
        return failure.kind() == Failure::Kind::busy
                   ? std::string("busy")
                   : "unavailable(" + std::to_string(failure.code()) + ")";
    }
    return "written";
}

// A new default document (its identifiers are new every time).
Bytes currentDocument() { return SettingsStore::encode(DockSettings{}); }

// A current document with one preset whose two targets this version cannot read.
Bytes documentWithTwoUnreadableTargets() {
    DockSettings settings;
    // The right-hand side is built before the assignment, so the preset captures the settings
    // while they still have no presets.
    settings.presets = {DockPreset{1,
                                   "Desk",
                                   {},
                                   PresetContent::capturing(settings),
                                   {DockItem::app("/Applications/Mail.app")}}};
    json document = parseDocument(textOf(SettingsStore::encode(settings)));
    // The targets are put in after encoding, by editing the JSON directly. The inner braces form
    // two objects, giving [{"kind":7},{"kind":7}], and decoding must count both as dropped.
    document["presets"][0]["openOnLoad"] = json::array({{{"kind", 7}}, {{"kind", 7}}});
    return bytesOf(writeDocument(document));
}

// Fixture shared by the tests: a fresh temporary folder, fault-injecting files over the real ones,
// and virtual time that moves only when a test or a waiting call moves it.
class SettingsStoreWriteTest : public ::testing::Test {
  protected:
    // The umask belongs to the whole process and would otherwise come from the environment. With
    // 022, a file created as 0666 would end up 0644, so a mode of 0600 in these tests can't be the
    // work of a strict umask.
    SettingsStoreWriteTest() { umask(022); }

    // Passing the main loop is what lets the store tell the main thread from others; the lock test
    // also builds a store without it to compare the two.
    SettingsStore storeAt(const Path &file) {
        return SettingsStore(fileURL(file), services, time.mainLoop());
    }
    // The names in the folder, hidden ones (temporary files) included.
    std::vector<std::string> namesIn(const Path &folder) const {
        std::vector<std::string> names;
        // Iterating throws if the folder doesn't exist, so call this only once something has
        // created it.
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename());
        }
        // Directory order is unspecified; sorting makes the result comparable with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // "<name>-<the virtual wall clock's seconds>.json".
    static std::string stamped(const std::string &name) { return name + "-1767225600.json"; }

    // The declaration order matters: members are initialized from top to bottom, and later ones
    // use earlier ones. The faulty files need the real ones, the services need the files, time and
    // processes, and the paths need the temporary folder.
    TemporaryFolder temp;
    platform::LinuxFiles real;
    platform::sim::FaultyFiles files{real};
    platform::sim::VirtualTime time;
    platform::LinuxProcesses processes;
    SettingsFileLock::Services services{files, time.clock(), time.queues(), processes};
    // This only composes a path. The folder appears when a test or a store write creates it, and
    // some tests depend on its absence at the start.
    const Path folder = temp / "Moorlane";
    const Path settings = folder / "settings.tabs-v4.json";
};

TEST_F(SettingsStoreWriteTest, TooLargeBytesAreRefusedBeforeAnyLock) {
    const SettingsStore store = storeAt(settings);
    const Bytes over(SettingsStore::maxFileSize + 1, 'x');
    try {
        store.write(over);
        FAIL() << "written";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::tooLarge);
        EXPECT_EQ(error.bytes(), SettingsStore::maxFileSize + 1);
    }
    // The conditional form must make the same size check, even though its expectation of no file
    // would hold here.
    EXPECT_EQ(failureOf([&] { store.write(over, std::nullopt, 5); }), "tooLarge");
    // The lock would have created the missing folder.
    EXPECT_FALSE(std::filesystem::exists(folder));

    // The limit itself is allowed: maxFileSize bytes are written, and one byte more is refused.
    store.write(Bytes(SettingsStore::maxFileSize, 'x'));
    EXPECT_EQ(std::filesystem::file_size(settings), SettingsStore::maxFileSize);
}

TEST_F(SettingsStoreWriteTest, EveryWriteLeavesAnOwnerOnlyFileAndNoTemporaryFile) {
    const SettingsStore store = storeAt(settings);
    // A missing folder is created.
    store.write(bytesOf("one"));
    EXPECT_EQ(contentsOf(settings), "one");
    EXPECT_EQ(modeOf(settings), 0600u);

    // A file someone made world-readable is replaced by an owner-only one.
    temp.write("Moorlane/settings.tabs-v4.json", "loose", 0644);
    // The second argument is what the file must hold now, the third the seconds to wait for the
    // lock. Zero is enough here because nothing else holds it.
    store.write(bytesOf("two"), bytesOf("loose"), 0);
    EXPECT_EQ(contentsOf(settings), "two");
    EXPECT_EQ(modeOf(settings), 0600u);

    const DockSettings document;
    store.save(document);
    // The same object is encoded again, since its identifiers are part of the bytes; a second
    // default document would not match.
    EXPECT_EQ(contentsOf(settings), textOf(SettingsStore::encode(document)));
    EXPECT_EQ(modeOf(settings), 0600u);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"settings.tabs-v4.json"});

    // A failed replacement leaves the old file and no temporary file.
    files.failNext(platform::sim::FileOp::publish, "*", ENOSPC);
    // The fault applies to the next publish on any path, so the new bytes have been prepared but
    // can't take the file's place. The error number must come through in the failure.
    EXPECT_EQ(failureOf([&] { store.write(bytesOf("three")); }),
              "unavailable(" + std::to_string(ENOSPC) + ")");
    EXPECT_EQ(contentsOf(settings), textOf(SettingsStore::encode(document)));
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"settings.tabs-v4.json"});
}

TEST_F(SettingsStoreWriteTest, ALinkedSettingsFileIsWrittenThrough) {
    // The target starts as 0644, so the 0600 expected below shows that the write tightened the
    // target's mode too.
    const Path target = temp.write("dotfiles/m.json", "old", 0644);
    // A relative link is resolved from the folder holding it: Moorlane/../dotfiles/m.json leads to
    // dotfiles/m.json in the temporary folder.
    const Path link = temp.link("Moorlane/settings.tabs-v4.json", "../dotfiles/m.json");
    const SettingsStore store = storeAt(link);

    store.write(bytesOf("new"));
    // This looks at the link itself. Renaming a new file over the link's path would leave a
    // regular file here and the target unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contentsOf(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);

    store.write(bytesOf("newer"), bytesOf("new"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contentsOf(target), "newer");
    EXPECT_TRUE(hiddenNamesIn(temp / "dotfiles").empty());
    EXPECT_TRUE(hiddenNamesIn(folder).empty());

    // While the target's folder is held, the write is busy even though the
    // link's own folder is free: both writers lock the target's folder.
    ForeignLock holder(temp / "dotfiles");
    EXPECT_EQ(failureOf([&] { store.write(bytesOf("blocked")); }), "busy");
    EXPECT_EQ(contentsOf(target), "newer");
}

TEST_F(SettingsStoreWriteTest, WritesHappenOnlyWhenTheExpectationHolds) {
    const struct {
        const char *name;
        std::optional<std::string> onDisk;    // absent: no file
        std::optional<std::string> expecting; // absent: expecting no file
        std::string outcome;
    } cases[] = {
        {"no file, none expected", std::nullopt, std::nullopt, "written"},
        {"a file, none expected", "present", std::nullopt, "conflict"},
        {"one byte differs", "abcd", "abce", "conflict"},
        {"one byte more", "abcd", "abcde", "conflict"},
        {"the bytes expected", "abcd", "abcd", "written"},
        {"no file, bytes expected", std::nullopt, "abcd", "conflict"},
    };
    for (const auto &c : cases) {
        // Each case starts without the folder, so neither a file nor a leftover from the case
        // before can decide the outcome. Removing a missing folder is not an error.
        std::filesystem::remove_all(folder);
        if (c.onDisk) {
            temp.write("Moorlane/settings.tabs-v4.json", *c.onDisk);
        }
        const SettingsStore store = storeAt(settings);
        // An empty optional means "there must be no file", not "don't check"; the unconditional
        // write is the overload with one argument.
        const std::optional<Bytes> expected =
            c.expecting ? std::optional<Bytes>(bytesOf(*c.expecting)) : std::nullopt;
        EXPECT_EQ(failureOf([&] { store.write(bytesOf("new"), expected, 0); }), c.outcome)
            << c.name;
        if (c.outcome == "written") {
            EXPECT_EQ(contentsOf(settings), "new") << c.name;
            EXPECT_EQ(modeOf(settings), 0600u) << c.name;
        } else if (c.onDisk) {
            EXPECT_EQ(contentsOf(settings), *c.onDisk) << c.name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(settings)) << c.name;
        }
        // hiddenNamesIn returns an empty list when the folder can't be opened, so this also holds
        // if a refused write never created the folder.
        EXPECT_TRUE(hiddenNamesIn(folder).empty()) << c.name;
    }

    // A file that cannot be examined is not taken for an absent one.
    temp.write("Moorlane/settings.tabs-v4.json", "abcd");
    // The file exists but asking for its facts fails. Treating that failure as absence would
    // satisfy the expectation of no file and overwrite "abcd".
    files.failNext(platform::sim::FileOp::facts, "*/settings.tabs-v4.json", EACCES);
    try {
        storeAt(settings).write(bytesOf("new"), std::nullopt, 0);
        FAIL() << "written";
    } catch (const SettingsStore::FileReadError &error) {
        EXPECT_EQ(error.kind(), SettingsStore::FileReadError::Kind::noPermission);
    }
    EXPECT_EQ(contentsOf(settings), "abcd");
}

TEST_F(SettingsStoreWriteTest, TheMainThreadNeverWaitsForTheLock) {
    temp.write("Moorlane/settings.tabs-v4.json", "old");
    ForeignLock holder(folder);
    const SettingsStore store = storeAt(settings);
    // Without a main loop the store can't recognize the main thread, so its writes wait like those
    // on a queue.
    const SettingsStore withoutLoop(fileURL(settings), services);

    // On the main thread: one attempt, no time passes.
    std::int64_t start = time.nowNanoseconds();
    EXPECT_EQ(failureOf([&] { store.write(bytesOf("new")); }), "busy");
    EXPECT_EQ(time.nowNanoseconds() - start, 0);

    // Elsewhere (and in a process without a main loop): five seconds.
    std::string fromQueue;
    // Starting at -1 makes the lower bound below fail if the queued block never finishes.
    std::int64_t waited = -1;
    time.queues().serial("writer")->async([&] {
        const std::int64_t began = time.nowNanoseconds();
        fromQueue = failureOf([&] { store.write(bytesOf("new")); });
        waited = time.nowNanoseconds() - began;
    });
    // Six seconds take the clock past the five-second limit, so the queued write gives up within
    // this call. The block refers to local variables and must finish before the test does.
    time.advance(6);
    EXPECT_EQ(fromQueue, "busy");
    EXPECT_GE(waited, 5'000'000'000);
    // The upper bound leaves a tenth of a second for a last retry that ends after the limit.
    EXPECT_LT(waited, 5'100'000'000);

    start = time.nowNanoseconds();
    // Nothing advances the clock here; the waiting write itself moves virtual time on.
    EXPECT_EQ(failureOf([&] { withoutLoop.write(bytesOf("new")); }), "busy");
    EXPECT_GE(time.nowNanoseconds() - start, 5'000'000'000);

    // The conditional write uses its caller's time-out.
    start = time.nowNanoseconds();
    EXPECT_EQ(failureOf([&] { store.write(bytesOf("new"), bytesOf("old"), 0.05); }), "busy");
    // 0.05 seconds are 50,000,000 nanoseconds, met exactly. The wait happens although this is the
    // main thread, because the caller asked for it.
    EXPECT_EQ(time.nowNanoseconds() - start, 50'000'000);
    EXPECT_EQ(contentsOf(settings), "old");

    holder.release();
    store.write(bytesOf("new"));
    EXPECT_EQ(contentsOf(settings), "new");
}

TEST_F(SettingsStoreWriteTest, DecodeCountsWhatItLeavesOut) {
    const Bytes current = currentDocument();
    const SettingsStore::Decoded clean = SettingsStore::decode(current);
    EXPECT_EQ(clean.dropped, 0);
    // Decoding keeps the identifiers found in the document, so encoding again gives back the same
    // bytes.
    EXPECT_EQ(SettingsStore::encode(clean.settings), current);

    EXPECT_EQ(SettingsStore::decode(documentWithTwoUnreadableTargets()).dropped, 2);
    // An unreadable entry is left out and counted, but text that isn't JSON, or a "docks" value
    // that isn't a list, makes the whole decode throw.
    EXPECT_ANY_THROW(SettingsStore::decode(bytesOf("not json")));
    EXPECT_ANY_THROW(SettingsStore::decode(bytesOf(R"({"schema":"moorlane-tabs","docks":7})")));

    // Bytes that can't be decoded yield false instead of an exception, and so does valid JSON of
    // the wrong shape, such as [1,2].
    EXPECT_FALSE(SettingsStore::needsWriteBack(bytesOf("not json")));
    EXPECT_FALSE(SettingsStore::needsWriteBack(bytesOf("[1,2]")));
    EXPECT_FALSE(SettingsStore::needsWriteBack(current));
    // Read with the same source every time, an older document derives the same identifiers.
    EXPECT_FALSE(SettingsStore::needsWriteBack(bytesOf(R"({"docks":[],"version":2})")));
}

TEST_F(SettingsStoreWriteTest, LoadingReportsMissingReadableAndDroppedEntries) {
    int recoveries = 0;
    SettingsStore store = storeAt(settings);
    store.willRecoverUnreadable = [&] { ++recoveries; };

    // Missing, also while another process holds the lock (no lock is taken),
    // and through a link that leads nowhere.
    temp.folder("Moorlane");
    {
        ForeignLock holder(folder);
        // Only the result is given, so the comparison also requires the drop count, copies and
        // bytes to keep their defaults.
        EXPECT_EQ(store.loadReporting(), SettingsStore::LoadReport{LoadResult::missing()});
    }
    const Path dangling = temp.link("elsewhere/settings.tabs-v4.json", "../nowhere.json");
    EXPECT_EQ(storeAt(dangling).load(), LoadResult::missing());

    // A readable current document: no copies.
    const Bytes current = currentDocument();
    temp.write("Moorlane/settings.tabs-v4.json", textOf(current));
    SettingsStore::LoadReport report = store.loadReporting();
    EXPECT_EQ(report, (SettingsStore::LoadReport{
                          LoadResult::loaded(SettingsStore::decode(current).settings), 0,
                          std::nullopt, std::nullopt, current}));

    // Two entries left out: the bytes read are kept once as the unread copy.
    const Bytes lossy = documentWithTwoUnreadableTargets();
    temp.write("Moorlane/settings.tabs-v4.json", textOf(lossy));
    report = store.loadReporting();
    EXPECT_EQ(report.result.kind(), LoadResult::Kind::loaded);
    EXPECT_EQ(report.dropped, 2);
    // ASSERT stops the test if there is no copy, because the next lines dereference the optional.
    ASSERT_EQ(report.unreadCopy, fileURL(folder / stamped("settings.unread")));
    EXPECT_EQ(contentsOf(report.unreadCopy->filePath()), textOf(lossy));
    EXPECT_EQ(modeOf(report.unreadCopy->filePath()), 0600u);
    EXPECT_EQ(report.before10Copy, std::nullopt);
    EXPECT_EQ(report.bytes, lossy);

    // A document from before version 1.0 keeps its copy.
    const std::string older = R"({"docks":[],"version":2})";
    temp.write("Moorlane/settings.tabs-v4.json", older);
    report = store.loadReporting();
    EXPECT_EQ(report.result.kind(), LoadResult::Kind::loaded);
    // Unlike the unread and corrupt copies, this name carries no time stamp.
    ASSERT_EQ(report.before10Copy, fileURL(folder / "settings.before-1.0.json"));
    EXPECT_EQ(contentsOf(report.before10Copy->filePath()), older);

    // The hook must stay silent for missing files, dropped entries and older documents alike; it
    // belongs to files that could not be read or decoded.
    EXPECT_EQ(recoveries, 0);
}

TEST_F(SettingsStoreWriteTest, OnlyBytesReadWholeThatFailToDecodeAreMovedAside) {
    int recoveries = 0;
    SettingsStore store = storeAt(settings);
    store.willRecoverUnreadable = [&] { ++recoveries; };
    const Path corrupt = folder / stamped("settings.corrupt");

    // Not JSON: moved aside beside the file, reported with the new name.
    temp.write("Moorlane/settings.tabs-v4.json", "not json");
    EXPECT_EQ(store.loadReporting(),
              SettingsStore::LoadReport{LoadResult::corrupt(fileURL(corrupt))});
    EXPECT_EQ(contentsOf(corrupt), "not json");
    EXPECT_FALSE(std::filesystem::exists(settings));
    EXPECT_EQ(recoveries, 1);

    // The same second again: the earlier copy is never replaced, and the file stays.
    temp.write("Moorlane/settings.tabs-v4.json", "still not json");
    // The clock hasn't moved, so the corrupt name is the same and already taken. The report then
    // carries no new name, which tells the caller that the file was not moved.
    EXPECT_EQ(store.load(), LoadResult::corrupt(std::nullopt));
    EXPECT_EQ(contentsOf(corrupt), "not json");
    EXPECT_EQ(contentsOf(settings), "still not json");
    std::filesystem::remove(corrupt);

    // The cases below share this expected report: corrupt, with no new name, no copies and no
    // bytes.
    const SettingsStore::LoadReport leftInPlace{LoadResult::corrupt(std::nullopt)};
    const struct {
        const char *name;
        std::function<void()> prepare;
    } stays[] = {
        // A later version of this document names its schema: kept for it.
        {"the tabs schema, undecodable",
         [&] {
             temp.write("Moorlane/settings.tabs-v4.json",
                        R"({"schema":"moorlane-tabs","schemaVersion":5,"docks":7})");
         }},
        // Its bytes were never seen; they may well be good.
        {"grown past the limit",
         [&] {
             temp.write("Moorlane/settings.tabs-v4.json",
                        std::string(SettingsStore::maxFileSize + 1, 'x'));
         }},
        {"no permission to open",
         [&] {
             temp.write("Moorlane/settings.tabs-v4.json", "not json");
             files.failAlways(platform::sim::FileOp::openForReading, "*/settings.tabs-v4.json",
                              EACCES);
         }},
        {"a read that fails",
         [&] {
             temp.write("Moorlane/settings.tabs-v4.json", "not json");
             files.failAlways(platform::sim::FileOp::readOpened, "*/settings.tabs-v4.json", EIO);
         }},
        {"a folder in its place", [&] { temp.folder("Moorlane/settings.tabs-v4.json"); }},
        // Recovery never waits for the lock.
        {"another writer holds the lock",
         [&] { temp.write("Moorlane/settings.tabs-v4.json", "not json"); }},
    };
    for (const auto &c : stays) {
        std::filesystem::remove_all(folder);
        recoveries = 0;
        c.prepare();
        // The lock is taken after the case's preparation, which creates the folder to be locked,
        // and goes away at the end of the pass.
        std::optional<ForeignLock> holder;
        if (std::string(c.name) == "another writer holds the lock") {
            holder.emplace(folder);
        }
        EXPECT_EQ(store.loadReporting(), leftInPlace) << c.name;
        // The failAlways faults last until cleared; left armed, they would make later cases fail
        // for an earlier case's reason.
        files.clear();
        EXPECT_TRUE(std::filesystem::exists(settings)) << c.name;
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"settings.tabs-v4.json"}) << c.name;
        // The hook runs once even when the file then stays where it is, so a call to it doesn't
        // mean that anything was moved.
        EXPECT_EQ(recoveries, 1) << c.name;
    }
}

TEST_F(SettingsStoreWriteTest, AnUnreadableLinkedFileIsMovedAsideBesideItsTarget) {
    temp.write("dotfiles/m.json", "not json");
    const Path link = temp.link("Moorlane/settings.tabs-v4.json", "../dotfiles/m.json");
    // The copy lands in the target's folder but is named after "settings", not after the target's
    // own name, m.json.
    const Url moved = fileURL(temp / "dotfiles" / stamped("settings.corrupt"));
    EXPECT_EQ(storeAt(link).load(), LoadResult::corrupt(moved));
    EXPECT_EQ(contentsOf(moved.filePath()), "not json");
    // The link survives and now leads nowhere, since its target has been renamed.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(SettingsStoreWriteTest, AFileRepairedBeforeTheLockIsTakenLoads) {
    // A writer finishes between the failed read and the recovery.
    temp.write("Moorlane/settings.tabs-v4.json", "half");
    SettingsStore store = storeAt(settings);
    const Bytes repaired = currentDocument();
    // The hook runs after "half" has failed to decode and before the recovery takes the lock,
    // which is the moment another writer could finish.
    store.willRecoverUnreadable = [&] {
        temp.write("Moorlane/settings.tabs-v4.json", textOf(repaired));
    };
    const SettingsStore::LoadReport report = store.loadReporting();
    EXPECT_EQ(report.result.kind(), LoadResult::Kind::loaded);
    // The report must hold the repaired bytes, so the recovery has to read the file again rather
    // than act on its first read; otherwise it would move a good file aside.
    EXPECT_EQ(report.bytes, repaired);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
