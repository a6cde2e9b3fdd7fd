/*
 * Runs SettingsMigration's publishing calls against real files in a temporary folder and checks
 * the bytes, modes, inodes and names they leave. The usual path is to write bytes, take a
 * SettingsRead of them, and hand that read to a commit as its premise; the commit returns the read
 * from which the next one starts. A file changed after its read must end in a conflict. Lock waits
 * run on virtual time, so they are measured and not slept through. Expected refusals are turned
 * into short texts by one helper, so that a single comparison covers both the kind of error and
 * its detail.
 */
#include "core/store/SettingsMigration.h"

#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "foundation/Sha256.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/VirtualTime.h"
#include "tests/core/store/ForeignLock.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::modeOf;
using platform::TemporaryFolder;
using Kind = SettingsRead::Outcome::Kind;
using StoreError = SettingsStore::StoreError;
using WhenTargetAppeared = SettingsMigration::WhenTargetAppeared;

// What a call ended with, as one comparable text.
std::string outcomeOf(const std::function<void()> &run) {
    // Handlers are tried in order, so the one for std::exception stands last; placed earlier it
    // would take the errors derived from it and their kind would be lost in an "other: " text.
    try {
        run();
    } catch (const StoreError &error) {
        switch (error.kind()) {
        case StoreError::Kind::conflict:
            return "conflict";
        case StoreError::Kind::notReadable:
            return "notReadable";
        case StoreError::Kind::tooLarge:
            // The byte count is part of the text, so a test also checks the size reported: 4194305
            // bytes give "tooLarge(4194305)".
            return "tooLarge(" + std::to_string(error.bytes()) + ")";
        }
    } catch (const SettingsFileLock::Failure &failure) {
        // A busy lock carries no detail; any other lock failure shows its code, so two different
        // causes never compare equal.
        return failure.kind() == SettingsFileLock::Failure::Kind::busy
                   ? "busy"
                   : "unavailable(" + std::to_string(failure.code()) + ")";
    } catch (const SettingsReadError &error) {
        return "readError: " + error.description();
    } catch (const std::exception &error) {
        return std::string("other: ") + error.what();
    }
    return "done";
}

// lstat does not follow a link in the last part of the path, so the inode and link count are those
// of the name itself and not of what it leads to.
struct stat statusOf(const Path &path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

std::string textOf(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// The name under which an original is expected to be kept: the file's own name, a fixed middle
// part and the digest of the bytes. It depends on the content alone, so a test can work it out
// without listing the folder. For "settings.json" it is "settings.json.before-tabs-v5-", the hex
// digest, then ".json".
std::string digestName(const std::string &name, const std::string &bytes) {
    return name + ".before-tabs-v5-" + Sha256::hex(Sha256::hash(bytesOf(bytes))) + ".json";
}

// The document's bytes with one top-level member changed.
std::string withMember(const std::string &document, const std::string &key,
                       const nlohmann::json &value) {
    // The whole text is parsed and written again, so spacing and number format are those of
    // nlohmann::json and need not match the store's own encoding. A key that is absent is added.
    nlohmann::json json = nlohmann::json::parse(document);
    json[key] = value;
    return json.dump(2);
}

// Each test gets a new temporary folder, with a location bound to it and one base document. The
// settings folder itself does not exist until a test or a commit creates it, which the test of a
// missing file relies on.
class SettingsPublicationTest : public ::testing::Test {
  protected:
    // Reads the disk anew on each call. The result describes the files at that moment and goes
    // stale as soon as one of them changes.
    SettingsRead readNow() const { return SettingsReader::read(real, location, "General"); }

    // One valid document (one documentID), its bytes different for each `iconSize`.
    DockSettings document(double iconSize = 48) const {
        // base is made once per test, so two calls with the same size encode to the same bytes.
        // That is what lets a test compare a file with encoded(document(50)) long after the
        // commit.
        DockSettings settings = base;
        settings.iconSize = iconSize;
        return settings;
    }
    static std::string encoded(const DockSettings &settings) {
        return textOf(SettingsStore::encode(settings));
    }
    Path writeCurrent(const std::string &bytes) const {
        return temp.write("Moorlane/settings.tabs-v4.json", bytes, 0600);
    }
    // Lists hidden names too, so a temporary file left behind makes a comparison fail. The names
    // are sorted because directory_iterator gives them in no fixed order. The folder must exist,
    // or the iterator throws.
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().native());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are initialised in the order they are declared, and later ones use earlier ones:
    // services needs real, time and processes, the paths need temp and folder, location needs real
    // and temp, and base needs location. Moving one up would use a member before it is
    // constructed.
    TemporaryFolder temp;
    // Mutable so that the const method readNow can still hand it to the reader as a non-const
    // object.
    mutable platform::LinuxFiles real;
    platform::sim::VirtualTime time;
    platform::LinuxProcesses processes;
    SettingsFileLock::Services services{real, time.clock(), time.queues(), processes};
    Path folder = temp / "Moorlane";
    Path settingsFile = folder / "settings.tabs-v4.json";
    Path recoveryFile = folder / "settings.tabs-v4.json.bak";
    Path legacyFile = folder / "settings.json";
    // The default location is asked for with the temporary folder as its root, which puts the
    // settings under temp / "Moorlane", the same place the paths above name.
    SettingsLocation location =
        SettingsLocation::bind(real, SettingsLocation::Request::defaultSettings(temp.path()));
    DockSettings base = *SettingsReader::newDocument(location, "General").settings;
};

// The recovery copy trails the file by one commit. With sizes 48, 50 and 52 committed in turn, the
// file ends at 52 and the copy at 50.
TEST_F(SettingsPublicationTest, CommitsKeepTheReplacedBytesInTheRecoveryCopy) {
    const std::string first = encoded(document(48));
    writeCurrent(first);
    const SettingsRead read = readNow();
    ASSERT_EQ(read.outcome.kind(), Kind::ready);

    // The last argument is how long to wait for the lock; 0 makes one attempt and gives up at
    // once.
    const SettingsRead second = SettingsMigration::commit(services, document(50), read, 0);
    EXPECT_EQ(second.outcome.kind(), Kind::ready);
    EXPECT_EQ(contentsOf(settingsFile), encoded(document(50)));
    EXPECT_EQ(second.effectiveBytes, bytesOf(encoded(document(50))));
    // The returned read is bound to the inode of the file just published. Were it still bound to
    // the replaced file, the next commit from it would find another file and report a conflict.
    EXPECT_EQ(second.targetBinding->inode, statusOf(settingsFile).st_ino);
    EXPECT_EQ(contentsOf(recoveryFile), first);
    EXPECT_EQ(modeOf(recoveryFile), 0600u);
    EXPECT_EQ(modeOf(settingsFile), 0600u);

    // The next commit starts from the read the last one gave.
    const SettingsRead third = SettingsMigration::commit(services, document(52), second, 0);
    EXPECT_EQ(contentsOf(settingsFile), encoded(document(52)));
    EXPECT_EQ(contentsOf(recoveryFile), encoded(document(50)));
    // The read a commit returns must equal one made from disk in all that the comparison covers,
    // so a caller need not read again after writing.
    EXPECT_EQ(third, readNow());

    // Only values changed: no original copy was kept, and nothing is left behind.
    EXPECT_EQ(namesInFolder(),
              (std::vector<std::string>{"settings.tabs-v4.json", "settings.tabs-v4.json.bak"}));
}

// A recovery copy is taken as the same document only for exactly the bytes an earlier commit
// published; a copy replaced by another document's bytes is kept aside, however recent.
TEST_F(SettingsPublicationTest, ARecoveryCopyIsJudgedByItsExactBytes) {
    writeCurrent(encoded(document(48)));
    SettingsRead read = readNow();
    // Starting from 48, the commits write 50, 52 and 54. The file then holds 54 and the copy 52,
    // and no copy was set aside on the way, because each one replaced held bytes that an earlier
    // commit had published.
    for (const double size : {50.0, 52.0, 54.0}) {
        read = SettingsMigration::commit(services, document(size), read, 0);
    }
    EXPECT_EQ(contentsOf(recoveryFile), encoded(document(52)));
    EXPECT_EQ(namesInFolder(),
              (std::vector<std::string>{"settings.tabs-v4.json", "settings.tabs-v4.json.bak"}));

    // Only the documentID differs from the document now in the file; the icon size is the same 54.
    // The verdict therefore has to rest on the identity and not on the settings looking alike.
    DockSettings other = document(54);
    other.documentID = Uuid::random();
    const std::string foreign = encoded(other);
    // Only the copy is overwritten. The settings file is untouched, so the read in hand is still a
    // valid premise and the commit goes through.
    temp.write("Moorlane/settings.tabs-v4.json.bak", foreign, 0600);
    read = SettingsMigration::commit(services, document(56), read, 0);
    EXPECT_EQ(contentsOf(settingsFile), encoded(document(56)));
    EXPECT_EQ(contentsOf(recoveryFile), encoded(document(54)));
    // The name of a copy set aside ends in the digest of its own bytes, so the foreign content can
    // be found by computing the name.
    const std::string aside =
        "settings.tabs-v4.json.bak-" + Sha256::hex(Sha256::hash(bytesOf(foreign))) + ".json";
    EXPECT_EQ(contentsOf(folder / aside), foreign);

    // The bytes the commit before last published, put back, are the same document again.
    temp.write("Moorlane/settings.tabs-v4.json.bak", encoded(document(54)), 0600);
    // The file goes from 56 to 58 and the copy from the restored 54 to 56. The folder still shows
    // one copy set aside, the foreign one from before, so the restored bytes were simply replaced.
    read = SettingsMigration::commit(services, document(58), read, 0);
    EXPECT_EQ(contentsOf(recoveryFile), encoded(document(56)));
    EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"settings.tabs-v4.json",
                                                         "settings.tabs-v4.json.bak", aside}));

    // A copy that another document's bytes replace after the commit first read it (and judged
    // it the same document) is judged again by the bytes it holds under the lock.
    other.documentID = Uuid::random();
    const std::string later = encoded(other);
    SettingsMigration::IO io;
    // didLock runs once the lock is held, after the first look at the copy. Swapping the bytes
    // here makes that first verdict stale; a commit that trusted it would overwrite the other
    // document's only copy.
    io.didLock = [&] { temp.write("Moorlane/settings.tabs-v4.json.bak", later, 0600); };
    SettingsMigration::commit(services, document(60), read, 0, io);
    EXPECT_EQ(contentsOf(recoveryFile), encoded(document(58)));
    EXPECT_EQ(contentsOf(folder / ("settings.tabs-v4.json.bak-" +
                                   Sha256::hex(Sha256::hash(bytesOf(later))) + ".json")),
              later);
}

