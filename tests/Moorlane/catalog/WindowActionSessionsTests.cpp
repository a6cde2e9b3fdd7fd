// A switch request's session through the action backend: validation and its refusals, the
// location proof of a spatial request, steps and focus checks guarded by the session, and the
// holdings that keep catalogue reads out until the request ends.
#include "tests/Moorlane/catalog/AdapterTestKit.h"

#include "platform/desktop/WindowServer.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using catalogtest::AdapterRig;
using Kind = WindowValidationFailure::Kind;
using SystemDockWindows::CatalogValidatedRead;
namespace keys = platform::windowKeys;

// Drives the action backend by hand against a recorded system: a request sent through the rig
// lands in a queue under rig.system, the test replies to it, and the backend's answer is appended
// to one of three vectors. Time moves only when a test advances rig.clock, so deadlines and
// spacing are exact. A flow validates a context, replies to that read, then sends steps and focus
// checks with the same context until endRequest. The admission inside the rig is shared by
// requests and catalogue reads, which is how one can be seen shutting the other out.
struct SessionRig {
    AdapterRig rig;
    Uuid selection = Uuid::random();
    WindowActionBackend backend = rig.adapters->makeActionBackend();
    AXWindowRecord target = rig.record(100);
    WindowSwitchContext context;
    // Answers are kept in order of arrival, not of asking: a call refused at once lands before an
    // earlier one still waiting for the system.
    std::vector<WindowValidation> validations;
    std::vector<WindowStepResult> steps;
    std::vector<WindowFocusResult> focus;

    // makeContext reads rig, selection and target, so those members must stay declared above
    // context; members are initialised in declaration order.
    SessionRig() : context(makeContext({})) {}

    // Also writes the selection into the current catalogue context, so that request and catalogue
    // agree from the start. The token is copied from target, so a test that replaces target must
    // do so before calling this.
    WindowSwitchContext makeContext(WindowSpatialFilter filter) {
        rig.current->selectionID = selection;
        return WindowSwitchContext{.requestID = Uuid::random(),
                                   .panelID = Uuid::random(),
                                   .selectionID = selection,
                                   .token = target.token,
                                   .process = rig.process.instance,
                                   .safetyGeneration = rig.current->stamp.safetyGeneration,
                                   .filter = std::move(filter)};
    }
    // The callbacks capture this, so the rig must stay at one address and outlive replies still
    // outstanding.
    void validate(const WindowSwitchContext &with) {
        backend.validate(with, [this](WindowValidation v) { validations.push_back(v); });
    }
    void perform(const WindowSwitchContext &with) {
        backend.perform(WindowMutation::raise, with,
                        [this](WindowStepResult r) { steps.push_back(r); });
    }
    void focused(const WindowSwitchContext &with) {
        backend.focused(with, [this](WindowFocusResult r) { focus.push_back(r); });
    }
    // The target comes first and an unrelated window second. The spoiled reads further down rely
    // on that order when they erase or alter a record by index.
    CatalogValidatedRead goodRead() const {
        return CatalogValidatedRead{
            .window = {.isHidden = true}, .target = target, .records = {target, rig.record(600)}};
    }
    // The index counts validations that reached the system, not those asked for; at() throws if
    // none got that far.
    void answerValidation(SystemDockWindows::CatalogValidation answer, std::size_t index = 0) {
        rig.system.validations.at(index).reply(std::move(answer));
    }
    // Empty when the answer is a validated window, so comparing it with a Kind also fails for an
    // unexpected success.
    std::optional<Kind> failure(std::size_t index) const {
        if (const auto *failed = std::get_if<WindowValidationFailure>(&validations.at(index))) {
            return failed->kind;
        }
        return std::nullopt;
    }
    // A window list with the target's window where the test puts it.
    RawValue listWith(double x) const {
        return RawValue(RawValue::Array{RawValue::Dictionary{
            {std::string(keys::layer), 0},
            {std::string(keys::ownerPID), 7},
            {std::string(keys::number), 5},
            {std::string(keys::isOnscreen), true},
            {std::string(keys::bounds),
             RawValue::Dictionary{{"X", x}, {"Y", 100}, {"Width", 400}, {"Height", 300}}}}});
    }
};

// SessionRig is a base, so each test starts with a new rig and uses its members directly. Tests
// that loop over cases build a separate SessionRig per case instead.
struct ActionSessions : SessionRig, ::testing::Test {};

