// What the macOS Dock settings page shows: the displays, where the macOS Dock lives and how it
// is present there, its edge and where that knowledge comes from, the user's choices, and which
// places of the docks stay reserved for it. Made from facts the pin feature gathers; pure.
//
//     SystemDockReport report = SystemDockReport::make(inputs);
//     if (report.presence == SystemDockReport::Presence::slidesIn) ...
//     const auto *main = report.mainDisplay();
//
// PinReportSource holds the current report for the page to observe.
#pragma once

#include "core/coexistence/RebuildPlan.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/model/DockOptions.h"
#include "core/settings/DockSettings.h"
#include "platform/runtime/Published.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

struct SystemDockReport {
    struct Display {
        std::string uuid;
        std::string name;
        bool isMain = false;
        bool operator==(const Display &) const = default;
    };
    // visible: seen on the home display; slidesIn: slides in there when the pointer pushes;
    // located: its window is there but it is not seen; hiddenByMoorlane: hidden by us.
    enum class Presence { visible, slidesIn, located, hiddenByMoorlane, unknown };
    // setting: its own orientation preference; seen: seen on a display; chosen: the user's
    // choice; remembered: from an earlier run; assumed: nothing known, the bottom.
    enum class EdgeSource { setting, seen, chosen, remembered, assumed };
    // A place of the docks held back for the macOS Dock.
    struct Reserved {
        std::string displayUUID;
        DockEdge edge = DockEdge::bottom;
        HiddenReason reason = HiddenReason::systemDockVisible;
        // An enabled dock of the user's is configured for exactly this place.
        bool ownDockWaits = false;
        // Display UUID, "/" and the edge's raw value.
        std::string identity() const;
        bool operator==(const Reserved &) const = default;
    };
    struct Inputs {
        std::vector<Display> displays;
        DockSettings settings;
        RuntimeEnvironment environment = RuntimeEnvironment::unrestricted();
        RebuildPlan rebuildPlan;
        // The display that holds the macOS Dock's window.
        std::optional<std::string> windowDisplayUUID;
        // Where it is seen, per display.
        std::map<std::string, DockEdge> systemDockEdges;
        std::optional<std::string> slidesInOn;
        bool hiddenByMoorlane = false;
        // The manager's home edge of the macOS Dock.
        DockEdge edge = DockEdge::bottom;
        std::optional<DockEdge> preferredEdge;
        std::optional<DockEdge> rememberedEdge;
        bool separateSpaces = true;
    };

    // Every reason but waitingForPreset.
    static const std::set<HiddenReason> &systemDockReasons();
    static SystemDockReport make(const Inputs &inputs);

    // The first display with that UUID; nothing for none.
    const Display *display(const std::optional<std::string> &uuid) const;
    // The first main display, else the first display; nothing without displays.
    const Display *mainDisplay() const;

    std::vector<Display> displays;
    std::optional<std::string> homeDisplayUUID;
    Presence presence = Presence::unknown;
    DockEdge edge = DockEdge::bottom;
    EdgeSource edgeSource = EdgeSource::assumed;
    bool canReadEdge = true;
    // Never the top.
    std::optional<DockEdge> edgeChoice;
    bool separateSpaces = true;
    bool avoidSystemDock = true;
    std::vector<Reserved> reserved;
    bool pinRequested = false;
    std::optional<std::string> pinDisplayUUID;

    bool operator==(const SystemDockReport &) const = default;
};

// The report the macOS Dock settings page observes; starts with the placeholder report.
class PinReportSource {
  public:
    platform::Published<SystemDockReport> report{SystemDockReport{}};
};

} // namespace moorlane
