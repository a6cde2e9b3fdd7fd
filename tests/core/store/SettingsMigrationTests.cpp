/*
 * Checks how settings files are published and how their copies are kept, mostly on real files,
 * with single failures injected where an errno matters. New bytes are staged under a hidden
 * temporary name, the caller's final check runs, and then the file takes its real name, either
 * replacing what is there or refusing a taken name. A checkpoint keeps the recovery copy in step
 * with the settings file and moves aside a copy it cannot vouch for. The last tests sweep
 * temporary files whose writers are gone, so they depend on the exact form of those names.
 */
#include "core/store/SettingsMigration.h"

#include "core/store/SettingsStore.h"
#include "foundation/Sha256.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/ForkedChild.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::modeOf;
using platform::TemporaryFolder;
using StoreError = SettingsStore::StoreError;
using LockedFolder = SettingsFileLock::LockedFolder;
using Kind = SettingsRead::Outcome::Kind;

Url fileURL(const Path &path) { return Url::fileURL(path.native()); }

// Turns each outcome into a text so that one comparison covers both type and detail. Handlers are
// tried in order, so the specific errors stand before std::runtime_error, whose own message is
// returned. That is how a test's "refused" or "stale" comes back unchanged.
std::string failureOf(const std::function<void()> &run) {
    try {
        run();
    } catch (const SettingsMigration::TargetAppeared &) {
        return "targetAppeared";
    } catch (const StoreError &error) {
        return error.kind() == StoreError::Kind::conflict      ? "conflict"
               : error.kind() == StoreError::Kind::notReadable ? "notReadable"
                                                               : "tooLarge";
    } catch (const SettingsFileLock::Failure &failure) {
        return "unavailable(" + std::to_string(failure.code()) + ")";
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "done";
}

struct stat statusOf(const Path &path) {
    struct stat status {};
    // lstat describes a link itself and not what it leads to, so the inode and the link count are
    // those of the name asked about.
    lstat(path.c_str(), &status);
    return status;
}

// A stand-in for the settings reader: the bytes {"id": <UUID>, "ok": <bool>}
// read as a ready document with that identifier, or as unusable.
SettingsMigration::CopyVerdict standInEvaluate(const Bytes &bytes, const SettingsLocation &) {
    // The last argument turns parse exceptions off. Bytes that are not JSON give a discarded
    // value, which is no object and so falls through to the unusable verdict.
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_object() && json.value("ok", false)) {
        return {true, Uuid::parse(json.value("id", std::string()))};
    }
    return {};
}

// The extra text goes right before the closing brace and must bring its own comma: ,"n":1 gives
// {"id":"...","ok":true,"n":1}. This changes the bytes while the document keeps its identifier.
std::string document(const Uuid &id, std::string_view extra = "") {
    return R"({"id":")" + id.text() + R"(","ok":true)" + std::string(extra) + "}";
}

class SettingsMigrationTest : public ::testing::Test {
  protected:
    // No lock is taken. The record just holds the device and inode the path leads to at this
    // moment, so it matters whether it is made before or after a folder is moved.
    LockedFolder lockedRecord(const Path &folder) {
        const struct stat status = statusOf(folder);
        return LockedFolder{folder, status.st_dev, status.st_ino, 0};
    }

    // A ready read of the settings file as it is on disk now.
    SettingsRead readyRead(const Uuid &id) {
        // Bytes and binding come from one read, so the settings file must be written before this
        // is called, and a read made earlier goes stale when the file is written again. The
        // settings are not parsed from the bytes; just the identifier is filled in.
        const auto bound = SettingsStore::readWithBinding(real, fileURL(settingsFile));
        DockSettings settings;
        settings.documentID = id;
        SettingsRead read{location(), SettingsRead::Outcome::ready()};
        read.settings = settings;
        read.effectiveBytes = bound.bytes;
        read.targetBinding = bound.binding;
        return read;
    }
    SettingsLocation location() const {
        return SettingsLocation{fileURL(settingsFile), fileURL(settingsFile), std::nullopt,
                                std::nullopt};
    }
    void checkpoint(
        const SettingsRead &read, platform::Files &files,
        const SettingsMigration::FinalCheck &check = [] {}) {
        SettingsMigration::checkpoint(files, read, lockedRecord(temp.path()), check,
                                      standInEvaluate, wallSeconds);
    }

    // The fraction shows that the seconds are cut and not rounded: names made from this value
    // contain 1700000000, not 1700000001.
    static constexpr double wallSeconds = 1700000000.75;

    TemporaryFolder temp;
    platform::LinuxFiles real;
    platform::sim::FaultyFiles faulty{real};
    Path settingsFile = temp / "settings.tabs-v4.json";
    Path recoveryFile = temp / "settings.tabs-v4.json.bak";
};

