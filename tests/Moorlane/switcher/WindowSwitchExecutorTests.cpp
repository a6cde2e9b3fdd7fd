// One switch over a scripted backend on virtual time: the phases and their deadlines, the
// verification reads, stale answers, cancelling, re-entry from the change callback and dropping
// an executor in the middle of a switch.
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using catalogtest::CatalogClock;
using Kind = WindowSwitchState::Kind;
using Failure = WindowValidationFailure;

// Holds every call so the test answers it when it likes (or never).
struct ScriptedBackend {
    // The submission time is kept because the step deadline and the verification reads are
    // measured from it, not from the answer.
    struct Step {
        WindowMutation mutation;
        double at;
        std::function<void(WindowStepResult)> reply;
    };
    struct Read {
        double at;
        std::function<void(WindowFocusResult)> reply;
    };

    explicit ScriptedBackend(CatalogClock &clock) : clock(clock) {}

    // The closures capture this object, so it has to stay where it is and outlive the executor
    // that holds them. None of them answers by itself: replies are only stored, which lets a test
    // send them late or after the executor is gone.
    WindowActionBackend backend() {
        return {
            .validate =
                [this](const WindowSwitchContext &, std::function<void(WindowValidation)> done) {
                    validations.push_back(std::move(done));
                },
            .perform =
                [this](WindowMutation mutation, const WindowSwitchContext &,
                       std::function<void(WindowStepResult)> done) {
                    steps.push_back({mutation, clock.now(), std::move(done)});
                },
            .focused =
                [this](const WindowSwitchContext &, std::function<void(WindowFocusResult)> done) {
                    reads.push_back({clock.now(), std::move(done)});
                },
            .endRequest = [this](const WindowSwitchContext &context) { ended.push_back(context); },
        };
    }

    std::vector<WindowMutation> mutations() const {
        std::vector<WindowMutation> sent;
        for (const Step &step : steps) {
            sent.push_back(step.mutation);
        }
        return sent;
    }

    CatalogClock &clock;
    std::vector<std::function<void(WindowValidation)>> validations;
    std::vector<Step> steps;
    std::vector<Read> reads;
    std::vector<WindowSwitchContext> ended;
};

// The random identifiers make each context unequal to any other, so comparing contexts shows which
// request was ended or kept.
WindowSwitchContext someContext() {
    return {.requestID = Uuid::random(),
            .panelID = Uuid::random(),
            .selectionID = Uuid::random(),
            .token = WindowActionToken(Uuid::random()),
            .process = ProcessInstanceID(Uuid::random()),
            .safetyGeneration = 3,
            .runtimeAccessGeneration = 7};
}

WindowSwitchTerminal outcome(WindowSwitchOutcome value) {
    return WindowSwitchTerminal::result(value);
}

// Members are destroyed in reverse order, so the executor goes while the clock and the backend
// still exist. It needs both then, because dropping an unfinished switch cancels its jobs and ends
// its request.
struct Rig {
    Rig() {
        // The second argument is the owner's answer to whether the request still counts. A test
        // sets the flag to false to act as an owner that has moved on.
        executor = WindowSwitchExecutor::make(
            scripted.backend(), [this](const WindowSwitchContext &) { return current; },
            [this] { return clock.now(); },
            [this](double at, std::function<void()> job) {
                return clock.schedule(at, std::move(job));
            },
            [this](const Uuid &id) { clock.cancel(id); });
        // The state is recorded before the test's own hook runs, because the hook may cancel,
        // which reports again, or reset the executor, after which there is no state to read.
        executor->onChange = [this] {
            changes.push_back(executor->state());
            if (onChange) {
                onChange();
            }
        };
    }

