// The locale data's door: which implementation answers (installed, loaded once on first use, or
// none), and what every face shows without locale data, as in a process whose module is missing.
#include "core/widgets/LocaleFormat.h"

#include "core/widgets/WidgetContent.h"
#include "foundation/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Dereferences the parse result unchecked, so each literal must be a valid time with a zone.
double at(const char *iso) { return *parseISO8601UTC(iso); }

const CalendarSetting utc{.identifier = "gregorian", .timeZone = "UTC"};
const CalendarSetting berlin{.identifier = "gregorian", .timeZone = "Europe/Berlin"};

// A process whose locale data cannot be loaded (the module missing) still shows every face.
class WithoutLocaleData : public ::testing::Test {
  protected:
    void SetUp() override {
        // Implementation and loader are state of the whole process, so both are cleared. With a
        // loader left in place, the first formatting call would load a module and the fallback
        // would never be reached.
        LocaleFormat::install(nullptr);
        LocaleFormat::setLoader(nullptr);
    }
    // Clears just the loader. A test that installs an implementation has to take it out again
    // itself.
    void TearDown() override { LocaleFormat::setLoader(nullptr); }
};

TEST_F(WithoutLocaleData, FacesFallBackToDigitsAndTheirOwnTexts) {
    // Stops the test at once if an implementation still answers, since the texts below hold just
    // for the fallback.
    ASSERT_FALSE(LocaleFormat::hasLocaleData());
    const double evening = at("2025-03-03T22:42:07Z"); // a Monday
    const auto face = [&](DockWidget widget, std::string_view locale) {
        return WidgetContent::face(widget, evening, utc, locale, BatteryReading(57, false),
                                   SystemLoadReading(42, 7), std::nullopt);
    };
    // Both locales must give identical texts: without locale data the German face also shows "MON"
    // and "Monday 3 March", and the American clock runs to 24 hours.
    for (const char *locale : {"en_US", "de_DE"}) {
        EXPECT_EQ(face(DockWidget::clock, locale),
                  (WidgetFace{.widget = DockWidget::clock, .value = "22:42", .spoken = "22:42"}))
            << locale;
        EXPECT_EQ(face(DockWidget::date, locale), (WidgetFace{.widget = DockWidget::date,
                                                              .top = "MON",
                                                              .value = "3",
                                                              .spoken = "Monday 3 March"}))
            << locale;
        EXPECT_EQ(face(DockWidget::cpu, locale), (WidgetFace{.widget = DockWidget::cpu,
                                                             .top = "CPU",
                                                             .value = "42 %",
                                                             .meter = 42,
                                                             .spoken = "42 %"}))
            << locale;
        EXPECT_EQ(face(DockWidget::battery, locale).value, "57 %") << locale;
    }
    EXPECT_EQ(WidgetContent::clockPattern("en_US"), (WidgetContent::ClockPattern{"HH:mm", false}));
    // The digits stand without a grouping separator, which would depend on the locale.
    EXPECT_EQ(WidgetContent::shelfFace(1234, 0, "en_US", "").value, "1234");
    EXPECT_EQ(LocaleFormat::upperCased("mo", "en_US"), "MO");
    // Whole degrees, halves to even, and no sign on a rounded zero.
    for (const auto &[degrees, text] : {std::pair{12.3, "12\u00B0C"},
                                        {12.5, "12\u00B0C"},
                                        {13.5, "14\u00B0C"},
                                        {-0.4, "0\u00B0C"},
                                        {-2.6, "-3\u00B0C"}}) {
        EXPECT_EQ(LocaleFormat::formatCelsius(degrees, "en_US"), text) << degrees;
    }

    // Fixed patterns in digits and English names, quoted text kept.
    const struct {
        // At 22 o'clock "h" and "K" both give 10, as 22 - 12, while "k" keeps 22. Inside quoted
        // text two quotes stand for one, so 'o''clock' prints o'clock, and a pair outside quotes
        // prints a single quote.
        const char *pattern;
        const char *text;
    } patterns[] = {
        {"HH:mm:ss", "22:42:07"},
        {"h:mm a", "10:42 PM"},
        {"K 'o''clock'", "10 o'clock"},
        {"EEEE d MMMM", "Monday 3 March"},
        {"ccc", "Mon"},
        {"yyyy-MM-dd", "2025-03-03"},
        {"d.M.yy", "3.3.25"},
        {"k", "22"},
        {"''", "'"},
    };
    for (const auto &p : patterns) {
        EXPECT_EQ(LocaleFormat::formatDate(evening, p.pattern, utc, "en_US"), p.text) << p.pattern;
    }
    // Hour 0 is written as 12 with "h", so five past midnight is 12:05 AM and not 0:05.
    EXPECT_EQ(LocaleFormat::formatDate(at("2025-03-03T00:05:00Z"), "h:mm a", utc, "en_US"),
              "12:05 AM");
    EXPECT_EQ(LocaleFormat::formatDate(std::numeric_limits<double>::infinity(), "HH", utc, "en_US"),
              std::nullopt);
    // This value is finite, so a check for infinity alone would let it through; the range of years
    // has to be checked as well.
    EXPECT_EQ(LocaleFormat::formatDate(1e300, "HH", utc, "en_US"), std::nullopt)
        << "beyond the year 9999";
}

