// The route between the docks' stops that Tab and Shift-Tab follow: a dock's strip before its
// tiles, docks in focus order, wrapping at both ends.
#include "Moorlane/keyboard/KeyboardFeature.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Stop = KeyboardFeature::Stop;
using Place = KeyboardFeature::Place;

TEST(KeyboardRoute, StepsThroughTheStopsOfTheDocksInOrderAndWraps) {
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    // `a` offers its strip and tiles, `b` only its strip, `c` only its tiles; a dock missing
    // from the stops has none.
    const std::map<Uuid, std::vector<Stop>> stops{
        {a, {Stop::strip, Stop::content}}, {b, {Stop::strip}}, {c, {Stop::content}}};
    const std::vector<Uuid> order{a, Uuid::random(), b, c};
    struct Case {
        const char *what;
        Place from;
        bool forward;
        Place to;
    };
    const Case cases[] = {
        {"strip to the same dock's tiles", {a, Stop::strip}, true, {a, Stop::content}},
        {"tiles to the next dock's strip", {a, Stop::content}, true, {b, Stop::strip}},
        {"a dock without tiles passes on", {b, Stop::strip}, true, {c, Stop::content}},
        {"forward from the last wraps", {c, Stop::content}, true, {a, Stop::strip}},
        {"back from the tiles to the same dock's strip",
         {a, Stop::content},
         false,
         {a, Stop::strip}},
        {"back from the first wraps", {a, Stop::strip}, false, {c, Stop::content}},
        {"a place that is not a stop starts at the first",
         {c, Stop::strip},
         true,
         {a, Stop::strip}},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(KeyboardFeature::route(each.from, each.forward, order, stops), each.to)
            << each.what;
    }
}

TEST(KeyboardRoute, OnePlaceStaysAndNonePlacesGiveNothing) {
    const Uuid only = Uuid::random();
    const std::map<Uuid, std::vector<Stop>> one{{only, {Stop::content}}};
    for (const bool forward : {true, false}) {
        EXPECT_EQ(KeyboardFeature::route({only, Stop::content}, forward, {only}, one),
                  (Place{only, Stop::content}));
    }
    EXPECT_EQ(KeyboardFeature::route({only, Stop::content}, true, {only}, {}), std::nullopt);
    EXPECT_EQ(KeyboardFeature::route({only, Stop::content}, true, {}, one), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
