/*
 * Answers what one option accepts, where it belongs and whether the running process can use it,
 * all from the record's own fields. Text answers branch on the kind, while availability combines a
 * declared capability with an optional gate callback. The availability of the option and that of a
 * single value are computed separately, and neither consults the other.
 */
#include "control/foundation/ControlOption.h"

#include "control/foundation/internal/Words.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DockPreset.h"
#include "core/settings/DockSettings.h"

#include <algorithm>

namespace moorlane {

namespace {

// One default document serves every option: reading never changes it.
const DockSettings &defaultDocument() {
    // Built on the first call, so it does not depend on the initialisation order of statics in
    // other source files.
    static const DockSettings document;
    return document;
}

} // namespace

std::optional<NumberRange> ControlOption::Kind::range() const {
    if (case_ == Case::number) {
        return range_;
    }
    return std::nullopt;
}

ControlOption::Scope ControlOption::scope() const {
    // Compares the document key, not the name callers pass; the two differ for
    // windowPlacementDisplay.
    const auto &presetKeys = PresetContent::keys;
    return std::find(presetKeys.begin(), presetKeys.end(), storedKey) != presetKeys.end()
               ? Scope::preset
               : Scope::global;
}

std::string_view ControlOption::typeName() const {
    switch (kind.which()) {
    case Kind::Case::number:
        return "number";
    case Kind::Case::choice:
        return "enum";
    case Kind::Case::flag:
        return "boolean";
    case Kind::Case::display:
        return "display";
    case Kind::Case::shortcut:
        return "shortcut";
    case Kind::Case::bundleIDs:
        return "array";
    }
    return {};
}

std::string ControlOption::allowedText() const {
    switch (kind.which()) {
    case Kind::Case::number: {
        // The dereference relies on this case: range() holds a value exactly when the kind is
        // number.
        const NumberRange range = *kind.range();
        return internal::numberText(range.lower) + " to " + internal::numberText(range.upper) +
               " (" + kind.unit() + ")";
    }
    case Kind::Case::choice:
        return internal::joinedWords(choices(), ", ");
    case Kind::Case::flag:
        return "true or false (or toggle)";
    case Kind::Case::display:
        return "a display reference (alias, name, \"main\", index or UUID) or null";
    case Kind::Case::shortcut:
        return "an object with integer keyCode (0 to 127) and modifiers (Command=1, Control=2, "
               "Option=4, Shift=8; add the flags), or null to clear; at least Command, Control "
               "or Option; no modifier-only key, Command-Tab, VoiceOver or existing dock "
               "shortcut";
    case Kind::Case::bundleIDs:
        return "an array of at most 300 app bundle identifiers, or [] to clear";
    }
    return {};
}

std::vector<std::string> ControlOption::choices() const {
    std::vector<std::string> values;
    for (const auto &choice : kind.choices()) {
        values.push_back(choice.value);
    }
    return values;
}

// The reader has to be set, since calling an empty std::function throws std::bad_function_call.
JSONValue ControlOption::defaultValue() const { return read(defaultDocument()); }

Availability ControlOption::availability(const RuntimeEnvironment &runtime) const {
    // A declared capability settles the answer, even when it is available, so a gate set beside it
    // is not asked.
    if (needs) {
        return runtime.availability(*needs);
    }
    if (gate) {
        if (auto answer = gate(runtime)) {
            return *answer;
        }
    }
    return Availability::available();
}

bool ControlOption::isAvailable(const RuntimeEnvironment &runtime) const {
    return availability(runtime).kind() != Availability::Kind::unavailable;
}

Availability ControlOption::availability(std::string_view value,
                                         const RuntimeEnvironment &runtime) const {
    // A listed value is answered by its capability alone; valueGate runs only for values missing
    // from the map. The map's transparent comparator lets find take the string_view without
    // building a std::string.
    if (const auto need = valueNeeds.find(value); need != valueNeeds.end()) {
        return runtime.availability(need->second);
    }
    if (valueGate) {
        if (auto answer = valueGate(value, runtime)) {
            return *answer;
        }
    }
    return Availability::available();
}

} // namespace moorlane
