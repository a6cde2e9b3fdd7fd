/*
 * Condenses gathered facts about displays, windows and settings into one report without touching
 * anything outside it. make() copies the displays first, because its lookups search the report's
 * own list, and then derives the presence, the source of the edge and the reserved places. The
 * lookup methods return pointers into that list, so a pointer must not be used after the list
 * changes or the report is gone.
 */
#include "Moorlane/systemdock/SystemDockReport.h"

#include "foundation/RawEnum.h"

#include <algorithm>

namespace moorlane {

std::string SystemDockReport::Reserved::identity() const {
    return displayUUID + "/" + std::string(rawValue(edge));
}

const std::set<HiddenReason> &SystemDockReport::systemDockReasons() {
    static const std::set<HiddenReason> reasons = {HiddenReason::systemDockVisible,
                                                   HiddenReason::systemDockKept,
                                                   HiddenReason::systemDockFullScreen};
    return reasons;
}

const SystemDockReport::Display *
SystemDockReport::display(const std::optional<std::string> &uuid) const {
    if (!uuid) {
        return nullptr;
    }
    const auto found = std::find_if(displays.begin(), displays.end(),
                                    [&](const Display &display) { return display.uuid == *uuid; });
    return found == displays.end() ? nullptr : &*found;
}

const SystemDockReport::Display *SystemDockReport::mainDisplay() const {
    const auto found = std::find_if(displays.begin(), displays.end(),
                                    [](const Display &display) { return display.isMain; });
    if (found != displays.end()) {
        return &*found;
    }
    return displays.empty() ? nullptr : &displays.front();
}

SystemDockReport SystemDockReport::make(const Inputs &inputs) {
    SystemDockReport report;
    report.displays = inputs.displays;
    // Drops the UUID of a display that is not in the report, so the home display can be found with
    // display().
    const auto known = [&](const std::optional<std::string> &uuid) -> std::optional<std::string> {
        return report.display(uuid) ? uuid : std::nullopt;
    };
    const std::optional<std::string> windowDisplay = known(inputs.windowDisplayUUID);
    const std::optional<std::string> slideInDisplay = known(inputs.slidesInOn);
    // Seen: a known display's edge, where it does not merely slide in now.
    const auto visible = [&](const std::string &uuid) {
        return report.display(uuid) && inputs.systemDockEdges.contains(uuid) &&
               inputs.slidesInOn != uuid;
    };
    // The order of the input displays decides which one wins when the Dock is seen on several.
    std::optional<std::string> firstVisible;
    for (const Display &display : inputs.displays) {
        if (visible(display.uuid)) {
            firstVisible = display.uuid;
            break;
        }
    }

    // The first match wins. With the window on A, the Dock seen on B and sliding in on C, the
    // result is slidesIn on C. Without C it is visible on B, and without B as well it is located
    // on A.
    if (inputs.hiddenByMoorlane) {
        report.presence = Presence::hiddenByMoorlane;
        report.homeDisplayUUID = windowDisplay;
    } else if (windowDisplay && visible(*windowDisplay)) {
        report.presence = Presence::visible;
        report.homeDisplayUUID = windowDisplay;
    } else if (slideInDisplay) {
        report.presence = Presence::slidesIn;
        report.homeDisplayUUID = slideInDisplay;
    } else if (firstVisible) {
        report.presence = Presence::visible;
        report.homeDisplayUUID = firstVisible;
    } else if (windowDisplay) {
        report.presence = Presence::located;
        report.homeDisplayUUID = windowDisplay;
    }

    const DockSettings &settings = inputs.settings;
    report.edge = inputs.edge;
    // A stored top leaves the choice empty, so it cannot count as the chosen source below.
    if (settings.systemDockEdgeChoice != DockEdge::top) {
        report.edgeChoice = settings.systemDockEdgeChoice;
    }
    // Ranks the sources, and the first one present wins: a chosen left beats a remembered right.
    // This names the source alone, as the edge itself comes from the inputs. With no source the
    // value stays assumed.
    if (inputs.preferredEdge) {
        report.edgeSource = EdgeSource::setting;
    } else if (firstVisible) {
        report.edgeSource = EdgeSource::seen;
    } else if (report.edgeChoice) {
        report.edgeSource = EdgeSource::chosen;
    } else if (inputs.rememberedEdge && *inputs.rememberedEdge != DockEdge::top) {
        report.edgeSource = EdgeSource::remembered;
    }
    report.canReadEdge = inputs.environment.availability(Capability::systemDockRead).isAvailable();
    report.separateSpaces = inputs.separateSpaces;
    report.avoidSystemDock = settings.avoidSystemDock;
    report.pinRequested = settings.pinSystemDock;
    report.pinDisplayUUID = settings.pinSystemDockDisplayUUID;

    const auto &blocked = inputs.rebuildPlan.blocked();
    // Going by display and then bottom, left, right gives the list a stable order. The top is not
    // looked up.
    for (const Display &display : inputs.displays) {
        for (const DockEdge edge : {DockEdge::bottom, DockEdge::left, DockEdge::right}) {
            const auto found = blocked.find(DockPlace{display.uuid, edge});
            // A place blocked for another reason, such as waitingForPreset, is not held for the
            // macOS Dock.
            if (found == blocked.end() || !systemDockReasons().contains(found->second)) {
                continue;
            }
            // A disabled dock at this place does not count as waiting.
            const bool waits =
                std::any_of(settings.docks.begin(), settings.docks.end(), [&](const auto &dock) {
                    return dock.enabled && dock.displayUUID == display.uuid && dock.edge == edge;
                });
            report.reserved.push_back({display.uuid, edge, found->second, waits});
        }
    }
    return report;
}

} // namespace moorlane
