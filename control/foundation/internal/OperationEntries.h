// The entries of OperationTable::all(), in three groups built in OperationTableDocks.cpp,
// OperationTableItems.cpp and OperationTableSettings.cpp; only OperationTable.cpp calls these.
#pragma once

#include "control/foundation/OperationSpec.h"

#include <utility>
#include <vector>

namespace moorlane::internal {

// The entries moved into one list: a braced list would copy each of them, and building the
// table is part of starting every radozov call.
template <typename... Entries> std::vector<OperationSpec> movedIntoList(Entries &&...entries) {
    std::vector<OperationSpec> list;
    list.reserve(sizeof...(entries));
    (list.push_back(std::forward<Entries>(entries)), ...);
    return list;
}

// get_state to set_mode_for_all.
std::vector<OperationSpec> stateAndDockOperations();
// list_items to copy_items.
std::vector<OperationSpec> itemOperations();
// set_option to describe.
std::vector<OperationSpec> settingsOperations();

} // namespace moorlane::internal
