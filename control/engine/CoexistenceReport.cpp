/*
 * Condenses the settings, the display directory and the environment's facts about the macOS Dock
 * into one Coexistence::Plan, then words that plan as a JSON report, reasons and warnings.
 * coexistencePlan is the hub: it takes the edge from systemDockEdge, feeds in the connected
 * displays, calls Coexistence::plan and lets dropGuessedHome prune the result. The reporting
 * methods look docks up in the pruned reservations, so they agree with each other when given the
 * same settings. No plan is kept between calls; an overload without a plan parameter computes a
 * new one if it needs it.
 */
#include "control/engine/CoexistenceReport.h"

#include "control/foundation/JSONObject.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace moorlane {

namespace {

using Why = Coexistence::Reservation::Why;

// Shared by the cases of reservationText in which the macOS Dock was actually seen at the edge,
// and by its fallback.
constexpr std::string_view atThisEdge =
    "the macOS Dock is at this edge of this display and avoidSystemDock is on";

// The connected entry of the display, or nothing.
const DisplayEntry *presentEntry(const DisplayDirectory &displays, std::string_view uuid) {
    // An unknown UUID and a known but disconnected display both give null. Code that must tell the
    // two apart, such as visibilityWarnings, asks the directory directly.
    const DisplayEntry *entry = displays.entry(uuid);
    return entry != nullptr && entry->isConnected ? entry : nullptr;
}

// Where the macOS Dock was seen: on its own display when the environment names it, else on the
// first connected display that shows it.
std::optional<DockEdge> seenEdge(const DisplayDirectory &displays,
                                 const std::optional<std::string> &dockDisplay) {
    // The named display is only a preference. If it is unknown, disconnected or shows no edge, the
    // scan below still runs: with the macOS Dock's display A showing nothing and B showing left,
    // the result is left.
    if (dockDisplay) {
        if (const DisplayEntry *own = presentEntry(displays, *dockDisplay);
            own != nullptr && own->systemDockEdge) {
            return own->systemDockEdge;
        }
    }
    // When several displays show an edge, directory order decides.
    for (const DisplayEntry &entry : displays.entries()) {
        if (entry.isConnected && entry.systemDockEdge) {
            return entry.systemDockEdge;
        }
    }
    return std::nullopt;
}

// Returns an owned string, so that warnings can join it with +.
std::string edgeName(DockEdge edge) { return std::string(rawValue(edge)); }

// The display as reports name it: its alias, or its UUID when the directory does not know it.
std::string displayReference(const DisplayDirectory &displays, const std::string &uuid) {
    // Asks the directory without a connection test, so a disconnected display is still named by
    // its alias.
    const DisplayEntry *entry = displays.entry(uuid);
    return entry != nullptr ? entry->alias : uuid;
}

} // namespace

// The gate in front of each reservation lookup: reservations are looked up by display and edge,
// and the edge of a floating or zoned dock is never consulted.
bool CoexistenceReport::placedAtEdge(const DockConfig &dock) {
    return dock.enabled && !dock.floating && !dock.zone;
}

// The edge and the assumed flag come from the shared decision in Coexistence; the source is worked
// out here beside it. Both must try the candidates in the same order, or the report would name a
// source that did not supply the edge.
CoexistenceReport::SystemDockEdge
CoexistenceReport::systemDockEdge(const DockSettings &settings,
                                  const ReferenceResolver &resolver) const {
    const std::optional<DockEdge> preference = environment_.systemDockOrientation();
    const std::optional<DockEdge> seen =
        seenEdge(resolver.displays(), environment_.systemDockDisplayUUID());
    const std::optional<DockEdge> chosen = settings.systemDockEdgeChoice;
    const Coexistence::EdgeChoice choice =
        Coexistence::systemDockEdge(preference, seen, std::nullopt, chosen);

    // Top counts as no answer, because the macOS Dock cannot stand there. With no preference, top
    // seen and left chosen in the settings, the source is systemDockEdgeChoice.
    const auto usable = [](std::optional<DockEdge> edge) { return edge && *edge != DockEdge::top; };
    EdgeSource source = EdgeSource::assumed;
    if (usable(preference)) {
        source = EdgeSource::macosSetting;
    } else if (usable(seen)) {
        source = EdgeSource::seen;
    } else if (usable(chosen)) {
        source = EdgeSource::systemDockEdgeChoice;
    }
    return {choice.edge, choice.assumed, source};
}

