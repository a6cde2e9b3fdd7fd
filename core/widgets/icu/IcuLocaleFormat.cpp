/*
 * Turns times, numbers and text into localised strings and calendar values through ICU, and hands
 * the functions out as one table of pointers. Times arrive as Unix seconds, are range-checked and
 * scaled to ICU's milliseconds, and go back as seconds. Formatters and calendars are built afresh
 * for a call and dropped with it; what outlives a call is a locked cache of patterns and the table
 * itself. Failures come back as absent optionals, while an unknown time zone falls back to GMT.
 */
#include "core/widgets/icu/IcuLocaleFormat.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

// The copy into a string supplies the terminating null that ICU's C-string parameter needs and a
// string_view does not promise.
icu::Locale localeOf(std::string_view identifier) {
    return icu::Locale::createCanonical(std::string(identifier).c_str());
}

// The locale with the calendar system as its keyword, so that names come from that calendar.
icu::Locale localeWithCalendar(std::string_view identifier, const CalendarSetting &calendar) {
    icu::Locale locale = localeOf(identifier);
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", calendar.identifier.c_str(), status);
    return locale;
}

// Takes just the time zone from the setting; the calendar system comes from the locale, so a
// caller that needs the setting's system must pass the result of localeWithCalendar.
std::unique_ptr<icu::Calendar> calendarOf(const CalendarSetting &setting,
                                          const icu::Locale &locale) {
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(setting.timeZone)));
    // ICU answers an unrecognised zone name with its special unknown zone rather than null, so
    // both cases are tested. The GMT object belongs to ICU, hence the clone.
    if (!zone || *zone == icu::TimeZone::getUnknown()) {
        zone.reset(icu::TimeZone::getGMT()->clone());
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(zone.release(), locale, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return calendar;
}

std::string utf8(const icu::UnicodeString &text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU counts milliseconds; its calendars reach far beyond any time shown, but not to infinity.
std::optional<double> millisecondsOf(double unixSeconds) {
    const double ms = unixSeconds * 1000;
    // Checked after the multiplication, so a finite input that overflows to infinity is refused
    // too, as is a value that is not a number. The limit of 1e17 ms is about three million years
    // either side of 1970.
    if (!std::isfinite(ms) || std::fabs(ms) > 1e17) {
        return std::nullopt;
    }
    return ms;
}

// Cuts the time down to the start of its minute or day, then adds one unit: 10:15:42 gives
// 10:16:00, and exactly 10:15:00 gives 10:16:00 as well, since the boundary must lie after the
// time. The plain POSIX locale is enough because minutes and midnights do not depend on the
// calendar system, just on the zone.
std::optional<double> boundaryAfter(double unixSeconds, const CalendarSetting &setting,
                                    bool wholeDay) {
    const auto ms = millisecondsOf(unixSeconds);
    if (!ms) {
        return std::nullopt;
    }
    const auto calendar = calendarOf(setting, localeOf("en_US_POSIX"));
    if (!calendar) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*ms, status);
    if (wholeDay) {
        calendar->set(UCAL_HOUR_OF_DAY, 0);
        calendar->set(UCAL_MINUTE, 0);
    }
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    // Adding keeps the wall time, so the next day starts at its own midnight however long
    // the day was.
    calendar->add(wholeDay ? UCAL_DATE : UCAL_MINUTE, 1, status);
    const UDate next = calendar->getTime(status);
    // Written as a negated comparison so that a result that is not a number is refused along with
    // one that is not later.
    if (U_FAILURE(status) || !(next > *ms)) {
        return std::nullopt;
    }
    return next / 1000;
}

std::optional<std::string> generatedPattern(std::string_view skeleton, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(localeOf(locale), status));
    if (U_FAILURE(status) || !generator) {
        return std::nullopt;
    }
    // A skeleton names the wanted fields without order or punctuation, and the locale supplies
    // both: "MMMd" becomes "MMM d" for en_US and "d. MMM" for de.
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status) || pattern.isEmpty()) {
        return std::nullopt;
    }
    return utf8(pattern);
}

std::optional<std::string> icuBestPattern(std::string_view skeleton, std::string_view locale) {
    // Building a pattern generator reads much of the locale's data, several milliseconds a
    // time, and the answer for a locale never changes while the program runs: the answers are
    // kept (texts only; no formatter is shared). Few locales and templates are ever asked.
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, std::optional<std::string>> answers;
    std::pair<std::string, std::string> question{std::string(locale), std::string(skeleton)};
    {
        const std::lock_guard guard(lock);
        if (const auto found = answers.find(question); found != answers.end()) {
            // The answer is copied out while the lock is still held. A stored failure is returned
            // as well, so a question that failed once is not tried again.
            return found->second;
        }
    }
    // Runs without the lock so that a slow build does not hold up other threads. Two threads may
    // build the same answer; emplace then keeps the first and both return equal texts.
    std::optional<std::string> answer = generatedPattern(skeleton, locale);
    const std::lock_guard guard(lock);
    // Caps the memory used: once 256 answers are kept, further questions are still answered but
    // built anew each time.
    if (answers.size() < 256) {
        answers.emplace(std::move(question), answer);
    }
    return answer;
}

