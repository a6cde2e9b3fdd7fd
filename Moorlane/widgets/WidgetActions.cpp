/*
 * Maps each tile kind to the effect of a click and answers separately whether a kind can be
 * opened. Both functions look applications up through the same helper, so they agree on which one
 * belongs to a tile. Nothing is remembered between calls except the parsed settings address.
 */
#include "Moorlane/widgets/WidgetActions.h"

#include "Moorlane/widgets/InformationWidgetMenu.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"

namespace moorlane::WidgetActions {

namespace {

const char *relatedBundleID(DockWidget widget) {
    switch (widget) {
    case DockWidget::clock:
        return "com.apple.clock";
    case DockWidget::cpu:
    case DockWidget::memory:
    case DockWidget::gpu:
        return "com.apple.ActivityMonitor";
    // Of the kinds that reach this lookup, only the date tile ends here.
    default:
        return "com.apple.iCal";
    }
}

// Asked anew on every call: an application may come or go.
std::optional<Path> relatedApplication(DockWidget widget) {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    return workspace ? workspace->applicationPath(relatedBundleID(widget)) : std::nullopt;
}

} // namespace

const std::optional<Url> &batterySettingsURL() {
    static const std::optional<Url> url =
        Url::parse("x-apple.systempreferences:com.apple.Battery-Settings.extension");
    // The parse result is kept for the life of the process, a failed one included.
    return url;
}

void open(DockWidget widget, WidgetTicker *ticker) {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    switch (widget) {
    case DockWidget::clock:
    case DockWidget::date:
    case DockWidget::cpu:
    case DockWidget::memory:
    case DockWidget::gpu:
        if (const auto application = relatedApplication(widget); application && workspace) {
            workspace->openApplication(*application, platform::OpenConfiguration{});
        }
        return;
    case DockWidget::battery:
        if (batterySettingsURL() && workspace) {
            workspace->open(*batterySettingsURL());
        }
        return;
    case DockWidget::timer:
        if (ticker) {
            ticker->toggleCountdown();
        }
        return;
    case DockWidget::ipAddress:
        if (ticker) {
            InformationWidgetMenu::requestLocalAddresses(*ticker);
        }
        return;
    // Listed by name instead of under a default, so a compiler that checks enum switches can point
    // out a new kind.
    case DockWidget::calendar:
    case DockWidget::weather:
    case DockWidget::codex:
    case DockWidget::claude:
    case DockWidget::bluetoothBattery:
    case DockWidget::shelf:
        return;
    }
}

// The answer takes no account of a ticker: timer and address tiles are true here even where open,
// given a null one, does nothing.
bool canOpen(DockWidget widget) {
    switch (widget) {
    case DockWidget::calendar:
    case DockWidget::weather:
    case DockWidget::timer:
    case DockWidget::ipAddress:
    case DockWidget::shelf:
        return true;
    case DockWidget::battery:
        return batterySettingsURL().has_value();
    case DockWidget::codex:
    case DockWidget::claude:
    case DockWidget::bluetoothBattery:
        return false;
    case DockWidget::clock:
    case DockWidget::date:
    case DockWidget::cpu:
    case DockWidget::memory:
    case DockWidget::gpu:
        break;
    }
    // Only kinds that break out of the switch get here; a kind left out of it would be judged by
    // the calendar application.
    return relatedApplication(widget).has_value();
}

} // namespace moorlane::WidgetActions
