// The settings model's undo and redo history as the manager and edit mode reach it: the real
// funnel and history over the manager's backend.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"

namespace moorlane {

SettingsModel::SettingsModel()
    : messages_(backend_), history_(backend_, messages_, lastPresetSlot) {}

void SettingsModel::attach(std::weak_ptr<DockManager> manager) {
    manager_ = manager;
    backend_.attach(std::move(manager));
    history_.setChosenMagnifiedSize(backend_.settings()->magnifiedSize);
}

void SettingsModel::managerApplied(const DockSettings &before, const DockSettings &after,
                                   SettingsChange change, bool continuing) {
    applied_.push_back({before, after, change, continuing});
    didChange.send();
    history_.managerApplied(before, after, change, continuing);
}

void SettingsModel::sealLastStep() { history_.sealLastStep(); }

void SettingsModel::endInteractionsForReadOnly() {
    history_.clear();
    messages_.dismissToast();
    messages_.setConfirmation(std::nullopt);
    ++readOnlyEndings_;
}

bool SettingsModel::undoSteps(const DockSettings &from, const DockSettings &to) {
    return history_.undoSteps(from, to);
}

bool SettingsModel::redoSteps(const DockSettings &from, const DockSettings &to) {
    return history_.redoSteps(from, to);
}

} // namespace moorlane
