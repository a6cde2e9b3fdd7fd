// The one result of every control call: a success with a summary, a change flag, warnings and a
// payload, or a failure carrying one ControlError.
//
//     ControlResult done("add_dock", "Added a dock.", true, false, {}, JSONObject{{"dock", ...}});
//     ControlResult failed("add_dock", ControlError(ControlErrorCode::conflict, "...", "..."));
//     done.json();                 //
//     {"ok":true,"operation":"add_dock","summary":...,"changed":true,...} ControlResult::schema();
//     // the output schema MCP tools declare
//
// The hand-over fields (replacement, backupName, documentBytes, presetTargets) never reach the
// JSON: they carry work from the engine to whoever commits the call.
#pragma once

#include "control/foundation/ControlError.h"
#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONValue.h"
#include "foundation/Bytes.h"
#include "core/model/DockItem.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct ControlResult {
    // A success; the hand-over fields stay at their defaults.
    ControlResult(std::string operation, std::string summary, bool changed, bool dryRun = false,
                  std::vector<std::string> warnings = {}, JSONObject payload = {});
    // A failure: nothing but the operation and the error.
    ControlResult(std::string operation, ControlError error);

    std::string operation;
    std::optional<ControlError> error;
    std::string summary;
    bool changed = false;
    bool dryRun = false;
    std::vector<std::string> warnings;
    JSONObject payload;
    std::optional<Bytes> replacement;
    std::optional<std::string> backupName;
    std::optional<Bytes> documentBytes;
    std::vector<DockItem> presetTargets;
    // Why this process has no desktop session, when a description of it was refused: the one
    // sentence every call that reads the desktop tells (first of a success's warnings, and on
    // standard error by the command line).
    std::optional<std::string> desktopNotice;

    bool ok() const { return !error.has_value(); }
    JSONValue json() const;
    // Built once and shared; names no payload keys and allows additional properties.
    static const JSONValue &schema();

    friend bool operator==(const ControlResult &a, const ControlResult &b);
};

} // namespace moorlane
