/*
 * Supplies window lists and window pictures from two sources: screen capture in this process, or
 * the helper, whose picture bytes are decoded here. The capture source asks its gate before a
 * request, tells it how listings and captures ended, and then calls sync() to store the declined
 * flag and notify the listener. Its image() looks the window up among those that listed() kept, so
 * a successful windows() call has to come first. Where a time-out and an answer can both arrive,
 * they share one finisher and the first of them decides what the caller gets.
 */
#include "Moorlane/previews/WindowImageSource.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/AppClock.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "core/coexistence/HelperOperationPerforming.h"
#include "foundation/ImageCodec.h"
#include "foundation/TextHygiene.h"
#include "helperkit/WindowCapture.h"
#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/Sync.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

using Picture = std::shared_ptr<const platform::Image>;
using PictureFinisher = platform::OnceCompletion<Picture>;

constexpr const char *pictureDecodeQueue = "Moorlane.WindowPictureDecode";

platform::MainLoop &mainLoop() { return *platform::Platform::current().mainLoop; }

bool bigEnough(const Rect &frame, double side) {
    return frame.width() >= side && frame.height() >= side;
}

// Decoded within side × side pixels, or nothing: the bytes come from another process.
Picture decodedPicture(const Bytes &bytes, std::int64_t side) {
    const ImageDecode read =
        ImageCodec::decode(bytes, {.maxSide = static_cast<int>(side), .maxPixels = side * side});
    if (read.outcome != ImageDecodeOutcome::decoded) {
        return nullptr;
    }
    const DecodedImage &image = read.image;
    platform::Bitmap bitmap{image.width, image.height, 1, {}};
    // The buffer has to reach its full size before its data pointer is taken below.
    bitmap.rgbaPremultiplied.resize(image.byteCount);
    const std::uint8_t *from = image.rgba.get();
    std::uint8_t *to = bitmap.rgbaPremultiplied.data();
    for (std::size_t at = 0; at + 3 < image.byteCount; at += 4) {
        const unsigned alpha = from[at + 3];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // Scales the colour by alpha, and the 127 rounds to the nearest value: 201 at alpha
            // 128 gives (25728 + 127) / 255 = 101, where plain division would give 100. Opaque
            // pixels keep their colour and fully transparent ones become 0.
            to[at + channel] = static_cast<std::uint8_t>((from[at + channel] * alpha + 127) / 255);
        }
        to[at + 3] = static_cast<std::uint8_t>(alpha);
    }
    if (!bitmap.isWellFormed()) {
        return nullptr;
    }
    return platform::Image::fromBitmap(std::move(bitmap));
}

// The windows of a helper's reply that are worth a picture; nothing for any other reply.
std::optional<std::vector<ImageSourceWindow>> listedByHelper(const HelperReply &reply) {
    // A reply of another kind gives nothing, which stays distinct from a list that was read and
    // held no suitable window.
    const auto *list = reply.as<HelperReply::Windows>();
    if (list == nullptr) {
        return std::nullopt;
    }
    std::vector<ImageSourceWindow> windows;
    for (const HelperWindow &window : list->windows) {
        // The number becomes the token by which image() later asks for the picture, so an entry
        // with number 0 is dropped.
        if (window.windowNumber == 0 ||
            !bigEnough(window.frame, ScreenCaptureKitSource::smallestSide)) {
            continue;
        }
        windows.push_back({{static_cast<std::uint32_t>(window.windowNumber)},
                           TextHygiene::display(window.title),
                           window.frame,
                           !window.minimized});
    }
    return windows;
}

} // namespace

// ScreenCaptureKitSource

ScreenCaptureKitSource::ScreenCaptureKitSource(std::function<double()> clock)
    : gate_(MachineState::boolean(MachineState::Key::screenCaptureDeclined)),
      clock_(clock ? std::move(clock) : std::function<double()>([] { return AppClock::now(); })) {}

