/*
 * Turns the presets in the settings into JSON objects, summaries and errors. A report starts from
 * a display directory, works out once which slot is loaded and which one matches the connected
 * displays, and then builds one object for each slot, stored or empty. Lookups return pointers
 * into the settings, so the preset list must not change while a report is being built. Names go
 * through one function that cleans them and falls back to a name made from the slot number.
 */
#include "control/engine/PresetReports.h"

#include "control/engine/ControlEngine.h"
#include "control/foundation/OptionLookup.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "control/store/PresetTargets.h"
#include "core/environment/Capability.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace moorlane {
namespace {

// Bounds the loops over slots and the accepted argument. The messages and the allowed range
// further down spell out 1 to 3 and have to agree with it.
constexpr std::int64_t slotCount = DockSettings::presetSlots.upper;
// How much of a refused slot argument its message repeats.
constexpr std::size_t shownSlotLimit = 40;
// How much of a preset's name a summary shows.
constexpr std::size_t presetNameLimit = 80;

// Names an empty slot and also a stored preset without a usable name, so slot 2 reads "Preset 2"
// in both cases.
std::string slotName(std::int64_t slot) { return "Preset " + std::to_string(slot); }

// The preset of a slot, as DockSettings::preset finds it, without copying its content.
const DockPreset *presetIn(const DockSettings &settings, std::int64_t slot) {
    // The first entry with this slot number wins. The pointer leads into settings.presets and is
    // valid only as long as that list is neither changed nor destroyed.
    const auto found = std::ranges::find(settings.presets, slot, &DockPreset::slot);
    return found == settings.presets.end() ? nullptr : &*found;
}

// Walks the slot numbers, not the list, so the result is in slot order however the settings are
// ordered: presets kept as 3, 1 come back as 1, 3. An entry outside the slot range is left out,
// and a repeated slot appears once.
std::vector<const DockPreset *> storedBySlot(const DockSettings &settings) {
    std::vector<const DockPreset *> stored;
    for (std::int64_t slot = 1; slot <= slotCount; ++slot) {
        if (const DockPreset *preset = presetIn(settings, slot)) {
            stored.push_back(preset);
        }
    }
    return stored;
}

// An empty optional becomes JSON null, so the key stays in the report even when no slot applies.
JSONValue optionalInt(const std::optional<std::int64_t> &value) {
    return value ? JSONValue(*value) : JSONValue();
}

// Why the focus shortcut is not offered; null while it is available or only needs a permission.
JSONValue focusReason(const Availability &availability) {
    const std::optional<Unavailability> reason = availability.reason();
    if (!reason) {
        return JSONValue();
    }
    return OptionLookup::unavailabilityText(*reason);
}

} // namespace

PresetReports::PresetReports(ControlEnvironment &environment, CallStyle style)
    : environment_(environment), style_(style) {}

// The result refers to the directory without copying it, so the directory must outlive the facts.
PresetReports::Facts PresetReports::facts(const DockSettings &settings,
                                          const DisplayDirectory &directory) const {
    Facts facts{directory, settings.loadedPresetSlot(), std::nullopt};
    const std::optional<DisplaySet::Fingerprint> connected = environment_.connectedDisplaySet();
    // A display set that is not stable is not looked up. matching then stays empty, and no slot is
    // reported as matching the connected displays.
    if (connected && connected->stable) {
        facts.matching = settings.presetSlot(connected->set);
    }
    return facts;
}

// An empty slot gives only four keys, so a reader has to check stored before relying on docks,
// auto_with or the others.
JSONValue PresetReports::slotJSON(std::int64_t slot, const DockSettings &settings,
                                  const Facts &facts) const {
    const DockPreset *preset = presetIn(settings, slot);
    if (!preset) {
        return JSONObject{
            {"slot", slot}, {"stored", false}, {"name", slotName(slot)}, {"loaded", false}};
    }
    JSONValue::Array sets;
    for (const std::vector<std::string> &set : preset->displaySets) {
        JSONValue::Array aliases;
        for (const std::string &uuid : set) {
            // A display the directory does not know stays in the list under its UUID, so each set
            // keeps its number of displays.
            const DisplayEntry *entry = facts.directory.entry(uuid);
            aliases.emplace_back(entry ? entry->alias : uuid);
        }
        sets.emplace_back(std::move(aliases));
    }
    // named_by_user tests the cleaned name, just as presetName does, so it is false exactly when
    // the name shown is the fallback. Comparing an empty optional with the slot number gives
    // false, which covers the case where no slot is loaded or matching.
    JSONObject object{{"slot", slot},
                      {"stored", true},
                      {"name", presetName(*preset)},
                      {"named_by_user", !TextFold::clean(preset->name).empty()},
                      {"display_sets", static_cast<std::int64_t>(preset->displaySets.size())},
                      {"auto_with", JSONValue(std::move(sets))},
                      {"matches_connected_displays", facts.matching == slot},
                      {"docks", static_cast<std::int64_t>(preset->content.docks.size())},
                      {"loaded", facts.loaded == slot}};
    // The key is left out when the preset opens nothing; there is no empty array to expect.
    if (!preset->openOnLoad.empty()) {
        JSONValue::Array titles;
        for (const DockItem &target : preset->openOnLoad) {
            titles.emplace_back(PresetTargets::title(target));
        }
        object.set("open_on_load", JSONValue(std::move(titles)));
    }
    return object;
}

