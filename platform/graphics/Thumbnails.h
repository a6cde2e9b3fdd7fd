// Pictures of what files hold, at a size in pixels, for the stacks' entries and tiles.
//
//     auto generation = thumbnails.generate({.file = path, .pixels = 64, .thumbnail = true},
//         [](const Thumbnails::Representation &made) { ... });   // once per type asked for
//     generation->cancel();                                      // nothing more is told
//
// For each type asked for (icon first, then thumbnail), the handler hears one representation:
// an image, or none with the errno that stopped it. ENOTSUP means the file's type has no picture
// of that kind here (the caller shows the workspace's icon of the file instead). The real
// thumbnails read PNG and JPEG only, from regular files of at most maxFileBytes opened without
// blocking, refuse images of more than maxPixels pixels before decoding them, run no other
// program and make no icons; they answer inside generate(), on the calling thread. Simulated
// ones answer on the main loop after a delay the test sets.
//
// Safe on any thread; the handler may run on any thread, never after cancel() returned.
#pragma once

#include "foundation/Path.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace moorlane::platform {

class Image;

class Thumbnails {
  public:
    static constexpr std::uint64_t maxFileBytes = 67108864; // 64 MiB
    static constexpr std::int64_t maxPixels = 50000000;

    enum class Type { icon, thumbnail };

    struct Request {
        Path file{};
        // The edge of the square the picture must fit in.
        int pixels = 0;
        // Pixels per point of the images made.
        double scale = 1;
        bool icon = true;
        bool thumbnail = false;
    };

    struct Representation {
        Type type = Type::icon;
        std::shared_ptr<const Image> image{};
        // 0 with an image.
        int error = 0;
    };

    using Handler = std::function<void(const Representation &made)>;

    class Generation {
      public:
        virtual ~Generation() = default;
        virtual void cancel() = 0;
    };

    virtual ~Thumbnails() = default;

    virtual std::shared_ptr<Generation> generate(const Request &request, Handler handler) = 0;
};

} // namespace moorlane::platform
