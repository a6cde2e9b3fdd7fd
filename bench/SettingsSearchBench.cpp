// The settings search at each keystroke of a two-word query: the table built afresh, the
// entries this copy does not offer left out, and the ranking (both passes for the last
// keystrokes, whose plural word finds nothing at first), against a plain byte-substring scan
// of the same titles for the same keystrokes.
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"

#include "Moorlane/settings/search/SettingsSearch.h"
#include "updates/UpdateChecker.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_SettingsSearchPerKeystroke(benchmark::State &state) {
    bench::BenchPlatform sim;
    const std::string query = "icon sizes";
    const std::vector<SettingsSearchPage> pages{{"docks", "Edges, areas and what they show"},
                                                {"behaviour", "Hiding and showing"},
                                                {"windows", "Previews and switching"},
                                                {"presets", "Arrangements"},
                                                {"systemDock", "Side by side"},
                                                {"general", "Updates and help"},
                                                {"automation", "Assistants"}};
    UpdateChecker updates;
    std::vector<std::string> titles;
    for (const SettingsSearchEntry &entry : SettingsSearch::table()) {
        titles.push_back(entry.title);
    }
    std::size_t sink = 0;
    const auto search = [&] {
        std::size_t hits = 0;
        for (std::size_t typed = 1; typed <= query.size(); ++typed) {
            const auto table =
                SettingsSearch::offered(SettingsSearch::updateRows(updates, false), false);
            hits = SettingsSearch::search(query.substr(0, typed), pages, table).size();
            sink += hits;
        }
        // "icon sizes" folds to "icon size" in the second pass.
        if (hits == 0) {
            throw std::runtime_error("the settings search benchmark found nothing");
        }
    };
    const auto scan = [&] {
        for (std::size_t typed = 1; typed <= query.size(); ++typed) {
            const std::string typedQuery = query.substr(0, typed);
            for (const std::string &title : titles) {
                sink += title.find(typedQuery) != std::string::npos;
            }
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, search, scan);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["keystrokes_us"] = times.firstMedian() * 1e6;
    state.counters["xSubstringScan"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SettingsSearchPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
