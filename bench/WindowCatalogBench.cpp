// The window catalogue's hot paths, each against the least work of its kind:
// - one round of 64 applications with 8 windows each from sources that answer at once, joined
//   with a window-list reading of 2,048 records, filtered to one display and ordered, against
//   copying the same records into rows without join or order ("xCopyRows");
// - the projection of a raw window list of 2,048 entries into records, against a walk that only
//   reads the five keys of each entry ("xReadKeys").
#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/catalog/WindowListProjection.h"
#include "bench/BenchTiming.h"
#include "platform/desktop/WindowServer.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Times the window catalogue on prepared data, so that the ratios compare work and not set-up.
// RoundBench builds processes, replies and a window list once, then gives the catalogue sources
// that answer from those copies inside the call. Its clock is a plain member that moves only when
// a round starts, and scheduled jobs are counted but not run. The projection benchmark shares one
// constant raw list between its two sides. Both benchmarks first run the framework's own loop for
// an absolute time and then time the two sides again for the ratio.
constexpr int appCount = 64;
constexpr int windowsPerApp = 8;

// Job IDs without a system call each: the round schedules one per application.
Uuid counted(std::uint64_t value) {
    // The braces zero all sixteen bytes; the loop fills only the last eight, so the first eight
    // stay zero.
    Uuid::ByteArray bytes{};
    for (int index = 0; index < 8; ++index) {
        // Lowest byte last: a value of 258 gives bytes[15] = 2 and bytes[14] = 1, so different
        // counts give different IDs.
        bytes[15 - index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
    return Uuid(bytes);
}

// Even windows on display A, odd ones mostly on B.
Rect windowFrame(int app, int window) {
    // Window 1 of application 0 spans x 920 to 1520 and so straddles the border at 1000, while
    // window 7 starts at 1040 and lies on B alone. Even windows end at x 909 at the latest, inside
    // A.
    return {{(window % 2 == 0 ? 0.0 : 900.0) + 20.0 * window + 3 * app, 10.0 * app}, {600, 400}};
}

// The callbacks handed to the catalogue capture this, so an instance must stay where it was
// constructed.
struct RoundBench {
    // Read by the catalogue through a callback and stamped on the records of each reading.
    double clock = 1000;
    std::uint64_t jobs = 0;
    std::vector<CatalogProcess> processes;
    // replies[i] belongs to processes[i]; both the read callback and copied() rely on that order.
    std::vector<AXQueryResult> replies;
    std::vector<CGWindowRecord> list;
    // Declared last and so destroyed first, while the clock and lists its callbacks use still
    // exist.
    std::unique_ptr<WindowCatalog> catalog;

    RoundBench() {
        for (int app = 0; app < appCount; ++app) {
            // The pid encodes the position, which the read callback turns back into an index.
            // Names run against that order: the first process is "Application 64", the last
            // "Application 1".
            processes.push_back({.instance = ProcessInstanceID(Uuid::random()),
                                 .pid = 100 + app,
                                 .name = "Application " + std::to_string(appCount - app)});
            AXQueryResult reply{.process = processes.back().instance};
            for (int window = 0; window < windowsPerApp; ++window) {
                // The titles come out of order but without repeats: windows 0 to 7 get the numbers
                // 0, 7, 3, 10, 6, 2, 9 and 5.
                reply.records.push_back({.token = WindowActionToken(Uuid::random()),
                                         .process = processes.back().instance,
                                         .title = "Document " + std::to_string(window * 7 % 11),
                                         .frame = windowFrame(app, window)});
                // Same process and frame as the Accessibility record above, so the join has a
                // counterpart for each window. IDs count from 1, as the size is read before the
                // record is added.
                list.push_back({.windowID = static_cast<std::uint32_t>(list.size() + 1),
                                .process = processes.back().instance,
                                .frame = windowFrame(app, window),
                                .isOnScreen = true});
            }
            replies.push_back(std::move(reply));
        }
        // The rest of the 2,048 records: windows of processes the round does not read.
        while (list.size() < WindowCatalog::metadataRecordLimit) {
            // The IDs go on from 513, after the 64 × 8 windows above, so none occurs twice.
            list.push_back({.windowID = static_cast<std::uint32_t>(list.size() + 1),
                            .process = ProcessInstanceID(Uuid::random()),
                            .frame = {{static_cast<double>(list.size() % 900), 30}, {500, 300}},
                            .isOnScreen = list.size() % 3 != 0});
        }
        CatalogSources sources{
            .readCG =
                [this](const CatalogQueryContext &context,
                       std::function<void(CGQueryResult)> done) {
                    // The reading is a copy because done receives it by move and the stored list
                    // must serve the next round. That copy is part of the round's measured time.
                    CGQueryResult reading{.records = list, .capturedAt = clock, .context = context};
                    for (CGWindowRecord &record : reading.records) {
                        record.capturedAt = clock;
                    }
                    done(std::move(reading));
                },
            .readAX =
                [this](const CatalogProcess &process, const CatalogQueryContext &context,
                       std::function<void(AXQueryResult)> done) {
                    // Valid for pids 100 to 163 only, the ones passed to setProcesses.
                    AXQueryResult reply = replies[static_cast<std::size_t>(process.pid - 100)];
                    // The stored reply has no context of its own; it takes that of the query being
                    // answered.
                    reply.context = context;
                    for (AXWindowRecord &record : reply.records) {
                        record.capturedAt = clock;
                    }
                    done(std::move(reply));
                },
            .releaseTokens = [](const WindowTokenSet &) {},
            .endSession = [](const Uuid &) {}};
        // The scheduler returns a fresh ID but drops both delay and work, and cancelling does
        // nothing. No deferred job ever runs here, so a round has to finish through direct calls.
        catalog = std::make_unique<WindowCatalog>(
            std::move(sources), [this] { return clock; },
            [this](double, std::function<void()>) { return counted(++jobs); }, [](const Uuid &) {});
        RuntimeFacts facts;
        facts.accessibilityTrusted = true;
        catalog->setAccess(RuntimeEnvironment(facts), true, 1);
        catalog->setProcesses(processes);
        // The displays meet at x = 1000, and all the applications' windows lie within the two
        // together.
        catalog->setDisplays({{"A", {{0, 0}, {1000, 2000}}}, {"B", {{1000, 0}, {1000, 2000}}}});
        catalog->openPanel(std::nullopt);
    }

    // One filtered round of the open panel, a spacing later.
    void round() {
        // Moved before the choice, so that the records read in this round carry the new time.
        clock += 1.5;
        catalog->choose(CatalogAppSelection::page(0), {.displayUUID = "A"});
    }
    // The same records made into rows, as they come.
    std::vector<PanelWindowRow> copied() const {
        std::vector<PanelWindowRow> rows;
        // Room for all 512 rows up front, so the baseline does not pay for a growing vector.
        rows.reserve(appCount * windowsPerApp);
        std::uint64_t rank = 0;
        for (std::size_t app = 0; app < replies.size(); ++app) {
            for (const AXWindowRecord &record : replies[app].records) {
                rows.push_back(
                    {.window = record, .appName = processes[app].name, .stableRank = rank++});
            }
        }
        return rows;
    }
};

void BM_CatalogRound(benchmark::State &state) {
    RoundBench bench;
    for (auto _ : state) {
        bench.round();
        benchmark::DoNotOptimize(bench.catalog->panelSnapshot());
    }
    bench::TimedApart times;
    // Only the round is timed here, without fetching the snapshot as the loop above does.
    times.block(
        20, [&] { bench.round(); }, [&] { benchmark::DoNotOptimize(bench.copied()); });
    // Taken from the last snapshot, so a round that filtered everything away would show as 0.
    state.counters["rows"] = static_cast<double>(bench.catalog->panelSnapshot()->rows.size());
    state.counters["xCopyRows"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_CatalogRound)->Unit(benchmark::kMicrosecond);

void BM_ProjectWindowList(benchmark::State &state) {
    namespace keys = platform::windowKeys;
    CatalogProcessRegistry registry;
    // Registers pids 100 to 163, while the list below uses 100 to 179: 400 of its 2,048 entries
    // have an owner the registry does not know.
    for (int pid = 100; pid < 164; ++pid) {
        auto app = std::make_shared<tiletest::FakeApp>();
        app->processID = pid;
        app->name = "App";
        registry.bind(app);
    }
    RawValue::Array entries;
    for (std::int64_t index = 0; index < 2048; ++index) {
        // Mixed on purpose of coverage: 205 entries have layer 25, 293 are only 40 wide and every
        // second one is on screen. The owner's name is present too, though the key walk does not
        // ask for it.
        entries.push_back(RawValue::Dictionary{
            {std::string(keys::layer), index % 10 == 0 ? 25 : 0},
            {std::string(keys::ownerPID), 100 + index % 80},
            {std::string(keys::number), index + 1},
            {std::string(keys::bounds),
             RawValue::Dictionary{{"X", 10.0 * static_cast<double>(index % 50)},
                                  {"Y", 20.0},
                                  {"Width", index % 7 == 0 ? 40.0 : 640.0},
                                  {"Height", 480.0}}},
            {std::string(keys::isOnscreen), index % 2 == 0},
            {std::string(keys::ownerName), "Owner"}});
    }
    const std::optional<RawValue> list = RawValue(std::move(entries));
    const CatalogQueryContext context{};
    const auto project = [&] {
        benchmark::DoNotOptimize(projectCG(list, context, registry, 1000.0, std::nullopt));
    };
    const auto readKeys = [&] {
        std::size_t found = 0;
        // The array pointer is dereferenced without a check, which holds because the list was
        // built from an array just above.
        for (const RawValue &entry : *list->array()) {
            for (const std::string_view key :
                 {keys::layer, keys::ownerPID, keys::number, keys::bounds, keys::isOnscreen}) {
                // Each entry has all five keys, so a walk finds 10,240; counting them keeps the
                // lookups from being optimised away.
                found += entry.find(key) != nullptr;
            }
        }
        benchmark::DoNotOptimize(found);
    };
    for (auto _ : state) {
        project();
    }
    bench::TimedApart times;
    times.block(20, project, readKeys);
    state.counters["xReadKeys"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ProjectWindowList)->Unit(benchmark::kMicrosecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