TEST_F(SettingsMigrationTest, AFailedFinalCheckLeavesTheDestinationAndNoTemporaryFile) {
    const Path destination = temp.write("settings.tabs-v4.json", "old");
    // Throws at the last point before publication, when the new bytes may already be staged. Both
    // ways of publishing must then remove their temporary file as well as leave the destination
    // alone.
    const auto refuse = [] { throw std::runtime_error("refused"); };
    EXPECT_EQ(failureOf([&] {
                  SettingsMigration::replaceAtomically(real, bytesOf("new"), fileURL(destination),
                                                       lockedRecord(temp.path()), refuse);
              }),
              "refused");
    EXPECT_EQ(failureOf([&] {
                  SettingsMigration::publishExclusive(
                      real, bytesOf("new"), fileURL(temp / "fresh.json"), std::nullopt, refuse);
              }),
              "refused");
    EXPECT_EQ(contentsOf(destination), "old");
    EXPECT_FALSE(std::filesystem::exists(temp / "fresh.json"));
    EXPECT_TRUE(hiddenNamesIn(temp.path()).empty());
}

TEST_F(SettingsMigrationTest, PublicationRunsItsHooksAndChecksInOrder) {
    std::vector<std::string> calls;
    SettingsMigration::IO io;
    io.willPublish = [&] { calls.push_back("willPublish"); };
    io.willLink = [&] { calls.push_back("willLink"); };
    const auto check = [&] { calls.push_back("finalCheck"); };
    SettingsMigration::publishExclusive(real, bytesOf("a"), fileURL(temp / "a.json"), std::nullopt,
                                        check, io);
    SettingsMigration::replaceAtomically(real, bytesOf("b"), fileURL(temp / "a.json"), std::nullopt,
                                         check, io);
    // The check comes after willPublish, so a change made in that hook is still seen by it.
    // Exclusive creation has one more hook between the check and the link, while a replacement
    // makes no link and therefore does not call willLink.
    EXPECT_EQ(calls, (std::vector<std::string>{"willPublish", "finalCheck", "willLink",
                                               "willPublish", "finalCheck"}));
    EXPECT_EQ(contentsOf(temp / "a.json"), "b");
}

TEST_F(SettingsMigrationTest, ExclusiveCreationNeverTakesATakenName) {
    const Path taken = temp.write("taken.json", "mine");
    EXPECT_EQ(failureOf([&] {
                  SettingsMigration::publishExclusive(real, bytesOf("theirs"), fileURL(taken),
                                                      lockedRecord(temp.path()), [] {});
              }),
              "targetAppeared");
    EXPECT_EQ(contentsOf(taken), "mine");

    // A dangling link holds the name too.
    temp.link("dangling.json", (temp / "nowhere").native());
    EXPECT_EQ(failureOf([&] {
                  SettingsMigration::publishExclusive(
                      real, bytesOf("x"), fileURL(temp / "dangling.json"), std::nullopt, [] {});
              }),
              "targetAppeared");
    EXPECT_FALSE(std::filesystem::exists(temp / "nowhere"));

    SettingsMigration::publishExclusive(real, bytesOf("new"), fileURL(temp / "new.json"),
                                        lockedRecord(temp.path()), [] {});
    EXPECT_EQ(contentsOf(temp / "new.json"), "new");
    // A file published by a hard link has two names until the temporary one is removed, so a count
    // of 1 shows that this was done.
    EXPECT_EQ(statusOf(temp / "new.json").st_nlink, 1u);
    EXPECT_TRUE(hiddenNamesIn(temp.path()).empty());
}

TEST_F(SettingsMigrationTest, NewFilesHaveMode0600WhateverTheUmask) {
    // This mask would turn a requested 0600 into 0400, since it takes away the owner's write bit
    // as well as everything for group and others. The mode has to be set in a way the mask does
    // not touch.
    const platform::ScopedUmask mask(0277);
    SettingsMigration::replaceAtomically(real, bytesOf("x"), fileURL(temp / "a.json"), std::nullopt,
                                         [] {});
    SettingsMigration::publishExclusive(real, Bytes(), fileURL(temp / "empty.json"), std::nullopt,
                                        [] {});
    EXPECT_EQ(modeOf(temp / "a.json"), 0600u);
    EXPECT_EQ(modeOf(temp / "empty.json"), 0600u);
    EXPECT_EQ(contentsOf(temp / "empty.json"), "");
}

TEST_F(SettingsMigrationTest, AFolderSwappedAfterLockingIsAConflictBeforeAnythingIsWritten) {
    const Path folder = temp.folder("Moorlane");
    // Taken before the rename, so it holds the inode of the folder that moves away. That folder
    // goes on existing, so the new one of the same name cannot get the same inode number.
    const LockedFolder locked = lockedRecord(folder);
    std::filesystem::rename(folder, temp / "Moorlane-away");
    temp.folder("Moorlane");
    EXPECT_EQ(failureOf([&] {
                  SettingsMigration::replaceAtomically(
                      real, bytesOf("x"), fileURL(folder / "settings.json"), locked, [] {});
              }),
              "conflict");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The folder that was locked must stay empty too: neither the old nor the new one may receive
    // a file, not even a temporary one.
    EXPECT_TRUE(std::filesystem::is_empty(temp / "Moorlane-away"));
}

