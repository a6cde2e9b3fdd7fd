// The settings model's placement operations: docks added at an edge or in a zone, reshaped, moved
// to another edge or display, switched on and off, and removed, each as one step. Questions hold
// the state weakly and act only on the state they asked about.
#include "Moorlane/settings/model/MergeKey.h"
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/StringTables.h"
#include "core/layout/DockGeometry.h"

#include <algorithm>

namespace moorlane {

namespace {

// The order freeEdge tries once the preferred edge is taken. freeEdgeDestination has an order of
// its own, with the top first, and does not follow changes made here.
constexpr DockEdge placementEdgeOrder[] = {DockEdge::bottom, DockEdge::top, DockEdge::left,
                                           DockEdge::right};

// The smallest fraction of an area's extent that still gives `points`; the whole of an area
// of at most a point.
double smallestZoneFraction(double extent, double points) {
    // 180 points on an extent of 1440 give 0.125; on an extent of 100 they would give 1.8 and are
    // capped at 1. The first test also keeps an extent of 0 out of the division.
    return extent <= 1 ? 1.0 : std::min(1.0, points / extent);
}

} // namespace

void SettingsModelState::addDock(const MapSlot &slot) {
    const std::uint64_t since = history_.changeCount();
    std::optional<Uuid> added;
    history_.mutate(std::nullopt, [&](DockSettings &settings) {
        added = settings.addDock(slot.displayID, slot.edge);
    });
    // The id alone does not prove the addition: it is set inside the edit, before the outcome is
    // known. Only a dock found in the settings now in force is selected.
    if (added && backend_.settings()->dock(*added)) {
        select(added);
    }
    noteSuccess(since);
}

std::optional<Uuid> SettingsModelState::addFreeDock(const std::string &displayUUID,
                                                    const DockZone &zone, bool actionPad) {
    // The addition must never merge into the step before it: the Action Pad editor's Cancel
    // undoes exactly the steps made since.
    history_.sealLastStep();
    // The settings and the selection are both read before the edit and before select changes them.
    // The Action Pad request carries them as the state to go back to.
    const std::shared_ptr<const DockSettings> before = backend_.settings();
    const std::optional<Uuid> selectedBefore = selectedDockID_;
    std::optional<Uuid> added;
    history_.mutate(std::nullopt, [&](DockSettings &settings) {
        added = settings.addFreeDock(displayUUID, zone, actionPad);
    });
    // Nothing is returned, selected or opened unless the dock really is in the settings.
    if (!added || !backend_.settings()->dock(*added)) {
        return std::nullopt;
    }
    select(added);
    if (actionPad) {
        setActionPadEditor(ActionPadEditorRequest{.id = Uuid::random(),
                                                  .dockID = *added,
                                                  .before = *before,
                                                  .isNew = true,
                                                  .selectedBefore = selectedBefore});
    }
    return added;
}

// Widens a zone that is too small for its display before storing it; a display that is not in the
// list takes the zone as given.
void SettingsModelState::updateZone(const Uuid &dockID, const std::string &displayUUID,
                                    const DockZone &zone) {
    DockZone sized = zone;
    const auto display =
        std::find_if(displays_.begin(), displays_.end(),
                     [&](const DisplaySnapshot &d) { return d.uuid == displayUUID; });
    if (display != displays_.end()) {
        // Without a visible frame the display's full frame stands in for it.
        const Rect area =
            DockGeometry::barArea(display->frame, display->visibleFrame.value_or(display->frame));
        const Rect &given = zone.rect();
        // The size can only grow and the origin stays. On an area 1440 wide a width of 0.1 becomes
        // 0.125, while 0.3 is kept.
        sized = DockZone(
            Rect{given.origin,
                 Size{std::max(given.size.width, smallestZoneFraction(area.size.width, 180)),
                      std::max(given.size.height, smallestZoneFraction(area.size.height, 160))}});
    }
    // The key is made from the dock's id, so successive changes to one dock's zone can merge into
    // one step, while those of another dock have a different key.
    history_.mutate(MergeKey::text("zone-" + dockID.text()), [&](DockSettings &settings) {
        settings.updateDock(dockID, [&](DockConfig &dock) {
            dock.displayUUID = displayUUID;
            dock.zone = sized;
        });
    });
}

void SettingsModelState::moveDock(const Uuid &dockID, const MapSlot &slot) {
    history_.mutate(std::nullopt, [&](DockSettings &settings) {
        settings.moveDock(dockID, slot.displayID, slot.edge);
    });
}

// Moves a dock to another display while keeping its edge if possible. A free dock just changes
// display. A dock at an edge moves directly if the place is empty or its old display is connected;
// otherwise a free edge is tried, and only a full display leads to a question.
void SettingsModelState::moveDock(const Uuid &dockID, const std::string &displayUUID) {
    const std::optional<DockConfig> dock = settings_->dock(dockID);
    if (!dock || dock->displayUUID == displayUUID) {
        return;
    }
    if (dock->zone) {
        // The zone's fractions apply to the new display as they are.
        history_.mutate(std::nullopt, [&](DockSettings &settings) {
            settings.updateDock(dockID, [&](DockConfig &d) { d.displayUUID = displayUUID; });
        });
        return;
    }
    const DockEdge edge = dock->edge;
    const std::optional<DockConfig> occupant = settings_->dock(displayUUID, edge);
    // With the old display connected, the dock that gives way stays visible after the swap, so no
    // question is needed.
    if (!occupant || isConnected(dock->displayUUID)) {
        moveDock(dockID, MapSlot{displayUUID, edge});
        return;
    }
    // A swap would send the other dock to a display that cannot be seen: a free edge first.
    if (const std::optional<DockEdge> free = freeEdge(displayUUID, edge, *settings_)) {
        // The free edge always differs from `edge` here, because the occupant stands on that one.
        // The toast can therefore name two different edges.
        const std::uint64_t since = history_.changeCount();
        moveDock(dockID, MapSlot{displayUUID, *free});
        if (history_.changeCount() > since) {
            raiseUndoToast(formatText("“%@” was taken there – the dock is now at the edge “%@”.",
                                      {title(edge), title(*free)}));
        }
        return;
    }
    // Reached only when all four edges of the target are taken and the dock's present display is
    // not connected.
    messages_.setConfirmation(ConfirmationRequest{
        .id = Uuid::random().text(),
        .title = StringTables::lookup("Swap places with the dock that is there?"),
        .message =
            formatText("Every edge of “%@” already has a dock. The dock at the edge “%@” "
                       "moves to “%@”, which is not connected, and disappears until that "
                       "display is back.",
                       {displayName(displayUUID), title(edge), displayName(dock->displayUUID)}),
        .confirmTitle = StringTables::lookup("Swap Places"),
        .isDestructive = false,
        // Only the swap asked about: when either dock stands elsewhere by now, nothing happens.
        .action = [weak = std::weak_ptr<SettingsModelState *>(self_), dockID, displayUUID, edge,
                   from = dock->displayUUID, other = occupant->id] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            SettingsModelState &state = **self;
            const std::optional<DockConfig> now = state.settings_->dock(dockID);
            const std::optional<DockConfig> there = state.settings_->dock(displayUUID, edge);
            // The dock must still stand at the edge and display it was asked about, and the same
            // other dock must still hold the target. If the other dock was removed while the
            // question was open, a yes does nothing.
            if (!now || now->zone || now->displayUUID != from || now->edge != edge || !there ||
                there->id != other) {
                return;
            }
            state.moveDock(dockID, MapSlot{displayUUID, edge});
        }});
}

