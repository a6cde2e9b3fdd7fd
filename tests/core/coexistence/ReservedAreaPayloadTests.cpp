/*
 * Checks how a payload turns displays and reserved zones into insets per display, and how it
 * travels as JSON text. The tests build payloads from the shared displays and the zone helper,
 * compare fields or the exact text, and read text back through parseDocument and decodeValue.
 * Content that cannot be written gives an empty object, while reading throws DecodingError for
 * each of the flaws tried here.
 */
#include "core/coexistence/ReservedAreaPayload.h"

#include "foundation/Coding.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Payload = ReservedAreaPayload;
using Insets = Payload::Insets;
using Connected = std::vector<Payload::ConnectedDisplay>;
using PayloadZones = std::vector<ReservedZone>;
using E = DockEdge;

const Rect payloadMain{{0, 0}, {1920, 1080}};
// The origin is not zero, so an inset measured from the global origin would come out wrong: a left
// bar ending at x = 2000 takes 2000 - 1920 = 80 here, before the gap.
const Rect payloadSide{{1920, -180}, {2560, 1440}};
const Connected payloadDisplays{{1, "MAIN", payloadMain}, {7, "SIDE", payloadSide}};

// A zone whose bar lies `bar` on the display; the panel's area is not read by the payload.
ReservedZone payloadZone(Rect display, E edge, Rect bar) { return {display, bar, bar, edge}; }

// An inset is the distance from the display's edge to the bar's inner side, plus the gap of 4. A
// bottom bar starting at y = 1010 gives 1080 - 1010 + 4 = 74, and a right one starting at x = 1870
// gives 1920 - 1870 + 4 = 54. The result does not go below zero: a bottom bar at y = 1090 would
// give -6 and counts as none, while a right bar at x = 1922 still gives 2.
TEST(ReservedAreaPayload, InsetsPerEdge) {
    const struct {
        const char *name;
        PayloadZones zones;
        Insets main;
        Insets side;
    } cases[] = {
        {"no zones", {}, {}, {}},
        {"a bottom dock",
         {payloadZone(payloadMain, E::bottom, {{300, 1010}, {900, 70}})},
         {.bottom = 74},
         {}},
        {"every edge",
         {payloadZone(payloadMain, E::top, {{300, 0}, {900, 30}}),
          payloadZone(payloadMain, E::left, {{0, 200}, {64, 600}}),
          payloadZone(payloadMain, E::right, {{1870, 200}, {50, 600}}),
          payloadZone(payloadSide, E::left, {{1920, 0}, {80, 600}})},
         {.top = 34, .left = 68, .right = 54},
         {.left = 84}},
        {"two zones on one edge: the deeper, not the sum",
         {payloadZone(payloadMain, E::bottom, {{0, 1010}, {900, 70}}),
          payloadZone(payloadMain, E::bottom, {{900, 1030}, {900, 50}})},
         {.bottom = 74},
         {}},
        {"a display rectangle a fraction off belongs to no display",
         {payloadZone({{0, 0}, {1920, 1080.5}}, E::bottom, {{300, 1010}, {900, 70}})},
         {},
         {}},
        {"a bar beyond its edge by more than the gap: no inset",
         {payloadZone(payloadMain, E::bottom, {{300, 1090}, {900, 70}})},
         {},
         {}},
        {"a bar just beyond its edge: the gap less the distance",
         {payloadZone(payloadMain, E::right, {{1922, 0}, {50, 600}})},
         {.right = 2},
         {}},
    };
    for (const auto &c : cases) {
        const Payload payload(true, payloadDisplays, c.zones, 4, 1000);
        // Stops the test when the count is wrong, because the lines below index both displays.
        ASSERT_EQ(payload.displays.size(), 2U) << c.name;
        EXPECT_EQ(payload.displays[0].insets, c.main) << c.name;
        EXPECT_EQ(payload.displays[1].insets, c.side) << c.name;
    }
}

TEST(ReservedAreaPayload, BuiltFromTheDisplaysInOrder) {
    const Payload payload(true, payloadDisplays, {}, 4, 1700000000.25);
    EXPECT_EQ(payload.schema, 1);
    EXPECT_EQ(payload.coordinates, "global-points-top-left");
    EXPECT_TRUE(payload.enabled);
    EXPECT_EQ(payload.timestamp, 1700000000.25);
    EXPECT_EQ(payload.displays,
              (std::vector<Payload::Display>{{1, "MAIN", {0, 0, 1920, 1080}, {}},
                                             {7, "SIDE", {1920, -180, 2560, 1440}, {}}}));
    // A display given by a rectangle of negative size is written by its extent.
    const Payload flipped(true, Connected{{3, "F", {{1920, 1080}, {-1920, -1080}}}}, {}, 4, 0);
    // Adding the negative size to the origin gives 1920 - 1920 = 0 and 1080 - 1080 = 0 as the top
    // left corner, and the size is written as positive.
    EXPECT_EQ(flipped.displays[0].frame, (Payload::Rect{0, 0, 1920, 1080}));
}

TEST(ReservedAreaPayload, NotEnabledListsNoDisplays) {
    const PayloadZones zones{payloadZone(payloadMain, E::bottom, {{300, 1010}, {900, 70}})};
    const Payload payload(false, payloadDisplays, zones, 4, 12.5);
    // Two displays and a usable zone were passed, so the empty list comes from the flag alone.
    EXPECT_TRUE(payload.displays.empty());
    EXPECT_EQ(payload.json(), R"({"coordinates":"global-points-top-left","displays":[],)"
                              R"("enabled":false,"schema":1,"timestamp":12.5})");
    EXPECT_TRUE(Payload(true, {}, zones, 4, 0).displays.empty());
}

