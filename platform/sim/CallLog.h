// Every call a simulated seam took on the world's behalf, in order, so that a
// test can check what was asked of the system: what was launched, activated
// or opened, and that nothing was opened for real.
//
//     desktop.log().calls("workspace");   // {{"workspace", "open", {"https://example.com"}}}
//
// Each call may carry its result, and, once the log has a clock (a live
// desktop's), the virtual time it was taken at and the label of the thread it
// ran on ("main", a queue's label). A test's log keeps every call; the running
// application's keeps only the latest (keepLatest), and the seams that keep
// records of their own beside it trim them to match (keepTail), so that a dock
// running for weeks does not grow. Safe on any thread.
#pragma once

#include <cstddef>
#include <deque>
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
    // From now on only the latest `count` calls are kept (at least 1).
    void keepLatest(std::size_t count);
    // How many calls are kept; nothing: every one.
    std::optional<std::size_t> retention() const;
    void record(LoggedCall call);
    std::vector<LoggedCall> calls() const;
    // The calls of one seam.
    std::vector<LoggedCall> calls(std::string_view seam) const;

  private:
    mutable std::mutex mutex_;
    std::deque<LoggedCall> calls_;
    std::optional<std::size_t> retention_;
    const Clock *clock_ = nullptr;
    std::function<std::string()> label_;
};

// Trims a seam's own record of what it was asked to what the log keeps: once it holds twice
// that, the oldest entries beyond it go (all at once, so that each call costs little).
template <typename T> void keepTail(std::vector<T> &records, const CallLog &log) {
    const auto kept = log.retention();
    if (kept && records.size() >= 2 * *kept) {
        records.erase(records.begin(),
                      records.begin() + static_cast<std::ptrdiff_t>(records.size() - *kept));
    }
}

} // namespace moorlane::platform::sim
