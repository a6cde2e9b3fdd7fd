// What window avoidance and make room take of the docks: the strips the shown docks reserve,
// the avoider's host over this manager, and the footprints of the bars that keep their space.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/placement/WindowAvoider.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "core/coexistence/WindowAvoidance.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"

#include <algorithm>

namespace moorlane {

namespace {

// Gives the height that the frames in this file are flipped with. Without a screens service, or
// with no screen connected, it is 0, so callers need no separate test for that case.
double firstScreenFrameHeight() {
    const platform::Screens *screens = platform::Platform::current().screens.get();
    if (screens == nullptr) {
        return 0;
    }
    const auto all = screens->screens();
    return all.empty() ? 0 : all.front().frame.height();
}

// The display's bounds in list space; its screen's frame when the window server knows none.
Rect listBounds(const DisplayInfo &display, double firstHeight) {
    // Bounds from the window server are returned as they are, since they are already in list
    // space. Only the fallback frame is flipped; flipping both would put known displays in the
    // wrong place.
    if (const platform::WindowServer *server = platform::Platform::current().windowServer.get()) {
        if (const auto bounds = server->displayBounds(display.displayID)) {
            return *bounds;
        }
    }
    return display.screen.frame.flippedIn(firstHeight);
}

// The docks as window avoidance sees them; held weakly, so that the avoider never keeps a
// manager alive.
class ManagerAvoiderHost final : public WindowAvoider::Host {
  public:
    explicit ManagerAvoiderHost(std::weak_ptr<DockManager> manager)
        : manager_(std::move(manager)) {}

    // Turns false as soon as the manager is destroyed or has shut down, whichever comes first.
    bool present() const override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown();
    }
    bool keepWindowsClear() const override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown() && manager->settings->keepWindowsClear;
    }
    std::vector<ReservedZone> avoidanceZones() const override {
        const auto manager = manager_.lock();
        return manager ? manager->avoidanceZones() : std::vector<ReservedZone>{};
    }
    // A manager that is gone yields an empty list. The first screen's height is read once before
    // the loop, so the displays of one answer are flipped by the same value.
    std::vector<ReservedAreaPayload::ConnectedDisplay> displays() const override {
        std::vector<ReservedAreaPayload::ConnectedDisplay> connected;
        const auto manager = manager_.lock();
        if (!manager) {
            return connected;
        }
        const double firstHeight = firstScreenFrameHeight();
        for (const DisplayInfo &display : manager->displays.value()) {
            connected.push_back(
                {display.displayID, display.uuid, listBounds(display, firstHeight)});
        }
        return connected;
    }
    void updatePollConditions() override {
        if (const auto manager = manager_.lock(); manager && !manager->didShutDown()) {
            manager->updatePollConditions();
        }
    }

  private:
    std::weak_ptr<DockManager> manager_;
};

} // namespace

// Builds at most one zone for a configured dock, in the order of the settings. A dock adds nothing
// while it has no controller, while its display is not connected, or when WindowAvoidance::zone
// finds none for it.
std::vector<ReservedZone> DockManager::avoidanceZones() const {
    std::vector<ReservedZone> zones;
    const double firstHeight = firstScreenFrameHeight();
    for (const DockConfig &dock : settings->docks) {
        const auto controller = controllers_.find(dock.id);
        // A dock whose parks flag is set reserves no strip, whether or not it is parked at this
        // moment: isParked is not consulted here.
        if (controller == controllers_.end() || !controller->second || controller->second->parks) {
            continue;
        }
        const auto &connected = displays.value();
        // The dock is matched by the display's UUID, which is what its configuration stores, and
        // not by displayID.
        const auto display =
            std::find_if(connected.begin(), connected.end(),
                         [&](const DisplayInfo &each) { return each.uuid == dock.displayUUID; });
        if (display == connected.end()) {
            continue;
        }
        const DockPanelController &panel = *controller->second;
        // Works on a copy of the frame, so widening it by the tab strip leaves the panel's own
        // barFrame alone.
        Rect bar = panel.barFrame;
        if (panel.tabStripFrame) {
            bar = bar.unionWith(*panel.tabStripFrame);
        }
        // The three rectangles must share list space: listBounds answers in it already, while the
        // base frame and the bar are flipped here by the same height that listBounds gets.
        if (const auto zone = WindowAvoidance::zone(dock, listBounds(*display, firstHeight),
                                                    panel.baseFrame.flippedIn(firstHeight),
                                                    bar.flippedIn(firstHeight))) {
            zones.push_back(*zone);
        }
    }
    return zones;
}

// Displays that report the same UUID count once, because the result is a set.
std::set<std::string> DockManager::connectedDisplayUUIDs() const {
    std::set<std::string> connected;
    for (const DisplayInfo &display : displays.value()) {
        connected.insert(display.uuid);
    }
    return connected;
}

// The start that depends on SystemDockControl. startWindowAvoidanceAlone skips that condition but
// keeps the one on the manager's own state.
void DockManager::startWindowAvoidance() {
    if (SystemDockControl::isEnabled()) {
        startWindowAvoidanceAlone();
    }
}

void DockManager::startWindowAvoidanceAlone() {
    // Hands out a host only between start and shutdown. weak_from_this gives a usable pointer only
    // if a shared_ptr owns the manager; otherwise the host would report itself as not present.
    if (didStart_ && !didShutDown_) {
        WindowAvoider::start(std::make_shared<ManagerAvoiderHost>(weak_from_this()));
    }
}

// The signature is cleared first and the sweep comes last, so the sweep neither meets a signature
// from before nor runs ahead of the newly published area. trustDidChange calls this before it
// touches the system dock.
void DockManager::avoidanceStartsOver() {
    WindowAvoider::clearSweepSignature();
    WindowAvoider::observeFrontmost();
    WindowAvoider::publishReservedArea(false);
    WindowAvoider::sweepIfNeeded();
}

// Room is made for the new footprints before the reserved area is published and windows are swept.
// Unlike avoidanceStartsOver, this keeps the sweep signature and leaves the frontmost observer as
// it is.
void DockManager::barsChangedForPlacement(const MakeRoomController::Footprints &footprints) {
    makeRoom_.reconcile(displays.value(), fullScreenDisplays.value(), settings.value(), footprints,
                        environment());
    WindowAvoider::publishReservedArea(false);
    WindowAvoider::sweepIfNeeded();
}

} // namespace moorlane
