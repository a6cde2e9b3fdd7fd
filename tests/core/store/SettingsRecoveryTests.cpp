#include "core/store/SettingsMigration.h"

#include "foundation/Sha256.h"
#include "core/store/ConfigurationBackups.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/transfer/SettingsExport.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/VirtualTime.h"
#include "tests/core/store/ForeignLock.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/foundation/TextMapPrinting.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::modeOf;
using platform::TemporaryFolder;
using Kind = SettingsRead::Outcome::Kind;
using Reason = ConfigurationBackups::Reason;

std::string textOf(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string withMember(const std::string &document, const std::string &key,
                       const nlohmann::json &value) {
    nlohmann::json json = nlohmann::json::parse(document);
    json[key] = value;
    return json.dump(2);
}

// The export reader, except that a document naming the display "UNWRITABLE"
// gives settings that cannot be encoded: such a backup lists and reads as
// valid, and only the recovery finds that it cannot be used.
SettingsExport decodeMarkedExport(std::span<const std::uint8_t> bytes) {
    SettingsExport exported = SettingsExport::decode(bytes);
    for (const ExportedDisplay &display : exported.displays) {
        if (display.uuid == "UNWRITABLE") {
            exported.settings.iconSize = std::numeric_limits<double>::quiet_NaN();
        }
    }
    return exported;
}

// The export document of the settings as the application makes it, the given displays
// connected.
Bytes exportOf(const DockSettings &settings, const std::vector<ExportedDisplay> &displays) {
    return SettingsExport::make(settings, displays, "/home/u", std::nullopt, {}, "1.0", "test")
        .encoded();
}

// A new document with one dock, on "D-1": an export needs a dock.
DockSettings withDock(DockSettings settings) {
    settings.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "D-1"})};
    return settings;
}

class SettingsRecoveryTest : public ::testing::Test {
  protected:
    SettingsRead readNow() const { return SettingsReader::read(real, location, "General"); }
    DockSettings document(double iconSize) const {
        DockSettings settings = base;
        settings.iconSize = iconSize;
        return settings;
    }
    static std::string encoded(const DockSettings &settings) {
        return textOf(SettingsStore::encode(settings));
    }
    // The current file holds `bytes`, which must read as unreadable.
    SettingsRead unreadable(const std::string &bytes) {
        temp.write("Moorlane/settings.tabs-v4.json", bytes, 0600);
        SettingsRead read = readNow();
        EXPECT_EQ(read.outcome.kind(), Kind::recoveryRequired) << bytes;
        EXPECT_TRUE(read.effectiveBytes && read.targetBinding);
        return read;
    }
    Path corruptCopy(const std::string &bytes) const {
        return folder / ("settings.tabs-v4.json.corrupt-" +
                         Sha256::hex(Sha256::hash(bytesOf(bytes))) + ".bak");
    }
    void capture(const DockSettings &settings, const std::vector<ExportedDisplay> &displays,
                 double now) {
        backups.capture(exportOf(settings, displays), Reason::beforeChange, now);
    }
    SettingsRead recover(const SettingsRead &read) {
        return SettingsMigration::recover(services, read, backups);
    }

    TemporaryFolder temp;
    mutable platform::LinuxFiles real;
    platform::sim::VirtualTime time;
    platform::LinuxProcesses processes;
    SettingsFileLock::Services services{real, time.clock(), time.queues(), processes};
    Path folder = temp.folder("Moorlane");
    Path settingsFile = folder / "settings.tabs-v4.json";
    Path recoveryFile = folder / "settings.tabs-v4.json.bak";
    SettingsLocation location =
        SettingsLocation::bind(real, SettingsLocation::Request::defaultSettings(temp.path()));
    DockSettings base = withDock(*SettingsReader::newDocument(location, "General").settings);
    ConfigurationBackups backups = ConfigurationBackups::forApplicationDirectory(
        real, processes, Url::fileURL(folder.native()), decodeMarkedExport);
};

TEST_F(SettingsRecoveryTest, AVersion5RecoveryCopyReplacesTheFileExactly) {
    const std::string copy = encoded(document(50));
    temp.write("Moorlane/settings.tabs-v4.json.bak", copy, 0600);
    capture(document(60), {}, 100); // never reached: the recovery copy comes first
    const SettingsRead read = unreadable("not json {");

    const SettingsRead recovered = recover(read);
    EXPECT_EQ(recovered.outcome.kind(), Kind::ready);
    EXPECT_EQ(recovered, readNow());
    EXPECT_EQ(contentsOf(settingsFile), copy);
    EXPECT_EQ(contentsOf(corruptCopy("not json {")), "not json {");
    EXPECT_EQ(modeOf(corruptCopy("not json {")), 0600u);
    // The recovery copy is not refreshed by a recovery.
    EXPECT_EQ(contentsOf(recoveryFile), copy);
    EXPECT_TRUE(hiddenNamesIn(folder).empty());
}

