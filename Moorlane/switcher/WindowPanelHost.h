// What the window switcher's panel asks of the running system, and where it shows: the record of
// functions the panel controller is given (the dock manager's live one, or a test's), a display
// as the panel sees it, why the panel closes, and the panel's frame on the chosen display.
//
//     const auto frame = WindowPanelPlacement::frame(host.displays(), host.pointer(), preferred);
//     if (frame) panel.setFrame(*frame, false);      // nothing: keep the previous frame
//
// Every member of the host is called on the main thread.
#pragma once

#include "core/environment/Availability.h"
#include "core/windows/CatalogRecords.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Image;
class Window;
} // namespace platform

// One connected display.
struct WindowPanelDisplay {
    std::string uuid;
    std::string name;
    // Screen space, without the menu bar and the macOS Dock.
    Rect visibleFrame{};
    bool isMain = false;

    friend bool operator==(const WindowPanelDisplay &, const WindowPanelDisplay &) = default;
};

enum class WindowPanelCloseReason {
    // Escape, the "Close" button or the panel's close button.
    dismissed,
    // Asked to open while open.
    toggled,
    // Key status went outside the panel, or the permission button handed over to the settings.
    focusLeft,
    // Another application became active.
    appActivated,
    // The switcher may no longer be used, or the catalogue's data went stale for good.
    becameUnavailable,
    // A switch was confirmed.
    switched
};

// Only a closing the user asked for gives key focus back to the application in front before.
constexpr bool givesFocusBack(WindowPanelCloseReason reason) {
    return reason == WindowPanelCloseReason::dismissed || reason == WindowPanelCloseReason::toggled;
}

struct WindowPanelHost {
    // Whether the switcher may be shown now.
    std::function<bool()> canOpen;
    // Whether windows can be tracked; a missing Accessibility permission makes the panel guide.
    std::function<Availability()> windowListAvailability;
    // Asks for the Accessibility permission or opens its settings.
    std::function<void()> openPermissionSettings;
    // Refreshes the catalogue's processes before an opening reads windows.
    std::function<void()> prepare;
    // Closes hover previews and the open tile popover.
    std::function<void()> dismissTransient;
    // Makes the panel a key-focus holder and answers its ID.
    std::function<Uuid()> pushHolder;
    std::function<void(const Uuid &)> popHolder;
    // The frontmost application's catalogue identity, remembered for giving focus back.
    std::function<std::optional<ProcessInstanceID>()> frontmost;
    std::function<bool(const ProcessInstanceID &)> mayReturnFocus;
    std::function<void(const ProcessInstanceID &)> returnFocus;
    // In the dock manager's order.
    std::function<std::vector<WindowPanelDisplay>()> displays;
    // Screen space.
    std::function<Point()> pointer;
    // The display UUID of the dock with that ID.
    std::function<std::optional<std::string>(const std::optional<Uuid> &)> dockDisplay;
    std::function<std::shared_ptr<const platform::Image>(const ProcessInstanceID &)> icon;
    // On screen as the key window, and off screen again.
    std::function<void(platform::Window &)> show;
    std::function<void(platform::Window &)> hide;
    std::function<void(const std::string &)> announce;
    // Watches application activation and the panel's loss of key status for one opening.
    std::function<void(platform::Window &, const Uuid &)> beginObserving;
    std::function<void()> endObserving;
    // Forgets the application `frontmost` remembered.
    std::function<void()> clearFocus;
};

namespace WindowPanelPlacement {

inline constexpr double maxWidth = 640;
inline constexpr double maxHeight = 440;
// Of the chosen display's visible frame, in each direction.
inline constexpr double maxShare = 0.9;

// The display the panel goes to: the preferred one, else the one under the pointer, else the
// main one, else the first; nothing without displays.
const WindowPanelDisplay *chosen(const std::vector<WindowPanelDisplay> &displays, Point pointer,
                                 const std::optional<std::string> &preferred);
// The panel's frame, centred on the chosen display's visible frame; nothing when there is no
// display or its visible frame is empty, and the panel keeps where it is.
std::optional<Rect> frame(const std::vector<WindowPanelDisplay> &displays, Point pointer,
                          const std::optional<std::string> &preferred);

} // namespace WindowPanelPlacement

} // namespace moorlane