    // A failed ASSERT leaves only this helper and not the calling test, so the test goes on and
    // may then fail in later lines too.
    void startAndValidate(ValidatedWindow window = {}) {
        ASSERT_TRUE(executor->start(context));
        ASSERT_EQ(scripted.validations.size(), 1u);
        // The answer is handled inside this call, so the first step has already been sent when the
        // helper returns.
        scripted.validations[0](window);
    }
    // Accepts every step at once until the last one has been sent.
    void acceptAllButLast() {
        // Each accepted reply sends the next step, so back() is a new entry in each round. For a
        // plain window setMain and raise are accepted and activate is left unanswered. A step must
        // have been sent before this is called.
        while (executor->state().kind == Kind::executing &&
               scripted.steps.back().mutation != WindowMutation::activate) {
            scripted.steps.back().reply(WindowStepResult::accepted());
        }
    }
    // Empty as long as the switch has not ended.
    std::optional<WindowSwitchTerminal> terminal() const { return executor->state().terminal; }

    CatalogClock clock;
    ScriptedBackend scripted{clock};
    bool current = true;
    WindowSwitchContext context = someContext();
    std::shared_ptr<WindowSwitchExecutor> executor;
    std::vector<WindowSwitchState> changes;
    std::function<void()> onChange;
};

// A clock without a finite time is treated like a request that is no longer current, since no
// deadline could be worked out from it.
TEST(WindowSwitchExecutor, StartRefusesWhenNotIdleAndEndsAtOnceWhenNoLongerCurrent) {
    struct Case {
        const char *name;
        bool current;
        double forcedClock;
    };
    for (const Case &c : {Case{"not current", false, 0}, Case{"clock not a number", true, NAN},
                          Case{"clock infinite", true, INFINITY}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.current = c.current;
        // Zero stands for leaving the clock alone; a comparison with NaN by != is true, so that
        // case is forced as well.
        if (c.forcedClock != 0) {
            rig.clock.forced = c.forcedClock;
        }
        // The return value only says that the request was taken on. How it ended is in the
        // terminal state, which is already set here.
        EXPECT_TRUE(rig.executor->start(rig.context));
        EXPECT_EQ(rig.terminal(),
                  WindowSwitchTerminal::validationRefused(Failure::of(Failure::Kind::safetyEnded)));
        EXPECT_TRUE(rig.scripted.validations.empty());
        // The request is ended even though no validation was sent, so the backend can count on one
        // endRequest for each accepted start.
        EXPECT_EQ(rig.scripted.ended, std::vector<WindowSwitchContext>{rig.context});
        // The only change is the terminal one; validating is never reported.
        EXPECT_EQ(rig.changes.size(), 1u);
        EXPECT_FALSE(rig.executor->context());
        // A terminal executor refuses another start and stays as it is.
        EXPECT_FALSE(rig.executor->start(someContext()));
        EXPECT_EQ(rig.changes.size(), 1u);
        EXPECT_EQ(rig.scripted.ended.size(), 1u);
    }

    Rig busy;
    ASSERT_TRUE(busy.executor->start(busy.context));
    EXPECT_FALSE(busy.executor->start(someContext()));
    // The refused start must not replace the running request's context, or later answers would be
    // judged against the wrong request.
    EXPECT_EQ(busy.executor->context(), busy.context);
    EXPECT_EQ(busy.changes,
              std::vector<WindowSwitchState>{WindowSwitchState::of(Kind::validating)});
    EXPECT_EQ(busy.scripted.validations.size(), 1u);
}

TEST(WindowSwitchExecutor, AValidatedWindowGetsItsStepsInOrderAndAConfirmedReadEndsTheSwitch) {
    using M = WindowMutation;
    struct Case {
        ValidatedWindow window;
        std::vector<M> steps;
    };
    // Unhiding comes before restoring, and both come before setMain, raise and activate, which are
    // sent in each case. A flag that is not set simply leaves out its step.
    for (const Case &c :
         {Case{{}, {M::setMain, M::raise, M::activate}},
          Case{{.isHidden = true}, {M::unhide, M::setMain, M::raise, M::activate}},
          Case{{.isMinimized = true}, {M::restore, M::setMain, M::raise, M::activate}},
          Case{{.isHidden = true, .isMinimized = true},
               {M::unhide, M::restore, M::setMain, M::raise, M::activate}}}) {
        SCOPED_TRACE(c.steps.size());
        Rig rig;
        rig.startAndValidate(c.window);
        // Each step is sent only once the one before it was accepted.
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            ASSERT_EQ(rig.scripted.steps.size(), step + 1);
            EXPECT_EQ(rig.executor->state().kind, Kind::executing);
            EXPECT_TRUE(rig.executor->didSubmitMutation());
            // The one job allowed is the current step's deadline. If the deadline of an accepted
            // step stayed behind, it could end the switch during a later step.
            EXPECT_LE(rig.executor->outstandingJobs(), 1u);
            rig.clock.advance(0.05);
            rig.scripted.steps.back().reply(WindowStepResult::accepted());
        }
        EXPECT_EQ(rig.scripted.mutations(), c.steps);
        EXPECT_EQ(rig.executor->state().kind, Kind::verifying);

        // Each step reports executing anew even though the kind stays the same, so a plain window
        // gives validating, three times executing and then verifying.
        std::vector<WindowSwitchState> expected{WindowSwitchState::of(Kind::validating)};
        expected.insert(expected.end(), c.steps.size(), WindowSwitchState::of(Kind::executing));
        expected.push_back(WindowSwitchState::of(Kind::verifying));
        EXPECT_EQ(rig.changes, expected);

        // The first read is due 0.3 s after the last step was sent, and that step was answered
        // after 0.05 s. This moves the clock to 0.35 s, past the first read and well short of the
        // second at 1.0 s.
        rig.clock.advance(0.3);
        ASSERT_EQ(rig.scripted.reads.size(), 1u);
        rig.scripted.reads[0].reply(WindowFocusResult::sameWindowAndActive);
        EXPECT_EQ(rig.terminal(), outcome(WindowSwitchOutcome::confirmedSuccess()));
        EXPECT_EQ(rig.scripted.ended, std::vector<WindowSwitchContext>{rig.context});
        // A confirmed read makes the second read and the deadline pointless, so both are
        // cancelled. The next line asks the clock itself, in case the executor's own count is
        // wrong.
        EXPECT_EQ(rig.executor->outstandingJobs(), 0u);
        EXPECT_EQ(rig.clock.pendingJobs(), 0u);
        EXPECT_FALSE(rig.executor->context());
    }
}

