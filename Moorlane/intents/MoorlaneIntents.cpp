/*
 * Connects the Shortcuts host to the dock manager. Values arrive from the host as text keyed by
 * parameter name; small readers turn them into slots, UUIDs and choices, and a body hands them to
 * DockIntents or DockFocusFilter. onMain() wraps each body, and suggested() and forIdentifiers()
 * wrap the entity queries, so that the work is posted to the main loop and the completion is
 * called from that same posted step. registerAll() ties the pieces together: the parameter names
 * it declares must match the names the bodies read.
 */
#include "Moorlane/intents/MoorlaneIntents.h"

#include "Moorlane/intents/DockIntents.h"
#include "Moorlane/manager/DockManager.h"
#include "platform/runtime/MainLoop.h"

#include <charconv>

namespace moorlane {

namespace {

using platform::IntentArguments;
using platform::IntentCompletion;
using platform::IntentEntitiesCompletion;
using platform::IntentEntity;
using platform::IntentOutcome;
using platform::IntentParameter;

using Body = std::function<IntentOutcome(DockManager &, const IntentArguments &)>;

// The action's stretch on the main loop, its failure turned into the message Shortcuts shows.
std::function<void(const IntentArguments &, IntentCompletion)>
onMain(platform::MainLoop &loop, MoorlaneIntents::ManagerSource manager, Body body) {
    // The loop is held by reference, so it must outlive whatever the host keeps of this function.
    // The manager source is kept instead of a manager, and is asked only when the work runs.
    return [&loop, manager = std::move(manager),
            body = std::move(body)](const IntentArguments &arguments, IntentCompletion done) {
        // The arguments are copied into the posted work, since the reference received here need
        // not be valid once the host's call has returned.
        loop.post([manager, body, arguments, done = std::move(done)] {
            IntentOutcome outcome;
            // A body reports a refusal by throwing DockIntentFailure; its message becomes a failed
            // outcome, so the completion below is reached on both paths.
            try {
                outcome = body(*manager(), arguments);
            } catch (const DockIntentFailure &failure) {
                outcome = IntentOutcome::failed(failure.message());
            }
            done(std::move(outcome));
        });
    };
}

// Reads a preset slot and accepts the text only when all of it is a number: "2" gives 2, while
// "2x", "+2", an empty text and a number too large for 64 bits give nullopt. The end pointer is
// compared because from_chars stops without an error at the first character it can't use.
std::optional<std::int64_t> slotOf(const std::string &text) {
    std::int64_t slot = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), slot);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return slot;
}

// The title the host sent along for a parameter, or the stored value itself when there is none.
// The value must exist in that case, because at() throws for a missing name.
std::string title(const IntentArguments &arguments, const std::string &name) {
    const auto found = arguments.titles.find(name);
    return found == arguments.titles.end() ? arguments.values.at(name) : found->second;
}

DockEntity dockArgument(const IntentArguments &arguments) {
    // A stored identifier that is no UUID names no dock: the nil UUID never matches one.
    return {Uuid::parse(arguments.values.at("dock")).value_or(Uuid()), title(arguments, "dock")};
}

// A state that matches no raw value is read as toggle, the same choice the parameter declares as
// its default.
DockSwitchChoice stateArgument(const IntentArguments &arguments) {
    return fromRaw<DockSwitchChoice>(arguments.values.at("state"))
        .value_or(DockSwitchChoice::toggle);
}

// Keeps two cases apart: without a "preset" value the result is nullopt, while a value that is not
// a number still gives an entity, with slot 0. The Focus filter depends on the first case, as its
// preset is optional.
std::optional<DockPresetEntity> presetArgument(const IntentArguments &arguments) {
    const auto given = arguments.values.find("preset");
    if (given == arguments.values.end()) {
        return std::nullopt;
    }
    const auto slot = slotOf(given->second);
    return DockPresetEntity{slot.value_or(0), title(arguments, "preset")};
}

// Builds the host's record for entities that carry only an identifier and a name. tabs() fills its
// records by hand instead, because it also passes the name of the dock.
template <class Entity> IntentEntity record(const Entity &entity, std::string id) {
    return {std::move(id), entity.name, std::nullopt};
}

// The query for the entities offered to the user. It calls the same Make function as
// forIdentifiers(), and the null pointer is what tells that function that no identifiers were
// asked for.
template <class Make>
std::function<void(IntentEntitiesCompletion)>
suggested(platform::MainLoop &loop, MoorlaneIntents::ManagerSource manager, Make make) {
    return [&loop, manager, make](IntentEntitiesCompletion done) {
        loop.post([manager, make, done = std::move(done)] { done(make(*manager(), nullptr)); });
    };
}

