// The symbols callers draw by name ("trash", "square.grid.2x2", "cloud.sun.fill", ...), as
// images of a point size in the label colour of the appearance they are drawn for. A name that
// is not drawn gives nullptr, and the caller leaves the symbol out.
//
//     if (auto trash = platform.symbols->image("trash", 16)) canvas.drawImage(*trash, slot);
#pragma once

#include "platform/graphics/Font.h"

#include <memory>
#include <string_view>

namespace moorlane::platform {

class Image;

class Symbols {
  public:
    virtual ~Symbols() = default;

    // A square of pointSize points; heavier weights draw thicker lines. nullptr for a name
    // that is not drawn, or a size that is not positive and finite.
    virtual std::shared_ptr<const Image> image(std::string_view name, double pointSize,
                                               FontWeight weight = FontWeight::regular) const = 0;
};

} // namespace moorlane::platform
