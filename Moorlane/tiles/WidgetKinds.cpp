/*
 * Turns each widget kind into its display title by passing a fixed English text to the string
 * tables. Nothing is cached here, so every call looks the title up again. The text is the look-up
 * key, and rewording it changes which entry is asked for.
 */
#include "Moorlane/tiles/WidgetKinds.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string widgetTitle(DockWidget widget) {
    // There is no default case, so a compiler that checks enum switches can point out a new kind
    // without a title.
    switch (widget) {
    case DockWidget::clock:
        return StringTables::lookup("Clock");
    case DockWidget::date:
        return StringTables::lookup("Date");
    case DockWidget::calendar:
        return StringTables::lookup("Calendar");
    case DockWidget::weather:
        return StringTables::lookup("Weather");
    case DockWidget::battery:
        return StringTables::lookup("Battery");
    case DockWidget::cpu:
        return StringTables::lookup("CPU Load");
    case DockWidget::memory:
        return StringTables::lookup("Memory Usage");
    case DockWidget::codex:
        // The coding assistants' names are looked up too, so a translation may write them out.
        return StringTables::lookup("Codex");
    case DockWidget::claude:
        return StringTables::lookup("Claude Code");
    case DockWidget::bluetoothBattery:
        return StringTables::lookup("Bluetooth Battery");
    case DockWidget::gpu:
        return StringTables::lookup("GPU Load");
    case DockWidget::timer:
        return StringTables::lookup("Countdown");
    case DockWidget::ipAddress:
        return StringTables::lookup("Local IP Addresses");
    case DockWidget::shelf:
        return StringTables::lookup("Shelf");
    }
    // Reached only by a value outside the listed kinds, which gets an empty title.
    return {};
}

} // namespace moorlane
