// The live preview's layout under a moving pointer: a bar of 120 tiles placed, scaled and
// magnified for each of 1,000 pointer positions, against the placement and the arrangement alone
// for the same inputs. The ratio is what the preview adds to the work the running dock does.
#include "Moorlane/settings/items/SelectedDockPreviewLayout.h"
#include "Moorlane/settings/tilelist/StackEntryDetails.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "core/layout/DockPlacement.h"
#include "core/layout/Magnification.h"
#include "core/settings/DockSettings.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr int pointerMoves = 1000;

// The inputs both sides share. The entries of the snapshot, the slots and the pinned flags run in
// parallel: the same index means the same tile in all three, so a tile must be added to all of
// them at once.
struct PreviewScene {
    DockSettings settings;
    std::vector<DisplaySnapshot> displays{
        {.uuid = "DISPLAY-1", .name = "Main", .frame = {{0, 0}, {3840, 2160}}, .isMain = true}};
    MapDockSnapshot snapshot;
    std::vector<TileSlot> slots;
    std::vector<bool> pinned;

    PreviewScene() {
        // The dock names the display by its identifier, so this text has to match the one in the
        // list of displays above.
        settings.docks.push_back(DockConfig(
            {.id = Uuid::random(), .displayUUID = "DISPLAY-1", .edge = DockEdge::bottom}));
        for (int i = 0; i < 120; ++i) {
            // Every twelfth tile is a separator: 11, 23 and so on up to 119, ten in all, which
            // leaves 110 icons. The first 100 tiles are pinned, eight of the separators among
            // them.
            const TileSlot slot = i % 12 == 11 ? TileSlot::separator : TileSlot::icon;
            snapshot.entries.push_back(
                {.identity = "tile-" + std::to_string(i), .slot = slot, .isPinned = i < 100});
            slots.push_back(slot);
            pinned.push_back(i < 100);
        }
    }
};

void BM_SelectedDockPreviewLayout(benchmark::State &state) {
    const PreviewScene scene;
    // A reference into the scene, which is constant, so the list of docks cannot be reallocated
    // under it.
    const DockConfig &dock = scene.settings.docks[0];
    const Size canvas{720, 190};
    // The same inputs without the preview: the placement and one arrangement per move.
    const auto plain = [&](double x) {
        const EffectiveDockAppearance look = scene.settings.effectiveAppearance(dock.id);
        const Rect frame = scene.displays[0].frame;
        // The display's frame is given for both rectangles, and the callback answers 0 for every
        // dock.
        const Rect area = DockPlacement::area(
            frame, frame, dock, scene.settings, [](const Uuid &) { return 0.0; }, std::nullopt);
        const DockMetrics metrics(look.iconSize, look.edgeMargin, look.spacing, look.roundness, 1,
                                  std::nullopt, true);
        // The placement may keep fewer tiles than it was given and has its own metrics and bar
        // frame, so the arrangement below works from its results and not from the inputs.
        const DockPlacement placed = DockPlacement::compute(
            area, dock.edge, DockPlacement::alignment(dock, scene.settings, std::nullopt),
            scene.slots, scene.pinned, metrics, look.magnifiedSize);
        std::vector<TileSlot> kept;
        // Kept indices point into the scene's slots. If 0, 1 and 3 were kept, the list would hold
        // those three slots in that order. Building it is part of the time of this side.
        for (const std::int64_t index : placed.keptIndices) {
            kept.push_back(scene.slots[static_cast<std::size_t>(index)]);
        }
        // Without a magnified size from the placement, the icon size of the look is used, so the
        // arrangement still gets a definite value.
        return DockGeometry::arrangement(
            kept, placed.metrics,
            {.cursor = x,
             .magnifiedSize = placed.magnifiedSize.value_or(metrics.iconSize),
             .progress = 1,
             .barLength = placed.barFrame.width()});
    };
    bench::TimedApart times;
    for (auto _ : state) {
        // Both sides go through the same number of pointer positions, so the ratio of two blocks
        // is also the ratio of two moves.
        times.block(
            1,
            [&] {
                for (int i = 0; i < pointerMoves; ++i) {
                    // The pointer crosses the canvas at half its height: move 0 is at x 0 and move
                    // 500 at x 360, both at y 95. The right edge itself is not reached.
                    const Point pointer{canvas.width * i / pointerMoves, canvas.height / 2};
                    benchmark::DoNotOptimize(SelectedDockPreviewLayout::make(
                        scene.settings, scene.displays, scene.snapshot, dock, canvas, pointer));
                }
            },
            [&] {
                for (int i = 0; i < pointerMoves; ++i) {
                    // This cursor runs along the real bar and not the small canvas, in steps of 2
                    // from 0 to 1998.
                    benchmark::DoNotOptimize(plain(2000.0 * i / pointerMoves));
                }
            });
    }
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SelectedDockPreviewLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

// The row details of 300 rows (folders, groups, spacers and applications) against copying the
// rows, as the settings model decorates every dock's rows at each publication.
void BM_EntryDetailsDecorated(benchmark::State &state) {
    const bench::BenchPlatform sim;
    std::vector<DockItem> tiles;
    std::vector<DockEntry> rows;
    for (int i = 0; i < 300; ++i) {
        // The remainder picks the kind: 0 a spacer, 1 an empty group, 2 an application, 100 of
        // each.
        DockItem tile = i % 3 == 0 ? DockItem::spacer(SpacerSize::large)
                        : i % 3 == 1
                            ? DockItem::group("Group " + std::to_string(i), {})
                            : DockItem::app("/Applications/App" + std::to_string(i) + ".app");
        // The row takes the tile's identifier and kind, which ties the two together, and must do
        // so before the tile is moved from in the next statement.
        rows.push_back({.id = tile.id, .kind = tile.kind, .title = "Row " + std::to_string(i)});
        tiles.push_back(std::move(tile));
    }
    // Built once, outside the timed blocks, so only the decorating is measured.
    const DockLayout layout(tiles);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3, [&] { benchmark::DoNotOptimize(StackEntryDetails::decorated(rows, layout)); },
            [&] {
                // The copy needs a name of its own: handing over the original rows would duplicate
                // nothing.
                std::vector<DockEntry> copy = rows;
                benchmark::DoNotOptimize(copy);
            });
    }
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_EntryDetailsDecorated);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
