// The context-menu entries of information tiles: short explanations, the readings that do not fit
// on the tile, the countdown's commands and the switch that reveals local addresses, and the
// alert behind that switch. Every state lives in the widget ticker; entries read it once when
// they are made, and commands call it when chosen (holding it weakly).
//
//     InformationWidgetMenu::append(menu, DockWidget::timer, ticker);   // countdown commands
//     InformationWidgetMenu::requestLocalAddresses(*ticker);            // lists or asks first
//
// Main thread only.
#pragma once

#include "core/model/DockWidget.h"

#include <memory>

namespace moorlane {

namespace platform {
class Menu;
}

class WidgetTicker;

namespace InformationWidgetMenu {

// Appends the kind's entries; clock, date, calendar, weather, CPU, memory, the coding assistants
// and the shelf have none.
void append(platform::Menu &menu, DockWidget widget, const std::shared_ptr<WidgetTicker> &ticker);
// While addresses are shown: lists them in an alert. While hidden: explains what showing them
// means and switches them on only when the user chooses "Show Local Addresses".
void requestLocalAddresses(WidgetTicker &ticker);

} // namespace InformationWidgetMenu
} // namespace moorlane
