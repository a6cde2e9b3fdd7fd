// The faces of information tiles as the bar asks for them: the bitmap of every one of the
// fourteen kinds at 64 pixels, light and dark in turn, 100 rounds, drawn by Cairo with the text
// set by Pango, against rasterising the bare plate at the same size as many times ("ratio").
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"

#include "Moorlane/docks/WidgetArtwork.h"
#include "Moorlane/docks/WidgetArtworkDrawing.h"
#include "foundation/RawEnum.h"
#include "platform/drawing/PangoFonts.h"
#include "platform/drawing/Renderer.h"
#include "platform/graphics/Image.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A face of each kind with every field its layout draws.
std::vector<WidgetFace> everyKind() {
    std::vector<WidgetFace> faces;
    for (const auto &entry : rawEnumEntries<DockWidget>()) {
        faces.push_back({.widget = entry.value,
                         .top = "MON",
                         .value = "12:34",
                         .bottom = "PM",
                         .symbol = entry.value == DockWidget::shelf ? "tray.full" : "timer",
                         .meter = 72,
                         .spoken = "12:34"});
    }
    return faces;
}

void BM_WidgetFaceBitmapsOfEveryKind(benchmark::State &state) {
    bench::BenchPlatform sim;
    sim.platform->fonts = std::make_unique<platform::PangoFonts>();
    const platform::CairoDrawingInstalled drawing;
    const std::vector<WidgetFace> faces = everyKind();
    const auto plate =
        platform::Image::drawn({64, 64}, [](platform::Canvas &canvas, platform::Appearance look) {
            WidgetArtwork::internal::drawPlate(canvas, {{0, 0}, {64, 64}},
                                               look == platform::Appearance::dark);
        });
    std::size_t sink = 0;
    const auto drawFaces = [&] {
        for (int round = 0; round < 100; ++round) {
            for (const WidgetFace &face : faces) {
                const auto bitmap = WidgetArtwork::bitmap(face, 64, round % 2 == 1);
                if (!bitmap) {
                    throw std::runtime_error("a face was not drawn");
                }
                sink += bitmap->rgbaPremultiplied[64 * 4 * 32 + 4 * 32];
            }
        }
    };
    const auto drawPlates = [&] {
        for (int round = 0; round < 100; ++round) {
            for (std::size_t i = 0; i < faces.size(); ++i) {
                const auto bitmap = WidgetArtwork::bitmap(*plate, 64, round % 2 == 1);
                sink += bitmap ? bitmap->rgbaPremultiplied[64 * 4 * 32 + 4 * 32] : 0;
            }
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, drawFaces, drawPlates);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["faces_ms"] = times.firstMedian() * 1000;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WidgetFaceBitmapsOfEveryKind)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
