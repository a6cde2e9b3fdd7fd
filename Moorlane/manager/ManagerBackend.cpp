#include "Moorlane/manager/ManagerBackend.h"

#include "Moorlane/manager/DockManager.h"
#include "core/model/TabError.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"

namespace moorlane {

std::shared_ptr<const DockSettings> ManagerBackend::settings() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        if (!shared_) {
            shared_ = std::make_shared<const DockSettings>();
        }
        return shared_;
    }
    const DockSettings &current = manager->settings.value();
    if (!shared_ || !(*shared_ == current)) {
        shared_ = std::make_shared<const DockSettings>(current);
    }
    return shared_;
}

void ManagerBackend::applyChecked(DockSettings settings, bool persist, SettingsChange change) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    manager->applyChecked(std::move(settings), persist, change);
}

void ManagerBackend::reportApplyFailure(std::exception_ptr error) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->reportApplyFailure(std::move(error));
    }
}

void ManagerBackend::applySelectionPatch(const TabSelectionPatch &patch, bool reversing) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    manager->applySelectionPatch(patch, reversing);
}

void ManagerBackend::reportTabRejection(std::exception_ptr error, const Uuid &dockID) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->reportTabRejection(std::move(error), dockID);
    }
}

int ManagerBackend::automaticDepth() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->automaticDepth() : 0;
}

int ManagerBackend::replacementDepth() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->replacementDepth() : 0;
}

void ManagerBackend::changeReplacementDepth(int delta) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->changeReplacementDepth(delta);
    }
}

bool ManagerBackend::didShutDown() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return !manager || manager->didShutDown();
}

std::optional<std::string> ManagerBackend::readOnlyReason() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->readOnlyReason() : std::nullopt;
}

void ManagerBackend::announce(const std::string &text) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->announce(text);
    }
}

void ManagerBackend::ask(const ConfirmationRequest &request) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->ask(request);
    }
}

double ManagerBackend::now() const {
    platform::Clock *clock = platform::Platform::current().clock.get();
    return clock ? clock->monotonic() : 0;
}

} // namespace moorlane
