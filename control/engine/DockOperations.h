// The dock operations: add_dock creates one dock at one free edge of one display, with the
// content, items, alignment, icon size, full-screen behaviour and automatic hiding the call
// names; update_dock moves, aligns, switches on or off and reconfigures one dock, exchanging
// places with the dock at its target when asked; remove_dock deletes one dock with its own list;
// set_mode_for_all switches every dock to the shared list or to lists of their own. Each
// reports the docks with the dock JSON, the options the document rules moved as well and the
// warnings on whether they will show.
//
//     OperationHandlers handlers;
//     addDockOperations(handlers);     // registers add_dock, update_dock, remove_dock and
//                                      // set_mode_for_all
//
// Each edge of a display holds at most one dock (a dock in a zone holds none), and a document
// at most 64. Action Pads keep their own list: no call switches what they show. A refused call
// changes nothing. Whether a first settings file may be written with no display visible is for
// the control session to decide, not for the operation.
#pragma once

#include "control/engine/OperationHandlers.h"
#include "control/foundation/CallStyle.h"

#include <string>

namespace moorlane {

class DockOperations {
  public:
    DockOperations() = delete;

    static OperationOutcome addDock(ControlEngine &engine, OperationCall &call);
    static OperationOutcome updateDock(ControlEngine &engine, OperationCall &call);
    static OperationOutcome removeDock(ControlEngine &engine, OperationCall &call);
    static OperationOutcome setModeForAll(ControlEngine &engine, OperationCall &call);

    // The call that creates a dock, as a caller of that style writes it.
    static std::string createCall(CallStyle style);
};

// Registers add_dock, update_dock, remove_dock and set_mode_for_all.
void addDockOperations(OperationHandlers &handlers);

} // namespace moorlane
