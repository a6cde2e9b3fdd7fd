// The simulated pointer at dock scale: 10,000 moves across 6 dock windows on 2 displays, each
// routed as the window server does (windowAt over the drawn pixels through Renderer::alphaAt,
// then the tracking areas with the bar's options), against a bare loop that only asks which of
// the same 6 frames holds each point ("xPointInRect").
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "platform/drawing/Renderer.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;
using namespace moorlane::platform;

constexpr int moves = 10'000;

// A bar whose middle takes the pointer (black at 0.02) and whose ends let it through.
class BarView final : public View {
  public:
    int events = 0;
    void draw(Canvas &canvas) override {
        const Rect b = bounds();
        canvas.fill(BezierPath::rect(b.insetBy(b.width() * 0.1, 0)),
                    Color::black().withAlpha(0.02));
    }
    void mouseEntered(const Event &) override { ++events; }
    void mouseExited(const Event &) override { ++events; }
    void mouseMoved(const Event &) override { ++events; }
};

sim::DesktopWorld twoDisplays() {
    sim::DesktopWorld world = sim::DesktopWorld::standard();
    world.displays.push_back({.id = 2, .name = "Second", .frame = {{1440, 0}, {1920, 1080}}});
    return world;
}

struct Docks {
    CairoDrawingInstalled drawing;
    bench::BenchPlatform simulated{twoDisplays()};
    sim::Input input{*simulated.platform, *simulated.desktop};
    std::vector<std::shared_ptr<Window>> windows;
    std::vector<Rect> frames;
    std::vector<Point> path;

    Docks() {
        // Screen space: the first display is 900 high, the second spans y -180 to 900.
        const Rect placed[] = {
            {{320, 0}, {800, 64}},      {{0, 200}, {64, 500}},    {{1376, 200}, {64, 500}},
            {{1840, -180}, {1120, 64}}, {{1440, 100}, {64, 600}}, {{2800, 100}, {64, 600}},
        };
        for (const Rect &frame : placed) {
            auto window =
                simulated.platform->windows->makeWindow({.level = sim::dockWindowLevel + 2});
            window->setFrame(frame, true);
            auto view = std::make_shared<BarView>();
            view->setFrame({{0, 0}, frame.size});
            view->addTrackingArea({.options = TrackingArea::barOptions});
            window->setContentView(view);
            window->orderFrontRegardless();
            windows.push_back(window);
            frames.push_back(frame);
        }
        // Sweeps along both displays' edges and across their middles.
        path.reserve(moves);
        for (int i = 0; i < moves; ++i) {
            const double x = static_cast<double>((i * 37) % 3360);
            const double y = (i % 4 == 0) ? 450.0 : static_cast<double>((i * 13) % 140) - 60;
            path.push_back({x, y});
        }
    }
};

void BM_PointerMovesAcrossSixDocks(benchmark::State &state) {
    Docks docks;
    bench::TimedApart times;
    std::size_t hits = 0;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (const Point &point : docks.path) {
                    docks.input.moveTo(point);
                }
            },
            [&] {
                for (const Point &point : docks.path) {
                    for (const Rect &frame : docks.frames) {
                        if (frame.contains(point)) {
                            ++hits;
                            break;
                        }
                    }
                }
                benchmark::DoNotOptimize(hits);
            });
    }
    state.counters["xPointInRect"] = times.firstMedian() / times.secondMedian();
    state.counters["movesPerSecond"] = moves / times.firstMedian();
}
BENCHMARK(BM_PointerMovesAcrossSixDocks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