// Needs both the environment's consent and the system's screen capture permission; a platform
// without a permissions object counts as not granted.
bool ScreenCaptureKitSource::granted() {
    if (!AppEnvironment::current().availability(Capability::windowPictures).isAvailable()) {
        return false;
    }
    const platform::Platform &live = platform::Platform::current();
    return live.permissions && live.permissions->screenCaptureGranted();
}

// Brings the stored flag in line with the gate and is called after the gate was asked or told
// something. The setting is written only when it differs, but the listener hears of each call,
// changed or not.
void ScreenCaptureKitSource::sync() {
    if (MachineState::boolean(MachineState::Key::screenCaptureDeclined) != gate_.declined()) {
        MachineState::set(gate_.declined(), MachineState::Key::screenCaptureDeclined);
    }
    // Calls a copy, so the listener may replace or clear onStateChange while it runs.
    if (const std::function<void()> listener = onStateChange) {
        listener();
    }
}

// Ends a listing whose answer did not come and returns whether it did so. A non-zero number gives
// up exactly that listing whatever its age: a timer for listing 5 leaves listing 6 alone. Zero
// means whichever is in flight, provided it is at least listingGiveUp old.
bool ScreenCaptureKitSource::giveUpListing(std::uint64_t listing, double now) {
    if (listing_ == 0 || !gate_.listingInFlight()) {
        return false;
    }
    if (listing != 0 ? listing != listing_ : now - listingBegan_ < listingGiveUp) {
        return false;
    }
    // Its answer, should it still come, no longer reaches the gate.
    listing_ = 0;
    gate_.listingEnded(CaptureGate::Outcome::failure, now);
    return true;
}

