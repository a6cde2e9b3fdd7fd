// Reading an older settings file with a context, the way the store migrates one: a shared list
// of n separators, and one group of n application members, for n = 2,000 to 32,000. A damaged or
// crafted older file near the 4 MiB read limit must not cost minutes at launch: the complexity
// fit printed for each series has to come out linear (or n log n), never quadratic.
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/settings/DockSettings.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Items without IDs, as older versions wrote them: every one gets a derived ID on the way in.
std::string separatorsDocument(std::int64_t count) {
    nlohmann::json items = nlohmann::json::array();
    for (std::int64_t i = 0; i < count; ++i) {
        items.push_back({{"kind", "separator"}});
    }
    return writeDocument(nlohmann::json{{"sharedLayout", {{"items", items}}}});
}

std::string groupDocument(std::int64_t count) {
    nlohmann::json members = nlohmann::json::array();
    for (std::int64_t i = 0; i < count; ++i) {
        members.push_back(
            {{"kind", "app"}, {"path", "/Applications/A" + std::to_string(i) + ".app"}});
    }
    nlohmann::json group{{"kind", "group"}, {"name", "All"}, {"members", members}};
    return writeDocument(
        nlohmann::json{{"sharedLayout", {{"items", nlohmann::json::array({group})}}}});
}

DockSettings readOlderFile(const std::string &text) {
    static const Url source = Url::fileURL("/home/someone/.config/Moorlane/settings.json");
    LegacyIdentityContext context(source, "Dock");
    DecodeLedger ledger;
    return decodeValue<DockSettings>(parseDocument(text), {&ledger, &context});
}

void readOlder(benchmark::State &state, std::string (*document)(std::int64_t)) {
    const std::string text = document(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(readOlderFile(text));
    }
    state.SetComplexityN(state.range(0));
    state.counters["KiB"] = static_cast<double>(text.size()) / 1024.0;
}

void sizes(benchmark::internal::Benchmark *benchmark) {
    for (std::int64_t n = 2000; n <= 32000; n *= 2) {
        benchmark->Arg(n);
    }
}

BENCHMARK_CAPTURE(readOlder, separators, separatorsDocument)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(readOlder, groupMembers, groupDocument)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
