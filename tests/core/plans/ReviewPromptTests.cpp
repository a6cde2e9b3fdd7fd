// The review prompt's day arithmetic and rule: day texts in a time zone, counting days of use,
// the distance between day texts (and texts that are none), and when to ask.
#include "core/plans/ReviewPrompt.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using State = ReviewPrompt::State;

TEST(ReviewPrompt, DayTextsAreTheDateInTheCalendarsTimeZone) {
    // 2024-01-07T23:30:00Z
    constexpr double instant = 1704670200;
    const struct {
        double seconds;
        std::int64_t offset;
        const char *day;
    } cases[] = {
        {instant, 0, "2024-01-07"},
        {instant, 3600, "2024-01-08"},      // Berlin in winter: already the next day
        {instant, -5 * 3600, "2024-01-07"}, // New York
        {instant - 24 * 3600, -24 * 3600, "2024-01-05"},
        {0, 0, "1970-01-01"},
        {-1, 0, "1969-12-31"},
        {951782400, 0, "2000-02-29"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "0000-00-00"},
        {std::numeric_limits<double>::infinity(), 0, "0000-00-00"},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(ReviewPrompt::dayString(row.seconds, row.offset), row.day)
            << ::testing::Message() << row.seconds << " at " << row.offset;
    }
}

TEST(ReviewPrompt, DaysBetweenDayTexts) {
    const struct {
        const char *from;
        const char *to;
        std::optional<std::int64_t> days;
    } cases[] = {
        {"2024-01-01", "2024-01-07", 6},
        {"2024-01-01", "2024-01-08", 7},
        {"2024-01-08", "2024-01-01", -7},
        {"2024-02-28", "2024-03-01", 2}, // a leap year
        {"2023-02-28", "2023-03-01", 1},
        {"2023-12-31", "2024-01-01", 1},
        {"2024-1-1", "2024-01-02", 1},       // digits need no padding
        {"--2024--01-01-", "2024-01-01", 0}, // empty pieces are dropped
        {"2024-01-32", "2024-02-01", 0},     // rolled over as a calendar does
        {"2024-13-01", "2025-01-01", 0},
        {"2024-x-01-01", "2024-01-01", 0}, // a piece that is no number is left out
        {"+2024-01-01", "2024-01-01", 0},
        {"2024-01", "2024-01-01", std::nullopt},
        {"2024-01-01-05", "2024-01-01", std::nullopt},
        {"", "2024-01-01", std::nullopt},
        {"2024-01-01", "abc", std::nullopt},
        {"99999999999999999999-01-01", "2024-01-01", std::nullopt},
        {"9223372036854775807-01-01", "2024-01-01", std::nullopt},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(ReviewPrompt::daysBetween(row.from, row.to), row.days)
            << ::testing::Message() << row.from << " -> " << row.to;
    }
}

TEST(ReviewPrompt, RecordingUseCountsEachDayOnce) {
    State state;
    state = ReviewPrompt::recordingUse("2024-01-01", state);
    EXPECT_EQ(state, (State{"2024-01-01", "2024-01-01", 1, {}}));
    // Three launches on the same day are one active day.
    state = ReviewPrompt::recordingUse("2024-01-01", state);
    state = ReviewPrompt::recordingUse("2024-01-01", state);
    EXPECT_EQ(state.activeDays, 1);
    // A gap of days counts as one more day of use, and the first day stays.
    state = ReviewPrompt::recordingUse("2024-01-05", state);
    EXPECT_EQ(state, (State{"2024-01-01", "2024-01-05", 2, {}}));

    // The asked version is kept; a negative count starts again from zero; a full count stays.
    const State asked{"2023-05-01", "2023-05-02", -4, "1.2"};
    EXPECT_EQ(ReviewPrompt::recordingUse("2024-01-01", asked),
              (State{"2023-05-01", "2024-01-01", 1, "1.2"}));
    const State full{"2023-05-01", "2023-05-02", std::numeric_limits<std::int64_t>::max(), {}};
    EXPECT_EQ(ReviewPrompt::recordingUse("2024-01-01", full).activeDays,
              std::numeric_limits<std::int64_t>::max());
}

TEST(ReviewPrompt, AsksOnlyWithEnoughDaysAndANewVersion) {
    const State ready{"2024-01-01", "2024-01-08", 3, {}};
    const struct {
        State state;
        const char *today;
        const char *version;
        bool ask;
    } cases[] = {
        {ready, "2024-01-08", "1.0", true},
        {ready, "2024-01-07", "1.0", false}, // 6 days since first use
        {ready, "2024-01-08", "", false},    // no version
        {{"2024-01-01", "2024-01-08", 2, {}}, "2024-01-08", "1.0", false},
        {{"2024-01-01", "2024-01-08", 3, "1.0"}, "2024-01-30", "1.0", false}, // asked already
        {{"2024-01-01", "2024-01-08", 3, "1.0"}, "2024-01-30", "1.1", true},  // a new version
        {{{}, "2024-01-08", 5, {}}, "2024-01-30", "1.0", false},              // no first day
        {{"garbage", "2024-01-08", 5, {}}, "2024-01-30", "1.0", false},
        {ready, "garbage", "1.0", false},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(ReviewPrompt::shouldAsk(row.state, row.today, row.version), row.ask)
            << ::testing::Message() << row.today << " " << row.version << " "
            << row.state.activeDays;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
