/*
 * Answers list_history and undo from the history vector in the call's context, where position 0 is
 * the newest state. Both refuse an unreadable history before they look at its size. Undo then
 * turns the snapshot argument into a position, has SettingsHistory rebuild that state and compares
 * its bytes with the current ones. If they differ, it collects warnings and differences and, as
 * the last step, hands over the settings and the raw bytes. The refusals thrown here all come
 * before that hand-over, so a refused undo leaves the call's settings as they were.
 */
#include "control/engine/HistoryOperations.h"

#include "control/engine/ControlEngine.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "control/store/ControlContext.h"
#include "control/store/ControlStore.h"
#include "control/store/SettingsHistory.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane {
namespace {

// Longest echo of the caller's snapshot text, and of a reason a state cannot be restored.
constexpr std::size_t snapshotEchoLimit = 80;
constexpr std::size_t reasonLimit = 300;
// The format of the first settings documents with tabs.
constexpr std::int64_t firstTabsFormat = 5;

// The position the caller's text names: an id, or a number from 1 (the newest). A number
// beyond the 64-bit range names nothing.
std::optional<std::size_t> chosenPosition(const std::string &text,
                                          const std::vector<HistorySnapshot> &history) {
    // Ids are tried before numbers, so text that equals an id selects that state even if it could
    // also be read as a position.
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (history[i].id == text) {
            return i;
        }
    }
    std::int64_t k = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, k);
    // The whole text must be the number: with 7 states "3" gives position 2, while "3x" stops
    // early and "0", "-1" and "8" are out of range. Overflow arrives as an error from from_chars.
    // Testing k < 1 first means the cast to unsigned sees positive values only.
    if (text.empty() || error != std::errc() || stop != end || k < 1 ||
        static_cast<std::uint64_t>(k) > history.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(k - 1);
}

std::vector<std::string> ids(const std::vector<HistorySnapshot> &history) {
    std::vector<std::string> list;
    for (const HistorySnapshot &snapshot : history) {
        list.push_back(snapshot.id);
    }
    return list;
}

// Builds the error and leaves the throw to undo. The sentence offers a few ids, the details carry
// the full list. Undo has ruled out an empty history by then, so the range "from 1 to size" it
// states is a real one.
ControlError noSuchState(const std::string &text, const std::vector<HistorySnapshot> &history,
                         CallStyle style) {
    const std::vector<std::string> candidates = ids(history);
    return ControlError(
        ControlErrorCode::invalidArgument,
        "There is no stored state \"" + TextFold::shown(text, snapshotEchoLimit) + "\".",
        "Use an id from " + style.name("list_history") + " (" +
            TextFold::alternatives(candidates, 5) + ") or a number from 1 (the newest) to " +
            std::to_string(history.size()) + ".",
        JSONObject{{"parameter", "snapshot"}, {"candidates", JSONValue::strings(candidates)}});
}

// Rebuilds a state and turns a failure into a ControlError that names the state. Both handlers
// just record the reason, so one throw after them serves both. Undo calls this before it changes
// anything, which is what makes "Nothing was changed" true.
SettingsHistory::Restoration restore(const HistorySnapshot &snapshot, bool assistantAccess,
                                     CallStyle style) {
    std::string reason;
    try {
        return SettingsHistory::restoration(snapshot, "General", assistantAccess);
    } catch (const SettingsHistory::Failure &failure) {
        reason = failure.reason;
    } catch (const std::exception &error) {
        reason = error.what();
    }
    throw ControlError(ControlErrorCode::settingsUnreadable,
                       "The stored state " + snapshot.id +
                           " cannot be restored: " + TextFold::shown(reason, reasonLimit) + ".",
                       "Nothing was changed. Choose another one from " +
                           style.name("list_history") + ".",
                       JSONObject{{"parameter", "snapshot"}});
}

// The history cannot be listed: saying that no state is stored, or restoring an older one than
// the newest, would be wrong.
void refuseUnreadableHistory(const ControlContext &context) {
    if (!context.historyUnreadable) {
        return;
    }
    JSONObject details;
    // The path is optional in the context; without one the error goes out with empty details.
    if (context.settingsPath) {
        details.set("settings_file", ControlStore::shownPath(*context.settingsPath));
    }
    throw ControlError(ControlErrorCode::settingsUnreadable,
                       "The stored earlier states of the settings cannot be listed: " +
                           *context.historyUnreadable + ".",
                       "Nothing was changed. Make the history folder readable for its owner "
                       "(chmod u+rwx) and call again.",
                       std::move(details));
}

// The list can be empty although undo found different bytes, because the bytes may differ where
// the compared settings do not; the summary then still needs words. With 10 changes, 8 are named
// and the other 2 counted.
std::string changeList(const std::vector<std::string> &changes) {
    if (changes.empty()) {
        return "the file differs only in details the app does not use";
    }
    return internal::joinedFirst(changes, HistoryOperations::changesNamed);
}

} // namespace

