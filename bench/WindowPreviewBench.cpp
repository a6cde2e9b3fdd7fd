// The window preview's hot paths: merging 64 listed windows with 200 picture windows, against
// copying both lists; one picture's arrival on the main thread (stored in the cache and shown
// in its cell), against storing it in the cache alone; and presenting 12 windows whose pictures
// are all in the cache, against building the same cells as plain structs.
#include "bench/BenchPlatform.h"
#include "bench/BenchPreviewBar.h"
#include "bench/BenchTiming.h"

#include "Moorlane/previews/WindowPreviewPanel.h"
#include "Moorlane/previews/WindowPreviewViews.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Times three steps of the window preview: merging lists, taking in a picture and presenting a
// full panel. Each benchmark prepares its data outside the timed lambdas and reports the median of
// the real step beside its ratio to a plain one. The merge and the presentation are run once and
// checked before timing, and throw if the result is not the expected one, so that no figure comes
// from work that was skipped. The presentation goes through a real WindowsFeature, with an image
// source that counts requests and delivers nothing.
void BM_WindowPreviewMerge(benchmark::State &state) {
    std::vector<WindowBackend::Window> listed;
    std::vector<ImageSourceWindow> pictures;
    for (int i = 0; i < 200; ++i) {
        // The x position grows with each window, so no two frames are equal although y repeats
        // every seven. The first 64 windows have the same title and frame in both lists.
        const Rect frame{{12.0 * i, 40.0 * (i % 7)}, {640, 480}};
        const std::string title = "Document " + std::to_string(i);
        if (i < 64) {
            listed.push_back({.title = title, .frame = frame});
        }
        // Every third window is on another Space: the merge adds those after the listed ones.
        pictures.push_back({.token = {static_cast<std::uint32_t>(1000 + i)},
                            .title = title,
                            .frame = frame,
                            .isOnScreen = i % 3 != 0});
    }
    // Wrapped once out here, so that copying the lists into the optionals is not timed as part of
    // the merge.
    const std::optional<std::vector<WindowBackend::Window>> someListed = listed;
    const std::optional<std::vector<ImageSourceWindow>> somePictures = pictures;
    std::size_t sink = 0;
    const auto merge = [&] {
        // Adding up the sizes uses each result; the sum goes to DoNotOptimize after the loop.
        sink += WindowPreviewController::merge(someListed, somePictures).size();
    };
    const auto copy = [&] {
        const auto listedCopy = listed;
        const auto picturesCopy = pictures;
        sink += listedCopy.size() + picturesCopy.size();
    };
    // The listed windows alone make 64. Another 45 off-screen ones, from 66 to 198, exist only
    // among the pictures, and the result must still be 64.
    if (WindowPreviewController::merge(someListed, somePictures).size() != 64) {
        throw std::runtime_error("the merge benchmark did not cut at 64 entries");
    }
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, merge, copy);
    }
    benchmark::DoNotOptimize(sink);
    // The medians are in seconds, hence the factor of a million.
    state.counters["merge_us"] = times.firstMedian() * 1e6;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WindowPreviewMerge)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_WindowPreviewPictureArrives(benchmark::State &state) {
    bench::BenchPlatform sim;
    auto view = std::make_shared<WindowPreviewView>(*sim.platform->fonts);
    std::vector<WindowPreviewCell> cells(12);
    std::vector<Rect> frames;
    for (int i = 0; i < 12; ++i) {
        // Four columns and three rows: cell 5 is column 1 of row 1, at x 240 and y 170.
        frames.push_back({{10.0 + 230 * (i % 4), 10.0 + 160 * (i / 4)}, {220, 158}});
    }
    // The twelve cells have to be in place before setImage addresses them by index.
    view->configure(cells, frames, "Windows of Atlas", true);
    platform::Bitmap bitmap{.width = 440, .height = 272, .scale = 2};
    // Four bytes for each of the 440 × 272 pixels, 478,720 in all; the buffer has to match the
    // bitmap's size.
    bitmap.rgbaPremultiplied.assign(440 * 272 * 4, 200);
    // One picture serves every arrival, so neither side pays for making an image.
    const auto picture = platform::Image::fromBitmap(bitmap);
    // Two caches, so that the stores of one side do not change what the other finds. Both receive
    // the same tokens at the same times.
    ThumbnailCache<WindowImageToken, WindowPreviewController::Picture> shownCache;
    ThumbnailCache<WindowImageToken, WindowPreviewController::Picture> plainCache;
    std::uint32_t next = 0;
    double now = 0;
    const auto arrives = [&] {
        // Tokens repeat after 40 arrivals and cells after 12: arrival 41 stores token 1 and fills
        // cell 5. From the second pass on, a store meets a token that was used before.
        const WindowImageToken token{next % 40};
        shownCache.store(picture, token, now);
        view->setImage(picture, next % 12);
    };
    const auto stored = [&] { plainCache.store(picture, {next % 40}, now); };
    bench::TimedApart times;
    for (auto _ : state) {
        // Both values move on before the block and not inside a lambda, so the two sides work on
        // the same token and time.
        ++next;
        now += 0.01;
        times.block(1, arrives, stored);
    }
    state.counters["arrival_us"] = times.firstMedian() * 1e6;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WindowPreviewPictureArrives)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Lists nothing and counts the pictures asked for: a warm cache asks none.
