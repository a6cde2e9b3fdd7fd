// A view tree of 2,000 nodes (stacks of rows holding texts, toggles and sliders): its
// HTML against its dump ("xDump"), one layout pass against measuring its root ("xFitting"), and
// the controls the viewer keeps of each page it sends against that page's HTML ("xHtml").
#include "bench/BenchTiming.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"
#include "platform/ui/HtmlRenderer.h"
#include "platform/ui/PageControls.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// 400 rows of five nodes each: a row stack, a title, a value, a toggle and a slider.
ui::Node bigTree() {
    std::vector<ui::Node> rows;
    for (int i = 0; i < 400; ++i) {
        rows.push_back(
            ui::hstack({.spacing = 6}, ui::text("Setting number " + std::to_string(i)).lineLimit(1),
                       ui::text(std::to_string(i * 7) + " %"),
                       ui::toggle("On", ui::Binding<bool>::constant(i % 2 == 0)),
                       ui::slider(ui::Binding<double>::constant(i / 400.0)).frame({.width = 120})));
    }
    return ui::vstack({.align = ui::Alignment::leading}, std::move(rows)).padding(12);
}

struct TreeBench {
    platform::sim::VirtualTime time;
    platform::sim::SimulatedFonts fonts;
    platform::DrawnSymbols symbols;
    ui::Host host{bigTree(), time.mainLoop(), fonts};
};

void BM_ViewTreeHtml(benchmark::State &state) {
    TreeBench b;
    b.host.layout({980, 12000});
    const ui::HtmlRenderer renderer(b.symbols);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3, [&] { benchmark::DoNotOptimize(renderer.render(b.host.tree()).html.size()); },
            [&] { benchmark::DoNotOptimize(b.host.dump().size()); });
    }
    state.counters["xDump"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ViewTreeHtml)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ViewTreeLayoutPass(benchmark::State &state) {
    TreeBench b;
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3,
            [&] {
                b.host.layout({980, 12000});
            },
            [&] {
                benchmark::DoNotOptimize(b.host.fittingSize({980, std::nullopt}));
            });
    }
    state.counters["xFitting"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ViewTreeLayoutPass)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ViewTreePageControls(benchmark::State &state) {
    TreeBench b;
    b.host.layout({980, 12000});
    const ui::HtmlRenderer renderer(b.symbols);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3, [&] { benchmark::DoNotOptimize(ui::PageControls::of(b.host.tree()).size()); },
            [&] { benchmark::DoNotOptimize(renderer.render(b.host.tree()).html.size()); });
    }
    state.counters["xHtml"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ViewTreePageControls)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
