// One window of another application as the privileged helper lists it. Coded as a JSON object
// with one member per field; the frame as [[x, y], [width, height]].
//
//     HelperWindow window{.id = 7, .title = "Inbox", .main = true};
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <string>

namespace moorlane {

class Encoder;
class Decoder;

struct HelperWindow {
    // The helper's identifier, which later requests name the window by.
    std::uint32_t id = 0;
    // As the helper sent it: whoever shows it cleans it for display.
    std::string title{};
    // In the global top-left display space.
    Rect frame{};
    bool minimized = false;
    bool main = false;
    // The system's window number, 0 to 4294967295 (0: the window has none).
    std::int64_t windowNumber = 0;

    bool operator==(const HelperWindow &) const = default;

    void encode(Encoder &encoder) const;
    // Refuses a window number outside 0 to 4294967295.
    static HelperWindow decode(const Decoder &decoder);
};

} // namespace moorlane
