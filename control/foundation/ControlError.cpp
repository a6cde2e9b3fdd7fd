/*
 * Describes each control error code in one constant table and builds the errors that carry those
 * codes. Lookups by code index the table directly with the enum's value, while lookups by text
 * search it, so a code's name, usage flag and meaning come from a single row. A ControlError joins
 * a code with a message, a hint and extra details; json() then takes the name from the table and
 * adds a retry mark that depends on the code alone. The table never changes at run time.
 */
#include "control/foundation/ControlError.h"

#include <array>
#include <utility>

namespace moorlane {
namespace {

// One row of the table. row() uses the enum's numeric value as the index and does not compare
// `code`, so the rows must stand in the order in which the enum declares its values: a swapped
// pair would give each code the other's name and meaning without any failure. A value past the end
// makes at() throw std::out_of_range. When a code is added, the array's size has to grow with it;
// a size larger than the number of rows would leave empty rows at the end.
struct CodeRow {
    ControlErrorCode code;
    std::string_view raw;
    // True where the call itself was written wrongly, as with unknown_option or out_of_range;
    // false where a well-formed call met a state that prevents it, as with dock_not_found or
    // confirmation_required.
    bool usage;
    std::string_view meaning;
};

// clang-format off
constexpr std::array<CodeRow, 37> rows{{
    {ControlErrorCode::usageError, "usage_error", true,
     "The command line could not be understood: unknown command or flag (command line only)."},
    {ControlErrorCode::unknownOperation, "unknown_operation", true,
     "The operation name does not exist."},
    {ControlErrorCode::unknownArgument, "unknown_argument", true,
     "An argument was passed that the operation does not have."},
    {ControlErrorCode::missingArgument, "missing_argument", true, "A required argument is missing."},
    {ControlErrorCode::invalidArgument, "invalid_argument", true,
     "An argument has the wrong type or is not one of the allowed values."},
    {ControlErrorCode::displayNotFound, "display_not_found", false,
     "No display matches the reference."},
    {ControlErrorCode::ambiguousDisplay, "ambiguous_display", false,
     "The display reference matches more than one display."},
    {ControlErrorCode::dockNotFound, "dock_not_found", false, "No dock matches the reference."},
    {ControlErrorCode::ambiguousDock, "ambiguous_dock", false,
     "The dock reference matches more than one dock."},
    {ControlErrorCode::itemNotFound, "item_not_found", false,
     "No item in the list matches the reference."},
    {ControlErrorCode::ambiguousItem, "ambiguous_item", false,
     "The item reference matches more than one item."},
    {ControlErrorCode::tabNotFound, "tab_not_found", false,
     "No tab of the list the call named matches the tab reference (tab, from_tab, to_tab). Tabs are "
     "looked up only in the set of that list; nothing falls back to another tab."},
    {ControlErrorCode::ambiguousTab, "ambiguous_tab", false,
     "Several tabs of that list have the name given; name the tab by its id."},
    {ControlErrorCode::edgeOccupied, "edge_occupied", false,
     "That edge of that display already has a dock."},
    {ControlErrorCode::appNotFound, "app_not_found", false,
     "No application matches the name, bundle id or path."},
    {ControlErrorCode::pathNotFound, "path_not_found", false, "The file or folder does not exist."},
    {ControlErrorCode::invalidPosition, "invalid_position", false,
     "The position is not valid for this list."},
    {ControlErrorCode::limitReached, "limit_reached", false,
     "An upper limit of the app is reached: docks, items in one list, members of a group, display "
     "sets of a preset, or the size of the settings file."},
    {ControlErrorCode::unknownOption, "unknown_option", true, "The option key does not exist."},
    {ControlErrorCode::invalidValue, "invalid_value", true,
     "The value has the wrong type or is not one of the allowed values."},
    {ControlErrorCode::outOfRange, "out_of_range", true,
     "The number is outside the allowed range. Nothing is clamped."},
    {ControlErrorCode::confirmationRequired, "confirmation_required", false,
     "The change needs confirm=true after the user agreed (import_settings always; set_option for "
     "the options that say so)."},
    {ControlErrorCode::missingPrerequisite, "missing_prerequisite", false,
     "Another setting has to be made first; the hint names it."},
    {ControlErrorCode::sharedListAffected, "shared_list_affected", false,
     "The dock named shows the shared list, so the change would reach every mirrored dock. Name "
     "\"shared\" if that is meant, or make the dock individual first."},
    {ControlErrorCode::macOSDockReadOnly, "macos_dock_read_only", false,
     "The dock named shows the macOS Dock (content macos_dock), which Moorlane only reads. Nothing "
     "was changed. Change the macOS Dock itself, or give the dock a list first: update_dock with "
     "content own (a copy of what it shows) or shared."},
    {ControlErrorCode::disabledByUser, "disabled_by_user", false,
     "The user has switched off changes by assistants and the command line. Reading still works. "
     "Only the user can switch it back on, in the settings window."},
    {ControlErrorCode::nothingToUndo, "nothing_to_undo", false,
     "No earlier state of the settings is stored, so there is nothing to restore."},
    {ControlErrorCode::unavailable, "unavailable", false,
     "Not possible in this process: the App Sandbox forbids it, this build left the code out, or "
     "macOS refused it. The message names the reason; get_environment shows every capability."},
    {ControlErrorCode::presetNotFound, "preset_not_found", false, "The preset slot is empty."},
    {ControlErrorCode::invalidDocument, "invalid_document", false,
     "The document passed to import_settings is not a Moorlane export (or settings file), comes "
     "from a newer version, holds no dock, or is too large. Nothing was changed."},
    {ControlErrorCode::foreignSandbox, "foreign_sandbox", false,
     "This process was started by a program that runs in the App Sandbox and inherited that "
     "sandbox: from there it can neither reach Moorlane's settings nor read the macOS Dock. Nothing "
     "was done."},
    {ControlErrorCode::settingsCorrupt, "settings_corrupt", false,
     "The settings file exists but cannot be decoded, or it is not a Moorlane settings file. It is "
     "left untouched."},
    {ControlErrorCode::settingsUnreadable, "settings_unreadable", false,
     "The settings file exists but cannot be read, or the path is not a regular file."},
    {ControlErrorCode::writeFailed, "write_failed", false, "The settings file could not be written."},
    {ControlErrorCode::conflict, "conflict", false,
     "Another writer changed the settings file while this call ran. Safe to retry."},
    {ControlErrorCode::displaysUnavailable, "displays_unavailable", false,
     "No display is visible to this process, and the call needs the displays: the first settings "
     "file is never created without them, and a preset cannot be bound to \"the displays connected "
     "now\". Retry from the logged-in desktop session with a display attached, or after Moorlane "
     "has run once."},
    {ControlErrorCode::internalError, "internal_error", false,
     "Unexpected state inside the control layer."},
}};
// clang-format on

const CodeRow &row(ControlErrorCode code) { return rows.at(static_cast<std::size_t>(code)); }

} // namespace

// Gives the codes in table order. The list is built on the first call, which C++ makes safe across
// threads, and the reference stays valid until static objects are destroyed at exit.
const std::vector<ControlErrorCode> &allControlErrorCodes() {
    static const std::vector<ControlErrorCode> codes = [] {
        std::vector<ControlErrorCode> all;
        for (const CodeRow &r : rows) {
            all.push_back(r.code);
        }
        return all;
    }();
    return codes;
}

// The view points at a string literal, so it may be kept for as long as the program runs.
std::string_view rawValue(ControlErrorCode code) { return row(code).raw; }

// The reverse of rawValue: "conflict" gives ControlErrorCode::conflict. The comparison is exact,
// so "Conflict" or a text with blanks around it gives nothing. It reads the code stored in the row
// and therefore does not depend on the row's position.
std::optional<ControlErrorCode> controlErrorCode(std::string_view raw) {
    for (const CodeRow &r : rows) {
        if (r.raw == raw) {
            return r.code;
        }
    }
    return std::nullopt;
}

std::string_view meaning(ControlErrorCode code) { return row(code).meaning; }

bool isUsageError(ControlErrorCode code) { return row(code).usage; }

// Inside the initializers the parameter names hide the members of the same name. The three moved
// parameters must not be read in a body added later; the members hold the contents by then.
ControlError::ControlError(ControlErrorCode code, std::string message, std::string hint,
                           JSONObject details)
    : code(code), message(std::move(message)), hint(std::move(hint)), details(std::move(details)) {}

// These two codes name conditions that can pass without a change to the call: another writer was
// at work, or no display was visible yet. A code added here also changes what json() writes.
bool ControlError::retryable() const {
    return code == ControlErrorCode::conflict || code == ControlErrorCode::displaysUnavailable;
}

JSONValue ControlError::json() const {
    JSONObject object{{"code", std::string(rawValue(code))}, {"message", message}, {"hint", hint}};
    // Details join the same object as code, message and hint instead of being nested under a key
    // of their own, so their keys should stay distinct from those three and from "retryable".
    object.merge(details);
    // Written only when true: a conflict error carries the mark, while for settings_corrupt this
    // step adds nothing, so a reader has to take a missing key as "no".
    if (retryable()) {
        object.set("retryable", true);
    }
    return object;
}

// Message and hint count as well, so two errors with the same code but different wording are
// unequal. Whether an error is retryable needs no comparison, since it follows from the code.
bool operator==(const ControlError &a, const ControlError &b) {
    return a.code == b.code && a.message == b.message && a.hint == b.hint && a.details == b.details;
}

} // namespace moorlane
