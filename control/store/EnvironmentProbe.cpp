/*
 * Gathers what the process can learn about its surroundings: sandbox or not, which home folder is
 * meant, and which permissions it holds. Questions to the system go through a set of replaceable
 * closures, so the same logic runs over the current platform or over one handed in. The sandbox
 * evidence is settled once and kept, while permissions are asked anew. Refusals and helper results
 * are noted from outside under a lock, and one snapshot joins them with the rest.
 */
#include "control/store/EnvironmentProbe.h"

#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/system/StandardPaths.h"

#include <cstdlib>
#include <utility>

namespace moorlane {

namespace {

using PlatformAccess = std::function<platform::Platform &()>;

// The closures keep their own copy of the accessor and call it only when a question is asked, so
// building the services touches no platform object.
EnvironmentProbe::Services servicesOver(PlatformAccess platform) {
    EnvironmentProbe::Services services;
    // No code signing on this platform: nothing claims the sandbox for the process itself.
    services.ownEntitlementClaimsSandbox = [] { return false; };
    services.containerVariablePresent = [] {
        // Presence alone counts: a variable set to an empty value still answers true.
        return std::getenv(std::string(EnvironmentProbe::containerVariable).c_str()) != nullptr;
    };
    services.processHome = [platform] { return platform().paths->home().native(); };
    services.accountHome = [platform]() -> std::optional<std::string> {
        if (auto home = platform().paths->realHome()) {
            return home->native();
        }
        return std::nullopt;
    };
    services.accessibilityTrusted = [platform] {
        return platform().permissions->accessibilityTrusted(false);
    };
    services.screenCaptureGranted = [platform] {
        return platform().permissions->screenCaptureGranted();
    };
    services.systemDockPreferencesReadable = [platform] {
        const auto domain = platform().systemDock->domain();
        // A missing domain, a null dictionary and an empty one all count as not readable.
        return domain && domain->dictionary() != nullptr && !domain->dictionary()->empty();
    };
    return services;
}

} // namespace

// The closures hold a reference to `live`, so it must outlive these services and a probe built
// from them.
EnvironmentProbe::Services EnvironmentProbe::Services::over(platform::Platform &live) {
    return servicesOver([&live]() -> platform::Platform & { return live; });
}

EnvironmentProbe::Services EnvironmentProbe::Services::system() {
    return servicesOver([]() -> platform::Platform & { return platform::Platform::current(); });
}

EnvironmentProbe::EnvironmentProbe(Services services) : services_(std::move(services)) {}

EnvironmentProbe &EnvironmentProbe::shared() {
    static EnvironmentProbe probe(Services::system());
    return probe;
}

bool EnvironmentProbe::ownEntitlementClaimsSandbox() {
    // If the service throws, the once-flag stays unset and the next call asks again.
    std::call_once(entitlementOnce_,
                   [this] { entitlement_ = services_.ownEntitlementClaimsSandbox(); });
    return entitlement_;
}

bool EnvironmentProbe::containerVariablePresent() const {
    return services_.containerVariablePresent();
}

RuntimeFacts::SandboxEvidence EnvironmentProbe::evidence() {
    // Has its own once-flag, since the entitlement's call_once runs nested inside this one. A
    // later change of the variable does not alter the stored evidence.
    std::call_once(evidenceOnce_, [this] {
        evidence_ =
            RuntimeFacts::evidence(ownEntitlementClaimsSandbox(), containerVariablePresent());
    });
    return evidence_;
}

std::string EnvironmentProbe::realHomeDirectory() {
    // Without a sandbox the process's home is the user's: $HOME when it is set (tests and the
    // user redirect it), else the account's home. Inside one $HOME is the container's, so the
    // password database comes first.
    if (!sandboxed()) {
        return services_.processHome();
    }
    if (auto account = services_.accountHome()) {
        return *account;
    }
    // With no account home known, the container's own home is the answer left.
    return services_.processHome();
}

std::optional<std::string> EnvironmentProbe::containerDirectory() {
    if (!sandboxed()) {
        return std::nullopt;
    }
    return services_.processHome();
}

void EnvironmentProbe::noteSystemDockControlRefused(bool refused) {
    const std::lock_guard guard(lock_);
    controlRefused_ = refused;
}

void EnvironmentProbe::noteAutomationFinderRefused(bool refused) {
    const std::lock_guard guard(lock_);
    finderRefused_ = refused;
    // Two flags hold three states: a refusal gives (true, false), a success (false, true), and
    // (false, false) means not known, which is what forgetting restores.
    finderConfirmed_ = !refused;
}

void EnvironmentProbe::forgetAutomationFinder() {
    const std::lock_guard guard(lock_);
    finderRefused_ = false;
    finderConfirmed_ = false;
}

void EnvironmentProbe::noteHelperOperations(std::set<HelperOperation> operations,
                                            std::set<HelperPermission> missing) {
    // Both sets change under one lock, so a snapshot cannot pair the operations of one report with
    // the missing permissions of another.
    const std::lock_guard guard(lock_);
    helperOperations_ = std::move(operations);
    helperMissing_ = std::move(missing);
}

RuntimeFacts EnvironmentProbe::facts() {
    RuntimeFacts facts;
    std::set<HelperOperation> operations;
    std::set<HelperPermission> missing;
    {
        // The noted values are copied first and the lock released before the system is asked, so a
        // slow answer does not hold up the note methods.
        const std::lock_guard guard(lock_);
        facts.systemDockControlRefused = controlRefused_;
        facts.automationFinderRefused = finderRefused_;
        facts.automationFinderConfirmed = finderConfirmed_;
        operations = helperOperations_;
        missing = helperMissing_;
    }
    facts.sandboxEvidence = evidence();
    facts.stripped = stripped();
    if (facts.sandboxed()) {
        // Inside the sandbox the helper serves these needs: the system is not asked.
        facts.helperOperations = std::move(operations);
        facts.helperMissingPermissions = std::move(missing);
        return facts;
    }
    // Outside the sandbox the copied helper sets are left out of the result.
    facts.accessibilityTrusted = services_.accessibilityTrusted();
    facts.screenRecordingGranted = services_.screenCaptureGranted();
    facts.systemDockPreferencesReadable = services_.systemDockPreferencesReadable();
    return facts;
}

} // namespace moorlane
