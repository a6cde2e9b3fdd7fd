/*
 * Answers the window-view feature's questions from the dock manager and passes its requests on to
 * it. Each call locks a weak reference for its own duration, so the feature can outlive the
 * manager; queries then give null, false, empty or unavailable results, and requests are dropped.
 */
#include "Moorlane/manager/ManagerWindowViewHost.h"

#include "Moorlane/manager/DockManager.h"
#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"

namespace moorlane {

namespace {

// Keeps no copy of the manager's data: each answer reflects the moment of the call and can differ
// at the next one.
class ManagerWindowViewHost final : public WindowViewFeature::Host {
  public:
    explicit ManagerWindowViewHost(std::weak_ptr<DockManager> manager)
        : manager_(std::move(manager)) {}

    // All conditions must hold at once. A started manager still counts as not ready while the
    // screens sleep, the session is inactive or the displays are being set up.
    bool runtimeReady() const override {
        const auto manager = manager_.lock();
        return manager && manager->runtimeFeaturesStarted() && manager->screensAwake() &&
               manager->sessionActive() && manager->displayLifecycle().isReady() &&
               !manager->didShutDown();
    }
    // Points into the manager and does not keep it alive, so callers should read it at once and
    // ask again later. It is null after shutdown even while the manager object still exists.
    const DockSettings *settings() const override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown() ? &manager->settings.value() : nullptr;
    }
    Availability usable(Capability capability) const override {
        const auto manager = manager_.lock();
        return manager ? manager->environment().usable(capability)
                       : Availability::unavailable(Unavailability::systemRefused);
    }
    std::vector<WindowViewFeature::App> runningApps() const override {
        const auto manager = manager_.lock();
        // The provider is optional; without one the list is empty, as it is without a manager.
        return manager && manager->seams.runningAppsProvider
                   ? manager->seams.runningAppsProvider()
                   : std::vector<WindowViewFeature::App>{};
    }
    std::vector<CatalogDisplay> displays() const override {
        const auto manager = manager_.lock();
        std::vector<CatalogDisplay> list;
        if (!manager) {
            return list;
        }
        platform::WindowServer *server = platform::Platform::current().windowServer.get();
        for (const DisplayInfo &display : manager->displays.value()) {
            // A display whose bounds cannot be found stays in the list with a default rectangle,
            // so its identifier is still known to the feature.
            const std::optional<Rect> bounds =
                server != nullptr ? server->displayBounds(display.displayID) : std::nullopt;
            list.push_back({.uuid = display.uuid, .bounds = bounds.value_or(Rect{})});
        }
        return list;
    }
    void scheduleRebuild() override {
        if (const auto manager = manager_.lock()) {
            manager->scheduleRebuild();
        }
    }
    void writeStatusIfChanged() override {
        if (const auto manager = manager_.lock()) {
            manager->writeStatusIfChanged();
        }
    }

  private:
    std::weak_ptr<DockManager> manager_;
};

} // namespace

std::shared_ptr<WindowViewFeature::Host>
windowViewHost(const std::shared_ptr<DockManager> &manager) {
    return std::make_shared<ManagerWindowViewHost>(manager);
}

} // namespace moorlane
