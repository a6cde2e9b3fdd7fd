/*
 * Checks what each dock widget shows and when it must be drawn again, with ICU's locale data
 * installed. A face is built from a moment, a calendar setting, a locale and optional battery,
 * load and usage readings, and is compared as a whole struct, so a field that should have stayed
 * at its default also fails the test. Refresh times are computed from a moment, a widget kind and
 * a calendar, and are empty for kinds that no clock drives. The formatter is static state, so the
 * shared fixture installs it before each test and removes it afterwards.
 */
#include "core/widgets/WidgetContent.h"

#include "core/widgets/WidgetKinds.h"
#include "core/widgets/icu/IcuLocaleFormat.h"
#include "foundation/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Dereferences the parse result unchecked, so the literals below must be well-formed times.
double at(const char *iso) { return *parseISO8601UTC(iso); }

const CalendarSetting utc{.identifier = "gregorian", .timeZone = "UTC"};
const CalendarSetting berlin{.identifier = "gregorian", .timeZone = "Europe/Berlin"};
// Tokyo is nine hours ahead of UTC all year, far enough for an evening in UTC to fall on the next
// day there.
const CalendarSetting tokyo{.identifier = "gregorian", .timeZone = "Asia/Tokyo"};
// The value a face shows while its number is not known.
const std::string ellipsis = "\u2026";

// The faces with ICU's locale data, as the application has them once its module is loaded.
class IcuInstalled : public ::testing::Test {
  protected:
    // The suite names below are aliases of this one class, so they all get this install. TearDown
    // also runs after a fatal assertion, which keeps a failed test from leaving ICU installed.
    void SetUp() override { LocaleFormat::install(&icuLocaleFormat()); }
    void TearDown() override { LocaleFormat::install(nullptr); }
};
using WidgetContentClock = IcuInstalled;
using WidgetContentFaces = IcuInstalled;
using WidgetContentSymbols = IcuInstalled;
using WidgetContentRefresh = IcuInstalled;
using LocaleFormatICU = IcuInstalled;

TEST_F(WidgetContentClock, PatternsLoseTheirDayPeriodOutsideQuotes) {
    // Only an a, b or B outside quotes counts as a day period, and the space next to it goes too:
    // "h 'a b' mm a" loses its last letter but keeps the quoted ones. A doubled quote inside a
    // literal does not end it. If nothing remains, the time falls back to HH:mm, while the flag
    // still tells whether a day period was found.
    const struct {
        const char *pattern;
        const char *time;
        bool dayPeriod;
    } cases[] = {
        {"h:mm a", "h:mm", true},
        {"a h:mm", "h:mm", true},
        {"ah:mm", "h:mm", true},
        {"h:mm\u202Fa", "h:mm", true}, // a narrow no-break space before the day period
        {"\th:mm B", "h:mm", true},
        {"HH:mm", "HH:mm", false},
        {"H'h'mm", "H'h'mm", false},
        {"h 'a b' mm a", "h 'a b' mm", true},
        {"'o''clock' h", "'o''clock' h", false},
        {"a", "HH:mm", true},
        {" b ", "HH:mm", true},
        {"", "HH:mm", false},
    };
    for (const auto &c : cases) {
        const auto made = WidgetContent::clockPatternOf(c.pattern);
        EXPECT_EQ(made.time, c.time) << c.pattern;
        EXPECT_EQ(made.hasDayPeriod, c.dayPeriod) << c.pattern;
    }
    EXPECT_EQ(WidgetContent::clockPattern("en_US"), (WidgetContent::ClockPattern{"h:mm", true}));
    EXPECT_EQ(WidgetContent::clockPattern("de_DE"), (WidgetContent::ClockPattern{"HH:mm", false}));
    // Other locales follow the library's own pattern for the template.
    for (const char *locale : {"ja_JP", "ko_KR", "fr_FR"}) {
        // In a template, j stands for the hour format the locale prefers. The expected value is
        // derived from ICU rather than written out, so it follows the installed locale data.
        EXPECT_EQ(WidgetContent::clockPattern(locale),
                  WidgetContent::clockPatternOf(*LocaleFormat::bestPattern("jmm", locale)))
            << locale;
    }
}

