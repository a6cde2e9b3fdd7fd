// Bounds on how window avoidance acts: a burst of window notifications leads to one round of
// work (the generation of the last one), and the same target frame is written to one process's
// window at most `limit` times, so a window whose application keeps undoing the change is not
// written to again and again.
//
//     const auto generation = attempts.arrived();
//     after(AvoidanceAttempts::settleDelay, [&, generation] {
//         if (!attempts.isLatest(generation)) return;   // a later notification takes over
//         if (attempts.allows(pid, frame)) write(window, frame);
//     });
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <map>

namespace moorlane {

class AvoidanceAttempts {
  public:
    // Seconds to wait for a burst of notifications to end.
    static constexpr double settleDelay = 0.05;
    static constexpr int limit = 3;

    // The last frame planned for a process's window and how often it was tried.
    struct Tried {
        Rect frame{};
        int count = 0;

        bool operator==(const Tried &) const = default;
    };

    // Counts one notification; returns its generation.
    std::int64_t arrived();
    bool isLatest(std::int64_t generation) const { return generation == generation_; }
    // Asked with the frame about to be written: false once that frame was tried `limit` times
    // for the process; another frame starts a fresh count.
    bool allows(std::int32_t pid, const Rect &frame);
    // For a process whose window needs no change.
    void clear(std::int32_t pid) { tried_.erase(pid); }

    const std::map<std::int32_t, Tried> &tried() const { return tried_; }
    std::int64_t generation() const { return generation_; }

    bool operator==(const AvoidanceAttempts &) const = default;

  private:
    std::map<std::int32_t, Tried> tried_;
    std::int64_t generation_ = 0;
};

} // namespace moorlane
