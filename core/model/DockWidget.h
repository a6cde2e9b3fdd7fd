// The kinds of information tiles. Items store and compare them by case only; what each widget
// shows is the widgets' own business.
//
//     DockItem::widgetItem(DockWidget::weather);
//     fromRaw<DockWidget>("clock");   // DockWidget::clock; any other text gives nothing
#pragma once

#include "foundation/RawEnum.h"

#include <cstdint>

namespace moorlane {

enum class DockWidget : std::uint8_t {
    clock,
    date,
    calendar,
    weather,
    battery,
    cpu,
    memory,
    codex,
    claude,
    bluetoothBattery,
    gpu,
    timer,
    ipAddress,
    shelf,
};

template <> struct RawEnumTable<DockWidget> {
    static constexpr RawEnumEntry<DockWidget> entries[] = {
        MOORLANE_RAW_CASE(DockWidget, clock),     MOORLANE_RAW_CASE(DockWidget, date),
        MOORLANE_RAW_CASE(DockWidget, calendar),  MOORLANE_RAW_CASE(DockWidget, weather),
        MOORLANE_RAW_CASE(DockWidget, battery),   MOORLANE_RAW_CASE(DockWidget, cpu),
        MOORLANE_RAW_CASE(DockWidget, memory),    MOORLANE_RAW_CASE(DockWidget, codex),
        MOORLANE_RAW_CASE(DockWidget, claude),    MOORLANE_RAW_CASE(DockWidget, bluetoothBattery),
        MOORLANE_RAW_CASE(DockWidget, gpu),       MOORLANE_RAW_CASE(DockWidget, timer),
        MOORLANE_RAW_CASE(DockWidget, ipAddress), MOORLANE_RAW_CASE(DockWidget, shelf)};
};

} // namespace moorlane
