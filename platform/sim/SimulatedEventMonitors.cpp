#include "platform/sim/SimulatedEventMonitors.h"

#include "platform/sim/CallLog.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace moorlane::platform::sim {

namespace {

struct Entry {
    std::uint64_t id = 0;
    EventMask mask{};
    EventMonitors::GlobalHandler global;
    EventMonitors::LocalHandler local;
    bool installed = true;
};

} // namespace

struct SimulatedEventMonitors::State {
    std::uint64_t nextID = 0;
    bool refusing = false;
    // In the order added. Shared, so that a handler that removes its own monitor keeps running.
    std::vector<std::shared_ptr<Entry>> entries;

    Monitor add(std::shared_ptr<Entry> entry, const std::shared_ptr<State> &self) {
        entry->id = ++nextID;
        entries.push_back(entry);
        return Monitor(Subscription([weak = std::weak_ptr<State>(self), entry] {
            entry->installed = false;
            if (const auto state = weak.lock()) {
                std::erase(state->entries, entry);
            }
        }));
    }

    // Those installed now whose mask has the type; each is checked again before its turn.
    std::vector<std::shared_ptr<Entry>> listening(EventType type, bool global) const {
        std::vector<std::shared_ptr<Entry>> found;
        for (const auto &entry : entries) {
            if (entry->mask.contains(type) && (global ? bool(entry->global) : bool(entry->local))) {
                found.push_back(entry);
            }
        }
        return found;
    }
};

SimulatedEventMonitors::SimulatedEventMonitors(CallLog &log)
    : log_(log), state_(std::make_shared<State>()) {}

SimulatedEventMonitors::~SimulatedEventMonitors() = default;

std::optional<Monitor> SimulatedEventMonitors::addGlobal(EventMask mask, GlobalHandler handler) {
    if (state_->refusing || !handler) {
        log_.record({"monitors", "addGlobal", {}, "refused"});
        return std::nullopt;
    }
    log_.record({"monitors", "addGlobal"});
    auto entry = std::make_shared<Entry>();
    entry->mask = mask;
    entry->global = std::move(handler);
    return state_->add(std::move(entry), state_);
}

std::optional<Monitor> SimulatedEventMonitors::addLocal(EventMask mask, LocalHandler handler) {
    if (state_->refusing || !handler) {
        log_.record({"monitors", "addLocal", {}, "refused"});
        return std::nullopt;
    }
    log_.record({"monitors", "addLocal"});
    auto entry = std::make_shared<Entry>();
    entry->mask = mask;
    entry->local = std::move(handler);
    return state_->add(std::move(entry), state_);
}

void SimulatedEventMonitors::setRefusing(bool refusing) { state_->refusing = refusing; }

bool SimulatedEventMonitors::canPostKeys() const { return !keysUnavailable_; }

void SimulatedEventMonitors::postKey(std::int32_t pid, std::uint16_t keyCode,
                                     ModifierFlags modifiers, bool down) {
    if (keysUnavailable_) {
        return;
    }
    log_.record({"monitors",
                 "postKey",
                 {std::to_string(pid), std::to_string(keyCode), std::to_string(modifiers.raw()),
                  down ? "down" : "up"}});
}

void SimulatedEventMonitors::setKeysUnavailable(bool unavailable) {
    keysUnavailable_ = unavailable;
}

void SimulatedEventMonitors::deliverGlobal(const Event &event) {
    for (const auto &entry : state_->listening(event.type, true)) {
        if (entry->installed) {
            entry->global(event);
        }
    }
}

std::optional<Event> SimulatedEventMonitors::deliverLocal(Event event) {
    for (const auto &entry : state_->listening(event.type, false)) {
        if (!entry->installed) {
            continue;
        }
        std::optional<Event> passed = entry->local(event);
        if (!passed) {
            return std::nullopt;
        }
        event = std::move(*passed);
    }
    return event;
}

std::size_t SimulatedEventMonitors::globalCount() const {
    return static_cast<std::size_t>(
        std::count_if(state_->entries.begin(), state_->entries.end(),
                      [](const std::shared_ptr<Entry> &entry) { return bool(entry->global); }));
}

std::size_t SimulatedEventMonitors::localCount() const {
    return static_cast<std::size_t>(
        std::count_if(state_->entries.begin(), state_->entries.end(),
                      [](const std::shared_ptr<Entry> &entry) { return bool(entry->local); }));
}

} // namespace moorlane::platform::sim
