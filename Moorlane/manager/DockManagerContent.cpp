// Which list a dock shows, chosen from outside the settings window.
#include "Moorlane/manager/DockManager.h"

namespace moorlane {

bool DockManager::chooseContent(DockContentSource source, const Uuid &dockID) {
    if (didShutDown_) {
        return false;
    }
    const std::optional<DockConfig> dock = settings->dock(dockID);
    if (!dock) {
        return false;
    }
    if (dock->contentSource() == source) {
        return true;
    }
    if (dock->isActionPad()) {
        return false;
    }
    if (source == DockContentSource::macOSDock) {
        // Looked at again now: the user may have given access since the last look.
        systemDockMirrorAccess.set(systemDockMirror_.access());
        const SystemDockMirror::Access access = systemDockMirrorAccess.value();
        if (access != SystemDockMirror::Access::preferences &&
            access != SystemDockMirror::Access::connected) {
            return false;
        }
    }
    DockSettings copy = settings.value();
    copy.setContentSource(source, dockID, std::nullopt, "General");
    const std::optional<DockConfig> changed = copy.dock(dockID);
    // The switch is all or nothing: one that could not be stored left the copy as it was.
    if (!changed || changed->contentSource() != source) {
        return false;
    }
    return applyEdited(std::move(copy));
}

} // namespace moorlane
