// The bar's configuration from a layout pass, the drawing state of its icon tiles, their
// bitmaps at pixel sizes (recoloured where a tint lies over the icon), and the prewarming of the
// shared icon cache with the magnified sizes while the pointer is away.
#include "Moorlane/docks/BarBackground.h"
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/TileLayers.h"
#include "Moorlane/docks/WidgetArtwork.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

// Which tab a content addresses: a change of it empties the busy set.
std::optional<std::pair<Uuid, Uuid>> iconsShownTab(const std::optional<ContentContext> &content) {
    if (!content) {
        return std::nullopt;
    }
    return std::pair{content->setID, content->tabID};
}

// Stricter than iconsShownTab: a new arrangement generation of the same set and tab is another
// address. configure then leaves dropContext as it was, although the busy set survives the same
// change.
bool iconsSameAddress(const ContentContext &a, const ContentContext &b) {
    return a.store == b.store && a.arrangement == b.arrangement &&
           a.arrangementGeneration == b.arrangementGeneration && a.setID == b.setID &&
           a.tabID == b.tabID;
}

// True even when such a tile has an icon: its picture goes through WidgetArtwork and depends on
// darkness. syncIconTile, rasterSource and prewarmIconsNow all ask here, so they agree on which
// tiles stay out of the icon cache.
bool iconsDrawnAsWidget(const Tile &tile) {
    return tile.source.kind == Tile::Source::Kind::tabSelection ||
           (tile.source.item && tile.source.item->kind == DockItemKind::action);
}

// A tile without an app of its own counts as running as soon as one of its members runs.
bool iconsRunning(const Tile &tile) {
    return tile.runningApp != nullptr || !tile.runningMembers.empty();
}

// The share of the tile's face the icon takes beside a caption.
double iconsCaptionFactor(const TileLayers &layers, int captionLines) {
    // Reads the caption layer and not the captions option, so a tile with an empty title keeps its
    // whole face. The layer must have been synced before the factor is used.
    if (layers.caption->hidden) {
        return 1;
    }
    // On a face of 100 points the icon gets 74 beside one line of caption and 62 beside two or
    // more.
    return captionLines < 2 ? 0.74 : 0.62;
}

// Casting NaN, or an infinity, to an integer is undefined behaviour, so such a value becomes 0,
// which iconBitmap answers with no bitmap.
std::int64_t iconsRounded(double value) {
    return std::isfinite(value) ? static_cast<std::int64_t>(std::round(value)) : 0;
}

} // namespace

// ---- Configuration ----

