// One simulated desktop as a value: its displays, the system dock, the
// running applications, the windows, Spaces and the permissions. All geometry
// is in list space (global points, origin at the top left of the first
// display, y down); the seams that speak screen space convert.
//
//     DesktopWorld world = DesktopWorld::standard();   // one 1440 × 900 display, the dock at the
//     bottom world.displays.push_back({.id = 2, .frame = {{1440, 0}, {1920, 1080}}});
//     world.systemDock.reset();                         // no dock process, no preference domain
//
// Nothing here does anything: sim::Desktop hands a world to the seams, which
// derive what the system would (visible frames, the dock's window).
#pragma once

#include "core/foundation/Geometry.h"
#include "core/foundation/RawValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::platform::sim {

struct SimulatedDisplay {
    std::uint32_t id = 0;
    // Standard upper-case text; nothing when the display services can make none.
    std::optional<std::string> uuid{};
    std::string name{};
    Rect frame{};
    // Nothing: the frame less the menu bar and the dock's band.
    std::optional<Rect> visibleFrame{};
    // What the display services report as its bounds; nothing: the frame.
    std::optional<Rect> bounds{};
    bool main = false;
    bool builtIn = false;
    bool asleep = false;
    std::optional<std::uint32_t> mirrorOf{};
    // Listed by the display services among the online displays.
    bool online = true;
    // Known to the window system as a screen.
    bool screen = true;
};

struct SimulatedApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundleID{};
    std::optional<std::string> name{};
    std::optional<std::string> bundlePath{};
};

struct SimulatedWindow {
    std::uint32_t number = 0;
    std::int32_t pid = 0;
    std::int64_t layer = 0;
    Rect bounds{};
    bool onScreen = true;
    double alpha = 1;
    std::optional<std::string> ownerName{};
};

struct SimulatedSystemDock {
    // The dock's process; 0 when it does not run (its preferences stay).
    std::int32_t pid = 0;
    // Where it shows; nothing: the main display.
    std::optional<std::uint32_t> display{};
    // It keeps one display-sized window at the dock level on its display.
    bool window = true;
    // The "com.apple.dock" domain: a dictionary, or nothing when it cannot be read.
    std::optional<RawValue> preferences{};

    // The domain of a dock with its default preferences.
    static RawValue defaultPreferences();
};

struct DesktopWorld {
    static constexpr double menuBarHeight = 24;

    std::vector<SimulatedDisplay> displays{};
    // The system's main display ID; nothing: the display marked main, else the first.
    std::optional<std::uint32_t> mainDisplayID{};
    bool separateSpaces = true;
    std::optional<SimulatedSystemDock> systemDock{};
    std::vector<SimulatedApplication> applications{};
    // Front to back; the dock's own window comes from systemDock.
    std::vector<SimulatedWindow> windows{};
    bool accessibilityTrusted = false;
    bool screenCaptureGranted = false;
    // Why a described desktop was refused (the file and the reader's reason), for the world
    // that stands for it: no desktop session. Nothing for any other world.
    std::optional<std::string> refusal{};
    // The displays by ID, sorted, with their place in `displays`; kept by indexDisplays().
    // display() checks each answer against the list, so a change after indexing is never
    // misread: it only costs the scan again.
    std::vector<std::pair<std::uint32_t, std::size_t>> displayIndex{};

    // One display of 1440 × 900 points, the dock running on its bottom edge with its default
    // preferences, and the file viewer.
    static DesktopWorld standard();
    // No desktop session: no display, nothing running, no dock preferences.
    static DesktopWorld none() { return {}; }

    // The ID mainDisplayID stands for; 0 without displays.
    std::uint32_t systemMainDisplayID() const;
    // Lets display() find a display without a scan, for a world asked of many times.
    void indexDisplays();
    const SimulatedDisplay *display(std::uint32_t id) const;
    // Bounds as the display services report them.
    static Rect servicesBounds(const SimulatedDisplay &display);
    // The display the dock shows on, when it runs and that display exists.
    const SimulatedDisplay *dockDisplay() const;
    // The frame less the menu bar (on the display at the origin) and the dock's band (on its
    // display, unless it hides itself).
    Rect visibleFrame(const SimulatedDisplay &display) const;
    // The described windows with the dock's own window first.
    std::vector<SimulatedWindow> allWindows() const;
    // The described applications with the dock's process first.
    std::vector<SimulatedApplication> allApplications() const;
};

// The window level of the system dock's windows.
inline constexpr std::int64_t dockWindowLevel = 20;

} // namespace moorlane::platform::sim
