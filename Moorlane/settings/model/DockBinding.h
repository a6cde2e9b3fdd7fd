// Two-way bindings of the dock inspector's controls to one field of one dock: a read gives the
// field of that dock in the model's current settings (the fallback once the dock is gone), a write
// is one funnel edit under the pair of the dock's UUID and the field's name, so quick changes of
// one option of one dock merge into one undo step while those of two options never do.
//
//     ui::Binding<bool> shown = model.dockBinding(dockID, DockFields::enabled, true);
//     shown.set(false);                     // one step; a second write soon after merges into it
#pragma once

#include "Moorlane/settings/model/MergeKey.h"
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "core/model/DockConfig.h"
#include "core/settings/DockSettings.h"
#include "platform/ui/State.h"

#include <memory>
#include <string_view>

namespace moorlane {

// A field of a dock: the stable name its merge key carries, how it is read and how it is set.
template <class T> struct DockField {
    std::string_view name;
    T (*get)(const DockConfig &dock);
    void (*set)(DockConfig &dock, const T &value);
};

namespace DockFields {
inline constexpr DockField<bool> enabled{
    "enabled", [](const DockConfig &dock) { return dock.enabled; },
    [](DockConfig &dock, const bool &value) { dock.enabled = value; }};
inline constexpr DockField<RunningAppMonitorScope> runningAppMonitorScope{
    "runningAppMonitorScope", [](const DockConfig &dock) { return dock.runningAppMonitorScope; },
    [](DockConfig &dock, const RunningAppMonitorScope &value) {
        dock.runningAppMonitorScope = value;
    }};
inline constexpr DockField<bool> runningAppsOnCurrentDesktops{
    "runningAppsOnCurrentDesktops",
    [](const DockConfig &dock) { return dock.runningAppsOnCurrentDesktops; },
    [](DockConfig &dock, const bool &value) { dock.runningAppsOnCurrentDesktops = value; }};
// Writing start clears the stored value.
inline constexpr DockField<TabSwitcherPlacement> effectiveTabSwitcher{
    "effectiveTabSwitcher", [](const DockConfig &dock) { return dock.effectiveTabSwitcher(); },
    [](DockConfig &dock, const TabSwitcherPlacement &value) {
        dock.setEffectiveTabSwitcher(value);
    }};
} // namespace DockFields

// The merge key of one field of one dock.
inline MergeKey dockFieldKey(const Uuid &dockID, std::string_view field) {
    return MergeKey::list({MergeKey::uuid(dockID), MergeKey::text(field)});
}

// The state and history belong to `owner`: once it is gone, reads give the fallback and writes
// do nothing. A write for a dock the settings no longer hold changes nothing.
template <class T>
ui::Binding<T> dockBinding(std::weak_ptr<const void> owner, const SettingsModelState &state,
                           SettingsEditHistory &history, const Uuid &dockID, DockField<T> field,
                           T fallback) {
    return {[owner, &state, dockID, field, fallback]() -> T {
                if (owner.expired()) {
                    return fallback;
                }
                const std::optional<DockConfig> dock = state.settings().dock(dockID);
                return dock ? field.get(*dock) : fallback;
            },
            [owner, &state, &history, dockID, field](T value) {
                if (owner.expired() || !state.settings().dock(dockID)) {
                    return;
                }
                history.mutate(dockFieldKey(dockID, field.name),
                               [dockID, field, value](DockSettings &settings) {
                                   settings.updateDock(dockID, [field, value](DockConfig &dock) {
                                       field.set(dock, value);
                                   });
                               });
            }};
}

} // namespace moorlane
