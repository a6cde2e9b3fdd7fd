// Reading the mount table: one read of a 200-line table and its parsing, against the read of the
// same file alone (the parse's own cost is the difference), 1,000 rounds.
#include "bench/BenchTiming.h"

#include "platform/files/Files.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxVolumes.h"
#include "tests/platform/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_MountTableParse(benchmark::State &state) {
    platform::TemporaryFolder folder;
    std::string table;
    for (int i = 0; i < 200; ++i) {
        // For i = 3 the line is "33 25 8:3 / /media/Disk\0403 rw,nosuid,nodev,relatime shared:3 -
        // tmpfs /dev/sdb3 rw,errors=remount-ro". The table writes a space in a mount point as the
        // octal escape \040, so every line gives the parser one to deal with. Every third line is
        // tmpfs, 67 of the 200.
        table += std::to_string(30 + i) + " 25 8:" + std::to_string(i) + " / /media/Disk\\040" +
                 std::to_string(i) + " rw,nosuid,nodev,relatime shared:" + std::to_string(i) +
                 " - " + (i % 3 == 0 ? "tmpfs" : "ext4") + " /dev/sdb" + std::to_string(i) +
                 " rw,errors=remount-ro\n";
    }
    const Path file = folder.write("mountinfo", table);
    platform::LinuxFiles linuxFiles;
    platform::Files &files = linuxFiles;
    std::size_t sink = 0;
    const auto parsed = [&] {
        const auto bytes = files.read(file, platform::LinuxVolumes::maxTableBytes);
        // The view borrows the bytes just read, which live until this function returns.
        const auto entries = platform::LinuxVolumes::parseMountInfo(
            std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
        sink += entries.size();
    };
    const auto readOnly = [&] {
        sink += files.read(file, platform::LinuxVolumes::maxTableBytes)->size();
    };
    // One untimed run must yield exactly 200 entries, so that a parser dropping lines cannot pass
    // for a fast one.
    sink = 0;
    parsed();
    if (sink != 200) {
        throw std::runtime_error("the mount table benchmark parsed the wrong number of lines");
    }
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, parsed, readOnly);
    }
    benchmark::DoNotOptimize(sink);
    // This covers the read as well as the parse: 30 with a ratio of 3 means 10 for the read and 20
    // for the parsing.
    state.counters["parse_us"] = times.firstMedian() * 1e6;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_MountTableParse)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
