/*
 * Turns day texts into day numbers, so that the time between two days is a plain subtraction, and
 * turns clock times into day texts. recordingUse returns a state with such texts and a count of
 * active days, and shouldAsk weighs that state against today. State goes in and comes out by
 * value, so the caller has to keep the result.
 */
#include "core/plans/ReviewPrompt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <vector>

namespace moorlane {

namespace {

// Far beyond any real date, and small enough that the day arithmetic below cannot overflow.
constexpr std::int64_t yearLimit = 1'000'000'000;
constexpr std::int64_t dayLimit = 1'000'000'000'000;

// Rounds down where C++ division rounds toward zero: floorDiv(-1, 86400) is -1, so the second
// before 1970 falls on the day before and not on day 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1970-01-01 of a proleptic Gregorian date with month 1 to 12.
constexpr std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // The year is counted from March, which puts the leap day at its very end, where it shifts no
    // other month.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    // March is month 0 here; April 1 gives (153 * 1 + 2) / 5 = 31 days since March 1.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years or 146097 days. 1970-01-01 lies in era 4 at day 135080, and 584388 +
    // 135080 - 719468 is 0.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    std::int64_t year;
    std::int64_t month;
    std::int64_t day;
};

constexpr CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing. The last day of an era, 146096, gives (146096 - 100
    // + 4 - 1) / 365 = 399; without the corrections it would give 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February belong to the March-based year before, so they get one year back.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Days since 1970-01-01 of a day text, with months and days beyond their range rolled over.
std::optional<std::int64_t> dayNumber(std::string_view text) {
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t dash = std::min(text.find('-', start), text.size());
        const std::string_view piece = text.substr(start, dash - start);
        if (!piece.empty()) {
            if (const auto number = ReviewPrompt::decimalInteger(piece)) {
                numbers.push_back(*number);
            }
        }
        // After the last piece this is one past the size, which ends the loop.
        start = dash + 1;
    }
    if (numbers.size() != 3) {
        return std::nullopt;
    }
    const auto [year, month, day] = std::tuple(numbers[0], numbers[1], numbers[2]);
    if (std::abs(year) > yearLimit || std::abs(month) > yearLimit || std::abs(day) > dayLimit) {
        return std::nullopt;
    }
    // Counts months from 0 so that they roll into years: month 14 of 2024 becomes month 2 of 2025,
    // and month 0 becomes month 12 of 2023.
    const std::int64_t monthIndex = month - 1;
    const std::int64_t wholeYear = year + floorDiv(monthIndex, 12);
    const std::int64_t monthOfYear = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    return daysFromCivil(wholeYear, monthOfYear, 1) + (day - 1);
}

} // namespace

std::string ReviewPrompt::dayString(double unixSeconds, std::int64_t utcOffsetSeconds) {
    long long year = 0;
    long long month = 0;
    long long day = 0;
    const double local = std::floor(unixSeconds) + static_cast<double>(utcOffsetSeconds);
    // About ±27 million years: the date arithmetic stays exact and within 64 bits.
    if (std::isfinite(local) && std::abs(local) < 8.64e17) {
        // Both roundings go down: -0.5 seconds at offset 0 becomes second -1, then day -1, which
        // is 1969-12-31.
        const auto date = civilFromDays(floorDiv(static_cast<std::int64_t>(local), 86400));
        year = date.year;
        month = date.month;
        day = date.day;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
    return text;
}

ReviewPrompt::State ReviewPrompt::recordingUse(std::string_view today, const State &state) {
    State next = state;
    if (!next.firstUseDay) {
        next.firstUseDay = std::string(today);
    }
    // Any day other than the last one counts, also an earlier one after the clock was set back.
    if (state.lastActiveDay != today) {
        // A negative stored count starts again from 0.
        const std::int64_t count = std::max<std::int64_t>(state.activeDays, 0);
        next.activeDays = count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
        next.lastActiveDay = std::string(today);
    }
    return next;
}

// Asking is not recorded here: the caller has to put the version into askedVersion, or the answer
// stays true.
bool ReviewPrompt::shouldAsk(const State &state, std::string_view today, std::string_view version) {
    if (version.empty() || state.askedVersion == version || state.activeDays < minimumActiveDays ||
        !state.firstUseDay) {
        return false;
    }
    const auto days = daysBetween(*state.firstUseDay, today);
    // A first use on 2024-01-01 allows asking from 2024-01-08 on; an unreadable day means no.
    return days && *days >= minimumDaysSinceFirstUse;
}

std::optional<std::int64_t> ReviewPrompt::daysBetween(std::string_view from, std::string_view to) {
    const auto first = dayNumber(from);
    const auto second = dayNumber(to);
    if (!first || !second) {
        return std::nullopt;
    }
    return *second - *first;
}

std::optional<std::int64_t> ReviewPrompt::decimalInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus but no plus. With the plus removed, "+-5" would otherwise pass
        // as -5.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace moorlane
