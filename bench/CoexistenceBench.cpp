// The hot paths of living beside the macOS Dock, each against the least work of its kind:
// - the edge clamp's verdict for one pointer event against 16 guard zones, against a bare loop
//   of 16 rectangle containment tests ("xBareContains");
// - the edge clamp's tap callback for one pointer event with 16 zones installed (the zones
//   copied under the context's lock, then the deflection), against the deflection alone
//   ("xDeflection");
// - the full-screen displays among 6 displays from a list of 3,000 windows, against one linear
//   pass over the list ("xOnePass");
// - one look of the macOS Dock watch at 6 screens, against copying the facts it is handed
//   ("xCopyFacts").
#include "bench/BenchTiming.h"
#include "core/coexistence/FullScreenDetector.h"
#include "core/coexistence/SystemDockPin.h"
#include "core/coexistence/SystemDockWatch.h"
#include "helperkit/SystemDockEdgeClamp.h"
#include "platform/input/EventMonitors.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// 16 displays side by side: one bottom zone each.
std::vector<PinGuardZone> sixteenZones() {
    std::vector<PinDisplay> displays;
    for (int i = 0; i < 16; ++i) {
        displays.push_back({"D" + std::to_string(i), {{1920.0 * i, 0}, {1920, 1080}}, i == 0});
    }
    return SystemDockPin::guardZones(displays, "", DockEdge::bottom, {}, SystemDockPin::guardDepth);
}

// Pointer positions over the whole row, a quarter of them in a strip.
std::vector<Point> pointerPath() {
    std::vector<Point> path;
    for (int i = 0; i < 256; ++i) {
        path.push_back({i * 119.7, i % 4 == 0 ? 1079.0 : 300.0 + i});
    }
    return path;
}

