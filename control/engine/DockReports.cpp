/*
 * Builds the JSON of docks and displays and answers the two listing operations with it. Each
 * listing makes a resolver that reads the caller's settings in place, so those settings must stay
 * unchanged while the report is built. docksJSON works out one coexistence plan and hands it to
 * dockJSON for each dock, while the shorter dockJSON works out a plan for its single dock. Global
 * fallbacks come from the resolver's settings, and facts about the macOS Dock come from the
 * environment.
 */
#include "control/engine/DockReports.h"

#include "control/engine/CoexistenceReport.h"
#include "control/engine/ControlEngine.h"
#include "control/engine/ItemConstruction.h"
#include "control/engine/ItemReports.h"
#include "control/engine/ListGuards.h"
#include "control/foundation/internal/Words.h"
#include "foundation/Unicode.h"

#include <algorithm>

namespace moorlane {
namespace {

// A missing id becomes a null value, so the key stays in the object and reads as "nothing
// selected".
JSONValue optionalText(const std::optional<Uuid> &id) {
    return id ? JSONValue(id->text()) : JSONValue();
}

// Showing the macOS Dock is tested first and wins over usesOwnItems. dockJSON picks the item list
// in the same order, so a change to one must be made to the other, or the word and the items
// disagree.
std::string_view contentWord(const DockConfig &dock) {
    if (dock.mirrorsSystemDock == true) {
        return "macos_dock";
    }
    return dock.usesOwnItems ? "own" : "shared";
}

// The same three cases in the older vocabulary. "mirrored" means the shared list here; a dock that
// shows the macOS Dock reads "macos_dock" under both keys.
std::string_view modeWord(const DockConfig &dock) {
    if (dock.mirrorsSystemDock == true) {
        return "macos_dock";
    }
    return dock.usesOwnItems ? "individual" : "mirrored";
}

// substr cuts at the end of the text, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

DockReports::DockReports(ControlEnvironment &environment, CallStyle style)
    : environment_(environment), style_(style) {}

std::vector<std::string> DockReports::freeEdges(const DockSettings &settings,
                                                std::string_view displayUUID) {
    std::vector<std::string> free;
    // The order of this list is the order in the report. A display on which no dock is found gets
    // all four edges.
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right}) {
        if (!settings.dock(displayUUID, edge)) {
            free.emplace_back(rawValue(edge));
        }
    }
    return free;
}

JSONValue DockReports::dockJSON(const DockConfig &dock, const ReferenceResolver &resolver,
                                bool detail) const {
    const CoexistenceReport coexistence(environment_);
    // The plan is made from the resolver's own settings, the ones the overload below reads for
    // everything else.
    return dockJSON(dock, resolver, detail,
                    coexistence.coexistencePlan(resolver.settings(), resolver));
}

