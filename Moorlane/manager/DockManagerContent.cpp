// Which list a dock shows, chosen from outside the settings window.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"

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
    const auto usable = [](SystemDockMirror::Access access) {
        return access == SystemDockMirror::Access::preferences ||
               access == SystemDockMirror::Access::connected;
    };
    if (source == DockContentSource::macOSDock && !usable(systemDockMirrorAccess.value())) {
        // Looked at again now: the user may have given access since the last look. A change
        // is published through the mirror's callback.
        systemDockMirror_.refreshAccess();
        systemDockMirrorAccess.set(systemDockMirror_.access());
        if (!usable(systemDockMirrorAccess.value())) {
            return false;
        }
    }
    // What the dock shows now, for an own list made of it.
    std::optional<DockLayout> shown;
    if (dock->mirrorsSystemDock.value_or(false)) {
        shown = displayedLayout(dockID);
    }
    DockSettings copy = settings.value();
    copy.setContentSource(source, dockID, shown, StringTables::lookup("General"));
    const std::optional<DockConfig> changed = copy.dock(dockID);
    // The switch is all or nothing: one that could not be stored left the copy as it was.
    if (!changed || changed->contentSource() != source) {
        return false;
    }
    return applyEdited(std::move(copy));
}

} // namespace moorlane
