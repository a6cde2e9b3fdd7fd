// The sheet of "Save Arrangement…": the slot to save into, chosen among the three, with a caption
// and "Save…" where that slot is stored already. It saves nothing itself: Save hands the chosen
// slot to the page, which asks the model once the sheet has gone.
//
//     ui::Node sheet = PresetSaveSheet{model, cancel, save, PresetSaveSheet::suggestedSlot(s)};
//
// Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace moorlane {

class DockSettings;
class SettingsModel;

struct PresetSaveSheet {
    std::shared_ptr<SettingsModel> model;
    std::function<void()> cancel;
    std::function<void(std::int64_t)> save;
    // The slot chosen when the sheet opens.
    std::int64_t initialSlot = 1;

    // The first empty slot; all stored: the one on screen; else 1.
    static std::int64_t suggestedSlot(const DockSettings &settings);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