Coexistence::Plan CoexistenceReport::coexistencePlan(const DockSettings &settings,
                                                     const ReferenceResolver &resolver) const {
    const DisplayDirectory &displays = resolver.displays();
    const std::optional<std::string> dockDisplay = environment_.systemDockDisplayUUID();
    // When the environment cannot tell, the application is taken not to have hidden it.
    const bool hiddenByUs = environment_.systemDockHiddenByUs().value_or(false);
    const SystemDockEdge edge = systemDockEdge(settings, resolver);

    // Consent is inferred, not read: it holds only if hiding is switched on and the environment
    // reports the macOS Dock as hidden by the application. With hideSystemDock on and no answer
    // from the environment, hideRequested is true and hideConsented false. Designated initializers
    // must stay in the order in which the members are declared.
    Coexistence::Input input{.environment = environment_.runtime(),
                             .hideRequested = settings.hideSystemDock,
                             .hideConsented = settings.hideSystemDock && hiddenByUs,
                             .avoidSystemDock = settings.avoidSystemDock,
                             .systemDock = {.edge = edge.edge,
                                            .edgeIsAssumed = edge.assumed,
                                            .homeDisplayUUID = dockDisplay,
                                            .hiddenByUs = hiddenByUs},
                             .separateSpaces = environment_.separateSpaces()};
    // A disconnected entry adds neither a display nor a visible edge, so an edge still recorded on
    // it cannot influence the plan.
    for (const DisplayEntry &entry : displays.entries()) {
        if (!entry.isConnected) {
            continue;
        }
        // Full screen is not evaluated here: no window of another process can be seen.
        input.displays.push_back({.uuid = entry.uuid, .isMain = entry.isMain});
        // These edges serve twice: as input to the plan, and afterwards as the evidence that lets
        // a home reservation stay.
        if (entry.systemDockEdge) {
            input.systemDock.visibleEdges.emplace(entry.uuid, *entry.systemDockEdge);
        }
    }

    // Pruning has to follow planning and happen here, because the reports read the reservations
    // without asking how well founded they are.
    Coexistence::Plan plan = Coexistence::plan(input);
    dropGuessedHome(plan, dockDisplay.has_value(), !input.systemDock.visibleEdges.empty());
    return plan;
}

// Either fact alone is enough to keep the home reservations. If both are missing, only
// reservations with the reason home go; the plan's mode and reason stay as they were, so the mode
// text does not change.
void CoexistenceReport::dropGuessedHome(Coexistence::Plan &plan, bool systemDockDisplayKnown,
                                        bool edgeSeen) {
    // A home reservation on a guessed display would hide docks in every report on a display the
    // macOS Dock may not be on.
    if (systemDockDisplayKnown || edgeSeen) {
        return;
    }
    std::erase_if(plan.reservations, [](const Coexistence::Reservation &reservation) {
        return reservation.why == Why::home;
    });
}

bool CoexistenceReport::blockedBySystemDock(const DockConfig &dock,
                                            const ReferenceResolver &resolver) const {
    // These tests need only the dock and the directory. They come first so that a dock that cannot
    // be blocked does not cost a whole plan.
    if (!placedAtEdge(dock) || presentEntry(resolver.displays(), dock.displayUUID) == nullptr) {
        return false; // no plan needed
    }
    return blockedBySystemDock(dock, resolver, coexistencePlan(resolver.settings(), resolver));
}

// Repeats the placement and connection tests because systemDockWarnings calls it directly with a
// ready plan. Display and edge must both match: a reservation at the bottom does not block a dock
// at the left of the same display.
bool CoexistenceReport::blockedBySystemDock(const DockConfig &dock,
                                            const ReferenceResolver &resolver,
                                            const Coexistence::Plan &plan) {
    return placedAtEdge(dock) && presentEntry(resolver.displays(), dock.displayUUID) != nullptr &&
           plan.reservation(dock.displayUUID, dock.edge) != nullptr;
}

