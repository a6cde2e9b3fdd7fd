// The named colours of the system, each with one fixed light and one fixed dark sRGB value, so
// that tab colours, tints and control colours look the same in every run.
//
//     canvas.fill(dot, systemColor(SystemColor::blue, view.effectiveAppearance()));
#pragma once

#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"

namespace moorlane::platform {

enum class SystemColor {
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    cyan,
    blue,
    indigo,
    purple,
    pink,
    brown,
    gray,
    label,
    controlAccent,
    controlBackground,
    separator,
    white,
    black,
    // Texts below the label in emphasis: subtitles, captions, placeholders.
    secondaryLabel,
    tertiaryLabel,
    // Behind a selected row of a table that has key focus; white text on it keeps a contrast of
    // at least 4.5:1.
    selectedContentBackground,
};

Color systemColor(SystemColor color, Appearance appearance);

} // namespace moorlane::platform
