#include "core/environment/RuntimeEnvironment.h"

#include <array>
#include <cstddef>

namespace moorlane {

namespace {

// The families of answers; each capability follows exactly one.
enum class Rule {
    accessibility,   // needs Accessibility, outside the sandbox, in a full build
    dockPreferences, // needs the macOS Dock's preferences readable
    dockControl,     // as dockPreferences, and no refused control attempt
    fullBuild,       // outside the sandbox, in a full build
    finderAutomation,
    outsideSandbox, // also in a stripped build
    notInSandbox,   // not verified inside the sandbox
    screenRecording,
    always,
};

constexpr std::array<Rule, 25> rules = {
    Rule::dockPreferences,  // systemDockRead
    Rule::dockControl,      // systemDockControl
    Rule::accessibility,    // badges
    Rule::accessibility,    // windowList
    Rule::notInSandbox,     // windowPresence
    Rule::accessibility,    // windowPlacement
    Rule::accessibility,    // windowAvoidance
    Rule::fullBuild,        // quitOtherApps
    Rule::fullBuild,        // trash
    Rule::finderAutomation, // emptyTrash
    Rule::outsideSandbox,   // itemsByPath
    Rule::always,           // globalShortcut
    Rule::notInSandbox,     // keyboardNavigation
    Rule::accessibility,    // keyboardCommands
    Rule::always,           // loginItem
    Rule::accessibility,    // fullScreenMakeRoom
    Rule::screenRecording,  // windowPictures
    Rule::accessibility,    // systemDockRelocation
    Rule::accessibility,    // pointerGuardTap
    Rule::notInSandbox,     // pointerGuardWarp
    Rule::always,           // folderThumbnails
    Rule::notInSandbox,     // dropIntoFolders
    Rule::notInSandbox,     // dragOutOfPanels
    Rule::always,           // hideOtherApps
    Rule::accessibility,    // windowTracking
};
static_assert(rules.size() == std::size(RawEnumTable<Capability>::entries));

// The facts that can grant or refuse a permission, apart from the rest so that the answer
// without any permission can be asked too.
struct Grants {
    bool accessibilityTrusted;
    bool screenRecordingGranted;
    bool automationFinderRefused;
};

Availability judge(const RuntimeFacts &facts, const Grants &grants, Capability capability) {
    const Rule rule = rules[caseIndex(capability)];
    if (rule == Rule::always) {
        return Availability::available();
    }
    if (facts.sandboxed()) {
        const bool verifiedInSandbox = rule != Rule::notInSandbox && rule != Rule::screenRecording;
        return Availability::unavailable(verifiedInSandbox ? Unavailability::sandbox
                                                           : Unavailability::notVerifiedInSandbox);
    }
    // A stripped build lacks only the code of the rules that need the unsandboxed paths.
    const bool needsFullBuild =
        rule != Rule::outsideSandbox && rule != Rule::notInSandbox && rule != Rule::screenRecording;
    if (facts.stripped && needsFullBuild) {
        return Availability::unavailable(Unavailability::strippedBuild);
    }
    switch (rule) {
    case Rule::accessibility:
        return grants.accessibilityTrusted
                   ? Availability::available()
                   : Availability::needsPermission(Permission::accessibility);
    case Rule::dockPreferences:
        return facts.systemDockPreferencesReadable
                   ? Availability::available()
                   : Availability::unavailable(Unavailability::systemRefused);
    case Rule::dockControl:
        return facts.systemDockPreferencesReadable && !facts.systemDockControlRefused
                   ? Availability::available()
                   : Availability::unavailable(Unavailability::systemRefused);
    case Rule::finderAutomation:
        return grants.automationFinderRefused
                   ? Availability::needsPermission(Permission::automationFinder)
                   : Availability::available();
    case Rule::screenRecording:
        return grants.screenRecordingGranted
                   ? Availability::available()
                   : Availability::needsPermission(Permission::screenRecording);
    case Rule::fullBuild:
    case Rule::outsideSandbox:
    case Rule::notInSandbox:
    case Rule::always:
        break;
    }
    return Availability::available();
}

// The helper can stand in only when it offers every operation the capability needs.
bool helperOffersAll(const RuntimeFacts &facts, Capability capability) {
    const auto operations = helperOperations(capability);
    if (operations.empty()) {
        return false;
    }
    for (HelperOperation operation : operations) {
        if (!facts.helperOperations.contains(operation)) {
            return false;
        }
    }
    return true;
}

} // namespace

RuntimeFacts::SandboxEvidence RuntimeFacts::evidence(bool ownEntitlement, bool containerVariable) {
    if (ownEntitlement) {
        return SandboxEvidence::entitlement;
    }
    return containerVariable ? SandboxEvidence::inherited : SandboxEvidence::none;
}

RuntimeEnvironment RuntimeEnvironment::unrestricted() {
    RuntimeFacts facts;
    facts.systemDockPreferencesReadable = true;
    return RuntimeEnvironment(std::move(facts));
}

Availability RuntimeEnvironment::availability(Capability capability) const {
    return judge(
        facts,
        {facts.accessibilityTrusted, facts.screenRecordingGranted, facts.automationFinderRefused},
        capability);
}

Availability RuntimeEnvironment::usable(Capability capability) const {
    Availability own = availability(capability);
    if (own.kind() != Availability::Kind::unavailable || !helperOffersAll(facts, capability)) {
        return own;
    }
    bool needs[2] = {false, false}; // indexed by HelperPermission
    for (HelperOperation operation : helperOperations(capability)) {
        if (auto required = requiredPermission(operation)) {
            needs[caseIndex(*required)] = true;
        }
    }
    for (const auto &entry : rawEnumEntries<HelperPermission>()) {
        if (needs[caseIndex(entry.value)] && facts.helperMissingPermissions.contains(entry.value)) {
            return Availability::needsPermission(moorlane::permission(entry.value));
        }
    }
    return Availability::available();
}

CapabilitySource RuntimeEnvironment::source(Capability capability) const {
    if (availability(capability).kind() != Availability::Kind::unavailable) {
        return CapabilitySource::app;
    }
    return helperOffersAll(facts, capability) ? CapabilitySource::helper
                                              : CapabilitySource::unavailable;
}

std::vector<CapabilityAvailability> RuntimeEnvironment::table() const {
    std::vector<CapabilityAvailability> lines;
    lines.reserve(rawEnumEntries<Capability>().size());
    for (const auto &entry : rawEnumEntries<Capability>()) {
        lines.push_back({entry.value, availability(entry.value)});
    }
    return lines;
}

PermissionStanding RuntimeEnvironment::standing(Permission permission) const {
    switch (permission) {
    case Permission::accessibility:
        return facts.accessibilityTrusted ? PermissionStanding::granted
                                          : PermissionStanding::missing;
    case Permission::automationFinder:
        // A refusal outweighs an earlier confirmation: the user may have withdrawn it since.
        if (facts.automationFinderRefused) {
            return PermissionStanding::missing;
        }
        return facts.automationFinderConfirmed ? PermissionStanding::granted
                                               : PermissionStanding::askedAtFirstUse;
    case Permission::screenRecording:
        break;
    }
    return facts.screenRecordingGranted ? PermissionStanding::granted : PermissionStanding::missing;
}

std::optional<Permission> RuntimeEnvironment::permission(Capability capability) const {
    // Finder automation counts as refused: unrefused, it would read as available and hide the
    // permission that emptying the Trash depends on.
    return judge(facts, {false, false, true}, capability).permission();
}

} // namespace moorlane
