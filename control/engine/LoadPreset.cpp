// load_preset: puts a slot's content on screen and names the targets to open with it.
#include "control/engine/CoexistenceReport.h"
#include "control/engine/ControlEngine.h"
#include "control/engine/DockReports.h"
#include "control/engine/PresetOperations.h"
#include "control/engine/PresetReports.h"
#include "control/engine/internal/PresetText.h"
#include "control/foundation/internal/Words.h"

#include <algorithm>

namespace moorlane {
namespace {

// How many differences a summary names before it counts the rest.
constexpr std::size_t changesListed = 8;

// An empty list reaches this text only once loadPreset() has found the settings unequal, so a real
// difference exists that the list of changes does not name. Up to changesListed entries are
// written out; with 11 changes, 8 are named and the other 3 counted.
std::string changeText(const std::vector<std::string> &changes) {
    if (changes.empty()) {
        return "the settings differ only in details the app does not use";
    }
    return internal::joinedFirst(changes, changesListed);
}

} // namespace

// Works on the call's working copy: an unknown slot throws before anything is touched, then the
// copy is loaded and compared with a snapshot. Payload and targets are filled before the
// comparison, so both exits carry them.
OperationOutcome PresetOperations::loadPreset(ControlEngine &engine, OperationCall &call) {
    const CallStyle style = engine.style();
    ControlEnvironment &environment = engine.environment();
    const PresetReports reports(environment, style);
    const std::int64_t slot = PresetReports::presetSlot(call.arguments());
    DockSettings &settings = call.changeable();
    // Held by value, so the name and the targets read further down are those of the preset as it
    // stood before the load changed the settings.
    const std::optional<DockPreset> loading = settings.preset(slot);
    if (!loading) {
        throw reports.presetNotFound(slot, settings);
    }
    // The snapshot has to be taken before the next step, since both the list of changes and the
    // test for "nothing to change" compare against it.
    const DockSettings before = settings;
    if (!settings.loadPreset(slot)) {
        throw internal::presetInternalError("The preset could not be loaded.", style);
    }

    const std::vector<std::string> changes = engine.differences(before, settings);
    // Built from the settings after the load, because the docks reported and warned about below
    // are the loaded ones.
    const ReferenceResolver resolver = engine.makeResolver(settings);
    const DockReports docks(environment, style);
    JSONValue::Array dockObjects = docks.docksJSON(settings, resolver);

    OperationOutcome outcome;
    outcome.payload = JSONObject{{"preset", reports.presetJSON(slot, settings)},
                                 {"changes", JSONValue::strings(changes)},
                                 {"docks", JSONValue(std::move(dockObjects))}};
    // The targets open also when the screen already shows the preset: loading asks for them.
    outcome.presetTargets = loading->openOnLoad;
    const std::string name = internal::shownPresetName(*loading);
    const std::string slotText = std::to_string(slot);
    // Compares the whole settings, not the list of changes, which can be empty although something
    // differs. This exit gives no visibility warnings.
    if (settings == before) {
        outcome.summary =
            "Nothing to change: the docks and settings on screen already are preset " + name +
            " (slot " + slotText + ").";
        return outcome;
    }
    outcome.summary = "Loaded preset " + name + " from slot " + slotText + ": " +
                      changeText(changes) + ". " + style.name("undo") + " takes this back.";
    const CoexistenceReport coexistence(environment);
    for (const DockConfig &dock : settings.docks) {
        for (std::string &warning : coexistence.visibilityWarnings(dock, resolver)) {
            outcome.warnings.push_back(std::move(warning));
        }
    }
    return outcome;
}

} // namespace moorlane