TEST_F(SettingsRecoveryTest, AVersion4RecoveryCopyIsWrittenAsVersion5) {
    const std::string v4 = withMember(encoded(document(50)), "schemaVersion", 4);
    temp.write("Moorlane/settings.tabs-v4.json.bak", v4, 0600);
    const SettingsRead upgraded =
        SettingsReader::evaluateTarget(bytesOf(v4), location, "General", std::nullopt);
    ASSERT_EQ(upgraded.outcome.kind(), Kind::upgradePending);

    const SettingsRead recovered = recover(unreadable(R"({"schemaVersion": 5, "schema": 1})"));
    EXPECT_EQ(recovered.outcome.kind(), Kind::ready);
    EXPECT_EQ(contentsOf(settingsFile), encoded(*upgraded.settings));
    EXPECT_EQ(recovered.sourceSchema, 5);
    EXPECT_EQ(recovered.settings->iconSize, 50);
}

TEST_F(SettingsRecoveryTest, BackupsAreTriedNewestFirstWhenTheRecoveryCopyIsUnusable) {
    // A recovery copy with bits 0644 is no recovery copy.
    temp.write("Moorlane/settings.tabs-v4.json.bak", encoded(document(50)), 0644);
    capture(document(40), {{"D-1", "Oldest"}}, 100);
    capture(document(44), {{"D-1", "Studio"}, {"D-2", "Side"}, {"D-1", "Studio again"}}, 200);
    capture(document(48), {{"UNWRITABLE", "Newest"}}, 300);
    ASSERT_EQ(backups.snapshots().size(), 3u);
    const std::string damaged = R"({"schema": "moorlane-tabs", "schemaVersion": 5, "docks": 3})";

    const SettingsRead recovered = recover(unreadable(damaged));
    ASSERT_EQ(recovered.outcome.kind(), Kind::ready);
    const DockSettings &settings = *recovered.settings;
    EXPECT_EQ(settings.iconSize, 44);
    EXPECT_TRUE(settings.didInitialImport);
    // The reader keeps the first row of a display named twice.
    EXPECT_EQ(settings.knownDisplays, (TextMap{{"D-1", "Studio"}, {"D-2", "Side"}}));
    // A backup does not carry the user's consent: a repair never grants assistant access.
    EXPECT_FALSE(settings.assistantAccess);
    EXPECT_EQ(readNow(), recovered);
    EXPECT_EQ(contentsOf(corruptCopy(damaged)), damaged);
    EXPECT_EQ(modeOf(recoveryFile), 0644u);
}

TEST_F(SettingsRecoveryTest, ABackupWhoseExportDoesNotDecodeIsSkipped) {
    capture(document(44), {}, 100);
    // A newer slot in the backup format, its digest right, whose settings come from a later
    // version: no backup the recovery can use.
    nlohmann::json whole = nlohmann::json::parse(textOf(exportOf(document(45), {})));
    whole["settings"]["schemaVersion"] = 6;
    whole["automaticConfigurationBackup"] = {{"format", "moorlane-configuration-backup-1"},
                                             {"generation", 2},
                                             {"createdAt", 200.0},
                                             {"reason", "beforeChange"},
                                             {"digest", Sha256::hex(Sha256::hash(whole.dump()))}};
    temp.write("Moorlane/configuration-backups/backup-5.json", whole.dump(), 0600);
    EXPECT_EQ(backups.snapshots().size(), 1u);

    const SettingsRead recovered = recover(unreadable("not json"));
    ASSERT_EQ(recovered.outcome.kind(), Kind::ready);
    EXPECT_EQ(recovered.settings->iconSize, 44);
}

