// What the benchmarks of the window features share: one bottom dock of application tiles over
// the simulated platform, shown by its panel controller, and the manager as the windows feature
// sees it (settings, that bar, the popover coordinator).
//
//     bench::PreviewBar bar(30);
//     auto feature = std::make_shared<WindowsFeature>(bar.hostFor());
#pragma once

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/kit/KeyFocusController.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/previews/WindowsHost.h"
#include "bench/BenchPlatform.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/Screens.h"

#include <memory>
#include <string>
#include <vector>

namespace moorlane::bench {

// Builds a one-dock bar on the simulated platform and answers a windows feature's questions about
// it without a real dock manager. The bar's constructor fills the settings and tiles, points the
// host at them, and only then updates the panel. The host answers from that state: access is
// granted, capabilities are available, and launches and reports are dropped. It holds plain
// pointers to the bar's settings and coordinator, so the bar must outlive use of the host.
struct PreviewBarHost final : WindowsHost {
    DockSettings *settings_ = nullptr;
    PopoverCoordinator *coordinator = nullptr;
    Uuid dockID;
    std::shared_ptr<DockPanelController> bar;

    bool runtimeAccessGranted() const override { return true; }
    // A constant generation, so a caller comparing two readings sees no change of access.
    std::uint64_t runtimeAccessGeneration() const override { return 1; }
    const DockSettings *settings() const override { return settings_; }
    Availability availability(Capability) const override { return Availability::available(); }
    Availability usable(Capability) const override { return Availability::available(); }
    void launch(const Tile &, const Uuid &, bool) override {}
    void report(const std::string &, const std::optional<Uuid> &) override {}
    void setAppActivator(AppActivator) override {}
    // Any identifier but the one dock's gives null, and so does every lookup before the
    // constructor has set `bar`.
    std::shared_ptr<DockPanelController> controller(const Uuid &id) const override {
        return id == dockID ? bar : nullptr;
    }
    PopoverCoordinator *popovers() const override { return coordinator; }
    bool stillShows(const RenderContext &) const override { return true; }
};

struct PreviewBar : BenchPlatform {
    DockSettings settings;
    KeyFocusController keyFocus;
    // Takes `keyFocus` by name, so that member must stay declared above this one to be constructed
    // first.
    PopoverCoordinator coordinator{keyFocus};
    std::shared_ptr<PreviewBarHost> host = std::make_shared<PreviewBarHost>();
    std::vector<Tile> tiles;

    // `tileCount` application tiles; the first `running` of them for running applications.
    explicit PreviewBar(int tileCount, int running = 0) {
        const platform::ScreenRecord screen = platform->screens->screens().front();
        settings.magnification = false;
        settings.windowPreviews = true;
        const Uuid dockID = *settings.addDock(screen.displayUUID, DockEdge::bottom);
        for (int i = 0; i < tileCount; ++i) {
            Tile tile;
            tile.source = Tile::Source::ofItem(
                DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
            tile.title = "App " + std::to_string(i);
            // With `running` 2 and 30 tiles, tiles 0 and 1 get processes 400 and 401 and the other
            // 28 keep no running application; a `running` above `tileCount` launches only
            // `tileCount`.
            if (i < running) {
                tile.runningApp = desktop->launch(
                    {.pid = 400 + i, .bundleID = "org.example.app" + std::to_string(i)});
            }
            tiles.push_back(std::move(tile));
        }
        DockPanelHost panelHost = DockPanelController::defaultHost();
        // Reads the member on each call, so later changes to `settings` are seen through the
        // panel's host.
        panelHost.settings = [this] { return &settings; };
        host->settings_ = &settings;
        host->coordinator = &coordinator;
        host->dockID = dockID;
        host->bar = std::make_shared<DockPanelController>(dockID, panelHost);
        host->bar->update(screen, *settings.dock(dockID), tiles, settings, false);
        // Lets work left pending on the virtual time finish here, before a benchmark starts
        // measuring.
        time.runUntilIdle();
    }

    // Ignores the manager it is passed and returns the same shared host on every call.
    WindowsFeature::HostFor hostFor() {
        return [host = host](const std::shared_ptr<DockManager> &) -> std::shared_ptr<WindowsHost> {
            return host;
        };
    }
};

} // namespace moorlane::bench
