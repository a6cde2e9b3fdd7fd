/*
 * Builds the whole answer to get_state from settings that are already loaded and from what the
 * environment can tell about the machine. The registered handler makes a short-lived StateReport
 * for the call; getState then sets up one resolver and hands it to the report helpers, so displays
 * and docks are named alike in every section that uses it. The payload is filled section by
 * section, and the count of docks showing the shared list is gathered on the way and passed to
 * summaryOf for the one-sentence summary. Warnings are added last and do not alter the payload.
 */
#include "control/engine/StateReport.h"

#include "control/engine/CoexistenceReport.h"
#include "control/engine/ControlEngine.h"
#include "control/engine/DockReports.h"
#include "control/engine/ListGuards.h"
#include "control/engine/OptionOperations.h"
#include "control/engine/PresetReports.h"
#include "control/foundation/OptionTable.h"
#include "foundation/Unicode.h"

#include <algorithm>

namespace moorlane {
namespace {

// Paths are bytes; the report is JSON, which holds only valid UTF-8.
std::string repairedPath(std::string_view path) { return unicode::repairUtf8(path); }

// The caller passes in how many docks show the shared list, because getState has already worked
// that out for "shared_shown_by"; the sentence and the payload therefore cannot disagree.
std::string summaryOf(const DockSettings &settings, const DisplayDirectory &displays,
                      std::int64_t shared) {
    const std::vector<DisplayEntry> &entries = displays.entries();
    const auto connected = static_cast<std::int64_t>(std::ranges::count_if(
        entries, [](const DisplayEntry &entry) { return entry.isConnected; }));
    // When visibility is unknown, a count of connected displays would mislead, so the number of
    // entries is given instead. Two entries then read "No display visible to this process (2 known
    // from the settings file), ".
    std::string summary = displays.visibilityKnown()
                              ? ControlEngine::plural(connected, "display") + " connected, "
                              : "No display visible to this process (" +
                                    std::to_string(entries.size()) +
                                    " known from the settings file), ";
    const auto docks = static_cast<std::int64_t>(settings.docks.size());
    summary += ControlEngine::plural(docks, "dock");
    // With no docks the bracket is left out altogether, and the text goes straight on to the
    // shared list.
    if (docks > 0) {
        const auto macOS = static_cast<std::int64_t>(std::ranges::count_if(
            settings.docks, [](const DockConfig &dock) { return dock.mirrorsSystemDock == true; }));
        summary += " (";
        if (macOS > 0) {
            summary +=
                std::to_string(macOS) + (macOS == 1 ? " shows" : " show") + " the macOS Dock, ";
        }
        // Individual docks are the remainder and are not counted themselves. With 4 docks, 2 of
        // them showing the macOS Dock and 1 the shared list, 4 - 1 - 2 leaves 1: "4 docks (2 show
        // the macOS Dock, 1 mirrored, 1 individual)".
        summary += std::to_string(shared) + " mirrored, " + std::to_string(docks - shared - macOS) +
                   " individual)";
    }
    return summary + ", shared list with " +
           ControlEngine::plural(static_cast<std::int64_t>(settings.sharedLayout().items.size()),
                                 "item") +
           ".";
}

} // namespace

StateReport::StateReport(ControlEnvironment &environment, CallStyle style)
    : environment_(environment), style_(style) {}

OperationOutcome StateReport::getState(const DockSettings &settings,
                                       const ControlContext &context) const {
    // Reads the settings in place: a copy of a file of many known displays costs as much as
    // reading it.
    const ReferenceResolver resolver =
        ReferenceResolver::over(settings, environment_, style_, environment_.homeDirectory());
    const DisplayDirectory &displays = resolver.displays();
    const CoexistenceReport coexistence(environment_);
    const DockReports docks(environment_, style_);
    const PresetReports presets(environment_, style_);
    const ListGuards guards(environment_, style_);
    const std::optional<bool> running = environment_.appIsRunning();

    JSONObject payload{
        {"app", JSONObject{{"name", "Moorlane"},
                           {"sandboxed", environment_.runtime().sandboxed()},
                           {"running", running ? JSONValue(*running) : JSONValue()}}},
        {"assistant_access", settings.assistantAccess}};
    // Both keys are absent, not null, when the context has no settings path, so a reader of the
    // payload must allow for that.
    if (context.settingsPath) {
        payload.set("settings_file", repairedPath(*context.settingsPath));
        payload.set("settings_file_exists", context.settingsFileExists);
    }
    // True only if context.read is set, which is what lets the migration warning further down
    // dereference context.read without testing it again.
    const bool migrating = context.read && context.read->outcome.kind() ==
                                               SettingsRead::Outcome::Kind::migrationPending;
    if (context.read) {
        const SettingsLocation &location = context.read->location;
        payload.set("effective_settings_file", repairedPath(location.effectiveURL.filePath()));
        // Unlike the settings file keys above, this one is present and null when there is no older
        // file, so "no legacy source" can be told from "nothing was read".
        payload.set("legacy_source_file",
                    location.legacySourceURL
                        ? JSONValue(repairedPath(location.legacySourceURL->filePath()))
                        : JSONValue());
        payload.set("migration_pending", migrating);
    }

    JSONValue::Array displayObjects;
    for (const DisplayEntry &entry : displays.entries()) {
        displayObjects.push_back(docks.displayJSON(entry, resolver));
    }
    payload.set("displays", JSONValue(std::move(displayObjects)));
    payload.set("system_dock", coexistence.systemDockJSON(resolver));

    payload.set("docks", JSONValue(docks.docksJSON(settings, resolver)));

    JSONValue::Array sharedItems;
    for (const DockItem &item : settings.sharedLayout().items) {
        sharedItems.emplace_back(ReferenceResolver::name(item));
    }
    payload.set("shared_items", JSONValue(std::move(sharedItems)));
    // The docks that show the shared list, without copying their tab sets.
    JSONValue::Array shownBy;
    for (const DockConfig &dock : settings.docks) {
        if (dock.contentSource() == DockContentSource::shared) {
            shownBy.emplace_back(resolver.reference(dock));
        }
    }
    // The size has to be taken before the next line moves the array into the payload.
    const auto showingShared = static_cast<std::int64_t>(shownBy.size());
    payload.set("shared_shown_by", JSONValue(std::move(shownBy)));
    payload.set("shared_tabs", ListGuards::tabsJSON(settings.sharedTabs));

    JSONObject options;
    // Driven by the option table, so an option added there shows up here without a change to this
    // file.
    for (const ControlOption &option : OptionTable::all()) {
        options.set(option.key, OptionOperations::optionValue(option, settings, displays));
    }
    payload.set("options", std::move(options));
    payload.set("presets", presets.presetsJSON(settings, displays));
    payload.set("shortcuts", presets.shortcutsJSON(settings));

    OperationOutcome outcome;
    outcome.summary = summaryOf(settings, displays, showingShared);
    outcome.payload = std::move(payload);
    // Each condition below is tested by itself, so several warnings can appear together, in this
    // order: missing file, changes switched off, migration, then those of the coexistence report
    // and the list guards.
    if (!context.settingsFileExists) {
        outcome.warnings.emplace_back(
            "The settings file does not exist yet; this is the state Moorlane starts with. The "
            "first change creates the file. Until then name docks as \"<display>/<edge>\" rather "
            "than by id: the app assigns its own ids if it creates the file first.");
    }
    if (!settings.assistantAccess) {
        outcome.warnings.emplace_back(
            "The user has switched off changes by assistants and the command line (settings "
            "window, \"AI & Automation\"). Reading works; every changing call fails with "
            "disabled_by_user.");
    }
    // A pending migration alone is not enough: the text names the older file, so its location must
    // be known too.
    if (migrating && context.read->location.legacySourceURL) {
        const SettingsLocation &location = context.read->location;
        outcome.warnings.push_back(
            "These settings come from an older settings file (" +
            repairedPath(location.legacySourceURL->filePath()) +
            "), shown in the form with tabs. The first change writes " +
            repairedPath(location.effectiveURL.filePath()) +
            " next to it; the older file stays exactly as it is and is not updated any more.");
    }
    for (std::string &warning : coexistence.situationWarnings(resolver)) {
        outcome.warnings.push_back(std::move(warning));
    }
    for (std::string &warning : guards.mirrorWarnings(settings, resolver)) {
        outcome.warnings.push_back(std::move(warning));
    }
    return outcome;
}

// The handler takes call.settings(), the reading access, where a changing operation such as
// updateDock asks for call.changeable(). The StateReport is a temporary that lasts until getState
// has returned its outcome.
void addStateReportOperations(OperationHandlers &handlers) {
    handlers.add("get_state", [](ControlEngine &engine, OperationCall &call) {
        return StateReport(engine.environment(), engine.style())
            .getState(call.settings(), call.context());
    });
}

} // namespace moorlane
