// The macOS Dock edge guards: one strip per place that the coexistence plan guards while the
// macOS Dock is kept hidden, shown on its display's screen, moved and closed in step with the
// plan, and the panels of the docks at that place told when the pointer arrives and leaves.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/SystemDockEdgeGuard.h"
#include "Moorlane/manager/DockManager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace moorlane {

void DockManager::syncEdgeGuards(const std::vector<Coexistence::Reservation> &guards,
                                 const std::map<std::string, const DisplayInfo *> &connected) {
    std::vector<DockPlace> wanted;
    for (const Coexistence::Reservation &guard : guards) {
        const DockPlace place{guard.displayUUID, guard.edge};
        if (connected.contains(place.displayUUID) &&
            std::find(wanted.begin(), wanted.end(), place) == wanted.end()) {
            wanted.push_back(place);
        }
    }

    // Taken out of the list before they close: a closing guard reports a pointer that was
    // inside, and what that reaches may rebuild and find the list as it is meant to be.
    std::vector<std::shared_ptr<SystemDockEdgeGuard>> closing;
    for (auto found = edgeGuards_.begin(); found != edgeGuards_.end();) {
        if (std::find(wanted.begin(), wanted.end(), found->first) == wanted.end()) {
            closing.push_back(std::move(found->second));
            found = edgeGuards_.erase(found);
        } else {
            ++found;
        }
    }
    for (const auto &guard : closing) {
        guard->close();
    }

    const bool passThrough = edgeClampActive ? edgeClampActive() : edgeClamp_.isActive();
    for (const DockPlace &place : wanted) {
        // Looked up anew each time: showing reports a pointer already in the strip, and the
        // panels that hear of it may rebuild (and change this list) before show returns.
        std::shared_ptr<SystemDockEdgeGuard> guard;
        if (const auto found = edgeGuards_.find(place); found != edgeGuards_.end()) {
            guard = found->second;
        } else {
            const auto report = [weak = weak_from_this(), place](bool entered) {
                if (const auto manager = weak.lock()) {
                    manager->edgeGuardPointer(place, entered);
                }
            };
            try {
                guard = std::make_shared<SystemDockEdgeGuard>([report] { report(true); },
                                                              [report] { report(false); });
            } catch (const std::logic_error &) {
                // No window system: nothing can watch the edge.
                return;
            }
            edgeGuards_[place] = guard;
        }
        const auto display = connected.find(place.displayUUID);
        if (display != connected.end() && !didShutDown_) {
            guard->show(display->second->screen, place.edge, passThrough);
        }
    }
}

void DockManager::closeEdgeGuards() {
    const auto closing = std::exchange(edgeGuards_, {});
    for (const auto &[place, guard] : closing) {
        guard->close();
    }
}

void DockManager::edgeGuardPointer(const DockPlace &place, bool entered) {
    if (didShutDown_) {
        return;
    }
    // Kept alive while the panels hear of it: they may rebuild and close this very guard.
    std::shared_ptr<SystemDockEdgeGuard> pinned;
    if (const auto found = edgeGuards_.find(place); found != edgeGuards_.end()) {
        pinned = found->second;
    }
    // Found anew each time, in document order: the docks at that place that have a panel.
    std::vector<std::shared_ptr<DockPanelController>> panels;
    for (const DockConfig &dock : settings->docks) {
        if (dock.displayUUID != place.displayUUID || dock.edge != place.edge) {
            continue;
        }
        if (const auto found = controllers_.find(dock.id);
            found != controllers_.end() && found->second->panel()) {
            panels.push_back(found->second);
        }
    }
    for (const auto &panel : panels) {
        if (entered) {
            panel->pointerEntered();
        } else {
            panel->pointerExited();
        }
    }
}

} // namespace moorlane
