// The settings kit: a page of 60 rows in six sections built and laid out through the kit
// (probing off), against the same stacks, texts, form and sections without the kit's components
// and modifiers ("xBare"); and one jump run over 200 drawn anchors, against finding the target
// in the anchor map alone ("xLookup").
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "bench/BenchTiming.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Section 2 and row 7 give "Setting 2.7". Both pages take their titles from here, so they lay out
// the same text.
std::string rowTitle(int section, int row) {
    return "Setting " + std::to_string(section) + "." + std::to_string(row);
}

ui::Node kitPage() {
    std::vector<ui::Node> sections;
    for (int s = 0; s < 6; ++s) {
        std::vector<ui::Node> rows;
        for (int r = 0; r < 10; ++r) {
            rows.push_back(SettingsRow{rowTitle(s, r), "What it changes", ui::text("Value")});
        }
        sections.push_back(SettingsSection{"Section " + std::to_string(s), "Footer", rows});
    }
    return SettingsForm{std::move(sections)};
}

// Mirrors the kit's page: six sections of ten rows with the same titles, descriptions, values and
// footers. A change to one page has to be made in the other too, or the ratio would compare
// different contents.
ui::Node barePage() {
    std::vector<ui::Node> sections;
    for (int s = 0; s < 6; ++s) {
        std::vector<ui::Node> rows;
        for (int r = 0; r < 10; ++r) {
            // Title above description at the leading side, the value at the trailing side, and the
            // spacer taking up the room between them.
            rows.push_back(
                ui::hstack({},
                           ui::vstack({.align = ui::Alignment::leading, .spacing = 2},
                                      ui::text(rowTitle(s, r)), ui::text("What it changes")),
                           ui::spacer(), ui::text("Value")));
        }
        sections.push_back(ui::section(std::move(rows), ui::text("Section " + std::to_string(s)),
                                       ui::text("Footer")));
    }
    return ui::form(std::move(sections));
}

void BM_SettingsKitPage(benchmark::State &state) {
    platform::sim::VirtualTime time;
    platform::sim::SimulatedFonts fonts;
    // The switch is not tied to a host, so it is set before either page is built.
    LayoutProbe::setEnabled(false);
    // Every run gets a new host, so no tree or layout is carried over from the run before. Reading
    // the tree at the end keeps the result in use.
    const auto built = [&](ui::Node root) {
        ui::Host host(std::move(root), time.mainLoop(), fonts);
        host.layout({826, 720});
        time.runUntilIdle();
        benchmark::DoNotOptimize(host.tree().children.size());
    };
    bench::TimedApart times;
    for (auto _ : state) {
        // The pages are made inside the timed calls, so creating the nodes counts on both sides.
        times.block(
            3, [&] { built(kitPage()); }, [&] { built(barePage()); });
    }
    state.counters["xBare"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SettingsKitPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SettingsJumpRun(benchmark::State &state) {
    platform::sim::VirtualTime time;
    platform::sim::SimulatedFonts fonts;
    std::vector<ui::Node> rows;
    ProbeFrames drawn;
    for (int i = 0; i < 200; ++i) {
        const std::string id = "Row " + std::to_string(i);
        rows.push_back(settingsAnchor(ui::text(id), id));
        // The map has the same 200 keys as the page. Empty rectangles will do, because the
        // comparison only looks for a key.
        drawn[id] = Rect{};
    }
    // Made once and copied into each host below.
    const ui::Node page = settingsJumpHost(ui::vstack({}, rows));
    bench::TimedApart times;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            // Each round asks with a new identifier and a new host, so each jump is a first one
            // and nothing is left over from an earlier scroll or highlight.
            ui::Environment asking;
            asking.set(settingsJumpKey(), std::optional<SettingsJumpRequest>(SettingsJumpRequest{
                                              Uuid::random(), {"Row 150"}, {}, "Row 150"}));
            ui::Host host(page, time.mainLoop(), fonts, asking);
            host.tree();
            // Building the 200 rows is finished here and stays out of the measured time.
            time.runUntilIdle();
            // The run alone: the wait, the look, the scroll and the highlight's rebuilds.
            const double run = bench::TimedApart::timed([&] {
                // Simulated seconds: the clock jumps ahead, and only the work that falls due costs
                // real time.
                time.advance(2.2);
                benchmark::DoNotOptimize(host.scrollRequests().size());
            });
            const double lookup =
                bench::TimedApart::timed([&] { benchmark::DoNotOptimize(drawn.count("Row 150")); });
            // The pair is timed and added by hand, since the host has to be prepared between the
            // rounds without being counted. Three rounds in each of three iterations give nine
            // pairs.
            times.add(run, lookup);
        }
    }
    // The divisor is a single search in a map, so a large value is to be expected; it is the
    // change between runs that tells something.
    state.counters["xLookup"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SettingsJumpRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