// Reads are planned for 0.3 s and 1.0 s after the last step was sent. A planned time that has
// passed when the answer arrives is made up for by one read at once: an answer at 0.6 s reads at
// 0.6 and 1.0, and one at 1.2 s reads once, at 1.2.
TEST(WindowSwitchExecutor, VerificationReadsFollowTheLastStepsAnswerTime) {
    struct Case {
        const char *name;
        double answeredAfter;
        WindowStepResult answer;
        // Read times after the last step's submission.
        std::vector<double> reads;
    };
    // On the last step neither this rejection nor an unknown answer ends the switch. The window
    // may have come forward all the same, so the reads decide.
    const auto cannotComplete = WindowStepResult::rejected(CatalogIssue::cannotComplete);
    for (const Case &c : {
             Case{"accepted early", 0.1, WindowStepResult::accepted(), {0.3, 1.0}},
             Case{"unknown early", 0.1, WindowStepResult::unknown(), {0.3, 1.0}},
             Case{"cannot complete", 0.1, cannotComplete, {0.3, 1.0}},
             Case{"between the reads", 0.6, WindowStepResult::accepted(), {0.6, 1.0}},
             Case{"after the second read time", 1.2, WindowStepResult::accepted(), {1.2}},
             Case{"at the deadline", 1.5, WindowStepResult::accepted(), {}},
         }) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.startAndValidate();
        rig.acceptAllButLast();
        const double submittedAt = rig.scripted.steps.back().at;
        rig.clock.advance(c.answeredAfter);
        // The step's own deadline falls at 1.5 s; answering at that moment comes too late.
        if (rig.executor->state().kind == Kind::executing) {
            rig.scripted.steps.back().reply(c.answer);
        }
        if (c.reads.empty()) {
            // Activation was sent but never answered in time, so the outcome is unknown and not a
            // failure.
            EXPECT_EQ(rig.terminal(), outcome(WindowSwitchOutcome::unknown()));
            EXPECT_TRUE(rig.scripted.reads.empty());
            continue;
        }
        EXPECT_EQ(rig.executor->state().kind, Kind::verifying);
        // At most two reads and the deadline are waiting.
        EXPECT_LE(rig.executor->outstandingJobs(), 3u);
        // Reads that find another window change nothing; the deadline decides.
        rig.clock.advance(1.4 - c.answeredAfter);
        // The clock stands at 1.4 s after submission, later than the last planned read, so each
        // expected read has been made and can be answered here.
        for (ScriptedBackend::Read &read : rig.scripted.reads) {
            read.reply(WindowFocusResult::differentOrInactive);
        }
        EXPECT_EQ(rig.executor->state().kind, Kind::verifying);
        // This reaches 1.5 s after submission, so verification shares the last step's time limit
        // and does not start a new one.
        rig.clock.advance(0.1);
        EXPECT_EQ(rig.terminal(), outcome(WindowSwitchOutcome::unknown()));
        std::vector<double> readAfter;
        for (const ScriptedBackend::Read &read : rig.scripted.reads) {
            // Adding and subtracting clock times leaves tiny binary remainders, so the values are
            // rounded to milliseconds before the exact comparison with 0.3 or 1.0.
            readAfter.push_back(std::round((read.at - submittedAt) * 1000) / 1000);
        }
        EXPECT_EQ(readAfter, c.reads);
        EXPECT_EQ(rig.scripted.ended.size(), 1u);
        EXPECT_EQ(rig.clock.pendingJobs(), 0u);
    }
}

