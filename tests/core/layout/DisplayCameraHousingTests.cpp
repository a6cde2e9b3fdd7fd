/*
 * Checks how a camera housing's frame is worked out from a screen, its top inset and the two areas
 * beside the housing, and how that frame then cuts down a dock's work frame. The first test feeds
 * reports to `of`, which gives no housing when the parts disagree. The other two build the housing
 * straight from its known frame, so they exercise `applying` without depending on `of`. The
 * rectangles below form the consistent report that the cases vary. y grows upward, so the strip
 * reaches from 950 to the screen's top at 982.
 */
#include "core/layout/DisplayCameraHousing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A 1512 x 982 screen with a 32-point safe-area strip and a 192-point housing in its middle.
const Rect screen{{0, 0}, {1512, 982}};
// The two areas and the housing fill the strip exactly: 660 + 192 + 660 = 1512 across. Change one
// of the three and the others must follow, or the good report no longer agrees with itself.
const Rect topLeft{{0, 950}, {660, 32}};
const Rect topRight{{852, 950}, {660, 32}};
const Rect housingFrame{{660, 950}, {192, 32}};

TEST(DisplayCameraHousing, DerivedOnlyFromAConsistentReport) {
    // The refused cases bend the good report only slightly. Half a point is already too much: a
    // left area starting at x 0.5 instead of 0 gives no housing.
    const struct {
        const char *name;
        Rect screen;
        double top;
        std::optional<Rect> left;
        std::optional<Rect> right;
        std::optional<Rect> housing;
    } cases[] = {
        {"housing between the areas", screen, 32, topLeft, topRight, housingFrame},
        {"on a screen placed elsewhere", screen.offsetBy(-1512, 400), 32,
         topLeft.offsetBy(-1512, 400), topRight.offsetBy(-1512, 400),
         housingFrame.offsetBy(-1512, 400)},
        {"no auxiliary areas", screen, 32, std::nullopt, std::nullopt, std::nullopt},
        {"one auxiliary area", screen, 32, topLeft, std::nullopt, std::nullopt},
        {"no safe-area inset", screen, 0, topLeft, topRight, std::nullopt},
        {"inset not a number", screen, nan, topLeft, topRight, std::nullopt},
        {"inset the whole height", screen, 982, topLeft, topRight, std::nullopt},
        {"screen not a number", Rect{{nan, 0}, {1512, 982}}, 32, topLeft, topRight, std::nullopt},
        {"left area off the corner", screen, 32, topLeft.offsetBy(0.5, 0), topRight, std::nullopt},
        {"right area off the corner", screen, 32, topLeft, Rect{{852, 950}, {659.5, 32}},
         std::nullopt},
        {"left area below the top", screen, 32, Rect{{0, 950}, {660, 31}}, topRight, std::nullopt},
        {"areas not as deep as the inset", screen, 30, topLeft, topRight, std::nullopt},
        {"right area not level with the left", screen, 32, topLeft, Rect{{852, 951}, {660, 31}},
         std::nullopt},
        {"areas meeting without a gap", screen, 32, Rect{{0, 950}, {852, 32}}, topRight,
         std::nullopt},
        {"area reaching past the screen", screen, 32, topLeft, Rect{{852, 950}, {661, 32}},
         std::nullopt},
        {"empty area", screen, 32, topLeft, Rect{{852, 950}, {0, 32}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto housing = DisplayCameraHousing::of(c.screen, c.top, c.left, c.right);
        // A mismatch ends the test here, so `*c.housing` below is read only when it holds a value.
        ASSERT_EQ(housing.has_value(), c.housing.has_value());
        if (housing) {
            EXPECT_EQ(housing->frame, *c.housing);
        }
    }
}

TEST(DisplayCameraHousing, NarrowsATopWorkFrame) {
    const DisplayCameraHousing housing{housingFrame}; // middle at x 756, bottom at y 950
    using Mode = CameraHousingMode;
    using Align = DockAlignment;
    const Rect full{{0, 0}, {1512, 982}};
    const Rect offCentre{{100, 0}, {1412, 982}}; // 656 left of the middle, 756 right of it
    const Rect rightOfIt{{900, 0}, {612, 982}};
    const Rect leftOfIt{{0, 0}, {600, 982}};
    const Rect below{{0, 0}, {1512, 900}};
    // Show keeps the frame centred on the housing whatever the alignment: the off-centre frame
    // gets 2 × 656 = 1312, from x 100 to 1412. Hide picks one side: for the same frame the left
    // offers 660 - 100 = 560 and the right 1512 - 852 = 660, so centre takes the right. Start and
    // end switch to the other side when theirs has no room.
    const struct {
        const char *name;
        Rect work;
        Mode mode;
        Align alignment;
        Rect expected;
    } cases[] = {
        {"show, centred: the whole width", full, Mode::show, Align::start, {{0, 0}, {1512, 950}}},
        {"show, off centre: twice the shorter side",
         offCentre,
         Mode::show,
         Align::end,
         {{100, 0}, {1312, 950}}},
        {"show, housing outside the frame: width kept",
         rightOfIt,
         Mode::show,
         Align::center,
         {{900, 0}, {612, 950}}},
        {"show, frame below the housing keeps its height", below, Mode::show, Align::center, below},
        {"hide, start: left of the housing", full, Mode::hide, Align::start, {{0, 0}, {660, 950}}},
        {"hide, end: right of the housing", full, Mode::hide, Align::end, {{852, 0}, {660, 950}}},
        {"hide, centre, equal sides: left", full, Mode::hide, Align::center, {{0, 0}, {660, 950}}},
        {"hide, centre, wider right side",
         offCentre,
         Mode::hide,
         Align::center,
         {{852, 0}, {660, 950}}},
        {"hide, start, nothing left of it: right",
         rightOfIt,
         Mode::hide,
         Align::start,
         {{900, 0}, {612, 950}}},
        {"hide, end, nothing right of it: left",
         leftOfIt,
         Mode::hide,
         Align::end,
         {{0, 0}, {600, 950}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(housing.applying(c.work, c.mode, c.alignment), c.expected);
    }
}

TEST(DisplayCameraHousing, FrameEntirelyInsideTheStripLosesItsHeight) {
    const DisplayCameraHousing housing{housingFrame};
    // The strip starts 10 points above the housing's bottom, so cutting its top down to 950 would
    // give a height of -10 without a lower limit of 0.
    const Rect strip{{0, 960}, {1512, 22}};
    EXPECT_EQ(housing.applying(strip, CameraHousingMode::show, DockAlignment::center).height(), 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
