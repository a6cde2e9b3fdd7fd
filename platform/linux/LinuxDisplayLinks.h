// Display links on the real main loop: one 60 Hz timerfd shared by every link, armed only while
// some link is resumed. The main loop watches it in every mode, so ticks go on while a menu
// tracks. Ticks missed while the loop was busy are not made up: the next one carries the time.
#pragma once

#include "platform/runtime/Subscription.h"
#include "platform/windows/DisplayLink.h"

namespace moorlane::platform {

class Clock;
class MainLoop;

class LinuxDisplayLinks final : public DisplayLinks {
  public:
    // std::system_error when no timerfd can be made.
    LinuxDisplayLinks(MainLoop &loop, Clock &clock);
    ~LinuxDisplayLinks() override;
    LinuxDisplayLinks(const LinuxDisplayLinks &) = delete;
    LinuxDisplayLinks &operator=(const LinuxDisplayLinks &) = delete;

  protected:
    void startTicking() override;
    void stopTicking() override;

  private:
    void arm(bool on);

    MainLoop &loop_;
    Clock &clock_;
    int timer_ = -1;
    Subscription watch_;
};

} // namespace moorlane::platform
