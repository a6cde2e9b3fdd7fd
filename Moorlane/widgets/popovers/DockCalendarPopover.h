// The view of a date or calendar tile's popover: a month with today marked, arrows to page
// between months, "Today" back to the current month and "Open Calendar". It reads no calendar
// events.
//
//     auto popover = DockInformationPopover::make(DockCalendarPopover{}.body());
//
// The month shown is the view's only state: it starts at the current moment and is lost when the
// popover closes. Title, weekday names, day numbers and spoken dates come from the calendar and
// locale of `time`, asked at every draw, as is whether a day is today; the other texts are looked
// up each time the view is drawn. Main thread only.
#pragma once

#include "Moorlane/widgets/popovers/PopoverTime.h"
#include "platform/ui/Node.h"

#include <optional>
#include <vector>

namespace moorlane {

struct DockCalendarPopover {
    // The calendar application "Open Calendar" opens, where one is installed.
    static constexpr const char *calendarApplication = "com.apple.iCal";

    // Any moment of the month shown first (Unix seconds); nothing: the moment the view's state
    // is first made.
    std::optional<double> month{};
    // The clock, and the calendar and locale of all date arithmetic, names and formats.
    PopoverTime time = PopoverTime::system();

    ui::Node body() const;

    // The cells of the month that holds the moment: a blank (nothing) for each day of the first
    // week before the month begins, then each day's first moment. Empty when the calendar
    // cannot give the month's interval or its day numbers.
    static std::vector<std::optional<double>> days(double month, const WidgetLocale &calendar);
};

} // namespace moorlane
