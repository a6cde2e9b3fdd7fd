/*
 * Gives an operation its call object and keeps the table that maps operation names to handlers.
 * The shared table is filled once, on first use, by one registration call per family, and is
 * handed out read-only from then on. A call object tracks whether its working copy was asked for,
 * which decides whether the starting settings may still stand in for the current ones.
 */
#include "control/engine/OperationHandlers.h"

#include "control/engine/DockOperations.h"
#include "control/engine/DockReports.h"
#include "control/engine/EnvironmentOperations.h"
#include "control/engine/HistoryOperations.h"
#include "control/engine/ItemOperations.h"
#include "control/engine/OptionOperations.h"
#include "control/engine/PresetOperations.h"
#include "control/engine/PresetReports.h"
#include "control/engine/StateReport.h"
#include "control/engine/TransferOperations.h"

#include "control/foundation/OperationTable.h"

#include <stdexcept>
#include <utility>

namespace moorlane {

// Holds references and a plain pointer, no copies, so the arguments, settings, context and start
// must outlive the call object.
OperationCall::OperationCall(const Arguments &arguments, DockSettings &settings,
                             const ControlContext &context, const DockSettings *start)
    : arguments_(arguments), settings_(settings), context_(context), start_(start) {}

DockSettings &OperationCall::changeable() {
    if (arguments_.spec().effect == OperationSpec::Effect::read) {
        throw std::logic_error(arguments_.spec().name + " only reads the settings");
    }
    // Set on the request itself, whether or not the handler then changes anything; from here on
    // untouchedStart() returns null.
    handedOut_ = true;
    return settings_;
}

const std::shared_ptr<const OperationHandlers> &OperationHandlers::builtIn() {
    // A function-local static is initialized once even when threads race to it, and a registration
    // that throws leaves it to be tried again on the next call.
    static const std::shared_ptr<const OperationHandlers> table = [] {
        auto handlers = std::make_shared<OperationHandlers>();
        // Each family of operations adds its handlers here, one call per family; an operation
        // without a handler is answered as listed but not implemented.
        addItemOperations(*handlers);
        addPresetReportOperations(*handlers);
        addPresetOperations(*handlers);
        addDockReportOperations(*handlers);
        addDockOperations(*handlers);
        addStateReportOperations(*handlers);
        addEnvironmentOperations(*handlers);
        addHistoryOperations(*handlers);
        addOptionOperations(*handlers);
        addTransferOperations(*handlers);
        return std::shared_ptr<const OperationHandlers>(std::move(handlers));
    }();
    return table;
}

void OperationHandlers::add(std::string_view operation, Handler handler) {
    if (OperationTable::find(operation) == nullptr) {
        throw std::invalid_argument("no operation " + std::string(operation) + " to handle");
    }
    if (!handler) {
        throw std::invalid_argument("an empty handler for " + std::string(operation));
    }
    // emplace() leaves an existing entry alone, so a duplicate name throws while the first handler
    // stays registered.
    if (!handlers_.emplace(std::string(operation), std::move(handler)).second) {
        throw std::logic_error("a second handler for " + std::string(operation));
    }
}

// The map's transparent comparison looks the name up without building a string. The pointer leads
// into the map's own node, so it stays valid while the table lives, even if more handlers are
// added.
const OperationHandlers::Handler *OperationHandlers::find(std::string_view operation) const {
    const auto found = handlers_.find(operation);
    return found == handlers_.end() ? nullptr : &found->second;
}

} // namespace moorlane
