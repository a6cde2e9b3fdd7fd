// Drag sessions on the simulated desktop. A session is begun by a view of the application
// (Drags::begin) or brought in by another application (sim::Input::dragFromOutside), and moves
// with the simulated pointer: at every move it goes to the destination the window server's hit
// test finds under the pointer (the deepest view of the window under it that takes one of the
// pasteboard's types, or its nearest such superview); over the desktop or another application
// there is none and the operation is none. sim::Input drives it:
//
//     input.moveTo(onTile);  input.down();  input.moveTo(offTile);   // the bar begins a drag
//     drags.operation();                     // what the destination under the pointer answers
//     input.hold(Modifier::option);          // the mask is copy only from now on
//     input.key(KeyCode::escape);            // with the button down: cancelled
//     input.up();                            // or dropped: perform, then the source hears it
//
// While a session runs a destination that wants them gets an update every 0.05 s of virtual
// time while the pointer rests; where its springLoading answers true for the spring-loading
// delay on end, it is told springActivated once (again only after it answered false). The source
// view is held until the session ends. Logged under "drags": "begin" (the item count and the
// source mask within the application) or "outside" (the pid), "entered", "exited", "perform"
// (result "refused" when it refused), "ended" with the final operation, "cancel". Main thread
// only.
#pragma once

#include "platform/input/Drags.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/WorkItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace moorlane::platform {
class MainLoop;
class Window;
class WindowSystem;
} // namespace moorlane::platform

namespace moorlane::platform::sim {

class CallLog;
class SimulatedPasteboard;

class SimulatedDrags final : public Drags {
  public:
    static constexpr double periodicInterval = 0.05;
    static constexpr double defaultSpringLoadingDelay = 0.5;

    // The log, the loop and the windows must outlive the drags.
    SimulatedDrags(CallLog &log, MainLoop &loop, WindowSystem &windows, std::int32_t ownPID);
    ~SimulatedDrags() override;
    SimulatedDrags(const SimulatedDrags &) = delete;
    SimulatedDrags &operator=(const SimulatedDrags &) = delete;

    void begin(View &source, DragSource &dragSource, std::vector<DragItem> items,
               const Event &event, bool animatesBackOnFail) override;
    bool isDragging() const override;

    // ---- What sim::Input drives ----
    // Any session runs, this process's or another's.
    bool active() const { return session_ != nullptr; }
    // Another application drags these items from the screen point, allowing the mask. A
    // session already running is cancelled first.
    void startFromOutside(std::vector<PasteboardItem> items, std::int32_t pid, unsigned mask,
                          Point screen, ModifierFlags modifiers);
    // The pointer moved with the button held, or the held modifiers changed.
    void movePointer(Point screen, ModifierFlags modifiers);
    // The button was released here: the drop.
    void release(Point screen);
    // Escape with the button still down: the destination is left and the source hears none.
    void cancel();

    // ---- What tests read and set ----
    void setSpringLoadingDelay(double seconds) { springDelay_ = seconds; }
    double springLoadingDelay() const { return springDelay_; }
    // The operation the destination under the pointer answered last; none without one.
    unsigned operation() const;
    // The mask destinations are told now (after Option); none without a session.
    unsigned currentMask() const;
    // The session's pasteboard; nullptr without a session.
    const Pasteboard *pasteboard() const;
    // The view the session is over; nullptr without one.
    View *destination() const;
    // The dragged images where they are on screen now.
    struct ShownImage {
        Rect screenFrame{};
        std::shared_ptr<const Image> image{};
    };
    std::vector<ShownImage> images() const;
    // The last session asked to animate back on failure.
    bool animatesBack() const { return animatesBack_; }
    std::uint64_t sessions() const { return sequence_; }

  private:
    struct Session;

    void start(std::unique_ptr<Session> session);
    // Finds the destination at the pointer and tells it; `moved`: an update even where the
    // destination did not change.
    void evaluate(bool moved);
    void periodic();
    void askSpring(DragDestination &destination, const DraggingInfo &info);
    void springFired(std::uint64_t sequence);
    DraggingInfo info() const;
    // Closes the session: the destination's last calls, then the source's.
    void finish(bool dropped);

    CallLog &log_;
    MainLoop &loop_;
    WindowSystem &windows_;
    std::int32_t ownPID_;
    double springDelay_ = defaultSpringLoadingDelay;
    bool animatesBack_ = false;
    std::uint64_t sequence_ = 0;
    std::unique_ptr<Session> session_;
};

} // namespace moorlane::platform::sim
