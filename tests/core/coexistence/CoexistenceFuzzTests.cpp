// Bad input from other processes fed to the coexistence rules: the guard-zone and payload
// decoders and the display tool's announcements take damaged and random text, and the window and
// pointer rules take numbers at their limits. Each must answer or refuse as documented, never
// crash (the sanitizer build turns undefined behaviour into a failure).
#include "core/coexistence/ExternalPlacements.h"
#include "core/coexistence/FullScreenDetector.h"
#include "core/coexistence/ReservedAreaPayload.h"
#include "core/coexistence/SystemDockPin.h"
#include "core/coexistence/WindowAvoidance.h"
#include "core/coexistence/WindowOverlap.h"
#include "foundation/Coding.h"

#include "tests/core/settings/DocumentMutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;

// Gives one well-formed document for each reader below: a single guard zone, a list of two, a
// payload and an announcement. Damage done to nearly valid text gets past the parser more often
// than noise does, and so reaches the field checks.
std::vector<json> fuzzSeeds() {
    const PinGuardZone zone{"D1", DockEdge::bottom,        {{0, 1078}, {1920, 2}},
                            1077, Rect{{0, 1074}, {6, 6}}, Rect{{1914, 1074}, {6, 6}}};
    // The payload writes itself as text, so the return statement parses that text back to get a
    // json value like the other seeds.
    const ReservedAreaPayload payload(
        true, std::vector<ReservedAreaPayload::ConnectedDisplay>{{1, "A", {{0, 0}, {1920, 1080}}}},
        std::vector<ReservedZone>{{{{0, 0}, {1920, 1080}},
                                   {{0, 1000}, {1920, 80}},
                                   {{300, 1010}, {900, 70}},
                                   DockEdge::bottom}},
        4, 1700000000.5);
    const json announcement = {{"schema", 1},
                               {"pid", 42},
                               {"frame", {{"x", 10}, {"y", 20}, {"width", 800}, {"height", 600}}}};
    return {encodeValue(zone), encodeValue(std::vector<PinGuardZone>{zone, zone}),
            json::parse(payload.json()), announcement};
}

const std::vector<Rect> fuzzDisplays{{{0, 0}, {1920, 1080}}, {{1920, 0}, {2560, 1440}}};

// Every reader: a refusal is the documented error (or nothing); what is read is usable.
void feedEveryReader(const std::string &text) {
    // Each reader has its own try block, so a refusal by one does not keep the text from the next.
    // Only DecodingError is caught; an exception of another type escapes and fails the test.
    try {
        // A zone that decodes is used at once, so odd values the decoder lets through also reach
        // the pointer arithmetic.
        const PinGuardZone zone = decodeValue<PinGuardZone>(parseDocument(text));
        (void)SystemDockPin::deflection({10, 10}, std::vector<PinGuardZone>{zone});
    } catch (const DecodingError &) {
    }
    try {
        const ReservedAreaPayload payload = decodeValue<ReservedAreaPayload>(parseDocument(text));
        (void)payload.json(); // "{}" at worst
    } catch (const DecodingError &) {
    }
    // This call stands outside any try block because parse reports a refusal as an empty result.
    // The predicate stands in for the check of the process and accepts positive pids.
    const auto placement =
        ExternalPlacements::parse(text, fuzzDisplays, [](std::int32_t pid) { return pid > 0; });
    if (placement) {
        // A pid of 0 or below fails the predicate, and a frame without width is no usable
        // placement, so neither may come out of parse.
        EXPECT_GT(placement->pid, 0);
        EXPECT_GT(placement->frame.size.width, 0);
    }
}

TEST(CoexistenceFuzz, DamagedAndRandomTextIsReadOrRefused) {
    const std::vector<json> seeds = fuzzSeeds();
    testing::Mutator mutator(5614);
    for (int i = 0; i < 1500; ++i) {
        feedEveryReader(mutator.damagedText(seeds));
    }
    // The fixed seed makes a failing text come back on the next run with the same standard
    // library.
    std::mt19937_64 random(56);
    std::uniform_int_distribution<int> length(0, 300);
    // The distribution draws int because the standard does not allow char types there; each value
    // from 0 to 255 is then cast to one byte, so zero bytes and invalid UTF-8 occur too.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 1500; ++i) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char &c : text) {
            c = static_cast<char>(byte(random));
        }
        feedEveryReader(text);
    }
}

