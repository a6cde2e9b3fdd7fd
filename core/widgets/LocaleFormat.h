// Dates and numbers written the way a locale writes them, and the calendar's minute and day
// boundaries: the only door to the locale library (ICU), so that no other header sees it.
//
//     const CalendarSetting berlin{.identifier = "gregorian", .timeZone = "Europe/Berlin"};
//     LocaleFormat::bestPattern("jmm", "en_US");                     // "h:mm a"
//     LocaleFormat::formatDate(t, "EEEE d MMMM", berlin, "de_DE");   // "Montag 3 März"
//     LocaleFormat::formatPercent(0.42, "en_US");                     // "42%"
//     LocaleFormat::endOfDay(t, berlin);                              // the next local midnight
//
// Locales are identifiers such as "en_US" or "ja_JP"; one the library does not know gets its
// root data. A time zone the library does not know counts as UTC. Every call builds its own
// formatter and shares none; only the answers of `bestPattern` are kept, under a lock. Any
// thread may call. Nothing means the library refused: callers fall back to their own text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

// The calendar in which a time is read: its system ("gregorian", "japanese", ...) and an IANA
// time zone.
struct CalendarSetting {
    std::string identifier = "gregorian";
    std::string timeZone = "UTC";

    bool operator==(const CalendarSetting &) const = default;
};

namespace LocaleFormat {

// The date pattern the locale uses for a template of fields ("jmm", "d", "EEEEdMMMM"); nothing
// when the library gives none.
std::optional<std::string> bestPattern(std::string_view skeleton, std::string_view locale);
// A time (Unix seconds) written with a fixed pattern in the calendar and its time zone.
std::optional<std::string> formatDate(double unixSeconds, std::string_view pattern,
                                      const CalendarSetting &calendar, std::string_view locale);
// A share (0.42) written in the locale's percent style without fraction digits.
std::optional<std::string> formatPercent(double share, std::string_view locale);
// An integer in the locale's plain number style.
std::optional<std::string> formatInteger(std::int64_t number, std::string_view locale);
// Upper case by the locale's rules (full mappings: "ß" becomes "SS").
std::string upperCased(std::string_view text, std::string_view locale);
// The end of the calendar minute, or day, that holds the time: the next boundary after it in
// the calendar's time zone (a day of 23 or 25 hours ends at the next local midnight). Nothing
// when the time is not finite or the calendar cannot place it.
std::optional<double> endOfMinute(double unixSeconds, const CalendarSetting &calendar);
std::optional<double> endOfDay(double unixSeconds, const CalendarSetting &calendar);

} // namespace LocaleFormat

} // namespace moorlane
