/*
 * Answers the window catalogue's questions by locking a weak reference to the dock manager for the
 * length of one call. Each method takes its own lock, so two calls in a row may find a manager and
 * then none. The class is private to this source, and catalogHost hands it out as the interface
 * type.
 */
#include "Moorlane/manager/ManagerCatalogHost.h"

#include "Moorlane/manager/DockManager.h"

#include <exception>

namespace moorlane {

namespace {

class ManagerCatalogHost final : public CatalogFeatureHost {
  public:
    explicit ManagerCatalogHost(std::weak_ptr<DockManager> manager)
        : manager_(std::move(manager)) {}

    RuntimeEnvironment environment() const override {
        const auto manager = manager_.lock();
        return manager ? manager->environment() : RuntimeEnvironment(RuntimeFacts{});
    }
    bool isActive() const override {
        const auto manager = manager_.lock();
        return manager && manager->isActive();
    }
    std::vector<DisplayInfo> displays() const override {
        const auto manager = manager_.lock();
        return manager ? manager->displays.value() : std::vector<DisplayInfo>{};
    }
    std::vector<std::shared_ptr<platform::RunningApplication>> runningApps() const override {
        const auto manager = manager_.lock();
        // The provider is a hook that may be unset, so it is tested before the call. Unset gives
        // the same empty list as a missing manager.
        return manager && manager->seams.runningAppsProvider ? manager->seams.runningAppsProvider()
                                                             : std::vector<Tile::App>{};
    }
    bool isCurrent(const RenderContext &context) const override {
        const auto manager = manager_.lock();
        if (!manager) {
            return true;
        }
        try {
            // requireCurrent reports a context that is not current by throwing, which becomes
            // false here. Only types derived from std::exception are caught; anything else passes
            // through to the caller.
            manager->requireCurrent(context);
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
    void scheduleRebuild() override {
        if (const auto manager = manager_.lock()) {
            manager->scheduleRebuild();
        }
    }

  private:
    std::weak_ptr<DockManager> manager_;
};

} // namespace

std::shared_ptr<CatalogFeatureHost> catalogHost(const std::shared_ptr<DockManager> &manager) {
    return std::make_shared<ManagerCatalogHost>(manager);
}

} // namespace moorlane
