// The checks and texts around lists that several docks see: refusals before a change (a list of
// the macOS Dock, the shared list named through one of several mirrored docks), the warnings
// after one (another tab shown, a mirrored list, a list nobody sees), the note on who shows the
// shared list, the report of tabs, the answer for a dock that shows the macOS Dock, and the
// switch of docks to lists of their own.
//
//     ListGuards guards(environment, CallStyle::tool);
//     guards.requireChangeable(target, resolver, "add_item");   // throws macos_dock_read_only
//     summary += guards.sharedNote(handle, settings);           // " (shown by 2 mirrored docks)"
//     warnings = guards.listWarnings(handle, settings);
#pragma once

#include "control/engine/ListBinding.h"
#include "control/engine/OperationHandlers.h"
#include "control/foundation/Arguments.h"

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ListGuards {
  public:
    // The environment must outlive this value.
    ListGuards(ControlEnvironment &environment, CallStyle style);

    // Throws macos_dock_read_only when the target is a dock that shows the macOS Dock.
    // `parameter` is the argument that named the list.
    void requireChangeable(const ListTarget &target, const ReferenceResolver &resolver,
                           std::string_view operation, std::string_view parameter = "dock") const;
    // Throws shared_list_affected when the shared list was named through a dock while two or
    // more docks show it.
    void requireNamedList(const ListHandle &handle, const DockSettings &settings,
                          std::string_view operation) const;

    // For the shared list " (shown by 2 mirrored docks, 1 more switched off)", else empty.
    static std::string sharedNote(const ListHandle &handle, const DockSettings &settings);
    // The warnings after a change of the list, in a fixed order.
    std::vector<std::string> listWarnings(const ListHandle &handle,
                                          const DockSettings &settings) const;
    // The docks that show the handle's set but another tab of it (or none), in document order.
    std::vector<std::string> docksShowingAnotherTab(const ListHandle &handle,
                                                    const DockSettings &settings) const;
    // The same two with a resolver the caller has already. Item changes leave the docks as
    // they are, so a resolver of the settings before the change writes the same references.
    std::vector<std::string> listWarnings(const ListHandle &handle, const DockSettings &settings,
                                          const ReferenceResolver &resolver) const;
    static std::vector<std::string> docksShowingAnotherTab(const ListHandle &handle,
                                                           const DockSettings &settings,
                                                           const ReferenceResolver &resolver);
    // One object per tab, in the set's order.
    static JSONValue tabsJSON(const DockTabSet &set);
    // The warning about docks that show a macOS Dock this process cannot read.
    std::vector<std::string> mirrorWarnings(const DockSettings &settings,
                                            const ReferenceResolver &resolver) const;
    // The answer of list_items for a dock that shows the macOS Dock.
    OperationOutcome listMirror(const DockConfig &dock, const Arguments &arguments,
                                const ReferenceResolver &resolver,
                                const DockSettings &settings) const;

    // Gives each of the docks a list of its own, all or none: limit_reached when a copy of the
    // shared list does not fit, and then the settings stay as they were. Action Pads keep what
    // they show; their IDs are returned, in the given order.
    std::vector<Uuid> switchToOwnItems(const std::vector<Uuid> &dockIDs,
                                       DockSettings &settings) const;
    // Every dock but the Action Pads to the shared list, all or none: limit_reached when a dock
    // does not show it afterwards, and then the settings stay as they were. The Action Pads that
    // keep a list of their own are returned, in document order.
    std::vector<Uuid> switchAllToSharedList(DockSettings &settings) const;
    // The settings with a fresh copy of the shared list for each of the docks that has no own
    // list yet.
    static DockSettings candidateWithOwnCopies(const std::vector<Uuid> &dockIDs,
                                               const DockSettings &settings);

  private:
    ControlEnvironment &environment_;
    CallStyle style_;
    ListBinding binding_;
};

} // namespace moorlane
