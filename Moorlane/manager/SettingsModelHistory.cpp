// The settings model's undo and redo history: whole settings before and after each change the
// user made, shared by the settings window and edit mode, taken back and made again through the
// dock manager.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"

#include <exception>
#include <utility>

namespace moorlane {

void SettingsModel::managerApplied(const DockSettings &before, const DockSettings &after,
                                   SettingsChange change, bool continuing) {
    applied_.push_back({before, after, change, continuing});
    didChange.send();
    if (applyingHistory_) {
        return;
    }
    const bool records = change == SettingsChange::edit || change == SettingsChange::replacement;
    if (!records) {
        // Whatever came between belongs to no gesture: the next edit starts its own entry.
        sealLastStep();
        return;
    }
    const platform::Clock *clock = platform::Platform::current().clock.get();
    const double now = clock != nullptr ? clock->monotonic() : 0;
    const bool merges = change == SettingsChange::edit && continuing && !undoHistory_.empty() &&
                        undoHistory_.back().merging;
    // A repeated key (a name typed letter by letter) within the window is one step.
    const bool coalesces = change == SettingsChange::edit && pendingMergeKey_ &&
                           !undoHistory_.empty() &&
                           undoHistory_.back().mergeKey == pendingMergeKey_ &&
                           now - undoHistory_.back().time < coalescingWindow;
    if (merges || coalesces) {
        undoHistory_.back().after = after;
        undoHistory_.back().time = now;
    } else {
        undoHistory_.push_back({before, after, change == SettingsChange::edit && continuing,
                                change == SettingsChange::edit ? pendingMergeKey_ : std::nullopt,
                                now});
        if (undoHistory_.size() > historyLimit) {
            undoHistory_.pop_front();
        }
    }
    redoHistory_.clear();
}

void SettingsModel::sealLastStep() {
    if (!undoHistory_.empty()) {
        undoHistory_.back().merging = false;
        undoHistory_.back().mergeKey.reset();
    }
}

void SettingsModel::endInteractionsForReadOnly() {
    undoHistory_.clear();
    redoHistory_.clear();
    ++readOnlyEndings_;
}

std::optional<std::size_t> SettingsModel::chain(const std::deque<HistoryEntry> &history,
                                                const DockSettings &current,
                                                const DockSettings &target, bool undoing) {
    // Pointers into the entries: the comparison runs before and after every edit-mode step,
    // and copying settings near their size limit at each entry would dominate it.
    const DockSettings *reached = &current;
    std::size_t count = 0;
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
        const DockSettings &start = undoing ? entry->after : entry->before;
        if (!(start == *reached)) {
            return std::nullopt;
        }
        reached = undoing ? &entry->before : &entry->after;
        ++count;
        if (*reached == target) {
            return count;
        }
    }
    return std::nullopt;
}

bool SettingsModel::step(std::deque<HistoryEntry> &from, std::deque<HistoryEntry> &to,
                         std::size_t count, bool undoing) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return false;
    }
    bool result = false;
    for (std::size_t i = 0; i < count && !from.empty(); ++i) {
        HistoryEntry entry = std::move(from.back());
        from.pop_back();
        try {
            // The manager tells the model of the change it is making for the model.
            struct Restore {
                bool &flag;
                bool outer;
                ~Restore() { flag = outer; }
            } restore{applyingHistory_, std::exchange(applyingHistory_, true)};
            manager->applyChecked(undoing ? entry.before : entry.after, true, SettingsChange::edit);
            result = true;
        } catch (...) {
            // Nothing changed: the entry stays where it was.
            from.push_back(std::move(entry));
            manager->reportApplyFailure(std::current_exception());
            return false;
        }
        entry.merging = false;
        to.push_back(std::move(entry));
        if (to.size() > historyLimit) {
            to.pop_front();
        }
    }
    return result;
}

bool SettingsModel::undoSteps(const DockSettings &from, const DockSettings &to) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager || !(manager->settings.value() == to)) {
        return false;
    }
    const std::optional<std::size_t> count = chain(undoHistory_, to, from, true);
    return count && step(undoHistory_, redoHistory_, *count, true);
}

bool SettingsModel::redoSteps(const DockSettings &from, const DockSettings &to) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager || !(manager->settings.value() == from)) {
        return false;
    }
    const std::optional<std::size_t> count = chain(redoHistory_, from, to, false);
    return count && step(redoHistory_, undoHistory_, *count, false);
}

} // namespace moorlane
