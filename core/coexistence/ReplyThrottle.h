// How often the application answers requests for the reserved-area payload: at most one answer
// pending, and at least `interval` seconds between two answers.
//
//     if (auto delay = throttle.request(now)) {
//         after(*delay, [&] { throttle.replied(clock()); post(payload); });
//     }   // nothing: an answer is on its way already and this request is folded into it
//
// Times are seconds on the caller's clock.
#pragma once

#include <optional>

namespace moorlane {

class ReplyThrottle {
  public:
    static constexpr double interval = 0.25;

    // The delay after which to answer, or nothing when an answer is pending.
    std::optional<double> request(double now);
    void replied(double now);

    bool pending() const { return pending_; }
    std::optional<double> lastReply() const { return lastReply_; }

    bool operator==(const ReplyThrottle &) const = default;

  private:
    std::optional<double> lastReply_;
    bool pending_ = false;
};

} // namespace moorlane
