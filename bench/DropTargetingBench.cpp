// Drops on a dock bar. One periodic drag update (dwell, resolution, shown state) of files over a
// magnified 60-tile bar, the pointer sweeping it, against the 8.3 ms a 120 Hz frame allows
// ("xFrameBudget"). And a tile dragged within a 300-item list and dropped: its payload decoded,
// the drop resolved and the move committed once, against one guarded commit of the same move on
// the same document ("xGuardedCommit").
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/DropServices.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/Screens.h"
#include "platform/sim/SimulatedPasteboards.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// In seconds, since the time per update is measured in seconds too: 1 / 120 is about 0.00833, the
// 8.3 ms of one frame.
constexpr double frameBudget = 1.0 / 120;

// Only what a drop within one list asks: the document, validated, and its single commit.
class BenchDropServices final : public DropServices {
  public:
    explicit BenchDropServices(DockSettings &settings) : settings_(settings) {}
    std::optional<DockItem> draggedItem(const DragPayload &) override { return std::nullopt; }
    FolderDropPlan planFolderDrop(const std::vector<Path> &, const Path &, unsigned,
                                  const platform::Pasteboard &, platform::ModifierFlags) override {
        return {};
    }
    bool opensOnSpringLoading(const DockItem &) override { return false; }
    GroupOutcome makeGroup(const GroupSeed &, const GroupIncoming &, const Uuid &,
                           const std::optional<ContentContext> &) override {
        return GroupOutcome::refused();
    }
    bool addToGroup(const DragPayload &, const DockItem &, const Uuid &,
                    std::optional<std::int64_t>, const std::optional<ContentContext> &,
                    bool) override {
        return false;
    }
    bool addFilesToGroup(const std::vector<Path> &, const DockItem &, const Uuid &,
                         std::optional<std::int64_t>,
                         const std::optional<ContentContext> &) override {
        return false;
    }
    bool dropFiles(const std::vector<Path> &, const Path &, const std::string &, const Uuid &,
                   const std::string &, unsigned, const platform::Pasteboard &,
                   platform::ModifierFlags) override {
        return false;
    }
    void closeDragStackPanel() override {}
    ShelfAddition addToShelf(const std::vector<Path> &, const Uuid &) override { return {}; }
    bool trashUsable() override { return true; }
    std::vector<std::string> moveToTrash(const std::vector<Url> &) override { return {}; }
    bool openWith(const std::vector<Path> &, const Tile &, const Uuid &) override { return true; }
    bool addItems(const std::vector<Path> &, const std::optional<ContentContext> &,
                  std::optional<std::int64_t>, const Uuid &) override {
        return true;
    }
    bool insert(const std::vector<DockItem> &, const std::optional<ContentContext> &,
                std::optional<std::int64_t>, const Uuid &) override {
        return true;
    }
    void report(const std::string &, const Uuid &) override {}
    void reportFullList(std::int64_t, const Uuid &) override {}
    void reportApplyFailure(std::exception_ptr) override {}
    // The layout found is dropped. As nothing is returned, a context that does not fit the
    // document can show itself only through an exception from the lookup.
    void validate(const ContentContext &context) override { (void)settings_.layout(context); }
    std::optional<ContentContext> shownContent(const Uuid &) override { return std::nullopt; }
    // The edited document is moved into the referenced one, in place. The pointer handed out by
    // the host's settings callback therefore stays valid and shows the edit at once. It all stays
    // in memory; no file is written.
    void applyLayoutEdit(DockSettings edited) override { settings_ = std::move(edited); }

  private:
    // Borrowed from the DropBench, whose document has to outlive every use of these services.
    DockSettings &settings_;
};

// Member order matters: the board is built from the desktop inside sim, so sim comes first. The
// controller comes last, so this struct lets go of it before the settings its host callbacks
// reach. Those callbacks hold the address of the struct, so it has to stay where it was built.
struct DropBench {
    bench::BenchPlatform sim;
    platform::sim::SimulatedPasteboard board{sim.desktop->log(), 400};
    DockSettings settings;
    Uuid dockID;
    std::shared_ptr<DockPanelController> controller;

