// Edit mode's changes (moving, removing, inserting spacers) and its step history, whose undo and
// redo go through the settings model's own history.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/support/StringTables.h"

#include <exception>
#include <utility>

namespace moorlane {

namespace {

// Announced by undo() and redo() alike when the host cannot apply the step.
constexpr std::string_view editUnrecoverableText =
    "That step can no longer be taken back: the tab it chose is gone.";

} // namespace

// The common gate of move(), remove() and insertSpacer(): the edit runs only with a host, a dock
// in edit mode and a context for its content. False means that nothing was run or that the edit
// itself answered false. An exception from the context is reported to the host; one thrown by the
// edit is passed on.
bool DockEditFeature::guardedEdit(
    const std::function<bool(const ContentContext &, const Uuid &)> &edit) {
    if (!host_ || !dockID_) {
        return false;
    }
    // A copy, so that the edit keeps its dock even if dockID_ is reset while the settings are
    // applied.
    const Uuid dock = *dockID_;
    if (host_->refusesEditing(dock)) {
        return false;
    }
    std::optional<ContentContext> context;
    try {
        context = host_->contentContext(dock);
    } catch (...) {
        host_->reportTabRejection(std::current_exception(), dock);
        return false;
    }
    return edit(*context, dock);
}

bool DockEditFeature::move(const std::string &identity, std::int64_t step) {
    const auto found = item(identity);
    if (!found || !host_ || !host_->exists() || !dockID_) {
        return false;
    }
    // A copy of the whole settings, taken before the edit: remember() compares it with the result
    // and keeps it as the state to undo to.
    const DockSettings before = *host_->settings();
    const Uuid itemID = found->id;
    const bool edited = guardedEdit([&](const ContentContext &context, const Uuid &dock) {
        return host_->change(context, dock, [itemID, step](DockLayout &layout) {
            DockEditing::move(itemID, step, layout);
        });
    });
    // An edit that left the settings equal counts as no move: remember() answers false, and
    // nothing is recorded or announced.
    if (!edited || !host_->exists() || !remember(before, *host_->settings())) {
        return false;
    }
    // The step is recorded by now, so the answer stays true even if edit mode has ended or the
    // dock is gone; only the announcement is dropped.
    const DockSettings *now = host_->settings();
    if (now == nullptr || !dockID_ || !now->dock(*dockID_)) {
        return true;
    }
    const DockLayout &layout = now->layout(*dockID_);
    // The position is read from the changed layout rather than worked out from the step. It is
    // spoken from 1: index 0 among five items is "position 1 of 5".
    if (const auto position = layout.index(itemID)) {
        const auto controller = held();
        const std::string name =
            controller ? controller->barView().accessibilityName(identity).value_or("") : "";
        announceText(
            formatText("%@, position %d of %d", {name, static_cast<std::int64_t>(*position) + 1,
                                                 static_cast<std::int64_t>(layout.items.size())}));
    }
    return true;
}

bool DockEditFeature::remove(const std::string &identity) {
    const auto found = item(identity);
    if (!found) {
        return false;
    }
    // The name is fetched before the removal, while the bar still has the tile to ask.
    const auto controller = held();
    const std::string name =
        controller ? controller->barView().accessibilityName(identity).value_or("") : "";
    if (!host_ || !host_->exists() || !dockID_) {
        return false;
    }
    const DockSettings before = *host_->settings();
    const Uuid itemID = found->id;
    const bool edited = guardedEdit([&](const ContentContext &context, const Uuid &dock) {
        return host_->remove(itemID, context, dock);
    });
    if (!edited || !host_->exists() || !remember(before, *host_->settings())) {
        return false;
    }
    // The inner text becomes the argument of the outer one: for "Clock" the untranslated result is
    // "Clock removed. Press Command-Z to undo."
    announceText(formatText("%@ Press Command-Z to undo.", {formatText("%@ removed.", {name})}));
    return true;
}

// With no item given, or one that is not found, the anchor stays empty and spacerIndex() chooses
// the place without it.
bool DockEditFeature::insertSpacer(const std::optional<std::string> &after) {
    std::optional<Uuid> anchor;
    if (after) {
        if (const auto found = item(*after)) {
            anchor = found->id;
        }
    }
    DockItem spacer = DockItem::spacer(SpacerSize::small);
    // The id is set before the insertion, because the new tile is looked up by its text further
    // down.
    spacer.id = Uuid::random();
    if (!host_ || !host_->exists() || !dockID_) {
        return false;
    }
    const DockSettings before = *host_->settings();
    const bool edited = guardedEdit([&](const ContentContext &context, const Uuid &dock) {
        const DockSettings *settings = host_->settings();
        if (settings == nullptr) {
            return false;
        }
        // Worked out inside the edit, from the settings as they stand right before the insertion.
        const std::int64_t index = DockEditing::spacerIndex(anchor, settings->layout(dock));
        return host_->insert({spacer}, context, index, dock);
    });
    if (!edited || !host_->exists() || !remember(before, *host_->settings())) {
        return false;
    }
    // The bar may not have a tile for the spacer yet. If it has, the tile is selected at once;
    // otherwise the identity stays pending.
    pendingSelection_ = spacer.id.text();
    if (const auto controller = held();
        controller && controller->barView().tileNamed(*pendingSelection_)) {
        // Cleared before select() runs, so that the selection is no longer pending while it is
        // being made.
        const std::string identity = *std::exchange(pendingSelection_, std::nullopt);
        select(identity);
    }
    announce("Spacer added.");
    return true;
}

// Records a finished edit as one step. False, with nothing recorded, when edit mode has no dock
// any more or the settings are unchanged; the callers then report their edit as not done.
bool DockEditFeature::remember(const DockSettings &before, const DockSettings &after) {
    if (!dockID_ || before == after) {
        return false;
    }
    if (host_) {
        // The model's entry of this change must not merge with a later one.
        host_->sealLastStep();
    }
    undoSteps_.push_back(Step{before, after});
    // The oldest steps go first: one step over the limit erases just the front one.
    if (undoSteps_.size() > stepLimit) {
        undoSteps_.erase(undoSteps_.begin(),
                         undoSteps_.begin() +
                             static_cast<std::ptrdiff_t>(undoSteps_.size() - stepLimit));
    }
    // A new change starts from the present state, so the steps undone before it no longer follow
    // on from it.
    redoSteps_.clear();
    updateBarModel();
    return true;
}

bool DockEditFeature::undo() {
    if (!host_ || !host_->exists()) {
        return false;
    }
    if (undoSteps_.empty()) {
        announce("Nothing to undo.");
        return false;
    }
    // Taken out first: the settings the model applies reach this feature before it returns,
    // and edit mode may end meanwhile.
    Step step = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    if (host_->undoSteps(step.before, step.after)) {
        // If edit mode ended during the call, the step is dropped instead of being put into a
        // history that is over.
        if (dockID_) {
            redoSteps_.push_back(std::move(step));
        }
        updateBarModel();
        announce("Change undone");
        return true;
    }
    // The older steps can only be reached through the one that failed, so the whole history goes,
    // redo included.
    undoSteps_.clear();
    redoSteps_.clear();
    updateBarModel();
    announce(editUnrecoverableText);
    return false;
}

// Mirrors undo(), with two differences: an empty history is passed over in silence, and a failure
// clears only the redo steps, so earlier changes can still be undone.
bool DockEditFeature::redo() {
    if (!host_ || !host_->exists() || redoSteps_.empty()) {
        return false;
    }
    // Taken out before the host is called, for the same reason as in undo().
    Step step = std::move(redoSteps_.back());
    redoSteps_.pop_back();
    if (host_->redoSteps(step.before, step.after)) {
        if (dockID_) {
            // Put back directly and not through remember(), which would clear the redo steps still
            // waiting. The step only changes lists, so the two together do not grow: three steps
            // with two undone are 1 and 2, and after one redo 2 and 1.
            undoSteps_.push_back(std::move(step));
        }
        updateBarModel();
        announce("Change restored");
        return true;
    }
    redoSteps_.clear();
    updateBarModel();
    announce(editUnrecoverableText);
    return false;
}

} // namespace moorlane
