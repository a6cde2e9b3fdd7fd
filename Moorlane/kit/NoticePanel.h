// A small floating window that shows a piece of the application's own interface next to a dock
// (an edit bar, a short notice with buttons) without taking the keyboard or the active state from
// the application the user works in. It fades in and out, floats above the docks on every Space
// and beside full-screen windows, and reports when the pointer enters or leaves its content.
//
//     auto panel = NoticePanel::make(content);
//     panel->host().onHover = [](bool inside) { ... };
//     panel->present(NoticePlacement::clamp(frame, screen.visibleFrame));
//     panel->dismiss();                       // fades out; a click meanwhile passes through
//
// The content is the declarative view the caller built, held as it is; a content that is a
// platform::View is shown, inside the margin. The caller decides what
// it shows, where and for how long; the panel never moves itself. Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace moorlane {

// Keeps a frame inside the visible area of a screen, 4 points in from its edges.
struct NoticePlacement {
    static constexpr double inset = 4;
    static Rect clamp(Rect frame, Rect area);
};

// The panel's content view: the content with an empty margin on every edge.
class NoticeHostingView final : public platform::View {
  public:
    explicit NoticeHostingView(std::any content) : content_(std::move(content)) {}

    // Told true when the pointer enters the content (without its margin), false when it leaves.
    std::function<void(bool inside)> onHover;
    // The area reporting entering and leaving, in the view's bounds; none before the first
    // update.
    const std::optional<Rect> &tracking() const { return tracking_; }
    const std::any &content() const { return content_; }
    // The content when it is a view (a std::shared_ptr<platform::View>): hosted as a subview
    // inside the margin.
    std::shared_ptr<platform::View> contentView() const;

    // The first click acts even while the application is inactive.
    static constexpr bool acceptsFirstMouse() { return true; }
    // Moves the tracked area over the bounds less the margin.
    void updateTrackingAreas() override;
    void mouseEntered() override;
    void mouseExited() override;

  private:
    std::any content_;
    std::optional<Rect> tracking_;
};

class NoticePanel : public std::enable_shared_from_this<NoticePanel> {
    struct Token {};

  public:
    // The empty margin around the content, on every edge.
    static constexpr double margin = 16;
    static constexpr double fadeDuration = 0.2;
    // Above the docks.
    static constexpr std::int64_t levelAboveDocks = 3;

    using PresentWindow = std::function<void(NoticePanel &)>;

    // How the panel reaches the window system.
    struct Services {
        std::function<std::shared_ptr<platform::Window>(const platform::WindowStyle &)> makeWindow;
        std::int64_t dockWindowLevel = 0;
        // Whether the user asked for reduced motion; read at each present and dismiss.
        std::function<bool()> reducesMotion;

        // The installed platform's windows and dock level. Linux gives no reduced-motion
        // setting yet: the fades always run.
        static Services system();
    };

    // `presentWindow` brings the panel on screen; by default it orders the window front
    // regardless of which application is active.
    static std::shared_ptr<NoticePanel> make(std::any content, PresentWindow presentWindow = {},
                                             Services services = Services::system());
    NoticePanel(Token, std::any content, PresentWindow presentWindow, Services services);

    // Shows the content at the frame (screen space): the window is the frame grown by the
    // margin. Fades in from hidden; only moves and restores full opacity while visible.
    void present(Rect contentFrame);
    // Fades out (at once with reduced motion); nothing while hidden.
    void dismiss();

    static constexpr bool canBecomeKey() { return true; }
    static constexpr bool canBecomeMain() { return false; }
    // The window system never moves the panel by itself.
    static constexpr Rect constrainFrameRect(Rect rect) { return rect; }

    NoticeHostingView &host() { return *host_; }
    platform::Window &window() { return *window_; }

  private:
    std::shared_ptr<NoticeHostingView> host_;
    std::shared_ptr<platform::Window> window_;
    PresentWindow presentWindow_;
    Services services_;
};

} // namespace moorlane
