// What the lenient settings reader changed on its own, made visible. The reader drops entries it
// cannot use, drops docks and presets that break a rule, keeps only known choice values and puts
// defaults in place of what it cannot keep; none of that is an error, so without this audit a
// control call would silently rewrite a hand-edited or older document.
//
//     JSONValue raw = JSONValue::parse(bytes);                       // the file as stored
//     for (const SettingsRepair &r : SettingsAudit::compare(raw, read.settings).repairs) ...
//     auto more = SettingsAudit::repairs(read.audit, bytes);        // what the reader reported
//     if (auto names = SettingsAudit::foreignKeys(raw)) refuse(*names);   // no settings file
//
//     SettingsAudit::stableDockID("37D8832A-...", DockEdge::bottom);  // the same in every run
//
// The audit compares two JSON worlds and never changes either: the document as the control
// reader parsed it, and the decoded document (with the member names the core encoder writes).
// Every function is pure and may run on any thread; the name sets are built once per process.
#pragma once

#include "control/foundation/JSONValue.h"
#include "control/store/SettingsRepair.h"
#include "foundation/Uuid.h"
#include "core/model/DockOptions.h"
#include "core/model/SettingsReadIssue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace moorlane {

class DockSettings;

class SettingsAudit {
  public:
    SettingsAudit() = delete;

    struct Outcome {
        std::vector<SettingsRepair> repairs;
        bool operator==(const Outcome &) const = default;
    };

    using NameSet = std::unordered_set<std::string>;

    // ---- The comparison ----

    // Every difference between the stored document and the settings the reader decoded from the
    // same bytes, in a fixed order: number, choice and shortcut options, unknown top-level
    // members, the shared list, presets, docks, the oldest "displays" object. A `raw` that is
    // no object gives no repairs.
    static Outcome compare(const JSONValue &raw, const DockSettings &settings);

    // A current document: an object with at least one member, holding "schema",
    // "schemaVersion" or "sharedTabs". Every other object is a legacy document.
    static bool isTabsDocument(const JSONValue &raw);

    // The member names that mark `raw` as another program's document, ascending; nothing when
    // it is no such document (it has a settings mark: an array "docks", an object
    // "sharedLayout" or "sharedTabs", or without any "docks" an object "displays"; or every
    // name is known).
    static std::optional<std::vector<std::string>> foreignKeys(const JSONValue &raw);

    // ---- The read issues (what the core reader itself reported) ----

    // One repair per issue with the value stored at its path, except for dropped list entries,
    // which are summed per list into one repair each at the end. Never fails: bytes that are no
    // JSON give repairs with `from` null and totals equal to the dropped counts.
    static std::vector<SettingsRepair> repairs(std::span<const SettingsReadIssue> issues,
                                               std::span<const std::uint8_t> originalBytes);
    // The same against the bytes already parsed; null for bytes that are no JSON.
    static std::vector<SettingsRepair> repairs(std::span<const SettingsReadIssue> issues,
                                               const JSONValue *original);

    // ---- Stable dock identifiers ----

    // A version-5 style UUID from "Moorlane.dock|" + the display UUID exactly as given + "|" +
    // the edge's name: the same display and edge give the same dock ID in every run.
    static Uuid stableDockID(std::string_view displayUUID, DockEdge edge);
    // Gives each indexed dock its stable ID unless some dock of the document already carries
    // that ID (then it keeps its own). Indices outside the docks are ignored.
    static void assignStableIDs(DockSettings &settings, std::span<const std::size_t> indices);

    // ---- The known member names ----

    // What the document encoder writes for a default document, and the ten members it writes
    // only when they hold a value.
    static const NameSet &settingsKeys();
    // What the dock encoder writes for a default dock, and the seventeen optional members.
    static const NameSet &dockKeys();
    static const NameSet &legacySettingsKeys();
    static const NameSet &legacyDockKeys();
    // "displays", "mode", "displayLayouts", "hideInFullScreen": the oldest documents' members.
    static const NameSet &legacyKeys();

    // ---- Text pieces, shared with the control load ----

    // A scalar whose compact JSON text has at most 80 characters stays as it is; anything
    // else becomes "(" + its type name + ")".
    static JSONValue shown(const JSONValue &value);
    // "1 item", "0 items", "3 docks".
    static std::string plural(std::int64_t count, std::string_view word);
};

} // namespace moorlane
