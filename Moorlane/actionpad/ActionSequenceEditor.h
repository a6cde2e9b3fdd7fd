// The editor of a "Multiple Actions" tile: its optional name and its steps, each another action
// with an optional pause after it, which can be added from a menu, moved, given a pause and
// removed. It keeps no copy of the steps: every draw reads the tile from the model's current
// settings, and every change is one edit of the tile through the settings model.
//
//     ui::Node popover = ActionSequenceEditor::view(model, dockID, itemID);
//     std::string detail = ActionSequenceEditor::stepCount(steps.size());
//
// A tile that is not in the dock's shown list (or a dock that mirrors the system dock) gives an
// empty editor. Only an edit the model applied is announced. The view tree has no submenus yet:
// the audio devices are sections of the add menu under the titles "Audio Output" and "Audio
// Input". Main thread only.
#pragma once

#include "Moorlane/actionpad/StreamDeckTiles.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;

class ActionSequenceEditor {
  public:
    ActionSequenceEditor() = delete;

    static constexpr double width = 420;

    struct PauseChoice {
        std::optional<double> pause;
        std::string title;
    };

    // The audio devices are read with `devices` (unset: the shared audio controller) each
    // time the editor appears.
    static ui::Node view(std::shared_ptr<SettingsModel> model, Uuid dockID, Uuid itemID,
                         StreamDeckTiles::DeviceList devices = {});

    // "No steps yet", "1 step" or "%d steps", looked up.
    static std::string stepCount(std::int64_t count);
    // No pause, then 0.1 to 10 seconds; a pause stored outside them is offered last.
    static std::vector<PauseChoice> pauseChoices(std::optional<double> including);
};

} // namespace moorlane