// A recovery copy's verdict comes from an evaluation that does not compare the document's
// encoding with its bytes: it gives the whole evaluation's outcome and settings for every kind
// of file, and never claims a document stored as read.
TEST_F(SettingsPublicationTest, TheOutcomeOfBytesIsTheWholeEvaluationsWithoutTheComparison) {
    const std::string stored = encoded(document(48));
    // The texts cover the ways an evaluation can go: the stored form, the same content in other
    // spacing, an older version, a member of the wrong type, another schema and a text that is no
    // object.
    const std::string texts[] = {
        stored,
        nlohmann::json::parse(stored).dump(), // the same document, written compactly
        withMember(stored, "schemaVersion", 4),
        withMember(stored, "iconSize", "large"),
        R"({"schema":"other","iconSize":48})",
        "[1,2]",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        const SettingsRead whole =
            SettingsReader::evaluateTarget(bytesOf(text), location, "General", std::nullopt);
        const SettingsRead outcome =
            SettingsReader::evaluateTargetOutcome(bytesOf(text), location, "General");
        EXPECT_EQ(outcome.outcome, whole.outcome);
        EXPECT_EQ(outcome.settings, whole.settings);
        EXPECT_FALSE(outcome.storedAsRead);
        // The verdict is drawn from both reads, since that is how the shorter evaluation is used;
        // its copyable flag and documentID must not depend on the comparison that was skipped.
        const auto verdict = SettingsMigration::CopyVerdict::of(outcome);
        const auto expected = SettingsMigration::CopyVerdict::of(whole);
        EXPECT_EQ(verdict.copyable, expected.copyable);
        EXPECT_EQ(verdict.documentID, expected.documentID);
    }
    // Gives the false flags in the loop their meaning: for the first text the whole evaluation
    // does report storedAsRead, so the shorter one really withholds a claim that the other makes.
    EXPECT_TRUE(SettingsReader::evaluateTarget(bytesOf(stored), location, "General", std::nullopt)
                    .storedAsRead);
}

