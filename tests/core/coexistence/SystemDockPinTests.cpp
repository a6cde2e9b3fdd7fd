/*
 * Pins down the geometry of guard strips along display edges and what they do to a pointer
 * position. exposedSegments cuts an edge down to the stretches that no neighbouring display
 * touches, guardZones turns those stretches into strips with a lift coordinate and corner squares,
 * and deflection looks a position up in the strips and answers none, lift or corner. Zones also
 * travel as JSON, and display matches a window rectangle to a display. Coordinates are in points
 * with y growing downwards, so a bottom edge has the larger y.
 */
#include "core/coexistence/SystemDockPin.h"

#include "foundation/Coding.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Pin = SystemDockPin;
using Deflection = Pin::Deflection;
using PinZones = std::vector<PinGuardZone>;
using Stretches = std::vector<EdgeStretch>;
using E = DockEdge;

// A Rect is an origin followed by a size, so this spans x 0 to 1920 and y 0 to 1080. Expected
// numbers throughout the tests are worked out from it and have to be recomputed if it changes.
const Rect pinScreen{{0, 0}, {1920, 1080}};

// Corners stay empty unless given, because a zone has a corner only where its stretch reaches that
// end of the display. The start corner is the one with the smaller coordinate along the edge: the
// left one for bottom, the top one for left and right.
PinGuardZone zoneOf(std::string display, E edge, Rect rect, double lift,
                    std::optional<Rect> start = std::nullopt,
                    std::optional<Rect> end = std::nullopt) {
    return PinGuardZone{std::move(display), edge, rect, lift, start, end};
}

TEST(SystemDockPin, ExposedSegmentsLeaveOutTouchedStretches) {
    const struct {
        const char *name;
        std::vector<Rect> others;
        E edge;
        Stretches expected;
    } cases[] = {
        {"alone", {}, E::bottom, {{0, 1920}}},
        {"a display below covers the bottom edge", {{{0, 1080}, {1920, 1080}}}, E::bottom, {}},
        {"a display below in the middle",
         {{{500, 1080}, {800, 900}}},
         E::bottom,
         {{0, 500}, {1300, 1920}}},
        {"two displays below",
         {{{100, 1080}, {100, 900}}, {{1500, 1080}, {100, 900}}},
         E::bottom,
         {{0, 100}, {200, 1500}, {1600, 1920}}},
        {"facing line 1 point away still touches",
         {{{500, 1081}, {800, 900}}},
         E::bottom,
         {{0, 500}, {1300, 1920}}},
        {"1.01 points away does not", {{{500, 1081.01}, {800, 900}}}, E::bottom, {{0, 1920}}},
        {"pieces of half a point are dropped", {{{0.5, 1080}, {1919, 900}}}, E::bottom, {}},
        {"a piece of 0.6 points stays", {{{0.6, 1080}, {1919.4, 900}}}, E::bottom, {{0, 0.6}}},
        {"a display beside, not below, touches nothing",
         {{{1920, 0}, {1920, 1080}}},
         E::bottom,
         {{0, 1920}}},
        {"the same rectangle is no neighbour", {pinScreen}, E::bottom, {{0, 1920}}},
        {"left edge, a display to the left covering part",
         {{{-1920, 200}, {1920, 500}}},
         E::left,
         {{0, 200}, {700, 1080}}},
        {"right edge, a display to the right covering all",
         {{{1920, -100}, {1920, 1500}}},
         E::right,
         {}},
        {"right edge ignores a display on the left",
         {{{-1920, 0}, {1920, 1080}}},
         E::right,
         {{0, 1080}}},
        {"top edge: nothing", {}, E::top, {}},
    };
    for (const auto &c : cases) {
        // The last argument is the touching tolerance in points. The bottom edge lies at y 1080,
        // so a facing line at 1081 still touches it and one at 1081.01 does not.
        EXPECT_EQ(Pin::exposedSegments(pinScreen, c.others, c.edge, 1), c.expected) << c.name;
    }
    // A display of zero width has a bottom edge of no length, which must give an empty list and
    // not a stretch from 0 to 0.
    EXPECT_EQ(Pin::exposedSegments(Rect{{0, 0}, {0, 1080}}, {}, E::bottom, 1), Stretches{});
}

