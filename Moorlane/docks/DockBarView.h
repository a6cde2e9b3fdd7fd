// The bar view of one dock panel: the panel's content view, which catches the pointer where the
// dock is (black at alpha 0.02, everywhere when there are no pointer regions) and lets it through
// elsewhere. Until the bar draws its tiles it keeps what its panel gives it: the tiles, the edge,
// the metrics, the magnified size, the bar length and where the tab strip lies; its slide state
// moves to its target in one step after a short time (at once with reduced motion).
//
//     bar->configure(tiles, DockEdge::bottom, metrics, 64.0, 600, std::nullopt);
//     bar->setPointerRegions(std::vector<Rect>{{{0, 0}, {600, 70}}});
//     bar->slideTarget = 0;
//     bar->startAnimating();              // the controller hears slideOutDidEnd()
//
// The manager may replace tiles in place and ask for a re-sync of layers and accessibility. It
// refers to its controller weakly. Main thread only.
#pragma once

#include "Moorlane/tiles/Tile.h"
#include "core/foundation/Geometry.h"
#include "core/layout/AxisRect.h"
#include "core/layout/DockMetrics.h"
#include "core/layout/DropTarget.h"
#include "core/model/DockBackgroundTint.h"
#include "core/model/DockOptions.h"
#include "platform/graphics/Color.h"
#include "platform/windows/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace moorlane {

struct BarCoordinates;
class DockPanelController;
class TileLayers;
namespace platform {
class Layer;
class ShapeLayer;
} // namespace platform
class DockTabsView;

class DockBarView final : public platform::View {
  public:
    // Where a bar's tab strip lies: offset along the bar from its start, length and depth.
    struct TabStripPlacement {
        double axisOffset = 0;
        double length = 0;
        double depth = 0;
        bool operator==(const TabStripPlacement &) const = default;
    };

    // Invisible, but the window server delivers the pointer where it is drawn.
    static constexpr platform::Color pointerTint() { return {0, 0, 0, 0.02}; }
    // How long a slide takes until the bar animates it frame by frame.
    static constexpr double slideSeconds = 0.2;
    // Fades of the tab strip: concealing, revealing, and either with reduced motion.
    static constexpr double stripConcealSeconds = 0.2;
    static constexpr double stripRevealSeconds = 0.15;
    static constexpr double stripReducedMotionSeconds = 0.1;

    DockBarView();
    ~DockBarView() override;

    std::vector<Tile> tiles;
    std::weak_ptr<DockPanelController> controller;

    // ---- What the panel's layout pass gives ----
    void configure(std::vector<Tile> tiles, DockEdge edge, const DockMetrics &metrics,
                   std::optional<double> magnifiedSize, double barLength,
                   std::optional<TabStripPlacement> tabStrip);
    int configurations() const { return configurations_; }
    DockEdge edge() const { return edge_; }
    const std::optional<DockMetrics> &metrics() const { return metrics_; }
    std::optional<double> magnifiedSize() const { return magnifiedSize_; }
    double barLength() const { return barLength_; }
    const std::optional<TabStripPlacement> &tabStrip() const { return tabStrip_; }
    DockTabsView &tabsView() { return *tabsView_; }
    const DockTabsView &tabsView() const { return *tabsView_; }

    // ---- Pointer regions (panel coordinates); nullopt: the whole bar ----
    // Equal regions change nothing.
    void setPointerRegions(std::optional<std::vector<Rect>> regions);
    const std::optional<std::vector<Rect>> &pointerRegions() const { return pointerRegions_; }
    void draw(platform::Canvas &canvas) override;
    // Tiles are no views: every point inside the bar is the bar's.
    View *hitTest(Point inSuperview) override;
    // The first click on an inactive application's dock acts at once.
    bool acceptsFirstMouse(const platform::Event &event) const override;
    // The bar's tracking area (1667) follows the pointer where the window server gives it the
    // panel: the controller hears the pointer arrive and leave.
    using platform::View::mouseEntered;
    using platform::View::mouseExited;
    void mouseEntered() override;
    void mouseExited() override;

    // ---- Layout, slide and hover ----
    double axisOrigin = 0;
    double slideProgress = 1;
    double slideTarget = 1;
    bool popoverOpen = false;
    bool reduceMotion = false;
    // The layout pass: the tab strip's place and fade.
    void applyLayout();
    int layouts() const { return layouts_; }
    // Moves the slide towards its target; at the end the controller hears of a slide-out.
    void startAnimating();
    // Collapses the hover: magnification ends, the label goes, the pointer counts as gone.
    void endHover();
    bool stripConcealed() const { return stripConcealed_; }
    // Fades the strip when asked, it changed and it is shown; else lays it out at once. The
    // completion runs when the fade ends.
    void setStripConcealed(bool concealed, bool animated, std::function<void()> completion);
    // Places the tab strip beyond the bar, faded out while the tiles magnify.
    void layoutTabStrip();

    // ---- Geometry: bar terms and view coordinates ----
    // The pointer in bar terms while it hovers; the tile dragged out of this bar.
    std::optional<double> hoverCursor;
    std::optional<double> hoverDepth;
    std::optional<std::string> draggedIdentity;
    double magnifyProgress = 0;
    // Behind the tab strip, and behind the bar; absent until the bar draws them.
    std::shared_ptr<platform::View> stripBackground;
    std::shared_ptr<platform::View> background;

