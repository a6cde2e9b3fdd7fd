// Where the previews get other applications' windows and their pictures: in process through the
// system's window pictures, guarded against the user's refusal and repeated failure, or through
// the privileged helper.
//
//     auto source = std::make_shared<ScreenCaptureKitSource>();
//     source->windows(pid, [](std::optional<std::vector<ImageSourceWindow>> windows) { ... });
//     source->image(windows->front().token, {400, 300}, [](auto picture) { ... });
//
// Every operation is called on the main thread, and every completion runs once, on the main
// loop, never inside the call. Pending work holds the source weakly: a source that is gone
// completes with nothing.
#pragma once

#include "core/windows/CaptureGate.h"
#include "foundation/Geometry.h"
#include "platform/desktop/WindowPictures.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class HelperOperationPerforming;

namespace platform {
class Image;
template <class T> class OnceCompletion;
} // namespace platform

// A window that may be captured: equal when the system's window numbers are.
struct WindowImageToken {
    std::uint32_t windowID = 0;
    bool operator==(const WindowImageToken &) const = default;
};

// One listed window.
struct ImageSourceWindow {
    WindowImageToken token{};
    // For showing; empty when the window has none.
    std::string title{};
    // In points, as the source reports it.
    Rect frame{};
    bool isOnScreen = false;
    bool operator==(const ImageSourceWindow &) const = default;
};

class WindowImageSource {
  public:
    // Nothing: no answer (not allowed, failed or too late); empty: no listable window.
    using WindowsCompletion = std::function<void(std::optional<std::vector<ImageSourceWindow>>)>;
    using ImageCompletion = std::function<void(std::shared_ptr<const platform::Image>)>;

    virtual ~WindowImageSource() = default;

    virtual void windows(std::int32_t pid, WindowsCompletion completion) = 0;
    // The largest wanted size, in pixels.
    virtual void image(const WindowImageToken &token, Size maxPixelSize,
                       ImageCompletion completion) = 0;
    // Pictures are held back for now: refused by the user, or quiet after failures.
    virtual bool isPaused() const = 0;
    // Forgets the refusal and the back-off.
    virtual void resume() = 0;
};

// In process, over the platform's window pictures. The user's refusal is kept as the per-machine
// flag "screenCaptureDeclined", so that it survives a restart.
class ScreenCaptureKitSource final : public WindowImageSource,
                                     public std::enable_shared_from_this<ScreenCaptureKitSource> {
  public:
    static constexpr double listingTimeout = 2.0;
    static constexpr double captureTimeout = 3.0;
    // A listing still unanswered after this long counts as failed, so that one lost answer
    // does not keep every later listing out for the rest of the run.
    static constexpr double listingGiveUp = 10.0;
    // Listed windows are at least this many points wide and high.
    static constexpr double smallestSide = 100;

    // The clock gives monotonic seconds (the application's clock by default).
    explicit ScreenCaptureKitSource(std::function<double()> clock = {});

    void windows(std::int32_t pid, WindowsCompletion completion) override;
    void image(const WindowImageToken &token, Size maxPixelSize,
               ImageCompletion completion) override;
    bool isPaused() const override;
    void resume() override;

    // Called after every look at or change of the gate.
    std::function<void()> onStateChange{};

    const CaptureGate &gate() const { return gate_; }

  private:
    // The environment allows window pictures and the system's preflight says yes (no prompt).
    static bool granted();
    // Writes the stored refusal when it differs from the gate's, then tells the listener.
    void sync();
    // Ends our listing in flight as a failure when it is `listing` (0: any listing in flight
    // for listingGiveUp seconds or longer); true when it did.
    bool giveUpListing(std::uint64_t listing, double now);
    using ListFinisher = platform::OnceCompletion<std::optional<std::vector<ImageSourceWindow>>>;
    void listed(std::uint64_t listing, std::int32_t pid,
                const Result<std::vector<platform::ShareableWindow>> &answer,
                const std::shared_ptr<ListFinisher> &finisher);

    CaptureGate gate_;
    // The windows of the last successful, timely listing: only these can be captured.
    std::map<std::uint32_t, platform::ShareableWindow> known_{};
    std::function<double()> clock_;
    // The listing in flight: its number (0: none of ours) and when it began.
    std::uint64_t listing_ = 0;
    std::uint64_t lastListing_ = 0;
    double listingBegan_ = 0;
};

// Through the privileged helper, for builds that may not record the screen themselves. It keeps
// no back-off of its own: the helper link has its time-outs.
class HelperWindowImageSource final : public WindowImageSource,
                                      public std::enable_shared_from_this<HelperWindowImageSource> {
  public:
    static constexpr double pictureTimeout = 3.0;
    static constexpr std::int64_t smallestPicture = 16;
    static constexpr std::int64_t largestPicture = 4096;

    // The shared helper link, asked while window pictures are usable in the current environment.
    HelperWindowImageSource();
    HelperWindowImageSource(HelperOperationPerforming &helper, std::function<bool()> mayAsk);

    void windows(std::int32_t pid, WindowsCompletion completion) override;
    void image(const WindowImageToken &token, Size maxPixelSize,
               ImageCompletion completion) override;
    bool isPaused() const override { return false; }
    void resume() override {}

    // The side asked of the helper for a wanted size: the larger side rounded up, within
    // 16...4096; nothing for a size not worth asking (below 1, not finite).
    static std::optional<std::int64_t> requestedSide(Size maxPixelSize);

  private:
    HelperOperationPerforming &helper_;
    std::function<bool()> mayAsk_;
};

} // namespace moorlane

template <> struct std::hash<moorlane::WindowImageToken> {
    std::size_t operator()(const moorlane::WindowImageToken &token) const {
        return std::hash<std::uint32_t>()(token.windowID);
    }
};
