/*
 * Loads pictures of files for a pixel size and keeps them in a cache that drops the least recently
 * used. A request goes from the caller to a serial queue, which starts the thumbnail generation,
 * and each result is posted back to the main loop, where it is cached and handed to the callbacks.
 * Cache and counters live in a shared state that requests hold weakly, so replacing it silences
 * the requests made under the old one. A token carries cancellation between the caller and the
 * queue. When thumbnails can't be had, the workspace's icon of the file takes their place.
 */
#include "Moorlane/stacks/ThumbnailLoader.h"

#include "foundation/Time.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Thumbnails.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <list>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace moorlane {

namespace {

// Four per pixel of the real bitmap, so 128 × 128 costs 65536. An image without a bitmap is
// counted as a square of the requested size.
std::size_t costOf(const ThumbnailLoader::ImageRef &image, int pixels) {
    if (const platform::Bitmap *bitmap = image ? image->bitmap() : nullptr) {
        return static_cast<std::size_t>(bitmap->width) * 4 *
               static_cast<std::size_t>(bitmap->height);
    }
    return static_cast<std::size_t>(pixels) * 4 * static_cast<std::size_t>(pixels);
}

} // namespace

// Shared by the caller's token and the queued work. The lock guards both fields, since cancelling
// and storing the generation can happen at the same time on different threads.
struct ThumbnailLoader::TokenState {
    std::mutex lock;
    std::shared_ptr<platform::Thumbnails::Generation> generation;
    bool cancelled = false;

    bool isCancelled() {
        std::lock_guard guard(lock);
        return cancelled;
    }
};

// Has no lock of its own: the queue job only asks whether it still exists, and leaves changes to
// tasks on the main loop.
struct ThumbnailLoader::State {
    struct Cached {
        std::string key;
        ImageRef image;
        std::size_t cost = 0;
    };

    std::weak_ptr<platform::SerialQueue> queue;
    // Used together with the queue to notice that the platform has been replaced.
    platform::MainLoop *loop = nullptr;
    std::list<Cached> recent; // most recently used first
    // Points into recent. List iterators stay valid when nodes are spliced or others erased, so an
    // entry here needs removing only with its own node.
    std::unordered_map<std::string, std::list<Cached>::iterator> byKey;
    std::size_t cost = 0;
    std::uint64_t requests = 0;
    int failures = 0;
    int successes = 0;
    bool usesWorkspaceIcons = false;

    ImageRef find(const std::string &key) {
        const auto found = byKey.find(key);
        if (found == byKey.end()) {
            return nullptr;
        }
        // Moves the node to the front without copying it, which makes a lookup count as a use and
        // keeps the iterator in byKey valid.
        recent.splice(recent.begin(), recent, found->second);
        return found->second->image;
    }

    void store(const std::string &key, const ImageRef &image, int pixels) {
        // An older image under the same key goes first, along with its cost, or the total would
        // count both.
        if (const auto found = byKey.find(key); found != byKey.end()) {
            cost -= found->second->cost;
            recent.erase(found->second);
            byKey.erase(found);
        }
        const std::size_t added = costOf(image, pixels);
        recent.push_front({key, image, added});
        byKey[key] = recent.begin();
        cost += added;
        // Evicts from the back until both limits hold. An image that alone costs more than the
        // limit is evicted as well, so storing does not guarantee that it can be found afterwards.
        while (!recent.empty() && (recent.size() > countLimit || cost > costLimit)) {
            cost -= recent.back().cost;
            // Must come before pop_back, as the key is read from the node that is about to go.
            byKey.erase(recent.back().key);
            recent.pop_back();
        }
    }

    void clear() {
        recent.clear();
        byKey.clear();
        cost = 0;
    }

    // The workspace's icon of the file rendered at the pixel size; main thread, as the workspace
    // is.
    static ImageRef workspaceIcon(const Path &file, int pixels, double scale) {
        platform::Platform &platform = platform::Platform::current();
        if (!platform.workspace) {
            return nullptr;
        }
        const auto icon = platform.workspace->icon(file);
        if (!icon) {
            return nullptr;
        }
        auto bitmap = icon->rasterize(pixels);
        if (!bitmap) {
            return nullptr;
        }
        // A scale of zero or below is replaced by 1.
        bitmap->scale = scale > 0 ? scale : 1;
        return platform::Image::fromBitmap(std::move(*bitmap));
    }
};

namespace {

// What the main thread needs to finish one request.
struct ThumbnailAsk {
    Path file;
    std::optional<double> modified;
    int pixels = 0;
    double scale = 1;
    ThumbnailLoader::Failed failed;
    ThumbnailLoader::Update update;
};

} // namespace

ThumbnailLoader::ThumbnailLoader() : state_(std::make_shared<State>()) {}