// Empty slots are included, so slot n is always at index n - 1.
JSONValue::Array PresetReports::slotsJSON(const DockSettings &settings, const Facts &facts) const {
    JSONValue::Array slots;
    for (std::int64_t slot = 1; slot <= slotCount; ++slot) {
        slots.push_back(slotJSON(slot, settings, facts));
    }
    return slots;
}

// Builds a directory for this one slot. It is a local variable because the facts refer to it until
// slotJSON has returned.
JSONValue PresetReports::presetJSON(std::int64_t slot, const DockSettings &settings) const {
    const DisplayDirectory directory(environment_, settings, style_);
    return slotJSON(slot, settings, facts(settings, directory));
}

JSONObject PresetReports::presetsJSON(const DockSettings &settings) const {
    // The temporary directory lives until the end of this full expression, which is long enough
    // for the facts that refer to it.
    return presetsJSON(settings, DisplayDirectory(environment_, settings, style_));
}

JSONObject PresetReports::presetsJSON(const DockSettings &settings,
                                      const DisplayDirectory &directory) const {
    // One set of facts serves the summary keys and the slots, so loaded_slot and the loaded flag
    // of each slot cannot disagree.
    const Facts all = facts(settings, directory);
    return JSONObject{{"switching", rawValue(settings.presetSwitching)},
                      {"loaded_slot", optionalInt(all.loaded)},
                      {"matching_connected_displays", optionalInt(all.matching)},
                      {"slots", slotsJSON(settings, all)}};
}

// The two shortcuts differ in what enabled means. For the docks toggle it is the setting alone;
// for focus the keyboard navigation capability must be available too. With focusShortcut on and
// the capability unavailable, enabled is false while configured stays true.
JSONObject PresetReports::shortcutsJSON(const DockSettings &settings) const {
    const Availability navigation =
        environment_.runtime().availability(Capability::keyboardNavigation);
    return JSONObject{
        {"toggle_docks", JSONObject{{"keys", "⌃⇧⌘D"},
                                    {"spelled_out", "Control-Shift-Command-D"},
                                    {"enabled", settings.toggleShortcut},
                                    {"option", "toggleShortcut"}}},
        {"focus_docks", JSONObject{{"keys", "⌃⇧⌘F"},
                                   {"spelled_out", "Control-Shift-Command-F"},
                                   {"enabled", settings.focusShortcut && navigation.isAvailable()},
                                   {"configured", settings.focusShortcut},
                                   {"available", navigation.isAvailable()},
                                   {"reason", focusReason(navigation)},
                                   {"option", "focusShortcut"}}}};
}

