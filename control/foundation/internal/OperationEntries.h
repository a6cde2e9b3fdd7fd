// The entries of OperationTable::all(), in three groups built in OperationTableDocks.cpp,
// OperationTableItems.cpp and OperationTableSettings.cpp; only OperationTable.cpp calls these.
#pragma once

#include "control/foundation/OperationSpec.h"

#include <vector>

namespace moorlane::internal {

// get_state to set_mode_for_all.
std::vector<OperationSpec> stateAndDockOperations();
// list_items to copy_items.
std::vector<OperationSpec> itemOperations();
// set_option to describe.
std::vector<OperationSpec> settingsOperations();

} // namespace moorlane::internal
