// The handlers of the control operations: what each operation does once the engine has found
// it, refused what may not run, checked its arguments and made its working copy.
//
// One table maps each operation of OperationTable to its handler. The engine's own table is
// `builtIn()`: each family of operations registers its handlers there with one call of its own,
// such as an `addDockOperations(table)`, so adding a family touches one line of that list and none
// of the dispatch. Tests build their own table the same way:
//
//     OperationHandlers handlers;
//     handlers.add("get_state", [](ControlEngine &, OperationCall &call) {
//         return OperationOutcome{.summary = "Read."};
//     });
//     ControlEngine engine(environment, CallStyle::tool,
//                          std::make_shared<const OperationHandlers>(std::move(handlers)));
//
// A handler returns its outcome or throws a ControlError; it changes nothing but the working copy
// it is given (`OperationCall::changeable`, only for operations that write).
#pragma once

#include "control/foundation/Arguments.h"
#include "control/foundation/JSONObject.h"
#include "control/store/ControlContext.h"
#include "foundation/Bytes.h"
#include "core/model/DockItem.h"
#include "core/settings/DockSettings.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ControlEngine;

// What one operation hands back to the engine (ControlEngine::Outcome).
struct OperationOutcome {
    // One sentence.
    std::string summary{};
    JSONObject payload{};
    std::vector<std::string> warnings{};
    // Bytes to be written as the new settings file as they are (only undo has them); they count
    // as a change and are not judged by the settings rules, being a real earlier file.
    std::optional<Bytes> rawBytes{};
    std::optional<std::string> backupName{};
    std::optional<Bytes> documentBytes{};
    std::vector<DockItem> presetTargets{};
};

// What one operation is given: the validated arguments, the call's context and the settings.
class OperationCall {
  public:
    // `start`, when given, is the caller's settings as the call began, which stay as they are
    // until it returns; for an operation that writes, `settings` starts as a copy of them.
    OperationCall(const Arguments &arguments, DockSettings &settings, const ControlContext &context,
                  const DockSettings *start = nullptr);

    const Arguments &arguments() const { return arguments_; }
    const ControlContext &context() const { return context_; }
    // The settings as the operation sees them (for one that writes, its working copy).
    const DockSettings &settings() const { return settings_; }
    // The working copy to change. Only operations that write have one: an operation that only
    // reads gets the caller's own settings, which it must not change, so asking throws
    // std::logic_error.
    DockSettings &changeable();
    // The settings as the call began, equal to settings() while the operation has not asked for
    // its working copy, and kept as they are until the call returns: what reads them then need
    // not copy them. Null once changeable() was called, or when the caller gave none.
    const DockSettings *untouchedStart() const { return handedOut_ ? nullptr : start_; }

  private:
    const Arguments &arguments_;
    DockSettings &settings_;
    const ControlContext &context_;
    const DockSettings *start_;
    bool handedOut_ = false;
};

class OperationHandlers {
  public:
    using Handler = std::function<OperationOutcome(ControlEngine &engine, OperationCall &call)>;

    // The table the engine uses unless it is given another. Built once; never changes.
    static const std::shared_ptr<const OperationHandlers> &builtIn();

    // Registers the handler of an operation of OperationTable. Throws std::invalid_argument for
    // a name the table does not list and std::logic_error for one registered already: either is
    // a fault of the program, not of a call.
    void add(std::string_view operation, Handler handler);
    // The handler of the operation, or a null pointer when none is registered.
    const Handler *find(std::string_view operation) const;

  private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

} // namespace moorlane
