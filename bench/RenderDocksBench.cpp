// The development picture of the docks: a whole `--render-docks` of 6 displays holding 64 docks
// (the manager's start on virtual time, the docks settled, every display and panel rendered and
// written as PNG), with its ratio to the renders alone ("xRenders": the time spent inside the
// display and window renders of the same run).
#include "Moorlane/shell/RenderDocks.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "core/model/DockZone.h"
#include "core/settings/SettingsEncoding.h"
#include "platform/drawing/Renderer.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/Input.h"
#include "platform/windows/DisplayLink.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;
using namespace moorlane::platform;

// Six displays of 1920 × 1080 points at scale 1 in a row, nothing of the macOS Dock on them.
sim::DesktopWorld sixDisplays(const std::vector<DisplayInfo> &displays) {
    sim::DesktopWorld world = sim::DesktopWorld::standard();
    // The standard world brings a display of its own, which would otherwise stay beside the six.
    world.displays.clear();
    world.systemDock.reset();
    for (const DisplayInfo &display : displays) {
        sim::SimulatedDisplay simulated;
        simulated.id = display.displayID;
        // Docks name their display by UUID, so the simulated display must carry the same one as
        // the list the settings are built from.
        simulated.uuid = display.uuid;
        simulated.name = display.name;
        simulated.frame = display.screen.frame;
        // The display with ID 1 becomes the main one; a list without that ID would leave the world
        // with no main display.
        simulated.main = display.displayID == 1;
        simulated.scale = 1;
        world.displays.push_back(simulated);
    }
    return world;
}

// Each iteration writes a settings file into a new simulated home, runs the command on it through
// callbacks, and takes two times from that one run: the whole, and the part spent in the render
// callbacks.
void RenderDocksOfSixDisplaysAndSixtyFourDocks(benchmark::State &state) {
    const auto displays = bench::displaysInARow(6);
    LinuxFiles files;
    bench::TimedApart times;
    std::size_t written = 0;
    for (auto _ : state) {
        // A new application per iteration gives each run its own temporary folder and virtual
        // clock, so nothing an earlier run wrote or moved carries over. Building it is outside the
        // timing.
        SimulatedApplication app(sixDisplays(displays));
        DockSettings settings;
        settings.didInitialImport = true;
        settings.addDockForNewDisplays = false;
        settings.addDock(displays.front().uuid, DockEdge::bottom);
        settings = bench::sixtyFourDocks(settings, displays);
        // Four edges of six displays hold 24 docks; the others are free docks in a zone.
        for (std::size_t i = 24; i < settings.docks.size(); ++i) {
            // Every dock from index 24 on gets the same zone rectangle; with 64 docks that is 40
            // of them.
            settings.docks[i].zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}});
        }
        const Bytes bytes = SettingsEncoding::encode(settings);
        // The docks reach the run through this file, as neither the services nor the arguments
        // carry them, so it has to be written before the run starts.
        app.temp.write("home/.config/Moorlane/settings.tabs-v4.json",
                       std::string(bytes.begin(), bytes.end()));
        sim::Input input(*app.record, *app.desktop);
        Platform &live = *app.record;
        // Both render callbacks add their seconds here. It starts at zero for each iteration, so
        // the sum belongs to the same run as `whole`.
        double rendering = 0;
        written = 0;
        // The callbacks hold references to locals of this iteration, so the services must not be
        // used after it ends. Time passes only on the virtual clock, so settling the docks costs
        // the work done and no real waiting.
        const RenderDocks::Services services{
            .advance = [&app](double seconds) { app.time.advance(seconds); },
            .movePointer = [&input](Point point) { input.moveTo(point); },
            .click =
                [&input](Point point) {
                    // `click` takes no point, so the pointer has to be moved there first.
                    input.moveTo(point);
                    input.click();
                },
            .animating = [&live] { return live.displayLinks->ticking(); },
            .renderDisplay =
                [&live, &rendering](std::uint32_t displayID) {
                    // The timed call returns only seconds, so the picture is assigned from inside
                    // it. It needs a value to start with, and a failed render is handed on to the
                    // caller as it is.
                    Result<Bitmap> picture{Bitmap{}};
                    rendering += bench::TimedApart::timed([&] {
                        picture = Renderer::renderDisplay(*live.screens, *live.windowServer,
                                                          *live.windows, displayID);
                    });
                    return picture;
                },
            .renderWindow =
                [&rendering](const Window &window) {
                    Result<Bitmap> picture{Bitmap{}};
                    rendering +=
                        bench::TimedApart::timed([&] { picture = Renderer::render(window); });
                    return picture;
                },
            .makeFolder =
                [&files](const Path &folder) { return files.makeFolder(folder, 0755, true); },
            .writePng =
                [&files](const Bitmap &bitmap, const Path &file) {
                    // PNG encoding and file writing go through the real file system. They count in
                    // `whole` but not in `rendering`, and so raise the ratio.
                    return Renderer::writePng(bitmap, file, files);
                },
            .out = [&written](std::string_view) { ++written; },
            .err = [](std::string_view) {},
        };
        const std::vector<std::string> arguments = {"moorlane", "--render-docks",
                                                    (app.temp.path() / "out").native()};
        const double whole = bench::TimedApart::timed(
            [&] { benchmark::DoNotOptimize(RenderDocks::run(arguments, services)); });
        // The renders lie within the whole, so the ratio cannot fall below 1: 3 s in all with 2 s
        // of rendering gives 1.5.
        times.add(whole, rendering);
        // With manual timing the library reports only what is set here, in seconds, which leaves
        // out building the application and encoding the settings.
        state.SetIterationTime(whole);
    }
    // Counts the calls of `out` in the last iteration, since `written` restarts at 0 each time.
    state.counters["files"] = static_cast<double>(written);
    state.counters["xRenders"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(RenderDocksOfSixDisplaysAndSixtyFourDocks)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
