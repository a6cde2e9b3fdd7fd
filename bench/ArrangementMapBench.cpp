// The arrangement map's scene as the view builds it on every pass (twice: the second build
// makes room for the key) for 6 displays and 64 docks of 30 tiles, with its ratio to making the
// ArrangementMap and the 64 MapDockLayouts alone, which the scene cannot do without; and one
// hover move over that scene (hit test, display, remove control, written only on a change),
// with its ratio to ArrangementMap::hit alone.
#include "Moorlane/settings/map/ArrangementMapView.h"
#include "Moorlane/settings/map/MapScene.h"
#include "Moorlane/settings/map/MapTextMetrics.h"
#include "bench/BenchTiming.h"
#include "core/layout/MapDockLayout.h"
#include "core/settings/DockSettings.h"
#include "platform/sim/SimulatedFonts.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <benchmark/benchmark.h>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

// Everything goes into the backend before start(), and the benchmarks then read it through state.
// Display ids carry their own index as a digit, which the layouts-only baseline relies on to find
// a dock's display.
struct MapRig : testing::SettingsStateRig {
    MapRig() {
        for (int i = 0; i < 6; ++i) {
            // Narrow portrait displays among wide ones, so that some labels become badges.
            const double width = i % 3 == 2 ? 300 : 1920;
            // Frames start 2000 apart, so a 1920-wide display leaves a gap of 80 before the next
            // one and none overlap. Displays 2 and 5 are the narrow ones, and only display 0 is
            // main.
            backend.screens.push_back(
                DisplaySnapshot{.uuid = "D" + std::to_string(i),
                                .name = "Display number " + std::to_string(i),
                                .frame = {{2000.0 * i, 0}, {width, 1080}},
                                .isMain = i == 0,
                                .visibleFrame = Rect{{2000.0 * i, 0}, {width, 1055}}});
        }
        // The edits go to a copy, which replaces the backend's document as a whole once all docks
        // are in.
        DockSettings settings = *backend.document;
        constexpr DockEdge edges[] = {DockEdge::bottom, DockEdge::top, DockEdge::left,
                                      DockEdge::right};
        for (int i = 0; i < 64; ++i) {
            const std::string display = "D" + std::to_string(i % 6);
            // The first 24 docks put one dock on each edge of each display: dock 13 goes to "D1"
            // with edges[13 / 6], the left edge. The other 40 are free docks sharing one zone,
            // dealt round the displays, so they overlap there.
            const std::optional<Uuid> id =
                i < 24
                    ? settings.addDock(display, edges[i / 6])
                    : settings.addFreeDock(display, DockZone(Rect{{0.3, 0.3}, {0.3, 0.2}}), false);
            MapDockSnapshot snapshot;
            // Tiles 9, 19 and 29 are separators, which leaves 27 icons per dock. Identities are
            // unique only within a dock.
            for (int t = 0; t < 30; ++t) {
                snapshot.entries.push_back(
                    MapDockEntry{.identity = std::to_string(t),
                                 .slot = t % 10 == 9 ? TileSlot::separator : TileSlot::icon,
                                 .isPinned = true});
            }
            backend.maps[*id] = snapshot;
        }
        backend.document = std::make_shared<const DockSettings>(std::move(settings));
        start();
    }
};

void SceneOfSixDisplaysAndSixtyFourDocks(benchmark::State &state) {
    MapRig rig;
    platform::sim::SimulatedFonts fonts;
    const Size canvas{960, 420};
    bench::TimedApart times;
    std::size_t drawn = 0;
    const auto scene = [&] {
        // A fresh memo per pass, as the view makes one.
        MapTextMetrics metrics(fonts);
        const MapScene built = MapScene::forPass(rig.state, canvas, metrics);
        // Kept outside the lambda because the scene itself is gone after each pass; the counter
        // reports the last pass.
        drawn = built.docks.size() + built.key.size();
        benchmark::DoNotOptimize(built.addTargets.data());
    };
    // The baseline reads the same state and canvas as the scene, so that the ratio compares equal
    // input.
    const auto layoutsAlone = [&] {
        std::vector<MapScreen> screens;
        for (const DisplaySnapshot &display : rig.state.displays()) {
            screens.push_back({display.uuid, display.frame});
        }
        const ArrangementMap map(screens, {canvas.width, canvas.height - 20}, 16, 0.5);
        const DockSettings &settings = rig.state.settings();
        for (const DockConfig &dock : settings.docks) {
            // The digit in the id is the index into displays(): "D4" gives 4. This holds only for
            // ids of one digit and displays kept in the order the rig added them.
            const DisplaySnapshot &display =
                rig.state.displays()[static_cast<std::size_t>(dock.displayUUID[1] - '0')];
            std::vector<TileSlot> slots;
            for (const MapDockEntry &entry : rig.state.mapSnapshot(dock.id).entries) {
                slots.push_back(entry.slot);
            }
            const MapDockLayout layout(map, display.frame, *display.visibleFrame, dock, settings,
                                       slots, std::nullopt, std::nullopt);
            benchmark::DoNotOptimize(layout.bar);
        }
    };
    for (auto _ : state) {
        times.block(3, scene, layoutsAlone);
    }
    state.counters["drawn"] = static_cast<double>(drawn);
    state.counters["scene/layouts"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(SceneOfSixDisplaysAndSixtyFourDocks)->Unit(benchmark::kMillisecond)->Iterations(3);

void OneHoverMoveOverSixtyFourDocks(benchmark::State &state) {
    MapRig rig;
    platform::sim::SimulatedFonts fonts;
    MapTextMetrics metrics(fonts);
    const Size canvas{960, 420};
    // Built once, outside the timed blocks, so the scene's cost stays out of the hover figures.
    const MapScene scene = MapScene::forPass(rig.state, canvas, metrics);
    const std::vector<MapBar> bars = scene.bars();
    const std::optional<Rect> removeControl =
        scene.removeControlHitRect(scene.docks.front().dock.id, canvas);
    MapInteraction::Hover last;
    int writes = 0;
    int step = 0;
    const auto next = [&] {
        // Since 7 and 997 share no factor, 997 moves visit each x step and each y step once, with
        // y jumping about while x creeps right. Step 1 gives about (0.96, 2.95); at step 143, 1001
        // % 997 = 4 brings y back to about 1.69. The run's 1000 moves cover the cycle and begin it
        // again.
        step = (step + 1) % 997;
        return Point{canvas.width * step / 997.0, canvas.height * ((step * 7) % 997) / 997.0};
    };
    bench::TimedApart times;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            // Taken before the block so that both sides test the same point and neither is charged
            // for computing it.
            const Point p = next();
            times.block(
                1,
                [&] {
                    const MapInteraction::Hover now =
                        MapInteraction::hoverAt(scene, p, removeControl);
                    // `last` outlives the iterations, so a move that stays over the same target
                    // writes nothing, even across a loop boundary.
                    if (!(now == last)) {
                        last = now;
                        ++writes;
                    }
                },
                [&] {
                    benchmark::DoNotOptimize(
                        scene.map.hit(p, bars, scene.addTargets, 3, 4, 16).value.index());
                });
        }
    }
    // A total over the whole run, not a figure per move.
    state.counters["writes"] = writes;
    state.counters["hover/hit"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(OneHoverMoveOverSixtyFourDocks)->Unit(benchmark::kMicrosecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
