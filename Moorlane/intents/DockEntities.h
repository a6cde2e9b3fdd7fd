// The values through which Shortcuts, Siri and the Focus settings name the things of the docks:
// presets, docks, tabs of docks and Action Pad tiles, and the state choice On, Off or Toggle;
// and the queries that list them from the running manager's settings and find them again by
// the identifiers Shortcuts stored.
//
//     for (const DockEntity &dock : DockEntityQuery::suggestedEntities(manager)) ...
//     DockTabQuery::entities(manager, {"<dock UUID>/<tab UUID>"});
//     DockTabEntity{id, name, dockName}.ids();     // the two UUIDs, or none
//
// An entity is a snapshot: its names were looked up and filled when it was made; every intent
// looks its identifier up again in the settings as they are when it runs. The queries keep
// nothing and run on the main thread (they read the manager).
#pragma once

#include "control/intents/DockIntentPlan.h"
#include "foundation/RawEnum.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

class DockConfig;
class DockManager;

struct DockPresetEntity {
    // The preset's slot.
    std::int64_t id = 0;
    std::string name;

    bool operator==(const DockPresetEntity &) const = default;
};

struct DockEntity {
    Uuid id;
    // The dock label, "%@ on %@" of kind title and display name.
    std::string name;

    bool operator==(const DockEntity &) const = default;
};

// Dock and tab (or tile) UUIDs from an identifier "dock/tab": pieces split at "/", empty ones
// and those that are no UUID (in either case) dropped; exactly two must remain.
std::optional<std::pair<Uuid, Uuid>> pairedIdentifiers(std::string_view id);
// "dock/tab" in the standard upper-case form: 73 characters.
std::string pairedIdentifier(const Uuid &dock, const Uuid &second);

struct DockTabEntity {
    std::string id;
    // The tab's name as stored, and the label of its dock.
    std::string name;
    std::string dockName;

    std::optional<std::pair<Uuid, Uuid>> ids() const { return pairedIdentifiers(id); }
    bool operator==(const DockTabEntity &) const = default;
};

struct ActionTileEntity {
    std::string id;
    // The tile title, " – ", and the dock label.
    std::string name;

    std::optional<std::pair<Uuid, Uuid>> ids() const { return pairedIdentifiers(id); }
    bool operator==(const ActionTileEntity &) const = default;
};

enum class DockSwitchChoice { on, off, toggle };
template <> struct RawEnumTable<DockSwitchChoice> {
    static constexpr RawEnumEntry<DockSwitchChoice> entries[] = {
        MOORLANE_RAW_CASE(DockSwitchChoice, on), MOORLANE_RAW_CASE(DockSwitchChoice, off),
        MOORLANE_RAW_CASE(DockSwitchChoice, toggle)};
};
// The request of the same name.
DockSwitchRequest switchRequest(DockSwitchChoice choice);
// The key of the case's title in the bundle's default table: "On", "Off", "Toggle".
std::string_view titleKey(DockSwitchChoice choice);

// "%@ on %@" with the dock's kind title and its display's name, from the manager's settings
// model (made now when the manager has none).
std::string dockLabel(DockManager &manager, const DockConfig &dock);

struct DockPresetQuery {
    // By slot; an unnamed preset is "Preset %d".
    static std::vector<DockPresetEntity> suggestedEntities(DockManager &manager);
    static std::vector<DockPresetEntity> entities(DockManager &manager,
                                                  const std::vector<std::int64_t> &ids);
};

struct DockEntityQuery {
    // Every dock in document order, switched off or on a display not connected included.
    static std::vector<DockEntity> suggestedEntities(DockManager &manager);
    static std::vector<DockEntity> entities(DockManager &manager, const std::vector<Uuid> &ids);
};

struct DockTabQuery {
    static std::vector<DockTabEntity> suggestedEntities(DockManager &manager);
    static std::vector<DockTabEntity> entities(DockManager &manager,
                                               const std::vector<std::string> &ids);
};

struct ActionTileQuery {
    // A tile's own name when it has one (even empty), else its kind's title.
    static std::vector<ActionTileEntity> suggestedEntities(DockManager &manager);
    static std::vector<ActionTileEntity> entities(DockManager &manager,
                                                  const std::vector<std::string> &ids);
};

// The title of an Action Pad tile: its stored name when it has one, else its kind's title.
std::string tileTitle(const ActionTileChoice &choice);

} // namespace moorlane
