// Pictures of the shown windows: at most two captures at a time in cell order, kept in the cache
// so that the next presentation shows them at once, refreshed every 2 s for the first 30 s
// (never in Low Power Mode), and dropped some time after the panel closed.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/kit/ActionMenuItem.h"
#include "Moorlane/previews/WindowPreviewPanel.h"
#include "Moorlane/previews/WindowPreviewViews.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/previews/WindowsHost.h"
#include "Moorlane/support/AppEnvironment.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/input/Menus.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace moorlane {

namespace {

// Height of a picture as a share of its width.
constexpr double pictureAspect = 0.62;

// Null when the platform has no main loop; callers check before they post.
platform::MainLoop *captureLoop() { return platform::Platform::current().mainLoop.get(); }

// Reads the ACPI platform profile and compares the whole word. The file's text usually ends in a
// newline, so "low-power\n" is trimmed to "low-power" and gives true, while "balanced\n" gives
// false.
bool firmwareSavesPower() {
    platform::Files *files = platform::Platform::current().files.get();
    if (files == nullptr) {
        return false;
    }
    // A missing or unreadable file means the machine does not say: off.
    const auto read = files->read("/sys/firmware/acpi/platform_profile", 4096);
    if (!read) {
        return false;
    }
    std::string text(read->begin(), read->end());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text == "low-power";
}

} // namespace

// A function set in lowPowerMode_ decides alone. Without one the profile file is read again at
// each call, so a change is noticed the next time a refresh is armed.
bool WindowPreviewController::lowPowerMode() const {
    return lowPowerMode_ ? lowPowerMode_() : firmwareSavesPower();
}

// Rounds in points first and scales afterwards, so both sides are whole points times the scale. A
// preview size of 212 at scale 2 gives 424 wide; the height is 131.44, rounded to 131, then 262
// (scaling first would have given 263).
Size WindowPreviewController::pictureSize(double previewSize, double scale) {
    // std::round goes half away from zero.
    return {std::round(previewSize) * scale, std::round(previewSize * pictureAspect) * scale};
}

// Raising the epoch is what keeps out captures still running: each remembers the epoch it started
// in, and its picture is dropped when the number has moved on. Clearing the cache alone would let
// an old-size picture back in.
void WindowPreviewController::emptyCache() {
    cache_.removeAll();
    ++cacheEpoch_;
}

