// The modes a piece of main-loop work may run in. The loop's own run() turns in the default
// mode; a nested run (a menu tracking the pointer, a modal alert) turns in its own mode and
// takes only the work whose modes include it, so that default-only work waits until the menu
// or alert has closed while repeating timers, which run in every mode, keep firing.
//
//     loop.post(refresh);                                        // default mode only
//     loop.post(lateMenuEntry, RunLoopModes::common);            // also while a menu tracks
//     loop.runNested(RunLoopModes::modalPanel, [&] { return closed; });
#pragma once

namespace moorlane::platform {

enum class RunLoopModes : unsigned {
    defaultMode = 1,
    eventTracking = 2,
    modalPanel = 4,
    common = 7,
};

constexpr RunLoopModes operator|(RunLoopModes a, RunLoopModes b) {
    return static_cast<RunLoopModes>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Whether work posted for `modes` runs in a turn of `mode`.
constexpr bool includes(RunLoopModes modes, RunLoopModes mode) {
    return (static_cast<unsigned>(modes) & static_cast<unsigned>(mode)) != 0;
}

} // namespace moorlane::platform
