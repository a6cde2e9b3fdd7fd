// Decoding 10,000 drag payloads (each with its source context, as a bar writes them) against a
// bare nlohmann parse of the same bytes. The "xBare" counter is the time of the payload decoding
// divided by the time of the bare parse.
#include "Moorlane/docks/DragPayload.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

const std::vector<Bytes> &payloads() {
    static const std::vector<Bytes> all = [] {
        std::vector<Bytes> made;
        const ContentContext source{
            .store = {Uuid::random(), *Url::parse("file:///home/u/.config/Moorlane/settings.json")},
            .arrangement = ArrangementScope::current(),
            .setID = Uuid::random(),
            .tabID = Uuid::random(),
            .contentRevision = 42,
            .arrangementGeneration = 3};
        for (int i = 0; i < 10000; ++i) {
            const DragPayload payload{.dockID = Uuid::random(),
                                      .itemID = Uuid::random(),
                                      .path =
                                          "/home/u/Applications/App " + std::to_string(i) + ".app",
                                      .source = source};
            made.push_back(payload.pasteboardItem()->data.begin()->second);
        }
        return made;
    }();
    return all;
}

void decodeAll() {
    for (const Bytes &data : payloads()) {
        benchmark::DoNotOptimize(DragPayload::fromData(data));
    }
}

void parseAll() {
    for (const Bytes &data : payloads()) {
        benchmark::DoNotOptimize(nlohmann::json::parse(data.begin(), data.end()));
    }
}

void dragPayloadDecode(benchmark::State &state) {
    if (!DragPayload::fromData(payloads().front())) {
        state.SkipWithError("a written payload does not read back");
        return;
    }
    for (auto _ : state) {
        decodeAll();
    }
    const double ours = bench::secondsPerRun(5, decodeAll);
    const double bare = bench::secondsPerRun(5, parseAll);
    state.counters["xBare"] = ours / bare;
}

BENCHMARK(dragPayloadDecode)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
