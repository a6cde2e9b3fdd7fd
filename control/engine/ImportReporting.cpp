// The report of import_settings: its payload (what the document was, where its displays went,
// what arrived, waits, moved or was left out, what stayed as on this machine, what changed and
// which values were read differently) and the warnings that tell it in sentences.
#include "control/engine/ControlEngine.h"
#include "control/engine/DockReports.h"
#include "control/engine/TransferOperations.h"
#include "control/engine/internal/ImportFacts.h"
#include "control/foundation/OptionTable.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "core/settings/DockPreset.h"

#include <algorithm>

namespace moorlane {
namespace {

// Caps for the lists in the report. They shorten what is listed, not what is counted: the warnings
// take their numbers from the full vectors, so 150 missing apps give 100 rows in the payload, five
// names in the warning and the number 150 beside them.
constexpr std::size_t namesListed = 5;
constexpr std::size_t itemsReported = 100;
constexpr std::size_t repairsReported = 100;
constexpr std::size_t repairsInWarning = 8;

std::string count(std::size_t value) { return std::to_string(value); }

// The first of the two words when the count is 1.
std::string_view either(std::int64_t count, std::string_view one, std::string_view many) {
    // Zero takes the plural word. The result is a view of one of the arguments, so these have to
    // outlive its use; the callers here pass literals.
    return count == 1 ? one : many;
}

std::string clipped(std::string_view text, std::size_t limit) {
    // Cleaning comes before shortening, so the limit applies to the cleaned text.
    return TextFold::shown(TextFold::clean(std::string(text)), limit);
}

std::string displayName(const DisplayDirectory &directory, std::string_view uuid) {
    const DisplayEntry *entry = directory.entry(uuid);
    // An unknown identifier and a known display without a name read the same. The null test stands
    // first because the name is read through the pointer.
    return entry == nullptr || entry->name.empty() ? std::string("Unknown display")
                                                   : clipped(entry->name, 80);
}

// The option keys whose values this machine keeps, in table order, then the presets and the
// switch for changes by assistants.
JSONValue leftAsOnThisMac() {
    // Derived from the option table instead of a fixed list: an option whose stored key is not
    // among the preset keys counts as kept here, so a new option shows up without a change to this
    // function. The comparison uses storedKey, while the report gives key. The two entries after
    // the loop are added by hand.
    std::vector<std::string> keys;
    for (const ControlOption &option : OptionTable::all()) {
        if (std::ranges::find(PresetContent::keys, option.storedKey) == PresetContent::keys.end()) {
            keys.push_back(option.key);
        }
    }
    keys.emplace_back("presets");
    keys.emplace_back("assistant_access");
    return JSONValue::strings(keys);
}

// Gives one row for each display proposal of the document, with the decision that applies in the
// end and not merely the one proposed.
JSONValue displaysJSON(const internal::ImportFacts &facts) {
    JSONValue::Array rows;
    for (const DisplayProposal &proposal : facts.proposals) {
        const auto chosen = facts.resolutions.find(proposal.source.uuid);
        const bool mapped = chosen != facts.resolutions.end();
        // A resolution entered for this source display takes precedence over the proposed one;
        // mapped is remembered because matched_by depends on it below.
        DisplayResolution resolution = mapped ? chosen->second : proposal.resolution;
        // A target that is not connected cannot receive docks, so the row reports keep instead.
        // This holds for mapped and proposed targets alike: a source mapped to an unplugged
        // display gets a null goes_to.
        if (resolution.kind == DisplayResolution::Kind::display &&
            !facts.connected.contains(resolution.displayUUID)) {
            resolution = DisplayResolution::keep();
        }
        JSONObject row{{"source", proposal.source.name.empty() ? std::string("Unknown display")
                                                               : clipped(proposal.source.name, 80)},
                       {"source_uuid", proposal.source.uuid},
                       {"docks", proposal.dockCount}};
        switch (resolution.kind) {
        case DisplayResolution::Kind::keep:
            row.set("goes_to", JSONValue());
            // Keep does not by itself mean waiting. If the source display is connected here, its
            // docks stay assigned to it and waits is false; otherwise it is true.
            row.set("waits", !facts.connected.contains(proposal.source.uuid));
            break;
        case DisplayResolution::Kind::drop:
            row.set("goes_to", JSONValue());
            row.set("dropped", true);
            break;
        case DisplayResolution::Kind::display: {
            const DisplayEntry *entry =
                facts.localResolver.displays().entry(resolution.displayUUID);
            // The alias is preferred; the identifier stands in when the local directory has no
            // entry for the target.
            row.set("goes_to", entry != nullptr ? entry->alias : resolution.displayUUID);
            // Tells why this target was chosen: display_map for a mapped source, otherwise the
            // reason of the proposal, or an empty string if it has none.
            row.set("matched_by", mapped            ? std::string("display_map")
                                  : proposal.reason ? std::string(rawValue(*proposal.reason))
                                                    : std::string());
            break;
        }
        }
        rows.emplace_back(std::move(row));
    }
    return JSONValue(std::move(rows));
}

JSONValue repairsJSON(const std::vector<SettingsRepair> &repairs) {
    JSONValue::Array rows;
    // Rows past the cap are left out without a marker in the array. The full number of repairs is
    // in the warning that importWarnings writes.
    for (std::size_t i = 0; i < repairs.size() && i < repairsReported; ++i) {
        const SettingsRepair &repair = repairs[i];
        rows.emplace_back(JSONObject{{"key", TextFold::shown(repair.key, 120)},
                                     {"in_document", repair.from},
                                     {"imported", repair.to},
                                     {"text", repair.text}});
    }
    return JSONValue(std::move(rows));
}

// Builds one sentence for the docks that kept their display because the chosen one had no free
// edge. It expects at least one such dock, which importWarnings checks; with none, the text would
// name no display and still claim that docks are shown.
std::string stayedWarning(const internal::ImportFacts &facts) {
    const auto stayed = static_cast<std::int64_t>(facts.stayed.size());
    std::vector<std::string> names;
    std::int64_t shown = 0;
    for (const DockConfig &dock : facts.stayed) {
        names.push_back(displayName(facts.newResolver.displays(), dock.displayUUID));
        // Counts docks, not displays: two docks on one connected display add 2, which keeps the
        // number comparable with stayed.
        shown += facts.connected.contains(dock.displayUUID) ? 1 : 0;
    }
    // Sorting brings equal names together, which unique needs because it removes adjacent
    // duplicates only. Two docks on the same display thus name it once, and so do different
    // displays that share a name.
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string tail;
    // Chooses the ending by how many of the docks are on connected displays. Of 3 docks, 3 shown
    // gives "and are shown there", 1 shown gives "1 of them shown, the others wait", and 0 shown
    // says that they wait.
    if (shown == stayed) {
        tail = " and " + std::string(either(stayed, "is", "are")) + " shown there.";
    } else if (shown > 0) {
        tail = "; " + std::to_string(shown) + " of them shown, the others wait for their display.";
    } else {
        tail = ", which is not connected here, and " +
               std::string(either(stayed, "waits", "wait")) + ".";
    }
    return ControlEngine::plural(stayed, "dock") + " could not move to the display chosen for " +
           std::string(either(stayed, "it", "them")) + ": all four edges there are taken. " +
           std::string(either(stayed, "It stays", "They stay")) + " on " +
           internal::joinedWords(names, ", ") + tail +
           " Free an edge on the chosen display, or choose another one with display_map.";
}

} // namespace

// Names the first items for use inside a warning sentence. Seven items give five names followed by
// ", and 2 more"; five or fewer give just the names, and an empty list gives whatever joining no
// words yields.
std::string TransferOperations::named(const std::vector<ReportedItem> &items) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < items.size() && i < namesListed; ++i) {
        const ReportedItem &item = items[i];
        // The trash gets a fixed word whatever name it carries, and an item without a name is
        // called by its kind, so the sentence has no gaps.
        const std::string name = item.kind == DockItemKind::trash ? std::string("Trash")
                                 : item.name.empty()              ? std::string(rawValue(item.kind))
                                                                  : item.name;
        names.push_back(clipped(name, 80));
    }
    std::string text = internal::joinedWords(names, ", ");
    if (items.size() > namesListed) {
        text += ", and " + count(items.size() - namesListed) + " more";
    }
    return text;
}

