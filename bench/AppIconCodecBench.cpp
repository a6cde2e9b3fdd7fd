// Normalising a 1024 × 1024 PNG into a 128 × 128 icon, against a bare libpng decode of the same
// file: the codec's own work (checks, reduction, drawing, encoding) is what the ratio shows.

#include "core/icons/AppIconImageCodec.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {
namespace MOORLANE_UNITY_ID {

using moorlane::AppIconImageCodec;
using moorlane::Bytes;

// A photograph-like picture: smooth gradients with a little noise and a soft alpha edge, so the
// compressed size and filter choices resemble a real icon source.
const Bytes &source() {
    static const Bytes png = [] {
        constexpr int side = 1024;
        std::mt19937 random(1);
        std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                std::uint8_t *p = &rgba[(std::size_t(y) * side + std::size_t(x)) * 4];
                const int noise = int(random() % 9) - 4;
                p[0] = std::uint8_t(std::clamp(x / 4 + noise, 0, 255));
                p[1] = std::uint8_t(std::clamp(y / 4 + noise, 0, 255));
                p[2] = std::uint8_t(std::clamp((x + y) / 8 + noise, 0, 255));
                const int edge = std::min({x, y, side - 1 - x, side - 1 - y});
                p[3] = std::uint8_t(std::min(255, edge * 8));
            }
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = side;
        image.height = side;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        if (png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr) == 0) {
            throw std::runtime_error("could not size the benchmark PNG");
        }
        Bytes out(size);
        if (png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr) == 0) {
            throw std::runtime_error("could not write the benchmark PNG");
        }
        out.resize(size);
        return out;
    }();
    return png;
}

// libpng on its own: the same file to 8-bit RGBA through the simplified reader.
void bareDecode(const Bytes &png, std::vector<std::uint8_t> &pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
        throw std::runtime_error("bare decode failed");
    }
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        throw std::runtime_error("bare decode failed");
    }
}

double secondsPerBareDecode() {
    std::vector<std::uint8_t> pixels;
    bareDecode(source(), pixels);
    constexpr int rounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        bareDecode(source(), pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_BareLibpngDecode1024(benchmark::State &state) {
    source(); // made once, outside the timing
    std::vector<std::uint8_t> pixels;
    for (auto _ : state) {
        bareDecode(source(), pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source().size()));
}
BENCHMARK(BM_BareLibpngDecode1024)->Unit(benchmark::kMillisecond);

void BM_NormalizeIcon1024(benchmark::State &state) {
    source();
    std::size_t outputBytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Bytes icon = AppIconImageCodec::normalize(source(), true);
        outputBytes = icon.size();
        benchmark::DoNotOptimize(icon.data());
    }
    const double perNormalize =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source().size()));
    state.counters["sourceBytes"] = double(source().size());
    state.counters["iconBytes"] = double(outputBytes);
    // How many bare libpng decodes of the same file one normalisation costs.
    state.counters["xBareDecode"] = perNormalize / secondsPerBareDecode();
}
BENCHMARK(BM_NormalizeIcon1024)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
