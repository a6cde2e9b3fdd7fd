#include "core/coexistence/ExternalPlacements.h"
#include "core/coexistence/ReplyThrottle.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Placement = ExternalPlacements::Placement;

const std::vector<Rect> placementDisplays{{{0, 0}, {1920, 1080}}, {{1920, 0}, {2560, 1440}}};

std::string announcement(const std::string &pid, const std::string &frame,
                         const std::string &schema = "1") {
    return R"({"schema": )" + schema + R"(, "pid": )" + pid + R"(, "frame": )" + frame + "}";
}

std::string frameText(double x, double y, double width, double height) {
    return R"({"x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "width": )" +
           std::to_string(width) + R"(, "height": )" + std::to_string(height) + "}";
}

TEST(ExternalPlacements, ParsingAnnouncements) {
    const std::string onMain = frameText(100, 50, 800, 600);
    const auto accepted = [](std::int32_t) { return true; };
    const struct {
        const char *name;
        std::string text;
        std::optional<Placement> expected;
    } cases[] = {
        {"well formed", announcement("42", onMain), Placement{42, {{100, 50}, {800, 600}}}},
        {"other keys are ignored",
         R"({"tool": "x", "schema": 1, "pid": 42, "frame": )" + onMain + R"(, "more": [1]})",
         Placement{42, {{100, 50}, {800, 600}}}},
        {"schema 2", announcement("42", onMain, "2"), std::nullopt},
        {"schema as text", announcement("42", onMain, "\"1\""), std::nullopt},
        {"pid 0", announcement("0", onMain), std::nullopt},
        {"a negative pid", announcement("-5", onMain), std::nullopt},
        {"the largest pid", announcement("2147483647", onMain),
         Placement{2147483647, {{100, 50}, {800, 600}}}},
        {"a pid beyond 32 bits", announcement("2147483648", onMain), std::nullopt},
        {"a pid that wraps to a small one", announcement("4294967338", onMain), std::nullopt},
        {"a fractional pid", announcement("42.5", onMain), std::nullopt},
        {"a pid as text", announcement("\"42\"", onMain), std::nullopt},
        {"no frame", R"({"schema": 1, "pid": 42})", std::nullopt},
        {"a frame without height", announcement("42", R"({"x": 0, "y": 0, "width": 10})"),
         std::nullopt},
        {"width 0", announcement("42", frameText(100, 50, 0, 600)), std::nullopt},
        {"a negative height", announcement("42", frameText(100, 50, 800, -600)), std::nullopt},
        {"a number out of range",
         announcement("42", R"({"x": 1e999, "y": 0, "width": 1,)"
                            R"( "height": 1})"),
         std::nullopt},
        {"on no display", announcement("42", frameText(5000, 0, 100, 100)), std::nullopt},
        {"touching a display along an edge only", announcement("42", frameText(-100, 0, 100, 100)),
         std::nullopt},
        {"2 points wider than its display", announcement("42", frameText(-1, 0, 1922, 1080)),
         Placement{42, {{-1, 0}, {1922, 1080}}}},
        {"2.5 points wider: the next display is tried",
         announcement("42", frameText(-1, 0, 1922.5, 1080)),
         Placement{42, {{-1, 0}, {1922.5, 1080}}}},
        {"2.5 points taller than every display", announcement("42", frameText(0, 0, 100, 1442.5)),
         std::nullopt},
        {"not an object", "[1, 2]", std::nullopt},
        {"not JSON", "schema=1", std::nullopt},
        {"a NUL byte after the object", announcement("42", onMain) + std::string(1, '\0'),
         std::nullopt},
        {"not UTF-8", R"({"schema": 1, "pid": 42, "frame": )" + onMain + ", \"n\": \"\xff\"}",
         std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExternalPlacements::parse(c.text, placementDisplays, accepted), c.expected)
            << c.name;
    }
}

TEST(ExternalPlacements, AnnouncementsUpToTheByteLimit) {
    const std::string base = announcement("42", frameText(100, 50, 800, 600));
    // Padding in a key that is ignored, in two-byte characters, to hit the limit exactly.
    const auto padded = [&](std::size_t bytes) {
        std::string text = base.substr(0, base.size() - 1) + R"(, "pad": ")";
        const std::size_t room = bytes - text.size() - 2;
        for (std::size_t i = 0; i < room / 2; ++i) {
            text += "\xc3\xa9";
        }
        if (room % 2 == 1) {
            text += "x";
        }
        return text + "\"}";
    };
    const auto accepted = [](std::int32_t) { return true; };
    ASSERT_EQ(padded(4096).size(), 4096U);
    EXPECT_TRUE(ExternalPlacements::parse(padded(4096), placementDisplays, accepted).has_value());
    ASSERT_EQ(padded(4097).size(), 4097U);
    EXPECT_FALSE(ExternalPlacements::parse(padded(4097), placementDisplays, accepted).has_value());
}

