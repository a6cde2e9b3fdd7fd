// The catalogue's source reads: early answers that touch nothing, the 3-second deadline with the
// source kept closed by a hung call, owners ending their reads, the checks of Accessibility
// replies, a round keeping its source, and the adapters' own timer.
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/AdapterTestKit.h"

#include "platform/desktop/WindowServer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using catalogtest::AdapterRig;
namespace keys = platform::windowKeys;

// Drives the catalogue's window-list and Accessibility reads through a rig whose clock moves by
// hand and whose system records each call instead of answering it. A request goes out through
// readCG or readAX, the recorded call lands in rig.system.cgReads or axReads, and invoking that
// entry plays the system's reply. The adapters' answer is then appended to cg or ax, so an empty
// vector means that nobody has been answered yet. Both sources belong to the same adapters but are
// taken and freed separately. A test must therefore issue a read before replying to it, and the
// order of answers can differ from the order of requests.
struct CatalogAdapters : ::testing::Test {
    AdapterRig rig;
    std::vector<CGQueryResult> cg;
    std::vector<AXQueryResult> ax;

    // Returns a copy, so a test can give it a round or another stamp without changing what the rig
    // holds as current. Only an assignment to rig.current makes such a change the catalogue's own
    // state.
    CatalogQueryContext context() const { return *rig.current; }
    void readCG(const CatalogQueryContext &with) {
        rig.adapters->readCG(with, [this](CGQueryResult result) { cg.push_back(result); });
    }
    void readAX(const CatalogQueryContext &with) {
        rig.adapters->readAX(rig.process, with,
                             [this](AXQueryResult result) { ax.push_back(result); });
    }
    // The context comes from the recorded read, not from rig.current, so the reply still matches
    // its own request after a test has moved on to another round. at() throws if that read never
    // reached the system.
    AXQueryResult replyFor(std::size_t read, std::vector<AXWindowRecord> records) const {
        return AXQueryResult{.records = std::move(records),
                             .process = rig.process.instance,
                             .context = rig.system.axReads.at(read).context};
    }
};

// Issue lists are compared whole, so an unexpected second issue fails a test just as a missing one
// does.
std::vector<CatalogIssue> only(CatalogIssue issue) { return {issue}; }

// Neither the window list nor Accessibility: sandboxed, and no helper.
RuntimeEnvironment sandboxedAlone() {
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    return RuntimeEnvironment(facts);
}

