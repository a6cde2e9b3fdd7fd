/*
 * Turns Shortcuts and Focus requests into changes of the docks, and settings into the choices and
 * status lines offered there. A Focus change takes two steps: focus builds a plan, and apply
 * carries it out on a DockFocusTarget. switchDock instead works out the new value and sends it
 * through ControlEngine as an update_dock call, replacing the caller's settings only on success.
 * The remaining functions read settings without changing them.
 */
#include "control/intents/DockIntentPlan.h"

#include "control/engine/ControlEngine.h"
#include "control/foundation/JSONValue.h"
#include "control/store/ControlContext.h"
#include "core/settings/DockSettings.h"

namespace moorlane {

namespace {

// The tab set a dock offers to Shortcuts: none for a mirror of the macOS Dock or a dock whose
// own set is not made yet.
const DockTabSet *offeredTabSet(const DockConfig &dock, const DockSettings &settings) {
    if (dock.mirrorsSystemDock == true) {
        return nullptr;
    }
    // The shared set is returned by address, not copied, so the settings must outlive the pointer.
    // Callers test for null before they read the tabs.
    return dock.usesOwnItems ? dock.ownTabs.set() : &settings.sharedTabs;
}

bool effectiveAutohide(const DockSettings &settings, const Uuid &dockID) {
    const std::optional<DockConfig> dock = settings.dock(dockID);
    // A dock's own value wins even when it is false; the general setting applies when the dock has
    // none or the ID is unknown.
    return dock && dock->autohide ? *dock->autohide : settings.autohide;
}

} // namespace

bool hidesDocks(DockVisibilityRequest request, bool currentlyHidden) {
    switch (request) {
    case DockVisibilityRequest::show:
        return false;
    case DockVisibilityRequest::hide:
        return true;
    case DockVisibilityRequest::toggle:
        break;
    }
    // Only toggle looks at the current state, so repeating show or hide changes nothing further.
    return !currentlyHidden;
}

bool switchValue(DockSwitchRequest request, bool current) {
    switch (request) {
    case DockSwitchRequest::on:
        return true;
    case DockSwitchRequest::off:
        return false;
    case DockSwitchRequest::toggle:
        break;
    }
    return !current;
}

FocusPlan DockIntentPlan::focus(bool hideDocks, std::optional<std::int64_t> presetSlot) {
    FocusPlan plan;
    plan.hideDocks = hideDocks;
    // A slot outside 1 to 3 is dropped, not reported: slot 4 yields a plan that still hides or
    // shows the docks but loads no preset. The check also keeps the later cast to int within
    // range.
    if (presetSlot && *presetSlot >= 1 && *presetSlot <= 3) {
        plan.presetSlot = presetSlot;
    }
    return plan;
}

FocusApplyOutcome DockIntentPlan::apply(const FocusPlan &plan, DockFocusTarget &target) {
    if (!target.acceptsIntentChanges()) {
        return FocusApplyOutcome::notReady;
    }
    // The preset comes before the visibility, so a failed load leaves the docks as they were.
    // Without a slot, loadPreset is not called at all.
    if (plan.presetSlot && !target.loadPreset(static_cast<int>(*plan.presetSlot))) {
        return FocusApplyOutcome::presetNotLoaded;
    }
    // A refusal here reports notReady even if the preset has just been loaded; that load is not
    // undone.
    return target.setDocksHiddenByShortcut(plan.hideDocks) ? FocusApplyOutcome::applied
                                                           : FocusApplyOutcome::notReady;
}

DockSwitchOutcome DockIntentPlan::switchDock(const Uuid &dockID, DockSwitchSetting setting,
                                             DockSwitchRequest request, DockSettings &settings,
                                             std::shared_ptr<ControlEnvironment> environment) {
    // An unknown dock counts as not enabled, so a toggle then asks for true and the engine's
    // answer decides the outcome.
    bool current = false;
    if (setting == DockSwitchSetting::enabled) {
        const std::optional<DockConfig> dock = settings.dock(dockID);
        current = dock && dock->enabled;
    } else {
        current = effectiveAutohide(settings, dockID);
    }
    const bool value = switchValue(request, current);

    JSONObject arguments{{"dock", dockID.text()}};
    if (setting == DockSwitchSetting::enabled) {
        // The two arguments differ in form: enabled travels as a JSON boolean, autohide as the
        // word "on" or "off".
        arguments.set("enabled", JSONValue(value));
    } else {
        arguments.set("autohide", JSONValue(value ? "on" : "off"));
    }

    // The call runs on a copy with assistantAccess switched on, whatever the user chose. On an
    // error the copy is dropped and the caller's settings stay untouched.
    DockSettings working = settings;
    working.assistantAccess = true;
    // The engine keeps the environment behind a snapshot, so each fact is read once, lazily.
    ControlEngine engine(std::move(environment), CallStyle::tool);
    const ControlContext context(std::nullopt, true, false);
    const ControlResult result = engine.execute("update_dock", arguments, working, context);
    if (result.error) {
        return DockSwitchOutcome::failure(*result.error);
    }
    // Must come before the copy is stored; otherwise using a shortcut would leave assistantAccess
    // switched on.
    working.assistantAccess = settings.assistantAccess;
    settings = std::move(working);
    return DockSwitchOutcome::success(value);
}

std::vector<TabChoice> DockIntentPlan::tabChoices(const DockSettings &settings) {
    std::vector<TabChoice> choices;
    for (const DockConfig &dock : settings.docks) {
        const DockTabSet *set = offeredTabSet(dock, settings);
        // With fewer than two tabs there is nothing to switch between. A shared set is listed once
        // for each dock that offers it, told apart by the dock ID.
        if (set == nullptr || set->tabs.size() < 2) {
            continue;
        }
        for (const DockTab &tab : set->tabs) {
            choices.push_back(TabChoice{dock.id, tab.id, tab.name});
        }
    }
    return choices;
}

std::vector<ActionTileChoice> DockIntentPlan::actionTileChoices(const DockSettings &settings) {
    std::vector<ActionTileChoice> choices;
    for (const DockConfig &dock : settings.docks) {
        if (dock.actionPad != true) {
            continue;
        }
        for (const DockItem &item : settings.layout(dock.id).items) {
            // The kind alone is not enough: the action is dereferenced below, so an action item
            // without one is left out.
            if (item.kind == DockItemKind::action && item.action) {
                choices.push_back(ActionTileChoice{dock.id, item, *item.action});
            }
        }
    }
    return choices;
}

// Only the perform result carries the action. The three kinds named here return just their tag, so
// the caller must keep the action it passed in.
ActionTileRun DockIntentPlan::run(const DockAction &action) {
    switch (action.kind) {
    case DockActionKind::ejectVolumes:
        return {ActionTileRun::Kind::needsDriveChoice};
    case DockActionKind::sequence:
        return {ActionTileRun::Kind::sequence};
    case DockActionKind::launcher:
        return {ActionTileRun::Kind::launcher};
    default:
        return {ActionTileRun::Kind::perform, action};
    }
}

std::vector<DockStatus> DockIntentPlan::status(const DockSettings &settings) {
    std::vector<DockStatus> statuses;
    statuses.reserve(settings.docks.size());
    for (const DockConfig &dock : settings.docks) {
        // Follows the same fallback as effectiveAutohide, without looking the dock up again.
        DockStatus status{dock.id, dock.enabled,
                          dock.autohide ? *dock.autohide : settings.autohide};
        const DockTabSet *set = offeredTabSet(dock, settings);
        if (set != nullptr && set->tabs.size() >= 2) {
            // tabName keeps its initial value unless the dock offers at least two tabs and the
            // shown tab's ID is found among them.
            if (const auto shown = settings.shownTab(dock.id)) {
                for (const DockTab &tab : set->tabs) {
                    if (tab.id == shown->tabID) {
                        status.tabName = tab.name;
                        break;
                    }
                }
            }
        }
        statuses.push_back(std::move(status));
    }
    return statuses;
}

std::string DockIntentPlan::statusText(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) {
        // Compares addresses, not text, so a later line that repeats the first one still gets its
        // space.
        if (&line != &lines.front()) {
            text += ' ';
        }
        text += line;
        // Lines that already end a sentence, including with the ideographic full stop, get no
        // second mark: "Dock on" and "Hidden!" become "Dock on. Hidden!". An empty line adds a
        // lone full stop.
        const bool closed = line.ends_with('.') || line.ends_with('!') || line.ends_with('?') ||
                            line.ends_with("\u3002");
        if (!closed) {
            text += '.';
        }
    }
    return text;
}

} // namespace moorlane
