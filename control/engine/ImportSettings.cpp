// import_settings: an export document (or a plain settings file) laid onto this machine's
// settings, with display matching, the two policies, the icon merge, the proof that the result
// can be stored, and the confirmation.
#include "control/engine/CoexistenceReport.h"
#include "control/engine/ControlEngine.h"
#include "control/engine/TransferOperations.h"
#include "control/engine/internal/ImportFacts.h"
#include "control/engine/internal/ItemText.h"
#include "control/engine/internal/ReferenceText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/JSONSlice.h"
#include "control/foundation/OptionTable.h"
#include "control/foundation/TextFold.h"
#include "control/store/ControlStore.h"
#include "control/store/SettingsAudit.h"
#include "core/icons/AppIconAssets.h"
#include "core/store/SettingsStore.h"
#include "core/transfer/SettingsImport.h"

#include <algorithm>
#include <exception>

namespace moorlane {
namespace {

using internal::foldedName;

// Each refusal built with this text promises that nothing was changed. That holds because
// importSettings hands the new settings to the call only in its last step.
std::string generalHint(CallStyle style) {
    return std::string("Nothing was changed. A document comes from ") +
           (style.value() == CallStyle::tool ? "export_settings (include_document=true)"
                                             : "radozov export --file <path>") +
           " or from \"Export\" in the Moorlane settings window.";
}

// A display of the document as messages and candidates name it.
std::string label(const DisplayProposal &proposal) {
    // A display without a name is shown by its UUID. The name comes from the document, so it is
    // cleaned and cut to the echo limit before it goes into a message.
    return proposal.source.name.empty()
               ? proposal.source.uuid
               : TextFold::shown(TextFold::clean(proposal.source.name), internal::echoLimit);
}

std::string quotedKey(std::string_view key) { return "\"" + internal::shown(key) + "\""; }

// The resolutions display_map asks for, and the warnings about targets not connected here.
struct DisplayChoices {
    // Keyed by the UUID exactly as the document spells it, not by the lowercased form used for
    // matching; importSettings looks entries up with proposal.source.uuid.
    std::map<std::string, DisplayResolution> resolutions;
    std::vector<std::string> warnings;
};

// Each key must lead to exactly one display of the document and each value to a resolution,
// otherwise the whole call is refused. A display that the map does not name gets no entry here,
// and importSettings then falls back to the resolution of its proposal.
DisplayChoices displayChoices(const JSONObject &map, const std::vector<DisplayProposal> &proposals,
                              const DisplayDirectory &directory) {
    std::vector<std::string> labels;
    for (const DisplayProposal &proposal : proposals) {
        labels.push_back(label(proposal));
    }
    DisplayChoices choices;
    for (const auto &[key, value] : map.pairs()) {
        const std::string wanted = foldedName(key);
        std::vector<const DisplayProposal *> matched;
        for (const DisplayProposal &proposal : proposals) {
            if (unicode::lowercased(proposal.source.uuid) == wanted) {
                matched.push_back(&proposal);
            }
        }
        // Names are tried only when no UUID matched, so a display that is named like another one's
        // UUID cannot make the key ambiguous. Displays without a name are left out, since they can
        // be addressed by UUID only.
        if (matched.empty()) {
            for (const DisplayProposal &proposal : proposals) {
                if (!proposal.source.name.empty() && foldedName(proposal.source.name) == wanted) {
                    matched.push_back(&proposal);
                }
            }
        }
        if (matched.empty()) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               "display_map names " + quotedKey(key) +
                                   ", but the document has no display of that name or UUID "
                                   "with docks.",
                               "Displays of the document: " + TextFold::alternatives(labels, 12) +
                                   ". Use the exact name or the UUID. Nothing was changed.",
                               JSONObject{{"parameter", "display_map"},
                                          {"candidates", JSONValue::strings(labels)}});
        }
        // Two displays with the same name cannot be told apart by it, so the candidates are UUIDs
        // here, while the refusal above lists names where there are any.
        if (matched.size() > 1) {
            std::vector<std::string> uuids;
            for (const DisplayProposal *proposal : matched) {
                uuids.push_back(proposal->source.uuid);
            }
            std::string joined;
            for (const std::string &uuid : uuids) {
                joined += (joined.empty() ? "" : ", ") + uuid;
            }
            throw ControlError(ControlErrorCode::invalidArgument,
                               std::to_string(matched.size()) +
                                   " displays of the document are called " + quotedKey(key) + ".",
                               "Name them by UUID: " + joined + ". Nothing was changed.",
                               JSONObject{{"parameter", "display_map"},
                                          {"candidates", JSONValue::strings(uuids)}});
        }
        const DisplayProposal &source = *matched.front();
        std::string target;
        // A number is taken as well as a text: 2 becomes "2" and is then resolved like a typed
        // reference. Other JSON types are refused with an example built from the display just
        // matched.
        if (const std::string *text = value.stringValue()) {
            target = *text;
        } else if (const std::optional<std::int64_t> number = value.intValue()) {
            target = std::to_string(*number);
        } else {
            throw ControlError(ControlErrorCode::invalidArgument,
                               "The target for " + quotedKey(key) +
                                   " in display_map must be a display reference, \"keep\" or "
                                   "\"drop\", not " +
                                   std::string(value.typeName()) + ".",
                               "Example: {\"" + label(source) +
                                   "\": \"main\"}. Nothing was changed.",
                               JSONObject{{"parameter", "display_map"}});
        }
        // The two words are compared without regard to case or surrounding blanks, so " Drop "
        // means drop. They win over a display of this Mac that happens to be called "keep" or
        // "drop"; such a display needs another form of reference.
        const std::string word = unicode::lowercased(internal::trimmed(target));
        DisplayResolution resolution = DisplayResolution::keep();
        if (word == "drop") {
            resolution = DisplayResolution::drop();
        } else if (word != "keep") {
            // The key named a display of the document; the target is looked up among the displays
            // of this Mac.
            const DisplayEntry &entry = directory.resolve(internal::trimmed(target), "display_map");
            if (entry.isConnected) {
                resolution = DisplayResolution::display(entry.uuid);
            } else {
                // The resolution stays at keep, its starting value. A known but disconnected
                // target therefore gives a warning and no failure.
                choices.warnings.push_back(
                    entry.name + " is not connected right now, so the docks of " + label(source) +
                    " are not moved there; they wait until their own "
                    "display is connected.");
            }
        }
        // If two keys lead to the same display, once by name and once by UUID, the later entry
        // replaces the earlier one.
        choices.resolutions[source.source.uuid] = resolution;
    }
    return choices;
}

