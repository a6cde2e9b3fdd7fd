#include "Moorlane/docks/DockBarView.h"

#include "Moorlane/docks/BarBackground.h"
#include "Moorlane/docks/BarCoordinates.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/TileLayers.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "core/layout/Magnification.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/windows/Controls.h"
#include "platform/windows/DisplayLink.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

// Holds the tile layers; never takes the pointer, so clicks over tiles reach the bar.
class TilesView final : public platform::View {
  public:
    View *hitTest(Point /*inSuperview*/) override { return nullptr; }
};

// Fills the chosen regions with the pointer tint so the window server gives the bar the pointer
// there; takes no clicks itself.
class PointerCatchView final : public platform::View {
  public:
    PointerCatchView() : shape(std::make_shared<platform::ShapeLayer>()) {
        shape->fill = DockBarView::pointerTint();
        setLayer(shape);
        setWantsLayer(true);
        hidden = true;
    }
    View *hitTest(Point /*inSuperview*/) override { return nullptr; }

    const std::shared_ptr<platform::ShapeLayer> shape;
};

} // namespace

DockBarView::DockBarView()
    : pointerCatch_(std::make_shared<PointerCatchView>()),
      tabsView_(std::make_shared<DockTabsView>()), tilesView_(std::make_shared<TilesView>()),
      marker_(std::make_shared<platform::Layer>()), groupRing_(std::make_shared<platform::Layer>()),
      keyboardRing_(std::make_shared<platform::Layer>()),
      keyboardRingInner_(std::make_shared<platform::Layer>()) {
    // Without pointer regions the whole bar takes the pointer.
    setLayer(std::make_shared<platform::Layer>());
    setWantsLayer(true);
    layer()->background = pointerTint();
    // A layer of its own first, so the tiles view hosts layers and draws nothing itself.
    tilesView_->setLayer(std::make_shared<platform::Layer>());
    tilesView_->setWantsLayer(true);
    addSubview(pointerCatch_);
    addSubview(tabsView_);
    addSubview(tilesView_);
    const platform::Color accent =
        platform::systemColor(platform::SystemColor::controlAccent, platform::Appearance::light);
    platform::Layer &tilesLayer = *tilesView_->layer();
    marker_->background = accent;
    marker_->cornerRadius = 1.5;
    marker_->hidden = true;
    marker_->zPosition = 50;
    tilesLayer.addSublayer(marker_);
    keyboardRing_->borderWidth = 7;
    keyboardRing_->borderColor = platform::Color::black();
    keyboardRing_->cornerRadius = 7;
    // The white ring lies over the black one, whose border would cover it as its sublayer.
    keyboardRingInner_->borderWidth = 3;
    keyboardRingInner_->borderColor = platform::Color::white();
    keyboardRingInner_->cornerRadius = 5;
    // Over the tiles and under their remove badges (58), which the ring would cut through.
    keyboardRing_->zPosition = 57;
    keyboardRingInner_->zPosition = 57.5;
    keyboardRing_->hidden = true;
    keyboardRingInner_->hidden = true;
    tilesLayer.addSublayer(keyboardRing_);
    tilesLayer.addSublayer(keyboardRingInner_);
    groupRing_->borderWidth = 3;
    groupRing_->borderColor = accent;
    groupRing_->background = accent.withAlpha(0.18);
    groupRing_->zPosition = 55;
    groupRing_->hidden = true;
    tilesLayer.addSublayer(groupRing_);
    registeredDragTypes_ = {itemDragType, fileURLDragType, urlDragType};
    updateTrackingAreas();
}

const platform::Layer &DockBarView::tilesLayer() const { return *tilesView_->layer(); }

bool DockBarView::acceptsFirstMouse(const platform::Event & /*event*/) const { return true; }

DockBarView::~DockBarView() = default;

void DockBarView::configure(std::vector<Tile> newTiles, DockEdge edge, const DockMetrics &metrics,
                            std::optional<double> magnifiedSize, double barLength,
                            std::optional<TabStripPlacement> tabStrip) {
    static const DockSettings defaults;
    configure(std::move(newTiles), edge, metrics, magnifiedSize, defaults, barLength, tabStrip);
}

