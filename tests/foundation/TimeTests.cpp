/*
 * Holds the conversions between seconds since 1970 and date texts to exact values, in both
 * directions and at the limits of what they accept. Writers are expected to throw
 * std::out_of_range for a time they cannot express, while parsers answer a bad text with an empty
 * optional, so each refused list checks for one or the other. The constants for the years 0000 and
 * 9999 are shared because writing and reading ISO 8601 stop at the same two ends.
 */
#include "foundation/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Comparisons with NaN are false, so a range check that only asks whether a value is too small or
// too large lets it through; the refusal lists therefore name it beside the infinities.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Unix seconds below come from python3 -c "import calendar;
// print(calendar.timegm((Y,M,D,h,m,s,0,0,0)))"; for 0000-01-01 that of 0001-01-01 minus 366 days.
constexpr double year0Start = -62167219200;
// This is the last whole second, not the end of the range: half a second later still writes as
// 23:59:59, and one second later is refused.
constexpr double year9999End = 253402300799; // 9999-12-31T23:59:59Z

// The fractions are quarters and halves, which a double holds exactly at this size, so the shift
// by 978307200 can be compared with EXPECT_EQ and undone without loss.
TEST(Time, ReferenceDateIsTheStartOf2001) {
    EXPECT_EQ(parseISO8601UTC("2001-01-01T00:00:00Z"), referenceDateOffset);
    EXPECT_EQ(unixToReference(978307200.25), 0.25);
    EXPECT_EQ(referenceToUnix(-0.25), 978307199.75);
    EXPECT_EQ(referenceToUnix(unixToReference(1797394442.5)), 1797394442.5);
}

