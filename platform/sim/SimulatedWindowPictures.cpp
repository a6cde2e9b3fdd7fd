/*
 * Answers window listing and capture requests from the desktop's model, with no real screen
 * involved. Both calls post one item to a shared serial queue, and that item first passes through
 * a common opening step which checks permission and applies the script's effect, waiting if told
 * to. The world is read only after that wait, so an answer reflects the desktop as it is when the
 * delay ends. Each call is logged before its completion runs, and a silent one is logged but never
 * completed.
 */
#include "platform/sim/SimulatedWindowPictures.h"

#include "platform/graphics/Image.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/Semaphore.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sim/Desktop.h"

#include <cerrno>

namespace moorlane::platform::sim {

namespace {

// The colours the display renderer gives another application's window.
constexpr std::uint8_t pictureFill[4] = {236, 236, 240, 255};
constexpr std::uint8_t pictureEdge[4] = {150, 150, 160, 255};

// Needs positive sizes, since a negative one would turn huge in the cast to size_t; capture()
// checks this first. The colours are opaque, so they are already their own premultiplied values.
Bitmap drawnWindow(int width, int height, double scale) {
    Bitmap bitmap{width, height, scale, {}};
    bitmap.rgbaPremultiplied.resize(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The edge is one pixel wide: a 4 by 3 picture has fill only at (1,1) and (2,1), and
            // one of 2 by 2 or less is all edge.
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const std::uint8_t *colour = edge ? pictureEdge : pictureFill;
            std::uint8_t *pixel = bitmap.rgbaPremultiplied.data() +
                                  (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)) *
                                      4;
            for (int channel = 0; channel < 4; ++channel) {
                pixel[channel] = colour[channel];
            }
        }
    }
    return bitmap;
}

// Returns the error the call must answer with, or nothing to go on. The permission comes before
// the script, so a call without it never consults the script and leaves `silent` as the caller set
// it.
std::optional<SystemError> pictureCallBegin(Desktop &desktop, Queues &queues, const char *name,
                                            std::optional<std::int32_t> pid, bool &silent) {
    if (!desktop.world()->screenCaptureGranted) {
        return SystemError{EPERM, "screen capture is not permitted"};
    }
    const ScriptEffect effect = desktop.script().consult("windowPictures", name, pid);
    silent = effect.result == "silent";
    // Returns before the latency is applied, so a declined call answers without delay.
    if (effect.result == "declined") {
        return captureDeclinedError();
    }
    if (effect.latency > 0) {
        // The wait keeps the serial queue busy, so delays add up: with 0.2 s each, two captures
        // posted together at 0 finish at 0.2 and 0.4.
        if (const Clock *clock = desktop.clock()) {
            // Nobody signals it: the capture's time, on the desktop's clock.
            queues.semaphore()->wait(clock->monotonic() + effect.latency);
        }
    }
    if (effect.refuse) {
        return SystemError{EIO, "the capture was refused"};
    }
    return std::nullopt;
}

} // namespace

SimulatedWindowPictures::SimulatedWindowPictures(std::shared_ptr<Desktop> desktop, Queues &queues)
    : desktop_(std::move(desktop)), queues_(queues),
      queue_(queues.serial("org.moorlane.sim.window-pictures")) {}

void SimulatedWindowPictures::shareableWindows(
    std::function<void(Result<std::vector<ShareableWindow>>)> completion) {
    // Holds the desktop itself rather than `this`, so a call still queued can finish after this
    // object is gone.
    queue_->async([desktop = desktop_, &queues = queues_, completion = std::move(completion)] {
        bool silent = false;
        const std::optional<SystemError> error =
            pictureCallBegin(*desktop, queues, "shareableWindows", std::nullopt, silent);
        desktop->log().record({"windowPictures",
                               "shareableWindows",
                               {},
                               silent  ? "silent"
                               : error ? error->text
                                       : "ok"});
        if (silent) {
            return;
        }
        if (error) {
            completion(*error);
            return;
        }
        const auto world = desktop->world();
        // With no dock the pid is 0, which leaves out only windows whose pid is 0.
        const std::int32_t dockPID = world->systemDock ? world->systemDock->pid : 0;
        std::vector<ShareableWindow> windows;
        for (const SimulatedWindow &window : world->allWindows()) {
            if (window.pid == dockPID) {
                continue;
            }
            const SimulatedDisplay *display = world->displayOf(window.bounds);
            windows.push_back({window.number, window.pid, window.bounds,
                               display != nullptr ? display->scale : 1, window.title,
                               window.onScreen && !window.minimized, window.layer});
        }
        completion(std::move(windows));
    });
}

void SimulatedWindowPictures::capture(const ShareableWindow &window,
                                      const CaptureConfiguration &configuration,
                                      PictureCompletion completion) {
    queue_->async([desktop = desktop_, &queues = queues_, window, configuration,
                   completion = std::move(completion)] {
        bool silent = false;
        std::optional<SystemError> error =
            pictureCallBegin(*desktop, queues, "capture", window.pid, silent);
        if (silent) {
            desktop->log().record(
                {"windowPictures", "capture", {std::to_string(window.number)}, "silent"});
            return;
        }
        // Both sides may be 1 to 8192; an earlier error is kept and skips this check.
        if (!error && (configuration.width <= 0 || configuration.height <= 0 ||
                       configuration.width > maxPixels || configuration.height > maxPixels)) {
            error = SystemError{EINVAL, "the picture size is out of range"};
        }
        if (!error) {
            const auto world = desktop->world();
            bool present = false;
            for (const SimulatedWindow &other : world->windows) {
                // Number and pid must both match, so a number now used by another process counts
                // as gone.
                present = present || (other.number == window.number && other.pid == window.pid);
            }
            if (!present) {
                error = SystemError{ENOENT, "the window is gone"};
            }
        }
        desktop->log().record(
            {"windowPictures",
             "capture",
             {std::to_string(window.number),
              std::to_string(configuration.width) + "x" + std::to_string(configuration.height)},
             error ? error->text : "ok"});
        if (error) {
            completion(nullptr, error);
            return;
        }
        // Pixels per unit of window width: 800 pixels for a frame 400 wide give 2. The height
        // plays no part, and an empty frame falls back to the window's own scale.
        const double scale =
            window.frame.width() > 0 ? configuration.width / window.frame.width() : window.scale;
        completion(Image::fromBitmap(drawnWindow(configuration.width, configuration.height,
                                                 scale > 0 ? scale : 1)),
                   std::nullopt);
    });
}

} // namespace moorlane::platform::sim
