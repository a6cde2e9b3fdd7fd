/*
 * Turns each batch of facts about the macOS Dock into a location, two sets of pointer targets and,
 * on request, a scene and push zones. look() replaces the stored facts and location and retargets
 * both trackers; the const methods answer from that state. Between looks, pointerMoved() and
 * expire() change only the trackers, so a scene built later combines the last facts with the
 * places held at that moment. Before the first look() there are no facts, so scene() is empty and
 * pushZones() gives no zones.
 */
#include "core/coexistence/SystemDockWatch.h"

#include <algorithm>
#include <map>

namespace moorlane {

namespace {

// Each screen's frame by its UUID; where two screens share one, the first's frame stands.
std::map<std::string, Rect> framesByDisplay(const std::vector<SystemDockScreen> &screens) {
    std::map<std::string, Rect> frames;
    for (const SystemDockScreen &screen : screens) {
        frames.try_emplace(screen.uuid, screen.frame);
    }
    return frames;
}

// The frame is y up, so the bottom strip starts at minY and the top one ends at maxY. For a frame
// from (0, 0) of 1440 by 900 the bottom strip covers y 0 to 4, the top one y 896 to 900 and the
// right one x 1436 to 1440.
Rect pushRect(const Rect &frame, DockEdge edge) {
    const double depth = SystemDockWatch::pushDepth;
    switch (edge) {
    case DockEdge::bottom:
        return {{frame.minX(), frame.minY()}, {frame.width(), depth}};
    case DockEdge::top:
        return {{frame.minX(), frame.maxY() - depth}, {frame.width(), depth}};
    case DockEdge::left:
        return {{frame.minX(), frame.minY()}, {depth, frame.height()}};
    case DockEdge::right:
        break;
    }
    return {{frame.maxX() - depth, frame.minY()}, {depth, frame.height()}};
}

} // namespace

SystemDockLocator::Location SystemDockWatch::look(const Facts &facts, double now) {
    // Stored before anything else because rememberedEdge() and windowDisplayUUID(), called below,
    // read facts_; set later, they would answer from the previous look.
    facts_ = facts;

    std::vector<SystemDockLocator::Display> displays;
    displays.reserve(facts.screens.size());
    for (const Screen &screen : facts.screens) {
        displays.push_back({screen.uuid, screen.bounds, screen.reservedEdge});
    }
    location_ = locator_.locate(displays, facts.sighting, now);

    // Asked after locate(), so that an edge the locator takes from this look already counts for
    // both sets of targets.
    const std::optional<DockEdge> remembered = rememberedEdge();
    auto slideInTargets =
        Coexistence::slideInTargets(location_, framesByDisplay(facts.screens), facts.preferredEdge,
                                    remembered, facts.chosenEdge, facts.avoidSystemDock);
    // Taken before setTargets() below: the slide-in tracker is given the places the arrival
    // tracker held coming into this look, not those left after its targets are replaced.
    const std::vector<DockPlace> foretold = arrival_.places();
    slideIn_.follow(location_, std::move(slideInTargets), foretold, now);

    auto arrivalTargets = Coexistence::arrivalTargets(
        location_, facts.screens, windowDisplayUUID(), facts.preferredEdge, remembered,
        facts.chosenEdge, facts.avoidSystemDock, facts.separateSpaces,
        facts.sighting.hiddenByMoorlane);
    arrival_.setTargets(std::move(arrivalTargets), now);
    return location_;
}

std::optional<DockEdge> SystemDockWatch::rememberedEdge() const {
    if (auto seen = locator_.lastSeenEdge()) {
        return seen;
    }
    return facts_ ? facts_->rememberedEdge : std::nullopt;
}

std::optional<std::string> SystemDockWatch::windowDisplayUUID() const {
    if (!facts_ || !facts_->sighting.windowBounds) {
        return std::nullopt;
    }
    const Rect &window = *facts_->sighting.windowBounds;
    // The window is compared with each screen's bounds, not its frame, because both are y down.
    // With displays spanning x 0 to 1440 and 1440 to 2880, a centre at x 1440 belongs to the
    // second. A centre outside every screen gives nothing.
    const Point centre{window.midX(), window.midY()};
    for (const Screen &screen : facts_->screens) {
        if (screen.bounds.contains(centre)) {
            return screen.uuid;
        }
    }
    return std::nullopt;
}

bool SystemDockWatch::pointerMoved(Point pointer, double now) {
    // Both trackers see every move, whatever the first one answered.
    const bool slideInChanged = !slideIn_.targets().empty() && slideIn_.pointerMoved(pointer, now);
    const bool arrivalChanged = !arrival_.targets().empty() && arrival_.pointerMoved(pointer, now);
    return slideInChanged || arrivalChanged;
}

bool SystemDockWatch::expire(double now) {
    // Both calls finish before their results are joined; joined directly with ||, a release in the
    // first tracker would skip the second and leave its due places held.
    const bool slideInChanged = slideIn_.expire(now);
    const bool arrivalChanged = arrival_.expire(now);
    return slideInChanged || arrivalChanged;
}

std::optional<double> SystemDockWatch::releaseDeadline() const {
    const std::optional<double> a = slideIn_.releaseDeadline();
    const std::optional<double> b = arrival_.releaseDeadline();
    // With deadlines 12.5 and 12.1 the answer is 12.1, so the caller wakes for the first release
    // and asks again for the other. With one deadline that one is returned, with none an empty
    // value.
    if (a && b) {
        return std::min(*a, *b);
    }
    return a ? a : b;
}

bool SystemDockWatch::watchesPointer() const {
    return !slideIn_.targets().empty() || !arrival_.targets().empty();
}

std::set<DockPlace> SystemDockWatch::watchedPlaces() const {
    std::set<DockPlace> places;
    for (const auto *tracker : {&slideIn_, &arrival_}) {
        for (const SystemDockSlideIn::Target &target : tracker->targets()) {
            places.insert(target.place);
        }
    }
    return places;
}

bool SystemDockWatch::wantsPointer(const std::set<DockPlace> &docks, std::size_t displayCount,
                                   bool anyDockOnScreen, bool avoidSystemDock,
                                   bool hiddenByUs) const {
    if (!avoidSystemDock || hiddenByUs) {
        return false;
    }
    // With two or more displays a dock on screen is enough, even when no place is watched. With a
    // single display one of the docks must stand on a watched place.
    if (displayCount >= 2 && anyDockOnScreen) {
        return true;
    }
    const std::set<DockPlace> watched = watchedPlaces();
    return std::any_of(docks.begin(), docks.end(),
                       [&](const DockPlace &place) { return watched.contains(place); });
}

std::optional<Coexistence::Scene> SystemDockWatch::scene() const {
    if (!facts_) {
        return std::nullopt;
    }
    const Facts &facts = *facts_;
    Coexistence::Scene scene;
    scene.location = location_;
    scene.slidIn = slideIn_.place();
    scene.arriving = arrival_.places();
    scene.windowDisplayUUID = windowDisplayUUID();
    scene.hiddenByUs = facts.sighting.hiddenByMoorlane;
    scene.preferredEdge = facts.preferredEdge;
    // Goes through the method rather than the facts' own field, so that an edge the locator has
    // seen wins over the remembered one, as it did in look().
    scene.rememberedEdge = rememberedEdge();
    scene.chosenEdge = facts.chosenEdge;
    scene.environment = facts.environment;
    scene.hideRequested = facts.hideRequested;
    scene.hideConsented = facts.hideConsented;
    scene.avoidSystemDock = facts.avoidSystemDock;
    scene.separateSpaces = facts.separateSpaces;
    scene.displays.reserve(facts.screens.size());
    for (const Screen &screen : facts.screens) {
        scene.displays.push_back({screen.uuid, screen.isMain, screen.isFullScreen});
    }
    return scene;
}

std::vector<SystemDockWatch::PushZone> SystemDockWatch::pushZones() const {
    std::vector<PushZone> zones;
    const auto current = scene();
    if (!current) {
        return zones;
    }
    const Coexistence::Outcome outcome = Coexistence::resolve(*current);
    // With the edge only assumed the macOS Dock may come in at any edge it can stand on.
    const std::vector<DockEdge> edges =
        outcome.edgeIsAssumed
            ? std::vector<DockEdge>{DockEdge::bottom, DockEdge::left, DockEdge::right}
            : std::vector<DockEdge>{outcome.edge};
    // facts_ is set here because scene() returned a value. The strips use the screen's frame, not
    // its bounds, to stay y up. Two screens give two zones when the edge is known and six while it
    // is assumed, grouped by screen.
    for (const Screen &screen : facts_->screens) {
        for (DockEdge edge : edges) {
            zones.push_back({screen.uuid, edge, pushRect(screen.frame, edge)});
        }
    }
    return zones;
}

} // namespace moorlane