std::string CoexistenceReport::reservationText(const Coexistence::Reservation &reservation,
                                               const ReferenceResolver &resolver) {
    switch (reservation.why) {
    case Why::home: {
        const DisplayEntry *entry = resolver.displays().entry(reservation.displayUUID);
        // An empty systemDockEdge never equals the reserved edge. With a home reservation at the
        // bottom, bottom seen gives "is at this edge"; nothing seen, or left seen, gives "is kept
        // at this edge".
        if (entry != nullptr && entry->systemDockEdge == reservation.edge) {
            return std::string(atThisEdge);
        }
        return "the macOS Dock is kept at this edge of this display and avoidSystemDock is on";
    }
    case Why::visible:
        return std::string(atThisEdge);
    case Why::fullScreen:
        return "an app is in full screen on this display and the macOS Dock slides in at this "
               "edge";
    }
    // Each case returns, so only a value without a case gets here. Leaving out a default lets
    // compilers warn when an enumerator has no case.
    return std::string(atThisEdge);
}

// The texts are string literals, so the returned view stays valid for the whole run of the
// program.
std::string_view CoexistenceReport::modeText(Coexistence::Reason reason) {
    using Reason = Coexistence::Reason;
    switch (reason) {
    case Reason::hidingSystemDock:
        return "Moorlane hides the macOS Dock while it runs; its own docks may use every edge.";
    case Reason::keepingSystemDockOnDisplay:
        return "Moorlane keeps the macOS Dock on one display; only that edge belongs to the macOS "
               "Dock.";
    case Reason::userKeepsSystemDock:
        return "The macOS Dock keeps its place (hideSystemDock is off); Moorlane shows no dock "
               "where the macOS Dock is or slides in.";
    case Reason::awaitingConsent:
        return "hideSystemDock is on, but the user has not yet agreed in the app; until then the "
               "macOS Dock keeps its place.";
    case Reason::systemDockNotHidden:
        return "hideSystemDock is on and allowed, but the macOS Dock is not hidden right now (it "
               "restarts, or its setting was changed elsewhere); until then the macOS Dock keeps "
               "its place.";
    case Reason::sandbox:
        return "The app runs in the App Sandbox, which does not allow controlling the macOS Dock; "
               "the macOS Dock keeps its place.";
    case Reason::cannotControl:
        return "This app cannot control the macOS Dock (macOS refused it, or this build left the "
               "code out); the macOS Dock keeps its place.";
    }
    // A reason without a case gives an empty text.
    return {};
}

