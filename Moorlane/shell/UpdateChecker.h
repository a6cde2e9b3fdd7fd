// Update checking. This copy has no update checker: starting it records how it was asked to
// start and checks nothing, and no update is ever pending. The first run's choice about
// automatic updates is recorded; the host is the one the build names.
//
//     UpdateChecker checker;
//     checker.start(/*sandboxed=*/false, /*didOnboard=*/true);
//     checker.isAvailable();               // false in this copy
//
// Main thread.
#pragma once

#include "platform/runtime/Published.h"

#include <optional>
#include <string>

namespace moorlane {

class UpdateChecker {
  public:
    struct Start {
        bool sandboxed = false;
        bool didOnboard = false;

        bool operator==(const Start &) const = default;
    };

    static constexpr bool isAvailable() { return false; }

    void start(bool sandboxed, bool didOnboard) {
        started_ = Start{.sandboxed = sandboxed, .didOnboard = didOnboard};
    }
    // How the launch started it; nothing before.
    const std::optional<Start> &started() const { return started_; }

    // The version an installed update waits to be started as; never set in this copy.
    platform::Published<std::optional<std::string>> pendingVersion;

    // The update host the bundle's information names ("MoorlaneUpdateHost"); nothing when the
    // build configures none.
    std::optional<std::string> host() const;
    // The answer of the first run's "Update automatically".
    void confirmOnboarding(bool automaticUpdates) { confirmedAutomaticUpdates_ = automaticUpdates; }
    const std::optional<bool> &confirmedAutomaticUpdates() const {
        return confirmedAutomaticUpdates_;
    }

  private:
    std::optional<Start> started_;
    std::optional<bool> confirmedAutomaticUpdates_;
};

} // namespace moorlane
