#include "core/geometry/RuntimeEnvironment.h"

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

} // namespace

Availability RuntimeEnvironment::availability(Capability capability) const {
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
        return facts.accessibilityTrusted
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
        return facts.automationFinderRefused
                   ? Availability::needsPermission(Permission::automationFinder)
                   : Availability::available();
    case Rule::screenRecording:
        return facts.screenRecordingGranted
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

Availability RuntimeEnvironment::usable(Capability capability) const {
    Availability own = availability(capability);
    if (own.kind() != Availability::Kind::unavailable) {
        return own;
    }
    const auto operations = helperOperations(capability);
    if (operations.empty()) {
        return own;
    }
    bool needs[2] = {false, false}; // indexed by HelperPermission
    for (HelperOperation operation : operations) {
        if (!facts.helperOperations.contains(operation)) {
            return own;
        }
        if (auto required = requiredPermission(operation)) {
            needs[caseIndex(*required)] = true;
        }
    }
    for (const auto &entry : rawEnumEntries<HelperPermission>()) {
        if (needs[caseIndex(entry.value)] && facts.helperMissingPermissions.contains(entry.value)) {
            return Availability::needsPermission(permission(entry.value));
        }
    }
    return Availability::available();
}

} // namespace moorlane
