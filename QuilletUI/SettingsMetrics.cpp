/*
 * Rounds the user's text scale to quarter steps and provides the environment keys for that scale,
 * the detail width and the section probe name.
 */
#include "QuilletUI/SettingsMetrics.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

double SettingsTextScale::clamped(double scale) {
    // Infinity gives 1, not 2, as this test comes before the cap.
    if (!std::isfinite(scale) || scale < 1) {
        return 1.0;
    }
    // Quarter steps, halves away from zero.
    return std::round(std::min(scale, 2.0) * 4) / 4;
}

const ui::EnvironmentKey<double> &settingsTextScaleKey() {
    static const ui::EnvironmentKey<double> key{"settingsTextScale", 1.0};
    return key;
}

const ui::EnvironmentKey<double> &detailWidthKey() {
    static const ui::EnvironmentKey<double> key{"detailWidth", 826.0};
    return key;
}

const ui::EnvironmentKey<std::optional<std::string>> &sectionProbeKey() {
    static const ui::EnvironmentKey<std::optional<std::string>> key{"sectionProbe", std::nullopt};
    return key;
}

} // namespace moorlane