// Bytes that hold the presets' text where a read stored as read holds it are read with that
// read's presets, neither parsed nor decoded again; whatever the bytes, the evaluation is the
// one made without them.
TEST_F(SettingsPublicationTest, BytesHoldingKnownPresetsReadAsWithoutThem) {
    DockSettings settings = document(48);
    // Two presets that differ in name, displays and captured content, so the presets' text is
    // neither empty nor a repetition of one entry.
    settings.presets = std::vector<DockPreset>{
        DockPreset{1, "Desk", {{"DISPLAY-1"}}, PresetContent::capturing(settings), {}},
        DockPreset{2, "Home", {}, PresetContent::capturing(DockSettings()), {}}};
    const std::string stored = encoded(settings);
    const SettingsRead read =
        SettingsReader::evaluateTarget(bytesOf(stored), location, "General", std::nullopt);
    // Asserted and not merely expected, because the value is dereferenced for each case further
    // down.
    const std::optional<WrittenPresets> known = read.writtenPresets();
    ASSERT_TRUE(known);
    // Changes the first occurrence in the stored text. ASSERT macros need a function returning
    // void, so a miss is only noted here, and replace then throws because npos lies past the end
    // of the text.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = stored;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // The closing newline and brace of the indented top-level object. Cutting it off and adding it
    // again lets a case append one more member at the end.
    const std::string end = "\n}";
    struct Case {
        std::string text;
        bool shared;
    };
    // The flag shared says whether the known presets must be reused. The search texts begin with a
    // newline and exactly two spaces, which matches a top-level member and not the deeper indented
    // iconSize inside a preset. "Home" and "Away" have the same length, so comparing sizes alone
    // would not tell them apart. In the compact form the presets mean the same but their text
    // differs, and in the last case they are nested one level too deep; neither is shared.
    const Case cases[] = {
        {stored, true},
        {replaced("\n  \"iconSize\": 48.0", "\n  \"iconSize\": 50.0"), true},
        // Damaged elsewhere: refused as it would be.
        {replaced("\n  \"iconSize\": 48.0", "\n  \"iconSize\": \"large\""), false},
        // Of the older form, whose presets read otherwise.
        {replaced("\n  \"schemaVersion\": 5", "\n  \"schemaVersion\": 4"), false},
        {replaced("\"Home\"", "\"Away\""), false},
        {nlohmann::json::parse(stored).dump(), false},
        // Given twice, the last holds.
        {"{\"presets\": []," + stored.substr(1), true},
        {stored.substr(0, stored.size() - end.size()) + ",\n  \"presets\": []" + end, false},
        {"{\"a\": " + stored + "}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        // Evaluated without the known presets, this is the reference; passing them may save work
        // but must not change any result.
        const SettingsRead alone =
            SettingsReader::evaluateTargetOutcome(bytesOf(c.text), location, "General");
        const SettingsRead taking =
            SettingsReader::evaluateTargetOutcome(bytesOf(c.text), location, "General", &*known);
        EXPECT_EQ(taking, alone);
        // sharesWith tells reused presets from equal ones that were decoded again, which the
        // equality above cannot see. A refused document may have no settings, and then counts as
        // not shared.
        EXPECT_EQ(taking.settings && taking.settings->presets.sharesWith(read.settings->presets),
                  c.shared);
        // Guards the shared cases against passing on a refused document.
        if (c.shared) {
            EXPECT_EQ(taking.outcome.kind(), Kind::ready);
        }
    }
}

TEST_F(SettingsPublicationTest, CommittingTheBytesAlreadyThereTouchesNothing) {
    const std::string bytes = encoded(document());
    writeCurrent(bytes);
    const SettingsRead read = readNow();
    const ino_t before = statusOf(settingsFile).st_ino;

    // Both ways in are tried, ready bytes and settings that encode to the same bytes. Each has to
    // notice that nothing would change and give back the read it was handed.
    EXPECT_EQ(SettingsMigration::commitBytes(services, bytesOf(bytes), read, 0), read);
    EXPECT_EQ(SettingsMigration::commit(services, *read.settings, read, 0), read);
    // The inode shows that the file was not replaced by an equal one, which comparing contents
    // could not reveal. The list of names then shows that no recovery copy was made either.
    EXPECT_EQ(statusOf(settingsFile).st_ino, before);
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.tabs-v4.json"});
}

// The recovery copy is written ahead while the new bytes are encoded: an encoding that fails
// leaves neither that copy nor anything else behind, and the file as it was.
TEST_F(SettingsPublicationTest, AnEncodingThatFailsLeavesNoFileWrittenAhead) {
    const std::string bytes = encoded(document());
    writeCurrent(bytes);
    const SettingsRead read = readNow();
    bool encoding = false;
    // The encoder is a callback that the commit runs itself, and what it throws reaches the caller
    // with its type unchanged.
    EXPECT_THROW(SettingsMigration::commitEncoding(services, read, 0,
                                                   [&]() -> const Bytes & {
                                                       encoding = true;
                                                       throw std::runtime_error("no encoding");
                                                   }),
                 std::runtime_error);
    // Without this flag, an error thrown before the encoder was reached would pass the test as
    // well.
    EXPECT_TRUE(encoding);
    // The list includes hidden names, so a recovery copy staged under a temporary name would show
    // here.
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.tabs-v4.json"});
    EXPECT_EQ(contentsOf(settingsFile), bytes);
}

// A caller stages the recovery copy before its commit begins (here first with no copy beside the
// file yet): the commit of that read publishes the very file staged, and a commit of another
// read, or none, leaves it to be removed.
TEST_F(SettingsPublicationTest, ARecoveryCopyStagedBeforeTheCommitIsTheOneItPublishes) {
    const std::string first = encoded(document(48));
    writeCurrent(first);
    // Finds the staged copy by its hidden temporary name and returns its inode. An inode survives
    // a rename, so it can show later whether the published copy is this same file.
    const auto staged = [&]() -> std::optional<ino_t> {
        for (const std::string &name : namesInFolder()) {
            if (name.starts_with(".settings.tabs-v4.json.bak.") && name.ends_with(".tmp")) {
                return statusOf(folder / name).st_ino;
            }
        }
        return std::nullopt;
    };
    const std::vector<std::string> published{"settings.tabs-v4.json", "settings.tabs-v4.json.bak"};

    SettingsRead read = readNow();
    {
        CommitAhead ahead(real, *read.targetBinding, *read.effectiveBytes);
        // The folder is looked at only after wait returns, so that the staging is finished and the
        // checks do not depend on timing.
        ahead.wait();
        ASSERT_TRUE(ahead.isFor(read));
        // No recovery copy exists yet, so there is none holding other bytes.
        EXPECT_FALSE(ahead.holdsOther());
        const std::optional<ino_t> copy = staged();
        ASSERT_TRUE(copy);
        SettingsMigration::IO io;
        io.commitAhead = &ahead;
        read = SettingsMigration::commit(services, document(50), read, 0, io);
        // Equal inodes prove that the staged file itself was put in place. A copy written again
        // with the same bytes would pass the content check and fail this one.
        EXPECT_EQ(statusOf(recoveryFile).st_ino, *copy);
        EXPECT_EQ(contentsOf(recoveryFile), first);
        EXPECT_EQ(namesInFolder(), published);
    }

    // Staged for the read before: the commit writes its own copy, and the one staged goes.
    const SettingsRead earlier = read;
    // Makes the saved read stale: it describes size 50, while the file now holds 52.
    read = SettingsMigration::commit(services, document(52), read, 0);
    {
        CommitAhead ahead(real, *earlier.targetBinding, *earlier.effectiveBytes);
        ahead.wait();
        EXPECT_FALSE(ahead.isFor(read));
        SettingsMigration::IO io;
        io.commitAhead = &ahead;
        read = SettingsMigration::commit(services, document(54), read, 0, io);
        // Had the stale staged file been published, the copy would hold size 50. It holds 52, the
        // bytes this commit really replaced.
        EXPECT_EQ(contentsOf(recoveryFile), encoded(document(52)));
    }
    // Checked after the block, since the staged file that was not used is only sure to be gone
    // once its CommitAhead is destroyed.
    EXPECT_EQ(namesInFolder(), published);

    // A copy that holds the bytes read already is left alone; one staged unused goes.
    writeCurrent(encoded(document(54)));
    read = readNow();
    {
        CommitAhead ahead(real, *read.targetBinding, *read.effectiveBytes);
        ahead.wait();
        // The copy beside the file still holds size 52 while the read has 54, so it counts as
        // holding other bytes and a new copy is staged.
        EXPECT_TRUE(ahead.holdsOther());
        EXPECT_TRUE(staged());
    }
    EXPECT_EQ(namesInFolder(), published);
    temp.write("Moorlane/settings.tabs-v4.json.bak", encoded(document(54)), 0600);
    {
        CommitAhead ahead(real, *read.targetBinding, *read.effectiveBytes);
        ahead.wait();
        EXPECT_TRUE(ahead.isFor(read));
        EXPECT_FALSE(ahead.holdsOther());
        // The copy now holds the very bytes that were read, so there is nothing to stage.
        EXPECT_FALSE(staged());
    }
}

TEST_F(SettingsPublicationTest, ACommitThatAddsATopLevelKeyKeepsTheOriginalFirst) {
    const std::string original = encoded(document());
    writeCurrent(original);
    DockSettings extended = document();
    extended.systemDockEdgeChoice = DockEdge::left;
    // Checks the premise of the test: the extended document must really have a top-level key the
    // file lacks. A commit that changes only values keeps no original.
    ASSERT_TRUE(SettingsMigration::addsStoredFields(SettingsStore::encode(extended), readNow()));

    SettingsMigration::commit(services, extended, readNow(), 0);
    // The original is kept under its digest, apart from the recovery copy, so a later commit that
    // replaces the recovery copy does not take it away.
    const Path copy = folder / digestName("settings.tabs-v4.json", original);
    EXPECT_EQ(contentsOf(copy), original);
    EXPECT_EQ(modeOf(copy), 0600u);
    EXPECT_EQ(contentsOf(settingsFile), encoded(extended));
}

TEST_F(SettingsPublicationTest, AddedStoredFieldsAreTopLevelKeysTheFileLacked) {
    SettingsRead read{location, SettingsRead::Outcome::ready()};
    // read is captured by reference, so each new value given to effectiveBytes below changes what
    // the following calls compare against.
    const auto adds = [&](const std::string &bytes) {
        return SettingsMigration::addsStoredFields(bytesOf(bytes), read);
    };
    EXPECT_FALSE(adds(R"({"a":1})")); // nothing was read
    read.effectiveBytes = bytesOf(R"({"a":1,"b":{"c":1}})");
    EXPECT_FALSE(adds(R"({"a":2})"));
    // The new key "d" sits inside "b" and does not count, nor does the changed order of the keys.
    EXPECT_FALSE(adds(R"({"b":{"d":1},"a":1})"));
    // A key counts by being present, even when its value is null.
    EXPECT_TRUE(adds(R"({"a":1,"z":null})"));
    EXPECT_FALSE(adds(R"([1,2])"));
    // A text that is cut short, or that has more after its object, throws; answering false would
    // pass damaged bytes off as adding nothing.
    EXPECT_THROW(adds("{"), std::exception);
    EXPECT_THROW(adds(R"({"a":1} {"z":1})"), std::exception);
    // Only top-level keys count, written in any spacing, with quotes and braces inside strings
    // and keys spelled with escapes.
    read.effectiveBytes = bytesOf(R"({"a":"}\"{,\\","b":[{"c":{"d":1}}]})");
    // The "z" stands inside a string value. A scan that missed the escaped quotes would take it
    // for a key.
    EXPECT_FALSE(adds(" {\n \"b\" : [ ] , \"a\" : \"{\\\"z\\\":1}\" }\n"));
    EXPECT_FALSE(adds(R"({"\u0061":1,"b":{"z":{"y":[]}}})"));
    // The old text has a "c" too, but only nested inside "b", so at the top level it is new. The
    // "d" two checks further on is the same case.
    EXPECT_TRUE(adds(R"({"a":"\\","c":1})"));
    EXPECT_TRUE(adds(R"({"a\u0062":1})"));
    EXPECT_TRUE(adds(R"({"a":[{"b":1},"],"],"d":{}})"));
    // An old text that is no object offers no keys to compare with, and the answer is false and
    // not that all keys are new.
    read.effectiveBytes = bytesOf("[]");
    EXPECT_FALSE(adds(R"({"a":1})"));
}

