// What one attempt of a control call knows of the settings file besides the document: where it
// is, whether it exists, whether the call is a dry run, what the reader repaired or dropped, the
// bytes as read, why the call may not write and, for the history operations, the stored states.
// The session builds one per attempt; operations only read it.
//
//     ControlContext context("/home/a/.config/moorlane/settings.tabs-v4.json", true, false);
//     context.writeRefusal = ControlError(ControlErrorCode::settingsCorrupt, "...", "...");
//     context.storeURL();   // the file really read and written
#pragma once

#include "control/foundation/ControlError.h"
#include "control/store/HistorySnapshot.h"
#include "control/store/SettingsRepair.h"
#include "foundation/Bytes.h"
#include "foundation/Url.h"
#include "core/store/SettingsRead.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct ControlContext {
    ControlContext(std::optional<std::string> settingsPath, bool settingsFileExists, bool dryRun,
                   std::vector<SettingsRepair> repairs = {},
                   std::vector<HistorySnapshot> history = {},
                   std::optional<Bytes> settingsBytes = std::nullopt, std::int64_t dropped = 0);
    std::optional<std::string> settingsPath;
    bool settingsFileExists;
    bool dryRun;
    std::vector<SettingsRepair> repairs;
    // Only for the history operations; empty otherwise.
    std::vector<HistorySnapshot> history;
    // Only for the history operations: why the current history cannot be listed, when its
    // folder exists but cannot be read (then `history` lacks its states).
    std::optional<std::string> historyUnreadable{};
    std::optional<Bytes> settingsBytes;
    // Entries the decoder dropped from a legacy document being migrated.
    std::int64_t dropped;
    std::optional<SettingsRead> read{};
    // When present, every write is refused with this error.
    std::optional<ControlError> writeRefusal{};
    // The settings handed to the call as they were loaded, which the caller keeps unchanged while
    // the call runs and against which an operation that writes tells what it changed; the
    // operation then changes the settings handed in, which the caller drops when it fails.
    const DockSettings *loaded = nullptr;
    // Called by the engine once it knows that an operation, not a dry run, changes the settings,
    // before it checks the result against the settings rules: the caller starts writing what the
    // commit needs that does not depend on the change (dropped unused when the call ends without
    // a commit).
    std::function<void()> changing{};

    // The file the call reads and writes: the read's effective file, else settingsPath, else
    // the root folder.
    Url storeURL() const;
};

} // namespace moorlane