void DockBarView::configure(std::vector<Tile> newTiles, DockEdge edge, const DockMetrics &metrics,
                            std::optional<double> magnifiedSize, const DockSettings &settings,
                            double barLength, std::optional<TabStripPlacement> tabStrip) {
    // 1-2. A reordering counts as a change: the pressed tile and the drop no longer apply.
    const bool sameIdentities =
        std::equal(tiles.begin(), tiles.end(), newTiles.begin(), newTiles.end(),
                   [](const Tile &a, const Tile &b) { return a.identity() == b.identity(); });
    // Must follow the comparison above, which needs both the old and the new list; newTiles is not
    // to be read after this.
    tiles = std::move(newTiles);
    const auto owner = controller.lock();
    // Points into the controller, so it is valid just as long as owner holds it, here to the end
    // of the call.
    const DockPanelHost *host = owner ? &owner->host_ : nullptr;

    // 3. The content shown; a drop in progress follows it only within the same tab.
    if (owner) {
        // Stays empty if the host has no shownContent callback; the stored content is then
        // cleared, and the busy set too if a tab was shown before.
        std::optional<ContentContext> content;
        if (host->shownContent) {
            content = host->shownContent(owner->dockID());
        }
        if (iconsShownTab(content) != iconsShownTab(shownContent)) {
            busyIdentities.clear();
        }
        shownContent = content;
        if (dropContext && content && iconsSameAddress(*dropContext, *content)) {
            dropContext = content;
        }
    }

    // 4.
    tabStrip_ = tabStrip;
    edge_ = edge;
    metrics_ = metrics;
    magnifiedSize_ = magnifiedSize;
    barLength_ = barLength;

    // 5-9. The dock's appearance and options; a closing panel uses the global ones.
    const std::optional<Uuid> dockID = owner ? std::optional<Uuid>(owner->dockID()) : std::nullopt;
    const EffectiveDockAppearance appearance = settings.effectiveAppearance(dockID);
    showLabels = appearance.showLabels;
    showIndicators = appearance.showIndicators;
    const std::optional<DockConfig> config =
        dockID ? settings.dock(*dockID) : std::optional<DockConfig>();
    // host needs no null check here: config has a value only if dockID has one, and that takes an
    // owner.
    showsWindowView = config && config->wantsWindowView() && host->windowTrackingAvailable &&
                      host->windowTrackingAvailable();
    // A window view turns captions on even where the dock's own setting has them off.
    captions = showsWindowView || (config && config->captions.value_or(false));
    bounceOnLaunch = settings.bounceOnLaunch;

    // 10-11.
    if (!sameIdentities) {
        // A pass with the same identities in the same order skips this, so a press or a drop
        // survives a mere refresh of the tiles.
        pressedIdentity.reset();
        pendingDropTarget.reset();
        dropTag.reset();
        dwell.reset();
    }
    // Without a magnified size there is nothing to grow to. Progress left above 0 would keep
    // iconPixels off its resting path, so restPixels would no longer follow the layout.
    if (!magnifiedSize_) {
        magnifyProgress = 0;
        magnifyTarget = 0;
    }

    // 12-14. Contrast, colours and the background.
    if (host && host->increaseContrast) {
        // Without a host to ask, the last known contrast stays, whereas reduceTransparency below
        // falls back to false.
        highContrast = host->increaseContrast();
    }
    const bool reduceTransparency = host && host->reduceTransparency && host->reduceTransparency();
    // Set before foreground is worked out from it, and both before syncLayers: the captions, dots
    // and plates take their colours from these fields.
    tintStyle = appearance.appearance;
    foreground =
        barBackground::labelColor(barBackground::appearanceFor(tintStyle, effectiveAppearance()));
    backgroundTint = appearance.backgroundTint;
    updateBackground(appearance.appearance, appearance.backgroundOpacity, reduceTransparency);

    // 15.
    ++configurations_;
    // Syncing comes before layout: syncIconTile can leave a tile at 0 pixels when sizes change,
    // and the layout pass then gives it a real size. Layout also needs to know which captions are
    // hidden.
    syncLayers();
    syncRemoveBadges();
    syncAccessibility(false);
    applyLayout();
}

// ---- Icon tiles ----

