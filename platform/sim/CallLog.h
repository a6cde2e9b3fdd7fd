// Every call a simulated seam took on the world's behalf, in order, so that a
// test can check what was asked of the system: what was launched, activated
// or opened, and that nothing was opened for real.
//
//     desktop.log().calls("workspace");   // {{"workspace", "open", {"https://example.com"}}}
//
// Safe on any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform::sim {

struct LoggedCall {
    std::string seam;
    std::string name;
    std::vector<std::string> arguments{};

    bool operator==(const LoggedCall &) const = default;
};

class CallLog {
  public:
    void record(LoggedCall call);
    std::vector<LoggedCall> calls() const;
    // The calls of one seam.
    std::vector<LoggedCall> calls(std::string_view seam) const;

  private:
    mutable std::mutex mutex_;
    std::vector<LoggedCall> calls_;
};

} // namespace moorlane::platform::sim
