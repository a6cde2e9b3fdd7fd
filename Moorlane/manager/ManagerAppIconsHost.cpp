/*
 * Lets the application icon code reach the manager through an interface, without owning it. Most
 * calls lock the weak reference for their own duration and pass straight through; once the manager
 * is gone, queries give a refusing or empty answer and reports do nothing. Icon choice goes to the
 * platform's dialogs, files and queues instead, and custom icons are resolved by a free function
 * that other code can call without a host.
 */
#include "Moorlane/manager/ManagerAppIconsHost.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/IconCache.h"
#include "Moorlane/tiles/CustomAppIcons.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

namespace moorlane {

namespace {

class ManagerAppIconsHost final : public AppIconsHost {
  public:
    explicit ManagerAppIconsHost(std::weak_ptr<DockManager> manager)
        : manager_(std::move(manager)) {}

    // A manager that no longer exists counts as shut down, so callers have one test for both.
    bool isShutDown() const override {
        const auto manager = manager_.lock();
        return !manager || manager->didShutDown();
    }
    const DockSettings &currentSettings() const override {
        return manager_.lock()->settings.value();
    }
    bool refusesEditing(const Uuid &dockID) override {
        const auto manager = manager_.lock();
        // Refusing is the answer for a missing manager, so no edit starts that could not be
        // applied.
        return !manager || manager->refusesEditing(dockID);
    }
    std::optional<ContentContext> shownContent(const Uuid &dockID) const override {
        const auto manager = manager_.lock();
        return manager ? manager->shownContent(dockID) : std::nullopt;
    }
    void validate(const ContentContext &context) const override {
        if (const auto manager = manager_.lock()) {
            manager->validate(context);
        }
    }
    void reportTabRejection(std::exception_ptr error, std::optional<Uuid> dockID) override {
        if (const auto manager = manager_.lock()) {
            manager->reportTabRejection(std::move(error), dockID);
        }
    }
    bool applyEdited(DockSettings copy) override {
        const auto manager = manager_.lock();
        // False also covers a manager that is gone, so true always means the manager itself
        // accepted the copy.
        return manager && manager->applyEdited(std::move(copy));
    }
    void announce(const std::string &text) override {
        if (const auto manager = manager_.lock()) {
            manager->announce(text);
        }
    }
    std::optional<TileServices::KeyedImage> customIcon(const DockItem &item,
                                                       const DockSettings &settings) override {
        return cachedCustomIcon(item, settings);
    }
    void chooseIcon(const std::string &appName,
                    std::function<bool(const PreparedAppIconAsset &)> commit,
                    std::function<void(std::exception_ptr)> fail) override {
        platform::Platform &platform = platform::Platform::current();
        // All four services are needed; if one is absent, no panel opens and neither callback is
        // called.
        if (!platform.dialogs || !platform.files || !platform.queues || !platform.mainLoop) {
            return;
        }
        OpenPanelAppIconPresenter presenter(*platform.dialogs);
        AppIconChooser::choose(presenter, *platform.files,
                               platform.queues->serial("Moorlane.AppIconPrepare"),
                               *platform.mainLoop, appName, std::move(commit), std::move(fail));
    }

  private:
    // Weak, so a host kept by a window or a pending choice does not prolong the manager's life.
    std::weak_ptr<DockManager> manager_;
};

} // namespace

std::shared_ptr<AppIconsHost> appIconsHost(const std::shared_ptr<DockManager> &manager) {
    return std::make_shared<ManagerAppIconsHost>(manager);
}

std::optional<TileServices::KeyedImage> cachedCustomIcon(const DockItem &item,
                                                         const DockSettings &settings) {
    // The callback lets the resolver drop bitmaps by key prefix. It works on the shared cache,
    // even when the caller draws with another one.
    return CustomAppIcons::resolved(item, settings, [](std::string_view keyPrefix) {
        IconCache::shared().removeBitmaps(keyPrefix);
    });
}

} // namespace moorlane
