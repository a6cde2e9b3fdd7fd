// One look at the macOS Dock turned into what the docks act on: the edge it stands on (and
// whether that edge is only assumed), where it shows on each display, the coexistence plan and
// the places a rebuild keeps free. Beside the resolution stand the places where the macOS Dock
// may slide in or arrive next, which the watch follows.
//
//     Coexistence::Scene scene{.location = locator.locate(displays, sighting, now),
//                              .hideRequested = settings.hideSystemDock, ...};
//     const Coexistence::Outcome outcome = Coexistence::resolve(scene);
//     outcome.rebuild.reason(dock);   // systemDockVisible where it shows, and so on
//
// Pure functions of their arguments, safe on any thread. Where the displays report differing
// edges, the seen edge is the one of the smallest display UUID in string order, so that the same
// look always gives the same answer.
#pragma once

#include "core/coexistence/Coexistence.h"
#include "core/coexistence/DockPlace.h"
#include "core/coexistence/EdgeStretch.h"
#include "core/coexistence/RebuildPlan.h"
#include "core/coexistence/SystemDockLocator.h"
#include "core/coexistence/SystemDockScreen.h"
#include "core/coexistence/SystemDockSlideIn.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane::Coexistence {

struct Scene {
    // Where the locator sees the macOS Dock (its edges and slide-in display).
    SystemDockLocator::Location location{};
    // Where it has slid in over a dock.
    std::optional<DockPlace> slidIn{};
    // Where the watch sees it arriving.
    std::vector<DockPlace> arriving{};
    // The display holding the centre of its window.
    std::optional<std::string> windowDisplayUUID{};
    bool hiddenByUs = false;
    // From its own preferences, from earlier sightings, from the settings.
    std::optional<DockEdge> preferredEdge{};
    std::optional<DockEdge> rememberedEdge{};
    std::optional<DockEdge> chosenEdge{};
    // Passed on unchanged into the plan's input.
    RuntimeEnvironment environment{RuntimeFacts{}};
    bool hideRequested = false;
    bool hideConsented = false;
    bool avoidSystemDock = false;
    std::vector<Display> displays{};
    bool separateSpaces = false;

    bool operator==(const Scene &) const = default;
};

struct Outcome {
    DockEdge edge = DockEdge::bottom;
    // `edge` is the bottom fallback because no source gave one.
    bool edgeIsAssumed = false;
    // Where the macOS Dock shows, per display, after the slide-in and arrival corrections.
    std::map<std::string, DockEdge> edges{};
    Plan plan{};
    // One blocked place per reservation of the plan; nothing else.
    RebuildPlan rebuild{};

    bool operator==(const Outcome &) const = default;
};

Outcome resolve(const Scene &scene);

// The places on the slide-in display where the macOS Dock may come in: the one edge a source
// names, else bottom, left and right.
std::vector<SystemDockSlideIn::Target> slideInTargets(const SystemDockLocator::Location &location,
                                                      const std::map<std::string, Rect> &frames,
                                                      std::optional<DockEdge> preferredEdge,
                                                      std::optional<DockEdge> rememberedEdge,
                                                      std::optional<DockEdge> chosenEdge,
                                                      bool avoidSystemDock);

// The places on displays where the macOS Dock is not known to be but may arrive (with separate
// Spaces it follows the pointer there), each limited to the stretches of its edge that no other
// display touches.
std::vector<SystemDockSlideIn::Target> arrivalTargets(
    const SystemDockLocator::Location &location, std::span<const SystemDockScreen> screens,
    const std::optional<std::string> &windowDisplayUUID, std::optional<DockEdge> preferredEdge,
    std::optional<DockEdge> rememberedEdge, std::optional<DockEdge> chosenEdge,
    bool avoidSystemDock, bool separateSpaces, bool hiddenByUs);

// The stretches of the screen's edge that no other screen touches, in the screen space of its
// frame (y up): side edges are measured from the frame's top.
std::vector<EdgeStretch> exposedStretches(const SystemDockScreen &screen,
                                          std::span<const SystemDockScreen> others, DockEdge edge);

} // namespace moorlane::Coexistence