void DockBarView::setPointerRegions(std::optional<std::vector<Rect>> regions) {
    if (regions == pointerRegions_) {
        return;
    }
    pointerRegions_ = std::move(regions);
    const platform::LayerTransaction transaction;
    auto &catcher = static_cast<PointerCatchView &>(*pointerCatch_);
    if (!pointerRegions_) {
        catcher.shape->path = {};
        catcher.hidden = true;
        layer()->background = pointerTint();
        return;
    }
    // One path, so overlapping regions are not tinted twice.
    platform::BezierPath path;
    for (const Rect &region : *pointerRegions_) {
        path.append(platform::BezierPath::rect(region));
    }
    catcher.shape->path = std::move(path);
    catcher.hidden = false;
    layer()->background.reset();
}

platform::View *DockBarView::hitTest(Point inSuperview) {
    if (hidden || !frame().standardized().contains(inSuperview)) {
        return nullptr;
    }
    // The tab buttons take clicks only while the strip is really there: not concealed, and
    // not mostly faded by the magnified tiles.
    if (tabStrip_ && !tabsView_->hidden && !stripConcealed_ && magnifyProgress < 0.5) {
        const Point local = convertFromView(inSuperview, superview());
        if (tabsView_->frame().standardized().contains(local)) {
            View *button = tabsView_->hitTest(local);
            if (button != nullptr && button != tabsView_.get()) {
                return button;
            }
        }
    }
    return this;
}

void DockBarView::setStripConcealed(bool concealed, bool animated,
                                    std::function<void()> completion) {
    const bool changed = concealed != stripConcealed_;
    stripConcealed_ = concealed;
    if (!animated || !changed || !tabStrip_ || tabsView_->hidden) {
        layoutTabStrip();
        if (completion) {
            completion();
        }
        return;
    }
    const double seconds = reduceMotion ? stripReducedMotionSeconds
                           : concealed  ? stripConcealSeconds
                                        : stripRevealSeconds;
    const double alpha = stripAlpha();
    if (stripBackground) {
        stripBackground->animateAlpha(alpha * backgroundAlpha(), seconds, nullptr);
    }
    tabsView_->animateAlpha(alpha, seconds, [completion = std::move(completion)] {
        if (completion) {
            completion();
        }
    });
}

void DockBarView::syncLayers() {
    ++layerSyncs_;
    if (!tilesView_->layer()) {
        return;
    }
    const double scale = backingScale();
    const bool dark = widgetsAreDark(tintStyle);
    const platform::LayerTransaction transaction;
    platform::Layer &tilesLayer = *tilesView_->layer();
    std::set<std::string> seen;
    for (const Tile &tile : tiles) {
        const std::string identity = tile.identity();
        seen.insert(identity);
        switch (tile.slot) {
        case TileSlot::separator: {
            auto &line = separators_[identity];
            if (!line) {
                line = std::make_shared<platform::Layer>();
                tilesLayer.addSublayer(line);
            }
            line->background = foreground.withAlpha(highContrast ? 0.75 : 0.3);
            break;
        }
        case TileSlot::smallSpacer:
        case TileSlot::largeSpacer:
        case TileSlot::flexibleSpacer: {
            auto &outline = spacerOutlines_[identity];
            if (!outline) {
                outline = std::make_shared<platform::ShapeLayer>();
                outline->lineWidth = 1;
                outline->dash = {4, 3};
                outline->hidden = true;
                tilesLayer.addSublayer(outline);
            }
            outline->stroke = foreground.withAlpha(highContrast ? 0.8 : 0.35);
            break;
        }
        case TileSlot::icon:
            syncIconTile(tile, scale, dark);
            break;
        }
    }
    fitCaptions();
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->container->removeFromSuperlayer();
        it->second->dot->removeFromSuperlayer();
        it = layers_.erase(it);
    }
    std::erase_if(separators_, [&](const auto &entry) {
        if (seen.contains(entry.first)) {
            return false;
        }
        entry.second->removeFromSuperlayer();
        return true;
    });
    std::erase_if(spacerOutlines_, [&](const auto &entry) {
        if (seen.contains(entry.first)) {
            return false;
        }
        entry.second->removeFromSuperlayer();
        return true;
    });
    std::erase_if(busyIdentities,
                  [&](const std::string &identity) { return !seen.contains(identity); });
    schedulePrewarm(prewarmDelay);
}

