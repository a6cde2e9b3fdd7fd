// The owner of one dock's window on one display: its panel (DockPanel), the bar view that is the
// panel's content, the label window beside it and its delayed hide. The manager makes one per
// shown dock and display, runs the layout pass on every rebuild and closes it when the dock is
// no longer shown; between passes the reveal, park and auto-hide machine, the frame rules and
// the key-focus rule change the panel.
//
//     auto controller = std::make_shared<DockPanelController>(dockID, manager.panelHost());
//     controller->edgeGuardDepth = 2;
//     controller->update(screen, dock, tiles, settings, /*parks=*/true);   // parked at once
//     controller->pointerEntered();            // revealed after the reveal delay
//     const Uuid token = controller->hold("information");
//     controller->endHold(token);              // parks again after the hide delay
//     controller->close(/*fading=*/true, DockDiagnostics::Reason::configuration);
//
// A pass whose inputs did not change (its state key, the full canonical text of them) does
// nothing visible. Everything the controller asks of the manager above it goes through Host.
// Scheduled work holds the controller weakly. Main thread only.
#pragma once

#include "Moorlane/docks/DelayedDockHide.h"
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanel.h"
#include "Moorlane/docks/LabelWindow.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/support/DockDiagnostics.h"
#include "Moorlane/tiles/Tile.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "core/layout/DockGeometry.h"
#include "core/layout/DockMetrics.h"
#include "core/layout/DockPlacement.h"
#include "core/model/ContentContext.h"
#include "core/model/DockConfig.h"
#include "core/model/DockTab.h"
#include "platform/access/AccessibleElement.h"
#include "platform/desktop/Screens.h"
#include "platform/runtime/WorkItem.h"
#include "platform/windows/Window.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockSettings;
class DropServices;
struct TabCommand;
namespace platform {
class Menu;
} // namespace platform

// What the controller asks of its manager, which lies above it. Every member may be empty:
// the controller then does without (no diagnostics, no polls, the manager not running).
struct DockPanelHost {
    // Makes the panel's and the label's windows.
    std::function<std::shared_ptr<platform::Window>(const platform::WindowStyle &style)> makeWindow;
    // Brings the panel on screen; by default in front whether or not the application is
    // active.
    std::function<void(platform::Window &)> presentWindow;
    // Runs work once on the main loop after a delay.
    DelayedDockHide::Enqueue after;
    // The features' bar observers at this moment, for drag notifications.
    std::function<std::vector<BarObserver *>()> observers;
    // The pointer entered the panel on its edge of that display, and stopped pushing.
    std::function<void(DockEdge edge, const std::string &displayUUID)> pointerPushes;
    std::function<void()> pointerStoppedPushing;
    // The edge the macOS Dock lives on; nothing while it is only assumed.
    std::function<std::optional<DockEdge>()> systemDockHomeEdge;
    // The window level of the system dock; the panel sits two above it.
    std::int64_t dockWindowLevel = 0;

    // The manager's current settings; nullptr when there are none.
    std::function<const DockSettings *()> settings;
    // Started and not shut down.
    std::function<bool()> runs;
    std::function<bool()> didShutDown;
    std::function<void()> updatePollConditions;
    // A revealed dock: the environment, macOS Dock, badge and Trash polls run at once.
    std::function<void()> firePollsOnReveal;
    // Records one panel event in the diagnostics journal, when one is open.
    std::function<void(DockDiagnostics::Kind kind, DockDiagnostics::State before,
                       DockDiagnostics::State after, DockDiagnostics::Reason reason,
                       const std::string &dockID, const std::optional<std::string> &displayID)>
        recordEvent;
    // Window tracking is usable now, so a window-view dock shows one tile per window.
    std::function<bool()> windowTrackingAvailable;
    // The render context of the tab the dock shows; nothing when none can be made.
    std::function<std::optional<RenderContext>(const Uuid &dockID)> renderContext;
    // Edit mode of the docks: whether it is active for a dock, selecting a tile in it, and the
    // actions it offers assistive clients on a bar being edited.
    std::function<bool(const Uuid &dockID)> editModeActive{};
    std::function<void(const std::string &identity)> selectForEditing{};
    std::function<std::vector<platform::CustomAction>()> barAccessibilityActions{};
    // Shows another tab of the dock's set, as stepping through the tabs asks; the manager
    // explains a refusal (an edit it refuses, a stale or missing address, a drag under way).
    std::function<void(const Uuid &dockID, const Uuid &tabID)> stepToTab{};
    // The manager's menu keyboard: the application's key window, and ordering one out.
    std::function<std::shared_ptr<platform::Window>()> keyWindow;
    std::function<void(const std::shared_ptr<platform::Window> &)> orderOutKeyWindow;
    // Commits edited settings as an interactive edit; false when refused (and reported).
    std::function<bool(DockSettings settings)> applyEdit;
    // Where the pointer is now (screen space).
    std::function<std::optional<Point>()> pointerLocation;
    // The system's accessibility display options.
    std::function<bool()> reduceMotion;
    std::function<bool()> reduceTransparency;
    std::function<bool()> increaseContrast;
    // The shared icon cache: the image's bitmap at a pixel size under a key (drawn and kept on
    // a miss; nullptr when it cannot be drawn), and whether the key holds that size already.
    std::function<std::shared_ptr<const platform::Bitmap>(const platform::Image &image,
                                                          std::string_view key, int pixels)>
        iconBitmap;
    std::function<bool(std::string_view key, int pixels)> iconCached;
    // The tab content the dock shows now; nothing when none can be made.
    std::function<std::optional<ContentContext>(const Uuid &dockID)> shownContent;

