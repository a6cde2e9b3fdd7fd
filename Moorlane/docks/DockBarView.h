// The bar view of one dock panel: the panel's content view, which catches the pointer where the
// dock is (black at alpha 0.02, everywhere when there are no pointer regions) and lets it through
// elsewhere. Until the bar draws its tiles it keeps what its panel gives it: the tiles, the edge,
// the metrics, the magnified size, the bar length and where the tab strip lies. Magnification
// and the slide follow their targets on the bar's frame clock (DockBarMotion.cpp).
//
//     bar->configure(tiles, DockEdge::bottom, metrics, 64.0, 600, std::nullopt);
//     bar->setPointerRegions(std::vector<Rect>{{{0, 0}, {600, 70}}});
//     bar->slideTarget = 0;
//     bar->startAnimating();              // the controller hears slideOutDidEnd()
//
// The manager may replace tiles in place and ask for a re-sync of layers and accessibility. It
// refers to its controller weakly. Main thread only.
#pragma once

#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/docks/DropKind.h"
#include "Moorlane/docks/DropServices.h"
#include "Moorlane/docks/DropTargeting.h"
#include "Moorlane/kit/BarInteraction.h"
#include "Moorlane/tiles/Tile.h"
#include "core/layout/AxisRect.h"
#include "core/layout/DockMetrics.h"
#include "core/layout/DropTarget.h"
#include "core/model/ContentContext.h"
#include "core/model/DockBackgroundTint.h"
#include "core/model/DockOptions.h"
#include "core/model/ScrollStepper.h"
#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "platform/graphics/Color.h"
#include "platform/runtime/Timer.h"
#include "platform/windows/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

struct BarCoordinates;
class DockPanelController;
class TileLayers;
class DockSettings;
namespace platform {
class AccessibleElement;
class Pasteboard;
enum class AccessibleNotification;
struct CustomAction;
class DisplayLink;
class Fonts;
class Image;
class Layer;
class ShapeLayer;
enum class CursorKind;
struct Bitmap;
} // namespace platform
class DockTabsView;

// A scroll event as the steppers read it.
ScrollSample scrollSample(const platform::Event &event);

class DockBarView final : public platform::View, public platform::DragDestination {
  public:
    DockBarView();
    ~DockBarView() override;

    // ---- State ----
    // -- What the panel's layout pass gives --
    std::vector<Tile> tiles;
    std::weak_ptr<DockPanelController> controller;
    // Where a bar's tab strip lies: offset along the bar from its start, length and depth.
    struct TabStripPlacement {
        double axisOffset = 0;
        double length = 0;
        double depth = 0;
        bool operator==(const TabStripPlacement &) const = default;
    };
    // With the settings as they are by default (the full form is below).
    void configure(std::vector<Tile> tiles, DockEdge edge, const DockMetrics &metrics,
                   std::optional<double> magnifiedSize, double barLength,
                   std::optional<TabStripPlacement> tabStrip);
    // The whole configuration of a layout pass: the tiles, geometry and the current settings,
    // from which the bar takes the dock's appearance, captions, indicators and contrast.
    void configure(std::vector<Tile> tiles, DockEdge edge, const DockMetrics &metrics,
                   std::optional<double> magnifiedSize, const DockSettings &settings,
                   double barLength, std::optional<TabStripPlacement> tabStrip);
    int configurations() const { return configurations_; }
    DockEdge edge() const { return edge_; }
    const std::optional<DockMetrics> &metrics() const { return metrics_; }
    std::optional<double> magnifiedSize() const { return magnifiedSize_; }
    double barLength() const { return barLength_; }
    const std::optional<TabStripPlacement> &tabStrip() const { return tabStrip_; }
    // The tab content the dock shows, and the one a drop in progress addresses.
    std::optional<ContentContext> shownContent;
    std::optional<ContentContext> dropContext;
    // Whether a hovered tile may show its name (from the dock's appearance).
    bool showLabels = true;

