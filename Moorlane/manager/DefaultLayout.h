// The first content of the docks when the shared list is empty and the macOS Dock's own list
// cannot be read: the usual applications the desktop has, a separator, the Downloads folder when
// it exists, and the Trash when it is available.
//
//     DockLayout first = DefaultLayout::make();   // first run only
//
// Main thread: it asks the installed platform's workspace and files.
#pragma once

#include "core/model/DockLayout.h"

#include <array>
#include <string_view>

namespace moorlane {

class DefaultLayout {
  public:
    DefaultLayout() = delete;

    // In the order they are added when the desktop has them.
    static constexpr std::array<std::string_view, 6> applications = {
        "com.apple.finder", "com.apple.Safari", "com.apple.mail",
        "com.apple.iCal",   "com.apple.Notes",  "com.apple.systempreferences"};

    static DockLayout make();
};

} // namespace moorlane
