// The window features' hot paths against the plainest work that does the same job:
// - one switcher keystroke over 512 windows, folding every name and title, against finding the
//   two words in texts folded once beforehand;
// - a million pointer moves through the hover machine over 30 tiles, against storing the tile
//   into a plain struct;
// - pairing 64 listed windows with 200 capture windows, against one pass over all pairs.
#include "bench/BenchTiming.h"
#include "core/windows/PreviewHoverMachine.h"
#include "core/windows/WindowMatcher.h"
#include "core/windows/WindowSwitcherSearch.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct SwitcherRow {
    std::string appName;
    std::string title;
};

// Names and titles of mixed scripts and accents; the query's two words meet in a few rows only,
// so most rows are folded in full and searched to the end.
std::vector<SwitcherRow> switcherRows() {
    const std::array<const char *, 8> apps{"Mail",   "Éditeur", "Notes",    "Kalender",
                                           "Studio", "Ölfarbe", "Terminal", "Navigateur"};
    const std::array<const char *, 6> titles{"Inbox — 42 unread", "Résumé draft.txt",
                                             "Weekly planning",   "Zeitplan für März",
                                             "build: release",    "Projekt Übersicht"};
    std::vector<SwitcherRow> rows;
    for (int i = 0; i < 512; ++i) {
        rows.push_back({apps[i % apps.size()],
                        std::string(titles[i % titles.size()]) + " " + std::to_string(i)});
    }
    rows[300].title = "Résumé — final revision";
    return rows;
}

void BM_SwitcherSearchOver512Windows(benchmark::State &state) {
    const std::vector<SwitcherRow> rows = switcherRows();
    const std::string query = "resume final";
    std::vector<SwitcherRow> folded;
    for (const SwitcherRow &row : rows) {
        folded.push_back(
            {WindowSwitcherSearch::folded(row.appName), WindowSwitcherSearch::folded(row.title)});
    }
    const std::string first = "resume";
    const std::string second = "final";
    std::int64_t found = 0;
    const auto matching = [&] {
        for (const SwitcherRow &row : rows) {
            found += WindowSwitcherSearch::matches(row.appName, row.title, query) ? 1 : 0;
        }
    };
    const auto plainFind = [&] {
        for (const SwitcherRow &row : folded) {
            const bool both = (row.appName.find(first) != std::string::npos ||
                               row.title.find(first) != std::string::npos) &&
                              (row.appName.find(second) != std::string::npos ||
                               row.title.find(second) != std::string::npos);
            found += both ? 1 : 0;
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, matching, plainFind);
    }
    benchmark::DoNotOptimize(found);
    state.counters["xPrefoldedFind"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SwitcherSearchOver512Windows)->Iterations(20);

void BM_HoverMachineMillionMovesOver30Tiles(benchmark::State &state) {
    std::vector<std::optional<std::string>> keys;
    for (int i = 0; i < 30; ++i) {
        keys.emplace_back("dock-1|com.example.app" + std::to_string(i));
    }
    keys.emplace_back(std::nullopt); // off the tiles now and then
    constexpr int moves = 1000000;
    std::int64_t effects = 0;
    const auto machine = [&] {
        PreviewHoverMachine<std::string> hover(0.5);
        double now = 0;
        for (int i = 0; i < moves; ++i) {
            now += 1.0 / 128;
            // Rests a while on each tile, so the machine walks through every state.
            if (hover.hover(keys[(i / 97) % keys.size()], now)) {
                ++effects;
            }
            if (i % 16 == 0 && hover.tick(now)) {
                ++effects;
            }
        }
    };
    struct Plain {
        std::optional<std::string> hovered;
        double at = 0;
    };
    const auto plain = [&] {
        Plain stored;
        double now = 0;
        for (int i = 0; i < moves; ++i) {
            now += 1.0 / 128;
            stored.hovered = keys[(i / 97) % keys.size()];
            stored.at = now;
            benchmark::DoNotOptimize(stored);
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, machine, plain);
    }
    benchmark::DoNotOptimize(effects);
    state.counters["xPlainStore"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_HoverMachineMillionMovesOver30Tiles)->Iterations(5);

void BM_MatcherPlan64ListedAgainst200Candidates(benchmark::State &state) {
    std::vector<WindowDescriptor> listed;
    std::vector<CaptureWindow> candidates;
    for (int i = 0; i < 200; ++i) {
        // Some titles repeat and some frames coincide, so every pass has work.
        const WindowDescriptor window{"Document " + std::to_string(i % 150),
                                      {{static_cast<double>(i % 40) * 20, 100}, {800, 600}}};
        candidates.push_back({window, i % 3 == 0});
        if (i < 64) {
            listed.push_back({window.title, window.frame.offsetBy(i % 2 == 0 ? 1 : 3, 0)});
        }
    }
    std::int64_t planned = 0;
    const auto plan = [&] { planned += WindowMatcher::plan(listed, candidates).size(); };
    const auto onePass = [&] {
        for (const WindowDescriptor &l : listed) {
            for (const CaptureWindow &c : candidates) {
                planned += l.title == c.window.title &&
                                   l.frame.matches(c.window.frame, WindowMatcher::tolerance)
                               ? 1
                               : 0;
            }
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, plan, onePass);
    }
    benchmark::DoNotOptimize(planned);
    state.counters["xOnePass"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_MatcherPlan64ListedAgainst200Candidates)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