    // -- What the bar shows --
    // What the layout pass reads beyond the tiles: set by input, drops, hover and edit mode.
    bool showsWindowView = false;
    std::optional<std::string> menuIdentity;
    bool dragOver = false;
    // The label over a drop target: tile index and text.
    std::optional<std::pair<std::int64_t, std::string>> dropTag;
    DropKind dropKind = DropKind::gap;
    // Separators, spacer outlines, running dots and captions are drawn in it.
    platform::Color foreground = platform::Color::white();
    bool highContrast = false;
    bool showIndicators = true;
    bool captions = false;
    bool isEditing = false;
    std::optional<std::string> pressedIdentity;
    std::optional<DropTarget> pendingDropTarget;
    std::set<std::string> busyIdentities;
    bool popoverOpen = false;
    bool reduceMotion = false;
    DockAppearance appearanceStyle = DockAppearance::glass;
    DockAppearance tintStyle = DockAppearance::glass;
    DockBackgroundTint backgroundTint = DockBackgroundTint::none;

    // ---- Layout and drawing ----
    // The layout pass: every layer of the bar placed for the arrangement and the bar's state,
    // then the keyboard ring and the label the panel shows.
    void applyLayout();
    int layouts() const { return layouts_; }
    // The views: the bar's background and strip, the tiles view and the pointer catcher.
    void layout() override;
    // Gives the view the frame, and what it holds (its content, its hosted layers) its bounds.
    static void fillFrame(platform::View &view, const Rect &frame);
    // Rounds the view (and, for glass, its content) to the radius.
    static void setCornerRadius(double radius, platform::View &view);
    // Shows, places or removes the busy ring of a tile; `rect` in its container's coordinates.
    static void layoutBusyRing(TileLayers &layers, bool busy, Rect rect, bool reduceMotion);
    // Invisible, but the window server delivers the pointer where it is drawn.
    static constexpr platform::Color pointerTint() { return {0, 0, 0, 0.02}; }
    // Makes the regions of the panel that must take the pointer: black at alpha 0.02.
    platform::View &pointerCatch() { return *pointerCatch_; }
    double opacity() const { return alpha; }
    void setOpacity(double opacity) { alpha = opacity; }

    // -- Captions --
    // Measures the captions; nullptr: the installed platform's fonts, if any.
    const platform::Fonts *captionFonts = nullptr;
    // The lines every caption of the bar takes, 1 or 2 (set by the caption fitting).
    int captionLines = 1;
    // Chooses the line count of the bar's captions and each caption's scale.
    void fitCaptions();
    // The scale in 0.75 ... 1 at which the text fits `width` on `lines` lines, or none.
    static std::optional<double> captionScale(std::string_view text, double width, int lines,
                                              const platform::Fonts *fonts);
    // The label text of a tile: its title, and ": " and its status when it has one.
    static std::string labelText(const Tile &tile);

    // -- Tab strip --
    DockTabsView &tabsView() { return *tabsView_; }
    const DockTabsView &tabsView() const { return *tabsView_; }
    // Fades of the tab strip: concealing, revealing, and either with reduced motion.
    static constexpr double stripConcealSeconds = 0.2;
    static constexpr double stripRevealSeconds = 0.15;
    static constexpr double stripReducedMotionSeconds = 0.1;
    static constexpr double tabSwitchFadeSeconds = 0.15;
    bool stripConcealed() const { return stripConcealed_; }
    // Fades the strip when asked, it changed and it is shown; else lays it out at once. The
    // completion runs when the fade ends.
    void setStripConcealed(bool concealed, bool animated, std::function<void()> completion);
    // Places the tab strip beyond the bar, faded out while the tiles magnify.
    void layoutTabStrip();