TEST(WindowSwitchExecutor, PhaseDeadlinesEndTheSwitchAndLaterAnswersAreDropped) {
    // Validation never answered.
    Rig validation;
    ASSERT_TRUE(validation.executor->start(validation.context));
    // Validation has 3 s: one millisecond before that it is still waiting, and the next advance
    // reaches the limit.
    validation.clock.advance(2.999);
    EXPECT_EQ(validation.executor->state().kind, Kind::validating);
    validation.clock.advance(0.001);
    const auto missing = WindowSwitchTerminal::validationRefused(
        Failure::notConfirmed(CatalogIssue::responseMissing));
    EXPECT_EQ(validation.terminal(), missing);
    // An answer after the deadline must not send steps, because the user has already been told
    // that the switch was refused.
    validation.scripted.validations[0](ValidatedWindow{});
    EXPECT_EQ(validation.terminal(), missing);
    EXPECT_TRUE(validation.scripted.steps.empty());
    EXPECT_EQ(validation.scripted.ended.size(), 1u);

    // A step never answered: 1.5 s after its own submission, not the first step's.
    Rig step;
    step.startAndValidate();
    // The first step is accepted at 1.0 s and the second is sent at that moment, so its deadline
    // is at 2.5 s. At 2.49 s the switch still runs; a deadline counted from the first step would
    // have ended it at 1.5 s.
    step.clock.advance(1.0);
    step.scripted.steps.back().reply(WindowStepResult::accepted());
    step.clock.advance(1.49);
    EXPECT_EQ(step.executor->state().kind, Kind::executing);
    step.clock.advance(0.01);
    EXPECT_EQ(step.terminal(), outcome(WindowSwitchOutcome::unknown()));
    const std::size_t sent = step.scripted.steps.size();
    // This late acceptance would otherwise send activate for a switch that has already ended.
    step.scripted.steps.back().reply(WindowStepResult::accepted());
    EXPECT_EQ(step.scripted.steps.size(), sent);
    EXPECT_EQ(step.terminal(), outcome(WindowSwitchOutcome::unknown()));

    // A confirming read that answers after the deadline.
    Rig read;
    read.startAndValidate();
    read.acceptAllButLast();
    read.scripted.steps.back().reply(WindowStepResult::accepted());
    // One advance passes both read times and the deadline. The reads stay unanswered, so the
    // switch ends as unknown.
    read.clock.advance(1.5);
    ASSERT_EQ(read.scripted.reads.size(), 2u);
    EXPECT_EQ(read.terminal(), outcome(WindowSwitchOutcome::unknown()));
    // Even a confirming answer cannot change a terminal state, and the request is not ended a
    // second time.
    read.scripted.reads[1].reply(WindowFocusResult::sameWindowAndActive);
    EXPECT_EQ(read.terminal(), outcome(WindowSwitchOutcome::unknown()));
    EXPECT_EQ(read.scripted.ended.size(), 1u);
    EXPECT_EQ(read.changes.back(), read.executor->state());
}

