// One dock's own values for the thirteen global appearance options. An absent field means the
// dock follows the global option; EffectiveDockAppearance holds the thirteen values that apply.
//
//     DockAppearanceOverrides overrides;
//     overrides.iconSize = 300;
//     overrides.normalize();                  // iconSize 128: the largest a dock allows
//     encodeValue(overrides);                 // {"iconSize": 128.0}
//
// Reading takes the stored values as they are; ranges apply only through normalize().
#pragma once

#include "foundation/Coding.h"
#include "core/model/DockBackgroundTint.h"
#include "core/model/DockOptions.h"

#include <optional>

namespace moorlane {

struct EffectiveDockAppearance {
    double iconSize = 0;
    bool magnification = false;
    double magnifiedSize = 0;
    double spacing = 0;
    double edgeMargin = 0;
    DockAppearance appearance = DockAppearance::glass;
    double backgroundOpacity = 0;
    DockBackgroundTint backgroundTint = DockBackgroundTint::none;
    bool fadeWhenOverlapped = false;
    double roundness = 0;
    bool showIndicators = false;
    bool showLabels = false;
    bool showBadges = false;

    friend bool operator==(const EffectiveDockAppearance &,
                           const EffectiveDockAppearance &) = default;
};

struct DockAppearanceOverrides {
    // The range a present value is brought into.
    struct Range {
        double lower;
        double upper;
    };
    static constexpr Range iconSizeRange{24, 128};
    static constexpr Range magnifiedSizeRange{32, 256};
    static constexpr Range spacingRange{0.02, 0.4};
    static constexpr Range edgeMarginRange{0, 40};
    static constexpr Range backgroundOpacityRange{0.2, 1};
    static constexpr Range roundnessRange{0, 0.5};

    std::optional<double> iconSize;
    std::optional<bool> magnification;
    std::optional<double> magnifiedSize;
    std::optional<double> spacing;
    std::optional<double> edgeMargin;
    std::optional<DockAppearance> appearance;
    std::optional<double> backgroundOpacity;
    std::optional<DockBackgroundTint> backgroundTint;
    std::optional<bool> fadeWhenOverlapped;
    std::optional<double> roundness;
    std::optional<bool> showIndicators;
    std::optional<bool> showLabels;
    std::optional<bool> showBadges;

    // Every field absent: the dock follows every global option.
    DockAppearanceOverrides() = default;

    // Every field present with the effective value, except backgroundTint, which stays absent so
    // that the dock keeps following the global tint.
    static DockAppearanceOverrides capturing(const EffectiveDockAppearance &appearance);

    // Brings present real values into their ranges (the lower bound for a value that is not
    // finite); absent values, truth values and enumerations are left alone.
    void normalize();

    friend bool operator==(const DockAppearanceOverrides &,
                           const DockAppearanceOverrides &) = default;

    void encode(Encoder &encoder) const;
    static DockAppearanceOverrides decode(const Decoder &decoder);
};

} // namespace moorlane
