#include "helperkit/WindowCapture.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace moorlane::WindowCapture {

namespace {

// Halves away from zero, held within an int first.
int capturePixels(double value) {
    if (!(value > 0)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::min(value, static_cast<double>(INT_MAX / 2))));
}

} // namespace

platform::CaptureConfiguration configuration(const platform::ShareableWindow &window,
                                             Size maxPixelSize) {
    platform::CaptureConfiguration made;
    if (!std::isfinite(maxPixelSize.width) || !std::isfinite(maxPixelSize.height) ||
        !(maxPixelSize.width > 0) || !(maxPixelSize.height > 0)) {
        return made;
    }
    const double scale = std::isfinite(window.scale) && window.scale > 0 ? window.scale : 1;
    const double width = std::max(1.0, window.frame.width() * scale);
    const double height = std::max(1.0, window.frame.height() * scale);
    const double factor = std::min({1.0, maxPixelSize.width / width, maxPixelSize.height / height});
    made.width = capturePixels(width * factor);
    made.height = capturePixels(height * factor);
    made.scalesToFit = true;
    made.showsCursor = false;
    made.ignoresShadows = true;
    return made;
}

void captureImage(platform::WindowPictures &pictures, const platform::ShareableWindow &window,
                  Size maxPixelSize, platform::WindowPictures::PictureCompletion completion) {
    pictures.capture(window, configuration(window, maxPixelSize), std::move(completion));
}

} // namespace moorlane::WindowCapture
