#include "core/widgets/LocaleFormat.h"

#include "foundation/Unicode.h"

#include <time.h>

#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

namespace moorlane {

bool LocaleFormatEntryPoints::usable() const {
    return version == currentVersion && bestPattern && formatDate && formatPercent &&
           formatInteger && upperCased && formatCelsius && endOfMinute && endOfDay;
}

namespace LocaleFormat {

namespace {

struct Implementation {
    std::mutex lock;
    const LocaleFormatEntryPoints *installed = nullptr;
    Loader loader = nullptr;
    // Asked once: a module that is missing stays missing, and every face would otherwise look
    // for it again.
    bool askedLoader = false;
    const LocaleFormatEntryPoints *loaded = nullptr;
};

Implementation &implementation() {
    static Implementation state;
    return state;
}

const LocaleFormatEntryPoints *current() {
    Implementation &state = implementation();
    const std::lock_guard guard(state.lock);
    if (state.installed) {
        return state.installed;
    }
    if (!state.askedLoader && state.loader) {
        state.askedLoader = true;
        const LocaleFormatEntryPoints *points = state.loader();
        state.loaded = points && points->usable() ? points : nullptr;
    }
    return state.loaded;
}

// Without locale data: the zone's own broken-down time for UTC, the system's zone for any other
// (the one the user's calendar follows), for the years 0001 to 9999 only.
constexpr double earliestShown = -62135596800.0; // 0001-01-01T00:00:00Z
constexpr double latestShown = 253402300800.0;   // 10000-01-01T00:00:00Z

bool isUTC(const CalendarSetting &calendar) {
    const std::string &zone = calendar.timeZone;
    return zone == "UTC" || zone == "Etc/UTC" || zone == "GMT" || zone == "Etc/GMT";
}

std::optional<tm> brokenDown(double unixSeconds, const CalendarSetting &calendar) {
    if (!std::isfinite(unixSeconds) || unixSeconds < earliestShown || unixSeconds >= latestShown) {
        return std::nullopt;
    }
    const auto whole = static_cast<time_t>(std::floor(unixSeconds));
    tm fields{};
    if (!(isUTC(calendar) ? gmtime_r(&whole, &fields) : localtime_r(&whole, &fields))) {
        return std::nullopt;
    }
    return fields;
}

constexpr std::array<const char *, 7> weekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<const char *, 12> monthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string padded(long value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return value < 0 ? "-" + digits : digits;
}

// A name in full for four letters or more, else its first three letters.
std::string named(const char *name, std::size_t count) {
    const std::string full(name);
    return count >= 4 ? full : full.substr(0, 3);
}

// One run of a pattern letter, as the date format patterns define the letters the faces use.
std::string field(char letter, std::size_t count, const tm &fields) {
    const long year = static_cast<long>(fields.tm_year) + 1900;
    const int hour12 = fields.tm_hour % 12 == 0 ? 12 : fields.tm_hour % 12;
    switch (letter) {
    case 'y':
        return count == 2 ? padded(year % 100, 2) : padded(year, count);
    case 'M':
    case 'L':
        return count >= 3 ? named(monthNames[fields.tm_mon], count)
                          : padded(fields.tm_mon + 1, count);
    case 'd':
        return padded(fields.tm_mday, count);
    case 'E':
        return named(weekdayNames[fields.tm_wday], count);
    case 'c':
    case 'e':
        return count >= 3 ? named(weekdayNames[fields.tm_wday], count)
                          : padded(fields.tm_wday == 0 ? 7 : fields.tm_wday, count);
    case 'H':
        return padded(fields.tm_hour, count);
    case 'k':
        return padded(fields.tm_hour == 0 ? 24 : fields.tm_hour, count);
    case 'h':
        return padded(hour12, count);
    case 'K':
        return padded(fields.tm_hour % 12, count);
    case 'm':
        return padded(fields.tm_min, count);
    case 's':
        return padded(fields.tm_sec, count);
    case 'a':
    case 'b':
    case 'B':
        return fields.tm_hour < 12 ? "AM" : "PM";
    default:
        return std::string(count, letter);
    }
}

std::string withoutLocale(std::string_view pattern, const tm &fields) {
    std::string out;
    bool quoted = false;
    for (std::size_t at = 0; at < pattern.size();) {
        const char c = pattern[at];
        if (c == '\'') {
            // Two quotation marks write one, inside quoted text or outside.
            if (at + 1 < pattern.size() && pattern[at + 1] == '\'') {
                out += '\'';
                at += 2;
            } else {
                quoted = !quoted;
                ++at;
            }
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (quoted || !letter) {
            out += c;
            ++at;
            continue;
        }
        std::size_t count = 1;
        while (at + count < pattern.size() && pattern[at + count] == c) {
            ++count;
        }
        out += field(c, count, fields);
        at += count;
    }
    return out;
}

std::optional<double> nextBoundaryWithoutLocale(double unixSeconds, const CalendarSetting &calendar,
                                                bool wholeDay) {
    const auto fields = brokenDown(unixSeconds, calendar);
    if (!fields) {
        return std::nullopt;
    }
    const double second = std::floor(unixSeconds);
    if (!wholeDay) {
        // Zones have moved by whole minutes for as long as anyone shows a clock.
        return second - fields->tm_sec + 60;
    }
    if (isUTC(calendar)) {
        return std::floor(unixSeconds / 86400) * 86400 + 86400;
    }
    tm midnight = *fields;
    midnight.tm_mday += 1;
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    midnight.tm_isdst = -1;
    const time_t next = mktime(&midnight);
    if (next == static_cast<time_t>(-1) || !(static_cast<double>(next) > unixSeconds)) {
        return std::nullopt;
    }
    return static_cast<double>(next);
}

} // namespace

void setLoader(Loader loader) {
    Implementation &state = implementation();
    const std::lock_guard guard(state.lock);
    state.loader = loader;
    state.askedLoader = false;
    state.loaded = nullptr;
}

void install(const LocaleFormatEntryPoints *points) {
    Implementation &state = implementation();
    const std::lock_guard guard(state.lock);
    state.installed = points && points->usable() ? points : nullptr;
    if (!points) {
        state.askedLoader = false;
        state.loaded = nullptr;
    }
}

bool hasLocaleData() { return current() != nullptr; }

std::optional<std::string> bestPattern(std::string_view skeleton, std::string_view locale) {
    if (const auto *points = current()) {
        return points->bestPattern(skeleton, locale);
    }
    return std::nullopt;
}

std::optional<std::string> formatDate(double unixSeconds, std::string_view pattern,
                                      const CalendarSetting &calendar, std::string_view locale) {
    if (const auto *points = current()) {
        return points->formatDate(unixSeconds, pattern, calendar, locale);
    }
    const auto fields = brokenDown(unixSeconds, calendar);
    if (!fields) {
        return std::nullopt;
    }
    return withoutLocale(pattern, *fields);
}

std::optional<std::string> formatPercent(double share, std::string_view locale) {
    if (const auto *points = current()) {
        return points->formatPercent(share, locale);
    }
    return std::nullopt;
}

std::optional<std::string> formatInteger(std::int64_t number, std::string_view locale) {
    if (const auto *points = current()) {
        return points->formatInteger(number, locale);
    }
    return std::nullopt;
}

std::string formatCelsius(double degrees, std::string_view locale) {
    if (const auto *points = current()) {
        if (auto text = points->formatCelsius(degrees, locale)) {
            return std::move(*text);
        }
    }
    // The default rounding mode rounds halves to even, as the locale formatter does.
    double whole = std::nearbyint(degrees);
    if (whole == 0) {
        whole = 0; // no "-0"
    }
    if (!std::isfinite(whole) || std::fabs(whole) > 1e15) {
        return std::to_string(whole) + "\u00B0C";
    }
    return std::to_string(static_cast<long long>(whole)) + "\u00B0C";
}

std::string upperCased(std::string_view text, std::string_view locale) {
    if (const auto *points = current()) {
        if (auto upper = points->upperCased(text, locale)) {
            return std::move(*upper);
        }
    }
    return unicode::uppercased(text);
}

std::optional<double> endOfMinute(double unixSeconds, const CalendarSetting &calendar) {
    if (const auto *points = current()) {
        return points->endOfMinute(unixSeconds, calendar);
    }
    return nextBoundaryWithoutLocale(unixSeconds, calendar, false);
}

std::optional<double> endOfDay(double unixSeconds, const CalendarSetting &calendar) {
    if (const auto *points = current()) {
        return points->endOfDay(unixSeconds, calendar);
    }
    return nextBoundaryWithoutLocale(unixSeconds, calendar, true);
}

} // namespace LocaleFormat

} // namespace moorlane
