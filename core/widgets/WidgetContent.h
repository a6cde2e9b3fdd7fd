// The faces of the information tiles and when each must be computed again: pure rules over the
// time, the calendar, the locale and whatever readings the caller has.
//
//     const CalendarSetting calendar{.identifier = "gregorian", .timeZone = "Europe/Berlin"};
//     WidgetFace face = WidgetContent::face(DockWidget::cpu, now, calendar, "de_DE", std::nullopt,
//                                           loadReading, std::nullopt);
//     auto next = WidgetContent::earliestRefresh(shownKinds, now, calendar);   // set one timer
//
// Times are Unix seconds. Weather, shelf, Bluetooth battery, GPU, timer and IP address tiles
// get their faces elsewhere; `face` gives only their placeholders. Pure; any thread.
#pragma once

#include "core/widgets/AIUsage.h"
#include "core/widgets/LocaleFormat.h"
#include "core/widgets/SystemLoad.h"
#include "core/widgets/WidgetFace.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace moorlane::WidgetContent {

// The placeholder of a value not known yet: U+2026 HORIZONTAL ELLIPSIS.
inline constexpr std::string_view placeholder = "\u2026";

// The time pattern of the clock tile, without its day period, and whether the locale's time
// has one (which the tile then shows below the time).
struct ClockPattern {
    std::string time;
    bool hasDayPeriod = false;

    bool operator==(const ClockPattern &) const = default;
};

WidgetFace face(DockWidget widget, double at, const CalendarSetting &calendar,
                std::string_view locale, const std::optional<BatteryReading> &battery,
                const std::optional<SystemLoadReading> &load,
                const std::optional<AIUsageReading> &usage);

// A whole percentage in the locale's percent style ("42%" in English).
std::string percentText(std::int64_t percent, std::string_view locale);

ClockPattern clockPattern(std::string_view locale);
// The clock pattern made from a given pattern of the locale ("h:mm a" gives "h:mm" with a day
// period); empty text gives "HH:mm".
ClockPattern clockPatternOf(std::string_view localePattern);

// "powerplug" without a battery, a bolt while charging, else one of five charge levels.
std::string batterySymbol(const std::optional<BatteryReading> &battery);

// The face of a shelf of `count` entries of which `missing` are gone.
WidgetFace shelfFace(std::int64_t count, std::int64_t missing, std::string_view locale,
                     std::string spoken);

// When the kind's face changes next after `after`; nothing for kinds that change on events.
std::optional<double> nextRefresh(DockWidget widget, double after, const CalendarSetting &calendar);
// The earliest of the kinds' next refreshes; nothing when none of them has one.
std::optional<double> earliestRefresh(std::span<const DockWidget> widgets, double after,
                                      const CalendarSetting &calendar);

} // namespace moorlane::WidgetContent
