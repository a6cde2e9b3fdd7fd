// The docks as pictures: the application's start on the simulated desktop, run on virtual time,
// then every display and every dock panel written as a PNG file. A development output, so that
// a person can look at the docks without a window system.
//
//     moorlane --render-docks OUT_DIR [--pointer X,Y] [--click X,Y]... [--press-shortcut]
//     RenderDocks::run(arguments, services)   // 0 written, 1 a folder or file failed, 2 usage
//
// It writes "display-<n>.png" for each display (n from 1, in the system's order of screens),
// "dock-<n>-<dock UUID>.png" for each dock panel on display n, "popover-<n>-<dock UUID>.png" for
// the tile popover open beside a dock there and "switcher-<n>.png" for an open window switcher,
// each at its display's backing scale, and prints each path on standard output. Before drawing
// it also waits for the information tiles' first readings and for a window switch under way.
// Pictures of more than maxPixels together are refused before anything is drawn. With the pointer
// resting on an application tile, the run also waits (within its 10 s) until the hover preview's
// delay, window list and pictures are done, so that the preview panel is in the display's picture.
// With --press-shortcut the saved window-switcher shortcut is pressed after the start, and the
// pictures show the switcher once its first reading ended (1 when the shortcut is not active,
// naming its status). The caller chooses the record it runs on: virtual time, and files that refuse
// every write, so that nothing of the user's changes; this file sees platform interfaces only and
// is handed what moves the clock and the pointer.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "foundation/Result.h"
#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane {

namespace platform {
class Window;
}
class DockManager;

class RenderDocks {
  public:
    RenderDocks() = delete;

    static constexpr std::string_view usage =
        "usage: moorlane --render-docks OUT_DIR [--pointer X,Y] [--click X,Y]... "
        "[--press-shortcut]";
    // Long enough after a click for a stack panel's first listing, its wait and its fade.
    static constexpr double clickSettles = 0.5;
    // Panels appear with the first reconciliation of the displays, 2 s after start.
    static constexpr double startSettles = 2.5;
    // The longest wait for the docks' animations to settle.
    static constexpr double longestSettling = 10;
    // The pixels all pictures of one render may hold together: eight displays of 7680 × 4320
    // and their docks fit, while the time to draw and encode stays within seconds. A render
    // that would write more writes nothing and exits 1.
    static constexpr std::uint64_t maxPixels = std::uint64_t{1} << 28;

    struct Request {
        Path folder;
        // Screen points of the simulated desktop (origin bottom left).
        std::optional<Point> pointer;
        // A press and release at each point, in order, after the pointer was placed, so that
        // what a click opens (a stack panel) is in the pictures; a second click may close it.
        std::vector<Point> clicks{};
        // Press the saved window-switcher shortcut after the start.
        bool pressShortcut = false;

        bool operator==(const Request &) const = default;
    };
    // The words after the program's name; a refusal is the line to print before the usage.
    static std::variant<Request, std::string> parse(std::span<const std::string> words);

    struct Services {
        // Runs the record's virtual time forward by so many seconds.
        std::function<void(double seconds)> advance;
        std::function<void(Point screenPoint)> movePointer;
        // Moves there, then presses and releases the primary button.
        std::function<void(Point screenPoint)> click;
        // Some animation of the docks is still running (a display link is resumed).
        std::function<bool()> animating;
        std::function<Result<platform::Bitmap>(std::uint32_t displayID)> renderDisplay;
        std::function<Result<platform::Bitmap>(const platform::Window &)> renderWindow;
        // Makes the output folder when it is missing; writes one picture.
        std::function<Result<void>(const Path &folder)> makeFolder;
        std::function<Result<void>(const platform::Bitmap &, const Path &)> writePng;
        std::function<void(std::string_view line)> out;
        std::function<void(std::string_view line)> err;
        // The user presses the hot key of these platform key code and modifier bits: whether it
        // was registered here.
        std::function<bool(std::uint32_t keyCode, std::uint32_t modifiers)> pressHotKey{};
        // Runs once the start has settled, before the pointer moves; unset: nothing.
        std::function<void(const std::shared_ptr<DockManager> &manager)> afterStart{};
    };
    // The whole run over the installed record, argument 0 first: the exit code.
    static int run(std::span<const std::string> arguments, const Services &services);
};

} // namespace moorlane
