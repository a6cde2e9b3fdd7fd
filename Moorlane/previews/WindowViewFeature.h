// Docks that show one tile per open window of the other applications: keeps the window list
// behind such docks current while one of them is enabled and windows can be tracked, and raises
// a window when its tile is clicked.
//
//     std::make_shared<WindowViewFeature>(&windowViewHost);   // the manager's feature list
//     manager.windowView()->tiles(dock);                      // while the bars are rebuilt
//     manager.windowView()->model()->activate(windowID);      // a click on a window tile
//
// A fetch asks every running application for its windows; one that has not answered within
// fetchGuard seconds counts as having none. Main thread only.
#pragma once

#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/previews/WindowBackend.h"
#include "Moorlane/tiles/Tile.h"
#include "core/environment/Availability.h"
#include "core/environment/Capability.h"
#include "core/windows/CatalogRecords.h"
#include "core/windows/WindowViewWatcher.h"
#include "platform/runtime/Subscription.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockConfig;
class DockSettings;
struct TileServices;

class WindowViewFeature final : public DockFeature,
                                public std::enable_shared_from_this<WindowViewFeature> {
  public:
    static constexpr std::string_view featureName = "windowView";
    // How long a fetch waits for the slowest application.
    static constexpr double fetchGuard = 6.0;
    // A window that is not minimised is shown from this width and height on, in points.
    static constexpr double smallestSide = 100;

    using App = WindowBackend::App;
    using Window = WindowBackend::Window;

    // The dock manager as this feature sees it, held weakly by its implementation.
    class Host {
      public:
        virtual ~Host() = default;
        // Runtime access granted, screens awake, session active, displays ready and not shut
        // down.
        virtual bool runtimeReady() const = 0;
        // nullptr once the manager is gone.
        virtual const DockSettings *settings() const = 0;
        virtual Availability usable(Capability capability) const = 0;
        virtual std::vector<App> runningApps() const = 0;
        // The manager's displays with their bounds in global coordinates.
        virtual std::vector<CatalogDisplay> displays() const = 0;
        // One rebuild of the bars soon, coalesced with others.
        virtual void scheduleRebuild() = 0;
        virtual void writeStatusIfChanged() = 0;
    };
    using HostFor = std::function<std::shared_ptr<Host>(const std::shared_ptr<DockManager> &)>;

    // The live window behind one record of the last fetch.
    struct Handle {
        Window window{};
        App app{};
    };

    // The watcher source's observe, schedule and clock default to the system's: the helper's
    // window watch while its link is active, else Accessibility observers; the main loop.
    explicit WindowViewFeature(HostFor hostFor, WindowBackend backend = WindowBackend::system(),
                               WindowViewWatcher::Source watcherSource = {});

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> &manager) override;
    void shutdown() override;
    void tick(double now) override;
    void settingsChanged(const DockSettings &from, const DockSettings &to) override;
    void environmentChanged() override;

    // The tiles of a window-view dock, from the records of the last fetch.
    std::vector<Tile> tiles(const DockConfig &dock, const TileServices &services);

    // "<pid>:<key>": the key is the Accessibility element's identity number, else
    // "helper<pid>.<number>", else "fake<number>".
    static std::string windowID(const Window &window, std::int32_t pid);

    const std::shared_ptr<WindowViewModel> &model();
    const std::shared_ptr<WindowViewWatcher> &watcher();
    const WindowBackend &backend() const { return backend_; }
    const std::map<std::string, Handle> &handles() const { return handles_; }
    bool isObserving() const { return observing_; }

  private:
    struct Fetch;

    // Starts or stops window view for these settings; true when it runs.
    bool update(const DockSettings &settings, bool refresh);
    void observe();
    void stop();
    void fetch(std::function<void(std::vector<WindowViewRecord>)> completion);
    void answered(const std::shared_ptr<Fetch> &fetch, std::size_t index,
                  std::vector<Window> windows);
    void fetched(const std::shared_ptr<Fetch> &fetch);

    HostFor hostFor_;
    WindowBackend backend_;
    WindowViewWatcher::Source watcherSource_;
    // With the system's observers: whether they go through the helper's link.
    std::shared_ptr<std::atomic<bool>> viaHelper_{};
    std::shared_ptr<Host> host_{};
    std::map<std::string, Handle> handles_{};
    // The workspace's notifications while window view runs.
    std::vector<platform::Subscription> observers_{};
    bool observing_ = false;
    std::shared_ptr<Fetch> inFlight_{};
    std::shared_ptr<WindowViewModel> model_{};
    std::shared_ptr<WindowViewWatcher> watcher_{};
};

} // namespace moorlane
