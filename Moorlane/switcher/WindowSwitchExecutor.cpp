/*
 * Carries out one window switch as a state machine: validate the window, send the mutations one at
 * a time, then read the focus to confirm the result. An accepted step leads back into submit()
 * with the rest of the list, and finish() is the common exit that drops the jobs, ends the backend
 * request and reports the change. Answers and deadlines may come late, twice or from inside the
 * call that asked for them, so each is checked against the context, the phase and, once mutations
 * are sent, the step's ID. Callbacks may cancel the switch, so the code checks again after each
 * state change before it goes on.
 */
#include "Moorlane/switcher/WindowSwitchExecutor.h"

#include "platform/InstalledPlatform.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

using SwitchKind = WindowSwitchState::Kind;

// What a dropped, unfinished executor must still undo.
struct WindowSwitchCleanup {
    // These are copies, because the executor's own members are gone by the time a posted cleanup
    // runs.
    std::unordered_set<Uuid> jobs;
    WindowSwitchExecutor::CancelScheduled cancel;
    std::optional<WindowSwitchContext> context;
    std::function<void(const WindowSwitchContext &)> end;

    void run() const {
        for (const Uuid &job : jobs) {
            if (cancel) {
                cancel(job);
            }
        }
        if (context && end) {
            end(*context);
        }
    }
};

} // namespace

// Objects are made through a shared pointer because the methods call shared_from_this() and
// weak_from_this().
std::shared_ptr<WindowSwitchExecutor> WindowSwitchExecutor::make(WindowActionBackend backend,
                                                                 IsCurrent isCurrent, Now now,
                                                                 Schedule schedule,
                                                                 CancelScheduled cancelScheduled) {
    return std::make_shared<WindowSwitchExecutor>(PassKey{}, std::move(backend),
                                                  std::move(isCurrent), std::move(now),
                                                  std::move(schedule), std::move(cancelScheduled));
}

WindowSwitchExecutor::WindowSwitchExecutor(PassKey, WindowActionBackend backend,
                                           IsCurrent isCurrent, Now now, Schedule schedule,
                                           CancelScheduled cancelScheduled)
    : backend_(std::move(backend)), isCurrent_(std::move(isCurrent)), now_(std::move(now)),
      schedule_(std::move(schedule)), cancelScheduled_(std::move(cancelScheduled)) {}

WindowSwitchExecutor::~WindowSwitchExecutor() {
    // finish() empties both, so an executor that has finished or was never started has nothing to
    // undo, and endRequest is not called a second time for the same switch.
    if (jobs_.empty() && !context_) {
        return;
    }
    WindowSwitchCleanup cleanup{jobs_, cancelScheduled_, context_, backend_.endRequest};
    platform::Platform *installed = platform::installedPlatform();
    platform::MainLoop *loop = installed != nullptr ? installed->mainLoop.get() : nullptr;
    // The last reference may go on another thread; the scheduler and backend are main-thread.
    if (loop == nullptr || loop->isMainThread()) {
        // Without a platform or loop there is nowhere to post to, so the cleanup runs at once on
        // the current thread.
        cleanup.run();
        return;
    }
    loop->post([cleanup = std::move(cleanup)] { cleanup.run(); });
}

// True while this very context is being switched and has not ended; with a phase given, the state
// must also be in that phase.
bool WindowSwitchExecutor::isActive(const WindowSwitchContext &context,
                                    std::optional<SwitchKind> phase) const {
    if (!context_ || !(*context_ == context) || state_.isTerminal()) {
        return false;
    }
    return !phase || state_.kind == *phase;
}

bool WindowSwitchExecutor::clockUsable() const { return std::isfinite(now_()); }

void WindowSwitchExecutor::cancelIfActive() {
    if (context_ && isActive(*context_)) {
        // The flag tells the receiver whether a mutation had already been sent, so a cancelled
        // switch may still have changed the window.
        finish(WindowSwitchTerminal::cancelled(didSubmitMutation_));
    }
}

