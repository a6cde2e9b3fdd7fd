// The small label beside a dock: one line of centred text on a rounded translucent plate, in a
// borderless, non-activating window that never takes the pointer or the keyboard. A dock panel
// controller owns one and shows in it the hovered tile's name or a flashed notice.
//
//     LabelWindow label;                                        // hidden, no text
//     label.show("Mail", tileOnScreen, DockEdge::bottom, panel.level());
//     label.orderOut();
//
// The label stands 8 points off the rectangle on the screen side of the dock's edge, centred on
// it, confined to the first screen that the rectangle overlaps inset by 4 points, and one level
// above the dock panel. Showing the same text at the same place again leaves the window as it
// is. No fade: it appears and moves at once. Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform {
class EffectView;
class Fonts;
class Label;
class Window;
struct WindowStyle;
} // namespace moorlane::platform

namespace moorlane {

class LabelWindow {
  public:
    // Around the text field: left and right together, top and bottom together.
    static constexpr Size margin{22, 10};
    // Between the label and the rectangle it stands beside.
    static constexpr double gap = 8;
    // Kept between the label and the edges of its screen.
    static constexpr double screenInset = 4;
    static constexpr double cornerRadius = 7;
    static constexpr double fontSize = 13;

    struct Services {
        // Nothing made (or no function): the label keeps its text and is never on screen.
        std::function<std::shared_ptr<platform::Window>(const platform::WindowStyle &)> makeWindow;
        // Measures the text; nullptr: the text takes no room.
        const platform::Fonts *fonts = nullptr;
        // The frames of the screens in the system's order (screen space).
        std::function<std::vector<Rect>()> screenFrames;
        // The level the window has until it is first shown.
        std::int64_t initialLevel = 0;

        // The installed platform's windows, fonts and screens, the label over the dock panels.
        static Services system();
    };

    explicit LabelWindow(Services services = Services::system());
    ~LabelWindow();
    LabelWindow(const LabelWindow &) = delete;
    LabelWindow &operator=(const LabelWindow &) = delete;

    // Shows the text beside `near` (screen space) on the screen side of `edge`, one level above
    // `panelLevel`. A rectangle that is not finite shows nothing.
    void show(const std::string &text, Rect near, DockEdge edge, std::int64_t panelLevel);
    void orderOut();

    bool isVisible() const;
    const std::string &text() const { return text_; }
    // The frame last given to the window; zero until then.
    Rect lastFrame() const { return lastFrame_; }
    // Null without a window system.
    const std::shared_ptr<platform::Window> &window() const { return window_; }

    // Where a label of that size goes beside `near`: 8 points off on the screen side of the
    // edge, centred on it, inside the first of `screens` that `near` overlaps (inset by 4),
    // the origin rounded to whole points.
    static Rect placement(Size size, Rect near, DockEdge edge, const std::vector<Rect> &screens);

  private:
    Services services_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::EffectView> effect_;
    std::shared_ptr<platform::Label> field_;
    std::string text_;
    Size fieldSize_{};
    Rect lastFrame_{};
};

} // namespace moorlane
