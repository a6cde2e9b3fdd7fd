// One open window as a dock that shows windows lists it: a plain value that the window
// catalogue fills in.
//
//     WindowViewEntry entry{.id = "4711", .pid = 312, .appName = "Atlas", .title = "Map"};
#pragma once

#include <cstdint>
#include <string>

namespace moorlane {

struct WindowViewEntry {
    // Stable for the window's life; tiles and features find the window again by it.
    std::string id{};
    std::int32_t pid = 0;
    std::string appName{};
    std::string title{};
    bool isMinimized = false;
    bool isFocused = false;

    bool operator==(const WindowViewEntry &) const = default;
};

} // namespace moorlane
