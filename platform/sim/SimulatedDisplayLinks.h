// Display links on virtual time: while a link is resumed, ticks fall due every 1/60 s of the
// loop's clock, in every run-loop mode (a nested menu-tracking run included).
//
//     SimulatedDisplayLinks links(time.mainLoop(), time.clock());
//     auto link = links.make(view, record);
//     link->resume();
//     time.advance(0.05);                     // three ticks, at 1/60, 2/60 and 3/60 s
#pragma once

#include "platform/runtime/Timer.h"
#include "platform/windows/DisplayLink.h"

namespace moorlane::platform {
class Clock;
class MainLoop;
} // namespace moorlane::platform

namespace moorlane::platform::sim {

class SimulatedDisplayLinks final : public DisplayLinks {
  public:
    SimulatedDisplayLinks(MainLoop &loop, Clock &clock) : loop_(loop), clock_(clock) {}
    ~SimulatedDisplayLinks() override { timer_.stop(); }

  protected:
    void startTicking() override;
    void stopTicking() override { timer_.stop(); }

  private:
    MainLoop &loop_;
    Clock &clock_;
    Timer timer_;
};

} // namespace moorlane::platform::sim
