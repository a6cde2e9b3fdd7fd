// The system permissions that stand between the process and some capabilities (Accessibility,
// automation of the Finder through Apple Events, screen recording) and where the process stands
// with each. Both are written as raw texts equal to the case names.
#pragma once

#include "foundation/RawEnum.h"

namespace moorlane {

enum class Permission { accessibility, automationFinder, screenRecording };

template <> struct RawEnumTable<Permission> {
    static constexpr RawEnumEntry<Permission> entries[] = {
        MOORLANE_RAW_CASE(Permission, accessibility),
        MOORLANE_RAW_CASE(Permission, automationFinder),
        MOORLANE_RAW_CASE(Permission, screenRecording)};
};

// `askedAtFirstUse`: neither confirmed nor refused yet, so the system asks when the permission is
// first used.
enum class PermissionStanding { granted, missing, askedAtFirstUse };

template <> struct RawEnumTable<PermissionStanding> {
    static constexpr RawEnumEntry<PermissionStanding> entries[] = {
        MOORLANE_RAW_CASE(PermissionStanding, granted),
        MOORLANE_RAW_CASE(PermissionStanding, missing),
        MOORLANE_RAW_CASE(PermissionStanding, askedAtFirstUse)};
};

} // namespace moorlane