TEST_F(SettingsMigrationTest, FileCallFailuresCarryTheirErrnoAndLeaveNothing) {
    const Path destination = temp.write("settings.json", "old");
    const struct {
        platform::sim::FileOp op;
        int code;
    } cases[] = {
        {platform::sim::FileOp::openFolder, EACCES},
        {platform::sim::FileOp::stage, ENOSPC},
        {platform::sim::FileOp::stage, EIO},
        {platform::sim::FileOp::publish, EXDEV},
    };
    for (const auto &c : cases) {
        // Arms one failure for the next call of this kind on any path. A failed stage with ENOSPC,
        // which is 28 on Linux, is expected back as "unavailable(28)".
        faulty.failNext(c.op, "*", c.code);
        EXPECT_EQ(failureOf([&] {
                      SettingsMigration::replaceAtomically(
                          faulty, bytesOf("new"), fileURL(destination), std::nullopt, [] {});
                  }),
                  "unavailable(" + std::to_string(c.code) + ")");
    }
    EXPECT_EQ(contentsOf(destination), "old");
    // This matters most for the publish case, where the temporary file was already written when
    // the call failed.
    EXPECT_TRUE(hiddenNamesIn(temp.path()).empty());
}

TEST_F(SettingsMigrationTest, KeptCopiesAreReadStrictly) {
    const Path good = temp.write("good.bak", "good", 0600);
    EXPECT_EQ(SettingsMigration::recoveryBytes(real, fileURL(good)), bytesOf("good"));

    temp.write("open.bak", "good", 0644);
    // The read and write bits are the same as in 0600, so this is refused just when the special
    // bits are compared as well.
    temp.write("setuid.bak", "good", 04600);
    const Path foreign = temp.write("foreign.bak", "good", 0600);
    // Giving a file to another user needs privileges, so without them the test stops here. The
    // group is left as it is by the value -1.
    ASSERT_EQ(chown(foreign.c_str(), geteuid() + 1, static_cast<gid_t>(-1)), 0);
    temp.link("link.bak", good.native());
    temp.folder("folder.bak");
    for (const char *name :
         {"open.bak", "setuid.bak", "foreign.bak", "link.bak", "folder.bak", "missing.bak"}) {
        // The link leads to a copy that was accepted above, so it is refused for being a link. The
        // different reasons, down to a name that does not exist, all give the same error.
        EXPECT_EQ(failureOf([&] { SettingsMigration::recoveryBytes(real, fileURL(temp / name)); }),
                  "notReadable")
            << name;
    }
}

TEST_F(SettingsMigrationTest, CheckpointCreatesRefreshesOrLeavesTheRecoveryCopy) {
    const Uuid id = Uuid::random();
    temp.write("settings.tabs-v4.json", document(id, R"(,"n":1)"));
    checkpoint(readyRead(id), real);
    EXPECT_EQ(contentsOf(recoveryFile), document(id, R"(,"n":1)"));
    EXPECT_EQ(modeOf(recoveryFile), 0600u);

    // The same bytes again: nothing is written.
    const ino_t before = statusOf(recoveryFile).st_ino;
    checkpoint(readyRead(id), real);
    EXPECT_EQ(statusOf(recoveryFile).st_ino, before);

    // A good copy of the same document with older bytes is brought up to date.
    temp.write("settings.tabs-v4.json", document(id, R"(,"n":2)"));
    // The read is made anew because the settings file has changed; its bytes and binding have to
    // describe the file as it is now.
    checkpoint(readyRead(id), real);
    EXPECT_EQ(contentsOf(recoveryFile), document(id, R"(,"n":2)"));
    EXPECT_TRUE(hiddenNamesIn(temp.path()).empty());
}

TEST_F(SettingsMigrationTest, OnlyACopyWithOtherBytesIsEvaluated) {
    const Uuid id = Uuid::random();
    int evaluations = 0;
    const auto counted = [&](const Bytes &bytes, const SettingsLocation &at) {
        ++evaluations;
        return standInEvaluate(bytes, at);
    };
    temp.write("settings.tabs-v4.json", document(id, R"(,"n":1)"));
    temp.write("settings.tabs-v4.json.bak", document(id, R"(,"n":1)"), 0600);
    const ino_t before = statusOf(recoveryFile).st_ino;
    SettingsMigration::checkpoint(
        real, readyRead(id), lockedRecord(temp.path()), [] {}, counted, wallSeconds);
    // Equal bytes in a copy with mode 0600 settle the matter by themselves, so nothing has to be
    // parsed.
    EXPECT_EQ(evaluations, 0);
    EXPECT_EQ(statusOf(recoveryFile).st_ino, before);

    temp.write("settings.tabs-v4.json", document(id, R"(,"n":2)"));
    SettingsMigration::checkpoint(
        real, readyRead(id), lockedRecord(temp.path()), [] {}, counted, wallSeconds);
    // The bytes differ now, so the copy is evaluated once to learn that it is usable and belongs
    // to the same document before it may be overwritten.
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(contentsOf(recoveryFile), document(id, R"(,"n":2)"));
}

