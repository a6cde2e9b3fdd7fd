// The group editor sheet over a group of 64 applications on disk, rebuilt and laid out on each of
// 100 publications of the settings model (its member rows, with their file checks, made once per
// publication), against the member rows of the 64 members alone, file checks included
// ("xMemberFileChecks").
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/tilelist/GroupEditor.h"
#include "Moorlane/settings/tilelist/StackEntryDetails.h"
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

void BM_GroupEditorPublications(benchmark::State &state) {
    SimulatedApplication app;
    auto manager = bench::startedManager(app);
    const Uuid dock = manager->settings->docks.front().id;
    std::vector<DockItem> members;
    for (int i = 0; i < 64; ++i) {
        // The file written is the bundle's Info.plist. Two steps up, past Contents, lead to the
        // bundle itself, "App 0.app" for the first, which is the path the member needs for its
        // file check to find something.
        const Path bundle =
            app.temp.write("Apps/App " + std::to_string(i) + ".app/Contents/Info.plist", "<plist/>")
                .parent_path()
                .parent_path();
        members.push_back(DockItem::app(bundle.native()));
    }
    const DockItem group = DockItem::group("Sixty-four", members);
    // The dock is pointed at the shared content and that content is then reduced to the one group,
    // so the editor can find it by dock and item.
    manager->edit([&](DockSettings &s) {
        s.setContentSource(DockContentSource::shared, dock, std::nullopt, "General");
        s.setSharedLayout(DockLayout({group}));
    });
    // Work queued by the edit is finished first, so it does not fall into the first timed
    // publication.
    app.time.runUntilIdle();
    const std::shared_ptr<SettingsModel> model = manager->settingsModel();
    ui::Host host(ui::Node(GroupEditorView{model, dock, group.id, std::nullopt, [] {}}),
                  app.time.mainLoop(), *app.record->fonts);
    const Size size{GroupEditorView::width, 900};
    host.layout(size);
    const std::optional<DockItem> stored = GroupEditorView::group(*model, dock, group.id, {});
    // Without the group the sheet would have no 64 rows, and the ratio would compare unlike work.
    if (!stored || stored->groupMembers().size() != 64) {
        state.SkipWithError("the editor does not find the group");
        return;
    }

    bench::TimedApart times;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // Taken before the publication, so that a rebuild done at any point after it is
            // counted.
            const std::uint64_t before = host.rebuildCount();
            model->didChange.send();
            // The publication is sent outside the timing; what it leaves queued, and the layout
            // after it, are inside.
            const double editor = bench::TimedApart::timed([&] {
                app.time.runUntilIdle();
                host.layout(size);
            });
            if (host.rebuildCount() == before) {
                state.SkipWithError("a publication did not rebuild the editor");
                return;
            }
            // Timed right after the editor in each round, so that both share the machine's state
            // of the moment, and on the same 64 members.
            const double checks = bench::TimedApart::timed(
                [&] { benchmark::DoNotOptimize(StackEntryDetails::memberEntries(*stored)); });
            times.add(editor, checks);
        }
    }
    state.counters["xMemberFileChecks"] = times.firstMedian() / times.secondMedian();
}
// One iteration is enough: its 100 publications give the 100 pairs from which the medians come.
BENCHMARK(BM_GroupEditorPublications)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