// The option keys of the global options: an import leaves them as they are here.
const std::set<std::string> &globalOptionKeys() {
    // Filled on first use and kept for the life of the process. An option counts as global when
    // its stored key is not part of a preset's content; the set then holds the option's own key,
    // which documentRepairs compares with the keys of the repairs.
    static const std::set<std::string> keys = [] {
        std::set<std::string> names;
        for (const ControlOption &option : OptionTable::all()) {
            if (std::ranges::find(PresetContent::keys, option.storedKey) ==
                PresetContent::keys.end()) {
                names.insert(option.key);
            }
        }
        return names;
    }();
    return keys;
}

// The values the application reads differently from how the document writes them, for what the
// import takes over: not the presets, not the dock IDs, not what stays as it is here.
// Only the part compared is built, from the document's text, after the reader's own values of
// it are gone.
std::vector<SettingsRepair> documentRepairs(std::string_view text, const SettingsExport &decoded) {
    // An export keeps the settings under "settings", whereas a plain settings file is the settings
    // object itself. The raw values must come from the same level as the decoded ones, or the
    // comparison would report differences that are only a matter of nesting.
    const JSONSlice document(text);
    // The parts come back in the order asked for: index 0 is "format", index 1 is "settings". A
    // member that the document lacks is an empty optional.
    const std::vector<std::optional<JSONSlice>> parts = document.members({"format", "settings"});
    const JSONValue format = parts[0] ? parts[0]->value() : JSONValue();
    JSONValue raw;
    if (format.stringValue() != nullptr && *format.stringValue() == SettingsExport::format) {
        if (parts[1]) {
            raw = parts[1]->value();
        }
    } else {
        raw = document.value();
    }
    std::vector<SettingsRepair> kept;
    // The comparison uses the settings as decoded, not the result of the import, so it shows what
    // reading altered and not what display mapping or the policies change later.
    for (SettingsRepair &repair : SettingsAudit::compare(raw, decoded.settings).repairs) {
        const std::string &key = repair.key;
        // The prefix "presets" also covers keys below it. The pair of tests for IDs matches
        // "docks[2].id" and likewise a deeper key such as "docks[2].items[0].id", because only the
        // beginning and the end are looked at.
        const bool skipped = key.starts_with("presets") ||
                             (key.starts_with("docks[") && key.ends_with("].id")) ||
                             globalOptionKeys().contains(key) ||
                             TransferOperations::importPreservedKeys().contains(key) ||
                             std::ranges::find(SettingsExport::excludedKeys, key) !=
                                 SettingsExport::excludedKeys.end();
        if (!skipped) {
            kept.push_back(std::move(repair));
        }
    }
    return kept;
}