// L is pinned and gets no zone. R spans x 1920 to 3840, so its strip covers y 1078 to 1080, the
// lift coordinate is 1078 - 1 = 1077, and the 6 point corner squares start at 1080 - 6 = 1074 and,
// for the right one, at 3840 - 6 = 3834.
TEST(SystemDockPin, ZonesOfTwoDisplaysSideBySide) {
    const std::vector<PinDisplay> displays{{"L", pinScreen, true},
                                           {"R", {{1920, 0}, {1920, 1080}}, false}};
    EXPECT_EQ(Pin::guardZones(displays, "L", E::bottom, {}, Pin::guardDepth),
              (PinZones{zoneOf("R", E::bottom, {{1920, 1078}, {1920, 2}}, 1077,
                               Rect{{1920, 1074}, {6, 6}}, Rect{{3834, 1074}, {6, 6}})}));
    // Suspended displays get none either; an empty pinned UUID leaves nobody out.
    EXPECT_EQ(Pin::guardZones(displays, "", E::bottom, {"L", "R"}, 2), PinZones{});
    EXPECT_EQ(Pin::guardZones(displays, "", E::bottom, {}, 2).size(), 2U);
    // The right edge of L is touched by R entirely.
    EXPECT_EQ(Pin::guardZones(displays, "R", E::right, {}, 2), PinZones{});
}

// Each edge's strip, corners and lift coordinate: the first whole point outside the strip.
TEST(SystemDockPin, ZonesPerEdge) {
    // With no neighbour and an empty pinned UUID, each edge is exposed in full, so one zone
    // carries both corners. The left strip ends at x 2, which is already the first whole point
    // outside it; the right strip starts at 1918, so its lift is 1917.
    const std::vector<PinDisplay> alone{{"D", pinScreen, true}};
    const struct {
        E edge;
        PinZones expected;
    } cases[] = {
        {E::bottom,
         {zoneOf("D", E::bottom, {{0, 1078}, {1920, 2}}, 1077, Rect{{0, 1074}, {6, 6}},
                 Rect{{1914, 1074}, {6, 6}})}},
        {E::left,
         {zoneOf("D", E::left, {{0, 0}, {2, 1080}}, 2, Rect{{0, 0}, {6, 6}},
                 Rect{{0, 1074}, {6, 6}})}},
        {E::right,
         {zoneOf("D", E::right, {{1918, 0}, {2, 1080}}, 1917, Rect{{1914, 0}, {6, 6}},
                 Rect{{1914, 1074}, {6, 6}})}},
        {E::top, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Pin::guardZones(alone, "", c.edge, {}, 2), c.expected) << rawValue(c.edge);
    }
}

// The display below covers x 500 to 1300 and splits the bottom edge of U in two. The piece from 0
// to 500 reaches only the left end and the piece from 1300, 620 points wide, only the right end,
// so each has one corner and none appears at the split.
TEST(SystemDockPin, SplitZonesHaveOnlyTheirOwnCorners) {
    const std::vector<PinDisplay> displays{{"U", pinScreen, true},
                                           {"D", {{500, 1080}, {800, 900}}, false}};
    EXPECT_EQ(
        Pin::guardZones(displays, "D", E::bottom, {}, 2),
        (PinZones{zoneOf("U", E::bottom, {{0, 1078}, {500, 2}}, 1077, Rect{{0, 1074}, {6, 6}}),
                  zoneOf("U", E::bottom, {{1300, 1078}, {620, 2}}, 1077, std::nullopt,
                         Rect{{1914, 1074}, {6, 6}})}));
    // Stacked displays of the same width: the upper bottom edge is fully touched.
    const std::vector<PinDisplay> stacked{{"U", pinScreen, true},
                                          {"D", {{0, 1080}, {1920, 1080}}, false}};
    const PinZones zones = Pin::guardZones(stacked, "", E::bottom, {}, 2);
    ASSERT_EQ(zones.size(), 1U);
    EXPECT_EQ(zones[0].displayUUID, "D");
}

// On a small display, a quarter of the size across the edge caps both the strip depth of 2 and the
// corner size of 6. A height of 4 gives 1 for both, a width of 16 keeps the depth at 2 but shrinks
// the corner to 4, and a width of 6 gives 1.5 for both.
TEST(SystemDockPin, SmallDisplaysGetShallowZonesAndSmallCorners) {
    const struct {
        Rect bounds;
        E edge;
        Rect rect;
        Rect startCorner;
    } cases[] = {
        {{{0, 0}, {1920, 4}}, E::bottom, {{0, 3}, {1920, 1}}, {{0, 3}, {1, 1}}},
        {{{0, 0}, {16, 1080}}, E::left, {{0, 0}, {2, 1080}}, {{0, 0}, {4, 4}}},
        {{{0, 0}, {6, 1080}}, E::right, {{4.5, 0}, {1.5, 1080}}, {{4.5, 0}, {1.5, 1.5}}},
    };
    for (const auto &c : cases) {
        const std::vector<PinDisplay> displays{{"D", c.bounds, true}};
        const PinZones zones = Pin::guardZones(displays, "", c.edge, {}, 2);
        // Stops the test before zones[0] is read from an empty list.
        ASSERT_EQ(zones.size(), 1U) << rawValue(c.edge);
        EXPECT_EQ(zones[0].rect, c.rect) << rawValue(c.edge);
        EXPECT_EQ(zones[0].startCorner, c.startCorner) << rawValue(c.edge);
    }
}

