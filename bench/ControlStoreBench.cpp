// The settings file of one control call near the 4 MiB limit (64 docks, full tab sets, three
// presets). The load reads, decodes and audits the file: "xBareParse" relates it to a bare read
// of the same file and one nlohmann parse of its bytes. The commit runs the control store's
// refusals and kept copies around one guarded publication: "xBare" relates it to a bare write
// of the same bytes (temporary file, fsync, rename, folder fsync). Each pair takes turns and is
// timed apart; the ratios are of the median times.
#include "bench/BenchDocuments.h"
#include "bench/BenchEnvironment.h"
#include "bench/BenchFiles.h"
#include "control/store/ControlStore.h"
#include "control/store/EnvironmentProbe.h"
#include "core/store/SettingsMigration.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace moorlane {
namespace {

struct StoreBench {
    StoreBench() {
        EnvironmentProbe::Services quiet;
        quiet.ownEntitlementClaimsSandbox = [] { return false; };
        quiet.containerVariablePresent = [] { return false; };
        quiet.processHome = [] { return std::string("/tmp"); };
        quiet.accountHome = [] { return std::optional<std::string>(); };
        quiet.accessibilityTrusted = [] { return false; };
        quiet.screenCaptureGranted = [] { return false; };
        quiet.systemDockPreferencesReadable = [] { return false; };
        probe = std::make_unique<EnvironmentProbe>(std::move(quiet));
        store.emplace(Url::fileURL(file), services, *probe);
    }

    bench::BenchFolder folder;
    std::string file = folder.path() + "/settings.tabs-v4.json";
    platform::LinuxFiles files;
    platform::LinuxClock clock;
    platform::LinuxQueues queues;
    platform::LinuxProcesses processes;
    SettingsFileLock::Services services{files, clock, queues, processes};
    std::unique_ptr<EnvironmentProbe> probe;
    std::optional<ControlStore> store;
    bench::QuietEnvironment environment;
};

void controlLoadNearLimit(benchmark::State &state) {
    StoreBench machine;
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
    StoreBench machine;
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
        machine.store->commit(snapshot, 0, [&] {
            written = SettingsMigration::commitBytes(machine.services, next, snapshot.read, 0);
            return *written;
        });
        snapshot.bytes = written->effectiveBytes;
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

} // namespace
} // namespace moorlane
