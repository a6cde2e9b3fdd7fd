/*
 * Settles a click in two independent steps: effective swaps choices the sandbox rules out, and
 * resolve weighs a choice against the application's state. resolve does not call effective, so the
 * swap counts only for a caller that passes its result on. In resolve, a choice whose conditions
 * are not met falls back to activate.
 */
#include "core/windows/ClickPolicy.h"

namespace moorlane {

AppClickResolution ClickPolicy::resolve(ActiveAppClickAction action, const AppState &app) {
    if (!app.isRunning || !app.isActive || app.isHidden) {
        return AppClickResolution::activate;
    }
    // An unknown count becomes 0 and so fails both thresholds below.
    const std::int64_t windows = app.openWindows.value_or(0);
    switch (action) {
    case ActiveAppClickAction::activate:
        return AppClickResolution::activate;
    // An empty hasOnScreenWindow does not equal false, so an unknown answer still hides.
    case ActiveAppClickAction::hide:
        // Hiding an application that shows nothing would look like a click that did nothing.
        return app.hasOnScreenWindow == false ? AppClickResolution::activate
                                              : AppClickResolution::hide;
    case ActiveAppClickAction::minimize:
        return app.canControlWindows && windows >= 1 ? AppClickResolution::minimizeAll
                                                     : AppClickResolution::activate;
    case ActiveAppClickAction::cycleWindows:
        // Cycling needs a second window: a count of 1 minimizes above but only activates here.
        return app.canControlWindows && windows >= 2 ? AppClickResolution::cycle
                                                     : AppClickResolution::activate;
    }
    return AppClickResolution::activate;
}

ActiveAppClickAction ClickPolicy::effective(ActiveAppClickAction action, bool sandboxed) {
    if (sandboxed && (action == ActiveAppClickAction::minimize ||
                      action == ActiveAppClickAction::cycleWindows)) {
        return ActiveAppClickAction::activate;
    }
    return action;
}

IconScrollAction ClickPolicy::effective(IconScrollAction action, bool sandboxed) {
    return sandboxed && action == IconScrollAction::cycleWindows ? IconScrollAction::none : action;
}

} // namespace moorlane
