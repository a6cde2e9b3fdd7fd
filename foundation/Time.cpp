/*
 * Converts between Unix seconds held as a double and UTC date text, using fixed character
 * positions and no stored state. The writers throw std::out_of_range on a value they cannot write,
 * while the readers return an empty optional. parseHTTPDate and parseCompactISO8601UTC check their
 * own layout, rebuild the text in extended form and end in parseISO8601UTC, so calendar and field
 * ranges are decided there. iso8601UTC and parseISO8601UTC share the same two year bounds, which
 * keeps every instant read writable again.
 */
#include "foundation/Time.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace moorlane {

namespace {

using std::chrono::days;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

constexpr std::int64_t secondsPerDay = 86400;

// The date must be a real one, so parseISO8601UTC tests ok() first. Days before 1970 count
// negative: 1969-12-31 is day -1 and gives -86400.
constexpr std::int64_t unixSecondsOf(std::chrono::year_month_day date) {
    return sys_days(date).time_since_epoch().count() * secondsPerDay;
}

// The instants with a four-digit UTC year: 0000-01-01T00:00:00Z up to
// 9999-12-31T23:59:59Z (inclusive; fractions of the last second included).
constexpr std::int64_t earliestWritable =
    unixSecondsOf(std::chrono::year(0) / std::chrono::January / 1);
constexpr std::int64_t firstUnwritable =
    unixSecondsOf(std::chrono::year(10000) / std::chrono::January / 1);

// 2^63 as a double; every double below it in magnitude converts to int64.
constexpr double int64Limit = 9223372036854775808.0;

} // namespace

std::string wholeUnixSecondsText(double unixSeconds) {
    // The range test has to come before the cast, since converting a double that does not fit is
    // undefined. -2^63 itself fits in 64 bits and 2^63 does not, hence >= on one side and < on the
    // other.
    const double whole = std::trunc(unixSeconds);
    // Written so that NaN fails the test as well.
    if (!(whole >= -int64Limit && whole < int64Limit)) {
        throw std::out_of_range("seconds value is not a finite number within 64 bits");
    }
    // Going through an integer also loses the sign of a negative zero: -0.5 truncates to -0.0 and
    // prints as "0".
    return std::to_string(static_cast<std::int64_t>(whole));
}

std::string iso8601UTC(double unixSeconds) {
    const double whole = std::floor(unixSeconds);
    // Both bounds are whole numbers far below 2^53, so they are exact as doubles. NaN fails the
    // comparison and throws too.
    if (!(whole >= static_cast<double>(earliestWritable) &&
          whole < static_cast<double>(firstUnwritable))) {
        throw std::out_of_range("instant is not a finite time between the years 0000 and 9999");
    }
    const sys_seconds instant{seconds{static_cast<std::int64_t>(whole)}};
    // Rounding down, not toward zero, keeps the time of day from going negative: second -1 falls
    // on day -1 with 86399 seconds left, which is 23:59:59.
    const sys_days day = std::chrono::floor<days>(instant);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{instant - day};

    std::string text = "0000-00-00T00:00:00Z";
    // Overwrites `width` digits from the right, so 7 in width 2 becomes "07" and the separators of
    // the template stay. Digits beyond the width would be dropped; the range test above keeps the
    // year to four.
    auto put = [&text](std::size_t at, unsigned value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(0, static_cast<unsigned>(static_cast<int>(date.year())), 4);
    put(5, static_cast<unsigned>(date.month()), 2);
    put(8, static_cast<unsigned>(date.day()), 2);
    put(11, static_cast<unsigned>(time.hours().count()), 2);
    put(14, static_cast<unsigned>(time.minutes().count()), 2);
    put(17, static_cast<unsigned>(time.seconds().count()), 2);
    return text;
}

std::optional<double> parseISO8601UTC(std::string_view text) {
    // Reads exactly `width` ASCII digits at `at`; locale-free, unlike isdigit.
    auto number = [&text](std::size_t at, std::size_t width) -> std::optional<int> {
        // Text that is too short gives nothing here, so the fields below can be asked for before
        // the length is known.
        if (at + width > text.size()) {
            return std::nullopt;
        }
        int value = 0;
        for (std::size_t i = at; i < at + width; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    auto is = [&text](std::size_t at, char c) { return at < text.size() && text[at] == c; };

    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || !is(4, '-') || !is(7, '-') ||
        !is(10, 'T') || !is(13, ':') || !is(16, ':')) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // ok() knows month lengths and leap years, so 29 February passes in 2024 and fails in 2023.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }

    // The seconds field was read at 17 and 18, so the text has at least 19 bytes and the optional
    // parts start here.
    std::size_t at = 19;
    double fraction = 0;
    if (is(at, '.')) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        // A point needs at least one digit after it: "04:14:02.Z" is refused.
        if (end == at + 1) {
            return std::nullopt;
        }
        // Only the validated ".digits" span is handed over, so no sign or exponent can slip in.
        const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, fraction);
        if (error != std::errc() || stop != text.data() + end) {
            return std::nullopt;
        }
        at = end;
    }

    std::int64_t offset = 0;
    // The zone must end the text, so anything after it falls through to the refusal below.
    if (is(at, 'Z') && at + 1 == text.size()) {
        // UTC as written.
    } else if ((is(at, '+') || is(at, '-')) && at + 6 == text.size() && is(at + 3, ':')) {
        const auto offsetHours = number(at + 1, 2), offsetMinutes = number(at + 4, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) {
            return std::nullopt;
        }
        // The sign covers hours and minutes together: "-05:30" is -(18000 + 1800) = -19800.
        offset = (*offsetHours * 3600 + *offsetMinutes * 60) * (is(at, '-') ? -1 : 1);
    } else {
        return std::nullopt;
    }

    // Local time is UTC plus the offset, so the offset is taken away.
    const std::int64_t whole = unixSecondsOf(date) + *hour * 3600 + *minute * 60 + *second - offset;
    // Tested after the offset is applied, because it can carry a valid date out of range:
    // 0000-01-01T00:00:00+01:00 lies an hour before the earliest instant.
    if (whole < earliestWritable || whole >= firstUnwritable) {
        return std::nullopt;
    }
    // A long run of nines can round the sum up to the next second, which for
    // the last second of 9999 would no longer be writable.
    const double result = static_cast<double>(whole) + fraction;
    if (result >= static_cast<double>(firstUnwritable)) {
        return std::nullopt;
    }
    return result;
}

