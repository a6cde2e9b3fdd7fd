// Reading and writing one full item list (300 tiles of mixed kinds, with group members) against
// a bare nlohmann parse and dump of the same bytes. The "xBare" counter is the time of the item
// coding divided by the time of the bare operation.
#include "core/model/DecodeLedger.h"
#include "core/model/DockLayout.h"
#include "core/model/DockLink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace moorlane {
namespace {

DockItem mixedItem(int i) {
    const std::string n = std::to_string(i);
    switch (i % 10) {
    case 0:
        return DockItem::app("/Applications/App " + n + ".app", "com.example.app" + n, "App " + n);
    case 1: {
        DockItem folder = DockItem::app("/Users/someone/Documents/Project " + n);
        folder.kind = DockItemKind::folder;
        folder.stackStyle = StackStyle::grid;
        folder.sortKey = StackSortKey::dateModified;
        folder.tint = StackTint::teal;
        folder.bookmark = Bytes(96, static_cast<std::uint8_t>(i));
        return folder;
    }
    case 2: {
        std::vector<DockItem> members;
        for (int m = 0; m < 2; ++m) {
            members.push_back(
                DockItem::app("/Applications/Member " + n + "-" + std::to_string(m) + ".app",
                              "com.example.member" + n + "." + std::to_string(m)));
        }
        DockItem group = DockItem::group("Gr\u00fcppe " + n, std::move(members));
        group.symbol = "star.fill";
        return group;
    }
    case 3: {
        DockItem weather = DockItem::widgetItem(DockWidget::weather);
        weather.weatherLocation = DockWeatherLocation{"Troms\u00f8", 69.65, 18.96};
        return weather;
    }
    case 4:
        return DockItem::link(*DockLink::url("example" + n + ".com/docs?page=" + n), "Docs " + n);
    case 5: {
        DockItem item{.id = Uuid::random(), .kind = DockItemKind::action};
        item.action = DockAction(
            DockActionKind::sequence, std::nullopt,
            std::vector<DockActionStep>{{DockAction(DockActionKind::copy), 0.5},
                                        {DockAction(DockActionKind::audioOutput, "Speakers"), 1},
                                        {DockAction(DockActionKind::paste)}});
        item.name = "Macro " + n;
        return item;
    }
    case 6: {
        DockItem file = DockItem::app("/Users/someone/Desktop/Report " + n + ".pdf");
        file.kind = DockItemKind::file;
        return file;
    }
    case 7:
        return DockItem::spacer(i % 20 == 7 ? SpacerSize::flexible : SpacerSize::small);
    case 8:
        return DockItem::widgetItem(DockWidget::cpu);
    default:
        return i % 20 == 9 ? DockItem::separator() : DockItem::trash();
    }
}

const std::string &documentText() {
    static const std::string text = [] {
        DockLayout layout;
        for (int i = 0; i < 300; ++i) {
            layout.items.push_back(mixedItem(i));
        }
        return writeDocument(encodeValue(layout));
    }();
    return text;
}

DockLayout decodeItems(const std::string &text) {
    DecodeLedger ledger;
    return decodeValue<DockLayout>(parseDocument(text), {&ledger});
}

template <class F> double secondsPerRun(F &&run) {
    constexpr int runs = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        run();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void itemsDecode(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeItems(text));
    }
    const double ours = secondsPerRun([&] { benchmark::DoNotOptimize(decodeItems(text)); });
    const double bare =
        secondsPerRun([&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    state.counters["xBare"] = ours / bare;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void itemsEncode(benchmark::State &state) {
    const std::string &text = documentText();
    const DockLayout layout = decodeItems(text);
    const nlohmann::json parsed = nlohmann::json::parse(text);
    if (writeDocument(encodeValue(layout)) != parsed.dump(2)) {
        state.SkipWithError("the layout does not write the bytes it was read from");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeDocument(encodeValue(layout)));
    }
    const double ours =
        secondsPerRun([&] { benchmark::DoNotOptimize(writeDocument(encodeValue(layout))); });
    const double bare = secondsPerRun([&] { benchmark::DoNotOptimize(parsed.dump(2)); });
    state.counters["xBare"] = ours / bare;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void bareParse(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void bareDump(benchmark::State &state) {
    const nlohmann::json parsed = nlohmann::json::parse(documentText());
    for (auto _ : state) {
        benchmark::DoNotOptimize(parsed.dump(2));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentText().size()));
}

BENCHMARK(itemsDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(itemsEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareDump)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moorlane
