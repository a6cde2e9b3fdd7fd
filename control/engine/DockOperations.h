// The dock operations: add_dock creates one dock at one free edge of one display, with the
// content, items, alignment, icon size, full-screen behaviour and automatic hiding the call
// names, and reports it with the dock JSON, the options the document rules moved as well and
// the warnings on whether it will show.
//
//     OperationHandlers handlers;
//     addDockOperations(handlers);     // registers add_dock
//
// Each edge of a display holds at most one dock (a dock in a zone holds none), and a document
// at most 64. A refused call changes nothing. Whether a first settings file may be written with
// no display visible is for the control session to decide, not for the operation.
#pragma once

#include "control/engine/OperationHandlers.h"

namespace moorlane {

class DockOperations {
  public:
    DockOperations() = delete;

    static OperationOutcome addDock(ControlEngine &engine, OperationCall &call);
};

// Registers add_dock.
void addDockOperations(OperationHandlers &handlers);

} // namespace moorlane