TEST_F(WithoutLocaleData, RefreshTimesStillComeInUTC) {
    // One and a half seconds before both a minute and a day end, so clock and date must name the
    // same instant.
    const double t = at("2025-03-03T23:59:58.5Z");
    EXPECT_EQ(WidgetContent::nextRefresh(DockWidget::clock, t, utc), at("2025-03-04T00:00:00Z"));
    EXPECT_EQ(WidgetContent::nextRefresh(DockWidget::date, t, utc), at("2025-03-04T00:00:00Z"));
    // A time exactly on a boundary gives the following one. If it gave itself, a refresh set for
    // that moment would be due again at once.
    EXPECT_EQ(WidgetContent::nextRefresh(DockWidget::date, at("2025-03-04T00:00:00Z"), utc),
              at("2025-03-05T00:00:00Z"));
    EXPECT_EQ(WidgetContent::nextRefresh(DockWidget::clock, std::nan(""), utc), std::nullopt);
    // In another zone the system's own is used: a boundary still comes, after the time.
    const auto midnight = WidgetContent::nextRefresh(DockWidget::date, t, berlin);
    ASSERT_TRUE(midnight);
    EXPECT_GT(*midnight, t);
    // A day on which the clocks go back lasts 25 hours, so the next midnight is never further away
    // in a zone with a one-hour change. The exact time is left open because it depends on the
    // system's zone.
    EXPECT_LE(*midnight, t + 25 * 3600);
}

// A stand-in for the module's implementation: recognisable answers, no locale data.
LocaleFormatEntryPoints standIn() {
    // The answers ignore their arguments and differ from the fallback's, so a result shows who
    // gave it: "UPPER" comes from here, "MO" from the fallback. The version is not set, so it
    // keeps its default, which the loaded row expects to be accepted.
    return LocaleFormatEntryPoints{
        .bestPattern = [](std::string_view, std::string_view) -> std::optional<std::string> {
            return "H.mm";
        },
        .formatDate = [](double, std::string_view, const CalendarSetting &,
                         std::string_view) -> std::optional<std::string> { return "date"; },
        .formatPercent = [](double, std::string_view) -> std::optional<std::string> {
            return "percent";
        },
        .formatInteger = [](std::int64_t, std::string_view) -> std::optional<std::string> {
            return "integer";
        },
        .upperCased = [](std::string_view, std::string_view) -> std::optional<std::string> {
            return "UPPER";
        },
        .formatCelsius = [](double, std::string_view) -> std::optional<std::string> {
            return "celsius";
        },
        .endOfMinute = [](double, const CalendarSetting &) -> std::optional<double> { return 1; },
        .endOfDay = [](double, const CalendarSetting &) -> std::optional<double> { return 2; },
        .firstWeekday = [](const CalendarSetting &, std::string_view) -> std::optional<int> {
            return 4;
        },
        .shortStandaloneWeekdays = [](const CalendarSetting &, std::string_view)
            -> std::optional<std::vector<std::string>> { return std::nullopt; },
        .fullDatePattern = [](const CalendarSetting &,
                              std::string_view) -> std::optional<std::string> { return "full"; },
        .dateFields = [](double, const CalendarSetting &) -> std::optional<DateFields> {
            return DateFields{.year = 3};
        },
        .monthInterval = [](double, const CalendarSetting &) -> std::optional<DateInterval> {
            return std::nullopt;
        },
        .dayRange = [](double, const CalendarSetting &) -> std::optional<DayRange> {
            return std::nullopt;
        },
        .adding = [](double, CalendarUnit, int, const CalendarSetting &) -> std::optional<double> {
            return 5;
        }};
}

