// Window pictures on the simulated desktop: the shareable windows are the world's windows of
// other processes (not the system dock's), and a picture of one is drawn from the model as the
// display renderer draws another application's window: a flat plate with a darker edge, at the
// size asked for.
//
//     sim::SimulatedWindowPictures pictures(desktop, time.queues());
//     desktop->script().add({.seam = "windowPictures", .name = "capture", .latency = 0.2});
//
// Without the screen-capture permission both calls fail (EPERM). The script may delay ("latency",
// on the virtual clock) or refuse (EIO) "shareableWindows" and "capture" (by the window's pid),
// answer as the user's refusal (result "declined": captureDeclinedError()) or never answer
// (result "silent"); a window gone by then fails with ENOENT. Completions run on the serial queue
// "org.moorlane.sim.window-pictures". Every call is logged under "windowPictures".
#pragma once

#include "platform/desktop/WindowPictures.h"

#include <memory>

namespace moorlane::platform {
class Queues;
class SerialQueue;
} // namespace moorlane::platform

namespace moorlane::platform::sim {

class Desktop;

class SimulatedWindowPictures final : public WindowPictures {
  public:
    // The queues must outlive it.
    SimulatedWindowPictures(std::shared_ptr<Desktop> desktop, Queues &queues);

    void
    shareableWindows(std::function<void(Result<std::vector<ShareableWindow>>)> completion) override;
    void capture(const ShareableWindow &window, const CaptureConfiguration &configuration,
                 PictureCompletion completion) override;

    // The largest side of a picture, in pixels.
    static constexpr int maxPixels = 8192;

  private:
    std::shared_ptr<Desktop> desktop_;
    Queues &queues_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace moorlane::platform::sim
