// What scrolling over a running application's tile does; the settings document's option
// "scrollOnIcon".
#pragma once

#include "foundation/RawEnum.h"

namespace moorlane {

enum class IconScrollAction { none, cycleWindows, showHide };

template <> struct RawEnumTable<IconScrollAction> {
    static constexpr RawEnumEntry<IconScrollAction> entries[] = {
        MOORLANE_RAW_CASE(IconScrollAction, none),
        MOORLANE_RAW_CASE(IconScrollAction, cycleWindows),
        MOORLANE_RAW_CASE(IconScrollAction, showHide)};
};

} // namespace moorlane