TEST_F(SettingsMigrationTest, CheckpointNeedsAGoodReadOfTheCurrentFile) {
    const Uuid id = Uuid::random();
    temp.write("settings.tabs-v4.json", document(id));
    // Each of the three reads starts out good and loses exactly one thing: the ready outcome, the
    // binding to the file on disk, or the settings. Any one of these is enough to refuse the
    // checkpoint before a copy is made.
    SettingsRead missing = readyRead(id);
    missing.outcome = SettingsRead::Outcome::migrationPending();
    SettingsRead unbound = readyRead(id);
    unbound.targetBinding.reset();
    SettingsRead empty = readyRead(id);
    empty.settings.reset();
    for (const SettingsRead *read : {&missing, &unbound, &empty}) {
        EXPECT_EQ(failureOf([&] { checkpoint(*read, real); }), "conflict");
    }
    EXPECT_FALSE(std::filesystem::exists(recoveryFile));
    // With a good read, the caller's own check still decides, and its error comes out unchanged
    // and not as a conflict.
    EXPECT_EQ(failureOf([&] {
                  checkpoint(readyRead(id), real, [] { throw std::runtime_error("stale"); });
              }),
              "stale");
    EXPECT_FALSE(std::filesystem::exists(recoveryFile));
}

TEST_F(SettingsMigrationTest, AnUnusableOrForeignRecoveryCopyIsKeptAsideNotOverwritten) {
    const Uuid id = Uuid::random();
    const std::string current = document(id);
    const struct {
        std::string copy;
        mode_t mode;
    } cases[] = {
        {document(Uuid::random()), 0600},  // another document (a reset, a copied-in file)
        {"{damaged", 0600},                // not a usable document
        {document(id, R"(,"n":0)"), 0644}, // the same document, but its mode was changed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copy);
        temp.write("settings.tabs-v4.json", current);
        temp.write("settings.tabs-v4.json.bak", c.copy, c.mode);
        checkpoint(readyRead(id), real);
        EXPECT_EQ(contentsOf(recoveryFile), current);
        EXPECT_EQ(modeOf(recoveryFile), 0600u);
        // The name is made from the SHA-256 of the old copy's contents in hex. The three cases
        // differ in their bytes, so each gets a name of its own and none meets a file left by the
        // case before.
        const Path aside =
            temp / ("settings.tabs-v4.json.bak-" + Sha256::hex(Sha256::hash(c.copy)) + ".json");
        EXPECT_EQ(contentsOf(aside), c.copy);
        // The kept copy is private even when the copy it came from had mode 0644.
        EXPECT_EQ(modeOf(aside), 0600u);
    }
    EXPECT_TRUE(hiddenNamesIn(temp.path()).empty());

    // What has no bytes to keep is moved aside whole, under the seconds and a number, and never
    // over anything.
    std::filesystem::remove(recoveryFile);
    // A folder with something in it cannot be kept by copying bytes, nor replaced by a file, so it
    // has to be renamed as a whole.
    temp.folder("settings.tabs-v4.json.bak/inside");
    // Takes the first name that would be tried. The move must then go on to number 2 and leave
    // this file as it is.
    temp.write("settings.tabs-v4.json.bak-1700000000-1", "earlier");
    checkpoint(readyRead(id), real);
    EXPECT_EQ(contentsOf(recoveryFile), current);
    EXPECT_EQ(contentsOf(temp / "settings.tabs-v4.json.bak-1700000000-1"), "earlier");
    EXPECT_TRUE(
        std::filesystem::is_directory(temp / "settings.tabs-v4.json.bak-1700000000-2/inside"));

    // A move that fails names the recovery copy and its errno, not a conflict.
    std::filesystem::remove(recoveryFile);
    // A pipe has no bytes to keep either, so it goes the way of the rename, which is the call that
    // is made to fail next.
    ASSERT_EQ(mkfifo(recoveryFile.c_str(), 0600), 0);
    faulty.failNext(platform::sim::FileOp::renameNoReplace, "*.bak", EACCES);
    try {
        checkpoint(readyRead(id), faulty);
        ADD_FAILURE() << "the move did not fail";
    } catch (const SettingsFileLock::Failure &failure) {
        EXPECT_EQ(failure, SettingsFileLock::Failure::unavailable(EACCES));
        EXPECT_EQ(std::string(failure.what()),
                  "cannot move the recovery copy " + recoveryFile.native() +
                      " aside: Permission denied (errno " + std::to_string(EACCES) + ")");
    }
    // After the failed move the pipe is still at its old name, so no new recovery copy was put in
    // its place.
    EXPECT_TRUE(std::filesystem::is_fifo(recoveryFile));
}

