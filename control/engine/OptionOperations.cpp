/*
 * Reads the options of the settings and changes one at a time. A change runs in a fixed order:
 * look up the option, turn the given value into its stored form, ask for confirmation where
 * needed, write, normalize, and read back to see that the value held. Values have two forms here,
 * the stored one that is written and compared and the one that reports show, which differ for
 * displays (UUID and alias). Warnings are worked out from the settings after the change, so they
 * describe the state the user ends up with.
 */
#include "control/engine/OptionOperations.h"

#include "control/engine/CoexistenceReport.h"
#include "control/engine/ControlEngine.h"
#include "control/engine/DockArguments.h"
#include "control/engine/SelfDescription.h"
#include "control/foundation/OptionInput.h"
#include "control/foundation/OptionLookup.h"
#include "control/foundation/OptionTable.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <functional>

namespace moorlane {
namespace {

using Case = ControlOption::Kind::Case;

bool unavailableHere(const ControlOption &option, const RuntimeEnvironment &runtime) {
    return !option.isAvailable(runtime);
}

// The docks that keep a value of their own, each as its reference and that value.
std::string ownDocks(const DockSettings &settings, const ReferenceResolver &resolver,
                     const std::function<std::optional<std::string>(const DockConfig &)> &own) {
    std::string list;
    for (const DockConfig &dock : settings.docks) {
        if (const std::optional<std::string> value = own(dock)) {
            list += (list.empty() ? "" : ", ") + resolver.reference(dock) + " (" + *value + ")";
        }
    }
    return list;
}

std::string_view permissionText(Permission permission) {
    switch (permission) {
    case Permission::accessibility:
        return "Accessibility permission (System Settings › Privacy & Security; macOS 27 lists it "
               "as \"Device Control and Data Access\")";
    case Permission::automationFinder:
        return "Automation permission for the Finder";
    case Permission::screenRecording:
        return "Screen & System Audio Recording permission (older macOS: \"Screen Recording\")";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can point out a permission added later without a text.
    return {};
}

// One hint worded for both kinds of caller; a style other than tool gets the command-line wording.
struct StyleTexts {
    std::string_view tool;
    std::string_view commandLine;

    std::string_view in(CallStyle style) const {
        return style.value() == CallStyle::tool ? tool : commandLine;
    }
};

constexpr StyleTexts iconSizeText{
    "Use update_dock with icon_size to change them, or icon_size null to make them follow the "
    "shared size.",
    "Change them with radozov dock update <dock> --size <number>, or --size shared to make them "
    "follow the shared size."};
constexpr StyleTexts fullScreenText{
    "Use update_dock with full_screen to change them, or full_screen \"default\" to make them "
    "follow this option.",
    "Change them with radozov dock update <dock> --full-screen <hide|reveal|show>, or "
    "--full-screen default to make them follow this option."};
constexpr StyleTexts autohideText{
    "Use update_dock with autohide on / off to change them, or autohide \"default\" to make them "
    "follow this option.",
    "Change them with radozov dock update <dock> --autohide <on|off>, or --autohide default to "
    "make them follow this option."};
constexpr StyleTexts bindPresetText{"update_preset (slot, auto_displays [\"current\"])",
                                    "radozov preset update <slot> --auto-displays current"};

// The one warning of the option's key on the changed settings, if any.
std::optional<std::string> keyWarning(ControlEngine &engine, const ControlOption &option,
                                      const JSONValue &value, const DockSettings &settings) {
    const std::string &key = option.key;
    const CallStyle style = engine.style();
    if (key == "magnifiedSize" && !settings.magnification) {
        return "magnification is off, so magnifiedSize has no visible effect until magnification "
               "is true.";
    }
    // The shared switch being off does not make the delays useless, as a dock can hide by a
    // setting of its own; hence a different text from the one for magnifiedSize.
    if ((key == "autohideDelay" || key == "autohideHideDelay") && !settings.autohide) {
        return "autohide is off; " + key +
               " still applies to docks with their own automatic hiding or full-screen reveal "
               "setting.";
    }
    if (key == "windowPlacementDisplay") {
        // Two of the four combinations are worth a warning: a display set while the mode does not
        // use it, and the mode set with its display cleared. The other two are consistent and
        // return nothing.
        const bool specific = settings.windowPlacement == WindowPlacementMode::specificDisplay;
        if (!specific && !value.isNull()) {
            return "windowPlacement is " + std::string(rawValue(settings.windowPlacement)) +
                   "; the display is used once windowPlacement is specificDisplay.";
        }
        if (specific && value.isNull()) {
            return "windowPlacement is specificDisplay but no display is set now; windows stay "
                   "where macOS puts them.";
        }
        return std::nullopt;
    }
    // Docks may override these three options, so a change of the shared value passes them by. The
    // branches differ only in how an override is read, in the lead and in the hint; the text is
    // put together once below.
    if (key == "iconSize" || key == "fullScreenBehavior" || key == "autohide") {
        const ReferenceResolver resolver = engine.makeResolver(settings);
        std::string docks;
        std::string lead;
        StyleTexts tail;
        if (key == "iconSize") {
            docks = ownDocks(settings, resolver, [](const DockConfig &dock) {
                return dock.usesOwnIconSize()
                           ? std::optional(JSONValue::number(dock.iconSize()).serialized())
                           : std::nullopt;
            });
            lead = "Docks with an own icon size are not affected: ";
            tail = iconSizeText;
        } else if (key == "fullScreenBehavior") {
            docks = ownDocks(settings, resolver, [](const DockConfig &dock) {
                return dock.fullScreenBehavior
                           ? std::optional(std::string(rawValue(*dock.fullScreenBehavior)))
                           : std::nullopt;
            });
            lead = "Docks with an own full-screen behavior are not affected: ";
            tail = fullScreenText;
        } else {
            docks = ownDocks(settings, resolver, [](const DockConfig &dock) {
                return dock.autohide ? std::optional(std::string(*dock.autohide ? "on" : "off"))
                                     : std::nullopt;
            });
            lead = "Docks with an own setting for automatic hiding are not affected: ";
            tail = autohideText;
        }
        // Without overrides the new value reaches every dock, and there is nothing to warn about.
        if (docks.empty()) {
            return std::nullopt;
        }
        return lead + docks + ". " + std::string(tail.in(style));
    }
    if (key == "hideSystemDock" && value == JSONValue(true)) {
        // Three states: running, not running, unknown. Comparing with false adds the note only
        // when the app is known not to run; an empty optional is not equal to false.
        const std::optional<bool> running = engine.environment().appIsRunning();
        return "Moorlane asks the user in a dialog before it touches the macOS Dock" +
               std::string(running == false ? " (when the app starts)" : "") +
               ". If they decline, the app sets hideSystemDock back to false; read it again with " +
               style.name("get_state") + " before telling the user it is hidden.";
    }
    if (key == "showMenuBarIcon" && value == JSONValue(false)) {
        return "Without the menu-bar icon the user gets back to the settings by opening Moorlane "
               "again, from Finder or Spotlight. Tell them.";
    }
    if (key == "toggleShortcut" && value == JSONValue(false)) {
        return "The shortcut ⌃⇧⌘D (Control-Shift-Command-D) no longer shows or hides the docks.";
    }
    // Clearing the shortcut with null needs no such note, so only a set combination gets it.
    if (key == "windowSwitcherShortcut" && !value.isNull()) {
        return "This configures the shortcut. Registration is performed by Moorlane when window "
               "access is available and may fail if another app uses the combination. This "
               "control layer cannot confirm registration; check the shortcut status in the "
               "app's settings. In the sandbox or without Accessibility permission, the saved "
               "shortcut stays inactive.";
    }
    if ((key == "windowPreviewDelay" || key == "windowPreviewSize") && !settings.windowPreviews) {
        return "windowPreviews is off, so " + key +
               " has no visible effect until windowPreviews is true.";
    }
    if (key == "avoidSystemDock" && value == JSONValue(false)) {
        return "With avoidSystemDock off a dock of Moorlane can lie on top of the macOS Dock "
               "where both are at the same edge of the same display. Tell the user.";
    }
    // The choice is a fallback. The edge is worked out from the changed settings, and a warning
    // follows only if it came from somewhere other than this choice. With "automatic" there is no
    // choice that could go unused.
    if (key == "systemDockEdgeChoice" && value != JSONValue("automatic")) {
        const CoexistenceReport::SystemDockEdge edge =
            CoexistenceReport(engine.environment())
                .systemDockEdge(settings, engine.makeResolver(settings));
        if (edge.source == CoexistenceReport::EdgeSource::systemDockEdgeChoice) {
            return std::nullopt;
        }
        return "The edge of the macOS Dock is known right now (" +
               std::string(rawValue(edge.edge)) + ", from " +
               (edge.source == CoexistenceReport::EdgeSource::macosSetting
                    ? "the macOS Dock's own setting"
                    : "where the Dock is seen") +
               "), so this choice is not used; it counts when the edge can neither be read nor "
               "seen.";
    }
    // all_of is true for an empty list, so having no presets at all warns just like having presets
    // without displays.
    if (key == "presetSwitching" && value != JSONValue("manual") &&
        std::ranges::all_of(settings.presets,
                            [](const DockPreset &preset) { return preset.displaySets.empty(); })) {
        return "No preset is bound to a set of displays yet, so nothing is loaded by itself. Bind "
               "one with " +
               std::string(bindPresetText.in(style)) + ".";
    }
    return std::nullopt;
}

// The warning for the first of the option and the value that needs a permission, if any.
std::optional<std::string> permissionWarning(const ControlOption &option, const JSONValue &value,
                                             const RuntimeEnvironment &runtime) {
    // Null for a value that is not a string, such as a flag or a number; the lookup by value below
    // is then made with an empty string.
    const std::string *text = value.stringValue();
    // The option as a whole is asked first, then the option with this value, since a single choice
    // can need a permission the option itself does not. The loop returns at the first hit, so the
    // same permission is not reported twice.
    for (const Availability &availability :
         {option.availability(runtime), option.availability(text ? *text : "", runtime)}) {
        if (const std::optional<Permission> permission = availability.permission()) {
            return option.key + " needs the " + std::string(permissionText(*permission)) +
                   " for Moorlane. If it is not granted yet, the app's settings window shows the "
                   "steps and a button to the right pane of System Settings; until then the "
                   "option has no visible effect.";
        }
    }
    return std::nullopt;
}

} // namespace

// Passes the engine's runtime and call style to the lookup; forChange is true for set_option and
// false for get_options.
const ControlOption &OptionOperations::option(std::string_view name, bool forChange) const {
    return OptionLookup::option(name, forChange, engine_.environment().runtime(), engine_.style());
}

// The value as reports show it. A display option stores a UUID, which is replaced by the display's
// alias if the directory has an entry for it; otherwise the stored UUID is returned as it is.
// Other kinds, and a display that is not set, pass through unchanged.
JSONValue OptionOperations::optionValue(const ControlOption &option, const DockSettings &settings,
                                        const DisplayDirectory &displays) {
    JSONValue value = option.read(settings);
    if (option.kind.which() == Case::display) {
        if (const std::string *uuid = value.stringValue()) {
            if (const DisplayEntry *entry = displays.entry(*uuid)) {
                return entry->alias;
            }
        }
    }
    return value;
}

// Describes one option for a payload. The fields in the middle depend on the kind: limits and unit
// for a number, the permitted values with their meanings for a choice, a text for displays,
// shortcuts and bundle IDs.
JSONValue OptionOperations::optionJSON(const ControlOption &option, const DockSettings &settings,
                                       const DisplayDirectory &displays) const {
    const RuntimeEnvironment runtime = engine_.environment().runtime();
    JSONObject json{{"key", option.key}, {"type", option.typeName()}};
    switch (option.kind.which()) {
    case Case::number: {
        // Dereferenced without a test, so an option of the number kind must carry a range.
        const NumberRange range = *option.kind.range();
        json.set("min", JSONValue::number(range.lower));
        json.set("max", JSONValue::number(range.upper));
        json.set("unit", option.kind.unit());
        break;
    }
    case Case::choice: {
        json.set("allowed", JSONValue::strings(option.choices()));
        JSONObject meanings;
        for (const ControlOption::Kind::Choice &choice : option.kind.choices()) {
            meanings.set(choice.value, choice.meaning);
        }
        json.set("meanings", std::move(meanings));
        break;
    }
    case Case::flag:
        json.set("allowed", JSONValue::Array{true, false});
        break;
    case Case::display:
        json.set("allowed", "a display reference or null");
        break;
    case Case::shortcut:
    case Case::bundleIDs:
        json.set("allowed", option.allowedText());
        break;
    }
    json.set("default", option.defaultValue());
    json.set("value", optionValue(option, settings, displays));
    json.set("scope", rawValue(option.scope()));
    json.set("meaning", option.meaning);
    json.merge(SelfDescription::availabilityJSON(option, runtime));
    // An option that cannot be used in this process does not advertise a confirmation, as there is
    // no change to confirm.
    if (option.confirmation && !unavailableHere(option, runtime)) {
        json.set("needs_confirm_for", option.confirmation->value);
        json.set("confirm_reason", option.confirmation->reason);
    }
    return json;
}

// With a key the answer covers that option alone, and its summary carries value, meaning and
// permitted values; without one it lists the whole table. Both forms put an array under "options",
// so a reader handles one shape.
OperationOutcome OptionOperations::getOptions(const Arguments &arguments,
                                              const DockSettings &settings) const {
    const DisplayDirectory displays(engine_.environment(), settings, engine_.style());
    OperationOutcome outcome;
    if (const std::optional<std::string> key = arguments.string("key")) {
        // Looked up for reading, not for change.
        const ControlOption &found = option(*key, false);
        outcome.summary = found.key + " is " + optionValue(found, settings, displays).serialized() +
                          ". " + found.meaning + " Allowed: " + found.allowedText() + ".";
        outcome.payload.set("options", JSONValue::Array{optionJSON(found, settings, displays)});
        return outcome;
    }
    const RuntimeEnvironment runtime = engine_.environment().runtime();
    std::vector<std::string> unavailable;
    JSONValue::Array objects;
    for (const ControlOption &each : OptionTable::all()) {
        // An unavailable option is named in the summary but stays in the list too, so the count in
        // the summary matches the number of objects.
        if (unavailableHere(each, runtime)) {
            unavailable.push_back(each.key);
        }
        objects.push_back(optionJSON(each, settings, displays));
    }
    outcome.summary = std::to_string(OptionTable::all().size()) + " options.";
    if (!unavailable.empty()) {
        std::string keys;
        for (const std::string &key : unavailable) {
            keys += (keys.empty() ? "" : ", ") + key;
        }
        outcome.summary +=
            " Not available in this process: " + keys + " (see unavailable_because).";
    }
    outcome.payload.set("options", JSONValue(std::move(objects)));
    return outcome;
}

// Either the new value is in the settings exactly as asked when this returns, or an error is
// thrown and the settings are as they were. Checks that can refuse the value come before the
// write; the one that needs the normalized result comes after it and restores the snapshot.
OperationOutcome OptionOperations::setOption(const Arguments &arguments,
                                             DockSettings &settings) const {
    const CallStyle style = engine_.style();
    const RuntimeEnvironment runtime = engine_.environment().runtime();
    const DisplayDirectory displays(engine_.environment(), settings, style);
    // A missing key becomes an empty name and a missing value a null one, so the lookup and the
    // input checks deal with them like other input.
    const ControlOption &found = option(arguments.string("key").value_or(""), true);
    const JSONValue given = arguments.value("value").value_or(JSONValue());
    const OptionInput input(found, given, style);

    // Both are read before the write. The first is the stored form, which the confirmation test
    // compares; the second is the form shown as "previous", with an alias in place of a display's
    // UUID.
    const JSONValue current = found.read(settings);
    const JSONValue previous = optionValue(found, settings, displays);

    // The value to write and compare, and the one reports show (a display's alias).
    JSONValue value;
    JSONValue shown;
    switch (found.kind.which()) {
    case Case::number:
        value = input.number(settings);
        break;
    case Case::choice: {
        const std::string choice = input.choice(runtime);
        // This mode is useless without a target display, so it is refused until one is set, and
        // the error spells out the call to make first. Its example uses the first known display's
        // alias, or "main" when the directory is empty.
        if (found.key == "windowPlacement" &&
            choice == rawValue(WindowPlacementMode::specificDisplay) &&
            !settings.windowPlacementDisplayUUID) {
            const std::string alias =
                displays.entries().empty() ? "main" : displays.entries().front().alias;
            throw ControlError(ControlErrorCode::missingPrerequisite,
                               "windowPlacement = specificDisplay needs a target display, and "
                               "windowPlacementDisplay is not set.",
                               "First " +
                                   style.call("set_option", {{"key", "windowPlacementDisplay"},
                                                             {"value", alias}}) +
                                   " (or another display alias), then set windowPlacement.",
                               JSONObject{{"parameter", "value"}});
        }
        value = choice;
        break;
    }
    case Case::flag:
        value = input.flag(current);
        break;
    // Accepts a reference as text, a whole number, or null. Number 2 becomes the reference "2";
    // null, an empty text and "none" or "null" in any letter case leave the reference unset, which
    // clears the display. Other input, such as true, is refused with the list of displays.
    case Case::display: {
        std::optional<std::string> reference;
        if (const std::string *text = given.stringValue()) {
            const std::string lowered = unicode::lowercased(*text);
            if (lowered != "none" && lowered != "null" && !lowered.empty()) {
                reference = *text;
            }
        } else if (const std::optional<std::int64_t> number = given.intValue()) {
            reference = std::to_string(*number);
        } else if (!given.isNull()) {
            throw input.invalid("a display reference or null", displays.candidateList());
        }
        // The UUID is what gets written, the alias what gets reported. Without a reference, value
        // keeps its initial null.
        if (reference) {
            const DisplayEntry &entry = displays.resolve(*reference, "value");
            value = entry.uuid;
            shown = entry.alias;
        }
        break;
    }
    case Case::shortcut:
        value = input.shortcut();
        break;
    case Case::bundleIDs:
        value = input.bundleIDs();
        break;
    }
    // A resolved display has set its alias already and must keep it; in the remaining cases, a
    // cleared display included, the written value is also the one shown.
    if (found.kind.which() != Case::display || value.isNull()) {
        shown = value;
    }

    // Asks only when the change really moves the option to the value that needs consent: writing
    // that value again, or moving away from it, passes. A missing confirm counts as not given.
    // Nothing has been written at this point, so throwing leaves the settings untouched.
    if (found.confirmation && value == found.confirmation->value && current != value &&
        arguments.boolean("confirm") != true) {
        const std::string newText = value.serialized();
        const bool tool = style.value() == CallStyle::tool;
        throw ControlError(
            ControlErrorCode::confirmationRequired,
            found.key + " = " + newText + " needs " + (tool ? "confirm=true" : "--confirm") + ". " +
                found.confirmation->reason,
            tool ? "Ask the user first. If they agree, call set_option again with "
                   "key \"" +
                       found.key + "\", value " + newText + " and confirm=true."
                 : "To go ahead run: radozov set " + found.key + " " + newText + " --confirm",
            JSONObject{{"parameter", "confirm"}});
    }

    // Needed three times below: to undo a refused value, to find side effects and to tell whether
    // anything changed.
    const DockSettings before = settings;
    found.write(settings, value);
    // Normalizing can alter the value just written, or other settings along with it. The first is
    // caught by reading the option back, the second is reported under also_changed.
    settings.normalize();
    const JSONValue after = found.read(settings);
    // A value the rules would bend is refused, not silently adjusted. If 200 were written and read
    // back as 128, the error would name both, and the working copy would return to the snapshot.
    if (after != value) {
        settings = before;
        throw ControlError(
            ControlErrorCode::invalidValue,
            found.key + " cannot be " + shown.serialized() +
                "; the settings rules would turn it into " + after.serialized() + ".",
            "Allowed for " + found.key + ": " + found.allowedText() + ". Nothing was changed.",
            JSONObject{{"parameter", "value"}});
    }

    OperationOutcome outcome;
    outcome.payload.set("option", JSONObject{{"key", found.key},
                                             {"value", shown},
                                             {"previous", previous},
                                             {"default", found.defaultValue()},
                                             {"scope", rawValue(found.scope())}});
    // Compares the settings before and after; the key is passed so that the option asked for can
    // be told from what changed along with it. The JSON goes into the payload at once, the text
    // ends the summary below.
    auto [sideText, sideJSON] = DockArguments::sideEffects(before, settings, found.key);
    outcome.payload.set("also_changed", std::move(sideJSON));
    // Tests the whole settings, so a change that normalizing made elsewhere still counts as one
    // even if this option kept its value. The payload is complete by now, and a call that changed
    // nothing gets no warnings.
    if (settings == before) {
        outcome.summary =
            "Nothing to change: " + found.key + " is already " + shown.serialized() + ".";
        return outcome;
    }
    // Worked out after the write, so the warning about the key sees the new settings. Up to two
    // warnings can result, with the one about a permission last.
    if (std::optional<std::string> warning = keyWarning(engine_, found, value, settings)) {
        outcome.warnings.push_back(std::move(*warning));
    }
    if (std::optional<std::string> warning = permissionWarning(found, value, runtime)) {
        outcome.warnings.push_back(std::move(*warning));
    }
    // Reads, for example, "Set iconSize to 64 (was 48)." followed by the text on side effects.
    outcome.summary = "Set " + found.key + " to " + shown.serialized() + " (was " +
                      previous.serialized() + ")." + sideText;
    return outcome;
}

// Reading takes settings(), which leaves the call's untouched start available; writing takes
// changeable(), which ends that and throws for an operation listed as read-only.
void addOptionOperations(OperationHandlers &handlers) {
    handlers.add("get_options", [](ControlEngine &engine, OperationCall &call) {
        return OptionOperations(engine).getOptions(call.arguments(), call.settings());
    });
    handlers.add("set_option", [](ControlEngine &engine, OperationCall &call) {
        return OptionOperations(engine).setOption(call.arguments(), call.changeable());
    });
}

} // namespace moorlane
