// The settings model's tab commands, until the settings model itself comes: planned, asked,
// refused or applied through the dock manager.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/model/TabError.h"

namespace moorlane {

TabCommandOutcome SettingsModel::perform(const TabCommand &command, const RenderContext &render,
                                         bool confirmed) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    if (const auto &reason = manager->readOnlyReason()) {
        throw TabCommandRefusal::readOnly(*reason);
    }
    const DockSettings current = manager->settings.value();
    const TabCommandPlanner::Plan plan =
        TabCommandPlanner::plan(command, current, render, confirmed, TabNaming{});
    if (plan.question) {
        std::weak_ptr<DockManager> weak = manager;
        return {.kind = TabCommandOutcome::Kind::needsConfirmation,
                .request = ConfirmationRequest{
                    .id = Uuid::random().text(),
                    .title = plan.question->title,
                    .message = plan.question->message,
                    .confirmTitle = plan.question->confirmTitle,
                    .isDestructive = true,
                    .action = [weak, command, render] {
                        const auto owner = weak.lock();
                        if (!owner || !owner->model()) {
                            return;
                        }
                        try {
                            owner->model()->perform(command, render, true);
                        } catch (...) {
                            owner->reportTabRejection(std::current_exception(), render.dockID);
                        }
                    }}};
    }
    if (plan.candidate == current) {
        return {.kind = TabCommandOutcome::Kind::unchanged};
    }
    manager->applyTabCandidate(plan.candidate, render, plan.selectionOnly);
    return {.kind = TabCommandOutcome::Kind::applied};
}

void SettingsModel::run(const TabCommand &command, const RenderContext &render) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return;
    }
    try {
        TabCommandOutcome outcome = perform(command, render, false);
        if (outcome.request) {
            manager->ask(*outcome.request);
        }
    } catch (...) {
        manager->reportTabRejection(std::current_exception(), render.dockID);
    }
}

} // namespace moorlane