// Each case puts one obstacle in the way, either in the request or in the rig, and asks both
// sources. The clock is never advanced, so an early answer has to arrive before the read call
// returns.
TEST_F(CatalogAdapters, EarlyAnswersTouchNeitherTheSystemNorAdmission) {
    struct Case {
        std::string name;
        std::function<void(AdapterRig &, CatalogQueryContext &)> arrange;
        // Without a value the source has no reason to refuse: the read must go through, leaving no
        // answer yet and exactly one recorded system call.
        std::optional<CatalogIssue> cgIssue;
        std::optional<CatalogIssue> axIssue;
    };
    const std::vector<Case> cases{
        {"catalogue gone", [](AdapterRig &r, CatalogQueryContext &) { r.current.reset(); },
         CatalogIssue::generationEnded, CatalogIssue::generationEnded},
        {"new safety generation",
         [](AdapterRig &, CatalogQueryContext &c) { c.stamp.safetyGeneration = 3; },
         CatalogIssue::generationEnded, CatalogIssue::generationEnded},
        {"displays changed",
         [](AdapterRig &, CatalogQueryContext &c) { ++c.stamp.displayRevision; },
         CatalogIssue::locationChanged, CatalogIssue::locationChanged},
        {"desktops changed", [](AdapterRig &, CatalogQueryContext &c) { ++c.stamp.spaceRevision; },
         CatalogIssue::locationChanged, CatalogIssue::locationChanged},
        {"no capability",
         [](AdapterRig &r, CatalogQueryContext &) { r.system.environment = sandboxedAlone(); },
         CatalogIssue::unavailable, CatalogIssue::unavailable},
        {"another round: only Accessibility cares",
         [](AdapterRig &, CatalogQueryContext &c) { c.roundID = Uuid::random(); }, std::nullopt,
         CatalogIssue::generationEnded},
        {"unknown process",
         [](AdapterRig &r, CatalogQueryContext &) { r.registry->remove(7, r.app); }, std::nullopt,
         CatalogIssue::appEnded},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        AdapterRig fresh;
        // Copied before arrange runs, because the first case empties fresh.current and a later
        // copy would have nothing to read.
        CatalogQueryContext asked = *fresh.current;
        each.arrange(fresh, asked);
        std::vector<CGQueryResult> cgAnswers;
        std::vector<AXQueryResult> axAnswers;
        fresh.adapters->readAX(fresh.process, asked,
                               [&](AXQueryResult result) { axAnswers.push_back(result); });
        if (each.axIssue) {
            ASSERT_EQ(axAnswers.size(), 1u);
            EXPECT_EQ(axAnswers[0].issues, only(*each.axIssue));
            EXPECT_EQ(axAnswers[0].status, CatalogSourceStatus::unavailable);
            // Even a refusal names the process and context it was asked for, so the receiver can
            // match it to its request.
            EXPECT_EQ(axAnswers[0].process, fresh.process.instance);
            EXPECT_EQ(axAnswers[0].context, asked);
            EXPECT_TRUE(fresh.system.axReads.empty());
            // The source must still be free: an early answer that had taken it would shut out the
            // next reader although no call is running.
            EXPECT_TRUE(fresh.sourceFree(CatalogSourceKind::ax));
        } else {
            EXPECT_TRUE(axAnswers.empty());
            EXPECT_EQ(fresh.system.axReads.size(), 1u);
        }
        fresh.adapters->readCG(asked, [&](CGQueryResult result) { cgAnswers.push_back(result); });
        if (each.cgIssue) {
            ASSERT_EQ(cgAnswers.size(), 1u);
            EXPECT_EQ(cgAnswers[0].issues, only(*each.cgIssue));
            // Nothing was captured, yet the answer carries the current time.
            EXPECT_EQ(cgAnswers[0].capturedAt, fresh.clock.now());
            EXPECT_TRUE(fresh.system.cgReads.empty());
            EXPECT_TRUE(fresh.sourceFree(CatalogSourceKind::cg));
        } else {
            EXPECT_TRUE(cgAnswers.empty());
            EXPECT_EQ(fresh.system.cgReads.size(), 1u);
        }
    }
}

TEST_F(CatalogAdapters, WindowListReplyIsProjectedAndFreesTheSource) {
    CatalogQueryContext asked = context();
    // rig.current keeps its own round, so this request belongs to another one. The window list
    // accepts that, while an Accessibility read would end with generationEnded.
    asked.roundID = Uuid::random();
    readCG(asked);
    // The owner's second read while its call runs.
    readCG(asked);
    // The single answer belongs to the second request, which is turned away at once. The first is
    // still waiting for its call, so its result will be cg[1].
    ASSERT_EQ(cg.size(), 1u);
    EXPECT_EQ(cg[0].issues, only(CatalogIssue::responseMissing));
    ASSERT_EQ(rig.system.cgReads.size(), 1u);

    // Process ID 7 is the one the rig's application is registered under; through it the record
    // gets rig.process.instance further down.
    const RawValue::Array list{RawValue::Dictionary{
        {std::string(keys::layer), 0},
        {std::string(keys::ownerPID), 7},
        {std::string(keys::number), 31},
        {std::string(keys::bounds),
         RawValue::Dictionary{{"X", 10}, {"Y", 20}, {"Width", 300}, {"Height", 200}}}}};
    rig.system.cgReads[0](RawValue(list), 9.5);
    ASSERT_EQ(cg.size(), 2u);
    EXPECT_EQ(cg[1].status, CatalogSourceStatus::complete);
    ASSERT_EQ(cg[1].records.size(), 1u);
    EXPECT_EQ(cg[1].records[0].windowID, 31u);
    EXPECT_EQ(cg[1].records[0].process, rig.process.instance);
    // The capture time is the 9.5 passed with the reply, not the time at which the answer is
    // delivered.
    EXPECT_EQ(cg[1].capturedAt, 9.5);
    EXPECT_EQ(cg[1].context, asked);
    // Answering also removes the deadline job; one left behind would still fire for a read that is
    // already finished.
    EXPECT_EQ(rig.clock.pendingJobs(), 0u);

    // No list at all, and a capability lost during the call.
    rig.clock.advance(1);
    readCG(context());
    rig.system.cgReads[1](std::nullopt, rig.clock.now());
    EXPECT_EQ(cg.back().issues, only(CatalogIssue::systemRefused));
    rig.clock.advance(1);
    readCG(context());
    // The capability goes away after the call was issued, so only a second check at reply time can
    // notice it. The list itself is well formed, yet none of its records may get through.
    rig.system.environment = sandboxedAlone();
    rig.system.cgReads[2](RawValue(list), rig.clock.now());
    EXPECT_EQ(cg.back().issues, only(CatalogIssue::generationEnded));
    EXPECT_TRUE(cg.back().records.empty());
}