ThumbnailLoader::~ThumbnailLoader() = default;

ThumbnailLoader &ThumbnailLoader::shared() {
    // Created on first use and deliberately left undestroyed, so it can still be used while other
    // static objects are torn down at exit.
    static ThumbnailLoader *const loader = new ThumbnailLoader();
    return *loader;
}

// Rounds up, so the picture is not smaller than asked: 16.2 points at scale 2 are 32.4 and give 33
// pixels. The range is tested before the cast, because converting a double that does not fit into
// an int is undefined.
int ThumbnailLoader::pixelSize(double points, double scale) {
    const double product = points * scale;
    if (!std::isfinite(product) || product > static_cast<double>(INT_MAX) ||
        product < static_cast<double>(INT_MIN)) {
        throw std::invalid_argument("ThumbnailLoader: points × scale out of range");
    }
    return static_cast<int>(std::ceil(product));
}

// Joins path, date, size and kind. A thumbnail of /a/b.png at 64 pixels, modified 10 seconds after
// the reference date, gets "/a/b.png|10|64|1"; its icon ends in 0. A file that changes gets a new
// key, and its old picture is left to be evicted. Without a date, 0 is written.
std::string ThumbnailLoader::cacheKey(const Path &file, std::optional<double> modified, int pixels,
                                      bool thumbnail) {
    const double since2001 = modified ? *modified - referenceDateOffset : 0.0;
    char date[64];
    const auto written = std::to_chars(date, date + sizeof date, since2001);
    std::string key = file.native();
    key += '|';
    key.append(date, written.ptr);
    key += '|';
    key += std::to_string(pixels);
    key += thumbnail ? "|1" : "|0";
    return key;
}

ThumbnailLoader::Token ThumbnailLoader::image(const Path &file, std::optional<double> modified,
                                              double points, double scale, bool preview,
                                              Failed failed, Update update) {
    // Returned on each path that does not throw, even when the request has already ended, so
    // callers can pass it to cancel without a check.
    auto token = std::make_shared<TokenState>();
    const int pixels = pixelSize(points, scale);
    platform::Platform &platform = platform::Platform::current();
    // A new platform is a new process as far as the loader goes: its cache and counters start
    // afresh.
    std::shared_ptr<platform::SerialQueue> queue;
    if (platform.queues) {
        queue = platform.queues->serial(queueLabel);
        // Also true for the first request, as a fresh state has no queue yet. Jobs of the old
        // state then find their weak handle expired and deliver nothing.
        if (state_->queue.lock() != queue || state_->loop != platform.mainLoop.get()) {
            state_ = std::make_shared<State>();
            state_->queue = queue;
            state_->loop = platform.mainLoop.get();
        }
    }
    ++state_->requests;
    // A provider answers at once: the callbacks run before this method returns, and the caller
    // does not have the token yet. It receives the unrounded size, while the cache key uses the
    // rounded one.
    if (provider) {
        if (const ImageRef made = provider(file, points * scale, preview)) {
            state_->store(cacheKey(file, modified, pixels, preview), made, pixels);
            if (update) {
                update(made, true);
            }
        } else if (failed) {
            failed();
        }
        return token;
    }
    platform::MainLoop *const loop = platform.mainLoop.get();
    if (!queue || !loop) {
        if (failed) {
            failed();
        }
        return token;
    }
    const std::weak_ptr<State> weak = state_;
    auto ask = std::make_shared<const ThumbnailAsk>(
        ThumbnailAsk{file, modified, pixels, scale, std::move(failed), std::move(update)});
    platform::Thumbnails *const thumbnails = platform.thumbnails.get();
    // Decided once per request, so a switch to icons affects later requests and not those already
    // queued.
    const bool icons = state_->usesWorkspaceIcons || thumbnails == nullptr;
    queue->async([weak, token, ask, loop, thumbnails, icons, preview] {
        // A request cancelled while it waited in the queue ends here, before any work is done.
        if (weak.expired() || token->isCancelled()) {
            return;
        }
        if (icons) {
            loop->post([weak, token, ask] {
                const auto state = weak.lock();
                // Asked again, since the request can be cancelled between posting this task and
                // running it.
                if (!state || token->isCancelled()) {
                    return;
                }
                if (const ImageRef icon =
                        State::workspaceIcon(ask->file, ask->pixels, ask->scale)) {
                    // Stored as an icon even if a preview was wanted; cachedImage falls back to
                    // that key.
                    state->store(cacheKey(ask->file, ask->modified, ask->pixels, false), icon,
                                 ask->pixels);
                    if (ask->update) {
                        ask->update(icon, true);
                    }
                } else if (ask->failed) {
                    ask->failed();
                }
            });
            return;
        }
        using Type = platform::Thumbnails::Type;
        // With a preview, the icon is an interim picture and the thumbnail ends the request;
        // without one, the icon is the last delivery. The flag given to update tells the two
        // apart.
        const Type finalType = preview ? Type::thumbnail : Type::icon;
        auto generation = thumbnails->generate(
            {.file = ask->file,
             .pixels = ask->pixels,
             .scale = ask->scale,
             .icon = true,
             .thumbnail = preview},
            [weak, token, ask, loop, finalType](const platform::Thumbnails::Representation &made) {
                const bool last = made.type == finalType;
                // Results are passed on to the main loop, where the state may be changed and the
                // workspace asked for an icon.
                loop->post([weak, token, ask, made, last] {
                    const auto state = weak.lock();
                    if (!state || token->isCancelled()) {
                        return;
                    }
                    if (made.image) {
                        ++state->successes;
                        // The key follows the kind that was delivered, so one preview request can
                        // fill two entries, an icon and a thumbnail.
                        state->store(cacheKey(ask->file, ask->modified, ask->pixels,
                                              made.type == Type::thumbnail),
                                     made.image, ask->pixels);
                        if (ask->update) {
                            ask->update(made.image, last);
                        }
                        return;
                    }
                    // Touches neither counter, so a folder full of such files can't cause the
                    // switch to icons. Failure is reported only if there is no icon either and
                    // this was the last delivery.
                    if (made.error == ENOTSUP) {
                        // No picture of this type of file: its icon stands in, and nothing
                        // failed.
                        if (const ImageRef icon =
                                State::workspaceIcon(ask->file, ask->pixels, ask->scale)) {
                            state->store(cacheKey(ask->file, ask->modified, ask->pixels, false),
                                         icon, ask->pixels);
                            if (ask->update) {
                                ask->update(icon, last);
                            }
                        } else if (last && ask->failed) {
                            ask->failed();
                        }
                        return;
                    }
                    if (!last || made.error == 0) {
                        return; // the final delivery decides
                    }
                    ++state->failures;
                    // Enough failures without a single success switch later requests to workspace
                    // icons. One success rules the switch out for this state, and once made it
                    // lasts until the state is replaced.
                    if (state->failures >= failuresBeforeIcons && state->successes == 0) {
                        state->usesWorkspaceIcons = true;
                    }
                    if (ask->failed) {
                        ask->failed();
                    }
                });
            });
        bool cancelNow = false;
        {
            // Cancelling may have happened while generate ran, when the token had no generation to
            // stop. Under the lock, either cancel finds the generation stored here, or this code
            // sees the flag and stops it itself.
            std::lock_guard guard(token->lock);
            cancelNow = token->cancelled;
            if (!cancelNow) {
                token->generation = generation;
            }
        }
        if (cancelNow && generation) {
            generation->cancel();
        }
    });
    return token;
}

