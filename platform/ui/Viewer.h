// The live view of one tree in a browser, served on the loopback server: the page's HTML after
// every coalesced rebuild as server-sent events, and the browser's clicks, typing and keys run on
// the main loop against the nodes they were made on. A stream opened with `patches=1` (the
// page's script) is sent, after the first page, only the boxes of nodes that changed since the
// render before (ui/PagePatch.h), and the page whole when they are not few or cannot say it; a
// page that cannot draw them asks for the page whole (`resend`).
//
//     auto viewer = ui::Viewer::start(page, {980, 720}, loop, fonts, symbols);
//     std::printf("look: %s\n", viewer->url().c_str());
//
// It is a control surface of the running application, so every request must carry the run's
// token (128 random bits from the kernel, query `t` or header `X-Moorlane-Token`, compared in
// constant time), name the exact `Host` 127.0.0.1:<port> and, when it posts, the exact `Origin`
// http://127.0.0.1:<port>; anything else is refused with 403 before it is read further. Only
// five routes answer (`GET /`, `/app.js`, `/app.css`, `/events`, `POST /act`); no file is ever
// served. One client: one event stream at a time, at most `maxConnections` connections with the
// token at once. A connection gets a thread only once its whole head carries the token; until
// then the accepting thread reads it, the oldest of many giving way to a newcomer, so that no
// client without the token (another local user's) can hold the page's requests out.
//
// An action names the render generation it was made on and a node of that render, and runs on
// the page as it is when it arrives, in the order the page sent it: made on an older render (one
// of the last few), it reaches the node of that identity when every control on the way there is
// the same one now (the same kind, anchor, spoken name and titles), since structural identities
// may name other nodes after a rebuild. Only an action whose node is gone, or is another control
// now, gets 409 and the current render again, and runs nothing; a key, which acts on the window's
// focus, is never refused for it. A text field sends its whole text. A
// pull-down's entry is chosen by its titles from the top menu down (`menu`), in the menu open in
// the tree when one is. An input method's composition opening and closing in a field is told to the
// host (`composition`, Host::setComposing).
//
// An open or save panel the application runs while the page is open (runPanel) is drawn over the
// page as a modal dialog: the action that opened it is answered at once, and the main loop turns
// in the modal-panel mode, serving the page's acts on the panel (`panel`), until the person
// answers it or the page goes. The page under it takes nothing meanwhile.
//
// Server threads only read, check and queue; rebuilds, layout, rendering and handlers run on the
// main loop. Destroying the viewer (main thread) ends every connection and joins its threads.
#pragma once

#include "foundation/Geometry.h"
#include "platform/ui/State.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace moorlane::platform {
class FilePanel;
class Fonts;
class Image;
class LoopbackServer;
class MainLoop;
class Menu;
class Symbols;
} // namespace moorlane::platform

namespace moorlane::ui {

class Host;
class Node;

// Seconds a connection has from its accept to send its whole request, head and body, and again
// after a reply for what it still sends before the close: a client that trickles is dropped
// then, so that slow ones cannot hold the connections.
struct ViewerLimits {
    double headSeconds = 10;
};

class Viewer {
  public:
    static constexpr std::size_t maxConnections = 8;
    static constexpr std::size_t maxBodyBytes = 64 * 1024;
    static constexpr std::size_t maxHeaderBytes = 16 * 1024;
    using Limits = ViewerLimits;
    static constexpr const char *contentSecurityPolicy =
        "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
        "connect-src 'self'; img-src data:";

    // Hosts the tree at that window size and starts serving it; nullptr when the kernel gives
    // no random bytes or no socket. The loop, fonts and symbols must outlive the viewer.
    static std::unique_ptr<Viewer> start(Node root, Size size, platform::MainLoop &loop,
                                         const platform::Fonts &fonts,
                                         const platform::Symbols &symbols,
                                         Environment environment = {}, ViewerLimits limits = {});
    ~Viewer();
    Viewer(const Viewer &) = delete;
    Viewer &operator=(const Viewer &) = delete;

    std::uint16_t port() const;
    const std::string &token() const;
    // http://127.0.0.1:<port>/?t=<token>
    std::string url() const;
    Host &host();
    // The generation of the last render: it grows when the page's HTML changes.
    std::uint64_t generation() const;
    // Spoken text, sent to the page as an `announce` event.
    void announce(const std::string &text);
    // Hears what the renderer left out for not being finite ("node-identity property").
    void setLog(std::function<void(const std::string &line)> log);
    // Gives image nodes that show a file that file's own icon (none by default: they show
    // nothing).
    void setFileIcon(
        std::function<std::shared_ptr<const platform::Image>(const std::string &path)> icon);
    // A menu the application pops up while it runs one of the page's actions (a press, its
    // release, a click): drawn over the page where that action was made, as a context menu is,
    // until an entry is chosen (its handler runs then), a press lands beside it or Escape
    // closes it. False outside the page's actions, where the caller shows the menu itself.
    bool popUpInPage(std::shared_ptr<platform::Menu> menu);
    // Shows the panel to the person in the page and returns once they answered it (the panel
    // is finished then): true; false at once without a page to show it in, or while another
    // panel is open. A page that goes before answering cancels the panel. Main thread.
    bool runPanel(platform::FilePanel &panel);

    struct Core;

  private:
    explicit Viewer(std::shared_ptr<Core> core);

    std::shared_ptr<Core> core_;
    std::unique_ptr<platform::LoopbackServer> server_;
};

// Whether two texts are equal, in time that depends only on the expected one's length.
bool constantTimeEqual(std::string_view given, std::string_view expected);

} // namespace moorlane::ui
