// The closed set of features whose use depends on the environment the process runs in (the
// sandbox, the build, permissions, the privileged helper), and who performs them. Written as raw
// texts equal to the case names; the tables list the cases in their one defined order.
//
//     helperOperations(Capability::keyboardCommands)   // {HelperOperation::keyCommand}
//     helperOperations(Capability::systemDockRead)     // empty: the helper cannot serve it
#pragma once

#include "core/environment/HelperOperation.h"
#include "foundation/RawEnum.h"

#include <span>

namespace moorlane {

enum class Capability {
    systemDockRead,
    systemDockControl,
    badges,
    windowList,
    windowPresence,
    windowPlacement,
    windowAvoidance,
    quitOtherApps,
    trash,
    emptyTrash,
    itemsByPath,
    globalShortcut,
    keyboardNavigation,
    keyboardCommands,
    loginItem,
    fullScreenMakeRoom,
    windowPictures,
    systemDockRelocation,
    pointerGuardTap,
    pointerGuardWarp,
    folderThumbnails,
    dropIntoFolders,
    dragOutOfPanels,
    hideOtherApps,
    windowTracking,
};

template <> struct RawEnumTable<Capability> {
    static constexpr RawEnumEntry<Capability> entries[] = {
        MOORLANE_RAW_CASE(Capability, systemDockRead),
        MOORLANE_RAW_CASE(Capability, systemDockControl),
        MOORLANE_RAW_CASE(Capability, badges),
        MOORLANE_RAW_CASE(Capability, windowList),
        MOORLANE_RAW_CASE(Capability, windowPresence),
        MOORLANE_RAW_CASE(Capability, windowPlacement),
        MOORLANE_RAW_CASE(Capability, windowAvoidance),
        MOORLANE_RAW_CASE(Capability, quitOtherApps),
        MOORLANE_RAW_CASE(Capability, trash),
        MOORLANE_RAW_CASE(Capability, emptyTrash),
        MOORLANE_RAW_CASE(Capability, itemsByPath),
        MOORLANE_RAW_CASE(Capability, globalShortcut),
        MOORLANE_RAW_CASE(Capability, keyboardNavigation),
        MOORLANE_RAW_CASE(Capability, keyboardCommands),
        MOORLANE_RAW_CASE(Capability, loginItem),
        MOORLANE_RAW_CASE(Capability, fullScreenMakeRoom),
        MOORLANE_RAW_CASE(Capability, windowPictures),
        MOORLANE_RAW_CASE(Capability, systemDockRelocation),
        MOORLANE_RAW_CASE(Capability, pointerGuardTap),
        MOORLANE_RAW_CASE(Capability, pointerGuardWarp),
        MOORLANE_RAW_CASE(Capability, folderThumbnails),
        MOORLANE_RAW_CASE(Capability, dropIntoFolders),
        MOORLANE_RAW_CASE(Capability, dragOutOfPanels),
        MOORLANE_RAW_CASE(Capability, hideOtherApps),
        MOORLANE_RAW_CASE(Capability, windowTracking)};
};

// Who would perform a capability: the application itself, only the helper (which offers every
// operation the capability needs), or nobody.
enum class CapabilitySource { app, helper, unavailable };

template <> struct RawEnumTable<CapabilitySource> {
    static constexpr RawEnumEntry<CapabilitySource> entries[] = {
        MOORLANE_RAW_CASE(CapabilitySource, app), MOORLANE_RAW_CASE(CapabilitySource, helper),
        MOORLANE_RAW_CASE(CapabilitySource, unavailable)};
};

// The helper operations without which the helper cannot perform a capability; empty when the
// helper cannot serve it at all.
std::span<const HelperOperation> helperOperations(Capability capability);

} // namespace moorlane
