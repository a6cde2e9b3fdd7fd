// The simulated desktop live in a browser: each display a picture of everything on it, the parts
// of it that changed sent whenever it changes, and the browser's pointer, buttons, wheel and keys
// handed to the desktop's input as a person's would be. It is served on the loopback server under
// the settings viewer's rules (Viewer): every request carries the run's token (query `t` or header
// `X-Moorlane-Token`) and names the exact Host, and a post the exact Origin; anything else is
// refused with 403. Routes: `GET /`, `/desktop.js`, `/app.css`, `/events` (server-sent
// "displays", "frame", "menus" and "dialogs" events, one stream at a time),
// `/display.png?display=N` (the display drawn whole now) and `POST /input` (an input, or an
// array of those the page had waiting, taken in order). The pictures are all a
// person sees; the open menus are also laid over them as the page's own menu elements (role "menu",
// its rows "menuitem", "menuitemcheckbox" or "separator", with their titles and states, each where
// its row is drawn), so that assistive software reads what the picture shows.
//
//     auto viewer = DesktopViewer::start(services, loop);
//     out("look: " + viewer->url());
//
// A "frame" event carries a display's picture size in pixels and the parts of it that changed
// since the frame before (squares of PictureChanges, joined), each at its place, their pixels
// packed onto a few PNG "sheets" (sheetsFor): the page decodes each sheet once and draws the
// parts from them onto its canvas of the display, in the order they come (a click changes a
// score of small parts, and each decoded apart held the page's thread up). A new page, or a
// picture of another size, gets the whole picture as its first frame; a page that falls behind
// by more than a few events is sent everything again, since each frame builds on the ones
// before it.
//
// Pace: while something moves (a person acted within the last second and a half, or a picture
// changed within the last half second) the displays are drawn at the display link's rate and a
// frame goes out only when pixels changed; a move half a frame after the last pass, and every
// press, key or act on a dialog, is drawn at once, after the work it posted; while the display
// links tick meanwhile, each of their frames is drawn once stepped (frameTicked). While an
// animation's display link ticks and nothing changes (a bar following a resting pointer) they are
// looked at four times a second, and once no link ticks only a check every few seconds looks for
// what changed by itself (a clock tile's minute), unless the desktop tells of a change
// (desktopChanged: a window shown, moved or faded, a display added), which is drawn at once. A
// display is drawn only when what it is drawn from changed (`sceneChanged`), which costs a small
// part of drawing it. Without a page open nothing is drawn at all. Inputs run on the main loop in
// every run-loop mode, so that a menu that tracks hears them. Server threads only read, check and
// queue. The changed parts are encoded (`encodePng`, one call for each sheet) on the viewer's own
// thread, which takes the newest picture of each display and its parts with those of the pictures
// it replaced: the main loop only draws and compares, so that its timers and the answers posted to
// it are not held for as long as an encoding takes. `encodePng` must therefore be callable on
// another thread than the main one.
//
// The alerts and the open and save panels the application shows while the page is open
// (showAlert, runPanel) are drawn in the page over the main display, in the settings views'
// style, and answered there: a click on a button, Return for the default one and Escape for the
// one that takes it. They are shown one at a time, the next once the one before is answered:
// the modal ones first, in the order they came, then the presented ones. A modal one turns the main
// loop in the modal-panel mode until the person answers it, on this page or the next one opened (a
// reload), or the viewer ends, and the desktop under it takes nothing meanwhile; a presented one
// leaves the desktop to the person, and waits for a page that is not open yet.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Geometry.h"
#include "foundation/Result.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PictureChanges.h"
#include "platform/input/KeyCodes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {
class AlertWindow;
class Clock;
class FilePanel;
class LoopbackServer;
class MainLoop;
struct MenuLayout;
} // namespace moorlane::platform

namespace moorlane::ui {

class DesktopViewer {
  public:
    static constexpr std::size_t maxConnections = 8;
    static constexpr std::size_t maxBodyBytes = 4 * 1024;
    // A post carries one input, or an array of as many as this that the page had waiting.
    static constexpr std::size_t mostInputsAPost = 16;
    // The page posts its inputs without waiting for the answers, at most this many on their
    // way at once, each numbered ("X-Moorlane-Sequence: <page>:<n>", n from 1), so that the
    // desktop takes them in the order they were made: a post that comes before the one
    // numbered before it is answered at once, and its inputs wait in the viewer for that one,
    // at most `orderWait` seconds (it was lost), on the viewer's clock.
    static constexpr std::size_t mostPostsOnTheirWay = 4;
    // Those and the page's stream of events leave a connection for a page load.
    static_assert(mostPostsOnTheirWay + 1 < maxConnections);
    static constexpr double orderWait = 1;
    static constexpr double framePace = 1.0 / 60;
    // A person's last input keeps the drawing going this long (hover delays, fades).
    static constexpr double afterInput = 1.5;
    // Between the checks of an idle page.
    static constexpr double idleCheck = 5;
    // How long after the last changed picture the frame pace goes on, and the pace after that
    // while a link ticks on.
    static constexpr double settleAfter = 0.5;
    static constexpr double restingCheck = 0.25;

    struct Display {
        std::uint32_t id = 0;
        // Screen points, y up.
        Rect frame{};
        double scale = 1;
    };