// Looks in the cache only and starts no request. A preview that is not there falls back to the
// file's icon at the same size. Although const, a hit moves the entry to the front of the cache.
ThumbnailLoader::ImageRef ThumbnailLoader::cachedImage(const Path &file,
                                                       std::optional<double> modified,
                                                       double points, double scale,
                                                       bool preview) const {
    const int pixels = pixelSize(points, scale);
    if (ImageRef found = state_->find(cacheKey(file, modified, pixels, preview))) {
        return found;
    }
    return preview ? state_->find(cacheKey(file, modified, pixels, false)) : nullptr;
}

void ThumbnailLoader::cancel(const Token &token) {
    if (!token) {
        return;
    }
    std::shared_ptr<platform::Thumbnails::Generation> generation;
    {
        std::lock_guard guard(token->lock);
        token->cancelled = true;
        // Moved out, so a second cancel finds nothing to stop. The generation is cancelled after
        // the lock is released, so that a callback asking isCancelled at that moment would not
        // block on it.
        generation = std::move(token->generation);
    }
    if (generation) {
        generation->cancel();
    }
}

// Empties the cache but keeps the counters and a switch to icons. Requests still running can fill
// it again.
void ThumbnailLoader::removeAllImages() { state_->clear(); }

// These read the current state, so they start again from zero when a request meets a new platform.
std::uint64_t ThumbnailLoader::requests() const { return state_->requests; }
int ThumbnailLoader::failures() const { return state_->failures; }
int ThumbnailLoader::successes() const { return state_->successes; }
bool ThumbnailLoader::usesWorkspaceIcons() const { return state_->usesWorkspaceIcons; }
std::size_t ThumbnailLoader::cachedCount() const { return state_->recent.size(); }
std::size_t ThumbnailLoader::cachedCost() const { return state_->cost; }

} // namespace moorlane