TEST_F(ActionSessions, AValidatedRequestServesStepsAndHoldsTheSourceUntilItEnds) {
    validate(context);
    ASSERT_EQ(rig.system.validations.size(), 1u);
    EXPECT_EQ(rig.system.validations[0].query.roundID, context.requestID);
    EXPECT_EQ(rig.system.validations[0].query.selectionID, context.selectionID);
    // This context has an empty filter, so no window list is needed to prove a location.
    EXPECT_TRUE(rig.system.cgReads.empty());
    answerValidation(goodRead());
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(std::get<ValidatedWindow>(validations[0]), ValidatedWindow{.isHidden = true});
    // Once answered, the validation leaves no timer behind that could fire later in the session.
    EXPECT_EQ(rig.clock.pendingJobs(), 0u);

    // Another panel's context is not this session's.
    WindowSwitchContext otherPanel = context;
    // Only the panel differs; request, token and process still match. The refusals must also leave
    // the real session intact, as the next step with the original context reaches the system.
    otherPanel.panelID = Uuid::random();
    perform(otherPanel);
    focused(otherPanel);
    EXPECT_EQ(steps.back(), WindowStepResult::rejected(CatalogIssue::generationEnded));
    EXPECT_EQ(focus.back(), WindowFocusResult::unavailable);

    perform(context);
    ASSERT_EQ(rig.system.steps.size(), 1u);
    // A second step, and a focus check, while the first runs.
    perform(context);
    // Both are answered immediately, before the first step's reply, so steps reads rejected,
    // unknown, accepted by the time that reply arrives.
    focused(context);
    EXPECT_EQ(steps.back(), WindowStepResult::unknown());
    EXPECT_EQ(focus.back(), WindowFocusResult::unavailable);
    EXPECT_EQ(rig.system.steps.size(), 1u);
    rig.system.steps[0].reply(WindowStepResult::accepted());
    EXPECT_EQ(steps.back(), WindowStepResult::accepted());
    focused(context);
    // Index 0 is the third focus check made here: the two refused ones did not reach the system.
    rig.system.focusQueries.at(0)(WindowFocusResult::sameWindowAndActive);
    EXPECT_EQ(focus.back(), WindowFocusResult::sameWindowAndActive);

    // The catalogue cannot read while the request lives, and can once it ended.
    std::vector<AXQueryResult> reads;
    auto read = [&] {
        rig.adapters->readAX(rig.process, *rig.current,
                             [&](AXQueryResult r) { reads.push_back(r); });
    };
    // Two seconds is past the one-second spacing, so the refusal that follows comes from the
    // request's holding and not from a read asked too soon.
    rig.clock.advance(2);
    read();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].issues, std::vector<CatalogIssue>{CatalogIssue::responseMissing});
    backend.endRequest(context);
    EXPECT_TRUE(rig.adapters->actionContexts().empty());
    read();
    // A count of one covers both reads: the refused one did not reach the system, the one after
    // endRequest did.
    EXPECT_EQ(rig.system.axReads.size(), 1u);
    perform(context);
    EXPECT_EQ(steps.back(), WindowStepResult::rejected(CatalogIssue::generationEnded));
}

