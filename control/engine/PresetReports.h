// The common pieces of the preset operations: the JSON of one slot, the presets and shortcuts
// sections of the state report, the slot argument, the error for an empty slot, the text of a set
// of displays, and list_presets.
//
//     PresetReports presets(engine.environment(), engine.style());
//     presets.presetJSON(2, settings);          // {"slot":2,"stored":true,"name":"Office",…}
//     std::int64_t slot = PresetReports::presetSlot(arguments);   // 1, 2 or 3, or throws
//     throw presets.presetNotFound(slot, settings);
//
// Everything here only reads. Display UUIDs of a preset's display sets are shown by the alias of
// the display directory of the same settings, or as the UUID when the directory has no entry.
// Names come from the settings file and reach texts cleaned; summaries clip them.
#pragma once

#include "control/engine/DisplayDirectory.h"
#include "control/engine/OperationHandlers.h"
#include "control/foundation/Arguments.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/JSONObject.h"
#include "control/store/ControlEnvironment.h"
#include "core/settings/DockSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class PresetReports {
  public:
    // The environment must outlive this value.
    PresetReports(ControlEnvironment &environment, CallStyle style);

    // The object of one slot, 1 to 3 (empty or stored).
    JSONValue presetJSON(std::int64_t slot, const DockSettings &settings) const;
    // "switching", "loaded_slot", "matching_connected_displays" and "slots"; the second form
    // with the call's directory, which a report of many known displays makes only once.
    JSONObject presetsJSON(const DockSettings &settings) const;
    JSONObject presetsJSON(const DockSettings &settings, const DisplayDirectory &directory) const;
    // "toggle_docks" and "focus_docks".
    JSONObject shortcutsJSON(const DockSettings &settings) const;
    // The answer of list_presets.
    OperationOutcome listPresets(const DockSettings &settings) const;
    // preset_not_found for an empty slot, naming the slots that hold presets. Returned for the
    // caller to throw.
    ControlError presetNotFound(std::int64_t slot, const DockSettings &settings) const;

    // The "slot" argument: a whole number from 1 to 3; throws invalid_argument otherwise.
    static std::int64_t presetSlot(const Arguments &arguments);
    // The preset's name, or "Preset <slot>" when it has none; cleaned of invisible characters.
    static std::string presetName(const DockPreset &preset);
    // The aliases of the set's displays (the UUID where the directory has no entry), joined by
    // " + ".
    static std::string displaySetText(const std::vector<std::string> &set,
                                      const DisplayDirectory &directory);

  private:
    // What every slot object of one report shares, worked out once.
    struct Facts {
        const DisplayDirectory &directory;
        std::optional<std::int64_t> loaded;
        std::optional<std::int64_t> matching;
    };
    Facts facts(const DockSettings &settings, const DisplayDirectory &directory) const;
    JSONValue slotJSON(std::int64_t slot, const DockSettings &settings, const Facts &facts) const;
    JSONValue::Array slotsJSON(const DockSettings &settings, const Facts &facts) const;

    ControlEnvironment &environment_;
    CallStyle style_;
};

// Registers list_presets.
void addPresetReportOperations(OperationHandlers &handlers);

} // namespace moorlane
