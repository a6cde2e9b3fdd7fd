// What the launch asks of parts this copy does not have yet, each recording that it was asked:
// the relaunch fallback of the process entry, which is never requested here (no update installer
// restarts the application).
//
// Main thread.
#pragma once

#include "platform/runtime/Published.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace moorlane {

class RelaunchFallback {
  public:
    RelaunchFallback() = delete;
    // Sent by the update installer right before it restarts the application; nothing sends it
    // in this copy.
    static platform::Subject &willRelaunch() {
        static platform::Subject subject;
        return subject;
    }
    // The exit status when the process was started as the relaunch fallback; this copy never
    // starts one, so always nothing.
    static std::optional<std::int32_t> runIfRequested(std::span<const std::string> /*arguments*/) {
        return std::nullopt;
    }
    // Starts the fallback process for a relaunch; this copy has none, so the quitting
    // application restores the macOS Dock itself.
    static bool start() { return false; }
};

} // namespace moorlane
