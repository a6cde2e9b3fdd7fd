// The Action Pad editor: a sheet of the settings window in which the user fills one Action Pad
// with applications and with action and information tiles, sees the pad as it is and sets its
// orientation. Every addition is written through the settings model at once; OK keeps what was
// done, Cancel has the model take it back (SettingsModel::finishActionPadEditor).
//
//     if (const auto &request = model->actionPadEditor())
//         sheet = ActionPadEditor::view(model, *request);
//
// A new request (a new id) is a fresh editor: the intro shows the first time on this machine,
// the application folders are scanned once in the background ("Loading…" until then). Without
// the pad (removed meanwhile) only the header, the intro and the buttons remain. The panes
// scroll in a fixed height and the pane choice is a choice bar; the view tree has no raster
// images yet, so the rows carry no application icon. Main thread only.
#pragma once

#include "Moorlane/manager/SettingsModel.h"
#include "foundation/Geometry.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {

class ActionPadEditor {
  public:
    ActionPadEditor() = delete;

    enum class Pane { apps, tiles };
    static constexpr Size size{520, 540};
    static constexpr std::string_view introShownKey = "actionPadIntroShown";

    // The folders scanned for applications; unset: the five of the user's real home.
    using Roots = std::function<std::vector<std::string>()>;

    static ui::Node view(std::shared_ptr<SettingsModel> model, ActionPadEditorRequest request,
                         Roots roots = {});
};

} // namespace moorlane
