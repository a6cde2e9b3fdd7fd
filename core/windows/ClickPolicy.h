// What a click on a running application's tile does, decided from the user's choice and what is
// known of the application, without touching a window.
//
//     AppClickResolution what = ClickPolicy::resolve(ActiveAppClickAction::cycleWindows,
//                                                    {.isRunning = true, .isActive = true,
//                                                     .canControlWindows = true,
//                                                     .openWindows = 3});   // cycle
//
// The window features resolve a click first without a window count and again once the window
// list has been read; an unknown count never resolves to an action on windows.
#pragma once

#include "core/model/ActiveAppClickAction.h"
#include "core/model/IconScrollAction.h"

#include <cstdint>
#include <optional>

namespace moorlane {

enum class AppClickResolution { activate, hide, minimizeAll, cycle };

class ClickPolicy {
  public:
    ClickPolicy() = delete;

    // What is known of the clicked application; an optional is empty when the caller cannot
    // tell.
    struct AppState {
        bool isRunning = false;
        bool isActive = false;
        bool isHidden = false;
        bool canControlWindows = false;
        std::optional<std::int64_t> openWindows{};
        std::optional<bool> hasOnScreenWindow{};
    };

    // Anything but a running, active, visible application is activated, whatever the action.
    static AppClickResolution resolve(ActiveAppClickAction action, const AppState &app);

    // The sandboxed build cannot act on other applications' windows: the choices that would are
    // replaced by the plain ones.
    static ActiveAppClickAction effective(ActiveAppClickAction action, bool sandboxed);
    static IconScrollAction effective(IconScrollAction action, bool sandboxed);
};

} // namespace moorlane
