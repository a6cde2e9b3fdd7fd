// Two-way bindings of the settings pages' controls to one field of the document: a read gives
// the field of the model's current settings, a write is one funnel edit under the field's key,
// so the writes of one slider drag merge into one undo step. The magnified size goes through its
// setter, which also remembers the chosen value.
//
//     ui::Binding<double> size = model.binding(SettingsFields::iconSize);
//     size.set(60);                         // one step; 0.1 s later, 61 merges into it
#pragma once

#include "Moorlane/settings/model/MergeKey.h"
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "core/settings/DockSettings.h"
#include "platform/ui/State.h"

#include <memory>
#include <string_view>
#include <type_traits>

namespace moorlane {

// A field of the document and the text that names it as a merge key.
template <class T> struct SettingsField {
    T DockSettings::*member;
    std::string_view key;
};

namespace SettingsFields {
inline constexpr SettingsField<double> iconSize{&DockSettings::iconSize,
                                                SettingsFieldKeys::iconSize};
inline constexpr SettingsField<double> magnifiedSize{&DockSettings::magnifiedSize,
                                                     SettingsFieldKeys::magnifiedSize};
} // namespace SettingsFields

// The state and history belong to `owner`: once it is gone, reads give the field's default and
// writes do nothing.
template <class T>
ui::Binding<T> settingsBinding(std::weak_ptr<const void> owner, const SettingsModelState &state,
                               SettingsEditHistory &history, SettingsField<T> field) {
    return {[owner, &state, field]() -> T {
                if (owner.expired()) {
                    return T{};
                }
                return state.settings().*field.member;
            },
            [owner, &history, field](T value) {
                if (owner.expired()) {
                    return;
                }
                if constexpr (std::is_same_v<T, double>) {
                    if (field.member == &DockSettings::magnifiedSize) {
                        history.setMagnifiedSize(value);
                        return;
                    }
                }
                history.mutate(MergeKey::text(field.key),
                               [field, value](DockSettings &settings) {
                                   settings.*field.member = value;
                               });
            }};
}

} // namespace moorlane