    // ---- The tab strip's commands ----
    // The dock's content may not be edited now; the manager explains a mirrored dock itself.
    std::function<bool(const Uuid &dockID)> refusesEditing;
    // Why the render context no longer matches the current settings; null while it does.
    std::function<std::exception_ptr(const RenderContext &context)> requireCurrent;
    // Tells the user next to the dock why a tab command was not carried out.
    std::function<void(std::exception_ptr error, const Uuid &dockID)> reportTabRejection;
    // Shows a tab picked in the dock's strip for the content the strip rendered: nothing while
    // the dock refuses edits, a report for content of another dock or outdated content, a beep
    // while a drag from a dock runs; otherwise now, or after the menu being tracked closes.
    std::function<void(const Uuid &tabID, const Uuid &dockID, const RenderContext &context)>
        showTab;
    // Runs any other tab command through the settings model, which asks and reports.
    std::function<void(const TabCommand &command, const RenderContext &context)> runTabCommand;
    // Runs the body (which tracks a menu) inside the manager's menu tracking, the window taking
    // the keyboard while the application is not active.
    std::function<void(const std::shared_ptr<platform::Window> &window,
                       const std::function<void()> &body)>
        trackMenu;

    // ---- The bar's input ----
    // What a click, a key or a drop on a tile does; true only when a launch began.
    std::function<bool(const Tile &tile, const Uuid &dockID, std::shared_ptr<platform::View> view,
                       Rect rect, ActivationContext::Modifiers modifiers,
                       ActivationContext::Source source)>
        activate{};
    // Edit mode removes the tile whose badge was pressed; edit mode and keyboard navigation
    // take a key of the bar (true: handled).
    std::function<void(const std::string &identity)> removeInEditMode{};
    std::function<bool(const platform::Event &event, platform::View &view)> editKeyDown{};
    std::function<bool(const platform::Event &event, platform::View &view)> navigationKeyDown{};
    // The context menu of a tile (none: the bar's) with the item-list position of the gap
    // pointed at, or the dock's tab choice; nullptr: no menu.
    std::function<std::shared_ptr<platform::Menu>(const Uuid &dockID,
                                                  const std::optional<Tile> &tile,
                                                  std::int64_t layoutIndex, bool selectingTab)>
        barMenu{};
    // The windows feature's scrolling over a tile (none over a gap); empty without the feature.
    std::function<void(const platform::Event &event, const std::optional<Tile> &tile,
                       const Uuid &dockID)>
        windowsScroll{};
    // The windows feature's "Show Windows" for a tile of the dock: whether it is offered, and
    // opening the tile's preview pinned (false when it cannot be); empty without the feature.
    std::function<bool(const Uuid &dockID, const std::string &identity)> canShowWindows{};
    std::function<bool(const Uuid &dockID, const std::string &identity)> showWindows{};
    // Applies normalised settings through the manager's funnel as a direct edit, written to the
    // file only with `persist`; a refusal is reported and gives false.
    std::function<bool(DockSettings settings, bool persist)> applySettings{};

    // ---- Dragging tiles out ----
    // Raises or lowers the manager's count of drags from the docks (never below 0).
    std::function<void(int delta)> changeInternalDrag{};
    // Whether a screen point lies on a shown dock grown by the slack.
    std::function<bool(Point screen, double slack)> isInsideAnyDock{};
    // Removes the item from the list the context designates in the dock, through the guarded
    // edit (refusals explained or reported by the manager); false when nothing was removed.
    std::function<bool(const Uuid &itemID, const std::optional<ContentContext> &source,
                       const Uuid &dockID)>
        removeDraggedItem{};
    // Tells the user that the dock shows the macOS Dock and offers an own list.
    std::function<void(const Uuid &dockID)> explainMirror{};

