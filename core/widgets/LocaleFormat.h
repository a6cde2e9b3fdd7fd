// Dates and numbers written the way a locale writes them, and the calendar's minute and day
// boundaries: the one door to the locale data, so that no other header sees the library behind
// it.
//
//     const CalendarSetting berlin{.identifier = "gregorian", .timeZone = "Europe/Berlin"};
//     LocaleFormat::bestPattern("jmm", "en_US");                     // "h:mm a"
//     LocaleFormat::formatDate(t, "EEEE d MMMM", berlin, "de_DE");   // "Montag 3 März"
//     LocaleFormat::formatPercent(0.42, "en_US");                     // "42%"
//     LocaleFormat::endOfDay(t, berlin);                              // the next local midnight
//     LocaleFormat::formatCelsius(12.3, "en_US");                     // "12°C"
//     LocaleFormat::adding(jan31, CalendarUnit::month, 1, berlin);    // Feb 28, same wall time
//
// The locale data comes from ICU, which a radozov call (the same executable) must never map: its
// implementation lives in a module beside the executable (core/widgets/icu), which the
// application names through `setLoader` and which is loaded on first use; tests and benchmarks
// link it and `install` it. Until one is there, or when the module cannot be loaded, every call
// still answers, without locale data: no pattern for a template and no locale's percent or number
// style (nothing, so callers use their own fallback texts); dates in digits and English names;
// times in UTC for a UTC zone and in the system's own zone for any other (the zone the user's
// calendar follows), in the Gregorian calendar whatever the calendar's system; weeks from Sunday;
// simple upper-casing.
//
// Locales are identifiers such as "en_US" or "ja_JP"; one ICU does not know gets its root data.
// A time zone ICU does not know counts as UTC. Every call builds its own formatter and shares
// none. Any thread may call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

// The calendar in which a time is read: its system ("gregorian", "japanese", ...) and an IANA
// time zone.
struct CalendarSetting {
    std::string identifier = "gregorian";
    std::string timeZone = "UTC";
    // The day weeks start on, 1 (Sunday) to 7 (Saturday), where the user chose one; nothing: the
    // locale's.
    std::optional<int> firstWeekday{};

    bool operator==(const CalendarSetting &) const = default;
};

// A span of time in Unix seconds, its start included and its end not.
struct DateInterval {
    double start = 0;
    double end = 0;

    bool operator==(const DateInterval &) const = default;
};

// The day numbers of a month, the lower included and the upper not: {1, 29} for a February of
// 28 days.
struct DayRange {
    int lower = 1;
    int upper = 1;

    bool operator==(const DayRange &) const = default;
};

// Where a time falls in a calendar, in its time zone; `weekday` from 1 (Sunday) to 7 (Saturday).
struct DateFields {
    int year = 1;
    int month = 1;
    int day = 1;
    int weekday = 1;

    bool operator==(const DateFields &) const = default;
};

// The units `adding` moves a time by.
enum class CalendarUnit { day, month };

// What an implementation of the locale data offers, one function per facility below. The module
// is built from the same sources by the same compiler, so the C++ types passed through it are
// the same; nothing thrown crosses it.
struct LocaleFormatEntryPoints {
    static constexpr int currentVersion = 3;
    int version = currentVersion;
    std::optional<std::string> (*bestPattern)(std::string_view skeleton,
                                              std::string_view locale) = nullptr;
    std::optional<std::string> (*formatDate)(double unixSeconds, std::string_view pattern,
                                             const CalendarSetting &calendar,
                                             std::string_view locale) = nullptr;
    std::optional<std::string> (*formatPercent)(double share, std::string_view locale) = nullptr;
    std::optional<std::string> (*formatInteger)(std::int64_t number,
                                                std::string_view locale) = nullptr;
    std::optional<std::string> (*upperCased)(std::string_view text,
                                             std::string_view locale) = nullptr;
    std::optional<std::string> (*formatCelsius)(double degrees, std::string_view locale) = nullptr;
    std::optional<double> (*endOfMinute)(double unixSeconds,
                                         const CalendarSetting &calendar) = nullptr;
    std::optional<double> (*endOfDay)(double unixSeconds,
                                      const CalendarSetting &calendar) = nullptr;
    std::optional<int> (*firstWeekday)(const CalendarSetting &calendar,
                                       std::string_view locale) = nullptr;
    std::optional<std::vector<std::string>> (*shortStandaloneWeekdays)(
        const CalendarSetting &calendar, std::string_view locale) = nullptr;
    std::optional<std::string> (*fullDatePattern)(const CalendarSetting &calendar,
                                                  std::string_view locale) = nullptr;
    std::optional<DateFields> (*dateFields)(double unixSeconds,
                                            const CalendarSetting &calendar) = nullptr;
    std::optional<DateInterval> (*monthInterval)(double unixSeconds,
                                                 const CalendarSetting &calendar) = nullptr;
    std::optional<DayRange> (*dayRange)(double unixSeconds,
                                        const CalendarSetting &calendar) = nullptr;
    std::optional<double> (*adding)(double unixSeconds, CalendarUnit unit, int amount,
                                    const CalendarSetting &calendar) = nullptr;