void BM_PinDeflection(benchmark::State &state) {
    const std::vector<PinGuardZone> zones = sixteenZones();
    const std::vector<Point> path = pointerPath();
    std::size_t next = 0;
    const auto deflect = [&] {
        next = (next + 1) % path.size();
        benchmark::DoNotOptimize(SystemDockPin::deflection(path[next], zones));
    };
    const auto bare = [&] {
        next = (next + 1) % path.size();
        const Point p = path[next];
        std::size_t hit = zones.size();
        for (std::size_t i = 0; i < zones.size(); ++i) {
            const Rect &r = zones[i].rect;
            if (p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY()) {
                hit = i;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    };
    for (auto _ : state) {
        deflect();
    }
    const double ours = bench::secondsPerRun(200000, deflect);
    const double loop = bench::secondsPerRun(200000, bare);
    state.counters["zones"] = static_cast<double>(zones.size());
    state.counters["xBareContains"] = ours / loop;
}
BENCHMARK(BM_PinDeflection);

void BM_EdgeClampCallback(benchmark::State &state) {
    const std::vector<PinGuardZone> zones = sixteenZones();
    const std::vector<Point> path = pointerPath();
    const auto context = std::make_shared<SystemDockEdgeClamp::Context>();
    context->setZones(zones);
    const std::weak_ptr<SystemDockEdgeClamp::Context> weak = context;
    std::size_t next = 0;
    const auto callback = [&] {
        next = (next + 1) % path.size();
        const platform::PointerTapEvent event{platform::PointerTapEvent::Kind::moved, path[next]};
        benchmark::DoNotOptimize(SystemDockEdgeClamp::callback(weak, event));
    };
    const auto deflect = [&] {
        next = (next + 1) % path.size();
        benchmark::DoNotOptimize(SystemDockPin::deflection(path[next], zones));
    };
    for (auto _ : state) {
        callback();
    }
    const double ours = bench::secondsPerRun(200000, callback);
    const double alone = bench::secondsPerRun(200000, deflect);
    state.counters["zones"] = static_cast<double>(zones.size());
    state.counters["xDeflection"] = ours / alone;
}
BENCHMARK(BM_EdgeClampCallback);

// 3,000 windows over 6 displays, most of them ordinary windows, some panels and menus above
// layer 0, and one full-screen window near the end.
std::vector<WindowInfo> windowList(const std::map<std::string, Rect> &displays) {
    std::vector<WindowInfo> windows;
    std::vector<Rect> bounds;
    for (const auto &[uuid, rect] : displays) {
        bounds.push_back(rect);
    }
    for (int i = 0; i < 3000; ++i) {
        const Rect &display = bounds[static_cast<std::size_t>(i) % bounds.size()];
        const double inset = 20 + i % 200;
        const std::int64_t layer = i % 10 == 0 ? 3 : (i % 25 == 0 ? 101 : 0);
        windows.push_back({layer,
                           {{display.minX() + inset, display.minY() + inset},
                            {display.width() - 2 * inset, display.height() - 2 * inset}},
                           1,
                           100 + i % 40});
    }
    windows[2990] = {0, bounds[2], 1, 4242};
    return windows;
}

void BM_FullScreenDisplays(benchmark::State &state) {
    std::map<std::string, Rect> displays;
    for (int i = 0; i < 6; ++i) {
        displays.emplace("D" + std::to_string(i), Rect{{2560.0 * i, 0}, {2560, 1440}});
    }
    const std::vector<WindowInfo> windows = windowList(displays);
    std::set<std::int32_t> applications;
    for (std::int32_t pid = 100; pid < 140; pid += 2) {
        applications.insert(pid);
    }
    const std::set<std::int32_t> ignoring{1};
    const auto detect = [&] {
        benchmark::DoNotOptimize(
            FullScreenDetector::fullScreenDisplays(displays, windows, applications, ignoring, 101));
    };
    // The least any answer needs: one look at every window.
    const auto onePass = [&] {
        double sum = 0;
        for (const WindowInfo &window : windows) {
            sum += window.bounds.minX() + window.alpha;
        }
        benchmark::DoNotOptimize(sum);
    };
    for (auto _ : state) {
        detect();
    }
    const double ours = bench::secondsPerRun(200, detect);
    const double pass = bench::secondsPerRun(200, onePass);
    state.counters["xOnePass"] = ours / pass;
}
BENCHMARK(BM_FullScreenDisplays)->Unit(benchmark::kMicrosecond);

SystemDockWatch::Facts sixScreens() {
    SystemDockWatch::Facts facts;
    for (int i = 0; i < 6; ++i) {
        const Rect rect{{1920.0 * i, 0}, {1920, 1080}};
        facts.screens.push_back({"3F2C1A9E-0B4D-4C11-9A7E-00000000000" + std::to_string(i), rect,
                                 rect, std::nullopt, i == 0, i == 4});
    }
    facts.sighting = {.windowBounds = facts.screens[1].bounds,
                      .orientation = DockEdge::bottom,
                      .autohides = true};
    facts.preferredEdge = DockEdge::bottom;
    facts.environment = RuntimeEnvironment::unrestricted();
    facts.avoidSystemDock = true;
    facts.separateSpaces = true;
    return facts;
}

void BM_SystemDockWatchLook(benchmark::State &state) {
    const SystemDockWatch::Facts facts = sixScreens();
    SystemDockWatch watch(DockEdge::bottom);
    double now = 0;
    const auto look = [&] {
        now += 0.15;
        benchmark::DoNotOptimize(watch.look(facts, now));
    };
    const auto copy = [&] {
        SystemDockWatch::Facts copied = facts;
        benchmark::DoNotOptimize(copied);
    };
    for (auto _ : state) {
        look();
    }
    const double ours = bench::secondsPerRun(20000, look);
    const double copied = bench::secondsPerRun(20000, copy);
    state.counters["xCopyFacts"] = ours / copied;
}
BENCHMARK(BM_SystemDockWatchLook)->Unit(benchmark::kMicrosecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
