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
    // Text of less weight beside the label colour: subtitles, empty-state notes.
    secondaryLabel,
};

Color systemColor(SystemColor color, Appearance appearance);

} // namespace moorlane::platform