// The names the reads found answer whether a document adds a top-level key as the texts do,
// for documents the reader takes and documents it refuses, keys spelled with escapes and keys
// written twice; a read that did not parse its bytes as an object has none.
TEST_F(SettingsPublicationTest, AddedStoredFieldsFromTheReadsAnswerAsTheTexts) {
    DockSettings extended = document();
    extended.systemDockEdgeChoice = DockEdge::left;
    // Ends without its closing brace, so that each text can add its own members and close the
    // object itself.
    const std::string header =
        R"({"schema":")" + std::string(DockSettings::schemaName) + R"(","schemaVersion":5)";
    const std::string texts[] = {
        encoded(document()),
        encoded(extended),
        header + R"(,"a":1})",
        header + R"(,"\u0061":[{"z":1}],"b":"}"})",
        header + R"(,"b":{"a":1},"b":3,"c":null})",
        R"({"schema":"other","iconSize":48})",
        "[1,2]",
    };
    const auto evaluated = [&](const std::string &text) {
        return SettingsReader::evaluateTarget(bytesOf(text), location, "General", std::nullopt);
    };
    // Pairs each of the seven texts with all seven, itself included, 49 pairs in both directions,
    // as adding a key is not symmetric.
    for (const std::string &old : texts) {
        const SettingsRead oldRead = evaluated(old);
        EXPECT_EQ(oldRead.topLevelKeys.has_value(), old.front() == '{') << old;
        // With its key names removed, this read forces the answer to come from parsing the bytes,
        // which is the reference for the two calls that may use the names.
        SettingsRead oldBare = oldRead;
        oldBare.topLevelKeys.reset();
        for (const std::string &now : texts) {
            SCOPED_TRACE(old + " then " + now);
            const SettingsRead newRead = evaluated(now);
            const bool fromTexts = SettingsMigration::addsStoredFields(bytesOf(now), oldBare);
            // First both sides bring their names, then only the old side does while the new bytes
            // are scanned. Both must agree with the reference.
            EXPECT_EQ(SettingsMigration::addsStoredFields(bytesOf(now), oldRead, &newRead),
                      fromTexts);
            EXPECT_EQ(SettingsMigration::addsStoredFields(bytesOf(now), oldRead), fromTexts);
        }
    }
    // The loop only compares answers with each other and would pass if all were false; this pair
    // pins one that has to be true.
    const SettingsRead added = evaluated(encoded(extended));
    EXPECT_TRUE(SettingsMigration::addsStoredFields(bytesOf(encoded(extended)),
                                                    evaluated(encoded(document())), &added));
}

