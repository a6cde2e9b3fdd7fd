/*
 * Names the bits of an operation mask by testing it against a fixed table, in table order.
 */
#include "platform/input/Drags.h"

#include <array>
#include <utility>

namespace moorlane::platform {

std::string DragOperation::describe(unsigned operations) {
    static constexpr std::array<std::pair<unsigned, const char *>, 5> names{{
        {copy, "copy"},
        {link, "link"},
        {generic, "generic"},
        {move, "move"},
        {remove, "delete"},
    }};
    // Bits outside the table add nothing: 17 gives "copy|move", 8 gives "none".
    std::string text;
    for (const auto &[bit, name] : names) {
        if ((operations & bit) != 0) {
            text += text.empty() ? "" : "|";
            text += name;
        }
    }
    return text.empty() ? "none" : text;
}

} // namespace moorlane::platform
