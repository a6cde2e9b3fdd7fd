// Moorlane's update texts come from every string table of the text bundle at each read.
#include "Moorlane/updates/MoorlaneUpdateTexts.h"

#include "QuilletUI/QuilletText.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(MoorlaneUpdateTexts, AreLookedUpInTheTextBundleAtEachRead) {
    SimulatedApplication app;
    const UpdateTexts english = moorlaneUpdateTexts();
    EXPECT_EQ(english.availableTitle, "Version %@ of Moorlane is available");
    EXPECT_EQ(english.cannotCheck,
              "This copy cannot check for updates. New versions are on the Moorlane website.");
    EXPECT_EQ(english.keepsWorking, "This Mac runs macOS %1$@. Moorlane %2$@ keeps working.");

    // A translation in a later table than "Localizable" is found too.
    auto bundle = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    bundle->setPreferredLocalizations({"de"});
    bundle->setTable("de", "Presets",
                     {{"Version %@ of Moorlane is available", "Version %@ von Moorlane ist da"}});
    const QuilletText::ScopedBundle scoped(bundle);
    EXPECT_EQ(moorlaneUpdateTexts().availableTitle, "Version %@ von Moorlane ist da");
    EXPECT_EQ(moorlaneUpdateTexts().browserInstall, english.browserInstall);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