TEST_F(SettingsPublicationTest, ActivatingAConvertedOlderFileCreatesTheCurrentFile) {
    const std::string older = R"({"iconSize": 60})";
    // Written with mode 0644, so the 0600 expected of the kept copy cannot simply be inherited
    // from the older file.
    temp.write("Moorlane/settings.json", older, 0644);
    const SettingsRead read = readNow();
    ASSERT_EQ(read.outcome.kind(), Kind::migrationPending);

    const SettingsRead active = SettingsMigration::activate(services, read, 5.0);
    EXPECT_EQ(active.outcome.kind(), Kind::ready);
    EXPECT_EQ(active, readNow());
    // The file must hold the settings already in the read. Converting the older file a second time
    // could give a different document from the one the caller has been using.
    EXPECT_EQ(contentsOf(settingsFile), encoded(*read.settings));
    // One link means that no second name, such as a temporary one, still points to the new file.
    EXPECT_EQ(statusOf(settingsFile).st_nlink, 1u);
    // The older file stays in place; its bytes are also kept by digest.
    EXPECT_EQ(contentsOf(legacyFile), older);
    const Path copy = folder / digestName("settings.json", older);
    EXPECT_EQ(contentsOf(copy), older);
    EXPECT_EQ(modeOf(copy), 0600u);
    EXPECT_TRUE(hiddenNamesIn(folder).empty());

    // A ready read is given back as it is.
    EXPECT_EQ(SettingsMigration::activate(services, active, 5.0), active);
}

TEST_F(SettingsPublicationTest, ActivatingAVersion4DocumentWritesItAsVersion5) {
    // The current encoding with only its version number lowered, which is enough for the reader to
    // call it an upgrade and not a ready file.
    const std::string v4 = withMember(encoded(document()), "schemaVersion", 4);
    writeCurrent(v4);
    const SettingsRead read = readNow();
    ASSERT_EQ(read.outcome.kind(), Kind::upgradePending);

    const SettingsRead active = SettingsMigration::activate(services, read, 5.0);
    EXPECT_EQ(active.outcome.kind(), Kind::ready);
    EXPECT_EQ(active.sourceSchema, 5);
    // The replaced bytes are kept twice: as the recovery copy, which later commits replace, and
    // under their digest.
    EXPECT_EQ(contentsOf(recoveryFile), v4);
    EXPECT_EQ(contentsOf(folder / digestName("settings.tabs-v4.json", v4)), v4);
}

