// Typing a name of 40 characters into the editor of a "Multiple Actions" tile: each keystroke
// one change through the view, the tile list's item edit and the settings model, merged into
// one undo step; against 40 guarded commits of the same documents through the manager alone,
// without the views ("xCommitsAlone").
#include "Moorlane/actionpad/ActionSequenceEditor.h"
#include "Moorlane/manager/SettingsModel.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

constexpr int characters = 40;

// A started manager with one unnamed action tile, shared by both sides of the benchmark. The
// application is declared before the manager, so it is built first and destroyed last.
struct NamedTile {
    SimulatedApplication app;
    std::shared_ptr<DockManager> manager = DockManager::make();
    Uuid dock;
    Uuid tile = Uuid::nameBased("bench.sequence", {"tile"});

    NamedTile() {
        bench::withoutSystemDock(*manager);
        manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
        // The queue is emptied before the first dock is read, because taking the front of an empty
        // list is undefined.
        app.time.runUntilIdle();
        dock = manager->settings->docks.front().id;
        std::vector<DockActionStep> steps;
        steps.emplace_back(DockAction(DockActionKind::volumeUp), 0.5);
        steps.emplace_back(DockAction(DockActionKind::toggleMute));
        manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            layout.items.push_back(
                DockItem{.id = tile,
                         .kind = DockItemKind::action,
                         .action = DockAction(DockActionKind::sequence, std::nullopt, steps)});
        });
        app.time.runUntilIdle();
    }
    // Reads the length back from the settings, not from the field. A missing tile and a tile
    // without a name both give 0. The size is in bytes, which equals the characters here as only a
    // to z are typed.
    std::size_t nameLength() const {
        for (const DockItem &item : manager->settings->layout(dock).items) {
            if (item.id == tile) {
                return item.name ? item.name->size() : 0;
            }
        }
        return 0;
    }
    // An empty text removes the name instead of storing an empty one, as the tile had none at the
    // start. The shown content is asked for anew on each call, so each change starts from the
    // result of the one before.
    void named(const std::string &name) {
        manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            for (DockItem &item : layout.items) {
                if (item.id == tile) {
                    item.name = name.empty() ? std::nullopt : std::optional<std::string>(name);
                }
            }
        });
    }
};

void BM_SequenceNameTypedThroughTheEditor(benchmark::State &state) {
    NamedTile named;
    ui::Host host(ActionSequenceEditor::view(named.manager->settingsModel(), named.dock, named.tile,
                                             [](bool) { return std::vector<DockAudioDevice>{}; }),
                  named.app.time.mainLoop(), *named.app.record->fonts);
    // The first build of the view and the work it queues happen here, before any timing.
    host.tree();
    named.app.time.runUntilIdle();
    const ui::Query field = ui::Query::label("Name (optional)");
    std::size_t typedLength = 0;
    const auto typed = [&] {
        // Each run starts from an empty field. Otherwise the second run would add to what is there
        // and the length would no longer be 40.
        host.set(field, std::string());
        named.app.time.runUntilIdle();
        for (int i = 0; i < characters; ++i) {
            // The letters go from a to z and start again: the 27th is a and the 40th is n.
            host.type(field, std::string(1, static_cast<char>('a' + i % 26)));
            // Each keystroke is settled before the next one, so 40 separate changes are measured.
            named.app.time.runUntilIdle();
        }
        // Closes the undo step, so the typing of the next run does not merge into it.
        named.manager->settingsModel()->sealLastStep();
        typedLength = named.nameLength();
    };
    // The same sequence of names without a view: first none, then "a", "ab" and so on up to 40
    // letters, the queue run after each.
    const auto commits = [&] {
        std::string name;
        named.named(name);
        for (int i = 0; i < characters; ++i) {
            name += static_cast<char>('a' + i % 26);
            named.named(name);
            named.app.time.runUntilIdle();
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        // Both sides edit the same tile, which works because each begins by clearing the name the
        // other left.
        times.block(1, typed, commits);
    }
    // 40 when every keystroke reached the settings.
    state.counters["typedName"] = static_cast<double>(typedLength);
    state.counters["xCommitsAlone"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SequenceNameTypedThroughTheEditor)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
