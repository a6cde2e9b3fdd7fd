// A clock that moves only when the test (or bench) says so; safe to read from several threads.
//
//     sim::ManualClock clock;          // monotonic 1000 s, wall time 2026-01-01T00:00:00Z + 1000 s
//     clock.advance(1.5);
//     clock.set(1002.0);
#pragma once

#include "platform/runtime/Clock.h"

#include <atomic>
#include <string>

namespace moorlane::platform::sim {

class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 1000) : now_(start) {}

    double monotonic() const override { return now_; }
    double uptime() const override { return now_; }
    double continuous() const override { return now_; }
    double wall() const override { return 1767225600 + now_; }
    std::string timeZone() const override { return "UTC"; }

    void advance(double seconds) { now_ = now_ + seconds; }
    void set(double monotonic) { now_ = monotonic; }

  private:
    std::atomic<double> now_;
};

} // namespace moorlane::platform::sim
