// The small pictures of files that stacks draw: an icon, or an icon and then a picture of the
// contents, at a size in points and a screen scale, kept in one bounded cache.
//
//     auto token = ThumbnailLoader::shared().image(path, entry.dateModified, 32, 2,
//         /*preview=*/true, [] { ... failed ... },
//         [](const ThumbnailLoader::ImageRef &image, bool last) { ... });
//     ThumbnailLoader::shared().cancel(token);    // nothing more is told
//
// What callers may rely on:
// - `update` and `failed` run on the main thread, never after `cancel` of their token. With a
//   `provider` set they run before `image` returns.
// - The cache holds at most `countLimit` images and `costLimit` bytes of pixels, dropping the
//   least recently used first. Its key is the path's bytes, the modification date, the pixel
//   size and the kind of image, so a changed file or another size is another image.
// - Pictures come from the platform's thumbnails on the "Moorlane.ThumbnailLoader" queue. A
//   type of file that has no picture is answered with the workspace's icon of the file, which
//   is no failure; three failures without a single picture ever made switch every later request
//   to workspace icons for good.
//
// Main thread.
#pragma once

#include "foundation/Path.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

namespace platform {
class Image;
}

class ThumbnailLoader {
  public:
    using ImageRef = std::shared_ptr<const platform::Image>;
    using Update = std::function<void(const ImageRef &image, bool last)>;
    using Failed = std::function<void()>;
    // Answers in place of the thumbnails: the file, points × scale (not rounded) and the preview
    // flag.
    using Provider = std::function<ImageRef(const Path &file, double pixels, bool preview)>;

    static constexpr std::size_t countLimit = 600;
    static constexpr std::size_t costLimit = 67108864; // 64 MiB
    static constexpr int failuresBeforeIcons = 3;
    static constexpr std::string_view queueLabel = "Moorlane.ThumbnailLoader";

    struct TokenState;
    using Token = std::shared_ptr<TokenState>;

    ThumbnailLoader();
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader &) = delete;
    ThumbnailLoader &operator=(const ThumbnailLoader &) = delete;

    static ThumbnailLoader &shared();

    // `points` × `scale` must be finite and within the range of int (std::invalid_argument).
    Token image(const Path &file, std::optional<double> modified, double points, double scale,
                bool preview, Failed failed, Update update);
    // What the cache holds for these values (the thumbnail, else the icon, with `preview`);
    // requests nothing.
    ImageRef cachedImage(const Path &file, std::optional<double> modified, double points,
                         double scale, bool preview) const;
    void cancel(const Token &token);
    void removeAllImages();

    // The ceiling of points × scale.
    static int pixelSize(double points, double scale);
    // "path|modified|pixels|1" for a thumbnail, "…|0" for an icon; the date in seconds since
    // 2001-01-01 in the shortest form that reads back the same (0 without a date).
    static std::string cacheKey(const Path &file, std::optional<double> modified, int pixels,
                                bool thumbnail);

    std::uint64_t requests() const;
    int failures() const;
    int successes() const;
    bool usesWorkspaceIcons() const;
    std::size_t cachedCount() const;
    std::size_t cachedCost() const;

    Provider provider;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

} // namespace moorlane
