#include "core/model/CameraHousingMode.h"
#include "core/model/DockBackgroundTint.h"
#include "core/model/DockFloat.h"
#include "core/model/DockOptions.h"
#include "core/model/TileSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

template <class E> std::string rawTexts() {
    std::string joined;
    for (const auto &entry : rawEnumEntries<E>()) {
        joined += (joined.empty() ? "" : " ") + std::string(entry.raw);
        // Every case reads back from its own text and from its JSON form.
        EXPECT_EQ(fromRaw<E>(entry.raw), entry.value);
        EXPECT_EQ(decodeValue<E>(encodeValue(entry.value)), entry.value);
    }
    return joined;
}

TEST(DockOptions, RawTextsInCaseOrder) {
    EXPECT_EQ(rawTexts<DockEdge>(), "bottom top left right");
    EXPECT_EQ(rawTexts<DockAlignment>(), "start center end");
    EXPECT_EQ(rawTexts<DockMode>(), "mirrored individual");
    EXPECT_EQ(rawTexts<DockContentSource>(), "macos_dock shared own");
    EXPECT_EQ(rawTexts<FullScreenBehavior>(), "hide reveal show makeRoom");
    EXPECT_EQ(rawTexts<DockAppearance>(), "glass dark light clear");
    EXPECT_EQ(rawTexts<DockBackgroundTint>(), "none red orange yellow green teal blue purple pink");
    EXPECT_EQ(rawTexts<TabStripVisibility>(), "always onDemand never");
    EXPECT_EQ(rawTexts<TabSwitcherPlacement>(), "start end off");
    EXPECT_EQ(rawTexts<DockTabSelectionStyle>(), "tile strip");
    EXPECT_EQ(rawTexts<WindowPlacementMode>(), "system clickedDisplay mainDisplay specificDisplay");
    EXPECT_EQ(rawTexts<RunningAppMonitorScope>(), "allDisplays dockDisplay");
    EXPECT_EQ(rawTexts<DockViewMode>(), "dock windows");
    EXPECT_EQ(rawTexts<WindowViewGrouping>(), "none app");
}

TEST(DockOptions, OnlyExactTextsName) {
    for (const char *text : {"macOSDock", "MACOS_DOCK", "Macos_dock", "macos_dock "}) {
        EXPECT_EQ(fromRaw<DockContentSource>(text), std::nullopt) << text;
    }
    EXPECT_EQ(encodeValue(DockContentSource::macOSDock), "macos_dock");
    for (const nlohmann::json &json :
         {nlohmann::json("macOSDock"), nlohmann::json(0), nlohmann::json(true),
          nlohmann::json::array(), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(json.dump());
        try {
            decodeValue<DockContentSource>(json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        }
    }
}

TEST(DockOptions, EdgeAndFullScreenRules) {
    EXPECT_TRUE(isHorizontal(DockEdge::bottom));
    EXPECT_TRUE(isHorizontal(DockEdge::top));
    EXPECT_FALSE(isHorizontal(DockEdge::left));
    EXPECT_FALSE(isHorizontal(DockEdge::right));

    using F = FullScreenBehavior;
    const struct {
        F behavior;
        bool hidesFixed, hidesFloating;
        F withoutRoom;
    } cases[] = {
        {F::hide, true, true, F::hide},
        {F::reveal, false, true, F::reveal},
        {F::show, false, false, F::show},
        {F::makeRoom, false, false, F::show},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.behavior));
        EXPECT_EQ(hidesBar(c.behavior, false), c.hidesFixed);
        EXPECT_EQ(hidesBar(c.behavior, true), c.hidesFloating);
        EXPECT_EQ(effective(c.behavior, false), c.withoutRoom);
        EXPECT_EQ(effective(c.behavior, true), c.behavior);
    }
}

TEST(DockFloat, ClampsEveryWayItIsMade) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x, y, expectedX, expectedY;
    } cases[] = {
        {1.7, -0.2, 1, 0}, {nan, 0.25, 0.5, 0.25}, {inf, -inf, 0.5, 0.5},
        {-0.0, 1, 0, 1},   {0.3, 0.7, 0.3, 0.7},
    };
    for (const auto &c : cases) {
        const DockFloat position(c.x, c.y);
        EXPECT_EQ(position.x(), c.expectedX);
        EXPECT_EQ(position.y(), c.expectedY);
        EXPECT_FALSE(std::signbit(position.x()));
    }
    EXPECT_EQ(DockFloat::position({150, 75}, Rect{{100, 50}, {200, 100}}), DockFloat(0.25, 0.25));
    EXPECT_EQ(DockFloat::position({-500, 900}, Rect{{100, 50}, {200, 100}}), DockFloat(0, 1));
    EXPECT_EQ(DockFloat::position({150, 75}, Rect{{100, 50}, {0, 100}}), DockFloat(0.5, 0.5));
    EXPECT_EQ(DockFloat::position({150, 75}, Rect{{100, 50}, {200, nan}}), DockFloat(0.5, 0.5));
}