void DockBarView::syncIconTile(const Tile &tile, double scale, bool dark) {
    // The lookup inserts an empty pointer for a new identity, and the layers are made just below.
    // The dot is a sibling of the container, not a child, so a bounce of the container does not
    // carry it along.
    auto &record = layers_[tile.identity()];
    if (!record) {
        record = std::make_shared<TileLayers>();
        tilesView_->layer()->addSublayer(record->container);
        tilesView_->layer()->addSublayer(record->dot);
    }
    TileLayers &l = *record;
    // Darkness is recorded just for tiles whose picture depends on it. The others hold nullopt, so
    // a switch between light and dark does not make their bitmaps stale.
    const std::optional<bool> wantedDark =
        tile.widgetFace || iconsDrawnAsWidget(tile) ? std::optional<bool>(dark) : std::nullopt;
    // 48 serves while no metrics have been set.
    const double iconSize = metrics_ ? metrics_->iconSize : 48;
    const bool sizesChanged = l.iconSize != iconSize || l.magnifiedSize != magnifiedSize_;
    const std::string signature = tile.signature();
    const bool stale = l.signature != signature || l.scale != scale || l.widgetDark != wantedDark;
    if (stale || sizesChanged) {
        // Only a new backing scale (or darkness) keeps the sizes, rescaled, so the icon does
        // not vanish until the layout pass gives it its real size.
        std::int64_t shown = 0;
        std::int64_t rest = 0;
        // An icon of 96 pixels at scale 2 becomes 96 * 1 / 2 = 48 at scale 1. A changed signature
        // alone also passes here with ratio 1, so 96 stays 96. The test for a scale above 0 keeps
        // a record that has none yet out of the division.
        if (stale && !sizesChanged && l.scale > 0) {
            shown = iconsRounded(static_cast<double>(l.shownPixels) * scale / l.scale);
            rest = iconsRounded(static_cast<double>(l.restPixels) * scale / l.scale);
        }
        ++tileRedraws_;
        l.restPixels = rest;
        l.clearImages();
        l.iconSize = iconSize;
        l.magnifiedSize = magnifiedSize_;
        l.widgetDark = wantedDark;
        // Forgetting the colour makes the tint step below see a difference for a tile that is
        // still recoloured, so it is shown again in its colour from the new source.
        l.recolor.reset();
        l.markedMissing = tile.isMissing;
        l.rasterFailed = false;
        l.show(shown, rasterSource(tile, dark));
        l.icon->contentsScale = scale;
        l.shadeMask->contentsScale = scale;
        // A window tile whose window is gone is dimmed like a minimized one.
        const bool dimmed =
            tile.isMissing || (tile.source.kind == Tile::Source::Kind::window &&
                               (!tile.source.window || tile.source.window->isMinimized));
        l.icon->opacity = dimmed ? 0.45F : 1.0F;
        l.updateMissingMark();
        l.missing->contentsScale = scale;
        if (tile.badge) {
            l.badgeText->text = *tile.badge;
            l.badgeText->contentsScale = scale;
            l.badgeAspect = badgeTextAspect(*tile.badge);
            l.badge->hidden = false;
        } else {
            l.badge->hidden = true;
        }
        // The tab switcher's card changes in place: a short fade shows the step.
        if (tile.source.kind == Tile::Source::Kind::tabSelection && !l.signature.empty() &&
            l.signature != signature && !sizesChanged && !reduceMotion) {
            // Not reached on a tile's first sync, when the stored signature is still empty, nor
            // when the icon sizes changed in the same pass.
            platform::Clock *clock = platform::Platform::current().clock.get();
            l.icon->addAnimation("tabSwitch",
                                 {.kind = platform::LayerAnimation::Kind::fadeTransition,
                                  .values = {0, 1},
                                  .duration = tabSwitchFadeSeconds,
                                  .beginTime = clock ? clock->monotonic() : 0});
        }
        // Stored last: the rescaling needs the old scale and the fade needs the old signature.
        l.signature = signature;
        l.scale = scale;
    }

    // Tint: a plate under the icon, or the icon recoloured.
    const auto tinted = tint(tile);
    const platform::Appearance look = effectiveAppearance();
    // A tint that recolours the icon hides the plate; the two forms are not combined.
    l.tintPlate->hidden = !tinted || !tinted->under;
    if (tinted && tinted->under) {
        l.tintPlate->background = barBackground::resolvedTint(tinted->tint, 0.55, tintStyle, look);
    }
    // For window tiles the plate shows focus instead. This overrides no tint, since tint() gives
    // nothing for a tile that is not an item.
    if (tile.source.kind == Tile::Source::Kind::window && tile.source.window) {
        const bool wide = showsWindowView && metrics_ && metrics_->iconLengthFactor > 1;
        // The focused window gets 0.22, or 0.4 in high contrast. Others get a faint plate in the
        // wide form, 0.08 or 0.18, and otherwise 0, which hides it.
        const double alpha = tile.source.window->isFocused ? (highContrast ? 0.4 : 0.22)
                             : wide                        ? (highContrast ? 0.18 : 0.08)
                                                           : 0;
        l.tintPlate->background = foreground.withAlpha(alpha);
        l.tintPlate->hidden = alpha == 0;
    }
    std::optional<platform::Color> recolor;
    if (tinted && !tinted->under) {
        recolor = barBackground::resolvedTint(tinted->tint, 1, tintStyle, look);
    }
    // Also true when a tint was removed: recolor is then empty, and the plain icon comes back.
    if (recolor != l.recolor) {
        l.recolor = recolor;
        l.recolored.clear();
        // The size is taken out and handed back to show, so that the layer no longer records the
        // old colour's bitmap as being on display at that size.
        const std::int64_t shown = std::exchange(l.shownPixels, 0);
        l.show(shown, rasterSource(tile, dark));
    }

    // Caption, running dot and the end of a launch bounce.
    if (captions && !tile.title.empty()) {
        l.caption->text = tile.title;
        l.caption->contentsScale = scale;
        l.caption->color = foreground;
        l.caption->align = showsWindowView && metrics_ && metrics_->iconLengthFactor > 1
                               ? platform::TextAlignment::left
                               : platform::TextAlignment::center;
        // Hiding or showing the caption also changes the icon's size, through iconsCaptionFactor.
        l.caption->hidden = false;
    } else {
        l.caption->hidden = true;
    }
    const bool running = iconsRunning(tile);
    l.dot->hidden = !running || !showIndicators || tile.source.kind == Tile::Source::Kind::window;
    l.dot->background = foreground.withAlpha(highContrast ? 1 : 0.85);
    // Acts on the step from not running to running, so wasRunning must be updated after this test.
    // Later syncs of a running app leave the container's animations alone.
    if (running && !l.wasRunning) {
        l.container->removeAnimation("bounce");
    }
    l.wasRunning = running;
}