JSONValue DockReports::dockJSON(const DockConfig &dock, const ReferenceResolver &resolver,
                                bool detail, const Coexistence::Plan &plan) const {
    const DockSettings &settings = resolver.settings();
    const DisplayDirectory &displays = resolver.displays();
    // Null for a display the directory does not know. The dock is still reported then, with the
    // bare UUID as "display" and as not connected.
    const DisplayEntry *entry = displays.entry(dock.displayUUID);
    // The effective values follow the dock as the settings hold it; the "_own" flags follow the
    // dock as given.
    // Looked up in place: copying a dock copies its tab sets.
    const auto found = std::ranges::find(settings.docks, dock.id, &DockConfig::id);
    // Points into the resolver's settings, and is null when they hold no dock with this id. The
    // effective values then fall back to the global ones: a given dock with autohide on, absent
    // from settings whose global value is off, reads "autohide" false and "autohide_own" true.
    const DockConfig *stored = found == settings.docks.end() ? nullptr : &*found;

    JSONObject object{
        {"id", dock.id.text()},
        {"ref", resolver.reference(dock)},
        {"display", entry ? entry->alias : dock.displayUUID},
        {"display_name", entry ? entry->name : std::string("Unknown display")},
        {"display_connected", entry != nullptr && entry->isConnected},
        {"edge", rawValue(dock.edge)},
        {"alignment", rawValue(dock.alignment)},
        {"enabled", dock.enabled},
        {"content", contentWord(dock)},
        {"mode", modeWord(dock)},
        {"icon_size", JSONValue::number(settings.effectiveAppearance(dock.id).iconSize)},
        {"icon_size_own", dock.usesOwnIconSize()},
        {"full_screen",
         rawValue(stored && stored->fullScreenBehavior ? *stored->fullScreenBehavior
                                                       : settings.fullScreenBehavior)},
        {"full_screen_own", dock.fullScreenBehavior.has_value()},
        {"autohide", stored && stored->autohide ? *stored->autohide : settings.autohide},
        {"autohide_own", dock.autohide.has_value()}};

    const std::vector<std::string> reasons =
        CoexistenceReport(environment_).hiddenReasons(dock, resolver, plan);
    if (!reasons.empty()) {
        object.set("shown", false);
        object.set("not_shown_because", JSONValue::strings(reasons));
    } else {
        // An empty list of reasons proves that the dock shows only if the displays can be seen;
        // otherwise the answer stays null.
        object.set("shown", displays.visibilityKnown() ? JSONValue(true) : JSONValue());
    }

    std::optional<DockLayout> systemDock;
    if (dock.mirrorsSystemDock == true) {
        systemDock = environment_.systemDockItems();
    }
    // One branch makes a fresh DockLayout, so the whole expression yields a temporary, and binding
    // it to a const reference keeps it alive to the end of the function. An unreadable macOS Dock
    // gives an empty list here; "items_readable" below tells that apart from a Dock that holds
    // nothing.
    const DockLayout &items = dock.mirrorsSystemDock == true
                                  ? (systemDock ? *systemDock : DockLayout())
                              : dock.usesOwnItems ? dock.items()
                                                  : settings.sharedLayout();
    if (detail) {
        const ItemConstruction construction(environment_, style_);
        object.set("items", ItemReports(construction).itemsJSON(items));
    } else {
        JSONValue::Array names;
        names.reserve(items.items.size());
        for (const DockItem &item : items.items) {
            names.emplace_back(ReferenceResolver::name(item));
        }
        object.set("items", JSONValue(std::move(names)));
    }

    // The tab the settings resolve for this dock. The two selected ids are the dock's stored
    // choices, one for each kind of list, so one can be set without being the active tab.
    const std::optional<DockSettings::ShownTab> shown = settings.shownTab(dock.id);
    object.set("selected_shared_tab_id", optionalText(dock.selectedSharedTabID));
    object.set("selected_own_tab_id", optionalText(dock.selectedOwnTabID));
    object.set("active_tab_id", shown ? JSONValue(shown->tabID.text()) : JSONValue());
    object.set("tab_selection_style", rawValue(dock.effectiveTabSelectionStyle()));
    // Strip visibility can follow the global setting and so carries an "_own" flag. The selection
    // style and the switcher are asked of the dock alone and have none.
    object.set("tab_strip_visibility",
               rawValue(stored && stored->tabStripVisibility ? *stored->tabStripVisibility
                                                             : settings.tabStripVisibility));
    object.set("tab_strip_visibility_own", dock.tabStripVisibility.has_value());
    object.set("tab_switcher", rawValue(dock.effectiveTabSwitcher()));
    if (dock.mirrorsSystemDock == true) {
        object.set("items_readable", systemDock.has_value());
    }
    return object;
}

JSONValue DockReports::displayJSON(const DisplayEntry &entry,
                                   const ReferenceResolver &resolver) const {
    const DisplayDirectory &displays = resolver.displays();
    JSONObject object{
        {"index", entry.index},
        {"alias", entry.alias},
        {"name", entry.name},
        {"uuid", entry.uuid},
        {"main", entry.isMain},
        {"built_in", entry.isBuiltIn},
        {"connected", displays.visibilityKnown() ? JSONValue(entry.isConnected) : JSONValue()}};
    if (entry.isConnected) {
        object.set("asleep", entry.isAsleep);
    }
    // Depends on the frame alone, not on the connection; without a frame the key is left out
    // rather than filled with zeros.
    if (entry.frame) {
        object.set("frame", JSONObject{{"x", JSONValue::number(entry.frame->x)},
                                       {"y", JSONValue::number(entry.frame->y)},
                                       {"width", JSONValue::number(entry.frame->width)},
                                       {"height", JSONValue::number(entry.frame->height)}});
    }
    object.set("position", displays.position(entry));
    if (entry.isConnected) {
        object.set("system_dock_edge",
                   entry.systemDockEdge ? JSONValue(rawValue(*entry.systemDockEdge)) : JSONValue());
        // Left out when the environment names no home display, since false would claim that the
        // home is another display.
        if (const std::optional<std::string> home = environment_.systemDockDisplayUUID()) {
            object.set("system_dock_home", *home == entry.uuid);
        }
    }
    JSONValue::Array docks;
    for (const DockConfig &dock : resolver.settings().docks) {
        // Takes the docks in zones too, whereas "free_edges" counts edge docks only. A display
        // with one bottom dock and one zone dock lists two docks and still three free edges.
        if (unicode::textEquals(dock.displayUUID, entry.uuid)) {
            docks.emplace_back(resolver.reference(dock));
        }
    }
    object.set("docks", JSONValue(std::move(docks)));
    object.set("free_edges", JSONValue::strings(freeEdges(resolver.settings(), entry.uuid)));
    return object;
}