TEST_F(ActionSessions, ValidationRefusalsAndFailuresEndTheSession) {
    struct Case {
        std::string name;
        // Before validating, or (after) before the read answers.
        std::function<void(SessionRig &)> before;
        // Runs once the validation has been sent and has to supply the reply itself. It is null
        // for cases refused before the system is asked.
        std::function<void(SessionRig &)> after;
        std::optional<SystemDockWindows::CatalogValidation> answer;
        Kind expected;
        bool reachesSystem;
    };
    // Starts from a good read and changes one fact, so the refusal can only come from that fact.
    // The edit is captured by value because the parameter is gone by the time the case runs.
    const auto spoilRead = [](std::function<void(CatalogValidatedRead &)> spoil) {
        return [spoil](SessionRig &t) {
            CatalogValidatedRead read = t.goodRead();
            spoil(read);
            t.answerValidation(read);
        };
    };
    // The first five cases are refused without a system call; the other six are sent and fail on
    // the reply. A source still held by a round gives sourceBusy at once, unlike one already let
    // go, which is waited for.
    const std::vector<Case> cases{
        {"no window tracking",
         [](SessionRig &t) { t.rig.system.environment = RuntimeEnvironment(RuntimeFacts{}); },
         nullptr, std::nullopt, Kind::permissionMissing, false},
        {"process gone", [](SessionRig &t) { t.rig.registry->remove(7, t.rig.app); }, nullptr,
         std::nullopt, Kind::processEnded, false},
        {"selection changed", [](SessionRig &t) { t.rig.current->selectionID = Uuid::random(); },
         nullptr, std::nullopt, Kind::safetyEnded, false},
        {"catalogue gone", [](SessionRig &t) { t.rig.current.reset(); }, nullptr, std::nullopt,
         Kind::safetyEnded, false},
        {"source held by a round",
         [](SessionRig &t) {
             (void)t.rig.admission->reserve(CatalogSourceKind::ax, Uuid::random(),
                                            t.rig.clock.now());
         },
         nullptr, std::nullopt, Kind::sourceBusy, false},
        {"generation ended during the read", nullptr,
         [](SessionRig &t) {
             // Must precede the reply. The request keeps the generation copied when its context
             // was made, say 4, while the catalogue is now at 5, so even a good read is refused.
             ++t.rig.current->stamp.safetyGeneration;
             t.answerValidation(t.goodRead());
         },
         std::nullopt, Kind::safetyEnded, true},
        {"the system's own failure", nullptr,
         [](SessionRig &t) { t.answerValidation(WindowValidationFailure::of(Kind::windowGone)); },
         std::nullopt, Kind::windowGone, true},
        {"target of another token", nullptr, spoilRead([](CatalogValidatedRead &r) {
             r.target.token = WindowActionToken(Uuid::random());
         }),
         std::nullopt, Kind::notConfirmed, true},
        {"records without the target", nullptr,
         spoilRead([](CatalogValidatedRead &r) { r.records.erase(r.records.begin()); }),
         std::nullopt, Kind::notConfirmed, true},
        {"record of another process", nullptr, spoilRead([](CatalogValidatedRead &r) {
             // The target itself is still right here; one foreign record beside it is enough to
             // reject the whole read.
             r.records[1].process = ProcessInstanceID(Uuid::random());
         }),
         std::nullopt, Kind::notConfirmed, true},
        {"token twice", nullptr,
         spoilRead([](CatalogValidatedRead &r) { r.records[1].token = r.records[0].token; }),
         std::nullopt, Kind::notConfirmed, true},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        SessionRig t;
        if (each.before) {
            // The context was built with the rig, so a change made here leaves the request
            // carrying the old selection or process.
            each.before(t);
        }
        t.validate(t.context);
        if (each.after) {
            each.after(t);
        }
        ASSERT_EQ(t.validations.size(), 1u);
        EXPECT_EQ(t.failure(0), each.expected);
        if (each.expected == Kind::notConfirmed) {
            // A read that contradicts itself is told apart by its issue from one that ran out of
            // time, which is also notConfirmed but carries responseMissing.
            EXPECT_EQ(std::get<WindowValidationFailure>(t.validations[0]).issue,
                      CatalogIssue::invalidElement);
        }
        EXPECT_EQ(t.rig.system.validations.size(), each.reachesSystem ? 1u : 0u);
        EXPECT_TRUE(t.rig.adapters->actionContexts().empty());
        if (each.reachesSystem) {
            // The permit handed over with the query is withdrawn when the session fails, so the
            // system side can see that the request is over.
            EXPECT_FALSE(t.rig.system.validations[0].permit->isAllowed());
        }
    }
}

// A switch asked for less than a second after a read round's holding began, once the round let
// the source go, waits out the spacing instead of being refused, and then goes ahead.
TEST_F(ActionSessions, AValidationWithinTheSpacingOfAFreedSourceWaitsAndThenGoesAhead) {
    const auto round =
        rig.admission->reserve(CatalogSourceKind::ax, Uuid::random(), rig.clock.now());
    ASSERT_TRUE(round);
    // Ends the holding but not the spacing, which still counts from the reservation.
    rig.admission->callerEnded(*round);
    rig.clock.advance(0.4);
    validate(context);
    EXPECT_TRUE(validations.empty()) << "refused while only spaced";
    EXPECT_TRUE(rig.system.validations.empty());
    // 0.4 + 0.59 puts the clock 0.99 s after the reservation, just short of the full second; the
    // last 0.01 completes it.
    rig.clock.advance(0.59);
    EXPECT_TRUE(rig.system.validations.empty());
    rig.clock.advance(0.01);
    ASSERT_EQ(rig.system.validations.size(), 1u) << "the validation did not start after the wait";
    answerValidation(goodRead());
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ValidatedWindow>(validations[0]));
}