// On return the state may differ from the one passed in, since the callback can cancel the switch.
// Callers therefore test isActive() again.
void WindowSwitchExecutor::setState(WindowSwitchState state) {
    state_ = std::move(state);
    if (onChange) {
        // The callback may drop the owner's reference or replace itself: both stay alive until
        // it returns.
        const auto keep = shared_from_this();
        const auto callback = onChange;
        callback();
    }
}

// The first ending wins. The context is cleared and the terminal state set before endRequest and
// onChange are called, so a cancel() from inside either finds nothing active and the switch is not
// ended twice.
void WindowSwitchExecutor::finish(WindowSwitchTerminal terminal) {
    if (!context_ || !isActive(*context_)) {
        return;
    }
    const auto keep = shared_from_this();
    clearJobs();
    // A copy, because endRequest still needs the context after the member is reset.
    const WindowSwitchContext ended = *context_;
    context_.reset();
    mutationID_.reset();
    state_ = WindowSwitchState::ended(terminal);
    if (backend_.endRequest) {
        backend_.endRequest(ended);
    }
    if (onChange) {
        // Held: the callback may replace itself.
        const auto callback = onChange;
        callback();
    }
}

// Schedules a job that removes itself from jobs_ when it runs. The shared slot covers both orders:
// normally the ID is stored before the job runs, but a scheduler may run the job inside schedule_,
// before its ID is known.
void WindowSwitchExecutor::enqueue(double at, std::function<void(WindowSwitchExecutor &)> job) {
    struct Slot {
        std::optional<Uuid> id;
        bool ran = false;
    };
    auto slot = std::make_shared<Slot>();
    const std::weak_ptr<WindowSwitchExecutor> weak = weak_from_this();
    const Uuid id = schedule_(at, [weak, slot, job = std::move(job)] {
        slot->ran = true;
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // Removed before the job is called, so a clearJobs() inside the job does not cancel the
        // job that is running.
        if (slot->id) {
            self->jobs_.erase(*slot->id);
        }
        job(*self);
    });
    // A job the scheduler ran inside the call is not outstanding.
    if (!slot->ran) {
        slot->id = id;
        jobs_.insert(id);
    }
}

void WindowSwitchExecutor::clearJobs() {
    // The set is taken out first, so a cancel callback that leads back into this object cannot
    // change the set being walked.
    const std::unordered_set<Uuid> cleared = std::exchange(jobs_, {});
    for (const Uuid &job : cleared) {
        if (cancelScheduled_) {
            cancelScheduled_(job);
        }
    }
}

// False means only that the executor was not idle. True says that the start was taken, even if the
// switch has already ended inside this call; the outcome is then in the state.
bool WindowSwitchExecutor::start(const WindowSwitchContext &context) {
    if (state_.kind != SwitchKind::idle) {
        return false;
    }
    const auto keep = shared_from_this();
    // Set before the first check, because finish() does nothing without a context.
    context_ = context;
    if (!clockUsable() || !isCurrent_(context)) {
        finish(WindowSwitchTerminal::validationRefused(
            WindowValidationFailure::of(WindowValidationFailure::Kind::safetyEnded)));
        return true;
    }
    setState(WindowSwitchState::of(SwitchKind::validating));
    if (!isActive(context, SwitchKind::validating)) {
        return true;
    }
    const double now = now_();
    // The clock is read again after the callback, and a value that is not finite would make the
    // deadline below meaningless.
    if (!std::isfinite(now)) {
        cancelIfActive();
        return true;
    }
    // Scheduled before validate is called, so an answer given inside that call finds the deadline
    // and clears it.
    enqueue(now + validationDeadline, [context](WindowSwitchExecutor &self) {
        if (self.isActive(context, SwitchKind::validating)) {
            self.finish(WindowSwitchTerminal::validationRefused(
                WindowValidationFailure::notConfirmed(CatalogIssue::responseMissing)));
        }
    });
    const std::weak_ptr<WindowSwitchExecutor> weak = weak_from_this();
    backend_.validate(context, [weak, context](WindowValidation answer) {
        if (const auto self = weak.lock()) {
            self->validated(context, answer);
        }
    });
    return true;
}

