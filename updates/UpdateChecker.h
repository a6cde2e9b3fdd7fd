// Update checking. This copy has no update checker: starting it records how it was asked to
// start and checks nothing, and no update is ever pending. The first run's choice about
// automatic updates is recorded; the host is the one the build names. Its availability says
// "not configured" and it offers no installer unless a test sets them.
//
//     UpdateChecker checker;
//     checker.start(/*sandboxed=*/false, /*didOnboard=*/true);
//     checker.isAvailable();               // false in this copy
//     UpdateChecker::shared().availability.value().isAvailable();   // false
//
// Main thread.
#pragma once

#include "platform/runtime/Published.h"
#include "updates/UpdaterLoader.h"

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

    // Either the update host of a usable plug-in, or why none can be used.
    struct Availability {
        std::optional<std::string> host; // set exactly when available
        UpdaterUnavailability reason = UpdaterUnavailability::notConfigured;

        static Availability available(std::string host) { return {std::move(host), {}}; }
        static Availability unavailable(UpdaterUnavailability reason) {
            return {std::nullopt, reason};
        }
        bool isAvailable() const { return host.has_value(); }
        bool operator==(const Availability &) const = default;
    };

    UpdateChecker() = default;
    UpdateChecker(const UpdateChecker &) = delete;
    UpdateChecker &operator=(const UpdateChecker &) = delete;
    ~UpdateChecker();

    // The application's checker: the one last made shared while it lives, else a process-wide
    // idle one.
    static UpdateChecker &shared();
    void makeShared();

    static constexpr bool isAvailable() { return false; }

    platform::Published<Availability> availability{
        Availability::unavailable(UpdaterUnavailability::notConfigured)};
    // Whether the loaded plug-in offers its in-app installer, and whether beside it its
    // automatic checks can be switched.
    bool updatesWithInstaller = false;
    bool installerChecksSwitchable = false;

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