    // -- Background, border and tint --
    // Behind the tab strip, and behind the bar; absent until the bar draws them.
    std::shared_ptr<platform::View> stripBackground;
    std::shared_ptr<platform::View> background;
    const std::string &backgroundKey() const { return backgroundKey_; }
    const std::string &stripBackgroundKey() const { return stripBackgroundKey_; }
    // Replaces the backgrounds only when the style, the contrast or the strip's presence
    // changed; alpha, border and tint are applied every time.
    void updateBackground(DockAppearance style, double opacity, bool reduceTransparency);
    void updateBorder();
    void applyBackgroundTint();
    // The foreground, border, tints and tile layers follow a change of the system appearance.
    void didChangeEffectiveAppearance() override;

    // -- Tile layers --
    // Brings the layers of tiles, separators and spacers in step with `tiles`: made once per
    // identity, redrawn only where the drawing changed, dropped with the tile.
    void syncLayers();
    int layerSyncs() const { return layerSyncs_; }
    // How many times a tile's drawing was redone, for proving that syncs redraw only changes.
    int tileRedraws() const { return tileRedraws_; }
    // Shows a remove badge on every item tile in edit mode, none outside it.
    void syncRemoveBadges();
    // Places the remove badges over the arranged tiles.
    void layoutRemoveBadges(std::span<const AxisRect> rects);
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
    platform::Layer &keyboardRingInner() { return *keyboardRingInner_; }

    // -- Icon rasters and recolouring --
    // What a tile's icon is drawn from at a pixel size: nullptr when it cannot be drawn. An
    // empty source: the tile has nothing to draw.
    using RasterSource = std::function<std::shared_ptr<const platform::Bitmap>(std::int64_t)>;
    // Pixels per point of the bar's window, else of the main screen, else 2.
    double backingScale() const;
    // Dark drawing for widget faces and tinted icons under `style` in this view.
    bool widgetsAreDark(DockAppearance style) const;
    // A folder or group tile's tint and whether it lies under the icon (else over it).
    struct TileTint {
        StackTint tint;
        bool under = false;
        bool operator==(const TileTint &) const = default;
    };
    static std::optional<TileTint> tint(const Tile &tile);
    // How the tile's icon is drawn at a pixel size, in the dark appearance or not.
    RasterSource rasterSource(const Tile &tile, bool dark) const;
    // The bitmap's shape in the colour, blended with 40 % white; nothing when it cannot be made.
    static std::shared_ptr<const platform::Bitmap> recolored(const platform::Bitmap &bitmap,
                                                             platform::Color color);
    // The pixel size of a tile's icon for its face rectangle; at rest it becomes `restPixels`.
    std::int64_t iconPixels(TileLayers &layers, Rect face, double scale) const;
    // A new screen scale redraws the icons at once, rescaled; a new window draws them again.
    void didChangeBackingProperties() override;
    void didMoveToWindow() override;

    // -- Geometry: bar terms and view coordinates --
    double axisOrigin = 0;
    std::vector<TileSlot> slots() const;
    // The tiles as drawn now, magnified by the hover; empty before the first configuration.
    DockArrangement arrangement() const;
    BarCoordinates coordinates() const;
    Rect viewRect(const AxisRect &rect) const;
    double thickness(const DockArrangement &arrangement) const;
    // Points in view coordinates.
    std::optional<std::int64_t> tileIndex(Point point) const;
    // The icon tile under the point for scrolling: each tile owns the whole depth of the bar
    // between itself and the screen edge. None without a controller or over a gap.
    std::optional<Tile> windowsTile(Point point) const;
    // The first tile with this identity and its index; none when no tile has it.
    std::optional<std::size_t> indexOfTile(const std::string &identity) const;
    const Tile *tileNamed(const std::string &identity) const;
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

    // ---- Motion ----
    // -- Magnification and slide (DockBarMotion.cpp) --
    double magnifyProgress = 0;
    double magnifyTarget = 0;
    double slideProgress = 1;
    double slideTarget = 1;
    // A slide has settled within this time: the slower one, out, takes 24 frames.
    static constexpr double slideSeconds = 0.45;

