// The dock manager's running memory of the macOS Dock: one value, changed on the main thread.
// Each look hands it the facts gathered about the macOS Dock; it runs the locator on them, works
// out where the macOS Dock is about to slide in over a dock and where it may arrive next, and
// keeps both in two slide-in trackers: `slideIn` (the display where it slides in now, hold depth
// 160) and `arrival` (the displays it may come to, hold depth 2). From what it holds it builds
// the coexistence scene, the thin push zones along the macOS Dock's edge and the answers by which
// the manager follows the pointer and releases held places.
//
//     SystemDockWatch watch(rememberedEdge);
//     watch.look(facts, now);                     // the locator's location
//     if (watch.pointerMoved(pointer, now)) { /* rebuild */ }
//     if (auto scene = watch.scene()) { Coexistence::resolve(*scene); }
//     watch.releaseDeadline();                    // when to call expire(now)
//
// No clock and no input or output: every time is the caller's monotonic `now`. Frames and push
// zones are in the screen space (y up); bounds and the macOS Dock's window in the global display
// space (y down).
#pragma once

#include "core/coexistence/CoexistenceScene.h"
#include "core/coexistence/DockPlace.h"
#include "core/coexistence/SystemDockLocator.h"
#include "core/coexistence/SystemDockScreen.h"
#include "core/coexistence/SystemDockSlideIn.h"
#include "core/environment/RuntimeEnvironment.h"
#include "foundation/Geometry.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

class SystemDockWatch {
  public:
    using Screen = SystemDockScreen;

    // One look at the macOS Dock.
    struct Facts {
        // In display-list order.
        std::vector<Screen> screens{};
        SystemDockLocator::Sighting sighting{};
        // From the macOS Dock's own preferences, from the per-machine memory, from the settings.
        std::optional<DockEdge> preferredEdge{};
        std::optional<DockEdge> rememberedEdge{};
        std::optional<DockEdge> chosenEdge{};
        // Carried unchanged into the scene.
        RuntimeEnvironment environment{RuntimeFacts{}};
        bool hideRequested = false;
        bool hideConsented = false;
        bool avoidSystemDock = false;
        bool separateSpaces = false;

        bool operator==(const Facts &) const = default;
    };

    // A thin strip along the macOS Dock's edge where the pointer pushes to call it.
    struct PushZone {
        std::string display;
        DockEdge edge = DockEdge::bottom;
        Rect rect{};

        bool operator==(const PushZone &) const = default;
    };

    static constexpr double pushDepth = 4;
    // The fade time published with the watch.
    static constexpr double fadeDuration = 0.12;
    static constexpr double arrivalHoldDepth = 2;

    explicit SystemDockWatch(std::optional<DockEdge> lastSeenEdge = std::nullopt)
        : locator_(lastSeenEdge) {}

    // Runs the locator on the facts and moves both trackers on.
    SystemDockLocator::Location look(const Facts &facts, double now);

    // The locator's last seen edge, else the facts' remembered one.
    std::optional<DockEdge> rememberedEdge() const;
    // The first screen whose bounds hold the centre of the macOS Dock's window (half-open).
    std::optional<std::string> windowDisplayUUID() const;

    // Feeds the pointer to every tracker that has targets; true when the places held by either
    // changed.
    bool pointerMoved(Point pointer, double now);
    // Releases the places of both trackers that are due; true when either released one.
    bool expire(double now);
    // The earlier of the two trackers' deadlines.
    std::optional<double> releaseDeadline() const;
    bool watchesPointer() const;
    std::set<DockPlace> watchedPlaces() const;
    // Whether the manager must follow the pointer, given the places where docks are shown.
    bool wantsPointer(const std::set<DockPlace> &docks, std::size_t displayCount,
                      bool anyDockOnScreen, bool avoidSystemDock, bool hiddenByUs) const;

    std::optional<Coexistence::Scene> scene() const;
    // Along the resolved edge of every screen (bottom, left and right while it is assumed),
    // pushDepth deep, on the screen's frame.
    std::vector<PushZone> pushZones() const;

    const SystemDockLocator &locator() const { return locator_; }
    const SystemDockSlideIn &slideIn() const { return slideIn_; }
    const SystemDockSlideIn &arrival() const { return arrival_; }
    const std::optional<Facts> &facts() const { return facts_; }
    const SystemDockLocator::Location &location() const { return location_; }

    bool operator==(const SystemDockWatch &) const = default;

  private:
    SystemDockLocator locator_;
    SystemDockSlideIn slideIn_{SystemDockSlideIn::releaseDepth};
    SystemDockSlideIn arrival_{arrivalHoldDepth};
    std::optional<Facts> facts_;
    SystemDockLocator::Location location_;
};

} // namespace moorlane