std::optional<double> parseInternetDateTimeUTC(std::string_view text) {
    // The fraction is the only place a full stop can stand in the forms parseISO8601UTC reads.
    if (text.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    return parseISO8601UTC(text);
}

std::optional<double> parseHTTPDate(std::string_view text) {
    // "EEE, dd MMM yyyy HH:mm:ss zzz": 29 bytes with a three-letter zone.
    static constexpr std::string_view dayNames[] = {"Mon", "Tue", "Wed", "Thu",
                                                    "Fri", "Sat", "Sun"};
    static constexpr std::string_view monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The length is tested first, which makes every fixed index and substr below valid.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[25] != ' ') {
        return std::nullopt;
    }
    // Both names stand for offset zero, so the rebuilt text can end in "Z".
    const std::string_view zone = text.substr(26);
    if (zone != "GMT" && zone != "UTC") {
        return std::nullopt;
    }
    if (std::find(std::begin(dayNames), std::end(dayNames), text.substr(0, 3)) ==
        std::end(dayNames)) {
        return std::nullopt;
    }
    const auto month = std::find(std::begin(monthNames), std::end(monthNames), text.substr(8, 3));
    if (month == std::end(monthNames)) {
        return std::nullopt;
    }
    // The same instant in the form parseISO8601UTC checks field by field.
    std::string iso;
    iso.reserve(20);
    iso.append(text.substr(12, 4)).append("-");
    // The table counts from 0: "Nov" is at index 10, so month 11, and "Jan" gives "01".
    const int monthNumber = static_cast<int>(month - std::begin(monthNames)) + 1;
    iso.push_back(static_cast<char>('0' + monthNumber / 10));
    iso.push_back(static_cast<char>('0' + monthNumber % 10));
    iso.append("-").append(text.substr(5, 2)).append("T").append(text.substr(17, 8)).append("Z");
    // Digits, colons and ranges of the copied pieces are first checked here. Each piece has a
    // fixed width, so it lands where the reader looks for it.
    return parseInternetDateTimeUTC(iso);
}

std::string compactISO8601UTC(double unixSeconds) {
    const std::string extended = iso8601UTC(unixSeconds);
    std::string compact;
    for (const char c : extended) {
        // The year is never negative here, so each '-' is a separator; dropping two of them and
        // two colons leaves 16 of 20 characters.
        if (c != '-' && c != ':') {
            compact += c;
        }
    }
    return compact;
}

std::optional<double> parseCompactISO8601UTC(std::string_view text) {
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') {
        return std::nullopt;
    }
    // Positions 8 and 15 are left out, as they hold the "T" and "Z" tested above.
    for (const std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
    }
    // "20261216T041402Z" becomes "2026-12-16T04:14:02Z"; a month 13 or hour 24 is still possible
    // and is refused by the call below.
    const std::string extended =
        std::string(text.substr(0, 4)) + "-" + std::string(text.substr(4, 2)) + "-" +
        std::string(text.substr(6, 2)) + "T" + std::string(text.substr(9, 2)) + ":" +
        std::string(text.substr(11, 2)) + ":" + std::string(text.substr(13, 2)) + "Z";
    return parseISO8601UTC(extended);
}

} // namespace moorlane