    // -- Hover --
    // The bar's tracking area (1667) follows the pointer where the window server gives it the
    // panel; while the pointer is over the bar the frame clock also polls it.
    using platform::View::mouseEntered;
    using platform::View::mouseExited;
    using platform::View::mouseMoved;
    void updateTrackingAreas() override;
    void mouseEntered(const platform::Event &event) override;
    void mouseMoved(const platform::Event &event) override;
    void mouseExited(const platform::Event &event) override;
    // The hover decision for one pointer position in screen space: the controller hears of it,
    // the tiles magnify around it, the wanted label and the cursor follow, and the features'
    // bar observers are told.
    void pointerMoved(Point screenPoint);
    // Collapses the hover: the observers hear it ended, magnification collapses, the label
    // goes, the pointer counts as gone.
    void endHover();
    std::optional<Point> hoverScreenPoint;
    // The pointer in bar terms while it hovers; the tile dragged out of this bar.
    std::optional<double> hoverCursor;
    std::optional<double> hoverDepth;
    std::optional<std::string> draggedIdentity;
    // The tile whose name label is wanted; the layout pass shows it.
    std::optional<std::string> labelIdentity;
    // The frame clock polls the pointer on every tick.
    bool followsPointer = false;
    std::optional<Point> followedPoint;

    // -- Animation --
    // Advances magnification and slide by `seconds`, lays out, and once both have settled
    // pauses the frame clock and tells the controller what ended.
    void stepAnimations(double seconds);
    // Both progress values are at their targets.
    bool animationSettled() const {
        return magnifyProgress == magnifyTarget && slideProgress == slideTarget;
    }
    // Makes sure the frame clock and the watchdog run until the animation settles; at the end
    // of a slide-out the controller hears slideOutDidEnd().
    void startAnimating();
    // Media time of the last frame tick (0: none since the clock resumed) and the last step.
    double lastTick = 0;
    double lastStep = 0;
    // Null until the bar first animates.
    platform::DisplayLink *displayLink() const { return displayLink_.get(); }
    bool watchdogRunning() const { return watchdog_.isRunning(); }

    // -- Launch bounce (DockBarBounce.cpp) --
    bool bounceOnLaunch = true;
    // After an activation, never before it: the tile bounces when the activation answered that
    // a launch began, bounceOnLaunch is on and its application (or every member of its group)
    // is not running yet; with reduced motion it pulses its opacity instead. `now` is the time
    // the records begin at. False when nothing was added.
    bool bounceAfterActivation(const Tile &tile, bool launched, double now);
    static constexpr double bounceHeightFactor = 0.42;
    static constexpr double bounceSeconds = 0.62;
    static constexpr double bounceRepeats = 10;
    static constexpr double pulseSeconds = 0.4;

    // -- Prewarming --
    // Arms one prewarm step `seconds` from now (at most one pending, none without
    // magnification); each step holds the bar weakly.
    void schedulePrewarm(double seconds);
    bool prewarmPending() const { return prewarmPending_; }
    // Draws up to `limit` magnified icons into the shared cache; the number drawn.
    int prewarmIconsNow(int limit);
    static constexpr double prewarmDelay = 0.05;
    static constexpr double prewarmHoverDelay = 0.5;

    // ---- Input ----
    // -- Pointer regions (panel coordinates); nullopt: the whole bar --
    // Equal regions change nothing.
    void setPointerRegions(std::optional<std::vector<Rect>> regions);
    const std::optional<std::vector<Rect>> &pointerRegions() const { return pointerRegions_; }
    // Tiles are no views: every point inside the bar is the bar's.
    View *hitTest(Point inSuperview) override;
    // The first click on an inactive application's dock acts at once.
    bool acceptsFirstMouse(const platform::Event &event) const override;