TEST(CoexistenceFuzz, DeepNestingIsRefusedBeforeDecoding) {
    // The depths straddle 128 and then go far beyond it, where a parser that recursed without a
    // limit could use up the stack.
    for (std::size_t depth : {127U, 128U, 129U, 5000U, 100000U}) {
        const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
        std::string objects;
        for (std::size_t i = 0; i < depth; ++i) {
            objects += R"({"frame":)";
        }
        // The innermost value is 1, then one brace closes each level: depth 2 gives
        // {"frame":{"frame":1}}.
        objects += "1" + std::string(depth, '}');
        // The third text puts the arrays under a key, which makes it one level deeper than the
        // plain arrays.
        for (const std::string &text : {arrays, objects, R"({"rect":)" + arrays + "}"}) {
            feedEveryReader(text);
            // None of the three shapes is an announcement, so the shallow ones must yield nothing
            // as well, here without a predicate.
            EXPECT_FALSE(ExternalPlacements::parse(text, fuzzDisplays, nullptr).has_value());
        }
    }
}

// Numbers another process may hand over: not numbers, infinities, the limits of their types.
TEST(CoexistenceFuzz, WindowListsAtTheLimitsGiveDefinedAnswers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double big = std::numeric_limits<double>::max();
    // Sums of the largest double overflow to infinity, infinity minus infinity gives NaN, and the
    // square of 1e-300 underflows to zero, so areas and far edges meet all three.
    const double numbers[] = {0, 1, -1, 1920, 1080, nan, inf, -inf, big, -big, 1e-300};
    // 101 is also the layer handed to fullScreenOwner below, and 102 lies just above it.
    const std::int64_t layers[] = {0,
                                   3,
                                   101,
                                   102,
                                   -1,
                                   std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
    const std::int32_t pids[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    std::mt19937_64 random(1056);
    // The upper bound of the distribution is inclusive, hence the size minus one.
    const auto pick = [&](const auto &values) {
        std::uniform_int_distribution<std::size_t> index(0, std::size(values) - 1);
        return values[index(random)];
    };
    const auto rect = [&] {
        // Braced values are evaluated from left to right, so the origin is drawn before the size.
        return Rect{{pick(numbers), pick(numbers)}, {pick(numbers), pick(numbers)}};
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<WindowInfo> windows;
        for (int i = 0; i < 8; ++i) {
            windows.push_back({pick(layers), rect(), pick(numbers), pick(pids)});
        }
        // Even rounds use an ordinary display, so the rules get past it and work on the odd
        // windows; odd rounds draw the display as well.
        const Rect display = round % 2 == 0 ? Rect{{0, 0}, {1920, 1080}} : rect();
        const auto owner =
            FullScreenDetector::fullScreenOwner(display, windows, {pick(pids)}, {pick(pids)}, 101);
        // With such numbers no particular owner can be expected, but one that is named has to come
        // from the list.
        if (owner) {
            EXPECT_TRUE(std::any_of(windows.begin(), windows.end(),
                                    [&](const WindowInfo &w) { return w.ownerPID == *owner; }));
        }
        (void)WindowOverlap::intersects(rect(), windows, {pick(pids)});

        const std::vector<ReservedZone> zones{{display, rect(), rect(), DockEdge::bottom},
                                              {display, rect(), rect(), DockEdge::right}};
        ExternalPlacements placements;
        // The pid is drawn apart from the one given to plan below, so some rounds match the record
        // and others do not.
        placements.record(pick(pids), rect(), pick(numbers));
        const Rect window = rect();
        (void)WindowAvoidance::plan(window, pick(pids), zones, placements, pick(numbers));
        (void)WindowAvoidance::overflowsDisplay(window, display);

        const std::vector<PinDisplay> pinDisplays{{"A", display, true}, {"B", rect(), false}};
        for (DockEdge edge : {DockEdge::bottom, DockEdge::left, DockEdge::right}) {
            const auto guardZones =
                SystemDockPin::guardZones(pinDisplays, "", edge, {}, pick(numbers));
            (void)SystemDockPin::deflection({pick(numbers), pick(numbers)}, guardZones);
        }
        const ReservedAreaPayload payload(
            true, std::vector<ReservedAreaPayload::ConnectedDisplay>{{1, "A", display}}, zones,
            pick(numbers), pick(numbers));
        const std::string text = payload.json();
        // "{}" stands for a payload that could not be written. Any other text has to decode to an
        // equal payload, so extremes such as 1e-300 or the largest double must survive the trip
        // unchanged.
        if (text != "{}") {
            EXPECT_EQ(decodeValue<ReservedAreaPayload>(parseDocument(text)), payload);
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
