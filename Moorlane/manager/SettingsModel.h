// The kind of a settings change handed to the dock manager's funnel and to the settings model,
// and the settings window's model as far as the manager talks to it: it is told of every change
// the funnel applied, from the outermost old document to the new one, and keeps the one undo and
// redo history of whole settings that the settings window and edit mode share. The window's
// pages and search come with the settings model; until then it keeps what it was told.
//
//     model.managerApplied(before, after, SettingsChange::edit, /*continuing=*/false);
//     model.undoStepCount();                // 1
//     model.undoSteps(before, after);       // back at `before`, through the manager
#pragma once

#include "Moorlane/manager/ManagerBackend.h"
#include "Moorlane/settings/model/AppearanceField.h"
#include "Moorlane/settings/model/DockBinding.h"
#include "Moorlane/settings/model/SettingsBinding.h"
#include "Moorlane/settings/model/SettingsChange.h"
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/DisplayInfo.h"
#include "Moorlane/tabs/TabCommand.h"
#include "core/model/ContentContext.h"
#include "core/model/DockAction.h"
#include "core/model/DockZone.h"
#include "core/settings/DockSettings.h"
#include "foundation/Uuid.h"
#include "platform/runtime/Published.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockManager;

namespace platform {
class UserDefaults;
}

// One step of the settings window's guided tour: its texts (looked up), the page it shows and
// the title of the setting it points at, if any.
struct SettingsTourStep {
    std::string title;
    std::string text;
    SettingsPage page = SettingsPage::docks;
    std::optional<std::string> target;

    bool operator==(const SettingsTourStep &) const = default;
};

class SettingsModel : public std::enable_shared_from_this<SettingsModel> {
  public:
    SettingsModel();
    // The manager the model changes the settings through (held weakly: it owns the model) and
    // the user defaults of the window's state (none: nothing is remembered). The first attach
    // reads every snapshot and the defaults and follows the manager's changes from then on; a
    // later one to the same manager changes nothing.
    void attach(std::weak_ptr<DockManager> manager, platform::UserDefaults *defaults = nullptr);
    // The manager attached, while it lives (pages that act on it directly, such as the General
    // page's support report, hold it only while drawn).
    std::shared_ptr<DockManager> manager() const { return manager_.lock(); }

    // ---- State and lifecycle (see SettingsModelState) ----

    SettingsModelState &state() { return state_; }
    const SettingsModelState &state() const { return state_; }
    void refresh() { state_.refresh(); }
    void refreshEnvironment() { state_.refreshEnvironment(); }
    void prepareForShowing() { state_.prepareForShowing(); }
    void clearNotices() { state_.clearNotices(); }
    void noteSuccess(std::uint64_t since) { state_.noteSuccess(since); }
    double textScale() const { return state_.textScale(); }
    SettingsBackend &backend() { return backend_; }
    // The field of the current settings, written as one edit under the field's key.
    template <class T> ui::Binding<T> binding(SettingsField<T> field) {
        return settingsBinding<T>(weak_from_this(), state_, history_, field);
    }
    // The field of the dock in the current settings (the fallback once it is gone), written as
    // one edit under the dock's UUID and the field's name.
    template <class T>
    ui::Binding<T> dockBinding(const Uuid &dockID, DockField<T> field, T fallback) {
        return moorlane::dockBinding<T>(weak_from_this(), state_, history_, dockID, field,
                                        std::move(fallback));
    }
    // Sets (a value) or clears (none) the dock's own value of the field as one undo step, quick
    // values of one field of one dock merged; with a title, a change between following the
    // defaults and the dock's own value is announced. See AppearanceField.h.
    template <class T>
    void setAppearanceOverride(std::optional<T> value, const Uuid &dockID,
                               const AppearanceField<T> &field,
                               const std::optional<std::string> &title = std::nullopt) {
        moorlane::setAppearanceOverride(state_, history_, backend_, std::move(value), dockID, field,
                                        title);
    }
    ActiveAppClickAction effectiveClickOnActiveApp() const {
        return state_.effectiveClickOnActiveApp();
    }
    IconScrollAction effectiveScrollOnIcon() const { return state_.effectiveScrollOnIcon(); }
    void setWindowPreviews(bool on) { state_.setWindowPreviews(on); }
    // Whether the settings window is on screen; false until the window sets it.
    std::function<bool()> windowIsVisible;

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

