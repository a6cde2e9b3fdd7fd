/*
 * Turns changes of the settings document into undo steps and walks back and forth through them. An
 * edit made here notes the document, lets the backend apply the change, then compares, and a
 * difference extends the newest step or adds one. Changes made elsewhere arrive through
 * managerApplied, which uses ownChangeDepth_ to skip reports of applies made here. A step holds
 * either two whole documents, which must match the current one to be applied, or a tab-selection
 * patch, which need not. lastApplied_ tracks the last document seen, so followDocument can notice
 * a change nobody reported.
 */
#include "Moorlane/settings/model/SettingsEditHistory.h"

#include "Moorlane/settings/model/SettingsBackend.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/tabs/TabNaming.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/model/TabError.h"

#include <exception>
#include <utility>

namespace moorlane {

namespace {

// Documents are compared often: the same shared document is equal without a walk.
bool same(const SettingsEditHistory::Document &a, const DockSettings &b) {
    return a.get() == &b || *a == b;
}
// Two null documents are equal, but a single null one would be dereferenced, so callers pass real
// documents.
bool same(const SettingsEditHistory::Document &a, const SettingsEditHistory::Document &b) {
    return a == b || *a == *b;
}

// Marks a change of our own as open for one scope. The destructor lowers the count even when the
// backend throws, and a count instead of a flag lets steps nest.
struct Depth {
    int &depth;
    explicit Depth(int &d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
    Depth(const Depth &) = delete;
    Depth &operator=(const Depth &) = delete;
};

} // namespace

// chosenMagnifiedSize_ is initialised from lastApplied_, so lastApplied_ has to be declared before
// it in the class.
SettingsEditHistory::SettingsEditHistory(SettingsBackend &backend, SettingsMessages &messages,
                                         std::optional<std::int64_t> &presetSlot)
    : backend_(backend), messages_(messages), presetSlot(presetSlot),
      lastApplied_(backend.settings()), chosenMagnifiedSize_(lastApplied_->magnifiedSize) {}

SettingsEditHistory::Document SettingsEditHistory::current() const { return backend_.settings(); }

void SettingsEditHistory::notifyRefresh() const {
    if (refresh) {
        refresh();
    }
}

bool SettingsEditHistory::followDocument(const Document &current) {
    if (same(lastApplied_, current)) {
        // Equal content may sit in another object; taking the newer pointer lets the next
        // comparison stop at the pointer check.
        lastApplied_ = current;
        return false;
    }
    lastApplied_ = current;
    // An unseen change brings its own magnified size, and the whole-document steps no longer
    // connect to what is current.
    chosenMagnifiedSize_ = current->magnifiedSize;
    dropWholeEntries();
    return true;
}

// Applies one edit to a copy of the current document. After shutdown nothing happens, and a
// refusal by the backend is shown and turned into false; an exception from the edit itself still
// reaches the caller.
bool SettingsEditHistory::funnel(const std::function<void(DockSettings &)> &edit) {
    if (backend_.didShutDown()) {
        return false;
    }
    DockSettings copy = *current();
    edit(copy);
    // The remembered choice overwrites whatever the edit left in this field, so an edit that sets
    // magnifiedSize directly has no effect unless chosenMagnifiedSize_ was updated first.
    copy.magnifiedSize = chosenMagnifiedSize_;
    copy.normalize();
    try {
        // The depths are read at the moment of the apply, so an edit run inside replaceSettings is
        // reported as a replacement.
        backend_.applyChecked(
            std::move(copy), true,
            settingsChangeFor(backend_.automaticDepth(), backend_.replacementDepth()));
    } catch (...) {
        messages_.showRefusal(backend_.reportApplyFailure(std::current_exception()));
        return false;
    }
    return true;
}

void SettingsEditHistory::mutate(const std::optional<MergeKey> &key,
                                 const std::function<void(DockSettings &)> &edit) {
    // The funnel's answer can be ignored: a refused edit leaves the document as it was, and
    // recordAccepted records nothing when it finds no difference.
    record(key, [this, &edit] { funnel(edit); });
}

void SettingsEditHistory::record(const std::optional<MergeKey> &key,
                                 const std::function<void()> &body) {
    recordAccepted(key, [&body] {
        body();
        return true;
    });
}

void SettingsEditHistory::setMagnifiedSize(double value) {
    record(MergeKey::text(SettingsFieldKeys::magnifiedSize), [this, value] {
        // The choice must be stored before the funnel runs, because the funnel writes it over the
        // field.
        chosenMagnifiedSize_ = value;
        funnel([value](DockSettings &settings) { settings.magnifiedSize = value; });
    });
}

bool SettingsEditHistory::recordAccepted(const std::optional<MergeKey> &key,
                                         const std::function<bool()> &body) {
    // Everything a step needs for going back is taken before the body runs. The key is qualified
    // against this earlier document too, so it names the tabs shown when the edit began.
    const Document before = current();
    const double chosenBefore = chosenMagnifiedSize_;
    const std::optional<std::int64_t> slotBefore = presetSlot;
    std::optional<MergeKey> qualified;
    if (key) {
        qualified = qualify(*key, *before);
    }
    // Just the outermost step resets the flag; a nested one must not wipe out an outside change
    // already noticed.
    if (ownChangeDepth_ == 0) {
        foreignChangeInStep_ = false;
    }
    bool accepted = false;
    {
        Depth depth(ownChangeDepth_);
        accepted = body();
    }
    // A refused body adds no step and leaves the redo stack alone, but listeners are still told.
    if (!accepted) {
        notifyRefresh();
        return false;
    }
    const Document after = current();
    // Marks our own result as seen, so followDocument does not take it for an outside change and
    // drop the steps.
    lastApplied_ = after;
    if (ownChangeDepth_ == 0 && foreignChangeInStep_) {
        // Another program rewrote the settings while the step was open: the step's documents
        // span that change, and taking it back would revert it too.
        foreignChangeInStep_ = false;
        dropWholeEntries();
        notifyRefresh();
        return true;
    }
    if (!same(after, before)) {
        const double t = backend_.now();
        Entry *newest = undo_.empty() ? nullptr : &undo_.back();
        // Merging keeps the older start and moves the end. If the icon size goes from 48 to 60 and
        // 0.1 s later to 61, one step leads from 48 to 61. The time is renewed with each merge, so
        // a long drag stays one step as long as no pause reaches mergeWindow. A change without a
        // key never merges.
        if (qualified && newest && newest->key == qualified && t - newest->time < mergeWindow &&
            newest->isWhole()) {
            newest->after = after;
            newest->chosenMagnifiedAfter = chosenMagnifiedSize_;
            newest->presetSlotAfter = presetSlot;
            newest->time = t;
        } else {
            append({.before = before,
                    .after = after,
                    .selection = std::nullopt,
                    .chosenMagnifiedBefore = chosenBefore,
                    .chosenMagnifiedAfter = chosenMagnifiedSize_,
                    .presetSlotBefore = slotBefore,
                    .presetSlotAfter = presetSlot,
                    .key = qualified,
                    .time = t});
        }
        stepRecorded();
    }
    notifyRefresh();
    return true;
}

// Runs the body as one step without a key, with the replacement depth raised around it. The answer
// tells whether a step was recorded, judged by changeCount_, so a body that changes nothing gives
// false.
bool SettingsEditHistory::replaceSettings(const std::optional<std::string> &toast,
                                          const std::function<void()> &body) {
    const std::uint64_t count = changeCount_;
    record(std::nullopt, [this, &body] {
        backend_.changeReplacementDepth(1);
        // The depth lives in the backend and has to come down on both paths; left raised, later
        // edits would be classed as replacements.
        try {
            body();
        } catch (...) {
            backend_.changeReplacementDepth(-1);
            throw;
        }
        backend_.changeReplacementDepth(-1);
        // The replacement's magnified size becomes the choice, else the next edit would write the
        // former one back. Doing it inside the step also stores it for redo.
        chosenMagnifiedSize_ = current()->magnifiedSize;
    });
    if (toast) {
        messages_.announce(*toast, count, changeCount_);
    }
    return changeCount_ > count;
}

// Ties a field's key to the document and to the set and tab each dock shows. Two icon-size edits
// with a tab switch between them get different keys and stay separate steps. The bare key comes
// first, where MergeKey::beginsWith looks for it.
MergeKey SettingsEditHistory::qualify(const MergeKey &key, const DockSettings &settings) {
    std::vector<MergeKey> context{MergeKey::uuid(settings.documentID), MergeKey::text("current")};
    for (const DockConfig &dock : settings.docks) {
        const std::optional<DockSettings::ShownTab> shown = settings.shownTab(dock.id);
        context.push_back(MergeKey::list(
            {MergeKey::uuid(dock.id), shown ? MergeKey::uuid(shown->setID) : MergeKey::none(),
             shown ? MergeKey::uuid(shown->tabID) : MergeKey::none()}));
    }
    return MergeKey::list({key, MergeKey::list(context)});
}

// Names the parts in which two documents differ, in a fixed order, so that equal kinds of change
// give equal keys.
std::vector<std::string> SettingsEditHistory::changeSignature(const DockSettings &a,
                                                              const DockSettings &b) {
    std::vector<std::string> parts;
    if (!(a.docks == b.docks)) {
        parts.emplace_back("docks");
    }
    if (!(a.sharedTabs == b.sharedTabs)) {
        parts.emplace_back("shared");
    }
    if (!(a.presets == b.presets)) {
        parts.emplace_back("presets");
    }
    // With the three named parts copied over from b, whatever still differs is an option. A change
    // of the icon size alone gives just "options".
    DockSettings rest = a;
    rest.docks = b.docks;
    rest.sharedTabs = b.sharedTabs;
    rest.presets = b.presets;
    if (!(rest == b)) {
        parts.emplace_back("options");
    }
    return parts;
}

// Takes in a change the manager applied. It may correct the magnified choice first, then either
// drops the whole-document steps or records the change as a step.
void SettingsEditHistory::managerApplied(const DockSettings &before, const DockSettings &after,
                                         SettingsChange change, bool continuing) {
    // The backend reports applies from inside the call, so our own arrive here while the step is
    // open; recording them would make a second step. An external change is merely noted, for
    // recordAccepted to deal with when the step closes.
    if (ownChangeDepth_ > 0) {
        if (change == SettingsChange::external) {
            foreignChangeInStep_ = true;
        }
        return;
    }
    if (before == after) {
        return;
    }
    // A magnified size another writer set is the user's choice from now on, unless only the
    // icon size raised it: else the next edit of ours would write the old choice back.
    if (after.magnifiedSize != before.magnifiedSize &&
        after.normalizedMagnifiedSize(chosenMagnifiedSize_) != after.magnifiedSize) {
        chosenMagnifiedSize_ = after.magnifiedSize;
    }
    const Document now = current();
    // The backend's shared document is kept when it matches; otherwise the reference has to be
    // copied, as the step outlives this call.
    lastApplied_ = same(now, after) ? now : std::make_shared<const DockSettings>(after);
    // These kinds are not offered for undo, and the older whole-document steps no longer lead to
    // the current document.
    if (change == SettingsChange::automaticReplacement || change == SettingsChange::automatic ||
        change == SettingsChange::external) {
        dropWholeEntries();
        return;
    }
    const double t = backend_.now();
    std::vector<MergeKey> signature;
    for (const std::string &part : changeSignature(before, after)) {
        signature.push_back(MergeKey::text(part));
    }
    const MergeKey key = MergeKey::list(
        {MergeKey::text("app"), MergeKey::list(signature), MergeKey::boolean(continuing)});
    Entry *newest = undo_.empty() ? nullptr : &undo_.back();
    // Besides key and time, the newest step must end exactly where this change starts, else the
    // merged step would hide a change in between.
    if (change == SettingsChange::edit && continuing && newest && newest->key == key &&
        t - newest->time < mergeWindow && newest->isWhole() && same(newest->after, before)) {
        // A change from A to B followed by one back to A cancels out, so the step is removed
        // instead of staying as an undo that does nothing.
        if (same(newest->before, after)) {
            undo_.pop_back();
        } else {
            newest->after = lastApplied_;
            newest->time = t;
        }
    } else {
        const Document start = std::make_shared<const DockSettings>(before);
        append({.before = start,
                .after = lastApplied_,
                .selection = std::nullopt,
                .chosenMagnifiedBefore = chosenMagnifiedSize_,
                .chosenMagnifiedAfter = chosenMagnifiedSize_,
                .presetSlotBefore = presetSlot,
                .presetSlotAfter = presetSlot,
                .key = key,
                .time = t});
    }
    stepRecorded();
}

void SettingsEditHistory::append(Entry entry) {
    undo_.push_back(std::move(entry));
    // The newest step sits at the back, where step() takes it, so the oldest falls off the front.
    while (undo_.size() > limit) {
        undo_.pop_front();
    }
}

// A new change ends the line of steps that could be redone. The count is how replaceSettings
// learns that something was recorded.
void SettingsEditHistory::stepRecorded() {
    redo_.clear();
    ++changeCount_;
    publishHistory();
}

void SettingsEditHistory::publishHistory() {
    // A flag equal to its stack's emptiness is out of date, such as canUndo_ true with no steps
    // left. willChange runs before the flags move, and not at all when both already hold.
    if (canUndo_ == undo_.empty() || canRedo_ == redo_.empty()) {
        if (willChange) {
            willChange();
        }
        canUndo_ = !undo_.empty();
        canRedo_ = !redo_.empty();
    }
}

// Selection patches stay, because they are applied to whatever document is current and need no
// matching one.
void SettingsEditHistory::dropWholeEntries() {
    const auto whole = [](const Entry &entry) { return entry.isWhole(); };
    std::erase_if(undo_, whole);
    std::erase_if(redo_, whole);
    publishHistory();
}

void SettingsEditHistory::clear() {
    undo_.clear();
    redo_.clear();
    publishHistory();
}

// Without a key the newest step fails both merge tests, so the next change starts a step of its
// own.
void SettingsEditHistory::sealLastStep() {
    if (!undo_.empty()) {
        undo_.back().key.reset();
    }
}

// Empty both when there is no step and when the newest one has no key.
std::optional<MergeKey> SettingsEditHistory::newestKey() const {
    return undo_.empty() ? std::nullopt : undo_.back().key;
}

// Records a tab choice that has already been applied. The documents stay null, and apply() goes by
// the patch instead.
void SettingsEditHistory::recordSelection(const TabSelectionPatch &patch) {
    append({.before = nullptr,
            .after = nullptr,
            .selection = patch,
            .chosenMagnifiedBefore = chosenMagnifiedSize_,
            .chosenMagnifiedAfter = chosenMagnifiedSize_,
            .presetSlotBefore = presetSlot,
            .presetSlotAfter = presetSlot,
            .key = std::nullopt,
            .time = backend_.now()});
    stepRecorded();
}

void SettingsEditHistory::recordWhole(const Document &before, const Document &after) {
    // Set before the step is added, so followDocument regards the document as seen and does not
    // drop the new step.
    lastApplied_ = after;
    append({.before = before,
            .after = after,
            .selection = std::nullopt,
            .chosenMagnifiedBefore = chosenMagnifiedSize_,
            .chosenMagnifiedAfter = chosenMagnifiedSize_,
            .presetSlotBefore = presetSlot,
            .presetSlotAfter = presetSlot,
            .key = std::nullopt,
            .time = backend_.now()});
    stepRecorded();
}

// Plays one step in either direction. Applied moves it to the other stack, retained puts it back
// for another try, and discarded loses it. The open depth keeps managerApplied from recording the
// apply as a new change.
SettingsEditHistory::Outcome SettingsEditHistory::apply(const Entry &entry, bool reversing) {
    Depth depth(ownChangeDepth_);
    if (entry.selection) {
        try {
            backend_.applySelectionPatch(*entry.selection, reversing);
            return Outcome::applied;
        } catch (const TabError &error) {
            // A missing dock, set or tab makes the patch pointless to keep; other errors may pass,
            // so those steps are retained.
            if (error.kind() == TabError::Kind::missingDock ||
                error.kind() == TabError::Kind::missingSet ||
                error.kind() == TabError::Kind::missingTab) {
                messages_.raise("That step can no longer be taken back: the tab it chose is gone.",
                                SettingsToast::Action::none);
                return Outcome::discarded;
            }
            messages_.showRefusal(
                backend_.reportTabRejection(std::current_exception(), entry.selection->dockID));
            return Outcome::retained;
        } catch (...) {
            messages_.showRefusal(
                backend_.reportTabRejection(std::current_exception(), entry.selection->dockID));
            return Outcome::retained;
        }
    }
    // Writing a whole document over an unexpected one would also revert whatever changed since, so
    // the whole-document steps are given up instead.
    const Document &expected = reversing ? entry.after : entry.before;
    if (!same(current(), expected)) {
        dropWholeEntries();
        return Outcome::discarded;
    }
    try {
        backend_.applyChecked(reversing ? *entry.before : *entry.after, true,
                              SettingsChange::automaticReplacement);
    } catch (...) {
        messages_.showRefusal(backend_.reportApplyFailure(std::current_exception()));
        return Outcome::retained;
    }
    // The slot follows once the apply has succeeded, so a refused step leaves it untouched.
    presetSlot = reversing ? entry.presetSlotBefore : entry.presetSlotAfter;
    if (presetSlotChanged) {
        presetSlotChanged(presetSlot);
    }
    return Outcome::applied;
}

bool SettingsEditHistory::step(bool undoing) {
    std::deque<Entry> &from = undoing ? undo_ : redo_;
    std::deque<Entry> &to = undoing ? redo_ : undo_;
    if (from.empty()) {
        return false;
    }
    // The entry is moved out first because apply() may erase entries from both stacks, which would
    // destroy one still referenced there.
    Entry entry = std::move(from.back());
    from.pop_back();
    const Outcome outcome = apply(entry, undoing);
    if (outcome == Outcome::applied) {
        // The choice has to travel with the document, or the next edit would write the other
        // side's magnified size back.
        chosenMagnifiedSize_ = undoing ? entry.chosenMagnifiedBefore : entry.chosenMagnifiedAfter;
        lastApplied_ = current();
        // A step taken back and made again never merges with a later change.
        entry.key.reset();
        to.push_back(std::move(entry));
    } else if (outcome == Outcome::retained) {
        // It returns to the same end it came from, so the order of steps is kept.
        from.push_back(std::move(entry));
    }
    publishHistory();
    return outcome == Outcome::applied;
}

// Refuses while a question is open. The notice offers the opposite action, and appears just when
// the step was really applied.
bool SettingsEditHistory::undo() {
    if (messages_.confirmation()) {
        return false;
    }
    const bool done = step(true);
    notifyRefresh();
    if (done) {
        messages_.raise("Change undone", SettingsToast::Action::redo);
    }
    return done;
}

bool SettingsEditHistory::redo() {
    if (messages_.confirmation()) {
        return false;
    }
    const bool done = step(false);
    notifyRefresh();
    if (done) {
        messages_.raise("Change restored", SettingsToast::Action::undo);
    }
    return done;
}

// The quiet form: it neither checks for an open question nor raises a notice of success.
bool SettingsEditHistory::undoLastStep() {
    const bool done = step(true);
    notifyRefresh();
    return done;
}

// Undoes the newest step just when it leads exactly from one document to the other and the latter
// is current. If merging gave that step an earlier start, the answer is false and nothing changes.
bool SettingsEditHistory::undoLastStep(const DockSettings &from, const DockSettings &to) {
    if (undo_.empty() || !undo_.back().isWhole() || !same(current(), to)) {
        return false;
    }
    const Entry &newest = undo_.back();
    if (!same(newest.before, from) || !same(newest.after, to)) {
        return false;
    }
    return undo();
}

// Plans a tab command against the current document and applies the candidate. A question comes
// back as a request before anything is written, with confirmedAgain as its action, and an
// unchanged candidate adds no step. Refusals are thrown, read-only first.
TabCommandOutcome SettingsEditHistory::perform(const TabCommand &command,
                                               const RenderContext &render, bool confirmed,
                                               std::function<void()> confirmedAgain) {
    if (const std::optional<std::string> reason = backend_.readOnlyReason()) {
        throw TabCommandRefusal::readOnly(*reason);
    }
    const Document before = current();
    TabCommandPlanner::Plan plan =
        TabCommandPlanner::plan(command, *before, render, confirmed, TabNaming{});
    if (plan.question) {
        return {.kind = TabCommandOutcome::Kind::needsConfirmation,
                .request = ConfirmationRequest{.id = Uuid::random().text(),
                                               .title = plan.question->title,
                                               .message = plan.question->message,
                                               .confirmTitle = plan.question->confirmTitle,
                                               .isDestructive = true,
                                               .action = std::move(confirmedAgain)}};
    }
    if (plan.candidate == *before) {
        return {.kind = TabCommandOutcome::Kind::unchanged};
    }
    const double chosenBefore = chosenMagnifiedSize_;
    try {
        // The depth closes with this block, after the backend's report has been skipped and before
        // the step is recorded below.
        Depth depth(ownChangeDepth_);
        backend_.applyTabCandidate(plan.candidate, render, plan.selectionOnly);
    } catch (...) {
        notifyRefresh();
        throw;
    }
    const Document after = current();
    lastApplied_ = after;
    // When the plan has a patch, that alone is stored, so undoing the choice leaves later edits of
    // other settings in place. Other commands keep both documents. With no key, tab commands never
    // merge.
    Entry entry{.before = plan.selectionPatch ? nullptr : before,
                .after = plan.selectionPatch ? nullptr : after,
                .selection = plan.selectionPatch,
                .chosenMagnifiedBefore = chosenBefore,
                .chosenMagnifiedAfter = chosenMagnifiedSize_,
                .presetSlotBefore = presetSlot,
                .presetSlotAfter = presetSlot,
                .key = std::nullopt,
                .time = backend_.now()};
    append(std::move(entry));
    stepRecorded();
    notifyRefresh();
    return {.kind = TabCommandOutcome::Kind::applied};
}

// Runs a command unconfirmed. Its question goes to the settings window when that is visible, else
// to the manager's alert; whatever perform() throws is shown as a refusal for the dock.
void SettingsEditHistory::run(const TabCommand &command, const RenderContext &render,
                              bool windowVisible, std::function<void()> confirmedAgain) {
    try {
        TabCommandOutcome outcome = perform(command, render, false, std::move(confirmedAgain));
        if (!outcome.request) {
            return;
        }
        if (windowVisible) {
            messages_.setConfirmation(std::move(outcome.request));
        } else {
            backend_.ask(*outcome.request);
        }
    } catch (...) {
        messages_.showRefusal(backend_.reportTabRejection(std::current_exception(), render.dockID));
    }
}

namespace {

// How many of the newest whole entries lead from `current` to `target` (backwards through their
// documents when undoing); nothing when they do not.
template <class Stack>
std::optional<std::size_t> chainLength(const Stack &stack, const DockSettings &current,
                                       const DockSettings &target, bool undoing) {
    // Points into documents the entries own, so the stack must not change during the walk. With
    // steps A to B and B to C, undoing from C to A gives 2.
    const DockSettings *reached = &current;
    std::size_t count = 0;
    for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
        // A selection patch has no documents to follow, so a chain cannot run across one.
        if (!entry->isWhole()) {
            return std::nullopt;
        }
        const DockSettings &start = undoing ? *entry->after : *entry->before;
        if (!(&start == reached || start == *reached)) {
            return std::nullopt;
        }
        reached = undoing ? entry->before.get() : entry->after.get();
        ++count;
        if (*reached == target) {
            return count;
        }
    }
    return std::nullopt;
}

} // namespace

// Both documents are given in the order the changes were made, here as in redoSteps; undoing runs
// from the second back to the first.
bool SettingsEditHistory::undoSteps(const DockSettings &from, const DockSettings &to) {
    return walkSteps(from, to, true);
}

bool SettingsEditHistory::redoSteps(const DockSettings &from, const DockSettings &to) {
    return walkSteps(from, to, false);
}

bool SettingsEditHistory::walkSteps(const DockSettings &from, const DockSettings &to,
                                    bool undoing) {
    // Undoing starts at `to` (the current settings) and walks back to `from`; redoing the reverse.
    if (!same(current(), undoing ? to : from)) {
        return false;
    }
    // The whole path is checked before the first step is taken, so an unreachable target changes
    // nothing.
    const std::optional<std::size_t> count =
        undoing ? chainLength(undo_, to, from, true) : chainLength(redo_, from, to, false);
    if (!count) {
        return false;
    }
    bool done = false;
    // A step that fails ends the walk but leaves the earlier ones in effect: if the second of
    // three fails, one has been taken and the answer is false.
    for (std::size_t i = 0; i < *count; ++i) {
        done = step(undoing);
        if (!done) {
            break;
        }
    }
    // step() does not notify by itself, so listeners hear once for the whole walk.
    notifyRefresh();
    return done;
}

} // namespace moorlane
