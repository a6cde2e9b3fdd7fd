// The item operations list_items, add_item, remove_item and move_item, each one way along the
// item road (ItemRoad), and where an item goes when it is moved.
//
//     OperationHandlers handlers;
//     addItemOperations(handlers);       // registers the four handlers
//     ItemOperations::moveDestination(ReferenceResolver::Position::end(), 2, layout, "shared
//     list");
#pragma once

#include "control/engine/ItemRoad.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace moorlane {

class ItemOperations {
  public:
    ItemOperations() = delete;

    static OperationOutcome listItems(ControlEngine &engine, OperationCall &call);
    static OperationOutcome addItem(ControlEngine &engine, OperationCall &call);
    static OperationOutcome removeItem(ControlEngine &engine, OperationCall &call);
    static OperationOutcome moveItem(ControlEngine &engine, OperationCall &call);

    // The offset DockLayout::move takes to put the item now at `from` where `position` says;
    // throws invalid_position for a number outside the list or the item itself as reference.
    static std::int64_t moveDestination(const ReferenceResolver::Position &position,
                                        std::size_t from, const DockLayout &layout,
                                        std::string_view listName);
};

// Registers list_items, add_item, remove_item and move_item.
void addItemOperations(OperationHandlers &handlers);

} // namespace moorlane
