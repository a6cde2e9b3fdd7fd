// The settings-window side of filling an Action Pad: the grid of tiles that can be added (every
// action the environment offers, then a fixed set of information widgets) with its notes and
// the sheets for an audio device and a weather place, and the collapsible group around it.
//
//     ui::Node tiles = StreamDeckTiles::view(model, dock);
//     ui::Node group = StreamDeckTiles::picker(model, dock);   // starts collapsed
//
// Every addition goes through the settings model as one undo step; a refused one adds nothing
// and is announced by nobody here. The tiles add at the list the dock shows at the click; the
// audio and weather tiles at the list it showed when their sheet was opened. A presented sheet
// is the view tree's sheet over the window, its content anchored "audioDeviceSheet" or
// "weatherSheet". Main thread only.
#pragma once

#include "Moorlane/actions/DockAudioControlling.h"
#include "core/model/ContentContext.h"
#include "core/model/DockAction.h"
#include "core/model/DockConfig.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;

// One pick of an audio device: a new one for every click, so that each shows a fresh sheet.
struct AudioDevicePick {
    Uuid id{};
    DockActionKind kind = DockActionKind::audioOutput;
    std::vector<DockAudioDevice> devices{};
    // Why the second listing failed, shown as it is.
    std::optional<std::string> error{};
};

class StreamDeckTiles {
  public:
    StreamDeckTiles() = delete;

    // Before a second listing of the devices, when the first failed or found none.
    static constexpr double retryDelay = 0.15;

    // The connected audio devices of one direction; it may throw, with a text to show. Unset:
    // the shared action services' audio controller.
    using DeviceList = std::function<std::vector<DockAudioDevice>(bool input)>;

    static ui::Node view(std::shared_ptr<SettingsModel> model, DockConfig dock,
                         DeviceList devices = {});
    // The place search of a new weather tile: a chosen place adds the tile at the list given
    // (the one the pad showed when the search was asked for) and records the consent; then, as
    // on Cancel, `close` runs.
    static ui::Node weatherPicker(std::shared_ptr<SettingsModel> model, Uuid dockID,
                                  std::optional<ContentContext> context,
                                  std::function<void()> close);
    // "Actions and information", collapsed at first, with the tiles inside.
    static ui::Node picker(std::shared_ptr<SettingsModel> model, DockConfig dock,
                           DeviceList devices = {});
};

// The row "Layout" of an Action Pad: "Horizontal" or "Vertical", as its edge lies.
struct ActionPadOrientationRow {
    ActionPadOrientationRow() = delete;

    static ui::Node view(std::shared_ptr<SettingsModel> model, DockConfig dock);
};

} // namespace moorlane
