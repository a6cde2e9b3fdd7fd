// What a test scripts of the simulated desktop's calls: a latency in virtual time, a refusal or
// another result, or a hang until a gate of the virtual time opens, for calls picked by seam,
// name, pid and which call it is.
//
//     desktop->script().add({.seam = "workspace", .name = "activate", .pid = 42, .refuse = true});
//     desktop->script().add({.seam = "dialogs", .name = "runModal", .nthCall = 2, .latency = 5});
//     desktop->script().add({.seam = "systemDock", .name = "restart", .hangUntil =
//     time.gate("d")}); desktop->at(1003.0, [&] { desktop->quit(42); });   // an event at a moment
//     (Desktop)
//
// Each rule counts the calls it matches by seam, name and pid; one with nthCall acts only on
// that call (1 for the first). The first rule that acts on a call decides it. A call whose rule
// hangs waits inside consult() until the gate opens: on a queue's thread the virtual time and
// the other lanes go on meanwhile; on the main thread the loop's due work runs inside the wait,
// so something scheduled (desktop.at) must open the gate. Safe on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform::sim {

class Gate;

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
    // The call waits until this gate (VirtualTime::gate) opens, then takes the rule's effect.
    std::shared_ptr<Gate> hangUntil{};
};

struct ScriptEffect {
    double latency = 0;
    bool refuse = false;
    std::optional<std::string> result{};
    // The gate the call waited for; nothing when it did not wait.
    std::shared_ptr<Gate> heldBy{};
};

class Script {
  public:
    void add(ScriptRule rule);
    // The effect on one call; no rule acting on it: none. Returns once the rule's gate is open.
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
