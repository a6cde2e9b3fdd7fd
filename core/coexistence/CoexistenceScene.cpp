#include "core/coexistence/CoexistenceScene.h"

#include "core/coexistence/SystemDockPin.h"

#include <algorithm>
#include <set>

namespace moorlane::Coexistence {

namespace {

constexpr DockEdge everyEdge[] = {DockEdge::bottom, DockEdge::left, DockEdge::right};

// The edge of the first entry outside the slide-in display; the map's order makes it the
// smallest display UUID, so the answer does not depend on how the entries were gathered.
std::optional<DockEdge> seenEdge(const std::map<std::string, DockEdge> &edges,
                                 const std::optional<std::string> &slidesInOn) {
    for (const auto &[display, edge] : edges) {
        if (display != slidesInOn) {
            return edge;
        }
    }
    return std::nullopt;
}

// The first source that names an edge the macOS Dock can stand on, alone; with none, every
// such edge.
std::vector<DockEdge> edgesToTry(std::initializer_list<std::optional<DockEdge>> sources) {
    for (const auto &source : sources) {
        if (source && *source != DockEdge::top) {
            return {*source};
        }
    }
    return {std::begin(everyEdge), std::end(everyEdge)};
}

// The rectangles that meet one of them grown by a margin, edges included, found through an
// order by left edge: each display pays for its neighbours, not for every display there is.
class Neighbourhood {
  public:
    explicit Neighbourhood(std::vector<Rect> rects) : rects_(std::move(rects)) {
        byMinX_.resize(rects_.size());
        for (std::size_t k = 0; k < rects_.size(); ++k) {
            byMinX_[k] = k;
            widest_ = std::max(widest_, rects_[k].maxX() - rects_[k].minX());
        }
        std::sort(byMinX_.begin(), byMinX_.end(), [&](std::size_t a, std::size_t b) {
            return rects_[a].minX() < rects_[b].minX();
        });
    }

