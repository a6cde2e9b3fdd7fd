// The switcher panel's refill over a full round: `reload()` with 512 rows of 64 of 200
// catalogue processes (search, selection, table) against filtering the same rows with
// `WindowSwitcherSearch::matches` alone, one keystroke in the search field through to the
// reloaded table against a 60 Hz frame, and navigation keys against selecting rows directly.
#include "bench/BenchTiming.h"

#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/windows/WindowSwitcherSearch.h"
#include "platform/input/KeyCodes.h"
#include "platform/windows/SearchField.h"
#include "platform/windows/TableView.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// 200 processes with 8 windows each make 1,600 windows, more than the 512 rows the round has to
// end with: 64 processes are enough to fill it (64 * 8 = 512). The constructor checks that number,
// so a change here has to keep it reachable.
constexpr int processCount = 200;
constexpr int windowsPerProcess = 8;
// Written with 1.0 so that the division is done in floating point: about 0.0167 seconds.
constexpr double frameSeconds = 1.0 / 60;

// A catalogue whose sources answer every read at once: each application has eight windows.
struct FullRound {
    // The order of these members matters: they are destroyed in reverse, so the panel goes before
    // the catalogue it was given, and the catalogue before the application whose clock it reads.
    SimulatedApplication app;
    std::unique_ptr<WindowCatalog> catalog;
    std::unique_ptr<WindowSwitcherPanelController> panel;

    FullRound() {
        const char *words[] = {"Report", "Budget", "Notes", "Draft",  "Inbox",
                               "Design", "Review", "Plan",  "Ledger", "Photos"};
        // The lambdas here and below hold `this`, so a FullRound has to stay where it was built.
        // Each read calls `done` before it returns, which leaves no query pending between two
        // steps.
        CatalogSources sources{
            .readCG =
                [this](const CatalogQueryContext &context,
                       std::function<void(CGQueryResult)> done) {
                    done(CGQueryResult{.capturedAt = app.time.now(), .context = context});
                },
            .readAX =
                [this, words](const CatalogProcess &process, const CatalogQueryContext &context,
                              std::function<void(AXQueryResult)> done) {
                    AXQueryResult result{.process = process.instance, .context = context};
                    for (int index = 0; index < windowsPerProcess; ++index) {
                        // The two words depend on the pid and the index, and the index at the end
                        // keeps the titles within a process distinct. Pid 1001 with index 2 gives
                        // words[1003 % 10] and words[3005 % 10]: "Draft Design 2".
                        result.records.push_back(
                            AXWindowRecord{.token = WindowActionToken(Uuid::random()),
                                           .process = process.instance,
                                           .title = std::string(words[(process.pid + index) % 10]) +
                                                    " " + words[(process.pid * 3 + index) % 10] +
                                                    " " + std::to_string(index),
                                           .frame = {{10.0 * index, 20.0 * index}, {400, 300}},
                                           .capturedAt = app.time.now()});
                    }
                    done(std::move(result));
                },
            .releaseTokens = [](const WindowTokenSet &) {},
            .endSession = [](const Uuid &) {}};
        const auto now = [this] { return app.time.now(); };
        // Jobs run on the simulated clock, so they wait until `app.time` is advanced. The id
        // returned is not tied to the job, and the cancel callbacks passed below do nothing: a job
        // once posted stays posted.
        const auto schedule = [this](double at, std::function<void()> job) {
            app.time.mainLoop().postAt(at, std::move(job));
            return Uuid::random();
        };
        catalog = std::make_unique<WindowCatalog>(sources, now, schedule, [](const Uuid &) {});
        RuntimeFacts facts;
        facts.accessibilityTrusted = true;
        catalog->setAccess(RuntimeEnvironment(facts), true, 1);
        std::vector<CatalogProcess> processes;
        for (int index = 0; index < processCount; ++index) {
            processes.push_back({.instance = ProcessInstanceID(Uuid::random()),
                                 .pid = 1000 + index,
                                 .name = "App " + std::to_string(index)});
        }
        catalog->setProcesses(processes);
        panel = std::make_unique<WindowSwitcherPanelController>(
            *catalog, host(), WindowActionBackend{}, now, schedule, [](const Uuid &) {});
        // Opening comes after the catalogue has its access and its processes. Advancing the
        // simulated clock then lets the scheduled jobs run, and the reload brings the table level
        // with what they left in the catalogue.
        panel->open(std::nullopt);
        app.time.advance(5);
        panel->reload();
        // Fails loudly when the setup yields another number of rows, since the timings would then
        // describe a different load. The snapshot is tested first because it may be absent.
        if (!catalog->panelSnapshot() || catalog->panelSnapshot()->rows.size() != 512 ||
            panel->rows().size() != 512) {
            throw std::runtime_error("the switcher panel benchmark's round is not 512 rows");
        }
    }

