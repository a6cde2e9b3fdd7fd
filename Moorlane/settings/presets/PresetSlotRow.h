// One stored slot of the Presets page: its number, its name edited in place, a badge while it is
// on screen (orange once the screen has changed since it was loaded or saved), its dock count and
// the display setups it loads with, the buttons that save into it, load it and clear it, and the
// editor of what opens when it loads.
//
//     ui::Node row = PresetSlotRow{model, 2};
//
// Everything shown is derived from the model at each drawing; only the name's draft and its focus
// are the row's. Return, a click elsewhere and the row's going away store the draft; Escape puts
// the stored name back. Main thread.
#pragma once

#include "QuilletUI/SettingsControls.h"
#include "platform/graphics/Appearance.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class DockSettings;
class SettingsModel;

struct PresetSlotRow {
    std::shared_ptr<SettingsModel> model;
    std::int64_t slot = 1;

    // "%d dock" for exactly one, else "%d docks".
    static std::string dockCount(std::int64_t count);
    // The green badge while the slot's content is on screen, the orange one while it was loaded
    // or saved last and the screen has changed since; else none.
    static std::optional<StatusBadge> onScreenBadge(const SettingsModel &model, std::int64_t slot,
                                                    platform::Appearance scheme);
    // "Loads with: …" for a stored slot with display sets while presets load automatically.
    static std::optional<std::string> loadsWithText(const SettingsModel &model, std::int64_t slot);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
