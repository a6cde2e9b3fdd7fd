// The user-visible titles of the options of folder, stack and group tiles and of spacer sizes,
// and each tint's system colour and round swatch.
//
//     title(StackTint::teal);                  // "Teal", in the current language
//     systemColor(StackTint::teal);            // the named system colour
//     auto dot = swatch(StackTint::teal);      // 12 × 12 points, drawn on demand
//
// Titles are looked up each time they are asked for, so a switched language shows at the next
// menu. Main thread only.
#pragma once

#include "core/model/DockItem.h"
#include "platform/graphics/SystemColors.h"

#include <memory>
#include <string>

namespace moorlane {

namespace platform {
class Image;
}

std::string title(StackTint tint);
std::string title(StackSortKey key);
std::string title(StackStyle style);
std::string title(SpacerSize size);

platform::SystemColor systemColor(StackTint tint);
// A circle of 10 points in the tint's colour, with a 1-point transparent margin; its
// accessibility description is the tint's title. The colour follows the appearance it is drawn
// in.
std::shared_ptr<const platform::Image> swatch(StackTint tint);

} // namespace moorlane