    // The indices, ascending, of the rectangles other than `at` that meet rects[at] grown by
    // `margin`.
    std::vector<std::size_t> around(std::size_t at, double margin) const {
        const Rect &centre = rects_[at];
        const double left = centre.minX() - margin - widest_;
        auto k =
            std::lower_bound(byMinX_.begin(), byMinX_.end(), left,
                             [&](std::size_t index, double x) { return rects_[index].minX() < x; });
        std::vector<std::size_t> found;
        for (; k != byMinX_.end() && rects_[*k].minX() <= centre.maxX() + margin; ++k) {
            const Rect &other = rects_[*k];
            if (*k != at && other.maxX() >= centre.minX() - margin &&
                other.minY() <= centre.maxY() + margin && other.maxY() >= centre.minY() - margin) {
                found.push_back(*k);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

  private:
    std::vector<Rect> rects_;
    std::vector<std::size_t> byMinX_;
    double widest_ = 0;
};

// The exposed stretches of the screen's edge against the other screens' bounds, in the space of
// its frame.
std::vector<EdgeStretch> stretchesAlong(const SystemDockScreen &screen,
                                        std::span<const Rect> otherBounds, DockEdge edge) {
    std::vector<EdgeStretch> stretches =
        SystemDockPin::exposedSegments(screen.bounds, otherBounds, edge, 1);
    if (isHorizontal(edge)) {
        return stretches; // both spaces share x
    }
    // Along a side edge y runs down from the main display's top in the bounds and up in the
    // frame: measure from the display's own top in both.
    const double top = screen.frame.maxY();
    const double boundsTop = screen.bounds.minY();
    for (EdgeStretch &stretch : stretches) {
        stretch = {top - (stretch.upper - boundsTop), top - (stretch.lower - boundsTop)};
    }
    return stretches;
}

bool isFullScreen(const std::vector<Display> &displays, const std::string &uuid) {
    return std::any_of(displays.begin(), displays.end(), [&](const Display &display) {
        return display.uuid == uuid && display.isFullScreen;
    });
}

} // namespace

Outcome resolve(const Scene &scene) {
    const SystemDockLocator::Location &location = scene.location;
    Outcome outcome;
    auto &edges = outcome.edges;
    edges = location.edges;
    if (scene.slidIn && location.slidesInOn && scene.slidIn->displayUUID == *location.slidesInOn) {
        edges[scene.slidIn->displayUUID] = scene.slidIn->edge;
    }

    const EdgeChoice choice =
        systemDockEdge(scene.preferredEdge, seenEdge(edges, location.slidesInOn),
                       scene.rememberedEdge, scene.chosenEdge);
    outcome.edge = choice.edge;
    outcome.edgeIsAssumed = choice.assumed;

    std::optional<std::string> home = location.slidesInOn;
    if (!home && scene.windowDisplayUUID && edges.contains(*scene.windowDisplayUUID)) {
        home = scene.windowDisplayUUID;
    }

    for (const DockPlace &arrival : scene.arriving) {
        if (edges.contains(arrival.displayUUID)) {
            continue; // known already, or an earlier arrival on the same display
        }
        // Over a full-screen window the macOS Dock does not come in at its own edge.
        if (arrival.edge == choice.edge && isFullScreen(scene.displays, arrival.displayUUID)) {
            continue;
        }
        edges[arrival.displayUUID] = arrival.edge;
    }

    Input input;
    input.environment = scene.environment;
    input.hideRequested = scene.hideRequested;
    input.hideConsented = scene.hideConsented;
    input.avoidSystemDock = scene.avoidSystemDock;
    input.systemDock = SystemDock{.edge = choice.edge,
                                  .edgeIsAssumed = choice.assumed,
                                  .homeDisplayUUID = home,
                                  .hiddenByUs = scene.hiddenByUs,
                                  .visibleEdges = edges};
    input.displays = scene.displays;
    input.separateSpaces = scene.separateSpaces;
    input.policy.replaceYieldsInFullScreen = false;

    outcome.plan = plan(input);
    outcome.rebuild.add(outcome.plan);
    return outcome;
}

std::vector<SystemDockSlideIn::Target> slideInTargets(const SystemDockLocator::Location &location,
                                                      const std::map<std::string, Rect> &frames,
                                                      std::optional<DockEdge> preferredEdge,
                                                      std::optional<DockEdge> rememberedEdge,
                                                      std::optional<DockEdge> chosenEdge,
                                                      bool avoidSystemDock) {
    std::vector<SystemDockSlideIn::Target> targets;
    if (!location.slidesInOn || !avoidSystemDock) {
        return targets;
    }
    const auto frame = frames.find(*location.slidesInOn);
    if (frame == frames.end()) {
        return targets;
    }
    for (DockEdge edge : edgesToTry({preferredEdge, chosenEdge, rememberedEdge})) {
        targets.push_back({{*location.slidesInOn, edge}, frame->second});
    }
    return targets;
}

std::vector<SystemDockSlideIn::Target> arrivalTargets(
    const SystemDockLocator::Location &location, std::span<const SystemDockScreen> screens,
    const std::optional<std::string> &windowDisplayUUID, std::optional<DockEdge> preferredEdge,
    std::optional<DockEdge> rememberedEdge, std::optional<DockEdge> chosenEdge,
    bool avoidSystemDock, bool separateSpaces, bool hiddenByUs) {
    std::vector<SystemDockSlideIn::Target> targets;
    // Without separate Spaces the macOS Dock does not follow the pointer to another display.
    if (!avoidSystemDock || !separateSpaces || hiddenByUs || screens.size() < 2) {
        return targets;
    }
    const std::vector<DockEdge> edges = edgesToTry(
        {preferredEdge, seenEdge(location.edges, location.slidesInOn), chosenEdge, rememberedEdge});

    std::set<std::string> known;
    for (const auto &[display, edge] : location.edges) {
        known.insert(display);
    }
    if (location.slidesInOn) {
        known.insert(*location.slidesInOn);
    }
    if (windowDisplayUUID) {
        known.insert(*windowDisplayUUID);
    }

    // Only displays that meet one can cut its edge or hide the pointer from it: the margin
    // covers the edge tolerance and the point a pointer may rest beyond the edge.
    std::vector<Rect> allBounds;
    std::vector<Rect> allFrames;
    for (const SystemDockScreen &screen : screens) {
        allBounds.push_back(screen.bounds);
        allFrames.push_back(screen.frame);
    }
    const Neighbourhood boundsNear(std::move(allBounds));
    const Neighbourhood framesNear(std::move(allFrames));
    constexpr double margin = 1;
    std::vector<Rect> otherBounds;
    std::vector<Rect> otherFrames;
    for (std::size_t at = 0; at < screens.size(); ++at) {
        const SystemDockScreen &screen = screens[at];
        if (known.contains(screen.uuid)) {
            continue;
        }
        otherBounds.clear();
        otherFrames.clear();
        for (std::size_t other : boundsNear.around(at, margin)) {
            if (screens[other].uuid != screen.uuid) {
                otherBounds.push_back(screens[other].bounds);
            }
        }
        for (std::size_t other : framesNear.around(at, margin)) {
            if (screens[other].uuid != screen.uuid) {
                otherFrames.push_back(screens[other].frame);
            }
        }
        for (DockEdge edge : edges) {
            std::vector<EdgeStretch> exposed = stretchesAlong(screen, otherBounds, edge);
            if (!exposed.empty()) {
                targets.push_back(
                    {{screen.uuid, edge}, screen.frame, std::move(exposed), otherFrames});
            }
        }
    }
    return targets;
}

std::vector<EdgeStretch> exposedStretches(const SystemDockScreen &screen,
                                          std::span<const SystemDockScreen> others, DockEdge edge) {
    std::vector<Rect> otherBounds;
    otherBounds.reserve(others.size());
    for (const SystemDockScreen &other : others) {
        otherBounds.push_back(other.bounds);
    }
    return stretchesAlong(screen, otherBounds, edge);
}

} // namespace moorlane::Coexistence
