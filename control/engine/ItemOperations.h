// The item operations list_items, add_item, update_item, remove_item, move_item, set_items and
// copy_items, each one way along the item road (ItemRoad), where an item goes when it is moved,
// and the lines that describe an update.
//
//     OperationHandlers handlers;
//     addItemOperations(handlers);       // registers the seven handlers
//     ItemOperations::itemChanges(before, after);   // {"style grid → list", "color none → blue"}
//     ItemOperations::moveDestination(ReferenceResolver::Position::end(), 2, layout, "shared
//     list");
#pragma once

#include "control/engine/ItemRoad.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ItemOperations {
  public:
    ItemOperations() = delete;

    static OperationOutcome listItems(ControlEngine &engine, OperationCall &call);
    static OperationOutcome addItem(ControlEngine &engine, OperationCall &call);
    static OperationOutcome removeItem(ControlEngine &engine, OperationCall &call);
    static OperationOutcome moveItem(ControlEngine &engine, OperationCall &call);
    static OperationOutcome updateItem(ControlEngine &engine, OperationCall &call);
    static OperationOutcome setItems(ControlEngine &engine, OperationCall &call);
    static OperationOutcome copyItems(ControlEngine &engine, OperationCall &call);

    // One line per option that differs, "<field> <old> → <new>", in a fixed order.
    static std::vector<std::string> itemChanges(const DockItem &from, const DockItem &to);

    // The offset DockLayout::move takes to put the item now at `from` where `position` says;
    // throws invalid_position for a number outside the list or the item itself as reference.
    static std::int64_t moveDestination(const ReferenceResolver::Position &position,
                                        std::size_t from, const DockLayout &layout,
                                        std::string_view listName);
};

// Registers the seven item operations.
void addItemOperations(OperationHandlers &handlers);

} // namespace moorlane
