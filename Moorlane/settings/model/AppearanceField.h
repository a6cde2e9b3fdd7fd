// The thirteen appearance options a dock can give itself, as one table: each field's stable name,
// where the dock's own value, the value in effect and the global option live, the range a real
// value is kept in (a value that is not finite becomes its lower bound), and how its value reads.
// The one write sets or clears a dock's own value through the edit funnel as one undo step and
// says when the field turns from following the defaults to the dock's own or back.
//
//     setAppearanceOverride(state, history, backend, std::optional(60.0), dockID,
//                           AppearanceFields::iconSize, "Icon size");   // "Icon size: Own value"
//     isAppearanceInherited(settings, dockID, AppearanceFields::iconSize);      // false
//
// Main thread.
#pragma once

#include "Moorlane/settings/model/MergeKey.h"
#include "Moorlane/settings/model/SettingsBackend.h"
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "core/model/DockAppearanceOverrides.h"
#include "core/settings/DockSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

// How a field's value is written in its labels.
enum class AppearanceValueText { points, percent, twicePercent, onOff, style, tint };

template <class T> struct AppearanceField {
    // The dock's own value's key in the settings file, and the second half of its merge key.
    std::string_view name;
    std::optional<T> DockAppearanceOverrides::*own;
    T EffectiveDockAppearance::*effective;
    T DockSettings::*global;
    // Real fields only.
    std::optional<DockAppearanceOverrides::Range> range;
    AppearanceValueText text;
};

namespace AppearanceFields {
using Overrides = DockAppearanceOverrides;
using Effective = EffectiveDockAppearance;
using Text = AppearanceValueText;
inline constexpr AppearanceField<double> iconSize{"iconSize",
                                                  &Overrides::iconSize,
                                                  &Effective::iconSize,
                                                  &DockSettings::iconSize,
                                                  Overrides::iconSizeRange,
                                                  Text::points};
inline constexpr AppearanceField<bool> magnification{"magnification",
                                                     &Overrides::magnification,
                                                     &Effective::magnification,
                                                     &DockSettings::magnification,
                                                     std::nullopt,
                                                     Text::onOff};
inline constexpr AppearanceField<double> magnifiedSize{"magnifiedSize",
                                                       &Overrides::magnifiedSize,
                                                       &Effective::magnifiedSize,
                                                       &DockSettings::magnifiedSize,
                                                       Overrides::magnifiedSizeRange,
                                                       Text::points};
inline constexpr AppearanceField<double> spacing{"spacing",
                                                 &Overrides::spacing,
                                                 &Effective::spacing,
                                                 &DockSettings::spacing,
                                                 Overrides::spacingRange,
                                                 Text::percent};
inline constexpr AppearanceField<double> edgeMargin{"edgeMargin",
                                                    &Overrides::edgeMargin,
                                                    &Effective::edgeMargin,
                                                    &DockSettings::edgeMargin,
                                                    Overrides::edgeMarginRange,
                                                    Text::points};
inline constexpr AppearanceField<DockAppearance> appearance{
    "appearance",           &Overrides::appearance,
    &Effective::appearance, &DockSettings::appearance,
    std::nullopt,           Text::style};
inline constexpr AppearanceField<double> backgroundOpacity{"backgroundOpacity",
                                                           &Overrides::backgroundOpacity,
                                                           &Effective::backgroundOpacity,
                                                           &DockSettings::backgroundOpacity,
                                                           Overrides::backgroundOpacityRange,
                                                           Text::percent};
inline constexpr AppearanceField<DockBackgroundTint> backgroundTint{"backgroundTint",
                                                                    &Overrides::backgroundTint,
                                                                    &Effective::backgroundTint,
                                                                    &DockSettings::backgroundTint,
                                                                    std::nullopt,
                                                                    Text::tint};
inline constexpr AppearanceField<bool> fadeWhenOverlapped{"fadeWhenOverlapped",
                                                          &Overrides::fadeWhenOverlapped,
                                                          &Effective::fadeWhenOverlapped,
                                                          &DockSettings::fadeWhenOverlapped,
                                                          std::nullopt,
                                                          Text::onOff};
inline constexpr AppearanceField<double> roundness{"roundness",
                                                   &Overrides::roundness,
                                                   &Effective::roundness,
                                                   &DockSettings::roundness,
                                                   Overrides::roundnessRange,
                                                   Text::twicePercent};
inline constexpr AppearanceField<bool> showIndicators{"showIndicators",
                                                      &Overrides::showIndicators,
                                                      &Effective::showIndicators,
                                                      &DockSettings::showIndicators,
                                                      std::nullopt,
                                                      Text::onOff};
inline constexpr AppearanceField<bool> showLabels{"showLabels",           &Overrides::showLabels,
                                                  &Effective::showLabels, &DockSettings::showLabels,
                                                  std::nullopt,           Text::onOff};
inline constexpr AppearanceField<bool> showBadges{"showBadges",           &Overrides::showBadges,
                                                  &Effective::showBadges, &DockSettings::showBadges,
                                                  std::nullopt,           Text::onOff};
} // namespace AppearanceFields

// The state lines and announcements of a dock's appearance fields, looked up and filled in.
struct DockAppearanceCopy {
    DockAppearanceCopy() = delete;
    // "As Default (%@)" or "Own value: %@" with the formatted value.
    static std::string state(bool inherited, const std::string &value);
    // "%@: As Default" or "%@: Own value" with the control's title.
    static std::string announcement(const std::string &title, bool inherited);
};

// The merge key of one of a dock's appearance fields: never that of the global option.
inline MergeKey appearanceFieldKey(const Uuid &dockID, std::string_view field) {
    return MergeKey::list({MergeKey::uuid(dockID), MergeKey::text(field)});
}

// The override record of the first dock with that ID; none for an unknown dock or one without.
const DockAppearanceOverrides *appearanceOverrides(const DockSettings &settings,
                                                   const Uuid &dockID);

// Whether the dock follows the global option: true for an unknown dock, one without a record,
// and an absent field.
template <class T>
bool isAppearanceInherited(const DockSettings &settings, const Uuid &dockID,
                           const AppearanceField<T> &field) {
    const DockAppearanceOverrides *own = appearanceOverrides(settings, dockID);
    return own == nullptr || !(own->*field.own).has_value();
}

// A value makes the field the dock's own (kept in the field's range by normalisation); none
// makes it follow the global option again. A value is merged into the previous undo step of the
// same field of the same dock within the history's merge window; a reset is a step of its own. An
// unknown dock, a refused change or a shut-down manager change nothing and announce nothing;
// with a title, a change of the inherited state is announced.
template <class T>
void setAppearanceOverride(const SettingsModelState &state, SettingsEditHistory &history,
                           SettingsBackend &backend, std::optional<T> value, const Uuid &dockID,
                           const AppearanceField<T> &field,
                           const std::optional<std::string> &title) {
    const bool before = isAppearanceInherited(state.settings(), dockID, field);
    const std::optional<MergeKey> key =
        value ? std::optional(appearanceFieldKey(dockID, field.name)) : std::nullopt;
    history.mutate(key, [value, dockID, own = field.own](DockSettings &settings) {
        settings.setAppearanceOverride(value, dockID, own);
    });
    const bool after = isAppearanceInherited(state.settings(), dockID, field);
    if (title && before != after) {
        backend.announce(DockAppearanceCopy::announcement(*title, after));
    }
}

} // namespace moorlane
