// The operations the privileged helper offers and the permissions the helper itself must hold
// to perform them, and the small commands its requests carry. The helper names all of them by
// their raw texts, which equal the case names; `allCases<HelperOperation>()` (foundation/RawEnum.h)
// lists the cases in declaration order.
//
//     requiredPermission(HelperOperation::windowPicture)   // HelperPermission::screenRecording
//     requiredPermission(HelperOperation::quitApp)         // std::nullopt
//     permission(HelperPermission::accessibility)          // Permission::accessibility
#pragma once

#include "core/environment/Permission.h"
#include "foundation/RawEnum.h"

#include <optional>

namespace moorlane {

enum class HelperOperation {
    systemDockRead,
    systemDockHide,
    systemDockRestore,
    systemDockEdgeClamp,
    windowList,
    windowAction,
    windowPlace,
    windowAvoid,
    fullScreenMakeRoom,
    windowPicture,
    mediaControl,
    badges,
    quitApp,
    trashShow,
    trashEmpty,
    keyCommand,
    displayBrightness,
    windowEvents,
};

template <> struct RawEnumTable<HelperOperation> {
    static constexpr RawEnumEntry<HelperOperation> entries[] = {
        MOORLANE_RAW_CASE(HelperOperation, systemDockRead),
        MOORLANE_RAW_CASE(HelperOperation, systemDockHide),
        MOORLANE_RAW_CASE(HelperOperation, systemDockRestore),
        MOORLANE_RAW_CASE(HelperOperation, systemDockEdgeClamp),
        MOORLANE_RAW_CASE(HelperOperation, windowList),
        MOORLANE_RAW_CASE(HelperOperation, windowAction),
        MOORLANE_RAW_CASE(HelperOperation, windowPlace),
        MOORLANE_RAW_CASE(HelperOperation, windowAvoid),
        MOORLANE_RAW_CASE(HelperOperation, fullScreenMakeRoom),
        MOORLANE_RAW_CASE(HelperOperation, windowPicture),
        MOORLANE_RAW_CASE(HelperOperation, mediaControl),
        MOORLANE_RAW_CASE(HelperOperation, badges),
        MOORLANE_RAW_CASE(HelperOperation, quitApp),
        MOORLANE_RAW_CASE(HelperOperation, trashShow),
        MOORLANE_RAW_CASE(HelperOperation, trashEmpty),
        MOORLANE_RAW_CASE(HelperOperation, keyCommand),
        MOORLANE_RAW_CASE(HelperOperation, displayBrightness),
        MOORLANE_RAW_CASE(HelperOperation, windowEvents)};
};

enum class HelperPermission { accessibility, screenRecording };

template <> struct RawEnumTable<HelperPermission> {
    static constexpr RawEnumEntry<HelperPermission> entries[] = {
        MOORLANE_RAW_CASE(HelperPermission, accessibility),
        MOORLANE_RAW_CASE(HelperPermission, screenRecording)};
};

// What a window request asks of one window.
enum class HelperWindowAction { raise, minimize, unminimize, close };

template <> struct RawEnumTable<HelperWindowAction> {
    static constexpr RawEnumEntry<HelperWindowAction> entries[] = {
        MOORLANE_RAW_CASE(HelperWindowAction, raise),
        MOORLANE_RAW_CASE(HelperWindowAction, minimize),
        MOORLANE_RAW_CASE(HelperWindowAction, unminimize),
        MOORLANE_RAW_CASE(HelperWindowAction, close)};
};

// The editing keystrokes the helper sends to an application. The action tiles of the kinds copy,
// paste, undo and redo become these through their raw texts, which are the same four.
enum class HelperKeyCommand { copy, paste, undo, redo };

template <> struct RawEnumTable<HelperKeyCommand> {
    static constexpr RawEnumEntry<HelperKeyCommand> entries[] = {
        MOORLANE_RAW_CASE(HelperKeyCommand, copy), MOORLANE_RAW_CASE(HelperKeyCommand, paste),
        MOORLANE_RAW_CASE(HelperKeyCommand, undo), MOORLANE_RAW_CASE(HelperKeyCommand, redo)};
};

enum class HelperMediaCommand { playPause, next, previous };

template <> struct RawEnumTable<HelperMediaCommand> {
    static constexpr RawEnumEntry<HelperMediaCommand> entries[] = {
        MOORLANE_RAW_CASE(HelperMediaCommand, playPause),
        MOORLANE_RAW_CASE(HelperMediaCommand, next),
        MOORLANE_RAW_CASE(HelperMediaCommand, previous)};
};

// The permission the helper needs to perform an operation, if any.
constexpr std::optional<HelperPermission> requiredPermission(HelperOperation operation) {
    switch (operation) {
    case HelperOperation::systemDockHide:
    case HelperOperation::systemDockEdgeClamp:
    case HelperOperation::windowList:
    case HelperOperation::windowAction:
    case HelperOperation::windowPlace:
    case HelperOperation::windowAvoid:
    case HelperOperation::fullScreenMakeRoom:
    case HelperOperation::badges:
    case HelperOperation::keyCommand:
    case HelperOperation::windowEvents:
        return HelperPermission::accessibility;
    case HelperOperation::windowPicture:
        return HelperPermission::screenRecording;
    case HelperOperation::systemDockRead:
    case HelperOperation::systemDockRestore:
    case HelperOperation::mediaControl:
    case HelperOperation::quitApp:
    case HelperOperation::trashShow:
    case HelperOperation::trashEmpty:
    case HelperOperation::displayBrightness:
        break;
    }
    return std::nullopt;
}

// The process permission that corresponds to one the helper holds.
constexpr Permission permission(HelperPermission helperPermission) {
    return helperPermission == HelperPermission::accessibility ? Permission::accessibility
                                                               : Permission::screenRecording;
}

} // namespace moorlane
