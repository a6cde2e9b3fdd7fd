// Pieces of a running application's menu that do not depend on the menu itself: the window
// titles shortened in the middle to the menu's width, and the closure that quits the
// application, checked when chosen so that a quit never reaches another process.
//
//     std::string shown = windowMenuTitle(title, 320, [&](std::string_view t) {
//         return fonts.measure(t, Font::menu()).width; });
//     if (auto quit = quitter(app, QuitRoute::direct, services)) (*quit)(false);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane::platform {
class RunningApplication;
}

namespace moorlane {

// The title read from another application, cleaned (white space runs folded, controls and
// format characters removed, at most 200 bytes) and shortened in the middle with "…" until it
// measures at most maxWidth.
std::string windowMenuTitle(std::string_view title, double maxWidth,
                            const std::function<double(std::string_view)> &measure);

// How other applications are quit: through the helper, directly, or not at all.
enum class QuitRoute { helper, direct, none };

struct QuitServices {
    // Sends the helper's quit request for the pid, as a request the user made; the reply
    // tells whether it succeeded.
    std::function<void(std::int32_t pid, bool force, std::function<void(bool)> reply)> helperQuit;
    // The application that runs with this pid now; nullptr when none does.
    std::function<std::shared_ptr<platform::RunningApplication>(std::int32_t pid)> running;
    std::function<void()> beep;
};

// The closure that quits the application (force: forcibly), or nothing when the route is none.
// When chosen, the application must not have terminated and the process of its pid must still
// be the one launched at its launch date; otherwise the beep, and nothing is sent. A failed
// helper reply beeps.
std::optional<std::function<void(bool force)>>
quitter(const std::shared_ptr<platform::RunningApplication> &app, QuitRoute route,
        QuitServices services);

} // namespace moorlane
