#include "helperkit/SystemDockVisibility.h"

#include "helperkit/SystemDockPreferences.h"
#include "platform/system/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace moorlane {

namespace {

using Visibility = SystemDockVisibility;

std::optional<double> storedNumber(const platform::UserDefaults &defaults, std::string_view key) {
    const auto value = defaults.value(key);
    if (!value || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<bool> storedBoolean(const nlohmann::json &dictionary, const char *key) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->is_boolean()) {
        return std::nullopt;
    }
    return found->get<bool>();
}

std::optional<Visibility::State> savedIn(const platform::UserDefaults &defaults) {
    const auto autohide = defaults.value(Visibility::savedAutohideKey);
    if (!autohide) {
        return std::nullopt;
    }
    Visibility::State state;
    state.autohide = autohide->is_boolean() && autohide->get<bool>();
    state.delay = storedNumber(defaults, Visibility::savedDelayKey);
    state.timeModifier = storedNumber(defaults, Visibility::savedTimeModifierKey);
    if (const auto animations = defaults.value(Visibility::savedAnimationsKey);
        animations && animations->is_object()) {
        state.animations = Visibility::Animations{storedBoolean(*animations, "no-bouncing"),
                                                  storedBoolean(*animations, "launchanim")};
    }
    return state;
}

void storeNumber(platform::UserDefaults &defaults, std::string_view key,
                 std::optional<double> value) {
    if (value) {
        defaults.set(key, *value);
    } else {
        defaults.remove(key);
    }
}

void saveIn(platform::UserDefaults &defaults, const std::optional<Visibility::State> &state) {
    if (!state) {
        for (std::string_view key :
             {Visibility::savedAutohideKey, Visibility::savedDelayKey,
              Visibility::savedTimeModifierKey, Visibility::savedAnimationsKey}) {
            defaults.remove(key);
        }
        return;
    }
    defaults.set(Visibility::savedAutohideKey, state->autohide);
    if (state->animations) {
        nlohmann::json animations = nlohmann::json::object();
        if (state->animations->noBouncing) {
            animations["no-bouncing"] = *state->animations->noBouncing;
        }
        if (state->animations->launchAnimation) {
            animations["launchanim"] = *state->animations->launchAnimation;
        }
        defaults.set(Visibility::savedAnimationsKey, std::move(animations));
    } else {
        defaults.remove(Visibility::savedAnimationsKey);
    }
    storeNumber(defaults, Visibility::savedDelayKey, state->delay);
    storeNumber(defaults, Visibility::savedTimeModifierKey, state->timeModifier);
}

} // namespace

Visibility::Backend Visibility::Backend::preferences(platform::SystemDockHost &host,
                                                     platform::UserDefaults &defaults,
                                                     std::function<void(bool)> noteRefused) {
    Backend backend;
    backend.read = [&host] { return SystemDockPreferences::read(host); };
    backend.write = [&host, noteRefused](std::optional<bool> autohide, DelayChange delay,
                                         DelayChange timeModifier) {
        const bool accepted = SystemDockPreferences::write(host, autohide, delay, timeModifier);
        if (noteRefused) {
            noteRefused(!accepted);
        }
        return accepted;
    };
    backend.saved = [&defaults] { return savedIn(defaults); };
    backend.setSaved = [&defaults](const std::optional<State> &state) { saveIn(defaults, state); };
    backend.restartDock = [&host] { SystemDockPreferences::restartDock(host); };
    backend.writeAnimations = [&host, noteRefused](const Animations &animations) {
        const bool accepted = SystemDockPreferences::writeAnimations(host, animations);
        if (noteRefused) {
            noteRefused(!accepted);
        }
        return accepted;
    };
    return backend;
}

Visibility::Backend Visibility::Backend::readOnly(std::function<void()> onRefused) const {
    Backend backend;
    backend.read = read;
    backend.saved = saved;
    backend.setSaved = [](const std::optional<State> &) {};
    backend.write = [onRefused](std::optional<bool>, DelayChange, DelayChange) {
        onRefused();
        return false;
    };
    backend.writeAnimations = [onRefused](const Animations &) {
        onRefused();
        return false;
    };
    backend.restartDock = onRefused;
    return backend;
}

bool Visibility::execute(const SystemDockPlan::Step &step, const Backend &backend) {
    if (step.remember) {
        backend.setSaved(step.remember);
    }
    if (step.animations && !backend.writeAnimations(*step.animations)) {
        return false;
    }
    using Kind = DelayChange::Kind;
    const bool changesAutohide =
        step.autohide || step.delay.kind() != Kind::keep || step.timeModifier.kind() != Kind::keep;
    if (changesAutohide && !backend.write(step.autohide, step.delay, step.timeModifier)) {
        return false;
    }
    if (step.forget) {
        backend.setSaved(std::nullopt);
    }
    if (step.restartDock) {
        backend.restartDock();
    }
    return true;
}

void Visibility::apply(bool hidden, const Backend &backend) {
    static_cast<void>(
        execute(SystemDockPlan::step(backend.read(), backend.saved(), hidden), backend));
}

void Visibility::finishHide(const Backend &backend) {
    static_cast<void>(
        execute(SystemDockPlan::finishHide(backend.read(), backend.saved()), backend));
}

void Visibility::restartIgnoredHide(const Backend &backend) {
    static_cast<void>(
        execute(SystemDockPlan::restartIgnoredHide(backend.read(), backend.saved()), backend));
}

void Visibility::forceVisible(const Backend &backend) {
    static_cast<void>(
        execute(SystemDockPlan::forceVisible(backend.read(), backend.saved()), backend));
}

bool Visibility::isHiddenByUs(const Backend &backend) {
    return SystemDockPlan::isHiddenByUs(backend.read());
}

bool Visibility::isHiddenByThisEdition(const Backend &backend) {
    return SystemDockPlan::isHiddenByThisEdition(backend.read(), backend.saved());
}

} // namespace moorlane