    // -- Pointer and keyboard (DockBarInput.cpp) --
    // A primary press becomes a click on a tile, a drag of it, a resize through a separator or a
    // move of a floating dock; a right click or a control-click opens a context menu; keys go
    // to edit mode, then to keyboard navigation; scrolling over the tab choice steps the tabs.
    using platform::View::keyDown;
    using platform::View::mouseDown;
    using platform::View::mouseDragged;
    using platform::View::mouseUp;
    using platform::View::rightMouseDown;
    using platform::View::scrollWheel;
    void mouseDown(const platform::Event &event) override;
    void mouseDragged(const platform::Event &event) override;
    void mouseUp(const platform::Event &event) override;
    void rightMouseDown(const platform::Event &event) override;
    void scrollWheel(const platform::Event &event) override;
    void keyDown(const platform::Event &event) override;
    // A press that may move a floating dock: where it began on screen, the tile under it.
    struct FloatingDockMove {
        Point start{};
        std::optional<std::string> identity;
        bool hasDragged = false;
    };
    struct ResizeStart {
        double size = 0;
        double depth = 0;
    };
    // A drag further than this from the press takes the tile out of the bar.
    static constexpr double dragThreshold = 5;
    static constexpr double floatingMoveThreshold = 2;
    Point mouseDownPoint{};
    std::optional<ResizeStart> resizeStart;
    std::optional<FloatingDockMove> floatingMove;
    bool isShowingMenu = false;
    ScrollStepper tabScroll;
    // The view rectangle of every tile of the current arrangement, in tile order.
    std::vector<Rect> tileViewRects() const;
    // The item tile whose remove badge (grown by a margin that shrinks for larger badges) is
    // under the point; none outside edit mode.
    std::optional<std::string> removeBadgeIdentity(Point point) const;
    // The position in the dock's item list that an insertion gap between drawn tiles stands
    // for: running applications, windows and the tab choice are skipped.
    std::int64_t layoutIndex(std::int64_t gap) const;

    // -- Menus and the bar's operations --
    // The bar's operations by identity, as a click or a context click runs them
    // (DockBarInput.cpp): false (or nothing) without a controller or such a tile.
    bool activateTile(const std::string &identity, ActivationContext::Modifiers modifiers,
                      ActivationContext::Source source);
    bool showMenu(const std::string &identity);
    void showMenu(Point at, const platform::Event *event, bool forBar, bool selectingTab);
    // Asks the manager to show the tab `delta` places from the shown one; false, changing
    // nothing, without a manager, tab content or such a tab (no wrapping around).
    bool stepTab(std::int64_t delta);

    // -- Dragging tiles out and moving floating docks (DockBarDragOut.cpp) --
    // Starts dragging the tile out of the bar with its payload (DockBarDragOut.cpp); a tile
    // that may not leave starts nothing.
    void beginDrag(std::size_t index, const platform::Event &event);
    // A drag out of the bar offers copy and move to the application's own destinations and
    // nothing to other applications; a tile that is an item and is dropped where nothing takes
    // it, farther than removalSlack from every dock, leaves its list through the manager.
    static constexpr double removalSlack = 40;
    // The frame of a tile's drag image in view coordinates: a spacer's own rectangle where it is
    // drawn; any other tile at its size without magnification, centred on the point.
    Rect dragImageFrame(std::size_t index, Point point) const;
    // What a spacer's drag shows: a dashed rounded outline in the foreground colour.
    std::shared_ptr<const platform::Image> spacerDragImage(Size size) const;
    static unsigned dragSourceMask(bool withinApplication);
    // The session ended: without an operation while the primary button is still down it was
    // cancelled and only the bookkeeping runs; otherwise finishDrag.
    void draggingEnded(Point screen, unsigned operation);
    void finishDrag(Point screen, unsigned operation);
    // Resets the drop state (context, target, tag, kind, dwell, dragged over) and lays out.
    void clearDrop();
    // The list the dragged tile was taken from (none for a dock that mirrors the macOS Dock).
    std::optional<ContentContext> dragSource;
    // This bar counts its drag in the manager's count of drags from the docks.
    bool ownDragActive = false;

