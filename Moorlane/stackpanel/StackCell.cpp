/*
 * Works out what a stack cell is called, what a screen reader adds to its title, and how many
 * columns a grid of cells gets, each from its arguments or the cell's own fields.
 */
#include "Moorlane/stackpanel/StackCell.h"

#include "Moorlane/support/StringTables.h"
#include "core/model/DockItem.h"
#include "foundation/TextHygiene.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

std::string StackCell::memberTitle(const DockItem &member, const std::optional<Path> &url) {
    if (member.name) {
        return *member.name;
    }
    if (!url) {
        return {};
    }
    return TextHygiene::display(member.kind == DockItemKind::app ? url->stem().native()
                                                                 : url->filename().native());
}

std::optional<std::string> StackCell::accessibilityValue() const {
    if (isBroken) {
        return StringTables::lookup("not found");
    }
    if (isRunning) {
        std::string value = StringTables::lookup("running");
        // The badge is spoken only for a running item; otherwise it is passed over.
        if (badge) {
            value += ", ";
            value += formatText("%@ notifications", {*badge});
        }
        return value;
    }
    if (isAlias) {
        return StringTables::lookup("alias");
    }
    if (isFolder) {
        return StringTables::lookup("folder");
    }
    return std::nullopt;
}

std::int64_t StackMetrics::gridColumns(std::int64_t count, double iconSize, double availableWidth) {
    // A count of 0 or less is treated as 1. Ten cells give ceil(sqrt(12)) = 4.
    const auto ideal = static_cast<std::int64_t>(
        std::ceil(std::sqrt(1.2 * static_cast<double>(std::max<std::int64_t>(count, 1)))));
    const double room = (availableWidth - 16) / (iconSize + 40);
    if (!(room >= 1)) {
        return 1; // also for a width or size that is not a number
    }
    // The cap at 1e6 keeps the cast in range. For ten 64-point cells in 400 points, room is 384 /
    // 104 = 3.69, so 3 columns fit and the ideal 4 gives way.
    const auto fit = static_cast<std::int64_t>(std::min(room, 1e6));
    return std::min<std::int64_t>(8, std::min(std::max<std::int64_t>(ideal, 3), fit));
}

} // namespace moorlane