// The query that finds stored identifiers again. The identifiers are copied into the posted work,
// so the pointer given to Make is good for the length of that call only and must not be kept.
template <class Make>
std::function<void(const std::vector<std::string> &, IntentEntitiesCompletion)>
forIdentifiers(platform::MainLoop &loop, MoorlaneIntents::ManagerSource manager, Make make) {
    return [&loop, manager, make](const std::vector<std::string> &ids,
                                  IntentEntitiesCompletion done) {
        loop.post([manager, make, ids, done = std::move(done)] { done(make(*manager(), &ids)); });
    };
}

// A null ids asks for suggestions, whereas an empty list asks for no slots at all. Identifiers
// that are not numbers are skipped: "1", "x", "3" looks up slots 1 and 3, so the answer can be
// shorter than the question and must be matched by identifier, not by position.
std::vector<IntentEntity> presets(DockManager &manager, const std::vector<std::string> *ids) {
    std::vector<DockPresetEntity> found;
    if (ids == nullptr) {
        found = DockPresetQuery::suggestedEntities(manager);
    } else {
        std::vector<std::int64_t> slots;
        for (const std::string &id : *ids) {
            if (const auto slot = slotOf(id)) {
                slots.push_back(*slot);
            }
        }
        found = DockPresetQuery::entities(manager, slots);
    }
    std::vector<IntentEntity> records;
    for (const DockPresetEntity &entity : found) {
        // The slot is written as plain decimal text, the form slotOf() reads back when the host
        // returns it.
        records.push_back(record(entity, std::to_string(entity.id)));
    }
    return records;
}

// Works as presets() does, with UUIDs in place of slots: text that does not parse is left out of
// the lookup, and text() gives the identifier the host stores.
std::vector<IntentEntity> docks(DockManager &manager, const std::vector<std::string> *ids) {
    std::vector<DockEntity> found;
    if (ids == nullptr) {
        found = DockEntityQuery::suggestedEntities(manager);
    } else {
        std::vector<Uuid> uuids;
        for (const std::string &id : *ids) {
            if (const auto uuid = Uuid::parse(id)) {
                uuids.push_back(*uuid);
            }
        }
        found = DockEntityQuery::entities(manager, uuids);
    }
    std::vector<IntentEntity> records;
    for (const DockEntity &entity : found) {
        records.push_back(record(entity, entity.id.text()));
    }
    return records;
}

// Tab identifiers are already text, so they go to the query unparsed and any that name nothing are
// left for the query to deal with.
std::vector<IntentEntity> tabs(DockManager &manager, const std::vector<std::string> *ids) {
    const std::vector<DockTabEntity> found = ids == nullptr
                                                 ? DockTabQuery::suggestedEntities(manager)
                                                 : DockTabQuery::entities(manager, *ids);
    std::vector<IntentEntity> records;
    for (const DockTabEntity &entity : found) {
        records.push_back({entity.id, entity.name, entity.dockName});
    }
    return records;
}

std::vector<IntentEntity> tiles(DockManager &manager, const std::vector<std::string> *ids) {
    const std::vector<ActionTileEntity> found = ids == nullptr
                                                    ? ActionTileQuery::suggestedEntities(manager)
                                                    : ActionTileQuery::entities(manager, *ids);
    std::vector<IntentEntity> records;
    for (const ActionTileEntity &entity : found) {
        records.push_back(record(entity, entity.id));
    }
    return records;
}

} // namespace

