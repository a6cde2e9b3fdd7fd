#include "core/stacks/StackRules.h"

namespace moorlane {

StackStyle StackRules::resolved(StackStyle style, bool isGroup, std::int64_t count,
                                std::int64_t fanCapacity) {
    switch (style) {
    case StackStyle::grid:
    case StackStyle::list:
    case StackStyle::menu:
        return style;
    case StackStyle::fan:
        return fanCapacity >= 3 ? StackStyle::fan : StackStyle::grid;
    case StackStyle::automatic:
        break;
    }
    // count < fanCapacity is count <= fanCapacity - 1 without the overflow at the lowest value.
    const bool fans = !isGroup && count >= 1 && count <= automaticFanLimit && count < fanCapacity;
    return fans ? StackStyle::fan : StackStyle::grid;
}

} // namespace moorlane
