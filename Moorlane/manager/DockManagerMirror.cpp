// A dock that shows the macOS Dock cannot be edited here: the manager explains that when the
// user tries, and offers to turn the dock into one with its own list, a copy of what it shows.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"

#include <utility>

namespace moorlane {

void DockManager::explainMirror(const Uuid &dockID) {
    if (explainingMirror_) {
        return;
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    explainingMirror_ = true;
    loop->post([weak = weak_from_this(), dockID] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!self->didShutDown_ && self->settings->isMirroringSystemDock(dockID) &&
            self->confirm(Confirmation::mirrorIsReadOnly())) {
            self->makeOwnList(dockID, /*announce=*/true);
        }
        self->explainingMirror_ = false;
    });
}

void DockManager::makeOwnList(const Uuid &dockID, bool announce) {
    if (!settings->isMirroringSystemDock(dockID)) {
        return;
    }
    DockSettings copy = settings.value();
    try {
        copy.makeOwnList(displayedLayout(dockID), dockID, StringTables::lookup("General"));
    } catch (...) {
        reportTabRejection(std::current_exception(), dockID);
        return;
    }
    if (didShutDown_) {
        return;
    }
    copy.normalize();
    try {
        applyChecked(std::move(copy), /*persist=*/true, editKind());
    } catch (...) {
        reportApplyFailure(std::current_exception());
        return;
    }
    const auto dock = settings->dock(dockID);
    if (announce && dock && dock->usesOwnItems && !settings->isMirroringSystemDock(dockID)) {
        report(StringTables::lookup("This dock now has its own list – a copy of what it showed. "
                                    "You can change it now."),
               dockID, /*sound=*/false);
    }
}

} // namespace moorlane