OperationOutcome DockReports::listDisplays(const DockSettings &settings) const {
    // Reads the settings in place: a copy of a file of many known displays costs as much as
    // reading it.
    const ReferenceResolver resolver =
        ReferenceResolver::over(settings, environment_, style_, environment_.homeDirectory());
    const std::vector<DisplayEntry> &entries = resolver.displays().entries();
    const auto n = static_cast<std::int64_t>(entries.size());
    const auto c = static_cast<std::int64_t>(std::ranges::count_if(
        entries, [](const DisplayEntry &entry) { return entry.isConnected; }));
    OperationOutcome outcome;
    if (resolver.displays().visibilityKnown()) {
        outcome.summary = ControlEngine::plural(c, "display") + " connected";
        // With three known displays of which one is connected, n is 3 and c is 1, and the text
        // gains ", 2 known but not connected".
        if (n > c) {
            outcome.summary += ", " + std::to_string(n - c) + " known but not connected";
        }
    } else {
        outcome.summary = "No display visible to this process, " + std::to_string(n) +
                          " known from the "
                          "settings file";
    }
    // Without entries the sentence ends here, so no colon stands before an empty list.
    if (n == 0) {
        outcome.summary += ".";
    } else {
        std::vector<std::string> aliases;
        for (const DisplayEntry &entry : entries) {
            aliases.push_back(entry.alias);
        }
        outcome.summary += ": " + internal::joinedWords(aliases, ", ") + ".";
    }
    // The state of the app and of the macOS Dock belongs to the docks, not to the displays.
    for (std::string &warning : CoexistenceReport(environment_).situationWarnings(resolver)) {
        // The filter goes by the opening words of the warnings. If CoexistenceReport words them
        // differently, these two must follow, or the warnings appear in the display list again.
        if (!startsWith(warning, "Moorlane is not running") &&
            !startsWith(warning, "The macOS Dock")) {
            outcome.warnings.push_back(std::move(warning));
        }
    }
    JSONValue::Array displays;
    for (const DisplayEntry &entry : entries) {
        displays.push_back(displayJSON(entry, resolver));
    }
    outcome.payload = JSONObject{{"displays", JSONValue(std::move(displays))}};
    return outcome;
}

JSONValue::Array DockReports::docksJSON(const DockSettings &settings,
                                        const ReferenceResolver &resolver) const {
    // The plan is made from `settings`, but dockJSON reads the resolver's settings, so both
    // arguments must describe the same document.
    const Coexistence::Plan plan =
        CoexistenceReport(environment_).coexistencePlan(settings, resolver);
    JSONValue::Array docks;
    docks.reserve(settings.docks.size());
    for (const DockConfig &dock : settings.docks) {
        docks.push_back(dockJSON(dock, resolver, false, plan));
    }
    return docks;
}

OperationOutcome DockReports::listDocks(const DockSettings &settings) const {
    // Reads the settings in place: a copy of a file of many known displays costs as much as
    // reading it.
    const ReferenceResolver resolver =
        ReferenceResolver::over(settings, environment_, style_, environment_.homeDirectory());
    OperationOutcome outcome;
    // The payload still carries an empty "docks" array, so callers can read the key without a
    // test. The situation and mirror warnings are not gathered on this path.
    if (settings.docks.empty()) {
        outcome.summary =
            "There is no dock. Create one with " +
            std::string(style_.value() == CallStyle::tool ? "add_dock"
                                                          : "radozov dock add <display> <edge>") +
            ".";
        outcome.payload = JSONObject{{"docks", JSONValue(JSONValue::Array{})}};
        return outcome;
    }
    outcome.summary =
        ControlEngine::plural(static_cast<std::int64_t>(settings.docks.size()), "dock") + ": " +
        internal::joinedWords(resolver.allDockReferences(), ", ") + ".";
    outcome.payload = JSONObject{{"docks", JSONValue(docksJSON(settings, resolver))}};
    // All situation warnings are kept here, unlike in listDisplays, and those about docks showing
    // the macOS Dock follow them.
    outcome.warnings = CoexistenceReport(environment_).situationWarnings(resolver);
    for (std::string &warning :
         ListGuards(environment_, style_).mirrorWarnings(settings, resolver)) {
        outcome.warnings.push_back(std::move(warning));
    }
    return outcome;
}

void addDockReportOperations(OperationHandlers &handlers) {
    // A DockReports is made for each call and dropped after it, so its reference to the engine's
    // environment is never kept between calls.
    handlers.add("list_displays", [](ControlEngine &engine, OperationCall &call) {
        return DockReports(engine.environment(), engine.style()).listDisplays(call.settings());
    });
    handlers.add("list_docks", [](ControlEngine &engine, OperationCall &call) {
        return DockReports(engine.environment(), engine.style()).listDocks(call.settings());
    });
}

} // namespace moorlane
