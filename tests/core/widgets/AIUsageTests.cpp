/*
 * Checks how usage limits are read from two sources, a log of JSON lines and a single JSON
 * document, and which limit is then shown. Both parsers turn text into a reading, which is a list
 * of windows plus the time they were observed, or into nothing when no window is usable. The log
 * tests build their lines with two small helpers and go from single lines to choosing among lines
 * and then to splitting them. The last test builds its readings by hand, so it depends on neither
 * parser.
 */
#include "core/widgets/AIUsage.h"

#include "foundation/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The parse result is dereferenced without a check, so the text must be a valid time with a zone.
double at(const char *iso) { return *parseISO8601UTC(iso); }

// A token_count line as the Codex assistant writes it, with the given rate-limits object.
std::string codexLine(const std::string &timestamp, const std::string &limits) {
    // The limits text goes in as raw JSON, neither quoted nor checked, so a row can put a string
    // in place of the object by passing its quotes too. The two braces at the end close the
    // payload and the line.
    return R"({"timestamp":")" + timestamp +
           R"(","type":"event_msg","payload":{"type":"token_count","info":{},"rate_limits":)" +
           limits + "}}";
}

std::string primary(double used) {
    // Minutes and reset time are fixed, so the used percent alone tells which line a reading came
    // from. std::to_string writes 2 as 2.000000, which reads back as exactly 2.
    return R"({"primary":{"used_percent":)" + std::to_string(used) +
           R"(,"window_minutes":300,"resets_at":1740830000}})";
}

TEST(AIUsageCodex, LinesReadOrSkipped) {
    const std::string time = "2025-03-01T10:05:00Z";
    // The constructor takes used percent, reset time and minutes in that order, which is not the
    // order of the JSON fields. The last two may be left out.
    const AIUsageWindow five(12.5, 1740830000, 300);
    const struct {
        const char *name;
        std::string line;
        // A missing or wrong-typed limit_id is accepted, but a string must be exactly "codex".
        // Only a numeric used_percent makes a window; the other fields may fail without losing it.
        // Minutes of 1e19 or 18446744073709551615 exceed the signed 64-bit maximum of
        // 9223372036854775807, so they count as missing while the 5 percent stays. Cutting toward
        // zero turns 299.9 into 299 and -0.5 into 0, not -1.
        std::vector<AIUsageWindow> windows; // empty: the line gives no reading
    } cases[] = {
        {"a full line",
         codexLine(time,
                   R"({"limit_id":"codex","primary":{"used_percent":12.5,"window_minutes":300,)"
                   R"("resets_at":1740830000},"secondary":{"used_percent":40,)"
                   R"("window_minutes":10080}})"),
         {five, AIUsageWindow(40, std::nullopt, 10080)}},
        {"limit_id absent",
         codexLine(
             time,
             R"({"primary":{"used_percent":12.5,"window_minutes":300,"resets_at":1740830000}})"),
         {five}},
        {"limit_id a number",
         codexLine(
             time,
             R"({"limit_id":7,"primary":{"used_percent":12.5,"window_minutes":300,"resets_at":1740830000}})"),
         {five}},
        {"limit_id of another limit",
         codexLine(time, R"({"limit_id":"codex-pro","primary":{"used_percent":1}})"),
         {}},
        {"limit_id in other letter case",
         codexLine(time, R"({"limit_id":"Codex","primary":{"used_percent":1}})"),
         {}},
        {"secondary alone",
         codexLine(time, R"({"secondary":{"used_percent":3}})"),
         {AIUsageWindow(3)}},
        {"negative use is 0 and minutes are cut toward zero",
         codexLine(time, R"({"primary":{"used_percent":-3,"window_minutes":299.9}})"),
         {AIUsageWindow(0, std::nullopt, 299)}},
        {"negative fractional minutes",
         codexLine(time, R"({"primary":{"used_percent":1,"window_minutes":-0.5}})"),
         {AIUsageWindow(1, std::nullopt, 0)}},
        {"wrong-typed optional fields count as missing",
         codexLine(
             time,
             R"({"primary":{"used_percent":5,"window_minutes":"300","resets_at":true},"secondary":[1]})"),
         {AIUsageWindow(5)}},
        {"minutes beyond 64 bits",
         codexLine(time, R"({"primary":{"used_percent":5,"window_minutes":1e19}})"),
         {AIUsageWindow(5)}},
        {"unsigned minutes beyond 64 bits",
         codexLine(time, R"({"primary":{"used_percent":5,"window_minutes":18446744073709551615}})"),
         {AIUsageWindow(5)}},
        {"largest minutes",
         codexLine(time, R"({"primary":{"used_percent":5,"window_minutes":9223372036854775807}})"),
         {AIUsageWindow(5, std::nullopt, INT64_MAX)}},
        {"used percent a string", codexLine(time, R"({"primary":{"used_percent":"5"}})"), {}},
        {"used percent a boolean", codexLine(time, R"({"primary":{"used_percent":true}})"), {}},
        {"no windows", codexLine(time, R"({"limit_id":"codex"})"), {}},
        {"rate_limits not an object", codexLine(time, R"("none")"), {}},
        {"another payload type",
         R"({"timestamp":")" + time +
             R"(","payload":{"type":"token_counts","rate_limits":{"primary":{"used_percent":1}}}})",
         {}},
        {"payload type missing",
         R"({"timestamp":")" + time +
             R"(","payload":{"rate_limits":{"primary":{"used_percent":1}}}})",
         {}},
        {"payload not an object",
         R"({"timestamp":")" + time + R"(","payload":"rate_limits","rate_limits":{}})",
         {}},
        {"timestamp a number",
         R"({"timestamp":1,"payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":1}}}})",
         {}},
        {"timestamp missing",
         R"({"payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":1}}}})",
         {}},
        {"timestamp not a date", codexLine("yesterday", R"({"primary":{"used_percent":1}})"), {}},
        {"timestamp without a zone",
         codexLine("2025-03-01T10:05:00", R"({"primary":{"used_percent":1}})"),
         {}},
        {"top level an array",
         R"([{"timestamp":")" + time +
             R"(","payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":1}}}}])",
         {}},
        {"extra fields everywhere",
         R"({"x":1,"timestamp":")" + time +
             R"(","payload":{"y":[],"type":"token_count","rate_limits":{"z":null,"primary":{"used_percent":1,"w":{}}}}})",
         {AIUsageWindow(1)}},
    };
    for (const auto &c : cases) {
        const auto reading = AIUsage::codexReading(c.line);
        if (c.windows.empty()) {
            // A line without a usable window gives no reading at all, rather than one with an
            // empty list. The next tests rely on this when they call windows.front() without
            // checking the size.
            EXPECT_EQ(reading, std::nullopt) << c.name;
        } else {
            // ASSERT leaves the test here on failure, because the following lines dereference the
            // reading.
            ASSERT_TRUE(reading) << c.name;
            EXPECT_EQ(reading->windows, c.windows) << c.name;
            EXPECT_EQ(reading->observedAt, at("2025-03-01T10:05:00Z")) << c.name;
        }
    }
}

