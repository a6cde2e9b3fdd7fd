// The moment a popover view is drawn and the locale and calendar it writes dates in, asked anew
// at every draw, so that a popover left open follows the clock and the time zone.
#pragma once

#include "Moorlane/widgets/WidgetTicker.h"

#include <functional>

namespace moorlane {

struct PopoverTime {
    // Unix seconds.
    std::function<double()> now;
    std::function<WidgetLocale()> locale;

    // The installed platform's wall clock and time zone, the session's locale.
    static PopoverTime system();
};

} // namespace moorlane
