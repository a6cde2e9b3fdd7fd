// A serial queue on its own thread (named after the label, cut to the 15
// bytes Linux keeps). Delayed items wait on the monotonic clock.
//
//     auto queue = std::make_shared<LinuxSerialQueue>("Moorlane.volumes");
//     queue->async([] { probe(); });
//
// Items still queued when the queue is destroyed are dropped, never run.
// Destroying the queue from one of its own items is allowed: the thread then
// finishes that item and ends by itself.
#pragma once

#include "platform/runtime/SerialQueue.h"

#include <memory>
#include <thread>

namespace moorlane::platform {

class LinuxSerialQueue final : public SerialQueue {
  public:
    explicit LinuxSerialQueue(std::string label);
    ~LinuxSerialQueue() override;
    LinuxSerialQueue(const LinuxSerialQueue &) = delete;
    LinuxSerialQueue &operator=(const LinuxSerialQueue &) = delete;

    void async(std::function<void()> work) override;
    WorkItem asyncAfter(double seconds, std::function<void()> work) override;
    void syncIfNeeded(const std::function<void()> &work) override;
    bool isCurrent() const override;
    const std::string &label() const override;

    struct State;

  private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace moorlane::platform
