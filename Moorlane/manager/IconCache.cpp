/*
 * Keeps three maps: workspace icons by path, bitmaps by key and size, and composed images by key.
 * A composed image is made on a miss, after the entries under its prefix are dropped, and its
 * caller then passes the same key to the bitmap lookup for pixels. Bitmaps hang on the key text
 * alone, so whoever changes what a key shows must change the key or remove its bitmaps. The
 * composers return images that draw later, so their closures own the source images.
 */
#include "Moorlane/manager/IconCache.h"

#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace moorlane {

IconCache &IconCache::shared() {
    static IconCache cache;
    return cache;
}

IconCache::ImageRef IconCache::icon(const Path &path) {
    if (const auto found = icons_.find(path.native()); found != icons_.end()) {
        return found->second;
    }
    ImageRef image = platform::Platform::current().workspace->icon(path);
    // Whatever the workspace answers is kept, a null image included, and later calls for the path
    // return it without asking again.
    icons_.emplace(path.native(), image);
    return image;
}

IconCache::BitmapRef IconCache::bitmap(const platform::Image &image, std::string_view key,
                                       int pixels) {
    auto entry = bitmaps_.find(key);
    if (entry != bitmaps_.end()) {
        Sizes &sizes = entry->second;
        const auto held = std::find_if(sizes.begin(), sizes.end(),
                                       [&](const auto &size) { return size.first == pixels; });
        if (held != sizes.end()) {
            // Now the most recently used.
            std::rotate(held, held + 1, sizes.end());
            // The rotation has moved the held bitmap to the end: asking for 64 among 32, 64, 128,
            // 256 leaves 32, 128, 256, 64.
            return sizes.back().second;
        }
    }
    BitmapRef made = rasterize(image, pixels);
    // Leaving before the map is touched means a failed size adds no empty list for the key and
    // pushes out no good bitmap.
    if (!made) {
        return nullptr;
    }
    if (entry == bitmaps_.end()) {
        entry = bitmaps_.emplace(std::string(key), Sizes{}).first;
    }
    Sizes &sizes = entry->second;
    sizes.emplace_back(pixels, made);
    // With 16, 32, 64 and 128 held, adding 256 drops 16 from the front. Callers that still hold
    // the dropped bitmap keep it alive through their own reference.
    if (sizes.size() > sizesPerKey) {
        sizes.erase(sizes.begin());
    }
    return made;
}

void IconCache::removeBitmaps(std::string_view keyPrefix) {
    for (auto entry = bitmaps_.begin(); entry != bitmaps_.end();) {
        const std::string &key = entry->first;
        std::erase_if(entry->second, [&](const auto &size) {
            // The size-qualified name, compared without building it where the key decides.
            if (keyPrefix.size() <= key.size()) {
                // A prefix no longer than the key cannot reach into the size, so the answer is the
                // same for all of the key's sizes.
                return key.starts_with(keyPrefix);
            }
            // Here the prefix runs past the key: for key "K", the prefix "K@6" drops size 64 and
            // keeps 128.
            return (key + "@" + std::to_string(size.first)).starts_with(keyPrefix);
        });
        // A key left without sizes goes too. Erasing yields the next entry, so the loop must not
        // advance a second time.
        entry = entry->second.empty() ? bitmaps_.erase(entry) : std::next(entry);
    }
}

IconCache::ImageRef IconCache::composed(const std::string &key, std::string_view replacingPrefix,
                                        const std::function<ImageRef()> &make) {
    if (const auto found = composed_.find(key); found != composed_.end()) {
        return found->second;
    }
    // The new key should itself begin with replacingPrefix, as group keys do. Otherwise the image
    // stored below would outlive the next replacement.
    std::erase_if(composed_,
                  [&](const auto &entry) { return entry.first.starts_with(replacingPrefix); });
    removeBitmaps(replacingPrefix);
    // No iterator into the maps is held across this call, so the maker may use the cache itself,
    // as the group icon does when it asks for file icons.
    ImageRef image = make();
    composed_.emplace(key, image);
    return image;
}

IconCache::ImageRef IconCache::trashIcon(bool full) {
    // No named system images here: the symbols stand in, the full Trash's first.
    if (const platform::Symbols *symbols = platform::Platform::current().symbols.get()) {
        if (full) {
            if (ImageRef image = symbols->image("trash.full", 128)) {
                return image;
            }
        }
        if (ImageRef image = symbols->image("trash", 128)) {
            return image;
        }
    }
    // A drawn image of no size that paints nothing, so callers need no null check for a missing
    // symbol.
    return platform::Image::drawn({0, 0}, [](platform::Canvas &, platform::Appearance) {});
}

IconCache::BitmapRef IconCache::rasterize(const platform::Image &image, int pixels) {
    std::optional<platform::Bitmap> bitmap = image.rasterize(pixels);
    if (!bitmap) {
        return nullptr;
    }
    return std::make_shared<const platform::Bitmap>(std::move(*bitmap));
}

std::vector<int> IconCache::bitmapSizes(std::string_view key) const {
    std::vector<int> sizes;
    if (const auto found = bitmaps_.find(key); found != bitmaps_.end()) {
        for (const auto &size : found->second) {
            sizes.push_back(size.first);
        }
    }
    return sizes;
}

