// Every call a simulated seam took on the world's behalf, in order, so that a
// test can check what was asked of the system: what was launched, activated
// or opened, and that nothing was opened for real.
//
//     desktop.log().calls("workspace");   // {{"workspace", "open", {"https://example.com"}}}
//
// Each call may carry its result, and, once the log has a clock (a live
// desktop's), the virtual time it was taken at and the label of the thread it
// ran on ("main", a queue's label). Safe on any thread.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {
class Clock;
}

namespace moorlane::platform::sim {

struct LoggedCall {
    std::string seam;
    std::string name;
    std::vector<std::string> arguments{};
    // What the call answered or did, where the seam says ("refused", a pid, a response).
    std::string result{};
    // Monotonic seconds; nothing in a log without a clock.
    std::optional<double> time{};
    // The thread it ran on; empty in a log without a clock.
    std::string queue{};

    bool operator==(const LoggedCall &) const = default;
};

class CallLog {
  public:
    // From now on calls are stamped with the clock's time and the label of the thread that
    // records them (`label`; by default "main").
    void setClock(const Clock *clock, std::function<std::string()> label = {});
    void record(LoggedCall call);
    std::vector<LoggedCall> calls() const;
    // The calls of one seam.
    std::vector<LoggedCall> calls(std::string_view seam) const;

  private:
    mutable std::mutex mutex_;
    std::vector<LoggedCall> calls_;
    const Clock *clock_ = nullptr;
    std::function<std::string()> label_;
};

} // namespace moorlane::platform::sim
