/*
 * Contrasts the two ways to obtain a zone: the constructor repairs whatever rectangle it is given,
 * while decoding refuses one outside the unit square and keeps an accepted one as it stands.
 * Further tests scale a zone onto a display with frame() and fix the nested arrays it is written
 * as.
 */
#include "core/model/DockZone.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(DockZone, MakingAZoneNormalisesAnyRectangle) {
    // The origin's limit depends on the repaired size. In the first row the height 0.02 grows to
    // 0.04, y rises to 0, and x falls from 0.9 to 1 - 0.5 = 0.5. A width of 3 is cut to 1, but an
    // infinite or NaN one becomes the minimum of 0.04. A negative width loses its sign without
    // moving the origin.
    const struct {
        Rect given;
        Rect made;
    } cases[] = {
        {{{0.9, -0.2}, {0.5, 0.02}}, {{0.5, 0}, {0.5, 0.04}}},
        {{{0.3, 0.3}, {3, 0.5}}, {{0, 0.3}, {1, 0.5}}},
        {{{0.3, 0.3}, {inf, 0.5}}, {{0.3, 0.3}, {0.04, 0.5}}},
        {{{0.3, 0.3}, {0.5, nan}}, {{0.3, 0.3}, {0.5, 0.04}}},
        {{{0.2, 0.1}, {-0.3, 0.2}}, {{0.2, 0.1}, {0.3, 0.2}}},
        {{{nan, -inf}, {0.2, 0.2}}, {{0, 0}, {0.2, 0.2}}},
        {{{inf, 0.5}, {0.2, 0.2}}, {{0, 0.5}, {0.2, 0.2}}},
        {{{0.99, 0.99}, {0.04, 0.04}}, {{0.96, 0.96}, {0.04, 0.04}}},
    };
    for (const auto &c : cases) {
        const DockZone zone(c.given);
        EXPECT_DOUBLE_EQ(zone.rect().origin.x, c.made.origin.x);
        EXPECT_DOUBLE_EQ(zone.rect().origin.y, c.made.origin.y);
        EXPECT_DOUBLE_EQ(zone.rect().size.width, c.made.size.width);
        EXPECT_DOUBLE_EQ(zone.rect().size.height, c.made.size.height);
        // This comparison uses the zone's own equality, not the rounding allowance of the four
        // checks above.
        EXPECT_EQ(DockZone(zone.rect()), zone) << "normalising twice changes nothing";
    }
}

TEST(DockZone, FrameMapsOntoTheDisplayWithoutFlipping) {
    const DockZone zone(Rect{{0.25, 0.5}, {0.5, 0.25}});
    // x is 100 + 0.25 * 800 = 300 and y is 200 + 0.5 * 400 = 400. The second display has negative
    // sizes but covers the same area, since 900 - 800 = 100 and 600 - 400 = 200.
    EXPECT_EQ(zone.frame(Rect{{100, 200}, {800, 400}}), (Rect{{300, 400}, {400, 100}}));
    EXPECT_EQ(zone.frame(Rect{{900, 600}, {-800, -400}}), (Rect{{300, 400}, {400, 100}}));
}

TEST(DockZone, ReadingChecksButDoesNotNormalise) {
    const char *message = "a free dock area must be a positive normalized rectangle";
    // A width of 0.01 is accepted here although the constructor would raise it to 0.04. The far
    // edge has a small tolerance: 1.0000000005 passes, 0.5 + 0.500001 does not.
    const struct {
        const char *rect;
        bool accepted;
    } cases[] = {
        {"[[0.1, 0.2], [0.01, 0.5]]", true},
        {"[[0.5, 0.5], [0.5, 0.5]]", true},
        {"[[0, 0], [1.0000000005, 1]]", true},
        {"[[0.5, 0.2], [-0.5, 0.5]]", true}, // extends to the left, from 0 to 0.5
        {"[[0.1, 0.1], [0, 0.5]]", false},
        {"[[-0.01, 0.1], [0.5, 0.5]]", false},
        {"[[0.2, 0.2], [-0.3, 0.5]]", false},
        {"[[0, 0], [1.00001, 1]]", false},
        {"[[0, 0.5], [0.5, 0.500001]]", false},
    };
    for (const auto &c : cases) {
        const std::string text = std::string(R"({"rect": )") + c.rect + "}";
        const auto json = parseDocument(text);
        if (c.accepted) {
            const auto zone = decodeValue<DockZone>(json);
            // nlohmann::json compares numbers by value, so an integer 0 in the text equals the 0.0
            // written back.
            EXPECT_EQ(encodeValue(zone), json) << "kept exactly as read: " << text;
            continue;
        }
        try {
            decodeValue<DockZone>(json);
            ADD_FAILURE() << text;
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(error.description(), message);
            EXPECT_EQ(renderCodingPath(error.codingPath()), "rect");
        }
    }
    // JSON text has no infinity, so the value is built in memory.
    const nlohmann::json infinite = {{"rect", {{0, 0}, {inf, 0.5}}}};
    EXPECT_THROW(decodeValue<DockZone>(infinite), DecodingError);
    for (const char *malformed :
         {R"({})", R"({"rect": [0.1, 0.2, 0.3, 0.4]})", R"({"rect": [[0.1, 0.2]]})",
          R"({"rect": [[0.1], [0.2, 0.3]]})", R"({"rect": {"x": 0}})"}) {
        EXPECT_THROW(decodeValue<DockZone>(parseDocument(malformed)), DecodingError) << malformed;
    }
}

TEST(DockZone, WritesOriginAndSizeAsNestedArrays) {
    // These fractions are exact in binary and already fit the unit square, so neither rounding nor
    // repair can alter the text.
    const DockZone zone(Rect{{0.25, 0.5}, {0.5, 0.25}});
    EXPECT_EQ(writeCompact(encodeValue(zone)), R"({"rect":[[0.25,0.5],[0.5,0.25]]})");
    EXPECT_EQ(decodeValue<DockZone>(encodeValue(zone)), zone);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
