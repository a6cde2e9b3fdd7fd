// get_options and set_option: reading every option (or one) as callers see it, and changing one
// option of the settings, validated and never clamped.
//
//     OptionOperations options(engine);
//     options.getOptions(arguments, settings);   // "44 options."
//     options.setOption(arguments, settings);    // "Set iconSize to 64 (was 48)."
//     OptionOperations::optionValue(option, settings, displays)   // a display shows its alias
//
// set_option converts the value by the option's kind (OptionInput), asks for "confirm" where the
// option demands it, writes, lets the settings rules run and refuses a value they would change.
// On every failure the settings are as they were given.
#pragma once

#include "control/engine/DisplayDirectory.h"
#include "control/engine/OperationHandlers.h"
#include "control/foundation/Arguments.h"
#include "control/foundation/ControlOption.h"
#include "core/settings/DockSettings.h"

#include <string_view>

namespace moorlane {

class ControlEngine;

class OptionOperations {
  public:
    // The engine must outlive this value.
    explicit OptionOperations(ControlEngine &engine) : engine_(engine) {}

    // The option the caller names (OptionLookup::option with this call's runtime and style).
    // Throws ControlError: unknown_option, unavailable (only for a change).
    const ControlOption &option(std::string_view name, bool forChange) const;

    // The option's value as reports show it: what it reads in the settings, except that a
    // display option naming a display of the directory shows that display's alias.
    static JSONValue optionValue(const ControlOption &option, const DockSettings &settings,
                                 const DisplayDirectory &displays);
    // The option object of get_options: key, type, range or allowed values, default, value,
    // scope, meaning, availability and the confirmation, in this order.
    JSONValue optionJSON(const ControlOption &option, const DockSettings &settings,
                         const DisplayDirectory &displays) const;

    OperationOutcome getOptions(const Arguments &arguments, const DockSettings &settings) const;
    OperationOutcome setOption(const Arguments &arguments, DockSettings &settings) const;

  private:
    ControlEngine &engine_;
};

// Registers get_options and set_option.
void addOptionOperations(OperationHandlers &handlers);

} // namespace moorlane