TEST(ReservedAreaPayload, JSONHasSortedKeysAtEveryLevel) {
    const Payload payload(true, Connected{{4, "MAIN", payloadMain}},
                          PayloadZones{payloadZone(payloadMain, E::bottom, {{0, 1010}, {900, 70}})},
                          4, 2.5);
    // The text is compared byte for byte, so key order and number form both count: the integers 4
    // and 1 have no decimal point, while frame and insets keep one even for whole values such as
    // 74.0.
    EXPECT_EQ(payload.json(),
              R"({"coordinates":"global-points-top-left","displays":[{"displayID":4,)"
              R"("frame":{"height":1080.0,"width":1920.0,"x":0.0,"y":0.0},)"
              R"("insets":{"bottom":74.0,"left":0.0,"right":0.0,"top":0.0},"uuid":"MAIN"}],)"
              R"("enabled":true,"schema":1,"timestamp":2.5})");
    EXPECT_EQ(decodeValue<Payload>(parseDocument(payload.json())), payload);
}

// One bad number replaces the whole object, not just its own field. The infinite gap is paired
// with a bottom dock because it reaches the payload only through an inset.
TEST(ReservedAreaPayload, NumbersThatAreNotFiniteGiveAnEmptyObject) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const PayloadZones bottomDock{payloadZone(payloadMain, E::bottom, {{0, 1010}, {900, 70}})};
    const struct {
        const char *name;
        Payload payload;
    } cases[] = {
        {"a display's bounds", Payload(true, Connected{{1, "A", {{nan, 0}, {1, 1}}}}, {}, 4, 0)},
        {"an infinite size", Payload(true, Connected{{1, "A", {{0, 0}, {inf, 1}}}}, {}, 4, 0)},
        {"the time", Payload(false, {}, {}, 4, nan)},
        {"the gap", Payload(true, Connected{{1, "A", payloadMain}}, bottomDock, inf, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.payload.json(), "{}") << c.name;
    }
    Payload badText(true, Connected{{1, "A", payloadMain}}, {}, 4, 0);
    // The byte 0xFF cannot occur in UTF-8, so text that cannot be encoded ends in the same empty
    // object as a bad number.
    badText.displays[0].uuid = "\xff";
    EXPECT_EQ(badText.json(), "{}");
}

TEST(ReservedAreaPayload, SameContentIgnoresTheTime) {
    const PayloadZones zones{payloadZone(payloadMain, E::bottom, {{0, 1010}, {900, 70}})};
    const Payload first(true, payloadDisplays, zones, 4, 100);
    const Payload later(true, payloadDisplays, zones, 4, 200);
    EXPECT_TRUE(first.sameContent(later));
    // Equality does include the timestamp, so it cannot stand in for sameContent.
    EXPECT_NE(first, later);
    EXPECT_FALSE(first.sameContent(std::nullopt));
    EXPECT_FALSE(first.sameContent(Payload(true, payloadDisplays, {}, 4, 100)));
    EXPECT_FALSE(first.sameContent(Payload(false, payloadDisplays, zones, 4, 100)));
    Payload renamed = first;
    renamed.displays[1].uuid = "OTHER";
    EXPECT_FALSE(first.sameContent(renamed));
    Payload otherID = first;
    otherID.displays[0].displayID = 2;
    EXPECT_FALSE(first.sameContent(otherID));
}

TEST(ReservedAreaPayload, DecodingIsStrict) {
    // 4294967295 is the largest unsigned 32-bit value, and the first refused text below is one
    // higher. Whole numbers such as 0 and 10 are accepted where the payload holds doubles.
    const std::string display =
        R"({"displayID": 4294967295, "uuid": "A", "frame": {"x": 0, "y": 0, "width": 10,)"
        R"( "height": 10}, "insets": {"top": 0, "left": 0, "bottom": 4.5, "right": 0}})";
    const auto document = [](const std::string &displays) {
        return R"({"schema": 1, "coordinates": "global-points-top-left", "enabled": true,)"
               R"( "timestamp": 1.5, "displays": [)" +
               displays + "]}";
    };
    const Payload read = decodeValue<Payload>(parseDocument(document(display)));
    ASSERT_EQ(read.displays.size(), 1U);
    EXPECT_EQ(read.displays[0].displayID, 4294967295U);
    EXPECT_EQ(read.displays[0].insets.bottom, 4.5);

    // Changes the first match of `from` in a valid document, so each text made this way has a
    // single flaw. If `from` does not occur, std::string::replace throws std::out_of_range, and a
    // stale pattern fails the test instead of leaving a valid text.
    const auto replaced = [&](const std::string &from, const std::string &to) {
        std::string text = document(display);
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string refused[] = {
        replaced("4294967295", "4294967296"),
        replaced("4294967295", "-1"),
        replaced("4294967295", "1.5"),
        replaced(R"("uuid": "A", )", ""),
        replaced(R"("right": 0)", R"("right": "0")"),
        replaced(R"("schema": 1, )", ""),
        replaced(R"("enabled": true)", R"("enabled": 1)"),
        replaced(R"("timestamp": 1.5, )", ""),
        R"({"schema": 1, "coordinates": "c", "enabled": true, "timestamp": 1, "displays": {}})",
        R"([])",
    };
    // Each text is well-formed JSON, so the error has to come from decoding: a number out of
    // range, a missing key or a wrong type.
    for (const std::string &text : refused) {
        EXPECT_THROW(decodeValue<Payload>(parseDocument(text)), DecodingError) << text;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