std::size_t IconCache::bitmapCount() const {
    std::size_t count = 0;
    for (const auto &entry : bitmaps_) {
        count += entry.second.size();
    }
    return count;
}

namespace TileIconComposer {

namespace {

// Fits the symbol's natural size into a square of 0.56 W, centred on the rectangle.
void drawSymbol(platform::Canvas &canvas, const std::string &name, double width) {
    const platform::Symbols *symbols = platform::Platform::current().symbols.get();
    IconCache::ImageRef image =
        symbols ? symbols->image(name, 0.46 * width, platform::FontWeight::medium) : nullptr;
    if (!image) {
        return;
    }
    const Size natural = image->size();
    const double box = 0.56 * width;
    double scale = 1;
    bool limited = false;
    for (const double dimension : {natural.width, natural.height}) {
        // A side of 1 or less sets no limit, which also avoids dividing by zero; if neither side
        // does, the scale stays 1. For a width of 256 the box is 143.36, so a 100 by 50 symbol
        // gets the smaller of 1.4336 and 2.8672 and is drawn 143.36 by 71.68.
        if (dimension > 1) {
            scale = limited ? std::min(scale, box / dimension) : box / dimension;
            limited = true;
        }
    }
    const Size drawn{natural.width * scale, natural.height * scale};
    canvas.drawImage(*image, Rect{{(width - drawn.width) / 2, (width - drawn.height) / 2}, drawn});
}

} // namespace

IconCache::ImageRef groupIcon(const std::vector<IconCache::ImageRef> &members,
                              const std::optional<std::string> &symbol) {
    std::vector<IconCache::ImageRef> shown(
        members.begin(),
        members.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(members.size(), 4)));
    // Drawing happens after this function has returned, so the closure owns its list of images and
    // a copy of the symbol name.
    return platform::Image::drawn({side, side}, [shown = std::move(shown),
                                                 symbol](platform::Canvas &canvas,
                                                         platform::Appearance) {
        const double w = side;
        const Rect plate = Rect{{0, 0}, {w, w}}.insetBy(0.06 * w, 0.06 * w);
        const auto platePath = platform::BezierPath::roundedRect(plate, 0.22 * w, 0.22 * w);
        canvas.fill(platePath, platform::Color{0.5, 0.5, 0.5, 0.42});
        canvas.stroke(platePath, {.width = std::max(0.012 * w, 1.0)},
                      platform::Color::white().withAlpha(0.3));
        const platform::Symbols *symbols = platform::Platform::current().symbols.get();
        // The symbol is looked up before it is chosen, so a name that yields no image falls
        // through to the members instead of leaving a bare plate.
        if (symbol && symbols && symbols->image(*symbol, 0.46 * w, platform::FontWeight::medium)) {
            drawSymbol(canvas, *symbol, w);
            return;
        }
        if (shown.empty()) {
            drawSymbol(canvas, "square.grid.2x2", w);
            return;
        }
        const double cell = 0.36 * w;
        const double gap = 0.04 * w;
        // For 256 points the cell is 92.16 and the gap 10.24, which leaves a margin of 30.72 on
        // each side and a step of 102.4 between corners.
        const double margin = (w - 2 * cell - gap) / 2;
        const double step = cell + gap;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // A null image leaves its cell empty; the others keep their places.
            if (!shown[i]) {
                continue;
            }
            // The canvas's y grows upwards, so the first two images take the larger y: index 0
            // lands at (30.72, 133.12) and index 2 at (30.72, 30.72).
            const Point corner{margin + static_cast<double>(i % 2) * step,
                               margin + static_cast<double>(1 - i / 2) * step};
            canvas.drawImage(*shown[i], Rect{corner, {cell, cell}});
        }
    });
}

IconCache::ImageRef stackIcon(const std::vector<IconCache::ImageRef> &top) {
    std::vector<IconCache::ImageRef> shown(
        top.begin(),
        top.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(top.size(), 3)));
    return platform::Image::drawn({side, side}, [shown = std::move(shown)](platform::Canvas &canvas,
                                                                           platform::Appearance) {
        const double w = side;
        // One turn in degrees per image; the limit of three above keeps the index inside this
        // table.
        static constexpr double turns[] = {0, 4, -4};
        // The last first, so that the first lies on top.
        for (std::size_t index = shown.size(); index-- > 0;) {
            if (!shown[index]) {
                continue;
            }
            const double i = static_cast<double>(index);
            // Each image further back sits 20.48 points higher and is 6 percent of the full edge
            // smaller: the centres are at 107.52, 128 and 148.48, the edges 204.8, 192.512 and
            // 180.224.
            const Point centre{w / 2, 0.42 * w + 0.08 * w * i};
            const double edge = 0.8 * w * (1 - 0.06 * i);
            canvas.save();
            // Moves the centre to the origin, turns, and moves it back, so the image turns about
            // its own centre. Without the save and restore around it, each turn would carry over
            // to the next image.
            canvas.concat(platform::Transform::translation(-centre.x, -centre.y)
                              .concatenating(platform::Transform::rotation(turns[index] *
                                                                           std::numbers::pi / 180))
                              .concatenating(platform::Transform::translation(centre.x, centre.y)));
            canvas.drawImage(*shown[index],
                             Rect{{centre.x - edge / 2, centre.y - edge / 2}, {edge, edge}});
            canvas.restore();
        }
    });
}

} // namespace TileIconComposer

} // namespace moorlane
