// The appearance that applies to one dock, combined from its overrides and the global options.
#include "core/settings/DockSettings.h"

namespace moorlane {

EffectiveDockAppearance DockSettings::effectiveAppearance(std::optional<Uuid> dockID) const {
    EffectiveDockAppearance effective{iconSize,          magnification,  magnifiedSize,
                                      spacing,           edgeMargin,     appearance,
                                      backgroundOpacity, backgroundTint, fadeWhenOverlapped,
                                      roundness,         showIndicators, showLabels,
                                      showBadges};
    const auto found = dockID ? dock(*dockID) : std::nullopt;
    if (found && found->appearanceOverrides) {
        // The record alone decides; the dock's own size, magnification and zone are not asked.
        const DockAppearanceOverrides &record = *found->appearanceOverrides;
        effective.iconSize = record.iconSize.value_or(effective.iconSize);
        effective.magnification = record.magnification.value_or(effective.magnification);
        effective.magnifiedSize = record.magnifiedSize.value_or(effective.magnifiedSize);
        effective.spacing = record.spacing.value_or(effective.spacing);
        effective.edgeMargin = record.edgeMargin.value_or(effective.edgeMargin);
        effective.appearance = record.appearance.value_or(effective.appearance);
        effective.backgroundOpacity =
            record.backgroundOpacity.value_or(effective.backgroundOpacity);
        effective.backgroundTint = record.backgroundTint.value_or(effective.backgroundTint);
        effective.fadeWhenOverlapped =
            record.fadeWhenOverlapped.value_or(effective.fadeWhenOverlapped);
        effective.roundness = record.roundness.value_or(effective.roundness);
        effective.showIndicators = record.showIndicators.value_or(effective.showIndicators);
        effective.showLabels = record.showLabels.value_or(effective.showLabels);
        effective.showBadges = record.showBadges.value_or(effective.showBadges);
    } else if (found) {
        if (found->usesOwnIconSize()) {
            effective.iconSize = found->iconSize();
        }
        // A dock in a free zone is not magnified unless it says so.
        effective.magnification =
            found->magnification().value_or(found->zone ? false : effective.magnification);
    }
    // Written so that a NaN on either side also gives the icon size.
    if (!(effective.iconSize <= effective.magnifiedSize)) {
        effective.magnifiedSize = effective.iconSize;
    }
    return effective;
}

} // namespace moorlane