void DockBarView::syncRemoveBadges() {
    if (!tilesView_->layer()) {
        return;
    }
    std::set<std::string> wanted;
    if (isEditing) {
        for (const Tile &tile : tiles) {
            if (tile.source.kind == Tile::Source::Kind::item) {
                wanted.insert(tile.identity());
            }
        }
    }
    std::erase_if(removeBadges_, [&](const auto &entry) {
        if (wanted.contains(entry.first)) {
            return false;
        }
        entry.second->removeFromSuperlayer();
        return true;
    });
    for (const std::string &identity : wanted) {
        auto &badge = removeBadges_[identity];
        if (!badge) {
            badge = std::make_shared<platform::Layer>();
            badge->background = platform::Color{0.17, 0.17, 0.17, 1};
            badge->zPosition = 58;
            auto minus = std::make_shared<platform::Layer>();
            minus->background = platform::Color::white();
            badge->addSublayer(minus);
            tilesView_->layer()->addSublayer(badge);
        }
        badge->borderColor = platform::Color::white().withAlpha(highContrast ? 1 : 0.85);
        badge->borderWidth = highContrast ? 2 : 1;
    }
}

void DockBarView::layoutRemoveBadges(std::span<const AxisRect> rects) {
    if (!metrics_) {
        return;
    }
    const double d = std::clamp(std::round(metrics_->iconSize * 0.36), 16.0, 22.0);
    const bool across = edge_ == DockEdge::bottom || edge_ == DockEdge::top;
    for (std::size_t i = 0; i < tiles.size() && i < rects.size(); ++i) {
        const auto found = removeBadges_.find(tiles[i].identity());
        if (found == removeBadges_.end()) {
            continue;
        }
        const Rect r = viewRect(rects[i]);
        Point centre{r.midX(), r.maxY() - d / 2};
        if (tiles[i].slot == TileSlot::icon) {
            centre = {r.minX() + 0.3 * d, r.maxY() - 0.3 * d};
        } else if (!across) {
            centre = {r.minX() + d / 2, r.midY()};
        }
        platform::Layer &badge = *found->second;
        badge.bounds = {{0, 0}, {d, d}};
        badge.position = centre;
        badge.cornerRadius = d / 2;
        if (!badge.sublayers().empty()) {
            platform::Layer &minus = *badge.sublayers().front();
            minus.bounds = {{0, 0}, {0.46 * d, 2}};
            minus.position = {0.27 * d + 0.23 * d, 0.5 * d};
        }
        badge.hidden = popoverOpen;
    }
}

double DockBarView::stripAlpha() const {
    return stripConcealed_ ? 0 : std::clamp(1 - magnifyProgress, 0.0, 1.0);
}

void DockBarView::layoutTabStrip() {
    if (!tabStrip_ || tabsView_->hidden || !metrics_) {
        if (stripBackground) {
            stripBackground->hidden = true;
        }
        return;
    }
    const DockMetrics &m = *metrics_;
    const double inset = std::min(tabStrip_->depth, 4 * m.layoutScale);
    // Beyond the bar, away from the display edge, a gap of `inset` from it.
    const Rect rect = viewRect({.start = tabStrip_->axisOffset + axisOrigin,
                                .length = tabStrip_->length,
                                .depth = m.thickness() + inset,
                                .thickness = tabStrip_->depth - inset});
    const double alpha = stripAlpha();
    if (tabsView_->frame() != rect) {
        tabsView_->setFrame(rect);
        tabsView_->setNeedsLayout();
    }
    // The strip lays out in unscaled points.
    const double scale = std::max(m.layoutScale, 0.000001);
    const Rect unscaled{{0, 0}, {rect.size.width / scale, rect.size.height / scale}};
    if (tabsView_->bounds() != unscaled) {
        tabsView_->setBounds(unscaled);
        tabsView_->setNeedsLayout();
    }
    // The buttons follow the new bounds before anything hits or draws them.
    tabsView_->layoutIfNeeded();
    tabsView_->alpha = alpha;
    if (stripBackground) {
        stripBackground->hidden = false;
        fillFrame(*stripBackground, rect);
        setCornerRadius(std::min(10.0, std::min(rect.width(), rect.height()) / 2),
                        *stripBackground);
        stripBackground->alpha = alpha * backgroundAlpha();
    }
}

