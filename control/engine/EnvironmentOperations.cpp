/*
 * Reports what the control process can do where it runs, and describes the control layer itself.
 * get_environment takes the runtime facts once and derives the capability table, the unmet wishes
 * and the missing permissions from them, so the summary and the payload rest on the same facts.
 * When there is no desktop session, capabilities whose state hangs on it are counted and listed as
 * not judged instead of as unavailable. describe does not look at the call and takes its text and
 * counts from the shared tables.
 */
#include "control/engine/EnvironmentOperations.h"

#include "control/engine/CoexistenceReport.h"
#include "control/engine/ControlEngine.h"
#include "control/engine/SelfDescription.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/OptionTable.h"
#include "core/environment/RuntimeEnvironment.h"

#include <algorithm>

namespace moorlane {

namespace {

std::string joined(const std::vector<std::string> &parts, std::string_view separator) {
    std::string text;
    for (const auto &part : parts) {
        // The separator is added once there is text before it, so a single part comes out
        // unchanged and no parts give an empty string.
        text += (text.empty() ? "" : std::string(separator)) + part;
    }
    return text;
}

JSONValue factsJSON(const RuntimeFacts &facts) {
    // These are the facts as read, with no mark for a missing desktop session; "not_judged" in the
    // payload qualifies the capabilities only.
    return JSONObject{{"accessibility_trusted", facts.accessibilityTrusted},
                      {"screen_recording_granted", facts.screenRecordingGranted},
                      {"system_dock_preferences_readable", facts.systemDockPreferencesReadable},
                      {"system_dock_control_refused", facts.systemDockControlRefused},
                      {"automation_finder_refused", facts.automationFinderRefused}};
}

// "showBadges needs badges (needs:accessibility)"
std::string unmetText(const RuntimeEnvironment::UnmetWish &wish) {
    return joined(wish.settingKeys, ", ") + " needs " + std::string(rawValue(wish.capability)) +
           " (" + wish.availability.code() + ")";
}

// Without a desktop session the facts read from it (permissions, the macOS Dock's preferences)
// are no answers of the system: what they leave unavailable or waiting for a permission was not
// judged. What the sandbox or the build decide stands.
bool notJudged(const Availability &availability) {
    // This looks at the availability alone. Callers must combine it with the missing desktop
    // session, because with a session a needed permission or a refusal by the system is a real
    // answer.
    const std::optional<Unavailability> reason = availability.reason();
    return availability.kind() == Availability::Kind::needsPermission ||
           (reason && *reason == Unavailability::systemRefused);
}

std::string summary(const RuntimeEnvironment &runtime,
                    const std::vector<CapabilityAvailability> &table, const Coexistence::Plan &plan,
                    bool desktopRefused) {
    const RuntimeFacts &facts = runtime.facts;
    std::string text = facts.sandboxed()
                           ? "This process runs in the App Sandbox (evidence: " +
                                 std::string(rawValue(facts.sandboxEvidence)) + ")"
                           : std::string("This process does not run in the App Sandbox");
    if (facts.stripped) {
        text += "; this build left out the code for outside the sandbox";
    }
    // A capability that only waits for a permission can still work here.
    const auto unjudged =
        desktopRefused
            ? std::count_if(table.begin(), table.end(),
                            [](const auto &entry) { return notJudged(entry.availability); })
            : 0;
    // Leaves out what was counted as unjudged, so no capability is subtracted twice from the total
    // below.
    const auto cannot = std::count_if(table.begin(), table.end(), [&](const auto &entry) {
        return entry.availability.kind() == Availability::Kind::unavailable &&
               !(desktopRefused && notJudged(entry.availability));
    });
    const auto all = static_cast<std::int64_t>(table.size());
    // Take ten capabilities: two wait for a permission, one is refused by the system and one is
    // ruled out by the sandbox. With a desktop session this reads "8 of 10 capabilities can work
    // here, 2 cannot"; without one it reads "6 of 10", then "1 cannot" and "3 could not be
    // judged".
    text += ". " + std::to_string(all - cannot - unjudged) + " of " + std::to_string(all) +
            " capabilities can work here";
    if (cannot > 0) {
        text += ", " + std::to_string(cannot) + " cannot";
    }
    if (unjudged > 0) {
        text += ", " + std::to_string(unjudged) +
                " could not be judged (there is no desktop session, as noted)";
    }
    return text + ". Next to the macOS Dock: " + std::string(rawValue(plan.mode)) + " (" +
           std::string(rawValue(plan.reason)) + ").";
}

} // namespace

OperationOutcome EnvironmentOperations::getEnvironment(ControlEngine &engine, OperationCall &call) {
    ControlEnvironment &environment = engine.environment();
    const DockSettings &settings = call.settings();
    const RuntimeEnvironment runtime = environment.runtime();
    const ReferenceResolver resolver = engine.makeResolver(settings);
    const CoexistenceReport coexistence(environment);
    const std::vector<CapabilityAvailability> table = runtime.table();

    // A reason why the displays are unavailable is taken as the sign that there is no desktop
    // session.
    const bool desktopRefused = environment.displaysUnavailableReason().has_value();
    JSONObject capabilities;
    std::vector<std::string> unjudged;
    for (const auto &entry : table) {
        // The code is reported even for a capability that was not judged; its name then also goes
        // into the separate list, so the set of keys is the same in both cases.
        capabilities.set(rawValue(entry.capability), entry.availability.code());
        if (desktopRefused && notJudged(entry.availability)) {
            unjudged.emplace_back(rawValue(entry.capability));
        }
    }
    JSONValue::Array unmet;
    std::vector<std::string> unmetTexts;
    const auto wishes = runtime.unmetWishes(settings);
    for (const auto &wish : wishes) {
        // Each wish is recorded twice in the same order, as an object for the payload and as a
        // phrase for the warning.
        unmet.emplace_back(JSONObject{{"capability", rawValue(wish.capability)},
                                      {"state", wish.availability.code()},
                                      {"settings", JSONValue::strings(wish.settingKeys)}});
        unmetTexts.push_back(unmetText(wish));
    }
    std::vector<std::string> missing;
    for (Permission permission : runtime.missingPermissions(settings)) {
        missing.emplace_back(rawValue(permission));
    }
    // Has three answers: running, not running, and unknown, which the payload gives as null.
    const std::optional<bool> running = environment.appIsRunning();

    OperationOutcome outcome;
    outcome.summary =
        summary(runtime, table, coexistence.coexistencePlan(settings, resolver), desktopRefused);
    // `capabilities` and `unmet` are moved into the payload and must not be read after this.
    // `unjudged` and `unmetTexts` are kept apart because the steps below still need them.
    outcome.payload =
        JSONObject{{"sandboxed", runtime.sandboxed()},
                   {"sandbox_evidence", rawValue(runtime.facts.sandboxEvidence)},
                   {"stripped", runtime.facts.stripped},
                   {"facts", factsJSON(runtime.facts)},
                   {"capabilities", std::move(capabilities)},
                   {"unmet", std::move(unmet)},
                   {"missing_permissions", JSONValue::strings(missing)},
                   {"system_dock", coexistence.systemDockJSON(resolver)},
                   {"app", JSONObject{{"name", SelfDescription::product},
                                      {"running", running ? JSONValue(*running) : JSONValue()}}}};
    // The key is present whenever the session is missing, even with an empty list, and absent
    // otherwise, so its presence alone tells the two situations apart.
    if (desktopRefused) {
        // Their states stand for the missing desktop session, not for an answer of the system.
        outcome.payload.set("not_judged", JSONValue::strings(unjudged));
    }
    // The wishes are parted by semicolons because the setting keys within one wish are already
    // parted by commas.
    if (!unmetTexts.empty()) {
        outcome.warnings.push_back(
            "The current settings ask for something this process reports as not available or "
            "not yet permitted: " +
            joined(unmetTexts, "; ") +
            ". The control layer sees its own permissions, not the app's: for a permission, the "
            "app's settings window leads the user there.");
    }
    return outcome;
}

OperationOutcome EnvironmentOperations::describe(ControlEngine &engine, OperationCall &) {
    OperationOutcome outcome;
    // The counts are read from the tables, so they follow when an operation or option is added.
    outcome.summary = "Self-description of the " + std::string(SelfDescription::product) +
                      " control layer: " + std::to_string(OperationTable::all().size()) +
                      " operations, " + std::to_string(OptionTable::all().size()) + " options.";
    outcome.payload = SelfDescription::payload(engine.environment().runtime());
    return outcome;
}

void addEnvironmentOperations(OperationHandlers &handlers) {
    handlers.add("get_environment", &EnvironmentOperations::getEnvironment);
    handlers.add("describe", &EnvironmentOperations::describe);
}

} // namespace moorlane