// Follows both sources along one time line: asked at 0, silent at 2.9, timed out at 3.0, refused
// to a new reader at 3.2, and given back by the late replies at 3.5 seconds.
TEST_F(CatalogAdapters, HungCallsTimeOutButKeepTheSourceClosedUntilTheyReturn) {
    readCG(context());
    readAX(context());
    rig.clock.advance(2.9);
    EXPECT_TRUE(cg.empty());
    EXPECT_TRUE(ax.empty());
    rig.clock.advance(0.1);
    ASSERT_EQ(cg.size(), 1u);
    ASSERT_EQ(ax.size(), 1u);
    EXPECT_EQ(cg[0].issues, only(CatalogIssue::responseMissing));
    EXPECT_EQ(ax[0].issues, only(CatalogIssue::responseMissing));
    // The system call cannot be taken back, but its permit is withdrawn at the deadline, so the
    // call can learn that its result is no longer wanted.
    EXPECT_FALSE(rig.system.axReads[0].permit->isAllowed());

    // Still running: nobody gets either source.
    rig.clock.advance(0.2);
    readCG(context());
    readAX(context());
    EXPECT_EQ(cg.back().issues, only(CatalogIssue::responseMissing));
    EXPECT_EQ(ax.back().issues, only(CatalogIssue::responseMissing));
    // The count stays at one: a timed-out call still occupies its source, so hung calls cannot
    // pile up behind one another.
    EXPECT_EQ(rig.system.cgReads.size(), 1u);
    EXPECT_EQ(rig.system.axReads.size(), 1u);

    // The late replies only give the sources back, and the tokens.
    rig.clock.advance(0.3);
    const AXWindowRecord late = rig.record();
    rig.system.cgReads[0](RawValue(RawValue::Array{}), 10);
    rig.system.axReads[0].reply(replyFor(0, {late}));
    // Two answers each were there before the late replies, the timeout and the refusal, so the
    // replies themselves have added none.
    EXPECT_EQ(cg.size(), 2u);
    EXPECT_EQ(ax.size(), 2u);
    // No reader receives the late record, so its token has to be released here or nobody would do
    // it.
    EXPECT_EQ(rig.system.released, std::vector<WindowActionToken>{late.token});
    readCG(context());
    readAX(context());
    EXPECT_EQ(rig.system.cgReads.size(), 2u);
    EXPECT_EQ(rig.system.axReads.size(), 2u);
}

