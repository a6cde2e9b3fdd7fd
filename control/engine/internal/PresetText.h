// Wording shared by the operations that change presets: how a preset is named in texts, the
// warning for a name the settings adjusted, and the internal error they share.
#pragma once

#include "control/engine/PresetReports.h"
#include "control/foundation/CallStyle.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/TextFold.h"
#include "core/settings/DockPreset.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace moorlane::internal {

// Longest echo of a preset's name in a text, in characters.
inline constexpr std::size_t shownPresetNameLimit = 80;

// The preset's shown name ("Preset <slot>" for none) as summaries and warnings quote it.
inline std::string shownPresetName(const DockPreset &preset) {
    return TextFold::shown(PresetReports::presetName(preset), shownPresetNameLimit);
}

// "The name was adjusted to "<name>": <reason>".
inline std::string adjustedNameWarning(const std::string &name, std::string_view reason) {
    return "The name was adjusted to \"" + TextFold::shown(name, shownPresetNameLimit) +
           "\": " + std::string(reason);
}

// A state a correct call cannot reach: the preset operations of the settings failed.
inline ControlError presetInternalError(std::string message, CallStyle style) {
    return ControlError(ControlErrorCode::internalError, std::move(message),
                        style.value() == CallStyle::tool ? "Call get_state and try again."
                                                         : "Run radozov state and try again.");
}

inline std::int64_t dockCount(const DockPreset &preset) {
    return static_cast<std::int64_t>(preset.content.docks.size());
}

} // namespace moorlane::internal
