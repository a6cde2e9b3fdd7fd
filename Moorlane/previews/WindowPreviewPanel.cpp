/*
 * Pointer reports from the bars and the panel go into a hover state machine together with the
 * current time, and the effect it returns is applied at once: a show starts loading the candidate
 * tile's windows, a hide closes the panel. After such a report one timer is armed for the
 * machine's next deadline, and that timer feeds the machine again. A pinned preview bypasses the
 * machine and ignores hover until it is dismissed. Closing from here and dismissal by the popover
 * coordinator meet in finishClosing(), with closing_ telling the two apart.
 */
#include "Moorlane/previews/WindowPreviewPanel.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/previews/WindowPreviewViews.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/previews/WindowsHost.h"
#include "Moorlane/support/AppClock.h"
#include "Moorlane/widgets/media/MediaBarView.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/Controls.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace moorlane {

namespace {

// Only a whole category counts. With "docks, previews" the first pass compares "docks", the second
// an empty piece between comma and space, and the third "previews", which matches.
bool previewsDebugOn() {
    const char *value = std::getenv("MOORLANE_DEBUG");
    if (value == nullptr) {
        return false;
    }
    // A list of categories, separated by commas or spaces.
    std::string_view rest(value);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of(", ");
        // For the last category end is npos, and substr then takes all that remains, so it is
        // compared before the loop breaks off.
        if (rest.substr(0, end) == "previews") {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return false;
}

void writePreviewsDebug(const std::string &line) {
    // One write per line, beside the application's other log lines.
    const std::string whole = "Moorlane: previews: " + line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

// The pointer is borrowed and may be null; callers test it before posting work.
platform::MainLoop *previewLoop() { return platform::Platform::current().mainLoop.get(); }

} // namespace

// Throws std::logic_error when the platform has no fonts, because the cell list and the hint are
// built from them. The media bar and the hint start hidden and are revealed by configureSurface()
// only when the layout has a strip for them.
WindowPreviewSurface::WindowPreviewSurface() {
    const platform::Fonts *fonts = platform::Platform::current().fonts.get();
    if (fonts == nullptr) {
        throw std::logic_error("the window preview needs the platform's fonts");
    }
    effect = std::make_shared<platform::EffectView>();
    effect->material = platform::EffectView::Material::hudWindow;
    effect->cornerRadius = cornerRadius;
    effect->clipsToBounds = true;
    effect->setWantsLayer(true);
    preview = std::make_shared<WindowPreviewView>(*fonts);
    media = MediaBarView::make({});
    media->hidden = true;
    hint = std::make_shared<PictureHintView>(*fonts);
    hint->hidden = true;
    // The HUD material is dark in either appearance: what lies on it takes the dark appearance's
    // label colours, so that the titles read light on it.
    preview->setAppearance(platform::Appearance::dark);
    media->setAppearance(platform::Appearance::dark);
    hint->setAppearance(platform::Appearance::dark);
    effect->addSubview(preview);
    effect->addSubview(media);
    effect->addSubview(hint);
    platform::Window &window = panel.window();
    window.setContentView(effect);
    window.setAcceptsMouseMovedEvents(true);
}

WindowPreviewSurface::~WindowPreviewSurface() = default;

// Does nothing at full opacity. That is the case under reduced motion, where present() sets alpha
// to 1 beforehand.
void WindowPreviewSurface::fadeIn() {
    platform::Window &window = panel.window();
    if (window.alpha() < 1) {
        window.animateAlpha(1, fadeSeconds, nullptr);
    }
}

// Wiring happens here and not in the constructor because weak pointers to the controller exist
// only once a shared_ptr owns it; watchKey() depends on that too. The callbacks are stored in
// views the controller itself owns, so a strong capture would form a cycle and keep it alive for
// good.
std::shared_ptr<WindowPreviewController>
WindowPreviewController::make(std::shared_ptr<WindowsHost> host,
                              std::weak_ptr<WindowsFeature> feature, Sources sources) {
    auto made = std::make_shared<WindowPreviewController>(Made{}, std::move(host),
                                                          std::move(feature), std::move(sources));
    made->watchKey();
    const std::weak_ptr<WindowPreviewController> weak = made;
    WindowPreviewView &preview = *made->surface_.preview;
    preview.onPointer = [weak](bool inside) {
        if (const auto self = weak.lock()) {
            self->panelHover(inside);
        }
    };
    made->surface_.media->onCommand = [weak](MediaCommand command) {
        if (const auto self = weak.lock()) {
            self->mediaCommand(command);
        }
    };
    made->surface_.hint->onGrant = [weak] {
        if (const auto self = weak.lock()) {
            self->showPictureSettings();
        }
    };
    preview.onActivate = [weak](std::size_t index) {
        if (const auto self = weak.lock()) {
            self->activate(static_cast<std::int64_t>(index));
        }
    };
    preview.onClose = [weak](std::size_t index) {
        if (const auto self = weak.lock()) {
            self->closeWindow(static_cast<std::int64_t>(index));
        }
    };
    preview.onMinimize = [weak](std::size_t index) {
        if (const auto self = weak.lock()) {
            self->toggleMinimized(static_cast<std::int64_t>(index));
        }
    };
    preview.onCancel = [weak] {
        if (const auto self = weak.lock()) {
            self->dismiss();
        }
    };
    return made;
}

// An empty clock, wall clock or debug log in the sources is replaced by a default, so these three
// can be called without a test. The parameters have been moved from by the time the body runs,
// which is why it reads host_ and not host.
WindowPreviewController::WindowPreviewController(Made, std::shared_ptr<WindowsHost> host,
                                                 std::weak_ptr<WindowsFeature> feature,
                                                 Sources sources)
    : host_(std::move(host)), feature_(std::move(feature)),
      imageSource_(std::move(sources.imageSource)),
      helperImageSource_(std::move(sources.helperImageSource)),
      clock_(sources.clock ? std::move(sources.clock)
                           : std::function<double()>([] { return AppClock::now(); })),
      wallClock_(sources.wallClock ? std::move(sources.wallClock) : std::function<double()>([] {
          platform::Clock *clock = platform::Platform::current().clock.get();
          return clock ? clock->wall() : 0.0;
      })),
      debugLog_(sources.debugLog
                    ? std::move(sources.debugLog)
                    : std::function<void(const std::string &)>([](const std::string &line) {
                          if (previewsDebugOn()) {
                              writePreviewsDebug(line);
                          }
                      })),
      lowPowerMode_(std::move(sources.lowPowerMode)), mediaBridge_(std::move(sources.mediaBridge)),
      machine_(DockSettings().windowPreviewDelay) {
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    const DockSettings defaults;
    machine_.delay = (settings ? *settings : defaults).windowPreviewDelay;
    // Starting from the size in force means that a first settingsChanged() with an unchanged size
    // does not empty the cache.
    cachedForSize_ = (settings ? *settings : defaults).windowPreviewSize;
}

WindowPreviewController::~WindowPreviewController() {
    deadlineWork_.cancel();
    refreshWork_.cancel();
    expiryWork_.cancel();
}

// Lets a pinned preview close when its panel stops being the key window. Without a window system
// there is nothing to observe, and the preview then stays until it is dismissed another way.
void WindowPreviewController::watchKey() {
    platform::WindowSystem *windows = platform::Platform::current().windows.get();
    if (windows == nullptr) {
        return;
    }
    const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
    resignObserver_ = windows->onKeyChange([weak](platform::Window &window, bool becameKey) {
        const auto self = weak.lock();
        if (becameKey || !self || &window != &self->surface_.panel.window()) {
            return;
        }
        // Once more through the main loop: the key window may be changing over right now.
        if (platform::MainLoop *loop = previewLoop()) {
            loop->post([weak] {
                // Everything is tested again, since by now the controller may be gone, the preview
                // closed or no longer pinned, or the panel key once more.
                const auto later = weak.lock();
                if (later && later->pinned_ && later->shown_ &&
                    !later->surface_.panel.window().isKey()) {
                    later->dismiss();
                }
            });
        }
    });
}

std::string WindowPreviewController::key(const Uuid &dockID, const Tile &tile) {
    return dockID.text() + "|" + tile.identity();
}

// The tile must stand for an application that is running; a pinned application item without a
// running process has no windows to show. One of the two capabilities is enough: with the window
// list unavailable and pictures merely lacking permission, the answer is still true.
bool WindowPreviewController::canPreview(const Tile &tile) const {
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    if (settings == nullptr || !settings->windowPreviews || feature_.expired()) {
        return false;
    }
    const bool appTile = tile.source.kind == Tile::Source::Kind::running ||
                         (tile.source.kind == Tile::Source::Kind::item && tile.source.item &&
                          tile.source.item->kind == DockItemKind::app);
    if (!appTile || !tile.runningApp) {
        return false;
    }
    // Needing a permission still counts as possible.
    return host_->usable(Capability::windowPictures).kind() != Availability::Kind::unavailable ||
           host_->usable(Capability::windowList).kind() != Availability::Kind::unavailable;
}

bool WindowPreviewController::isCurrentPopover() const {
    PopoverCoordinator *popovers = host_ ? host_->popovers() : nullptr;
    return popovers != nullptr && popovers->current().get() == this;
}

// A bar is blocked by another popover that refuses hover previews, or by a hold on the bar that
// this preview did not take.
bool WindowPreviewController::isBlocked(const DockPanelController &bar) const {
    if (PopoverCoordinator *popovers = host_ ? host_->popovers() : nullptr) {
        const auto &current = popovers->current();
        if (current && current.get() != this && current->blocksHoverPreviews()) {
            return true;
        }
    }
    // The preview's own hold never keeps it away.
    std::optional<Uuid> own;
    // The exemption covers only the bar the preview is open on. For another bar own stays empty,
    // and then a single hold is enough to block.
    if (shown_ && shown_->controller.lock().get() == &bar) {
        own = shown_->hold;
    }
    return std::any_of(bar.extraHolds.begin(), bar.extraHolds.end(),
                       [&](const auto &hold) { return !own || hold.first != *own; });
}

// Compares the controller object and not just its dock ID, so a controller that was replaced under
// the same ID no longer counts as live.
bool WindowPreviewController::isLive(const DockPanelController &bar) const {
    if (!host_ || host_->controller(bar.dockID()).get() != &bar) {
        return false;
    }
    const auto &window = bar.panel();
    return window && window->isVisible();
}

bool WindowPreviewController::hover(const std::optional<Tile> &tile,
                                    const std::shared_ptr<DockPanelController> &bar) {
    if (pinned_ || !bar) {
        return false;
    }
    std::optional<std::string> hovered;
    // With hovered left empty the machine is told that the pointer is on no tile, which is how a
    // preview starts to end.
    if (!tile || !canPreview(*tile) || isBlocked(*bar)) {
        const auto owner = hoverOwner_.lock();
        if (owner && owner != bar) {
            // A spot of another bar does not end this bar's hover.
            return false;
        }
    } else {
        hovered = key(bar->dockID(), *tile);
        // Stored before the machine is asked, because apply() looks the tile up in candidate_ when
        // the answer is to show at once.
        candidate_ = Candidate{*hovered, *tile, bar};
        hoverOwner_ = bar;
    }
    apply(machine_.hover(hovered, clock_()));
    schedule();
    return hovered.has_value();
}

void WindowPreviewController::panelHover(bool inside) {
    if (pinned_) {
        return;
    }
    apply(machine_.panelHover(inside, clock_()));
    schedule();
}

// Keeps at most one deadline armed: the earlier one is cancelled before the machine is asked for
// the next. It has to run after the machine was fed, or the timer would follow an outdated
// deadline.
void WindowPreviewController::schedule() {
    deadlineWork_.cancel();
    deadlineWork_ = {};
    const std::optional<double> deadline = machine_.nextDeadline();
    platform::MainLoop *loop = previewLoop();
    if (!deadline || loop == nullptr) {
        return;
    }
    const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
    // A deadline already past gives no negative delay: with a deadline of 10.0 and a clock at 10.2
    // the work is posted with 0. The tick may leave a further deadline, hence the second
    // schedule().
    deadlineWork_ = loop->postAfter(std::max(0.0, *deadline - clock_()), [weak] {
        if (const auto self = weak.lock()) {
            self->apply(self->machine_.tick(self->clock_()));
            self->schedule();
        }
    });
}

// The effects of both calls are dropped on purpose, so apply() can use this without being led back
// into itself.
void WindowPreviewController::resetMachine() {
    (void)machine_.hover(std::nullopt, clock_());
    (void)machine_.dismiss();
}

void WindowPreviewController::apply(const std::optional<Machine::Effect> &effect) {
    if (!effect) {
        return;
    }
    if (effect->kind == Machine::Effect::Kind::hide) {
        close();
        return;
    }
    const auto bar = candidate_ ? candidate_->controller.lock() : nullptr;
    // The show is carried out only if the candidate is still the tile the machine means and its
    // bar is still on screen.
    if (candidate_ && effect->tile && candidate_->key == *effect->tile && bar && isLive(*bar)) {
        // load() takes references, so it gets a copy that stays valid if candidate_ is replaced or
        // reset meanwhile.
        const Candidate chosen = *candidate_;
        load(chosen.key, chosen.tile, bar);
        return;
    }
    // The machine has announced a preview that will not appear; resetting it keeps it from
    // treating that tile as shown.
    resetMachine();
}

// Nothing changes for a missing bar or a tile that cannot be previewed, so a preview already open
// stays as it is.
void WindowPreviewController::showPinned(const Tile &tile,
                                         const std::shared_ptr<DockPanelController> &bar) {
    if (!bar || !canPreview(tile)) {
        return;
    }
    if (pinned_) {
        (void)machine_.hover(std::nullopt, clock_());
    }
    (void)machine_.dismiss();
    // The old preview closes before pinned_ is set again, and its bar is released before the new
    // load starts.
    if (shown_ || isCurrentPopover()) {
        close();
    }
    deadlineWork_.cancel();
    deadlineWork_ = {};
    // Has to precede load(): present() accepts a parked bar only for a pinned preview and hands
    // the flag to the coordinator.
    pinned_ = true;
    load(key(bar->dockID(), tile), tile, bar);
}

// While closing_ is set didDismiss() returns at once, so a dismissal reported back during this
// call does not run the clean-up a second time.
void WindowPreviewController::close() {
    if (isCurrentPopover()) {
        closing_ = true;
        host_->popovers()->dismiss(PopoverDismissReason::programmatic);
        closing_ = false;
    }
    finishClosing();
}

// Common end of every close, also when the coordinator has already let the popover go. Raising the
// generation makes answers still on their way stale, and the queued captures are dropped with it.
void WindowPreviewController::finishClosing() {
    ++generation_;
    pendingCaptures_.clear();
    refreshWork_.cancel();
    refreshWork_ = {};
    platform::Window &window = surface_.panel.window();
    if (window.isVisible()) {
        window.orderOut();
    }
    // shown_ is emptied before the bar is released, so that code reached from the bar's new layout
    // finds no preview open.
    const std::optional<Shown> closed = std::exchange(shown_, std::nullopt);
    releaseBar(closed);
    expiryWork_.cancel();
    expiryWork_ = {};
    // Armed afresh on each close, so the time until the pictures expire counts from the latest
    // one.
    armExpiry();
}

// Undoes what present() did to the bar. A bar that no longer exists needs nothing, and the layout
// comes last so that it runs without the hold and the label suppression.
void WindowPreviewController::releaseBar(const std::optional<Shown> &released) {
    const auto bar = released ? released->controller.lock() : nullptr;
    if (!bar) {
        return;
    }
    bar->suppressesLabel = false;
    if (released->hold) {
        // Lets an auto-hiding dock slide away again.
        bar->endHold(*released->hold);
    }
    bar->barView().applyLayout();
}

// Usable in any state: it closes an open preview, or cancels one that is still loading. The pin is
// cleared first, so hover reports count again afterwards.
void WindowPreviewController::dismiss() {
    if (pinned_) {
        (void)machine_.hover(std::nullopt, clock_());
    }
    pinned_ = false;
    (void)machine_.dismiss();
    if (shown_ || isCurrentPopover()) {
        close();
    } else {
        // Drops a load still under way.
        ++generation_;
    }
    schedule();
}

bool WindowPreviewController::isVisible() const {
    return shown_ && surface_.panel.sharedWindow()->isVisible();
}

void WindowPreviewController::willPresent(const PopoverAnchor &) {
    surface_.panel.window().setSharingType(platform::WindowSharing::readOnly);
}

// Reached when the coordinator ends the popover. shown_ is still filled here, which both the
// closed dock's clean-up and the attempt to present again rely on.
void WindowPreviewController::didDismiss(PopoverDismissReason reason) {
    if (closing_) {
        return;
    }
    if (reason == PopoverDismissReason::dockClosed) {
        if (const auto bar = shown_ ? shown_->controller.lock() : nullptr) {
            // Forgets the closing bar only where it is the one remembered; a candidate or hover on
            // another bar survives.
            if (candidate_ && candidate_->controller.lock() == bar) {
                candidate_.reset();
            }
            if (hoverOwner_.lock() == bar) {
                hoverOwner_.reset();
            }
            (void)machine_.hover(std::nullopt, clock_());
        }
    }
    // On success the preview goes on with its generation, hold and pictures untouched. Otherwise
    // it falls through and closes like any other dismissal.
    if (reason == PopoverDismissReason::barChanged && representAfterRebuild()) {
        return;
    }
    if (pinned_) {
        (void)machine_.hover(std::nullopt, clock_());
    }
    pinned_ = false;
    (void)machine_.dismiss();
    finishClosing();
    schedule();
}

// Cached pictures belong to one preview size, so a changed size empties the cache. An open preview
// is not laid out again here.
void WindowPreviewController::settingsChanged(const DockSettings &settings) {
    machine_.delay = settings.windowPreviewDelay;
    if (settings.windowPreviewSize != cachedForSize_) {
        cachedForSize_ = settings.windowPreviewSize;
        emptyCache();
    }
    if (!settings.windowPreviews) {
        dismiss();
        emptyCache();
        // Comes after dismiss(), whose close arms the expiry timer; with the cache just emptied
        // there is nothing left to expire.
        expiryWork_.cancel();
        expiryWork_ = {};
    }
}

} // namespace moorlane