// Queues the shown cells that need a picture, in cell order, and starts as many as there are free
// slots. With force even a fresh picture is taken again, which is how the refresh keeps the cells
// current.
void WindowPreviewController::captureImages(bool force) {
    const auto feature = feature_.lock();
    if (!shown_ || !feature) {
        return;
    }
    const WindowBackend &backend = feature->backend();
    // An unset picturesAvailable counts as no, an unset isHidden as not hidden. For a hidden app
    // nothing new is queued.
    if (!(feature->picturesAvailable && feature->picturesAvailable()) ||
        (backend.isHidden && shown_->app && backend.isHidden(shown_->app))) {
        return;
    }
    const double now = clock_();
    // Only cells that show a window get a picture, not the entries behind the overflow cell: 9
    // entries with 6 shown give 6. A negative shownWindows is raised to 0 before the cast, which
    // would otherwise turn it into a huge count.
    const auto count = std::min<std::size_t>(
        shown_->entries.size(),
        static_cast<std::size_t>(std::max<std::int64_t>(shown_->layout.shownWindows, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        const Entry &entry = shown_->entries[i];
        // An entry known only from the window backend has no token, so there is nothing to ask a
        // picture source for.
        if (!entry.token) {
            continue;
        }
        const WindowImageToken token = *entry.token;
        const auto freshness = cache_.freshness(token, now);
        // A minimised window does not change: a cached picture of it is kept.
        if (entry.isMinimized && freshness != decltype(cache_)::Freshness::missing) {
            continue;
        }
        const bool queued =
            std::any_of(pendingCaptures_.begin(), pendingCaptures_.end(),
                        [&](const auto &pending) { return pending.first == token; });
        // A window has at most one capture waiting or running, even with force; otherwise a
        // capture slower than the refresh interval would pile up copies of itself.
        if (capturing_.contains(token) || queued) {
            continue;
        }
        if (force || freshness != decltype(cache_)::Freshness::fresh) {
            // The generation ties the request to the load that is current now; pumpCaptures drops
            // it once a newer load has begun.
            pendingCaptures_.emplace_back(token, generation_);
        }
    }
    pumpCaptures();
}

// Starts queued captures until the slots are full or the queue is empty. Each finished capture
// calls this again, so the queue drains by itself: with two slots and A, B, C queued, A and B
// start, and C starts when either is done.
void WindowPreviewController::pumpCaptures() {
    while (runningCaptures_ < parallelCaptures && !pendingCaptures_.empty()) {
        // Copied, not referenced, because pop_front destroys the element.
        const auto [token, queuedIn] = pendingCaptures_.front();
        pendingCaptures_.pop_front();
        // Requests of an earlier load, or left over after the panel went, are discarded here
        // without using a slot.
        if (queuedIn != generation_ || !shown_) {
            continue;
        }
        const DockSettings *settings = host_ ? host_->settings() : nullptr;
        const auto bar = shown_->controller.lock();
        const double scale = bar && bar->panel() ? bar->panel()->backingScale() : 2.0;
        // The size is worked out when the capture starts, not when it is queued, so a changed
        // setting or another screen's scale counts at once. Without a bar or panel to ask, a scale
        // of 2 is assumed.
        const Size wanted =
            pictureSize(settings ? settings->windowPreviewSize : cachedForSize_, scale);
        // The same choice as in load, so that a token goes to the kind of source that listed it.
        const bool throughHelper = AppEnvironment::current().source(Capability::windowPictures) ==
                                   CapabilitySource::helper;
        const auto &source = throughHelper ? helperImageSource_ : imageSource_;
        if (!source) {
            continue;
        }
        // Both are set before the source is asked and undone only in its completion. The source
        // has to complete exactly once, also on failure: a missing completion would hold the slot
        // and keep this window from being captured again.
        ++runningCaptures_;
        capturing_.insert(token);
        // The wall clock serves only the duration in the log; ages in the cache are measured with
        // clock_.
        const double started = wallClock_();
        const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
        const std::uint64_t epoch = cacheEpoch_;
        const WindowImageToken captured = token;
        const std::uint64_t generation = queuedIn;
        source->image(token, wanted, [weak, captured, generation, epoch, started](Picture picture) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // The slot is given back before the result is looked at, so a capture that brought no
            // picture frees it too.
            --self->runningCaptures_;
            self->capturing_.erase(captured);
            {
                // A picture may come without a bitmap; the log then says "ok" with 0 x 0 px.
                const platform::Bitmap *pixels = picture ? picture->bitmap() : nullptr;
                char line[160];
                std::snprintf(line, sizeof line, "window picture: %s, %ld x %ld px, %.1f ms",
                              picture ? "ok" : "none",
                              pixels ? static_cast<long>(pixels->width) : 0L,
                              pixels ? static_cast<long>(pixels->height) : 0L,
                              (self->wallClock_() - started) * 1000.0);
                self->debugLog_(line);
            }
            // The settings are read again because previews may have been switched off while the
            // capture ran.
            const DockSettings *now = self->host_ ? self->host_->settings() : nullptr;
            // A picture taken for an emptied cache (another size) is not kept.
            if (picture && now && now->windowPreviews && epoch == self->cacheEpoch_) {
                // Stored even when another load has begun since, so that the next presentation of
                // this window finds it. Only the drawing below needs the same generation.
                self->cache_.store(picture, captured, self->clock_());
                if (generation == self->generation_ && self->shown_) {
                    const auto &entries = self->shown_->entries;
                    // The cell is found again by token, as the position was not kept with the
                    // request.
                    for (std::size_t i = 0; i < entries.size(); ++i) {
                        if (entries[i].token == captured) {
                            self->surface_.preview->setImage(picture, i);
                            break;
                        }
                    }
                }
            }
            // Last, after the slot was freed and the picture stored; without this call the
            // requests still queued would wait for the next captureImages.
            self->pumpCaptures();
        });
    }
}

// Arms one refresh, which arms the next when it has run. The conditions are checked at every
// arming, so the chain ends when the panel goes, the count reaches maxRefreshes or low power mode
// comes on.
void WindowPreviewController::scheduleRefresh() {
    platform::MainLoop *loop = captureLoop();
    if (!shown_ || refreshes_ >= maxRefreshes || loop == nullptr || lowPowerMode()) {
        return;
    }
    const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
    refreshWork_ = loop->postAfter(refreshInterval, [weak] {
        const auto self = weak.lock();
        if (!self || !self->shown_) {
            return;
        }
        ++self->refreshes_;
        // Forced, because pictures still fresh by the cache's measure are to be replaced too.
        // Minimised windows with a cached picture are skipped all the same.
        self->captureImages(true);
        self->refreshMedia();
        self->scheduleRefresh();
    });
}

// Arms a single clean-up of the cache while no panel is shown. Calling it again while one is
// pending does nothing, so repeated calls do not push the expiry back.
void WindowPreviewController::armExpiry() {
    platform::MainLoop *loop = captureLoop();
    if (shown_ || expiryWork_.pending() || cache_.count() == 0 || loop == nullptr) {
        return;
    }
    const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
    expiryWork_ = loop->postAfter(expiryDelay, [weak] {
        if (const auto self = weak.lock()) {
            // The empty handle lets a later armExpiry pass its pending check.
            self->expiryWork_ = {};
            self->cache_.expire(self->clock_());
        }
    });
}

// Loads the list again a little after a window was closed or minimised, to give the other
// application time to act.
void WindowPreviewController::reloadSoon() {
    const auto bar = shown_ ? shown_->controller.lock() : nullptr;
    platform::MainLoop *loop = captureLoop();
    if (!bar || loop == nullptr) {
        return;
    }
    const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
    const std::weak_ptr<DockPanelController> weakBar = bar;
    (void)loop->postAfter(reloadDelay, [weak, weakBar, key = shown_->key, tile = shown_->tile] {
        const auto self = weak.lock();
        const auto shownBar = weakBar.lock();
        // Only when the same tile is still shown: if the pointer went from tile A to tile B during
        // the delay, A is not loaded over B.
        if (self && shownBar && self->shown_ && self->shown_->key == key) {
            self->load(key, tile, shownBar);
        }
    });
}

// Runs a click on a cell. With 9 entries and 5 shown windows, 0 to 4 bring a window forward and 5
// is the overflow cell.
void WindowPreviewController::activate(std::int64_t index) {
    if (!shown_) {
        return;
    }
    const auto bar = shown_->controller.lock();
    const std::optional<Uuid> dockID = bar ? std::optional<Uuid>(bar->dockID()) : std::nullopt;
    if (index >= shown_->layout.shownWindows) {
        // The overflow cell: its menu opens over the panel, which stays.
        showOverflowMenu();
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= shown_->entries.size()) {
        return;
    }
    // Entry, tile and app are copied because dismiss takes down the panel whose state they belong
    // to.
    const Entry entry = shown_->entries[static_cast<std::size_t>(index)];
    const Tile tile = shown_->tile;
    const App app = shown_->app;
    const auto feature = feature_.lock();
    // The panel is gone before the window comes forward.
    dismiss();
    if (!feature) {
        return;
    }
    // An entry without a window came from the picture source alone and cannot be raised, so the
    // tile is launched instead, provided its dock still exists.
    if (entry.window) {
        if (feature->backend().raise) {
            feature->backend().raise(*entry.window, app);
        }
    } else if (dockID && host_) {
        host_->launch(tile, *dockID, false);
    }
}

// Does nothing for an entry known only by its picture, or when the backend cannot close windows.
void WindowPreviewController::closeWindow(std::int64_t index) {
    const auto feature = feature_.lock();
    if (!shown_ || !feature || index < 0 ||
        static_cast<std::size_t>(index) >= shown_->entries.size()) {
        return;
    }
    const Entry &entry = shown_->entries[static_cast<std::size_t>(index)];
    if (!entry.window || !feature->backend().close) {
        return;
    }
    feature->backend().close(*entry.window);
    reloadSoon();
}

void WindowPreviewController::toggleMinimized(std::int64_t index) {
    const auto feature = feature_.lock();
    if (!shown_ || !feature || index < 0 ||
        static_cast<std::size_t>(index) >= shown_->entries.size()) {
        return;
    }
    const Entry &entry = shown_->entries[static_cast<std::size_t>(index)];
    if (!entry.window || !feature->backend().setMinimized) {
        return;
    }
    // Flips the state recorded when the list was loaded, not the window's state at this moment;
    // the reload then fetches the new one.
    feature->backend().setMinimized(*entry.window, !entry.window->isMinimized);
    reloadSoon();
}

void WindowPreviewController::showPictureSettings() {
    close();
    if (host_) {
        host_->showSettingsPage("windows");
    }
}

// Lists the entries that got no cell of their own and brings the chosen one forward.
void WindowPreviewController::showOverflowMenu() {
    platform::MenuHost *menus = platform::Platform::current().menus.get();
    if (!shown_ || menus == nullptr) {
        return;
    }
    auto menu = std::make_shared<platform::Menu>();
    menu->autoenablesItems = false;
    const auto bar = shown_->controller.lock();
    const std::optional<Uuid> dockID = bar ? std::optional<Uuid>(bar->dockID()) : std::nullopt;
    const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
    // The first entry without a cell: with 9 entries and 5 shown, the menu lists 5 to 8.
    const auto first =
        static_cast<std::size_t>(std::max<std::int64_t>(shown_->layout.shownWindows, 0));
    for (std::size_t i = first; i < shown_->entries.size(); ++i) {
        const Entry &entry = shown_->entries[i];
        // An untitled window goes by the tile's title, and a minimised one carries the mixed mark.
        // The action holds copies of window, tile and app, since it dismisses the panel before
        // using them.
        auto item = ActionMenuItem::make(
            entry.title.empty() ? shown_->tile.title : entry.title,
            entry.isMinimized ? platform::MenuItemState::mixed : platform::MenuItemState::off, true,
            nullptr, [weak, window = entry.window, tile = shown_->tile, app = shown_->app, dockID] {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                // The panel is gone before the window comes forward.
                self->dismiss();
                const auto feature = self->feature_.lock();
                if (window && feature && feature->backend().raise) {
                    feature->backend().raise(*window, app);
                } else if (!window && dockID && self->host_) {
                    self->host_->launch(tile, *dockID, false);
                }
            });
        if (platform::Platform::current().systemMajorVersion >= 27) {
            item->preferredImageVisibility = 1;
        }
        menu->items.push_back(std::move(item));
    }
    // Leaving the panel for the menu does not close it.
    const bool wasPinned = pinned_;
    // Pinned for as long as the menu is tracked, then set back below.
    pinned_ = true;
    WindowPreviewView &preview = *surface_.preview;
    const Point anchor = preview.overflowAnchor();
    Point screen = anchor;
    // Converted from the view to the window and from there to the screen, where the menu is
    // placed.
    if (const platform::Window *window = preview.window()) {
        screen = window->convertToScreen(preview.convertToView(anchor, nullptr));
    }
    // An item's action may release the last other reference to the controller, and pinned_ is
    // still written after the menu has closed.
    const auto keepAlive = shared_from_this();
    host_->trackMenu(surface_.panel.sharedWindow(), [&] { menus->popUp(menu, screen); });
    // A pin is restored only if the panel is still there: choosing an item dismisses it, and
    // pinned_ then stays false.
    pinned_ = wasPinned && shown_.has_value();
}

} // namespace moorlane