JSONValue CoexistenceReport::systemDockJSON(const ReferenceResolver &resolver) const {
    const DisplayDirectory &displays = resolver.displays();
    const DockSettings &settings = resolver.settings();
    JSONObject report;

    // The key has three states: a default JSONValue when visibility is unknown, otherwise true or
    // false. The keys display and edge appear only with true.
    if (!displays.visibilityKnown()) {
        report.set("visible", JSONValue());
    } else {
        const auto shows = std::find_if(
            displays.entries().begin(), displays.entries().end(),
            [](const DisplayEntry &entry) { return entry.isConnected && entry.systemDockEdge; });
        if (shows != displays.entries().end()) {
            report.set("visible", true);
            report.set("display", shows->alias);
            report.set("edge", edgeName(*shows->systemDockEdge));
        } else {
            report.set("visible", false);
        }
    }

    // Left out when the environment does not name the display or the directory does not know it. A
    // disconnected home display is still named, since only its entry is needed.
    if (const auto dockDisplay = environment_.systemDockDisplayUUID()) {
        if (const DisplayEntry *entry = displays.entry(*dockDisplay)) {
            report.set("home_display", entry->alias);
        }
    }

    // home_edge may differ from edge above: with a macOS preference of left and the Dock seen at
    // the bottom, edge is bottom and edge_source is macos_setting.
    const SystemDockEdge edge = systemDockEdge(settings, resolver);
    report.set("home_edge", edgeName(edge.edge));
    report.set("edge_source", rawValue(edge.source));

    // The key is left out in a sandboxed or stripped build and when there is no reading. The plan
    // does not depend on this; it takes its value from separateSpaces().
    const RuntimeEnvironment runtime = environment_.runtime();
    if (!runtime.sandboxed() && !runtime.facts.stripped) {
        if (const auto reading = environment_.separateSpacesReading()) {
            report.set("separate_spaces", *reading);
        }
    }

    // Planning works out the edge a second time from the same settings. It matches home_edge as
    // long as the environment gives the same answers within one call.
    const Coexistence::Plan plan = coexistencePlan(settings, resolver);
    report.set("mode", rawValue(plan.mode));
    report.set("mode_reason", rawValue(plan.reason));
    // Without a desktop session nothing was refused by the system: there was nothing to ask.
    report.set("mode_text", plan.reason == Coexistence::Reason::cannotControl &&
                                    environment_.displaysUnavailableReason()
                                ? std::string_view("Whether this app may control the macOS Dock "
                                                   "could not be judged: there is no desktop "
                                                   "session, as noted.")
                                : modeText(plan.reason));
    // This flag and the next are written only when true; a missing key means false.
    if (plan.overlapAccepted) {
        report.set("overlap_accepted", true);
    }
    if (plan.edgeIsAssumed) {
        report.set("edge_is_assumed", true);
    }
    // Unlike the flags, this key is written even when nothing is reserved, then as an empty array.
    JSONValue::Array reserved;
    reserved.reserve(plan.reservations.size());
    for (const Coexistence::Reservation &reservation : plan.reservations) {
        reserved.emplace_back(
            JSONObject{{"display", displayReference(displays, reservation.displayUUID)},
                       {"edge", edgeName(reservation.edge)},
                       {"why", rawValue(reservation.why)}});
    }
    report.set("reserved", JSONValue(std::move(reserved)));
    // A constant, because coexistencePlan never fills in full screen for a display.
    report.set("full_screen", "not evaluated");
    report.set("computed_by", "control");
    return JSONValue(std::move(report));
}

std::vector<std::string> CoexistenceReport::hiddenReasons(const DockConfig &dock,
                                                          const ReferenceResolver &resolver) const {
    return hiddenReasons(dock, resolver, coexistencePlan(resolver.settings(), resolver));
}

// Reasons add up instead of stopping at the first. A switched-off dock on a disconnected display,
// with the application not running, gets three, in the order of the tests.
std::vector<std::string> CoexistenceReport::hiddenReasons(const DockConfig &dock,
                                                          const ReferenceResolver &resolver,
                                                          const Coexistence::Plan &plan) const {
    const DisplayDirectory &displays = resolver.displays();
    std::vector<std::string> reasons;
    if (!dock.enabled) {
        reasons.emplace_back("the dock is switched off (enabled is false)");
    }
    // Without known visibility, a missing connection proves nothing, so no reason is given. With
    // it, a UUID the directory does not know counts as not connected too.
    if (displays.visibilityKnown() && presentEntry(displays, dock.displayUUID) == nullptr) {
        reasons.emplace_back("its display is not connected");
    }
    // The same conditions as blockedBySystemDock, written out because the reservation itself is
    // needed for its text.
    if (placedAtEdge(dock) && presentEntry(displays, dock.displayUUID) != nullptr) {
        if (const auto *reservation = plan.reservation(dock.displayUUID, dock.edge)) {
            reasons.push_back(reservationText(*reservation, resolver));
        }
    }
    // An explicit comparison with false: on an optional, ! would ask whether a value is present,
    // and an absent one would read as not running.
    if (environment_.appIsRunning() == false) {
        reasons.emplace_back("Moorlane is not running");
    }
    return reasons;
}

