// The rows of OptionTable::all(), built in OptionRows.cpp; only OptionTable.cpp calls this.
#pragma once

#include "control/foundation/ControlOption.h"

#include <vector>

namespace moorlane::internal {

std::vector<ControlOption> optionRows();

} // namespace moorlane::internal
