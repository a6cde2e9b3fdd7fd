// The picture of one other application's window, alone, at most a given size in pixels and
// never enlarged.
//
//     WindowCapture::captureImage(pictures, window, {400, 400},
//                                 [](auto picture, auto error) { ... });   // later, any queue
#pragma once

#include "foundation/Geometry.h"
#include "platform/desktop/WindowPictures.h"

namespace moorlane::WindowCapture {

// The configuration asked for: the window's pixels (at least 1 on each side) scaled down to fit
// `maxPixelSize`, each side rounded half away from zero. A maximum that is not a positive
// finite number gives a picture of no pixels, which the system refuses.
platform::CaptureConfiguration configuration(const platform::ShareableWindow &window,
                                             Size maxPixelSize);

// The completion gets the picture or the system's error, on a queue of the system's choosing.
void captureImage(platform::WindowPictures &pictures, const platform::ShareableWindow &window,
                  Size maxPixelSize, platform::WindowPictures::PictureCompletion completion);

} // namespace moorlane::WindowCapture
