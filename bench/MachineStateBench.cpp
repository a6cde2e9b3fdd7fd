// Reading the 15 per-machine keys after another process changed the real defaults file, against
// a bare read and parse of that file.
#include "Moorlane/support/MachineState.h"
#include "bench/BenchTiming.h"
#include "foundation/RawEnum.h"
#include "platform/files/Files.h"
#include "platform/linux/LinuxUserDefaults.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Key = MachineState::Key;

// The defaults as the application leaves them after a while, with the value of one key moved on.
std::string defaultsText(int generation) {
    // Only reviewActiveDays follows the generation, and it is written as text because the
    // benchmark reads it as a string. The braces decide the JSON shape: the display set's two
    // plain strings become an array, while the doubled braces around "$data" make an object with
    // one member.
    nlohmann::json values = {
        {"hideSystemDockConfirmed", true},
        {"pinSystemDockConfirmed", false},
        {"screenCaptureDeclined", false},
        {"lastEvaluatedDisplaySet", {"11111111-1111-1111-1111-111111111111", "display-v1-m2-s3"}},
        {"lastSystemDockEdge", "bottom"},
        {"explainedSystemDockArrival", true},
        {"systemDockFileBookmark", {{"$data", std::string(400, 'A')}}},
        {"reviewFirstUseDay", "2024-01-02"},
        {"reviewLastActiveDay", "2024-03-09"},
        {"reviewActiveDays", std::to_string(generation)},
        {"reviewAskedVersion", "1.4.0"},
        {"lastLaunchedVersion", "1.5.2"},
        {"weatherTransferConsent", true},
        {"localDiagnosticsEnabled", true},
        {"declinedMoveToApplicationsPath", "/Users/me/Downloads/Moorlane.app"},
        {"settingsTextScale", 1.1},
        {"settingsSelectedPage", "docks"},
    };
    return values.dump(4);
}

void machineStateAfterAnOutsideChange(benchmark::State &state) {
    SimulatedApplication app;
    const Path folder = app.temp.path() / "home/.config/Moorlane";
    const Path file = folder / "defaults.json";
    // The simulated application's defaults are exchanged for the Linux ones over the folder that
    // holds the file rewritten below, so the keys are read from a real file.
    app.record->defaults = std::make_unique<platform::LinuxUserDefaults>(
        *app.record->files, *app.record->clock, *app.record->queues, folder);
    // This switch belongs to the class and not to an object, so it outlasts this function unless
    // it is set back after the loop.
    MachineState::setPersists(true);
    platform::Files &files = *app.record->files;

    int generation = 0;
    const auto rewrite = [&] {
        // The generation is raised before the text is built, so no two writes are alike: the first
        // holds "1", the next "2".
        const std::string text = defaultsText(++generation);
        if (!files.replace(
                file, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()),
                {})) {
            state.SkipWithError("the defaults file could not be written");
        }
    };
    // Both timed functions add what they read to this sum, which is handed to the benchmark
    // library at the end so that the reads count as used.
    std::size_t seen = 0;
    const auto readEveryKey = [&] {
        for (const auto &entry : rawEnumEntries<Key>()) {
            // Each key is read with the accessor for its stored type. A key without a case of its
            // own is read as a boolean, so a new key of another type needs a case here.
            switch (entry.value) {
            case Key::lastEvaluatedDisplaySet:
                seen +=
                    MachineState::strings(entry.value).value_or(std::vector<std::string>{}).size();
                break;
            case Key::systemDockFileBookmark:
                seen += MachineState::data(entry.value).value_or(Bytes{}).size();
                break;
            case Key::lastSystemDockEdge:
            case Key::reviewFirstUseDay:
            case Key::reviewLastActiveDay:
            case Key::reviewActiveDays:
            case Key::reviewAskedVersion:
            case Key::lastLaunchedVersion:
            case Key::declinedMoveToApplicationsPath:
                seen += MachineState::string(entry.value).value_or("").size();
                break;
            default:
                // True adds 1; false and an absent value both add 0.
                seen += MachineState::optionalBool(entry.value).value_or(false) ? 1 : 0;
            }
        }
    };
    const auto bareReadAndParse = [&] {
        const auto bytes = files.read(file, 4 << 20);
        if (bytes) {
            // The size of the parsed object is its number of top-level members, 17 for the text
            // above.
            seen += nlohmann::json::parse(bytes->begin(), bytes->end()).size();
        }
    };

    bench::TimedApart times;
    for (auto _ : state) {
        // Writing stays outside both timings. The file is written again before the bare read so
        // that each side meets a freshly replaced file; 200 passes therefore reach generation 400.
        rewrite();
        const double ours = bench::TimedApart::timed(readEveryKey);
        rewrite();
        const double bare = bench::TimedApart::timed(bareReadAndParse);
        times.add(ours, bare);
    }
    MachineState::setPersists(false);
    benchmark::DoNotOptimize(seen);
    // The medians are in seconds, so 0.00005 is reported as 50 microseconds.
    state.counters["us15keys"] = times.firstMedian() * 1e6;
    state.counters["usReadParse"] = times.secondMedian() * 1e6;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}

BENCHMARK(machineStateAfterAnOutsideChange)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