// The summary names only the stored presets, while the payload lists every slot.
OperationOutcome PresetReports::listPresets(const DockSettings &settings) const {
    const DisplayDirectory directory(environment_, settings, style_);
    const Facts all = facts(settings, directory);
    const std::vector<const DockPreset *> stored = storedBySlot(settings);
    OperationOutcome outcome;
    if (stored.empty()) {
        outcome.summary = "No preset is stored; all 3 slots are empty. " +
                          style_.name("save_preset") +
                          " stores the current docks and settings in a slot.";
    } else {
        std::vector<std::string> entries;
        std::int64_t bound = 0;
        for (const DockPreset *preset : stored) {
            entries.push_back(std::to_string(preset->slot) + ": " +
                              TextFold::shown(presetName(*preset), presetNameLimit));
            // Counts presets that have at least one display set, not the sets: one preset with two
            // sets and another with none add up to 1.
            bound += preset->displaySets.empty() ? 0 : 1;
        }
        outcome.summary =
            ControlEngine::plural(static_cast<std::int64_t>(stored.size()), "preset") +
            " stored of 3 slots: " + internal::joinedWords(entries, ", ") + ".";
        outcome.summary += all.loaded
                               ? " Slot " + std::to_string(*all.loaded) + " is loaded right now."
                               : " None of them is loaded right now (the settings on "
                                 "screen differ from every stored preset).";
        // The switching mode is mentioned in the summary only when a bound preset exists; the
        // payload carries it in every case.
        if (bound > 0) {
            outcome.summary.append(" ")
                .append(ControlEngine::plural(bound, "preset"))
                .append(" bound to sets of displays; presetSwitching is ")
                .append(rawValue(settings.presetSwitching))
                .append(".");
        }
    }
    // Holds the same facts as presetsJSON, but here the slot list is under the key presets instead
    // of slots.
    outcome.payload = JSONObject{{"presets", slotsJSON(settings, all)},
                                 {"loaded_slot", optionalInt(all.loaded)},
                                 {"switching", rawValue(settings.presetSwitching)},
                                 {"matching_connected_displays", optionalInt(all.matching)}};
    return outcome;
}

// The same list of slot numbers feeds the hint and the candidates. With presets in slots 1 and 3
// the candidates are the strings "1" and "3"; with none stored the array is empty and the hint
// points to save_preset instead.
ControlError PresetReports::presetNotFound(std::int64_t slot, const DockSettings &settings) const {
    std::vector<std::string> slots;
    for (const DockPreset *preset : storedBySlot(settings)) {
        slots.push_back(std::to_string(preset->slot));
    }
    const std::string hint =
        slots.empty() ? "No slot holds a preset yet. Store one with " + style_.name("save_preset") +
                            ". Nothing was changed."
                      : "Stored presets are in slot " + internal::joinedWords(slots, ", ") +
                            " (see " + style_.name("list_presets") + "). Nothing was changed.";
    return ControlError(
        ControlErrorCode::presetNotFound,
        "Slot " + std::to_string(slot) + " is empty; no preset is stored there.", hint,
        JSONObject{{"parameter", "slot"}, {"candidates", JSONValue::strings(slots)}});
}

std::int64_t PresetReports::presetSlot(const Arguments &arguments) {
    const std::optional<double> number = arguments.number("slot");
    // The checks come before the cast because converting a double that is not finite or does not
    // fit the integer type is undefined. 2.0 passes and gives 2, 2.5 fails the floor comparison,
    // and 0 and 4 fail the range.
    if (number && std::isfinite(*number) && *number == std::floor(*number) && *number >= 1 &&
        *number <= static_cast<double>(slotCount)) {
        return static_cast<std::int64_t>(*number);
    }
    // A missing argument also ends up here and is shown as an empty JSON value. The text is
    // clipped, so a long argument cannot swell the message.
    const std::string written = arguments.value("slot").value_or(JSONValue()).serialized();
    throw ControlError(
        ControlErrorCode::invalidArgument,
        "slot must be 1, 2 or 3, not " + TextFold::shown(written, shownSlotLimit) + ".",
        "Pass the slot number: 1, 2 or 3. " + arguments.exampleText(),
        JSONObject{{"parameter", "slot"}, {"allowed", JSONObject{{"min", 1}, {"max", 3}}}});
}

std::string PresetReports::presetName(const DockPreset &preset) {
    std::string name = TextFold::clean(preset.name);
    // Tested after cleaning, so a name made up only of characters that cleaning removes gets the
    // slot name too.
    return name.empty() ? slotName(preset.slot) : name;
}

// Keeps the order of the set: two displays with the aliases Left and Right read "Left + Right".
std::string PresetReports::displaySetText(const std::vector<std::string> &set,
                                          const DisplayDirectory &directory) {
    std::vector<std::string> pieces;
    for (const std::string &uuid : set) {
        const DisplayEntry *entry = directory.entry(uuid);
        pieces.push_back(entry ? entry->alias : uuid);
    }
    return internal::joinedWords(pieces, " + ");
}

void addPresetReportOperations(OperationHandlers &handlers) {
    // A new PresetReports is made for each call, so it uses the engine's current environment and
    // style. It asks for settings(), not changeable(), because listing changes nothing.
    handlers.add("list_presets", [](ControlEngine &engine, OperationCall &call) {
        return PresetReports(engine.environment(), engine.style()).listPresets(call.settings());
    });
}

} // namespace moorlane
