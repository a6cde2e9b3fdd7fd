// The conditions the polls run under, computed from what the manager knows of its settings, its
// environment and its panels. Pure: the manager gathers the facts, this decides, and the
// scheduler applies the result.
//
//     PollConditions::Facts facts{.settings = current, .environment = environment};
//     facts.panels.push_back({.parked = false, .pointerInside = true});
//     scheduler->apply(PollConditions::compute(facts));
#pragma once

#include "core/environment/RuntimeEnvironment.h"
#include "core/plans/PollPlan.h"
#include "core/settings/DockSettings.h"

#include <optional>
#include <vector>

namespace moorlane {

struct PollConditions {
    PollConditions() = delete;

    // What one dock panel shows now.
    struct Panel {
        bool parked = false;
        bool pointerInside = false;
        bool expanded = false;
        bool hoverLabelVisible = false;
        bool hoverLabelFlashing = false;
        // Its bar shows a tile of a Trash item.
        bool showsTrashTile = false;
    };

    struct Facts {
        DockSettings settings{};
        RuntimeEnvironment environment = RuntimeEnvironment::unrestricted();
        std::vector<Panel> panels{};
        bool anyDockSuppressedByFullScreen = false;
        bool anyDockSuppressedBySystemDock = false;
        // The manager hid the macOS Dock itself.
        bool systemDockHiddenByUs = false;
        bool screensAwake = true;
        bool displayLifecycleReady = true;
        bool sessionActive = true;
        std::optional<double> pointerPushingSince{};
        bool configurationBackupsWanted = false;
        // The window catalogue has demand for window data from a visible dock.
        bool windowPresenceWanted = false;
        // The system's reduce-transparency setting, and the UI kit's increase-contrast answer.
        bool reduceTransparency = false;
        bool increaseContrast = false;
        // The window avoider has lost its observer of the frontmost application.
        bool avoiderObserverMissing = false;
    };

    static PollPlan::Conditions compute(const Facts &facts);

    // The pointer is inside, or the panel is expanded, or its hover label shows and is not a
    // flashed notice.
    static bool countsAsHovered(const Panel &panel);
    // Some dock fades when overlapped and neither reduced transparency nor increased contrast
    // asks for solid docks; false without docks.
    static bool overlapFadingWanted(const DockSettings &settings, bool reduceTransparency,
                                    bool increaseContrast);
};

} // namespace moorlane
