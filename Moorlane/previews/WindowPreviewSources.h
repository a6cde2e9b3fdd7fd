// What the hover previews are made with: their picture sources, clocks and debug log. Every
// member may stay empty: the previews then use the application's own.
//
//     WindowPreviewSources sources{.imageSource = inProcess, .helperImageSource = throughHelper};
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace moorlane {

class MediaPlayerBridge;
class WindowImageSource;

struct WindowPreviewSources {
    // In process, and through the privileged helper; nullptr lists nothing.
    std::shared_ptr<WindowImageSource> imageSource{};
    std::shared_ptr<WindowImageSource> helperImageSource{};
    // Monotonic seconds for every hover time and deadline; the application's clock when empty.
    std::function<double()> clock{};
    // Wall-clock seconds for the timings of the debug lines; the platform's when empty.
    std::function<double()> wallClock{};
    // Writes one debug line of the previews; by default to standard error, and only when the
    // environment variable MOORLANE_DEBUG names "previews".
    std::function<void(const std::string &line)> debugLog{};
    // Whether the machine saves power now (open previews are then not refreshed); by default
    // the firmware's platform profile reads "low-power", and off where there is none.
    std::function<bool()> lowPowerMode{};
    // Now-playing reads and transport commands of music players; the shared bridge when empty.
    std::shared_ptr<MediaPlayerBridge> mediaBridge{};
};

} // namespace moorlane
