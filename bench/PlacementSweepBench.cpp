// Window avoidance's sweep over 30 applications with 10 windows each on responsive simulated
// Accessibility, against the same Accessibility reads alone ("xReadsAlone"); and make room's
// reconcile with four displays held, against one with none held ("xNoneHeld").
#include "Moorlane/placement/MakeRoomController.h"
#include "Moorlane/placement/WindowAvoider.h"
#include "Moorlane/support/AppEnvironment.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/AXClient.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AXElement;
using platform::AXValue;

// Both benchmarks below run with Accessibility granted, one through the global environment and the
// other through an argument.
RuntimeFacts trusted() {
    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    return facts;
}

platform::sim::DesktopWorld sweptWorld() {
    platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    world.accessibilityTrusted = true;
    for (int app = 0; app < 30; ++app) {
        // The process numbers run from 1000 to 1029, and readsAlone counts through the same range,
        // so the two must change together.
        const std::int32_t pid = 1000 + app;
        world.applications.push_back(
            {.pid = pid, .bundleID = "org.example.app" + std::to_string(app)});
        // Window numbers stay unique across applications, from 2000 to 2299. The lowest window
        // starts at y = 89 and ends at 489, far from the zone that begins at 820.
        for (int index = 0; index < 10; ++index) {
            // Clear of the dock: every window is read and none written.
            world.windows.push_back({.number = static_cast<std::uint32_t>(2000 + app * 10 + index),
                                     .pid = pid,
                                     .bounds = {{40.0 + index, 60.0 + app}, {600, 400}}});
        }
    }
    return world;
}

// Gives the avoider fixed answers: avoidance is on, and one 1440 by 900 display has a dock at its
// bottom.
struct BenchHost final : WindowAvoider::Host {
    bool keepWindowsClear() const override { return true; }
    bool present() const override { return true; }
    std::vector<ReservedZone> avoidanceZones() const override {
        // The second rectangle is an 80-point band that ends at the display's bottom, 820 + 80 =
        // 900. The third lies inside it, from x = 300 to 1140 and from y = 830 to 900.
        return {{{{0, 0}, {1440, 900}},
                 {{0, 820}, {1440, 80}},
                 {{300, 830}, {840, 70}},
                 DockEdge::bottom}};
    }
    std::vector<ReservedAreaPayload::ConnectedDisplay> displays() const override {
        // The frame has to equal the display rectangle of the zone above.
        return {{1, "D1", {{0, 0}, {1440, 900}}}};
    }
    void updatePollConditions() override {}
};

// What a sweep reads of every window, without planning or bookkeeping.
void readsAlone(platform::AXClient &ax) {
    for (int app = 0; app < 30; ++app) {
        const AXElement application = ax.application(1000 + app);
        ax.setMessagingTimeout(application, WindowAvoider::messagingTimeout);
        auto listed = ax.copyAttribute(application, "AXWindows");
        // The answer is either a value or a failure; an application whose window list cannot be
        // read is left out. The pointer refers into the local answer, which must stay alive
        // through the loop below.
        const auto *windows = std::get_if<AXValue>(&listed);
        if (windows == nullptr) {
            continue;
        }
        for (const AXElement &window : std::get<std::vector<AXElement>>(*windows)) {
            ax.setMessagingTimeout(window, WindowAvoider::messagingTimeout);
            // With ten windows listed for each application, a pass makes 30 × (1 + 10 × 6) = 1,830
            // attribute reads.
            for (const char *name :
                 {"AXRole", "AXSubrole", "AXFullScreen", "AXMinimized", "AXPosition", "AXSize"}) {
                benchmark::DoNotOptimize(ax.copyAttribute(window, name));
            }
        }
    }
}

void BM_AvoidanceSweep(benchmark::State &state) {
    bench::BenchPlatform sim(sweptWorld());
    sim.desktop->log().keepLatest(64);
    // The environment is global, so it is kept here and put back after the avoider has stopped.
    // The trusted one is set before the start, so the avoider never runs without the permission.
    const RuntimeEnvironment saved = AppEnvironment::current();
    AppEnvironment::setCurrent(RuntimeEnvironment(trusted()));
    WindowAvoider::start(std::make_shared<BenchHost>());
    const auto sweep = [] {
        // The windows stay as they are between rounds, so the signature of the previous sweep is
        // cleared to have each round do the full work.
        WindowAvoider::clearSweepSignature();
        WindowAvoider::sweepIfNeeded();
    };
    platform::AXClient &ax = *sim.platform->ax;
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, sweep, [&] { readsAlone(ax); });
    }
    // A second median of zero reports 0 instead of dividing by it.
    state.counters["xReadsAlone"] =
        times.secondMedian() > 0 ? times.firstMedian() / times.secondMedian() : 0;
    WindowAvoider::stop();
    AppEnvironment::setCurrent(saved);
}
BENCHMARK(BM_AvoidanceSweep)->Unit(benchmark::kMillisecond);

