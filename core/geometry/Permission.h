// The system permissions that stand between the process and some capabilities: Accessibility,
// automation of the Finder through Apple Events, and screen recording. Written as raw texts
// equal to the case names.
#pragma once

#include "core/foundation/RawEnum.h"

namespace moorlane {

enum class Permission { accessibility, automationFinder, screenRecording };

template <> struct RawEnumTable<Permission> {
    static constexpr RawEnumEntry<Permission> entries[] = {
        MOORLANE_RAW_CASE(Permission, accessibility),
        MOORLANE_RAW_CASE(Permission, automationFinder),
        MOORLANE_RAW_CASE(Permission, screenRecording)};
};

} // namespace moorlane