// A read is a premise about one particular file, not only about its content. Each case breaks it
// in another way, and the commit must refuse and leave what it finds.
TEST_F(SettingsPublicationTest, ChangesBetweenReadAndCommitAreConflictsAndStayAsTheyAre) {
    const std::string original = encoded(document(48));
    const std::string handEdited = encoded(document(64));
    const struct {
        const char *name;
        std::function<void()> change;
        std::optional<std::string> left; // the settings file afterwards; none: absent
    } cases[] = {
        {"edited in place", [&] { writeCurrent(handEdited); }, handEdited},
        {"replaced by the same bytes",
         [&] {
             // Written under another name in the same folder and then renamed over the settings
             // file, which gives the same bytes with another inode. Comparing contents alone would
             // miss it.
             temp.write("Moorlane/other", original, 0600);
             std::filesystem::rename(folder / "other", settingsFile);
         },
         original},
        {"removed", [&] { std::filesystem::remove(settingsFile); }, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty folder, so the file removed or replaced by one case
        // cannot affect the next.
        std::filesystem::remove_all(folder);
        writeCurrent(original);
        const SettingsRead read = readNow();
        c.change();
        EXPECT_EQ(outcomeOf([&] { SettingsMigration::commit(services, document(50), read, 0); }),
                  "conflict");
        if (c.left) {
            EXPECT_EQ(contentsOf(settingsFile), *c.left);
        } else {
            EXPECT_FALSE(std::filesystem::exists(settingsFile));
        }
        // The refusal comes without a recovery copy, so a failed commit does not leave one made
        // from a file it did not replace.
        EXPECT_FALSE(std::filesystem::exists(recoveryFile));
    }
}

TEST_F(SettingsPublicationTest, TheFinalCheckCatchesAChangeMadeWhileTheBytesWereWritten) {
    const std::string original = encoded(document(48));
    const std::string handEdited = encoded(document(64));
    writeCurrent(original);
    const SettingsRead read = readNow();

    // Under the lock, after the premise checks and the recovery copy, right
    // before the final check of the target's publication.
    int publishing = 0;
    SettingsMigration::IO io;
    // The edit is made from inside the publication, when the earlier checks have already passed,
    // so only the last comparison before the replacement can notice it.
    io.willPublish = [&] {
        ++publishing;
        writeCurrent(handEdited);
    };
    EXPECT_EQ(outcomeOf([&] {
                  SettingsMigration::publish(services, read, SettingsStore::encode(document(50)), 0,
                                             io, WhenTargetAppeared::reportConflict, false);
              }),
              "conflict");
    // The hook ran exactly once. A count of 0 would mean that the conflict came from an earlier
    // check and the final one was never tried.
    EXPECT_EQ(publishing, 1);
    EXPECT_EQ(contentsOf(settingsFile), handEdited);
    // The recovery copy this refused call made goes again: the folder is as it was found.
    EXPECT_FALSE(std::filesystem::exists(recoveryFile));
    EXPECT_TRUE(hiddenNamesIn(folder).empty());

    // One that was there before stays as it is.
    SettingsMigration::commit(services, document(52), readNow(), 0);
    const std::string copy = contentsOf(recoveryFile);
    const SettingsRead again = readNow();
    writeCurrent(handEdited);
    EXPECT_EQ(outcomeOf([&] {
                  SettingsMigration::publish(services, again, SettingsStore::encode(document(54)),
                                             0, {}, WhenTargetAppeared::reportConflict, false);
              }),
              "conflict");
    EXPECT_EQ(contentsOf(recoveryFile), copy);
}

TEST_F(SettingsPublicationTest, HooksRunInOrderAndAFailingHookEndsThePublication) {
    writeCurrent(encoded(document()));
    std::vector<std::string> calls;
    // Makes a hook that records its name. name is captured by value, as the pointer would
    // otherwise refer to a parameter that is gone when the hook runs; the literals it points to
    // last for the whole program.
    const auto note = [&](const char *name) { return [&calls, name] { calls.push_back(name); }; };
    SettingsMigration::IO io;
    io.didLock = note("didLock");
    io.willPreserveOriginal = note("willPreserveOriginal");
    io.willPublish = note("willPublish");
    io.willLink = note("willLink");
    io.didPublish = note("didPublish");
    DockSettings extended = document();
    // Adds a top-level key, without which no original is kept and willPreserveOriginal would not
    // run.
    extended.systemDockEdgeChoice = DockEdge::right;

    SettingsMigration::publish(services, readNow(), SettingsStore::encode(extended), 0, io,
                               WhenTargetAppeared::reportConflict, false);
    // The original copy and the recovery copy are created exclusively (no
    // hooks of their own); the target is replaced.
    EXPECT_EQ(calls, (std::vector<std::string>{"didLock", "willPreserveOriginal", "willPublish",
                                               "didPublish"}));

    const std::string before = contentsOf(settingsFile);
    // The exception leaves publish as it is, not turned into a conflict or a lock failure, and the
    // lock is already held when it is thrown.
    io.didLock = [] { throw std::runtime_error("hook refused"); };
    EXPECT_EQ(outcomeOf([&] {
                  // A fresh read, so that the refusal can come only from the hook and not from a
                  // stale premise.
                  SettingsMigration::publish(services, readNow(),
                                             SettingsStore::encode(document(60)), 0, io,
                                             WhenTargetAppeared::reportConflict, false);
              }),
              "other: hook refused");
    EXPECT_EQ(contentsOf(settingsFile), before);
}

TEST_F(SettingsPublicationTest, AnOlderFileReplacedOrACurrentFileCreatedBeforeActivation) {
    const std::string older = R"({"iconSize": 60})";
    temp.write("Moorlane/settings.json", older, 0644);
    SettingsRead read = readNow();
    ASSERT_EQ(read.outcome.kind(), Kind::migrationPending);

    temp.write("Moorlane/settings.json", R"({"iconSize": 61})", 0644);
    // The older file changed after it was read. Activating now would publish settings converted
    // from bytes that are no longer there.
    EXPECT_EQ(outcomeOf([&] { SettingsMigration::activate(services, read, 0); }), "conflict");
    EXPECT_FALSE(std::filesystem::exists(settingsFile));

    // Another process activated first: its file is taken, not overwritten.
    read = readNow();
    const std::string theirs = encoded(document(70));
    writeCurrent(theirs);
    // Activation accepts a current file that appeared meanwhile and returns a read of it, since
    // someone else has done the same work. A commit carries new values of its own, so for it the
    // same situation is a conflict.
    const SettingsRead taken = SettingsMigration::activate(services, read, 0);
    EXPECT_EQ(taken.outcome.kind(), Kind::ready);
    EXPECT_EQ(taken.effectiveBytes, bytesOf(theirs));
    EXPECT_EQ(contentsOf(settingsFile), theirs);

    // A commit from the stale read reports the conflict instead.
    EXPECT_EQ(outcomeOf([&] { SettingsMigration::commit(services, document(71), read, 0); }),
              "conflict");
    EXPECT_EQ(contentsOf(settingsFile), theirs);
}

TEST_F(SettingsPublicationTest, AMissingFileIsCreatedWithItsFolderAndOnlyOnce) {
    const SettingsRead read = readNow();
    ASSERT_EQ(read.outcome.kind(), Kind::missing);
    // Reading must not create the folder; only the commit that follows does.
    ASSERT_FALSE(std::filesystem::exists(folder));

    const SettingsRead created = SettingsMigration::commit(services, document(50), read, 0);
    EXPECT_EQ(created.outcome.kind(), Kind::ready);
    EXPECT_EQ(contentsOf(settingsFile), encoded(document(50)));
    // Nothing was replaced, so there is no recovery copy.
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.tabs-v4.json"});

    // The same missing read again: the file exists now.
    EXPECT_EQ(outcomeOf([&] { SettingsMigration::commit(services, document(60), read, 0); }),
              "conflict");
    EXPECT_EQ(contentsOf(settingsFile), encoded(document(50)));

    // An older file that appeared since a missing read is not passed over.
    std::filesystem::remove_all(folder);
    // Taken while neither file exists. The older file written next makes it stale, even though the
    // path the commit would create is still free.
    const SettingsRead none = readNow();
    temp.write("Moorlane/settings.json", R"({"iconSize": 60})", 0644);
    EXPECT_EQ(outcomeOf([&] { SettingsMigration::commit(services, document(60), none, 0); }),
              "conflict");
    EXPECT_FALSE(std::filesystem::exists(settingsFile));
}

TEST_F(SettingsPublicationTest, ReadsThatMayNotBeWrittenAreRefused) {
    // The document handed over is always valid, so any refusal comes from the read given with it.
    const auto refusal = [&](const SettingsRead &read) {
        return outcomeOf([&] { SettingsMigration::commit(services, document(), read, 0); });
    };
    EXPECT_EQ(refusal({location, SettingsRead::Outcome::unsupportedSchema(6)}),
              "readError: " + SettingsReadError::unsupportedSchema(6).description());
    EXPECT_EQ(refusal({location, SettingsRead::Outcome::capacityExceeded(5000000)}),
              "readError: " + SettingsReadError::capacityExceeded(5000000).description());
    SettingsRead damaged{location, SettingsRead::Outcome::recoveryRequired("It is damaged.")};
    // Settings are filled in so that the refusal rests on the outcome. Without them the commit
    // could be refused for having no settings.
    damaged.settings = document();
    EXPECT_EQ(refusal(damaged), "readError: It is damaged.");
    // publish is the lower entry and must refuse by itself, without relying on a check made in
    // commit.
    EXPECT_EQ(outcomeOf([&] {
                  SettingsMigration::publish(services, damaged, SettingsStore::encode(document()),
                                             0, {}, WhenTargetAppeared::reportConflict, false);
              }),
              "readError: It is damaged.");

    // Ready, but without the bytes it was made from. There is then nothing to compare the file
    // with, and the message names the settings file; for a pending migration it names the older
    // file.
    SettingsRead unread{location, SettingsRead::Outcome::ready()};
    unread.settings = document();
    EXPECT_EQ(refusal(unread), "readError: No bytes of " + settingsFile.native() + " were read.");
    SettingsRead converted{location, SettingsRead::Outcome::migrationPending()};
    converted.settings = document();
    EXPECT_EQ(refusal(converted), "readError: No bytes of the older settings file were read.");
    // Has settings and bytes but no binding to a file, so no file can be matched with it, and that
    // counts as a conflict.
    SettingsRead unbound = unread;
    unbound.effectiveBytes = bytesOf(encoded(document()));
    EXPECT_EQ(refusal(unbound), "conflict");
    // All these refusals come before the settings folder would be created.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(SettingsPublicationTest, NewBytesAreCheckedStrictly) {
    const std::string prefix = "readError: Nothing was written to " + settingsFile.native() +
                               "; the new content does not read back as valid settings";
    const std::string valid = encoded(document());
    // A version 4 document can be read, but new content must be in the current form, so it is
    // refused here. The text of 4194305 spaces is not JSON either, yet it reports its size, so the
    // size is judged first.
    const struct {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {valid, "done"},
        {withMember(valid, "schemaVersion", 4), prefix + "."},
        {withMember(valid, "schemaVersion", 6),
         "readError: " + SettingsReadError::unsupportedSchema(6).description()},
        {std::string(4194305, ' '), "tooLarge(4194305)"},
        {"not json", prefix + ": The settings file " + settingsFile.native() +
                         " is not a settings document (not JSON). It stays as it is."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 60));
        EXPECT_EQ(outcomeOf([&] { SettingsMigration::checkStrictly(bytesOf(c.bytes), location); }),
                  c.expected);
    }

    // A commit of such bytes writes nothing, whether its caller keeps the settings written or
    // takes only the bytes (whose check skips the comparison of the encoding).
    writeCurrent(valid);
    const SettingsRead read = readNow();
    // The same read serves all the rounds. That works only because each refused commit leaves the
    // file untouched; one write would turn the rest into conflicts.
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        SettingsMigration::IO io;
        io.keepsWrittenSettings = kept;
        for (const std::string &bytes : {std::string("{}"), withMember(valid, "schemaVersion", 4),
                                         withMember(valid, "iconSize", "large")}) {
            // rfind with position 0 can match only at the start, so 0 means that the text begins
            // with the prefix. The rest of the message differs between the inputs and is not
            // compared.
            EXPECT_EQ(outcomeOf([&] {
                          SettingsMigration::commitBytes(services, bytesOf(bytes), read, 0, io);
                      }).rfind(prefix, 0),
                      0u);
        }
        EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.tabs-v4.json"});
        EXPECT_EQ(contentsOf(settingsFile), valid);
    }

    // Taken only for its bytes, the read of a commit is the file's, without its settings.
    SettingsMigration::IO bytesOnly;
    // A caller that needs only the bytes gets a ready read with no settings in it, so it must not
    // dereference them.
    bytesOnly.keepsWrittenSettings = false;
    const std::string next = encoded(document(64));
    const SettingsRead written =
        SettingsMigration::commitBytes(services, bytesOf(next), read, 0, bytesOnly);
    EXPECT_EQ(written.outcome.kind(), Kind::ready);
    EXPECT_EQ(written.effectiveBytes, bytesOf(next));
    EXPECT_FALSE(written.settings);
    EXPECT_EQ(contentsOf(settingsFile), next);
}