void WindowSwitchExecutor::cancel() {
    if (!context_) {
        return;
    }
    const auto keep = shared_from_this();
    cancelIfActive();
}

void WindowSwitchExecutor::validated(const WindowSwitchContext &context,
                                     const WindowValidation &answer) {
    // Turns away an answer that comes after the deadline or a cancel, and a second answer to the
    // same request.
    if (!isActive(context, SwitchKind::validating)) {
        return;
    }
    clearJobs();
    if (!isCurrent_(context)) {
        cancelIfActive();
        return;
    }
    if (const auto *failure = std::get_if<WindowValidationFailure>(&answer)) {
        finish(WindowSwitchTerminal::validationRefused(*failure));
        return;
    }
    const ValidatedWindow &window = std::get<ValidatedWindow>(answer);
    // A hidden or minimized window has to be made visible before it is brought to the front. A
    // minimized window of an app that is not hidden gets four steps: restore, setMain, raise,
    // activate.
    std::vector<WindowMutation> mutations;
    if (window.isHidden) {
        mutations.push_back(WindowMutation::unhide);
    }
    if (window.isMinimized) {
        mutations.push_back(WindowMutation::restore);
    }
    mutations.insert(mutations.end(),
                     {WindowMutation::setMain, WindowMutation::raise, WindowMutation::activate});
    submit(std::move(mutations), context);
}

// Sends the first mutation and passes the whole list on to the answer. The list must not be empty:
// validated() puts in at least three, and stepAnswered() comes back only while more than one was
// left.
void WindowSwitchExecutor::submit(std::vector<WindowMutation> mutations,
                                  const WindowSwitchContext &context) {
    if (!isActive(context) || !isCurrent_(context) || !clockUsable()) {
        cancelIfActive();
        return;
    }
    // Drops the previous step's deadline, so each step is timed from its own submission.
    clearJobs();
    setState(WindowSwitchState::of(SwitchKind::executing));
    if (!isActive(context, SwitchKind::executing) || !isCurrent_(context)) {
        cancelIfActive();
        return;
    }
    // Successive steps share the context and the phase, so only this ID tells a late answer to an
    // earlier step from one to the current step.
    const Uuid step = Uuid::random();
    const double submittedAt = now_();
    if (!std::isfinite(submittedAt)) {
        cancelIfActive();
        return;
    }
    // Both are set before the backend is called, because it may answer inside the call and a
    // cancel from then on must report that a mutation was sent.
    mutationID_ = step;
    didSubmitMutation_ = true;
    enqueue(submittedAt + stepDeadline, [context, step](WindowSwitchExecutor &self) {
        // No phase is asked for, because the deadline of the last step sent also covers the
        // verification that follows it.
        if (self.mutationID_ != step || !self.isActive(context)) {
            return;
        }
        if (self.isCurrent_(context)) {
            self.finish(WindowSwitchTerminal::result(WindowSwitchOutcome::unknown()));
        } else {
            self.cancelIfActive();
        }
    });
    // Taken out before the list is moved into the answer's closure.
    const WindowMutation first = mutations.front();
    const std::weak_ptr<WindowSwitchExecutor> weak = weak_from_this();
    backend_.perform(first, context,
                     [weak, context, step, mutations = std::move(mutations),
                      submittedAt](WindowStepResult answer) mutable {
                         if (const auto self = weak.lock()) {
                             self->stepAnswered(context, step, std::move(mutations), submittedAt,
                                                answer);
                         }
                     });
}

bool WindowSwitchExecutor::stepStillOn(const WindowSwitchContext &context, const Uuid &step,
                                       SwitchKind phase) const {
    return mutationID_ == step && isActive(context, phase);
}

