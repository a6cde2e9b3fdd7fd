// A pointer moving over a canvas of 500 placed pieces, as the arrangement map's: each move is hit
// tested against the pieces in z-order, writes the hovered piece's state only when it changes,
// and the page is rebuilt, laid out and rendered once; against one hit test alone.
#include "bench/BenchTiming.h"

#include "platform/graphics/DrawnSymbols.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"
#include "platform/ui/HtmlRenderer.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr int pieceCount = 500;
constexpr double canvasSide = 500;

// 25 × 20 pieces of 16 × 16, 20 points apart; the hovered one drawn on top.
ui::Node pieces(ui::Context &ctx) {
    ui::State<int> hovered = ctx.state<int>("hovered", -1);
    std::vector<ui::Node> placed;
    placed.reserve(pieceCount);
    for (int i = 0; i < pieceCount; ++i) {
        const double x = 10 + 20 * (i % 25);
        const double y = 10 + 20 * (i / 25);
        const bool over = hovered.get() == i;
        placed.push_back(ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                    .cornerRadius = 3,
                                    .fill = over ? platform::Color{0, 0.48, 1, 1}
                                                 : platform::Color{0.8, 0.8, 0.8, 1}})
                             .frame(16, 16)
                             .position(x, y)
                             .zIndex(over ? 1 : 0)
                             .onContinuousHover([hovered, i](std::optional<Point> at) mutable {
                                 const int now = at ? i : -1;
                                 if (hovered.get() != now) {
                                     hovered.set(now);
                                 }
                             })
                             .id(std::to_string(i)));
    }
    return ui::zstack(std::move(placed)).frame(canvasSide, canvasSide);
}

void BM_CanvasPointerMove(benchmark::State &state) {
    platform::sim::VirtualTime time;
    platform::sim::SimulatedFonts fonts;
    platform::DrawnSymbols symbols;
    const ui::HtmlRenderer renderer(symbols);
    ui::Host host(ui::component("map", pieces), time.mainLoop(), fonts);
    const Size size{canvasSide, canvasSide};
    host.layout(size);
    // Along a row, over a piece and then the gap after it, in turn.
    std::vector<Point> path;
    for (int step = 0; step < 50; ++step) {
        path.push_back({5.0 + 10 * step, 212});
    }
    std::size_t at = 0;
    std::size_t sink = 0;
    const auto move = [&] {
        const Point point = path[at++ % path.size()];
        host.pointer(ui::Host::PointerPhase::move, point);
        time.runUntilIdle();
        host.layout(size);
        sink += renderer.render(host.tree()).html.size();
    };
    const auto hitTest = [&] {
        const Point point = path[at % path.size()];
        sink += host.nodeAt(point) != nullptr ? 1 : 0;
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(20, move, hitTest);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_CanvasPointerMove)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
