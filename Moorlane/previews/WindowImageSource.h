// Where the hover previews get the list of an application's capturable windows and their
// pictures: in process, or through the privileged helper, behind one interface.
//
//     source->windows(pid, [](std::optional<std::vector<ImageSourceWindow>> listed) { ... });
//     source->image(token, {440, 272}, [](std::shared_ptr<const platform::Image> picture) {});
//
// Every operation is called on the main thread and every completion runs once, on the main loop.
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Image;
}

// A capturable window, by its window number.
struct WindowImageToken {
    std::uint32_t windowID = 0;
    bool operator==(const WindowImageToken &) const = default;
};

struct ImageSourceWindow {
    WindowImageToken token{};
    // Display form; empty for a window without a title.
    std::string title{};
    Rect frame{};
    bool isOnScreen = false;
};

class WindowImageSource {
  public:
    using Picture = std::shared_ptr<const platform::Image>;

    virtual ~WindowImageSource() = default;

    // None: no answer (not allowed, failed or timed out); empty: no listable window.
    virtual void
    windows(std::int32_t pid,
            std::function<void(std::optional<std::vector<ImageSourceWindow>>)> completion) = 0;
    // The largest wanted size in pixels; nullptr when there is no picture.
    virtual void image(const WindowImageToken &token, Size maxPixelSize,
                       std::function<void(Picture)> completion) = 0;
    // Pictures are held back for now.
    virtual bool isPaused() const = 0;
    virtual void resume() = 0;
};

} // namespace moorlane

template <> struct std::hash<moorlane::WindowImageToken> {
    std::size_t operator()(const moorlane::WindowImageToken &token) const noexcept {
        return std::hash<std::uint32_t>()(token.windowID);
    }
};
