/*
 * Formats dates, numbers, percentages and temperatures and answers calendar questions, either
 * through a table of locale functions or with plain C library time and English names. The public
 * functions first ask current() for a table, which is one passed to install() or else the one the
 * loader supplied. Dates, intervals and sums return the table's answer as it is, even when that is
 * nothing, and are computed here when there is no table. Temperature, upper case, first weekday,
 * weekday names and the full date pattern also fall back when the table's answer is missing or
 * unusable. Patterns, percentages and integers have no fallback and give nothing without a table.
 * One mutex guards the choice of table, not the calls made through it.
 */
#include "core/widgets/LocaleFormat.h"

#include "foundation/Unicode.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

namespace moorlane {

// The functions below call through the table without testing single entries, so a table counts
// only when complete. The version is compared first, and a table with another version is rejected
// before its function pointers are read.
bool LocaleFormatEntryPoints::usable() const {
    return version == currentVersion && bestPattern && formatDate && formatPercent &&
           formatInteger && upperCased && formatCelsius && endOfMinute && endOfDay &&
           firstWeekday && shortStandaloneWeekdays && fullDatePattern && dateFields &&
           monthInterval && dayRange && adding;
}

namespace LocaleFormat {

namespace {

// Tables are held by pointer, neither copied nor freed here. Both `installed` and `loaded` are
// either null or a table that passed usable().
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
    // A local static is constructed on first use, in a thread-safe way, so the state is ready even
    // for a call made during another file's static initialisation.
    static Implementation state;
    return state;
}

// The pointer is used after the lock is released. A table must therefore stay valid for calls in
// progress, even once install() or setLoader() has replaced it.
const LocaleFormatEntryPoints *current() {
    Implementation &state = implementation();
    const std::lock_guard guard(state.lock);
    // An installed table wins over the loader, which is not even asked while one is in place.
    if (state.installed) {
        return state.installed;
    }
    if (!state.askedLoader && state.loader) {
        state.askedLoader = true;
        // The loader runs with the lock held, and the mutex is not recursive, so a loader must not
        // call back into the functions that use current(), setLoader() or install(). Concurrent
        // first callers wait here and then share the one answer.
        const LocaleFormatEntryPoints *points = state.loader();
        state.loaded = points && points->usable() ? points : nullptr;
    }
    return state.loaded;
}

// Without locale data: the zone's own broken-down time for UTC, the system's zone for any other
// (the one the user's calendar follows), for the years 0001 to 9999 only.
constexpr double earliestShown = -62135596800.0; // 0001-01-01T00:00:00Z
// This limit is exclusive: the last time accepted is just before it.
constexpr double latestShown = 253402300800.0;   // 10000-01-01T00:00:00Z

// The names are compared exactly, case included. A zone spelled otherwise, such as "utc", is
// handled as the system's zone.
bool isUTC(const CalendarSetting &calendar) {
    const std::string &zone = calendar.timeZone;
    return zone == "UTC" || zone == "Etc/UTC" || zone == "GMT" || zone == "Etc/GMT";
}

std::optional<tm> brokenDown(double unixSeconds, const CalendarSetting &calendar) {
    // The range is tested before the cast below, because converting NaN or a value that does not
    // fit into time_t is undefined.
    if (!std::isfinite(unixSeconds) || unixSeconds < earliestShown || unixSeconds >= latestShown) {
        return std::nullopt;
    }
    // Rounding down, not toward zero, keeps times before 1970 in the right second: -0.5 becomes
    // -1, which is 23:59:59 on the last day of 1969, where a plain cast would give 0.
    const auto whole = static_cast<time_t>(std::floor(unixSeconds));
    tm fields{};
    if (!(isUTC(calendar) ? gmtime_r(&whole, &fields) : localtime_r(&whole, &fields))) {
        return std::nullopt;
    }
    return fields;
}

// Indexed by tm_wday, so Sunday must stay first; shortStandaloneWeekdays() hands out its names in
// this order too.
constexpr std::array<const char *, 7> weekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<const char *, 12> monthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Zeros go between the sign and the digits, and a longer number is never cut: 7 at width 2 gives
// "07", 2024 at width 1 gives "2024".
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
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = fields.tm_hour % 12 == 0 ? 12 : fields.tm_hour % 12;
    switch (letter) {
    case 'y':
        // Two letters mean the last two digits, so 2005 gives "05"; another count is a minimum
        // width, so "y" gives "2005".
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
        // As a number, Monday is 1 and Sunday 7. This differs from dateFields(), where Sunday is
        // 1.
        return count >= 3 ? named(weekdayNames[fields.tm_wday], count)
                          : padded(fields.tm_wday == 0 ? 7 : fields.tm_wday, count);
    case 'H':
        return padded(fields.tm_hour, count);
    case 'k':
        // This clock runs from 1 to 24, so midnight is 24; "K" below runs from 0 to 11.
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
        // A letter not handled above is written out as it stood, repeated as often as in the
        // pattern.
        return std::string(count, letter);
    }
}

// Copies the pattern, replacing each run of one letter outside quotes through field(). At 15:00,
// "h 'o''clock' a" gives "3 o'clock PM". A quote left open makes the rest of the pattern literal.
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
        // Only ASCII letters are pattern letters, so the bytes of other UTF-8 characters are
        // copied unchanged.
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
        // UTC days all have 86400 seconds here, so the next multiple is enough: 86400 itself gives
        // 172800.
        return std::floor(unixSeconds / 86400) * 86400 + 86400;
    }
    tm midnight = *fields;
    // Day 32 of a month is fine, as mktime carries it into the next month.
    midnight.tm_mday += 1;
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    // A negative flag lets mktime work out whether summer time applies at that midnight, so days
    // of 23 or 25 hours end at the right moment.
    midnight.tm_isdst = -1;
    const time_t next = mktime(&midnight);
    // mktime reports failure as -1. The second test refuses a midnight that is not later than the
    // time asked about.
    if (next == static_cast<time_t>(-1) || !(static_cast<double>(next) > unixSeconds)) {
        return std::nullopt;
    }
    return static_cast<double>(next);
}

