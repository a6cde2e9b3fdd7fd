// The real thumbnails: PNG and JPEG files decoded by the one bounded image codec, fitted into the
// square asked for. Everything else, icons included, is ENOTSUP (see Thumbnails.h).
//
//     LinuxThumbnails thumbnails(files);
//     thumbnails.generate({.file = photo, .pixels = 128, .thumbnail = true}, handler);
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Thumbnails.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace moorlane::platform {

class Files;

class LinuxThumbnails final : public Thumbnails {
  public:
    explicit LinuxThumbnails(std::shared_ptr<Files> files);

    std::shared_ptr<Generation> generate(const Request &request, Handler handler) override;

    // Straight-alpha RGBA pixels fitted into a square of `pixels` on a side, keeping their
    // proportions, by averaging whole areas (never enlarged), premultiplied.
    static Bitmap fitted(std::span<const std::uint8_t> rgba, int width, int height, int pixels,
                         double scale);

  private:
    std::shared_ptr<Files> files_;
};

} // namespace moorlane::platform
