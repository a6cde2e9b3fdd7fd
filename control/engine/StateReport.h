// get_state: everything a caller needs before it changes anything, in one payload: the process
// and whether changes are allowed, the settings file, the displays, the macOS Dock, every dock,
// the shared list with its tabs, every option, the presets and the keyboard shortcuts.
//
//     StateReport state(engine.environment(), engine.style());
//     OperationOutcome outcome = state.getState(settings, context);
//     outcome.summary;   // "2 displays connected, 3 docks (1 shows the macOS Dock, 1 mirrored,
//                        //  1 individual), shared list with 12 items."
//
// It only reads and never fails: what this process cannot know is null ("running", a display's
// "connected", a dock's "shown"), and a missing settings file is a warning.
#pragma once

#include "control/engine/DisplayDirectory.h"
#include "control/engine/OperationHandlers.h"
#include "control/foundation/CallStyle.h"
#include "control/store/ControlContext.h"
#include "control/store/ControlEnvironment.h"
#include "core/settings/DockSettings.h"

namespace moorlane {

class StateReport {
  public:
    // The environment must outlive this value.
    StateReport(ControlEnvironment &environment, CallStyle style);

    OperationOutcome getState(const DockSettings &settings, const ControlContext &context) const;

  private:
    ControlEnvironment &environment_;
    CallStyle style_;
};

// Registers get_state.
void addStateReportOperations(OperationHandlers &handlers);

} // namespace moorlane
