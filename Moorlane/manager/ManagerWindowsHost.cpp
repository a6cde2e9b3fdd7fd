/*
 * Lets the window features query and command the dock manager without owning it. Each method locks
 * a weak reference for the length of the call and forwards to the manager; once that is gone,
 * queries give neutral values and commands are dropped, except that a menu's body still runs.
 * Settings and panel controllers are already withheld after shutdown, while the manager may still
 * exist.
 */
#include "Moorlane/manager/ManagerWindowsHost.h"

#include "Moorlane/manager/DockManager.h"

namespace moorlane {

namespace {

class ManagerWindowsHost final : public WindowsHost {
  public:
    explicit ManagerWindowsHost(std::weak_ptr<DockManager> manager)
        : manager_(std::move(manager)) {}

    // Asks less than full readiness: neither sleeping screens nor an inactive session withdraws
    // access here, only a manager that is gone, not started or shut down.
    bool runtimeAccessGranted() const override {
        const auto manager = manager_.lock();
        return manager && manager->runtimeFeaturesStarted() && !manager->didShutDown();
    }
    std::uint64_t runtimeAccessGeneration() const override {
        const auto manager = manager_.lock();
        // Zero stands in for the count when there is no manager.
        return manager ? manager->runtimeAccessGeneration() : 0;
    }
    // The pointer leads into the manager's own settings and does not extend its life; fetch it for
    // each use instead of storing it.
    const DockSettings *settings() const override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown() ? &manager->settings.value() : nullptr;
    }
    Availability availability(Capability capability) const override {
        const auto manager = manager_.lock();
        // Availability and usability are separate questions to the environment, but both give the
        // same refusal without a manager.
        return manager ? manager->environment().availability(capability) : gone();
    }
    Availability usable(Capability capability) const override {
        const auto manager = manager_.lock();
        return manager ? manager->environment().usable(capability) : gone();
    }
    void launch(const Tile &tile, const Uuid &dockID, bool hidingOthers) override {
        if (const auto manager = manager_.lock()) {
            manager->launch(tile, dockID, hidingOthers);
        }
    }
    void report(const std::string &text, const std::optional<Uuid> &dockID) override {
        if (const auto manager = manager_.lock()) {
            manager->report(text, dockID, false);
        }
    }
    // The manager takes over the activator and any earlier one is replaced. Without a manager the
    // activator is discarded, so it is never called.
    void setAppActivator(AppActivator activator) override {
        if (const auto manager = manager_.lock()) {
            manager->appActivator = std::move(activator);
        }
    }

    std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown() ? manager->controller(dockID) : nullptr;
    }
    // Borrowed from the manager, and null only when that is gone: unlike the controllers, popovers
    // can still be reached after shutdown, for instance to dismiss them.
    PopoverCoordinator *popovers() const override {
        const auto manager = manager_.lock();
        return manager ? &manager->popovers() : nullptr;
    }
    std::vector<DisplayInfo> displays() const override {
        const auto manager = manager_.lock();
        return manager ? manager->displays.value() : std::vector<DisplayInfo>{};
    }
    std::optional<RenderContext> renderContext(const Uuid &dockID) const override {
        const auto manager = manager_.lock();
        return manager ? manager->shownRenderContext(dockID) : std::nullopt;
    }
    // Without a manager nothing is shown, so a context obtained earlier counts as outdated.
    bool stillShows(const RenderContext &render) const override {
        const auto manager = manager_.lock();
        return manager && manager->stillShows(render);
    }

    void showSettingsPage(const std::string &page) override {
        const auto manager = manager_.lock();
        // The presenter is optional; until one is set, the request has no effect.
        if (manager && manager->settingsPagePresenter) {
            manager->settingsPagePresenter(page);
        }
    }
    void trackMenu(const std::shared_ptr<platform::Window> &window,
                   const std::function<void()> &body) override {
        if (const auto manager = manager_.lock()) {
            manager->withTrackingMenu(window, body);
        } else {
            // The body must run even without a manager to track it, or the menu the caller wants
            // would not appear.
            body();
        }
    }

  private:
    static Availability gone() { return Availability::unavailable(Unavailability::systemRefused); }

    std::weak_ptr<DockManager> manager_;
};

} // namespace

std::shared_ptr<WindowsHost> windowsHost(const std::shared_ptr<DockManager> &manager) {
    return std::make_shared<ManagerWindowsHost>(manager);
}

} // namespace moorlane
