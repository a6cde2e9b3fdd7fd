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

#include "foundation/Geometry.h"
#include "foundation/RawValue.h"
#include "platform/desktop/Workspace.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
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
    // The display's identity as its maker gives it.
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    // Pixels per point.
    double scale = 2;
    // The Space it shows while displays have Spaces of their own; nothing: the world's
    // activeSpace.
    std::optional<std::uint32_t> space{};

    bool operator==(const SimulatedDisplay &) const = default;
};

struct SimulatedApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundleID{};
    std::optional<std::string> name{};
    std::optional<std::string> bundlePath{};
    ActivationPolicy policy = ActivationPolicy::regular;
    bool hidden = false;
    // Wall seconds since 1970; nothing when the system reports none.
    std::optional<double> launchDate{};
    // An application of the process that runs the live desktop (Moorlane itself): a rewritten
    // description, which does not name it, leaves it running with its windows.
    bool resident = false;

    bool operator==(const SimulatedApplication &) const = default;
};

// An application installed on the desktop: a bundle in one of its application folders, which the
// desktop's files show whether or not a folder is on disk (DesktopFiles).
struct InstalledApplication {
    // Where the system finds it, as on the desktop: "/Applications/Safari.app".
    std::string bundlePath{};
    std::optional<std::string> bundleID{};
    std::string name{};
    // The symbol drawn on its icon's plate (DrawnSymbols); nothing: the name's initial.
    std::optional<std::string> icon{};

    bool operator==(const InstalledApplication &) const = default;
};

struct SimulatedWindow {
    std::uint32_t number = 0;
    std::int32_t pid = 0;
    std::int64_t layer = 0;
    Rect bounds{};
    bool onScreen = true;
    double alpha = 1;
    std::optional<std::string> ownerName{};
    // The Space it is on; 0: every Space.
    std::uint32_t space = 0;
    // The identifier the privileged helper names it by, which is not its number; 0: its number
    // plus helperIDOffset (see helperIdentifier()).
    std::uint32_t helperID = 0;
    // What its title bar says, as the application set it.
    std::optional<std::string> title{};
    // In the Dock's minimized windows: never on screen.
    bool minimized = false;
    // What Accessibility tells of it: its role and subrole (nothing: none given), whether it is
    // its application's main and focused window, whether it has a close button.
    std::optional<std::string> role = std::string("AXWindow");
    std::optional<std::string> subrole = std::string("AXStandardWindow");
    bool main = false;
    bool focused = false;
    bool closeButton = true;
    // In full screen on its own Space ("AXFullScreen").
    bool fullScreen = false;
    // While in full screen: the frame it goes back to when it leaves; nothing: its display's
    // visible frame.
    std::optional<Rect> windowedBounds{};

    static constexpr std::uint32_t helperIDOffset = 100000;
    std::uint32_t helperIdentifier() const {
        return helperID != 0 ? helperID : number + helperIDOffset;
    }

    bool operator==(const SimulatedWindow &) const = default;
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
    // What the running dock shows (its edge, auto-hide, tile size): the domain as it was when
    // the dock last started; nothing: the domain as it is.
    std::optional<RawValue> appliedPreferences{};
    // The mode in which the dock ignores a hide until it is restarted once more.
    bool ignoresHide = false;
    // The pid it had last, so that a restart gives a new one.
    std::int32_t lastPID = 0;
    // In the mode that ignores a hide: the last restart held a hide back.
    bool hideHeldBack = false;
    // The badge each application item shows ("AXStatusLabel"), by the item's bundle path.
    std::map<std::string, std::string> statusLabels{};
    // The mode in which the dock, once a restart applied a hide, keeps the space of its band
    // out of the visible frame until this application's activation policy changes.
    bool keepsBandAfterHide = false;
    // In that mode: the band is still kept.
    bool bandHeld = false;

    // The domain of a dock with its default preferences.
    static RawValue defaultPreferences();
    // The preferences the dock shows by.
    const std::optional<RawValue> &shown() const {
        return appliedPreferences ? appliedPreferences : preferences;
    }

    bool operator==(const SimulatedSystemDock &) const = default;
};

// The pointer, the buttons and the keyboard's focus.
struct SimulatedInput {
    // List space.
    Point pointer{};
    // Bit 0: the primary button.
    std::uint32_t pressedButtons = 0;
    std::optional<std::uint32_t> keyWindow{};
    std::optional<std::int32_t> activeApplication{};

    bool operator==(const SimulatedInput &) const = default;
};

struct DesktopWorld {
    static constexpr double menuBarHeight = 24;
    // The standard world's display, in points.
    static constexpr Size standardDisplaySize{1440, 900};

    std::vector<SimulatedDisplay> displays{};
    // The system's main display ID; nothing: the display marked main, else the first.
    std::optional<std::uint32_t> mainDisplayID{};
    bool separateSpaces = true;
    std::optional<SimulatedSystemDock> systemDock{};
    std::vector<SimulatedApplication> applications{};
    // Installed in its application folders, running or not; described desktops list the
    // standard ones (DesktopFile::standardApplications) and those their file adds.
    std::vector<InstalledApplication> installed{};
    // Front to back; the dock's own window comes from systemDock.
    std::vector<SimulatedWindow> windows{};
    // The URL schemes (lower case) no application opens: the workspace's canOpen is false.
    std::set<std::string> schemesWithoutHandler{};
    bool accessibilityTrusted = false;
    bool screenCaptureGranted = false;
    // The bundle identifiers this process may automate; every other is denied.
    std::set<std::string> automationGranted{};
    SimulatedInput input{};
    // The Space shown now: on every display without separate Spaces, else on each display that
    // names none of its own (windows on another one are off screen).
    std::uint32_t activeSpace = 1;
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

    // The height of the first screen's frame, against which list space turns into screen space;
    // 0 without a screen.
    double firstScreenHeight() const;
    // The ID mainDisplayID stands for; 0 without displays.
    std::uint32_t systemMainDisplayID() const;
    // Lets display() find a display without a scan, for a world asked of many times.
    void indexDisplays();
    const SimulatedDisplay *display(std::uint32_t id) const;
    // The described application of that pid (not the dock's process).
    const SimulatedApplication *application(std::int32_t pid) const;
    SimulatedApplication *application(std::int32_t pid);
    // Bounds as the display services report them.
    static Rect servicesBounds(const SimulatedDisplay &display);
    // The display the dock shows on, when it runs and that display exists.
    const SimulatedDisplay *dockDisplay() const;
    // The frame less the menu bar (on the display at the origin) and the dock's band (on its
    // display, unless it hides itself).
    Rect visibleFrame(const SimulatedDisplay &display) const;
    // The Space the display shows now.
    std::uint32_t spaceShown(const SimulatedDisplay &display) const;
    // The display a window belongs to: the one holding its centre, else the main display;
    // nullptr without displays.
    const SimulatedDisplay *displayOf(const Rect &bounds) const;
    // The described windows with the dock's own window in front of those at its level or
    // lower; a window counts as on screen only while its owner is not hidden and it is on the
    // Space its display shows.
    std::vector<SimulatedWindow> allWindows() const;
    // The described applications with the dock's process first.
    std::vector<SimulatedApplication> allApplications() const;
};

// The window level of the system dock's windows.
inline constexpr std::int64_t dockWindowLevel = 20;

} // namespace moorlane::platform::sim
