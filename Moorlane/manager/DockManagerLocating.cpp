// Where the macOS Dock is: the live facts of the displays handed to the watch, the edge
// remembered per machine, the journal entries of what was seen, the one-time notice that a dock
// steps aside for the macOS Dock, and the Desktop & Dock pane of System Settings.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "foundation/RawEnum.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"

#include <set>

namespace moorlane {

// Collects what is known about the macOS Dock, lets the watch judge where it is, and keeps the
// outcome for the next round. The path runs through locateSystemDock: systemDockFacts builds one
// value from displays, providers, settings and machine state, the watch looks at it, and
// diagnoseSystemDock then reads the same facts back from the watch. The last seen edge goes into
// the machine state and returns in later facts as rememberedEdge. explainSteppingAside works from
// the confirmed edges instead and compares them with an earlier map.
SystemDockWatch::Facts
DockManager::systemDockFacts(const std::vector<DisplayInfo> &connected) const {
    const DockSettings &current = settings.value();
    const platform::WindowServer *server = platform::Platform::current().windowServer.get();
    const std::uint32_t mainID = server != nullptr ? server->mainDisplayID() : 0;
    // The height of the first display in the list is the reference for turning screen frames into
    // list space below. The 0 for an empty list is never used, because the loop then has nothing
    // to visit.
    const double height = connected.empty() ? 0 : connected.front().screen.frame.size.height;
    SystemDockWatch::Facts facts;
    std::set<std::string> seen;
    for (const DisplayInfo &display : connected) {
        // Two displays with one identifier: the first wins.
        if (!seen.insert(display.uuid).second) {
            continue;
        }
        SystemDockScreen screen;
        screen.uuid = display.uuid;
        screen.frame = display.screen.frame;
        // The display services' bounds (origin top left, y down), where the macOS Dock's window
        // is matched: a screen frame is another space for a display above or below the first.
        const std::optional<Rect> bounds =
            server != nullptr ? server->displayBounds(display.displayID) : std::nullopt;
        // Without a window server, or when it has no bounds for this display, the frame is
        // converted instead, so bounds holds a value in either case.
        screen.bounds = bounds.value_or(platform::toListSpace(display.screen.frame, height));
        screen.reservedEdge = seams.systemDockEdgeProvider(display);
        // Without a window server the first display of the list counts as the main one. That test
        // compares addresses, so the loop variable has to stay a reference into the list; a copy
        // would never match.
        screen.isMain =
            server != nullptr ? display.displayID == mainID : &display == &connected.front();
        screen.isFullScreen = fullScreenDisplays->contains(display.uuid);
        facts.screens.push_back(std::move(screen));
    }
    facts.sighting = seams.systemDockSightingProvider();
    facts.preferredEdge = seams.systemDockPreferredEdgeProvider();
    // With nothing stored, rememberedEdge keeps its default, so the watch can tell a machine
    // without a memory from one with an edge.
    if (const auto stored = MachineState::string(MachineState::Key::lastSystemDockEdge)) {
        facts.rememberedEdge = fromRaw<DockEdge>(*stored);
    }
    facts.chosenEdge = current.systemDockEdgeChoice;
    facts.environment = environment();
    facts.hideRequested = current.hideSystemDock;
    // Without the user's consent on this machine the plan never takes the macOS Dock's place.
    facts.hideConsented = MachineState::boolean(MachineState::Key::hideSystemDockConfirmed);
    facts.avoidSystemDock = current.avoidSystemDock;
    facts.separateSpaces = seams.separateSpacesProvider();
    return facts;
}

SystemDockLocator::Location
DockManager::locateSystemDock(const std::vector<DisplayInfo> &connected) {
    // The look has to come first: the journal and the remembered edge below both read the state
    // that it leaves in the watch.
    const SystemDockLocator::Location location =
        systemDockWatch_.look(systemDockFacts(connected), monotonicNow());
    diagnoseSystemDock(location);
    // The machine state is written when the seen edge differs from the stored one or nothing is
    // stored yet. With left stored and left seen nothing is written; with left stored and bottom
    // seen, bottom replaces it. Frequent looks therefore cause no repeated writes.
    if (const auto edge = systemDockWatch_.locator().lastSeenEdge()) {
        const auto stored = MachineState::string(MachineState::Key::lastSystemDockEdge);
        if (!stored || fromRaw<DockEdge>(*stored) != edge) {
            MachineState::set(std::string(rawValue(*edge)), MachineState::Key::lastSystemDockEdge);
        }
    }
    // This runs after every look, also when no edge was seen or the stored one was already right.
    scheduleSlideInRelease(0);
    return location;
}

// Journals changes, not states: the sets of this look are compared with the diagnostic members
// kept from the previous call. When it returns early those members stay untouched, so the next
// complete call compares with the last state that was journalled.
void DockManager::diagnoseSystemDock(const SystemDockLocator::Location &location) {
    using Diagnostics = DockDiagnostics;
    const auto &facts = systemDockWatch_.facts();
    if (!diagnostics || !facts) {
        return;
    }
    // A display counts as expecting an arrival when it is among the places or the targets. The set
    // joins the two, so a display found in both gives one entry.
    std::set<std::string> arrival;
    for (const DockPlace &place : systemDockWatch_.arrival().places()) {
        arrival.insert(place.displayUUID);
    }
    for (const SystemDockSlideIn::Target &target : systemDockWatch_.arrival().targets()) {
        arrival.insert(target.place.displayUUID);
    }
    std::set<std::string> reserved;
    for (const SystemDockScreen &screen : facts->screens) {
        if (screen.reservedEdge) {
            reserved.insert(screen.uuid);
        }
    }
    // Grace means that a display still reports a reserved edge while the location no longer names
    // one for it, and the macOS Dock is known to hide itself. With A and B reserved and an edge
    // located for A alone, grace holds B. An unknown autohide state leaves the set empty.
    std::set<std::string> grace;
    if (facts->sighting.autohides == true) {
        for (const std::string &uuid : reserved) {
            if (!location.edges.contains(uuid)) {
                grace.insert(uuid);
            }
        }
    }

    const std::optional<std::string> window = systemDockWatch_.windowDisplayUUID();
    // A window moving from display A to display B gives two entries: A from active to inactive,
    // then B from inactive to active. When it first appears just the second is written, and when
    // it vanishes just the first.
    if (window != diagnosticWindowDisplay_) {
        if (diagnosticWindowDisplay_) {
            diagnostics->record(Diagnostics::Kind::systemDockWindow, Diagnostics::State::active,
                                Diagnostics::State::inactive,
                                Diagnostics::Reason::observedSystemDock, std::nullopt,
                                *diagnosticWindowDisplay_);
        }
        if (window) {
            diagnostics->record(Diagnostics::Kind::systemDockWindow, Diagnostics::State::inactive,
                                Diagnostics::State::active, Diagnostics::Reason::observedSystemDock,
                                std::nullopt, *window);
        }
        diagnosticWindowDisplay_ = window;
    }
    // Walks the union of both sets and records the displays whose membership changed. From {A, B}
    // to {B, C}, A goes inactive, C goes active, and B gives no entry.
    const auto changes = [this](const std::set<std::string> &before,
                                const std::set<std::string> &after, Diagnostics::Kind kind,
                                Diagnostics::Reason reason) {
        std::set<std::string> either = before;
        either.insert(after.begin(), after.end());
        for (const std::string &uuid : either) {
            const bool was = before.contains(uuid);
            const bool is = after.contains(uuid);
            if (was != is) {
                diagnostics->record(kind,
                                    was ? Diagnostics::State::active : Diagnostics::State::inactive,
                                    is ? Diagnostics::State::active : Diagnostics::State::inactive,
                                    reason, std::nullopt, uuid);
            }
        }
    };
    changes(diagnosticArrival_, arrival, Diagnostics::Kind::arrivalPrediction,
            Diagnostics::Reason::pointerPrediction);
    changes(diagnosticReserved_, reserved, Diagnostics::Kind::systemDockObservation,
            Diagnostics::Reason::observedSystemDock);
    changes(diagnosticGrace_, grace, Diagnostics::Kind::locatorGrace,
            Diagnostics::Reason::locatorGrace);
    // The new sets are stored after all three comparisons. Moving them earlier would leave the
    // comparisons with emptied sets and lose the old state.
    diagnosticArrival_ = std::move(arrival);
    diagnosticReserved_ = std::move(reserved);
    diagnosticGrace_ = std::move(grace);
}

// The argument holds the confirmed edges from before an update, while confirmedSystemDockEdges_
// must already hold the new ones; otherwise no arrival can be told from a dock that was there all
// along.
void DockManager::explainSteppingAside(const std::map<std::string, DockEdge> &before) {
    if (!settings->avoidSystemDock ||
        MachineState::boolean(MachineState::Key::explainedSystemDockArrival)) {
        return;
    }
    // Looks for the first enabled dock whose edge the macOS Dock has newly taken. For a dock at
    // the bottom, a change from left to bottom counts, and so does bottom with no earlier entry;
    // bottom before and after does not. The display on which the macOS Dock merely slides in is
    // passed over.
    const DockConfig *arrived = nullptr;
    for (const DockConfig &dock : settings->docks) {
        const auto now = confirmedSystemDockEdges_.find(dock.displayUUID);
        const auto then = before.find(dock.displayUUID);
        if (dock.enabled && now != confirmedSystemDockEdges_.end() && now->second == dock.edge &&
            (then == before.end() || then->second != dock.edge) &&
            systemDockSlidesInOn.value() != dock.displayUUID) {
            arrived = &dock;
            break;
        }
    }
    if (arrived == nullptr) {
        return;
    }
    const std::vector<DisplayInfo> &shown = displays.value();
    const auto display = std::find_if(shown.begin(), shown.end(), [&](const DisplayInfo &info) {
        return info.uuid == arrived->displayUUID;
    });
    // The notice needs the display's name. This return comes before the flag is stored, so a
    // display that is not in the list does not use up the one notice.
    if (display == shown.end()) {
        return;
    }
    // The flag is stored before the report, so a further call finds it set even while the notice
    // is being shown.
    MachineState::set(true, MachineState::Key::explainedSystemDockArrival);
    // The notice is anchored to the first dock on that display that has a controller, which need
    // not be the dock that steps aside. With none, the report goes out without an anchor.
    std::optional<Uuid> anchor;
    for (const DockConfig &dock : settings->docks) {
        if (dock.displayUUID == display->uuid && controllers_.contains(dock.id)) {
            anchor = dock.id;
            break;
        }
    }
    // The advice depends on whether this edition can control the macOS Dock. Pointing to the hide
    // switch would lead nowhere without that capability, so the other text sends the user to
    // System Settings.
    const bool canHide =
        AppEnvironment::current().usable(Capability::systemDockControl).isAvailable();
    report(formatText(canHide ? "The macOS Dock has moved to “%@”. The dock of Moorlane at that "
                                "edge makes room and comes back when the macOS Dock leaves again. "
                                "To use every edge with Moorlane, turn on “Hide macOS Dock” in "
                                "the settings of Moorlane."
                              : "The macOS Dock has moved to “%@”. The dock of Moorlane at that "
                                "edge makes room and comes back when the macOS Dock leaves again. "
                                "This edition cannot hide or move the macOS Dock. In System "
                                "Settings › Desktop & Dock you can put it on an edge you do not "
                                "use with Moorlane, or let it hide.",
                      {display->name}),
           anchor, false);
}

void DockManager::openDesktopAndDockSettings() {
    // An interceptor is asked first, and when it answers true the action counts as handled and the
    // pane is not opened here.
    if (actionInterceptor && actionInterceptor(std::string(desktopAndDockAction))) {
        return;
    }
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    const auto address = Url::parse(std::string(desktopAndDockAddress));
    // Without a workspace, or when the address does not parse, the call ends without a message.
    if (workspace != nullptr && address) {
        workspace->open(*address);
    }
}

} // namespace moorlane
