// The window catalogue as a feature of the dock manager: it owns the catalogue with its process
// registry, source admission and adapters, hands it what the manager knows (access, displays,
// running processes, the docks that consume window data, invalidations), ends window actions
// whose ground went away, forwards every catalogue change to the switcher and the dock rebuild,
// and answers whether a filtered dock shows a running application.
//
//     auto feature = std::make_shared<WindowCatalogFeature>();   // the live system
//     feature->setHostFor(&catalogHost);                          // the manager's side
//     feature->setAccess(environment, manager.isActive());
//     if (!feature->includeExtra(*app, dockID)) ... leave the tile out
//
// The feature reaches the manager only through CatalogFeatureHost. Hooks, observers and the
// adapters' closures hold the feature and the catalogue weakly; after finishShutdown() nothing
// runs any more (only displaysChanged still forwards displays). Main thread only.
#pragma once

#include "Moorlane/catalog/WindowCatalogAdapters.h"
#include "Moorlane/kit/DockFeature.h"
#include "core/windows/PanelCatalogSnapshot.h"
#include "platform/runtime/Subscription.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {
class RunningApplication;
}

namespace moorlane {

class CatalogProcessRegistry;
class CatalogSourceAdmission;

// The dock manager as the catalogue feature sees it.
class CatalogFeatureHost {
  public:
    virtual ~CatalogFeatureHost() = default;
    virtual RuntimeEnvironment environment() const = 0;
    // Screens awake, session active, displays ready and not shut down.
    virtual bool isActive() const = 0;
    virtual std::vector<DisplayInfo> displays() const = 0;
    virtual std::vector<std::shared_ptr<platform::RunningApplication>> runningApps() const = 0;
    // Whether the dock still shows exactly the addressed tab in the same selection.
    virtual bool isCurrent(const RenderContext &context) const = 0;
    virtual void scheduleRebuild() = 0;
};

// How the feature hears of applications being hidden and shown again.
struct CatalogFeatureEvents {
    // Calls the handler on the main thread for each such event until the subscriptions end.
    std::function<std::vector<platform::Subscription>(std::function<void()>)> observe;

    // The workspace's hide and unhide events.
    static CatalogFeatureEvents system();
};

// What the feature last handed the catalogue.
struct CatalogFeatureAccess {
    RuntimeEnvironment environment;
    bool granted = false;
};

class WindowCatalogFeature : public DockFeature,
                             public std::enable_shared_from_this<WindowCatalogFeature> {
  public:
    static constexpr std::string_view featureName = "windowCatalog";

    using HostFor = std::function<std::shared_ptr<CatalogFeatureHost>(
        const std::shared_ptr<DockManager> &manager)>;

    struct Options {
        // Monotonic seconds; the platform's monotonic clock when absent.
        std::function<double()> now{};
        std::optional<CatalogAdapterIO> io{};
        std::optional<CatalogActionIO> actionIO{};
        std::optional<CatalogFeatureEvents> events{};
        WindowCatalog::Schedule schedule{};
        WindowCatalog::CancelScheduled cancelScheduled{};
    };

    WindowCatalogFeature();
    explicit WindowCatalogFeature(Options options);
    ~WindowCatalogFeature() override;

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> &manager) override;
    void shutdown() override;
    void displaysChanged(const std::vector<DisplayInfo> &displays) override;
    void environmentChanged() override;

    // How the feature finds its host for the manager it is started with; the manager sets it.
    void setHostFor(HostFor hostFor);
    // Starts with a host directly.
    void startWith(std::shared_ptr<CatalogFeatureHost> host);

    // The final stop at quit; afterwards every operation does nothing.
    void finishShutdown();
    bool isPermanentlyStopped() const { return permanentlyStopped_; }
    // A change of environment or flag invalidates the catalogue's safety; the generation alone
    // only makes earlier switch contexts stale.
    void setAccess(const RuntimeEnvironment &environment, bool granted,
                   std::uint64_t runtimeAccessGeneration = 0);
    void invalidate(const CatalogInvalidation &invalidation);
    void syncConsumers(const std::vector<CatalogDockConsumer> &consumers);
    // A visible dock asks for window data that only a periodic read keeps fresh.
    virtual bool wantsMetadataPoll() const;
    // One periodic read of the window list, while a visible dock wants it.
    virtual void pollMetadata();
    // Whether an unmatched running application joins the dock: false only when a fresh reading
    // proves it has no window the dock's filter admits.
    bool includeExtra(const platform::RunningApplication &app, const Uuid &dockID) const;
    // Whether the dock still shows every running application for want of a proof.
    bool hasFallback(const Uuid &dockID) const;
    // Applications launched, quit, were hidden or changed policy.
    void workspaceChanged();
    void updateProcesses(const std::vector<std::shared_ptr<platform::RunningApplication>> &apps);

    WindowCatalog &catalog() { return *catalog_; }
    const WindowCatalog &catalog() const { return *catalog_; }
    WindowCatalogAdapters &adapters() { return *adapters_; }
    const CatalogProcessRegistry &registry() const { return *registry_; }
    const std::vector<CatalogDockConsumer> &consumers() const { return consumers_; }
    bool observing() const { return !observers_.empty(); }
    // Set by the window switcher.
    std::function<void()> onChange;
    std::function<void(const CatalogInvalidation &)> onInvalidation;

    // Whether the dock shows running applications that no item matched: never on an Action
    // Pad; otherwise the shown tab's choice when it says on or off, else the global option. The
    // shown set is looked up among the docks' own sets in dock order, then the shared set.
    static bool showsRunningApps(const DockSettings &settings, const Uuid &dockID);
    // The docks whose running applications depend on windows, in the order of the settings'
    // docks: enabled, on a connected display, not mirroring the macOS Dock, showing running
    // applications limited to their display or the current desktops, with a rendered context.
    static std::vector<CatalogDockConsumer>
    dockConsumers(const DockSettings &settings, const std::set<std::string> &connected,
                  const std::set<Uuid> &visible, const std::map<Uuid, RenderContext> &contexts);

  private:
    struct Binding;
    struct Timing;

    void changed();
    void endAllActions();
    void endActions(const ProcessInstanceID &process);
    void accessFromHost();
    bool hasSourceDemand() const;
    void updateObservers();
    void removeObservers();
    void invalidated(const CatalogInvalidation &invalidation);

    std::shared_ptr<Binding> binding_;
    std::shared_ptr<Timing> timing_;
    std::shared_ptr<CatalogProcessRegistry> registry_;
    std::shared_ptr<CatalogSourceAdmission> admission_;
    std::shared_ptr<WindowCatalogAdapters> adapters_;
    std::unique_ptr<WindowCatalog> catalog_;
    CatalogFeatureEvents events_;
    HostFor hostFor_;
    std::shared_ptr<CatalogFeatureHost> host_;
    std::vector<platform::Subscription> observers_;
    bool installingObservers_ = false;
    std::optional<Uuid> observerEpoch_;
    Uuid accessEpoch_ = Uuid::random();
    std::vector<CatalogDockConsumer> consumers_;
    std::optional<CatalogFeatureAccess> access_;
    bool permanentlyStopped_ = false;
};

} // namespace moorlane