    std::vector<TileSlot> slots() const;
    // The tiles as drawn now, magnified by the hover; empty before the first configuration.
    DockArrangement arrangement() const;
    BarCoordinates coordinates() const;
    Rect viewRect(const AxisRect &rect) const;
    double thickness(const DockArrangement &arrangement) const;
    // Points in view coordinates.
    std::optional<std::int64_t> tileIndex(Point point) const;
    std::int64_t insertionIndex(Point point, std::span<const AxisRect> rects) const;
    DropTarget dropTarget(Point point, std::span<const AxisRect> rects) const;
    AxisRect markerRect(std::int64_t gap, std::span<const AxisRect> rects) const;
    struct SwitcherPosition {
        std::int64_t index = 0;
        std::int64_t count = 0;
        bool operator==(const SwitcherPosition &) const = default;
    };
    // The shown tab among the dock's tabs, for the tab switcher tile.
    std::optional<SwitcherPosition> tabSwitcherPosition() const;

    double opacity() const { return alpha; }
    void setOpacity(double opacity) { alpha = opacity; }
    // Brings the layers of tiles, separators and spacers in step with `tiles`: made once per
    // identity, redrawn only where the drawing changed, dropped with the tile.
    void syncLayers();
    // Shows a remove badge on every item tile in edit mode, none outside it.
    void syncRemoveBadges();
    // Places the remove badges over the arranged tiles.
    void layoutRemoveBadges(std::span<const AxisRect> rects);
    // Brings the accessibility elements up to date with `tiles`.
    void syncAccessibility(bool /*force*/) { ++accessibilitySyncs_; }
    int layerSyncs() const { return layerSyncs_; }
    // How many times a tile's drawing was redone, for proving that syncs redraw only changes.
    int tileRedraws() const { return tileRedraws_; }

    // ---- Background, border and tint ----
    DockAppearance appearanceStyle = DockAppearance::glass;
    DockAppearance tintStyle = DockAppearance::glass;
    DockBackgroundTint backgroundTint = DockBackgroundTint::none;
    const std::string &backgroundKey() const { return backgroundKey_; }
    const std::string &stripBackgroundKey() const { return stripBackgroundKey_; }
    // Replaces the backgrounds only when the style, the contrast or the strip's presence
    // changed; alpha, border and tint are applied every time.
    void updateBackground(DockAppearance style, double opacity, bool reduceTransparency);
    void updateBorder();
    void applyBackgroundTint();
    // The foreground, border, tints and tile layers follow a change of the system appearance.
    void didChangeEffectiveAppearance() override;

    // ---- Tile layers ----
    // Separators, spacer outlines, running dots and captions are drawn in it.
    platform::Color foreground = platform::Color::white();
    bool highContrast = false;
    bool showIndicators = true;
    bool captions = false;
    bool isEditing = false;
    std::optional<std::string> pressedIdentity;
    std::optional<DropTarget> pendingDropTarget;
    std::set<std::string> busyIdentities;
    platform::View &tilesView() { return *tilesView_; }
    const platform::Layer &tilesLayer() const;
    const std::map<std::string, std::shared_ptr<TileLayers>> &tileLayers() const { return layers_; }
    const std::map<std::string, std::shared_ptr<platform::Layer>> &separators() const {
        return separators_;
    }
    const std::map<std::string, std::shared_ptr<platform::ShapeLayer>> &spacerOutlines() const {
        return spacerOutlines_;
    }
    const std::map<std::string, std::shared_ptr<platform::Layer>> &removeBadges() const {
        return removeBadges_;
    }
    platform::Layer &marker() { return *marker_; }
    platform::Layer &groupRing() { return *groupRing_; }
    platform::Layer &keyboardRing() { return *keyboardRing_; }
    int accessibilitySyncs() const { return accessibilitySyncs_; }

    // ---- Launch bounce (DockBarBounce.cpp) ----
    // After an activation, never before it: the tile bounces when the activation answered that
    // a launch began, the bounce option is on and its application (or every member of its
    // group) is not running yet; with reduced motion it pulses its opacity instead. `now` is
    // the time the records begin at. False when nothing was added.
    bool bounceAfterActivation(const Tile &tile, bool launched, bool bounceOption, double now);
    static constexpr double bounceHeightFactor = 0.42;
    static constexpr double bounceSeconds = 0.62;
    static constexpr double bounceRepeats = 10;
    static constexpr double pulseSeconds = 0.4;

  private:
    void finishSlide(std::uint64_t generation);
    void syncIconTile(const Tile &tile, double scale);
    double stripAlpha() const;
    double backgroundAlpha() const { return background ? background->alpha : 1; }

    DockEdge edge_ = DockEdge::bottom;
    std::optional<DockMetrics> metrics_;
    std::optional<double> magnifiedSize_;
    double barLength_ = 0;
    std::optional<TabStripPlacement> tabStrip_;
    std::shared_ptr<DockTabsView> tabsView_;
    std::optional<std::vector<Rect>> pointerRegions_;
    bool stripConcealed_ = false;
    std::uint64_t slideGeneration_ = 0;
    int configurations_ = 0;
    int layouts_ = 0;
    int layerSyncs_ = 0;
    int tileRedraws_ = 0;
    std::shared_ptr<platform::View> tilesView_;
    std::shared_ptr<platform::Layer> marker_;
    std::shared_ptr<platform::Layer> groupRing_;
    std::shared_ptr<platform::Layer> keyboardRing_;
    std::map<std::string, std::shared_ptr<TileLayers>> layers_;
    std::map<std::string, std::shared_ptr<platform::Layer>> separators_;
    std::map<std::string, std::shared_ptr<platform::ShapeLayer>> spacerOutlines_;
    std::map<std::string, std::shared_ptr<platform::Layer>> removeBadges_;
    int accessibilitySyncs_ = 0;
    std::string backgroundKey_;
    std::string stripBackgroundKey_;
};

} // namespace moorlane
