// Global hot keys: key combinations that reach the application while any application is
// frontmost. One handler hears every press of a registered key with the ID it was registered
// under; a registration holds its key until it is handed back.
//
//     hotKeys.installHandler([](std::optional<HotKeyID> id) { if (id) run(id->id); });
//     auto result = hotKeys.registerHotKey(2 /* D */, HotKeyModifiers::control |
//                                          HotKeyModifiers::shift | HotKeyModifiers::command,
//                                          HotKeyID{.id = 1});
//     if (result.status == HotKeyStatus::alreadyTaken) ...   // another application holds it
//     hotKeys.unregister(*result.reference);
//
// Key codes are the keyboard's virtual key codes (0 to 127; 2 = D); modifiers are the bits
// below. Main thread only; the
// handler runs on the main loop, for presses only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace moorlane::platform {

// The modifier bits of a registration, added together.
struct HotKeyModifiers {
    static constexpr std::uint32_t command = 0x0100;
    static constexpr std::uint32_t shift = 0x0200;
    static constexpr std::uint32_t option = 0x0800;
    static constexpr std::uint32_t control = 0x1000;
    static constexpr std::uint32_t all = command | shift | option | control;
};

struct HotKeyID {
    // "MrLn" as a four-character code: the application's presses carry it.
    static constexpr std::uint32_t moorlaneSignature =
        (std::uint32_t{'M'} << 24) | (std::uint32_t{'r'} << 16) | (std::uint32_t{'L'} << 8) |
        std::uint32_t{'n'};

    std::uint32_t signature = moorlaneSignature;
    std::uint32_t id = 0;

    friend bool operator==(const HotKeyID &, const HotKeyID &) = default;
};

// One registration's hold on its key; handed back through unregister.
struct HotKeyRef {
    std::uint64_t value = 0;

    friend bool operator==(const HotKeyRef &, const HotKeyRef &) = default;
};

struct HotKeyStatus {
    static constexpr std::int32_t noErr = 0;
    // A parameter the system refuses, such as an unknown modifier bit.
    static constexpr std::int32_t paramErr = -50;
    // The key combination is registered already, by this or another application.
    static constexpr std::int32_t alreadyTaken = -9878;
    // Not a key combination that can be registered.
    static constexpr std::int32_t invalid = -9879;
};

struct HotKeyResult {
    // Present exactly when the key is registered.
    std::optional<HotKeyRef> reference;
    std::int32_t status = HotKeyStatus::noErr;

    friend bool operator==(const HotKeyResult &, const HotKeyResult &) = default;
};

class HotKeyCenter {
  public:
    virtual ~HotKeyCenter() = default;

    using Handler = std::function<void(std::optional<HotKeyID>)>;

    // Installs a handler for the presses of registered keys, for the life of the center; its
    // argument is nothing when the pressed key's ID could not be read. The status: 0 when
    // installed.
    virtual std::int32_t installHandler(Handler onPress) = 0;
    virtual HotKeyResult registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                        HotKeyID id) = 0;
    // Releases the key; a reference that holds nothing (any more) changes nothing.
    virtual void unregister(HotKeyRef reference) = 0;
};

} // namespace moorlane::platform