// Displays stand side by side: index 2 gets number 3, the name "D3" and a left edge at 2880. The
// visible frame is 24 points shorter than the whole.
DisplayInfo benchDisplay(int index) {
    platform::ScreenRecord screen;
    screen.displayID = static_cast<std::uint32_t>(index + 1);
    screen.frame = {{1440.0 * index, 0}, {1440, 900}};
    screen.visibleFrame = {{1440.0 * index, 0}, {1440, 876}};
    return {
        .uuid = "D" + std::to_string(index + 1), .screen = screen, .displayID = screen.displayID};
}

// A desktop that answers at once: each display shows window 1 to 4 in full screen until it is
// taken out, and frames are kept as set.
struct QuickDesktop {
    // Filled only by setFrame, so a window that was never given a frame reads back as none.
    std::map<int, Rect> frames;
    // Maps a display's UUID to the number of the window it shows in full screen.
    std::map<std::string, int> fullScreen;

    // The functions capture this desktop by pointer, so it must outlive every use of the
    // performer. Windows are plain ints held in the Window type, and each function takes them out
    // as int; any other content would throw.
    MakeRoomController::Performer performer() {
        MakeRoomController::Performer p;
        p.fullScreenWindow =
            [this](const DisplayInfo &display) -> std::optional<MakeRoomController::Window> {
            const auto shown = fullScreen.find(display.uuid);
            if (shown == fullScreen.end()) {
                return std::nullopt;
            }
            return MakeRoomController::Window(shown->second);
        };
        p.leaveFullScreen = [this](const MakeRoomController::Window &window) {
            // Once its entry is erased, fullScreenWindow finds nothing for that display.
            std::erase_if(fullScreen, [&](const auto &entry) {
                return entry.second == std::any_cast<int>(window);
            });
            return true;
        };
        // Reports success but does not put the entry back, so a window that has left full screen
        // is never shown there again.
        p.enterFullScreen = [](const MakeRoomController::Window &) { return true; };
        p.setFrame = [this](const MakeRoomController::Window &window, const Rect &rect) {
            frames[std::any_cast<int>(window)] = rect;
            return true;
        };
        p.readFrame = [this](const MakeRoomController::Window &window) -> std::optional<Rect> {
            const auto frame = frames.find(std::any_cast<int>(window));
            if (frame == frames.end()) {
                return std::nullopt;
            }
            return frame->second;
        };
        p.isGone = [](const MakeRoomController::Window &) { return false; };
        // No button is ever down, so no pass meets a drag in progress.
        p.pressedMouseButtons = [] { return std::uint32_t{0}; };
        p.isSameWindow = [](const MakeRoomController::Window &a,
                            const MakeRoomController::Window &b) {
            return std::any_cast<int>(a) == std::any_cast<int>(b);
        };
        return p;
    }
};

void BM_MakeRoomReconcile(benchmark::State &state) {
    bench::BenchPlatform sim;
    const RuntimeEnvironment environment(trusted());
    std::vector<DisplayInfo> displays;
    DockSettings settings;
    MakeRoomController::Footprints bars;
    QuickDesktop desktop;
    // One UUID ties together the display, its dock, its bar and its full-screen window, numbered 1
    // to 4.
    for (int index = 0; index < 4; ++index) {
        displays.push_back(benchDisplay(index));
        settings.docks.emplace_back(
            DockConfig::Init{.id = Uuid::random(),
                             .displayUUID = displays.back().uuid,
                             .fullScreenBehavior = FullScreenBehavior::makeRoom});
        bars[displays.back().uuid] = {DockGeometry::Footprint{DockEdge::bottom, 70}};
        desktop.fullScreen[displays.back().uuid] = index + 1;
    }
    // The performer is shared by all controllers, so a copy is kept, and the desktop's is
    // installed before the first reconcile can call it.
    const MakeRoomController::Performer saved = MakeRoomController::performer();
    MakeRoomController::performer() = desktop.performer();
    MakeRoomController held;
    std::set<std::string> all;
    for (const DisplayInfo &display : displays) {
        all.insert(display.uuid);
    }
    // Only this untimed pass names all four displays in its second argument; it is what makes this
    // controller hold them. Advancing the clock by the sizing delay then lets the delayed sizing
    // happen before anything is timed.
    held.reconcile(displays, all, settings, bars, environment);
    sim.time.advance(MakeRoomController::sizingDelay);
    MakeRoomController free;
    // Both passes take the same arguments, with an empty set in second place, so the timings
    // differ only by what each controller already holds.
    const auto heldPass = [&] { held.reconcile(displays, {}, settings, bars, environment); };
    const auto freePass = [&] { free.reconcile(displays, {}, settings, bars, environment); };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(16, heldPass, freePass);
    }
    // A value of 4 shows that every room was still held after the timed passes; with fewer, the
    // ratio would compare less than it claims.
    state.counters["heldRooms"] = static_cast<double>(held.rooms().size());
    state.counters["xNoneHeld"] =
        times.secondMedian() > 0 ? times.firstMedian() / times.secondMedian() : 0;
    // Put back while the desktop is still alive, so that the shared performer does not keep
    // pointers to a destroyed local.
    MakeRoomController::performer() = saved;
}
// No iteration count is fixed here, so the library picks one that suits the short passes.
BENCHMARK(BM_MakeRoomReconcile);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
