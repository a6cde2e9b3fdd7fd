// One open window as a dock that shows windows lists it, and the face an information tile
// draws. Both are plain values that the window catalogue and the widgets fill in.
//
//     WindowViewEntry entry{.id = "4711", .pid = 312, .appName = "Atlas", .title = "Map"};
//     WidgetFace face{.key = "clock:10:42", .spoken = "10:42"};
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

struct WidgetFace {
    // Identifies what the face shows: equal keys mean an equal drawing.
    std::string key{};
    // What VoiceOver reads for the tile.
    std::string spoken{};

    bool operator==(const WidgetFace &) const = default;
};

} // namespace moorlane
