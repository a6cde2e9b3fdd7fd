/*
 * Turns the presets, docks, tabs and action tiles in the manager's settings into identified,
 * titled entities, and finds them again by identifier. Each query's suggestedEntities builds the
 * whole list from the current settings, and its entities filters a freshly built list, so an
 * identifier whose target is gone yields no entity rather than an error. Tabs and action tiles
 * carry a paired identifier that names their dock first, which pairedIdentifiers splits again.
 */
#include "Moorlane/intents/DockEntities.h"

#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/StringTables.h"

#include <algorithm>

namespace moorlane {

namespace {

// The listed entities whose identifier is one of `ids`, compared exactly, in list order, each
// once.
template <class Entity, class Id>
std::vector<Entity> matching(std::vector<Entity> listed, const std::vector<Id> &ids) {
    std::vector<Entity> found;
    // The list is the function's own, so matches can be moved out of it. With entities 1, 2, 3 and
    // ids 3, 1, 3, 9 the result is 1, 3.
    for (Entity &entity : listed) {
        if (std::find(ids.begin(), ids.end(), entity.id) != ids.end()) {
            found.push_back(std::move(entity));
        }
    }
    return found;
}

} // namespace

// Pieces that are empty or do not parse are skipped, and exactly two identifiers must remain: for
// valid A, B and C, "A/B" and "A//B" give the pair, "A" and "A/B/C" give nothing.
std::optional<std::pair<Uuid, Uuid>> pairedIdentifiers(std::string_view id) {
    std::vector<Uuid> uuids;
    std::size_t start = 0;
    while (start <= id.size()) {
        // Without a further slash the end of the text closes the last piece. For "ab/cd" the slash
        // is 2, then 5, and start goes 0, 3, 6, which ends the loop.
        const std::size_t slash = std::min(id.find('/', start), id.size());
        const std::string_view piece = id.substr(start, slash - start);
        if (const auto uuid = piece.empty() ? std::nullopt : Uuid::parse(piece)) {
            uuids.push_back(*uuid);
        }
        start = slash + 1;
    }
    if (uuids.size() != 2) {
        return std::nullopt;
    }
    return std::pair{uuids[0], uuids[1]};
}

std::string pairedIdentifier(const Uuid &dock, const Uuid &second) {
    return dock.text() + "/" + second.text();
}

DockSwitchRequest switchRequest(DockSwitchChoice choice) {
    switch (choice) {
    case DockSwitchChoice::on:
        return DockSwitchRequest::on;
    case DockSwitchChoice::off:
        return DockSwitchRequest::off;
    case DockSwitchChoice::toggle:
        // Leaves the switch for the final return, which also answers a value outside the
        // enumeration.
        break;
    }
    return DockSwitchRequest::toggle;
}

// The views point at string literals, so they stay valid after the call.
std::string_view titleKey(DockSwitchChoice choice) {
    switch (choice) {
    case DockSwitchChoice::on:
        return "On";
    case DockSwitchChoice::off:
        return "Off";
    case DockSwitchChoice::toggle:
        break;
    }
    return "Toggle";
}

std::string dockLabel(DockManager &manager, const DockConfig &dock) {
    return formatText("%@ on %@",
                      {kindTitle(dock), manager.settingsModel()->displayName(dock.displayUUID)});
}

std::string tileTitle(const ActionTileChoice &choice) {
    // Only the presence of a name is tested, so one that is set but empty is still used.
    if (choice.item.name) {
        return *choice.item.name;
    }
    return StringTables::lookup(titleKey(choice.action.kind));
}

std::vector<DockPresetEntity> DockPresetQuery::suggestedEntities(DockManager &manager) {
    std::vector<DockPreset> presets = manager.settings->presets;
    // Sorts a copy, leaving the settings in their own order. Presets that share a slot keep their
    // relative order.
    std::stable_sort(presets.begin(), presets.end(),
                     [](const DockPreset &a, const DockPreset &b) { return a.slot < b.slot; });
    std::vector<DockPresetEntity> entities;
    entities.reserve(presets.size());
    for (const DockPreset &preset : presets) {
        // The slot serves as the identifier, so looking up a slot held by two presets returns
        // both.
        entities.push_back({preset.slot, preset.name.empty()
                                             ? formatText("Preset %d", {preset.slot})
                                             : preset.name});
    }
    return entities;
}

std::vector<DockPresetEntity> DockPresetQuery::entities(DockManager &manager,
                                                        const std::vector<std::int64_t> &ids) {
    return matching(suggestedEntities(manager), ids);
}

std::vector<DockEntity> DockEntityQuery::suggestedEntities(DockManager &manager) {
    // Read in place: nothing below changes the settings.
    const DockSettings &settings = manager.settings.value();
    std::vector<DockEntity> entities;
    entities.reserve(settings.docks.size());
    for (const DockConfig &dock : settings.docks) {
        entities.push_back({dock.id, dockLabel(manager, dock)});
    }
    return entities;
}

std::vector<DockEntity> DockEntityQuery::entities(DockManager &manager,
                                                  const std::vector<Uuid> &ids) {
    return matching(suggestedEntities(manager), ids);
}

std::vector<DockTabEntity> DockTabQuery::suggestedEntities(DockManager &manager) {
    // Read in place: nothing below changes the settings.
    const DockSettings &settings = manager.settings.value();
    std::vector<DockTabEntity> entities;
    for (const TabChoice &choice : DockIntentPlan::tabChoices(settings)) {
        const std::optional<DockConfig> dock = settings.dock(choice.dockID);
        // The label needs the dock's configuration, so a choice whose dock is not found is left
        // out.
        if (!dock) {
            continue;
        }
        entities.push_back({pairedIdentifier(choice.dockID, choice.tabID), choice.name,
                            dockLabel(manager, *dock)});
    }
    return entities;
}

std::vector<DockTabEntity> DockTabQuery::entities(DockManager &manager,
                                                  const std::vector<std::string> &ids) {
    // Compares the whole text: "A/B/" splits into a valid pair but matches no tab here.
    return matching(suggestedEntities(manager), ids);
}

std::vector<ActionTileEntity> ActionTileQuery::suggestedEntities(DockManager &manager) {
    // Read in place: nothing below changes the settings.
    const DockSettings &settings = manager.settings.value();
    std::vector<ActionTileEntity> entities;
    for (const ActionTileChoice &choice : DockIntentPlan::actionTileChoices(settings)) {
        const std::optional<DockConfig> dock = settings.dock(choice.dockID);
        if (!dock) {
            continue;
        }
        entities.push_back({pairedIdentifier(choice.dockID, choice.item.id),
                            tileTitle(choice) + " \u2013 " + dockLabel(manager, *dock)});
    }
    return entities;
}

std::vector<ActionTileEntity> ActionTileQuery::entities(DockManager &manager,
                                                        const std::vector<std::string> &ids) {
    return matching(suggestedEntities(manager), ids);
}

} // namespace moorlane
