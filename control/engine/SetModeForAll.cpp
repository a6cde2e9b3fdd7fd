// set_mode_for_all: every dock to the shared list or to a list of its own, all or none. Action
// Pads keep their own list and are named apart.
#include "control/engine/ControlEngine.h"
#include "control/engine/DockOperations.h"
#include "control/engine/DockReports.h"
#include "control/engine/ListGuards.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/internal/Words.h"

#include <algorithm>
#include <map>

namespace moorlane {
namespace {

// Switches the docks of the settings to their own lists or to the shared list, then works out what
// changed by comparing each dock's content source with a copy taken beforehand. The two helpers
// here only word warnings; the operation below them does the switching, fills the payload and
// picks the summary. Snapshot, switch and comparison must run in that order, because the guards
// change the settings in place. References are made from the switched settings, so the reply names
// docks as they are afterwards.
std::string emptySharedListWarning(const std::vector<DockConfig> &switched,
                                   const ReferenceResolver &resolver, CallStyle style) {
    std::string warning =
        "The shared list is empty, so every dock is empty now; the docks' own lists are kept.";
    // Looks among the docks that were just switched for the first whose items are not empty, since
    // its list can serve as the source for the shared one. Without such a dock there is nothing to
    // copy, and the advice is to fill the shared list by hand.
    const auto holding = std::find_if(switched.begin(), switched.end(),
                                      [](const DockConfig &d) { return !d.items().items.empty(); });
    if (holding == switched.end()) {
        return warning + " Fill it with " +
               (style.value() == CallStyle::tool ? "set_items (dock \"shared\")"
                                                 : "radozov item set --dock shared <items>...") +
               ".";
    }
    // The steps depend on their order: undo takes back the switch, the copy fills the shared list,
    // and only then does switching again show something.
    return warning + " To use one dock's list everywhere: " + style.call("undo") + ", then " +
           style.call("copy_items", {{"from", resolver.reference(*holding)}, {"to", "shared"}}) +
           ", then " + style.call("set_mode_for_all", {{"mode", "mirrored"}}) + " again.";
}

std::string actionPadWarning(const std::vector<Uuid> &pads, const ReferenceResolver &resolver) {
    std::vector<std::string> refs;
    for (const Uuid &id : pads) {
        // An id that no longer resolves to a dock is skipped, so the singular or plural wording
        // below follows the references found, not the number of ids passed in.
        if (const std::optional<DockConfig> pad = resolver.settings().dock(id)) {
            refs.push_back(resolver.reference(*pad));
        }
    }
    return internal::joinedWords(refs, ", ") + (refs.size() == 1
                                                    ? " is an Action Pad and keeps its list."
                                                    : " are Action Pads and keep their lists.");
}

} // namespace

// Works directly on the changeable settings of the call and returns the outcome with the payload
// already set, even when no dock needed switching.
OperationOutcome DockOperations::setModeForAll(ControlEngine &engine, OperationCall &call) {
    const CallStyle style = engine.style();
    ControlEnvironment &environment = engine.environment();
    DockSettings &settings = call.changeable();

    const std::string mode = *call.arguments().choice("mode", OperationTable::modes());
    const bool individual = mode == "individual";
    // Remembers the source of each dock by id before the guards run; afterwards the old state
    // can't be read from the settings any more.
    std::map<Uuid, DockContentSource> before;
    for (const DockConfig &dock : settings.docks) {
        before.emplace(dock.id, dock.contentSource());
    }

    const ListGuards guards(environment, style);
    std::vector<Uuid> pads;
    if (individual) {
        std::vector<Uuid> all;
        for (const DockConfig &dock : settings.docks) {
            all.push_back(dock.id);
        }
        pads = guards.switchToOwnItems(all, settings);
    } else {
        pads = guards.switchAllToSharedList(settings);
    }

    const ReferenceResolver resolver = engine.makeResolver(settings);
    std::vector<DockConfig> switched;
    std::vector<std::string> switchedRefs;
    std::int64_t docks = 0;
    for (const DockConfig &dock : settings.docks) {
        // Action Pads don't count as docks here, so settings that hold nothing but Action Pads
        // also end in the "no dock to switch" summary.
        docks += dock.isActionPad() ? 0 : 1;
        const auto old = before.find(dock.id);
        // Comparing sources leaves out docks that were already in the requested mode. With three
        // docks of which one already had its own list, switching to individual reports 3 docks and
        // 2 switched.
        if (old == before.end() || old->second != dock.contentSource()) {
            switched.push_back(dock);
            switchedRefs.push_back(resolver.reference(dock));
        }
    }

    const DockReports reports(environment, style);
    JSONValue::Array all = reports.docksJSON(settings, resolver);

    OperationOutcome outcome;
    outcome.payload = JSONObject{
        {"mode", mode}, {"switched", JSONValue::strings(switchedRefs)}, {"docks", std::move(all)}};
    if (docks == 0) {
        outcome.summary = "There is no dock to switch. Create one with " + createCall(style) + ".";
        return outcome;
    }
    if (switched.empty()) {
        outcome.summary = "Nothing to change: all " + ControlEngine::plural(docks, "dock") +
                          " are already " + mode + ".";
        return outcome;
    }
    const std::string count = std::to_string(switched.size());
    outcome.summary =
        "All " + ControlEngine::plural(docks, "dock") +
        (individual ? " now have their own list (" + count +
                          " switched; a dock without an earlier own list starts with a copy of "
                          "the shared list)."
                    : " now show the shared list (" + count +
                          " switched; their own lists are kept for later).");
    // Only the switch to the shared list can leave docks showing nothing because that list is
    // empty, so the individual mode never gets this warning.
    if (!individual && settings.sharedLayout().items.empty()) {
        outcome.warnings.push_back(emptySharedListWarning(switched, resolver, style));
    }
    if (!pads.empty()) {
        outcome.warnings.push_back(actionPadWarning(pads, resolver));
    }
    return outcome;
}

} // namespace moorlane