TEST_F(SettingsMigrationTest, ACopyChangedDuringTheCheckpointIsAConflict) {
    const Uuid id = Uuid::random();
    temp.write("settings.tabs-v4.json", document(id, R"(,"n":2)"));
    temp.write("settings.tabs-v4.json.bak", document(id, R"(,"n":1)"), 0600);
    // The caller's check runs once up front and again right before publishing.
    int checks = 0;
    // The second check is the last moment before publishing, when the copy with n 1 has already
    // been judged. Writing n 9 there plays a rival who is just in time. It is the same document,
    // so the conflict must come from the change itself, and the rival's bytes have to survive.
    const auto rewriteOnSecondCheck = [&] {
        if (++checks == 2) {
            temp.write("settings.tabs-v4.json.bak", document(id, R"(,"n":9)"), 0600);
        }
    };
    EXPECT_EQ(failureOf([&] { checkpoint(readyRead(id), real, rewriteOnSecondCheck); }),
              "conflict");
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(contentsOf(recoveryFile), document(id, R"(,"n":9)"));
    EXPECT_TRUE(hiddenNamesIn(temp.path()).empty());
}

TEST_F(SettingsMigrationTest, OriginalCopiesAreNamedByDigestBesideTheirSource) {
    const Bytes bytes = bytesOf(R"({"version":3})");
    const std::string digest = Sha256::hex(Sha256::hash(bytes));
    const Path target = temp.write("y/real.json", "x");
    temp.link("x/settings.json", target.native());

    SettingsRead legacy{SettingsLocation{fileURL(temp / "x/settings.tabs-v4.json"),
                                         fileURL(temp / "x/settings.tabs-v4.json"),
                                         fileURL(temp / "x/settings.json"), fileURL(target)},
                        SettingsRead::Outcome::migrationPending()};
    legacy.legacyBytes = bytes;
    // The copy belongs beside the file the bytes really came from, so it is named after the link's
    // target in y and not after the link in x.
    EXPECT_EQ(SettingsMigration::originalBackupURL(legacy),
              fileURL(temp / ("y/real.json.before-tabs-v5-" + digest + ".json")));

    SettingsRead corrupt{legacy.location, SettingsRead::Outcome::recoveryRequired("damaged")};
    corrupt.effectiveBytes = bytes;
    // The binding points to folder z, while the location still says x, and the binding wins. Its
    // device and inode are made up, as the name is worked out from the read alone.
    corrupt.targetBinding = SettingsTargetBinding{fileURL(temp / "z/settings.tabs-v4.json"), 1, 2};
    EXPECT_EQ(SettingsMigration::originalBackupURL(corrupt),
              fileURL(temp / ("z/settings.tabs-v4.json.corrupt-" + digest + ".bak")));

    // This read carries no bytes of an original, so there is nothing to name.
    SettingsRead none{legacy.location, SettingsRead::Outcome::missing()};
    EXPECT_FALSE(SettingsMigration::originalBackupURL(none));
}

TEST_F(SettingsMigrationTest, TheOriginalIsKeptOnceAndProvedExactly) {
    const Path folder = temp.folder("Moorlane");
    const Bytes bytes = bytesOf(R"({"version":3,"docks":[]})");
    SettingsRead read{SettingsLocation{fileURL(folder / "settings.tabs-v4.json"),
                                       fileURL(folder / "settings.tabs-v4.json"),
                                       fileURL(folder / "settings.json"),
                                       fileURL(folder / "settings.json")},
                      SettingsRead::Outcome::migrationPending()};
    read.legacyBytes = bytes;
    // The two lists belong together by index. The folder that matters stands second, so a lookup
    // that just took the first entry would go wrong.
    const std::vector<Path> folders{temp.path() / "elsewhere", folder};
    const std::vector<LockedFolder> locked{lockedRecord(temp.path()), lockedRecord(folder)};

    SettingsMigration::preserveOriginalExclusively(real, read, folders, locked);
    const Path copy = SettingsMigration::originalBackupURL(read)->filePath();
    EXPECT_EQ(contentsOf(copy), R"({"version":3,"docks":[]})");
    EXPECT_EQ(modeOf(copy), 0600u);
    const ino_t first = statusOf(copy).st_ino;
    SettingsMigration::preserveOriginalExclusively(real, read, folders, locked);
    // The second call finds the exact copy in place and keeps it: a copy written again would have
    // another inode.
    EXPECT_EQ(statusOf(copy).st_ino, first);

    // Only into a folder the publication holds.
    EXPECT_EQ(failureOf([&] {
                  SettingsMigration::preserveOriginalExclusively(real, read, {temp.path()},
                                                                 {lockedRecord(temp.path())});
              }),
              "conflict");

    const std::string original = R"({"version":3,"docks":[]})";
    // The original has 24 bytes. The altered texts have 25, 23 and again 24 with one digit
    // changed, so neither a comparison of lengths nor one of a common beginning is enough.
    for (const std::string &altered : std::vector<std::string>{original + " ", original.substr(1),
                                                               R"({"version":4,"docks":[]})"}) {
        temp.write(copy.lexically_relative(temp.path()), altered, 0600);
        EXPECT_EQ(failureOf([&] { SettingsMigration::verifyOriginalBackup(real, read); }),
                  "conflict")
            << altered;
    }
    // The bytes are right again and just the mode is wrong, which is still a conflict. The write
    // after it restores both, and the same check then passes.
    temp.write(copy.lexically_relative(temp.path()), original, 0644);
    EXPECT_EQ(failureOf([&] { SettingsMigration::verifyOriginalBackup(real, read); }), "conflict");
    temp.write(copy.lexically_relative(temp.path()), original, 0600);
    EXPECT_EQ(failureOf([&] { SettingsMigration::verifyOriginalBackup(real, read); }), "done");
}