    // -- Keyboard navigation (DockBarKeyboard.cpp) --
    // The tile keyboard navigation or edit mode has selected. Setting another one while the bar
    // is its key window's first responder moves the assistive focus there.
    const std::optional<std::string> &keyboardSelection() const { return keyboardSelection_; }
    void setKeyboardSelection(std::optional<std::string> identity);
    // Keys reach the bar while a tile is selected or it is in edit mode.
    bool acceptsFirstResponder() const override;
    // Tells assistive clients that the keyboard-selected tile has the focus, while the bar is
    // its key window's first responder; false when there was nothing to tell.
    bool postKeyboardFocus();

    // -- Edit mode (DockBarEditing.cpp) --
    // Enters or leaves the editing state: entering collapses the magnification and the hover
    // label; the remove badges, spacer outlines and the accessible separators follow.
    void setEditing(bool editing);
    // Edit mode's custom actions for the tile's element, while this bar is being edited; none
    // otherwise.
    std::vector<platform::CustomAction> editTileActions(const std::string &identity) const;
    // The windows feature's "Show Windows" for a tile of this bar: whether it is offered, and
    // opening it (false when it cannot be).
    bool canShowWindows(const std::string &identity) const;
    bool showWindows(const std::string &identity);
    // What an assistive client may do with a tile: edit mode's actions while this bar is being
    // edited, else "Show Windows" when it is offered.
    std::vector<platform::CustomAction> tileCustomActions(const std::string &identity);

    // ---- Drops (DockBarDrop.cpp) ----
    // Drag types the bar takes, in the order registered: the application's own items, file
    // URLs, URLs.
    static constexpr const char *itemDragType = "com.halvardsen.Moorlane.item";
    static constexpr const char *fileURLDragType = "public.file-url";
    static constexpr const char *urlDragType = "public.url";
    const std::vector<std::string> &registeredDragTypes() const { return registeredDragTypes_; }
    // A drag over the bar as a destination sees it: its pasteboard, whether it began in this
    // process (only then is a tile payload honoured), the source's operation mask, and the
    // session it belongs to (the payload is decoded once per session).
    struct DropDrag {
        const platform::Pasteboard &pasteboard;
        bool fromThisProcess = false;
        unsigned mask = 0;
        std::uint64_t sequence = 0;
        // The keys held, which choose between moving and copying files into a folder.
        platform::ModifierFlags modifiers{};
    };
    // The tile a drag dwells on, since when.
    std::optional<std::pair<std::string, double>> dwell;
    // Applications rest this long on an application tile before a drop makes a group.
    static constexpr double dwellSeconds = 0.7;
    // Tracking, with points in view coordinates: entering captures the shown content; both
    // reveal the dock, run the dwell, resolve and show the resolution; the operation shown.
    unsigned dropEntered(const DropDrag &drag, Point point);
    unsigned dropUpdated(const DropDrag &drag, Point point);
    // The drag left the bar, or ended: the drop state is cleared.
    void dropExited();
    void dropEnded();
    // Carries out what the resolution at the point promises; true when the drop was performed.
    bool performDrop(const DropDrag &drag, Point point);
    // What a drop at the point would do: target, operation, kind and tag.
    DropResolution resolveDropDetail(const DropDrag &drag, Point point);
    void showDrop(const DropResolution &resolution);
    void updateDwell(const DropDrag &drag, Point point);
    // The drag has rested on the tile for the dwell time; false for any other tile or index.
    bool dwellElapsed(std::int64_t index) const;
    bool groupsOnto(std::int64_t index, const std::vector<DockItem> &dragged) const;
    std::vector<DockItem> draggedApps(const DropDrag &drag);
    // The tile payload of the drag, or null (none, undecodable, or from another process).
    const DragPayload *payload(const DropDrag &drag);
    // The file URLs among the pasteboard's URLs, as paths.
    static std::vector<Path> fileURLs(const platform::Pasteboard &pasteboard);
    // The folder tile a rest of the drag would spring open.
    std::optional<std::int64_t> springFolder(const DropDrag &drag, Point point);
    std::optional<GroupSeed> groupSeed(std::int64_t index) const;
    // Moves or copies a dragged tile into the content at a list position in one commit.
    bool moveOrCopy(const DragPayload &payload, std::int64_t index,
                    const std::optional<ContentContext> &context, bool copy);
    // The bar as the window server's drag destination: each call as the one above with the
    // drag's location in the window; a rest on a folder that takes the files opens it.
    std::vector<std::string> registeredTypes() const override { return registeredDragTypes_; }
    unsigned entered(const platform::DraggingInfo &info) override;
    unsigned updated(const platform::DraggingInfo &info) override;
    void exited(const platform::DraggingInfo &info) override;
    void ended(const platform::DraggingInfo &info) override;
    bool perform(const platform::DraggingInfo &info) override;
    bool wantsPeriodicUpdates() const override { return true; }
    bool springLoading(const platform::DraggingInfo &info) override;
    void springActivated(const platform::DraggingInfo &info) override;

