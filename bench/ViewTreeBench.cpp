// The view tree's rebuild and layout: a list of 100 file rows shaped as the shelf popover's
// (symbol, name, folder, a context menu, a drag out, a double click), rebuilt by its host and
// measured, 1,000 times, against building the same nodes 1,000 times without a host; and a
// settings form of 60 rows (a title, a spacer and a switch over a note that wraps) laid out by
// its host at two widths in turn, 100 times, against building the same form 100 times.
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

// Compares the work of a view host with merely building the nodes it shows, once for a shelf of
// file rows and once for a settings form. Each benchmark hands its host a component that can build
// the tree again, drives it on virtual time with simulated fonts, and times that against a loop
// calling the same builder directly. Both loops add to a shared sum, which is given to the
// benchmark library at the end so that the compiler cannot drop the work.
ui::Node fileRows(int count) {
    std::vector<ui::Node> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = "Report " + std::to_string(i) + ".pdf";
        // The drag closure copies the name, because the local string is gone after this pass while
        // the node lives on. The number in the name also keeps the ids distinct, from "Report
        // 0.pdf" to "Report 99.pdf".
        rows.push_back(
            ui::hstack({.spacing = 8}, ui::image("doc").frame(24, 24),
                       ui::vstack({.align = ui::Alignment::leading, .spacing = 1},
                                  ui::text(name).lineLimit(1).truncation(ui::Truncation::middle),
                                  ui::text("~/Documents/Reports")
                                      .font(ui::TextStyle::caption)
                                      .foreground(ui::Shade::secondary)
                                      .lineLimit(1)),
                       ui::spacer())
                .padding({4, 6, 4, 6})
                .contentShape("rect")
                .onTap(2, [] {})
                .onDrag([name] { return std::optional<Url>(Url::fileURL("/tmp/" + name)); })
                .contextMenu([] {
                    return std::vector<ui::MenuItem>{{"Open", [] {}}};
                })
                .accessibilityLabel(name)
                .id(name));
    }
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 10},
                      ui::text("Shelf").font(ui::TextStyle::headline),
                      ui::vstack({.spacing = 2}, std::move(rows)))
        .padding(18)
        .frame({.width = 320});
}

void BM_ShelfTreeRebuildAndFit(benchmark::State &state) {
    // The host is given the main loop and the fonts, so both are declared before it and destroyed
    // after it.
    platform::sim::VirtualTime time;
    platform::sim::SimulatedFonts fonts;
    // The component holds a function instead of a finished node, so the rows can be built anew
    // after an invalidation.
    ui::Host host(ui::component("shelf", [](ui::Context &) { return fileRows(100); }),
                  time.mainLoop(), fonts);
    double sink = 0;
    const auto hosted = [&] {
        for (int i = 0; i < 1000; ++i) {
            // The order matters: the tree is marked stale, the loop then runs whatever work that
            // left on it, and only then is the size asked for. Measuring before the loop has run
            // could time the old tree.
            host.invalidate();
            time.runUntilIdle();
            sink += host.fittingSize({}).height;
        }
    };
    // Builds the same 100 rows but never measures them, so what the hosted side takes beyond this
    // is the host's share.
    const auto bare = [&] {
        for (int i = 0; i < 1000; ++i) {
            sink += static_cast<double>(fileRows(100).children.size());
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, hosted, bare);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ShelfTreeRebuildAndFit)->Unit(benchmark::kMillisecond)->Iterations(3);

ui::Node settingsForm() {
    std::vector<ui::Node> sections;
    // Six sections of ten rows make the 60 rows, titled "Option 0.0" to "Option 5.9".
    for (int s = 0; s < 6; ++s) {
        std::vector<ui::Node> rows;
        for (int i = 0; i < 10; ++i) {
            const std::string title = "Option " + std::to_string(s) + "." + std::to_string(i);
            // The title is held to one line, while the note has no limit and may grow in height
            // when the width shrinks. That makes the height of a row depend on the width.
            rows.push_back(ui::vstack(
                {.align = ui::Alignment::leading, .spacing = 4},
                ui::hstack({}, ui::text(title).lineLimit(1), ui::spacer(),
                           ui::toggle("", ui::Binding<bool>::constant(i % 2 == 0))),
                ui::text("What this option changes, told in a note long enough to wrap onto "
                         "a second line in a narrow window")
                    .font(ui::TextStyle::caption)
                    .foreground(ui::Shade::secondary)));
        }
        // The rows are moved into their section, and the next pass starts with a new, empty
        // vector.
        sections.push_back(ui::section(std::move(rows), ui::text("Section " + std::to_string(s))));
    }
    return ui::form(std::move(sections));
}

void BM_SettingsFormLayout(benchmark::State &state) {
    platform::sim::VirtualTime time;
    platform::sim::SimulatedFonts fonts;
    ui::Host host(ui::component("form", [](ui::Context &) { return settingsForm(); }),
                  time.mainLoop(), fonts);
    // A first layout before the timing keeps the initial set-up of the tree out of the measured
    // passes.
    host.layout({480, 600});
    double sink = 0;
    const auto laidOut = [&] {
        for (int i = 0; i < 100; ++i) {
            // Even passes use 480 and odd ones 360, so successive passes differ in width and an
            // earlier result for the same size cannot simply be reused. A block ends on 360 (i =
            // 99), so the next one starts with a change too; only the very first timed pass
            // repeats the width laid out above.
            host.layout({i % 2 == 0 ? 480.0 : 360.0, 600});
            sink += host.tree().placedFrame.size.height;
        }
    };
    // The timed layouts never invalidate the host, so this side is a yardstick of building cost
    // and not a part of the work opposite.
    const auto bare = [&] {
        for (int i = 0; i < 100; ++i) {
            sink += static_cast<double>(settingsForm().children.size());
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, laidOut, bare);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SettingsFormLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
