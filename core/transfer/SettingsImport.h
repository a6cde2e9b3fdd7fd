// Laying an export document onto this machine's settings. First the display matching proposes a
// place for every display the document refers to; then, with the caller's choices, apply
// computes in one pure step the settings to use and a report of what was taken over, moved, kept
// waiting and left out.
//
//     auto proposals = SettingsImport::proposeDisplays(exported, context);
//     auto [settings, report] = SettingsImport::apply(
//         exported, current, {{"SOURCE-UUID", DisplayResolution::drop()}},
//         MissingAppPolicy::keep, UnlistedTargetPolicy::keepKnown, {"avoidSystemDock"}, context);
//
// Nothing here reads or writes files or keeps state; the caller keeps the settings before the
// import and applies or writes the result, which is complete, normalised and keeps this
// machine's own per-machine values.
#pragma once

#include "foundation/RawEnum.h"
#include "core/settings/DockSettings.h"
#include "core/transfer/DisplayProposal.h"
#include "core/transfer/ImportContext.h"
#include "core/transfer/ImportReport.h"
#include "core/transfer/SettingsExport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

// What happens to an application tile whose application is not installed here.
enum class MissingAppPolicy {
    // Taken over; it shows as missing until the application is installed.
    keep,
    // Left out.
    drop,
};

// What happens to a tile whose target this machine's settings do not already hold: an
// application outside the application folders, or a file.
enum class UnlistedTargetPolicy {
    // Only targets the current settings hold are taken over.
    keepKnown,
    // Such targets are taken over as well.
    keepAll,
};

template <> struct RawEnumTable<MissingAppPolicy> {
    static constexpr RawEnumEntry<MissingAppPolicy> entries[] = {
        MOORLANE_RAW_CASE(MissingAppPolicy, keep), MOORLANE_RAW_CASE(MissingAppPolicy, drop)};
};
template <> struct RawEnumTable<UnlistedTargetPolicy> {
    static constexpr RawEnumEntry<UnlistedTargetPolicy> entries[] = {
        MOORLANE_RAW_CASE(UnlistedTargetPolicy, keepKnown),
        MOORLANE_RAW_CASE(UnlistedTargetPolicy, keepAll)};
};

class SettingsImport {
  public:
    SettingsImport() = delete;

    struct Result {
        DockSettings settings;
        ImportReport report;
    };

    // One proposal for every display the export's settings refer to (docks, the window
    // placement display, presets' docks and display sets): the document's rows in its order,
    // then placeholders for referenced UUIDs without a row in UUID order. The rules, in order:
    // the same UUID; the one built-in display on each side; the same name and size; a name
    // unique on both sides; and, only when none of them matched anything, the source carrying
    // docks (the main one first) onto this machine's main display. Unmatched sources are keep.
    // The same inputs always give the same proposals.
    static std::vector<DisplayProposal> proposeDisplays(const SettingsExport &exported,
                                                        const ImportContext &context);

    // Lays the export onto `current`. `resolutions` holds the caller's choice per display UUID
    // of the document; a display it does not name takes its proposal, and a UUID no proposal
    // carries is ignored. A target that is not connected acts as keep. `preserving` names
    // top-level keys of the settings document whose values come from `current`. The context's
    // functions are called during the call: resolveApp once per application item converted.
    // Never fails: whatever cannot be taken over is left out and accounted for in the report.
    static Result apply(const SettingsExport &exported, const DockSettings &current,
                        const std::map<std::string, DisplayResolution> &resolutions,
                        MissingAppPolicy missingApps, UnlistedTargetPolicy unlistedTargets,
                        const std::set<std::string> &preserving, const ImportContext &context);

    // The target with the named top-level keys' values taken from the source, through the
    // document's own JSON coding; a key the source omits is removed from the target. On any
    // coding failure the target comes back unchanged.
    static DockSettings keeping(const std::set<std::string> &keys, const DockSettings &source,
                                DockSettings target);

    // The switch options whose values differ, in the order "schema", "schemaVersion",
    // "documentID", "showMenuBarIcon", "addDockForNewDisplays", "toggleShortcut",
    // "focusShortcut", "windowSwitcherShortcut", "launcherShortcut", "avoidSystemDock",
    // "presetSwitching"; an absent value equals null. Empty on any coding failure.
    static std::vector<std::string> changedSwitches(const DockSettings &from,
                                                    const DockSettings &to);
};

} // namespace moorlane