// Unlike named(), this puts in no substitute for an empty name, because the kind stands beside it
// in the row. Names may be longer here than in a sentence.
JSONValue TransferOperations::reportedJSON(const std::vector<ReportedItem> &items) {
    JSONValue::Array rows;
    for (std::size_t i = 0; i < items.size() && i < itemsReported; ++i) {
        rows.emplace_back(JSONObject{{"kind", std::string(rawValue(items[i].kind))},
                                     {"name", clipped(items[i].name, 200)}});
    }
    return JSONValue(std::move(rows));
}

std::int64_t TransferOperations::itemCount(const DockSettings &settings) {
    std::int64_t total = 0;
    // Counts over the layouts that PresetContent captures from the settings, so what belongs to a
    // preset decides what is counted here.
    for (const DockLayout &layout : PresetContent::capturing(settings).layouts()) {
        total += static_cast<std::int64_t>(layout.allItems().size());
    }
    return total;
}

namespace internal {

// Assembles the structured half of the report. The basic keys are set on every import; lists of
// problem items appear only when they hold something, so a missing key means there was nothing of
// that kind.
JSONObject importPayload(const ImportFacts &facts, ControlEngine &engine) {
    const ImportReport &report = facts.report;
    JSONObject document{{"kind", facts.decoded.isBareSettingsFile ? "settings file" : "export"}};
    if (!facts.decoded.appVersion.empty()) {
        document.set("app_version", TextFold::shown(facts.decoded.appVersion, 40));
    }
    // This is the number found in the document, given for information; presets are also listed
    // under left_as_on_this_mac.
    document.set("presets", static_cast<std::int64_t>(facts.decoded.settings.presets.size()));

    const DockReports reports(engine.environment(), engine.style());
    JSONValue::Array docks;
    // Describes the docks of the resulting settings, not those of the document, and therefore uses
    // the resolver that belongs to the new state.
    for (const DockConfig &dock : facts.imported.docks) {
        docks.push_back(reports.dockJSON(dock, facts.newResolver, false));
    }
    std::vector<std::string> shared;
    for (const DockItem &item : facts.imported.sharedLayout().items) {
        shared.push_back(ReferenceResolver::name(item));
    }
    // The numbers come from three places: docks and items are measured on the resulting settings,
    // waiting and stayed docks are the sizes of the lists in facts, and the others are counters
    // kept by the import report.
    JSONObject counts{{"docks", static_cast<std::int64_t>(facts.imported.docks.size())},
                      {"visible_docks", report.visibleDocks},
                      {"items", TransferOperations::itemCount(facts.imported)},
                      {"moved_docks", report.movedDocks},
                      {"waiting_docks", static_cast<std::int64_t>(facts.waiting.size())},
                      {"stayed_on_their_display", static_cast<std::int64_t>(facts.stayed.size())},
                      {"dropped_docks", report.droppedDocks},
                      {"rewritten_paths", report.rewrotePaths},
                      {"unreadable_entries", report.droppedItems}};

    JSONObject payload{{"document", std::move(document)},
                       {"displays", displaysJSON(facts)},
                       {"docks", JSONValue(std::move(docks))},
                       {"shared_items", JSONValue::strings(shared)},
                       {"counts", std::move(counts)}};
    // The flag travels with its list: missing_apps_dropped tells whether the listed apps were left
    // out or kept, and would mean nothing without them. outside_items_kept below follows the same
    // pattern.
    if (!report.missingApps.empty()) {
        payload.set("missing_apps", TransferOperations::reportedJSON(report.missingApps));
        payload.set("missing_apps_dropped", report.missingAppsDropped);
    }
    if (!report.inaccessibleItems.empty()) {
        payload.set("inaccessible_items",
                    TransferOperations::reportedJSON(report.inaccessibleItems));
    }
    if (!report.outsideItems.empty()) {
        payload.set("outside_items", TransferOperations::reportedJSON(report.outsideItems));
        payload.set("outside_items_kept", report.outsideItemsKept);
    }
    payload.set("left_as_on_this_mac", leftAsOnThisMac());
    // Compares the settings before the import with the result, so a document that matches this
    // machine gives no changes even if it holds many docks.
    payload.set("changes", JSONValue::strings(engine.differences(facts.current, facts.imported)));
    if (!facts.repairs.empty()) {
        payload.set("document_repairs", repairsJSON(facts.repairs));
    }
    return payload;
}

// Writes the report's sentences in a fixed order, beginning with the case where no dock would be
// visible. The conditions are independent of each other, so one import can produce several
// warnings, and an import without remarks returns an empty list.
std::vector<std::string> importWarnings(const ImportFacts &facts, CallStyle style) {
    const ImportReport &report = facts.report;
    std::vector<std::string> warnings;
    if (report.visibleDocks == 0) {
        warnings.emplace_back(
            "After this import no dock would be shown on the displays connected now.");
    }
    // These were worded earlier, while the display map was handled, and are passed on unchanged
    // ahead of the warnings about single docks.
    warnings.insert(warnings.end(), facts.mapWarnings.begin(), facts.mapWarnings.end());
    if (facts.decoded.isBareSettingsFile) {
        warnings.emplace_back(
            "The document is a plain settings file, not an export: its displays are matched by "
            "identifier and remembered name only, and paths are not adapted to this Mac's home "
            "folder.");
    }
    // The size is converted to a signed 64-bit value once, for the test, the count and the choice
    // of verb forms, so that number and grammar agree.
    if (const auto waiting = static_cast<std::int64_t>(facts.waiting.size()); waiting > 0) {
        warnings.push_back(ControlEngine::plural(waiting, "dock") + " of the document " +
                           std::string(either(waiting, "belongs", "belong")) +
                           " to a display that is not connected here and " +
                           std::string(either(waiting, "waits", "wait")) +
                           " until it is (or name a target with display_map).");
    }
    // The check keeps the precondition of stayedWarning.
    if (!facts.stayed.empty()) {
        warnings.push_back(stayedWarning(facts));
    }
    if (report.movedDocks > 0) {
        warnings.push_back(ControlEngine::plural(report.movedDocks, "dock") +
                           " moved to another edge because the edge was already taken on the "
                           "target display.");
    }
    // One counter covers both causes, a dropped display and the lack of a free edge, so the
    // sentence has to mention both.
    if (report.droppedDocks > 0) {
        warnings.push_back(ControlEngine::plural(report.droppedDocks, "dock") +
                           " of the document " +
                           std::string(either(report.droppedDocks, "was", "were")) +
                           " not taken over (display dropped, or no free edge).");
    }
    // The count is that of the full list, while the names stop after five. The ending depends on
    // what the import did: the apps were left out, or they were kept and the text names the
    // argument that would omit them.
    if (const auto missing = static_cast<std::int64_t>(report.missingApps.size()); missing > 0) {
        warnings.push_back(ControlEngine::plural(missing, "app") + " of the document " +
                           std::string(either(missing, "is", "are")) +
                           " not installed on this Mac (" +
                           TransferOperations::named(report.missingApps) + "); " +
                           (report.missingAppsDropped
                                ? "left out."
                                : "kept and shown as missing until installed (missing_apps=drop "
                                  "leaves them out)."));
    }
    if (const auto inaccessible = static_cast<std::int64_t>(report.inaccessibleItems.size());
        inaccessible > 0) {
        warnings.push_back(ControlEngine::plural(inaccessible, "item") +
                           " cannot be taken over inside the App Sandbox (" +
                           TransferOperations::named(report.inaccessibleItems) +
                           "): the sandbox only grants access to what the user hands over, so "
                           "the user drags folders and files onto a dock.");
    }
    // The same items need opposite advice. If they were kept, the user should hear what a click on
    // them does; if they were left out, the text explains how to repeat the import with them. The
    // names are built beforehand because both texts use them.
    if (const auto outside = static_cast<std::int64_t>(report.outsideItems.size()); outside > 0) {
        const std::string names = TransferOperations::named(report.outsideItems);
        warnings.push_back(
            report.outsideItemsKept
                ? ControlEngine::plural(outside, "item") +
                      " taken over although this Mac's docks did not hold them: apps outside the "
                      "application folders, or files (" +
                      names + "). A click starts or opens whatever lies at their path; " +
                      style.name("list_items") +
                      " shows the paths – tell the user before they use them."
                : ControlEngine::plural(outside, "item") +
                      " of the document left out: apps outside the application folders, or "
                      "files, that this Mac's docks do not hold yet (" +
                      names +
                      "). A click on them would start or open whatever lies at their path. If the "
                      "user wants them, tell them the names and repeat with "
                      "unlisted_targets=keep_all.");
    }
    if (report.droppedItems > 0) {
        warnings.push_back(
            "The document holds " + ControlEngine::plural(report.droppedItems, "entry") +
            " of a kind this version of Moorlane does not know (from a newer "
            "version); " +
            std::string(either(report.droppedItems, "it was", "they were")) + " left out.");
    }
    if (const auto repaired = static_cast<std::int64_t>(facts.repairs.size()); repaired > 0) {
        std::vector<std::string> texts;
        // Collects the text of every repair, not just the first eight, because joinedFirst needs
        // the whole list to say how many remain: 20 repairs give 8 texts and a remainder of 12.
        for (const SettingsRepair &repair : facts.repairs) {
            texts.push_back(repair.text);
        }
        std::string text = "The document holds " + ControlEngine::plural(repaired, "value") +
                           " outside the app's rules; the import takes " +
                           std::string(either(repaired, "it", "them")) + " the way the app reads " +
                           std::string(either(repaired, "it", "them")) + ": " +
                           internal::joinedFirst(texts, repairsInWarning);
        warnings.push_back(text + ".");
    }
    // Looks at the decoded document rather than the result, because presets are not taken over and
    // would leave no trace in the imported settings.
    if (const auto presets = static_cast<std::int64_t>(facts.decoded.settings.presets.size());
        presets > 0) {
        warnings.push_back("The document holds " + ControlEngine::plural(presets, "preset") +
                           "; presets are not imported from here and this Mac's presets stay as "
                           "they are. The user imports them in the Moorlane settings window.");
    }
    return warnings;
}

} // namespace internal
} // namespace moorlane
