// Binding an item call to one list and one tab at its content revision, reading the tab, and
// changing it through the configuration model's guarded content path.
//
//     ListBinding lists(environment, CallStyle::tool);
//     ListBase base = lists.listBase(target, resolver);
//     ListHandle handle = lists.bind(base, settings, arguments.string("tab"), "tab", context);
//     DockLayout items = lists.layout(handle, settings);
//     lists.mutate(handle, settings, [id](DockLayout &layout) { layout.remove(id); });
//
// A change lands on the tab and revision the call was bound to, or fails and changes nothing.
// A change that changes nothing moves no revision and creates no list. A dock's own list that
// does not exist yet reads as empty and is created, with one tab "General", by its first change.
// Edits must be pure: each is applied twice (once to see whether it changes anything, once in
// the guarded update) and must give the same result both times.
#pragma once

#include "control/engine/ListHandle.h"
#include "control/engine/ReferenceResolver.h"
#include "control/foundation/CallStyle.h"
#include "control/foundation/JSONObject.h"
#include "control/store/ControlContext.h"
#include "control/store/ControlEnvironment.h"
#include "core/settings/DockSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ListBinding {
  public:
    using Edit = std::function<void(DockLayout &)>;

    // The environment must outlive this value.
    ListBinding(ControlEnvironment &environment, CallStyle style);

    // A resolver of these settings with a display directory of this call.
    ReferenceResolver resolver(const DockSettings &settings) const;
    // The same reading `settings` in place (ReferenceResolver::over).
    ReferenceResolver resolverOver(const DockSettings &settings) const;

    // The list a resolved target names; the target was resolved against the same settings.
    ListBase listBase(const ListTarget &target, const ReferenceResolver &resolver) const;
    // Binds the tab the argument names (by ID or name), else the primary tab. Throws
    // tab_not_found, ambiguous_tab and, for states a correct caller cannot reach,
    // internal_error.
    ListHandle bind(const ListBase &base, const DockSettings &settings,
                    const std::optional<std::string> &tab, std::string_view parameter,
                    const ControlContext &context) const;
    const DockTab &resolveTab(const std::optional<std::string> &tab, const DockTabSet &set,
                              std::string_view parameter, std::string_view listName) const;
    // The bound tab's items; empty for an own list still to be created.
    DockLayout layout(const ListHandle &handle, const DockSettings &settings) const;
    // Whether an earlier change of this call created the own list the handle planned.
    static bool plannedSetExists(const ListHandle &handle, const DockSettings &settings);

    // One change of the bound tab. On success the settings hold it and the handle's context the
    // new revision; on failure (limit_reached, internal_error) neither changes.
    void mutate(ListHandle &handle, DockSettings &settings, const Edit &edit) const;
    // The tab's items replaced by `items`.
    void mutateSetItems(ListHandle &handle, DockSettings &settings, const DockLayout &items) const;
    // The tab's items replaced by a copy of `source` with fresh IDs.
    void mutateCopyItems(ListHandle &handle, DockSettings &settings,
                         const DockLayout &source) const;

    // "tab" and "tab_shown_by" of item payloads.
    JSONObject tabPayload(const ListHandle &handle, const DockSettings &settings) const;
    // The same with a resolver of those settings that the caller has already.
    static JSONObject tabPayload(const ListHandle &handle, const ReferenceResolver &resolver);
    static JSONValue tabJSON(const ListHandle &handle);
    // The references of the docks that show the bound tab now, in document order.
    static std::vector<std::string> tabShownBy(const ListHandle &handle,
                                               const ReferenceResolver &resolver);
    // The docks that show the handle's set, in document order: for the shared set every dock
    // that neither mirrors the macOS Dock nor uses its own items; for an own set that dock
    // while it uses it.
    static std::vector<const DockConfig *> candidateDocks(const ListHandle &handle,
                                                          const DockSettings &settings);

    // "Call get_state and try again." / "Run radozov state and try again."
    std::string stateHint() const;

  private:
    // The steps every form of mutate shares; `unchanged` tells whether the edit would leave
    // the current items as they are.
    void change(ListHandle &handle, DockSettings &settings, const Edit &edit,
                const std::function<bool(const DockLayout &current)> &unchanged) const;

    ControlEnvironment &environment_;
    CallStyle style_;
};

} // namespace moorlane
