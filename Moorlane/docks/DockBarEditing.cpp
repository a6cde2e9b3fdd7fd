// What the bar does for edit mode beyond its input: entering and leaving the editing state, and
// the custom actions of a tile's element: edit mode's while the bar is being edited, else "Show
// Windows".
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/support/StringTables.h"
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

bool DockBarView::canShowWindows(const std::string &identity) const {
    const auto owner = controller.lock();
    return owner && owner->host_.canShowWindows &&
           owner->host_.canShowWindows(owner->dockID(), identity);
}

bool DockBarView::showWindows(const std::string &identity) {
    const auto owner = controller.lock();
    return owner && owner->host_.showWindows && owner->host_.showWindows(owner->dockID(), identity);
}

std::vector<platform::CustomAction> DockBarView::tileCustomActions(const std::string &identity) {
    if (isEditing && editModeActive()) {
        return editTileActions(identity);
    }
    if (!canShowWindows(identity)) {
        return {};
    }
    const std::weak_ptr<platform::View> weak = weak_from_this();
    return {platform::CustomAction{
        .name = StringTables::lookup("Show Windows"), .handler = [weak, identity] {
            // Answered at once; the preview opens on the next turn of the main loop.
            if (const auto view = weak.lock()) {
                static_cast<DockBarView &>(*view).onNextTurn(
                    [identity](DockBarView &bar) { bar.showWindows(identity); });
            }
            return true;
        }}};
}

} // namespace moorlane
