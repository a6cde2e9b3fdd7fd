// Looking up texts through the eight tables of a text bundle with 2,000 keys in each, against
// one std::unordered_map lookup per text. Keys are spread over the tables, a tenth of them in
// none, so most lookups ask several tables before the one that knows them.
#include "Moorlane/support/StringTables.h"
#include "bench/BenchTiming.h"
#include "platform/sim/SimulatedAppBundle.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr int keysPerTable = 2000;
// The counter "ms10000" carries this number in its name, so the two have to change together.
constexpr int lookups = 10000;

// Holds the same translations twice, split over the bundle's tables and merged in one flat map,
// along with the keys to ask for. All of it is made in the constructor, so building strings stays
// out of the timed part.
struct Texts {
    Texts() {
        bundle.setPreferredLocalizations({"de"});
        for (std::size_t table = 0; table < StringTables::all.size(); ++table) {
            std::map<std::string, std::string> texts;
            for (int i = 0; i < keysPerTable; ++i) {
                // The table's name is part of the key, which keeps equal numbers in different
                // tables apart when they meet in the flat map.
                const std::string key = "Text " + std::to_string(i) + " of “" +
                                        std::string(StringTables::all[table]) + "”";
                texts[key] = "Übersetzung " + std::to_string(i);
                // The flat map takes its copy before the table's texts are moved into the bundle
                // below.
                flat[key] = texts[key];
            }
            bundle.setTable("de", std::string(StringTables::all[table]), std::move(texts));
        }
        for (int i = 0; i < lookups; ++i) {
            // The divisor is one more than the number of tables, and the extra remainder stands
            // for a key in no table. With eight tables that is every ninth key: i = 8, 17, 26 and
            // so on. For i = 2005 the remainder is 7 and the key is "Text 5" of the last table.
            const std::size_t table = static_cast<std::size_t>(i) % (StringTables::all.size() + 1);
            keys.push_back(table == StringTables::all.size()
                               ? "Missing text " + std::to_string(i)
                               : "Text " + std::to_string(i % keysPerTable) + " of “" +
                                     std::string(StringTables::all[table]) + "”");
        }
    }

    platform::sim::SimulatedAppBundle bundle{400, 0};
    std::unordered_map<std::string, std::string> flat;
    std::vector<std::string> keys;
};

void textLookupThroughEightTables(benchmark::State &state) {
    const Texts texts;
    bench::TimedApart times;
    std::size_t found = 0;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (const std::string &key : texts.keys) {
                    found += StringTables::lookup(key, texts.bundle).size();
                }
            },
            [&] {
                for (const std::string &key : texts.keys) {
                    const auto hit = texts.flat.find(key);
                    // A miss adds the key's own length, so a lookup without a translation still
                    // contributes to the sum instead of being skipped.
                    found += hit == texts.flat.end() ? key.size() : hit->second.size();
                }
            });
    }
    // Both sides add to this one sum, which keeps the compiler from dropping either loop as unused
    // work.
    benchmark::DoNotOptimize(found);
    state.counters["ms10000"] = times.firstMedian() * 1000;
    state.counters["msMap"] = times.secondMedian() * 1000;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}

BENCHMARK(textLookupThroughEightTables)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
