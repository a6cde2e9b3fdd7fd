// The simulated pointer and keyboard. Every pointer event goes where the window server sends it:
// to the window that WindowSystem::windowAt names (level, order-front, ignores-mouse, drawn alpha
// above 0), then to the view its content's hitTest finds; beneath every window lies the desktop,
// which stands for other applications and whose events the global monitors see. The desktop's
// pointer location and pressed buttons follow.
//
//     sim::Input input(*platform, *desktop);
//     input.moveTo({700, 3});                 // tracking areas report entered / moved / exited
//     input.click();                          // down and up at the pointer
//     input.key(KeyCode::escape);             // to the key window's first responder
//
// For an event of one of the application's windows: the local monitors first (one may swallow
// it), then the view. A mouse-down makes the window key where it may turn key (activating the
// application unless the window is a non-activating panel) and its view first responder where
// it accepts; while the application is inactive the click acts only on a view that accepts
// first mouse. Drags and the release go to the view that took the press. A click on the desktop
// takes key from the application's key window. A press on a status item's button, which lies on
// the menu bar above every window, clicks that item (StatusItem::performClick). While a menu
// tracks, the pointer, clicks and keys go to the menu (sim::SimulatedMenuHost, which a menu held
// open for a person follows) and reach neither monitors nor views; the release of the press that
// opened the menu, still where it was pressed, chooses nothing and leaves the menu open, as a
// click that opens a menu does. Keys go to the key window (a key non-activating panel takes them
// while the application is inactive), else to the desktop.
//
// A press counts as the next click of a run when it follows the last press of the same button
// within the double-click interval and distance; a scroll goes to the view under the pointer.
// A drag session (sim::SimulatedDrags), begun by the view that took the press or brought in by
// another application, takes the pointer from then on: moves and modifier changes go to it, the
// release drops, and Escape with the button down cancels it. Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "platform/input/Drags.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/TrackingArea.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
struct Platform;
class View;
class Window;
} // namespace moorlane::platform

namespace moorlane::platform::sim {

class Desktop;
class DesktopWindowSystem;
class SimulatedEventMonitors;
class SimulatedMenuHost;
class SimulatedDrags;

class Input {
  public:
    enum class Button { left = 0, right = 1, other = 2 };

    // The record's windows must be a DesktopWindowSystem and its monitors simulated
    // (std::logic_error otherwise), over the live desktop the record was made for. Both must
    // outlive the input.
    Input(Platform &platform, Desktop &desktop);
    ~Input();
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    // Screen space. A move with a button held is a drag of it. The pointer taps have it first
    // and may move it elsewhere.
    void moveTo(Point screenPoint);
    void down(Button button = Button::left);
    void up(Button button = Button::left);
    // Down and up at the pointer, carrying the count (2: the second click of a double click)
    // whatever the time and place of the last press.
    void click(int count = 1, Button button = Button::left);
    // Scroll deltas in points (precise, as from a trackpad) or in lines, with the phases of a
    // gesture and of its momentum.
    void scroll(double dx, double dy, ScrollPhase phase = ScrollPhase::none,
                ScrollPhase momentumPhase = ScrollPhase::none, bool precise = true);
    // The modifiers held for the events that follow (a control-click holds control); a drag
    // session under way hears of the change.
    void hold(ModifierFlags modifiers);
    // How close in seconds and points a press must follow the last to count as its next click.
    void setDoubleClickInterval(double seconds) { doubleClickInterval_ = seconds; }
    void setDoubleClickDistance(double points) { doubleClickDistance_ = points; }
    static constexpr double defaultDoubleClickInterval = 0.5;
    static constexpr double defaultDoubleClickDistance = 4;
    // A key with the modifiers held (kept until the next key); a modifier key's own code
    // (54 to 63) sends flagsChanged instead of keyDown. The characters serve as both the
    // characters and the characters ignoring modifiers. `repeat`: the key is sent again as it
    // is held.
    void key(std::uint16_t code, ModifierFlags modifiers = {}, std::string characters = {},
             bool repeat = false);

    // Another application (pid) starts dragging the items at the pointer with the button
    // held, allowing the mask; std::logic_error without simulated drags.
    void dragFromOutside(std::vector<PasteboardItem> items, std::int32_t pid,
                         unsigned mask = DragOperation::every);

    Point location() const { return location_; }
    ModifierFlags modifiers() const { return modifiers_; }

  private:
    struct Inside {
        std::weak_ptr<View> view;
        TrackingArea::Id area = 0;
        unsigned options = 0;
    };

    Event makeEvent(EventType type, const std::shared_ptr<Window> &window) const;
    // A key equivalent of the main menu's window commands, done on the key window; whether
    // the key was one.
    bool performsWindowCommand(Window &window, std::uint16_t code, ModifierFlags modifiers,
                               const std::string &characters);
    // Through the local monitors to the view, or to the global monitors for the desktop.
    void dispatchPointer(Event event, const std::shared_ptr<Window> &window, View *view);
    void updatePointer();
    // Where the pointer taps let a move to the point arrive.
    Point tapped(Point screenPoint) const;
    // Reports entering and leaving, and moves too where the pointer moved.
    void track(const std::shared_ptr<Window> &hit, bool moving);
    void collectInside(View &view, Window &window, bool dragging, std::vector<Inside> &into) const;

    Platform &platform_;
    Desktop &desktop_;
    DesktopWindowSystem &windows_;
    SimulatedEventMonitors &monitors_;
    SimulatedMenuHost *menus_ = nullptr;
    SimulatedDrags *drags_ = nullptr;
    // A drag session runs (this process's or another's).
    bool dragSession() const;
    bool menuTracks() const;
    std::vector<Rect> displayFrames() const;
    Point location_{};
    ModifierFlags modifiers_{};
    std::uint32_t buttons_ = 0;
    // Set by click(count): the count of the next press, instead of the counted one.
    std::optional<int> forcedCount_;
    // The count of the press each button is held by, for its release.
    std::array<int, 3> heldCount_{1, 1, 1};
    struct LastPress {
        Button button = Button::left;
        double time = 0;
        Point location{};
        int count = 0;
    };
    std::optional<LastPress> lastPress_;
    double doubleClickInterval_ = defaultDoubleClickInterval;
    double doubleClickDistance_ = defaultDoubleClickDistance;
    // The count of a press now: one more than the last press's when it is close enough.
    int countPress(Button button, double now);
    // The view that took each button's press: its drags and release go to it.
    std::array<std::weak_ptr<View>, 3> pressed_{};
    // Where each button was pressed, and whether that press went past any menu (so a menu that
    // tracks at its release was opened by it).
    std::array<Point, 3> pressedAt_{};
    std::array<bool, 3> pressedPastMenus_{};
    // The press clicked a status item: its release reaches no window.
    std::array<bool, 3> pressedOnMenuBar_{};
    // The tracking areas the pointer is in now.
    std::vector<Inside> inside_;
};

} // namespace moorlane::platform::sim
