// The operations that change presets: save_preset stores what is on screen in a slot,
// load_preset puts a slot's content on screen and names the targets to open with it,
// update_preset renames a stored preset or binds it to sets of displays, and clear_preset
// empties a slot.
//
//     OperationHandlers handlers;
//     addPresetOperations(handlers);   // save_preset, load_preset, update_preset, clear_preset
//
// Each changes only the working copy it is given; a refused call throws its ControlError before
// the copy is kept, so nothing changes. load_preset only names its targets: the control session
// opens them once the load has been committed (never for a dry run) and reports how that went.
// None of them asks for confirmation, and undo takes each of them back.
#pragma once

#include "control/engine/OperationHandlers.h"

namespace moorlane {

class PresetOperations {
  public:
    PresetOperations() = delete;

    static OperationOutcome savePreset(ControlEngine &engine, OperationCall &call);
    static OperationOutcome loadPreset(ControlEngine &engine, OperationCall &call);
    static OperationOutcome updatePreset(ControlEngine &engine, OperationCall &call);
    static OperationOutcome clearPreset(ControlEngine &engine, OperationCall &call);
};

// Registers save_preset, load_preset, update_preset and clear_preset.
void addPresetOperations(OperationHandlers &handlers);

} // namespace moorlane
