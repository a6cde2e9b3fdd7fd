// The settings model's seam over the dock manager: a thin adapter, held by the model, that holds
// the manager weakly (the manager owns the model). Without the manager every change is refused.
#pragma once

#include "Moorlane/settings/model/SettingsBackend.h"

#include <memory>

namespace moorlane {

class DockManager;

class ManagerBackend final : public SettingsBackend {
  public:
    explicit ManagerBackend(std::weak_ptr<DockManager> manager = {})
        : manager_(std::move(manager)) {}
    void attach(std::weak_ptr<DockManager> manager) {
        manager_ = std::move(manager);
        shared_.reset();
    }

    std::shared_ptr<const DockSettings> settings() const override;
    void applyChecked(DockSettings settings, bool persist, SettingsChange change) override;
    void reportApplyFailure(std::exception_ptr error) override;
    void applySelectionPatch(const TabSelectionPatch &patch, bool reversing) override;
    void reportTabRejection(std::exception_ptr error, const Uuid &dockID) override;
    int automaticDepth() const override;
    int replacementDepth() const override;
    void changeReplacementDepth(int delta) override;
    bool didShutDown() const override;
    std::optional<std::string> readOnlyReason() const override;
    void announce(const std::string &text) override;
    void ask(const ConfirmationRequest &request) override;
    double now() const override;

  private:
    std::weak_ptr<DockManager> manager_;
    // The manager's document as last handed out: shared while it stays the current one.
    mutable std::shared_ptr<const DockSettings> shared_;
};

} // namespace moorlane