// The imported settings with the icons of both sides that they name: this machine's assets that
// its presets (kept through the import) still use, and the document's, checked as foreign.
void mergeIcons(DockSettings &imported, const DockSettings &current) {
    // Taken once, before any asset is removed. The same set decides what is kept of this machine's
    // icons, what is kept after the merge and what the final check demands.
    const std::set<std::string> references = imported.appIconReferences();
    // A copy is trimmed, because importSettings still compares the untouched current settings with
    // the result.
    DockSettings local = current;
    local.reclaimAppIconAssets(references);
    try {
        // No references are demanded at this point: an icon missing from the document may still be
        // supplied by this machine. Whether each reference can be satisfied is checked only after
        // the merge.
        const ValidatedAppIconAssets foreign =
            AppIconAssets::validateImport(imported.appIconAssets, {});
        imported.appIconAssets = AppIconAssets::merging(local.appIconAssets, foreign);
        // Assets that only the document's presets used are not taken over with them; a
        // reference that neither side can satisfy is the document's fault.
        imported.reclaimAppIconAssets(references);
        // Called for its exception alone; the returned assets are not used.
        AppIconAssets::validateImport(imported.appIconAssets, references);
    } catch (const AppIconAssetError &error) {
        // Icon faults leave here as an ImportError, which importSettings passes to
        // invalidDocument, so they read like any other unreadable settings.
        throw SettingsExport::ImportError::invalidSettings(error.what());
    }
}

} // namespace

// These keys are taken out of the global keys when importPreservedKeys is built, so they are not
// declared as kept from this machine. The icon assets, for one, are merged by mergeIcons.
const std::set<std::string> &TransferOperations::importManagedKeys() {
    static const std::set<std::string> keys{"version",      "schema",        "schemaVersion",
                                            "documentID",   "knownDisplays", "didInitialImport",
                                            "appIconAssets"};
    return keys;
}

// Derived instead of listed: a key added to DockSettings::globalKeys is preserved by an import
// unless it is also named in importManagedKeys. The set goes both to SettingsImport::apply and to
// documentRepairs, so a value that stays as it is here is not reported as a repair either.
const std::set<std::string> &TransferOperations::importPreservedKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> names;
        for (std::string_view key : DockSettings::globalKeys) {
            if (!importManagedKeys().contains(std::string(key))) {
                names.emplace(key);
            }
        }
        return names;
    }();
    return keys;
}

