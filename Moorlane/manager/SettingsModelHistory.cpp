// The settings model's undo and redo history as the manager and edit mode reach it: the real
// funnel and history over the manager's backend.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"

namespace moorlane {

SettingsModel::SettingsModel()
    : messages_(backend_), history_(backend_, messages_, lastPresetSlot.storage()),
      state_(backend_, history_, messages_, lastPresetSlot) {
    // The state takes the history in its constructor, so the way back from history to state can
    // only be set here. Both closures capture this plainly, as weak_from_this gives nothing usable
    // while the constructor runs.
    history_.refresh = [this] { state_.refresh(); };
    state_.tabCommandRunner = [this](const TabCommand &command, const RenderContext &render) {
        run(command, render);
    };
}

void SettingsModel::attach(std::weak_ptr<DockManager> manager, platform::UserDefaults *defaults) {
    // Neither pointer ordering before the other means both share one owner, which holds even after
    // expiry. Two empty pointers also match, so started_ is needed to let a first attach through
    // with an empty manager.
    if (started_ && !manager_.owner_before(manager) && !manager.owner_before(manager_)) {
        return;
    }
    started_ = true;
    manager_ = manager;
    backend_.attach(std::move(manager));
    this->defaults = defaults;
    state_.start(defaults);
    // Holds the model weakly because the backend is the model's own member: a shared pointer
    // stored here would keep the model alive through itself.
    backend_.onChange = [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->refresh();
        }
    };
}

void SettingsModel::managerApplied(const DockSettings &before, const DockSettings &after,
                                   SettingsChange change, bool continuing) {
    // Recorded before the signal is sent, so a listener that reads the applied changes finds this
    // one.
    applied_.push_back({before, after, change, continuing});
    didChange.send();
    history_.managerApplied(before, after, change, continuing);
}

void SettingsModel::sealLastStep() { history_.sealLastStep(); }

void SettingsModel::endInteractionsForReadOnly() {
    state_.endInteractionsForReadOnly();
    ++readOnlyEndings_;
}

bool SettingsModel::undoSteps(const DockSettings &from, const DockSettings &to) {
    return history_.undoSteps(from, to);
}

bool SettingsModel::redoSteps(const DockSettings &from, const DockSettings &to) {
    return history_.redoSteps(from, to);
}

} // namespace moorlane
