/*
 * Exercises the export that saves the bytes of a settings file, current or older, under a name the
 * caller picks. The fixture puts a damaged settings file on disk and builds by hand the
 * SettingsRead that describes it, so the reader itself is not run. The tests pass that read, or
 * one with other bytes or none, to exportOriginal, then check the returned URL or the error and
 * what the disk holds afterwards.
 */
#include "core/store/SettingsMigration.h"

#include "core/settings/SettingsReadError.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::modeOf;
using platform::TemporaryFolder;
using ExportError = SettingsMigration::ExportError;

// Broken JSON on purpose: finding it unchanged in the exported file shows that the bytes were
// copied, not parsed and written anew.
constexpr std::string_view unreadable = "{\"schema\": \"moorlane-tabs\", \"version\": 5, broken";

// Reduces a run to one word, so that refusals of two exception types compare as strings. An
// ExportError gives its what(), such as "destinationExists"; other exception types pass through
// and fail the test.
std::string outcomeOf(const std::function<void()> &run) {
    try {
        run();
    } catch (const ExportError &error) {
        return error.what();
    } catch (const SettingsReadError &error) {
        return error.kind() == SettingsReadError::Kind::unclassifiedFile ? "unclassifiedFile"
                                                                         : "readError";
    }
    return "done";
}

class SettingsExportOriginalTest : public ::testing::Test {
  protected:
    platform::LinuxFiles files;
    TemporaryFolder temp;
    Path settingsFolder = temp.folder("Moorlane");
    Path settingsFile = temp.write("Moorlane/settings.tabs-v4.json", unreadable, 0600);
    // Members are initialized in declaration order, so files, temp and the settings file on disk
    // must stay above this binding.
    SettingsLocation location =
        SettingsLocation::bind(files, SettingsLocation::Request::defaultSettings(temp.path()));

    // An unreadable current file as the reader reports it.
    SettingsRead unreadableRead() const {
        SettingsRead read{location, SettingsRead::Outcome::recoveryRequired("damaged")};
        read.effectiveBytes = bytesOf(unreadable);
        struct stat status {};
        stat(settingsFile.c_str(), &status);
        // Device and inode identify the file apart from its name, so another path to it through a
        // link still leads to the same pair.
        read.targetBinding =
            SettingsTargetBinding{location.effectiveURL, status.st_dev, status.st_ino};
        return read;
    }

    Url exportTo(const std::string &path) {
        return SettingsMigration::exportOriginal(files, unreadableRead(), Url::fileURL(path));
    }
};

TEST_F(SettingsExportOriginalTest, WritesTheBytesExactlyToANewFile) {
    const Path out = temp.folder("out");
    const Url written = exportTo((out / "." / "kept.json").native());
    EXPECT_EQ(written, Url::fileURL((out / "kept.json").native())) << "absolute and standardised";
    EXPECT_EQ(contentsOf(out / "kept.json"), unreadable);
    EXPECT_EQ(modeOf(out / "kept.json"), 0600u);
    EXPECT_TRUE(hiddenNamesIn(out).empty());
    EXPECT_EQ(contentsOf(settingsFile), unreadable);

    // Without bytes of the current file, the older file's are exported.
    SettingsRead legacy{location, SettingsRead::Outcome::migrationPending()};
    // effectiveBytes stays unset here, which is what makes the export fall back to legacyBytes.
    legacy.legacyBytes = bytesOf("{\"version\": 3}");
    SettingsMigration::exportOriginal(files, legacy, Url::fileURL((out / "old.json").native()));
    EXPECT_EQ(contentsOf(out / "old.json"), "{\"version\": 3}");
}