    // ---- Accessibility ----
    // The bar is a list for assistive clients: one element per accessible tile (icon tiles, and
    // in edit mode the separators and spacers that are items), then the tab strip while it shows.
    // Posts a notice about one of the bar's elements; empty: through the platform's
    // Accessibility, for a bar shown in a window (no assistive client sees another).
    std::function<void(platform::AccessibleElement &, platform::AccessibleNotification)>
        accessibilityPost;
    platform::AccessibleElement *accessibilityElement() override;
    // Brings the elements and their published statuses in step with `tiles`: the list is
    // remade (and its change posted) when the accessible identities changed or when forced; a
    // tile whose status changed since the last sync posts that, but for information tiles that
    // change all the time (clock, CPU, memory, GPU, timer).
    void syncAccessibility(bool force);
    int accessibilitySyncs() const { return accessibilitySyncs_; }
    // The tile elements, in tile order.
    const std::vector<std::shared_ptr<platform::AccessibleElement>> &accessibilityTiles() const {
        return accessibilityTiles_;
    }
    // What a screen reader says for the tile with that identity: its name and its status;
    // nothing when no tile has it.
    std::optional<std::string> accessibilityName(const std::string &identity) const;
    std::optional<std::string> accessibilityStatus(const std::string &identity) const;
    // The tile's rectangle on screen; the zero rectangle without a window or such a tile.
    Rect screenRect(const std::string &identity) const;

  private:
    // ---- State ----
    DockEdge edge_ = DockEdge::bottom;
    std::optional<DockMetrics> metrics_;
    std::optional<double> magnifiedSize_;
    double barLength_ = 0;
    std::optional<TabStripPlacement> tabStrip_;
    int configurations_ = 0;

    // ---- Layout and drawing ----
    void layoutIconTile(const Tile &tile, std::size_t index, const AxisRect &rect,
                        TileLayers &layers, double scale, std::optional<Rect> &labelRect);
    void syncIconTile(const Tile &tile, double scale, bool dark);
    // The shared icon cache's bitmap (through the controller's host), or a plain raster.
    std::shared_ptr<const platform::Bitmap>
    iconBitmap(const platform::Image &image, const std::string &key, std::int64_t pixels) const;
    // Width of the badge text per point of font size (semibold system font).
    static double badgeTextAspect(const std::string &text);
    double stripAlpha() const;
    double backgroundAlpha() const { return background ? background->alpha : 1; }
    std::shared_ptr<platform::View> pointerCatch_;
    std::shared_ptr<DockTabsView> tabsView_;
    bool stripConcealed_ = false;
    int layouts_ = 0;
    int layerSyncs_ = 0;
    int tileRedraws_ = 0;
    std::shared_ptr<platform::View> tilesView_;
    std::shared_ptr<platform::Layer> marker_;
    std::shared_ptr<platform::Layer> groupRing_;
    std::shared_ptr<platform::Layer> keyboardRing_;
    std::shared_ptr<platform::Layer> keyboardRingInner_;
    std::map<std::string, std::shared_ptr<TileLayers>> layers_;
    std::map<std::string, std::shared_ptr<platform::Layer>> separators_;
    std::map<std::string, std::shared_ptr<platform::ShapeLayer>> spacerOutlines_;
    std::map<std::string, std::shared_ptr<platform::Layer>> removeBadges_;
    std::string backgroundKey_;
    std::string stripBackgroundKey_;