TEST_F(SettingsPublicationTest, AdoptionWritesOnlyIntoALocationWithoutSettings) {
    const std::string theirs = encoded(document(70));
    const Path source = temp.write("older-build/settings.tabs-v4.json", theirs, 0600);
    const Url sourceURL = Url::fileURL(source.native());

    // A source that does not exist is no error: the call returns false and creates nothing.
    EXPECT_FALSE(SettingsMigration::adopt(services, Url::fileURL((temp / "none.json").native()),
                                          location, "General"));
    EXPECT_FALSE(std::filesystem::exists(settingsFile));

    const std::string mine = encoded(document(48));
    writeCurrent(mine);
    // Settings already at the location win, and the false return is how the caller learns that
    // nothing was adopted.
    EXPECT_FALSE(SettingsMigration::adopt(services, sourceURL, location, "General"));
    EXPECT_EQ(contentsOf(settingsFile), mine);
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.tabs-v4.json"});

    std::filesystem::remove(settingsFile);
    EXPECT_TRUE(SettingsMigration::adopt(services, sourceURL, location, "General"));
    EXPECT_EQ(readNow().outcome.kind(), Kind::ready);
    EXPECT_EQ(readNow().settings->iconSize, 70);
    // The source is copied and not moved.
    EXPECT_EQ(contentsOf(source), theirs);
}

TEST_F(SettingsPublicationTest, ALockHeldByAnotherProcessIsTheLocksFailure) {
    const std::string original = encoded(document(48));
    writeCurrent(original);
    const SettingsRead read = readNow();
    // Taken after the read, so the commits below fail on the lock and not on an outdated premise.
    // It is released when the test ends.
    const ForeignLock holder(folder);

    // Virtual time moves only when something waits on it, so an unchanged value proves that a wait
    // of 0 does not wait at all.
    const std::int64_t start = time.nowNanoseconds();
    EXPECT_EQ(outcomeOf([&] { SettingsMigration::commit(services, document(50), read, 0); }),
              "busy");
    EXPECT_EQ(time.nowNanoseconds(), start); // one attempt, no wait
    EXPECT_EQ(outcomeOf([&] { SettingsMigration::commit(services, document(50), read, 0.05); }),
              "busy");
    // 0.05 seconds are 50'000'000 nanoseconds. The commit may overrun that limit but must not give
    // up before it.
    EXPECT_GE(time.nowNanoseconds() - start, 50'000'000);
    EXPECT_EQ(contentsOf(settingsFile), original);
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.tabs-v4.json"});
}

