// The kind of a settings change handed to the dock manager's funnel and to the settings model,
// and the settings window's model as far as the manager talks to it: it is told of every change
// the funnel applied, from the outermost old document to the new one, and records undo steps for
// the kinds the user made. The window's pages, search and the undo history itself come with the
// settings model; until then it keeps what it was told.
//
//     model.managerApplied(before, after, SettingsChange::edit, /*continuing=*/false);
//     model.undoSteps();      // 1
#pragma once

#include "Moorlane/tabs/TabCommand.h"
#include "core/settings/DockSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockManager;

enum class SettingsChange { automaticReplacement, replacement, edit, automatic, external };

// A tab command that asks before it acts; its action runs only when the user agrees.
struct ConfirmationRequest {
    std::string id;
    std::string title;
    std::string message;
    std::string confirmTitle;
    bool isDestructive = true;
    std::function<void()> action;
};

// What performing a tab command came to.
struct TabCommandOutcome {
    enum class Kind { needsConfirmation, applied, unchanged };
    Kind kind = Kind::unchanged;
    // For needsConfirmation.
    std::optional<ConfirmationRequest> request{};
};

class SettingsModel {
  public:
    // The manager the model changes the settings through (held weakly: it owns the model).
    void attach(std::weak_ptr<DockManager> manager) { manager_ = std::move(manager); }

    // Plans the command on the current settings: refused while read-only; a question becomes a
    // confirmation request whose action performs it again, confirmed; a candidate equal to the
    // current settings is unchanged; any other goes to the manager. Throws what planning and
    // the manager throw.
    TabCommandOutcome perform(const TabCommand &command, const RenderContext &render,
                              bool confirmed);
    // perform() unconfirmed, with every failure reported next to the dock and a question asked
    // through the manager.
    void run(const TabCommand &command, const RenderContext &render);

    struct Applied {
        DockSettings before;
        DockSettings after;
        SettingsChange change = SettingsChange::edit;
        // The primary mouse button was down: consecutive edits merge into one undo step.
        bool continuing = false;
    };

    void managerApplied(const DockSettings &before, const DockSettings &after,
                        SettingsChange change, bool continuing) {
        applied_.push_back({before, after, change, continuing});
        const bool recordsUndo =
            change == SettingsChange::edit || change == SettingsChange::replacement;
        const bool merges = continuing && lastWasContinuingEdit_ && change == SettingsChange::edit;
        if (recordsUndo && !merges) {
            ++undoSteps_;
        }
        lastWasContinuingEdit_ = change == SettingsChange::edit && continuing;
    }

    // Read-only mode began: nothing the model holds may still lead to a change.
    void endInteractionsForReadOnly() {
        undoSteps_ = 0;
        lastWasContinuingEdit_ = false;
        ++readOnlyEndings_;
    }
    int readOnlyEndings() const { return readOnlyEndings_; }

    // The preset last loaded or saved.
    std::optional<std::int64_t> lastPresetSlot;

    const std::vector<Applied> &applied() const { return applied_; }
    std::size_t undoSteps() const { return undoSteps_; }

    // The settings window's guided tour: the step to show, none while it does not run. The
    // window is not built yet, so showing a step only counts it.
    std::optional<std::int64_t> tourStep;
    void showTourStep() { ++tourStepsShown_; }
    int tourStepsShown() const { return tourStepsShown_; }

  private:
    std::weak_ptr<DockManager> manager_;
    std::vector<Applied> applied_;
    std::size_t undoSteps_ = 0;
    bool lastWasContinuingEdit_ = false;
    int readOnlyEndings_ = 0;
    int tourStepsShown_ = 0;
};

} // namespace moorlane
