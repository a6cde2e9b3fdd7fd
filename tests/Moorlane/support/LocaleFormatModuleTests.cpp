// The application's locale data: the ICU module loaded from beside the executable, as the
// application names it, and every face still shown where the module cannot be loaded.
#include "Moorlane/support/LocaleFormatModule.h"

#include "core/widgets/WidgetContent.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class LocaleFormatModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LocaleFormat::install(nullptr);
        LocaleFormat::setLoader(&LocaleFormatModule::loadBesideExecutable);
    }
    void TearDown() override { LocaleFormat::setLoader(nullptr); }

    SimulatedApplication app;
};

TEST_F(LocaleFormatModuleTest, TheModuleBesideTheProgramFormatsByLocale) {
    app.record->plugins = std::make_unique<platform::LinuxPluginLoader>();
    app.record->processes = std::make_unique<platform::LinuxProcesses>();
    ASSERT_TRUE(LocaleFormat::hasLocaleData());
    const CalendarSetting berlin{.identifier = "gregorian", .timeZone = "Europe/Berlin"};
    const double evening = 1741041720; // 2025-03-03T22:42:00Z, a Monday
    EXPECT_EQ(
        WidgetContent::face(DockWidget::clock, evening, berlin, "en_US", std::nullopt, std::nullopt,
                            std::nullopt),
        (WidgetFace{
            .widget = DockWidget::clock, .value = "11:42", .bottom = "PM", .spoken = "11:42 PM"}));
    EXPECT_EQ(LocaleFormat::formatPercent(0.42, "de_DE"), "42\u00A0%");
    EXPECT_EQ(LocaleFormat::endOfDay(evening, berlin), 1741042800); // local midnight
}

TEST_F(LocaleFormatModuleTest, WithoutTheModuleFacesShowWithoutLocaleData) {
    // The simulated record has no plug-in at that path: as a process whose module is missing.
    EXPECT_EQ(LocaleFormatModule::loadBesideExecutable(), nullptr);
    EXPECT_FALSE(LocaleFormat::hasLocaleData());
    const CalendarSetting utc;
    EXPECT_EQ(WidgetContent::face(DockWidget::clock, 1741041720, utc, "en_US", std::nullopt,
                                  std::nullopt, std::nullopt),
              (WidgetFace{.widget = DockWidget::clock, .value = "22:42", .spoken = "22:42"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
