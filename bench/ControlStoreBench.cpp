// The settings file of one control call near the 4 MiB limit (64 docks, full tab sets, three
// presets). The load reads, decodes and audits the file: "xBareParse" relates it to a bare read
// of the same file and one nlohmann parse of its bytes. The commit runs the control store's
// refusals and kept copies around one guarded publication: "xBare" relates it to a bare write
// of the same bytes (temporary file, fsync, rename, folder fsync). Each pair takes turns and is
// timed apart; the ratios are of the median times.
#include "bench/BenchDocuments.h"
#include "bench/BenchEnvironment.h"
#include "bench/BenchFiles.h"
#include "bench/BenchStore.h"
#include "core/store/SettingsMigration.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <iterator>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void controlLoadNearLimit(benchmark::State &state) {
    bench::StoreBench machine;
    const Bytes bytes = SettingsStore::encode(bench::nearLimitDocument());
    bench::bareReplace(machine.folder.path(), bytes);
    std::filesystem::rename(machine.folder.path() + "/bare.json", machine.file);
    const SettingsLocation location = machine.store->bind();

    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                const ControlStore::Snapshot snapshot =
                    machine.store->load(machine.environment, location);
                if (!snapshot.fileExists || snapshot.writeRefusal) {
                    state.SkipWithError("the file did not load writable");
                }
                benchmark::DoNotOptimize(snapshot);
            },
            [&] {
                std::ifstream in(machine.file, std::ios::binary);
                const std::string read((std::istreambuf_iterator<char>(in)), {});
                benchmark::DoNotOptimize(nlohmann::json::parse(read));
            });
    }
    state.counters["load_ms"] = times.firstMedian() * 1000;
    state.counters["bare_parse_ms"] = times.secondMedian() * 1000;
    state.counters["xBareParse"] = times.firstMedian() / times.secondMedian();
    state.counters["MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}

void controlCommitNearLimit(benchmark::State &state) {
    bench::StoreBench machine;
    DockSettings document = bench::nearLimitDocument();
    const Bytes first = SettingsStore::encode(document);
    document.iconSize = document.iconSize == 60 ? 61 : 60;
    const Bytes second = SettingsStore::encode(document);
    bench::bareReplace(machine.folder.path(), first);
    std::filesystem::rename(machine.folder.path() + "/bare.json", machine.file);
    ControlStore::Snapshot snapshot = machine.store->load(machine.environment);

    // Every commit writes the other document, so that none is skipped as unchanged.
    bool flip = false;
    const auto commitOnce = [&] {
        flip = !flip;
        const Bytes &next = flip ? second : first;
        std::optional<SettingsRead> written;
        machine.store->commit(snapshot, 0, [&](const ControlStore::KeptCopies &copies) {
            SettingsMigration::IO io;
            io.willWrite = copies.keep;
            io.refused = copies.takeBack;
            written = SettingsMigration::commitBytes(machine.services, next, snapshot.read, 0, io);
            return *written;
        });
        snapshot.read = std::move(*written);
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, commitOnce, [&] { bench::bareReplace(machine.folder.path(), first); });
    }
    state.counters["commit_ms"] = times.firstMedian() * 1000;
    state.counters["bare_ms"] = times.secondMedian() * 1000;
    state.counters["xBare"] = times.firstMedian() / times.secondMedian();
    state.counters["MiB"] = static_cast<double>(first.size()) / (1024.0 * 1024.0);
}

BENCHMARK(controlLoadNearLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(controlCommitNearLimit)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
