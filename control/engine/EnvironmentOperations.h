// The two operations that tell a caller what this process can do before it tries anything:
// get_environment (how the process runs, what each capability may do here, what the settings
// ask for that is out of reach, how the docks live beside the macOS Dock, whether the app runs)
// and describe (the guide for assistants as JSON).
//
//     OperationHandlers handlers;
//     addEnvironmentOperations(handlers);   // registers get_environment and describe
//
// Both only read, never fail, and report the control process's own view: its permissions may
// differ from the running application's.
#pragma once

#include "control/engine/OperationHandlers.h"

namespace moorlane {

class EnvironmentOperations {
  public:
    EnvironmentOperations() = delete;

    static OperationOutcome getEnvironment(ControlEngine &engine, OperationCall &call);
    static OperationOutcome describe(ControlEngine &engine, OperationCall &call);
};

// Registers get_environment and describe.
void addEnvironmentOperations(OperationHandlers &handlers);

} // namespace moorlane