    // ---- Drops on the bar ----
    // The stacks feature, shelf, Trash and the manager's guarded edits as drops use them;
    // without it the bar takes no drops that need them.
    std::shared_ptr<DropServices> dropServices{};

    // ---- Edit mode's tile actions ----
    // The custom actions edit mode offers assistive clients on a tile of a bar being edited.
    std::function<std::vector<platform::CustomAction>(const std::string &identity)>
        tileAccessibilityActions{};
};

class DockPanelController : public std::enable_shared_from_this<DockPanelController> {
  public:
    using Host = DockPanelHost;

    // What a dock's tab strip and switcher show: the tabs of the set the dock shows.
    struct TabStripContent {
        std::vector<DockTab> tabs;
        Uuid selectedTabID{};
        bool shared = false;
        bool operator==(const TabStripContent &) const = default;
    };

    // The windows, main loop, pointer and dock window level of the installed platform
    // (Platform::current()); the manager's members stay empty.
    static Host defaultHost();

    // Without a visible panel.
    DockPanelController(Uuid dockID, Host host);
    ~DockPanelController();
    DockPanelController(const DockPanelController &) = delete;
    DockPanelController &operator=(const DockPanelController &) = delete;

    const Uuid &dockID() const { return dockID_; }

    // ---- The layout pass ----
    void update(const platform::ScreenRecord &screen, const DockConfig &config,
                const std::vector<Tile> &tiles, const DockSettings &settings, bool parks);
    // The state key of the last pass that changed something.
    const std::string &lastStateKey() const { return lastStateKey_; }

    // ---- Frame, pointer regions and queries ----
    // The parked band, the expanded or resting frame, joined with a shown on-demand strip.
    Rect currentFrame() const;
    void applyFrame();
    void setExpanded(bool expanded);
    void magnificationDidEnd();
    // Screen space; nothing: the whole panel is the dock's.
    std::optional<std::vector<Rect>> pointerRegions() const;
    bool letsPointerThrough(Point screenPoint) const;
    DockGeometry::Footprint footprint() const;
    std::optional<Rect> restingScreenRect(const std::string &tileIdentity) const;
    // `viewRect` in the bar view's coordinates.
    void showLabel(const std::string &text, Rect viewRect);
    void setAllowsKeyFocus(bool allows);
    bool allowsKeyFocus() const { return panel_.allowsKeyFocus(); }
    void previewFloatingMove(Size offset);
    void finishFloatingMove(Size offset);

    // ---- Reveal, park and auto-hide ----
    void reveal();
    void scheduleHide();
    void slideOutDidEnd();
    void pointerEntered();
    void pointerExited();
    // Keeps the dock revealed until the token is handed back.
    Uuid hold(const std::string &reason);
    // The holder lets go: the dock may park again.
    void endHold(const Uuid &token);
    // A menu of the dock opened or closed.
    void setMenuOpen(bool open);
    void dragWillBegin();
    void dragDidEnd();
    void reconcileHover();
    // 0.35 while a dock that fades when overlapped sits behind a window and nobody uses it;
    // otherwise 1. Set on the bar view, not the panel.
    void refreshOverlapOpacity();
    // Lets the panel appear from transparent over 0.12 s (not with reduced motion).
    void fadeIn();
    // Takes the panel and its label off the screen: at once, or after a fade of 0.12 s.
    void close(bool fading, DockDiagnostics::Reason diagnosticReason);

    // ---- The tab strip's share ----
    void refreshStripReveal();
    static std::optional<TabStripContent> tabContent(const Uuid &dockID,
                                                     const DockSettings &settings);
    static std::optional<TabStripContent> tabStripContent(const Uuid &dockID,
                                                          const DockSettings &settings);
    static double tabStripDepth(const Uuid &dockID, const DockSettings &settings, Rect area);
    static std::optional<DockBarView::TabStripPlacement>
    tabStripPlacement(const std::optional<Rect> &strip, Rect bar, DockEdge edge);
    static std::size_t switcherEndIndex(const std::vector<Tile> &tiles);
    // The dock's shown tab changed: an on-demand strip shows for 1.5 s (plus the conceal grace).
    void confirmTabChange();
    // A choice of the strip: a selection goes to the manager, which refuses it while a drag
    // from a dock runs (beep) and defers it while a menu tracks; any other command runs through
    // the settings model. A context of another dock or a stale one is reported, not applied.
    void performTabCommand(const TabCommand &command, const RenderContext &context);