    explicit DropBench(int count, std::optional<double> magnifiedSize) {
        dockID = *settings.addDock(sim.platform->screens->screens().front().displayUUID,
                                   DockEdge::bottom);
        std::vector<Tile> tiles;
        // Items and tiles are filled in step, each tile taking its source from the item just
        // added, so tile i stands for item i. The reorder benchmark relies on this when it aims at
        // a tile's rectangle.
        auto &items = settings.sharedTabs.tabs.front().layout.items;
        for (int i = 0; i < count; ++i) {
            items.push_back(DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
            Tile tile;
            tile.source = Tile::Source::ofItem(items.back());
            tile.title = "App " + std::to_string(i);
            tiles.push_back(std::move(tile));
        }
        DockPanelHost host = DockPanelController::defaultHost();
        host.settings = [this] { return &settings; };
        // The dock asked for is ignored, because the document is given just one.
        host.shownContent = [this](const Uuid &) -> std::optional<ContentContext> {
            return shownContent();
        };
        host.dropServices = std::make_shared<BenchDropServices>(settings);

        controller = std::make_shared<DockPanelController>(dockID, host);
        DockBarView &bar = controller->barView();
        // The layout pass would link them; the bar here is laid out by hand.
        bar.controller = controller;
        const DockMetrics metrics(24, 4, 0.1, 0.3, 1, std::nullopt, false);
        bar.setFrame({{0, 0}, {1900, 90}});
        bar.configure(tiles, DockEdge::bottom, metrics, magnifiedSize, 0, std::nullopt);
        // Set outright to its end value, so the first timed update already meets the bar at full
        // magnification.
        bar.magnifyProgress = magnifiedSize ? 1 : 0;
    }
    // Worked out from the current document on each call, so it can be asked again after a commit.
    // The dock must have a shown tab, as the result of the lookup is used unchecked.
    ContentContext shownContent() const {
        const auto shown = settings.shownTab(dockID);
        return settings.context(shown->setID, shown->tabID, ArrangementScope::current(),
                                StoreIdentity::unboundSource(), 0);
    }
    DockBarView &bar() { return controller->barView(); }
};

void BM_DropTargetingPerPeriodicUpdate(benchmark::State &state) {
    DropBench b(60, 48);
    // Written once before the drag begins and left alone afterwards, so every update resolves the
    // same single file.
    b.board.writeAs(812, {platform::PasteboardItem::url(Url::fileURL("/home/u/report.pdf"))});
    const DockBarView::DropDrag drag{b.board, false, DragOperation::every};
    const double length = b.bar().arrangement().barLength;
    double at = 0;
    // Entering happens before the clock starts: the updates need a drag under way, but its first
    // step is no part of their cost.
    b.bar().dropEntered(drag, {0, 20});
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The pointer moves on by 7.3 and goes back to 0 when the next step would reach the bar's
        // end. On a bar 100 long it would get to 94.9 after 13 steps, and then start again, since
        // 102.2 is past the end.
        at = at + 7.3 < length ? at + 7.3 : 0;
        // The hover position follows the drag's own point, at the same depth of 20, so that the
        // magnification is worked out around the place where the drop is resolved.
        b.bar().hoverCursor = at;
        b.bar().hoverDepth = 20;
        benchmark::DoNotOptimize(b.bar().dropUpdated(drag, {at, 20}));
    }
    // The mean over the whole loop, taken by hand because the counter needs the figure inside this
    // function.
    const double perUpdate =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    // The share of a frame that one update takes: 0.1 ms would give 0.012, and anything above 1
    // would miss the frame.
    state.counters["xFrameBudget"] = perUpdate / frameBudget;
}
BENCHMARK(BM_DropTargetingPerPeriodicUpdate)->Unit(benchmark::kMicrosecond);

void BM_DragReorderIn300ItemList(benchmark::State &state) {
    DropBench b(300, std::nullopt);
    // Each commit replaces the document: the list is read afresh every time.
    const auto firstID = [&] { return b.settings.sharedTabs.tabs.front().layout.items.front().id; };
    // Read once for all drops: a move changes the order but leaves 300 items, and nothing in this
    // benchmark configures the bar again.
    const auto rects = b.bar().tileViewRects();
    bench::TimedApart times;
    bool performed = false;
    const auto dropped = [&] {
        // The first item goes behind the tenth, through the whole drop.
        const DragPayload payload{
            .dockID = b.dockID, .itemID = firstID(), .source = b.shownContent()};
        // Emptied first, so that each drop finds only the payload of its own round. The payload
        // names an item that the previous move may have displaced from the front.
        b.board.clear();
        b.board.write({*payload.pasteboardItem()});
        // Set by hand like the rest of the bar, and equal to the payload's source, which makes
        // this a move within one list.
        b.bar().shownContent = b.shownContent();
        const DockBarView::DropDrag drag{b.board, true, DragOperation::move};
        // One unit inside the near edge of rects[10], the eleventh tile, so the gap meant is the
        // one after the tenth. App 0 to App 9 at the front become App 1 to App 9 followed by App
        // 0.
        b.bar().dropEntered(drag, {rects[10].minX() + 1, rects[10].midY()});
        performed = b.bar().performDrop(drag, {rects[10].minX() + 1, rects[10].midY()});
        // Closes the drag, so the next round enters with none under way.
        b.bar().dropEnded();
    };
    const auto committed = [&] {
        // The move is made on a copy and normalized there; the live document is replaced only when
        // both have succeeded. The copy of the whole document is thus part of the baseline's cost.
        DockSettings copy = b.settings;
        const Uuid first = firstID();
        copy.updateLayout(b.shownContent(), [&](DockLayout &list) { list.move(first, 10); });
        copy.normalize();
        b.settings = std::move(copy);
    };
    for (auto _ : state) {
        times.block(1, dropped, committed);
    }
    // Holds the answer of the latest drop. A refused drop would return early and make the ratio
    // look far too good.
    if (!performed) {
        state.SkipWithError("the drop was not performed");
    }
    // The drop is the first of the pair and the bare commit the second: 1.5 would mean that
    // decoding and resolving add half a commit.
    state.counters["xGuardedCommit"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_DragReorderIn300ItemList)->Iterations(30);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
