// Tells when the pointer reaches one edge of one screen that the system dock may claim: a
// nearly invisible strip, 2 points thick, one level above the system dock, that reports the
// pointer entering and leaving it. Normally its own tracking area reports; while it lets mouse
// events pass through to what lies below, pointer-movement monitors compare the pointer with
// its frame instead (edges included).
//
//     auto guard = std::make_unique<SystemDockEdgeGuard>([&] { panels.pointerEntered(); },
//                                                        [&] { panels.pointerExited(); });
//     guard->show(screen, DockEdge::left, /*passThrough=*/false);
//     guard->show(screen, DockEdge::left, /*passThrough=*/true);   // the clamp is active
//     guard->close();                                               // reports a pending exit
//
// `entered` and `exited` are called only on a change: never twice in a row for one state. The
// monitors exist once while the guard is shown, and go with it. Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"
#include "platform/input/EventMonitors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace moorlane::platform {
class Window;
struct ScreenRecord;
struct WindowStyle;
} // namespace moorlane::platform

namespace moorlane {

class SystemDockEdgeGuard {
  public:
    static constexpr double thickness = 2;
    // Above the system dock, below the dock panels (+2).
    static constexpr std::int64_t levelAboveSystemDock = 1;
    // Black at this alpha: invisible, yet the window server gives the strip the pointer.
    static constexpr double stripAlpha = 0.01;

    struct Services {
        std::function<std::shared_ptr<platform::Window>(const platform::WindowStyle &)> makeWindow;
        std::int64_t dockWindowLevel = 0;
        // Asked each time monitors are installed; nullptr: none (as if refused).
        std::function<platform::EventMonitors *()> monitors;
        // Screen space.
        std::function<Point()> pointerLocation;

        // The installed platform's windows, monitors, pointer and dock level.
        static Services system();
    };

    // Makes the strip's window, hidden. std::logic_error when no window can be made.
    SystemDockEdgeGuard(std::function<void()> entered, std::function<void()> exited,
                        Services services = Services::system());
    ~SystemDockEdgeGuard();
    SystemDockEdgeGuard(const SystemDockEdgeGuard &) = delete;
    SystemDockEdgeGuard &operator=(const SystemDockEdgeGuard &) = delete;

    // The strip's frame along that edge of a screen frame (the full frame, not the visible
    // one). The top edge's strip lies along the top.
    static Rect stripFrame(Rect screenFrame, DockEdge edge);

    // Places the strip along the edge of the screen, lets mouse events through exactly when
    // `passThrough`, shows it, watches, and reports a pointer already in the strip at once.
    void show(const platform::ScreenRecord &screen, DockEdge edge, bool passThrough);
    // Hides the strip, stops watching and reports the pointer as gone if it was inside.
    void close();
    // The pass-through detection, for a point in screen space: nothing while the strip takes
    // mouse events itself (its tracking area decides then).
    void pointerMoved(Point screenPoint);

    bool isInside() const { return inside_; }
    std::size_t monitorCount() const { return monitors_.size(); }
    platform::Window &panel() { return *panel_; }

  private:
    void installMonitorsIfNeeded();
    void enter();
    void exit();

    std::function<void()> entered_;
    std::function<void()> exited_;
    Services services_;
    std::shared_ptr<platform::Window> panel_;
    bool inside_ = false;
    std::vector<platform::Monitor> monitors_;
    // The view's and the monitors' handlers hold this weakly.
    std::shared_ptr<SystemDockEdgeGuard *> self_;
};

} // namespace moorlane