JSONValue HistoryOperations::snapshotJSON(const HistorySnapshot &snapshot, std::size_t index) {
    // Converts the zero-based position to the number callers use: position 0 is reported as 1, and
    // chosenPosition turns 1 back into 0.
    return JSONObject{{"index", static_cast<std::int64_t>(index) + 1},
                      {"id", snapshot.id},
                      {"saved_at", snapshot.savedAtText()},
                      {"before", snapshot.operation},
                      {"bytes", snapshot.size}};
}

OperationOutcome HistoryOperations::listHistory(ControlEngine &engine, OperationCall &call) {
    refuseUnreadableHistory(call.context());
    const std::vector<HistorySnapshot> &history = call.context().history;
    JSONValue::Array snapshots;
    for (std::size_t i = 0; i < history.size(); ++i) {
        snapshots.push_back(snapshotJSON(history[i], i));
    }
    const CallStyle style = engine.style();
    // The front element is read in the non-empty branch alone. The 20 in these texts is written
    // out and has to agree with the limit in the payload.
    std::string summary =
        history.empty()
            ? "No earlier state is stored. One is stored before every change made through this "
              "control layer (at most 20); changes made in the settings window are not recorded."
            : ControlEngine::plural(static_cast<std::int64_t>(history.size()), "earlier state") +
                  " stored (at most 20). The newest is the state before " +
                  style.name(history.front().operation) + ", stored at " +
                  history.front().savedAtText() + "; " + style.name("undo") + " restores it.";
    return OperationOutcome{
        .summary = std::move(summary),
        .payload = JSONObject{{"snapshots", JSONValue(std::move(snapshots))}, {"limit", limit}}};
}

OperationOutcome HistoryOperations::undo(ControlEngine &engine, OperationCall &call) {
    refuseUnreadableHistory(call.context());
    const std::vector<HistorySnapshot> &history = call.context().history;
    const CallStyle style = engine.style();
    if (history.empty()) {
        throw ControlError(ControlErrorCode::nothingToUndo,
                           "There is nothing to undo: no earlier state of the settings is stored.",
                           "An earlier state is stored before every change made through this "
                           "control layer (at most 20). Changes made in the settings window are "
                           "not recorded here; the user takes those back there. Nothing was "
                           "changed.");
    }
    std::size_t position = 0;
    if (const std::optional<std::string> given = call.arguments().string("snapshot")) {
        // Ids are compared exactly, so the caller's text is normalised first: " H7 " finds the id
        // "h7".
        const std::string text = unicode::lowercased(unicode::trimWhitespaceAndNewlines(*given));
        const std::optional<std::size_t> chosen = chosenPosition(text, history);
        if (!chosen) {
            throw noSuchState(text, history, style);
        }
        position = *chosen;
    }
    const HistorySnapshot &snapshot = history[position];
    // The current value of assistantAccess goes into the rebuilt state, so undo does not bring
    // back an older value of that switch.
    SettingsHistory::Restoration restoration =
        restore(snapshot, call.settings().assistantAccess, style);

    OperationOutcome outcome;
    outcome.payload.set("restored", snapshotJSON(snapshot, position));
    const std::string before = style.name(snapshot.operation);
    const std::string savedAt = snapshot.savedAtText();
    const std::optional<Bytes> &current = call.context().settingsBytes;
    // Compares bytes, not settings, so a purely textual difference still counts as something to
    // restore. Without current bytes there is no match and the restore goes ahead. This early
    // return leaves changeable() and rawBytes untouched; the payload already names the state.
    if (current && *current == restoration.bytes) {
        outcome.summary = "Nothing to undo: the settings already are the state from before " +
                          before + ", stored at " + savedAt + ".";
        return outcome;
    }

    // A fingerprint other than the recorded one means the settings were changed again after that
    // operation. The test makes sense for the newest state only: behind an older one, later
    // control calls have changed the settings anyway.
    if (current && position == 0 && SettingsHistory::fingerprint(*current) != snapshot.written) {
        outcome.warnings.push_back(
            "Since that " + before +
            " something else changed the settings as well (the settings window or the app); "
            "those later changes were taken back too. " +
            style.name("undo") + " once more brings them back.");
    }
    if (restoration.sourceFormat < firstTabsFormat) {
        outcome.warnings.emplace_back(
            "That state was stored before the settings had tabs; it is restored in the form with "
            "tabs (each list of it as one tab, with the same items and IDs).");
    }
    const std::vector<std::string> changes =
        engine.differences(call.settings(), restoration.settings);
    outcome.payload.set("changes", JSONValue::strings(changes));
    outcome.summary = "Restored the settings as they were before " + before + " (state stored at " +
                      savedAt + "): " + changeList(changes) + ". " + style.name("undo") +
                      " once more takes this back.";
    // Settings and bytes describe the same state and are handed over together. Both are moved out
    // of restoration, so the differences and the format check have to come before this point.
    call.changeable() = std::move(restoration.settings);
    outcome.rawBytes = std::move(restoration.bytes);
    return outcome;
}

void addHistoryOperations(OperationHandlers &handlers) {
    handlers.add("list_history", &HistoryOperations::listHistory);
    handlers.add("undo", &HistoryOperations::undo);
}

} // namespace moorlane
