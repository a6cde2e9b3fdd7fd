// The real fonts measuring the texts of a settings page again, as every layout does: the sizes
// they remember against measuring each text afresh ("xAfresh").
#include "bench/BenchTiming.h"
#include "platform/drawing/PangoFonts.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// 300 titles, values and wrapped notes in three fonts.
struct PageTexts {
    struct Text {
        std::string text;
        platform::Font font;
        std::optional<double> wrap;
    };
    std::vector<Text> texts;

    PageTexts() {
        for (int i = 0; i < 100; ++i) {
            texts.push_back(
                {"Setting number " + std::to_string(i), platform::Font::system(13), {}});
            texts.push_back({std::to_string(i * 7) + " %",
                             platform::Font::monospacedDigit(11, platform::FontWeight::semibold),
                             {}});
            texts.push_back({"Takes effect after the next login, for every dock on display " +
                                 std::to_string(i),
                             platform::Font::system(11), 220.0});
        }
    }

    double measureAll(const platform::PangoFonts &fonts) const {
        double sum = 0;
        for (const Text &t : texts) {
            sum += fonts.measure(t.text, t.font, t.wrap).width;
        }
        return sum;
    }
};

void BM_PangoMeasureAgain(benchmark::State &state) {
    const PageTexts page;
    const platform::PangoFonts remembering;
    const platform::PangoFonts afresh(0);
    page.measureAll(remembering);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3, [&] { benchmark::DoNotOptimize(page.measureAll(remembering)); },
            [&] { benchmark::DoNotOptimize(page.measureAll(afresh)); });
    }
    state.counters["xAfresh"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_PangoMeasureAgain)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
