// Encoding a settings document near the 4 MiB limit (64 docks, full tab sets, three presets):
// the whole SettingsStore::encode (remember, reclaim, validate, encode, write), the encoding and
// writing alone, and the validation alone, against a bare nlohmann dump of the same value, a tree
// built beforehand. "xBare" is the time of ours divided by the bare dump's. The sized runs show
// that encoding grows linearly with the document.
// "settingsEncodeAfterAnEdit" is the encoding of an edit that left the presets alone.
#include "bench/BenchDocuments.h"
#include "core/store/SettingsReader.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void settingsEncode(benchmark::State &state) {
    const DockSettings &document = bench::nearLimitDocument();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Bytes encoded = SettingsStore::encode(document);
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    const nlohmann::json value = encodeValue(document);
    const double ours =
        bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(SettingsStore::encode(document)); });
    const double bare = bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(value.dump(2)); });
    state.counters["xBare"] = ours / bare;
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// An edit of the shared list encoded with the presets taken as the file read holds them, which
// the copy edited still shares, against encoding the whole document again. "xWhole" is its time
// divided by the whole encoding's.
void settingsEncodeAfterAnEdit(benchmark::State &state) {
    const SettingsRead read =
        SettingsReader::decode(SettingsStore::encode(bench::nearLimitDocument()),
                               Url::fileURL("/tmp/settings.tabs-v4.json"), "General");
    const std::optional<WrittenPresets> written = read.writtenPresets();
    DockSettings changed = read.requireWritableSettings();
    changed.sharedTabs.tabs.back().layout.items.pop_back();
    if (!written || !changed.presets.sharesWith(read.settings->presets) ||
        SettingsEncoding::encode(changed, *written) != SettingsStore::encode(changed)) {
        state.SkipWithError("the presets as written do not give the whole encoding's bytes");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(SettingsEncoding::encode(changed, *written));
    }
    const double taken = bench::secondsPerRun(
        5, [&] { benchmark::DoNotOptimize(SettingsEncoding::encode(changed, *written)); });
    const double whole =
        bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(SettingsStore::encode(changed)); });
    state.counters["xWhole"] = taken / whole;
}

// The document's own encoding and writing, without the store's steps and checks.
void settingsWrite(benchmark::State &state) {
    const DockSettings &document = bench::nearLimitDocument();
    const nlohmann::json value = encodeValue(document);
    if (encodeDocument(document).text() != value.dump(2)) {
        state.SkipWithError("the document writer and the JSON writer differ");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodeDocument(document).bytes());
    }
    const double ours = bench::secondsPerRun(
        5, [&] { benchmark::DoNotOptimize(encodeDocument(document).bytes()); });
    const double bare = bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(value.dump(2)); });
    state.counters["xBare"] = ours / bare;
}

void settingsValidate(benchmark::State &state) {
    const DockSettings &document = bench::nearLimitDocument();
    for (auto _ : state) {
        document.validateTabs();
    }
}

void settingsBareDump(benchmark::State &state) {
    const nlohmann::json value = encodeValue(bench::nearLimitDocument());
    for (auto _ : state) {
        benchmark::DoNotOptimize(value.dump(2));
    }
}

// Documents of 0 to 64 own sets; the time per byte should stay flat.
void settingsEncodeBySize(benchmark::State &state) {
    const DockSettings document = bench::documentWithOwnSets(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = SettingsStore::encode(document).size();
    }
    state.SetComplexityN(static_cast<std::int64_t>(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(settingsEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsEncodeAfterAnEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsValidate)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsBareDump)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsEncodeBySize)
    ->DenseRange(0, 16, 8)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
