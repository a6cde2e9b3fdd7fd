// What the launch asks of parts this copy does not have yet, each recording that it was asked:
// the link to the privileged helper, and the relaunch fallback of the process entry, which is
// never requested here (no update installer restarts the application).
//
//     HelperLink::shared().start([] { ... });   // the handler runs when the link changes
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

// The link to the privileged helper, which this copy has not: starting it keeps the change
// handler, which nothing calls but a test.
class HelperLink {
  public:
    static HelperLink &shared() {
        static HelperLink link;
        return link;
    }
    void start(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    bool isStarted() const { return static_cast<bool>(onChange_); }
    // The helper's state changed.
    void changed() const {
        if (onChange_) {
            onChange_();
        }
    }
    void stop() { onChange_ = nullptr; }

  private:
    std::function<void()> onChange_;
};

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