TEST_F(SettingsExportOriginalTest, NeverWritesOverTheSettingsFiles) {
    temp.folder("elsewhere");
    temp.link("elsewhere/link.json", settingsFile.native());
    temp.link("linkedFolder", settingsFolder.native());
    const std::string folder = settingsFolder.native();
    // Names are refused as well as the file itself: the spellings in other letter case and the
    // older settings.json do not exist here, while the links and the ".." path lead to the real
    // file or its folder.
    const std::vector<std::string> destinations = {
        folder + "/settings.tabs-v4.json",
        folder + "/SETTINGS.TABS-V4.json",
        (temp / "elsewhere/link.json").native(),
        folder + "/settings.json",
        folder + "/../Moorlane/settings.tabs-v4.json",
        (temp / "linkedFolder/Settings.Tabs-v4.json").native(),
    };
    for (const std::string &destination : destinations) {
        try {
            exportTo(destination);
            ADD_FAILURE() << destination << " was written";
        } catch (const ExportError &error) {
            EXPECT_EQ(error.kind(), ExportError::Kind::destinationIsTheSettings) << destination;
            // The error carries the standardized destination: folder +
            // "/../Moorlane/settings.tabs-v4.json" is reported as folder +
            // "/settings.tabs-v4.json".
            EXPECT_EQ(error.url(), Url::fileURL(standardizedPath(destination, "/")));
        }
    }
    EXPECT_EQ(contentsOf(settingsFile), unreadable);
    EXPECT_FALSE(std::filesystem::exists(settingsFolder / "SETTINGS.TABS-V4.json"));
    EXPECT_FALSE(std::filesystem::exists(settingsFolder / "settings.json"));
    EXPECT_TRUE(hiddenNamesIn(settingsFolder).empty());
}

TEST_F(SettingsExportOriginalTest, AnExistingFileIsLeftUntouched) {
    // Mode 0644 differs from the 0600 an export creates, so a replaced file would show in its mode
    // as well as its contents.
    const Path existing = temp.write("out/kept.json", "mine", 0644);
    try {
        exportTo(existing.native());
        ADD_FAILURE() << "written over";
    } catch (const ExportError &error) {
        EXPECT_EQ(error.kind(), ExportError::Kind::destinationExists);
        EXPECT_EQ(error.url(), Url::fileURL(existing.native()));
    }
    EXPECT_EQ(contentsOf(existing), "mine");
    EXPECT_EQ(modeOf(existing), 0644u);
    // A dangling symbolic link holds the name too; nothing is made at its target.
    temp.link("out/dangling.json", (temp / "out/target.json").native());
    // An existence check that follows links would find nothing at this name, so the link itself
    // has to count as the existing destination.
    EXPECT_EQ(outcomeOf([&] { exportTo((temp / "out/dangling.json").native()); }),
              "destinationExists");
    EXPECT_FALSE(std::filesystem::exists(temp / "out/target.json"));
    EXPECT_TRUE(hiddenNamesIn(temp / "out").empty());
}

TEST_F(SettingsExportOriginalTest, RefusesWhatCannotNameAFileAndReadsWithoutBytes) {
    const SettingsRead read = unreadableRead();
    const auto exporting = [&](const Url &url) {
        return outcomeOf([&] { SettingsMigration::exportOriginal(files, read, url); });
    };
    // The trailing slash names a folder, "/" has no last component, and the https URL is no file
    // at all. These fail as SettingsReadError, not as ExportError.
    EXPECT_EQ(exporting(Url::fileURL((temp / "out").native() + "/")), "unclassifiedFile");
    EXPECT_EQ(exporting(Url::fileURL("/")), "unclassifiedFile");
    EXPECT_EQ(exporting(*Url::parse("https://example.com/kept.json")), "unclassifiedFile");

    // Neither effectiveBytes nor legacyBytes is set. The destination is usable, so the refusal
    // comes from the read alone, and no empty file may appear.
    const SettingsRead empty{location, SettingsRead::Outcome::missing()};
    EXPECT_EQ(outcomeOf([&] {
                  SettingsMigration::exportOriginal(files, empty,
                                                    Url::fileURL((temp / "x.json").native()));
              }),
              "nothingToExport");
    EXPECT_FALSE(std::filesystem::exists(temp / "x.json"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
