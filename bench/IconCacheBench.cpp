// 10,000 bitmap lookups over 500 icons, each held at four pixel sizes, through the icon cache
// (which moves each size it hands out to the end of its key's order) against one
// std::unordered_map lookup per icon.
#include "Moorlane/manager/IconCache.h"
#include "bench/BenchTiming.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr int keyCount = 500;
constexpr int lookups = 10000;
// Small sizes keep the 2,000 bitmaps of the warm cache a few megabytes.
constexpr std::array<int, 4> sizes = {16, 20, 24, 32};

struct Icons {
    Icons() {
        for (int i = 0; i < keyCount; ++i) {
            keys.push_back("/Applications/App " + std::to_string(i) + ".app");
            images.push_back(
                platform::Image::drawn({64, 64}, [](platform::Canvas &, platform::Appearance) {}));
            for (const int pixels : sizes) {
                const auto bitmap = cache.bitmap(*images.back(), keys.back(), pixels);
                flat[keys.back()] = bitmap;
            }
        }
    }

    IconCache cache;
    std::vector<std::string> keys;
    std::vector<IconCache::ImageRef> images;
    std::unordered_map<std::string, IconCache::BitmapRef> flat;
};

void iconLookupsWithFourSizes(benchmark::State &state) {
    Icons icons;
    bench::TimedApart times;
    std::size_t found = 0;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int i = 0; i < lookups; ++i) {
                    const auto key = static_cast<std::size_t>(i % keyCount);
                    const int pixels = sizes[static_cast<std::size_t>(i / keyCount) % sizes.size()];
                    found +=
                        icons.cache.bitmap(*icons.images[key], icons.keys[key], pixels) != nullptr;
                }
            },
            [&] {
                for (int i = 0; i < lookups; ++i) {
                    const auto hit =
                        icons.flat.find(icons.keys[static_cast<std::size_t>(i % keyCount)]);
                    found += hit != icons.flat.end() && hit->second != nullptr;
                }
            });
    }
    benchmark::DoNotOptimize(found);
    state.counters["ms10000"] = times.firstMedian() * 1000;
    state.counters["msMap"] = times.secondMedian() * 1000;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}

BENCHMARK(iconLookupsWithFourSizes)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