// The month counts from 0, as in tm_mon, and at() throws outside 0 to 11. By the leap rule 2000
// has a 29 February and 1900 has none.
int daysInMonth(long year, int month0) {
    static constexpr std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month0 == 1 && leap ? 29 : lengths.at(static_cast<std::size_t>(month0));
}

// The time of broken-down fields (normalised as the C library does), with the fraction of a
// second kept; nothing outside the years shown.
std::optional<double> composed(tm fields, const CalendarSetting &calendar, double fraction) {
    // The summer time flag still describes the original instant, and the new date may lie across a
    // clock change, so it is worked out afresh.
    fields.tm_isdst = -1;
    // This choice must mirror the one in brokenDown(), or fields would be read in a different zone
    // from the one that produced them.
    const time_t made = isUTC(calendar) ? timegm(&fields) : mktime(&fields);
    // -1 is also the last second of 1969, which the normalised fields then show.
    if (made == static_cast<time_t>(-1) && fields.tm_year != 69) {
        return std::nullopt;
    }
    const double seconds = static_cast<double>(made) + fraction;
    if (seconds < earliestShown || seconds >= latestShown) {
        return std::nullopt;
    }
    return seconds;
}

// The interval runs from the first midnight of the month to that of the next.
std::optional<DateInterval> monthIntervalWithoutLocale(double unixSeconds,
                                                       const CalendarSetting &calendar) {
    auto fields = brokenDown(unixSeconds, calendar);
    if (!fields) {
        return std::nullopt;
    }
    fields->tm_mday = 1;
    fields->tm_hour = 0;
    fields->tm_min = 0;
    fields->tm_sec = 0;
    const auto start = composed(*fields, calendar, 0);
    // composed() took a copy, so these fields are still the first of the month. December becomes
    // month 12, which is carried into January. For December 9999 the end reaches the exclusive
    // limit, so there is no interval.
    fields->tm_mon += 1;
    const auto end = composed(*fields, calendar, 0);
    if (!start || !end) {
        return std::nullopt;
    }
    return DateInterval{*start, *end};
}

std::optional<double> addingWithoutLocale(double unixSeconds, CalendarUnit unit, int amount,
                                          const CalendarSetting &calendar) {
    auto fields = brokenDown(unixSeconds, calendar);
    // More than the 10,000 years shown cannot land inside them.
    constexpr int farthest = 10000 * 366;
    // The bound also keeps the sums below far from integer overflow.
    if (!fields || amount > farthest || amount < -farthest) {
        return std::nullopt;
    }
    const double fraction = unixSeconds - std::floor(unixSeconds);
    if (unit == CalendarUnit::day) {
        // Moving the calendar day rather than adding 86400 seconds keeps the clock time the same
        // across a clock change.
        fields->tm_mday += amount;
        return composed(*fields, calendar, fraction);
    }
    // A unit other than day is counted in months.
    const long total = static_cast<long>(fields->tm_mon) + amount;
    // Division rounding down, so the month left over is 0 to 11 for negative totals too. January
    // minus one month has total -1, giving years -1 and month 11, December of the year before;
    // total -12 gives years -1 and month 0.
    const long years = total >= 0 ? total / 12 : -((-total + 11) / 12);
    const long year = static_cast<long>(fields->tm_year) + 1900 + years;
    if (year < 1 || year > 9999) {
        return std::nullopt;
    }
    const int month0 = static_cast<int>(total - years * 12);
    fields->tm_year = static_cast<int>(year - 1900);
    fields->tm_mon = month0;
    // Without this cut, 31 January plus one month would be carried into March; it becomes the last
    // day of February instead.
    fields->tm_mday = std::min(fields->tm_mday, daysInMonth(year, month0));
    return composed(*fields, calendar, fraction);
}

} // namespace

