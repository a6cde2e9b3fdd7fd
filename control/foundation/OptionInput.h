// The value a caller gives for an option, turned into the option's JSON value by the option's
// kind, never clamped: a number outside its range is refused with the range, a word that is no
// choice with the choices, a shortcut that clashes with the reason.
//
//     OptionInput input(*OptionTable::find("backgroundOpacity"), JSONValue("60%"), style);
//     input.number(settings)        // 0.6
//     OptionInput(size, JSONValue(200), style).number(settings)   // throws out_of_range
//     throw input.invalid("a display reference or null", aliases);
//
// Display references need the call's displays and are turned by the caller, which uses
// `invalid` for a value of the wrong form. Every refusal is a ControlError naming "value";
// nothing here changes a document.
#pragma once

#include "control/foundation/CallStyle.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/ControlOption.h"
#include "control/foundation/JSONValue.h"
#include "core/model/WindowSwitcherShortcut.h"

#include <string>
#include <string_view>

namespace moorlane {

class DockSettings;
class RuntimeEnvironment;

class OptionInput {
  public:
    // Keeps a reference to the option, which must outlive this value.
    OptionInput(const ControlOption &option, JSONValue given, CallStyle style);

    // A number (or, for the options shown as percentages, "60%") inside the range. For
    // magnifiedSize the lower bound is at least the document's global icon size; iconSize must
    // be whole. Throws invalid_value, out_of_range.
    JSONValue number(const DockSettings &settings) const;
    // The choice the text names (trimmed, any case), as the option lists it. Throws
    // invalid_value, and unavailable for a value the runtime does not allow.
    std::string choice(const RuntimeEnvironment &runtime) const;
    // true or false as Coerce reads them; "toggle" flips the current value when it is a flag.
    // Throws invalid_value.
    bool flag(const JSONValue &current) const;
    // null, or {"keyCode": k, "modifiers": m} without a conflict. Throws invalid_value.
    JSONValue shortcut() const;
    // At most 300 valid bundle identifiers, without duplicates, sorted. Throws invalid_value.
    JSONValue bundleIDs() const;

    // invalid_value: "{key} must be {expected}, not {given}." with the allowed values.
    ControlError invalid(std::string_view expected, JSONValue allowed) const;

    // Why a shortcut may not be used, for people.
    static std::string_view conflictReason(WindowShortcutConflict conflict);

  private:
    const ControlOption &option_;
    JSONValue given_;
    CallStyle style_;
};

} // namespace moorlane
