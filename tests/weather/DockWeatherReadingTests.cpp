/*
 * Checks two things about a weather reading as a plain value: which symbol name its code leads to,
 * and when two readings are equal. The equality tests start from the same sample() and change one
 * field at a time, so a difference can be put down to that field.
 */
#include "weather/DockWeatherReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct SymbolCase {
    const char *code;
    const char *symbol;
};

// Codes holding several words show the order: thunder comes before snow, snow and sleet before
// rain, and rain before fog. "partlycloudy_night" and "fair_night" show that those words are tried
// before "cloudy" and "night". Matching is case-sensitive, so "Rain" falls through to the sun, as
// the empty code does.
TEST(DockWeatherReadingSymbol, TheFirstContainedWordDecidesInTheTablesOrder) {
    const SymbolCase cases[] = {
        {"heavyrainandthunder", "cloud.bolt.rain.fill"},
        {"lightssnowshowersandthunder_night", "cloud.bolt.rain.fill"},
        {"thundersnow", "cloud.bolt.rain.fill"},
        {"heavysnow", "cloud.snow.fill"},
        {"snow_night", "cloud.snow.fill"},
        {"lightsleetshowers_day", "cloud.snow.fill"},
        {"sleetandrain", "cloud.snow.fill"},
        {"rain", "cloud.rain.fill"},
        {"rainfog", "cloud.rain.fill"},
        {"fog", "cloud.fog.fill"},
        {"partlycloudy_night", "cloud.sun.fill"},
        {"fair_night", "cloud.sun.fill"},
        {"fair_day", "cloud.sun.fill"},
        {"cloudy", "cloud.fill"},
        {"clearsky_night", "moon.stars.fill"},
        {"clearsky_day", "sun.max.fill"},
        {"Rain", "sun.max.fill"},
        {"NIGHT", "sun.max.fill"},
        {"", "sun.max.fill"},
    };
    for (const SymbolCase &c : cases) {
        const DockWeatherReading reading{.symbolCode = c.code};
        EXPECT_EQ(reading.symbolName(), c.symbol) << c.code;
    }
}

DockWeatherReading sample() {
    return {.temperature = 12.5,
            .symbolCode = "fair_day",
            .forecastTime = 1'800'000'000,
            .fetchedAt = 1'800'000'100,
            .expiresAt = 1'800'000'700,
            .lastModified = "Tue, 16 Jun 2026 10:00:00 GMT"};
}

TEST(DockWeatherReadingEquality, ComparesEveryFieldAndTellsAbsentFromEmpty) {
    EXPECT_EQ(sample(), sample());

    DockWeatherReading changed = sample();
    // An absent value and an empty string must stay distinct, and two empty strings must be equal.
    changed.lastModified.reset();
    EXPECT_NE(changed, sample());
    DockWeatherReading empty = sample();
    empty.lastModified = "";
    EXPECT_NE(changed, empty);
    changed.lastModified = "";
    EXPECT_EQ(changed, empty);

    DockWeatherReading later = sample();
    later.expiresAt += 1;
    EXPECT_NE(later, sample());
    DockWeatherReading otherCode = sample();
    otherCode.symbolCode = "fair_night";
    EXPECT_NE(otherCode, sample());
}

TEST(DockWeatherReadingEquality, AReadingWithoutANumberEqualsNothingNotEvenItself) {
    DockWeatherReading nan = sample();
    nan.temperature = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan == sample());
    // Temperatures compare as numbers, not as bits: the two zeros differ in their sign bit and are
    // still equal.
    DockWeatherReading negativeZero = sample();
    negativeZero.temperature = -0.0;
    DockWeatherReading zero = sample();
    zero.temperature = 0.0;
    EXPECT_EQ(negativeZero, zero);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
