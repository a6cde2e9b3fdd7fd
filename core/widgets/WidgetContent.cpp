/*
 * Builds what a tile shows from a time, a locale and optional readings, and tells when to build it
 * again. `face` chooses by kind and leans on small helpers that format dates and percentages and
 * fall back to plain text when the locale gives nothing. `nextRefresh` answers for one kind and
 * `earliestRefresh` takes the minimum over several, so one timer can serve them together. Nothing
 * is stored between calls.
 */
#include "core/widgets/WidgetContent.h"

#include "foundation/Unicode.h"

namespace moorlane::WidgetContent {

std::string percentText(std::int64_t percent, std::string_view locale) {
    // The formatter takes a fraction, so 42 is passed as 0.42; if it gives nothing, the text is
    // "42 %".
    if (auto text = LocaleFormat::formatPercent(static_cast<double>(percent) / 100, locale)) {
        return *text;
    }
    return std::to_string(percent) + " %";
}

namespace {

std::string dateText(double at, std::string_view pattern, const CalendarSetting &calendar,
                     std::string_view locale) {
    return LocaleFormat::formatDate(at, pattern, calendar, locale).value_or("");
}

std::string localePattern(std::string_view skeleton, std::string_view locale,
                          std::string_view fallback) {
    return LocaleFormat::bestPattern(skeleton, locale).value_or(std::string(fallback));
}

// A load or usage tile: its caption, the percentage with its meter, or the placeholder.
WidgetFace percentFace(DockWidget widget, std::string top, std::optional<std::int64_t> percent,
                       std::string_view locale) {
    // The meter takes the optional as it is, so an unknown percentage has no meter value and,
    // below, a placeholder without spoken text.
    WidgetFace face{.widget = widget, .top = std::move(top), .meter = percent};
    if (percent) {
        face.value = percentText(*percent, locale);
        face.spoken = face.value;
    } else {
        face.value = placeholder;
    }
    return face;
}

} // namespace

ClockPattern clockPatternOf(std::string_view localePattern) {
    ClockPattern made;
    std::string kept;
    // In a date pattern, text between apostrophes is literal, so an "a" in there is a letter to
    // show and not a day period.
    bool quoted = false;
    for (const char c : localePattern) {
        if (c == '\'') {
            // A doubled apostrophe toggles twice and leaves the state as it was. The apostrophes
            // themselves are kept, since the formatter needs them in the pattern.
            quoted = !quoted;
        } else if (!quoted && (c == 'a' || c == 'b' || c == 'B')) {
            made.hasDayPeriod = true;
            continue;
        }
        kept += c;
    }
    // The space before a day period is often a narrow no-break space, which trims as well.
    const std::string_view trimmed = unicode::trimSpacesAndTabs(kept);
    made.time = trimmed.empty() ? "HH:mm" : std::string(trimmed);
    return made;
}

ClockPattern clockPattern(std::string_view locale) {
    // In a skeleton, "j" asks for the hour style the locale prefers, which decides between 12 and
    // 24 hours and so whether a day period turns up.
    return clockPatternOf(localePattern("jmm", locale, "HH:mm"));
}

std::string batterySymbol(const std::optional<BatteryReading> &battery) {
    if (!battery) {
        return "powerplug";
    }
    // Charging is tested before the level, so the bolt shows at any charge.
    if (battery->isCharging()) {
        return "battery.100percent.bolt";
    }
    const std::int64_t percent = battery->percent();
    // The bounds lie halfway between the quarter steps, so the nearest symbol wins: 12 gives the
    // empty battery, 13 the 25 percent one, and 88 the full one.
    if (percent <= 12) {
        return "battery.0percent";
    }
    if (percent <= 37) {
        return "battery.25percent";
    }
    if (percent <= 62) {
        return "battery.50percent";
    }
    return percent <= 87 ? "battery.75percent" : "battery.100percent";
}

WidgetFace face(DockWidget widget, double at, const CalendarSetting &calendar,
                std::string_view locale, const std::optional<BatteryReading> &battery,
                const std::optional<SystemLoadReading> &load,
                const std::optional<AIUsageReading> &usage) {
    switch (widget) {
    case DockWidget::clock: {
        const ClockPattern pattern = clockPattern(locale);
        WidgetFace face{.widget = widget, .value = dateText(at, pattern.time, calendar, locale)};
        face.spoken = face.value;
        if (pattern.hasDayPeriod) {
            // The day period is formatted on its own because the time pattern had it removed; the
            // spoken text joins the two again.
            face.bottom = dateText(at, "a", calendar, locale);
            face.spoken += ' ' + *face.bottom;
        }
        return face;
    }
    case DockWidget::date:
    case DockWidget::calendar:
        // Day and spoken date go through a locale pattern, so the order of the parts and any added
        // signs follow the locale; the fixed patterns serve when none is found.
        return WidgetFace{
            .widget = widget,
            .top = LocaleFormat::upperCased(dateText(at, "ccc", calendar, locale), locale),
            .value = dateText(at, localePattern("d", locale, "d"), calendar, locale),
            .spoken =
                dateText(at, localePattern("EEEEdMMMM", locale, "EEEE d MMMM"), calendar, locale)};
    case DockWidget::weather:
        return WidgetFace{
            .widget = widget, .value = std::string(placeholder), .symbol = "cloud.sun.fill"};
    case DockWidget::battery: {
        WidgetFace face{.widget = widget, .symbol = batterySymbol(battery)};
        // Without a battery the face is the symbol alone, with no value or placeholder.
        if (battery) {
            face.value = percentText(battery->percent(), locale);
            face.spoken = face.value;
        }
        return face;
    }
    case DockWidget::cpu:
        return percentFace(widget, "CPU", load ? load->cpuPercent() : std::nullopt, locale);
    case DockWidget::memory:
        return percentFace(widget, "RAM", load ? load->memoryPercent() : std::nullopt, locale);
    case DockWidget::codex:
        // This kind and the next read the same `usage` argument, so the caller must pass the
        // reading that belongs to the kind asked for.
        return percentFace(widget, "Codex", AIUsage::shownPercent(usage, at), locale);
    case DockWidget::claude:
        return percentFace(widget, "Claude", AIUsage::shownPercent(usage, at), locale);
    case DockWidget::bluetoothBattery:
    case DockWidget::gpu:
    case DockWidget::timer:
    case DockWidget::ipAddress:
        return WidgetFace{.widget = widget, .value = std::string(placeholder)};
    case DockWidget::shelf:
        return WidgetFace{.widget = widget, .symbol = "tray"};
    }
    // Reached for a value outside the listed kinds. The switch has no default label, which lets a
    // compiler warn when a new kind is not handled.
    return WidgetFace{.widget = widget};
}

WidgetFace shelfFace(std::int64_t count, std::int64_t missing, std::string_view locale,
                     std::string spoken) {
    WidgetFace face{.widget = DockWidget::shelf, .spoken = std::move(spoken)};
    if (count < 1) {
        face.symbol = "tray";
    } else {
        face.value = LocaleFormat::formatInteger(count, locale).value_or(std::to_string(count));
        face.symbol = "tray.full";
    }
    // Comes after the count so that it overrides either tray symbol: 5 entries with 2 missing show
    // "5" with the warning triangle.
    if (missing >= 1) {
        face.symbol = "exclamationmark.triangle";
    }
    return face;
}

std::optional<double> nextRefresh(DockWidget widget, double after,
                                  const CalendarSetting &calendar) {
    switch (widget) {
    case DockWidget::clock:
        return LocaleFormat::endOfMinute(after, calendar);
    case DockWidget::date:
    case DockWidget::calendar:
        return LocaleFormat::endOfDay(after, calendar);
    case DockWidget::cpu:
    case DockWidget::memory:
    case DockWidget::gpu:
        return after + SystemLoad::interval;
    case DockWidget::codex:
    case DockWidget::claude:
    case DockWidget::bluetoothBattery:
        return after + AIUsage::interval;
    case DockWidget::timer:
        return after + 1;
    case DockWidget::ipAddress:
        return after + 15;
    case DockWidget::weather:
    case DockWidget::battery:
    case DockWidget::shelf:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> earliestRefresh(std::span<const DockWidget> widgets, double after,
                                      const CalendarSetting &calendar) {
    std::optional<double> earliest;
    for (const DockWidget widget : widgets) {
        const auto next = nextRefresh(widget, after, calendar);
        // Kinds without a refresh are skipped. From 100 seconds, a clock due at 120 and a
        // processor tile due at 103 give 103; an empty list gives nothing.
        if (next && (!earliest || *next < *earliest)) {
            earliest = next;
        }
    }
    return earliest;
}

} // namespace moorlane::WidgetContent
