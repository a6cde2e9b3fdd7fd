// The docks as pictures: the application's start on the simulated desktop, run on virtual time,
// then every display and every dock panel written as a PNG file. A development output, so that
// a person can look at the docks without a window system.
//
//     moorlane --render-docks OUT_DIR [STEP]...
//     RenderDocks::run(arguments, services)   // 0 written, 1 a folder or file failed, 2 usage
//
// The steps run in their order, each settling before the next, as a person's hands would:
// --pointer X,Y (a move), --click X,Y, --right-click X,Y, --control-click X,Y, --drag X,Y:X,Y
// (press, move there, release; after --file PATH... the drag carries those files from another
// application, as from a file manager), --scroll X,Y:DX,DY (the wheel, in lines), --key KEYS
// ("control+shift+d", "escape", "down"), --shortcut NAME (a global shortcut by its setting's
// name: toggleShortcut, focusShortcut, windowSwitcherShortcut; --press-shortcut is the last),
// --status-menu (a click on the status item) and --choose TITLE (the item of that title in the
// open menu: its submenu opens, anything else is chosen). A menu stays open for the steps after
// the one that opened it, as a person holds it.
//
// It writes "display-<n>.png" for each display (n from 1, in the system's order of screens),
// "dock-<n>-<dock UUID>.png" for each dock panel on display n, "popover-<n>-<dock UUID>.png" for
// the tile popover open beside a dock there and "switcher-<n>.png" for an open window switcher,
// each at its display's backing scale, then "menu-<k>.png" for each menu open when the render
// settled (k from 1, the top menu first and its open submenus after it, at the scale of the display
// it opens on, drawn over the display's picture too) with "menu-<k>.txt" beside it, its rows as
// text, and prints each path on standard output. Before drawing it also waits for the information
// tiles' first readings and for a window switch under way. Pictures of more than maxPixels together
// are refused before anything is drawn. With the pointer resting on an application tile, the run
// also waits (within its 10 s) until the hover preview's delay, window list and pictures are done,
// so that the preview panel is in the display's picture. The window-switcher shortcut waits until
// the switcher's first reading ended (1 when the shortcut is not active, naming its status); a
// shortcut not registered, a key or menu title not known, or a status item not shown is 1 too, and
// nothing is written. The render runs the status item and its two fixed shortcuts as the
// application does. Files a drop moves or copies are moved or copied for real; nothing else is
// written. The caller chooses the record it runs on: virtual time, and files that refuse every
// write, so that nothing of the user's changes; this file sees platform interfaces only and is
// handed what moves the clock and the pointer.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "foundation/Result.h"
#include "platform/graphics/Bitmap.h"
#include "platform/input/KeyCodes.h"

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
struct MenuLayout;
} // namespace platform
class DockManager;

class RenderDocks {
  public:
    RenderDocks() = delete;

    static constexpr std::string_view usage =
        "usage: moorlane --render-docks OUT_DIR [--pointer X,Y] [--click X,Y] "
        "[--right-click X,Y] [--control-click X,Y] [--file PATH]... [--drag X,Y:X,Y] "
        "[--scroll X,Y:DX,DY] [--key KEYS] [--shortcut NAME] [--press-shortcut] "
        "[--status-menu] [--choose TITLE]...";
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

    // A drag's pointer moves from its start to its end in so many steps, one frame each, and
    // rests at the end this long before the release (longer than the spring-loading delay).
    static constexpr int dragSteps = 12;
    static constexpr double dragRests = 0.6;

    // One thing a person does. Points are screen points of the simulated desktop (origin
    // bottom left).
    struct Step {
        enum class Kind {
            pointer,
            click,
            secondaryClick,
            controlClick,
            drag,
            scroll,
            key,
            shortcut,
            statusMenu,
            choose,
        };
        Kind kind = Kind::pointer;
        Point at{};
        // A drag's end; a scroll's lines (x, y).
        Point to{};
        // A key's code and modifiers.
        std::uint16_t keyCode = 0;
        platform::ModifierFlags modifiers{};
        // A shortcut's setting name, a menu item's title.
        std::string text{};
        // The files a drag carries from another application.
        std::vector<Path> files{};

        bool operator==(const Step &) const = default;
    };

    struct Request {
        Path folder;
        std::vector<Step> steps{};

        bool operator==(const Request &) const = default;
    };
    // The words after the program's name; a refusal is the line to print before the usage.
    static std::variant<Request, std::string> parse(std::span<const std::string> words);
    // The names --key knows besides a typed character ("return", "down", ...).
    static std::vector<std::string_view> keyNames();
    // The file a --file names, as a drop carries it: made absolute against the working folder
    // (asked only for a relative one), "." and ".." resolved by name and a trailing "/" dropped,
    // so that what is let move is what the drop moves. A refusal is the line to print.
    static std::variant<Path, std::string>
    droppedFile(const Path &typed, const std::function<Result<Path>()> &workingFolder);

    struct Services {
        // Runs the record's virtual time forward by so many seconds.
        std::function<void(double seconds)> advance;
        std::function<void(Point screenPoint)> movePointer;
        // Moves there, then presses and releases the primary button.
        std::function<void(Point screenPoint)> click;
        // Moves there, holds the modifiers, presses and releases the button (secondary: true).
        std::function<void(Point screenPoint, bool secondary, platform::ModifierFlags modifiers)>
            clickWith{};
        // The primary button pressed or released at the pointer.
        std::function<void(bool down)> button{};
        // Another application begins dragging these files at the pointer, the button held.
        std::function<void(const std::vector<Path> &files)> dragFiles{};
        // The folder a relative --file is named from, or why it cannot be read (it was removed).
        std::function<Result<Path>()> workingFolder{};
        // Before the start: the files the drags carry, each as absolute and standardized as the
        // drop names it, which the render's writes may move or copy (and nothing else).
        std::function<void(const std::vector<Path> &files)> letMove{};
        // The wheel at the pointer, in lines.
        std::function<void(double dx, double dy)> scroll{};
        std::function<void(std::uint16_t keyCode, platform::ModifierFlags modifiers)> key{};
        // The menus open now, the top one first; empty when none tracks.
        std::function<std::vector<platform::MenuLayout>()> openMenus{};
        // The item of that title in the open menus (MenuHost semantics): false when none has it.
        std::function<bool(std::string_view title)> chooseMenuItem{};
        // Closes the menu that tracks, with no choice.
        std::function<void()> closeMenu{};
        // From now on a menu stays open for the person; `opened` runs inside it each time one
        // opens (the render goes on from there).
        std::function<void(std::function<void()> opened)> holdMenus{};
        std::function<Result<platform::Bitmap>(const platform::MenuLayout &, double scale)>
            renderMenu{};
        // Some animation of the docks is still running (a display link is resumed).
        std::function<bool()> animating;
        std::function<Result<platform::Bitmap>(std::uint32_t displayID)> renderDisplay;
        std::function<Result<platform::Bitmap>(const platform::Window &)> renderWindow;
        // Makes the output folder when it is missing; writes one picture.
        std::function<Result<void>(const Path &folder)> makeFolder;
        std::function<Result<void>(const platform::Bitmap &, const Path &)> writePng;
        // Writes a text file whole.
        std::function<Result<void>(std::string_view text, const Path &)> writeText{};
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