TEST_F(WidgetContentFaces, ClockAndDateFacesByLocaleAndTimeZone) {
    // The hour is chosen so that the zones disagree: it is 23:42 on the same Monday in Berlin, but
    // 07:42 on Tuesday in Tokyo, so the weekday and the day number must change as well.
    const double evening = at("2025-03-03T22:42:00Z"); // a Monday
    const struct {
        const char *locale;
        const CalendarSetting *calendar;
        const char *value;
        // Empty for locales with a 24-hour clock, which have no day period to put under the time.
        std::optional<std::string> bottom;
        const char *spoken;
        const char *weekday;
        const char *day;
        const char *date;
    } cases[] = {
        {"en_US", &utc, "10:42", "PM", "10:42 PM", "MON", "3", "Monday, March 3"},
        {"en_US", &berlin, "11:42", "PM", "11:42 PM", "MON", "3", "Monday, March 3"},
        {"en_US", &tokyo, "7:42", "AM", "7:42 AM", "TUE", "4", "Tuesday, March 4"},
        {"de_DE", &utc, "22:42", std::nullopt, "22:42", "MO", "3", "Montag, 3. M\u00E4rz"},
        {"de_DE", &berlin, "23:42", std::nullopt, "23:42", "MO", "3", "Montag, 3. M\u00E4rz"},
        {"de_DE", &tokyo, "07:42", std::nullopt, "07:42", "DI", "4", "Dienstag, 4. M\u00E4rz"},
    };
    for (const auto &c : cases) {
        const auto face = [&](DockWidget widget) {
            return WidgetContent::face(widget, evening, *c.calendar, c.locale, std::nullopt,
                                       std::nullopt, std::nullopt);
        };
        const std::string where = std::string(c.locale) + " " + c.calendar->timeZone;
        // The day period stands apart from the digits in the face but is joined to them in the
        // spoken text: "10:42" and "PM" against "10:42 PM".
        EXPECT_EQ(face(DockWidget::clock), (WidgetFace{.widget = DockWidget::clock,
                                                       .value = c.value,
                                                       .bottom = c.bottom,
                                                       .spoken = c.spoken}))
            << where;
        const WidgetFace date = face(DockWidget::date);
        EXPECT_EQ(
            date,
            (WidgetFace{
                .widget = DockWidget::date, .top = c.weekday, .value = c.day, .spoken = c.date}))
            << where;
        WidgetFace calendar = face(DockWidget::calendar);
        EXPECT_EQ(calendar.widget, DockWidget::calendar);
        // With the kind made equal, one comparison covers all the other fields.
        calendar.widget = DockWidget::date;
        EXPECT_EQ(calendar, date) << where << ": the calendar face differs only in its kind";
    }
    // Japanese follows the library's patterns for its templates.
    const WidgetFace japanese = WidgetContent::face(DockWidget::date, evening, tokyo, "ja_JP",
                                                    std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(japanese.value,
              LocaleFormat::formatDate(evening, *LocaleFormat::bestPattern("d", "ja_JP"), tokyo,
                                       "ja_JP"));
    // The capitals expected above for MON and MO have no counterpart in Japanese script, so the
    // plain standalone weekday is the expected text here.
    EXPECT_EQ(japanese.top, LocaleFormat::formatDate(evening, "ccc", tokyo, "ja_JP"));
    const WidgetFace japaneseClock = WidgetContent::face(DockWidget::clock, evening, utc, "ja_JP",
                                                         std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(
        japaneseClock.value,
        LocaleFormat::formatDate(evening, WidgetContent::clockPattern("ja_JP").time, utc, "ja_JP"));
}

TEST_F(WidgetContentFaces, EveryKindInThreeLocalesAndTwoZones) {
    const double now = at("2025-03-03T10:41:58Z");
    const BatteryReading battery(57, false);
    // The CPU percentage comes first, then memory. The two differ, so a face that took the wrong
    // one would fail.
    const SystemLoadReading load(42, 7);
    // Observed at the very moment the faces are made, so the reading has no age.
    const AIUsageReading usage{.windows = {AIUsageWindow(12.5)}, .observedAt = now};
    for (const char *locale : {"en_US", "de_DE", "ja_JP"}) {
        for (const CalendarSetting *calendar : {&utc, &berlin}) {
            const std::string where = std::string(locale) + " " + calendar->timeZone;
            // The formatter takes a fraction, so 42 is passed as 0.42. Going through it gives each
            // locale its own spacing around the percent sign.
            const auto percent = [&](std::int64_t n) {
                return *LocaleFormat::formatPercent(static_cast<double>(n) / 100, locale);
            };
            // Walks the enum's own entries, so a kind added later is checked here without a change
            // to the test.
            for (const auto &entry : rawEnumEntries<DockWidget>()) {
                const WidgetFace face =
                    WidgetContent::face(entry.value, now, *calendar, locale, battery, load, usage);
                EXPECT_EQ(face.widget, entry.value) << where;
                // Only the clock has a bottom text, and only where the locale's pattern has a day
                // period; for de_DE no kind has one.
                EXPECT_EQ(face.bottom.has_value(),
                          entry.value == DockWidget::clock &&
                              WidgetContent::clockPattern(locale).hasDayPeriod)
                    << where << " " << entry.raw;
            }
            const auto face = [&](DockWidget widget) {
                return WidgetContent::face(widget, now, *calendar, locale, battery, load, usage);
            };
            EXPECT_EQ(face(DockWidget::cpu), (WidgetFace{.widget = DockWidget::cpu,
                                                         .top = "CPU",
                                                         .value = percent(42),
                                                         .meter = 42,
                                                         .spoken = percent(42)}))
                << where;
            EXPECT_EQ(face(DockWidget::memory), (WidgetFace{.widget = DockWidget::memory,
                                                            .top = "RAM",
                                                            .value = percent(7),
                                                            .meter = 7,
                                                            .spoken = percent(7)}))
                << where;
            // The 12.5 percent in the reading is rounded up to 13 once for all uses: value, meter
            // and spoken text must agree.
            EXPECT_EQ(face(DockWidget::codex), (WidgetFace{.widget = DockWidget::codex,
                                                           .top = "Codex",
                                                           .value = percent(13),
                                                           .meter = 13,
                                                           .spoken = percent(13)}))
                << where;
            EXPECT_EQ(face(DockWidget::claude).top, "Claude") << where;
            // 57 falls in the band from 38 to 62, which shares the half-full symbol. The number is
            // shown as it is, and no meter is set.
            EXPECT_EQ(face(DockWidget::battery), (WidgetFace{.widget = DockWidget::battery,
                                                             .value = percent(57),
                                                             .symbol = "battery.50percent",
                                                             .spoken = percent(57)}))
                << where;
            // No weather reading is passed to this call, so the face is a placeholder with a
            // symbol and no spoken text.
            EXPECT_EQ(face(DockWidget::weather), (WidgetFace{.widget = DockWidget::weather,
                                                             .value = ellipsis,
                                                             .symbol = "cloud.sun.fill"}));
            // This call has no item count to work from, so it gives the empty tray; faces with
            // counts come from shelfFace.
            EXPECT_EQ(face(DockWidget::shelf),
                      (WidgetFace{.widget = DockWidget::shelf, .symbol = "tray"}));
            // No argument carries data for these kinds, so nothing but the placeholder may be set,
            // not even a symbol.
            for (const DockWidget widget : {DockWidget::bluetoothBattery, DockWidget::gpu,
                                            DockWidget::timer, DockWidget::ipAddress}) {
                EXPECT_EQ(face(widget), (WidgetFace{.widget = widget, .value = ellipsis}));
            }
        }
    }
    // The faces above are compared with the formatter's own output, which would hide a mistake
    // made on both sides. These literals pin that output, including the no-break space in German.
    EXPECT_EQ(*LocaleFormat::formatPercent(0.42, "en_US"), "42%");
    EXPECT_EQ(*LocaleFormat::formatPercent(0.42, "de_DE"), "42\u00A0%");
}

TEST_F(WidgetContentFaces, MissingReadingsShowThePlaceholder) {
    const auto face = [](DockWidget widget, std::optional<BatteryReading> battery,
                         std::optional<SystemLoadReading> load,
                         std::optional<AIUsageReading> usage) {
        return WidgetContent::face(widget, 0, utc, "en_US", battery, load, usage);
    };
    // Memory is known here and the CPU is not. The 5 must not show up in the CPU face, and neither
    // the meter nor the spoken text may be set.
    EXPECT_EQ(face(DockWidget::cpu, std::nullopt, SystemLoadReading(std::nullopt, 5), std::nullopt),
              (WidgetFace{.widget = DockWidget::cpu, .top = "CPU", .value = ellipsis}))
        << "the first sample has no CPU percentage";
    // Zero is a real reading: it sets the meter to 0 and is spoken, unlike a missing value, which
    // leaves both unset.
    EXPECT_EQ(
        face(DockWidget::cpu, std::nullopt, SystemLoadReading(0), std::nullopt),
        (WidgetFace{
            .widget = DockWidget::cpu, .top = "CPU", .value = "0%", .meter = 0, .spoken = "0%"}));
    EXPECT_EQ(face(DockWidget::memory, std::nullopt, std::nullopt, std::nullopt).value, ellipsis);
    // A reading without windows has no percentage to show, so it must look the same as no reading
    // at all.
    for (const auto &usage :
         {std::optional<AIUsageReading>(), std::optional<AIUsageReading>(AIUsageReading{})}) {
        EXPECT_EQ(face(DockWidget::codex, std::nullopt, std::nullopt, usage),
                  (WidgetFace{.widget = DockWidget::codex, .top = "Codex", .value = ellipsis}));
    }
    EXPECT_EQ(face(DockWidget::battery, std::nullopt, std::nullopt, std::nullopt),
              (WidgetFace{.widget = DockWidget::battery, .symbol = "powerplug"}))
        << "no battery: an empty value and spoken text";
}

TEST_F(WidgetContentSymbols, BatterySymbolsAtEveryBandBorder) {
    // The level goes to the nearest quarter, so the borders lie at 12.5, 37.5, 62.5 and 87.5: 12
    // still counts as empty, 13 as a quarter. A reading flagged true gets the bolt symbol at any
    // level, which is why 5 and 100 look alike.
    const struct {
        std::optional<BatteryReading> reading;
        const char *symbol;
    } cases[] = {
        {std::nullopt, "powerplug"},
        {BatteryReading(5, true), "battery.100percent.bolt"},
        {BatteryReading(100, true), "battery.100percent.bolt"},
        {BatteryReading(0, false), "battery.0percent"},
        {BatteryReading(12, false), "battery.0percent"},
        {BatteryReading(13, false), "battery.25percent"},
        {BatteryReading(37, false), "battery.25percent"},
        {BatteryReading(38, false), "battery.50percent"},
        {BatteryReading(62, false), "battery.50percent"},
        {BatteryReading(63, false), "battery.75percent"},
        {BatteryReading(87, false), "battery.75percent"},
        {BatteryReading(88, false), "battery.100percent"},
        {BatteryReading(100, false), "battery.100percent"},
    };
    for (const auto &c : cases) {
        // Prints -1 for the row without a reading, which has no percentage to name.
        EXPECT_EQ(WidgetContent::batterySymbol(c.reading), c.symbol)
            << (c.reading ? c.reading->percent() : -1);
    }
}

TEST_F(WidgetContentSymbols, ShelfFaces) {
    const struct {
        // Any missing item brings the warning symbol, even when the count is zero. A count of zero
        // or less leaves the value empty instead of printing a number, and larger counts are
        // grouped the locale's way: 1,234 or 1.234.
        std::int64_t count, missing;
        const char *locale;
        const char *value;
        const char *symbol;
    } cases[] = {
        {0, 0, "en_US", "", "tray"},
        {-1, 0, "en_US", "", "tray"},
        {3, 0, "en_US", "3", "tray.full"},
        {3, 1, "en_US", "3", "exclamationmark.triangle"},
        {0, 2, "en_US", "", "exclamationmark.triangle"},
        {1234, 0, "en_US", "1,234", "tray.full"},
        {1234, 0, "de_DE", "1.234", "tray.full"},
    };
    for (const auto &c : cases) {
        // The title passed in becomes the spoken text unchanged in all rows, also when the shelf
        // is empty or has missing items.
        EXPECT_EQ(WidgetContent::shelfFace(c.count, c.missing, c.locale, "Shelf"),
                  (WidgetFace{.widget = DockWidget::shelf,
                              .value = c.value,
                              .symbol = c.symbol,
                              .spoken = "Shelf"}))
            << c.count << " " << c.missing;
    }
}

TEST_F(WidgetContentRefresh, NextRefreshByKind) {
    // The half second tells the two kinds of schedule apart: the clock aligns to the full minute,
    // 1.5 seconds away, while the CPU face simply adds 3 seconds and keeps the fraction.
    const double t = at("2025-03-03T10:41:58.5Z");
    const struct {
        DockWidget widget;
        // Empty means that the passing of time alone never calls for a redraw of this kind.
        std::optional<double> next;
    } cases[] = {
        {DockWidget::clock, at("2025-03-03T10:42:00Z")},
        {DockWidget::date, at("2025-03-04T00:00:00Z")},
        {DockWidget::calendar, at("2025-03-04T00:00:00Z")},
        {DockWidget::cpu, t + 3},
        {DockWidget::memory, t + 3},
        {DockWidget::gpu, t + 3},
        {DockWidget::codex, t + 60},
        {DockWidget::claude, t + 60},
        {DockWidget::bluetoothBattery, t + 60},
        {DockWidget::timer, t + 1},
        {DockWidget::ipAddress, t + 15},
        {DockWidget::weather, std::nullopt},
        {DockWidget::battery, std::nullopt},
        {DockWidget::shelf, std::nullopt},
    };
    // Fails when a kind is added to the enum without a row here, so its refresh time cannot be
    // forgotten.
    ASSERT_EQ(std::size(cases), rawEnumEntries<DockWidget>().size());
    for (const auto &c : cases) {
        const auto next = WidgetContent::nextRefresh(c.widget, t, utc);
        EXPECT_EQ(next, c.next) << rawValue(c.widget);
        if (next) {
            // The next time must lie strictly later; a timer set to t itself would fire again at
            // once.
            EXPECT_GT(*next, t);
        }
    }
}

TEST_F(WidgetContentRefresh, MinuteAndDayBoundariesInTheCalendarsZone) {
    // A day ends at the calendar's local midnight, not 24 hours after the last one. On 30 March
    // 2025 Berlin's day runs from 23:00 UTC the evening before to 22:00 UTC, and on 26 October
    // from 22:00 to 23:00. Minutes follow real time across the change: after 01:59 local comes
    // 03:00, which is 01:00 UTC.
    const struct {
        const char *name;
        DockWidget widget;
        double after;
        const CalendarSetting *calendar;
        std::optional<double> next;
    } cases[] = {
        {"the last second of a day", DockWidget::date, at("2025-03-03T23:59:59Z"), &utc,
         at("2025-03-04T00:00:00Z")},
        {"on a minute boundary: the next one", DockWidget::clock, at("2025-03-03T10:42:00Z"), &utc,
         at("2025-03-03T10:43:00Z")},
        {"on midnight: the next one", DockWidget::date, at("2025-03-04T00:00:00Z"), &utc,
         at("2025-03-05T00:00:00Z")},
        {"local midnight", DockWidget::date, at("2025-03-03T22:59:59Z"), &berlin,
         at("2025-03-03T23:00:00Z")},
        {"a day of 23 hours", DockWidget::date, at("2025-03-30T10:00:00Z"), &berlin,
         at("2025-03-30T22:00:00Z")},
        {"a day of 25 hours", DockWidget::calendar, at("2025-10-26T10:00:00Z"), &berlin,
         at("2025-10-26T23:00:00Z")},
        {"the minute of the clock change", DockWidget::clock, at("2025-03-30T00:59:59Z"), &berlin,
         at("2025-03-30T01:00:00Z")},
        {"not a finite time", DockWidget::clock, std::numeric_limits<double>::infinity(), &utc,
         std::nullopt},
        {"not a number", DockWidget::date, std::nan(""), &berlin, std::nullopt},
    };
    for (const auto &c : cases) {
        // A moment that is itself a boundary gives the following one, so a caller that wakes
        // exactly on time moves forward.
        EXPECT_EQ(WidgetContent::nextRefresh(c.widget, c.after, *c.calendar), c.next) << c.name;
    }
}

TEST_F(WidgetContentRefresh, EarliestOfTheShownKinds) {
    const double t = at("2025-03-03T10:41:58.5Z");
    // The result is the smallest of the kinds' own refresh times. Kinds without one must be left
    // out before comparing: an empty optional orders below every number, so a plain minimum would
    // turn shelf and Codex together into no refresh at all. An empty list gives an empty result.
    const struct {
        std::vector<DockWidget> widgets;
        std::optional<double> next;
    } cases[] = {
        {{DockWidget::clock, DockWidget::cpu}, at("2025-03-03T10:42:00Z")},
        {{DockWidget::cpu, DockWidget::timer}, t + 1},
        {{DockWidget::weather, DockWidget::battery, DockWidget::shelf}, std::nullopt},
        {{DockWidget::shelf, DockWidget::codex}, t + 60},
        {{}, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WidgetContent::earliestRefresh(c.widgets, t, utc), c.next) << c.widgets.size();
    }
}

TEST_F(LocaleFormatICU, UpperCasingFollowsTheLocale) {
    // One letter becomes two, so the result can have more characters than the input.
    EXPECT_EQ(LocaleFormat::upperCased("stra\u00DFe", "de_DE"), "STRASSE");
    // Turkish keeps the dot on a capital i, so the same word gives a different first letter than
    // in English.
    EXPECT_EQ(LocaleFormat::upperCased("istanbul", "tr_TR"), "\u0130STANBUL");
    EXPECT_EQ(LocaleFormat::upperCased("istanbul", "en_US"), "ISTANBUL");
    // Time zero is midnight in UTC, so any offset wrongly applied for the unknown zone would show
    // in the hours.
    EXPECT_EQ(LocaleFormat::formatDate(0, "HH:mm", {.timeZone = "Nowhere/City"}, "en_US"), "00:00")
        << "an unknown zone counts as UTC";
    // G prints the era and y the year within it: 2025 is year 7 of Reiwa. With the Gregorian
    // calendar the same pattern would give 2025.
    EXPECT_EQ(LocaleFormat::formatDate(at("2025-03-03T22:42:00Z"), "Gy",
                                       {.identifier = "japanese", .timeZone = "Asia/Tokyo"},
                                       "ja_JP"),
              "\u4EE4\u548C7")
        << "names come from the given calendar";
}

TEST_F(LocaleFormatICU, CelsiusInWholeDegreesWithTheSignOnlyBelowZero) {
    struct Case {
        double degrees;
        const char *locale;
        std::string text;
    };
    // Halves go to the even neighbour: 12.5 gives 12, but 13.5 gives 14 and -7.5 gives -8. The
    // sign is decided after rounding, so -0.4 and -0.5 show as 0 without a minus.
    const Case cases[] = {
        {12.3, "en_US", "12\u00B0C"},
        {12.5, "en_US", "12\u00B0C"},
        {13.5, "en_US", "14\u00B0C"},
        {-0.4, "en_US", "0\u00B0C"},
        {-0.5, "en_US", "0\u00B0C"},
        {-2.6, "en_US", "-3\u00B0C"},
        // Never converted to the locale's own unit.
        {21.0, "en_US", "21\u00B0C"},
        {-7.5, "de_DE", "-8 \u00B0C"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LocaleFormat::formatCelsius(c.degrees, c.locale), c.text)
            << c.degrees << " " << c.locale;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