TEST(Time, WholeUnixSecondsTextCutsTheFractionTowardZero) {
    struct Case {
        double seconds;
        std::string_view text;
    };
    // The accepted range is that of a signed 64-bit integer, so its ends are uneven: -2^63 is
    // written, while 2^63 is refused below. Doubles just under 2^63 lie 1024 apart, which makes
    // 9223372036854774784 the last one that fits.
    const Case cases[] = {
        {0, "0"},
        {1797394442.75, "1797394442"},
        {-0.5, "0"}, // no "-0"
        {-12.9, "-12"},
        {1e18, "1000000000000000000"},
        {9223372036854774784.0, "9223372036854774784"}, // largest double below 2^63
        {-9223372036854775808.0, "-9223372036854775808"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(wholeUnixSecondsText(c.seconds), c.text) << c.seconds;
    }
    for (double refused : {nan, inf, -inf, 9223372036854775808.0, -1e19, 1e300}) {
        EXPECT_THROW(wholeUnixSecondsText(refused), std::out_of_range) << refused;
    }
}

TEST(Time, Iso8601UTCWritesWholeSecondsRoundedDown) {
    struct Case {
        double seconds;
        std::string_view text;
    };
    // Rounding is down, not toward zero as in the plain-number text: -0.5 becomes 23:59:59 on the
    // last day of 1969, the same second as -1.
    const Case cases[] = {
        {1797394442, "2026-12-16T04:14:02Z"}, {1797394442.999, "2026-12-16T04:14:02Z"},
        {0, "1970-01-01T00:00:00Z"},          {-0.5, "1969-12-31T23:59:59Z"},
        {-1, "1969-12-31T23:59:59Z"},         {978307200, "2001-01-01T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},  {-2203891200, "1900-03-01T00:00:00Z"},
        {year0Start, "0000-01-01T00:00:00Z"}, {year9999End + 0.5, "9999-12-31T23:59:59Z"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(iso8601UTC(c.seconds), c.text) << c.seconds;
    }
    // The limits apply to the second after rounding down. Half a second before the year 0000 falls
    // into the year before it and is refused, though half a second past year9999End is accepted.
    for (double refused : {nan, inf, -inf, year0Start - 0.5, year9999End + 1, 1e300}) {
        EXPECT_THROW(iso8601UTC(refused), std::out_of_range) << refused;
    }
}

TEST(Time, ParsesZuluOffsetsAndFractions) {
    struct Case {
        std::string_view text;
        double seconds;
    };
    // An offset is subtracted to reach UTC and may change the day: 04:13:02 on the 17th at +23:59
    // is 04:14:02 on the 16th. The year 0000 counts as a leap year, so its 29 February starts 31 +
    // 28 = 59 days in and the year 0001 starts after 366.
    const Case cases[] = {
        {"2026-12-16T04:14:02Z", 1797394442},
        {"2026-12-16T05:14:02+01:00", 1797394442},
        {"2026-12-15T23:44:02-04:30", 1797394442},
        {"2026-12-16T04:14:02-00:00", 1797394442},
        {"2026-12-17T04:13:02+23:59", 1797394442},
        {"2025-03-01T10:05:00.123Z", 1740823500 + 0.123},
        {"2025-03-01T10:05:00.000000000001Z", 1740823500},
        {"1969-12-31T23:59:59.5Z", -0.5},
        {"2000-02-29T00:00:00Z", 951782400},
        {"0000-01-01T00:00:00Z", year0Start},
        {"0000-02-29T00:00:00Z", year0Start + 59 * 86400},
        {"9999-12-31T23:59:59Z", year9999End},
        {"0001-01-01T00:59:00+00:59", year0Start + 366 * 86400},
    };
    for (const auto &c : cases) {
        const auto parsed = parseISO8601UTC(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        // A parsed fraction may round differently from the sum in the table, hence the comparison
        // within a few units in the last place. Near 1.7e9 doubles are about 2.4e-7 apart, so the
        // fraction of 1e-12 vanishes.
        EXPECT_DOUBLE_EQ(*parsed, c.seconds) << c.text;
    }
}

TEST(Time, ParseRefusesOtherShapesAndOutOfRangeFields) {
    const std::string_view refused[] = {
        "",
        "2026-12-16T04:14:02",      // no zone
        "2026-12-16 04:14:02Z",     // space for T
        "2026-12-16t04:14:02z",     // lower-case letters
        "2026-12-16T04:14:02+0100", // offset without colon
        "2026-12-16T04:14:02+01",
        "2026-12-16T04:14Z", // no seconds
        "2026-12-16T04:14:02.Z",
        "2026-12-16T04:14:02,5Z",
        "2026-12-16T04:14:02.5.5Z",
        "2026-12-16T04:14:02.5e3Z",
        "2026-12-16T04:14:02.-5Z",
        "2026-12-16T04:14:02Z ",
        " 2026-12-16T04:14:02Z",
        "2026-12-16T04:14:02ZZ",
        "+2026-12-16T04:14:02Z",
        "26-12-16T04:14:02Z",
        "2026-1-16T04:14:02Z",
        "20261216T041402Z",
        "2026-13-01T00:00:00Z",
        "2026-00-01T00:00:00Z",
        "2026-12-00T00:00:00Z",
        "2026-02-30T00:00:00Z",
        "2023-02-29T00:00:00Z",
        "1900-02-29T00:00:00Z", // a century that is not a leap year
        "2026-12-16T24:00:00Z",
        "2026-12-16T23:60:00Z",
        "2026-12-16T23:59:60Z", // leap seconds are not kept
        "2026-12-16T04:14:02+24:00",
        "2026-12-16T04:14:02+01:60",
        "2026-12-16T04:14:02+\xd9\xa1:00",  // a non-ASCII digit
        "0000-01-01T00:00:00+00:01",        // before the year 0000 in UTC
        "9999-12-31T23:59:59-00:01",        // after the year 9999 in UTC
        "9999-12-31T23:59:59.99999999999Z", // rounds up into the year 10000
    };
    // The year limits hold for the resulting UTC time, not for the fields as written. The last
    // text has valid fields, but doubles there are about 3e-5 apart, so its fraction rounds up to
    // 253402300800.
    for (std::string_view text : refused) {
        EXPECT_FALSE(parseISO8601UTC(text).has_value()) << text;
    }
}

TEST(Time, WrittenTextsReadBackAsTheWholeSecond) {
    for (double seconds : {-1.5, 0.0, 0.25, 978307200.9, 1797394442.0, year0Start, year9999End}) {
        EXPECT_EQ(parseISO8601UTC(iso8601UTC(seconds)), std::floor(seconds)) << seconds;
    }
}

TEST(Time, CompactFormForFileNames) {
    // 2026-12-15T09:12:34Z
    EXPECT_EQ(compactISO8601UTC(1797325954.5), "20261215T091234Z");
    EXPECT_EQ(parseCompactISO8601UTC("20261215T091234Z"), 1797325954.0);
    for (double seconds : {-1.5, 0.0, 1797394442.0, year0Start, year9999End}) {
        EXPECT_EQ(parseCompactISO8601UTC(compactISO8601UTC(seconds)), std::floor(seconds))
            << seconds;
    }
    // Some of these have the right length of 16 and fail on one character: a space or a plus sign
    // in a digit's place must not pass as part of a number.
    for (std::string_view text :
         {"", "20261215T091234", "20261215t091234Z", "20261215T091234z", "2026-12-15T09:12:34Z",
          "20261215T091234+0", "20261315T091234Z", "20260230T091234Z", "20261215T241234Z",
          "20261215T091260Z", "2026121 T091234Z", "+0261215T091234Z", "20261215T091234ZZ"}) {
        EXPECT_EQ(parseCompactISO8601UTC(text), std::nullopt) << text;
    }
    EXPECT_THROW(compactISO8601UTC(nan), std::out_of_range);
}

TEST(Time, InternetDateTimesWithoutAFraction) {
    EXPECT_EQ(parseInternetDateTimeUTC("2024-06-01T12:00:00Z"), 1717243200.0);
    EXPECT_EQ(parseInternetDateTimeUTC("2024-06-01T14:00:00+02:00"), 1717243200.0);
    // A fraction is refused even when it is zero, although parseISO8601UTC takes one.
    for (std::string_view text : {"2024-06-01T12:00:00.000Z", "2024-06-01T12:00:00.5+02:00",
                                  "2024-06-01T12:00Z", "2024-06-01 12:00:00Z", ""}) {
        EXPECT_EQ(parseInternetDateTimeUTC(text), std::nullopt) << text;
    }
}

TEST(Time, HttpDatesInTheirOneFormWithGmtOrUtc) {
    EXPECT_EQ(parseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777.0);
    EXPECT_EQ(parseHTTPDate("Sun, 06 Nov 1994 08:49:37 UTC"), 784111777.0);
    // The day name is read, not checked against the date.
    EXPECT_EQ(parseHTTPDate("Mon, 06 Nov 1994 08:49:37 GMT"), 784111777.0);
    EXPECT_EQ(parseHTTPDate("Fri, 31 Dec 9999 23:59:59 GMT"), 253402300799.0);
    // A day name must still be a known one in its exact case: "Mon" passes on a Sunday's date,
    // "Xyz" and "sun" do not.
    for (std::string_view text :
         {"", "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 06 Nov 1994 08:49:37 +0000",
          "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
          "Sun, 6 Nov 1994 08:49:37 GMT", "sun, 06 Nov 1994 08:49:37 GMT",
          "Sun, 06 nov 1994 08:49:37 GMT", "Sun, 31 Feb 1994 08:49:37 GMT",
          "Sun, 06 Nov 1994 24:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT ",
          "Xyz, 06 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 gmt"}) {
        EXPECT_EQ(parseHTTPDate(text), std::nullopt) << text;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