TEST(WindowSwitchExecutor, RefusalsAndRejectionsEndWithoutSendingTheRest) {
    const Failure failures[] = {
        Failure::notConfirmed(CatalogIssue::appDeadline), Failure::of(Failure::Kind::windowGone),
        Failure::of(Failure::Kind::sourceBusy), Failure::of(Failure::Kind::filterNotProven)};
    // The refusal is carried into the terminal state unchanged, so the panel can show the sentence
    // for that very failure.
    for (const Failure &failure : failures) {
        Rig rig;
        ASSERT_TRUE(rig.executor->start(rig.context));
        rig.scripted.validations[0](failure);
        EXPECT_EQ(rig.terminal(), WindowSwitchTerminal::validationRefused(failure));
        EXPECT_TRUE(rig.scripted.steps.empty());
        // The validation deadline is cancelled along with the refusal, otherwise it would fire on
        // a finished switch.
        EXPECT_EQ(rig.clock.pendingJobs(), 0u);
        EXPECT_EQ(rig.scripted.ended.size(), 1u);
    }

    Rig rejected;
    rejected.startAndValidate();
    rejected.scripted.steps.back().reply(WindowStepResult::accepted());
    // setMain was accepted and raise is now refused, so activate is never sent. The issue is kept
    // in the outcome.
    rejected.scripted.steps.back().reply(WindowStepResult::rejected(CatalogIssue::invalidElement));
    EXPECT_EQ(rejected.terminal(),
              outcome(WindowSwitchOutcome::confirmedRejection(CatalogIssue::invalidElement)));
    EXPECT_EQ(rejected.scripted.mutations(),
              (std::vector<WindowMutation>{WindowMutation::setMain, WindowMutation::raise}));
    EXPECT_EQ(rejected.clock.pendingJobs(), 0u);
    EXPECT_EQ(rejected.scripted.ended.size(), 1u);
}

