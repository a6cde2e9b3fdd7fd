// What a click on the frontmost application's tile does; the settings document's option
// "clickOnActiveApp".
#pragma once

#include "foundation/RawEnum.h"

namespace moorlane {

enum class ActiveAppClickAction { activate, hide, minimize, cycleWindows };

template <> struct RawEnumTable<ActiveAppClickAction> {
    static constexpr RawEnumEntry<ActiveAppClickAction> entries[] = {
        MOORLANE_RAW_CASE(ActiveAppClickAction, activate),
        MOORLANE_RAW_CASE(ActiveAppClickAction, hide),
        MOORLANE_RAW_CASE(ActiveAppClickAction, minimize),
        MOORLANE_RAW_CASE(ActiveAppClickAction, cycleWindows)};
};

} // namespace moorlane
