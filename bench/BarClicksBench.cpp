// 10,000 clicks through the simulated pointer onto a dock of 60 application tiles: each one
// routed by the window server (the window under the pointer, its hit test), pressed and
// released on the bar, and activated by the manager to the simulated workspace, which records
// the launch; against the bar's own `tileIndex` for the same points ("xTileIndexAlone").
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;
using namespace moorlane::platform;

constexpr int clicks = 10'000;

struct ClickedDock {
    SimulatedApplication app;
    std::shared_ptr<DockManager> manager = DockManager::make();
    sim::Input input{*app.record, *app.desktop};
    Uuid dock;
    std::vector<Point> points;

    ClickedDock() {
        bench::withoutSystemDock(*manager);
        manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
        app.time.runUntilIdle();
        app.time.advance(2.5);
        dock = manager->settings->docks.front().id;
        // Sixty applications that lie on disk, so that each click launches one; no
        // magnification, so that the tiles stay where they were measured.
        DockLayout layout;
        for (int i = 0; i < 60; ++i) {
            const std::string name = "App" + std::to_string(i);
            const Path bundle = app.temp.path() / "home/Applications" / (name + ".app");
            std::filesystem::create_directories(bundle / "Contents");
            std::ofstream(bundle / "Contents/Info.plist")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>org.example."
                << name
                << "</string><key>CFBundlePackageType</key><string>APPL</string></dict></plist>";
            layout.items.push_back(DockItem::app(bundle.native(), "org.example." + name, name));
        }
        manager->edit([&](DockSettings &s) {
            s.magnification = false;
            s.setUsesOwnItems(false, dock);
            s.setSharedLayout(layout);
        });
        app.time.advance(1);
        const auto panel = manager->controller(dock);
        const DockBarView &bar = panel->barView();
        const std::vector<Rect> rects = bar.tileViewRects();
        for (int i = 0; i < clicks; ++i) {
            const Rect rect = rects[static_cast<std::size_t>(i) % rects.size()];
            points.push_back(panel->panel()->convertToScreen(
                bar.convertToView(Point{rect.midX(), rect.midY()}, nullptr)));
        }
    }
    DockBarView &bar() { return manager->controller(dock)->barView(); }
};

void BM_BarClicksThroughTheWindowServer(benchmark::State &state) {
    ClickedDock docks;
    DockBarView &bar = docks.bar();
    const auto window = docks.manager->controller(docks.dock)->panel();
    std::vector<Point> inBar;
    for (const Point &p : docks.points) {
        inBar.push_back(bar.convertFromView(window->convertFromScreen(p), nullptr));
    }
    std::int64_t found = 0;
    const auto throughInput = [&] {
        for (const Point &p : docks.points) {
            docks.input.moveTo(p);
            docks.input.click();
        }
        docks.app.time.advance(0.05);
    };
    const auto hitTests = [&] {
        for (const Point &p : inBar) {
            found += bar.tileIndex(p).value_or(-1);
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, throughInput, hitTests);
    }
    benchmark::DoNotOptimize(found);
    state.counters["launches"] =
        static_cast<double>(docks.app.desktop->log().calls("workspace").size());
    state.counters["xTileIndexAlone"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_BarClicksThroughTheWindowServer)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