std::vector<std::string>
CoexistenceReport::situationWarnings(const ReferenceResolver &resolver) const {
    const DisplayDirectory &displays = resolver.displays();
    std::vector<std::string> warnings;
    if (displays.visibilityKnown()) {
        bool anyConnected = false;
        // Starts true and is cleared by the first connected display that is awake. It would stay
        // true with no connected display at all, which is why anyConnected is tested as well.
        bool allAsleep = true;
        for (const DisplayEntry &entry : displays.entries()) {
            if (entry.isConnected) {
                anyConnected = true;
                allAsleep = allAsleep && entry.isAsleep;
            }
        }
        if (anyConnected && allAsleep) {
            warnings.emplace_back("The displays are asleep or the Mac is locked. The "
                                  "configuration can be read and changed as usual.");
        }
    } else {
        // Where the machine knows why (a description of the desktop it refused), the call names
        // it once on its own; here it only stands instead of the usual guesses.
        const std::string why = environment_.displaysUnavailableReason()
                                    ? "no desktop session, as noted"
                                    : "no desktop session, or no display attached";
        if (displays.entries().empty()) {
            warnings.push_back("No display is visible to this process (" + why +
                               "), and no display is known from the settings file.");
        } else {
            warnings.push_back("No display is visible to this process (" + why +
                               "). The displays are listed from the settings file; whether "
                               "they are connected is unknown, and \"main\" cannot be resolved.");
        }
    }
    if (environment_.appIsRunning() == false) {
        warnings.emplace_back("Moorlane is not running; no dock is shown until the app starts.");
    }
    const std::vector<std::string> dock = systemDockWarnings(resolver);
    warnings.insert(warnings.end(), dock.begin(), dock.end());
    return warnings;
}

std::vector<std::string>
CoexistenceReport::systemDockWarnings(const ReferenceResolver &resolver) const {
    // One plan serves all docks in the loop; the two-argument blockedBySystemDock would compute
    // one for each dock it cannot rule out early.
    return systemDockWarnings(resolver, coexistencePlan(resolver.settings(), resolver));
}

std::vector<std::string>
CoexistenceReport::systemDockWarnings(const ReferenceResolver &resolver,
                                      const Coexistence::Plan &plan) const {
    // Doubles as the list and the flag: still empty after the loop means no dock is blocked. Two
    // blocked docks referred to as a and b give "a, b", in settings order.
    std::string blocked;
    for (const DockConfig &dock : resolver.settings().docks) {
        if (blockedBySystemDock(dock, resolver, plan)) {
            blocked += (blocked.empty() ? "" : ", ") + resolver.reference(dock);
        }
    }
    if (blocked.empty()) {
        return {};
    }
    // Hiding through hideSystemDock is suggested only where this runtime can control the macOS
    // Dock; elsewhere the advice is limited to what the user can do without that.
    const bool canHide = environment_.runtime().can(Capability::systemDockControl);
    return {"The macOS Dock is at the same edge of the same display and avoidSystemDock is on, "
            "so Moorlane does not show: " +
            blocked + ". " +
            (canHide ? "Set avoidSystemDock to false, move the dock to another edge, or hide the "
                       "macOS Dock (option hideSystemDock, only after the user agreed)."
                     : "Set avoidSystemDock to false, move the dock to another edge, or let the "
                       "macOS Dock hide automatically.")};
}

std::vector<std::string>
CoexistenceReport::visibilityWarnings(const DockConfig &dock,
                                      const ReferenceResolver &resolver) const {
    const DisplayDirectory &displays = resolver.displays();
    // May be null for a display the directory does not know, so each use of the name below is
    // guarded.
    const DisplayEntry *entry = displays.entry(dock.displayUUID);
    std::vector<std::string> warnings;
    if (displays.visibilityKnown()) {
        // With known visibility, at most one warning results: this one needs a disconnected
        // display, the one about the macOS Dock a connected one. An unknown display gets neither.
        if (entry != nullptr && !entry->isConnected) {
            warnings.push_back(entry->name +
                               " is not connected right now; the dock appears when the display "
                               "is connected.");
        }
    } else {
        warnings.push_back("No display is visible to this process, so it is unknown whether " +
                           (entry != nullptr ? entry->name : std::string("this display")) +
                           " is connected; the dock appears when the display is connected and "
                           "Moorlane runs.");
    }
    // The null test comes first so that entry->name is valid below and an unknown display skips
    // the blocking check.
    if (entry != nullptr && blockedBySystemDock(dock, resolver)) {
        warnings.push_back("The macOS Dock is at the " + edgeName(dock.edge) + " edge of " +
                           entry->name +
                           " and the option avoidSystemDock is on: Moorlane shows no own dock at "
                           "an edge where the macOS Dock is currently visible. Set "
                           "avoidSystemDock to false, use another edge, or hide the macOS Dock "
                           "to see this dock there.");
    }
    return warnings;
}

} // namespace moorlane
