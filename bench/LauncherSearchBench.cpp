// The launcher's search as the user types: `results` over 2,000 entries for each prefix of a
// ten-letter query, against a bare case-insensitive substring filter of the same titles (ASCII
// lower-casing, no folding, no ranking).
#include "bench/BenchTiming.h"

#include "Moorlane/launcher/LauncherSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Runs the ranked search and a plain filter once each untimed, requires that they keep equally
// many entries, then times the pair over the same prefixes. Both loops add to one sink, so it is
// reset before each counted run.
std::string lowered(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of "É" can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

void BM_LauncherSearchTyping(benchmark::State &state) {
    const char *words[] = {"Visual",   "Studio",   "Code",    "Notes", "Mail",    "Photo", "Écran",
                           "Terminal", "Calendar", "Preview", "Music", "Keynote", "Pages"};
    std::vector<LauncherEntry> entries;
    for (int i = 0; i < 2000; ++i) {
        // The modulus must match the length of words. For i = 7 the indices are 7 and 52 % 13 = 0,
        // giving "Terminal Visual 7".
        const std::string title =
            std::string(words[i % 13]) + " " + words[(i * 7 + 3) % 13] + " " + std::to_string(i);
        entries.push_back(
            {static_cast<LauncherEntry::Kind>(i % 3), title, LauncherEntry::PresetTarget{i}});
    }
    // The last two prefixes, "terminalc" and "terminalca", match no title as substrings, since a
    // space follows every word.
    const std::string query = "terminalca";
    std::size_t sink = 0;
    const auto ranked = [&] {
        for (std::size_t length = 1; length <= query.size(); ++length) {
            sink += LauncherSearch::results(entries, query.substr(0, length)).size();
        }
    };
    const auto filtered = [&] {
        for (std::size_t length = 1; length <= query.size(); ++length) {
            const std::string q = lowered(query.substr(0, length));
            std::vector<const LauncherEntry *> kept;
            for (const LauncherEntry &entry : entries) {
                if (lowered(entry.title).find(q) != std::string::npos) {
                    kept.push_back(&entry);
                }
            }
            sink += kept.size();
        }
    };
    sink = 0;
    ranked();
    const std::size_t rankedCount = sink;
    sink = 0;
    filtered();
    // Totals over all ten prefixes are compared; zero is refused because two empty searches would
    // agree trivially.
    if (rankedCount == 0 || rankedCount != sink) {
        throw std::runtime_error("the launcher search benchmark's two filters disagree");
    }
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, ranked, filtered);
    }
    benchmark::DoNotOptimize(sink);
    // Covers typing the whole query, ten searches, not one keystroke.
    state.counters["typing_us"] = times.firstMedian() * 1e6;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_LauncherSearchTyping)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
