// The options popover of a spacer tile in the tile list: its size, and what that size does.
//
//     ui::Node options = SpacerOptionsView{model, dockID, itemID};
//
// Like the folder options it keeps nothing: it reads the tile on every draw (an absent size is
// small) and writes each change as one undo step to the list the dock shows then. A tile no
// longer at the top level of that list shows nothing. Main thread.
#pragma once

#include "core/model/DockItem.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <memory>
#include <string>

namespace moorlane {

class SettingsModel;

struct SpacerOptionsView {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;
    Uuid itemID;

    // What the size does to the dock, looked up.
    static std::string explanation(SpacerSize size);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