std::optional<std::string> icuFormatDate(double unixSeconds, std::string_view pattern,
                                         const CalendarSetting &calendar, std::string_view locale) {
    const auto ms = millisecondsOf(unixSeconds);
    if (!ms) {
        return std::nullopt;
    }
    const icu::Locale withCalendar = localeWithCalendar(locale, calendar);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), withCalendar, status);
    // Built from the same locale as the formatter, so that month names and field numbers come from
    // one calendar system.
    auto made = calendarOf(calendar, withCalendar);
    if (U_FAILURE(status) || !made) {
        return std::nullopt;
    }
    // Replaces the formatter's own calendar, which stands in the process's default zone, with one
    // in the setting's zone. The formatter then owns it, hence the release.
    formatter.adoptCalendar(made.release());
    icu::UnicodeString text;
    formatter.format(*ms, text);
    return utf8(text);
}

std::optional<std::string> icuFormatPercent(double share, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createPercentInstance(localeOf(locale), status));
    if (U_FAILURE(status) || !formatter) {
        return std::nullopt;
    }
    // The input is a share of one, which the percent style multiplies by 100: 0.426 becomes "43%"
    // in English.
    formatter->setMaximumFractionDigits(0);
    icu::UnicodeString text;
    formatter->format(share, text);
    return utf8(text);
}

std::optional<std::string> icuFormatInteger(std::int64_t number, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createInstance(localeOf(locale), status));
    if (U_FAILURE(status) || !formatter) {
        return std::nullopt;
    }
    icu::UnicodeString text;
    // ICU overloads format for several number types; the cast names the 64-bit one, so large
    // values do not pass through a double. Grouping follows the locale: 1234567 is "1,234,567" in
    // en_US.
    formatter->format(static_cast<int64_t>(number), text);
    return utf8(text);
}

std::optional<std::string> icuFormatCelsius(double degrees, std::string_view locale) {
    namespace number = icu::number;
    // Half-even rounding sends a tie to the even neighbour: 2.5 shows as 2 and 3.5 as 4.
    const number::LocalizedNumberFormatter formatter =
        number::NumberFormatter::withLocale(localeOf(locale))
            .unit(icu::MeasureUnit::getCelsius())
            .unitWidth(UNUM_UNIT_WIDTH_SHORT)
            .precision(number::Precision::integer())
            .roundingMode(UNUM_ROUND_HALFEVEN)
            // -0.4 rounds to zero: a minus sign there would tell of frost that is not there.
            .sign(UNUM_SIGN_NEGATIVE);
    UErrorCode status = U_ZERO_ERROR;
    // Both calls share one status, and ICU calls do nothing once it holds a failure, so a single
    // check afterwards covers the two.
    const icu::UnicodeString text = formatter.formatDouble(degrees, status).toString(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return utf8(text);
}

std::optional<std::string> icuUpperCased(std::string_view text, std::string_view locale) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // The locale matters: Turkish turns "i" into a dotted capital. The result may also be longer
    // than the input, as "ß" becomes "SS".
    unicode.toUpper(localeOf(locale));
    return utf8(unicode);
}

std::optional<double> icuEndOfMinute(double unixSeconds, const CalendarSetting &calendar) {
    return boundaryAfter(unixSeconds, calendar, false);
}

std::optional<double> icuEndOfDay(double unixSeconds, const CalendarSetting &calendar) {
    return boundaryAfter(unixSeconds, calendar, true);
}

// A calendar of the setting's system and zone standing at the time; nullptr when the time is
// not finite or ICU cannot place it.
std::unique_ptr<icu::Calendar> calendarAt(double unixSeconds, const CalendarSetting &setting) {
    const auto ms = millisecondsOf(unixSeconds);
    if (!ms) {
        return nullptr;
    }
    // The fixed locale carries the setting's calendar system; week rules that vary by region are
    // asked for separately, in icuFirstWeekday.
    auto calendar = calendarOf(setting, localeWithCalendar("en_US_POSIX", setting));
    if (!calendar) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*ms, status);
    calendar->get(UCAL_DATE, status); // computes the fields, and fails for a time out of reach
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return calendar;
}

// getTime first resolves fields that were set but not yet computed, so this can follow set or add
// directly.
std::optional<double> secondsOf(const icu::Calendar &calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return time / 1000;
}

