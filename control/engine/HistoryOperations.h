// The two operations over the earlier states that control calls store before each change:
// list_history lists them newest first, undo writes one of them back (by default the newest) and
// tells what that changes.
//
//     OperationHandlers handlers;
//     addHistoryOperations(handlers);     // registers list_history and undo
//     HistoryOperations::snapshotJSON(context.history[0], 0);   // {"index":1,"id":"h7",…}
//
// Undo hands the stored file's bytes to the session as they are (the outcome's raw bytes), so
// a state the app has since learnt to repair comes back as it was stored; only the user's switch
// for changes by assistants and the command line keeps its current value. An undo is itself a
// saved change, so undo once more takes it back. The stored states come in the call's context;
// nothing here reads or writes a file.
#pragma once

#include "control/engine/OperationHandlers.h"
#include "control/foundation/JSONValue.h"
#include "control/store/HistorySnapshot.h"

#include <cstddef>
#include <cstdint>

namespace moorlane {

class HistoryOperations {
  public:
    HistoryOperations() = delete;

    // How many stored states callers are told the history keeps.
    static constexpr std::int64_t limit = 20;
    // How many changes an undo's summary names before "; and N more".
    static constexpr std::size_t changesNamed = 8;

    // {"index", "id", "saved_at", "before", "bytes"}, index counted from 1 for the newest.
    static JSONValue snapshotJSON(const HistorySnapshot &snapshot, std::size_t index);

    // Never fails.
    static OperationOutcome listHistory(ControlEngine &engine, OperationCall &call);
    // Throws ControlError: nothing_to_undo, invalid_argument (a snapshot that names none),
    // settings_unreadable (a stored state that cannot be restored).
    static OperationOutcome undo(ControlEngine &engine, OperationCall &call);
};

// Registers list_history and undo.
void addHistoryOperations(OperationHandlers &handlers);

} // namespace moorlane