void SettingsModelState::setEnabled(bool enabled, const Uuid &dockID) {
    history_.mutate(std::nullopt, [&](DockSettings &settings) {
        settings.updateDock(dockID, [enabled](DockConfig &dock) { dock.enabled = enabled; });
    });
}

void SettingsModelState::setMode(DockMode mode) {
    const std::uint64_t since = history_.changeCount();
    history_.mutate(std::nullopt, [mode](DockSettings &settings) { settings.setMode(mode); });
    // Choosing the mode that is already set adds no change, and then no toast claims one.
    if (history_.changeCount() > since) {
        raiseUndoToast(StringTables::lookup(mode == DockMode::individual
                                                ? "Every dock now has its own list"
                                                : "All docks now show the shared list"));
    }
}

// Removes at once or asks first, depending on what would be lost. An unknown dock is ignored.
void SettingsModelState::requestRemoval(const Uuid &dockID) {
    const std::optional<DockConfig> dock = settings_->dock(dockID);
    if (!dock) {
        return;
    }
    if (!removalAsksFirst(*dock)) {
        removeDock(*dock);
        return;
    }
    messages_.setConfirmation(ConfirmationRequest{
        .id = Uuid::random().text(),
        .title = StringTables::lookup("Remove this dock?"),
        // Its own list goes with it: the shared list's sentence, with a second "Undo", speaks
        // of the other kind of dock.
        .message = formatText("The dock disappears from “%@”, and its own list goes with it. Right "
                              "afterwards you can take this back with “Undo”.",
                              {displayName(dock->displayUUID)}),
        .confirmTitle = StringTables::lookup("Remove Dock"),
        .isDestructive = true,
        .action = [weak = std::weak_ptr<SettingsModelState *>(self_), asked = *dock] {
            // The action works on the copy taken when the question was put, so it removes that
            // dock by its id whatever is selected by then.
            if (const auto self = weak.lock()) {
                (*self)->removeDock(asked);
            }
        }});
}

