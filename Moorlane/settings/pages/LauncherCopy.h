// Why the launcher's global shortcut is not in effect, in words for the Behaviour page.
//
//     LauncherCopy::inactivity(*manager->launcherInactivity());
//
// Texts are looked up in the text bundle each time.
#pragma once

#include "Moorlane/manager/ShortcutInactivity.h"

#include <string>

namespace moorlane {

class LauncherCopy {
  public:
    LauncherCopy() = delete;

    static std::string inactivity(const WindowShortcutInactiveReason &reason);
};

} // namespace moorlane
