// The facts about the running process that the application and the control layer must answer
// alike: whether it runs sandboxed and on what evidence, the real and the container home
// folders, and what the system refused or the privileged helper reported so far.
//
//     EnvironmentProbe &probe = EnvironmentProbe::shared();     // the process's own
//     probe.noteHelperOperations({HelperOperation::windowList}, {});
//     RuntimeEnvironment environment = probe.runtime();        // made afresh from facts()
//
// The evidence is fixed at its first use for the life of the probe, safely when several
// threads ask first at once; the noted values keep the last note and are read and written
// only under one lock, so facts() never sees half of a note. Outside the sandbox facts() asks
// the system afresh each time (Accessibility trust, screen capture, the dock's preference
// keys), outside the lock. Safe on any thread.
//
// On this platform there is no code signing (the own entitlement is false) and no container:
// without sandbox evidence the real home is the process's home ($HOME, which tests and the
// user may redirect, else the account's home); with evidence it is the account's home from
// the password database, else the process's home.
#pragma once

#include "core/environment/HelperOperation.h"
#include "core/environment/RuntimeEnvironment.h"

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace moorlane {

namespace platform {
struct Platform;
}

class EnvironmentProbe {
  public:
    // What the probe asks of the system.
    struct Services {
        // The process's own code signature claims the sandbox.
        std::function<bool()> ownEntitlementClaimsSandbox;
        // The environment holds containerVariable (any value).
        std::function<bool()> containerVariablePresent;
        // $HOME when it names an absolute folder, else the account's home, else "/".
        std::function<std::string()> processHome;
        // The home folder of the account of the real user ID (the password database).
        std::function<std::optional<std::string>()> accountHome;
        // Asked without a prompt.
        std::function<bool()> accessibilityTrusted;
        std::function<bool()> screenCaptureGranted;
        // The key list of "com.apple.dock" can be read and holds a key.
        std::function<bool()> systemDockPreferencesReadable;

        // Over one platform record.
        static Services over(platform::Platform &live);
        // Over the installed platform (Platform::current()), found at each question.
        static Services system();
    };

    static constexpr std::string_view containerVariable = "APP_SANDBOX_CONTAINER_ID";

    explicit EnvironmentProbe(Services services);
    EnvironmentProbe(const EnvironmentProbe &) = delete;
    EnvironmentProbe &operator=(const EnvironmentProbe &) = delete;

    // The process's probe, over the installed platform.
    static EnvironmentProbe &shared();

    // Computed once.
    bool ownEntitlementClaimsSandbox();
    // Asked afresh at each use.
    bool containerVariablePresent() const;
    // Computed once, from the entitlement and the variable as they were at that first use.
    RuntimeFacts::SandboxEvidence evidence();
    bool sandboxed() { return evidence() != RuntimeFacts::SandboxEvidence::none; }
    static constexpr bool stripped() { return false; }
    std::string realHomeDirectory();
    // The process's home when sandboxed, else nothing.
    std::optional<std::string> containerDirectory();

    void noteSystemDockControlRefused(bool refused);
    // Also notes the opposite as confirmed.
    void noteAutomationFinderRefused(bool refused);
    // Nothing known of Finder automation again, as at process start (between tests).
    void forgetAutomationFinder();
    void noteHelperOperations(std::set<HelperOperation> operations,
                              std::set<HelperPermission> missing);

    // The facts of this process now.
    RuntimeFacts facts();
    RuntimeEnvironment runtime() { return RuntimeEnvironment(facts()); }

  private:
    Services services_;
    std::once_flag entitlementOnce_;
    std::once_flag evidenceOnce_;
    bool entitlement_ = false;
    RuntimeFacts::SandboxEvidence evidence_ = RuntimeFacts::SandboxEvidence::none;

    std::mutex lock_;
    bool controlRefused_ = false;
    bool finderRefused_ = false;
    bool finderConfirmed_ = false;
    std::set<HelperOperation> helperOperations_;
    std::set<HelperPermission> helperMissing_;
};

} // namespace moorlane
