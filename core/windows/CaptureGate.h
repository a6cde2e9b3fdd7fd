// Whether the screen-capture source may list windows or capture a picture now: it remembers that
// the user declined screen capture, lets one window listing run at a time, and after failures
// keeps quiet for a period that doubles from one minute up to one hour.
//
//     if (gate.mayList(granted, now)) { gate.listingBegan(); ... gate.listingEnded(outcome, now); }
//     if (gate.mayCapture(granted, now)) { ... gate.captureEnded(outcome, now); }
//
// The owner must report the end of every listing it began, or listings stay blocked. Times are
// seconds on one clock chosen by the owner.
#pragma once

#include <cstdint>
#include <limits>

namespace moorlane {

class CaptureGate {
  public:
    enum class Outcome { success, failure, declinedByUser };

    struct State {
        enum class Kind { cooling, ready, waiting, declined };
        Kind kind = Kind::ready;
        // Of cooling: the end of the quiet period; 0 otherwise.
        double until = 0;
        bool operator==(const State &) const = default;
    };

    static constexpr double firstCooldown = 60;
    static constexpr double longestCooldown = 3600;

    explicit CaptureGate(bool declined) : declined_(declined) {}

    bool declined() const { return declined_; }
    bool listingInFlight() const { return listingInFlight_; }
    std::int64_t failures() const { return failures_; }

    State state(double now) const;
    // Declined or quiet; a listing in flight does not pause.
    bool isPaused(double now) const;

    // Without access granted the gate starts afresh (the listing in flight stays) and says no.
    bool mayList(bool granted, double now);
    // A listing in flight does not hold back a capture.
    bool mayCapture(bool granted, double now);

    void listingBegan() { listingInFlight_ = true; }
    void listingEnded(Outcome outcome, double now);
    void captureEnded(Outcome outcome, double now);
    // The user asks to try screen capture again.
    void resume();

    bool operator==(const CaptureGate &) const = default;

  private:
    void record(Outcome outcome, double now);

    bool declined_;
    bool listingInFlight_ = false;
    std::int64_t failures_ = 0;
    double quietUntil_ = -std::numeric_limits<double>::infinity();
};

} // namespace moorlane
