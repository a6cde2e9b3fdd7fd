#include "Moorlane/tiles/WidgetKinds.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string widgetTitle(DockWidget widget) {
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
        // The two coding assistants are named as their makers name them.
        return "Codex";
    case DockWidget::claude:
        return "Claude Code";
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
    return {};
}

} // namespace moorlane