std::vector<TileSlot> DockBarView::slots() const {
    std::vector<TileSlot> out;
    out.reserve(tiles.size());
    for (const Tile &tile : tiles) {
        out.push_back(tile.slot);
    }
    return out;
}

DockArrangement DockBarView::arrangement() const {
    if (!metrics_) {
        return {};
    }
    const Rect b = bounds();
    const bool across = edge_ == DockEdge::bottom || edge_ == DockEdge::top;
    const auto tileSlots = slots();
    return DockGeometry::arrangement(
        tileSlots, *metrics_,
        {.cursor = draggedIdentity ? std::nullopt : hoverCursor,
         .magnifiedSize = magnifiedSize_.value_or(metrics_->iconSize),
         .progress = magnifyProgress,
         .origin = axisOrigin,
         .barLength = barLength_ > 0 ? std::optional<double>(barLength_) : std::nullopt,
         .effectWidthFactor = 2.0,
         .cursorDepth = hoverDepth,
         .availableLength = across ? b.size.width : b.size.height});
}

BarCoordinates DockBarView::coordinates() const {
    std::optional<double> stripDepth;
    if (tabStrip_) {
        stripDepth = tabStrip_->depth;
    }
    return {.edge = edge_,
            .viewSize = bounds().size,
            .depthOffset =
                metrics_ ? BarCoordinates::depthOffsetFor(*metrics_, stripDepth, slideProgress)
                         : 0};
}

Rect DockBarView::viewRect(const AxisRect &rect) const { return coordinates().viewRect(rect); }

double DockBarView::thickness(const DockArrangement &arranged) const {
    return metrics_ ? BarGeometry::thickness(arranged, *metrics_) : 0;
}

std::optional<std::int64_t> DockBarView::tileIndex(Point point) const {
    if (!metrics_) {
        return std::nullopt;
    }
    return coordinates().tileIndex(point, arrangement().rects, *metrics_);
}

std::optional<std::size_t> DockBarView::indexOfTile(const std::string &identity) const {
    const auto found = std::find_if(tiles.begin(), tiles.end(),
                                    [&](const Tile &tile) { return tile.identity() == identity; });
    if (found == tiles.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - tiles.begin());
}

const Tile *DockBarView::tileNamed(const std::string &identity) const {
    const auto index = indexOfTile(identity);
    return index ? &tiles[*index] : nullptr;
}

std::int64_t DockBarView::insertionIndex(Point point, std::span<const AxisRect> rects) const {
    if (!metrics_) {
        return 0;
    }
    const bool leadingSwitcher =
        !tiles.empty() && tiles.front().source.kind == Tile::Source::Kind::tabSelection;
    return coordinates().insertionIndex(point, rects, *metrics_, leadingSwitcher);
}

DropTarget DockBarView::dropTarget(Point point, std::span<const AxisRect> rects) const {
    if (!metrics_) {
        return DropTarget::gap(0);
    }
    const auto tileSlots = slots();
    return coordinates().dropTarget(point, rects, tileSlots, *metrics_);
}

AxisRect DockBarView::markerRect(std::int64_t gap, std::span<const AxisRect> rects) const {
    if (!metrics_) {
        return {};
    }
    return BarGeometry::markerRect(gap, rects, *metrics_, axisOrigin);
}

std::optional<DockBarView::SwitcherPosition> DockBarView::tabSwitcherPosition() const {
    const auto owner = controller.lock();
    const DockSettings *settings = owner ? owner->currentSettings() : nullptr;
    if (settings == nullptr) {
        return std::nullopt;
    }
    const auto content = DockPanelController::tabContent(owner->dockID(), *settings);
    if (!content) {
        return std::nullopt;
    }
    const auto found =
        std::find_if(content->tabs.begin(), content->tabs.end(),
                     [&](const DockTab &tab) { return tab.id == content->selectedTabID; });
    if (found == content->tabs.end()) {
        return std::nullopt;
    }
    return SwitcherPosition{.index = found - content->tabs.begin(),
                            .count = static_cast<std::int64_t>(content->tabs.size())};
}

