// One window of another application as the privileged helper lists it.
//
//     HelperWindow window{.id = 7, .title = "Inbox", .main = true};
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <string>

namespace moorlane {

struct HelperWindow {
    std::uint32_t id = 0;
    std::string title{};
    Rect frame{};
    bool minimized = false;
    bool main = false;
    std::int64_t windowNumber = 0;

    bool operator==(const HelperWindow &) const = default;
};

} // namespace moorlane
