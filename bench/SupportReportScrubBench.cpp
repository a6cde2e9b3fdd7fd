// Scrubbing a support report of about 1 MiB (log lines with home paths, other users' folders,
// the user's names, outside paths and some non-Latin text), against one pass of the text
// cleaning over the same report, which the scrub itself starts with. "ratio" is the scrub's
// median time over the cleaning's.
#include "bench/BenchTiming.h"

#include "core/transfer/SupportReportScrub.h"
#include "foundation/TextHygiene.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string report() {
    const char *lines[] = {
        "2026-01-05 10:12:01 opened /Users/sam/Documents/Plan \u00e9t\u00e9.pdf for Sam Lee\n",
        "2026-01-05 10:12:02 dock 3 shows /Applications/Mail.app and /Users/kim/Desktop/a.txt\n",
        "2026-01-05 10:12:03 mounted /Volumes/Backup/Photos/2025 (serial 12345678)\n",
        "2026-01-05 10:12:04 \u8a2d\u5b9a\u3092\u4fdd\u5b58: /Library/Preferences/x.plist\n",
        "2026-01-05 10:12:05 slee changed the layout of display 1, tab \"Work\", 14 items\n",
        "2026-01-05 10:12:06 \tcould not read /private/var/folders/ab/cd/T/item-42.json\r\n",
    };
    std::string text;
    while (text.size() < (1u << 20)) {
        for (const char *line : lines) {
            text += line;
        }
    }
    return text;
}

void BM_SupportReportScrub(benchmark::State &state) {
    const std::string text = report();
    const SupportReportScrub::Identity identity{"/Users/sam", "slee", "Sam Lee"};
    std::size_t sink = 0;
    const auto scrub = [&] {
        const auto scrubbed = SupportReportScrub::scrub(text, identity);
        if (scrubbed.find("/Users/sam") != std::string::npos ||
            scrubbed.find("/Users/<user>/Desktop") == std::string::npos) {
            throw std::runtime_error("the scrub benchmark's report was not scrubbed");
        }
        sink += scrubbed.size();
    };
    const auto clean = [&] { sink += TextHygiene::clean(text).size(); };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, scrub, clean);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["scrub_ms"] = times.firstMedian() * 1e3;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SupportReportScrub)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