// Ending a session differs from a timeout: the reader hears nothing at all, yet the source stays
// taken until the system call comes back.
TEST_F(CatalogAdapters, AnEndedSessionNeverAnswersAndFreesTheSourceOnceItsCallReturns) {
    CatalogQueryContext round = context();
    round.roundID = Uuid::random();
    // The round has to be the current one, or the Accessibility read would be refused early and no
    // call would be left hanging.
    rig.current = round;
    readAX(round);
    readCG(round);
    // One call ends the round's reads on both sources: the permit is withdrawn and both deadline
    // jobs go. That is why the five seconds below, well past the 3-second deadline, bring no
    // answer.
    rig.adapters->sources().endSession(*round.roundID);
    EXPECT_FALSE(rig.system.axReads[0].permit->isAllowed());
    EXPECT_EQ(rig.clock.pendingJobs(), 0u);
    rig.clock.advance(5);
    EXPECT_TRUE(ax.empty());
    EXPECT_TRUE(cg.empty());

    // Another owner waits for the hung call, not for the time.
    rig.current = context();
    rig.current->roundID.reset();
    CatalogQueryContext plain = *rig.current;
    readAX(plain);
    // Refused although more than the deadline has passed since the first call, which shows that
    // time alone does not reopen the source.
    EXPECT_EQ(ax.back().issues, only(CatalogIssue::responseMissing));
    const AXWindowRecord dropped = rig.record();
    rig.system.axReads[0].reply(replyFor(0, {dropped}));
    rig.system.cgReads[0](RawValue(RawValue::Array{}), 12);
    // The one answer is the refusal just above; the reply to the ended session's read adds nothing
    // to it.
    EXPECT_EQ(ax.size(), 1u);
    EXPECT_TRUE(cg.empty());
    EXPECT_EQ(rig.system.released, std::vector<WindowActionToken>{dropped.token});
    readAX(plain);
    readCG(plain);
    EXPECT_EQ(rig.system.axReads.size(), 2u);
    EXPECT_EQ(rig.system.cgReads.size(), 2u);
}

// Every read starts out valid and is spoiled only before its reply, so the refusal must come from
// the checks made when the reply arrives. Half of the cases after that would pass a comparison of
// records alone: they change the reply's header or the rig.
TEST_F(CatalogAdapters, InconsistentAccessibilityRepliesAreRefusedWithTheirTokensReleased) {
    struct Case {
        std::string name;
        // Receives both the reply and the rig, since a case may falsify what the system says or
        // change the world the reply is checked against.
        std::function<void(AXQueryResult &, AdapterRig &)> spoil;
        CatalogIssue issue;
    };
    const std::vector<Case> cases{
        {"record of another process",
         [](AXQueryResult &r, AdapterRig &) {
             r.records[1].process = ProcessInstanceID(Uuid::random());
         },
         CatalogIssue::generationEnded},
        {"token twice",
         [](AXQueryResult &r, AdapterRig &) { r.records[1].token = r.records[0].token; },
         CatalogIssue::generationEnded},
        {"another context",
         [](AXQueryResult &r, AdapterRig &) { r.context.selectionID = Uuid::random(); },
         CatalogIssue::generationEnded},
        {"another process",
         [](AXQueryResult &r, AdapterRig &) { r.process = ProcessInstanceID(Uuid::random()); },
         CatalogIssue::generationEnded},
        {"process quit meanwhile",
         [](AXQueryResult &, AdapterRig &a) { a.registry->remove(7, a.app); },
         CatalogIssue::appEnded},
        {"displays changed meanwhile",
         [](AXQueryResult &, AdapterRig &a) { ++a.current->stamp.displayRevision; },
         CatalogIssue::locationChanged},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        AdapterRig fresh;
        std::vector<AXQueryResult> answers;
        fresh.adapters->readAX(fresh.process, *fresh.current,
                               [&](AXQueryResult result) { answers.push_back(result); });
        // Two records are needed so that one can disagree with the other, by its process or by
        // repeating the first token.
        AXQueryResult reply{.records = {fresh.record(0), fresh.record(500)},
                            .process = fresh.process.instance,
                            .context = *fresh.current};
        each.spoil(reply, fresh);
        fresh.system.axReads.at(0).reply(reply);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].issues, only(each.issue));
        // One bad record discards the whole reply; the valid record beside it is not delivered
        // either.
        EXPECT_TRUE(answers[0].records.empty());
        EXPECT_FALSE(answers[0].focusedToken);
        // Every token of the reply, each once.
        WindowTokenSet sent;
        for (const AXWindowRecord &record : reply.records) {
            sent.insert(record.token);
        }
        // The set comparison ignores repeats, so the size check below it is what catches a double
        // release. In the "token twice" case both records share one token: sent holds 1 entry, and
        // released must hold 1 as well, not 2.
        EXPECT_EQ(WindowTokenSet(fresh.system.released.begin(), fresh.system.released.end()), sent);
        EXPECT_EQ(fresh.system.released.size(), sent.size());
        EXPECT_FALSE(fresh.system.axReads[0].permit->isAllowed());
        fresh.clock.advance(1);
        EXPECT_TRUE(fresh.sourceFree(CatalogSourceKind::ax));
    }
}