ControlError TransferOperations::invalidDocument(const SettingsExport::ImportError &error,
                                                 CallStyle style) {
    using Kind = SettingsExport::ImportError::Kind;
    // The switch below has no default. A new kind of error needs its own case, otherwise its
    // message stays empty. The hint keeps the general text unless a case replaces it, as those for
    // a newer format and for a foreign document do.
    std::string message;
    std::string hint = generalHint(style);
    switch (error.kind()) {
    case Kind::newerFormat:
        // The number 2 is written out here and again in the hint for a document that is no export;
        // both texts have to follow when the reader accepts a newer format.
        message = "The document has format version " + std::to_string(error.formatVersion()) +
                  "; this version of Moorlane reads up to 2.";
        hint = "Nothing was changed. The document was written by a newer Moorlane: update the app "
               "on this Mac first.";
        break;
    case Kind::invalidSettings:
        // The detail can carry text from the document, so it is shortened to 300 before it is
        // shown.
        message = "The settings inside the document cannot be read: " +
                  TextFold::shown(error.detail(), 300);
        break;
    case Kind::tooLarge:
        message = "The document is larger than " + std::to_string(SettingsExport::maxFileSize) +
                  " bytes, the most the app reads.";
        break;
    case Kind::notJSON:
        message = "The document is not a JSON object.";
        break;
    case Kind::notAnExport:
        message = "The document is neither a Moorlane export nor a Moorlane settings file.";
        hint = "Nothing was changed. An export carries \"format\": \"" +
               std::string(SettingsExport::format) +
               "\" and \"formatVersion\": 2; a settings file carries a non-empty list \"docks\".";
        break;
    case Kind::containsNoDocks:
        message = "The document holds no dock; after importing it no dock would be left.";
        break;
    }
    return ControlError(ControlErrorCode::invalidDocument, std::move(message), std::move(hint),
                        JSONObject{{"parameter", "document"}});
}

