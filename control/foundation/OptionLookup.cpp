/*
 * Resolves an option name to its table entry, or throws a ControlError that helps the caller find
 * the right one. A name the table knows is returned at once, unless a change is intended and the
 * runtime rules it out. An unknown name is compared with the table's keys in folded form, and the
 * likely ones become suggestions. The error for unavailability is also used by OptionInput for
 * single values, so both refusals read alike.
 */
#include "control/foundation/OptionLookup.h"

#include "control/foundation/OptionTable.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "core/environment/RuntimeEnvironment.h"
#include "foundation/Unicode.h"

namespace moorlane {
namespace {

// Subtracts the smaller from the larger because the type is unsigned: 3 - 5 would wrap to a huge
// number.
std::size_t lengthDifference(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

// Takes folded texts and accepts on the first of three tests: one contains the other, the key
// starts with the name's first four characters, or at most two edits separate them. "iconwidth"
// reaches "iconsize" by the second test, "iocnsize" by the third. The name must not be empty,
// since an empty text is contained in every key.
bool mayMean(const std::string &foldedKey, const std::string &folded, std::size_t length) {
    if (foldedKey.find(folded) != std::string::npos ||
        folded.find(foldedKey) != std::string::npos) {
        return true;
    }
    if (foldedKey.starts_with(unicode::prefixGraphemes(folded, 4))) {
        return true;
    }
    // The cheap tests come first: the edit distance is never smaller than the difference in
    // length, so a difference of 3 already rules the key out, and long names skip the costly
    // comparison.
    return length <= TextFold::nearestWordLimit &&
           lengthDifference(unicode::graphemeCount(foldedKey), length) <= 2 &&
           TextFold::editDistance(foldedKey, folded) <= 2;
}

std::string typesAndRanges(CallStyle style) {
    return style.value() == CallStyle::tool ? "Call get_options for types and ranges."
                                            : "Run radozov options for types and ranges.";
}

// An availability without a stated reason gets a general sentence, so the message never ends after
// its colon.
std::string_view reasonText(const Availability &availability) {
    const std::optional<Unavailability> reason = availability.reason();
    if (!reason) {
        return "It cannot work in this process.";
    }
    return OptionLookup::unavailabilityText(*reason);
}

} // namespace

// The texts are static because a reference to them is returned; reasonText passes on a view of the
// same strings.
const std::string &OptionLookup::unavailabilityText(Unavailability reason) {
    static const std::string sandbox = "The app runs in the App Sandbox, which does not allow "
                                       "controlling the macOS Dock or other apps.";
    static const std::string strippedBuild =
        "This build of the app does not contain the code for it.";
    static const std::string systemRefused = "macOS refused it to this app.";
    static const std::string notVerifiedInSandbox =
        "It has not been verified inside the App Sandbox yet, so the app does not offer it there.";
    switch (reason) {
    case Unavailability::sandbox:
        return sandbox;
    case Unavailability::strippedBuild:
        return strippedBuild;
    case Unavailability::systemRefused:
        return systemRefused;
    case Unavailability::notVerifiedInSandbox:
        break;
    }
    return notVerifiedInSandbox;
}

// Returns the keys as the table spells them and in its order, not ranked by closeness. An empty
// result means no suggestion, which option answers by listing every key.
std::vector<std::string> OptionLookup::candidates(std::string_view name) {
    const std::string folded = OptionTable::fold(name);
    std::vector<std::string> found;
    if (folded.empty()) {
        return found;
    }
    const std::size_t length = unicode::graphemeCount(folded);
    for (const std::string &key : OptionTable::keys()) {
        if (mayMean(OptionTable::fold(key), folded, length)) {
            found.push_back(key);
        }
    }
    return found;
}

const ControlOption &OptionLookup::option(std::string_view name, bool forChange,
                                          const RuntimeEnvironment &runtime, CallStyle style) {
    if (const ControlOption *option = OptionTable::find(name)) {
        const Availability availability = option->availability(runtime);
        // With forChange false an unavailable option is still returned, so it can be looked up
        // without being changed.
        if (forChange && availability.kind() == Availability::Kind::unavailable) {
            throw unavailable(option->key, availability, style);
        }
        return *option;
    }
    // Both sides are folded, so any spelling with the same fold gets this explanation. It precedes
    // the search for candidates, which could otherwise suggest unrelated options.
    if (OptionTable::fold(name) == OptionTable::fold("assistantAccess")) {
        throw ControlError(ControlErrorCode::unknownOption,
                           "assistantAccess is not an option of the control layer: only the user "
                           "switches it.",
                           "It is in the Moorlane settings window under \"AI & Automation\" "
                           "(German: \"KI & Automation\"). " +
                               style.name("get_state") + " shows its value as assistant_access.",
                           JSONObject{{"parameter", "key"}});
    }
    const std::vector<std::string> likely = candidates(name);
    std::string hint = likely.empty()
                           ? "Options: " + internal::joinedWords(OptionTable::keys(), ", ") + ". "
                           : "Did you mean " + internal::joinedWords(likely, " or ") + "? ";
    throw ControlError(
        ControlErrorCode::unknownOption,
        "There is no option \"" + TextFold::shown(name, 80) + "\".", hint + typesAndRanges(style),
        JSONObject{
            {"parameter", "key"},
            {"candidates", JSONValue::strings(likely.empty() ? OptionTable::keys() : likely)}});
}

// The subject opens the sentence and may be a bare key or a "key = value" pair. The code in the
// data lets a program tell the reasons apart without parsing the text.
ControlError OptionLookup::unavailable(std::string_view subject, const Availability &availability,
                                       CallStyle style) {
    return ControlError(
        ControlErrorCode::unavailable,
        std::string(subject) + " is not available here: " + std::string(reasonText(availability)),
        "Tell the user; there is no other way from here. " + style.name("get_environment") +
            " lists every capability with its state. Nothing was changed.",
        JSONObject{{"parameter", "key"}, {"unavailable_code", availability.code()}});
}

} // namespace moorlane
