// The facts about the screen that the manager, its features, window placement and make-room read
// in one place: the connected displays and how each is recognised again, the windows on screen,
// and the displays on which a full-screen window shows.
//
//     std::vector<DisplayInfo> displays = Displays::all();
//     std::set<std::string> fullScreen = Displays::fullScreenDisplays(displays);
//
// The live readers reach the installed platform (Platform::current()); the pure forms beside them
// take what the system reported, so the rules run without it. The manager calls the live ones
// only through its replaceable providers. Main thread.
#pragma once

#include "Moorlane/support/DisplayInfo.h"
#include "core/coexistence/WindowInfo.h"
#include "foundation/Geometry.h"
#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

struct Displays {
    Displays() = delete;

    // The window level of pop-up menus: windows between layer 1 and it count as a full-screen
    // window only for regular applications.
    static constexpr std::int64_t popUpMenuLevel = 101;
    // The window list's options for the on-screen windows without desktop elements.
    static constexpr unsigned onScreenWindowOptions =
        platform::WindowServer::onScreenOnly | platform::WindowServer::excludingDesktopElements;

    // The connected screens in the system's order, each with its stable identifier.
    static std::vector<DisplayInfo> all();
    // The windows on screen, front to back.
    static std::vector<WindowInfo> onScreenWindows();
    // The process identifiers of the running regular applications.
    static std::set<std::int32_t> fullScreenApplicationPIDs();
    // The identifiers of the given displays on which a regular application's full-screen window
    // shows; this process's windows never count.
    static std::set<std::string> fullScreenDisplays(const std::vector<DisplayInfo> &among);

    // ---- The rules, over what the system reported ----

    // One DisplayInfo per screen that has a display number, in the screens' order. `bounds` gives
    // a display's global bounds in list space (nothing: the screen's frame in list space).
    static std::vector<DisplayInfo>
    from(const std::vector<platform::ScreenRecord> &screens,
         const std::function<std::optional<Rect>(std::uint32_t displayID)> &bounds);
    // The full-screen displays among `displays`, given each one's bounds by display number.
    static std::set<std::string>
    fullScreenDisplays(const std::vector<DisplayInfo> &displays,
                       const std::function<std::optional<Rect>(std::uint32_t displayID)> &bounds,
                       const std::vector<WindowInfo> &windows,
                       const std::set<std::int32_t> &applicationPIDs, std::int32_t ownPID);
};

} // namespace moorlane
