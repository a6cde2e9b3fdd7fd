// The kind of a settings change handed to the dock manager's funnel and to the settings model,
// and the settings window's model as far as the manager talks to it: it is told of every change
// the funnel applied, from the outermost old document to the new one, and records undo steps for
// the kinds the user made. The window's pages, search and the undo history itself come with the
// settings model; until then it keeps what it was told.
//
//     model.managerApplied(before, after, SettingsChange::edit, /*continuing=*/false);
//     model.undoSteps();      // 1
#pragma once

#include "core/settings/DockSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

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

class SettingsModel {
  public:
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

  private:
    std::vector<Applied> applied_;
    std::size_t undoSteps_ = 0;
    bool lastWasContinuingEdit_ = false;
    int readOnlyEndings_ = 0;
};

} // namespace moorlane
