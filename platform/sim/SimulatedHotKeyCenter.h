// Hot keys on the simulated desktop (Linux has no global hot keys without a display server's
// grab): registrations are kept here, other applications' keys are whatever the test says they
// are, and a press reaches the handlers on the main loop, as the system's would.
//
//     sim::SimulatedHotKeyCenter hotKeys(time.mainLoop(), desktop->log());
//     hotKeys.occupy(3, controlShiftCommand, HotKeyStatus::alreadyTaken);  // held elsewhere
//     hotKeys.press(2, controlShiftCommand);     // true: registered here; heard on the next turn
//     hotKeys.registrationCalls();                // every register and unregister, with status
//
// Refusals: modifier bits beyond HotKeyModifiers::all give paramErr (−50), a key code above 127
// invalid (−9879), a combination registered here and not released alreadyTaken (−9878), an
// occupied one the status it was occupied with. Logged under "hotKeys": "installHandler",
// "registerHotKey" {key code, modifiers, signature, id} with the status as result,
// "unregister" {reference}. Main thread only.
#pragma once

#include "platform/input/HotKeys.h"
#include "platform/input/KeyCodes.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace moorlane::platform {
class MainLoop;
}

namespace moorlane::platform::sim {

class CallLog;

class SimulatedHotKeyCenter final : public HotKeyCenter {
  public:
    struct RegistrationCall {
        enum class Kind { registerHotKey, unregister } kind = Kind::registerHotKey;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        HotKeyID id{};
        // The status returned; 0 for unregister.
        std::int32_t status = HotKeyStatus::noErr;
        // The reference returned, or handed back.
        std::optional<HotKeyRef> reference{};

        friend bool operator==(const RegistrationCall &, const RegistrationCall &) = default;
    };

    // The loop and the log must outlive the center.
    SimulatedHotKeyCenter(MainLoop &loop, CallLog &log);
    ~SimulatedHotKeyCenter() override;

    std::int32_t installHandler(Handler onPress) override;
    HotKeyResult registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                HotKeyID id) override;
    void unregister(HotKeyRef reference) override;

    // Another application holds the combination: registering it gives `status` from now on.
    // noErr frees it again.
    void occupy(std::uint32_t keyCode, std::uint32_t modifiers, std::int32_t status);
    // The user presses the combination. When it is registered here, every handler hears its ID
    // on a later turn of the main loop (even if it is released meanwhile: the press happened);
    // false when it is not, and the press goes elsewhere.
    bool press(std::uint32_t keyCode, std::uint32_t modifiers);
    // The same for a key as the keyboard gives it, with the modifier keys held (Caps Lock and
    // the keyboard's other flags play no part); a modifier key alone is never a hot key.
    bool pressKey(std::uint16_t keyCode, ModifierFlags held);
    // A press whose ID cannot be read: every handler hears nothing on a later turn.
    void pressUnreadable();
    std::vector<RegistrationCall> registrationCalls() const { return calls_; }
    bool isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const;

  private:
    using Combination = std::pair<std::uint32_t, std::uint32_t>;
    struct Registration {
        Combination combination;
        HotKeyID id;
    };
    // Shared with presses on their way, which the center may not outlive.
    struct Handlers {
        std::vector<Handler> list;
    };

    void deliver(std::optional<HotKeyID> id);

    MainLoop &loop_;
    CallLog &log_;
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    std::map<std::uint64_t, Registration> registrations_;
    std::map<Combination, std::int32_t> occupied_;
    std::vector<RegistrationCall> calls_;
    std::uint64_t nextReference_ = 1;
};

} // namespace moorlane::platform::sim
