// The calendar facts a month view is drawn from: first weekday, weekday names, the complete date
// pattern, a time's fields, the month's interval and day numbers, and moving by days and months.
// The arithmetic must agree with ICU and without locale data, so one table runs under both.
#include "core/widgets/LocaleFormat.h"
#include "core/widgets/icu/IcuLocaleFormat.h"
#include "foundation/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The parsed optional is dereferenced unchecked, so each literal handed to this helper must be a
// time that parseISO8601UTC accepts.
double at(const char *iso) { return *parseISO8601UTC(iso); }

const CalendarSetting utc{.identifier = "gregorian", .timeZone = "UTC"};
// Berlin is one hour ahead of UTC in winter and two in summer, which lets the zone checks cross a
// clock change; UTC has none.
const CalendarSetting berlin{.identifier = "gregorian", .timeZone = "Europe/Berlin"};

// Switches the process-wide formatter between ICU's data and none. The loader is cleared before
// the install, so the final check sees the state chosen here. A failed ASSERT leaves only this
// helper, not the test that called it.
void useICU(bool icu) {
    LocaleFormat::setLoader(nullptr);
    LocaleFormat::install(icu ? &icuLocaleFormat() : nullptr);
    ASSERT_EQ(LocaleFormat::hasLocaleData(), icu);
}

// The installed formatter is static state shared by the whole test program, so it is removed after
// each test; otherwise a later test could run with ICU by accident.
class CalendarArithmetic : public ::testing::Test {
  protected:
    void TearDown() override { LocaleFormat::install(nullptr); }
};

