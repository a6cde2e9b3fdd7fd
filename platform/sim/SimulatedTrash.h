// A Trash whose fullness the test sets; every question is logged under "trash".
// Items moved to it go to the real folder under the test's temporary home.
//
//     SimulatedTrash trash(log, temp / "home/.local/share/Trash");
//     trash.setFull(true);
#pragma once

#include "platform/files/Trash.h"
#include "platform/sim/CallLog.h"

#include <atomic>

namespace moorlane::platform::sim {

class SimulatedTrash final : public TrashService {
  public:
    SimulatedTrash(CallLog &log, Path homeTrash) : log_(log), homeTrash_(std::move(homeTrash)) {}

    void setFull(bool full) { full_ = full; }

    bool isFull() const override;
    Path homeTrash() const override { return homeTrash_; }
    // Moves for real into the test's home Trash; logged as "moveToTrash" {path}.
    Result<Path> moveToTrash(const Path &item) override;

  private:
    CallLog &log_;
    Path homeTrash_;
    std::atomic<bool> full_{false};
};

} // namespace moorlane::platform::sim