TEST(DockFloat, Coding) {
    EXPECT_EQ(writeCompact(encodeValue(DockFloat(0.25, 1))), R"({"x":0.25,"y":1.0})");
    EXPECT_EQ(decodeValue<DockFloat>(parseDocument(R"({"x": 2, "y": -1})")), DockFloat(1, 0));

    nlohmann::json notFinite = {{"x", 0.5}, {"y", std::numeric_limits<double>::infinity()}};
    const struct {
        nlohmann::json json;
        DecodingError::Kind kind;
        const char *path;
    } failures[] = {
        {parseDocument(R"({"x": 0.5})"), DecodingError::Kind::keyNotFound, ""},
        {parseDocument(R"({"x": "0.5", "y": 0})"), DecodingError::Kind::typeMismatch, "x"},
        {notFinite, DecodingError::Kind::dataCorrupted, "x"},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.json.dump());
        try {
            decodeValue<DockFloat>(c.json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(renderCodingPath(error.codingPath()), c.path);
            if (c.kind == DecodingError::Kind::dataCorrupted) {
                EXPECT_EQ(error.description(), "a floating position is a finite number");
            }
        }
    }
}

namespace tint = dockBackgroundTint;
const RGBColor black{0, 0, 0};
const RGBColor white{1, 1, 1};
const RGBColor blue{0, 0.48, 1};

TEST(DockBackgroundTint, MixAndContrast) {
    EXPECT_DOUBLE_EQ(tint::contrast(black, white), 21);
    EXPECT_DOUBLE_EQ(tint::contrast(white, black), 21);
    EXPECT_DOUBLE_EQ(tint::contrast(blue, blue), 1);
    // 0.04045 is the last component on the linear part of the curve.
    EXPECT_NEAR(tint::contrast({0.04045, 0.04045, 0.04045}, black), (0.04045 / 12.92 + 0.05) / 0.05,
                1e-12);
    const RGBColor mixed = tint::mix(blue, white, 0.25);
    EXPECT_DOUBLE_EQ(mixed.red, 0.75);
    EXPECT_DOUBLE_EQ(mixed.green, 0.48 * 0.25 + 0.75);
    EXPECT_DOUBLE_EQ(mixed.blue, 1);
}

TEST(DockBackgroundTint, SafeGround) {
    const double preferred = tint::preferredAlpha;
    // Already enough contrast: the preferred mix at the base grey.
    EXPECT_EQ(tint::safeGround(blue, 0.1, white, 1, preferred, 4.5),
              tint::mix(blue, RGBColor{0.1, 0.1, 0.1}, preferred));

    // A white foreground over a light base: the grey moves down until it reads.
    const auto darker = tint::safeGround(blue, 0.9, white, 1, preferred, 4.5);
    ASSERT_TRUE(darker.has_value());
    EXPECT_GE(tint::contrast(white, *darker), 4.5);
    EXPECT_LT(darker->red, tint::mix(blue, RGBColor{0.9, 0.9, 0.9}, preferred).red);

    // Even black under the preferred tint is too light: the tint's opacity is lowered.
    const auto fainter = tint::safeGround(white, 0.5, white, 1, preferred, 10);
    ASSERT_TRUE(fainter.has_value());
    EXPECT_LT(fainter->red, preferred);
    EXPECT_GE(tint::contrast(white, *fainter), 10);

    // Nothing reaches a ratio above 21.
    EXPECT_EQ(tint::safeGround(blue, 0.5, white, 1, preferred, 22), std::nullopt);
}

TEST(DockBackgroundTint, SafeGroundEndsForAnyInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(tint::safeGround(blue, nan, white, 1, tint::preferredAlpha, 4.5),
              tint::safeGround(blue, 0.5, white, 1, tint::preferredAlpha, 4.5));
    EXPECT_EQ(tint::safeGround(blue, inf, white, 1, tint::preferredAlpha, 4.5),
              tint::safeGround(blue, 0.5, white, 1, tint::preferredAlpha, 4.5));
    for (double bad : {nan, inf, -inf}) {
        EXPECT_EQ(tint::safeGround(blue, 0.5, white, 1, bad, 4.5), std::nullopt);
        EXPECT_EQ(tint::safeGround(blue, 0.5, white, bad, tint::preferredAlpha, 4.5), std::nullopt);
        EXPECT_EQ(
            tint::safeGround(blue, 0.5, white, 1, tint::preferredAlpha, bad == -inf ? nan : bad),
            std::nullopt);
    }
    // An opacity so large that lowering it by a step changes nothing.
    EXPECT_EQ(tint::safeGround(blue, 0.5, white, 1, 1e300, nan), std::nullopt);
}

TEST(OptionEnumerations, CameraHousingModeAndTileSlotCases) {
    EXPECT_EQ(fromRaw<CameraHousingMode>("hide"), CameraHousingMode::hide);
    EXPECT_EQ(fromRaw<CameraHousingMode>("Hide"), std::nullopt);
    EXPECT_EQ(caseIndex(CameraHousingMode::hide), 1u);
    EXPECT_EQ(caseIndex(TileSlot::flexibleSpacer), 4u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
