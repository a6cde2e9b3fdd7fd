// The closed set of control failures and the error every control operation throws.
//
// The raw values are part of the external interface: they appear in every failed call's JSON, in
// the self-description, in the command line's error text, and decide the command line's exit code
// (usage errors exit with 2) and whether a client may simply repeat the call.
//
//     ControlError error(ControlErrorCode::dockNotFound, "No dock \"Work\".", "Run list_docks.",
//                        JSONObject{{"candidates", JSONValue::strings({"Work 2"})}});
//     error.json();       // {"code":"dock_not_found","message":...,"hint":...,"candidates":[...]}
//     controlErrorCode("Conflict");   // nullopt: raw values match exactly
#pragma once

#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

enum class ControlErrorCode {
    usageError,
    unknownOperation,
    unknownArgument,
    missingArgument,
    invalidArgument,
    displayNotFound,
    ambiguousDisplay,
    dockNotFound,
    ambiguousDock,
    itemNotFound,
    ambiguousItem,
    tabNotFound,
    ambiguousTab,
    edgeOccupied,
    appNotFound,
    pathNotFound,
    invalidPosition,
    limitReached,
    unknownOption,
    invalidValue,
    outOfRange,
    confirmationRequired,
    missingPrerequisite,
    sharedListAffected,
    macOSDockReadOnly,
    disabledByUser,
    nothingToUndo,
    unavailable,
    presetNotFound,
    invalidDocument,
    foreignSandbox,
    settingsCorrupt,
    settingsUnreadable,
    writeFailed,
    conflict,
    displaysUnavailable,
    internalError,
};

// Every code in declaration order.
const std::vector<ControlErrorCode> &allControlErrorCodes();
// The snake_case text of the code.
std::string_view rawValue(ControlErrorCode code);
// The code whose raw value is exactly this text, or nothing.
std::optional<ControlErrorCode> controlErrorCode(std::string_view raw);
// The one-sentence explanation the self-description shows.
std::string_view meaning(ControlErrorCode code);
// True for the eight codes that say the call itself was malformed.
bool isUsageError(ControlErrorCode code);

class ControlError {
  public:
    ControlError(ControlErrorCode code, std::string message, std::string hint = {},
                 JSONObject details = {});

    ControlErrorCode code;
    std::string message;
    std::string hint;
    JSONObject details;

    // Only a conflict and missing displays may simply be repeated.
    bool retryable() const;
    // "code", "message", "hint", the details merged in place, then "retryable" when true.
    JSONValue json() const;

    friend bool operator==(const ControlError &a, const ControlError &b);
};

} // namespace moorlane
