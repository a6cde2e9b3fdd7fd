// The one worker pool of both platforms: its threads are serial queues
// ("lanes") made on demand, so that the real pool runs on real threads and the
// simulated one on the virtual time's lanes, with the same rules.
//
//     auto pool = std::make_shared<LanePool>(4, 8, [] { return makeQueue(); });
//
// A lane runs one task per item; a lane whose task ended goes back to the
// free list. Lanes are kept until the pool goes.
#pragma once

#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/WorkerPool.h"

#include <memory>

namespace moorlane::platform {

class LanePool final : public WorkerPool {
  public:
    using MakeLane = std::function<std::shared_ptr<SerialQueue>()>;

    // `threads` below 1 counts as 1; a `hardCap` below `threads` as `threads`.
    LanePool(int threads, int hardCap, MakeLane makeLane);
    ~LanePool() override;
    LanePool(const LanePool &) = delete;
    LanePool &operator=(const LanePool &) = delete;

    void submit(std::function<void()> task) override;
    void releaseSlot() override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

} // namespace moorlane::platform