// Counts the calls of all four loaders below. They take no arguments and so cannot carry a counter
// of their own; each row of the test sets it back to 0.
int loaderCalls = 0;
const LocaleFormatEntryPoints *missingModule() {
    ++loaderCalls;
    return nullptr;
}
const LocaleFormatEntryPoints *loadedModule() {
    ++loaderCalls;
    // Static, because the returned pointer is still used after the loader has ended.
    static const LocaleFormatEntryPoints points = standIn();
    return &points;
}
const LocaleFormatEntryPoints *otherVersion() {
    ++loaderCalls;
    static const LocaleFormatEntryPoints points = [] {
        LocaleFormatEntryPoints made = standIn();
        // The table is otherwise complete, so the version number is the only ground for refusing
        // it.
        made.version = LocaleFormatEntryPoints::currentVersion + 1;
        return made;
    }();
    return &points;
}
const LocaleFormatEntryPoints *incompleteModule() {
    ++loaderCalls;
    static const LocaleFormatEntryPoints points = [] {
        LocaleFormatEntryPoints made = standIn();
        // One empty entry is enough to refuse the whole table: formatPercent is present here, yet
        // the test expects no answer from it.
        made.endOfDay = nullptr;
        return made;
    }();
    return &points;
}

TEST_F(WithoutLocaleData, TheLoaderIsAskedOnceOnFirstUse) {
    const struct {
        const char *name;
        LocaleFormat::Loader loader;
        bool loaded;
    } cases[] = {
        {"the module loads", loadedModule, true},
        {"the module is missing", missingModule, false},
        {"a module of another version", otherVersion, false},
        {"a module without every facility", incompleteModule, false},
    };
    for (const auto &c : cases) {
        loaderCalls = 0;
        // Setting a loader also discards the outcome of the one before. Otherwise the second row
        // would still get its answers from the first row's module.
        LocaleFormat::setLoader(c.loader);
        EXPECT_EQ(loaderCalls, 0) << c.name << ": nothing is loaded before it is needed";
        // Three rounds of two calls and the query after them make seven uses, but the loader may
        // run just once. This holds for the failing rows too, so a failed load is remembered and
        // not tried again each time.
        for (int call = 0; call < 3; ++call) {
            EXPECT_EQ(LocaleFormat::formatPercent(0.42, "en_US"),
                      c.loaded ? std::optional<std::string>("percent") : std::nullopt)
                << c.name;
            EXPECT_EQ(LocaleFormat::upperCased("mo", "en_US"), c.loaded ? "UPPER" : "MO") << c.name;
        }
        EXPECT_EQ(LocaleFormat::hasLocaleData(), c.loaded) << c.name;
        EXPECT_EQ(loaderCalls, 1) << c.name;
    }
    // An installed implementation comes first; forgetting it asks the loader again.
    const LocaleFormatEntryPoints installed = standIn();
    // The table is a local variable and is passed by address, so it must be uninstalled before the
    // test ends, as happens below.
    LocaleFormat::install(&installed);
    EXPECT_EQ(LocaleFormat::endOfDay(0, {}), 2);
    EXPECT_EQ(LocaleFormat::firstWeekday({}, "en_US"), 4);
    // A first weekday in the calendar setting wins over the implementation's answer of 4.
    EXPECT_EQ(LocaleFormat::firstWeekday({.firstWeekday = 2}, "en_US"), 2) << "the user's choice";
    EXPECT_EQ(LocaleFormat::fullDatePattern({}, "en_US"), "full");
    EXPECT_EQ(LocaleFormat::shortStandaloneWeekdays({}, "en_US").front(), "Sun")
        << "seven names whatever the implementation answers";
    EXPECT_EQ(LocaleFormat::adding(0, CalendarUnit::month, 1, {}), 5);
    LocaleFormat::install(nullptr);
    EXPECT_EQ(LocaleFormat::formatPercent(0.42, "en_US"), std::nullopt);
    // The count was 1 after the last row, and the installed table added none. Removing it makes
    // the next call ask the loader once more; that is still the incomplete module, so the percent
    // above has no text.
    EXPECT_EQ(loaderCalls, 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
