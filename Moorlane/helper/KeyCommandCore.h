// One keystroke to another process, delivered in process: the key-down and key-up events are
// made first, the caller's re-check runs immediately before delivery, and only then do they go
// out, so that a target that lost the front in between receives nothing.
//
//     switch (KeyCommandCore::send(8, 0x100000, pid, [&] { return stillFrontmost(pid); })) ...
//
// The events go through the installed platform's event monitors (on Linux only the simulated
// desktop can post them). Runs synchronously on the calling thread.
#pragma once

#include <cstdint>
#include <functional>

namespace moorlane::KeyCommandCore {

enum class Outcome { sent, eventsUnavailable, targetRefused };

Outcome send(std::uint16_t key, std::uint64_t flags, std::int32_t pid,
             const std::function<bool()> &recheck);

} // namespace moorlane::KeyCommandCore
