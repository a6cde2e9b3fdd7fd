// Which capabilities the running process can use, answered from one snapshot of probed facts.
// The environment calls nothing on the system: whoever probes the facts builds a new
// environment whenever it needs current answers.
//
//     RuntimeFacts facts;                                   // nothing granted, no helper
//     facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
//     facts.helperOperations = {HelperOperation::keyCommand};
//     RuntimeEnvironment environment(facts);
//     environment.availability(Capability::keyboardCommands)   // unavailable(sandbox)
//     environment.usable(Capability::keyboardCommands)         // available: the helper does it
//     environment.source(Capability::keyboardCommands)         // CapabilitySource::helper
//     environment.permission(Capability::badges)               // nothing: the sandbox forbids it
//
// Set against a settings document, it tells which wishes of the settings cannot be met now and
// which permissions the settings rely on:
//
//     for (const auto &wish : environment.unmetWishes(settings)) ...  // badges:
//     unavailable(sandbox) environment.missingPermissions(settings)                         //
//     needed to meet them environment.permissionsInUse(settings)                           //
//     granted or not
#pragma once

#include "core/environment/Availability.h"
#include "core/environment/Capability.h"
#include "core/environment/HelperOperation.h"
#include "foundation/RawEnum.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

class DockSettings;

struct RuntimeFacts {
    enum class SandboxEvidence { none, entitlement, inherited };

    SandboxEvidence sandboxEvidence = SandboxEvidence::none;
    bool accessibilityTrusted = false;
    bool screenRecordingGranted = false;
    bool systemDockPreferencesReadable = false;
    bool systemDockControlRefused = false;
    bool automationFinderRefused = false;
    bool automationFinderConfirmed = false;
    // This build left out the code that works outside the sandbox.
    bool stripped = false;
    // Empty when no helper is connected.
    std::set<HelperOperation> helperOperations;
    std::set<HelperPermission> helperMissingPermissions;

    bool sandboxed() const { return sandboxEvidence != SandboxEvidence::none; }

    // The process's own entitlement names the sandbox first; a container variable alone means a
    // sandbox inherited from the program that started the process.
    static SandboxEvidence evidence(bool ownEntitlement, bool containerVariable);

    bool operator==(const RuntimeFacts &) const = default;
};

template <> struct RawEnumTable<RuntimeFacts::SandboxEvidence> {
    static constexpr RawEnumEntry<RuntimeFacts::SandboxEvidence> entries[] = {
        MOORLANE_RAW_CASE(RuntimeFacts::SandboxEvidence, none),
        MOORLANE_RAW_CASE(RuntimeFacts::SandboxEvidence, entitlement),
        MOORLANE_RAW_CASE(RuntimeFacts::SandboxEvidence, inherited)};
};

// One line of RuntimeEnvironment::table().
struct CapabilityAvailability {
    Capability capability;
    Availability availability;

    bool operator==(const CapabilityAvailability &) const = default;
};

class RuntimeEnvironment {
  public:
    explicit RuntimeEnvironment(RuntimeFacts facts) : facts(std::move(facts)) {}

    // For places where no probe applies (before the first probe, usage texts): outside the
    // sandbox, a full build, the macOS Dock's preferences readable, nothing refused, no
    // permission granted and no helper.
    static RuntimeEnvironment unrestricted();

    RuntimeFacts facts;

    bool sandboxed() const { return facts.sandboxed(); }

    // What the process itself can do; the helper is not counted.
    Availability availability(Capability capability) const;
    // As availability(), except that a capability the process cannot perform is usable through
    // the helper when it offers every operation the capability needs; a permission the helper
    // lacks for them is reported as needed. Never fails.
    Availability usable(Capability capability) const;
    bool can(Capability capability) const { return availability(capability).isAvailable(); }
    // The helper counts only when the process cannot perform the capability at all; the helper's
    // missing permissions play no part here (usable() reports them).
    CapabilitySource source(Capability capability) const;
    // availability() of every capability, in case order.
    std::vector<CapabilityAvailability> table() const;

    PermissionStanding standing(Permission permission) const;
    // The permission that stands between the process and the capability when none is granted;
    // nothing when the capability needs none or is out of reach anyway (sandbox, build, refusal).
    std::optional<Permission> permission(Capability capability) const;

    // A capability the settings want that is not usable now.
    struct UnmetWish {
        Capability capability;
        // usable() of the capability; never available.
        Availability availability;
        // The keys of the settings that want it (DockSettings::wantedCapabilities).
        std::vector<std::string> settingKeys;

        bool operator==(const UnmetWish &) const = default;
    };

    // In capability order.
    std::vector<UnmetWish> unmetWishes(const DockSettings &settings) const;
    // The permissions that would make unmet wishes usable, each once, in permission order.
    std::vector<Permission> missingPermissions(const DockSettings &settings) const;
    // The permissions the wanted capabilities depend on, granted or not, each once, in
    // permission order; none for a capability out of reach anyway. The helper plays no part.
    std::vector<Permission> permissionsInUse(const DockSettings &settings) const;

    bool operator==(const RuntimeEnvironment &) const = default;
};

} // namespace moorlane
