// Where edit mode meets the rest of the docks: its context-menu entry, the recording of the
// edited dock's menu actions, the custom actions of tiles and of the bar for assistive clients,
// and what it does on each event a bar reports.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/kit/NoticePanel.h"
#include "Moorlane/support/StringTables.h"
#include "core/layout/DockGeometry.h"
#include "platform/Platform.h"
#include "platform/input/Menus.h"
#include "platform/runtime/MainLoop.h"

namespace moorlane {

namespace {

bool editEdgeIsHorizontal(DockEdge edge) {
    return edge == DockEdge::bottom || edge == DockEdge::top;
}

} // namespace

std::vector<MenuSection> DockEditFeature::menuSections(const BarInteraction &interaction) {
    // A dock that shows windows instead of items gets no entry, since it has no item tiles to
    // rearrange. The same empty answer covers a missing host and a manager that is gone.
    if (!host_ || !host_->exists() || host_->showsWindows(interaction.dockID)) {
        return {};
    }
    std::optional<std::string> tile;
    // Only a pinned tile can become the selection. For a right-click on any other tile, or beside
    // the tiles, this stays empty and begin falls back to the tile that keyboard navigation
    // highlights.
    if (interaction.tile && interaction.tile->isPinned()) {
        tile = interaction.tile->identity();
    }
    const std::weak_ptr<DockEditFeature> weak = weakSelf();
    std::shared_ptr<platform::MenuItem> item;
    if (isEditing(interaction.dockID)) {
        item = host_->actionItem(StringTables::lookup("Finish Editing"), [weak] {
            if (const auto self = weak.lock()) {
                self->finish(/*returnFocus=*/true);
            }
        });
    } else {
        item = host_->actionItem(StringTables::lookup("Edit Dock"),
                                 [weak, dock = interaction.dockID, tile] {
                                     // After the menu's action has returned: the menu is gone by
                                     // then.
                                     const auto &loop = platform::Platform::current().mainLoop;
                                     if (!loop) {
                                         return;
                                     }
                                     // The dock and tile are captured by value because the
                                     // interaction is gone when the posted task runs. The feature
                                     // is locked again there, as it may have been destroyed in
                                     // between; begin repeats its own checks for a dock that has
                                     // since changed.
                                     loop->post([weak, dock, tile] {
                                         if (const auto self = weak.lock()) {
                                             self->begin(dock, tile, nullptr);
                                         }
                                     });
                                 });
    }
    if (!item) {
        return {};
    }
    return {MenuSection{{std::move(item)}}};
}

// Wraps handlers only while this very dock is edited, so menus of other docks keep their plain
// actions. Submenus are visited depth first, and an entry may have both a submenu and a handler,
// which is why the recursion does not skip the rest of the loop body.
void DockEditFeature::adopt(platform::Menu &menu, const Uuid &dockID) {
    if (!host_ || !isEditing(dockID)) {
        return;
    }
    const std::weak_ptr<DockEditFeature> weak = weakSelf();
    for (const auto &entry : menu.items) {
        if (!entry) {
            continue;
        }
        if (entry->submenu) {
            adopt(*entry->submenu, dockID);
        }
        if (!entry->handler) {
            continue;
        }
        // Every item that acts runs its handler; the previous one is kept by value, so a later
        // wrap nests around this one.
        entry->handler = [weak, dockID, previous = std::move(entry->handler)] {
            const auto self = weak.lock();
            // A menu adopted twice (a submenu adopted again once filled) nests two wrappers:
            // only the outermost records, or one change would become two steps and the second
            // could never be undone.
            if (!self || self->recordingMenuAction_ || !self->isEditing(dockID) || !self->host_ ||
                self->host_->settings() == nullptr) {
                previous();
                return;
            }
            // A full copy, because settings() points at the current settings, which the action is
            // about to change. Comparing through the pointer afterwards would show no difference.
            const DockSettings before = *self->host_->settings();
            self->recordingMenuAction_ = true;
            try {
                previous();
            } catch (...) {
                // The flag must fall on this path too. Left set, it would make every later adopted
                // action take the unrecorded branch above. The exception then goes on to the
                // menu's caller, and no step is recorded.
                self->recordingMenuAction_ = false;
                throw;
            }
            self->recordingMenuAction_ = false;
            // The settings are fetched anew, since the action may have replaced them or the
            // manager may have gone while it ran.
            if (const DockSettings *after = self->host_->settings()) {
                self->remember(before, *after);
            }
        };
    }
}

std::vector<platform::CustomAction>
DockEditFeature::accessibilityActions(const std::string &identity) {
    const auto controller = held();
    // item() answers only for a pinned tile that carries a dock item, so running applications'
    // tiles and the like offer no edit actions.
    if (!dockID_ || !controller || !item(identity)) {
        return {};
    }
    // The edge is read once, when the list is built, and decides only the titles. The operations
    // below are the same for both directions: -1 is left on a horizontal dock and up on a vertical
    // one.
    const bool horizontal = editEdgeIsHorizontal(controller->barView().edge());
    const std::weak_ptr<DockEditFeature> weak = weakSelf();
    const auto action = [&](std::string_view title,
                            std::function<bool(DockEditFeature &)> operation) {
        return platform::CustomAction{StringTables::lookup(title),
                                      [weak, identity, operation = std::move(operation)] {
                                          const auto self = weak.lock();
                                          // Assistive clients may hold on to an action after edit
                                          // mode has ended; it then reports false and changes
                                          // nothing.
                                          if (!self || !self->dockID_) {
                                              return false;
                                          }
                                          // The keyboard ring follows the screen reader.
                                          self->select(identity);
                                          return operation(*self);
                                      }};
    };
    // Each operation gets the live feature as its argument instead of capturing it, so the weak
    // pointer in the wrapper stays the only link. The results of move, remove and insertSpacer
    // become the action's success value.
    return {
        action(horizontal ? "Move Left" : "Move Up",
               [identity](DockEditFeature &self) { return self.move(identity, -1); }),
        action(horizontal ? "Move Right" : "Move Down",
               [identity](DockEditFeature &self) { return self.move(identity, 1); }),
        action("Remove from Dock",
               [identity](DockEditFeature &self) { return self.remove(identity); }),
        action("Add Spacer After",
               [identity](DockEditFeature &self) { return self.insertSpacer(identity); }),
    };
}

std::vector<platform::CustomAction> DockEditFeature::barAccessibilityActions() {
    if (!dockID_) {
        return {};
    }
    const std::weak_ptr<DockEditFeature> weak = weakSelf();
    std::vector<platform::CustomAction> actions;
    // The selection is read when the action runs, not when the list is built, so the spacer
    // follows whatever tile is selected by then. With no selection, insertSpacer receives an empty
    // optional.
    actions.push_back({StringTables::lookup("Add Spacer"), [weak] {
                           const auto self = weak.lock();
                           return self && self->insertSpacer(self->selection_);
                       }});
    // Undo and Redo are listed only when their stack has a step at this moment. For example, after
    // one change and no undo, the list is Add Spacer, Undo, Finish Editing.
    if (!undoSteps_.empty()) {
        actions.push_back({StringTables::lookup("Undo"), [weak] {
                               const auto self = weak.lock();
                               return self && self->undo();
                           }});
    }
    if (!redoSteps_.empty()) {
        actions.push_back({StringTables::lookup("Redo"), [weak] {
                               const auto self = weak.lock();
                               return self && self->redo();
                           }});
    }
    actions.push_back({StringTables::lookup("Finish Editing"), [weak] {
                           const auto self = weak.lock();
                           // finish returns nothing and silently ignores a call outside edit mode,
                           // so the check is made here to give the client a truthful result.
                           if (!self || !self->dockID_) {
                               return false;
                           }
                           self->finish(/*returnFocus=*/true);
                           return true;
                       }});
    return actions;
}

bool DockEditFeature::mouseDown(const BarInteraction &interaction) {
    // A press on an unpinned tile or on the bar's background leaves the selection as it was.
    if (isEditing(interaction.dockID) && interaction.tile && interaction.tile->isPinned()) {
        select(interaction.tile->identity());
    }
    return false;
}

void DockEditFeature::dragBegan(const Uuid & /*dockID*/) {
    // A drag on any bar counts: a tile dragged onto another dock changes the edited one too.
    if (dockID_ && host_ && host_->settings() != nullptr) {
        dragBefore_ = *host_->settings();
    }
}

void DockEditFeature::dragEnded(const Uuid & /*dockID*/) {
    if (!dockID_ || !host_ || host_->settings() == nullptr || !dragBefore_) {
        return;
    }
    // The snapshot is taken out and cleared before remember runs, so a second end event for the
    // same drag finds nothing and cannot record it twice.
    const DockSettings before = std::move(*dragBefore_);
    dragBefore_.reset();
    remember(before, *host_->settings());
}

// Runs after the bar has been given new tiles, when the stored index may point at a different
// tile. A pending selection wins over the old one; after that the edit bar is placed again.
void DockEditFeature::barConfigured(const Uuid &dockID, const std::vector<Tile> &tiles) {
    if (!isEditing(dockID)) {
        return;
    }
    bool selected = false;
    if (pendingSelection_) {
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i].identity() == *pendingSelection_) {
                // Cleared only on a match. If the awaited tile is not among these tiles yet, the
                // request survives for the next configuration and the old selection is refreshed
                // below instead.
                pendingSelection_.reset();
                select(std::optional<std::int64_t>(static_cast<std::int64_t>(i)));
                selected = true;
                break;
            }
        }
    }
    if (!selected && selection_) {
        // Two parallel lists, one entry per tile, so position i in both means tiles[i]. Unpinned
        // tiles are included and flagged false; leaving them out would shift the indexes that
        // select expects.
        std::vector<std::string> identities;
        std::vector<bool> editable;
        identities.reserve(tiles.size());
        editable.reserve(tiles.size());
        for (const Tile &tile : tiles) {
            identities.push_back(tile.identity());
            editable.push_back(tile.isPinned());
        }
        // Both the identity and the last index are handed over, so a new index can be found even
        // when the selected tile itself has been removed. An empty result clears the selection.
        select(DockEditing::index(selection_, selectionIndex_, identities, editable));
    }
    const auto controller = held();
    // The dock's frame may have changed along with its tiles, so the position is worked out from
    // the current one. Without a panel or a screen there is nothing to place.
    if (panel_ && controller && controller->screen()) {
        place(
            *panel_, *controller,
            DockGeometry::barArea(controller->screen()->frame, controller->screen()->visibleFrame));
    }
}

void DockEditFeature::barWillClose(const Uuid &dockID) {
    // Done while the bar still exists, because finish has to clear its ring and its editing state.
    // The keyboard is not handed to the previous application, since the user did not ask to leave.
    if (isEditing(dockID)) {
        finish(/*returnFocus=*/false);
    }
}

} // namespace moorlane
