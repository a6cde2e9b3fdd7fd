// What the bar does for edit mode beyond its input: entering and leaving the editing state, and
// the custom actions of a tile's element while the bar is being edited.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "platform/access/AccessibleElement.h"

namespace moorlane {

void DockBarView::setEditing(bool editing) {
    if (isEditing == editing) {
        return;
    }
    isEditing = editing;
    if (editing) {
        // Tiles stand still while they are rearranged, and no name label covers them.
        magnifyTarget = 0;
        hoverScreenPoint.reset();
        labelIdentity.reset();
        if (magnifyProgress != 0) {
            startAnimating();
        }
    }
    syncLayers();
    syncRemoveBadges();
    // Separators and spacers are accessible only while editing.
    syncAccessibility(/*force=*/true);
    applyLayout();
}

std::vector<platform::CustomAction>
DockBarView::editTileActions(const std::string &identity) const {
    const auto owner = controller.lock();
    if (!owner || !isEditing || !editModeActive() || !owner->host_.tileAccessibilityActions) {
        return {};
    }
    return owner->host_.tileAccessibilityActions(identity);
}

} // namespace moorlane
