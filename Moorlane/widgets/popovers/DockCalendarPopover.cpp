/*
 * Draws a month as a grid of seven columns, from a single stored moment that lies somewhere in
 * that month. Each draw asks for the clock and the locale again, turns the moment into cells
 * through days(), and puts them after a row of weekday names. The arrows and the Today button only
 * change the stored moment; title and grid follow from it. Date results that can be missing end in
 * empty text, an empty grid or an unchanged month, never in an error.
 */
#include "Moorlane/widgets/popovers/DockCalendarPopover.h"

#include "Moorlane/support/StringTables.h"
#include "core/widgets/LocaleFormat.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"

#include <string>
#include <utility>

namespace moorlane {

namespace {

// Side of a day's circle and height of a blank cell, kept equal so that rows with blanks are no
// lower than the others.
constexpr double cellSide = 28;

void openCalendarApplication() {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    if (!workspace) {
        return;
    }
    // Without the application there is nothing to open, and nothing to tell.
    if (const std::optional<Path> application =
            workspace->applicationPath(DockCalendarPopover::calendarApplication)) {
        workspace->openApplication(*application, {});
    }
}

// The locale chooses the order of month and year; the fixed pattern is used only when it offers
// none. A date that cannot be formatted leaves the title empty.
std::string monthTitle(double month, const WidgetLocale &calendar) {
    const std::string pattern =
        LocaleFormat::bestPattern("yMMMM", calendar.locale).value_or("MMMM y");
    return LocaleFormat::formatDate(month, pattern, calendar.calendar, calendar.locale)
        .value_or(std::string());
}

std::vector<ui::Node> weekdayRow(const WidgetLocale &calendar) {
    const std::vector<std::string> names =
        LocaleFormat::shortStandaloneWeekdays(calendar.calendar, calendar.locale);
    const int first = LocaleFormat::firstWeekday(calendar.calendar, calendar.locale);
    std::vector<ui::Node> row;
    for (int column = 0; column < 7; ++column) {
        // Weekdays count from 1, the list from 0. With a first weekday of 2, column 0 takes name 1
        // and column 6 takes (2 − 1 + 6) % 7 = 0, so the row wraps around to the first name.
        row.push_back(ui::text(names.at(static_cast<std::size_t>((first - 1 + column) % 7)))
                          .font(ui::TextStyle::caption)
                          .foreground(ui::Shade::secondary));
    }
    return row;
}

// A day is today when it ends when today does.
ui::Node dayCell(const std::optional<double> &date, const std::optional<double> &todayEnds,
                 const WidgetLocale &calendar, const std::string &fullDatePattern) {
    if (!date) {
        // An empty cell still fills a grid column, which is what pushes the first day under its
        // weekday.
        return ui::zstack({}).frame({.height = cellSide});
    }
    const std::optional<DateFields> fields = LocaleFormat::dateFields(*date, calendar.calendar);
    ui::Props circle{{"shape", std::string("circle")}};
    // The test of todayEnds matters: two missing results compare equal, and without it every day
    // would be marked when the calendar gives no end of day.
    if (todayEnds && LocaleFormat::endOfDay(*date, calendar.calendar) == todayEnds) {
        circle["fill"] = std::string("accent");
        circle["opacity"] = 0.25;
    } else {
        circle["fill"] = std::string("clear");
    }
    // The cell shows just the day number, but its spoken label is the full date.
    return ui::text(fields ? std::to_string(fields->day) : std::string())
        .frame(cellSide, cellSide)
        .background(std::move(circle))
        .accessibilityLabel(
            LocaleFormat::formatDate(*date, fullDatePattern, calendar.calendar, calendar.locale)
                .value_or(std::string()));
}

} // namespace

std::vector<std::optional<double>> DockCalendarPopover::days(double month,
                                                             const WidgetLocale &calendar) {
    const std::optional<DateInterval> interval =
        LocaleFormat::monthInterval(month, calendar.calendar);
    if (!interval) {
        return {};
    }
    const double start = interval->start;
    const std::optional<DayRange> range = LocaleFormat::dayRange(start, calendar.calendar);
    const std::optional<DateFields> fields = LocaleFormat::dateFields(start, calendar.calendar);
    if (!range || !fields) {
        return {};
    }
    const int first = LocaleFormat::firstWeekday(calendar.calendar, calendar.locale);
    // In C++ the remainder of a negative number is negative, hence the added 7. A month starting
    // on weekday 1 in a week starting on 2 gives −1, then 6: six blanks. Start and first weekday
    // alike give 0.
    const int blanks = ((fields->weekday - first) % 7 + 7) % 7;
    std::vector<std::optional<double>> cells(static_cast<std::size_t>(blanks));
    // The upper bound is not included: a month of 30 days runs from 1 to 31.
    for (int day = range->lower; day < range->upper; ++day) {
        // Counts calendar days from the start of the month instead of adding 86400 seconds each
        // time, as a day with a clock change is shorter or longer than that.
        cells.push_back(LocaleFormat::adding(start, CalendarUnit::day, day - 1, calendar.calendar));
    }
    return cells;
}

ui::Node DockCalendarPopover::body() const {
    // The component draws later and more than once, when the popover value that body() was called
    // on may be gone, so it works on a copy.
    const DockCalendarPopover view = *this;
    return ui::component("calendar", [view](ui::Context &context) {
        // Without a clock the time is 0. The function captures the clock, not a reading, so the
        // Today button asks for the time when it is pressed.
        const auto now = [time = view.time] { return time.now ? time.now() : 0.0; };
        // Read once for each draw, so the first month and the mark for today come from the same
        // moment.
        const double drawnAt = now();
        const WidgetLocale calendar = view.time.locale ? view.time.locale() : WidgetLocale{};
        ui::State<double> month = context.state<double>("month", view.month.value_or(drawnAt));
        // Moves the stored moment itself, not the first of its month; title and grid depend only
        // on the month it falls in. If the calendar gives no result, the month stays.
        auto move = [month, calendar](int months) mutable {
            if (const std::optional<double> moved = LocaleFormat::adding(
                    month.get(), CalendarUnit::month, months, calendar.calendar)) {
                month.set(*moved);
            }
        };

        ui::Node header = ui::hstack(
            {.align = ui::Alignment::center},
            ui::button(ui::image("chevron.left"), [move]() mutable { move(-1); })
                .accessibilityLabel(StringTables::lookup("Previous month")),
            ui::spacer(), ui::text(monthTitle(month.get(), calendar)).font(ui::TextStyle::headline),
            ui::spacer(), ui::button(ui::image("chevron.right"), [move]() mutable {
                              move(1);
                          }).accessibilityLabel(StringTables::lookup("Next month")));

        // The names are the first seven cells of the same grid, so they line up with the days
        // below them.
        std::vector<ui::Node> cells = weekdayRow(calendar);
        const std::string fullDatePattern =
            LocaleFormat::fullDatePattern(calendar.calendar, calendar.locale);
        // Worked out once here and compared with the end of each day in dayCell.
        const std::optional<double> todayEnds = LocaleFormat::endOfDay(drawnAt, calendar.calendar);
        for (const std::optional<double> &date : days(month.get(), calendar)) {
            cells.push_back(dayCell(date, todayEnds, calendar, fullDatePattern));
        }
        ui::Node grid = ui::grid(
            {.columns = 7, .minColumnWidth = 10, .rowSpacing = 9, .align = ui::Alignment::center},
            std::move(cells));

        ui::Node footer = ui::hstack(
            {.align = ui::Alignment::center},
            ui::button(StringTables::lookup("Today"), [month, now]() mutable { month.set(now()); }),
            ui::spacer(),
            ui::button(StringTables::lookup("Open Calendar"), openCalendarApplication));

        return ui::vstack({.align = ui::Alignment::center, .spacing = 12}, std::move(header),
                          std::move(grid), std::move(footer),
                          ui::text(StringTables::lookup(
                                       "Month view. Private calendar events are not accessed."))
                              .font(ui::TextStyle::caption)
                              .foreground(ui::Shade::secondary))
            .padding(18)
            .frame({.width = 320});
    });
}

} // namespace moorlane
