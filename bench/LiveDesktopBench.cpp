// The simulated desktop at the size the window catalogue must cope with: 130 regular
// applications, 9 of them with 64 windows each, and a raw window list of 3,000 entries. Loading
// reads the description as the application does; reading takes the raw window list 1,000 times
// from the live desktop, against building the same list as plain structs ("xPlain": the cost of
// the raw values every caller parses by its own rules).
#include "bench/BenchTiming.h"
#include "platform/desktop/WindowServer.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/DesktopWindowServer.h"
#include "platform/sim/VirtualTime.h"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace platform;

std::string largeWorld() {
    std::string applications;
    for (int index = 0; index < 130; ++index) {
        applications += (index == 0 ? "" : ",") + std::string(R"({"pid": )") +
                        std::to_string(1000 + index) + R"(, "bundleID": "org.example.app)" +
                        std::to_string(index) + R"(", "name": "App )" + std::to_string(index) +
                        "\"}";
    }
    std::string windows;
    for (int number = 1; number <= 3000; ++number) {
        // 9 applications with 64 windows each, the rest spread over the others.
        const int owner = number <= 9 * 64 ? (number - 1) / 64 : 9 + number % 121;
        windows += (number == 1 ? "" : ",") + std::string(R"({"number": )") +
                   std::to_string(number) + R"(, "pid": )" + std::to_string(1000 + owner) +
                   R"(, "bounds": {"x": )" + std::to_string(number % 1400) +
                   R"(, "y": 40, "width": 300, "height": 200}, "ownerName": "App )" +
                   std::to_string(owner) + R"(", "onScreen": )" +
                   (number % 3 == 0 ? "false" : "true") + "}";
    }
    return R"({"applications": [)" + applications + R"(], "windows": [)" + windows + "]}";
}

struct PlainWindow {
    std::int64_t layer;
    std::int32_t pid;
    std::uint32_t number;
    Rect bounds;
    bool onScreen;
    double alpha;
    std::optional<std::string> ownerName;
};

void liveDesktopWindowList(benchmark::State &state) {
    const std::string text = largeWorld();
    sim::VirtualTime time;
    double loadSeconds = 0;
    std::shared_ptr<sim::Desktop> desktop;
    loadSeconds = bench::TimedApart::timed([&] {
        auto parsed = sim::DesktopFile::parse(text);
        desktop = sim::Desktop::live(std::get<sim::DesktopWorld>(std::move(parsed)),
                                     time.mainLoop(), time.clock());
    });
    sim::DesktopWindowServer server(desktop);
    bench::TimedApart times;
    std::size_t entries = 0;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int read = 0; read < 1000; ++read) {
                    const auto list = server.windowList(0);
                    entries = list->array()->size();
                    benchmark::DoNotOptimize(list);
                }
            },
            [&] {
                for (int read = 0; read < 1000; ++read) {
                    std::vector<PlainWindow> plain;
                    for (const auto &window : desktop->world()->allWindows()) {
                        plain.push_back({window.layer, window.pid, window.number, window.bounds,
                                         window.onScreen, window.alpha, window.ownerName});
                    }
                    benchmark::DoNotOptimize(plain);
                }
            });
    }
    state.counters["load_ms"] = loadSeconds * 1000;
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["list_ms_per_1000"] = times.firstMedian() * 1000;
    state.counters["plain_ms_per_1000"] = times.secondMedian() * 1000;
    state.counters["xPlain"] = times.firstMedian() / times.secondMedian();
}

BENCHMARK(liveDesktopWindowList)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