// Whatever stands at the recovery name and is no regular file is renamed aside whole, and a real
// copy takes its place. Opening it could block on a fifo, or read or write through a link to a
// file outside the folder.
TEST_F(SettingsPublicationTest, ARecoveryCopyThatIsNoFileIsMovedAsideNotFollowed) {
    // Something outside the settings folder that a link at the recovery name leads to.
    const Path outside = temp.write("elsewhere/private.json", "private bytes", 0600);
    const auto makeSocket = [](const Path &at) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, so that the terminating zero copied by strcpy still fits into sun_path.
        ASSERT_LT(at.native().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, at.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        // Closing the descriptor does not remove the socket's name; it stays in the folder until
        // it is unlinked or renamed.
        close(fd);
    };
    const struct {
        const char *kind;
        std::function<void(const Path &)> make;
        std::function<bool(const Path &)> isKept;
    } cases[] = {
        {"fifo", [](const Path &at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         [](const Path &at) { return std::filesystem::is_fifo(at); }},
        {"folder",
         [](const Path &at) {
             // The folder is given a file, so the check shows that it was moved with its content
             // and not removed and made again.
             std::filesystem::create_directory(at);
             std::ofstream(at / "inside.txt") << "kept";
         },
         [](const Path &at) { return platform::contentsOf(at / "inside.txt") == "kept"; }},
        {"socket", makeSocket, [](const Path &at) { return std::filesystem::is_socket(at); }},
        {"link outside", [&](const Path &at) { std::filesystem::create_symlink(outside, at); },
         [&](const Path &at) { return std::filesystem::read_symlink(at) == outside; }},
        {"dangling link",
         [&](const Path &at) { std::filesystem::create_symlink(temp / "nowhere", at); },
         [&](const Path &at) { return std::filesystem::read_symlink(at) == temp / "nowhere"; }},
    };
    double iconSize = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        std::filesystem::remove_all(folder);
        const std::string before = encoded(document(iconSize));
        writeCurrent(before);
        c.make(recoveryFile);
        const SettingsRead read = readNow();
        // These entries have no bytes to digest, so the name aside is built from the whole part of
        // the clock's wall time and a number: a time of 1000.7 would give
        // "settings.tabs-v4.json.bak-1000-1". It is computed before the commit, which holds
        // because virtual time stands still meanwhile.
        const std::string aside = "settings.tabs-v4.json.bak-" +
                                  std::to_string(static_cast<std::int64_t>(services.clock.wall())) +
                                  "-1";

        EXPECT_EQ(outcomeOf([&] {
                      SettingsMigration::commit(services, document(iconSize + 1), read, 0);
                  }),
                  "done");
        EXPECT_EQ(contentsOf(settingsFile), encoded(document(iconSize + 1)));
        EXPECT_EQ(contentsOf(recoveryFile), before);
        EXPECT_EQ(modeOf(recoveryFile), 0600u);
        EXPECT_TRUE(c.isKept(folder / aside));
        EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"settings.tabs-v4.json",
                                                             "settings.tabs-v4.json.bak", aside}));
        // Each case uses a size and the next one, 40 and 41, then 42 and 43, so bytes left from an
        // earlier case could not pass for those of this one.
        iconSize += 2;
    }
    // The linked file's bytes were never copied, and it is as it was.
    EXPECT_EQ(contentsOf(outside), "private bytes");
}

TEST_F(SettingsPublicationTest, FileCallFailuresNameTheirStepAndFile) {
    // Passes calls on to the real files except those told to fail, so reads and the other steps of
    // a commit still work on the disk.
    platform::sim::FaultyFiles faulty(real);
    const SettingsFileLock::Services faultyServices{faulty, time.clock(), time.queues(), processes};
    const std::string original = encoded(document(48));
    writeCurrent(original);
    // Done with the unfaulted services: the file then holds size 49 and the recovery copy 48,
    // which the first case needs.
    SettingsMigration::commit(services, document(49), readNow(), 0); // the recovery copy exists
    const std::string current = contentsOf(settingsFile);

    // Builds the expected message from the step, the system's text for the code and the number
    // itself. The text comes from the running system and is not written out here.
    const auto text = [](const std::string &step, int code) {
        return step + ": " + std::generic_category().message(code) + " (errno " +
               std::to_string(code) + ")";
    };
    const std::string temporaryIn = "cannot write a temporary file in " + folder.native() + " for ";
    const struct {
        platform::sim::FileOp op;
        std::string glob;
        int code;
        std::string description;
    } cases[] = {
        // First, while the recovery copy still holds older bytes than the file.
        {platform::sim::FileOp::stage, "*.bak", EDQUOT,
         text(temporaryIn + "settings.tabs-v4.json.bak", EDQUOT)},
        {platform::sim::FileOp::stage, "*/settings.tabs-v4.json", EACCES,
         text(temporaryIn + "settings.tabs-v4.json", EACCES)},
        {platform::sim::FileOp::stage, "*/settings.tabs-v4.json", ENOSPC,
         text(temporaryIn + "settings.tabs-v4.json", ENOSPC)},
        {platform::sim::FileOp::publish, "*/settings.tabs-v4.json", EISDIR,
         text("cannot replace " + settingsFile.native(), EISDIR)},
    };
    for (const auto &c : cases) {
        faulty.failNext(c.op, c.glob, c.code);
        try {
            SettingsMigration::commit(faultyServices, document(50), readNow(), 0);
            // A commit that returns normally is itself a failure; without this line a fault that
            // never struck would go unnoticed.
            ADD_FAILURE() << c.description;
        } catch (const SettingsFileLock::Failure &failure) {
            EXPECT_EQ(failure, SettingsFileLock::Failure::unavailable(c.code));
            EXPECT_EQ(std::string(failure.what()), c.description);
        }
        // The file stays at size 49 after each failure, so the next case again has a real change
        // to write, and no temporary file is left over.
        EXPECT_EQ(contentsOf(settingsFile), current);
        EXPECT_TRUE(hiddenNamesIn(folder).empty());
    }
}

TEST_F(SettingsPublicationTest, ALinkedSettingsFileIsWrittenThrough) {
    const std::string original = encoded(document(48));
    const Path target = temp.write("dotfiles/m.json", original, 0600);
    // Linking does not create parent folders, so the settings folder has to exist first.
    temp.folder("Moorlane");
    std::filesystem::create_symlink(target, settingsFile);
    const SettingsRead read = readNow();
    ASSERT_EQ(read.outcome.kind(), Kind::ready);

    const SettingsRead written = SettingsMigration::commit(services, document(50), read, 0);
    // Replacing the name itself would have put a regular file where the link was and left the
    // target unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(settingsFile));
    EXPECT_EQ(std::filesystem::read_symlink(settingsFile), target);
    EXPECT_EQ(contentsOf(target), encoded(document(50)));
    // The recovery copy takes the target's name and folder, so the settings folder holds nothing
    // but the link.
    EXPECT_EQ(contentsOf(temp / "dotfiles/m.json.bak"), original);
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.tabs-v4.json"});
    EXPECT_EQ(written.targetBinding->resolvedURL, Url::fileURL(target.native()));

    // The next commit starts from that read; the copies stay beside the target.
    DockSettings extended = document(52);
    // Adds a top-level key, so the original is kept as well; its name starts with "m.json", again
    // after the target.
    extended.systemDockEdgeChoice = DockEdge::left;
    SettingsMigration::commit(services, extended, written, 0);
    EXPECT_EQ(contentsOf(target), encoded(extended));
    EXPECT_EQ(contentsOf(temp / "dotfiles/m.json.bak"), encoded(document(50)));
    EXPECT_TRUE(
        std::filesystem::exists(temp / "dotfiles" / digestName("m.json", encoded(document(50)))));

    // The link turned to another file with the same bytes meanwhile: not the file read.
    const SettingsRead last = readNow();
    // The bytes are equal on purpose: only the file that the link resolves to has changed, and
    // that alone must stop the commit.
    const Path other = temp.write("dotfiles/n.json", contentsOf(target), 0600);
    std::filesystem::remove(settingsFile);
    std::filesystem::create_symlink(other, settingsFile);
    EXPECT_EQ(outcomeOf([&] { SettingsMigration::commit(services, document(54), last, 0); }),
              "conflict");
    // Neither the file that was read nor the one the link now leads to has been written.
    EXPECT_EQ(contentsOf(target), encoded(extended));
    EXPECT_EQ(contentsOf(other), encoded(extended));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