// A dock with its own items asks even when the list is empty. A dock on the shared list asks only
// if a resting set of its own still holds a tile: two empty tabs do not ask, one tab with a single
// tile does. No own set means no question.
bool SettingsModelState::removalAsksFirst(const DockConfig &dock) {
    if (dock.usesOwnItems) {
        return true;
    }
    const DockTabSet *kept = dock.ownTabs.set();
    return kept && std::any_of(kept->tabs.begin(), kept->tabs.end(),
                               [](const DockTab &tab) { return !tab.layout.items.empty(); });
}

void SettingsModelState::removeDock(const DockConfig &dock) {
    // Taken before the removal, while the dock is still part of the settings.
    const std::string label = dockLabel(dock);
    const std::uint64_t since = history_.changeCount();
    history_.mutate(std::nullopt, [&](DockSettings &settings) { settings.removeDock(dock.id); });
    if (history_.changeCount() > since) {
        raiseUndoToast(formatText("Removed: %@", {label}));
    }
}

// Tells the caller whether the request was taken up. An open question blocks it, so a second
// request cannot put another question over the first.
bool SettingsModelState::requestRemovalOfSelection() {
    if (page_ != SettingsPage::docks || messages_.confirmation() || !selectedDockID_) {
        return false;
    }
    requestRemoval(*selectedDockID_);
    return true;
}

// Finds an unoccupied edge for the dock without moving it, or nothing when no edge will do.
std::optional<MapSlot> SettingsModelState::freeEdgeDestination(const Uuid &dockID) const {
    const std::optional<DockConfig> dock = settings_->dock(dockID);
    if (!dock || displays_.empty()) {
        return std::nullopt;
    }
    // The first display is the fallback, which is why an empty list returns above. The dock's own
    // display wins if it is connected, then the main one.
    std::string display = displays_.front().uuid;
    if (isConnected(dock->displayUUID)) {
        display = dock->displayUUID;
    } else if (const auto main = std::find_if(displays_.begin(), displays_.end(),
                                              [](const DisplaySnapshot &d) { return d.isMain; });
               main != displays_.end()) {
        display = main->uuid;
    }
    for (const DockEdge edge : {DockEdge::top, DockEdge::bottom, DockEdge::left, DockEdge::right}) {
        // The dock counts as an occupant too, so the edge it already holds on this display is not
        // offered.
        if (settings_->dock(display, edge)) {
            continue;
        }
        // The placement is tried on a copy, so asking changes nothing. A dock that is switched off
        // takes the first unoccupied edge; one that is on also needs an edge where the backend
        // gives no reason for hiding it.
        DockConfig placed = *dock;
        placed.displayUUID = display;
        placed.edge = edge;
        if (!placed.enabled || !backend_.placementHiddenReason(placed)) {
            return MapSlot{display, edge};
        }
    }
    return std::nullopt;
}

// Works on the settings passed in and not on the state's own. The preferred edge wins if it is
// empty; nothing is returned when all four are taken.
std::optional<DockEdge> SettingsModelState::freeEdge(std::string_view displayUUID,
                                                     DockEdge preferred,
                                                     const DockSettings &settings) {
    if (!settings.dock(displayUUID, preferred)) {
        return preferred;
    }
    for (const DockEdge edge : placementEdgeOrder) {
        if (!settings.dock(displayUUID, edge)) {
            return edge;
        }
    }
    return std::nullopt;
}

} // namespace moorlane