// Must be given a loop that outlives the registrations and a source that yields a manager whenever
// posted work runs, since the result is dereferenced without a test.
void MoorlaneIntents::registerAll(platform::IntentHost &host, platform::MainLoop &loop,
                                  ManagerSource manager) {
    host.registerEntityType({"DockPresetEntity", "Preset", suggested(loop, manager, presets),
                             forIdentifiers(loop, manager, presets)});
    host.registerEntityType({"DockEntity", "Dock", suggested(loop, manager, docks),
                             forIdentifiers(loop, manager, docks)});
    host.registerEntityType({"DockTabEntity", "Tab", suggested(loop, manager, tabs),
                             forIdentifiers(loop, manager, tabs)});
    host.registerEntityType({"ActionTileEntity", "Action Pad tile", suggested(loop, manager, tiles),
                             forIdentifiers(loop, manager, tiles)});
    // The raw value is the identifier of a case, and stateArgument() parses that same raw value
    // again; the title key is only for display.
    platform::IntentEnumType state{"DockSwitchChoice", "State", {}};
    for (const DockSwitchChoice choice : allCases<DockSwitchChoice>()) {
        state.cases.push_back({std::string(rawValue(choice)), std::string(titleKey(choice))});
    }
    host.registerEnumType(std::move(state));

    // Fills in what the actions have in common. It captures by reference and is used only during
    // this call; what the host keeps is the function from onMain(), which has its own copy of the
    // manager source.
    const auto intent = [&](std::string id, std::string titleKey,
                            std::vector<IntentParameter> parameters, Body body,
                            std::string table = "Localizable") {
        host.registerIntent({std::move(id), std::move(titleKey), std::move(table),
                             std::move(parameters), false, onMain(loop, manager, std::move(body))});
    };
    // Shared by the two actions that set a state on one dock. The names "dock" and "state" are the
    // ones dockArgument() and stateArgument() look up.
    const std::vector<IntentParameter> switchParameters = {
        {"dock", "Dock", "DockEntity"},
        {"state", "State", "DockSwitchChoice", "toggle"},
    };
    intent("ShowDocksIntent", "Show Docks", {},
           [](DockManager &m, const IntentArguments &) { return DockIntents::showDocks(m); });
    intent("HideDocksIntent", "Hide Docks", {},
           [](DockManager &m, const IntentArguments &) { return DockIntents::hideDocks(m); });
    intent("ToggleDocksIntent", "Toggle Docks", {},
           [](DockManager &m, const IntentArguments &) { return DockIntents::toggleDocks(m); });
    intent("ListDocksIntent", "List Docks", {},
           [](DockManager &m, const IntentArguments &) { return DockIntents::listDocks(m); });
    intent("GetStatusIntent", "Get Dock Status", {},
           [](DockManager &m, const IntentArguments &) { return DockIntents::status(m); });
    intent("SwitchDockIntent", "Turn Dock On or Off", switchParameters,
           [](DockManager &m, const IntentArguments &a) {
               return DockIntents::switchDock(m, dockArgument(a), stateArgument(a));
           });
    intent("SetDockAutohideIntent", "Hide Dock Automatically", switchParameters,
           [](DockManager &m, const IntentArguments &a) {
               return DockIntents::setDockAutohide(m, dockArgument(a), stateArgument(a));
           });
    // The one action whose title comes from another string table than the default "Localizable".
    intent(
        "LoadPresetIntent", "Load Preset", {{"preset", "Preset", "DockPresetEntity"}},
        [](DockManager &m, const IntentArguments &a) {
            return DockIntents::loadPreset(m, *presetArgument(a));
        },
        "Presets");
    intent("SwitchTabIntent", "Switch Tab", {{"tab", "Tab", "DockTabEntity"}},
           [](DockManager &m, const IntentArguments &a) {
               return DockIntents::switchTab(m, {a.values.at("tab"), title(a, "tab"), {}});
           });
    intent("TriggerActionTileIntent", "Trigger Action Pad Action",
           {{"tile", "Tile", "ActionTileEntity"}}, [](DockManager &m, const IntentArguments &a) {
               return DockIntents::triggerActionTile(m, {a.values.at("tile"), title(a, "tile")});
           });

    // The filter declares defaults in text form too: "hideDocks" starts as "false", and the preset
    // may be absent.
    platform::FocusFilterType filter;
    filter.titleKey = "Set Docks";
    filter.descriptionKey = "Hides the docks or loads a preset while this Focus is on.";
    filter.parameters = {{"hideDocks", "Hide Docks", "Bool", "false"},
                         {"preset", "Preset", "DockPresetEntity", std::nullopt, true}};
    // Only the exact text "true" hides the docks. A successful run has nothing to report, so the
    // outcome is a default one.
    filter.perform = onMain(loop, manager, [](DockManager &m, const IntentArguments &a) {
        DockFocusFilter::perform(m, a.values.at("hideDocks") == "true", presetArgument(a));
        return IntentOutcome{};
    });
    // Unlike perform, this is answered directly, without the main loop or the manager. It receives
    // values but no titles, so the preset's stored text also serves as its name: "2" becomes slot
    // 2 named "2".
    filter.representation = [](const platform::IntentValues &values) {
        std::optional<DockPresetEntity> preset;
        if (const auto given = values.find("preset"); given != values.end()) {
            preset = DockPresetEntity{slotOf(given->second).value_or(0), given->second};
        }
        const auto hide = values.find("hideDocks");
        return DockFocusFilter::representation(hide != values.end() && hide->second == "true",
                                               preset);
    };
    host.registerFocusFilter(std::move(filter));
    for (const platform::AppShortcut &shortcut : MoorlaneShortcuts::appShortcuts()) {
        host.registerShortcut(shortcut);
    }
}

} // namespace moorlane