// Measures at 100 points and divides by 100, giving the width per point of font size: a text 120
// wide yields 1.2, thus 12 at a size of 10. Without a font service 0.6 is assumed, whatever the
// text.
double DockBarView::badgeTextAspect(const std::string &text) {
    const platform::Fonts *fonts = platform::Platform::current().fonts.get();
    if (fonts == nullptr) {
        return 0.6;
    }
    return fonts->measure(text, platform::Font::system(100, platform::FontWeight::semibold)).width /
           100;
}

void DockBarView::didChangeBackingProperties() {
    syncLayers();
    applyLayout();
}

// Also called on leaving a window, when there is nothing to sync. On entering one, backingScale
// can take the window's scale instead of a screen's, and the icons are synced to it.
void DockBarView::didMoveToWindow() {
    if (window() != nullptr) {
        syncLayers();
    }
}

// ---- Appearance helpers ----

double DockBarView::backingScale() const {
    // Falls back from the window to the main screen, then to 2. A screen reporting a scale of 0 is
    // passed over, so its value cannot reduce bitmaps to nothing.
    if (const platform::Window *shown = window()) {
        return shown->backingScale();
    }
    if (const platform::Screens *screens = platform::Platform::current().screens.get()) {
        if (const auto main = screens->mainScreenID()) {
            for (const platform::ScreenRecord &screen : screens->screens()) {
                if (screen.displayID == *main && screen.backingScale > 0) {
                    return screen.backingScale;
                }
            }
        }
    }
    return 2;
}

bool DockBarView::widgetsAreDark(DockAppearance style) const {
    return barBackground::widgetsAreDark(style, effectiveAppearance());
}

// The under flag selects between a plate behind the icon and a recoloured icon. An item of another
// kind gets no tint, even if one is set on it.
std::optional<DockBarView::TileTint> DockBarView::tint(const Tile &tile) {
    const auto &item = tile.source.item;
    if (tile.slot != TileSlot::icon || tile.source.kind != Tile::Source::Kind::item || !item ||
        !item->tint) {
        return std::nullopt;
    }
    switch (item->kind) {
    case DockItemKind::folder:
        // A folder drawn as a stack keeps its own colours and gets a plate; with another tile
        // icon, the icon itself is recoloured.
        return TileTint{*item->tint, item->effectiveTileIcon() == StackTileIcon::stack};
    case DockItemKind::group:
        return TileTint{*item->tint, true};
    default:
        return std::nullopt;
    }
}

// ---- Rasters ----

std::shared_ptr<const platform::Bitmap> DockBarView::iconBitmap(const platform::Image &image,
                                                                const std::string &key,
                                                                std::int64_t pixels) const {
    // Checked before the narrowing to int. A size of 0 is normal here: it stands for a tile that
    // layout has not sized yet.
    if (pixels < 1 || pixels > platform::Image::maxRasterPixels) {
        return nullptr;
    }
    // The host's bitmap is final, even if null; the icon is rasterized here, without using the
    // key, only if there is no such callback.
    if (const auto owner = controller.lock(); owner && owner->host_.iconBitmap) {
        return owner->host_.iconBitmap(image, key, static_cast<int>(pixels));
    }
    auto made = image.rasterize(static_cast<int>(pixels));
    return made ? std::make_shared<const platform::Bitmap>(std::move(*made)) : nullptr;
}

