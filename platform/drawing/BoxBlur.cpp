#include "platform/drawing/BoxBlur.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace moorlane::platform {

namespace {

// Division by the window's width as a multiplication by its reciprocal at 2^32, rounded up:
// a sum is at most 255 times the width, so while 255 times the width squared stays below 2^32
// the error stays below one part in the width and the product floors to the quotient.
struct Mean {
    explicit Mean(std::uint32_t width) : factor((std::uint64_t{1} << 32) / width + 1) {}
    std::uint8_t operator()(std::uint32_t sum) const {
        return static_cast<std::uint8_t>((std::uint64_t{sum} * factor) >> 32);
    }
    std::uint64_t factor;
};

// Each row in place: the row held with its edges repeated `radius` (and one more) past them,
// so the running sums need no bounds.
void rows(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
          const Mean &mean, std::vector<std::uint8_t> &padded) {
    const std::size_t pad = static_cast<std::size_t>(radius) + 1;
    padded.resize((static_cast<std::size_t>(width) + 2 * pad) * 4);
    const int window = 2 * radius + 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = pixels + y * stride;
        std::uint8_t *line = padded.data();
        for (std::size_t i = 0; i < pad; ++i) {
            std::memcpy(line + i * 4, row, 4);
            std::memcpy(line + (pad + static_cast<std::size_t>(width) + i) * 4,
                        row + static_cast<std::ptrdiff_t>(width - 1) * 4, 4);
        }
        std::memcpy(line + pad * 4, row, static_cast<std::size_t>(width) * 4);
        // The window of pixel 0 covers padded pixels pad - radius to pad + radius.
        const std::uint8_t *entering = line + (pad + static_cast<std::size_t>(radius) + 1) * 4;
        const std::uint8_t *leaving = line + (pad - static_cast<std::size_t>(radius)) * 4;
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < window; ++i) {
            for (int c = 0; c < 4; ++c) {
                sum[c] += leaving[i * 4 + c];
            }
        }
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                row[x * 4 + c] = mean(sum[c]);
                sum[c] += static_cast<std::uint32_t>(entering[x * 4 + c]) - leaving[x * 4 + c];
            }
        }
    }
}

// Each column, row by row: a running sum per column and channel, taken from a copy of the
// pixels as they were, so that every step reads whole rows.
void columns(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
             const Mean &mean, std::vector<std::uint8_t> &before,
             std::vector<std::uint32_t> &sums) {
    const std::size_t span = static_cast<std::size_t>(width) * 4;
    before.resize(span * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(before.data() + static_cast<std::size_t>(y) * span, pixels + y * stride, span);
    }
    const auto row = [&](int y) {
        return before.data() + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * span;
    };
    sums.assign(span, 0);
    for (int y = -radius; y <= radius; ++y) {
        const std::uint8_t *from = row(y);
        for (std::size_t k = 0; k < span; ++k) {
            sums[k] += from[k];
        }
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t *out = pixels + y * stride;
        const std::uint8_t *entering = row(y + radius + 1);
        const std::uint8_t *leaving = row(y - radius);
        for (std::size_t k = 0; k < span; ++k) {
            out[k] = mean(sums[k]);
            sums[k] += static_cast<std::uint32_t>(entering[k]) - leaving[k];
        }
    }
}

} // namespace

void boxBlur(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
             int passes) {
    if (pixels == nullptr || width <= 0 || height <= 0 || radius <= 0) {
        return;
    }
    // A window of at most 4,001 pixels, where the mean's multiplication is exact: far wider
    // than any material's blur.
    radius = std::min(radius, 2000);
    const Mean mean(static_cast<std::uint32_t>(2 * radius + 1));
    std::vector<std::uint8_t> padded;
    std::vector<std::uint8_t> before;
    std::vector<std::uint32_t> sums;
    for (int pass = 0; pass < passes; ++pass) {
        rows(pixels, width, height, stride, radius, mean, padded);
        columns(pixels, width, height, stride, radius, mean, before, sums);
    }
}

void BlurMemo::blur(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
                    int passes) {
    blur(pixels, width, height, stride, radius, passes,
         {.x = 0,
          .y = 0,
          .wholeWidth = width,
          .wholeHeight = height,
          .neededX = 0,
          .neededY = 0,
          .neededWidth = width,
          .neededHeight = height});
}

void BlurMemo::blur(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
                    int passes, const Region &region) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // The needed box within the given pixels, and its place in the whole.
    const int nx = std::clamp(region.neededX, 0, width);
    const int ny = std::clamp(region.neededY, 0, height);
    const int nw = std::clamp(region.neededX + region.neededWidth, nx, width) - nx;
    const int nh = std::clamp(region.neededY + region.neededHeight, ny, height) - ny;
    if (nw == 0 || nh == 0) {
        return;
    }
    const int wholeX = region.x + nx;
    const int wholeY = region.y + ny;
    const auto neededRow = [&](int y) {
        return pixels + (ny + y) * stride + std::ptrdiff_t(nx) * 4;
    };
    const std::size_t neededSpan = static_cast<std::size_t>(nw) * 4;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            // The needed box inside the entry's region, in a whole of the same size: the edges
            // a blur holds are the same for both, and every pixel whose window lies in the box
            // was blurred from the same pixels.
            if (it->radius != radius || it->passes != passes ||
                it->wholeWidth != region.wholeWidth || it->wholeHeight != region.wholeHeight ||
                wholeX < it->x || wholeY < it->y || wholeX + nw > it->x + it->width ||
                wholeY + nh > it->y + it->height) {
                continue;
            }
            const std::size_t span = static_cast<std::size_t>(it->width) * 4;
            const auto kept = [&](const std::vector<std::uint8_t> &rows, int y) {
                return rows.data() + static_cast<std::size_t>(wholeY - it->y + y) * span +
                       static_cast<std::size_t>(wholeX - it->x) * 4;
            };
            bool same = true;
            for (int y = 0; y < nh && same; ++y) {
                same = std::memcmp(kept(it->before, y), neededRow(y), neededSpan) == 0;
            }
            if (!same) {
                continue;
            }
            for (int y = 0; y < nh; ++y) {
                std::memcpy(neededRow(y), kept(it->after, y), neededSpan);
            }
            std::rotate(entries_.begin(), it, it + 1);
            return;
        }
    }
    const std::size_t span = static_cast<std::size_t>(width) * 4;
    const auto copyRows = [&](std::uint8_t *to, std::ptrdiff_t toStride, const std::uint8_t *from,
                              std::ptrdiff_t fromStride) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(to + y * toStride, from + y * fromStride, span);
        }
    };
    const auto packed = static_cast<std::ptrdiff_t>(span);
    Entry entry{.width = width,
                .height = height,
                .radius = radius,
                .passes = passes,
                .x = region.x,
                .y = region.y,
                .wholeWidth = region.wholeWidth,
                .wholeHeight = region.wholeHeight,
                .before = {},
                .after = {}};
    entry.before.resize(span * static_cast<std::size_t>(height));
    copyRows(entry.before.data(), packed, pixels, stride);
    boxBlur(pixels, width, height, stride, radius, passes);
    entry.after.resize(entry.before.size());
    copyRows(entry.after.data(), packed, pixels, stride);
    const std::lock_guard lock(mutex_);
    entries_.insert(entries_.begin(), std::move(entry));
    if (entries_.size() > kept_) {
        entries_.resize(kept_);
    }
}

} // namespace moorlane::platform