// Processes as a test names them: only the listed ids are alive.
class ListedProcesses final : public platform::Processes {
  public:
    explicit ListedProcesses(std::set<std::int32_t> alive) : alive_(std::move(alive)) {}
    bool isAlive(std::int32_t pid) const override { return alive_.contains(pid); }
    std::vector<std::int32_t> processIDs() const override { return {alive_.begin(), alive_.end()}; }
    std::optional<std::vector<std::string>> arguments(std::int32_t) const override { return {}; }
    std::optional<Path> executable(std::int32_t) const override { return {}; }
    std::optional<std::uint32_t> ownerUserID(std::int32_t) const override { return {}; }
    // A fixed answer that is not the test's real process number. A sweep that asked just this
    // would not know the test's own files, and the list of kept names holds one made with
    // getpid().
    std::int32_t currentProcessID() const override { return 1; }
    std::uint32_t currentRealUserID() const override { return 0; }

  private:
    std::set<std::int32_t> alive_;
};

TEST_F(SettingsMigrationTest, OnlyTemporaryFilesOfGoneWritersOfTheSettingsFileAreSwept) {
    const std::string uuid = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    const std::string digest = Sha256::hex(Sha256::hash(bytesOf("x")));
    const std::string settings = ".settings.tabs-v4.json.";
    // Writer 4242 is gone, 777 is alive.
    const std::vector<std::string> swept = {
        settings + "4242-" + uuid + ".tmp",
        settings + "bak.4242-" + uuid + ".tmp",
        settings + "bak-" + digest + ".json.4242-" + uuid + ".tmp",
        settings + "corrupt-" + digest + ".bak.4242-" + uuid + ".tmp",
        settings + "before-tabs-v5-" + digest + ".json.4242-" + uuid + ".tmp",
        settings + "4242-9f86d081.tmp", // another form of the part after the pid
        settings + "4242-a_b-C.tmp",
    };
    // Most of these miss the form in one point: no process number, a leading zero, a letter in it,
    // or 99999999999, which is above the 32-bit limit of 2147483647; an empty token, or one with a
    // dot or plus; a digest of 63 digits instead of 64.
    const std::vector<std::string> kept = {
        settings + "777-" + uuid + ".tmp", // a live writer's
        // This process's own, staged by another of its threads, whatever the process table
        // says (a simulated one knows another pid as its own).
        settings + std::to_string(getpid()) + "-" + uuid + ".tmp",
        "settings.tabs-v4.json.4242-" + uuid + ".tmp", // not hidden
        settings + "4242-" + uuid + ".tmp.bak",
        settings + "4242.tmp",
        settings + "4242-.tmp",
        settings + "-" + uuid + ".tmp",
        settings + "04242-" + uuid + ".tmp",
        settings + "42a-" + uuid + ".tmp",
        settings + "99999999999-" + uuid + ".tmp",
        settings + "4242-U.U.tmp",
        settings + "4242-a+b.tmp",
        settings + "mine.4242-" + uuid + ".tmp", // no file the store writes
        settings + "bak-" + digest.substr(1) + ".json.4242-" + uuid + ".tmp",
        ".settings.json.4242-" + uuid + ".tmp", // another settings file's
        ".other.settings.tabs-v4.json.4242-" + uuid + ".tmp",
        "settings.tabs-v4.json",
    };
    for (const auto *names : {&swept, &kept}) {
        for (const std::string &name : *names) {
            temp.write(name, "left", 0600);
        }
    }
    // Matching names that are no regular file of this user stay too, and a link is not followed.
    const Path target = temp.write("target.json", "target", 0600);
    // The writers 4243 to 4245 are not listed as alive, so by name alone these three would be
    // swept. What keeps them is that they are a link, a folder and another user's file.
    const std::string link = settings + "bak.4243-" + uuid + ".tmp";
    temp.link(link, target.native());
    const std::string folder = settings + "4244-" + uuid + ".tmp";
    temp.folder(folder);
    const std::string foreign = settings + "4245-" + uuid + ".tmp";
    // As above, changing the owner needs privileges, and the test ends here without them.
    ASSERT_EQ(
        chown(temp.write(foreign, "theirs", 0600).c_str(), geteuid() + 1, static_cast<gid_t>(-1)),
        0);

    SettingsMigration::sweepLeftovers(real, ListedProcesses({777}), temp.path(),
                                      "settings.tabs-v4.json");
    for (const std::string &name : swept) {
        EXPECT_FALSE(std::filesystem::exists(temp / name)) << name;
    }
    for (const std::string &name : kept) {
        EXPECT_EQ(contentsOf(temp / name), "left") << name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(temp / link));
    EXPECT_EQ(contentsOf(target), "target");
    EXPECT_TRUE(std::filesystem::is_directory(temp / folder));
    EXPECT_EQ(contentsOf(temp / foreign), "theirs");

    // A folder that cannot be listed: nothing happens, and nothing fails.
    faulty.failNext(platform::sim::FileOp::list, "*", EACCES);
    // No process is alive in this list, so a sweep that went ahead would remove the file of writer
    // 777, the first of the kept names. That it is still there shows that nothing was done.
    SettingsMigration::sweepLeftovers(faulty, ListedProcesses({}), temp.path(),
                                      "settings.tabs-v4.json");
    EXPECT_TRUE(std::filesystem::exists(temp / kept.front()));
}

