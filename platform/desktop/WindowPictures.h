// Pictures of other applications' windows, for previews and window views: the windows that may
// be captured, and the picture of one window alone, without the desktop behind it.
//
//     pictures.shareableWindows([](Result<std::vector<ShareableWindow>> windows) { ... });
//     pictures.capture(window, {.width = 400, .height = 300},
//                      [](std::shared_ptr<const Image> picture, std::optional<SystemError> error)
//                      {});
//
// Both need the screen-capture permission. Completions arrive later, on a queue of the system's
// choosing: never inside the call, and never on the main thread by promise.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class Image;

// A window the system lets be captured.
struct ShareableWindow {
    std::uint32_t number = 0;
    std::int32_t pid = 0;
    // List space, points.
    Rect frame{};
    // Pixels per point of the display it is on.
    double scale = 1;
    std::optional<std::string> title{};
    bool onScreen = true;
    // The window server's layer: 0 for ordinary windows.
    std::int64_t layer = 0;
    bool operator==(const ShareableWindow &) const = default;
};

// The error of a listing or capture the user declined, as the system reports it: code -3801 of
// the stream error domain, whose name the text carries.
inline constexpr int captureDeclinedCode = -3801;
inline constexpr const char *captureErrorDomain = "SCStreamErrorDomain";
inline SystemError captureDeclinedError() { return {captureDeclinedCode, captureErrorDomain}; }
inline bool isCaptureDeclined(const SystemError &error) {
    return error.code == captureDeclinedCode && error.text == captureErrorDomain;
}

// How one picture is taken.
struct CaptureConfiguration {
    // In pixels.
    int width = 0;
    int height = 0;
    // The window is scaled to fit the picture.
    bool scalesToFit = true;
    bool showsCursor = false;
    // A single window's shadow is left out.
    bool ignoresShadows = true;
};

class WindowPictures {
  public:
    using PictureCompletion =
        std::function<void(std::shared_ptr<const Image>, std::optional<SystemError>)>;

    virtual ~WindowPictures() = default;
    // Front to back.
    virtual void
    shareableWindows(std::function<void(Result<std::vector<ShareableWindow>>)> completion) = 0;
    // The completion receives the picture or an error.
    virtual void capture(const ShareableWindow &window, const CaptureConfiguration &configuration,
                         PictureCompletion completion) = 0;
};

} // namespace moorlane::platform