DockBarView::RasterSource DockBarView::rasterSource(const Tile &tile, bool dark) const {
    if (tile.widgetFace) {
        // The face is copied into the function, so this source does not depend on the tile staying
        // alive.
        return [face = *tile.widgetFace, dark](std::int64_t pixels) {
            return WidgetArtwork::bitmap(face, pixels, dark);
        };
    }
    if (!tile.icon) {
        // An empty function, not one returning null, so it has to be tested before being called.
        return {};
    }
    if (iconsDrawnAsWidget(tile)) {
        return [image = tile.icon, dark](std::int64_t pixels) {
            return WidgetArtwork::bitmap(*image, pixels, dark);
        };
    }
    // Used at once by the sync or the layout pass, while the bar is there.
    return [this, image = tile.icon, key = tile.iconKey](std::int64_t pixels) {
        return iconBitmap(*image, key, pixels);
    };
}

std::shared_ptr<const platform::Bitmap> DockBarView::recolored(const platform::Bitmap &bitmap,
                                                               platform::Color color) {
    // Alpha is not checked because it is not used: the blend below is opaque, and the transparency
    // comes from the icon.
    const bool finite =
        std::isfinite(color.red) && std::isfinite(color.green) && std::isfinite(color.blue);
    if (!finite || !bitmap.isWellFormed()) {
        return nullptr;
    }
    // 60 % colour, 40 % white, opaque.
    const auto lighten = [](double c) { return std::clamp(c, 0.0, 1.0) * 0.6 + 0.4; };
    // Pure red (1, 0, 0) becomes (1, 0.4, 0.4); components outside 0 to 1 are clamped first.
    const platform::Color blended{lighten(color.red), lighten(color.green), lighten(color.blue), 1};
    const auto source = platform::Image::fromBitmap(bitmap);
    const Size size = source->size();
    const auto drawing = platform::Image::drawn(
        size, [source, blended, size](platform::Canvas &canvas, platform::Appearance) {
            const Rect whole{{0, 0}, size};
            canvas.drawImage(*source, whole);
            // Hue and saturation of the colour over the icon's luminosity, then only where the
            // icon is, with its transparency.
            canvas.setBlendMode(platform::BlendMode::color);
            canvas.fill(platform::BezierPath::rect(whole), blended);
            canvas.setBlendMode(platform::BlendMode::destinationIn);
            canvas.drawImage(*source, whole);
        });
    // rasterize takes a single side, so the longer one is used to keep the picture at its own
    // pixel size. A bitmap of 64 by 32 is drawn in a square of 64.
    const int side = std::max(bitmap.width, bitmap.height);
    auto square = drawing->rasterize(side);
    if (!square || !square->isWellFormed()) {
        return nullptr;
    }
    if (bitmap.width == bitmap.height) {
        return std::make_shared<const platform::Bitmap>(std::move(*square));
    }
    // The raster fits the picture centred in a square: cut the bitmap's own size out of it.
    platform::Bitmap cut{.width = bitmap.width, .height = bitmap.height, .scale = bitmap.scale};
    cut.rgbaPremultiplied.resize(static_cast<std::size_t>(bitmap.width) *
                                 static_cast<std::size_t>(bitmap.height) * 4);
    // For 64 by 32 in a square of 64, left is 0 and top is 16, so rows 16 to 47 are copied. An odd
    // remainder rounds down, towards the top left.
    const int left = (side - bitmap.width) / 2;
    const int top = (side - bitmap.height) / 2;
    const auto row = static_cast<std::size_t>(bitmap.width) * 4;
    for (int y = 0; y < bitmap.height; ++y) {
        std::copy_n(square->pixel(left, top + y), row,
                    cut.rgbaPremultiplied.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
    return std::make_shared<const platform::Bitmap>(std::move(cut));
}

std::int64_t DockBarView::iconPixels(TileLayers &layers, Rect face, double scale) const {
    const std::int64_t pixels = iconsRounded(face.size.width * scale);
    // At rest the bitmap matches the face exactly, and its size is remembered for the next
    // magnification.
    if (magnifyProgress <= 0) {
        layers.restPixels = pixels;
        return pixels;
    }
    // While magnifying, one bitmap at the largest size the icon reaches.
    if (layers.restPixels > 0 && layers.restPixels >= pixels) {
        return layers.restPixels;
    }
    const double magnified = magnifiedSize_.value_or(0) * iconsCaptionFactor(layers, captionLines);
    // With scale 2, a magnified size of 96 and one caption line: 96 * 0.74 * 2 = 142.08, so 143
    // pixels. Each frame of the magnification then asks for the same size, unless the face itself
    // is larger.
    const double largest = std::ceil(scale * magnified);
    return std::max(pixels, std::isfinite(largest) ? static_cast<std::int64_t>(largest) : pixels);
}

// ---- Prewarming ----

void DockBarView::schedulePrewarm(double seconds) {
    // One pending step at a time: further calls are dropped, whatever delay they ask for.
    if (prewarmPending_ || !magnifiedSize_) {
        return;
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    // Set only once a main loop is known to exist; set earlier, a missing loop would block later
    // attempts for good.
    prewarmPending_ = true;
    // A pending step does not keep the bar alive; if the bar is gone by then, the step does
    // nothing.
    const auto weak = std::weak_ptr<platform::View>(weak_from_this());
    loop->postAfter(seconds, [weak] {
        if (const auto view = weak.lock()) {
            static_cast<DockBarView &>(*view).prewarmStep();
        }
    });
}

void DockBarView::prewarmStep() {
    // Cleared first, or the calls to schedulePrewarm below would return at once and the chain
    // would stop.
    prewarmPending_ = false;
    // A bar without a window ends the chain here; a later call to schedulePrewarm has to start it
    // again.
    if (window() == nullptr) {
        return;
    }
    // While the bar is in use the step is put off, not dropped.
    if (hoverScreenPoint || magnifyProgress > 0 || magnifyTarget > 0) {
        schedulePrewarm(prewarmHoverDelay);
        return;
    }
    // Draws one icon per step, so the main loop gets its turn in between. The chain ends by itself
    // when a step draws nothing.
    if (prewarmIconsNow(1) > 0) {
        schedulePrewarm(prewarmDelay);
    }
}

int DockBarView::prewarmIconsNow(int limit) {
    if (!magnifiedSize_ || hoverScreenPoint || magnifyProgress > 0 || magnifyTarget > 0) {
        return 0;
    }
    const auto owner = controller.lock();
    // Without the shared cache nothing drawn now would be there when the bar magnifies.
    if (!owner || !owner->host_.iconBitmap || !owner->host_.iconCached) {
        return 0;
    }
    const double scale = backingScale();
    int drawn = 0;
    for (const Tile &tile : tiles) {
        if (drawn >= limit) {
            break;
        }
        // Leaves just the tiles whose rasters come from iconBitmap; widget artwork does not go
        // through the shared cache.
        if (tile.slot != TileSlot::icon || tile.widgetFace || iconsDrawnAsWidget(tile) ||
            !tile.icon) {
            continue;
        }
        const auto found = layers_.find(tile.identity());
        if (found == layers_.end()) {
            continue;
        }
        const TileLayers &l = *found->second;
        // Has to give the same size as the largest one in iconPixels, including the caption factor
        // and the rounding up. A difference of one pixel would fill the cache with bitmaps that
        // are not asked for.
        const double wanted = *magnifiedSize_ * iconsCaptionFactor(l, captionLines) * scale;
        if (!std::isfinite(wanted)) {
            continue;
        }
        const auto target = static_cast<std::int64_t>(std::ceil(wanted));
        // Skips icons whose resting bitmap already suffices, as iconPixels would reuse it, sizes
        // that iconBitmap refuses, and those already cached. Skipped tiles do not count towards
        // the limit, so the next step moves on to the following icon.
        if (l.restPixels >= target || target > platform::Image::maxRasterPixels ||
            owner->host_.iconCached(tile.iconKey, static_cast<int>(target))) {
            continue;
        }
        // Counted only when something was drawn: an icon that cannot be drawn at this size
        // must not keep the chain running.
        if (owner->host_.iconBitmap(*tile.icon, tile.iconKey, static_cast<int>(target))) {
            ++drawn;
        }
    }
    return drawn;
}

} // namespace moorlane
