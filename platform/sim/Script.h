// What a test scripts of the simulated desktop's calls: a latency in virtual time, a refusal or
// another result, for calls picked by seam, name, pid and which call it is.
//
//     desktop->script().add({.seam = "workspace", .name = "activate", .pid = 42, .refuse = true});
//     desktop->script().add({.seam = "dialogs", .name = "runModal", .nthCall = 2, .latency = 5});
//     desktop->at(1003.0, [&] { desktop->quit(42); });   // an event at a moment (Desktop)
//
// Each rule counts the calls it matches by seam, name and pid; one with nthCall acts only on
// that call (1 for the first). The first rule that acts on a call decides it. A hang until a
// gate opens is not scripted yet: the virtual time has no gates. Safe on any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform::sim {

struct ScriptRule {
    std::string seam;
    // Empty: every call of the seam.
    std::string name{};
    std::optional<std::int32_t> pid{};
    std::optional<int> nthCall{};
    // Virtual seconds before the call takes effect (or an alert is answered).
    double latency = 0;
    bool refuse = false;
    // Another result, where the seam has one to give (a prompt's grant: "granted").
    std::optional<std::string> result{};
};

struct ScriptEffect {
    double latency = 0;
    bool refuse = false;
    std::optional<std::string> result{};
};

class Script {
  public:
    void add(ScriptRule rule);
    // The effect on one call; no rule acting on it: none.
    ScriptEffect consult(std::string_view seam, std::string_view name,
                         std::optional<std::int32_t> pid = std::nullopt);

  private:
    struct Counted {
        ScriptRule rule;
        int matched = 0;
    };
    std::mutex mutex_;
    std::vector<Counted> rules_;
};

} // namespace moorlane::platform::sim
