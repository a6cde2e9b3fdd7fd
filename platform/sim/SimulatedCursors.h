// The pointer's shape on the simulated desktop, where the application's windows live: a stack
// whose top is the shape shown, the arrow at its bottom, and every call logged under "cursors"
// ("set", "push" with the shape's raw name, "pop"; a pop with nothing pushed has the result
// "empty"), so a test reads what was shown and when.
//
//     sim::SimulatedCursors cursors(desktop->log());
//     cursors.push(CursorKind::resizeUpDown);
//     cursors.current();     // resizeUpDown
//     cursors.pop();
//     cursors.stack();       // {arrow}
//
// Main thread only.
#pragma once

#include "platform/input/Cursors.h"

#include <vector>

namespace moorlane::platform::sim {

class CallLog;

class SimulatedCursors final : public Cursors {
  public:
    explicit SimulatedCursors(CallLog &log) : log_(log) {}

    void set(CursorKind kind) override;
    void push(CursorKind kind) override;
    void pop() override;

    CursorKind current() const { return stack_.back(); }
    // Bottom first; never empty.
    const std::vector<CursorKind> &stack() const { return stack_; }

  private:
    CallLog &log_;
    std::vector<CursorKind> stack_{CursorKind::arrow};
};

} // namespace moorlane::platform::sim