// A round owns Accessibility across several reads and has to give it up through endSession,
// whereas a plain read gives it up by itself once it is answered.
TEST_F(CatalogAdapters, ARoundKeepsAccessibilityBetweenItsReadsAndAPlainReadFreesIt) {
    CatalogQueryContext round = context();
    round.roundID = Uuid::random();
    rig.current = round;
    readAX(round);
    const AXWindowRecord first = rig.record();
    rig.system.axReads[0].reply(replyFor(0, {first}));
    ASSERT_EQ(ax.size(), 1u);
    EXPECT_EQ(ax[0].records, std::vector<AXWindowRecord>{first});
    // An accepted reply hands its tokens on to the reader, so the adapters must not release them.
    EXPECT_TRUE(rig.system.released.empty());

    // At once, without the spacing, for the same round only.
    rig.adapters->readAX(rig.process, round, [this](AXQueryResult r) { ax.push_back(r); });
    EXPECT_EQ(rig.system.axReads.size(), 2u);
    rig.system.axReads[1].reply(replyFor(1, {}));
    rig.clock.advance(2);
    // Both replies are in and two seconds have gone by, yet the source is still held: the round's
    // hold does not expire with its last answer.
    EXPECT_FALSE(rig.sourceFree(CatalogSourceKind::ax));
    rig.adapters->endSession(*round.roundID);

    // Dropping the round from the current context makes the next read a plain one, matching the
    // state in which no session is held.
    rig.current->roundID.reset();
    readAX(*rig.current);
    ASSERT_EQ(rig.system.axReads.size(), 3u);
    rig.system.axReads[2].reply(replyFor(2, {}));
    EXPECT_EQ(ax.back().status, CatalogSourceStatus::complete);
    rig.clock.advance(1);
    EXPECT_TRUE(rig.sourceFree(CatalogSourceKind::ax));
}

// Here the rig leaves scheduling to the adapters, whose jobs run on the simulated main loop, so
// sim.time has to move before any of them can run.
TEST(CatalogAdaptersOwnTimer, RunsAPastDeadlineOnTheNextTurnAndTimesOutOnTheMainLoop) {
    SimulatedApplication sim;
    catalogtest::AdapterRig rig(true);
    rig.clock.forced = 100;
    bool ran = false;
    // A deadline of 50 is already past at the forced time of 100. The job must still wait for the
    // next turn, so the caller has its ID in hand before the work can run.
    rig.adapters->schedule(50, [&ran] { ran = true; });
    EXPECT_FALSE(ran);
    sim.time.runUntilIdle();
    EXPECT_TRUE(ran);

    // NaN compares false with every time, so it can be neither due nor pending by comparison. Such
    // a job must still get an ID by which it can be cancelled.
    const Uuid cancelled = rig.adapters->schedule(std::numeric_limits<double>::quiet_NaN(),
                                                  [] { ADD_FAILURE() << "cancelled job ran"; });
    rig.adapters->cancelScheduled(cancelled);
    sim.time.runUntilIdle();

    std::vector<CGQueryResult> answers;
    rig.adapters->readCG(*rig.current, [&](CGQueryResult r) { answers.push_back(r); });
    // rig.clock stays forced at 100, so it is the main loop's time that brings the timeout:
    // nothing at 2.9 seconds, the answer by 3.1.
    sim.time.advance(2.9);
    EXPECT_TRUE(answers.empty());
    sim.time.advance(0.2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].issues, only(CatalogIssue::responseMissing));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
