/*
 * Keeps the scripted rules in the order they were added and matches each call against them under
 * one mutex, counting as it goes.
 */
#include "platform/sim/Script.h"

#include "platform/sim/VirtualTime.h"

namespace moorlane::platform::sim {

void Script::add(ScriptRule rule) {
    const std::lock_guard lock(mutex_);
    rules_.push_back({std::move(rule)});
}

ScriptEffect Script::consult(std::string_view seam, std::string_view name,
                             std::optional<std::int32_t> pid) {
    std::optional<ScriptEffect> effect;
    {
        const std::lock_guard lock(mutex_);
        for (Counted &counted : rules_) {
            const ScriptRule &rule = counted.rule;
            if (rule.seam != seam || (!rule.name.empty() && rule.name != name) ||
                (rule.pid && rule.pid != pid)) {
                continue;
            }
            // Counting goes on after an effect is chosen, so later rules keep true counts. With a
            // general rule first and an nthCall = 2 rule second, the second call still brings the
            // latter to 2, though the first decides it.
            ++counted.matched;
            if (!effect && (!rule.nthCall || *rule.nthCall == counted.matched)) {
                effect = ScriptEffect{rule.latency, rule.refuse, rule.result, rule.hangUntil};
            }
        }
    }
    // Waited for outside the lock: other threads consult the script meanwhile.
    if (effect && effect->heldBy) {
        effect->heldBy->wait();
    }
    return effect.value_or(ScriptEffect{});
}

} // namespace moorlane::platform::sim
