// Recording 10,000 diagnostics events into a new journal, in the batches of up to 500 that the
// recorder's drains hand over (each event encoded and checked, the lines appended in one write
// per batch, and the trimming rewrite once the journal passes 8192 records), against appending
// the same lines, already encoded, to a plain file with one write per batch. "xAppend" is the
// ratio of their median times.
#include "bench/BenchFiles.h"
#include "bench/BenchTiming.h"
#include "core/transfer/DockDiagnosticsJournal.h"
#include "platform/linux/LinuxFiles.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <span>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr std::size_t eventCount = 10000;
constexpr std::size_t batchSize = 500;
constexpr double now = 1767225600.0;

std::vector<diagnostics::Event> events() {
    std::vector<diagnostics::Event> made;
    const Uuid session = Uuid::random();
    for (std::size_t i = 0; i < eventCount; ++i) {
        made.push_back({.time = now - 3600 + static_cast<double>(i) * 0.25,
                        .elapsedMS = i * 250,
                        .session = session,
                        .kind = diagnostics::Kind::panelVisibility,
                        .before = diagnostics::State::hidden,
                        .after = diagnostics::State::visible,
                        .reason = diagnostics::Reason::configuration,
                        .dock = static_cast<std::int64_t>(i % 8) + 1,
                        .display = 1});
    }
    return made;
}

void diagnosticsJournalRecording(benchmark::State &state) {
    bench::BenchFolder folder;
    platform::LinuxFiles files;
    const auto recorded = events();
    std::vector<std::string> batches;
    for (std::size_t start = 0; start < eventCount; start += batchSize) {
        std::string lines;
        for (std::size_t i = start; i < start + batchSize; ++i) {
            lines +=
                nlohmann::json{{"event", diagnostics::encode(recorded[i])}, {"sequence", i + 1}}
                    .dump() +
                "\n";
        }
        batches.push_back(std::move(lines));
    }
    bench::TimedApart times;
    int round = 0;
    for (auto _ : state) {
        const Path journalFolder = Path(folder.path()) / ("journal-" + std::to_string(round));
        const std::string plain = folder.path() + "/plain-" + std::to_string(round++);
        const double journalSeconds = bench::TimedApart::timed([&] {
            DockDiagnosticsJournal journal(files, journalFolder, now, 14400, 20971520);
            for (std::size_t start = 0; start < eventCount; start += batchSize) {
                journal.append(std::span(recorded).subspan(start, batchSize), now);
            }
            benchmark::DoNotOptimize(journal.recordCount());
        });
        const double plainSeconds = bench::TimedApart::timed([&] {
            const int fd = open(plain.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            for (const std::string &lines : batches) {
                benchmark::DoNotOptimize(write(fd, lines.data(), lines.size()));
            }
            close(fd);
        });
        times.add(journalSeconds, plainSeconds);
    }
    state.counters["journal_ms"] = times.firstMedian() * 1000;
    state.counters["append_ms"] = times.secondMedian() * 1000;
    state.counters["xAppend"] = times.firstMedian() / times.secondMedian();
}

BENCHMARK(diagnosticsJournalRecording)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
