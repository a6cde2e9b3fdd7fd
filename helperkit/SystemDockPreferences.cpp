#include "helperkit/SystemDockPreferences.h"

#include "platform/desktop/SystemDockHost.h"

namespace moorlane {

namespace {

std::optional<bool> booleanAt(const RawValue &domain, std::string_view key) {
    const RawValue *value = domain.find(key);
    return value ? value->boolean() : std::nullopt;
}

std::optional<double> numberAt(const RawValue &domain, std::string_view key) {
    const RawValue *value = domain.find(key);
    return value ? value->number() : std::nullopt;
}

// Writes one number by its change; keep writes nothing.
bool writeChange(platform::SystemDockHost &host, std::string_view key,
                 const SystemDockPlan::DelayChange &change) {
    switch (change.kind()) {
    case SystemDockPlan::DelayChange::Kind::set:
        return host.setValue(key, RawValue(change.value()));
    case SystemDockPlan::DelayChange::Kind::remove:
        return host.setValue(key, std::nullopt);
    case SystemDockPlan::DelayChange::Kind::keep:
        break;
    }
    return true;
}

std::optional<RawValue> booleanValue(std::optional<bool> value) {
    return value ? std::optional<RawValue>(RawValue(*value)) : std::nullopt;
}

} // namespace

SystemDockPlan::State SystemDockPreferences::stateOf(const RawValue &domain) {
    SystemDockPlan::State state;
    state.autohide = booleanAt(domain, "autohide").value_or(false);
    state.delay = numberAt(domain, "autohide-delay");
    state.timeModifier = numberAt(domain, "autohide-time-modifier");
    state.animations = SystemDockPlan::Animations{booleanAt(domain, "no-bouncing"),
                                                  booleanAt(domain, "launchanim")};
    return state;
}

SystemDockPlan::State SystemDockPreferences::read(platform::SystemDockHost &host) {
    static_cast<void>(host.synchronize());
    const auto domain = host.domain();
    return stateOf(domain ? *domain : RawValue(RawValue::Dictionary{}));
}

bool SystemDockPreferences::write(platform::SystemDockHost &host, std::optional<bool> autohide,
                                  SystemDockPlan::DelayChange delay,
                                  SystemDockPlan::DelayChange timeModifier) {
    // Every write is tried, as the system's own preference calls would be; a refused one makes
    // the whole write refused rather than reported as done.
    bool accepted = !autohide || host.setValue("autohide", RawValue(*autohide));
    accepted = writeChange(host, "autohide-delay", delay) && accepted;
    accepted = writeChange(host, "autohide-time-modifier", timeModifier) && accepted;
    return host.synchronize() && accepted;
}

bool SystemDockPreferences::writeAnimations(platform::SystemDockHost &host,
                                            const SystemDockPlan::Animations &animations) {
    bool accepted = host.setValue("no-bouncing", booleanValue(animations.noBouncing));
    accepted = host.setValue("launchanim", booleanValue(animations.launchAnimation)) && accepted;
    return host.synchronize() && accepted;
}

void SystemDockPreferences::restartDock(platform::SystemDockHost &host) {
    if (host.processID()) {
        static_cast<void>(host.restart());
    }
}

} // namespace moorlane