    // Every function present and the version this program was built with.
    bool usable() const;
};

namespace LocaleFormat {

// The module beside the executable that holds the ICU implementation, and its one C entry point,
// a `const LocaleFormatEntryPoints *(*)()`.
inline constexpr const char *moduleFileName = "moorlane-locale-format.so";
inline constexpr const char *entryName = "moorlane_locale_format_entry";

// Where the implementation comes from: the installed one, else what the loader gives, asked once
// on first use (a module that is missing stays missing). The loader may give nullptr.
using Loader = const LocaleFormatEntryPoints *(*)();
void setLoader(Loader loader);
// nullptr forgets the installed implementation, and the loader is asked again on next use. One
// that is not `usable` counts as none.
void install(const LocaleFormatEntryPoints *points);
// Whether calls answer with locale data (the loader is asked here if not yet).
bool hasLocaleData();

// The date pattern the locale uses for a template of fields ("jmm", "d", "EEEEdMMMM"); nothing
// when there is none.
std::optional<std::string> bestPattern(std::string_view skeleton, std::string_view locale);
// A time (Unix seconds) written with a fixed pattern in the calendar and its time zone; nothing
// for a time that is not finite or outside the calendar's years.
std::optional<std::string> formatDate(double unixSeconds, std::string_view pattern,
                                      const CalendarSetting &calendar, std::string_view locale);
// A share (0.42) written in the locale's percent style without fraction digits.
std::optional<std::string> formatPercent(double share, std::string_view locale);
// An integer in the locale's plain number style.
std::optional<std::string> formatInteger(std::int64_t number, std::string_view locale);
// Degrees Celsius rounded to a whole number, halves to even, with the locale's short unit
// ("12°C"), never converted to another unit. The sign shows only below zero: -0.4 reads "0°C".
// Without locale data: the rounded number, then "°C".
std::string formatCelsius(double degrees, std::string_view locale);
// Upper case by the locale's rules (full mappings: "ß" becomes "SS").
std::string upperCased(std::string_view text, std::string_view locale);
// The end of the calendar minute, or day, that holds the time: the next boundary after it in
// the calendar's time zone (a day of 23 or 25 hours ends at the next local midnight). Nothing
// when the time is not finite or the calendar cannot place it.
std::optional<double> endOfMinute(double unixSeconds, const CalendarSetting &calendar);
std::optional<double> endOfDay(double unixSeconds, const CalendarSetting &calendar);

// The day weeks start on, 1 (Sunday) to 7 (Saturday): the calendar's own choice, else the
// locale's; Sunday without locale data.
int firstWeekday(const CalendarSetting &calendar, std::string_view locale);
// The short weekday names as a heading shows them alone ("Sun", "Mon", ...), Sunday first:
// always seven; English without locale data.
std::vector<std::string> shortStandaloneWeekdays(const CalendarSetting &calendar,
                                                 std::string_view locale);
// The locale's pattern of a complete date without a time ("EEEE, MMMM d, y" in English, which
// is also the pattern without locale data).
std::string fullDatePattern(const CalendarSetting &calendar, std::string_view locale);
// The year, month, day and weekday of the time. Nothing when the time is not finite or the
// calendar cannot place it (the same holds for the three below).
std::optional<DateFields> dateFields(double unixSeconds, const CalendarSetting &calendar);
// The month that holds the time: from its first moment to the first moment of the next.
std::optional<DateInterval> monthInterval(double unixSeconds, const CalendarSetting &calendar);
// The day numbers of the month that holds the time.
std::optional<DayRange> dayRange(double unixSeconds, const CalendarSetting &calendar);
// The time moved by whole days or months, keeping the wall time. Months carry into years and
// keep the day where the month has it, else take the month's last day: 31 January plus one
// month is 28 February (29 in a leap year), never a day of March.
std::optional<double> adding(double unixSeconds, CalendarUnit unit, int amount,
                             const CalendarSetting &calendar);

} // namespace LocaleFormat

} // namespace moorlane