// Both tables use UTC and the Gregorian calendar, where the two implementations must give equal
// results. Zones with clock changes and other calendars are tested with ICU alone further down.
TEST_F(CalendarArithmetic, MonthsDaysAndFieldsAgreeWithAndWithoutLocaleData) {
    // The rows cover the leap rules and the year's end: 1900 divides by 100 but not by 400 and has
    // a 28-day February, 2000 divides by 400 and has 29, and December's interval ends in January
    // of the next year.
    const struct {
        const char *moment;
        const char *monthStart;
        // The end is exclusive: it is the first instant of the next month, not the last one of
        // this month.
        const char *monthEnd;
        // A half-open range, so the upper number is one past the last day: {1, 29} stands for the
        // 28 days of February 2026.
        DayRange days;
        // Year, month, day and weekday, with weekdays counted from 1 for Sunday to 7 for Saturday.
        // 14 February 2026 is a Saturday, hence 7.
        DateFields fields;
    } months[] = {
        {"2026-02-14T10:00:00Z",
         "2026-02-01T00:00:00Z",
         "2026-03-01T00:00:00Z",
         {1, 29},
         {2026, 2, 14, 7}},
        {"2024-02-29T23:59:59.5Z",
         "2024-02-01T00:00:00Z",
         "2024-03-01T00:00:00Z",
         {1, 30},
         {2024, 2, 29, 5}},
        {"2026-12-31T12:00:00Z",
         "2026-12-01T00:00:00Z",
         "2027-01-01T00:00:00Z",
         {1, 32},
         {2026, 12, 31, 5}},
        {"2026-02-01T00:00:00Z",
         "2026-02-01T00:00:00Z",
         "2026-03-01T00:00:00Z",
         {1, 29},
         {2026, 2, 1, 1}},
        {"1900-02-10T00:00:00Z",
         "1900-02-01T00:00:00Z",
         "1900-03-01T00:00:00Z",
         {1, 29},
         {1900, 2, 10, 7}},
        {"2000-02-10T00:00:00Z",
         "2000-02-01T00:00:00Z",
         "2000-03-01T00:00:00Z",
         {1, 30},
         {2000, 2, 10, 5}},
        {"2026-04-30T23:00:00Z",
         "2026-04-01T00:00:00Z",
         "2026-05-01T00:00:00Z",
         {1, 31},
         {2026, 4, 30, 5}},
    };
    // A month move keeps the time of day and cuts the day to the length of the target month. Going
    // 13 months back from 31 March 2026 lands in February 2025, which has no 31st, so the result
    // is the 28th.
    const struct {
        const char *from;
        CalendarUnit unit;
        int amount;
        const char *to;
    } moves[] = {
        {"2026-01-31T09:30:00Z", CalendarUnit::month, 1, "2026-02-28T09:30:00Z"},
        {"2024-01-31T09:30:00Z", CalendarUnit::month, 1, "2024-02-29T09:30:00Z"},
        {"2026-03-31T09:30:00Z", CalendarUnit::month, -1, "2026-02-28T09:30:00Z"},
        {"2026-05-31T09:30:00Z", CalendarUnit::month, 1, "2026-06-30T09:30:00Z"},
        {"2026-12-15T09:30:00Z", CalendarUnit::month, 1, "2027-01-15T09:30:00Z"},
        {"2026-01-15T09:30:00Z", CalendarUnit::month, -1, "2025-12-15T09:30:00Z"},
        {"2026-03-31T09:30:00Z", CalendarUnit::month, -13, "2025-02-28T09:30:00Z"},
        {"2026-03-31T09:30:00Z", CalendarUnit::month, 24, "2028-03-31T09:30:00Z"},
        {"2026-03-31T09:30:00Z", CalendarUnit::month, 0, "2026-03-31T09:30:00Z"},
        {"2026-02-28T09:30:00.25Z", CalendarUnit::day, 1, "2026-03-01T09:30:00.25Z"},
        {"2026-12-31T23:59:59Z", CalendarUnit::day, 1, "2027-01-01T23:59:59Z"},
        {"2026-03-01T00:00:00Z", CalendarUnit::day, -1, "2026-02-28T00:00:00Z"},
        {"2024-02-01T00:00:00Z", CalendarUnit::day, 28, "2024-02-29T00:00:00Z"},
    };
    for (const bool icu : {true, false}) {
        useICU(icu);
        const std::string mode = icu ? "ICU" : "without locale data";
        for (const auto &m : months) {
            const double t = at(m.moment);
            EXPECT_EQ(LocaleFormat::monthInterval(t, utc),
                      (DateInterval{at(m.monthStart), at(m.monthEnd)}))
                << mode << ": " << m.moment;
            EXPECT_EQ(LocaleFormat::dayRange(t, utc), m.days) << mode << ": " << m.moment;
            EXPECT_EQ(LocaleFormat::dateFields(t, utc), m.fields) << mode << ": " << m.moment;
        }
        for (const auto &m : moves) {
            // Times are compared exactly, without a tolerance. That works because the fractions in
            // the tables, .5 and .25, have exact binary forms.
            EXPECT_EQ(LocaleFormat::adding(at(m.from), m.unit, m.amount, utc), at(m.to))
                << mode << ": " << m.from << " by " << m.amount;
        }
        // 1e300 is finite, so a check for NaN and infinity alone would let it through to the date
        // arithmetic. All three values must give an empty result.
        for (const double unplaceable :
             {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
            EXPECT_EQ(LocaleFormat::monthInterval(unplaceable, utc), std::nullopt) << mode;
            EXPECT_EQ(LocaleFormat::dayRange(unplaceable, utc), std::nullopt) << mode;
            EXPECT_EQ(LocaleFormat::dateFields(unplaceable, utc), std::nullopt) << mode;
            EXPECT_EQ(LocaleFormat::adding(unplaceable, CalendarUnit::day, 1, utc), std::nullopt)
                << mode;
        }
        // The user's own first weekday wins over the locale's, in range only.
        EXPECT_EQ(LocaleFormat::firstWeekday({.firstWeekday = 2}, "en_US"), 2) << mode;
        EXPECT_EQ(LocaleFormat::firstWeekday({.firstWeekday = 7}, "de_DE"), 7) << mode;
        // Zero lies outside 1 to 7, so the locale's Sunday is used, just as for the unset field in
        // the next check.
        EXPECT_EQ(LocaleFormat::firstWeekday({.firstWeekday = 0}, "en_US"), 1) << mode;
        EXPECT_EQ(LocaleFormat::firstWeekday(utc, "en_US"), 1) << mode;
        // The list starts with Sunday even where the week does not, so a weekday number minus one
        // is its index.
        EXPECT_EQ(LocaleFormat::shortStandaloneWeekdays(utc, "en_US"),
                  (std::vector<std::string>{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}))
            << mode;
        EXPECT_EQ(LocaleFormat::fullDatePattern(utc, "en_US"), "EEEE, MMMM d, y") << mode;
        EXPECT_EQ(LocaleFormat::formatDate(at("2026-12-15T10:00:00Z"),
                                           LocaleFormat::fullDatePattern(utc, "en_US"), utc,
                                           "en_US"),
                  "Tuesday, December 15, 2026")
            << mode;
    }
}

// The same locales give other answers with ICU, such as Monday for en_GB and Saturday for ar_EG.
// Without data the locale has no influence on these three results.
TEST_F(CalendarArithmetic, WithoutLocaleDataWeeksStartOnSundayInEnglish) {
    useICU(false);
    for (const char *locale : {"en_GB", "de_DE", "ar_EG"}) {
        EXPECT_EQ(LocaleFormat::firstWeekday(utc, locale), 1) << locale;
        EXPECT_EQ(LocaleFormat::shortStandaloneWeekdays(utc, locale).at(1), "Mon") << locale;
        EXPECT_EQ(LocaleFormat::fullDatePattern(utc, locale), "EEEE, MMMM d, y") << locale;
    }
}

TEST_F(CalendarArithmetic, ICUFollowsTheLocaleTheZoneAndTheCalendarSystem) {
    useICU(true);
    const struct {
        const char *locale;
        int firstWeekday;
        // A null entry skips both the name and the pattern check, so ar_EG is tested only for its
        // first weekday and the number of names.
        const char *monday;
        const char *fullPattern;
    } locales[] = {
        {"en_US", 1, "Mon", "EEEE, MMMM d, y"}, {"en_GB", 2, "Mon", "EEEE, d MMMM y"},
        {"de_DE", 2, "Mo", "EEEE, d. MMMM y"},  {"ar_EG", 7, nullptr, nullptr},
        {"fr_FR", 2, "lun.", "EEEE d MMMM y"},
    };
    for (const auto &l : locales) {
        EXPECT_EQ(LocaleFormat::firstWeekday(utc, l.locale), l.firstWeekday) << l.locale;
        const std::vector<std::string> names = LocaleFormat::shortStandaloneWeekdays(utc, l.locale);
        // Stops the test before names[1] could read past the end of a short list.
        ASSERT_EQ(names.size(), 7u) << l.locale;
        if (l.monday) {
            EXPECT_EQ(names[1], l.monday) << l.locale;
            EXPECT_EQ(LocaleFormat::fullDatePattern(utc, l.locale), l.fullPattern) << l.locale;
        }
    }

    // A Berlin month starts at its local midnight; the spring change shortens it by an hour,
    // and a day added across the change keeps the wall time.
    EXPECT_EQ(LocaleFormat::monthInterval(at("2026-03-15T12:00:00Z"), berlin),
              (DateInterval{at("2026-02-28T23:00:00Z"), at("2026-03-31T22:00:00Z")}));
    // 23:30 UTC is already 00:30 on 1 March in Berlin, a Sunday, so even the month differs from
    // the UTC one.
    EXPECT_EQ(LocaleFormat::dateFields(at("2026-02-28T23:30:00Z"), berlin),
              (DateFields{2026, 3, 1, 1}));
    // Noon in Berlin is 11:00 UTC before the change and 10:00 UTC after it, so this one day is 23
    // hours long.
    EXPECT_EQ(LocaleFormat::adding(at("2026-03-28T11:00:00Z"), CalendarUnit::day, 1, berlin),
              at("2026-03-29T10:00:00Z"));
    // Both months are added in one step. Going through February would cut the 31st to the 28th and
    // end on 28 March.
    EXPECT_EQ(LocaleFormat::adding(at("2026-01-31T11:00:00Z"), CalendarUnit::month, 2, berlin),
              at("2026-03-31T10:00:00Z"));

    // The calendar's own system counts the years.
    const CalendarSetting japanese{.identifier = "japanese", .timeZone = "Asia/Tokyo"};
    // 10:00 UTC is 19:00 in Tokyo on the same day, so the zone does not move the date.
    const auto fields = LocaleFormat::dateFields(at("2026-02-14T10:00:00Z"), japanese);
    ASSERT_TRUE(fields);
    // Reiwa counts 2019 as its year 1, so 2026 is 2026 - 2018 = 8.
    EXPECT_EQ(fields->year, 8) << "Reiwa 8";
    EXPECT_EQ(fields->month, 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
