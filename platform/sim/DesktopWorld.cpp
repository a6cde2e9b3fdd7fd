/*
 * Derives from a world's plain fields what a desktop would report: the main display, the frame
 * left for windows, the window list in front-to-back order and the running applications. Answers
 * are computed at each call, so changed fields show in the next one; the one derived value kept is
 * the display index, which a caller refreshes with indexDisplays(). Placing the dock goes through
 * dockDisplay(), which resolves an ID with display(), and both the visible frame and the window
 * list build on it. The window list also joins each window to its display, that display's Space
 * and its owner.
 */
#include "platform/sim/DesktopWorld.h"

#include "foundation/Uuid.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace moorlane::platform::sim {

namespace {

// The dock's band is its tile size and a margin; sizes outside what the dock accepts are
// clamped as it would.
double dockBand(const RawValue &preferences) {
    double tileSize = 48;
    if (const RawValue *found = preferences.find("tilesize")) {
        const double asked = found->number().value_or(tileSize);
        // NaN and infinity count as the default 48, because clamping a NaN would let it through
        // into the frame arithmetic. A size of 200 becomes 128 and gives a band of 144; the
        // default gives 64.
        tileSize = std::isfinite(asked) ? std::clamp(asked, 16.0, 128.0) : tileSize;
    }
    return tileSize + 16;
}

bool hidesItself(const RawValue &preferences) {
    const RawValue *found = preferences.find("autohide");
    return found != nullptr && found->boolean() == true;
}

std::string orientation(const RawValue &preferences) {
    const RawValue *found = preferences.find("orientation");
    // A missing or non-text value becomes "", which visibleFrame() treats like any edge other than
    // left or right: as the bottom.
    return found != nullptr && found->string() != nullptr ? *found->string() : "";
}

} // namespace

RawValue SimulatedSystemDock::defaultPreferences() {
    return RawValue::Dictionary{{"autohide", false},
                                {"largesize", 64},
                                {"magnification", false},
                                {"orientation", "bottom"},
                                {"persistent-apps", RawValue::Array{}},
                                {"persistent-others", RawValue::Array{}},
                                {"tilesize", 48}};
}

DesktopWorld DesktopWorld::standard() {
    DesktopWorld world;
    world.displays.push_back({.id = 1,
                              .uuid = Uuid::nameBased("moorlane.simulated-display", {"1"}).text(),
                              .name = "Simulated Display",
                              .frame = {{0, 0}, standardDisplaySize},
                              .main = true,
                              .builtIn = true});
    world.systemDock =
        SimulatedSystemDock{.pid = 200, .preferences = SimulatedSystemDock::defaultPreferences()};
    world.applications.push_back({.pid = 201,
                                  .bundleID = "com.apple.finder",
                                  .name = "Finder",
                                  .bundlePath = "/System/Library/CoreServices/Finder.app"});
    // The index is left empty here, so display() scans the list until indexDisplays() is called.
    return world;
}

std::uint32_t DesktopWorld::systemMainDisplayID() const {
    if (mainDisplayID) {
        // An explicit ID is returned unchecked, so it may name no listed display; display() then
        // gives nullptr.
        return *mainDisplayID;
    }
    for (const auto &candidate : displays) {
        if (candidate.main) {
            return candidate.id;
        }
    }
    return displays.empty() ? 0 : displays.front().id;
}

void DesktopWorld::indexDisplays() {
    displayIndex.clear();
    displayIndex.reserve(displays.size());
    for (std::size_t place = 0; place < displays.size(); ++place) {
        displayIndex.emplace_back(displays[place].id, place);
    }
    // Pairs sort by ID and then by place, so of two displays sharing an ID the earlier one is
    // found first, as in a scan.
    std::sort(displayIndex.begin(), displayIndex.end());
}

