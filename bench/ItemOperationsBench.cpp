// The item operations on a document near the 4 MiB limit, through the engine's call (without
// loading or committing the file): add_item into a list of 299 items, and list_items of a list
// of 300. "xCopy" relates one call to one bare copy of the document, "xWrite" to writing the
// call's payload with the control JSON writer.
#include "bench/BenchDocuments.h"
#include "control/engine/ControlEngine.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class BenchEnvironment : public ControlEnvironment {
  public:
    std::vector<ControlDisplay> displays() override { return {}; }
    std::optional<ResolvedApplication> resolveApplication(std::string_view text) override {
        if (text == "Bench") {
            return ResolvedApplication{"/Applications/Bench.app", "com.example.bench", "Bench"};
        }
        return std::nullopt;
    }
    std::optional<ItemInfo> itemInfo(std::string_view) override { return std::nullopt; }
};

// `count` items of every kind, one Trash at most (a list holds one).
DockLayout listOf(int count) {
    DockLayout layout = bench::mixedLayout(count);
    bool trash = false;
    for (DockItem &item : layout.items) {
        if (item.kind == DockItemKind::trash) {
            if (trash) {
                item = DockItem::separator();
            }
            trash = true;
        }
    }
    return layout;
}

// The near-limit shape with the first dock's own list replaced by one tab of `count` items.
DockSettings withLongList(int ownSets, int count) {
    DockSettings settings = bench::documentWithOwnSets(std::max(ownSets, 1));
    DockTabSet set = bench::mixedSet(1, 0);
    set.tabs[0].layout = listOf(count);
    settings.docks[0].ownTabs = OwnTabs::initialized(std::move(set));
    settings.normalize();
    return settings;
}

// The largest such document that still encodes within the limit.
const DockSettings &nearLimitWithLongList() {
    static const DockSettings document = withLongList(
        bench::mostOwnSets([](int ownSets) {
            return ownSets == 0 || bench::encodesWithinLimit(withLongList(ownSets, 299));
        }),
        299);
    return document;
}

struct BenchCall {
    std::shared_ptr<BenchEnvironment> environment = std::make_shared<BenchEnvironment>();
    ControlContext context{std::string("/home/someone/.config/Moorlane/settings.json"), true,
                           false};

    ControlResult call(std::string_view operation, const JSONObject &arguments,
                       DockSettings &settings) {
        ControlEngine engine(environment, CallStyle::tool);
        return engine.execute(operation, arguments, settings, context);
    }
};

void report(benchmark::State &state, double call, const DockSettings &settings,
            const JSONObject &payload) {
    const double copy = bench::secondsPerRun(5, [&] {
        DockSettings copied = settings;
        benchmark::DoNotOptimize(copied);
    });
    const double write = bench::secondsPerRun(5, [&] {
        std::string text = JSONValue(payload).serialized();
        benchmark::DoNotOptimize(text);
    });
    state.counters["xCopy"] = call / copy;
    state.counters["xWrite"] = call / write;
}

void addItemIntoA299ItemList(benchmark::State &state) {
    const DockSettings &original = nearLimitWithLongList();
    BenchCall bench;
    // The first dock's own list; the dock is named by its ID.
    const JSONObject arguments{{"dock", original.docks[0].id.text()}, {"target", "Bench"}};
    DockSettings settings = original;
    ControlResult last("add_item", ControlError(ControlErrorCode::internalError, "not run"));
    const auto once = [&] {
        last = bench.call("add_item", arguments, settings);
        if (!last.ok() || !last.changed) {
            state.SkipWithError(last.error ? last.error->message.c_str() : "nothing changed");
        }
    };
    for (auto _ : state) {
        once();
        state.PauseTiming();
        settings = original;
        state.ResumeTiming();
    }
    const double call = bench::secondsPerRun(3,
                                             [&] {
                                                 once();
                                                 settings = original;
                                             }) -
                        bench::secondsPerRun(3, [&] { settings = original; });
    report(state, call, original, last.payload);
}

void listItemsOfA300ItemList(benchmark::State &state) {
    DockSettings settings = nearLimitWithLongList();
    settings.docks[0].ownTabs.set()->tabs[0].layout.items.push_back(
        DockItem::app("/Applications/Bench.app", "com.example.bench", "Bench"));
    BenchCall bench;
    const JSONObject arguments{{"dock", settings.docks[0].id.text()}};
    ControlResult last("list_items", ControlError(ControlErrorCode::internalError, "not run"));
    const auto once = [&] {
        last = bench.call("list_items", arguments, settings);
        if (!last.ok() || last.payload["items"]->arrayValue()->size() != 300) {
            state.SkipWithError("the list was not read");
        }
    };
    for (auto _ : state) {
        once();
    }
    report(state, bench::secondsPerRun(5, once), settings, last.payload);
}

BENCHMARK(addItemIntoA299ItemList)->Unit(benchmark::kMillisecond);
BENCHMARK(listItemsOfA300ItemList)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
