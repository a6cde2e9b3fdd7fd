/*
 * Loads settings files through ControlStore against a temporary folder and a fake environment, and
 * checks the three ways this can end: a usable snapshot, a snapshot that can be read but carries a
 * writeRefusal, or a ControlError. A test brings the folder into one state, calls load or
 * loadError, and compares the exact wording and often the file left on disk. Tests with several
 * cases reuse one file name, so each case has to replace what the one before it left there.
 */
#include "control/store/ControlStore.h"

#include "core/store/SettingsStore.h"
#include "tests/control/store/FakeControlEnvironment.h"
#include "tests/control/store/StoreMachine.h"
#include "tests/platform/ForkedChild.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;
using platform::contentsOf;

std::string text(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

class ControlLoadTest : public ::testing::Test {
  protected:
    // The store is asked for on each call, so a test can change the file or the environment
    // between two loads.
    ControlStore::Snapshot load(const std::string &name = "settings.tabs-v4.json") {
        return machine.store(name).load(environment);
    }
    // Gives the error back as a value, so that its fields can be compared. If the load succeeds,
    // the failure is recorded and an internalError with an empty message is returned, which lets
    // the caller's own expectations run on. Exceptions of other types pass through and fail the
    // test by themselves.
    ControlError loadError(const std::string &name = "settings.tabs-v4.json") {
        try {
            load(name);
        } catch (const ControlError &error) {
            return error;
        }
        ADD_FAILURE() << "loaded";
        return ControlError(ControlErrorCode::internalError, "");
    }
    std::string path(const std::string &name) { return (machine / name).native(); }
    // A complete document as the encoder produces it, parsed so that a test can spoil a single key
    // and leave the rest valid.
    json defaultDocument() { return json::parse(text(SettingsStore::encode(DockSettings()))); }

    StoreMachine machine;
    FakeControlEnvironment environment;
};

TEST_F(ControlLoadTest, AMissingFileGivesTheSameNewDocumentOnEveryLoad) {
    // One display is enough to fill knownDisplays and to keep startedWithoutDisplays false; the
    // list is cleared further down for the opposite case.
    environment.displays_ = {FakeControlEnvironment::display("DISPLAY-1", "Studio", true)};
    const ControlStore::Snapshot first = load();
    const ControlStore::Snapshot second = load();
    EXPECT_FALSE(first.fileExists);
    EXPECT_FALSE(first.bytes());
    EXPECT_TRUE(first.repairs.empty());
    EXPECT_FALSE(first.startedWithoutDisplays);
    EXPECT_FALSE(first.writeRefusal);
    EXPECT_EQ(first.settings.knownDisplays.at("DISPLAY-1"), "Studio");
    // The ids have to agree between loads although no file holds them: a caller that took an id
    // from one call would otherwise find nothing under it in the next.
    EXPECT_EQ(first.settings.sharedTabs.id, second.settings.sharedTabs.id);
    ASSERT_EQ(first.settings.sharedTabs.tabs.size(), 1u);
    EXPECT_EQ(first.settings.sharedTabs.primaryTabID, first.settings.sharedTabs.tabs[0].id);
    EXPECT_EQ(first.settings.sharedTabs.tabs[0].id, second.settings.sharedTabs.tabs[0].id);
    EXPECT_EQ(first.settings.sharedTabs.tabs[0].name, "General");
    for (std::size_t i = 0; i < first.settings.docks.size(); ++i) {
        EXPECT_EQ(first.settings.docks[i].id, second.settings.docks[i].id);
    }
    // Loading must not write the defaults it made up.
    EXPECT_FALSE(std::filesystem::exists(machine / "settings.tabs-v4.json"));

    environment.displays_.clear();
    EXPECT_TRUE(load().startedWithoutDisplays);
}

TEST_F(ControlLoadTest, AFileOfAnotherProgramIsRefusedNamingAtMostFourKeys) {
    // Five characters more than the 40 the message shows of one key, so both the cut and the full
    // count appear.
    const std::string longKey(45, 'k');
    struct Case {
        std::string document;
        std::string shown;
    };
    // The second and third case lie on either side of the limit of four names: four keys are
    // listed in full, and a fifth turns into an ellipsis.
    const Case cases[] = {
        {R"({"colour": 1})", "\"colour\""},
        {R"({"a": 1, "b": 2, "c": 3, "d": 4})", "\"a\", \"b\", \"c\", \"d\""},
        {R"({"a": 1, "b": 2, "c": 3, "d": 4, "e": 5})", "\"a\", \"b\", \"c\", \"d\", …"},
        {"{\"" + longKey + "\": 1}", "\"" + std::string(40, 'k') + "… (45 characters)\""},
    };
    for (const Case &test : cases) {
        machine.temp.write("settings.tabs-v4.json", test.document);
        EXPECT_EQ(loadError(),
                  ControlError(ControlErrorCode::settingsCorrupt,
                               "The settings file is not valid: " + path("settings.tabs-v4.json") +
                                   " (this is not a Moorlane settings file: its keys (" +
                                   test.shown + ") are not the app's).",
                               "The file was left untouched; it looks like the file of another "
                               "program. Pass the path of a Moorlane settings file, or a path "
                               "where no file exists yet.",
                               JSONObject{{"settings_file", path("settings.tabs-v4.json")}}));
        EXPECT_EQ(contentsOf(machine / "settings.tabs-v4.json"), test.document);
    }
}

TEST_F(ControlLoadTest, RefusedFilesAreLeftAsTheyAre) {
    // Everything except the version number stays valid, so the refusal can rest on schemaVersion
    // alone.
    json later = defaultDocument();
    later["schemaVersion"] = 99;
    machine.temp.write("settings.tabs-v4.json", later.dump());
    const ControlError schema = loadError();
    EXPECT_EQ(schema.message, "The settings file is not valid: " + path("settings.tabs-v4.json") +
                                  " (it uses tabs schema 99 of a later version of Moorlane; it "
                                  "stays as it is).");
    EXPECT_EQ(schema.hint, "The file was left untouched. Update Moorlane to read it.");

    // No JSON at all: the reader's own reason, and no foreign-key test.
    machine.temp.write("settings.tabs-v4.json", "not json");
    const ControlError garbled = loadError();
    EXPECT_EQ(garbled.code, ControlErrorCode::settingsCorrupt);
    EXPECT_TRUE(garbled.message.find("is not a settings document") != std::string::npos)
        << garbled.message;
    EXPECT_EQ(garbled.hint, "The file was left untouched. Repair it or move it away; without a "
                            "file Moorlane starts with its defaults.");

    // Too large to be read at all.
    machine.temp.write("settings.tabs-v4.json", std::string(4194305, ' '));
    // 4194304 is 4 * 1024 * 1024. The file of blanks is one byte longer, which makes it the
    // smallest size that is refused.
    EXPECT_EQ(loadError().message,
              "The settings file is not valid: " + path("settings.tabs-v4.json") +
                  " (4194305 bytes; the app reads at most 4194304).");
    EXPECT_EQ(std::filesystem::file_size(machine / "settings.tabs-v4.json"), 4194305u);
}

TEST_F(ControlLoadTest, ADocumentNeedingRecoveryLoadsReadOnlyWithItsReasonCut) {
    // A long folder name makes the reader's reason longer than 600 characters.
    const std::string folder =
        std::string(200, 'f') + "/" + std::string(200, 'g') + "/" + std::string(200, 'h');
    json document = defaultDocument();
    document["sharedTabs"]["tabs"][0]["layout"]["items"].push_back(
        {{"id", Uuid::random().text()}, {"kind", "hologram"}});
    machine.temp.write(folder + "/settings.tabs-v4.json", document.dump());
    const ControlStore::Snapshot snapshot = load(folder + "/settings.tabs-v4.json");
    EXPECT_TRUE(snapshot.fileExists);
    // The item of unknown kind is told through writeRefusal and not listed as a repair.
    EXPECT_TRUE(snapshot.repairs.empty());
    ASSERT_TRUE(snapshot.writeRefusal);
    EXPECT_EQ(snapshot.writeRefusal->code, ControlErrorCode::settingsCorrupt);
    EXPECT_EQ(snapshot.writeRefusal->hint, "Nothing was written. The file stays read-only until "
                                           "it is recovered in the app; reading works.");
    const std::string reason = snapshot.read.outcome.reason();
    // Guards the test itself: a reason of 600 characters or fewer would not be cut, and the next
    // expectation would check nothing useful.
    ASSERT_GT(reason.size(), 600u);
    // The message keeps the first 600 characters and then gives the full length, so a reason of
    // 700 ends in "… (700 characters)).".
    EXPECT_TRUE(snapshot.writeRefusal->message.ends_with(
        reason.substr(0, 600) + "… (" + std::to_string(reason.size()) + " characters))."))
        << snapshot.writeRefusal->message;
}

TEST_F(ControlLoadTest, ReadIssuesBecomeRepairsOnlyForTheCurrentFormat) {
    json document = defaultDocument();
    // An unknown key at the top level does not stop the load; it is named as a repair and the rest
    // of the document is used.
    document["colour"] = 7;
    machine.temp.write("settings.tabs-v4.json", document.dump());
    const ControlStore::Snapshot current = load();
    ASSERT_FALSE(current.repairs.empty());
    EXPECT_EQ(current.repairs[0].key, "colour");
    EXPECT_EQ(current.repairs[0].text, "the key \"colour\", which the app does not know, dropped");
    // The unknown key does not count here: dropped stays 0 for the current format, while the
    // legacy document below gives 1.
    EXPECT_EQ(current.dropped, 0);

    // A legacy document being migrated reports what its decoding dropped.
    machine.temp.write(
        "old/settings.json",
        R"({"version": 2, "sharedLayout": {"items": [{"kind": "trash"}, {"kind": "hologram"}]}})");
    // Two items go in and one of them has an unknown kind, so one entry is lost, not two.
    const ControlStore::Snapshot legacy = load("old/settings.json");
    EXPECT_EQ(legacy.read.outcome.kind(), SettingsRead::Outcome::Kind::migrationPending);
    EXPECT_EQ(legacy.dropped, 1);
    ASSERT_TRUE(legacy.bytes());
    // This also holds for an empty list. What it rules out is a repair about a part the legacy
    // document does not contain, since sharedLayout is its only content besides the version.
    EXPECT_TRUE(
        std::all_of(legacy.repairs.begin(), legacy.repairs.end(), [](const SettingsRepair &repair) {
            return repair.key.starts_with("sharedLayout");
        }));
}

// A listening-less Unix socket bound at the path, left there as a file of that kind.
void bindSocketForLoadTest(const Path &path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // ASSERT macros return from this helper only, and the calling test goes on.
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that a terminating zero still fits. The zero comes from the cleared
    // struct, as the copy below takes the characters alone.
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // Closing the descriptor leaves the name in the folder; it stays until it is removed like a
    // file.
    close(fd);
}

// The application's own file whose name holds something that cannot be read: the reason is
// about that file, also when an older "settings.json" lies beside it (which reads well, so
// blaming it gave a conflict that a caller retries for ever) or when none does.
TEST_F(ControlLoadTest, AnUnreadableCurrentFileIsReportedForItselfNotForTheOlderFile) {
    // The default request, based on the machine's folder, is what brings the older "settings.json"
    // into play. A store for a named path follows after the loop.
    const ControlStore own(SettingsLocation::Request::defaultSettings(machine.temp.path()),
                           machine.services, *machine.probe);
    const Path current = machine / "Moorlane/settings.tabs-v4.json";
    const std::string older = text(SettingsStore::encode(DockSettings()));
    // Takes the store as an argument because both the default store and one named by path are
    // tried. The message "loaded" makes an unexpected success easy to recognise in a failed
    // comparison.
    const auto errorOf = [&](const ControlStore &store) {
        try {
            store.load(environment);
        } catch (const ControlError &error) {
            return error;
        }
        return ControlError(ControlErrorCode::internalError, "loaded");
    };
    const auto expected = [&](const Path &file, const std::string &reason) {
        return "The settings file cannot be read: " + file.native() + " (" + reason + ").";
    };
    struct Case {
        std::string kind;
        // Run after the folder has been emptied, since every entry is made twice, without and with
        // the older file.
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a folder", [&] { machine.temp.folder("Moorlane/settings.tabs-v4.json"); },
         "this is a folder, not a file"},
        {"a socket", [&] { bindSocketForLoadTest(current); }, "this is not a regular file"},
        {"a dangling link",
         [&] { machine.temp.link("Moorlane/settings.tabs-v4.json", (machine / "gone").native()); },
         "No such file or directory"},
    };
    for (const Case &test : cases) {
        for (const bool olderFile : {false, true}) {
            SCOPED_TRACE(test.kind + (olderFile ? " beside an older file" : ""));
            // Without this the second round would meet the entry of the first, and a
            // "settings.json" would linger in rounds that must not have one.
            std::filesystem::remove_all(machine / "Moorlane");
            machine.temp.folder("Moorlane");
            if (olderFile) {
                machine.temp.write("Moorlane/settings.json", older);
            }
            test.make();
            const ControlError error = errorOf(own);
            EXPECT_EQ(error.code, ControlErrorCode::settingsUnreadable);
            EXPECT_EQ(error.message, expected(current, test.reason));
        }
    }
    // Named by --settings-file, a socket is no regular file either.
    std::filesystem::remove(current);
    // The last round left a dangling link at this path, and bind fails on a name that is taken,
    // hence the removal before it.
    bindSocketForLoadTest(current);
    EXPECT_EQ(errorOf(machine.store(current.native())).message,
              expected(current, "this is not a regular file"));

    // A file its user may not read, beside a readable older file, as an ordinary user.
    std::filesystem::remove_all(machine / "Moorlane");
    // The child has to get through this folder to reach the file. Were the folder closed to it,
    // the refusal would not be about the file of mode 0 below.
    chmod(machine.temp.path().c_str(), 0755);
    machine.temp.folder("Moorlane");
    machine.temp.write("Moorlane/settings.json", older);
    machine.temp.write("Moorlane/settings.tabs-v4.json", older, 0);
    // The child compares for itself and answers through its exit status, because a failure
    // recorded by the test framework in a forked process does not reach the parent. The message on
    // stderr shows what came instead.
    const pid_t child = platform::inOrdinaryChild([&] {
        const ControlError error = errorOf(own);
        const std::string wanted = expected(current, "Permission denied");
        if (error.code == ControlErrorCode::settingsUnreadable && error.message == wanted) {
            return 0;
        }
        std::fprintf(stderr, "%s\n", error.message.c_str());
        return 1;
    });
    EXPECT_EQ(platform::exitStatusOf(child), 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
