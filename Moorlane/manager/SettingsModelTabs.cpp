// The settings model's tab commands: planned, asked, refused or applied through the history, whose
// confirmation holds the model weakly.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "core/model/TabError.h"

namespace moorlane {

std::function<void()> SettingsModel::confirmedAgain(const TabCommand &command,
                                                    const RenderContext &render) {
    // The closure can outlive this call, so it copies the command and the context. It repeats
    // perform with confirmed set to true.
    return [weak = weak_from_this(), command, render] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        try {
            self->perform(command, render, true);
        } catch (...) {
            // Whoever calls the closure is not the caller of the first perform, so errors are
            // reported here, against the dock the command was made for.
            self->backend_.reportTabRejection(std::current_exception(), render.dockID);
        }
    };
}

TabCommandOutcome SettingsModel::perform(const TabCommand &command, const RenderContext &render,
                                         bool confirmed) {
    // A missing manager throws here, while run just returns.
    if (manager_.expired()) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    return history_.perform(command, render, confirmed, confirmedAgain(command, render));
}

void SettingsModel::run(const TabCommand &command, const RenderContext &render) {
    if (manager_.expired()) {
        return;
    }
    // An unset windowIsVisible counts as not visible; testing it first avoids calling an empty
    // function.
    history_.run(command, render, windowIsVisible && windowIsVisible(),
                 confirmedAgain(command, render));
}

} // namespace moorlane
