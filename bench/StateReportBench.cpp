// get_state of the largest document that still fits (64 docks, full tab sets, three presets)
// with four of its displays connected, through the engine. "xWrite" relates one call to writing
// the same payload with the control layer's JSON writer: the report should cost a small multiple
// of printing it.
#include "bench/BenchDocuments.h"
#include "bench/BenchTiming.h"
#include "control/engine/ControlEngine.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class FourDisplays : public ControlEnvironment {
  public:
    std::vector<ControlDisplay> displays() override {
        std::vector<ControlDisplay> list;
        for (int d = 0; d < 4; ++d) {
            list.push_back(ControlDisplay{.uuid = "DISPLAY-" + std::to_string(d),
                                          .name = "Display " + std::to_string(d * 4),
                                          .frame = {d * 1920.0, 0, 1920, 1080},
                                          .isMain = d == 0,
                                          .systemDockEdge = d == 0 ? std::optional(DockEdge::bottom)
                                                                   : std::nullopt});
        }
        return list;
    }
    std::optional<ResolvedApplication> resolveApplication(std::string_view) override {
        return std::nullopt;
    }
    std::optional<ItemInfo> itemInfo(std::string_view) override { return std::nullopt; }
    std::optional<bool> appIsRunning() override { return true; }
    std::string homeDirectory() override { return "/home/someone"; }
};

void stateOfAFullDocument(benchmark::State &state) {
    DockSettings settings = bench::nearLimitDocument();
    settings.normalize();
    const auto environment = std::make_shared<FourDisplays>();
    const ControlContext context(std::string("/home/someone/.config/Moorlane/settings.json"), true,
                                 false);
    JSONObject payload;
    const auto once = [&] {
        ControlEngine engine(environment, CallStyle::tool);
        ControlResult result = engine.execute("get_state", {}, settings, context);
        if (!result.ok() || result.payload["docks"]->arrayValue()->size() != 64) {
            state.SkipWithError("get_state failed or missed docks");
        }
        payload = std::move(result.payload);
        benchmark::DoNotOptimize(payload);
    };
    for (auto _ : state) {
        once();
    }
    const JSONValue written(payload);
    bench::TimedApart times;
    for (int i = 0; i < 3; ++i) {
        times.block(3, once, [&] {
            std::string text = written.serialized();
            benchmark::DoNotOptimize(text);
        });
    }
    state.counters["xWrite"] = times.firstMedian() / times.secondMedian();
    state.counters["payloadBytes"] = static_cast<double>(written.serialized().size());
}

BENCHMARK(stateOfAFullDocument)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
