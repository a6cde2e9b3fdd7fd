// The real main loop: one epoll set over an eventfd (wake-ups for work posted
// from other threads), a timerfd armed for the earliest wake-up of the
// scheduled work, and the descriptors callers watch.
//
//     LinuxMainLoop loop;                     // this thread is the main thread
//     loop.postAfter(0.5, [&] { loop.quit(0); });
//     return loop.run();
//
// Work is kept in one heap ordered by due time, then by submission. A timer
// with tolerance may be woken for as late as due + tolerance, so several of
// them share one wake-up; everything due by then runs in that turn. Each turn
// takes the work due when it starts; what that work posts runs on a later
// turn. An exception thrown by a work item leaves run(), with the rest of the
// turn's work kept for the next run.
#pragma once

#include "platform/runtime/MainLoop.h"

#include <cstdint>
#include <memory>

namespace moorlane::platform {

class LinuxMainLoop final : public MainLoop {
  public:
    // The constructing thread becomes the main thread. Throws
    // std::system_error when the kernel refuses the descriptors.
    LinuxMainLoop();
    ~LinuxMainLoop() override;
    LinuxMainLoop(const LinuxMainLoop &) = delete;
    LinuxMainLoop &operator=(const LinuxMainLoop &) = delete;

    void post(std::function<void()> work, RunLoopModes modes = RunLoopModes::defaultMode) override;
    WorkItem postAfter(double seconds, std::function<void()> work,
                       RunLoopModes modes = RunLoopModes::defaultMode) override;
    WorkItem postAfterWithTolerance(double seconds, double tolerance, std::function<void()> work,
                                    RunLoopModes modes) override;
    WorkItem postAt(double monotonicDeadline, std::function<void()> work) override;
    Timer startRepeating(double interval, double tolerance, std::function<void()> fire) override;
    Subscription watchReadable(int fd, std::function<void()> readable) override;
    Subscription watchPriority(int fd, std::function<void()> signalled) override;
    void runNested(RunLoopModes mode, const std::function<bool()> &finished) override;
    bool isMainThread() const override;
    int run() override;
    void quit(int status) override;

    struct State;

  private:
    Subscription watch(int fd, std::uint32_t events, std::function<void()> callback);

    std::shared_ptr<State> state_;
};

} // namespace moorlane::platform
