/*
 * Answers fixed questions about tile kinds by plain comparisons and one constant list, so the
 * results depend on nothing but the kind asked about.
 */
#include "core/widgets/WidgetKinds.h"

namespace moorlane {

const std::vector<std::vector<DockWidget>> &menuGroups() {
    static const std::vector<std::vector<DockWidget>> groups{
        {DockWidget::clock, DockWidget::date, DockWidget::calendar, DockWidget::timer},
        {DockWidget::battery, DockWidget::bluetoothBattery, DockWidget::cpu, DockWidget::gpu,
         DockWidget::memory},
        {DockWidget::codex, DockWidget::claude},
        {DockWidget::weather, DockWidget::ipAddress},
        {DockWidget::shelf},
    };
    return groups;
}

bool showsSystemLoad(DockWidget widget) {
    // GPU answers false although it sits in the same menu group as these two and is also redrawn
    // in place.
    return widget == DockWidget::cpu || widget == DockWidget::memory;
}

bool showsAIUsage(DockWidget widget) {
    return widget == DockWidget::codex || widget == DockWidget::claude;
}

bool updatesInPlace(DockWidget widget) {
    // Without a default label, a compiler that warns about unhandled enumerators points here when
    // a kind is added; the last return covers values outside the enum.
    switch (widget) {
    case DockWidget::cpu:
    case DockWidget::memory:
    case DockWidget::codex:
    case DockWidget::claude:
    case DockWidget::bluetoothBattery:
    case DockWidget::gpu:
    case DockWidget::timer:
    case DockWidget::ipAddress:
        return true;
    case DockWidget::clock:
    case DockWidget::date:
    case DockWidget::calendar:
    case DockWidget::weather:
    case DockWidget::battery:
    case DockWidget::shelf:
        return false;
    }
    return false;
}

} // namespace moorlane
