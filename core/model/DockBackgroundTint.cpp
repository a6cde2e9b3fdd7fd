/*
 * Computes contrast ratios between colours and searches for a tinted background on which a
 * foreground stays readable. The search first moves the grey under the tint at full preferred
 * opacity, then keeps the last grey and thins the tint. Each candidate is judged by the same test,
 * and the first that passes is returned, so the result stays near the wanted look.
 */
#include "core/model/DockBackgroundTint.h"

#include <algorithm>
#include <cmath>

namespace moorlane::dockBackgroundTint {

namespace {

// Used for both the grey and the opacity: an opacity of 0.35 takes about 35 steps to run out.
constexpr double searchStep = 0.01;

// Undoes the sRGB transfer curve, since luminance must be summed from linear light.
double linearized(double component) {
    return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

double luminance(const RGBColor &color) {
    return 0.2126 * linearized(color.red) + 0.7152 * linearized(color.green) +
           0.0722 * linearized(color.blue);
}

RGBColor grey(double level) { return {level, level, level}; }

} // namespace

RGBColor mix(const RGBColor &top, const RGBColor &bottom, double alpha) {
    return {top.red * alpha + bottom.red * (1 - alpha),
            top.green * alpha + bottom.green * (1 - alpha),
            top.blue * alpha + bottom.blue * (1 - alpha)};
}

// Taking the larger luminance on top makes the argument order irrelevant. White against black
// gives 1.05 / 0.05 = 21.
double contrast(const RGBColor &a, const RGBColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<RGBColor> safeGround(const RGBColor &tint, double base, const RGBColor &foreground,
                                   double foregroundAlpha, double preferred,
                                   double minimumContrast) {
    // Not-a-number slips through both bounds tests of the grey search, and an infinite opacity
    // never falls to 0: either would loop for ever.
    if (!std::isfinite(preferred) || !std::isfinite(foregroundAlpha)) {
        return std::nullopt;
    }
    if (!std::isfinite(base)) {
        base = 0.5;
    }
    // The foreground is blended over the candidate first, so a translucent one is measured as it
    // will appear.
    const auto passes = [&](const RGBColor &ground) {
        return contrast(mix(foreground, ground, foregroundAlpha), ground) >= minimumContrast;
    };
    // A white foreground contrasts 21 with black and 1 with white, so the grey darkens.
    const double step =
        contrast(foreground, grey(0)) > contrast(foreground, grey(1)) ? -searchStep : searchStep;

    double level = base;
    for (;;) {
        const RGBColor ground = mix(tint, grey(level), preferred);
        if (passes(ground)) {
            return ground;
        }
        if (level <= 0 || level >= 1) {
            break;
        }
        // The clamp lands exactly on 0 or 1, so that end is tested before the loop stops.
        level = std::clamp(level + step, 0.0, 1.0);
    }
    for (double alpha = preferred; alpha > 0;) {
        const RGBColor ground = mix(tint, grey(level), alpha);
        if (passes(ground)) {
            return ground;
        }
        const double lowered = std::max(alpha - searchStep, 0.0);
        if (lowered == alpha) {
            break; // an opacity so large that the step no longer changes it
        }
        alpha = lowered;
    }
    return std::nullopt;
}

} // namespace moorlane::dockBackgroundTint
