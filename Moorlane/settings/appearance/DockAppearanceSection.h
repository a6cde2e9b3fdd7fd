// The "Dock Appearance" section of the dock inspector: each of the thirteen appearance options as
// the dock uses it, changed for this dock alone, with a line saying whether it follows the
// defaults for all docks or is the dock's own, and a button that makes it follow them again.
//
//     ui::Node own = DockAppearanceSection{model, dock.id};
//
// Everything is read from the model on every drawing; writes go through DockAppearanceEditor.
// Main thread.
#pragma once

#include "Moorlane/settings/model/AppearanceField.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <memory>
#include <string>

namespace moorlane {

class SettingsModel;

struct DockAppearanceSection {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// A field's value as its slider label and state line write it.
std::string appearanceValueText(AppearanceValueText kind, double value);
std::string appearanceValueText(AppearanceValueText kind, bool value);
std::string appearanceValueText(AppearanceValueText kind, DockAppearance value);
std::string appearanceValueText(AppearanceValueText kind, DockBackgroundTint value);

} // namespace moorlane
