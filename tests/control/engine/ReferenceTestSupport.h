// Displays to plug in for the tests of the display directory and the reference resolver.
#pragma once

#include "control/store/ControlDisplay.h"
#include "tests/control/foundation/ControlErrorTesting.h"

#include <string>
#include <utility>

namespace moorlane::testing {

// A connected display; built in when asked.
inline ControlDisplay screen(std::string uuid, std::string name, bool isMain = false,
                             ControlDisplay::Frame frame = {0, 0, 1920, 1080},
                             bool isBuiltIn = false) {
    return ControlDisplay{.uuid = std::move(uuid),
                          .name = std::move(name),
                          .frame = frame,
                          .isMain = isMain,
                          .isBuiltIn = isBuiltIn};
}

} // namespace moorlane::testing