void ScreenCaptureKitSource::windows(std::int32_t pid, WindowsCompletion completion) {
    const double now = clock_();
    // Comes before the question to the gate, so that an overdue listing is already booked as a
    // failure when mayList decides.
    giveUpListing(0, now);
    const bool allowed = gate_.mayList(granted(), now);
    sync();
    platform::Platform &live = platform::Platform::current();
    platform::MainLoop *loop = live.mainLoop.get();
    if (!allowed) {
        // Even a refusal is posted, so the completion does not run inside this call.
        loop->post([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    gate_.listingBegan();
    // The number ties an answer to its request; listed() uses it to recognise answers to a listing
    // already given up.
    const std::uint64_t listing = ++lastListing_;
    listing_ = listing;
    listingBegan_ = now;
    const auto finisher = std::make_shared<ListFinisher>(std::move(completion));
    // A pending request does not keep the source alive. The source has to be owned by a
    // shared_ptr, since otherwise this pointer is empty and answers end as nothing.
    const std::weak_ptr<ScreenCaptureKitSource> weak = weak_from_this();
    // The caller hears nothing after the time-out; the gate waits for the answer, up to the
    // bound after which the listing counts as lost.
    loop->postAfter(listingTimeout, [finisher] { finisher->complete(std::nullopt); });
    loop->postAfter(listingGiveUp, [weak, listing] {
        if (const auto self = weak.lock(); self && self->giveUpListing(listing, self->clock_())) {
            self->sync();
        }
    });
    // Carries the answer to the main loop, where the gate and the known windows are used. If the
    // source is gone by then, the caller still gets its completion, with nothing in it.
    const auto answered = [weak, loop, listing, pid,
                           finisher](Result<std::vector<platform::ShareableWindow>> answer) {
        loop->post([weak, listing, pid, finisher, answer = std::move(answer)] {
            if (const auto self = weak.lock()) {
                self->listed(listing, pid, answer, finisher);
            } else {
                finisher->complete(std::nullopt);
            }
        });
    };
    if (!live.windowPictures) {
        // Takes the same path as a real answer, so the listing just begun is also ended at the
        // gate instead of staying in flight until the give-up timer.
        answered(SystemError{ENOSYS, "window pictures are not offered"});
        return;
    }
    live.windowPictures->shareableWindows(answered);
}

void ScreenCaptureKitSource::listed(std::uint64_t listing, std::int32_t pid,
                                    const Result<std::vector<platform::ShareableWindow>> &answer,
                                    const std::shared_ptr<ListFinisher> &finisher) {
    // The gate was already told of a failure when this listing was given up, so just the caller's
    // completion is left to settle.
    if (listing != listing_) {
        finisher->complete(std::nullopt);
        return;
    }
    listing_ = 0;
    const CaptureGate::Outcome outcome = answer.ok() ? CaptureGate::Outcome::success
                                         : platform::isCaptureDeclined(answer.error())
                                             ? CaptureGate::Outcome::declinedByUser
                                             : CaptureGate::Outcome::failure;
    gate_.listingEnded(outcome, clock_());
    sync();
    // An answer after listingTimeout but before the give-up still told the gate its true outcome
    // above. The caller has already received nothing, so the list is dropped and the windows known
    // from before stay valid for image().
    if (!answer.ok() || finisher->isCompleted()) {
        finisher->complete(std::nullopt);
        return;
    }
    // Holds the windows of the latest delivered list, which covers one process: after a list for
    // another application, tokens from the earlier one are no longer found and image() answers
    // with no picture.
    known_.clear();
    std::vector<ImageSourceWindow> windows;
    for (const platform::ShareableWindow &window : *answer) {
        if (window.pid != pid || window.layer != 0 || !bigEnough(window.frame, smallestSide)) {
            continue;
        }
        std::string title = window.title ? TextHygiene::display(*window.title) : std::string();
        // An off-screen window needs a title to be listed; an untitled one on screen is kept.
        if (!window.onScreen && title.empty()) {
            continue;
        }
        known_[window.number] = window;
        windows.push_back({{window.number}, std::move(title), window.frame, window.onScreen});
    }
    finisher->complete(std::move(windows));
}

void ScreenCaptureKitSource::image(const WindowImageToken &token, Size maxPixelSize,
                                   ImageCompletion completion) {
    const double now = clock_();
    const bool allowed = gate_.mayCapture(granted(), now);
    sync();
    platform::Platform &live = platform::Platform::current();
    platform::MainLoop *loop = live.mainLoop.get();
    const auto known = known_.find(token.windowID);
    // The negated comparisons also refuse a size that is not a number, which a plain "less than 1"
    // would let through.
    if (!allowed || known == known_.end() || !(maxPixelSize.width >= 1) ||
        !(maxPixelSize.height >= 1) || !live.windowPictures) {
        loop->post([completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    const auto finisher = std::make_shared<PictureFinisher>(std::move(completion));
    const std::weak_ptr<ScreenCaptureKitSource> weak = weak_from_this();
    loop->postAfter(captureTimeout, [weak, finisher] {
        // Whichever of time-out and answer runs first reports to the gate; the other finds the
        // finisher completed and leaves the gate alone, so one capture is not counted twice.
        if (finisher->isCompleted()) {
            return;
        }
        if (const auto self = weak.lock()) {
            // Too slow counts as a failure: the quiet period begins.
            self->gate_.captureEnded(CaptureGate::Outcome::failure, self->clock_());
            self->sync();
        }
        finisher->complete(nullptr);
    });
    WindowCapture::captureImage(
        *live.windowPictures, known->second, maxPixelSize,
        [weak, loop, finisher](Picture picture, std::optional<SystemError> error) {
            loop->post([weak, finisher, picture = std::move(picture), error = std::move(error)] {
                const auto self = weak.lock();
                if (self && !finisher->isCompleted()) {
                    // An ordinary failure of one capture starts no quiet period.
                    if (picture) {
                        self->gate_.captureEnded(CaptureGate::Outcome::success, self->clock_());
                    } else if (error && platform::isCaptureDeclined(*error)) {
                        self->gate_.captureEnded(CaptureGate::Outcome::declinedByUser,
                                                 self->clock_());
                    }
                    self->sync();
                }
                // Stands outside the condition, so the caller gets its picture even when the
                // source has gone in the meantime.
                finisher->complete(picture);
            });
        });
}

bool ScreenCaptureKitSource::isPaused() const { return gate_.isPaused(clock_()); }

// Lifts the pause and clears the stored refusal. An overdue listing is ended first, so its failure
// reaches the gate before the reset and not after it; a younger one stays in flight.
void ScreenCaptureKitSource::resume() {
    giveUpListing(0, clock_());
    gate_.resume();
    MachineState::set(false, MachineState::Key::screenCaptureDeclined);
    if (const std::function<void()> listener = onStateChange) {
        listener();
    }
}

// HelperWindowImageSource

HelperWindowImageSource::HelperWindowImageSource()
    : HelperWindowImageSource(HelperLink::shared(), [] {
          return AppEnvironment::current().usable(Capability::windowPictures).isAvailable();
      }) {}

// mayAsk is consulted anew at each request, so a change in the environment takes effect at once;
// an empty function refuses all requests.
HelperWindowImageSource::HelperWindowImageSource(HelperOperationPerforming &helper,
                                                 std::function<bool()> mayAsk)
    : helper_(helper), mayAsk_(std::move(mayAsk)) {}

// The longer side, rounded up and held between smallestPicture and largestPicture: 300.2 by 180
// asks for 301 if that lies within the limits. Infinite sizes and those below 1 give nothing.
std::optional<std::int64_t> HelperWindowImageSource::requestedSide(Size maxPixelSize) {
    // Both sides are tested before std::max, whose result depends on the order when one is not a
    // number: (5, NaN) would pass as 5.
    if (std::isnan(maxPixelSize.width) || std::isnan(maxPixelSize.height)) {
        return std::nullopt;
    }
    const double side = std::max(maxPixelSize.width, maxPixelSize.height);
    if (!std::isfinite(side) || side < 1) {
        return std::nullopt;
    }
    return std::clamp(static_cast<std::int64_t>(std::ceil(side)), smallestPicture, largestPicture);
}

void HelperWindowImageSource::windows(std::int32_t pid, WindowsCompletion completion) {
    if (!mayAsk_ || !mayAsk_()) {
        mainLoop().post([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    // Replies other than a window list, failures included, reach the caller as nothing.
    helper_.perform(HelperRequest::windows(pid),
                    [completion = std::move(completion)](const HelperReply &reply) {
                        completion(listedByHelper(reply));
                    });
}

void HelperWindowImageSource::image(const WindowImageToken &token, Size maxPixelSize,
                                    ImageCompletion completion) {
    const std::optional<std::int64_t> side = requestedSide(maxPixelSize);
    platform::Platform &live = platform::Platform::current();
    platform::MainLoop *loop = live.mainLoop.get();
    if (!side || !mayAsk_ || !mayAsk_()) {
        loop->post([completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    const auto finisher = std::make_shared<PictureFinisher>(std::move(completion));
    loop->postAfter(pictureTimeout, [finisher] { finisher->complete(nullptr); });
    // Decoding runs on a serial queue, one picture after another, and keeps the main loop free.
    // Without queues the reply below ends with no picture.
    const std::shared_ptr<platform::SerialQueue> decoding =
        live.queues ? live.queues->serial(pictureDecodeQueue) : nullptr;
    helper_.perform(HelperRequest::windowPicture(token.windowID, *side),
                    [finisher, loop, decoding, side = *side](HelperReply reply) {
                        auto *picture = std::get_if<HelperReply::Picture>(&reply.value);
                        // A reply after the time-out is not decoded, since its caller has already
                        // been answered.
                        if (!picture || !decoding || finisher->isCompleted()) {
                            finisher->complete(nullptr);
                            return;
                        }
                        decoding->async([finisher, loop, side, bytes = std::move(picture->bytes)] {
                            Picture decoded = decodedPicture(bytes, side);
                            // Returns to the main loop to complete, where the time-out also runs.
                            loop->post([finisher, decoded = std::move(decoded)] {
                                finisher->complete(decoded);
                            });
                        });
                    });
}

} // namespace moorlane
