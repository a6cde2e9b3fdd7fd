/*
 * Brings the stored appearance values of one dock into their ranges, copies them from the values
 * in effect, and writes and reads them as a keyed object. An absent field survives all of this as
 * absent, so a dock keeps following the global option there. Decoding does not call normalize(),
 * so whoever needs values within range calls it after reading or assigning. The member names are
 * spelled out separately for writing and for reading, and the two lists must agree.
 */
#include "core/model/DockAppearanceOverrides.h"

#include <cmath>

namespace moorlane {

namespace {

// Changes the value in place. An absent value stays absent, because giving it a bound would turn
// "follow the global option" into an override. For iconSize (24 to 128), 300 becomes 128 and 10
// becomes 24.
void limit(std::optional<double> &value, DockAppearanceOverrides::Range range) {
    if (!value) {
        return;
    }
    // The finite test has to come first: NaN fails both comparisons and would otherwise be kept.
    // It also sends positive infinity to the lower bound, not the upper one.
    if (!std::isfinite(*value) || *value <= range.lower) {
        *value = range.lower; // also turns -0 into 0 where the lower bound is 0
    } else if (*value > range.upper) {
        *value = range.upper;
    }
}

} // namespace

DockAppearanceOverrides
DockAppearanceOverrides::capturing(const EffectiveDockAppearance &appearance) {
    DockAppearanceOverrides overrides;
    overrides.iconSize = appearance.iconSize;
    overrides.magnification = appearance.magnification;
    overrides.magnifiedSize = appearance.magnifiedSize;
    overrides.spacing = appearance.spacing;
    overrides.edgeMargin = appearance.edgeMargin;
    overrides.appearance = appearance.appearance;
    overrides.backgroundOpacity = appearance.backgroundOpacity;
    overrides.fadeWhenOverlapped = appearance.fadeWhenOverlapped;
    overrides.roundness = appearance.roundness;
    overrides.showIndicators = appearance.showIndicators;
    overrides.showLabels = appearance.showLabels;
    overrides.showBadges = appearance.showBadges;
    return overrides;
}

// Each field is limited on its own, with no check between fields: an iconSize of 128 next to a
// magnifiedSize of 32 passes unchanged.
void DockAppearanceOverrides::normalize() {
    limit(iconSize, iconSizeRange);
    limit(magnifiedSize, magnifiedSizeRange);
    limit(spacing, spacingRange);
    limit(edgeMargin, edgeMarginRange);
    limit(backgroundOpacity, backgroundOpacityRange);
    limit(roundness, roundnessRange);
}

void DockAppearanceOverrides::encode(Encoder &encoder) const {
    encoder.beginObject(); // no overrides is {}, never null
    encoder.encodeIfPresent("iconSize", iconSize);
    encoder.encodeIfPresent("magnification", magnification);
    encoder.encodeIfPresent("magnifiedSize", magnifiedSize);
    encoder.encodeIfPresent("spacing", spacing);
    encoder.encodeIfPresent("edgeMargin", edgeMargin);
    encoder.encodeIfPresent("appearance", appearance);
    encoder.encodeIfPresent("backgroundOpacity", backgroundOpacity);
    encoder.encodeIfPresent("backgroundTint", backgroundTint);
    encoder.encodeIfPresent("fadeWhenOverlapped", fadeWhenOverlapped);
    encoder.encodeIfPresent("roundness", roundness);
    encoder.encodeIfPresent("showIndicators", showIndicators);
    encoder.encodeIfPresent("showLabels", showLabels);
    encoder.encodeIfPresent("showBadges", showBadges);
}

// A key that differs from the one encode() writes would read back as absent, and the dock would
// silently return to the global option.
DockAppearanceOverrides DockAppearanceOverrides::decode(const Decoder &decoder) {
    DockAppearanceOverrides overrides;
    overrides.iconSize = decoder.decodeIfPresent<double>("iconSize");
    overrides.magnification = decoder.decodeIfPresent<bool>("magnification");
    overrides.magnifiedSize = decoder.decodeIfPresent<double>("magnifiedSize");
    overrides.spacing = decoder.decodeIfPresent<double>("spacing");
    overrides.edgeMargin = decoder.decodeIfPresent<double>("edgeMargin");
    overrides.appearance = decoder.decodeIfPresent<DockAppearance>("appearance");
    overrides.backgroundOpacity = decoder.decodeIfPresent<double>("backgroundOpacity");
    overrides.backgroundTint = decoder.decodeIfPresent<DockBackgroundTint>("backgroundTint");
    overrides.fadeWhenOverlapped = decoder.decodeIfPresent<bool>("fadeWhenOverlapped");
    overrides.roundness = decoder.decodeIfPresent<double>("roundness");
    overrides.showIndicators = decoder.decodeIfPresent<bool>("showIndicators");
    overrides.showLabels = decoder.decodeIfPresent<bool>("showLabels");
    overrides.showBadges = decoder.decodeIfPresent<bool>("showBadges");
    return overrides;
}

} // namespace moorlane