const SimulatedDisplay *DesktopWorld::display(std::uint32_t id) const {
    const auto indexed =
        std::lower_bound(displayIndex.begin(), displayIndex.end(), std::pair{id, std::size_t{0}});
    // The index may be older than the list: the place is checked against the size before it is
    // used, and the ID there must still match. The pointer returned leads into the list and does
    // not survive its reallocation.
    if (indexed != displayIndex.end() && indexed->first == id &&
        indexed->second < displays.size() && displays[indexed->second].id == id) {
        return &displays[indexed->second];
    }
    for (const auto &candidate : displays) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

Rect DesktopWorld::servicesBounds(const SimulatedDisplay &display) {
    return display.bounds.value_or(display.frame);
}

const SimulatedDisplay *DesktopWorld::dockDisplay() const {
    if (!systemDock || systemDock->pid <= 0) {
        return nullptr;
    }
    // A dock assigned to a display that is not listed gives nullptr; it does not move to the main
    // display.
    return display(systemDock->display.value_or(systemMainDisplayID()));
}

Rect DesktopWorld::visibleFrame(const SimulatedDisplay &display) const {
    if (display.visibleFrame) {
        return *display.visibleFrame;
    }
    Rect visible = display.frame.standardized();
    const auto shrink = [](double &length, double by) { length = std::max(length - by, 0.0); };
    // The origin decides, not the main flag. The bar is taken before the dock's band: on the
    // standard display 900 becomes 876 from y 24, then 812 once the band of 64 is gone.
    if (visible.origin == Point{0, 0}) {
        const double bar = std::min(menuBarHeight, visible.size.height);
        visible.origin.y += bar;
        shrink(visible.size.height, bar);
    }
    const SimulatedDisplay *dockOn = dockDisplay();
    // A band that is held still takes its space although the dock hides itself. Without readable
    // preferences no band is taken.
    if (dockOn != nullptr && dockOn->id == display.id && systemDock->shown() &&
        (!hidesItself(*systemDock->shown()) || systemDock->bandHeld)) {
        const auto &preferences = *systemDock->shown();
        const double band = dockBand(preferences);
        const std::string edge = orientation(preferences);
        if (edge == "left") {
            // Only the left edge moves the origin, and by no more than the width, so that it stays
            // within the display; the other edges just shorten the frame.
            const double taken = std::min(band, visible.size.width);
            visible.origin.x += taken;
            shrink(visible.size.width, taken);
        } else if (edge == "right") {
            shrink(visible.size.width, band);
        } else {
            shrink(visible.size.height, band);
        }
    }
    return visible;
}

std::uint32_t DesktopWorld::spaceShown(const SimulatedDisplay &display) const {
    return separateSpaces && display.space ? *display.space : activeSpace;
}

const SimulatedDisplay *DesktopWorld::displayOf(const Rect &bounds) const {
    // A window across two displays belongs to one: with x 1300 and width 400 its centre is at
    // 1500, so it goes to a display that starts at 1440.
    const Point centre{bounds.midX(), bounds.midY()};
    for (const SimulatedDisplay &candidate : displays) {
        // A mirror shows another display's picture: no window is its own.
        if (!candidate.mirrorOf && candidate.frame.contains(centre)) {
            return &candidate;
        }
    }
    return display(systemMainDisplayID());
}

std::vector<SimulatedWindow> DesktopWorld::allWindows() const {
    std::vector<SimulatedWindow> all;
    const auto add = [this, &all](SimulatedWindow window) {
        const SimulatedApplication *owner = application(window.pid);
        const SimulatedDisplay *on = displayOf(window.bounds);
        const std::uint32_t shown = on != nullptr ? spaceShown(*on) : activeSpace;
        // This can turn a window off but never on, and it changes the copy, not the world's
        // window. An owner that is not among the applications counts as not hidden.
        window.onScreen = window.onScreen && !window.minimized &&
                          (owner == nullptr || !owner->hidden) &&
                          (window.space == 0 || window.space == shown);
        all.push_back(std::move(window));
    };
    // The dock's window goes behind the windows above its level (the application's panels).
    auto rest = windows.begin();
    const SimulatedDisplay *dockOn = dockDisplay();
    if (dockOn != nullptr && systemDock->window) {
        std::set<std::uint32_t> taken;
        for (const auto &window : windows) {
            taken.insert(window.number);
        }
        // The dock's window takes the lowest number no described window has: with 1, 2 and 4 taken
        // it gets 3. The number can therefore change when the windows do.
        std::uint32_t number = 1;
        while (taken.count(number) != 0) {
            ++number;
        }
        // Stops at the first window at the dock's level or below, so it relies on the list being
        // ordered front to back. Layers 25, 20, 0 come out as 25, the dock, 20, 0.
        for (; rest != windows.end() && rest->layer > dockWindowLevel; ++rest) {
            add(*rest);
        }
        all.push_back({.number = number,
                       .pid = systemDock->pid,
                       .layer = dockWindowLevel,
                       .bounds = servicesBounds(*dockOn),
                       .ownerName = "Dock"});
    }
    // Without a dock window nothing has been added yet, and this loop takes the whole list.
    for (; rest != windows.end(); ++rest) {
        add(*rest);
    }
    return all;
}

double DesktopWorld::firstScreenHeight() const {
    // The first screen in list order counts, whether or not it is the main display.
    for (const auto &display : displays) {
        if (display.screen) {
            return display.frame.height();
        }
    }
    return 0;
}

const SimulatedApplication *DesktopWorld::application(std::int32_t pid) const {
    for (const auto &candidate : applications) {
        if (candidate.pid == pid) {
            return &candidate;
        }
    }
    return nullptr;
}

SimulatedApplication *DesktopWorld::application(std::int32_t pid) {
    // as_const selects the const overload; without it this function would call itself endlessly.
    // Casting the result back is allowed because the world is not const here.
    return const_cast<SimulatedApplication *>(std::as_const(*this).application(pid));
}

std::vector<SimulatedApplication> DesktopWorld::allApplications() const {
    std::vector<SimulatedApplication> all;
    // A dock that is not running is left out even though its preferences remain. The list holds
    // copies, so changing an entry does not change the world.
    if (systemDock && systemDock->pid > 0) {
        all.push_back({.pid = systemDock->pid,
                       .bundleID = "com.apple.dock",
                       .name = "Dock",
                       .bundlePath = "/System/Library/CoreServices/Dock.app",
                       .policy = ActivationPolicy::accessory});
    }
    all.insert(all.end(), applications.begin(), applications.end());
    return all;
}

} // namespace moorlane::platform::sim
