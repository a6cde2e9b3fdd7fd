#include "platform/sim/DesktopSystemDock.h"

namespace moorlane::platform::sim {

std::optional<RawValue> DesktopSystemDock::domain() const {
    const auto world = desktop_->world();
    if (!world->systemDock) {
        return std::nullopt;
    }
    return world->systemDock->preferences;
}

bool DesktopSystemDock::setValue(std::string_view key, std::optional<RawValue> value) {
    const ScriptEffect effect = desktop_->script().consult("systemDock", "setValue");
    const auto world = desktop_->world();
    const bool writable = desktop_->isLive() && !effect.refuse && world->systemDock &&
                          world->systemDock->preferences &&
                          world->systemDock->preferences->dictionary() != nullptr;
    desktop_->log().record({"systemDock",
                            "setValue",
                            {std::string(key), value ? "" : "removed"},
                            writable ? "" : "refused"});
    if (!writable) {
        return false;
    }
    desktop_->change([&](DesktopWorld &changed) {
        RawValue::Dictionary &values = *changed.systemDock->preferences->dictionary();
        if (value) {
            values[std::string(key)] = *value;
        } else {
            values.erase(std::string(key));
        }
    });
    return true;
}

bool DesktopSystemDock::synchronize() {
    const bool refused = desktop_->script().consult("systemDock", "synchronize").refuse;
    desktop_->log().record({"systemDock", "synchronize", {}, refused ? "refused" : ""});
    return desktop_->isLive() && !refused;
}

std::optional<std::int32_t> DesktopSystemDock::processID() const {
    const auto world = desktop_->world();
    if (!world->systemDock || world->systemDock->pid <= 0) {
        return std::nullopt;
    }
    return world->systemDock->pid;
}

bool DesktopSystemDock::restart() {
    const bool restarted = desktop_->isLive() && desktop_->restartSystemDock();
    desktop_->log().record({"systemDock", "restart", {}, restarted ? "" : "refused"});
    return restarted;
}

} // namespace moorlane::platform::sim