    // ---- The label ----
    // Shows the text in the label beside the bar for a time that grows with its length.
    void flash(const std::string &text);
    // How long a flashed text stays: max(4, min(15, 0.06 × characters + 2)) seconds.
    static double flashDuration(const std::string &text);

    static constexpr double fadeSeconds = 0.12;
    static constexpr double overlapOpacity = 0.35;
    static constexpr double defaultRevealDelay = 0.2;

    // ---- State ----
    Rect barFrame{};
    Rect baseFrame{};
    std::optional<Rect> tabStripFrame{};
    std::optional<Rect> overlayStripFrame{};
    bool isStripRevealed = false;
    bool stripInFrame = false;
    std::uint64_t stripGeneration = 0;
    bool confirmsTabChange = false;
    double growth = 0;
    double extraDepth = 0;
    std::optional<double> effectiveMagnifiedSize{};
    bool parks = false;
    bool isParked = false;
    bool isExpanded = false;
    bool flashing = false;
    bool pointerInside = false;
    bool menuOpen = false;
    bool dragging = false;
    bool isHeldByShortcut = false;
    std::map<Uuid, std::string> extraHolds;
    bool overlapsWindow = false;
    bool suppressesLabel = false;
    // Depth of the macOS Dock edge guard on the dock's edge, set by the manager before a pass.
    double edgeGuardDepth = 0;
    double revealDelay = defaultRevealDelay;

    DockEdge edge() const { return edge_; }
    const DockMetrics &metrics() const { return metrics_; }
    const std::optional<DockPlacement> &placement() const { return placement_; }
    const std::optional<platform::ScreenRecord> &screen() const { return screen_; }
    bool revealPending() const { return pendingReveal_.pending(); }
    // Engaged: something keeps the dock out (the pointer, a menu, a drag, the shortcut, a hold).
    bool isEngaged() const;

    DelayedDockHide &delayedHide() { return delayedHide_; }
    DockBarView &barView() { return *barView_; }
    const DockBarView &barView() const { return *barView_; }
    DockPanel &dockPanel() { return panel_; }
    // Null without a window system.
    const std::shared_ptr<platform::Window> &panel() const { return panel_.shared(); }
    LabelWindow &label() const { return *label_; }
    const std::string &labelText() const { return label_->text(); }
    bool isClosed() const { return closed_; }
    std::optional<DockDiagnostics::Reason> closeReason() const { return closeReason_; }
    const std::optional<DockConfig> &config() const { return config_; }

  private:
    // The bar reads the tab content of the manager's current settings.
    friend class DockBarView;
    void setParks(bool parks);
    void park(bool animated);
    void scheduleReveal();
    void cancelReveal();
    void orderFront();
    bool runs() const;
    bool reduceMotion() const;
    const DockSettings *currentSettings() const;
    void record(DockDiagnostics::Kind kind, DockDiagnostics::State before,
                DockDiagnostics::State after, DockDiagnostics::Reason reason) const;
    DockDiagnostics::State visibility() const;
    bool wantsStrip() const;
    void concealStrip();
    void dropStripReveal();
    // Hands the strip's choices, menus and focus to this controller; once.
    void connectTabStrip();
    void hideLabel();
    // The dock panel's window level; the label stands one above it.
    std::int64_t panelLevel() const;
    // Every bar observer of the manager, in its order.
    void tellObservers(const std::function<void(BarObserver &)> &tell) const;

    Uuid dockID_;
    Host host_;
    DockPanel panel_;
    std::shared_ptr<DockBarView> barView_;
    std::unique_ptr<LabelWindow> label_;
    platform::WorkItem labelHide_;
    // Each flash's own: its timer hides the label only while no later flash has come.
    std::uint64_t flashGeneration_ = 0;
    DelayedDockHide delayedHide_;
    platform::WorkItem pendingReveal_;
    platform::WorkItem pendingStripHide_;
    platform::WorkItem pendingConfirmEnd_;
    std::optional<platform::ScreenRecord> screen_;
    DockEdge edge_ = DockEdge::bottom;
    DockMetrics metrics_;
    std::optional<DockPlacement> placement_;
    std::string lastStateKey_;
    bool lastFadesWhenOverlapped_ = false;
    bool closed_ = false;
    std::optional<DockDiagnostics::Reason> closeReason_;
    std::optional<DockConfig> config_;
};

} // namespace moorlane