TEST_F(ActionSessions, ASecondValidationOfOneRequestLeavesTheFirstAlone) {
    validate(context);
    validate(context);
    ASSERT_EQ(validations.size(), 1u);
    // The refusal of the second call arrives first, at index 0; the first call's success follows
    // at index 1.
    EXPECT_EQ(failure(0), Kind::sourceBusy);
    answerValidation(goodRead());
    EXPECT_TRUE(std::holds_alternative<ValidatedWindow>(validations.at(1)));
}

TEST_F(ActionSessions, AValidationPastItsDeadlineIsDroppedAndTheSourceWaitsForIt) {
    validate(context);
    rig.clock.advance(3);
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(std::get<WindowValidationFailure>(validations[0]),
              WindowValidationFailure::notConfirmed(CatalogIssue::responseMissing));
    // The caller has its answer, but the system call is still out, so the source stays closed
    // until that call returns. The late reply then frees it without producing a second answer.
    EXPECT_FALSE(rig.sourceFree(CatalogSourceKind::ax));
    answerValidation(goodRead());
    EXPECT_EQ(validations.size(), 1u);
    EXPECT_TRUE(rig.sourceFree(CatalogSourceKind::ax));
}

TEST_F(ActionSessions, ASpatialRequestIsAcceptedOnlyWhereAFreshWindowListShowsIt) {
    struct Case {
        double listX;
        bool accepted;
    };
    for (const Case each : {Case{100, true}, Case{1300, false}}) {
        SCOPED_TRACE(each.listX);
        SessionRig t;
        // Accessibility and the window list agree on where the window is.
        t.target = t.rig.record(each.listX);
        const WindowSwitchContext spatial = t.makeContext({.displayUUID = std::string("left")});
        t.validate(spatial);
        // The request holds both sources.
        EXPECT_FALSE(t.rig.sourceFree(CatalogSourceKind::cg));
        t.answerValidation(t.goodRead());
        // The list is requested after the accessibility read has passed, and the caller hears
        // nothing until both have been checked.
        ASSERT_EQ(t.rig.system.cgReads.size(), 1u);
        EXPECT_TRUE(t.validations.empty());
        t.rig.system.cgReads[0](t.listWith(each.listX), t.rig.clock.now());
        ASSERT_EQ(t.validations.size(), 1u);
        if (each.accepted) {
            EXPECT_TRUE(std::holds_alternative<ValidatedWindow>(t.validations[0]));
            EXPECT_EQ(t.rig.adapters->actionContexts().size(), 1u);
        } else {
            EXPECT_EQ(t.failure(0), Kind::filterNotProven);
            EXPECT_TRUE(t.rig.adapters->actionContexts().empty());
        }
        // The window list's holding ends with its proof.
        t.rig.clock.advance(1);
        // This holds in the accepted case too, where the session is still alive: the proof needs
        // the list once, while steps go on under the session.
        EXPECT_TRUE(t.rig.sourceFree(CatalogSourceKind::cg));
    }
}

TEST_F(ActionSessions, AStepAfterTheApplicationQuitIsRejectedAndEndsTheSession) {
    validate(context);
    answerValidation(goodRead());
    // The process goes away after a successful validation, so the step has to check again rather
    // than rely on the earlier result.
    rig.registry->remove(7, rig.app);
    perform(context);
    EXPECT_EQ(steps.back(), WindowStepResult::rejected(CatalogIssue::appEnded));
    EXPECT_TRUE(rig.system.steps.empty());
    EXPECT_TRUE(rig.adapters->actionContexts().empty());
    // The rejected step has already ended the session, so this second ending must be harmless.
    backend.endRequest(context);
    focused(context);
    EXPECT_EQ(focus.back(), WindowFocusResult::unavailable);
    // The clock has not moved since the validation began, so the one-second spacing has to pass
    // before the source counts as free.
    rig.clock.advance(1);
    EXPECT_TRUE(rig.sourceFree(CatalogSourceKind::ax));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