struct CountingSource final : WindowImageSource {
    std::size_t captures = 0;
    // The callback is never called, so a request for the list stays unanswered.
    void windows(std::int32_t,
                 std::function<void(std::optional<std::vector<ImageSourceWindow>>)>) override {}
    void image(const WindowImageToken &, Size,
               std::function<void(std::shared_ptr<const platform::Image>)>) override {
        // Only counts; no picture is delivered, so whatever the cells show must come from the
        // cache.
        ++captures;
    }
    bool isPaused() const override { return false; }
    void resume() override {}
};

void BM_WindowPreviewPresentTwelveFromAWarmCache(benchmark::State &state) {
    constexpr std::size_t windowCount = 12;
    bench::PreviewBar bar(4, 1);
    bar.settings.windowPreviewSize = 120;
    WindowBackend backend = WindowBackend::system();
    // These two answers are fixed so that they do not depend on the machine the benchmark runs on.
    backend.canControlWindows = [] { return true; };
    backend.isHidden = [](const WindowBackend::App &) { return false; };
    const auto source = std::make_shared<CountingSource>();
    // The same object is both image source and helper source, so one counter covers requests by
    // either way.
    auto feature = std::make_shared<WindowsFeature>(
        bar.hostFor(), backend, std::function<double()>{},
        WindowPreviewSources{.imageSource = source, .helperImageSource = source});
    feature->picturesAvailable = [] { return true; };
    feature->start(nullptr);
    // The cache, the entries and present() are reached through the concrete controller, so another
    // kind of previews, or none, ends the benchmark here.
    const auto previews = std::dynamic_pointer_cast<WindowPreviewController>(feature->previews());
    if (!previews) {
        throw std::runtime_error("the windows feature made no preview controller");
    }
    platform::Bitmap bitmap{.width = 240, .height = 180, .scale = 2};
    bitmap.rgbaPremultiplied.assign(240 * 180 * 4, 200);
    const auto picture = platform::Image::fromBitmap(bitmap);
    const Tile &tile = bar.tiles.front();
    std::vector<WindowPreviewController::Entry> entries;
    for (std::size_t i = 0; i < windowCount; ++i) {
        const WindowImageToken token{static_cast<std::uint32_t>(1000 + i)};
        WindowPreviewController::Entry entry{.title = "Document " + std::to_string(i),
                                             .token = token};
        entry.window = WindowBackend::Window{.title = entry.title,
                                             .frame = {{40.0 * double(i), 80}, {640, 480}}};
        entries.push_back(std::move(entry));
        // Stamped with the controller's own clock, so that the age of a picture is measured on one
        // time scale. The token is a separate copy and stays usable after the entry was moved.
        previews->cache().store(picture, token, previews->now());
    }
    const std::string key = WindowPreviewController::key(bar.host->dockID, tile);
    const auto present = [&] {
        // Key, tile and entries are the same each time, so the timed runs present a panel again
        // that is already shown.
        previews->present(key, tile, tile.runningApp, bar.host->bar, entries);
    };
    // One run before the timing, so that the check below has a result to look at.
    present();
    // shown() is tested first because the next condition dereferences it. A capture count above
    // zero would mean that a picture was missing from the cache.
    if (!previews->shown() || previews->shown()->layout.shownWindows != std::int64_t{windowCount} ||
        previews->surface().preview->cells().size() != windowCount || source->captures != 0) {
        throw std::runtime_error("the present benchmark did not show 12 cached pictures");
    }
    std::size_t sink = 0;
    const auto plain = [&] {
        std::vector<WindowPreviewCell> made;
        made.reserve(windowCount);
        for (const WindowPreviewController::Entry &entry : entries) {
            // Same title, picture and fallback icon for each entry, but no layout and no view.
            made.push_back({.title = entry.title,
                            .image = picture,
                            .placeholder = tile.icon,
                            .hasControls = true});
        }
        sink += made.size();
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, present, plain);
    }
    benchmark::DoNotOptimize(sink);
    // Checked again after the loop, since a picture dropped from the cache during the timed runs
    // would only show now.
    if (source->captures != 0) {
        throw std::runtime_error("a warm cache asked for pictures");
    }
    state.counters["present_us"] = times.firstMedian() * 1e6;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WindowPreviewPresentTwelveFromAWarmCache)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
