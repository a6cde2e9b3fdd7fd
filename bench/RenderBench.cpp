// The renderer at the bar's scale: a window of 1,500 × 120 points at scale 2 holding 60 tiles
// (an image layer, a text layer and a shape layer each), rendered per frame ("xFrameBudget" is
// the share of the 8.3 ms a 120 Hz frame allows); the pointer test at 1,000 points of it
// ("xFullRender": all 1,000 against one full render); and measuring 1,000 captions with Pango
// against the simulated fonts ("xSimulated").
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "platform/drawing/PangoFonts.h"
#include "platform/drawing/Renderer.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/windows/Layer.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;
using namespace moorlane::platform;

// Held in seconds, the unit the benchmarks time in, so dividing by it gives a plain ratio: a 5 ms
// render comes to 0.6.
constexpr double frameBudget = 1.0 / 120;

// The platform comes from the base, so it exists before the constructor asks it for a window and
// is destroyed only after `window` has been released.
struct Bar : bench::BenchPlatform {
    std::shared_ptr<Window> window;

    Bar() {
        auto root = std::make_shared<Layer>();
        root->bounds = {{0, 0}, {1500, 120}};
        // A nearly clear fill over the full 1,500 × 120, so points between the tiles still have a
        // drawn background under them.
        root->background = Color{0, 0, 0, 0.02};
        Bitmap icon{128, 128, 2, std::vector<std::uint8_t>(128 * 128 * 4, 180)};
        // All 60 tiles point at this one 65,536-byte picture. Each still has to be scaled down and
        // clipped to its own rounded corners when drawn.
        const auto contents = std::make_shared<const Bitmap>(std::move(icon));
        for (int i = 0; i < 60; ++i) {
            // The pitch of 24.8 is wider than the 24-point label, the widest of the three layers,
            // so neighbours never overlap. The last tile, i = 59, has x = 1475.2 and its layers at
            // 1486.2, still inside the 1,500-point bar.
            const double x = 12 + i * 24.8;
            auto tile = std::make_shared<Layer>();
            tile->bounds = {{0, 0}, {22, 22}};
            tile->position = {x + 11, 70};
            tile->contents = contents;
            tile->gravity = Gravity::resizeAspect;
            tile->cornerRadius = 5;
            tile->masksToBounds = true;
            root->addSublayer(tile);
            auto label = std::make_shared<TextLayer>();
            label->bounds = {{0, 0}, {24, 14}};
            label->position = {x + 11, 40};
            label->text = "App " + std::to_string(i);
            label->fontSize = 10;
            label->truncateEnd = true;
            label->align = TextAlignment::center;
            root->addSublayer(label);
            auto dot = std::make_shared<ShapeLayer>();
            dot->bounds = {{0, 0}, {4, 4}};
            dot->position = {x + 11, 24};
            dot->path = BezierPath::ellipse({{0, 0}, {4, 4}});
            dot->fill = Color::black();
            root->addSublayer(dot);
        }
        auto view = std::make_shared<View>();
        view->setFrame({{0, 0}, {1500, 120}});
        view->setLayer(root);
        view->setWantsLayer(true);
        window = platform->windows->makeWindow({.level = 21});
        window->setFrame({{0, 0}, {1500, 120}}, true);
        window->setContentView(view);
        window->orderFrontRegardless();
    }
};

// Built on the first call and kept until the program ends. Both window benchmarks take it before
// starting their clocks, so building the 180 layers is never timed, even when the library calls a
// benchmark several times to settle its iteration count. They share the instance, so a benchmark
// that changed it would alter the other's figures.
Bar &bar() {
    static Bar instance;
    return instance;
}

void BM_RenderBarWindow(benchmark::State &state) {
    Bar &b = bar();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto pixels = Renderer::render(*b.window);
        benchmark::DoNotOptimize(pixels);
    }
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    // The iteration count is read after the loop, when it covers the whole run: 100 frames in 0.5
    // s give 5 ms per frame.
    state.counters["xFrameBudget"] = perFrame / frameBudget;
}
BENCHMARK(BM_RenderBarWindow)->Unit(benchmark::kMillisecond);

void BM_AlphaAtThousandPoints(benchmark::State &state) {
    Bar &b = bar();
    // The yardstick is measured before `start` is taken, so these full renders stay out of the
    // time for the points.
    const double full = bench::secondsPerRun(3, [&] {
        auto pixels = Renderer::render(*b.window);
        benchmark::DoNotOptimize(pixels);
    });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 1000; ++i) {
            // The points sweep the bar in ten slanted passes: x runs from 0 to 1498.5 and y from
            // 10 to 109, so none falls outside the window. For i = 250 the point is (375, 60).
            sum += Renderer::alphaAt(*b.window, {1.5 * i, 10.0 + (i % 100)});
        }
        // Using the sum keeps the compiler from dropping the calls whose results it gathers.
        benchmark::DoNotOptimize(sum);
    }
    const double perThousand =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    // One iteration is 1,000 points, so a value of 1 means a thousand pointer tests cost as much
    // as one full render.
    state.counters["xFullRender"] = perThousand / full;
}
BENCHMARK(BM_AlphaAtThousandPoints)->Unit(benchmark::kMillisecond);

void BM_MeasureThousandCaptions(benchmark::State &state) {
    const PangoFonts pango;
    const sim::SimulatedFonts simulated;
    std::vector<std::string> captions;
    for (int i = 0; i < 1000; ++i) {
        // 10007 is prime and does not divide 7919, so the 1,000 numbers are all different and no
        // caption repeats within a pass; i = 2 gives 5831. The largest product, 999 × 7919, fits
        // an int.
        captions.push_back("Caption number " + std::to_string(i * 7919 % 10007));
    }
    const Font font = Font::system(12);
    const double simulatedSeconds = bench::secondsPerRun(3, [&] {
        for (const auto &caption : captions) {
            benchmark::DoNotOptimize(simulated.measure(caption, font));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto &caption : captions) {
            benchmark::DoNotOptimize(pango.measure(caption, font));
        }
    }
    const double perThousand =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    // Both times cover the same 1,000 captions in the same font, so a value above 1 means Pango is
    // the slower.
    state.counters["xSimulated"] = perThousand / simulatedSeconds;
}
BENCHMARK(BM_MeasureThousandCaptions)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
