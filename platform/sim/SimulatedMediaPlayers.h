// Music players for tests and the application on Linux: a scripted player per process ID, with
// its state, track and reply latency, one that refuses automation or one that never answers.
// Replies come after their latency on the platform's clock (virtual time in tests); a request
// waits at most its timeout, so a reply slower than that times out. The events sent are logged.
//
//     players.script(501, {.state = "kPSP", .title = "Blue", .artist = "Joni"});
//     players.script(502, {.silent = true});                         // every request times out
//     players.script(503, {.state = "kPSP", .latency = {{"pArt", 5}}});   // only the artist does
//     players.sent();   // {"501 hook PlPs"}
//
// A process ID without a script answers `noProcess`. Safe on any thread.
#pragma once

#include "platform/machine/MediaPlayers.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace moorlane::platform {
class Clock;
class Queues;
} // namespace moorlane::platform

namespace moorlane::platform::sim {

struct ScriptedPlayer {
    // The player state's code ("kPSP" playing, "kPSp" paused, "kPSS" stopped).
    std::string state = "kPSS";
    std::string title{};
    std::string artist{};
    // Seconds before a reply, by property code or "event" for transport events; 0 when absent.
    std::map<std::string, double> latency{};
    // Every request is refused as not permitted.
    bool refuses = false;
    // No request is ever answered.
    bool silent = false;
};

class SimulatedMediaPlayers final : public MediaPlayers {
  public:
    // Both outlive the players.
    SimulatedMediaPlayers(Queues &queues, const Clock &clock) : queues_(queues), clock_(clock) {}

    void script(std::int32_t pid, ScriptedPlayer player);
    void remove(std::int32_t pid);
    // "<pid> <class> <id>" of each transport event answered, and "<pid> get <codes…>" of each
    // read, in order.
    std::vector<std::string> sent() const;

    MediaReply::Status send(std::int32_t pid, std::uint32_t eventClass, std::uint32_t eventID,
                            double timeout) override;
    MediaReply get(std::int32_t pid, const std::vector<std::uint32_t> &path,
                   double timeout) override;

  private:
    // Waits the reply's latency, or the timeout when that is shorter; false when it timed out.
    bool answers(double latency, double timeout);

    Queues &queues_;
    const Clock &clock_;
    mutable std::mutex mutex_;
    std::map<std::int32_t, ScriptedPlayer> players_; // guarded by mutex_
    std::vector<std::string> sent_;                  // guarded by mutex_
};

} // namespace moorlane::platform::sim
