/*
 * Combines a refusal flag, a listing flag and the end of a quiet period into yes-or-no answers.
 * Reported outcomes feed one shared failure count, so failed listings and failed captures lengthen
 * the same quiet period.
 */
#include "core/windows/CaptureGate.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

CaptureGate::State CaptureGate::state(double now) const {
    // The order is the precedence: a refusal hides a running listing, which hides a quiet period.
    if (declined_) {
        return {State::Kind::declined};
    }
    if (listingInFlight_) {
        return {State::Kind::waiting};
    }
    if (quietUntil_ > now) {
        return {State::Kind::cooling, quietUntil_};
    }
    return {State::Kind::ready};
}

bool CaptureGate::isPaused(double now) const { return declined_ || quietUntil_ > now; }

bool CaptureGate::mayList(bool granted, double now) {
    if (!granted) {
        resume();
        return false;
    }
    return !declined_ && !listingInFlight_ && quietUntil_ <= now;
}

bool CaptureGate::mayCapture(bool granted, double now) {
    if (!granted) {
        resume();
        return false;
    }
    return !declined_ && now >= quietUntil_;
}

void CaptureGate::listingEnded(Outcome outcome, double now) {
    listingInFlight_ = false;
    record(outcome, now);
}

void CaptureGate::captureEnded(Outcome outcome, double now) { record(outcome, now); }

void CaptureGate::resume() {
    declined_ = false;
    failures_ = 0;
    quietUntil_ = -std::numeric_limits<double>::infinity();
}

void CaptureGate::record(Outcome outcome, double now) {
    switch (outcome) {
    case Outcome::success:
        failures_ = 0;
        // A success ends the quiet period at once but leaves a refusal standing; resume clears
        // that.
        quietUntil_ = -std::numeric_limits<double>::infinity();
        break;
    case Outcome::failure: {
        if (failures_ < std::numeric_limits<std::int64_t>::max()) {
            ++failures_;
        }
        // The exponent stops at 17, far past the hour, so the power stays small and exact.
        const auto k = static_cast<int>(std::min<std::int64_t>(failures_, 17));
        // The first failure gives 60 seconds, the second 120, the sixth 1920; the seventh would
        // give 3840 and is cut to 3600.
        quietUntil_ = now + std::min(firstCooldown * std::ldexp(1.0, k - 1), longestCooldown);
        break;
    }
    case Outcome::declinedByUser:
        declined_ = true;
        break;
    }
}

} // namespace moorlane
