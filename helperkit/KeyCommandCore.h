// An editing key command (copy, paste, undo, redo) sent to another application: by pressing the
// menu item that carries the same keyboard equivalent, so that an application that ignores
// synthetic keys still acts, or else as a key-down and key-up posted to its process.
//
//     KeyCommandCore::Services services{&ax, monitors};          // `wait` pauses 50 ms
//     auto outcome = KeyCommandCore::send(KeyCommandCore::keyC, Modifier::command, pid,
//                                         [&] { return stillFrontmost(pid); }, services);
//
// Blocks on the other application (its menus are read and pressed through Accessibility, with
// up to three pauses while the item is not enabled yet): call it off the main thread.
#pragma once

#include "platform/input/KeyCodes.h"

#include <cstdint>
#include <functional>

namespace moorlane::platform {
class AXClient;
class EventMonitors;
} // namespace moorlane::platform

namespace moorlane {

struct KeyCommandCore {
    KeyCommandCore() = delete;

    enum class Outcome { sent, eventsUnavailable, targetRefused };

    // The virtual key codes of the key table.
    static constexpr std::uint16_t keyZ = 6;
    static constexpr std::uint16_t keyC = 8;
    static constexpr std::uint16_t keyV = 9;
    // How often a disabled item is looked up again, and the pause before each.
    static constexpr int menuRetries = 3;
    static constexpr double retryPause = 0.05;

    struct Services {
        // None: no menus are searched, and the key is posted.
        platform::AXClient *ax;
        platform::EventMonitors &monitors;
        // The pause between two searches of the menus; by default 50 ms on this thread.
        std::function<void()> wait{};
    };

    // `recheck` is the caller's last look at whether the target is still the one meant; false
    // sends nothing.
    static Outcome send(std::uint16_t key, platform::ModifierFlags flags, std::int32_t pid,
                        const std::function<bool()> &recheck, const Services &services);
    // Presses the enabled menu item with the key's character and the same Shift (Command
    // required); false when there is none.
    static bool pressMenuItem(std::int32_t pid, std::uint16_t key, platform::ModifierFlags flags,
                              const Services &services);
};

} // namespace moorlane
