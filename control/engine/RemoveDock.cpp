// remove_dock: one dock goes, with its own list, and the report keeps all of it for the caller.
#include "control/engine/ControlEngine.h"
#include "control/engine/DockOperations.h"
#include "control/engine/DockReports.h"
#include "control/engine/ItemConstruction.h"
#include "control/engine/ItemReports.h"
#include "control/foundation/TextFold.h"

namespace moorlane {
namespace {

// One object per tab of the dock's own set, with its items in full.
JSONValue ownTabsJSON(const DockConfig &dock, const ItemReports &reports) {
    // A dock without a set of its own gives an empty array, so own_tabs is present in the report
    // either way.
    JSONValue::Array tabs;
    const DockTabSet *set = dock.ownTabs.set();
    if (set == nullptr) {
        return tabs;
    }
    for (const DockTab &tab : set->tabs) {
        // The primary flag is worked out by comparing ids with the set's primaryTabID, since the
        // tab itself carries no such flag. A tab without a color reports a null color instead of
        // leaving the key out.
        tabs.emplace_back(JSONObject{
            {"id", tab.id.text()},
            {"name", TextFold::clean(tab.name)},
            {"primary", tab.id == set->primaryTabID},
            {"color", tab.color ? JSONValue(std::string(rawValue(*tab.color))) : JSONValue()},
            {"running_apps", std::string(rawValue(tab.runningApps))},
            {"items", reports.itemsJSON(tab.layout)}});
    }
    return tabs;
}

// At most one sentence on the own list that went with the dock, whatever the dock showed.
std::string ownListSentence(const DockConfig &dock) {
    const DockTabSet *set = dock.ownTabs.set();
    if (set == nullptr) {
        return "";
    }
    if (set->tabs.size() >= 2) {
        // Items are summed over the whole set: two tabs holding 3 and 4 items are reported with
        // the counts 2 and 7.
        std::int64_t items = 0;
        for (const DockTab &tab : set->tabs) {
            items += static_cast<std::int64_t>(tab.layout.items.size());
        }
        // The leading space belongs to the sentence, because the caller appends the result
        // straight after the full stop of its summary. An empty result therefore leaves no stray
        // blank.
        return " Its own " +
               ControlEngine::plural(static_cast<std::int64_t>(set->tabs.size()), "tab") +
               " with " + ControlEngine::plural(items, "item") +
               " were deleted with it; the shared list is untouched.";
    }
    // Reached only when the set has fewer than two tabs, so a single list is described without
    // mentioning tabs. If it holds nothing, nothing worth reporting was lost and the sentence is
    // dropped.
    const std::size_t items = dock.items().items.size();
    if (items == 0) {
        return "";
    }
    return " Its own list of " + ControlEngine::plural(static_cast<std::int64_t>(items), "item") +
           " was deleted with it; the shared list is untouched.";
}

} // namespace

OperationOutcome DockOperations::removeDock(ControlEngine &engine, OperationCall &call) {
    const CallStyle style = engine.style();
    ControlEnvironment &environment = engine.environment();
    DockSettings &settings = call.changeable();

    const ReferenceResolver resolver = engine.makeResolver(settings);
    // The dock is held by value, so its id, edge, display and lists can still be read after the
    // settings have dropped it. A missing argument reaches the resolver as empty text.
    const DockConfig dock = resolver.dock(call.arguments().string("dock").value_or(""), "dock");
    // Reference and display name are worked out while the dock is still part of the settings the
    // resolver was made from.
    const std::string reference = resolver.reference(dock);
    const DisplayEntry *entry = resolver.displays().entry(dock.displayUUID);
    const std::string displayName = entry ? entry->name : "Unknown display";

    const ItemConstruction construction(environment, style);
    const ItemReports items(construction);
    JSONValue removed = DockReports(environment, style).dockJSON(dock, resolver, false);
    // The full lists are added on top of the ordinary dock report. Dereferencing objectValue()
    // relies on dockJSON() having produced a JSON object.
    removed.objectValue()->set("own_items", items.itemsJSON(dock.items()));
    removed.objectValue()->set("own_tabs", ownTabsJSON(dock, items));

    // The report has to be complete before this call; below it only the copy and the texts taken
    // from it are used.
    settings.removeDock(dock.id);

    OperationOutcome outcome;
    outcome.summary = "Removed the dock at the " + std::string(rawValue(dock.edge)) + " edge of " +
                      displayName + " (" + reference + ")." + ownListSentence(dock);
    // At most one warning is given. With no dock left at all, the remark about this one display
    // would add nothing, so it is tested second.
    if (settings.docks.empty()) {
        outcome.warnings.push_back("No dock is left. Create one with " + createCall(style) + ".");
    } else if (settings.docksOn(dock.displayUUID).empty()) {
        outcome.warnings.push_back(displayName + " has no dock any more.");
    }
    // A new resolver is made here so that the remaining references come from the settings as they
    // are after the removal.
    outcome.payload = JSONObject{
        {"removed_dock", std::move(removed)},
        {"remaining_docks", JSONValue::strings(engine.makeResolver(settings).allDockReferences())}};
    return outcome;
}

} // namespace moorlane
