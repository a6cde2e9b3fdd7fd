// What the launch asks of parts this copy does not have yet, each recording that it was asked:
// the day of use for the review prompt, the start-up questions, and the relaunch fallback of the
// process entry, which is never requested here (no update installer restarts the application).
//
//     ReviewRequests::recordUse();          // once per launch
//     StartupQuestions::begin();             // last step of the launch
//
// Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace moorlane {

class ReviewRequests {
  public:
    ReviewRequests() = delete;
    static void recordUse() { ++recordedUses(); }
    static int &recordedUses() {
        static int count = 0;
        return count;
    }
};

class StartupQuestions {
  public:
    StartupQuestions() = delete;
    static void begin() { ++begun(); }
    static int &begun() {
        static int count = 0;
        return count;
    }
};

class RelaunchFallback {
  public:
    RelaunchFallback() = delete;
    // The exit status when the process was started as the relaunch fallback; this copy never
    // starts one, so always nothing.
    static std::optional<std::int32_t> runIfRequested(std::span<const std::string> /*arguments*/) {
        return std::nullopt;
    }
};

} // namespace moorlane
