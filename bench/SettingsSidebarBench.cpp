// Typing a 12-character query into the settings sidebar: per keystroke one rebuild of the
// sidebar with its hit list and one layout, against asking the model for the hits of the same
// prefixes alone.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/window/SettingsSidebar.h"
#include "Moorlane/settings/window/SidebarSearch.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "updates/UpdateChecker.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

// Each of the three iterations adds one pair to `times`: typing all twelve characters, then
// searching their twelve prefixes. The medians therefore stand for whole queries, and only the
// counters break them down to a keystroke.
void SidebarTypingAQuery(benchmark::State &state) {
    SimulatedApplication app;
    auto manager = DockManager::make();
    // Set before `start`, so that the manager starts with this one display as its provider.
    manager->seams.displayProvider = [] { return bench::displaysInARow(1); };
    bench::withoutSystemDock(*manager);
    manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
    app.time.advance(2.5);
    const std::shared_ptr<SettingsModel> model = manager->settingsModel();
    const std::string query = "running apps";
    // The array size counts the closing zero, so 13 means twelve characters; a changed query has
    // to change this line too.
    static_assert(sizeof("running apps") == 13);

    ui::Host host(ui::Node(SettingsSidebar{model}).frame(260, 700), app.time.mainLoop(),
                  *app.record->fonts);
    const ui::Query field = ui::Query::label("Search settings");
    // Work waiting on the simulated main loop runs first, so the layout comes after what a
    // keystroke has queued there.
    const auto layOut = [&] {
        app.time.runUntilIdle();
        host.layout({260, 700});
    };
    // The first layout is paid here, outside the timing.
    layOut();
    std::size_t sink = 0;
    const auto typeIntoTheSidebar = [&] {
        for (const char c : query) {
            // A character that is not accepted ends the run, since the loop would otherwise time
            // layouts without typing.
            if (!host.type(field, std::string(1, c))) {
                throw std::runtime_error("the sidebar's search field is gone");
            }
            layOut();
        }
    };
    // Searches for "r", "ru" and so on up to the full query, with no host involved.
    const auto searchAlone = [&] {
        for (std::size_t typed = 1; typed <= query.size(); ++typed) {
            sink += settingsSearchResults(*model, query.substr(0, typed), UpdateChecker::shared())
                        .size();
        }
    };
    bench::TimedApart times;
    std::uint64_t rebuilds = 0;
    for (auto _ : state) {
        const std::uint64_t before = host.rebuildCount();
        const double typing = bench::TimedApart::timed(typeIntoTheSidebar);
        // Read before the field is cleared, so the clearing is not counted; the counter below
        // reports the last iteration alone.
        rebuilds = host.rebuildCount() - before;
        if (!host.find(ui::Query::label("Running apps, Docks")) &&
            settingsSearchResults(*model, query, UpdateChecker::shared()).empty()) {
            throw std::runtime_error("the sidebar benchmark found nothing");
        }
        // Without this the next iteration would type on after "running apps" instead of starting
        // from an empty field.
        host.set(field, std::string());
        layOut();
        times.add(typing, bench::TimedApart::timed(searchAlone));
    }
    benchmark::DoNotOptimize(sink);
    state.counters["rebuilds_per_keystroke"] =
        static_cast<double>(rebuilds) / static_cast<double>(query.size());
    // The median covers twelve keystrokes in seconds: 0.024 s would give 2,000 µs for each.
    state.counters["keystroke_us"] = times.firstMedian() / query.size() * 1e6;
    state.counters["xSearchAlone"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(SidebarTypingAQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
