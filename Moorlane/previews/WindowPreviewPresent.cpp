// Presenting a loaded preview beside its tile: the layout from the preview region and the bar,
// the bar's hold, the anchor, and showing it again after its bar was rebuilt.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/previews/WindowPreviewPanel.h"
#include "Moorlane/previews/WindowPreviewViews.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/previews/WindowsHost.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/media/AppleEventMediaBridge.h"
#include "Moorlane/widgets/media/MediaBarView.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/SystemColors.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"

#include <algorithm>

namespace moorlane {

namespace {

// Empty for a tile without a running application. The string view points into the local bundle
// string, which outlives the call.
std::optional<MediaPlayer> playerOf(const WindowBackend::App &app) {
    if (!app) {
        return std::nullopt;
    }
    const std::optional<std::string> bundle = app->bundleID();
    return mediaPlayer(bundle ? std::optional<std::string_view>(*bundle) : std::nullopt);
}

} // namespace

// Example for a bottom bar at (100, 0) of 400 by 60 with icons of 48 magnified to 80: extra is 32
// and the result is 400 by 92 at the same origin. Previews placed against it clear the tiles at
// their largest.
Rect WindowPreviewController::previewBarFrame(const DockPanelController &bar) {
    Rect base = bar.barFrame;
    if (bar.tabStripFrame) {
        base = base.unionWith(*bar.tabStripFrame);
    }
    const auto &metrics = bar.barView().metrics();
    const double extra = bar.effectiveMagnifiedSize.value_or(0) - (metrics ? metrics->iconSize : 0);
    // Without magnification extra is 0 - 48 = -48 in that example, and the plain frame is
    // returned. Written as a negation, the test also catches a value that is not a number.
    if (!(extra > 0)) {
        return base;
    }
    // Away from the screen edge, in screen space (y up).
    switch (bar.edge()) {
    case DockEdge::bottom:
        return {base.origin, {base.width(), base.height() + extra}};
    // At the top and right edges the origin has to move as well, so that the side on the screen
    // edge stays put. A right bar from x 1860 with width 60 and 32 extra starts at 1828 with width
    // 92, and still ends at 1920.
    case DockEdge::top:
        return {{base.minX(), base.minY() - extra}, {base.width(), base.height() + extra}};
    case DockEdge::left:
        return {base.origin, {base.width() + extra, base.height()}};
    case DockEdge::right:
        return {{base.minX() - extra, base.minY()}, {base.width() + extra, base.height()}};
    }
    return base;
}

// Returns nothing when the feature, the settings, the region or the tile's rectangle is missing;
// the callers then give up presenting. It changes no state, so it can be tried before anything is
// replaced.
std::optional<WindowPreviewLayout>
WindowPreviewController::layout(std::int64_t windowCount, const Tile &tile,
                                const DockPanelController &bar) const {
    const auto feature = feature_.lock();
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    if (!feature || settings == nullptr) {
        return std::nullopt;
    }
    const std::optional<Rect> region = feature->previewRegion(bar);
    if (!region) {
        return std::nullopt;
    }
    const Rect tileRect = bar.barView().screenRect(tile.identity());
    // A tile with no area offers nothing to place a panel beside.
    if (!(tileRect.width() > 0) || !(tileRect.height() > 0)) {
        return std::nullopt;
    }
    // One strip serves both uses. Only its room is reserved here; configureSurface() decides
    // whether the media bar or the hint fills it, and for a player the media bar wins.
    const bool mediaBar = playerOf(tile.runningApp).has_value() || wantsPictureHint();
    return WindowPreviewLayout::compute({.windowCount = windowCount,
                                         .thumbnailWidth = settings->windowPreviewSize,
                                         .tile = tileRect,
                                         .bar = previewBarFrame(bar),
                                         .edge = bar.edge(),
                                         .screen = *region,
                                         .mediaBar = mediaBar});
}

// True only if granting screen recording would help. Pictures that can already be had, or that are
// unavailable for another reason, give no hint. An unset picturesAvailable counts as no pictures.
bool WindowPreviewController::wantsPictureHint() const {
    const auto feature = feature_.lock();
    if (!feature || (feature->picturesAvailable && feature->picturesAvailable())) {
        return false;
    }
    const Availability usable = AppEnvironment::current().usable(Capability::windowPictures);
    return usable.kind() == Availability::Kind::needsPermission &&
           usable.permission() == Permission::screenRecording;
}

// The tile is found by identity because the one passed in is a copy, not an element of the bar's
// list.
PopoverAnchor WindowPreviewController::anchor(const Tile &tile,
                                              const DockPanelController &bar) const {
    const DockBarView &view = bar.barView();
    const std::string identity = tile.identity();
    const auto found = std::find_if(view.tiles.begin(), view.tiles.end(),
                                    [&](const Tile &each) { return each.identity() == identity; });
    const std::vector<Rect> rects = view.tileViewRects();
    Rect rect{};
    const auto index = static_cast<std::size_t>(found - view.tiles.begin());
    // The rectangles are matched to the tiles by position, and the second test guards against
    // fewer rectangles than tiles. If either test fails, the rectangle keeps zero size.
    if (found != view.tiles.end() && index < rects.size()) {
        rect = rects[index];
    }
    if (const platform::Window *window = view.window()) {
        // Two steps lead to the screen: from the view to its window, then from the window to the
        // screen. Only the origin needs the second one, as the size does not change.
        const Rect inWindow = view.convertToView(rect, nullptr);
        rect = {window->convertToScreen(inWindow.origin), inWindow.size};
    }
    return {.dockID = bar.dockID(), .screenRect = rect, .edge = bar.edge()};
}

// Also clears the pin when nothing was shown yet. If a failed pinned request left it set, hover()
// and panelHover() would go on ignoring the pointer.
void WindowPreviewController::failPresentation() {
    if (shown_) {
        close();
    }
    pinned_ = false;
}

std::vector<WindowPreviewCell> WindowPreviewController::cells(const std::vector<Entry> &entries,
                                                              const Tile &tile,
                                                              const WindowPreviewLayout &laidOut) {
    const double now = clock_();
    const auto feature = feature_.lock();
    // The backend's function may be unset, so it is tested before the call; unset means no
    // controls.
    const bool controls =
        feature && feature->backend().canControlWindows && feature->backend().canControlWindows();
    std::vector<WindowPreviewCell> made;
    // A negative window count is raised to 0 before the cast, since as an unsigned number it would
    // become huge. With 9 entries, 5 shown windows and an overflow of 4, the loop makes 5 cells
    // and the overflow cell is the sixth.
    const auto shownCount = std::min<std::size_t>(
        entries.size(), static_cast<std::size_t>(std::max<std::int64_t>(laidOut.shownWindows, 0)));
    made.reserve(shownCount + 1);
    for (std::size_t i = 0; i < shownCount; ++i) {
        const Entry &entry = entries[i];
        // Stays empty without a token or a cached picture; the cell then gets a null image and has
        // the tile's icon as its placeholder.
        std::optional<Picture> picture;
        if (entry.token) {
            picture = cache_.value(*entry.token, now);
        }
        // A window without a title takes the application tile's title. The buttons need both a
        // backend that can control windows and a window known to the window list.
        made.push_back({.title = entry.title.empty() ? tile.title : entry.title,
                        .image = picture ? *picture : nullptr,
                        .placeholder = tile.icon,
                        .isMinimized = entry.isMinimized,
                        .hasControls = controls && entry.window.has_value()});
    }
    // Added last, so that the index of each window's cell is also its index in the entries.
    if (laidOut.overflow > 0) {
        made.push_back({.title = formatText("%d more windows", {laidOut.overflow}),
                        .placeholder = tile.icon,
                        .overflow = laidOut.overflow});
    }
    return made;
}

// Needs shown_ to be filled, with its layout up to date: it is read without a test. Both callers
// see to that first.
void WindowPreviewController::configureSurface(const Tile &tile, const DockPanelController &bar) {
    const std::string title = formatText("Windows of %@", {tile.title});
    const bool hint = !playerOf(tile.runningApp) && wantsPictureHint();
    platform::Window &window = surface_.panel.window();
    window.setTitle(title);
    const Rect frame = shown_->layout.panelFrame;
    // The frame is set only when it differs, so configuring again in the same place leaves the
    // window alone.
    if (window.frame() != frame) {
        window.setFrame(frame, true);
    }
    // From here on the frames are relative to the panel and start at 0, 0, while panelFrame itself
    // is in screen coordinates.
    surface_.effect->setFrame({{0, 0}, frame.size});
    surface_.preview->setFrame(surface_.effect->bounds());
    if (const auto &layer = surface_.effect->layer()) {
        // Resolved on each pass, as are the contrast settings below, so a change of either shows
        // the next time the panel is configured.
        const platform::Appearance appearance = surface_.effect->effectiveAppearance();
        const platform::Color label =
            platform::systemColor(platform::SystemColor::label, appearance);
        // The view hosts a layer, which is drawn in its place: the material is the layer's.
        layer->bounds = {{0, 0}, frame.size};
        layer->background = platform::EffectView::fill(surface_.effect->material, appearance);
        layer->cornerRadius = WindowPreviewSurface::cornerRadius;
        layer->masksToBounds = true;
        const bool contrast = QuilletAccessibility::increaseContrast();
        layer->borderWidth = contrast ? 1.0 : 0.5;
        layer->borderColor = label.withAlpha(contrast ? 0.7 : 0.18);
    }
    surface_.preview->configure(cells(shown_->entries, tile, shown_->layout), shown_->layout.cells,
                                title, isHorizontal(bar.edge()));
    // Without a strip both views are hidden. With one, hint decides, so the two are never visible
    // together; a hidden view still gets a frame, the empty one if there is no strip.
    const std::optional<Rect> &mediaBar = shown_->layout.mediaBar;
    // The hint takes the media bar's place.
    surface_.media->hidden = !mediaBar || hint;
    surface_.media->setFrame(mediaBar.value_or(Rect{}));
    surface_.hint->hidden = !(hint && mediaBar);
    surface_.hint->setFrame(mediaBar.value_or(Rect{}));
    surface_.hint->setNeedsLayout();
    // The cells, the hint and their parts have their frames before the panel is drawn.
    surface_.effect->layoutIfNeeded();
    // Posted after the layout, so that assistive software asking about the cells finds their final
    // frames.
    if (platform::Accessibility *accessibility =
            platform::Platform::current().accessibility.get()) {
        accessibility->post(*surface_.preview->accessibilityElement(),
                            platform::AccessibleNotification::layoutChanged);
    }
}

// A hover preview gets no selection and does not touch the first responder. For a pinned one the
// cell list receives the keys, and keep preserves a selection the user has already moved.
void WindowPreviewController::focusFirstCellIfKeyboard(bool keep) {
    WindowPreviewView &preview = *surface_.preview;
    if (!pinned_) {
        preview.select(std::nullopt);
        return;
    }
    (void)surface_.panel.window().makeFirstResponder(&preview);
    if (keep && preview.selectedIndex()) {
        return;
    }
    // With no cells there is no index 0 to select.
    preview.select(preview.cells().empty() ? std::nullopt : std::optional<std::size_t>(0));
}

// Last step of a load, also used when the preview switches tiles while open. It checks and lays
// out first, then settles the hold, replaces shown_, fills the views, and only then presents the
// panel if it is not up already. Pictures follow afterwards, so the panel does not wait for them.
void WindowPreviewController::present(const std::string &key, const Tile &tile, const App &app,
                                      const std::shared_ptr<DockPanelController> &bar,
                                      std::vector<Entry> entries) {
    PopoverCoordinator *popovers = host_ ? host_->popovers() : nullptr;
    // A parked bar gets no hover preview, but a pinned request is still carried out.
    if (!bar || !popovers || !isLive(*bar) || (!pinned_ && bar->isParked)) {
        failPresentation();
        return;
    }
    const std::optional<WindowPreviewLayout> laidOut =
        layout(static_cast<std::int64_t>(entries.size()), tile, *bar);
    if (!laidOut) {
        failPresentation();
        return;
    }
    // Both are read before shown_ is replaced below. On the same bar the hold carries over, so
    // moving from tile to tile neither drops it nor takes a second one.
    const bool same = shown_ && shown_->key == key;
    std::optional<Uuid> hold = shown_ ? shown_->hold : std::nullopt;
    const auto previousBar = shown_ ? shown_->controller.lock() : nullptr;
    if (previousBar && previousBar != bar) {
        // The first bar lets go before the second one is held.
        releaseBar(shown_);
        hold.reset();
        // The popover was presented for the old bar, so it is dismissed and presented anew further
        // down. closing_ keeps didDismiss() from treating this as the end of the preview.
        if (isCurrentPopover()) {
            closing_ = true;
            popovers->dismiss(PopoverDismissReason::programmatic);
            closing_ = false;
        }
    }
    cache_.expire(clock_());
    // Taken only for a bar not yet held by this preview. releaseBar() undoes both the hold and the
    // label suppression.
    if (!hold) {
        hold = bar->hold(holdReason);
        bar->suppressesLabel = true;
        // Suppression is joined by removing a label that is already up, except while the bar is
        // flashing one.
        if (bar->label().isVisible() && !bar->flashing) {
            bar->label().orderOut();
        }
    }
    shown_ = Shown{.key = key,
                   .tile = tile,
                   .app = app,
                   .controller = bar,
                   .entries = std::move(entries),
                   .layout = *laidOut,
                   .player = playerOf(app),
                   .hold = hold};
    configureSurface(tile, *bar);
    if (shown_->player) {
        surface_.media->configure(tile.title);
        // For another tile the last player's track is cleared until the reply arrives. For the
        // same tile it stays, which avoids a flicker.
        if (!same) {
            surface_.media->update(MediaNowPlaying::unknown());
        }
        refreshMedia();
    }
    // If the panel is already the current popover, configureSurface() has moved and refilled it,
    // and no second fade runs.
    if (!isCurrentPopover()) {
        // Set before presenting, so the panel does not appear at full opacity and then fade. Under
        // reduced motion it starts at 1 and fadeIn() has nothing to do.
        surface_.panel.window().setAlpha(QuilletAccessibility::reduceMotion() ? 1 : 0);
        popovers->present(shared_from_this(), anchor(tile, *bar), pinned_);
        surface_.fadeIn();
    }
    focusFirstCellIfKeyboard(same);
    // An open preview must not lose its pictures to the timer armed by an earlier close.
    expiryWork_.cancel();
    expiryWork_ = {};
    // The count starts over with each presentation, so a new preview gets its full number of
    // refreshes.
    refreshes_ = 0;
    captureImages(false);
    refreshWork_.cancel();
    refreshWork_ = {};
    scheduleRefresh();
}

// False sends didDismiss() on to close the preview, so the checks cover whatever a rebuild can
// take away: the bar, its window, the application, the tile or the setting.
bool WindowPreviewController::representAfterRebuild() {
    const auto bar = shown_ ? shown_->controller.lock() : nullptr;
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    PopoverCoordinator *popovers = host_ ? host_->popovers() : nullptr;
    if (!bar || !popovers || !settings || !settings->windowPreviews || !shown_->app ||
        shown_->app->isTerminated() || !isLive(*bar)) {
        return false;
    }
    const std::string identity = shown_->tile.identity();
    const auto &tiles = bar->barView().tiles;
    // The rebuilt bar has new tile values, so the tile is looked up by identity and its current
    // title and icon are used.
    const auto found = std::find_if(tiles.begin(), tiles.end(),
                                    [&](const Tile &each) { return each.identity() == identity; });
    if (found == tiles.end() || !found->runningApp) {
        return false;
    }
    // A copy, so that the rest does not depend on the bar's tile list staying unchanged.
    const Tile tile = *found;
    // Laid out for the windows already known; the window list is not asked again.
    const std::optional<WindowPreviewLayout> laidOut =
        layout(static_cast<std::int64_t>(shown_->entries.size()), tile, *bar);
    if (!laidOut) {
        return false;
    }
    // Stored only once the layout has succeeded, so a failure leaves shown_ as it was for the
    // clean-up.
    shown_->layout = *laidOut;
    configureSurface(tile, *bar);
    // Shown again as it was: no fade, and pictures and media go on as they are.
    popovers->present(shared_from_this(), anchor(tile, *bar), pinned_);
    focusFirstCellIfKeyboard(true);
    return true;
}

// A bridge given in the sources takes precedence over the shared one.
std::shared_ptr<MediaPlayerBridge> WindowPreviewController::mediaBridge() const {
    // The shared bridge is asked each time: it belongs to the platform installed now.
    return mediaBridge_ ? mediaBridge_ : AppleEventMediaBridge::shared();
}

// Does nothing unless a player that is still running is shown. The process ID goes to the bridge,
// and after termination it could belong to another process.
void WindowPreviewController::refreshMedia() {
    const auto bridge = mediaBridge();
    if (!shown_ || !shown_->player || !shown_->app || shown_->app->isTerminated() || !bridge) {
        return;
    }
    const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
    bridge->nowPlaying(*shown_->player, shown_->app->pid(),
                       [weak, key = shown_->key](MediaNowPlaying now) {
                           const auto self = weak.lock();
                           // A reply for a panel that shows another application now.
                           if (self && self->shown_ && self->shown_->key == key) {
                               self->surface_.media->update(now);
                           }
                       });
}

// Sends the command and corrects the display afterwards from what the player reports.
void WindowPreviewController::mediaCommand(MediaCommand command) {
    const auto bridge = mediaBridge();
    if (!shown_ || !shown_->player || !shown_->app || shown_->app->isTerminated() || !bridge) {
        return;
    }
    // Title and dock ID are copied now because a failure may arrive after the preview has closed
    // and must still be told at the right dock.
    const std::string title = shown_->tile.title;
    const auto bar = shown_->controller.lock();
    const std::optional<Uuid> dockID = bar ? std::optional<Uuid>(bar->dockID()) : std::nullopt;
    // Only play or pause is shown ahead of the reply; other commands leave the display until the
    // next reading. A playing track turns to paused, a paused or stopped one to playing, and an
    // unknown state stays unknown.
    if (command == MediaCommand::playPause) {
        const MediaNowPlaying &showing = surface_.media->nowPlaying();
        MediaPlaybackState turned = MediaPlaybackState::unknown;
        switch (showing.state()) {
        case MediaPlaybackState::playing:
            turned = MediaPlaybackState::paused;
            break;
        case MediaPlaybackState::paused:
        case MediaPlaybackState::stopped:
            turned = MediaPlaybackState::playing;
            break;
        case MediaPlaybackState::unknown:
            break;
        }
        // The title and artist are carried over, so that just the state changes.
        surface_.media->update(MediaNowPlaying(turned, showing.title(), showing.artist()));
    }
    const std::weak_ptr<WindowPreviewController> weak = weak_from_this();
    bridge->send(
        command, *shown_->player, shown_->app->pid(),
        [weak, title, dockID](std::optional<MediaControlFailure> failure) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (!failure) {
                // The player is read again 0.35 seconds later, to give it time to act on the
                // command. Reading at once could bring back the old state.
                if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
                    (void)loop->postAfter(mediaRefreshDelay, [weak] {
                        if (const auto later = weak.lock()) {
                            later->refreshMedia();
                        }
                    });
                }
                return;
            }
            // The optimistic state goes; the player's own takes its place.
            self->refreshMedia();
            // Without a dock ID, because the bar was gone when the command was sent, there is no
            // dock to report at.
            if (dockID && self->host_) {
                self->host_->report(
                    *failure == MediaControlFailure::notPermitted
                        ? formatText("Allow Moorlane to control %@ under System Settings › "
                                     "Privacy & Security › Automation, then try again.",
                                     {title})
                        : formatText("%@ did not respond. Try again in a moment.", {title}),
                    *dockID);
            }
        });
}

} // namespace moorlane
