// The inspector's "Dock Appearance" section built 1,000 times from the live model (every value,
// inherited state and condition read anew), against building the same kinds of nodes 1,000 times
// from values prepared once ("xPrepared").
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/appearance/DockAppearanceSection.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// One control block as the section builds it, from texts given.
ui::Node preparedBlock(const std::string &title, const std::string &state, bool slider) {
    // The bindings return constants and their setters do nothing, so a block costs only its own
    // construction and never reads the model. The slider flag picks between the two kinds of
    // control: a row with false becomes a toggle fixed at true, a row with true a slider fixed at
    // 0.5 whose label is "50 %".
    ui::Node control =
        slider ? ui::Node(SliderRow{title, std::nullopt,
                                    ui::Binding<double>{[] { return 0.5; }, [](double) {}}, 0, 1,
                                    0.01, 130, 48, [](double) { return std::string("50 %"); }})
               : ui::Node(ToggleRow{title, std::nullopt, std::nullopt,
                                    ui::Binding<bool>{[] { return true; }, [](bool) {}}});
    ui::Node line = ui::hstack({.align = ui::Alignment::center},
                               {settingsCaptionStyle(ui::text(state)), ui::spacer(8),
                                ui::button(ui::image("arrow.counterclockwise"), [] {
                                }).accessibilityLabel("Reset " + title + " to Default")});
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 6},
                      {std::move(control), std::move(line)});
}

// Both sides build thirteen blocks or the real section into a fresh host and look up the same
// probe, so the ratio isolates what reading the live model adds. If live took 30 ms and prepared
// 20 ms, xPrepared would be 1.5.
void BM_DockAppearanceSectionBuild(benchmark::State &state) {
    SimulatedApplication app;
    auto manager = bench::startedManager(app);
    const std::shared_ptr<SettingsModel> model = manager->settingsModel();
    // front() needs the started manager to hold at least one dock.
    const Uuid dock = manager->settings->docks.front().id;
    // One overridden field makes the live section show an own value beside inherited ones,
    // matching the first prepared row. The loop then runs until idle, so that work queued by the
    // edit is not left for the timed part.
    model->setAppearanceOverride(std::optional(60.0), dock, AppearanceFields::iconSize);
    app.time.runUntilIdle();

    struct Row {
        std::string title;
        std::string state;
        bool slider;
    };
    // These texts are fixed and do not follow the model: a change to the override above or to the
    // section's rows has to be repeated here, or the two sides stop being comparable.
    const std::vector<Row> rows = {{"Icon size", "Own value: 60 pt", true},
                                   {"Magnification", "As Default (On)", false},
                                   {"Magnified size", "As Default (80 pt)", true},
                                   {"Spacing between icons", "As Default (8 %)", true},
                                   {"Distance to the screen edge", "As Default (4 pt)", true},
                                   {"Background", "As Default (Glass)", false},
                                   {"Tint", "As Default (No Color)", false},
                                   {"Background opacity", "As Default (100 %)", true},
                                   {"Fade docks behind windows", "As Default (Off)", false},
                                   {"Corner roundness", "As Default (60 %)", true},
                                   {"Show a dot under running apps", "As Default (On)", false},
                                   {"Show names on hover", "As Default (On)", false},
                                   {"Show notification badges", "As Default (On)", false}};
    const auto live = [&] {
        for (int i = 0; i < 1000; ++i) {
            // A new host on each pass keeps any built tree from being reused by the next.
            ui::Host host(DockAppearanceSection{model, dock}, app.time.mainLoop(),
                          *app.record->fonts);
            benchmark::DoNotOptimize(host.find(ui::Query::probe("inspector.appearance")));
        }
    };
    const auto prepared = [&] {
        for (int i = 0; i < 1000; ++i) {
            // The nodes are moved into the section below, so they must be made anew on each pass;
            // only the strings in rows are reused.
            std::vector<ui::Node> blocks;
            for (const Row &row : rows) {
                blocks.push_back(preparedBlock(row.title, row.state, row.slider));
            }
            ui::Host host(ui::Node(SettingsSection{"Dock Appearance", "Changes apply only",
                                                   std::move(blocks)})
                              .probe("inspector.appearance"),
                          app.time.mainLoop(), *app.record->fonts);
            benchmark::DoNotOptimize(host.find(ui::Query::probe("inspector.appearance")));
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        // Each closure already repeats its build 1000 times, hence the count of 1.
        times.block(1, live, prepared);
    }
    state.counters["xPrepared"] = times.firstMedian() / times.secondMedian();
}
// One iteration runs both loops, so the time the library reports covers live and prepared
// together; the counter is what separates them.
BENCHMARK(BM_DockAppearanceSectionBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