// The loader is not called here but at the first lookup that finds no installed table. Setting
// one, even the same one, discards the earlier answer so that it is asked again.
void setLoader(Loader loader) {
    Implementation &state = implementation();
    const std::lock_guard guard(state.lock);
    state.loader = loader;
    state.askedLoader = false;
    state.loaded = nullptr;
}

// Null removes the installed table and lets the loader be asked again. An unusable table also
// clears the installed one but keeps what the loader answered before.
void install(const LocaleFormatEntryPoints *points) {
    Implementation &state = implementation();
    const std::lock_guard guard(state.lock);
    state.installed = points && points->usable() ? points : nullptr;
    if (!points) {
        state.askedLoader = false;
        state.loaded = nullptr;
    }
}

// This may run the loader, like any other first lookup.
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
    // The locale has no influence here: names and AM/PM come out in English.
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
    // Negative zero compares equal to 0, so -0.4, rounded to -0, is replaced by plain 0.
    if (whole == 0) {
        whole = 0; // no "-0"
    }
    // NaN, infinities and huge values must not reach the integer conversion below, which is
    // undefined for a value that does not fit.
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

namespace moorlane::LocaleFormat {

int firstWeekday(const CalendarSetting &calendar, std::string_view locale) {
    // The user's own setting comes first, then the locale's, then Sunday. Numbers outside 1 to 7
    // are passed over at both steps, so the result is always a valid weekday.
    if (calendar.firstWeekday && *calendar.firstWeekday >= 1 && *calendar.firstWeekday <= 7) {
        return *calendar.firstWeekday;
    }
    if (const auto *points = current()) {
        if (const auto day = points->firstWeekday(calendar, locale);
            day && *day >= 1 && *day <= 7) {
            return *day;
        }
    }
    return 1;
}

std::vector<std::string> shortStandaloneWeekdays(const CalendarSetting &calendar,
                                                 std::string_view locale) {
    if (const auto *points = current()) {
        // A list of another length is refused, so callers can rely on seven names; the fallback
        // gives "Sun" to "Sat".
        if (auto names = points->shortStandaloneWeekdays(calendar, locale);
            names && names->size() == 7) {
            return std::move(*names);
        }
    }
    std::vector<std::string> names;
    for (const char *name : weekdayNames) {
        names.push_back(named(name, 3));
    }
    return names;
}

std::string fullDatePattern(const CalendarSetting &calendar, std::string_view locale) {
    if (const auto *points = current()) {
        if (auto pattern = points->fullDatePattern(calendar, locale);
            pattern && !pattern->empty()) {
            return std::move(*pattern);
        }
    }
    // Made of letters field() knows, so formatDate() can render it without a table: "Thursday,
    // January 1, 1970".
    return "EEEE, MMMM d, y";
}

std::optional<DateFields> dateFields(double unixSeconds, const CalendarSetting &calendar) {
    if (const auto *points = current()) {
        return points->dateFields(unixSeconds, calendar);
    }
    const auto fields = brokenDown(unixSeconds, calendar);
    if (!fields) {
        return std::nullopt;
    }
    // The C library counts years from 1900 and months and weekdays from 0; here months start at 1
    // and Sunday is weekday 1.
    return DateFields{.year = fields->tm_year + 1900,
                      .month = fields->tm_mon + 1,
                      .day = fields->tm_mday,
                      .weekday = fields->tm_wday + 1};
}

std::optional<DateInterval> monthInterval(double unixSeconds, const CalendarSetting &calendar) {
    if (const auto *points = current()) {
        return points->monthInterval(unixSeconds, calendar);
    }
    return monthIntervalWithoutLocale(unixSeconds, calendar);
}

std::optional<DayRange> dayRange(double unixSeconds, const CalendarSetting &calendar) {
    if (const auto *points = current()) {
        return points->dayRange(unixSeconds, calendar);
    }
    const auto fields = brokenDown(unixSeconds, calendar);
    if (!fields) {
        return std::nullopt;
    }
    // The second number is one past the last day: a month of 30 days gives 1 and 31.
    return DayRange{1, daysInMonth(static_cast<long>(fields->tm_year) + 1900, fields->tm_mon) + 1};
}

std::optional<double> adding(double unixSeconds, CalendarUnit unit, int amount,
                             const CalendarSetting &calendar) {
    if (const auto *points = current()) {
        return points->adding(unixSeconds, unit, amount, calendar);
    }
    return addingWithoutLocale(unixSeconds, unit, amount, calendar);
}

} // namespace moorlane::LocaleFormat