// The work runs in a fixed order: decode, propose displays, apply, merge icons, try to encode,
// describe, ask for confirmation, assign. The steps before the assignment work on local copies, so
// a refusal at any of them leaves the call's settings untouched.
OperationOutcome TransferOperations::importSettings(ControlEngine &engine, OperationCall &call) {
    const CallStyle style = engine.style();
    ControlEnvironment &environment = engine.environment();
    const Arguments &arguments = call.arguments();
    // A copy, so it still holds the old settings for the comparison and the report, whatever
    // happens to the call.
    const DockSettings current = call.settings();
    const ReferenceResolver localResolver = engine.makeResolver(current);

    // The compact form: a document the file reader took (at most 4 MiB as written) must not
    // grow past the limit by the way it is written here. A longer text is cut just past the
    // limit, which the reader refuses by its size before it reads anything; the operation table
    // requires the document, so there is one.
    const std::string text =
        arguments.objectText("document", SettingsExport::maxFileSize).value_or("{}");
    SettingsExport decoded;
    try {
        decoded = SettingsExport::decode(
            std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
    } catch (const SettingsExport::ImportError &error) {
        // The reader's own errors keep their kind. Another standard exception is reported as a
        // document that is no export, so the caller gets an invalid_document refusal in both
        // cases.
        throw invalidDocument(error, style);
    } catch (const std::exception &) {
        throw invalidDocument(SettingsExport::ImportError::notAnExport(), style);
    }
    const auto documentPresets = static_cast<std::int64_t>(decoded.settings.presets.size());
    // decoded stays whole for the repairs and the report, while this copy loses its presets.
    // Display proposals and the import itself work on the copy and so never meet a preset.
    SettingsExport exported = decoded;
    exported.settings.presets.clear();
    // A document with an empty dock list and, say, 3 presets gets its own refusal here, because
    // the user would otherwise wonder where the docks went.
    if (exported.settings.docks.empty()) {
        throw ControlError(
            ControlErrorCode::invalidDocument,
            "The document holds docks only inside its " +
                ControlEngine::plural(documentPresets, "preset") +
                "; an import from here takes over the docks on screen and no presets, so no dock "
                "would be left.",
            "Nothing was changed. The presets of a document are imported in the Moorlane "
            "settings window, where the user confirms them.",
            JSONObject{{"parameter", "document"}});
    }
    const std::vector<SettingsRepair> repairs = documentRepairs(text, decoded);

    // This one list feeds both the import context and the set of connected displays, so matching
    // and the later report judge by the same displays.
    const std::vector<ExportedDisplay> localDisplays = exportedDisplays(localResolver.displays());
    // An empty answer from the lookup means that no installed application was found. The lambda
    // holds the environment by reference, which is enough because the context does not outlive
    // this function.
    const ImportContext context(
        localDisplays, environment.homeDirectory(), environment.containerDirectory(),
        environment.runtime().facts.sandboxEvidence != RuntimeFacts::SandboxEvidence::none,
        [&environment](const std::optional<std::string> &path,
                       const std::optional<std::string> &bundleID) -> std::optional<ResolvedApp> {
            if (auto app = environment.installedApplication(path, bundleID)) {
                return ResolvedApp{app->path, app->bundleID, app->name};
            }
            return std::nullopt;
        });
    std::set<std::string> connected;
    for (const ExportedDisplay &display : localDisplays) {
        connected.insert(display.uuid);
    }

    const std::vector<DisplayProposal> proposals =
        SettingsImport::proposeDisplays(exported, context);
    // Without a display_map this stays empty, and the proposals decide alone.
    DisplayChoices choices;
    if (const std::optional<JSONObject> map = arguments.object("display_map")) {
        choices = displayChoices(*map, proposals, localResolver.displays());
    }
    // An absent argument does not equal "drop", so keep is the default; keep_known is the default
    // of the next choice in the same way.
    const MissingAppPolicy missingApps =
        arguments.choice("missing_apps", {"keep", "drop"}) == std::optional<std::string>("drop")
            ? MissingAppPolicy::drop
            : MissingAppPolicy::keep;
    const UnlistedTargetPolicy unlistedTargets =
        arguments.choice("unlisted_targets", {"keep_known", "keep_all"}) ==
                std::optional<std::string>("keep_all")
            ? UnlistedTargetPolicy::keepAll
            : UnlistedTargetPolicy::keepKnown;

    auto [imported, report] =
        SettingsImport::apply(exported, current, choices.resolutions, missingApps, unlistedTargets,
                              importPreservedKeys(), context);
    // A display_map that drops the display of every dock would leave none: refused, dry run or
    // not, saying that the map, not the document, left nothing.
    if (imported.docks.empty()) {
        throw ControlError(
            ControlErrorCode::invalidDocument,
            "The document holds " +
                ControlEngine::plural(static_cast<std::int64_t>(exported.settings.docks.size()),
                                      "dock") +
                ", but after mapping its displays no dock would be left.",
            "Nothing was changed. Keep at least one display of the document that has docks: map "
            "it to a display of this Mac or to \"keep\" instead of \"drop\".",
            JSONObject{{"parameter", "display_map"}});
    }
    // Has to come before the trial encoding, so that what is tried is the final content including
    // its icons.
    try {
        mergeIcons(imported, current);
    } catch (const SettingsExport::ImportError &error) {
        throw invalidDocument(error, style);
    }
    // The encoded form is thrown away; only a failure matters. A dry run passes here too and so
    // fails on settings that could not be stored.
    try {
        (void)SettingsStore::encode(imported);
    } catch (...) {
        throw ControlStore::controlError(std::current_exception());
    }
    const ReferenceResolver newResolver = engine.makeResolver(imported);

    // Where the docks went: those whose chosen display had no free edge stayed on their own.
    std::map<std::string, std::string> destinations;
    // Only real moves are noted: the resolution names a display, that display is connected, and it
    // is not the source itself. A document display A sent to the connected display B gives the
    // entry A to B; one matched with itself gives none.
    for (const DisplayProposal &proposal : proposals) {
        const auto chosen = choices.resolutions.find(proposal.source.uuid);
        const DisplayResolution &resolution =
            chosen != choices.resolutions.end() ? chosen->second : proposal.resolution;
        if (resolution.kind == DisplayResolution::Kind::display &&
            connected.contains(resolution.displayUUID) &&
            resolution.displayUUID != proposal.source.uuid) {
            destinations[proposal.source.uuid] = resolution.displayUUID;
        }
    }
    std::vector<DockConfig> stayed;
    // Compares each moved dock before and after by its ID. If A was to go to B but the imported
    // dock still names A, the move did not take place and the dock is noted as stayed. A dock no
    // longer in the result is not counted.
    for (const DockConfig &dock : exported.settings.docks) {
        if (!destinations.contains(dock.displayUUID)) {
            continue;
        }
        const auto found = std::ranges::find_if(
            imported.docks, [&](const DockConfig &other) { return other.id == dock.id; });
        if (found != imported.docks.end() && found->displayUUID == dock.displayUUID) {
            stayed.push_back(*found);
        }
    }
    std::vector<DockConfig> waiting;
    for (const DockConfig &dock : imported.docks) {
        const bool hasStayed = std::ranges::any_of(
            stayed, [&](const DockConfig &other) { return other.id == dock.id; });
        // Docks that stayed behind are left out, so a dock is not listed both as stayed and as
        // waiting.
        if (!connected.contains(dock.displayUUID) && !hasStayed) {
            waiting.push_back(dock);
        }
    }

    // Filled by position, so the order here must follow the members of ImportFacts. The payload
    // and the warnings are made from it before the imported settings are moved away at the end.
    const internal::ImportFacts facts{decoded, proposals, choices.resolutions, connected,   report,
                                      current, imported,  localResolver,       newResolver, stayed,
                                      waiting, repairs,   choices.warnings};
    OperationOutcome outcome;
    outcome.payload = internal::importPayload(facts, engine);
    outcome.warnings = internal::importWarnings(facts, style);

    // Returns before the confirmation is asked for, since there is nothing to confirm. The payload
    // and warnings are still delivered, but no backup is named and the call's settings are not
    // touched.
    if (imported == current) {
        outcome.summary = "Nothing to change: the docks, lists and settings on screen already are "
                          "those of the document.";
        return outcome;
    }
    const auto docks = static_cast<std::int64_t>(imported.docks.size());
    // A dry run skips only the confirmation. It continues to the end, including the assignment to
    // the call's settings, so keeping the result from being stored is up to the caller.
    const bool dryRun = call.context().dryRun || arguments.boolean("dry_run").value_or(false);
    // An absent confirm and confirm=false are treated alike. Asking this late means that a
    // document which cannot be imported is refused before anybody is asked to agree to it.
    if (!dryRun && arguments.boolean("confirm") != true) {
        const bool tool = style.value() == CallStyle::tool;
        throw ControlError(
            ControlErrorCode::confirmationRequired,
            style.name("import_settings") + " needs " + (tool ? "confirm=true" : "--confirm") +
                ": the import replaces every dock, every list and the settings of the pages "
                "Docks, Appearance and Behaviour (afterwards " +
                ControlEngine::plural(docks, "dock") + ", now " +
                std::to_string(current.docks.size()) + ").",
            tool ? "Ask the user first; dry_run=true shows what would change. If they agree, call "
                   "import_settings again with confirm=true."
                 : "Look at it first with --dry-run. To go ahead add --confirm.",
            JSONObject{{"parameter", "confirm"}});
    }

    const auto sharedItems = static_cast<std::int64_t>(imported.sharedLayout().items.size());
    // With 3 docks and 3 of them visible the text says that all are shown; with 2 visible it gives
    // that number.
    outcome.summary =
        "Imported " + ControlEngine::plural(docks, "dock") + " (" +
        (docks == report.visibleDocks
             ? std::string("all shown on the displays connected now")
             : std::to_string(report.visibleDocks) + " shown on the displays connected now") +
        "), the shared list with " + ControlEngine::plural(sharedItems, "item") +
        " and the settings of the pages Docks, Appearance and Behaviour. Everything else on this "
        "Mac is as it was. " +
        style.name("undo") + " takes the import back.";
    // Uses the resolver of the imported settings, because the warnings are about the arrangement
    // that results.
    for (std::string &warning : CoexistenceReport(environment).systemDockWarnings(newResolver)) {
        outcome.warnings.push_back(std::move(warning));
    }
    // Set only on the way to a change; the early return above leaves it empty.
    outcome.backupName = std::string(backupName);
    // Must stay last: imported is moved from here and may not be read afterwards.
    call.changeable() = std::move(imported);
    return outcome;
}

// The strings are the names under which the operations are called. Messages above pass
// "import_settings" to the call style, so a renamed operation has to be renamed there too.
void addTransferOperations(OperationHandlers &handlers) {
    handlers.add("export_settings", &TransferOperations::exportSettings);
    handlers.add("import_settings", &TransferOperations::importSettings);
}

} // namespace moorlane
