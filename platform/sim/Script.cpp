#include "platform/sim/Script.h"

namespace moorlane::platform::sim {

void Script::add(ScriptRule rule) {
    const std::lock_guard lock(mutex_);
    rules_.push_back({std::move(rule)});
}

ScriptEffect Script::consult(std::string_view seam, std::string_view name,
                             std::optional<std::int32_t> pid) {
    const std::lock_guard lock(mutex_);
    std::optional<ScriptEffect> effect;
    for (Counted &counted : rules_) {
        const ScriptRule &rule = counted.rule;
        if (rule.seam != seam || (!rule.name.empty() && rule.name != name) ||
            (rule.pid && rule.pid != pid)) {
            continue;
        }
        ++counted.matched;
        if (!effect && (!rule.nthCall || *rule.nthCall == counted.matched)) {
            effect = ScriptEffect{rule.latency, rule.refuse, rule.result};
        }
    }
    return effect.value_or(ScriptEffect{});
}

} // namespace moorlane::platform::sim
