/*
 * Turns dock items into JSON objects for reports, one object per item, with a switch on the item's
 * kind choosing which keys follow the common ones. itemsJSON walks a layout and hands each item to
 * itemJSON, and itemJSON calls itself for the members of a group, so a member has the same form as
 * a top-level item. No state is kept between calls; the risk flag comes from the ItemConstruction
 * the reports were built with.
 */
#include "control/engine/ItemReports.h"

#include "control/engine/ReferenceResolver.h"
#include "control/foundation/StackWords.h"

namespace moorlane {

namespace {

// The action keys of an action or of one step's action: "action", then "device_uid".
void addAction(JSONObject &object, const DockAction &action) {
    // An action without a device leaves "device_uid" out instead of writing a null, so a reader
    // has to test for the key.
    object.set("action", rawValue(action.kind));
    if (action.deviceUID) {
        object.set("device_uid", *action.deviceUID);
    }
}

} // namespace

// The position is converted to a signed number first and then raised by one, so index 0 is
// reported as 1.
JSONValue ItemReports::itemJSON(const DockItem &item, std::size_t index) const {
    JSONObject object{{"index", static_cast<std::int64_t>(index) + 1},
                      {"id", item.id.text()},
                      {"kind", rawValue(item.kind)},
                      {"name", ReferenceResolver::name(item)}};
    if (item.bundleID) {
        object.set("bundle_id", *item.bundleID);
    }
    if (item.path) {
        object.set("path", *item.path);
    }
    // The cases name each kind without a default, so a compiler with switch warnings on can point
    // at this place when a kind is added.
    switch (item.kind) {
    case DockItemKind::folder:
        object.set("style", rawValue(item.effectiveStackStyle()));
        object.set("sort", StackWords::word(item.effectiveSortKey()));
        object.set("order", item.effectiveSortAscending() ? "ascending" : "descending");
        object.set("icon", StackWords::word(item.effectiveTileIcon()));
        object.set("color", item.tint ? rawValue(*item.tint) : "none");
        break;
    case DockItemKind::group: {
        // A group has no sort, order or icon keys, unlike a folder; its "symbol" reads "default"
        // when none is set.
        object.set("style", rawValue(item.effectiveStackStyle()));
        object.set("symbol", item.symbol.value_or("default"));
        object.set("color", item.tint ? rawValue(*item.tint) : "none");
        JSONValue::Array members;
        const std::vector<DockItem> &list = item.groupMembers();
        members.reserve(list.size());
        // Members are numbered from their own place in the group: the first member of the third
        // item has index 1, not 3 or 4.
        for (std::size_t i = 0; i < list.size(); ++i) {
            members.push_back(itemJSON(list[i], i));
        }
        object.set("members", std::move(members));
        break;
    }
    case DockItemKind::spacer:
        object.set("size", rawValue(item.effectiveSpacerSize()));
        break;
    case DockItemKind::widget:
        if (item.widget) {
            object.set("widget", rawValue(*item.widget));
        }
        if (item.weatherLocation) {
            object.set(
                "weather_location",
                JSONObject{{"name", item.weatherLocation->name},
                           {"latitude", JSONValue::number(item.weatherLocation->latitude)},
                           {"longitude", JSONValue::number(item.weatherLocation->longitude)}});
        }
        break;
    case DockItemKind::link:
        if (item.url) {
            object.set("url", *item.url);
        }
        break;
    case DockItemKind::action:
        if (item.action) {
            addAction(object, *item.action);
            // Only a sequence gets "steps", and it gets the key even when the list is empty. A
            // step goes through addAction, which writes no steps of its own, so the report is one
            // level deep.
            if (item.action->kind == DockActionKind::sequence) {
                JSONValue::Array steps;
                for (const DockActionStep &step : item.action->sequenceSteps()) {
                    JSONObject stepObject;
                    addAction(stepObject, step.action);
                    if (step.pause) {
                        stepObject.set("pause_seconds", JSONValue::number(*step.pause));
                    }
                    steps.emplace_back(std::move(stepObject));
                }
                object.set("steps", std::move(steps));
            }
        }
        break;
    case DockItemKind::app:
    case DockItemKind::file:
    case DockItemKind::separator:
    case DockItemKind::trash:
        break;
    }
    // At most one of the two flags is written, and only with the value true; an item without a
    // risk has neither key. Since members pass through here too, a risky member carries the flag
    // on its own object.
    if (const auto risk = construction_.risk(item)) {
        object.set(*risk == ItemRisk::outsideApplicationFolders ? "outside_application_folders"
                                                                : "runs_when_opened",
                   true);
    }
    return object;
}

JSONValue ItemReports::itemsJSON(const DockLayout &layout) const {
    JSONValue::Array items;
    items.reserve(layout.items.size());
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        items.push_back(itemJSON(layout.items[i], i));
    }
    return items;
}

} // namespace moorlane
