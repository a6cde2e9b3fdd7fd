// The settings model's edit funnel and its undo and redo history. Every change the settings window
// makes goes through the funnel (a normalised copy handed to the backend); each accepted change is
// one step; quick changes of the same thing (under one merge key, strictly less than 1.2 s apart)
// merge into one step. The changes the manager applies for others are learned from its reports:
// edits and replacements become steps, the edits of one held mouse button merge, and automatic and
// external changes drop the whole-document steps, keeping the tab-selection steps.
//
//     history.mutate(MergeKey::text(SettingsFieldKeys::iconSize),
//                    [](DockSettings &s) { s.iconSize = 60; });
//     history.undo();                       // "Change undone", with Redo
#pragma once

#include "Moorlane/settings/model/MergeKey.h"
#include "Moorlane/settings/model/SettingsChange.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/tabs/TabCommand.h"
#include "core/settings/DockSettings.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsBackend;

// What performing a tab command came to.
struct TabCommandOutcome {
    enum class Kind { needsConfirmation, applied, unchanged };
    Kind kind = Kind::unchanged;
    // For needsConfirmation.
    std::optional<ConfirmationRequest> request{};
};

class SettingsEditHistory {
  public:
    using Document = std::shared_ptr<const DockSettings>;

    // The backend changes the settings; the messages raise the undo and redo toasts; the preset
    // slot is the owner's, restored by undo and redo of a whole step.
    SettingsEditHistory(SettingsBackend &backend, SettingsMessages &messages,
                        std::optional<std::int64_t> &presetSlot);

    static constexpr std::size_t limit = 60;
    // A change merges into the newest step only strictly before this many seconds.
    static constexpr double mergeWindow = 1.2;

    // ---- The funnel ----

    // One step for the edit of a copy of the current settings (merged under `key`).
    void mutate(const std::optional<MergeKey> &key,
                const std::function<void(DockSettings &)> &edit);
    // One step for whatever the body changed through the backend.
    void record(const std::optional<MergeKey> &key, const std::function<void()> &body);
    // The same for a body that may refuse: false records nothing.
    bool recordAccepted(const std::optional<MergeKey> &key, const std::function<bool()> &body);
    // The magnified size the user chose, remembered for every later edit.
    void setMagnifiedSize(double value);
    // The body as one replacement step; true when a step was recorded. The toast, when given, is
    // raised with Undo only then.
    bool replaceSettings(const std::optional<std::string> &toast,
                         const std::function<void()> &body);
    // The edit applied to a copy: normalised, with the chosen magnified size, through the
    // backend; a refusal is reported and changes nothing. Whether the backend took it.
    bool funnel(const std::function<void(DockSettings &)> &edit);

    // ---- Learning the manager's changes ----

    void managerApplied(const DockSettings &before, const DockSettings &after,
                        SettingsChange change, bool continuing);

    // ---- Steps ----

    // The newest step taken back or made again, with a toast; false while a question is shown.
    bool undo();
    bool redo();
    // The next change starts a step of its own.
    void sealLastStep();
    // A tab command's selection step (never merged).
    void recordSelection(const TabSelectionPatch &patch);
    // A tab command's whole step (never merged).
    void recordWhole(const Document &before, const Document &after);
    // Takes back the newest whole steps when they lead, one after another, from `from` to the
    // current settings `to`; redoSteps is its mirror image. False when they do not; the first
    // step that fails stops it.
    bool undoSteps(const DockSettings &from, const DockSettings &to);
    bool redoSteps(const DockSettings &from, const DockSettings &to);
    // Takes back the newest step alone.
    bool undoLastStep();
    // Takes back the newest step only when it is exactly the whole step from `from` to the
    // current settings `to`.
    bool undoLastStep(const DockSettings &from, const DockSettings &to);

    // ---- Tab commands ----

    // Plans the command on the current settings (refused while read-only): a question becomes a
    // request whose action is `confirmedAgain` (the owner's, holding it weakly: perform once
    // more, confirmed); a candidate equal to the settings is unchanged; any other is applied
    // through the backend and recorded as one step that never merges (a selection step when
    // the plan carries its patch). Throws what planning and the backend throw.
    TabCommandOutcome perform(const TabCommand &command, const RenderContext &render,
                              bool confirmed, std::function<void()> confirmedAgain);
    // perform() unconfirmed, every failure reported next to the dock; a question is shown in
    // the settings window while it is visible, else asked through the backend.
    void run(const TabCommand &command, const RenderContext &render, bool windowVisible,
             std::function<void()> confirmedAgain);
    // The manager's document as the model reads it: one that differs from the last one seen was
    // changed without telling the model, so its magnified size is the user's choice and the
    // whole-document steps go. Whether it differed.
    bool followDocument(const Document &current);
    // Both stacks emptied: read-only mode began.
    void clear();
    // The whole-document steps removed from both stacks; selection steps stay.
    void dropWholeEntries();

    std::size_t undoStepCount() const { return undo_.size(); }
    std::size_t redoStepCount() const { return redo_.size(); }
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    // Rises once for every step recorded or merged; never falls.
    std::uint64_t changeCount() const { return changeCount_; }
    double chosenMagnifiedSize() const { return chosenMagnifiedSize_; }
    void setChosenMagnifiedSize(double value) { chosenMagnifiedSize_ = value; }
    // Told after each step the history applied or recorded (the model refreshes), and whenever
    // the preset slot changes through undo or redo.
    std::function<void()> refresh;
    std::function<void(std::optional<std::int64_t>)> presetSlotChanged;

    // The bare key qualified by the document identity, the arrangement and every dock's shown tab.
    static MergeKey qualify(const MergeKey &key, const DockSettings &settings);
    // The parts of the document that differ: "docks", "shared", "presets", "options".
    static std::vector<std::string> changeSignature(const DockSettings &a, const DockSettings &b);
    // The key of the newest undo step, for the edit-mode and tests that name what merged.
    std::optional<MergeKey> newestKey() const;

  private:
    struct Entry {
        // A whole step has both documents; a selection step has the patch.
        Document before;
        Document after;
        std::optional<TabSelectionPatch> selection;
        double chosenMagnifiedBefore = 0;
        double chosenMagnifiedAfter = 0;
        std::optional<std::int64_t> presetSlotBefore;
        std::optional<std::int64_t> presetSlotAfter;
        std::optional<MergeKey> key;
        double time = 0;
        bool isWhole() const { return !selection; }
    };
    enum class Outcome { applied, discarded, retained };

    Document current() const;
    void append(Entry entry);
    void stepRecorded();
    void publishHistory();
    Outcome apply(const Entry &entry, bool reversing);
    bool step(bool undoing);
    bool walkSteps(const DockSettings &from, const DockSettings &to, bool undoing);
    void notifyRefresh() const;

    SettingsBackend &backend_;
    SettingsMessages &messages_;
    std::optional<std::int64_t> &presetSlot;
    std::deque<Entry> undo_;
    std::deque<Entry> redo_;
    Document lastApplied_;
    double chosenMagnifiedSize_ = 0;
    std::uint64_t changeCount_ = 0;
    int ownChangeDepth_ = 0;
    // Another program's change arrived while a step of ours was open: that step records nothing.
    bool foreignChangeInStep_ = false;
    bool canUndo_ = false;
    bool canRedo_ = false;
};

} // namespace moorlane