TEST_F(SettingsMigrationTest, TemporaryFilesOfTheCopiesKeptBesideTheFilesAreSweptToo) {
    const std::string writer = ".4242-3F2504E0-4F89-41D3-9A0C-0305E82C3301.tmp";
    const std::string live = ".777-3F2504E0-4F89-41D3-9A0C-0305E82C3301.tmp";
    const std::string digest = Sha256::hex(Sha256::hash(bytesOf("x")));
    // Writes every name, runs the sweep with writer 777 alive, and checks what is left.
    const auto sweeping = [&](const std::vector<std::string> &swept,
                              const std::vector<std::string> &kept, const auto &sweep) {
        for (const auto *names : {&swept, &kept}) {
            for (const std::string &name : *names) {
                temp.write(name, "left", 0600);
            }
        }
        sweep(ListedProcesses({777}));
        for (const std::string &name : swept) {
            EXPECT_FALSE(std::filesystem::exists(temp / name)) << name;
        }
        for (const std::string &name : kept) {
            EXPECT_EQ(contentsOf(temp / name), "left") << name;
        }
    };

    // Beside the settings file: the copies the store keeps under fixed or dated names.
    sweeping({".settings.before-1.0.json" + writer, ".settings.before-1.0-3.json" + writer,
              ".settings.unread-1700000000.json" + writer,
              ".settings.unread-1700000000-2.json" + writer, ".settings.unread--5.json" + writer},
             {".settings.before-1.0.json" + live, // a live writer's
              ".settings.unread-17x.json" + writer, ".settings.unread-.json" + writer,
              ".settings.before-1.0-.json" + writer, ".settings.before-2.0.json" + writer,
              ".settings.unread-1.txt" + writer, ".notes.json" + writer,
              // The older file's original copies are swept with the older file.
              ".settings.json.before-tabs-v5-" + digest + ".json" + writer},
             [&](const ListedProcesses &processes) {
                 // After "unread-" comes a whole number, which may be negative, as in unread--5,
                 // and then perhaps a dash and a counter. So 17x, an empty number and the ending
                 // .txt do not match, nor does before-1.0- with a dash but no counter.
                 SettingsMigration::sweepLeftovers(real, processes, temp.path(),
                                                   "settings.tabs-v4.json");
             });

    // The older file's folder: only the copies of its original, never what has its own name.
    sweeping({".settings.json.before-tabs-v5-" + digest + ".json" + writer,
              ".settings.json.corrupt-" + digest + ".bak" + writer},
             {".settings.json" + writer, ".settings.json.bak" + writer,
              ".settings.json.before-tabs-v5-" + digest + ".json" + live},
             [&](const ListedProcesses &processes) {
                 // The older file's before-tabs-v5 name of the dead writer was kept by the sweep
                 // above and is removed by this one. The temporary files of settings.json itself
                 // and of its .bak stay, although their writer is gone.
                 SettingsMigration::sweepOriginalCopyLeftovers(real, processes, temp.path(),
                                                               "settings.json");
             });
}