    struct Services {
        std::function<std::vector<Display>()> displays;
        // Everything on the display, menus included, at its scale.
        std::function<Result<platform::Bitmap>(std::uint32_t displayID)> render;
        // The open menus as drawn, the top one first; none when not given.
        std::function<std::vector<platform::MenuLayout>()> menus;
        // Whether what the display is drawn from changed since the last call for it (true the
        // first time); without it every display is drawn on every pass.
        std::function<bool(std::uint32_t displayID)> sceneChanged;
        // What may have changed on the display since the last call for it, in screen points:
        // nothing for nothing, none for the whole display (and the first time). Given with
        // `renderPart`, it takes `sceneChanged`'s place, and only those parts are drawn.
        std::function<std::optional<std::vector<Rect>>(std::uint32_t displayID)> changedAreas;
        // Those pixels of the display, as `render` draws them there.
        std::function<Result<platform::Bitmap>(std::uint32_t displayID, platform::PixelBox part)>
            renderPart;
        std::function<Result<Bytes>(const platform::Bitmap &)> encodePng;
        // An animation runs.
        std::function<bool()> moving;
        // What the person does, in screen points.
        std::function<void(Point screen)> move;
        // button 0 primary, 1 secondary; with the modifiers held for it.
        std::function<void(int button, bool down, platform::ModifierFlags modifiers)> press;
        // Points from a trackpad or a smooth wheel (precise), else lines of a notched wheel.
        std::function<void(double dx, double dy, bool precise)> wheel;
        std::function<void(std::uint16_t code, platform::ModifierFlags modifiers,
                           std::string characters)>
            key;
    };

    // Serves the desktop; nullptr when the kernel gives no random bytes or no socket. The loop
    // must outlive the viewer, and so must what the services reach and the clock, whose
    // monotonic seconds the viewer's waits and paces are read from (the steady clock when
    // none is given); the loop's timers must keep the same time.
    static std::unique_ptr<DesktopViewer> start(Services services, platform::MainLoop &loop,
                                                const platform::Clock *clock = nullptr);
    ~DesktopViewer();
    DesktopViewer(const DesktopViewer &) = delete;
    DesktopViewer &operator=(const DesktopViewer &) = delete;

    std::uint16_t port() const;
    const std::string &token() const;
    // http://127.0.0.1:<port>/?t=<token>
    std::string url() const;
    // The displays drawn so far (every display of every pass), for the page's cost.
    std::uint64_t drawn() const;

    // Shows the panel to the person and returns once they answered it (it is finished then):
    // true; false at once without a page, or while another panel is open. A page that goes
    // before answering cancels the panel. Main thread.
    bool runPanel(platform::FilePanel &panel);
    // Shows the alert to the person: modal, it returns once they answered (closed when the page
    // went first), false at once without a page; else at once, the alert shown until it is
    // answered or dismissed, also to a page that opens later. Main thread.
    bool showAlert(const std::shared_ptr<platform::AlertWindow> &alert, bool modal);

    // Something on the desktop changed by itself (a window shown, moved, faded or gone, a display
    // added): the displays are looked at again at once and at the frame pace for a while, as
    // after a changed picture, so that neither the change nor a fade it starts waits for the
    // idle check. Nothing without a page. Main thread.
    void desktopChanged();
    // The display links stepped a frame (DisplayLinks::watchTicks): while the drawing keeps the
    // frame pace, the pass comes now, after that frame's work. Main thread.
    void frameTicked();

    // The display's pixels (a picture of width × height) under the areas, in screen points, y
    // up: widened to whole squares of PictureChanges and cut to the picture. What a pass draws
    // again when `changedAreas` names them.
    static std::vector<platform::PixelBox>
    pixelsUnder(const Display &display, const std::vector<Rect> &areas, int width, int height);

    // Where each part of a frame (its width and height in pixels, in order) lies on the sheets
    // the page is sent: no two parts overlap, and a sheet is at most `sheetSide` pixels a side,
    // or as wide or as tall as its widest or tallest part.
    static constexpr int sheetSide = 4096;
    struct OnSheet {
        std::size_t sheet = 0;
        int x = 0;
        int y = 0;
    };
    struct Sheets {
        // Each sheet's width and height.
        std::vector<std::pair<int, int>> sizes;
        // One for each part, in the parts' order.
        std::vector<OnSheet> parts;
    };
    static Sheets sheetsFor(const std::vector<std::pair<int, int>> &partSizes);
    // A changed part of a display's picture: where it lies, and its pixels.
    struct FramePart {
        platform::PixelBox box;
        platform::Bitmap pixels;
    };
    // The "frame" event of a display's picture of `width` x `height` pixels: the parts, in
    // order, packed onto sheets (sheetsFor), each sheet encoded by `encodePng`; nothing when one
    // cannot be encoded.
    static std::optional<std::string>
    frameEvent(std::uint32_t display, std::uint64_t generation, int width, int height,
               const std::vector<FramePart> &parts,
               const std::function<Result<Bytes>(const platform::Bitmap &)> &encodePng);

    // The key code of a browser's key name ("KeyA", "ArrowLeft"), nothing for one not known.
    static std::optional<std::uint16_t> keyCode(std::string_view name);

    struct Core;

  private:
    explicit DesktopViewer(std::shared_ptr<Core> core);

    std::shared_ptr<Core> core_;
    std::unique_ptr<platform::LoopbackServer> server_;
};

} // namespace moorlane::ui
