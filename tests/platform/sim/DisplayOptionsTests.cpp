// The accessibility display options of the simulated desktop: off at first, each settable, and a
// change announced to the system events once; the application's record answers false.
#include "platform/desktop/SystemEvents.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <memory>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(DisplayOptions, EachOptionIsSettableAndAChangeIsAnnouncedOnce) {
    testing::SimulatedRecord simulated({.desktopFiles = false});
    auto &accessibility = static_cast<SimulatedAccessibility &>(*simulated.platform->accessibility);
    int notices = 0;
    const Subscription heard = simulated.platform->systemEvents->subscribe(
        SystemEvent::accessibilityDisplayOptionsChanged,
        [&notices](const SystemEventInfo &) { ++notices; });

    const struct {
        DisplayOption option;
        bool (Accessibility::*read)() const;
    } options[] = {
        {DisplayOption::reduceMotion, &Accessibility::reduceMotion},
        {DisplayOption::increaseContrast, &Accessibility::increaseContrast},
        {DisplayOption::reduceTransparency, &Accessibility::reduceTransparency},
        {DisplayOption::differentiateWithoutColor, &Accessibility::differentiateWithoutColor},
    };
    const Accessibility &read = accessibility;
    for (const auto &entry : options) {
        EXPECT_FALSE((read.*entry.read)());
    }
    int expected = 0;
    for (const auto &entry : options) {
        accessibility.setDisplayOption(entry.option, true);
        simulated.time.runUntilIdle();
        EXPECT_TRUE((read.*entry.read)());
        EXPECT_EQ(notices, ++expected);
        // The value it has already: no change, no notice.
        accessibility.setDisplayOption(entry.option, true);
        simulated.time.runUntilIdle();
        EXPECT_EQ(notices, expected);
    }
    accessibility.setDisplayOption(DisplayOption::reduceMotion, false);
    simulated.time.runUntilIdle();
    EXPECT_FALSE(read.reduceMotion());
    EXPECT_TRUE(read.increaseContrast()); // the others keep their values
    EXPECT_EQ(notices, expected + 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
