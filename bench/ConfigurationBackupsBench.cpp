// A before-change backup with all five slots full, of an export of 2 own sets: each capture reads
// and verifies every slot before replacing the oldest. The application's reader reads the trees
// the backups parsed; "xBytesReader" is its capture's time divided by that of a capture whose
// reader (the same one, wrapped) must be given the bytes and parse them itself.
#include "bench/BenchDocuments.h"
#include "bench/BenchFiles.h"
#include "core/store/ConfigurationBackups.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct FullBackups {
    explicit FullBackups(ExportDecoder decoder)
        : backups(ConfigurationBackups::forApplicationDirectory(
              files, processes, Url::fileURL(folder.path()), std::move(decoder))) {
        for (int i = 0; i < 5; ++i) {
            capture();
        }
    }
    void capture() { backups.capture(document, ConfigurationBackups::Reason::beforeChange, ++now); }

    bench::BenchFolder folder;
    platform::LinuxFiles files;
    platform::LinuxProcesses processes;
    ConfigurationBackups backups;
    Bytes document = SettingsExport::make(bench::documentWithOwnSets(2), {}, "/home/someone",
                                          std::nullopt, {}, "1.0", "bench")
                         .encoded();
    double now = 0;
};

void configurationBackupCapture(benchmark::State &state) {
    FullBackups ours(SettingsExport::decode);
    FullBackups bytesOnly(
        [](std::span<const std::uint8_t> bytes) { return SettingsExport::decode(bytes); });
    for (auto _ : state) {
        ours.capture();
    }
    bench::TimedApart times;
    times.block(
        3, [&] { ours.capture(); }, [&] { bytesOnly.capture(); });
    state.counters["xBytesReader"] = times.firstMedian() / times.secondMedian();
}

BENCHMARK(configurationBackupCapture)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