    // Learns a change the manager applied outside the model (edit mode's content edits among
    // them): edits and replacements become undo steps and clear the redo history; the edits of
    // one continuing gesture merge into one step until it is sealed; automatic and external
    // changes drop the whole-document steps.
    void managerApplied(const DockSettings &before, const DockSettings &after,
                        SettingsChange change, bool continuing);

    // Takes back the newest entries when they lead, one after another, from `from` to the
    // current settings `to`: false when the current settings differ from `to`, an entry does
    // not end where the next newer one starts, or the history runs out before `from`. The
    // entries are undone one by one; the first that fails stops it, and its result is returned.
    bool undoSteps(const DockSettings &from, const DockSettings &to);
    // The mirror image on the redo history, from the current settings `from` to `to`.
    bool redoSteps(const DockSettings &from, const DockSettings &to);
    // The next change starts an entry of its own.
    void sealLastStep();

    // Takes back the newest step alone.
    bool undoLastStep() { return history_.undoLastStep(); }
    // Takes back the newest step only when it is the whole step from `from` to the current `to`.
    bool undoLastStep(const DockSettings &from, const DockSettings &to) {
        return history_.undoLastStep(from, to);
    }

    // ---- The edit funnel (see SettingsEditHistory) ----
    void mutate(const std::optional<MergeKey> &key,
                const std::function<void(DockSettings &)> &edit) {
        history_.mutate(key, edit);
    }
    void record(const std::optional<MergeKey> &key, const std::function<void()> &body) {
        history_.record(key, body);
    }
    bool recordAccepted(const std::optional<MergeKey> &key, const std::function<bool()> &body) {
        return history_.recordAccepted(key, body);
    }
    void setMagnifiedSize(double value) { history_.setMagnifiedSize(value); }
    bool replaceSettings(const std::optional<std::string> &toast,
                         const std::function<void()> &body) {
        return history_.replaceSettings(toast, body);
    }
    // The newest step taken back or made again, with a toast; false while a question is shown.
    bool undo() { return history_.undo(); }
    bool redo() { return history_.redo(); }
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    std::uint64_t changeCount() const { return history_.changeCount(); }
    double chosenMagnifiedSize() const { return history_.chosenMagnifiedSize(); }
    SettingsEditHistory &history() { return history_; }

    // ---- Toasts and confirmations ----
    const std::optional<SettingsToast> &toast() const { return messages_.toast(); }
    void setToast(std::optional<SettingsToast> toast) { messages_.setToast(std::move(toast)); }
    void dismissToast(const std::optional<Uuid> &id = std::nullopt) { messages_.dismissToast(id); }
    const std::optional<ConfirmationRequest> &confirmation() const {
        return messages_.confirmation();
    }
    void setConfirmation(std::optional<ConfirmationRequest> request) {
        messages_.setConfirmation(std::move(request));
    }

    // Read-only mode began: nothing the model holds may still lead to a change (the history,
    // the toast and the pending question are gone).
    void endInteractionsForReadOnly();
    int readOnlyEndings() const { return readOnlyEndings_; }

    // The history keeps this many entries each way; older ones are forgotten.
    static constexpr std::size_t historyLimit = 60;
    std::size_t undoStepCount() const { return history_.undoStepCount(); }
    std::size_t redoStepCount() const { return history_.redoStepCount(); }

    // ---- What the Action Pad's views ask (SettingsModelActionPad.cpp) ----

    // The current settings as the settings window sees them; empty once the manager is gone.
    DockSettings settings() const;
    // Sent after every change the model was told of, and when the editor request changes: the
    // views that show the settings draw again.
    platform::Subject didChange;
    // The per-machine store the model was made with ("actionPadIntroShown"); may be absent.
    platform::UserDefaults *defaults = nullptr;

