// The panel of one dock: a borderless, non-activating window on the dock's edge of its display,
// with the label window beside it, the auto-hide (parking) and reveal state, the holds that keep
// it revealed, the overlap fade and whether it may take the keyboard. Made without a visible
// panel; update() lays it out and shows it, close() takes it off the screen.
//
//     auto controller = std::make_shared<DockPanelController>(dockID, host);
//     controller->update(screen, dock, tiles, settings, /*parks=*/true);   // shown, parked
//     controller->reveal();
//     controller->flash("Could not open “Atlas”.");                       // label, then gone
//     controller->close(/*fading=*/false, DockDiagnostics::Reason::configuration);
//
// The window is placed through DockPlacement and every tile counts as an icon slot; the bar's
// drawing, magnification and pointer handling replace the body of this class, not its
// interface. Timers run on the main loop and hold the controller weakly. Main thread only.
#pragma once

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/support/DockDiagnostics.h"
#include "Moorlane/tiles/Tile.h"
#include "core/foundation/Geometry.h"
#include "core/foundation/Uuid.h"
#include "core/layout/DockGeometry.h"
#include "core/model/DockConfig.h"
#include "platform/desktop/Screens.h"
#include "platform/runtime/WorkItem.h"
#include "platform/windows/Window.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockSettings;

// Hides a parked dock after a delay, unless cancelled or replaced first.
class DelayedDockHide {
  public:
    using Enqueue = std::function<platform::WorkItem(double delay, std::function<void()> work)>;

    DelayedDockHide(double delay, Enqueue enqueue)
        : delay(delay), enqueue(std::move(enqueue)), alive_(std::make_shared<bool>(true)) {}
    ~DelayedDockHide() { cancel(); }
    DelayedDockHide(const DelayedDockHide &) = delete;
    DelayedDockHide &operator=(const DelayedDockHide &) = delete;

    void cancel() {
        pending.cancel();
        pending = {};
        action = nullptr;
    }
    // Runs the action after `delay` while this value still exists.
    void schedule(std::function<void()> next) {
        cancel();
        action = std::move(next);
        pending = enqueue(delay, [alive = std::weak_ptr<bool>(alive_), this] {
            if (alive.lock() && action) {
                auto run = std::exchange(action, nullptr);
                run();
            }
        });
    }

    double delay;
    platform::WorkItem pending;
    std::function<void()> action;
    Enqueue enqueue;

  private:
    std::shared_ptr<bool> alive_;
};

class DockPanelController : public std::enable_shared_from_this<DockPanelController> {
  public:
    // Makes the panel's and the label's windows.
    using PresentWindow =
        std::function<std::shared_ptr<platform::Window>(const platform::WindowStyle &style)>;

    // What the controller asks of its manager, which lies above it.
    struct Host {
        PresentWindow presentWindow;
        // Runs work once on the main loop after a delay.
        DelayedDockHide::Enqueue after;
        // The features' bar observers at this moment, for drag notifications.
        std::function<std::vector<BarObserver *>()> observers;
        // The pointer entered the panel on its edge of that display.
        std::function<void(DockEdge edge, const std::string &displayUUID)> pointerPushes;
        // The window level of docks; the panel sits one above it.
        std::int64_t dockWindowLevel = 0;
    };

    // The windows of the installed platform (Platform::current()), its main loop and its
    // dock window level.
    static Host defaultHost();

    // Without a visible panel.
    DockPanelController(Uuid dockID, Host host);
    ~DockPanelController();
    DockPanelController(const DockPanelController &) = delete;
    DockPanelController &operator=(const DockPanelController &) = delete;

    const Uuid &dockID() const { return dockID_; }

    // Lays the panel out on the screen and shows it, parked when `parks` and nothing holds it.
    void update(const platform::ScreenRecord &screen, const DockConfig &config,
                const std::vector<Tile> &tiles, const DockSettings &settings, bool parks);
    // Takes the panel and its label off the screen: at once, or after a fade.
    void close(bool fading, DockDiagnostics::Reason diagnosticReason);
    // Lets the panel appear from transparent.
    void fadeIn();
    // Shows the text in the label beside the bar for a time that grows with its length.
    void flash(const std::string &text);
    // Slides a parked dock fully in.
    void reveal();
    // Parks the dock after its hide delay when it parks and nothing holds it.
    void scheduleHide();
    // 0.35 while an unheld, unparked dock that fades when overlapped covers a window; else 1.
    void refreshOverlapOpacity();
    // The panel may become the key window only while true.
    void setAllowsKeyFocus(bool allows);
    // The drag notifications a drag inside the bar sends to the observers.
    void dragBegan();
    void dragEnded();

    // How long a flashed text stays: max(4, min(15, 0.06 × characters + 2)) seconds.
    static double flashDuration(const std::string &text);

    // ---- State the manager reads and sets ----
    Rect barFrame{};
    std::optional<Rect> tabStripFrame{};
    bool parks = false;
    bool isParked = false;
    bool isExpanded = false;
    bool flashing = false;
    bool pointerInside = false;
    bool menuOpen = false;
    bool dragging = false;
    bool isHeldByShortcut = false;
    std::map<Uuid, std::string> extraHolds;
    std::optional<std::vector<Rect>> pointerRegions{};
    bool overlapsWindow = false;
    // Depth in points of the guarded strip along the panel's edge; 0 for none.
    double edgeGuardDepth = 0;

    DelayedDockHide &delayedHide() { return delayedHide_; }
    DockBarView &barView() { return barView_; }
    const DockBarView &barView() const { return barView_; }
    // Null until the first update.
    const std::shared_ptr<platform::Window> &panel() const { return panel_; }
    const std::shared_ptr<platform::Window> &label() const { return label_; }
    const std::string &labelText() const { return labelText_; }
    bool allowsKeyFocus() const { return allowsKeyFocus_; }
    DockGeometry::Footprint footprint() const { return footprint_; }
    bool isClosed() const { return closed_; }
    std::optional<DockDiagnostics::Reason> closeReason() const { return closeReason_; }
    const std::optional<DockConfig> &config() const { return config_; }

  private:
    bool isHeld() const;
    void park();
    void ensureWindows();

    Uuid dockID_;
    Host host_;
    DelayedDockHide delayedHide_;
    DockBarView barView_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<platform::Window> label_;
    std::string labelText_;
    platform::WorkItem labelHide_;
    bool allowsKeyFocus_ = false;
    bool fadesWhenOverlapped_ = false;
    bool closed_ = false;
    std::optional<DockDiagnostics::Reason> closeReason_;
    std::optional<DockConfig> config_;
    std::string displayUUID_;
    Rect windowFrame_{};
    Rect parkedFrame_{};
    DockGeometry::Footprint footprint_{};
};

} // namespace moorlane
