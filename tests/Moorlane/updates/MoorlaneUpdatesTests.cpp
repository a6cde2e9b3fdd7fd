// The update checker's start in a development run: the simulated desktop's scripted stand-in
// for the plug-in, taken only by a build whose Info names no update host.
#include "Moorlane/updates/MoorlaneUpdates.h"

#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct ScriptedStart : ::testing::Test {
    void SetUp() override {
        bundle = dynamic_cast<platform::sim::SimulatedAppBundle *>(app.record->bundle.get());
        ASSERT_NE(bundle, nullptr);
        bundle->setInfo("CFBundleShortVersionString", "1.3");
        bundle->setInfo("CFBundleVersion", "412");
    }

    void TearDown() override { MoorlaneUpdates::developmentPlugIn() = nullptr; }

    // The stand-in as main makes it from the simulated desktop's description.
    void describe(bool installer) {
        MoorlaneUpdates::developmentPlugIn() = [this, installer] {
            return std::optional(
                MoorlaneUpdates::scriptedHandle("1.4", 420, installer, *app.record->mainLoop));
        };
    }

    // A checker as the application has it, whose alerts are recorded and dismissed.
    std::unique_ptr<UpdateChecker> started() {
        auto checker = std::make_unique<UpdateChecker>(std::make_unique<MemoryUpdatePreferences>(),
                                                       moorlaneUpdateTexts, nullptr);
        checker->present = [this](const UpdateDialog &dialog) {
            dialogs.push_back(dialog);
            return false;
        };
        MoorlaneUpdates::start(*checker, false, true);
        return checker;
    }

    SimulatedApplication app;
    platform::sim::SimulatedAppBundle *bundle = nullptr;
    std::vector<UpdateDialog> dialogs;
};

TEST_F(ScriptedStart, ACheckFindsTheScriptedVersionOnTheStandInsHost) {
    describe(false);
    const auto checker = started();
    ASSERT_TRUE(checker->isAvailableInThisCopy());
    EXPECT_EQ(checker->host(), MoorlaneUpdates::scriptedHost);
    EXPECT_FALSE(checker->installsInApp());
    checker->checkNow(true);
    // The answer arrives on the main loop, as the plug-in's does, not inside the call.
    EXPECT_TRUE(checker->isChecking());
    app.time.runUntilIdle();
    EXPECT_FALSE(checker->isChecking());
    ASSERT_TRUE(checker->knownUpdate().value().has_value());
    EXPECT_EQ(checker->knownUpdate().value()->version, "1.4");
    EXPECT_EQ(checker->knownUpdate().value()->build, 420);
    EXPECT_EQ(checker->knownUpdate().value()->download.absoluteString(),
              std::string("https://") + MoorlaneUpdates::scriptedHost + "/Moorlane.dmg");
    EXPECT_EQ(checker->statusText([](double) { return std::string(); }),
              "Version 1.4 is available.");
    EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(ScriptedStart, WithTheInstallerTheStandInOffersInstallingInTheApplication) {
    describe(true);
    const auto checker = started();
    ASSERT_TRUE(checker->isAvailableInThisCopy());
    EXPECT_TRUE(checker->installsInApp());
    EXPECT_TRUE(checker->updatesWithInstaller);
}

// A configured update host means a build that may be released: it only ever loads its plug-in,
// which the simulated bundle has not; so does a development run whose desktop names no stand-in.
TEST_F(ScriptedStart, AConfiguredBuildOrADesktopWithoutAStandInLoadsThePlugIn) {
    describe(false);
    bundle->setInfo("MoorlaneUpdateHost", "updates.moorlane.app");
    EXPECT_FALSE(started()->isAvailableInThisCopy());
    bundle->setInfo("MoorlaneUpdateHost", nullptr);
    MoorlaneUpdates::developmentPlugIn() = [] { return std::optional<UpdaterHandle>(); };
    EXPECT_FALSE(started()->isAvailableInThisCopy());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
