// The one shared cache of tile icons: file icons by path, bitmaps per key at the four pixel
// sizes asked for last, and composed images made once per distinct content; and the drawing of
// the composed group and stack tile icons.
//
//     auto &cache = IconCache::shared();
//     auto bitmap = cache.bitmap(*cache.icon(path), path.native(), 64);   // nullptr for 0 pixels
//     auto group = cache.composed("group:" + id + ":" + members, "group:" + id + ":",
//                                 [&] { return TileIconComposer::groupIcon(images, {}); });
//
// Keys are texts; a bitmap's size-qualified name is its key, "@" and the pixel size
// ("K@64"), which removeBitmaps matches prefixes against. Main thread only.
#pragma once

#include "foundation/Path.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace moorlane {

namespace platform {
class Image;
struct Bitmap;
} // namespace platform

class IconCache {
  public:
    using ImageRef = std::shared_ptr<const platform::Image>;
    using BitmapRef = std::shared_ptr<const platform::Bitmap>;

    // The resting size, the magnified size and those of a display of another scale; more would
    // fill up with the passing sizes of an animation.
    static constexpr std::size_t sizesPerKey = 4;

    static IconCache &shared();

    // The workspace's icon of the file, asked for once per path and kept.
    ImageRef icon(const Path &path);
    // The image rasterised at `pixels`, reused for the key and size while it is among the key's
    // four most recently asked sizes; nullptr (and nothing changed) when it cannot be rasterised.
    BitmapRef bitmap(const platform::Image &image, std::string_view key, int pixels);
    // Drops every bitmap whose size-qualified name begins with the prefix.
    void removeBitmaps(std::string_view keyPrefix);
    // The image made for the key, made at most once; making a new one first drops the images
    // (and bitmaps) of every key that begins with `replacingPrefix`.
    ImageRef composed(const std::string &key, std::string_view replacingPrefix,
                      const std::function<ImageRef()> &make);
    // The Trash symbol; an empty image when there is none. Not cached.
    static ImageRef trashIcon(bool full);
    // The image scaled to fit a square of `pixels` and centred in it; nullptr for 0 or less.
    static BitmapRef rasterize(const platform::Image &image, int pixels);

    // The key's sizes, least recently asked first.
    std::vector<int> bitmapSizes(std::string_view key) const;
    std::size_t bitmapCount() const;
    std::size_t composedCount() const { return composed_.size(); }

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    template <class Value>
    using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

    // A key's bitmaps by size, least recently asked first (at most sizesPerKey).
    using Sizes = std::vector<std::pair<int, BitmapRef>>;

    TextMap<ImageRef> icons_;
    TextMap<Sizes> bitmaps_;
    TextMap<ImageRef> composed_;
};

// The composed tile images, 256 by 256 points, drawn on demand.
namespace TileIconComposer {
inline constexpr double side = 256;
// Up to four member icons (left to right, top row first) or a symbol on a rounded plate; the
// grid symbol when there are neither.
IconCache::ImageRef groupIcon(const std::vector<IconCache::ImageRef> &members,
                              const std::optional<std::string> &symbol);
// Up to three images fanned upwards behind the first.
IconCache::ImageRef stackIcon(const std::vector<IconCache::ImageRef> &top);
} // namespace TileIconComposer

} // namespace moorlane
