// One guarded commit of a settings document (the default document, and two just below 4 MiB:
// docks with own tab sets, and thousands of known displays), against a bare write of the same
// bytes: a temporary file written, fsynced and renamed over the settings file, then its folder
// fsynced. The two take turns and are timed apart; "xBare" is the ratio of their median times.
// The commit also encodes and checks the document strictly, takes the folder lock, proves the
// file is still the one read, refreshes the recovery copy, and reads the new file back.
#include "bench/BenchDocuments.h"
#include "bench/BenchFiles.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsReader.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using bench::bareReplace;
using bench::BenchFolder;

void guardedCommit(benchmark::State &state, const DockSettings &document) {
    BenchFolder folder;
    platform::LinuxFiles files;
    platform::LinuxClock clock;
    platform::LinuxQueues queues;
    platform::LinuxProcesses processes;
    const SettingsFileLock::Services services{files, clock, queues, processes};
    const SettingsLocation location =
        SettingsLocation::bind(files, SettingsLocation::Request::explicitFile(
                                          Url::fileURL(folder.path() + "/settings.tabs-v4.json")));

    // Every commit changes one value, so that none is skipped as unchanged. It goes round three
    // values, as edits do: the recovery copy then holds neither the file's bytes nor the new
    // ones, but those of the commit before last.
    DockSettings next = document;
    SettingsRead read = SettingsMigration::commit(
        services, next, SettingsReader::read(files, location, "General"), 0);
    int turn = 0;
    const auto commitOnce = [&] {
        turn = (turn + 1) % 3;
        next.iconSize = 60 + turn;
        read = SettingsMigration::commit(services, next, read, 0);
    };
    const Bytes bytes = SettingsStore::encode(next);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, commitOnce, [&] { bareReplace(folder.path(), bytes); });
    }
    state.counters["commit_ms"] = times.firstMedian() * 1000;
    state.counters["bare_ms"] = times.secondMedian() * 1000;
    state.counters["xBare"] = times.firstMedian() / times.secondMedian();
    state.counters["MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}

void guardedCommitSmall(benchmark::State &state) { guardedCommit(state, DockSettings{}); }
void guardedCommitNearLimit(benchmark::State &state) {
    guardedCommit(state, bench::nearLimitDocument());
}
void guardedCommitNearLimitDisplays(benchmark::State &state) {
    guardedCommit(state, bench::nearLimitDisplaysDocument());
}

BENCHMARK(guardedCommitSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(guardedCommitNearLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(guardedCommitNearLimitDisplays)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