    // Answers the panel with fixed values: it may open, there is one main display of 1440 by 875,
    // no process is frontmost and there are no icons. The effects are empty functions, so showing,
    // hiding, announcing and returning focus add next to nothing to the timings.
    static WindowPanelHost host() {
        WindowPanelHost host;
        host.canOpen = [] { return true; };
        host.windowListAvailability = [] { return Availability::available(); };
        host.openPermissionSettings = [] {};
        host.prepare = [] {};
        host.dismissTransient = [] {};
        host.pushHolder = [] { return Uuid::random(); };
        host.popHolder = [](const Uuid &) {};
        host.frontmost = [] { return std::optional<ProcessInstanceID>(); };
        host.mayReturnFocus = [](const ProcessInstanceID &) { return false; };
        host.returnFocus = [](const ProcessInstanceID &) {};
        host.displays = [] {
            return std::vector<WindowPanelDisplay>{
                {.uuid = "A", .name = "A", .visibleFrame = {{0, 0}, {1440, 875}}, .isMain = true}};
        };
        host.pointer = [] { return Point{}; };
        host.dockDisplay = [](const std::optional<Uuid> &) { return std::optional<std::string>(); };
        host.icon = [](const ProcessInstanceID &) { return nullptr; };
        host.show = [](platform::Window &) {};
        host.hide = [](platform::Window &) {};
        host.announce = [](const std::string &) {};
        host.beginObserving = [](platform::Window &, const Uuid &) {};
        host.endObserving = [] {};
        host.clearFocus = [] {};
        return host;
    }

    // Stands in for an edit by the user. The callback carries no text, so the field has to hold
    // the new text before the delegate is told.
    void type(const std::string &text) {
        panel->searchField().setText(text);
        panel->searchField().delegate.textDidChange();
    }
};

void BM_SwitcherPanelReload(benchmark::State &state) {
    FullRound round;
    // A query most rows match, so that the table is refilled nearly whole.
    round.type("e");
    // Read back from the panel, so that the filtering measured on its own uses the very query the
    // panel filters by.
    const std::string query = round.panel->query();
    std::size_t sink = 0;
    // Counting the rows into `sink`, which is handed to DoNotOptimize at the end, keeps the work
    // from being dropped as unused.
    const auto reload = [&] {
        round.panel->reload();
        sink += round.panel->table().numberOfRows();
    };
    // The baseline goes over the whole snapshot of 512 rows, not just the rows left in the table,
    // and does neither selection nor table work.
    const auto matchesAlone = [&] {
        std::size_t kept = 0;
        for (const PanelWindowRow &row : round.catalog->panelSnapshot()->rows) {
            kept += WindowSwitcherSearch::matches(row.appName, row.window.title, query) ? 1 : 0;
        }
        sink += kept;
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, reload, matchesAlone);
    }
    benchmark::DoNotOptimize(sink);
    // How many of the 512 rows the query "e" keeps, to show how full the refilled table was.
    state.counters["rows"] = static_cast<double>(round.panel->rows().size());
    state.counters["reload_us"] = times.firstMedian() * 1e6;
    state.counters["xMatchesAlone"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SwitcherPanelReload)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_SwitcherPanelKeystroke(benchmark::State &state) {
    FullRound round;
    bool longer = false;
    // Alternates between "re" and "r", starting with "re", so that no call repeats the query
    // before it and each one is a real change.
    const auto keystroke = [&] {
        longer = !longer;
        round.type(longer ? "re" : "r");
    };
    std::vector<double> samples;
    for (auto _ : state) {
        samples.push_back(bench::TimedApart::timed(keystroke));
    }
    // With the 20 iterations registered below, the sorted samples give element 10 as the median,
    // the upper of the two middle ones; no samples give 0.
    std::sort(samples.begin(), samples.end());
    const double median = samples.empty() ? 0 : samples[samples.size() / 2];
    state.counters["keystroke_us"] = median * 1e6;
    // The share of one frame a keystroke takes: a median of 4 ms gives 0.24, and a value above 1
    // means that it does not fit into a frame.
    state.counters["ofFrame"] = median / frameSeconds;
}
BENCHMARK(BM_SwitcherPanelKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(20);

// 10,000 navigation keys over the 512 rows against selecting the same rows in the table
// directly.
void BM_SwitcherPanelNavigation(benchmark::State &state) {
    FullRound round;
    constexpr int keyCount = 10000;
    const std::uint16_t keys[] = {platform::KeyCode::downArrow, platform::KeyCode::downArrow,
                                  platform::KeyCode::pageDown,  platform::KeyCode::upArrow,
                                  platform::KeyCode::end,       platform::KeyCode::home};
    // The rows the keys select, worked out once as the keys would.
    std::vector<std::size_t> targets;
    // The recording starts with no row selected, as both timed runs do; from another start the
    // keys could land on other rows. Each key has to leave a row selected, because the result is
    // dereferenced.
    round.panel->table().selectRow(std::nullopt);
    for (int index = 0; index < keyCount; ++index) {
        round.panel->navigate(keys[index % std::size(keys)]);
        targets.push_back(*round.panel->table().selectedRow());
    }
    std::size_t sink = 0;
    const auto navigate = [&] {
        round.panel->table().selectRow(std::nullopt);
        for (int index = 0; index < keyCount; ++index) {
            round.panel->navigate(keys[index % std::size(keys)]);
        }
        sink += *round.panel->table().selectedRow();
    };
    // Makes one selection per key, 10,000 in all, through the same rows in the same order, so the
    // ratio shows what `navigate` adds to the table's own work.
    const auto direct = [&] {
        round.panel->table().selectRow(std::nullopt);
        for (const std::size_t row : targets) {
            round.panel->table().selectRow(row);
        }
        sink += *round.panel->table().selectedRow();
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, navigate, direct);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["keys_ms"] = times.firstMedian() * 1e3;
    state.counters["xSelectingDirectly"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SwitcherPanelNavigation)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
