// The update checker's stores: the user defaults (here a temporary defaults file) while the
// process persists, a memory of its own otherwise, never the two merged.
#include "updates/UpdatePreferences.h"

#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/linux/LinuxUserDefaults.h"
#include "tests/platform/TemporaryFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class UpdatePreferencesTest : public ::testing::Test {
  protected:
    platform::TemporaryFolder folder;
    platform::LinuxFiles files;
    platform::LinuxClock clock;
    platform::LinuxQueues queues;
    platform::LinuxUserDefaults defaults{files, clock, queues, folder.path() / "Moorlane"};
    bool persists = false;
    StandardUpdatePreferences prefs{[this] { return persists; }, [this] { return &defaults; }};
};

TEST_F(UpdatePreferencesTest, MemoryAndDefaultsStayApart) {
    prefs.set(nlohmann::json(false), "updateChecksAutomatic");
    EXPECT_EQ(prefs.value("updateChecksAutomatic"), nlohmann::json(false));
    EXPECT_FALSE(defaults.value("updateChecksAutomatic"));

    persists = true;
    EXPECT_FALSE(prefs.value("updateChecksAutomatic")); // the memory is not merged in
    prefs.set(nlohmann::json(1.5e9), "updateLastCheck");
    EXPECT_EQ(defaults.value("updateLastCheck"), nlohmann::json(1.5e9));
    // Read back from the file itself, by another reader, the number stays a floating one.
    platform::LinuxUserDefaults reread(files, clock, queues, folder.path() / "Moorlane");
    ASSERT_TRUE(reread.value("updateLastCheck"));
    EXPECT_TRUE(reread.value("updateLastCheck")->is_number_float());

    persists = false;
    EXPECT_EQ(prefs.value("updateChecksAutomatic"), nlohmann::json(false));
    EXPECT_FALSE(prefs.value("updateLastCheck"));
}

TEST_F(UpdatePreferencesTest, SettingNoneRemovesFromTheStoreInUse) {
    for (const bool persisting : {false, true}) {
        SCOPED_TRACE(persisting);
        persists = persisting;
        prefs.set(std::nullopt, "updateKnownBuild"); // absent: nothing happens
        EXPECT_FALSE(prefs.value("updateKnownBuild"));
        prefs.set(nlohmann::json(212), "updateKnownBuild");
        prefs.set(nlohmann::json("1.4"), "updateKnownVersion");
        prefs.set(std::nullopt, "updateKnownBuild");
        EXPECT_FALSE(prefs.value("updateKnownBuild"));
        EXPECT_EQ(prefs.value("updateKnownVersion"), nlohmann::json("1.4"));
    }
    EXPECT_FALSE(defaults.value("updateKnownBuild"));
    EXPECT_EQ(defaults.value("updateKnownVersion"), nlohmann::json("1.4"));
}

TEST(MemoryUpdatePreferences, KeepsValuesAsTheyAreAndRemovesOnNone) {
    MemoryUpdatePreferences prefs;
    prefs.set(nlohmann::json("yes"), "updateChecksAutomatic");
    EXPECT_EQ(prefs.value("updateChecksAutomatic"), nlohmann::json("yes"));
    prefs.set(nlohmann::json(nullptr), "updateChecksAutomatic");
    EXPECT_TRUE(prefs.values.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