// A zone is widened by 1 point beyond the screen's outer line but not inwards: y 1081 still
// matches and 1081.5 does not, while 1077.9 is already outside a strip that starts at 1078. Corner
// squares include their far line, so x 6 is still a corner and x 7 is a lift. Both answers carry
// the position moved to the lift coordinate, with the other coordinate unchanged.
TEST(SystemDockPin, DeflectionMatchesTheWidenedZoneAndLetsCornersThrough) {
    const std::vector<PinDisplay> alone{{"D", pinScreen, true}};
    const PinZones bottom = Pin::guardZones(alone, "", E::bottom, {}, 2);
    const PinZones left = Pin::guardZones(alone, "", E::left, {}, 2);
    const PinZones right = Pin::guardZones(alone, "", E::right, {}, 2);
    const struct {
        const char *name;
        // A reference to one of the three lists above, which therefore have to outlive the table.
        const PinZones &zones;
        Point position;
        Deflection expected;
    } cases[] = {
        {"bottom: in the strip", bottom, {100, 1079}, Deflection::lift({100, 1077}, 0)},
        {"bottom: on its inner line", bottom, {100, 1078}, Deflection::lift({100, 1077}, 0)},
        {"bottom: just inside of it", bottom, {100, 1077.9}, Deflection::none()},
        {"bottom: 1 point beyond the outer line",
         bottom,
         {100, 1081},
         Deflection::lift({100, 1077}, 0)},
        {"bottom: 1.5 points beyond", bottom, {100, 1081.5}, Deflection::none()},
        {"bottom: 3 points from the left corner",
         bottom,
         {3, 1079},
         Deflection::corner({3, 1077}, 0)},
        {"bottom: 6 points from it", bottom, {6, 1079}, Deflection::corner({6, 1077}, 0)},
        {"bottom: 7 points from it", bottom, {7, 1079}, Deflection::lift({7, 1077}, 0)},
        {"bottom: the right corner", bottom, {1914, 1079}, Deflection::corner({1914, 1077}, 0)},
        {"bottom: beside the right corner",
         bottom,
         {1913.5, 1079},
         Deflection::lift({1913.5, 1077}, 0)},
        {"left: 1 point beyond", left, {-1, 500}, Deflection::lift({2, 500}, 0)},
        {"left: 1.5 points beyond", left, {-1.5, 500}, Deflection::none()},
        {"left: a lifted pointer matches again and stays put",
         left,
         {2, 500},
         Deflection::lift({2, 500}, 0)},
        {"left: the top corner", left, {1, 5}, Deflection::corner({2, 5}, 0)},
        {"right: 1 point beyond", right, {1921, 500}, Deflection::lift({1917, 500}, 0)},
        {"right: 1.5 points beyond", right, {1921.5, 500}, Deflection::none()},
        {"right: the bottom corner", right, {1919, 1074}, Deflection::corner({1917, 1074}, 0)},
        {"a position that is not a number",
         bottom,
         {std::numeric_limits<double>::quiet_NaN(), 1079},
         Deflection::none()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Pin::deflection(c.position, c.zones), c.expected) << c.name;
    }
    // Without zones there is nothing to match, even for a position at the very bottom of the
    // screen.
    EXPECT_EQ(Pin::deflection({100, 1079}, {}), Deflection::none());
}

// The zones overlap on purpose, and the second value of a lift is the index of the zone that
// matched. The point (50, 50) lies in all three, and A wins by coming first, moving x to 10. At
// (150, 50) A no longer matches, so B moves y to 150.
TEST(SystemDockPin, TheFirstOverlappingZoneDecides) {
    const PinZones zones{zoneOf("A", E::left, {{0, 0}, {100, 100}}, 10),
                         zoneOf("B", E::bottom, {{0, 0}, {200, 200}}, 150),
                         zoneOf("C", E::bottom, {{0, 0}, {300, 300}}, 250)};
    EXPECT_EQ(Pin::deflection({50, 50}, zones), Deflection::lift({10, 50}, 0));
    EXPECT_EQ(Pin::deflection({150, 50}, zones), Deflection::lift({150, 150}, 1));
    EXPECT_EQ(Pin::deflection({250, 250}, zones), Deflection::lift({250, 250}, 2));
}

