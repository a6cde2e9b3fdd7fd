// update_preset: renames a stored preset, or binds it to sets of displays for automatic loading,
// without touching what it holds.
#include "control/engine/ControlEngine.h"
#include "control/engine/DisplayDirectory.h"
#include "control/engine/PresetOperations.h"
#include "control/engine/PresetReports.h"
#include "control/engine/internal/PresetText.h"
#include "control/foundation/internal/Words.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <array>
#include <set>

namespace moorlane {
namespace {

using internal::shownPresetName;

// A call counts as asking for a change only if it gives one of these names, and nothingToDo draws
// its suggestions from the same list. An argument that changes the preset has to be listed here,
// or a call that gives it alone is refused as empty.
constexpr std::array<std::string_view, 3> changingArguments = {"name", "auto_displays",
                                                               "clear_auto"};
// Must stay lower case, because isCurrentWord lowers the caller's entry and compares it with this
// word as it stands.
constexpr std::string_view currentWord = "current";

// The hint is built from the operation's spec, so a name the spec does not declare is left out of
// it. Tools see the plain argument names, the command line sees flags with two leading dashes.
ControlError nothingToDo(const Arguments &arguments, CallStyle style) {
    const bool tool = style.value() == CallStyle::tool;
    std::vector<std::string> words;
    for (const std::string_view name : changingArguments) {
        if (arguments.spec().parameter(name) != nullptr) {
            words.push_back(tool ? std::string(name) : "--" + ParameterSpec::flagFor(name));
        }
    }
    return ControlError(
        ControlErrorCode::missingArgument,
        style.name("update_preset") + " was called without anything to change.",
        std::string(tool ? "Pass" : "Give") + " at least one of: " +
            internal::joinedWords(words, ", ") + ". " + arguments.exampleText(),
        JSONObject{{"allowed", JSONValue::strings({"name", "auto_displays", "clear_auto"})}});
}

// Automatic loading waits for verification inside the App Sandbox, so binding is refused there
// before anything changes.
ControlError bindingUnverifiedInSandbox(CallStyle style) {
    return ControlError(
        ControlErrorCode::unavailable,
        "Binding a preset to displays is not available here: It has not been verified inside the "
        "App Sandbox yet, so the app does not offer it there.",
        "Tell the user; the preset can still be loaded by hand with " + style.name("load_preset") +
            ". Nothing was changed.",
        JSONObject{{"parameter", "auto_displays"},
                   {"unavailable_code",
                    Availability::unavailable(Unavailability::notVerifiedInSandbox).code()}});
}

// Serves namedSet for a list whose form is wrong: an empty one, or one that mixes "current" with
// other entries.
ControlError badDisplayList(std::string message) {
    return ControlError(ControlErrorCode::invalidArgument, std::move(message),
                        "Pass [\"current\"], or the displays by reference, e.g. [\"built-in\", "
                        "\"studio\"]. To remove the bound sets pass clear_auto. Nothing was "
                        "changed.",
                        JSONObject{{"parameter", "auto_displays"}});
}

// Does not trim, so an entry must come without white space at its ends; updatePreset sees to that.
// "Current" and "CURRENT" both match.
bool isCurrentWord(std::string_view entry) { return unicode::lowercased(entry) == currentWord; }

// The set passed in must already be canonical, since only the held sets are converted here. A raw
// one could miss its match, and updatePreset relies on this answer both for the limit and for
// finding another holder.
bool holdsSet(const DockPreset &preset, const std::vector<std::string> &set) {
    return std::ranges::any_of(preset.displaySets, [&](const std::vector<std::string> &held) {
        return DisplaySet::canonical(held) == set;
    });
}

// The displays connected now, as a set to bind.
std::vector<std::string> connectedSet(ControlEnvironment &environment, CallStyle style) {
    const std::optional<DisplaySet::Fingerprint> connected = environment.connectedDisplaySet();
    // No fingerprint and an empty one are treated alike, as neither leaves anything to bind.
    if (!connected || connected->set.empty()) {
        throw ControlError(
            ControlErrorCode::displaysUnavailable,
            "No display is visible to this process, so the displays connected now cannot be bound "
            "to a preset.",
            "Nothing was changed. Make sure a display is attached and that this runs in the "
            "logged-in desktop session, or start Moorlane once; or name the displays: " +
                std::string(style.value() == CallStyle::tool
                                ? "auto_displays [\"built-in\", \"studio\"]"
                                : "--auto-displays built-in,studio") +
                ".",
            JSONObject{{"parameter", "auto_displays"}});
    }
    // updatePreset marks the set it claims as stable without asking again, so an unstable
    // fingerprint has to be stopped here.
    if (!connected->stable) {
        throw ControlError(ControlErrorCode::unavailable,
                           "The displays connected now cannot be told apart reliably (one of them "
                           "reports no identifier, or there are more than 16), so no preset can be "
                           "bound to them.",
                           "Nothing was changed. Tell the user; the preset can still be loaded by "
                           "hand with " +
                               style.name("load_preset") + ".",
                           JSONObject{{"parameter", "auto_displays"}});
    }
    // Handed back as the environment reported it; updatePreset derives the canonical form it needs
    // for comparisons.
    return connected->set;
}

// The displays the entries name, each once.
std::vector<std::string> namedSet(const std::vector<std::string> &entries,
                                  const DisplayDirectory &directory) {
    // An empty list is an error and not a way to unbind, which takes clear_auto.
    if (entries.empty()) {
        throw badDisplayList("auto_displays is empty.");
    }
    // A lone "current" never gets here, because updatePreset sends it to connectedSet. What this
    // catches is the word among others, as in ["current", "studio"], where it would otherwise be
    // looked up as a display.
    if (std::ranges::any_of(entries, isCurrentWord)) {
        throw badDisplayList("\"current\" stands alone: it means all displays connected right "
                             "now.");
    }
    // Counts entries, not distinct displays, and runs before any lookup. A list that is too long
    // is refused for its length even if repeats would bring it under the limit.
    if (entries.size() > DisplaySet::maxDisplays) {
        throw ControlError(
            ControlErrorCode::limitReached,
            "A set of displays holds at most 16 displays, not " + std::to_string(entries.size()) +
                ".",
            "Nothing was changed.",
            JSONObject{{"parameter", "auto_displays"},
                       {"allowed", JSONObject{{"max", DockSettings::maxDisplaysPerSet}}}});
    }
    std::vector<std::string> uuids;
    std::set<std::string> seen;
    for (const std::string &entry : entries) {
        const DisplayEntry &display = directory.resolve(entry, "auto_displays");
        uuids.push_back(display.uuid);
        seen.insert(display.uuid);
    }
    // Compared by UUID after resolving, so two different references to one display are caught too:
    // they give two uuids but one element in seen. The caller is told, and the repeat is not
    // dropped silently.
    if (seen.size() != uuids.size()) {
        throw ControlError(ControlErrorCode::invalidArgument,
                           "auto_displays names the same display twice.",
                           "Name every display once. Nothing was changed.",
                           JSONObject{{"parameter", "auto_displays"}});
    }
    return DisplaySet::canonical(std::move(uuids));
}

std::string setsText(const DockPreset &preset, const DisplayDirectory &directory) {
    std::vector<std::string> texts;
    for (const std::vector<std::string> &set : preset.displaySets) {
        texts.push_back(PresetReports::displaySetText(set, directory));
    }
    return internal::joinedWords(texts, "; ");
}

} // namespace

// Works in a fixed order: check the slot and the arguments, rename, clear the bound sets, bind the
// new one, normalize, then report. The report comes from comparing the preset before and after,
// not from the arguments, so it tells what really became of the values. Clearing precedes binding
// so that one call with both clear_auto and auto_displays replaces the old sets with the new one.
OperationOutcome PresetOperations::updatePreset(ControlEngine &engine, OperationCall &call) {
    const CallStyle style = engine.style();
    ControlEnvironment &environment = engine.environment();
    const Arguments &arguments = call.arguments();
    const PresetReports reports(environment, style);
    const std::int64_t slot = PresetReports::presetSlot(arguments);
    const std::string slotText = std::to_string(slot);
    DockSettings &settings = call.changeable();
    // Held by value, so it keeps the old name and sets while the settings change below. The
    // clearing loop and the final comparison both depend on that.
    const std::optional<DockPreset> before = settings.preset(slot);
    if (!before) {
        throw reports.presetNotFound(slot, settings);
    }
    // A null member counts as not given: the arguments have dropped it already.
    if (std::ranges::none_of(changingArguments, [&](std::string_view name) {
            // Only presence is tested, not the value. A call with nothing but clear_auto false
            // passes this check, and the steps for renaming, clearing and binding then leave the
            // preset alone.
            return arguments.raw().contains(name);
        })) {
        throw nothingToDo(arguments, style);
    }
    const std::optional<std::vector<std::string>> displayEntries =
        arguments.strings("auto_displays");
    // Stands ahead of the rename, so a call with both a name and auto_displays is refused as a
    // whole. A rename or clear_auto without auto_displays still goes through in the sandbox.
    if (displayEntries && arguments.runtime().sandboxed()) {
        throw bindingUnverifiedInSandbox(style);
    }
    // One directory serves the whole call: it resolves the entries and also words the sets in the
    // warning and in the list of changes.
    const DisplayDirectory directory(environment, settings, style);
    std::vector<std::string> warnings;

    if (const std::optional<std::string> name = arguments.string("name")) {
        settings.renamePreset(slot, *name);
        // Repeats the cleaning, clipping and trimming expected of a stored name, so that these
        // alone raise no warning. Whatever difference remains is put down to a name that was
        // already taken. The steps must stay in line with what renamePreset does, or the warning
        // would give the wrong reason.
        const std::string expected(unicode::trimSpacesAndTabs(
            TextHygiene::clipped(TextHygiene::clean(*name), TextHygiene::maxNameBytes)));
        const std::optional<DockPreset> renamed = settings.preset(slot);
        if (renamed && renamed->name != expected) {
            warnings.push_back(internal::adjustedNameWarning(
                renamed->name, "another preset already had the name given."));
        }
    }
    if (arguments.boolean("clear_auto").value_or(false)) {
        // Walks the copy taken at the start, not the live preset, because releaseDisplaySet works
        // on the settings that own the live list.
        for (const std::vector<std::string> &set : before->displaySets) {
            settings.releaseDisplaySet(set, slot);
        }
    }
    if (displayEntries) {
        std::vector<std::string> entries;
        for (const std::string &entry : *displayEntries) {
            entries.emplace_back(unicode::trimWhitespaceAndNewlines(entry));
        }
        // The word has its special meaning only as the sole entry. Trimming has already been done,
        // so [" Current "] takes this path as well.
        const std::vector<std::string> set = entries.size() == 1 && isCurrentWord(entries.front())
                                                 ? connectedSet(environment, style)
                                                 : namedSet(entries, directory);
        // namedSet returns a canonical set but connectedSet need not, so both are brought to the
        // form holdsSet expects.
        const std::vector<std::string> canonical = DisplaySet::canonical(set);
        // Read again after clear_auto, so sets released a moment ago no longer count towards the
        // limit. A set the preset already holds is let through even when the preset is full, since
        // binding it again adds none.
        const std::optional<DockPreset> binding = settings.preset(slot);
        if (binding && !holdsSet(*binding, canonical) &&
            static_cast<std::int64_t>(binding->displaySets.size()) >=
                DockSettings::maxDisplaySetsPerPreset) {
            throw ControlError(
                ControlErrorCode::limitReached,
                "Slot " + slotText +
                    " is already bound to 8 sets of displays; the app allows no more for one "
                    "preset.",
                "Remove them all with clear_auto, then bind the sets that are still needed. "
                "Nothing was changed.",
                JSONObject{
                    {"parameter", "auto_displays"},
                    {"allowed", JSONObject{{"max", DockSettings::maxDisplaySetsPerPreset}}}});
        }
        // A set belongs to one preset at a time, so another holder is looked up in order to tell
        // the caller who loses it.
        const auto holder = std::ranges::find_if(settings.presets, [&](const DockPreset &preset) {
            return preset.slot != slot && holdsSet(preset, canonical);
        });
        // Copied before the claim, because claimDisplaySet may alter the presets the iterator
        // points into, while the warning below still needs the old holder's name and slot.
        const std::optional<DockPreset> previous =
            holder == settings.presets.end() ? std::nullopt : std::optional(*holder);
        // The flag true says the set is stable: connectedSet has checked that for "current", and
        // named displays were each resolved to a UUID.
        if (!settings.claimDisplaySet(DisplaySet::Fingerprint{set, true}, slot)) {
            throw internal::presetInternalError(
                "The set of displays could not be bound to the preset.", style);
        }
        if (previous) {
            warnings.push_back("These displays (" +
                               PresetReports::displaySetText(canonical, directory) +
                               ") were bound to preset " + shownPresetName(*previous) + " (slot " +
                               std::to_string(previous->slot) + "); they now belong to slot " +
                               slotText + " only.");
        }
    }

    // Comes before the preset is read back, so that the payload, the changes and the summary
    // describe the settings in their final form.
    settings.normalize();
    const std::optional<DockPreset> after = settings.preset(slot);
    if (!after) {
        throw internal::presetInternalError("The preset is missing after the update.", style);
    }
    std::vector<std::string> changes;
    // Giving the name the preset already has adds no entry here, although the argument was
    // present.
    if (before->name != after->name) {
        changes.push_back("name " + shownPresetName(*before) + " → " + shownPresetName(*after));
    }
    // The text gives the resulting sets and not the difference. A preset with two sets that is
    // cleared and bound to one new set reads as bound to 1 set.
    if (before->displaySets != after->displaySets) {
        changes.push_back(
            after->displaySets.empty()
                ? "no longer bound to any set of displays"
                : "bound to " +
                      ControlEngine::plural(static_cast<std::int64_t>(after->displaySets.size()),
                                            "set") +
                      " of displays: " + setsText(*after, directory));
    }

    OperationOutcome outcome;
    outcome.payload = JSONObject{{"preset", reports.presetJSON(slot, settings)},
                                 {"changes", JSONValue::strings(changes)}};
    // Compares the whole preset, so the message that nothing changed appears only when no part of
    // it differs.
    if (*after == *before) {
        outcome.summary = "Nothing to change: preset " + shownPresetName(*after) + " (slot " +
                          slotText + ") already has these values.";
        return outcome;
    }
    // Looks at the resulting preset and not at the arguments, so renaming a preset that was bound
    // earlier brings this warning too.
    if (!after->displaySets.empty() && settings.presetSwitching == PresetSwitching::manual) {
        warnings.push_back(
            "presetSwitching is manual, so no preset is loaded by itself yet. " +
            style.call("set_option", {{"key", "presetSwitching"}, {"value", "ask"}}) +
            " lets the app ask when these displays are connected; \"automatic\" loads the preset "
            "without asking.");
    }
    outcome.warnings = std::move(warnings);
    outcome.summary = "Updated preset " + shownPresetName(*after) + " (slot " + slotText +
                      "): " + internal::joinedWords(changes, ", ") +
                      ". What the preset holds did not change.";
    return outcome;
}

} // namespace moorlane
