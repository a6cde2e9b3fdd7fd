/*
 * Checks how a set of optional dock appearance values is brought into range, captured from an
 * effective appearance and stored as JSON. An empty optional stands for a field left unset, so the
 * tests compare optionals and keep "absent" apart from zero or false. Limits are applied by
 * normalize(), while a round trip through JSON carries an out-of-range number unchanged.
 */
#include "core/model/DockAppearanceOverrides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using O = DockAppearanceOverrides;

TEST(DockAppearanceOverrides, NormalizeBringsRealsIntoRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Finite values clamp to the nearer limit, so an iconSize of 300 gives 128. A value that is
    // not finite takes the lower limit whatever its sign: positive infinity gives 24, not 128.
    const struct {
        std::optional<double> O::*field;
        std::optional<double> given, expected;
    } cases[] = {
        {&O::iconSize, 300, 128},
        {&O::iconSize, 10, 24},
        {&O::iconSize, 64, 64},
        {&O::iconSize, inf, 24},
        {&O::magnifiedSize, -inf, 32},
        {&O::magnifiedSize, 256, 256},
        {&O::spacing, 0.001, 0.02},
        {&O::spacing, 0.5, 0.4},
        {&O::edgeMargin, std::nullopt, std::nullopt},
        {&O::edgeMargin, -0.0, 0},
        {&O::edgeMargin, 41, 40},
        {&O::backgroundOpacity, nan, 0.2},
        {&O::backgroundOpacity, 0.5, 0.5},
        {&O::roundness, -1, 0},
        {&O::roundness, 0.75, 0.5},
    };
    for (const auto &c : cases) {
        O overrides;
        overrides.*c.field = c.given;
        overrides.showLabels = true;
        overrides.appearance = DockAppearance::clear;
        overrides.normalize();
        EXPECT_EQ(overrides.*c.field, c.expected)
            << (c.given ? std::to_string(*c.given) : "absent");
        // -0.0 compares equal to 0, so the check above would let a negative zero pass; the sign
        // bit shows that it was replaced.
        if (overrides.*c.field) {
            EXPECT_FALSE(std::signbit(*(overrides.*c.field)));
        }
        EXPECT_EQ(overrides.showLabels, true);
        EXPECT_EQ(overrides.appearance, DockAppearance::clear);
    }
}

TEST(DockAppearanceOverrides, CapturingLeavesTheTintToTheGlobalOption) {
    EffectiveDockAppearance effective;
    effective.iconSize = 48;
    effective.magnification = true;
    effective.backgroundTint = DockBackgroundTint::teal;
    effective.roundness = 0.3;
    const O captured = O::capturing(effective);
    EXPECT_EQ(captured.backgroundTint, std::nullopt);
    EXPECT_EQ(captured.iconSize, 48);
    EXPECT_EQ(captured.magnification, true);
    EXPECT_EQ(captured.roundness, 0.3);
    // This is a stored false, not an empty optional: capturing keeps values that are off as well.
    EXPECT_EQ(captured.showBadges, false);
    // Twelve keys: everything but the tint.
    const auto json = encodeValue(captured);
    EXPECT_EQ(json.size(), 12u);
    EXPECT_FALSE(json.contains("backgroundTint"));
}

TEST(DockAppearanceOverrides, Coding) {
    O onlyAppearance;
    onlyAppearance.appearance = DockAppearance::dark;
    EXPECT_EQ(writeCompact(encodeValue(onlyAppearance)), R"({"appearance":"dark"})");
    EXPECT_EQ(writeCompact(encodeValue(O())), "{}");

    O full = O::capturing({});
    full.backgroundTint = DockBackgroundTint::pink;
    full.iconSize = 500; // reading applies no ranges
    EXPECT_EQ(decodeValue<O>(encodeValue(full)), full);
    // A null and an unknown key both leave the result equal to an empty set of overrides.
    EXPECT_EQ(decodeValue<O>(parseDocument(R"({"iconSize":null,"future":1})")), O());

    // A wrong JSON type for a number or a flag is a typeMismatch, but an enum value that names no
    // case is dataCorrupted, even when it is a number such as 2. A fault in the root itself has an
    // empty path.
    const struct {
        const char *json;
        DecodingError::Kind kind;
        const char *path;
    } failures[] = {
        {R"({"iconSize":"48"})", DecodingError::Kind::typeMismatch, "iconSize"},
        {R"({"magnification":1})", DecodingError::Kind::typeMismatch, "magnification"},
        {R"({"backgroundTint":"Teal"})", DecodingError::Kind::dataCorrupted, "backgroundTint"},
        {R"({"appearance":2})", DecodingError::Kind::dataCorrupted, "appearance"},
        {R"([])", DecodingError::Kind::typeMismatch, ""},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.json);
        try {
            decodeValue<O>(parseDocument(c.json));
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(renderCodingPath(error.codingPath()), c.path);
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
