// Reading a settings document just below the 4 MiB the store writes at most, against a bare
// nlohmann parse of the same bytes. The "xBare" counter is the time of the full read (parse with
// its checks, strict and lenient decoding, normalisation of the options) divided by the time of
// the bare parse.
#include "core/model/DecodeLedger.h"
#include "core/model/DockLink.h"
#include "core/settings/DockSettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace moorlane {
namespace {

DockItem item(int i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
    case 0:
        return DockItem::app("/Applications/App " + n + ".app", "com.example.app" + n, "App " + n);
    case 1: {
        DockItem folder = DockItem::app("/Users/someone/Documents/Project " + n);
        folder.kind = DockItemKind::folder;
        folder.stackStyle = StackStyle::grid;
        folder.tint = StackTint::teal;
        return folder;
    }
    case 2:
        return DockItem::group("Gr\u00fcppe " + n,
                               {DockItem::app("/Applications/Member " + n + ".app"),
                                DockItem::app("/Applications/Other " + n + ".app")});
    case 3:
        return DockItem::link(*DockLink::url("example" + n + ".com/docs?page=" + n), "Docs " + n);
    case 4: {
        DockItem file = DockItem::app("/Users/someone/Desktop/Report " + n + ".pdf");
        file.kind = DockItemKind::file;
        return file;
    }
    default:
        return DockItem::spacer(SpacerSize::small);
    }
}

DockTab fullTab(int number) {
    DockTab tab{Uuid::random(),
                "Tab " + std::to_string(number),
                std::nullopt,
                RunningAppsChoice::inherit,
                0,
                DockLayout()};
    for (int i = 0; i < static_cast<int>(DockSettings::maxItemsPerList); ++i) {
        tab.layout.items.push_back(item(number * 1000 + i));
    }
    return tab;
}

// Docks with full own tabs until one more tab would pass the limit.
const std::string &documentText() {
    static const std::string text = [] {
        DockSettings settings;
        settings.sharedTabs.tabs[0] = fullTab(0);
        settings.sharedTabs.primaryTabID = settings.sharedTabs.tabs[0].id;
        std::string written = writeDocument(encodeValue(settings));
        for (int number = 1;; ++number) {
            DockSettings larger = settings;
            if (larger.docks.empty() || larger.docks.back().ownTabs.set()->tabs.size() >=
                                            static_cast<std::size_t>(DockSettings::maxTabsPerSet)) {
                DockConfig dock({.id = Uuid::random(),
                                 .displayUUID = "DISPLAY-" + std::to_string(number),
                                 .items = DockLayout()});
                dock.usesOwnItems = true;
                larger.docks.push_back(dock);
            }
            larger.docks.back().ownTabs.set()->tabs.push_back(fullTab(number));
            std::string candidate = writeDocument(encodeValue(larger));
            if (static_cast<std::int64_t>(candidate.size()) > DockSettings::maxFileSize) {
                return written;
            }
            settings = std::move(larger);
            written = std::move(candidate);
        }
    }();
    return text;
}

DockSettings readDocument(const std::string &text) {
    DecodeLedger ledger;
    return decodeValue<DockSettings>(parseDocument(text), {&ledger});
}

template <class F> double secondsPerRun(F &&run) {
    constexpr int runs = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        run();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void settingsRead(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readDocument(text));
    }
    const double ours = secondsPerRun([&] { benchmark::DoNotOptimize(readDocument(text)); });
    const double bare =
        secondsPerRun([&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    state.counters["xBare"] = ours / bare;
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void settingsBareParse(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(settingsRead)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsBareParse)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moorlane
