/*
 * Checks that the simulated bundle answers with what the test put into it, and that lookups
 * without an entry give nothing or the caller's fallback.
 */
#include "platform/sim/SimulatedAppBundle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(SimulatedAppBundleTests, InformationTablesAndLanguagesComeFromTheTest) {
    sim::SimulatedAppBundle bundle(400, 1'700'000'000.5);
    EXPECT_EQ(bundle.pid(), 400);
    EXPECT_EQ(bundle.launchDate(), 1'700'000'000.5);
    EXPECT_FALSE(bundle.info("CFBundleShortVersionString"));
    bundle.setInfo("CFBundleShortVersionString", "1.2.3");
    EXPECT_EQ(bundle.info("CFBundleShortVersionString"), nlohmann::json("1.2.3"));

    EXPECT_TRUE(bundle.preferredLocalizations().empty());
    // An empty translation and a key that only French has are planted here for the lookups below.
    bundle.setTable("de", "Pin", {{"Pin", "Anheften"}, {"Empty", ""}});
    bundle.setTable("fr", "Pin", {{"Pin", "Épingler"}, {"Only French", "Seulement"}});
    // Without a preferred language no table is asked.
    EXPECT_EQ(bundle.localizedString("Pin", "\x01", "Pin"), "\x01");
    bundle.setPreferredLocalizations({"de", "fr"});
    // The fallback "\x01" matches no translation, so a miss cannot be mistaken for a hit.
    EXPECT_EQ(bundle.localizedString("Pin", "\x01", "Pin"), "Anheften");
    // An empty translation counts as found and does not fall through to French or the fallback.
    EXPECT_EQ(bundle.localizedString("Empty", "\x01", "Pin"), "");
    // German lacks this key, so the next preferred language is asked.
    EXPECT_EQ(bundle.localizedString("Only French", "\x01", "Pin"), "Seulement");
    EXPECT_EQ(bundle.localizedString("Pin", "\x01", "Localizable"), "\x01");

    EXPECT_EQ(bundle.bundlePath(), Path("/Applications/Moorlane.app"));
    bundle.setBundlePath("/tmp/X.app");
    // Both paths follow the bundle path set last.
    EXPECT_EQ(bundle.executablePath(), Path("/tmp/X.app/Contents/MacOS/moorlane"));
    EXPECT_EQ(bundle.resourcesPath(), Path("/tmp/X.app/Contents/Resources"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