TEST(AIUsageCodex, TheLatestLineWinsAndOfEqualTimesTheLater) {
    // Times are compared as instants: 11:05:00.5+01:00 is 10:05:00.5 in UTC and so beats
    // 10:05:00.123Z. On a tie the later line replaces the earlier one. In the last row the lines
    // of 10:09 and 10:10 are newer but unusable, one for its null percent and one for its
    // limit_id, so the reading of 10:00 stands.
    const struct {
        const char *name;
        std::vector<std::string> lines;
        double used;
        double observedAt;
    } cases[] = {
        {"latest time, not last line",
         {codexLine("2025-03-01T10:00:00Z", primary(1)),
          codexLine("2025-03-01T10:05:00Z", primary(2)),
          codexLine("2025-03-01T10:03:00Z", primary(3))},
         2,
         at("2025-03-01T10:05:00Z")},
        {"equal times",
         {codexLine("2025-03-01T10:05:00Z", primary(1)),
          codexLine("2025-03-01T10:05:00Z", primary(2))},
         2,
         at("2025-03-01T10:05:00Z")},
        {"with fraction and with offset",
         {codexLine("2025-03-01T10:05:00.123Z", primary(1)),
          codexLine("2025-03-01T11:05:00.5+01:00", primary(2))},
         2,
         at("2025-03-01T10:05:00.5Z")},
        {"an unusable later line does not replace",
         {codexLine("2025-03-01T10:00:00Z", primary(1)),
          codexLine("2025-03-01T10:09:00Z", R"({"primary":{"used_percent":null}})"),
          codexLine("2025-03-01T10:10:00Z",
                    R"({"limit_id":"other","primary":{"used_percent":9}})")},
         1,
         at("2025-03-01T10:00:00Z")},
    };
    for (const auto &c : cases) {
        std::string log;
        for (const auto &line : c.lines) {
            // The last line gets its break too, so these logs end with an empty rest after the
            // final separator.
            log += line + "\n";
        }
        const auto reading = AIUsage::codexReading(log);
        ASSERT_TRUE(reading) << c.name;
        EXPECT_EQ(reading->windows.front().usedPercent(), c.used) << c.name;
        // The two times come from different spellings, with and without an offset, so a few units
        // in the last place are allowed.
        EXPECT_DOUBLE_EQ(reading->observedAt, c.observedAt) << c.name;
    }
}

