// The Undo and Redo buttons under the sidebar's list: each takes a step of the settings model's
// history, and is disabled while there is none to take. The Undo button fills the bar and names
// its key, Command-Z, except in large text.
//
//     ui::Node bar = UndoBar{model};
//
// Reads the environment's settings text scale. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

// The component draws again whenever the model is about to change, while it is in the tree.
void followSettingsModel(ui::Context &ctx, const std::shared_ptr<SettingsModel> &model);

struct UndoBar {
    // Held weakly: with the model gone both buttons are disabled and do nothing.
    std::weak_ptr<SettingsModel> model;

    // A clamped step of at least 1.5 (a value that is not finite counts as 1).
    static bool isLargeText(double textScale);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
