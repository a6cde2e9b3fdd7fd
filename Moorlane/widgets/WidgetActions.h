// What a click on an information tile without a popover does: the clock and load tiles open
// their related application, the battery tile its settings pane, the countdown tile toggles the
// countdown and the address tile runs the address alert. `canOpen` tells the tile menu whether
// its "Open" item does anything.
//
//     WidgetActions::open(DockWidget::timer, ticker.get());    // pauses or resumes
//     WidgetActions::canOpen(DockWidget::clock);               // the Clock application is there
//
// A related application that is not installed, or a settings address that cannot be used, makes
// `open` do nothing and `canOpen` answer false, silently. Main thread only.
#pragma once

#include "core/model/DockWidget.h"
#include "foundation/Url.h"

#include <optional>

namespace moorlane {

class WidgetTicker;

namespace WidgetActions {

// The Battery pane of the system's settings, made once.
const std::optional<Url> &batterySettingsURL();

// A null ticker leaves the countdown and address tiles without effect.
void open(DockWidget widget, WidgetTicker *ticker);
bool canOpen(DockWidget widget);

} // namespace WidgetActions
} // namespace moorlane
