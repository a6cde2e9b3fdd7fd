/*
 * Carries a decision of DockIntentPlan into the manager and throws where a step refuses.
 * Visibility is a single flag the manager sets; a dock switch is planned on a copy of the
 * settings, normalized and applied whole. An answer is returned only once the manager has taken
 * the change.
 */
#include "Moorlane/intents/DockIntentRunner.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"
#include "control/cli/ControlIO.h"

namespace moorlane {

std::shared_ptr<ControlEnvironment> DockIntentRunner::systemEnvironment() {
    return ControlIO::system().makeEnvironment();
}

bool DockIntentRunner::setVisibility(DockManager &manager, DockVisibilityRequest request) {
    const bool hide = DockIntentPlan::visibility(request, manager.docksHiddenByShortcut.value());
    if (!manager.setDocksHiddenByShortcut(hide)) {
        throw DockIntentFailure(notReady(), DockIntentFailure::Kind::notReady);
    }
    return hide;
}

std::pair<std::string, bool> DockIntentRunner::switchDock(DockManager &manager,
                                                          const DockEntity &dock,
                                                          DockSwitchSetting setting,
                                                          DockSwitchChoice choice,
                                                          const EnvironmentMaker &environment) {
    const std::string vanished =
        formatText("The dock “%@” no longer exists. Nothing was changed.", {dock.name});
    if (manager.didShutDown()) {
        throw DockIntentFailure(notReady(), DockIntentFailure::Kind::notReady);
    }
    if (!manager.settings->dock(dock.id)) {
        throw DockIntentFailure(vanished);
    }
    DockSettings planned = manager.settings.value();
    const DockSwitchOutcome outcome =
        DockIntentPlan::switchDock(dock.id, setting, switchRequest(choice), planned, environment());
    if (!outcome.ok()) {
        throw DockIntentFailure(outcome.error());
    }
    // Asked again because the environment maker and the plan have run since the first check; a
    // manager that shut down meanwhile gets no change.
    if (manager.didShutDown()) {
        throw DockIntentFailure(notSaved());
    }
    planned.normalize();
    try {
        manager.applyChecked(std::move(planned), true, manager.editKind());
    } catch (...) {
        // The manager gets the cause itself, since the failure thrown next carries only the shared
        // text.
        manager.reportApplyFailure(std::current_exception());
        throw DockIntentFailure(notSaved());
    }
    // Read afresh, as planned was moved from; if the dock is gone after the apply, the entity's
    // older name stands in.
    const std::optional<DockConfig> now = manager.settings->dock(dock.id);
    return {now ? dockLabel(manager, *now) : dock.name, outcome.value()};
}

} // namespace moorlane