// A long settings file name is cut short in its temporary names (to the longest name the folder
// takes, a UTF-8 sequence never split): what a dead writer left under such names is swept all the
// same, and a cut name that cannot stand for one of the file's own is not.
TEST_F(SettingsMigrationTest, TemporaryFilesWhoseNamesWereCutShortAreSweptToo) {
    const std::string digest = Sha256::hex(Sha256::hash(bytesOf("x")));
    // The second is cut among its two-byte letters.
    std::string accented;
    // Each letter takes two bytes in UTF-8, so this adds 40 bytes. The two names are then 205 and
    // 225 bytes long, both below the limit of 255 until the temporary parts are added.
    for (int i = 0; i < 20; ++i) {
        accented += "\u00e9";
    }
    for (const std::string &name :
         {std::string(200, 'n') + ".json", std::string(180, 'n') + accented + ".json"}) {
        SCOPED_TRACE(name.size());
        const Path folder =
            temp.folder(std::to_string(name.size()) + "-" + std::to_string(name.back() == 'n'));
        // A writer that staged the file, its recovery copy and copies named by a digest, and
        // ended without removing them, as a kill ends it.
        const std::vector<std::string> destinations = {
            name, name + ".bak", name + ".bak-" + digest + ".json",
            name + ".before-tabs-v5-" + digest + ".json"};
        // A child process gives the files a real process number other than the test's own, whose
        // files are not swept. By the time its status is checked it has ended.
        const pid_t writer = platform::inChild([&]() -> int {
            auto opened = real.openFolder(folder);
            for (const std::string &destination : destinations) {
                auto staged = real.stage(*opened, destination, bytesOf("{}"), 0600);
                if (!staged) {
                    _exit(1);
                }
                // Left on the heap on purpose, because destroying the object would remove the
                // staged file that the test needs to find.
                new platform::StagedFile(std::move(*staged)); // never destroyed
            }
            // Ends the child at once, without destructors or exit handlers, so neither the staged
            // files nor the folder it shares with the test are tidied away.
            _exit(0);
        });
        ASSERT_EQ(platform::exitStatusOf(writer), 0);
        const std::vector<std::string> left = hiddenNamesIn(folder);
        ASSERT_EQ(left.size(), 4u);
        // The names with a digest are cut at the limit; the shorter ones too, unless the
        // writer's process number is short enough to leave them room.
        std::size_t cut = 0;
        for (const std::string &leftName : left) {
            // A UTF-8 sequence has at most four bytes, so leaving out one that does not fit can
            // make a cut name up to three bytes shorter than the limit. Lengths from 252 to 255
            // therefore count as being at the limit.
            const bool atTheLimit = leftName.size() + 3 >= std::size_t{NAME_MAX};
            const bool whole =
                std::any_of(destinations.begin(), destinations.end(), [&](const std::string &d) {
                    // An uncut name has the whole destination between its first dot and the
                    // writer's number.
                    return leftName.starts_with("." + d + "." + std::to_string(writer) + "-");
                });
            EXPECT_TRUE(atTheLimit || whole) << leftName;
            cut += atTheLimit ? 1 : 0;
        }
        // With the digest the two longest destinations have 279 and 290 bytes for the shorter
        // name, more than a folder takes even before the temporary parts, so at least these two
        // must be cut.
        EXPECT_GE(cut, 2u);
        // Cut names of another file, and a name that is not at the limit, stay.
        const std::string tail =
            "." + std::to_string(writer) + "-" + Uuid::random().text() + ".tmp";
        // Filled up to exactly NAME_MAX bytes together with the tail, so the length fits a cut
        // name and just the letters tell that it belongs to another file. The second kept name is
        // the reverse: its letters fit, but it is far too short to have been cut.
        const std::string other = "." + std::string(NAME_MAX - 1 - tail.size(), 'o');
        std::vector<std::string> kept = {other + tail, "." + name.substr(0, 100) + tail};
        // The third name starts with the whole settings name and goes on with .notes, which none
        // of its copies does. The condition leaves at least three characters of that: with a
        // four-digit process number the tail has 46 bytes, and 209 remain for a dot, 205 bytes of
        // name and ".no". When there is less room, the case is left out.
        if (name.size() + 3 < NAME_MAX - tail.size()) {
            const std::string extended = "." + name + ".notes" + std::string(200, 'x');
            kept.push_back(extended.substr(0, NAME_MAX - tail.size()) + tail);
        }
        for (const std::string &keptName : kept) {
            temp.write(folder.lexically_relative(temp.path()) / keptName, "mine", 0600);
        }

        SettingsMigration::sweepLeftovers(real, ListedProcesses({}), folder, name);
        // Equal counts mean that the four staged files are gone, and the loop below shows that
        // what remains is what was to be kept.
        EXPECT_EQ(hiddenNamesIn(folder).size(), kept.size());
        for (const std::string &keptName : kept) {
            EXPECT_EQ(contentsOf(folder / keptName), "mine") << keptName;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