    // ---- Motion ----
    void followPointer(const platform::Event &event);
    void tick(double now);
    void pollPointer();
    void watchdogFired();
    void updateHoverLabel();
    void tellPointerMoved(Point screenPoint);
    // Pushes the resize cursor over a separator and pops it when the pointer leaves it.
    void showResizeCursor(std::optional<platform::CursorKind> kind);
    void prewarmStep();
    std::unique_ptr<platform::DisplayLink> displayLink_;
    platform::Timer watchdog_;
    std::optional<platform::CursorKind> pushedCursor_;
    platform::TrackingArea::Id tracking_ = 0;
    bool prewarmPending_ = false;

    // ---- Input ----
    std::optional<std::vector<Rect>> pointerRegions_;
    // The press's distance from the dock's screen edge.
    double depthOf(Point point) const;
    bool visibleStripContains(Point point) const;
    // Opens the bar's or the pointed-at tile's menu for a control-click or a right click.
    void openContextMenu(const platform::Event &event);
    // The separator drag: the size applied in memory during the drag, written once at release.
    std::optional<double> resizedSize_;

    // -- Dragging tiles out and moving floating docks --
    class DragOutSource;
    void setOwnDrag(std::optional<ContentContext> source);
    void endOwnDrag();
    // The hover ends at once: no hover point, no magnification, the controller told.
    void settleAfterOwnDrag();
    // The closed hand shows from a floating dock's press to its release (one at a time).
    void pushFloatingCursor();
    void popFloatingCursor();
    std::shared_ptr<DragOutSource> dragOutSource_;
    // Lowers the count of the manager that this bar's drag raised, even after the controller
    // is gone.
    std::function<void(int delta)> dragLockOwner_;
    bool floatingCursorPushed_ = false;

    // -- Keyboard navigation and edit mode --
    std::optional<std::string> keyboardSelection_;
    // The edit mode of the manager is active for this dock.
    bool editModeActive() const;
    void selectForEditing(const std::string &identity);
    std::vector<platform::CustomAction> editAccessibilityActions() const;

    // ---- Drops ----
    DropServices *dropServices() const;
    bool refuseWithGuard(std::optional<TabError::Kind> error, const Uuid &dockID) const;
    bool performTileDrop(const DropDrag &drag, Point point, DropResolution resolution, bool copy);
    bool performFileDrop(const DropDrag &drag, Point point, DropResolution resolution,
                         const std::vector<Path> &files);
    DragPayloadReader dropPayloads_;
    std::vector<std::string> registeredDragTypes_;

    // ---- Accessibility ----
    class AccessibilityRoot;
    class TileAccessibilityElement;
    // Whether the tab strip is part of the list now.
    bool stripIsAccessible() const;
    // The strip's own element, or the stand-in the bar keeps for it.
    platform::AccessibleElement *stripElement();
    void postAccessibility(platform::AccessibleElement &element,
                           platform::AccessibleNotification notification);
    // Runs on the next turn of the main loop while the bar lives; false when it cannot (no
    // window).
    bool onNextTurn(std::function<void(DockBarView &)> work);
    platform::AccessibleElement *tileElement(const std::string &identity) const;
    std::shared_ptr<AccessibilityRoot> accessibilityRoot_;
    std::vector<std::shared_ptr<platform::AccessibleElement>> accessibilityTiles_;
    std::map<std::string, std::optional<std::string>> accessibilityValues_;
    int accessibilitySyncs_ = 0;
};

} // namespace moorlane