TEST(ExternalPlacements, TheFirstQualifyingDisplayDecidesAcceptance) {
    // The frame qualifies on both displays; each test answer is recorded.
    const std::string text = announcement("42", frameText(1800, 0, 400, 400));
    std::vector<std::int32_t> asked;
    const auto refuse = [&](std::int32_t pid) {
        asked.push_back(pid);
        return false;
    };
    EXPECT_EQ(ExternalPlacements::parse(text, placementDisplays, refuse), std::nullopt);
    EXPECT_EQ(asked, std::vector<std::int32_t>{42}); // later displays are not tried
    EXPECT_EQ(ExternalPlacements::parse(text, placementDisplays, nullptr), std::nullopt);
    EXPECT_EQ(ExternalPlacements::parse(text, {}, [](std::int32_t) { return true; }), std::nullopt);
}

TEST(ExternalPlacements, RecordingReplacesMatchesAndKeepsTheNewest) {
    ExternalPlacements placements;
    placements.record(7, {{0, 0}, {800, 600}}, 1);
    placements.record(8, {{0, 0}, {800, 600}}, 2);   // another process
    placements.record(7, {{1, 0}, {801, 598}}, 3);   // within 2 points: replaces
    placements.record(7, {{0, 2.5}, {800, 600}}, 4); // 2.5 points off: a new entry
    ASSERT_EQ(placements.entries().size(), 3U);
    EXPECT_EQ(placements.entries()[0].pid, 8);
    EXPECT_EQ(placements.entries()[1],
              (ExternalPlacements::Entry{7, {{1, 0}, {801, 598}}, 3, false}));
    EXPECT_EQ(placements.entries()[2].announced, 4);

    // A confirmed entry is replaced too, and the new one waits for its window again.
    EXPECT_TRUE(placements.protects(8, {{0, 0}, {800, 600}}, 4));
    placements.record(8, {{0, 0}, {800, 600}}, 5);
    EXPECT_FALSE(placements.entries().back().confirmed);

    ExternalPlacements full;
    for (int i = 0; i < 17; ++i) {
        full.record(100 + i, {{0, 0}, {800, 600}}, i);
    }
    ASSERT_EQ(full.entries().size(), 16U);
    EXPECT_EQ(full.entries().front().pid, 101); // the oldest went
    EXPECT_EQ(full.entries().back().pid, 116);
}

TEST(ExternalPlacements, ProtectionLastsTwoSecondsUntilConfirmed) {
    const Rect frame{{100, 50}, {800, 600}};
    ExternalPlacements placements;
    placements.record(7, frame, 10);
    placements.record(9, frame, 10);
    EXPECT_FALSE(placements.protects(8, frame, 11));                  // another process
    EXPECT_TRUE(placements.protects(7, {{102, 48}, {798, 602}}, 12)); // at exactly 2 s
    EXPECT_TRUE(placements.entries()[0].confirmed);
    // Unconfirmed and 2.5 s old: removed by this call, and protects nothing.
    EXPECT_FALSE(placements.protects(9, frame, 12.5));
    ASSERT_EQ(placements.entries().size(), 1U);
    // Confirmed: minutes later still protected, but not once the window moved away.
    EXPECT_TRUE(placements.protects(7, frame, 300));
    EXPECT_FALSE(placements.protects(7, {{100, 52.5}, {800, 600}}, 300));
    EXPECT_EQ(placements.entries().size(), 1U);
}

TEST(ReplyThrottle, OneAnswerPendingAndAQuarterSecondApart) {
    ReplyThrottle throttle;
    EXPECT_EQ(throttle.request(10), 0.0);
    EXPECT_TRUE(throttle.pending());
    EXPECT_EQ(throttle.request(10.05), std::nullopt); // folded into the pending answer
    throttle.replied(10.1);
    EXPECT_FALSE(throttle.pending());
    EXPECT_EQ(throttle.lastReply(), 10.1);
    EXPECT_NEAR(throttle.request(10.2).value_or(-1), 0.15, 1e-9);
    throttle.replied(10.35);
    EXPECT_EQ(throttle.request(11.35), 0.0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
