/*
 * Turns what the platform reports about screens, windows and applications into records and sets
 * keyed by display identifier. The live readers collect the reports and hand them to the two
 * functions that take everything as arguments. Naming works on the whole batch: from() first
 * gathers a probe for each numbered screen, asks DisplayIdentity::names once, and pairs the
 * answers by position. The full-screen check then files each display's bounds under that
 * identifier before asking FullScreenDetector.
 */
#include "Moorlane/support/Displays.h"

#include "core/coexistence/FullScreenDetector.h"
#include "core/coexistence/WindowList.h"
#include "foundation/TextHygiene.h"
#include "core/settings/DisplayIdentity.h"
#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/system/Processes.h"

#include <algorithm>

namespace moorlane {

namespace {

// A display's bounds as the window server reports them, else its screen's frame in list space
// (against the first screen, as every list-space rectangle is).
std::optional<Rect> globalBounds(const std::vector<platform::ScreenRecord> &screens,
                                 const platform::ScreenRecord &screen,
                                 const std::function<std::optional<Rect>(std::uint32_t)> &bounds) {
    // Both an empty function and one that returns nothing for this display lead to the frame
    // below, so the result always holds a value.
    if (bounds) {
        if (auto reported = bounds(screen.displayID)) {
            return reported;
        }
    }
    return platform::toListSpace(screen.frame, screens.front().frame.height());
}

} // namespace

std::vector<DisplayInfo>
Displays::from(const std::vector<platform::ScreenRecord> &screens,
               const std::function<std::optional<Rect>(std::uint32_t displayID)> &bounds) {
    // A screen without a display number cannot be told apart from another: left out.
    std::vector<const platform::ScreenRecord *> numbered;
    // The pointers refer into the caller's vector, which outlives this call; nothing returned
    // keeps them.
    for (const auto &screen : screens) {
        if (screen.displayID != 0) {
            numbered.push_back(&screen);
        }
    }
    std::vector<DisplayIdentity::Probe> probes;
    probes.reserve(numbered.size());
    for (const platform::ScreenRecord *screen : numbered) {
        // The full list goes in, not just the numbered screens, because the first screen sets the
        // reference height even when it has no display number and is left out itself. A numbered
        // screen exists here, so front() has an element to return.
        const Rect global = *globalBounds(screens, *screen, bounds);
        // An empty identifier is passed as absent, so that two screens lacking one do not appear
        // to share the same value.
        probes.push_back({.uuid = screen->displayUUID.empty()
                                      ? std::nullopt
                                      : std::optional<std::string>(screen->displayUUID),
                          .vendor = screen->vendor,
                          .model = screen->model,
                          .serial = screen->serial,
                          .displayID = screen->displayID,
                          .originX = global.origin.x,
                          .originY = global.origin.y});
    }
    const std::vector<std::string> names = DisplayIdentity::names(probes);
    // Names match screens by index, so the order of the probes must stay that of numbered. The
    // smaller size keeps both lookups in range.
    const std::size_t count = std::min(numbered.size(), names.size());
    std::vector<DisplayInfo> displays;
    displays.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const platform::ScreenRecord &screen = *numbered[i];
        std::string name = TextHygiene::limited(screen.localizedName);
        // Must be built before the push below, which moves name away. It takes the limited name,
        // so the identity and the display carry the same text.
        DisplayDeviceIdentity identity(screen.vendor, screen.model, screen.serial, name,
                                       screen.pixelWidth, screen.pixelHeight);
        displays.push_back({.uuid = names[i],
                            .name = std::move(name),
                            .screen = screen,
                            .displayID = screen.displayID,
                            .identity = std::move(identity)});
    }
    return displays;
}

std::set<std::string>
Displays::fullScreenDisplays(const std::vector<DisplayInfo> &displays,
                             const std::function<std::optional<Rect>(std::uint32_t)> &bounds,
                             const std::vector<WindowInfo> &windows,
                             const std::set<std::int32_t> &applicationPIDs, std::int32_t ownPID) {
    std::map<std::string, Rect> displayBounds;
    for (const DisplayInfo &display : displays) {
        // The first of two displays with one identifier wins.
        if (displayBounds.contains(display.uuid)) {
            continue;
        }
        // Unlike from(), there is no fallback to the screen's frame: a display without reported
        // bounds stays out of the map. Its identifier is then still free, so a later display with
        // the same one can supply the bounds.
        if (auto rect = bounds ? bounds(display.displayID) : std::nullopt) {
            displayBounds.emplace(display.uuid, *rect);
        }
    }
    return FullScreenDetector::fullScreenDisplays(displayBounds, windows, applicationPIDs, {ownPID},
                                                  popUpMenuLevel);
}

std::vector<DisplayInfo> Displays::all() {
    platform::Platform &live = platform::Platform::current();
    platform::WindowServer *server = live.windowServer.get();
    // Without a window server the lambda returns nothing and from() uses the screen frames
    // instead. The raw pointer is needed only while from() runs.
    return from(live.screens->screens(), [server](std::uint32_t id) -> std::optional<Rect> {
        return server != nullptr ? server->displayBounds(id) : std::nullopt;
    });
}

std::vector<WindowInfo> Displays::onScreenWindows() {
    platform::Platform &live = platform::Platform::current();
    if (!live.windowServer) {
        return {};
    }
    const auto list = live.windowServer->windowList(onScreenWindowOptions);
    // A list that could not be read gives the same empty result as a missing window server, so
    // callers cannot tell either from a screen with no windows.
    return list ? WindowList::windows(*list) : std::vector<WindowInfo>{};
}

std::set<std::int32_t> Displays::fullScreenApplicationPIDs() {
    std::set<std::int32_t> pids;
    platform::Platform &live = platform::Platform::current();
    if (!live.workspace) {
        return pids;
    }
    for (const auto &application : live.workspace->runningApplications()) {
        // The list may hold null entries, so the pointer is tested before the policy is read.
        if (application && application->policy() == platform::ActivationPolicy::regular) {
            pids.insert(application->pid());
        }
    }
    return pids;
}

std::set<std::string> Displays::fullScreenDisplays(const std::vector<DisplayInfo> &among) {
    platform::Platform &live = platform::Platform::current();
    platform::WindowServer *server = live.windowServer.get();
    // Windows and application identifiers are read anew on each call. C++ leaves the order of
    // these argument calls open, so none of them may come to depend on another having run first.
    return fullScreenDisplays(
        among,
        [server](std::uint32_t id) -> std::optional<Rect> {
            return server != nullptr ? server->displayBounds(id) : std::nullopt;
        },
        onScreenWindows(), fullScreenApplicationPIDs(), live.processes->currentProcessID());
}

} // namespace moorlane