TEST(SystemDockPin, ZonesRoundTripThroughJSON) {
    // One zone has both corners and the other none, and the second has a negative origin and half
    // points, so a codec that rounds or drops signs would fail the round trip.
    const PinZones zones{zoneOf("D1", E::bottom, {{0, 1078}, {1920, 2}}, 1077,
                                Rect{{0, 1074}, {6, 6}}, Rect{{1914, 1074}, {6, 6}}),
                         zoneOf("D2", E::left, {{-1920, 0.5}, {2, 1079.5}}, -1918)};
    const nlohmann::json encoded = encodeValue(zones);
    EXPECT_EQ(encoded[0]["rect"], nlohmann::json::parse("[[0, 1078], [1920, 2]]"));
    EXPECT_EQ(encoded[0]["startCorner"], nlohmann::json::parse("[[0, 1074], [6, 6]]"));
    EXPECT_EQ(encoded[1].size(), 4U); // no corner keys
    EXPECT_FALSE(encoded[1].contains("startCorner"));
    EXPECT_EQ(encoded[1]["edge"], "left");
    EXPECT_EQ(decodeValue<PinZones>(parseDocument(writeCompact(encoded))), zones);
}

TEST(SystemDockPin, DecodingZones) {
    // A rectangle is written as two pairs, origin then size. Objects, triples and a single pair
    // are refused.
    const std::string rect = R"("rect": [[0, 1078], [1920, 2]])";
    // Ends in a comma and a space so that a rect can follow directly. The missing rect row cuts
    // those two characters off, which keeps the text valid JSON and leaves the absent key as the
    // only reason for refusal.
    const std::string base = R"("displayUUID": "D1", "edge": "bottom", "liftCoordinate": 1077, )";
    const PinGuardZone plain = zoneOf("D1", E::bottom, {{0, 1078}, {1920, 2}}, 1077);
    const struct {
        const char *name;
        std::string text;
        std::optional<PinGuardZone> expected; // nothing: refused
    } cases[] = {
        {"plain", "{" + base + rect + "}", plain},
        {"null corners", "{" + base + rect + R"(, "startCorner": null, "endCorner": null})", plain},
        {"a corner", "{" + base + rect + R"(, "endCorner": [[1914, 1074], [6, 6]]})",
         zoneOf("D1", E::bottom, {{0, 1078}, {1920, 2}}, 1077, std::nullopt,
                Rect{{1914, 1074}, {6, 6}})},
        {"missing rect", "{" + base.substr(0, base.size() - 2) + "}", std::nullopt},
        {"missing lift", R"({"displayUUID": "D1", "edge": "bottom", )" + rect + "}", std::nullopt},
        {"missing display", R"({"edge": "bottom", "liftCoordinate": 1, )" + rect + "}",
         std::nullopt},
        {"unknown edge",
         R"({"displayUUID": "D1", "edge": "middle", "liftCoordinate": 1, )" + rect + "}",
         std::nullopt},
        {"edge of another case",
         R"({"displayUUID": "D1", "edge": "Bottom", "liftCoordinate": 1, )" + rect + "}",
         std::nullopt},
        {"rect with three numbers", "{" + base + R"("rect": [[0, 1078, 3], [1920, 2]]})",
         std::nullopt},
        {"rect as an object", "{" + base + R"("rect": {"x": 0, "y": 0, "width": 1, "height": 1}})",
         std::nullopt},
        {"a corner of one pair", "{" + base + rect + R"(, "startCorner": [[0, 1]]})", std::nullopt},
        {"lift as text",
         R"({"displayUUID": "D1", "edge": "bottom", "liftCoordinate": "1", )" + rect + "}",
         std::nullopt},
    };
    for (const auto &c : cases) {
        if (c.expected) {
            EXPECT_EQ(decodeValue<PinGuardZone>(parseDocument(c.text)), *c.expected) << c.name;
        } else {
            // Refusal means a DecodingError, not a zone with default values. An edge name counts
            // only in its exact spelling, and a number given as text is not converted.
            EXPECT_THROW(decodeValue<PinGuardZone>(parseDocument(c.text)), DecodingError) << c.name;
        }
    }
}

TEST(SystemDockPin, DisplayOfTheDockWindow) {
    const std::vector<PinDisplay> displays{{"A", pinScreen, true},
                                           {"B", {{1920, 0}, {1920, 1080}}, false},
                                           {"C", {{1920, 0}, {1920, 1080}}, false}};
    // Origin and size are compared number by number, here each off by at most 1. Comparing far
    // edges instead would fail, since 1 + 1081 = 1082 is 2 points from 1080.
    EXPECT_EQ(Pin::display({{1, 1}, {1919, 1081}}, displays, 1), "A");
    // An origin 1.5 points off is beyond a tolerance of 1, though a tolerance of 2 accepts the
    // same rectangle below.
    EXPECT_EQ(Pin::display({{1921.5, 0}, {1920, 1080}}, displays, 1), std::nullopt);
    EXPECT_EQ(Pin::display({{1920, 0}, {1920, 1080}}, displays, 1), "B"); // the first of two
    EXPECT_EQ(Pin::display({{1921.5, 0}, {1920, 1080}}, displays, 2), "B");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