TEST_F(SettingsRecoveryTest, WhatIsNotAnUnreadableDocumentOfThisSchemaStaysAsItIs) {
    temp.write("Moorlane/settings.tabs-v4.json.bak", encoded(document(50)), 0600);
    capture(document(60), {}, 100);
    const std::vector<std::string> kept = {
        withMember(encoded(document(48)), "schemaVersion", 6), // a later version
        withMember(encoded(document(48)), "schemaVersion", 3), // no version wrote it
        R"({"iconSize": 60})",                                 // the older format
        R"({"schema": "someone-else", "schemaVersion": 1})",   // another schema
    };
    for (const std::string &bytes : kept) {
        SCOPED_TRACE(bytes.substr(0, 80));
        temp.write("Moorlane/settings.tabs-v4.json", bytes, 0600);
        const SettingsRead read = readNow();
        EXPECT_EQ(recover(read), read);
        EXPECT_EQ(contentsOf(settingsFile), bytes);
    }

    // A document decoded for showing only is never replaced.
    SettingsRead shown = unreadable("not json");
    shown.settings = document(48);
    EXPECT_EQ(recover(shown), shown);
    // Nor is a read without the file's bytes or its binding.
    SettingsRead unbound = unreadable("not json");
    unbound.targetBinding.reset();
    EXPECT_EQ(recover(unbound), unbound);
    EXPECT_EQ(contentsOf(settingsFile), "not json");

    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().native());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"configuration-backups", "settings.tabs-v4.json",
                                               "settings.tabs-v4.json.bak"}));
}

TEST_F(SettingsRecoveryTest, NothingUsableGivesTheReadBack) {
    const SettingsRead read = unreadable("not json");
    EXPECT_EQ(recover(read), read);
    temp.write("Moorlane/settings.tabs-v4.json.bak", "also not json", 0600);
    capture(document(48), {{"UNWRITABLE", "Only"}}, 100);
    EXPECT_EQ(recover(read), read);
    EXPECT_EQ(contentsOf(settingsFile), "not json");
    EXPECT_FALSE(std::filesystem::exists(corruptCopy("not json")));
}

TEST_F(SettingsRecoveryTest, EarlierCorruptCopiesAndChangesSinceTheRead) {
    temp.write("Moorlane/settings.tabs-v4.json.bak", encoded(document(50)), 0600);
    // An earlier corruption with other bytes has its own copy and does not
    // stand in the way.
    temp.write("Moorlane/settings.tabs-v4.json.corrupt-" + std::string(64, '0') + ".bak", "old",
               0600);
    EXPECT_EQ(recover(unreadable("first")).outcome.kind(), Kind::ready);

    // The same bytes again: the copy already there is accepted.
    EXPECT_EQ(recover(unreadable("first")).outcome.kind(), Kind::ready);

    // A copy under this digest's name that holds other bytes: conflict, and
    // nothing is replaced.
    temp.write(corruptCopy("second").lexically_relative(temp.path()), "tampered", 0600);
    const SettingsRead second = unreadable("second");
    EXPECT_THROW(recover(second), SettingsStore::StoreError);
    EXPECT_EQ(contentsOf(settingsFile), "second");
    EXPECT_EQ(contentsOf(corruptCopy("second")), "tampered");
}

TEST_F(SettingsRecoveryTest, FailuresOfTheListingAndThePublicationEndTheRecovery) {
    const auto failureOf = [&](const SettingsRead &read) -> std::string {
        try {
            recover(read);
        } catch (const SettingsStore::StoreError &error) {
            return error.kind() == SettingsStore::StoreError::Kind::conflict ? "conflict" : "store";
        } catch (const SettingsFileLock::Failure &failure) {
            return failure.kind() == SettingsFileLock::Failure::Kind::busy ? "busy" : "unavailable";
        } catch (const ConfigurationBackups::Failure &failure) {
            return failure.kind() == ConfigurationBackups::Failure::Kind::io ? "backups io"
                                                                             : "backups";
        }
        return "done";
    };
    capture(document(44), {}, 100);

    // The file changed since it was read.
    SettingsRead read = unreadable("not json");
    temp.write("Moorlane/settings.tabs-v4.json", "not json either", 0600);
    EXPECT_EQ(failureOf(read), "conflict");
    EXPECT_EQ(contentsOf(settingsFile), "not json either");

    // The settings folder is locked elsewhere: one attempt.
    read = unreadable("not json");
    {
        const ForeignLock holder(folder);
        EXPECT_EQ(failureOf(read), "busy");
    }
    // The backups' folder is locked elsewhere while they are listed.
    {
        const ForeignLock holder(folder / "configuration-backups");
        EXPECT_EQ(failureOf(read), "backups io");
    }
    EXPECT_EQ(contentsOf(settingsFile), "not json");

    // Once nothing stands in the way, the same read recovers.
    EXPECT_EQ(failureOf(read), "done");
    EXPECT_EQ(readNow().settings->iconSize, 44);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
