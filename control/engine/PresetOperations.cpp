// save_preset and clear_preset, the texts the preset operations share, and their registration.
#include "control/engine/PresetOperations.h"

#include "control/engine/ControlEngine.h"
#include "control/engine/PresetReports.h"
#include "control/engine/internal/PresetText.h"
#include "control/store/ControlStore.h"
#include "foundation/TextHygiene.h"

#include <exception>

namespace moorlane {

using internal::dockCount;
using internal::presetInternalError;
using internal::shownPresetName;

// Validates the slot and prepares the name before asking for the changeable settings. The slot is
// then read before and after storing, and those two copies decide everything the outcome says:
// whether something was replaced, whether anything changed at all, and whether the name was
// adjusted.
OperationOutcome PresetOperations::savePreset(ControlEngine &engine, OperationCall &call) {
    const CallStyle style = engine.style();
    const std::int64_t slot = PresetReports::presetSlot(call.arguments());
    std::optional<std::string> given;
    // Without a name argument given stays empty, and storePreset is told so. A name is cleaned
    // first and clipped second, so the byte limit applies to the text that remains.
    if (std::optional<std::string> name = call.arguments().string("name")) {
        given =
            TextHygiene::clipped(TextHygiene::clean(std::move(*name)), TextHygiene::maxNameBytes);
    }
    DockSettings &settings = call.changeable();
    // Must be copied before storePreset overwrites the slot; the replaced entry, the comparison
    // and the summary all need the old content.
    const std::optional<DockPreset> before = settings.preset(slot);
    try {
        settings.storePreset(slot, given);
    } catch (...) {
        // Turns whatever storePreset threw into a ControlError. current_exception only yields that
        // exception while this handler is running, so the conversion has to stay inside the catch
        // block.
        throw ControlStore::controlError(std::current_exception());
    }
    // Read back instead of assumed, because the stored name can differ from the one given.
    const std::optional<DockPreset> after = settings.preset(slot);
    if (!after) {
        throw presetInternalError("The preset is missing after storing it.", style);
    }

    const PresetReports reports(engine.environment(), style);
    OperationOutcome outcome;
    outcome.payload = JSONObject{{"preset", reports.presetJSON(slot, settings)}};
    // Set before the comparison below, so a call that changes nothing still reports replaced when
    // the slot was occupied.
    if (before) {
        outcome.payload.set("replaced", JSONObject{{"name", PresetReports::presetName(*before)},
                                                   {"docks", dockCount(*before)}});
    }
    const std::string slotText = std::to_string(slot);
    // Compares the presets as a whole. Returning here leaves out the name warning and the undo
    // hint, since there is no change to take back.
    if (before && *before == *after) {
        outcome.summary = "Nothing to change: slot " + slotText + " (" + shownPresetName(*after) +
                          ") already holds exactly the current docks and settings.";
        return outcome;
    }
    // Can only apply when a name was passed; a name chosen by storePreset itself gives no warning.
    if (given && after->name != *given) {
        outcome.warnings.push_back(internal::adjustedNameWarning(
            after->name, "another preset already had the name given, or it contained characters "
                         "the app does not keep."));
    }
    const std::string what = "the current " + ControlEngine::plural(dockCount(*after), "dock") +
                             " with their lists and the settings of the pages Docks, Appearance "
                             "and Behaviour";
    const std::string sentence =
        before ? "Replaced the preset in slot " + slotText + " (" + shownPresetName(*before) +
                     ") with " + what + "; it is now called " + shownPresetName(*after) + "."
               : "Stored " + what + " as preset " + shownPresetName(*after) + " in slot " +
                     slotText + ".";
    outcome.summary =
        sentence + " " + style.name("undo") + " brings the previous slot content back.";
    return outcome;
}

// The order matters: the slot is described while it is still full, then emptied, and the list of
// slots is built last from the changed settings.
OperationOutcome PresetOperations::clearPreset(ControlEngine &engine, OperationCall &call) {
    const CallStyle style = engine.style();
    const PresetReports reports(engine.environment(), style);
    const std::int64_t slot = PresetReports::presetSlot(call.arguments());
    DockSettings &settings = call.changeable();
    // Checked first so that an empty slot is answered with the slots that do hold presets, not
    // with the internal error below.
    if (!settings.preset(slot)) {
        throw reports.presetNotFound(slot, settings);
    }
    // After the removal the same call would give only the short object of an empty slot.
    JSONValue described = reports.presetJSON(slot, settings);
    const std::optional<DockPreset> removed = settings.clearPreset(slot);
    if (!removed) {
        throw presetInternalError("The preset could not be emptied.", style);
    }
    // What the slot held, as it stood: "loaded" would describe the screen, which stays.
    JSONObject description = *described.objectValue();
    // Counted from the returned preset, as the settings no longer hold it.
    description.set("shared_items",
                    static_cast<std::int64_t>(removed->content.sharedLayout().items.size()));
    description.remove("loaded");

    OperationOutcome outcome;
    // The two entries show different moments: cleared_preset is the slot before the removal, while
    // presets already lists it with stored false.
    outcome.payload = JSONObject{{"cleared_preset", JSONValue(std::move(description))},
                                 {"presets", *reports.presetsJSON(settings)["slots"]}};
    const auto sets = static_cast<std::int64_t>(removed->displaySets.size());
    if (sets > 0) {
        outcome.warnings.push_back("The preset was bound to " + ControlEngine::plural(sets, "set") +
                                   " of displays; nothing is loaded for them any more.");
    }
    outcome.summary = "Emptied slot " + std::to_string(slot) + ": preset " +
                      shownPresetName(*removed) + " with its " +
                      ControlEngine::plural(dockCount(*removed), "dock") +
                      ", lists and settings is deleted. What is on screen did not change. " +
                      style.name("undo") + " brings the preset back.";
    return outcome;
}

// The handlers are static functions without state of their own; engine and call reach them as
// parameters.
void addPresetOperations(OperationHandlers &handlers) {
    handlers.add("save_preset", PresetOperations::savePreset);
    handlers.add("load_preset", PresetOperations::loadPreset);
    handlers.add("update_preset", PresetOperations::updatePreset);
    handlers.add("clear_preset", PresetOperations::clearPreset);
}

} // namespace moorlane
