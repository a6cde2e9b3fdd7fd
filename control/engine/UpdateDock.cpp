// update_dock: one dock moved, aligned, switched on or off and reconfigured; only what the call
// names changes.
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

#include <algorithm>
#include <array>

namespace moorlane {
namespace {

// The tab name of an own list that starts as a copy of the macOS Dock.
constexpr std::string_view generalTabName = "General";

// The arguments that change something; "dock" and "swap" alone change nothing.
constexpr std::array<std::string_view, 9> dockChangeArguments = {
    "display", "edge",      "alignment",   "enabled", "content",
    "mode",    "icon_size", "full_screen", "autohide"};

// Returns the error for the caller to throw. The message spells the arguments as the caller would
// type them, while "allowed" keeps the plain names in both styles: icon_size is shown as
// "icon_size" to a tool and as "--icon-size" on the command line, but is listed as "icon_size"
// either way.
ControlError nothingToChange(const Arguments &arguments, CallStyle style) {
    const bool tool = style.value() == CallStyle::tool;
    std::vector<std::string> names;
    std::vector<std::string> shown;
    for (const std::string_view name : dockChangeArguments) {
        names.emplace_back(name);
        std::string flag = "--" + std::string(name);
        std::replace(flag.begin(), flag.end(), '_', '-');
        shown.push_back(tool ? std::string(name) : flag);
    }
    return ControlError(ControlErrorCode::missingArgument,
                        style.name("update_dock") + " was called without anything to change.",
                        (tool ? "Pass at least one of: " : "Give at least one of: ") +
                            internal::joinedWords(shown, ", ") + ". " + arguments.exampleText(),
                        JSONObject{{"allowed", JSONValue::strings(names)}});
}

// Describes the dock in the way and the two ways out: exchanging places, or taking a free edge.
// The resolver must still be over the settings as they were before the move, since the reference
// and the free edges are read from them. With no free edge left, the hint ends after the offer to
// swap, and "free_edges" is an empty list.
ControlError edgeOccupied(const ReferenceResolver &resolver, std::string_view displayUUID,
                          DockEdge edge, const DockConfig &there, CallStyle style) {
    // The display may have no entry in the directory, hence the fallback name below.
    const DisplayEntry *entry = resolver.displays().entry(displayUUID);
    const std::string reference = resolver.reference(there);
    const std::vector<std::string> free = DockReports::freeEdges(resolver.settings(), displayUUID);
    return ControlError(
        ControlErrorCode::edgeOccupied,
        (entry ? entry->name : "Unknown display") + " already has a dock at the " +
            std::string(rawValue(edge)) + " edge: " + reference + " (id " + there.id.text() + ").",
        std::string(style.value() == CallStyle::tool ? "Pass swap=true" : "Add --swap") +
            " to exchange the two docks" +
            (free.empty() ? "."
                          : ", or move to a free edge of that display: " +
                                internal::joinedWords(free, ", ") + "."),
        JSONObject{{"dock", reference},
                   {"dock_id", there.id.text()},
                   {"free_edges", JSONValue::strings(free)}});
}

// The document operations never switch an Action Pad, so a content change of one is refused
// before anything changes rather than reported as a failure it is not.
void refuseActionPadSwitch(const DockConfig &dock, std::optional<DockContentSource> content,
                           const Arguments &arguments, CallStyle style) {
    // Asking an Action Pad for the content it already has passes as no change; a different source
    // is refused.
    if (!dock.isActionPad() || !content || *content == dock.contentSource()) {
        return;
    }
    // The choice of content can come from either argument, so the error names the one the caller
    // used, with "content" first if both were given.
    const std::string parameter = arguments.value("content") ? "content" : "mode";
    throw ControlError(ControlErrorCode::invalidArgument, "An Action Pad keeps its own list.",
                       "Leave " +
                           (style.value() == CallStyle::tool ? parameter : "--" + parameter) +
                           " out for an Action Pad. Nothing was changed.",
                       JSONObject{{"parameter", parameter}});
}

} // namespace

// Works in three stages. First every argument is read and checked while the settings are
// untouched; then the move, the content and the remaining values are applied in that order; last,
// the dock is read back and compared with the copies taken at the start. The summary and the
// warnings therefore rest on what the settings now hold and not on what was asked for.
OperationOutcome DockOperations::updateDock(ControlEngine &engine, OperationCall &call) {
    const Arguments &arguments = call.arguments();
    const CallStyle style = engine.style();
    ControlEnvironment &environment = engine.environment();
    DockSettings &settings = call.changeable();
    // A full copy, needed after the changes to list the side effects on other parts of the
    // settings and to notice a call that altered nothing.
    const DockSettings before = settings;

    const ReferenceResolver resolver = engine.makeResolver(settings);
    // This is a copy too: it goes on holding the old display, edge, content and enabled state
    // after the settings change, and the later comparisons depend on that. The reference below is
    // likewise the dock's name before any move.
    const DockConfig dock = resolver.dock(arguments.string("dock").value_or(""), "dock");
    const std::string reference = resolver.reference(dock);
    // Presence counts here, not the value, so an icon_size of null gets through as a change.
    if (std::none_of(dockChangeArguments.begin(), dockChangeArguments.end(),
                     [&](std::string_view name) { return arguments.value(name).has_value(); })) {
        throw nothingToChange(arguments, style);
    }

    std::optional<std::string> displayUUID;
    if (const std::optional<std::string> display = arguments.string("display")) {
        displayUUID = resolver.displays().resolve(*display, "display").uuid;
    }
    const std::optional<std::string> edgeWord = arguments.choice("edge", OperationTable::edges());
    // The edge asked for, else the dock's own.
    const DockEdge targetEdge =
        edgeWord ? fromRaw<DockEdge>(*edgeWord).value_or(dock.edge) : dock.edge;
    // Read against the edge the dock will have after the move, so the target edge must be settled
    // first.
    const std::optional<DockAlignment> alignment = DockArguments::alignment(arguments, targetEdge);
    const DockArguments::Autohide autohide = DockArguments::autohideChoice(arguments);
    const std::optional<bool> enabled = arguments.boolean("enabled");
    const std::optional<DockContentSource> content = DockArguments(style).contentChoice(arguments);
    const bool swap = arguments.boolean("swap").value_or(false);
    // There are three cases to keep apart: absent leaves the size alone, null gives up the dock's
    // own size, and a number sets one. That is why the raw value is kept beside the parsed number.
    const std::optional<JSONValue> iconSizeValue = arguments.value("icon_size");
    std::optional<double> iconSize;
    if (iconSizeValue && !iconSizeValue->isNull()) {
        iconSize = arguments.number("icon_size");
        DockArguments::checkIconSize(*iconSize);
    }
    const std::optional<std::string> fullScreenWord =
        arguments.choice("full_screen", OperationTable::fullScreenChoices());
    // Has to stay ahead of the move below, because its message promises that nothing was changed.
    refuseActionPadSwitch(dock, content, arguments, style);

    // Move. A dock in a zone occupies no edge: it neither meets an occupant nor exchanges
    // places with one.
    const std::string targetDisplay = displayUUID.value_or(dock.displayUUID);
    std::optional<Uuid> swappedID;
    // Naming the place the dock already has is not a move, so it neither meets the occupant check
    // nor needs swap.
    if (targetDisplay != dock.displayUUID || targetEdge != dock.edge) {
        if (!dock.zone) {
            const std::optional<DockConfig> there = settings.dock(targetDisplay, targetEdge);
            // The dock itself may be what the lookup finds, and it must not count as its own
            // obstacle.
            if (there && there->id != dock.id) {
                if (!swap) {
                    throw edgeOccupied(resolver, targetDisplay, targetEdge, *there, style);
                }
                // Only the occupant's id is noted here. Whether it really took the vacated place
                // is checked after all changes, before the exchange is reported.
                swappedID = there->id;
            }
        }
        settings.moveDock(dock.id, targetDisplay, targetEdge);
    }

    // Content.
    const ListBinding lists(environment, style);
    const ItemConstruction construction(environment, style);
    std::vector<std::string> contentWarnings;
    // An empty content choice equals none of the three sources, so a call without one skips both
    // branches.
    if (content == DockContentSource::macOSDock || content == DockContentSource::shared) {
        settings.setContentSource(*content, dock.id, std::nullopt, std::string(generalTabName));
        // The switch returns no result that is used here, so the dock is read back to find out
        // whether it took effect.
        const std::optional<DockConfig> now = settings.dock(dock.id);
        if (!now || now->contentSource() != *content) {
            throw ControlError(ControlErrorCode::internalError,
                               "Dock " + reference + " could not be set to content " +
                                   std::string(DockArguments::contentWord(*content)) + ".",
                               lists.stateHint());
        }
    } else if (content == DockContentSource::own) {
        const std::optional<DockConfig> now = settings.dock(dock.id);
        bool copied = false;
        // The macOS Dock is copied only for a dock that mirrors it now and has no tabs of its own
        // set up yet. In the other cases, and when the macOS Dock cannot be read, copied stays
        // false and ListGuards makes the switch.
        if (now && now->mirrorsSystemDock == true && !now->ownTabs.isInitialized()) {
            if (const std::optional<DockLayout> systemDock = environment.systemDockItems()) {
                settings.setContentSource(DockContentSource::own, dock.id, systemDock,
                                          std::string(generalTabName));
                // A dock whose source is still not "own" after the call is taken to mean that the
                // copy exceeded the limits.
                const std::optional<DockConfig> made = settings.dock(dock.id);
                if (!made || made->contentSource() != DockContentSource::own) {
                    throw ControlError(ControlErrorCode::limitReached,
                                       "Dock " + reference +
                                           " cannot get its own list: the copy of the macOS Dock "
                                           "does not fit into the app's limits.",
                                       "Nothing was changed. Remove items, tabs or docks you no "
                                       "longer need, then try again.");
                }
                // The copy is announced as added items are: the same item from the same list
                // must not be announced differently.
                for (const DockItem &item : made->items().items) {
                    if (std::optional<std::string> warning = construction.riskWarning(item)) {
                        contentWarnings.push_back(std::move(*warning));
                    }
                }
                copied = true;
            } else {
                contentWarnings.push_back(
                    "This process cannot read the macOS Dock, so the new own list of " + reference +
                    " starts as a copy of the shared list.");
            }
        }
        if (!copied) {
            ListGuards(environment, style).switchToOwnItems({dock.id}, settings);
        }
    }

    // Each value is written only if the call gave it, which leaves the others as they were.
    settings.updateDock(dock.id, [&](DockConfig &changed) {
        if (alignment) {
            changed.alignment = *alignment;
        }
        if (enabled) {
            changed.enabled = *enabled;
        }
        if (iconSize) {
            changed.setUsesOwnIconSize(true);
            // Reached when icon_size was given but no number was read from it, which means null:
            // the dock stops using its own size.
            changed.setIconSize(*iconSize);
        } else if (iconSizeValue) {
            // The stored size is not touched here; only the switch for using it goes off.
            changed.setUsesOwnIconSize(false);
        }
        if (fullScreenWord) {
            changed.fullScreenBehavior = fromRaw<FullScreenBehavior>(*fullScreenWord);
        }
        DockArguments::applyAutohide(autohide, changed);
    });
    const std::optional<DockConfig> updated = settings.dock(dock.id);
    if (!updated) {
        throw ControlError(ControlErrorCode::internalError, "The dock is missing after the update.",
                           lists.stateHint());
    }

    // The first resolver was made before the changes. References can depend on a dock's place, so
    // a second one is made for everything that names docks from here on.
    const ReferenceResolver after = engine.makeResolver(settings);
    const std::string newReference = after.reference(*updated);
    const std::vector<std::string> changes = engine.dockChanges(dock, before, *updated, settings);
    auto [sideText, sideJSON] = DockArguments::sideEffects(before, settings, std::nullopt);

    // Only a real exchange is reported: the other dock must now hold the moved dock's place.
    std::optional<DockConfig> swapped = swappedID ? settings.dock(*swappedID) : std::nullopt;
    // If the dock left display A's bottom edge for a place held by another dock, that other dock
    // must now be at A's bottom edge. Otherwise swapped is emptied, and neither the payload nor
    // the summary speaks of an exchange.
    if (swapped && (swapped->displayUUID != dock.displayUUID || swapped->edge != dock.edge)) {
        swapped.reset();
    }

    const DockReports reports(environment, style);
    OperationOutcome outcome;
    outcome.payload = JSONObject{{"dock", reports.dockJSON(*updated, after, false)}};
    if (newReference != reference) {
        outcome.payload.set("previous_ref", reference);
    }
    if (swapped) {
        outcome.payload.set("swapped_with", reports.dockJSON(*swapped, after, false));
    }
    if (sideJSON) {
        outcome.payload.set("also_changed", std::move(*sideJSON));
    }

    // The payload is already filled, so a call that changes nothing still returns the dock; it
    // returns before any warning is added.
    if (settings == before) {
        outcome.summary = "Nothing to change: dock " + reference + " already has these values.";
        return outcome;
    }
    std::string summary =
        "Updated dock " + reference + ": " +
        (changes.empty() ? std::string("as it was") : internal::joinedWords(changes, ", ")) + ".";
    if (swapped) {
        summary += " It exchanged places with the dock that was there, which is now " +
                   after.reference(*swapped) + ".";
    }
    if (newReference != reference) {
        summary += " Its reference is now " + newReference + ".";
    }
    outcome.summary = summary + sideText;

    // Compares the stored places, so it is false when the arguments merely repeated the old one.
    // Visibility is reported after a move or when the dock goes from off to on, not after a change
    // of alignment or icon size.
    const bool moved = updated->displayUUID != dock.displayUUID || updated->edge != dock.edge;
    if (moved || (!dock.enabled && updated->enabled)) {
        for (std::string &warning :
             CoexistenceReport(environment).visibilityWarnings(*updated, after)) {
            outcome.warnings.push_back(std::move(warning));
        }
    }
    for (std::string &warning : contentWarnings) {
        outcome.warnings.push_back(std::move(warning));
    }
    // Asking for the content the dock already had adds no note.
    if (updated->contentSource() != dock.contentSource()) {
        if (std::optional<std::string> note =
                DockArguments::mirrorNote(*updated, after, environment)) {
            outcome.warnings.push_back(std::move(*note));
        }
    }
    return outcome;
}

} // namespace moorlane