TEST(WindowSwitchExecutor, CancellingAndLosingCurrencyTellWhetherAChangeWasSent) {
    Rig before;
    ASSERT_TRUE(before.executor->start(before.context));
    before.executor->cancel();
    // The flag tells whether a mutation was sent. During validation nothing has been, so the
    // windows are certainly unchanged.
    EXPECT_EQ(before.terminal(), WindowSwitchTerminal::cancelled(false));
    EXPECT_EQ(before.clock.pendingJobs(), 0u);
    before.executor->cancel();
    // The two changes are validating and cancelled; the second cancel adds neither a change nor
    // another endRequest.
    EXPECT_EQ(before.changes.size(), 2u);
    EXPECT_EQ(before.scripted.ended.size(), 1u);

    Rig after;
    after.startAndValidate();
    after.executor->cancel();
    // setMain was sent but not answered. That already counts, because it may have taken effect.
    EXPECT_EQ(after.terminal(), WindowSwitchTerminal::cancelled(true));
    // The answer to a cancelled step must not set off the next one.
    after.scripted.steps.back().reply(WindowStepResult::accepted());
    EXPECT_EQ(after.scripted.steps.size(), 1u);
    EXPECT_EQ(after.scripted.ended.size(), 1u);

    // The owner's state moves on: at a validation answer, a step answer, a read and a deadline.
    struct Case {
        const char *name;
        std::function<void(Rig &)> drive;
        bool didSubmit;
    };
    // Currency is checked again whenever an answer or a timer comes in, so a switch whose owner
    // has moved on ends as cancelled instead of acting on the result.
    const Case cases[] = {
        {"validation answer",
         [](Rig &rig) {
             rig.executor->start(rig.context);
             rig.current = false;
             rig.scripted.validations[0](ValidatedWindow{});
         },
         false},
        {"step answer",
         [](Rig &rig) {
             rig.startAndValidate();
             rig.current = false;
             rig.scripted.steps.back().reply(WindowStepResult::accepted());
         },
         true},
        {"verification read",
         [](Rig &rig) {
             rig.startAndValidate();
             rig.acceptAllButLast();
             rig.scripted.steps.back().reply(WindowStepResult::accepted());
             // The flag falls before the first read is due, so the check at 0.3 s has to come
             // before the read is sent. The expectation that no reads were made relies on that
             // order.
             rig.current = false;
             rig.clock.advance(0.3);
         },
         true},
        {"step deadline",
         [](Rig &rig) {
             rig.startAndValidate();
             // When the step deadline arrives, lost currency is looked at first, so the result is
             // cancelled and not the unknown outcome a missed deadline would give.
             rig.current = false;
             rig.clock.advance(1.5);
         },
         true},
        {"clock lost before verifying",
         [](Rig &rig) {
             rig.startAndValidate();
             rig.acceptAllButLast();
             // The read times and the deadline cannot be compared with a clock that is not a
             // number, so the switch is cancelled instead of entering verification.
             rig.clock.forced = NAN;
             rig.scripted.steps.back().reply(WindowStepResult::accepted());
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.drive(rig);
        EXPECT_EQ(rig.terminal(), WindowSwitchTerminal::cancelled(c.didSubmit));
        EXPECT_TRUE(rig.scripted.reads.empty());
        EXPECT_EQ(rig.scripted.ended.size(), 1u);
        EXPECT_EQ(rig.clock.pendingJobs(), 0u);
    }
}

TEST(WindowSwitchExecutor, TheChangeCallbackMayCancelOrDropTheExecutor) {
    // Cancelling on the first step's change: nothing is sent.
    Rig cancelling;
    cancelling.onChange = [&cancelling] {
        // Cancelling reports a change itself and so calls this hook again. The check on the kind
        // stops it there, because the state is terminal by then.
        if (cancelling.executor->state().kind == Kind::executing) {
            cancelling.executor->cancel();
        }
    };
    cancelling.startAndValidate();
    // The change to executing is reported before the step goes to the backend. The executor must
    // look at its state again after the callback, and only then send and count the mutation.
    EXPECT_EQ(cancelling.terminal(), WindowSwitchTerminal::cancelled(false));
    EXPECT_TRUE(cancelling.scripted.steps.empty());
    EXPECT_EQ(cancelling.scripted.ended.size(), 1u);
    EXPECT_EQ(cancelling.clock.pendingJobs(), 0u);

    // The owner lets go of the executor while it reports verifying: the switch is ended once,
    // its jobs are cancelled and no further change is reported.
    Rig dropping;
    // A weak reference shows whether the executor is really gone without keeping it alive.
    std::weak_ptr<WindowSwitchExecutor> weak = dropping.executor;
    dropping.onChange = [&dropping] {
        if (dropping.executor->state().kind == Kind::verifying) {
            // This releases the rig's reference while the executor is still in its own callback,
            // so the executor has to hold on to itself until that call is finished and must not go
            // on to plan reads.
            dropping.executor.reset();
        }
    };
    dropping.startAndValidate();
    dropping.acceptAllButLast();
    dropping.scripted.steps.back().reply(WindowStepResult::accepted());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(dropping.scripted.ended, std::vector<WindowSwitchContext>{dropping.context});
    // Dropping is silent: no cancelled state follows, since the owner has given up listening.
    EXPECT_EQ(dropping.changes.back(), WindowSwitchState::of(Kind::verifying));
    EXPECT_EQ(dropping.clock.pendingJobs(), 0u);
}

TEST(WindowSwitchExecutor, DroppingAnUnfinishedExecutorCancelsItsJobsAndEndsItsRequestOnce) {
    Rig rig;
    rig.startAndValidate();
    rig.acceptAllButLast();
    rig.scripted.steps.back().reply(WindowStepResult::accepted());
    // The last step was answered at once, so both reads and the deadline are still ahead.
    ASSERT_EQ(rig.clock.pendingJobs(), 3u);
    const std::size_t changes = rig.changes.size();
    rig.executor.reset();
    EXPECT_EQ(rig.clock.pendingJobs(), 0u);
    EXPECT_EQ(rig.scripted.ended, std::vector<WindowSwitchContext>{rig.context});
    EXPECT_EQ(rig.changes.size(), changes);
    // Answers that were on their way find nothing.
    rig.clock.advance(2);
    EXPECT_TRUE(rig.scripted.reads.empty());
    // The stored reply outlives the executor, so it must not keep it alive or reach into it once
    // it is gone.
    rig.scripted.steps.back().reply(WindowStepResult::accepted());
    EXPECT_EQ(rig.scripted.ended.size(), 1u);

    Rig finished;
    finished.startAndValidate();
    finished.executor->cancel();
    finished.executor.reset();
    // Cancelling has already ended the request, so destruction must not end it again.
    EXPECT_EQ(finished.scripted.ended.size(), 1u);

    // An executor that was never started has no request to end.
    Rig idle;
    idle.executor.reset();
    EXPECT_TRUE(idle.scripted.ended.empty());
}

// The last reference may go on another thread: what the executor must undo is handed to the
// main loop, where its scheduler and backend live.
TEST(WindowSwitchExecutor, DroppedOffTheMainThreadItsCleanUpRunsOnTheMainLoop) {
    SimulatedApplication app;
    std::vector<std::string> endedOn;
    std::map<Uuid, platform::WorkItem> jobs;
    // Nothing here ever answers, so the switch stays in validation with its deadline as the only
    // job. endRequest records the label of the place it runs on.
    WindowActionBackend backend{
        .validate = [](const WindowSwitchContext &, std::function<void(WindowValidation)>) {},
        .perform = [](WindowMutation, const WindowSwitchContext &,
                      std::function<void(WindowStepResult)>) {},
        .focused = [](const WindowSwitchContext &, std::function<void(WindowFocusResult)>) {},
        .endRequest =
            [&](const WindowSwitchContext &) { endedOn.push_back(app.time.currentLabel()); }};
    auto executor = WindowSwitchExecutor::make(
        backend, [](const WindowSwitchContext &) { return true; },
        [&app] { return app.time.now(); },
        [&](double at, std::function<void()> job) {
            const Uuid id = Uuid::random();
            jobs[id] = app.time.mainLoop().postAt(at, std::move(job));
            return id;
        },
        [&](const Uuid &id) {
            // at() throws for an unknown identifier, so cancelling the same job twice would fail
            // the test.
            jobs.at(id).cancel();
            jobs.erase(id);
        });
    ASSERT_TRUE(executor->start(someContext()));
    ASSERT_EQ(jobs.size(), 1u);

    bool droppedThere = false;
    app.time.queues()
        .serial("org.example.elsewhere")
        ->async([&, held = std::move(executor)]() mutable {
            // The closure owns the last reference, moved into it, so this reset destroys the
            // executor on the serial queue. The lambda is mutable because reset changes its
            // captured pointer.
            held.reset();
            // Checked right after the destruction: the clean-up may only have been handed over by
            // now, not carried out.
            droppedThere = endedOn.empty();
        });
    app.time.runUntilIdle();
    EXPECT_TRUE(droppedThere) << "nothing of the clean-up ran on the other thread";
    EXPECT_EQ(endedOn, std::vector<std::string>{"main"});
    EXPECT_TRUE(jobs.empty());
    // Five seconds is past the validation limit of 3 s, so a surviving deadline or a second
    // clean-up would have had time to show itself.
    app.time.advance(5);
    EXPECT_EQ(endedOn.size(), 1u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
