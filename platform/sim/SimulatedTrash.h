// A Trash whose fullness the test sets and whose failures it scripts; every call is logged
// under "trash". Items moved to it, and emptying it, act for real on the home Trash under the
// test's temporary folder, which also stands for the top folder of every volume: it is full
// while the test says so or that Trash holds something, and emptying it empties both.
//
//     SimulatedTrash trash(log, temp / "home/.local/share/Trash");
//     trash.setFull(true);
//     trash.failMoves("*/Locked.txt", EACCES);   // that item stays; its text says why
//     trash.failEmpty(EIO);
#pragma once

#include "platform/files/Trash.h"
#include "platform/linux/LinuxTrash.h"
#include "platform/sim/CallLog.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::platform::sim {

class SimulatedTrash final : public TrashService {
  public:
    SimulatedTrash(CallLog &log, Path homeTrash);

    void setFull(bool full) { full_ = full; }
    // Every later move of an item whose path matches the glob (fnmatch, "*" spans "/") fails
    // with the errno and moves nothing.
    void failMoves(std::string pathGlob, int code);
    // Every later empty() fails with the errno and removes nothing; 0 lets it act again.
    void failEmpty(int code) { emptyFailure_ = code; }

    bool isFull() const override;
    Path homeTrash() const override { return real_.homeTrash(); }
    bool holds(const Path &path) const override { return real_.holds(path); }
    // Logged as "moveToTrash" {path}.
    Result<Path> moveToTrash(const Path &item) override;
    // Logged as "empty"; may run on a worker thread.
    Result<void> empty() override;

  private:
    CallLog &log_;
    LinuxTrash real_;
    std::atomic<bool> full_{false};
    std::atomic<int> emptyFailure_{0};
    std::mutex mutex_;
    std::vector<std::pair<std::string, int>> moveFailures_;
};

} // namespace moorlane::platform::sim