TEST(AIUsageCodex, LinesSplitOnEveryLineBreakAndCutLinesAreSkipped) {
    const std::string first = codexLine("2025-03-01T10:00:00Z", primary(1));
    // One minute newer than the first line, so a result of 2 shows that this line was split off
    // and read, and 1 that just the first line counted.
    const std::string second = codexLine("2025-03-01T10:01:00Z", primary(2));
    // A line whose text holds a multi-byte character, cut inside it.
    const std::string accented =
        R"({"note":"é",)" + codexLine("2025-03-01T10:09:00Z", primary(7)).substr(1);
    // The accented line drops the opening brace of a good line and puts a note in front, which
    // leaves one valid object. Its cut form starts at the second byte of the two-byte character,
    // so it is not valid UTF-8. It is also the newest line: if it were read in spite of the cut,
    // the result would be 7 instead of 1. Cutting two characters from the second line removes both
    // closing braces.
    const struct {
        const char *name;
        std::string log;
        std::optional<double> used;
    } cases[] = {
        {"LF", first + "\n" + second, 2},
        {"CR LF", first + "\r\n" + second + "\r\n", 2},
        {"VT and FF", first + "\v" + second + "\f", 2},
        {"CR", first + "\r" + second, 2},
        {"NEL", first + "\xC2\x85" + second, 2},
        {"LINE SEPARATOR", first + "\xE2\x80\xA8" + second, 2},
        {"PARAGRAPH SEPARATOR", first + "\xE2\x80\xA9" + second, 2},
        {"no separator joins two lines into one bad line", first + second, std::nullopt},
        {"empty and plain lines between", first + "\n\n\nplain text \"rate_limits\"\n\n" + second,
         2},
        {"a first line cut in the middle", first.substr(40) + "\n" + first, 1},
        {"a first line cut inside a character",
         accented.substr(accented.find("\xC3\xA9") + 1) + "\n" + first, 1},
        {"a last line cut short", first + "\n" + second.substr(0, second.size() - 2), 1},
        {"only the key", "\"rate_limits\"", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto reading = AIUsage::codexReading(c.log);
        // Presence is compared first, so a missing reading fails here, and the guard below then
        // keeps the dereference from running.
        EXPECT_EQ(reading.has_value(), c.used.has_value()) << c.name;
        if (reading && c.used) {
            EXPECT_EQ(reading->windows.front().usedPercent(), *c.used) << c.name;
        }
    }
    // Shows that the cut, and not the added note, is why the shortened form is skipped.
    EXPECT_TRUE(AIUsage::codexReading(accented)) << "the whole line reads";
}

TEST(AIUsageClaude, FilesReadOrRefused) {
    // The document holds no time of its own, so the caller passes the observation time, and the
    // reading must return it unchanged.
    const double observed = at("2025-03-01T10:00:00Z");
    const AIUsageWindow five(80, 1740825000, 300);
    // Minutes follow from the key, not from a field: five_hour gives 5 * 60 = 300 and seven_day
    // gives 7 * 24 * 60 = 10080. The five-hour window comes first even when the document lists it
    // last.
    const AIUsageWindow seven(35, std::nullopt, 10080);
    const struct {
        const char *name;
        // A std::string keeps its length, so the row that appends a NUL byte really passes it on,
        // and that one extra byte makes the whole document unreadable. Top-level windows are used
        // when rate_limits is absent or not an object; an empty object still hides them.
        std::string file;
        std::vector<AIUsageWindow> windows; // empty: no reading
    } cases[] = {
        {"rate_limits object",
         R"({"rate_limits":{"seven_day":{"used_percentage":35},"five_hour":{"used_percentage":80,"resets_at":1740825000}}})",
         {five, seven}},
        {"windows at top level",
         R"({"five_hour":{"used_percentage":80,"resets_at":1740825000},"seven_day":{"used_percentage":35}})",
         {five, seven}},
        {"rate_limits a string is read at top level",
         R"({"rate_limits":"x","seven_day":{"used_percentage":35}})",
         {seven}},
        {"rate_limits empty, windows at top level ignored",
         R"({"rate_limits":{},"seven_day":{"used_percentage":35}})",
         {}},
        {"spend limit alone", R"({"spend_limit":{"used_percentage":-2}})", {AIUsageWindow(0)}},
        {"resets_at of another type",
         R"({"seven_day":{"used_percentage":35,"resets_at":"soon"}})",
         {seven}},
        {"used_percentage missing or a string",
         R"({"five_hour":{"used_percent":80},"seven_day":{"used_percentage":"35"}})",
         {}},
        {"window not an object", R"({"five_hour":80})", {}},
        {"top level an array", R"([{"five_hour":{"used_percentage":80}}])", {}},
        {"not JSON", "five_hour: 80", {}},
        {"a NUL byte after the document",
         std::string(R"({"spend_limit":{"used_percentage":1}})") + '\0',
         {}},
        {"empty", "", {}},
    };
    for (const auto &c : cases) {
        const auto reading = AIUsage::claudeReading(c.file, observed);
        if (c.windows.empty()) {
            EXPECT_EQ(reading, std::nullopt) << c.name;
        } else {
            ASSERT_TRUE(reading) << c.name;
            EXPECT_EQ(reading->windows, c.windows) << c.name;
            EXPECT_EQ(reading->observedAt, observed) << c.name;
        }
    }
}

TEST(AIUsage, DecisiveWindowAndShownPercent) {
    // A reset time at or before this moment makes a window count as 0. With resets at 900 and
    // 2000, the window at 80 percent drops to 0 and the one at 35 decides. Among equal values the
    // first in the list wins.
    const double now = 1000;
    const struct {
        const char *name;
        std::vector<AIUsageWindow> windows;
        // Minutes serve as the label of the chosen window where a row has several. They are empty
        // both for a window without minutes and for no window, so presence is checked separately
        // below.
        std::optional<std::int64_t> decisiveMinutes;
        std::optional<std::int64_t> shown;
    } cases[] = {
        {"a passed reset counts 0",
         {AIUsageWindow(80, 900, 300), AIUsageWindow(35, 2000, 10080)},
         10080,
         35},
        {"a reset exactly now has passed",
         {AIUsageWindow(80, now, 300), AIUsageWindow(35, std::nullopt, 10080)},
         10080,
         35},
        {"both reset: the first",
         {AIUsageWindow(80, 900, 300), AIUsageWindow(35, 999, 10080)},
         300,
         0},
        {"equal: the first",
         {AIUsageWindow(40, std::nullopt, 1), AIUsageWindow(40, std::nullopt, 2)},
         1,
         40},
        {"a reset still ahead counts",
         {AIUsageWindow(10, std::nullopt, 1), AIUsageWindow(60, 1001, 2)},
         2,
         60},
        {"49.5 shows 50", {AIUsageWindow(49.5)}, std::nullopt, 50},
        {"100.4 shows 100", {AIUsageWindow(100.4)}, std::nullopt, 100},
        {"250 shows 100", {AIUsageWindow(250)}, std::nullopt, 100},
        {"infinite shows 100",
         {AIUsageWindow(std::numeric_limits<double>::infinity())},
         std::nullopt,
         100},
        {"huge shows 100", {AIUsageWindow(1e300)}, std::nullopt, 100},
        {"no windows", {}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const AIUsageReading reading{.windows = c.windows, .observedAt = 0};
        const auto decisive = AIUsage::decisiveWindow(reading, now);
        EXPECT_EQ(decisive.has_value(), !c.windows.empty()) << c.name;
        if (decisive) {
            EXPECT_EQ(decisive->minutes(), c.decisiveMinutes) << c.name;
            if (c.shown == 0) {
                // The window comes back without the reset time it was built with, since that
                // moment has passed and the new period has no known end.
                EXPECT_EQ(decisive->resetsAt(), std::nullopt) << c.name << ": started again";
            }
        }
        // The value is rounded and held to at most 100. The infinite and 1e300 rows need the limit
        // applied before the conversion to an integer, because a double beyond the integer's range
        // has no defined conversion.
        EXPECT_EQ(AIUsage::shownPercent(reading, now), c.shown) << c.name;
    }
    EXPECT_EQ(AIUsage::shownPercent(std::nullopt, now), std::nullopt);
    // Negative and NaN values become 0 when the window is built, but values above 100 are kept
    // there, as the 130 below shows. The upper limit belongs to shownPercent.
    EXPECT_EQ(AIUsageWindow(-3).usedPercent(), 0);
    EXPECT_EQ(AIUsageWindow(std::nan("")).usedPercent(), 0);
    EXPECT_EQ(AIUsageWindow(130).usedPercent(), 130);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
