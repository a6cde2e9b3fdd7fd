/*
 * Performs the Shortcuts actions and the Focus filter on the manager. Where an entity is given,
 * its identifier is looked up in the present settings first, and the name it carries serves mainly
 * for the messages. Changes then go through DockIntentRunner, the intent plan or the manager
 * itself, and a refusal leaves as a thrown DockIntentFailure, so a returned outcome means the
 * request was accepted. Listing and status only read, from one copy of the settings per call.
 */
#include "Moorlane/intents/DockIntents.h"

#include "Moorlane/intents/DockIntentRunner.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"

namespace moorlane {

namespace {

using platform::IntentDialog;
using platform::IntentOutcome;

// The common first step of the preset, tab and tile intents: the manager still runs.
void requireRunning(const DockManager &manager) {
    if (manager.didShutDown()) {
        throw DockIntentFailure::notReady();
    }
}

// Builds the lines in a fixed order: visibility, the loaded preset if there is one, then one line
// per dock. A dock that is on, hides itself and has a tab named Music reads "On, hides
// automatically, Tab “Music”" after its label.
std::vector<std::string> statusLines(DockManager &manager) {
    const DockSettings settings = manager.settings.value();
    std::vector<std::string> lines;
    lines.push_back(StringTables::lookup(manager.docksHiddenByShortcut.value() ? "Docks hidden"
                                                                               : "Docks shown"));
    // Two lookups, because a loaded slot may be recorded while no preset is found for it; the line
    // is then left out.
    if (const auto slot = settings.loadedPresetSlot()) {
        if (const auto preset = settings.preset(*slot)) {
            lines.push_back(formatText("Preset “%@” loaded", {DockManager::presetTitle(*preset)}));
        }
    }
    for (const DockStatus &status : DockIntentPlan::status(settings)) {
        const std::optional<DockConfig> dock = settings.dock(status.dockID);
        if (!dock) {
            continue;
        }
        std::string parts = StringTables::lookup(status.enabled ? "On" : "Off");
        if (status.autohide) {
            parts += ", " + StringTables::lookup("hides automatically");
        }
        // A dock without a tab name gets no tab part, rather than an empty pair of quotes.
        if (status.tabName) {
            parts += ", " + formatText("Tab “%@”", {*status.tabName});
        }
        lines.push_back(formatText("%@: %@", {dockLabel(manager, *dock), parts}));
    }
    if (settings.docks.empty()) {
        lines.push_back(StringTables::lookup("There is no dock."));
    }
    return lines;
}

} // namespace

IntentOutcome DockIntents::showDocks(DockManager &manager) {
    DockIntentRunner::setVisibility(manager, DockVisibilityRequest::show);
    return {{}, IntentDialog::key("Docks shown")};
}

IntentOutcome DockIntents::hideDocks(DockManager &manager) {
    DockIntentRunner::setVisibility(manager, DockVisibilityRequest::hide);
    return {{}, IntentDialog::key("Docks hidden")};
}

IntentOutcome DockIntents::toggleDocks(DockManager &manager) {
    // The runner answers whether the docks are hidden, the intent whether they are shown, hence
    // the negation: toggling hidden docks gives hidden false and the value true.
    const bool hidden = DockIntentRunner::setVisibility(manager, DockVisibilityRequest::toggle);
    return {!hidden, IntentDialog::key(hidden ? "Docks hidden" : "Docks shown")};
}

// Fills two results side by side: lines, the plain labels for the value, and text, the sentence
// for the dialog. With dock A on and dock B off, lines holds A and B while text is "A, B (off)".
IntentOutcome DockIntents::listDocks(DockManager &manager) {
    const DockSettings settings = manager.settings.value();
    std::vector<std::string> lines;
    std::string text;
    for (const DockStatus &status : DockIntentPlan::status(settings)) {
        const std::optional<DockConfig> dock = settings.dock(status.dockID);
        if (!dock) {
            continue;
        }
        std::string line = dockLabel(manager, *dock);
        // An empty lines marks the first dock, which gets no comma before it; so the label may be
        // added to lines only after this step.
        text +=
            (lines.empty() ? "" : ", ") + (status.enabled ? line : formatText("%@ (off)", {line}));
        lines.push_back(std::move(line));
    }
    if (lines.empty()) {
        text = StringTables::lookup("There is no dock.");
    }
    // Put in front last, so it also covers the case without docks: "Docks hidden. There is no
    // dock."
    if (manager.docksHiddenByShortcut.value()) {
        text = formatText("Docks hidden. %@", {text});
    }
    return {std::move(lines), IntentDialog::ready(std::move(text))};
}

IntentOutcome DockIntents::status(DockManager &manager) {
    std::string text = DockIntentPlan::statusText(statusLines(manager));
    // The same text is both value and dialog, so it is copied here and not moved.
    return {text, IntentDialog::ready(text)};
}

IntentOutcome DockIntents::switchDock(DockManager &manager, const DockEntity &dock,
                                      DockSwitchChoice state) {
    // The title comes from the runner, which reads it after the change, so a dock renamed since
    // the entity was made is shown under its present name.
    const auto [title, on] =
        DockIntentRunner::switchDock(manager, dock, DockSwitchSetting::enabled, state);
    return {on, IntentDialog::ready(formatText(on ? "%@ is on" : "%@ is off", {title}))};
}

IntentOutcome DockIntents::setDockAutohide(DockManager &manager, const DockEntity &dock,
                                           DockSwitchChoice state) {
    const auto [title, hides] =
        DockIntentRunner::switchDock(manager, dock, DockSwitchSetting::autohide, state);
    return {hides, IntentDialog::ready(
                       formatText(hides ? "%@ hides automatically" : "%@ stays visible", {title}))};
}

IntentOutcome DockIntents::loadPreset(DockManager &manager, const DockPresetEntity &preset) {
    const std::string gone =
        formatText("The preset “%@” no longer exists. Nothing was changed.", {preset.name});
    requireRunning(manager);
    // Kept as a copy from before the load, so the dialog can name the preset by its stored title
    // and not by the entity's older one.
    const std::optional<DockPreset> stored = manager.settings->preset(preset.id);
    if (!stored) {
        throw DockIntentFailure(gone);
    }
    if (!manager.loadPreset(static_cast<int>(preset.id))) {
        throw DockIntentFailure(DockIntentRunner::notSaved());
    }
    return {
        {},
        IntentDialog::ready(formatText("Preset “%@” loaded", {DockManager::presetTitle(*stored)}))};
}

IntentOutcome DockIntents::switchTab(DockManager &manager, const DockTabEntity &tab) {
    const std::string gone =
        formatText("The tab “%@” no longer exists in this dock. Nothing was changed.", {tab.name});
    // An identifier that does not yield two UUIDs gets the same answer as a missing tab, and gets
    // it before the manager is asked whether it runs.
    const auto ids = tab.ids();
    if (!ids) {
        throw DockIntentFailure(gone);
    }
    requireRunning(manager);
    const std::vector<TabChoice> choices = DockIntentPlan::tabChoices(manager.settings.value());
    // Dock and tab must match in the same choice: a tab that now belongs to another dock counts as
    // gone.
    const bool offered = std::any_of(choices.begin(), choices.end(), [&ids](const TabChoice &c) {
        return c.dockID == ids->first && c.tabID == ids->second;
    });
    if (!offered) {
        throw DockIntentFailure(gone);
    }
    // The manager takes the tab first and the dock second, the reverse of the order in the
    // identifier. A selected and a deferred request both end in the dialog below; the other two
    // results throw.
    switch (manager.requestTabSelection(ids->second, ids->first)) {
    case DockManager::TabSelectionRequest::selected:
    case DockManager::TabSelectionRequest::deferred:
        break;
    case DockManager::TabSelectionRequest::draggingBlocked:
        throw DockIntentFailure(StringTables::lookup("An item is being dragged right now. Nothing "
                                                     "was changed. Try again when it is dropped."));
    case DockManager::TabSelectionRequest::notApplied:
        throw DockIntentFailure(DockIntentRunner::notSaved());
    }
    return {{}, IntentDialog::ready(formatText("Tab “%@” shown", {tab.name}))};
}

IntentOutcome DockIntents::triggerActionTile(DockManager &manager, const ActionTileEntity &tile) {
    const std::string gone =
        formatText("The tile “%@” no longer exists. Nothing was changed.", {tile.name});
    const auto ids = tile.ids();
    if (!ids) {
        throw DockIntentFailure(gone);
    }
    requireRunning(manager);
    // Searches the tiles offered now, and hands the manager the item as the settings hold it, with
    // its present title, so an edited tile runs in its edited form. Falling out of the loop means
    // that no tile matched both UUIDs.
    for (const ActionTileChoice &choice :
         DockIntentPlan::actionTileChoices(manager.settings.value())) {
        if (choice.dockID == ids->first && choice.item.id == ids->second) {
            const std::string title = tileTitle(choice);
            manager.triggerActionTile(choice.item, title, choice.dockID);
            return {{}, IntentDialog::ready(formatText("“%@” done", {title}))};
        }
    }
    throw DockIntentFailure(gone);
}

void DockFocusFilter::perform(DockManager &manager, bool hideDocks,
                              const std::optional<DockPresetEntity> &preset) {
    const FocusPlan plan = DockIntentPlan::focus(
        hideDocks, preset ? std::optional<std::int64_t>(preset->id) : std::nullopt);
    // Only applied returns. The preset failure leaves the switch and is thrown at the end, so no
    // path leaves the function quietly without the plan having been applied.
    switch (DockIntentPlan::apply(plan, manager)) {
    case FocusApplyOutcome::applied:
        return;
    case FocusApplyOutcome::notReady:
        throw DockIntentFailure::notReady();
    case FocusApplyOutcome::presetNotLoaded:
        break;
    }
    throw DockIntentFailure(DockIntentRunner::presetNotLoaded());
}

platform::FocusFilterRepresentation
DockFocusFilter::representation(bool hideDocks, const std::optional<DockPresetEntity> &preset) {
    // Works without a manager, so the preset shows under the name its entity carries, which may be
    // older than the stored one.
    return {hideDocks ? "Docks hidden" : "Docks shown",
            preset ? std::optional<std::string>(preset->name) : std::nullopt};
}

const std::array<platform::AppShortcut, 4> &MoorlaneShortcuts::appShortcuts() {
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    // The size 4 is also part of the declared return type: a fifth entry needs both changed, and a
    // removed one would leave an empty shortcut at the end.
    static const std::array<platform::AppShortcut, 4> shortcuts = {{
        {"ToggleDocksIntent", "Toggle docks in ", "Toggle Docks", "dock.rectangle"},
        {"ShowDocksIntent", "Show docks in ", "Show Docks", "eye"},
        {"HideDocksIntent", "Hide docks in ", "Hide Docks", "eye.slash"},
        {"ListDocksIntent", "List docks in ", "List Docks", "list.bullet"},
    }};
    return shortcuts;
}

} // namespace moorlane