    // The action kinds in their declared order that the current environment does not make
    // unavailable (those that only need a permission stay).
    std::vector<DockActionKind> availableStreamDeckActions() const;
    // The list the dock shows now; nothing when the manager cannot resolve it.
    std::optional<ContentContext> shownContent(const Uuid &dockID) const;
    // Appends the item to the end of the list at `context` as one undo step; true unless refused
    // (an item whose target the list holds already adds nothing). Refused silently for a missing
    // dock, one that is no Action Pad and an unavailable action; for a mirroring dock with its
    // explanation; for no or a stale context and a full list with the manager's tab rejection.
    bool appendStreamDeckItem(const DockItem &item, const Uuid &dockID,
                              const std::optional<ContentContext> &context);
    // Spoken through the manager, kept as its last announcement.
    void announce(const std::string &text);
    // An Action Pad turned vertical (to the left edge) or horizontal (to the bottom), its rows
    // cleared, as one undo step; nothing when it already lies so with fewer than 2 rows.
    void setActionPadVertical(bool vertical, const Uuid &dockID);
    // Asks the user to make a mirroring dock's list an own one; changes nothing itself.
    void explainSystemDockMirror(const Uuid &dockID);
    // Edits the list at `context` (nothing: the one the dock shows now) as one undo step; an
    // edit with the key of the newest step, within the history's merge window, merges into
    // that step. A mirroring dock is explained, no list and every failure reported through the
    // manager, the document unchanged. Whether the edit was applied.
    bool updateLayout(const std::optional<ContentContext> &context, const Uuid &dockID,
                      const std::optional<std::string> &coalescing,
                      const std::function<void(DockLayout &)> &edit);

    // ---- The Action Pad editor (SettingsModelActionPad.cpp) ----

    // While it holds a request, the Docks page shows the editor for it.
    const std::optional<ActionPadEditorRequest> &actionPadEditor() const {
        return state_.actionPadEditor();
    }
    // For an existing Action Pad: seals the newest undo step and asks for the editor over the
    // current settings.
    void openActionPadEditor(const Uuid &dockID);
    // Adds a free dock on the display's zone as one undo step and selects it; for an Action Pad
    // then asks for the editor of the new pad, from before it was added. The new dock's ID.
    std::optional<Uuid> addFreeDock(const std::string &displayUUID, const DockZone &zone,
                                    bool actionPad);
    // Closes the editor; cancelled, takes back what changed since its request: by undoing the
    // steps that lead back, else by removing a new pad, else by putting back the list the pad
    // showed then (by its tab, when that tab still exists) and its edge and rows.
    void finishActionPadEditor(bool cancelled);
    // The dock the settings window has selected.
    const std::optional<Uuid> &selectedDockID() const { return state_.selectedDockID(); }
    void select(const std::optional<Uuid> &dockID) { state_.select(dockID); }

    // The preset last loaded or saved; kept under "lastLoadedPresetSlot" in the user defaults.
    StoredPresetSlot lastPresetSlot;

    // The name people see for the display of that UUID, from the manager's connected displays
    // and the names its settings remember: "Unknown display" without a manager.
    std::string displayName(std::string_view uuid) const;
    // The connected display's name, numbered "%@ (%d)" among connected displays of the same name
    // from left to right (the higher first at one left edge); else the remembered name when not
    // empty; else "Unknown display".
    static std::string displayName(std::string_view uuid, const std::vector<DisplayInfo> &displays,
                                   const TextMap &remembered);

    const std::vector<Applied> &applied() const { return applied_; }

    // ---- The guided tour (defined with the settings window, SettingsTour.cpp) ----

    // The step shown, none while no tour runs.
    const std::optional<std::int64_t> &tourStep() const { return tourStep_; }
    // The steps whose page the sidebar offers, in order, built afresh on every read.
    std::vector<SettingsTourStep> tourSteps() const;
    // Begins at the first step.
    void startTour();
    // Shows the step at `index`: its page, the overview held open for the first, its setting
    // jumped to (or any jump withdrawn) and the step announced; an index out of range ends it.
    void showTourStep(std::int64_t index);
    // Ends a running tour; whether one ran.
    bool endTour();
    void endTourIfRunning() { endTour(); }

  private:
    // Performs the command again, confirmed, while the model lives.
    std::function<void()> confirmedAgain(const TabCommand &command, const RenderContext &render);

    std::weak_ptr<DockManager> manager_;
    std::vector<Applied> applied_;
    ManagerBackend backend_;
    SettingsMessages messages_;
    SettingsEditHistory history_;
    SettingsModelState state_;
    bool started_ = false;
    int readOnlyEndings_ = 0;
    std::optional<std::int64_t> tourStep_;
};

} // namespace moorlane
