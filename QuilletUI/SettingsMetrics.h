// The settings kit's layout constants and the user's text scale, with the environment values
// that the settings window puts into the tree of its pages.
//
//     ui::vstack({}, rows).padding(SettingsMetrics::rowPadding);
//     SettingsTextScale::clamped(1.3);                             // 1.25
//     page.environment(settingsTextScaleKey(), 1.5);               // every kit text grows
#pragma once

#include "platform/ui/Keys.h"

#include <array>
#include <optional>
#include <string>

namespace moorlane {

struct SettingsMetrics {
    static constexpr double cardRadius = 10;
    static constexpr double rowPadding = 14;
    static constexpr double pagePadding = 28;
    static constexpr double sidebarWidth = 214;
    static constexpr double contentWidth = 880;
    static constexpr double formMargin = 20;
    static constexpr double formRowInset = 10;
    static constexpr double formGroupMaxWidth = 704;
    static constexpr double dependentIndent = 20;
};

struct SettingsTextScale {
    static constexpr std::array<double, 5> choices{1.0, 1.25, 1.5, 1.75, 2.0};
    // The nearest choice: a value that is not a finite number, or below 1, is 1; above 2 it is 2;
    // halves go away from zero.
    static double clamped(double scale);
};

// The user's text scale (default 1): the kit's fonts and rows follow it.
const ui::EnvironmentKey<double> &settingsTextScaleKey();
// The width of the settings window's detail column (default 826).
const ui::EnvironmentKey<double> &detailWidthKey();
// The probe name of the view it stands in (probeFrame sets it; sections read it).
const ui::EnvironmentKey<std::optional<std::string>> &sectionProbeKey();

} // namespace moorlane
