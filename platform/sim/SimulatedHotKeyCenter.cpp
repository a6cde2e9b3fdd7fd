/*
 * Keeps a table of registered key combinations and turns simulated presses into handler calls
 * posted on the main loop. Registration checks a request against fixed limits, then against the
 * occupied table, then against its own registrations; a press consults the registrations alone. A
 * matching press captures the ID at once, so releasing the key before the loop turns does not take
 * the press back. Handlers sit in a shared block that posted presses hold weakly, so destroying
 * the center silences those still waiting.
 */
#include "platform/sim/SimulatedHotKeyCenter.h"

#include "platform/runtime/MainLoop.h"
#include "platform/sim/CallLog.h"

#include <string>

namespace moorlane::platform::sim {

namespace {

constexpr std::uint32_t highestKeyCode = 127;

} // namespace

SimulatedHotKeyCenter::SimulatedHotKeyCenter(MainLoop &loop, CallLog &log)
    : loop_(loop), log_(log) {}

SimulatedHotKeyCenter::~SimulatedHotKeyCenter() = default;

std::int32_t SimulatedHotKeyCenter::installHandler(Handler onPress) {
    // An empty handler must not enter the list: deliver calls each entry unchecked, and calling an
    // empty std::function throws.
    if (!onPress) {
        log_.record({"hotKeys", "installHandler", {}, std::to_string(HotKeyStatus::paramErr)});
        return HotKeyStatus::paramErr;
    }
    handlers_->list.push_back(std::move(onPress));
    log_.record({"hotKeys", "installHandler", {}, std::to_string(HotKeyStatus::noErr)});
    return HotKeyStatus::noErr;
}

HotKeyResult SimulatedHotKeyCenter::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                   HotKeyID id) {
    const Combination combination{keyCode, modifiers};
    HotKeyResult result;
    // The first failing check decides the status: key code 200 with an unknown modifier bit gives
    // paramErr, not invalid. An occupied combination likewise reports its own status even when it
    // is also registered here.
    if ((modifiers & ~HotKeyModifiers::all) != 0) {
        result.status = HotKeyStatus::paramErr;
    } else if (keyCode > highestKeyCode) {
        result.status = HotKeyStatus::invalid;
    } else if (const auto held = occupied_.find(combination); held != occupied_.end()) {
        result.status = held->second;
    } else if (isRegistered(keyCode, modifiers)) {
        result.status = HotKeyStatus::alreadyTaken;
    } else {
        // References count up and are not reused after a release, so a stale one cannot release a
        // later registration.
        const HotKeyRef reference{nextReference_++};
        registrations_.emplace(reference.value, Registration{combination, id});
        result.reference = reference;
    }
    calls_.push_back({RegistrationCall::Kind::registerHotKey, keyCode, modifiers, id, result.status,
                      result.reference});
    keepTail(calls_, log_);
    log_.record({"hotKeys",
                 "registerHotKey",
                 {std::to_string(keyCode), std::to_string(modifiers), std::to_string(id.signature),
                  std::to_string(id.id)},
                 std::to_string(result.status)});
    return result;
}

void SimulatedHotKeyCenter::unregister(HotKeyRef reference) {
    RegistrationCall call{.kind = RegistrationCall::Kind::unregister, .reference = reference};
    // An unknown or already released reference changes no registration, but the call is still
    // recorded, with key code and modifiers left at 0.
    if (const auto found = registrations_.find(reference.value); found != registrations_.end()) {
        call.keyCode = found->second.combination.first;
        call.modifiers = found->second.combination.second;
        call.id = found->second.id;
        registrations_.erase(found);
    }
    calls_.push_back(call);
    keepTail(calls_, log_);
    log_.record({"hotKeys", "unregister", {std::to_string(reference.value)}});
}

void SimulatedHotKeyCenter::occupy(std::uint32_t keyCode, std::uint32_t modifiers,
                                   std::int32_t status) {
    if (status == HotKeyStatus::noErr) {
        occupied_.erase({keyCode, modifiers});
    } else {
        // Affects later registrations only: a combination already registered here stays registered
        // and still answers press.
        occupied_[{keyCode, modifiers}] = status;
    }
}

bool SimulatedHotKeyCenter::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    // At most one entry can match, since registerHotKey refuses a combination already in the map.
    for (const auto &[reference, registration] : registrations_) {
        if (registration.combination == Combination{keyCode, modifiers}) {
            deliver(registration.id);
            return true;
        }
    }
    return false;
}

bool SimulatedHotKeyCenter::pressKey(std::uint16_t keyCode, ModifierFlags held) {
    if (KeyCode::isModifierKey(keyCode)) {
        return false;
    }
    const struct {
        Modifier key;
        std::uint32_t bit;
    } bits[] = {{Modifier::command, HotKeyModifiers::command},
                {Modifier::shift, HotKeyModifiers::shift},
                {Modifier::option, HotKeyModifiers::option},
                {Modifier::control, HotKeyModifiers::control}};
    std::uint32_t modifiers = 0;
    // The mask must equal the registered one exactly: with command and shift held, a hot key
    // registered for command alone does not fire.
    for (const auto &bit : bits) {
        modifiers |= held.contains(bit.key) ? bit.bit : 0;
    }
    return press(keyCode, modifiers);
}

void SimulatedHotKeyCenter::pressUnreadable() { deliver(std::nullopt); }

bool SimulatedHotKeyCenter::isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const {
    for (const auto &[reference, registration] : registrations_) {
        if (registration.combination == Combination{keyCode, modifiers}) {
            return true;
        }
    }
    return false;
}

void SimulatedHotKeyCenter::deliver(std::optional<HotKeyID> id) {
    loop_.post([weak = std::weak_ptr<Handlers>(handlers_), id] {
        if (const auto handlers = weak.lock()) {
            // A handler may install another; those hear the next press.
            const std::vector<Handler> now = handlers->list;
            // Runs over the copy because an install during the call may reallocate the list and
            // invalidate its iterators.
            for (const Handler &handler : now) {
                handler(id);
            }
        }
    });
}

} // namespace moorlane::platform::sim
