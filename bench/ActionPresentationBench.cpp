// How every action tile looks: `presentation` for all fourteen kinds over the simulated sound,
// displays and desktop, 10,000 rounds, against asking the controllers the same questions
// directly (the façade's own work is the difference).
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"

#include "Moorlane/actions/CoreAudioDockController.h"
#include "Moorlane/actions/IOKitDockBrightness.h"
#include "Moorlane/actions/PIDBoundDockKeyboard.h"
#include "platform/sim/SimulatedAudioSystem.h"
#include "platform/sim/SimulatedBrightness.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Times two closures against each other, one asking through DockActionServices and one asking the
// same controllers directly, so both see the same simulated state.
void BM_ActionPresentationAllKinds(benchmark::State &state) {
    auto world = platform::sim::DesktopWorld::standard();
    world.applications.push_back({.pid = 301, .bundleID = "com.example.editor", .name = "Editor"});
    // The same process id is passed to the presentations and to the keyboard controller below, so
    // all three have to change together.
    world.input.activeApplication = 301;
    world.accessibilityTrusted = true;
    bench::BenchPlatform sim(world);
    auto &audio = static_cast<platform::sim::SimulatedAudioSystem &>(*sim.platform->audio);
    const std::uint32_t speakers = audio
                                       .addDevice({.uid = "spk",
                                                   .name = "Speakers",
                                                   .outputs = 1,
                                                   .buffers = {2},
                                                   .volumes = {{1, 0.5f}, {2, 0.5f}},
                                                   .mutes = {{0, 0}}})
                                       .id;
    audio.addDevice({.uid = "mic", .name = "Microphone", .inputs = 1});
    audio.setDefaultOutput(speakers);
    static_cast<platform::sim::SimulatedBrightness &>(*sim.platform->brightness).builtIn[1] = {};

    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    const auto runtime = [facts] { return RuntimeEnvironment(facts); };
    auto services = IOKitDockBrightness::Services::system();
    // Sends the built-in display's brightness to the simulation. Both lambdas hold `sim` by
    // reference, which works because it is declared before the controllers and so destroyed after
    // them.
    services.builtIn = BuiltInBrightnessSource{
        [&sim](std::uint32_t id) { return sim.platform->brightness->builtInLevel(id); },
        [&sim](std::uint32_t id, float level) {
            return sim.platform->brightness->setBuiltInLevel(id, level);
        }};
    auto audioController = std::make_unique<CoreAudioDockController>(platform::audio::systemObject);
    auto brightness = std::make_unique<IOKitDockBrightness>(services);
    auto keyboard = std::make_unique<PIDBoundDockKeyboard>(
        std::make_unique<NativeDockKeyboardEnvironment>(), runtime);
    // Taken before the pointers are moved into `actions`. The move changes the owner, not the
    // objects' place on the heap, so the references hold while `actions` lives.
    DockAudioControlling &directAudio = *audioController;
    DockBrightnessControlling &directBrightness = *brightness;
    DockKeyboardControlling &directKeyboard = *keyboard;
    DockActionServices actions(std::move(audioController), std::move(brightness),
                               std::move(keyboard), std::make_unique<NoDockVolumes>(), runtime);

    std::vector<DockAction> all;
    // Casts 0 to 13 to the enumeration, so the kinds must be numbered from zero without gaps, and
    // a new kind needs a higher bound here and a new look at the expected count below.
    for (std::size_t kind = 0; kind < 14; ++kind) {
        const auto each = static_cast<DockActionKind>(kind);
        all.emplace_back(each, each == DockActionKind::audioInput ? "mic" : "spk");
    }
    std::size_t sink = 0;
    const auto presentations = [&] {
        for (const DockAction &action : all) {
            sink += actions.presentation(action, 301).available ? 1 : 0;
        }
    };
    // The same controller questions the presentations ask, without the façade.
    const auto direct = [&] {
        for (int i = 0; i < 3; ++i) {
            sink += directAudio.state().volumeSettable ? 1 : 0;
        }
        for (int i = 0; i < 4; ++i) {
            // A reason means unavailable, so its absence is what counts as one.
            sink += directKeyboard.unavailableReason(301) ? 0 : 1;
        }
        for (int i = 0; i < 2; ++i) {
            sink += directBrightness.isAvailable() ? 1 : 0;
        }
        sink += directAudio.devices(false).size() + directAudio.devices(true).size();
        sink += directAudio.currentDeviceUID(false) ? 1 : 0;
    };
    // One untimed round, run before anything else adds to `sink`, so the sum is exactly the number
    // of available kinds: 14 - 2 = 12. An unavailable kind could be answered with less work and
    // make the timing look better than it is.
    presentations();
    // Every kind but the eject, with no drive, and the sequence, with no step.
    if (sink != 12) {
        throw std::runtime_error("the action presentation benchmark found kinds unavailable");
    }
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, presentations, direct);
    }
    // Uses the sum after the loop, so the compiler cannot drop the calls that feed it.
    benchmark::DoNotOptimize(sink);
    // Seconds to microseconds, for a whole round of fourteen kinds: a median of 0.00002 s shows as
    // 20.
    state.counters["presentations_us"] = times.firstMedian() * 1e6;
    // A ratio of 1.5 means that a round through the façade takes half as long again as the bare
    // questions.
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
// The fixed count keeps the library from choosing its own, so the medians come from the same
// number of rounds on each run.
BENCHMARK(BM_ActionPresentationAllKinds)->Unit(benchmark::kMicrosecond)->Iterations(10000);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
