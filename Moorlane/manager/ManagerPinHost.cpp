/*
 * Builds the pin feature's host as a set of closures over a weak reference to the dock manager.
 * Most go through one shared check that treats a manager after shutdown like one that is gone.
 */
#include "Moorlane/manager/ManagerPinHost.h"

#include "Moorlane/manager/DockManager.h"

namespace moorlane {

PinFeature::Host pinHost(const std::shared_ptr<DockManager> &manager) {
    const std::weak_ptr<DockManager> weak = manager;
    // Returns an owning pointer, so the manager cannot be destroyed while a closure is still using
    // it.
    const auto running = [weak]() -> std::shared_ptr<DockManager> {
        auto self = weak.lock();
        return self && !self->didShutDown() ? self : nullptr;
    };
    PinFeature::Host host;
    host.reportInputs = [running]() -> std::optional<SystemDockReport::Inputs> {
        const auto self = running();
        return self ? std::optional(self->systemDockReportInputs()) : std::nullopt;
    };
    host.settings = [running]() -> std::optional<DockSettings> {
        const auto self = running();
        return self ? std::optional(self->settings.value()) : std::nullopt;
    };
    host.environment = [running]() -> std::optional<RuntimeEnvironment> {
        const auto self = running();
        return self ? std::optional(self->environment()) : std::nullopt;
    };
    // This closure locks the weak reference directly, so an interceptor is still consulted after
    // shutdown. An unset interceptor intercepts nothing.
    host.intercept = [weak](const std::string &action) {
        const auto self = weak.lock();
        return self && self->actionInterceptor && self->actionInterceptor(action);
    };
    host.refreshStatusFile = [running] {
        if (const auto self = running()) {
            self->refreshStatusFile();
        }
    };
    return host;
}

} // namespace moorlane