std::optional<int> icuFirstWeekday(const CalendarSetting &setting, std::string_view locale) {
    const auto calendar = calendarOf(setting, localeWithCalendar(locale, setting));
    if (!calendar) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCalendarDaysOfWeek day = calendar->getFirstDayOfWeek(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // ICU numbers weekdays from Sunday as 1 to Saturday as 7, so Monday is 2.
    return static_cast<int>(day);
}

std::optional<std::vector<std::string>> icuShortStandaloneWeekdays(const CalendarSetting &setting,
                                                                   std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(localeWithCalendar(locale, setting), status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    int32_t count = 0;
    // What ICU calls abbreviated ("Sun"); its "short" is the two-letter width.
    const icu::UnicodeString *names = symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE,
                                                          icu::DateFormatSymbols::ABBREVIATED);
    // Indexed by the calendar's weekday: the first entry is empty.
    if (names == nullptr || count <= UCAL_SATURDAY) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    // The result drops the empty first entry, so Sunday is at 0 here while icuFirstWeekday calls
    // it 1; subtract one when combining them.
    for (int day = UCAL_SUNDAY; day <= UCAL_SATURDAY; ++day) {
        out.push_back(utf8(names[day]));
    }
    return out;
}

std::optional<std::string> icuFullDatePattern(const CalendarSetting &setting,
                                              std::string_view locale) {
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(
        icu::DateFormat::kFull, localeWithCalendar(locale, setting)));
    // toPattern exists on SimpleDateFormat and not on its base, so the class is confirmed through
    // ICU's own type IDs before the cast.
    if (!format || format->getDynamicClassID() != icu::SimpleDateFormat::getStaticClassID()) {
        return std::nullopt;
    }
    const auto *simple = static_cast<const icu::SimpleDateFormat *>(format.get());
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return utf8(pattern);
}

std::optional<DateFields> icuDateFields(double unixSeconds, const CalendarSetting &setting) {
    const auto calendar = calendarAt(unixSeconds, setting);
    if (!calendar) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts months from 0, hence the added one: January is 1 here. The year is the one within
    // its era, so the Japanese calendar gives 6 for 2024.
    const DateFields fields{.year = calendar->get(UCAL_YEAR, status),
                            .month = calendar->get(UCAL_MONTH, status) + 1,
                            .day = calendar->get(UCAL_DATE, status),
                            .weekday = calendar->get(UCAL_DAY_OF_WEEK, status)};
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return fields;
}

std::optional<DateInterval> icuMonthInterval(double unixSeconds, const CalendarSetting &setting) {
    const auto calendar = calendarAt(unixSeconds, setting);
    if (!calendar) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Moving to the first day before adding a month matters: from 31 January the addition would be
    // pinned to the end of February, but from the 1st it lands on the 1st.
    calendar->set(UCAL_DATE, calendar->getActualMinimum(UCAL_DATE, status));
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    // Must be read before the addition, which moves this same calendar. Any time in March gives 1
    // March 00:00 to 1 April 00:00, the end being the next month's start.
    const auto start = secondsOf(*calendar);
    calendar->add(UCAL_MONTH, 1, status);
    const auto end = secondsOf(*calendar);
    if (U_FAILURE(status) || !start || !end || !(*end > *start)) {
        return std::nullopt;
    }
    return DateInterval{*start, *end};
}

std::optional<DayRange> icuDayRange(double unixSeconds, const CalendarSetting &setting) {
    const auto calendar = calendarAt(unixSeconds, setting);
    if (!calendar) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The upper bound is one past the last day: a month of 30 days gives 1 and 31.
    const DayRange range{calendar->getActualMinimum(UCAL_DATE, status),
                         calendar->getActualMaximum(UCAL_DATE, status) + 1};
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return range;
}

// A negative amount goes back in time. Days are calendar days that keep the wall time, so one day
// may span 23 or 25 hours where clocks change.
std::optional<double> icuAdding(double unixSeconds, CalendarUnit unit, int amount,
                                const CalendarSetting &setting) {
    const auto calendar = calendarAt(unixSeconds, setting);
    if (!calendar) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Adding months pins the day to the month's last where it has fewer.
    calendar->add(unit == CalendarUnit::day ? UCAL_DATE : UCAL_MONTH, amount, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return secondsOf(*calendar);
}

} // namespace

const LocaleFormatEntryPoints &icuLocaleFormat() {
    // Built once, on first use, and shared by later callers. Designated initialisers must follow
    // the declaration order of LocaleFormatEntryPoints, so a new entry goes in the same place in
    // both.
    static const LocaleFormatEntryPoints points{.bestPattern = icuBestPattern,
                                                .formatDate = icuFormatDate,
                                                .formatPercent = icuFormatPercent,
                                                .formatInteger = icuFormatInteger,
                                                .upperCased = icuUpperCased,
                                                .formatCelsius = icuFormatCelsius,
                                                .endOfMinute = icuEndOfMinute,
                                                .endOfDay = icuEndOfDay,
                                                .firstWeekday = icuFirstWeekday,
                                                .shortStandaloneWeekdays =
                                                    icuShortStandaloneWeekdays,
                                                .fullDatePattern = icuFullDatePattern,
                                                .dateFields = icuDateFields,
                                                .monthInterval = icuMonthInterval,
                                                .dayRange = icuDayRange,
                                                .adding = icuAdding};
    return points;
}

} // namespace moorlane
