// The control layer's side of the settings store: how a failure of the configuration model or
// the store reads to a control caller.
//
//     try { settings.updateLayout(context, edit); }
//     catch (...) { throw ControlStore::controlError(std::current_exception()); }
//
// Capacities, the size of the document and the highest content revision give limit_reached;
// every other failure is internal_error. A ControlError passes unchanged.
#pragma once

#include "control/foundation/ControlError.h"

#include <exception>

namespace moorlane {

class ControlStore {
  public:
    ControlStore() = delete;

    static ControlError controlError(const std::exception_ptr &error);
};

} // namespace moorlane