void WindowSwitchExecutor::stepAnswered(const WindowSwitchContext &context, const Uuid &step,
                                        std::vector<WindowMutation> mutations, double submittedAt,
                                        WindowStepResult answer) {
    if (!stepStillOn(context, step, SwitchKind::executing)) {
        return;
    }
    if (!isCurrent_(context)) {
        cancelIfActive();
        return;
    }
    switch (answer.kind) {
    case WindowStepResult::Kind::accepted:
        // With restore, setMain, raise and activate in the list, accepting restore sends the other
        // three on to submit(). Accepting activate, the last, starts the verification.
        if (mutations.size() > 1) {
            mutations.erase(mutations.begin());
            submit(std::move(mutations), context);
        } else {
            beginVerification(context, step, submittedAt);
        }
        return;
    // The remaining mutations are not sent after an unclear answer; reading the focus decides
    // whether the switch worked anyway.
    case WindowStepResult::Kind::unknown:
        beginVerification(context, step, submittedAt);
        return;
    case WindowStepResult::Kind::rejected:
        // The system may have made the change although it did not finish answering.
        if (answer.issue == CatalogIssue::cannotComplete) {
            beginVerification(context, step, submittedAt);
            return;
        }
        // A clear refusal ends the switch at once without a focus read, and a refusal without an
        // issue counts as unavailable.
        finish(WindowSwitchTerminal::result(WindowSwitchOutcome::confirmedRejection(
            answer.issue.value_or(CatalogIssue::unavailable))));
        return;
    }
}

void WindowSwitchExecutor::beginVerification(const WindowSwitchContext &context, const Uuid &step,
                                             double submittedAt) {
    setState(WindowSwitchState::of(SwitchKind::verifying));
    if (!isActive(context, SwitchKind::verifying) || !isCurrent_(context) || !clockUsable()) {
        cancelIfActive();
        return;
    }
    // Times count from the submission, not from the answer, but a read is not set in the past. If
    // a step sent at 20.0 is answered at 21.0 and firstReadAfter is less than a second, the first
    // read is due at 21.0.
    const double first = std::max(now_(), submittedAt + firstReadAfter);
    // Written as a negation so that a clock value that is not a number also ends as unknown. A
    // first read at or after the deadline could not decide anything.
    if (!(first < submittedAt + stepDeadline)) {
        finish(WindowSwitchTerminal::result(WindowSwitchOutcome::unknown()));
        return;
    }
    // The step's deadline stays scheduled and decides when no read confirms the switch.
    const auto read = [context, step](WindowSwitchExecutor &self) {
        self.verificationRead(context, step);
    };
    enqueue(first, read);
    const double second = submittedAt + secondReadAfter;
    // After a late answer the first read may already be at or past the second time, and one read
    // is then enough.
    if (second > first) {
        enqueue(second, read);
    }
}

void WindowSwitchExecutor::verificationRead(const WindowSwitchContext &context, const Uuid &step) {
    // A read still scheduled when the switch has ended, or belonging to another step, asks the
    // backend nothing.
    if (!stepStillOn(context, step, SwitchKind::verifying)) {
        return;
    }
    if (!isCurrent_(context)) {
        cancelIfActive();
        return;
    }
    const std::weak_ptr<WindowSwitchExecutor> weak = weak_from_this();
    backend_.focused(context, [weak, context, step](WindowFocusResult answer) {
        const auto self = weak.lock();
        // Checked again because the other read or the deadline may have ended the switch while
        // this answer was on its way.
        if (!self || !self->stepStillOn(context, step, SwitchKind::verifying)) {
            return;
        }
        if (!self->isCurrent_(context)) {
            self->cancelIfActive();
            return;
        }
        // Another answer changes nothing: a later read or the step's deadline decides.
        if (answer == WindowFocusResult::sameWindowAndActive) {
            self->finish(WindowSwitchTerminal::result(WindowSwitchOutcome::confirmedSuccess()));
        }
    });
}

} // namespace moorlane
