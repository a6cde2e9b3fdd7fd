// add_dock: one new dock at one free edge of one display.
#include "control/engine/CoexistenceReport.h"
#include "control/engine/ControlEngine.h"
#include "control/engine/DockArguments.h"
#include "control/engine/DockOperations.h"
#include "control/engine/DockReports.h"
#include "control/engine/ItemConstruction.h"
#include "control/engine/ListGuards.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/internal/Words.h"

namespace moorlane {
namespace {

// The name of the one tab of a list the call gives the new dock.
constexpr std::string_view ownTabName = "General";

// Refuses items next to a choice that rules out a list of its own. The parameter picks the
// wording: "mode" speaks of a mirrored dock and leaves word unused, while anything else is taken
// as content and puts word into the message. The details carry the parameter, so a caller can tell
// which argument to drop.
ControlError refusedItems(std::string_view parameter, std::string_view word, CallStyle style) {
    const bool tool = style.value() == CallStyle::tool;
    const std::string message =
        parameter == "mode"
            ? "items gives the new dock its own list, which a mirrored dock does not have."
            : "items gives the new dock its own list, which a dock with content " +
                  std::string(word) + " does not have.";
    // Both sets of wording follow the call style: a tool reads argument names and set_items, the
    // command line reads options and a command to run.
    const std::string leaveOut =
        parameter == "mode" ? (tool ? "Leave mode out (items makes the dock individual)."
                                    : "Leave --mode out (--items makes the dock individual).")
                            : (tool ? "Leave content out (items makes the dock own)."
                                    : "Leave --content out (--items makes the dock own).");
    return ControlError(ControlErrorCode::invalidArgument, message,
                        leaveOut + (tool ? " To change the list of all mirrored docks call "
                                           "set_items with dock \"shared\"."
                                         : " To change the list of all mirrored docks run: "
                                           "radozov item set --dock shared <items>..."),
                        JSONObject{{"parameter", std::string(parameter)}});
}

// The resolver has to know the dock `there`, because its reference goes into the message, the hint
// and the details alike.
ControlError edgeOccupied(const DisplayEntry &display, DockEdge edge, const DockConfig &there,
                          const ReferenceResolver &resolver, CallStyle style) {
    const std::string reference = resolver.reference(there);
    const std::vector<std::string> free = DockReports::freeEdges(resolver.settings(), display.uuid);
    std::string hint = "Change that dock with " + (style.value() == CallStyle::tool
                                                       ? "update_dock (dock \"" + reference + "\")"
                                                       : "radozov dock update " + reference + " …");
    // The hint so far has no closing punctuation, since both endings continue its sentence: free
    // edges follow after a comma, and a full display is stated after a semicolon. In that second
    // case free_edges in the details is an empty list.
    hint +=
        free.empty()
            ? "; every edge of this display is taken."
            : ", or use a free edge of this display: " + internal::joinedWords(free, ", ") + ".";
    return ControlError(ControlErrorCode::edgeOccupied,
                        display.name + " already has a dock at the " + std::string(rawValue(edge)) +
                            " edge: " + reference + " (id " + there.id.text() + ").",
                        hint,
                        JSONObject{{"dock", reference},
                                   {"dock_id", there.id.text()},
                                   {"free_edges", JSONValue::strings(free)}});
}

// count is the number of docks before this call adds one. The limit also goes into the details as
// allowed.max, so that a caller need not read it out of the message.
ControlError tooManyDocks(std::size_t count, CallStyle style) {
    return ControlError(
        ControlErrorCode::limitReached,
        "There are already " + std::to_string(count) + " docks; the app allows at most " +
            std::to_string(DockSettings::maxDocks) + ".",
        "Remove a dock you no longer need with " +
            std::string(style.value() == CallStyle::tool ? "remove_dock"
                                                         : "radozov dock remove <dock>") +
            ", then add this one.",
        JSONObject{{"allowed", JSONObject{{"max", DockSettings::maxDocks}}}});
}

// For a step that should have worked with arguments already accepted, hence an internal error and
// not an argument error; the hint comes from the list binding.
ControlError notCreated(std::string message, const ListBinding &lists) {
    return ControlError(ControlErrorCode::internalError, std::move(message), lists.stateHint());
}

// "individual, own list with 2 items: Safari, Mail" and the like.
std::string contentText(DockContentSource content,
                        const std::optional<std::vector<DockItem>> &items) {
    // Items win over content. An empty list differs from no list: items given as [] read "with an
    // empty list of its own", while own content without items falls through to the switch and
    // reads as a copy of the shared list.
    if (items) {
        if (items->empty()) {
            return "individual, with an empty list of its own";
        }
        std::vector<std::string> names;
        for (const DockItem &item : *items) {
            names.push_back(ReferenceResolver::name(item));
        }
        return "individual, own list with " +
               ControlEngine::plural(static_cast<std::int64_t>(items->size()), "item") + ": " +
               internal::joinedWords(names, ", ");
    }
    switch (content) {
    case DockContentSource::macOSDock:
        return "shows the macOS Dock, read-only here";
    case DockContentSource::own:
        return "individual, starting with a copy of the shared list";
    // Leaves the switch for the return below it, so the function ends in a text for mirrored
    // docks.
    case DockContentSource::shared:
        break;
    }
    return "mirrored, shows the shared list";
}

DockTabSet ownSet(std::vector<DockItem> items) {
    DockTab tab{.id = Uuid::random(),
                .name = std::string(ownTabName),
                .color = std::nullopt,
                .runningApps = RunningAppsChoice::inherit,
                .contentRevision = 0,
                .layout = DockLayout(std::move(items))};
    // The id is read before the tab is moved into the set, because primaryTabID has to name the
    // one tab the set holds.
    const Uuid primary = tab.id;
    return DockTabSet{.id = Uuid::random(), .primaryTabID = primary, .tabs = {std::move(tab)}};
}

} // namespace

// Deals with the arguments, the edge, the dock limit and the items before settings.addDock makes
// the first change, so a refusal up to there leaves no half-made dock behind. After that the dock
// is found again by its id for its content, its other choices and the report.
OperationOutcome DockOperations::addDock(ControlEngine &engine, OperationCall &call) {
    const Arguments &arguments = call.arguments();
    const CallStyle style = engine.style();
    ControlEnvironment &environment = engine.environment();
    DockSettings &settings = call.changeable();
    // A copy, while settings is a reference that changes below: sideEffects compares the two at
    // the end to tell what else the new dock changed.
    const DockSettings before = settings;

    const ReferenceResolver resolver = engine.makeResolver(settings);
    const DisplayEntry display =
        resolver.displays().resolve(arguments.string("display").value_or(""), "display");
    const DockEdge edge = *fromRaw<DockEdge>(*arguments.choice("edge", OperationTable::edges()));
    const std::optional<std::vector<std::string>> itemWords = arguments.strings("items");
    const std::optional<std::string> mode = arguments.choice("mode", OperationTable::modes());
    std::optional<DockContentSource> content = DockArguments(style).contentChoice(arguments);
    if (itemWords) {
        // The mode is checked before the content, so that a call with mode mirrored is told about
        // the mode, the argument it gave.
        if (mode == "mirrored") {
            throw refusedItems("mode", "", style);
        }
        if (content == DockContentSource::macOSDock || content == DockContentSource::shared) {
            throw refusedItems("content", std::string(DockArguments::contentWord(*content)), style);
        }
        // Items alone are enough to make the dock own; a call need not give mode or content as
        // well.
        content = DockContentSource::own;
    }
    // When the arguments settle nothing, the new dock mirrors the shared list.
    const DockContentSource source = content.value_or(DockContentSource::shared);

    const std::optional<DockAlignment> alignment = DockArguments::alignment(arguments, edge);
    const std::optional<double> iconSize = arguments.number("icon_size");
    if (iconSize) {
        DockArguments::checkIconSize(*iconSize);
    }
    const std::optional<std::string> fullScreenWord =
        arguments.choice("full_screen", OperationTable::fullScreenChoices());
    // Stays empty without the argument and is stored like that below, which leaves the dock
    // without a full-screen choice of its own.
    const std::optional<FullScreenBehavior> fullScreen =
        fullScreenWord ? fromRaw<FullScreenBehavior>(*fullScreenWord) : std::nullopt;
    const DockArguments::Autohide autohide = DockArguments::autohideChoice(arguments);

    // Comes before the limit: a call for a taken edge learns which dock is there, even when the
    // number of docks has reached the maximum too.
    if (const std::optional<DockConfig> there = settings.dock(display.uuid, edge)) {
        throw edgeOccupied(display, edge, *there, resolver, style);
    }
    // With maxDocks docks the call is refused; with one fewer the new dock takes the last place.
    if (settings.docks.size() >= static_cast<std::size_t>(DockSettings::maxDocks)) {
        throw tooManyDocks(settings.docks.size(), style);
    }

    const ItemConstruction construction(environment, style);
    std::optional<std::vector<DockItem>> items;
    // The presence of items counts, not their number, so an empty list passes through here too.
    // The words are counted before they are resolved, which refuses an overlong list without
    // looking up its items. The empty layout stands for the list the new dock does not have yet.
    if (itemWords) {
        construction.checkListLimit(static_cast<std::int64_t>(itemWords->size()),
                                    "list of the new dock");
        items = construction.items(*itemWords, DockLayout(), resolver);
    }

    const ListBinding lists(environment, style);
    const std::optional<Uuid> id = settings.addDock(display.uuid, edge);
    if (!id) {
        throw notCreated("The dock could not be created.", lists);
    }
    if (source == DockContentSource::macOSDock) {
        settings.setContentSource(DockContentSource::macOSDock, *id, std::nullopt,
                                  std::string(ownTabName));
        // Reads the dock back to confirm the switch: a missing dock, or a flag that is anything
        // but true, ends the operation instead of being reported as success.
        const std::optional<DockConfig> made = settings.dock(*id);
        if (!made || made->mirrorsSystemDock != true) {
            throw notCreated("The new dock could not be set to show the macOS Dock.", lists);
        }
    } else if (source == DockContentSource::own && !items) {
        // Reached without items in the call, when the dock starts from the shared list. Items from
        // the call are stored in updateDock below instead, and a mirrored dock needs no step here.
        ListGuards(environment, style).switchToOwnItems({*id}, settings);
    }
    settings.updateDock(*id, [&](DockConfig &dock) {
        // The tabs and the flag are set together, so that the dock both holds its list and uses
        // it.
        if (items) {
            dock.ownTabs = OwnTabs::initialized(ownSet(*items));
            dock.usesOwnItems = true;
        }
        if (alignment) {
            dock.alignment = *alignment;
        }
        // The switch goes with the size: the summary below reports the shared size for a dock
        // whose switch is off.
        if (iconSize) {
            dock.setUsesOwnIconSize(true);
            dock.setIconSize(*iconSize);
        }
        dock.fullScreenBehavior = fullScreen;
        DockArguments::applyAutohide(autohide, dock);
    });
    // Read again after the update, since the report and the warnings describe the dock as it
    // finally is.
    const std::optional<DockConfig> dock = settings.dock(*id);
    if (!dock) {
        throw notCreated("The new dock is missing after creation.", lists);
    }

    // The first resolver was made before the dock existed; the reports need one made from the
    // settings that contain it.
    const ReferenceResolver after = engine.makeResolver(settings);
    auto [sideText, sideJSON] = DockArguments::sideEffects(before, settings, std::nullopt);

    OperationOutcome outcome;
    outcome.payload =
        JSONObject{{"dock", DockReports(environment, style).dockJSON(*dock, after, false)}};
    // Without side effects the key is left out of the payload.
    if (sideJSON) {
        outcome.payload.set("also_changed", std::move(*sideJSON));
    }
    const std::string sizeText =
        dock->usesOwnIconSize() ? "own icon size " + internal::numberText(dock->iconSize())
                                : "shared icon size " + internal::numberText(settings.iconSize);
    std::string summary = "Added a dock at the " + std::string(rawValue(edge)) + " edge of " +
                          display.name + " (" + contentText(source, items) + "; " + sizeText +
                          "; aligned " + std::string(rawValue(dock->alignment));
    if (dock->fullScreenBehavior) {
        summary += "; in full screen: " + std::string(rawValue(*dock->fullScreenBehavior));
    }
    // Three states: no choice adds nothing, while on and off are both spelled out.
    if (dock->autohide) {
        summary += std::string("; automatic hiding: ") + (*dock->autohide ? "on" : "off");
    }
    outcome.summary = summary + ")." + sideText;

    // Looks at the items that came with the call; a mirrored dock or a copy of the shared list
    // adds no item warnings here. The warnings about visibility and the mirror note follow after
    // these.
    for (const DockItem &item : items.value_or(std::vector<DockItem>{})) {
        if (std::optional<std::string> warning = construction.riskWarning(item)) {
            outcome.warnings.push_back(std::move(*warning));
        }
    }
    for (std::string &warning : CoexistenceReport(environment).visibilityWarnings(*dock, after)) {
        outcome.warnings.push_back(std::move(warning));
    }
    if (std::optional<std::string> note = DockArguments::mirrorNote(*dock, after, environment)) {
        outcome.warnings.push_back(std::move(*note));
    }
    return outcome;
}

std::string DockOperations::createCall(CallStyle style) {
    return style.value() == CallStyle::tool ? "add_dock" : "radozov dock add <display> <edge>";
}

void addDockOperations(OperationHandlers &handlers) {
    handlers.add("add_dock", DockOperations::addDock);
    handlers.add("update_dock", DockOperations::updateDock);
    handlers.add("remove_dock", DockOperations::removeDock);
    handlers.add("set_mode_for_all", DockOperations::setModeForAll);
}

} // namespace moorlane