namespace {

// The overlay view that carries a background's tint, made on first use and kept.
void applyTint(std::optional<platform::Color> colour, platform::View &target) {
    static const std::string overlayID = "backgroundTint";
    std::shared_ptr<platform::View> overlay;
    for (const auto &subview : target.subviews()) {
        if (subview->identifier == overlayID) {
            overlay = subview;
            break;
        }
    }
    if (!overlay) {
        if (!colour) {
            return;
        }
        overlay = std::make_shared<platform::View>();
        overlay->setFrame(target.bounds());
        overlay->identifier = overlayID;
        overlay->setWantsLayer(true);
        overlay->layer()->masksToBounds = true;
        overlay->layer()->continuousCorners = true;
        target.addSubview(overlay);
    }
    overlay->layer()->background = colour;
    overlay->hidden = !colour;
}

} // namespace

void DockBarView::updateBackground(DockAppearance style, double opacity, bool reduceTransparency) {
    const std::string key = std::string(rawValue(style)) + "|" + (highContrast ? "true" : "false");
    const int version = platform::Platform::current().systemMajorVersion;
    if (key != backgroundKey_) {
        backgroundKey_ = key;
        appearanceStyle = style;
        if (background) {
            background->removeFromSuperview();
        }
        background = barBackground::make(style, highContrast, version);
        if (background) {
            addSubview(background, tilesView_.get());
        }
    }
    const std::string stripKey = tabStrip_ ? key : std::string();
    if (stripKey != stripBackgroundKey_) {
        stripBackgroundKey_ = stripKey;
        if (stripBackground) {
            stripBackground->removeFromSuperview();
        }
        stripBackground =
            stripKey.empty() ? nullptr : barBackground::make(style, highContrast, version);
        if (stripBackground) {
            addSubview(stripBackground, tabsView_.get());
        }
    }
    switch (style) {
    case DockAppearance::dark:
        tabsView_->setAppearance(platform::Appearance::dark);
        break;
    case DockAppearance::light:
        tabsView_->setAppearance(platform::Appearance::light);
        break;
    case DockAppearance::glass:
    case DockAppearance::clear:
        tabsView_->setAppearance(std::nullopt);
        break;
    }
    if (background) {
        background->alpha = barBackground::alpha(highContrast, reduceTransparency, opacity);
    }
    if (stripBackground) {
        stripBackground->alpha = background ? background->alpha : 0;
    }
    updateBorder();
    applyBackgroundTint();
}

void DockBarView::updateBorder() {
    const auto border = barBackground::border(highContrast, foreground);
    for (const auto *view : {&background, &stripBackground}) {
        auto *effect = dynamic_cast<platform::EffectView *>(view->get());
        // The glass draws its own edge.
        if (effect == nullptr || effect->material == platform::EffectView::Material::glass) {
            continue;
        }
        // A view with a layer draws only its layer: the material's flat fill goes there too, or
        // the background would show its border alone.
        effect->setWantsLayer(true);
        effect->layer()->background =
            platform::EffectView::fill(effect->material, effect->effectiveAppearance());
        effect->layer()->borderWidth = border.width;
        effect->layer()->borderColor = border.color;
    }
}

void DockBarView::applyBackgroundTint() {
    const bool systemDark = effectiveAppearance() == platform::Appearance::dark;
    const auto colour =
        barBackground::tintColor(backgroundTint, appearanceStyle, systemDark, highContrast);
    if (background) {
        applyTint(colour, *background);
    }
    if (stripBackground) {
        applyTint(colour, *stripBackground);
    }
}

void DockBarView::didChangeEffectiveAppearance() {
    foreground = barBackground::labelColor(
        barBackground::appearanceFor(appearanceStyle, effectiveAppearance()));
    updateBorder();
    applyBackgroundTint();
    syncLayers();
}

} // namespace moorlane
