/*
 * Drives a link to a helper process through its hello exchange, requests, window watches, dock and
 * edge clamp calls and shutdown, against a simulated helper under virtual time. A test scripts the
 * helper, starts the link and moves the clock; hello answers then decide the link's state and
 * which operations it offers, and the later requests depend on that offer. Work queued on the
 * simulated main loop runs when the clock advances or the loop runs until idle, so the order of
 * scripting, calling and advancing is part of what is checked. Calls that block are made through
 * offMain, because the link throws when they come from the main thread.
 */
#include "Moorlane/helper/HelperLink.h"

#include "tests/Moorlane/helper/HelperLinkFixture.h"
#include "tests/core/coexistence/HelperMessageSamples.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = HelperRequest::Kind;
using Failure = HelperLinkState::Failure;

// GoogleTest builds a fresh fixture for each test, so counters such as `changes` and lists such as
// `served` and `opened` start over and no state passes from one test to the next.
class HelperLinkTest : public testing::HelperLinkFixture {};

TEST_F(HelperLinkTest, WithoutSandboxEvidenceTheLinkNeverConnects) {
    sandboxed = false;
    startLink();
    time.advance(60);
    EXPECT_FALSE(link->isStarted());
    EXPECT_EQ(link->state(), State::absent());
    EXPECT_EQ(helper->connectionCount(), 0);
    std::vector<HelperReply> replies;
    // No loop run follows this call, so the refusal has to be delivered before perform returns.
    link->perform(HelperRequest::windows(501), collect(replies));
    EXPECT_EQ(replies, std::vector<HelperReply>{HelperReply::failed(HelperFailure::unsupported)});
    EXPECT_TRUE(noted.empty());
    EXPECT_EQ(changes, 0);
}

// Every row of the state table: what the helper answers (or how the hello fails), and what the
// link publishes, offers, notes and tells the environment probe.
TEST_F(HelperLinkTest, EveryHelloOutcomeGivesItsState) {
    // `noted` is compared twice: with the missing permissions the link itself keeps and with what
    // it passed to the probe. `offered` holds only operations the link knows and uses, so it can
    // be smaller than the script's list.
    struct Row {
        const char *name;
        std::function<void(platform::sim::Helper &)> script;
        State state;
        std::set<Op> offered;
        std::set<Perm> noted;
    };
    const std::vector<Row> rows{
        {"version 3 with operations",
         [](auto &h) {
             h.setHelloAnswer({3, {"windowList"}, {}});
         },
         State::outdated(),
         {},
         {}},
        {"no operations",
         [](auto &h) {
             h.setHelloAnswer({4, {}, {}});
         },
         State::failed(Failure::appOutdated),
         {},
         {}},
        {"accessibility missing",
         [](auto &h) {
             // A needed permission that is missing makes the link not ready, yet both operations
             // stay offered. That lets user-initiated requests still go out in this state.
             h.setHelloAnswer({4, {"windowList", "quitApp"}, {"accessibility"}});
         },
         State::notReady({Perm::accessibility}),
         {Op::windowList, Op::quitApp},
         {Perm::accessibility}},
        {"only pictures, screen recording missing",
         [](auto &h) {
             // Screen recording is treated differently from accessibility: its absence is noted,
             // but the link still counts as connected.
             h.setHelloAnswer({4, {"windowPicture"}, {"screenRecording"}});
         },
         State::connected(),
         {Op::windowPicture},
         {Perm::screenRecording}},
        {"only unused operations",
         [](auto &h) {
             // The helper does offer something here, so the link is connected with an empty offer.
             // Only an empty list from the helper itself, as in the row "no operations", is a
             // failure.
             h.setHelloAnswer({4, {"windowAvoid", "mediaControl"}, {}});
         },
         State::connected(),
         {},
         {}},
        {"unknown names dropped",
         [](auto &h) {
             h.setHelloAnswer({4, {"teleport", "badges"}, {"telepathy"}});
         },
         State::connected(),
         {Op::badges},
         {}},
        {"missing but not needed",
         [](auto &h) {
             // A newer version than 4 is accepted. Accessibility is reported missing, but quitApp
             // does not need it, so it is neither noted nor held against the state.
             h.setHelloAnswer({5, {"quitApp"}, {"accessibility"}});
         },
         State::connected(),
         {Op::quitApp},
         {}},
        {"peer rejected",
         [](auto &h) { h.setIdentityFails(true); },
         State::failed(Failure::untrusted),
         {},
         {}},
        {"nothing listening, helper installed",
         [](auto &h) { h.setListening(false); },
         State::notReady({}),
         {},
         {}},
        {"nothing listening, no helper",
         [](auto &h) {
             // With nobody listening, the installed flag alone decides between not ready and
             // absent, so both switches must be turned off here.
             h.setListening(false);
             h.setInstalled(false);
         },
         State::absent(),
         {},
         {}},
        {"silent helper",
         [](auto &h) { h.setSilent(true); },
         State::failed(Failure::noAnswer),
         {},
         {}},
        {"malformed answer",
         [](auto &h) {
             // Three bytes that cannot be decoded as an answer end in the same failure as no
             // answer at all.
             h.setRawHelloPayload(Bytes{0, 0, 0});
         },
         State::failed(Failure::noAnswer),
         {},
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own clock and helper, so that timers and connections of one row cannot
        // reach the next. They are declared before the link, which is therefore destroyed first.
        platform::sim::VirtualTime rowTime;
        auto rowHelper = platform::sim::Helper::make(rowTime.mainLoop());
        auto rowConnector = rowHelper->connector();
        // The full answer is the default and must be set before the script runs, because a script
        // may replace it. Rows that only break the connection leave it in place.
        rowHelper->setHelloAnswer({4, allOperationNames(), {}});
        row.script(*rowHelper);
        // Starts from the fixture's services and redirects everything tied to the clock, the loop
        // or the helper to this row's objects. What is not replaced still reports to the fixture,
        // which is why `noted` is cleared for each row.
        HelperLink::Services s = services();
        s.connect = [&] { return rowConnector->connect("service"); };
        s.helperURL = [&] { return rowConnector->helperURL(); };
        s.schedule = [&](double seconds, std::function<void()> work) {
            static_cast<void>(rowTime.mainLoop().postAfter(seconds, std::move(work)));
        };
        s.toMain = [&](std::function<void()> work) { rowTime.mainLoop().post(std::move(work)); };
        s.repeat = [&](double interval, double tolerance, std::function<void()> fire) {
            return rowTime.mainLoop().startRepeating(interval, tolerance, std::move(fire));
        };
        s.isMainThread = [&] { return rowTime.mainLoop().isMainThread(); };
        noted.clear();
        const auto rowLink = HelperLink::make(s);
        int rowChanges = 0;
        rowLink->start([&] { ++rowChanges; });
        // Five seconds are enough for the silent helper to be given up, and too short for the
        // repeated hello at 15 seconds, so each row sees the outcome of its first round alone.
        rowTime.advance(5);
        EXPECT_EQ(rowLink->state(), row.state) << rowLink->state().description();
        EXPECT_EQ(rowLink->offered(), row.offered);
        EXPECT_EQ(rowLink->notedMissing(), row.noted);
        if (row.state == State::absent()) {
            EXPECT_EQ(rowChanges, 0); // nothing changed from the link's first state
            EXPECT_TRUE(noted.empty());
        } else {
            // One hello round must publish once, with the state, the offer and the missing
            // permissions already settled together.
            EXPECT_EQ(rowChanges, 1);
            ASSERT_EQ(noted.size(), 1U);
            EXPECT_EQ(noted[0].first, row.offered);
            EXPECT_EQ(noted[0].second, row.noted);
        }
        rowLink->stop();
    }
}

// The helper goes away while a hello waits on a connection that lasted: that hello fails, and the
// interruption says hello again at once over a new connection.
TEST_F(HelperLinkTest, AnInterruptedHelloFailsAndTheNextOneReconnects) {
    // The delay keeps a hello in flight. The first is answered at 1 s; the one sent at 15 s would
    // be answered at 16 s, and the connection closes before that.
    helper->setHelloDelay(1);
    startLink();
    time.advance(15); // the period's hello waits for its answer
    helper->closeConnections();
    time.runUntilIdle();
    EXPECT_EQ(link->state(), State::failed(Failure::noAnswer));
    time.advance(1);
    EXPECT_EQ(link->state(), State::connected());
    EXPECT_EQ(helper->connectionCount(), 2);
    // The three changes are connected at 1 s, failed at the interruption, and connected again
    // after the new hello.
    EXPECT_EQ(changes, 3);
}

// A helper that passes the checks and hangs up on every connection is called again after 1, 2, 4
// and 8 seconds and then every 15, not at once; a connection that lasts starts the back-off over.
TEST_F(HelperLinkTest, AHelperThatKeepsHangingUpIsCalledAgainOnlyAfterTheBackOff) {
    helper->setCloseOnHello(true);
    // Without a back-off the hang-ups would reconnect at the same instant without end: past a
    // bound the main loop takes no more of the link's work, so that such a fault fails here.
    int posted = 0;
    link->services().toMain = [this, &posted](std::function<void()> work) {
        if (++posted < 10000) {
            time.mainLoop().post(std::move(work));
        }
    };
    const double start = time.now();
    startLink();
    std::vector<double> connectedAt;
    int seen = 0;
    // Takes down each new connection once, with the time at which it was noticed. `seen` keeps its
    // place between calls, so clearing `connectedAt` does not bring old connections back.
    const auto record = [&] {
        for (; seen < helper->connectionCount(); ++seen) {
            connectedAt.push_back(time.now() - start);
        }
    };
    // Runs the loop before the first step so that a connection due at the current instant is
    // recorded without any delay. The steps of a quarter second are exact in binary, so the
    // recorded times can be compared for equality.
    const auto follow = [&](double until) {
        time.runUntilIdle();
        record();
        while (time.now() - start < until) {
            time.advance(0.25);
            record();
        }
    };
    follow(80);
    // The gaps are 1, 2, 4, 8 and then 15 seconds, which add up to 1, 3, 7, 15, 30 and so on from
    // the start.
    EXPECT_EQ(connectedAt, (std::vector<double>{0, 1, 3, 7, 15, 30, 45, 60, 75}));
    EXPECT_EQ(link->state(), State::failed(Failure::noAnswer));

    // The helper answers again: the next call connects, and the period's hellos use that
    // connection.
    helper->setCloseOnHello(false);
    connectedAt.clear();
    follow(120);
    // The last failed call was at 75 s, so the next is at 90 s. The hellos that follow every 15
    // seconds stay on that connection and add no entry.
    EXPECT_EQ(connectedAt, std::vector<double>{90});
    EXPECT_EQ(link->state(), State::connected());

    // After 30 s it hangs up again: hello at once, then the back-off from its start.
    helper->setCloseOnHello(true);
    // The helper is told to hang up before the connections are closed, so the call made at once at
    // 120 s fails as well and the waits of 1, 2 and 4 seconds follow. The next wait of 8 seconds
    // ends at 135 s, after the 130 s watched here.
    helper->closeConnections();
    connectedAt.clear();
    follow(130);
    EXPECT_EQ(connectedAt, (std::vector<double>{120, 121, 123, 127}));

    // Stopped, nothing calls any more.
    link->stop();
    // Counted after the stop; the 60 seconds that follow would hold several calls if any timer
    // were still running.
    const int stopped = helper->connectionCount();
    time.advance(60);
    EXPECT_EQ(helper->connectionCount(), stopped);
}

TEST_F(HelperLinkTest, IdenticalAnswersPublishOnceAndHelloRepeatsEveryFifteenSeconds) {
    startLink();
    EXPECT_EQ(link->state(), State::connected());
    EXPECT_EQ(link->offered(), HelperLink::usedOperations());
    // Counts hello frames among all frames the helper received, since other requests may arrive on
    // the same connection.
    const auto hellos = [&] {
        int count = 0;
        for (const auto &frame : helper->received()) {
            count += frame.kind == platform::HelperFrameKind::hello;
        }
        return count;
    };
    EXPECT_EQ(hellos(), 1);
    time.advance(15);
    link->refresh();
    time.runUntilIdle();
    // One hello from the start, one from the 15 second period and one from the refresh. All got
    // the same answer, so the change count stays at 1.
    EXPECT_EQ(hellos(), 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(noted.size(), 1U);
    // A change is published again.
    helper->setHelloAnswer({4, {"quitApp"}, {}});
    // The state is connected before and after this answer; the smaller offer alone is enough to
    // publish a change.
    link->refresh();
    time.runUntilIdle();
    EXPECT_EQ(link->offered(), std::set<Op>{Op::quitApp});
    EXPECT_EQ(changes, 2);
}

TEST_F(HelperLinkTest, AnswersAndErrorsOfAnOlderHelloChangeNothing) {
    helper->setHelloDelay(3);
    helper->setHelloAnswer({3, {"quitApp"}, {}});
    startLink(); // hello 1, answered at +3 with version 3
    time.advance(1);
    helper->setHelloAnswer({4, {"quitApp"}, {}});
    link->refresh(); // hello 2, answered at +4
    // This is 3.5 s after the start: the answer due at 3 s has arrived and the one due at 4 s has
    // not. Had the old answer been taken, the state would be outdated instead of absent.
    time.advance(2.5);
    EXPECT_EQ(link->state(), State::absent()) << "the first answer was dropped";
    time.advance(1);
    EXPECT_EQ(link->state(), State::connected());
    EXPECT_EQ(changes, 1);
    // An error that belongs to an older hello is dropped too: the newest hello gets answered.
    helper->setHelloDelay(0);
    link->refresh();
    // The refreshed hello goes over the connection that already passed the identity check, so the
    // new setting must not disturb it.
    helper->setIdentityFails(true); // only new connections see it
    time.runUntilIdle();
    EXPECT_EQ(link->state(), State::connected());
    // And the answer check of an answered hello does nothing.
    time.advance(6);
    EXPECT_EQ(link->state(), State::connected());
}

TEST_F(HelperLinkTest, EveryRefusalGivesExactlyOneReply) {
    helper->setHelloAnswer(
        {4, {"windowList", "badges", "trashEmpty", "systemDockEdgeClamp"}, {"accessibility"}});
    startLink();
    PinGuardZone invalidText = testing::sampleGuardZone();
    // These bytes are not valid UTF-8, so the zone cannot be put into a message.
    invalidText.displayUUID = "\xff\xfe";
    // 16 valid zones whose display names are 64 clusters of many bytes each: they pass every
    // check and still encode past what the helper reads.
    PinGuardZone heavy = testing::sampleGuardZone();
    // One cluster is four emoji of 4 bytes and three joiners of 3 bytes, 25 bytes in all. With 64
    // clusters a name has 1600 bytes, and the 16 zones reach 25600 bytes in names alone.
    heavy.displayUUID.clear();
    for (int i = 0; i < 64; ++i) {
        heavy.displayUUID += "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    }
    const std::vector<PinGuardZone> tooLong(16, heavy);
    // Makes sure that the request itself has no problem, so that the refusal further down comes
    // from its encoded length and not from an earlier check.
    ASSERT_EQ(HelperRequest::edgeClamp(tooLong).problem(), std::nullopt);

    const struct {
        const char *name;
        HelperRequest request;
        bool userInitiated;
        HelperFailure failure;
    } refusals[] = {
        {"problem", HelperRequest::windows(0), true, HelperFailure::unsupported},
        {"not offered", HelperRequest::quit(5, false), true, HelperFailure::unsupported},
        {"permission missing", HelperRequest::windows(5), false, HelperFailure::permissionMissing},
        {"cannot be encoded", HelperRequest::edgeClamp({invalidText}), true,
         HelperFailure::unsupported},
        {"encoded too long", HelperRequest::edgeClamp(tooLong), true, HelperFailure::unsupported},
    };
    for (const auto &refusal : refusals) {
        std::vector<HelperReply> replies;
        link->perform(refusal.request, refusal.userInitiated, collect(replies));
        // Leaves time for a second reply to turn up; the comparison with a list of one would then
        // fail.
        time.advance(10);
        EXPECT_EQ(replies, std::vector<HelperReply>{HelperReply::failed(refusal.failure)})
            << refusal.name;
    }
    EXPECT_TRUE(served.empty()) << "nothing refused was sent";

    // A user-initiated request is sent although its permission is missing.
    std::vector<HelperReply> replies;
    link->perform(HelperRequest::badges(), true, collect(replies));
    time.runUntilIdle();
    EXPECT_EQ(replies, std::vector<HelperReply>{HelperReply::done()});

    // No proxy.
    link->stop();
    // A link made from these services cannot get a connection, so it offers nothing and turns the
    // request down at once.
    proxyAvailable = false;
    const auto unreachable = HelperLink::make(services());
    unreachable->start({});
    time.runUntilIdle();
    replies.clear();
    unreachable->perform(HelperRequest::badges(), collect(replies));
    EXPECT_EQ(replies, std::vector<HelperReply>{HelperReply::failed(HelperFailure::unsupported)});
}

TEST_F(HelperLinkTest, ReplyErrorAndTimeOutRaceToOneReply) {
    startLink();
    const struct {
        const char *name;
        // Runs before the request is sent, to set the reply or its delay.
        std::function<void()> script;
        // After the request went out.
        std::function<void()> then;
        HelperRequest request;
        // Virtual seconds until the outcome is due, or 0 when it comes without the clock moving.
        double wait;
        HelperReply expected;
    } cases[] = {
        {"reply", [] {}, [] {}, HelperRequest::trashFull(), 0, HelperReply::trashFull(true)},
        {"undecodable reply", [&] { rawReplies[Kind::badges] = R"({"badges":{"_0":3}})"; }, [] {},
         HelperRequest::badges(), 0, HelperReply::failed(HelperFailure::invalidRequest)},
        {"connection error", [&] { helper->setReplyDelay(1); }, [&] { helper->closeConnections(); },
         HelperRequest::windows(9), 0, HelperReply::failed(HelperFailure::noReply)},
        {"time-out", [&] { helper->setReplyDelay(5.5); }, [] {}, HelperRequest::windows(9), 5,
         HelperReply::failed(HelperFailure::noReply)},
        {"emptyTrash waits 130 seconds", [&] { helper->setReplyDelay(129); }, [] {},
         HelperRequest::emptyTrash(), 129, HelperReply::done()},
    };
    replies[Kind::trashFull] = HelperReply::trashFull(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the delay an earlier row may have set. A raw reply set by a row stays in place,
        // which does no harm because the later rows send other kinds of request.
        helper->setReplyDelay(0);
        c.script();
        std::vector<HelperReply> got;
        link->perform(c.request, collect(got));
        time.runUntilIdle();
        c.then();
        time.runUntilIdle();
        if (c.wait > 0) {
            // Checks both sides of the limit. For the time-out row nothing may have come at 4.999
            // s and the failure must be there at 5 s, although the helper's reply is not due until
            // 5.5 s.
            time.advance(c.wait - 0.001);
            EXPECT_TRUE(got.empty());
            time.advance(0.001);
        }
        EXPECT_EQ(got, std::vector<HelperReply>{c.expected});
        // Long enough to pass the late reply at 5.5 s as well as the 130 second time-out of
        // emptyTrash, so whatever lost the race has had its turn.
        time.advance(200);
        EXPECT_EQ(got.size(), 1U) << "a late reply is dropped";
    }

    // All three at once: the reply and the time-out fall due together, and the helper goes away.
    helper->setReplyDelay(5);
    std::vector<HelperReply> got;
    link->perform(HelperRequest::windows(9), collect(got));
    time.runUntilIdle();
    time.advance(5);
    helper->closeConnections();
    time.advance(10);
    // Only the number of replies is checked, because either the reply or the time-out may win at 5
    // s.
    EXPECT_EQ(got.size(), 1U);
}

TEST_F(HelperLinkTest, BlockingRequestsWaitOffTheMainThread) {
    startLink();
    replies[Kind::trashFull] = HelperReply::trashFull(true);
    // The request is checked and prepared here on the main thread; the returned function does the
    // sending and waiting, with its time-out in seconds as argument.
    auto send = link->blockingRequest(HelperRequest::trashFull());
    ASSERT_TRUE(send.has_value());
    EXPECT_THROW((*send)(1), std::logic_error) << "the main thread may not wait";
    std::optional<HelperReply> reply;
    offMain([&] { reply = (*send)(5); });
    EXPECT_EQ(reply, HelperReply::trashFull(true));

    helper->setReplyDelay(3);
    // Filled in beforehand so that the empty result checked below must come from the call and is
    // not left over.
    reply = HelperReply::done();
    offMain([&] { reply = (*send)(2); });
    EXPECT_EQ(reply, std::nullopt) << "timed out";

    helper->setReplyDelay(0);
    rawReplies[Kind::trashFull] = "nonsense";
    reply = HelperReply::done();
    offMain([&] { reply = (*send)(2); });
    EXPECT_EQ(reply, std::nullopt) << "undecodable";

    // An invalid request gives no function at all, so a caller learns of the refusal without
    // waiting.
    EXPECT_FALSE(link->blockingRequest(HelperRequest::windows(0)).has_value());
    helper->setHelloAnswer({4, {"windowList"}, {"accessibility"}});
    link->refresh();
    time.runUntilIdle();
    EXPECT_FALSE(link->blockingRequest(HelperRequest::windows(3)).has_value())
        << "no user-initiated form";
    EXPECT_FALSE(link->blockingRequest(HelperRequest::trashFull()).has_value()) << "not offered";
}

TEST_F(HelperLinkTest, TheEdgeClampSendsOnlyWhatChangesAndTakesOnlyCurrentReplies) {
    helper->setHelloAnswer({4, {"quitApp"}, {}});
    startLink();
    const std::vector<PinGuardZone> zones{testing::sampleGuardZone()};
    link->setEdgeClamp(zones);
    EXPECT_EQ(link->sentZones(), std::nullopt) << "not offered: nothing remembered";

    helper->setHelloAnswer({4, {"systemDockEdgeClamp"}, {}});
    link->refresh();
    time.runUntilIdle();
    link->setEdgeClamp({});
    time.runUntilIdle();
    // An empty list means that no zones are wanted and is remembered, unlike the missing value
    // above, which means that nothing was taken on.
    EXPECT_EQ(link->sentZones(), std::vector<PinGuardZone>{});
    EXPECT_TRUE(served.empty()) << "ending an inactive clamp sends nothing";

    const int before = changes;
    link->setEdgeClamp(zones);
    link->setEdgeClamp(zones);
    time.runUntilIdle();
    EXPECT_EQ(servedKinds(), std::vector<Kind>{Kind::edgeClamp});
    EXPECT_TRUE(link->edgeClampActive());
    // The two equal calls led to one request, and the clamp becoming active is the one change
    // published.
    EXPECT_EQ(changes, before + 1);

    // A reply to zones replaced meanwhile changes nothing.
    helper->setReplyDelay(1);
    replies[Kind::edgeClamp] = HelperReply::failed(HelperFailure::systemRefused);
    std::vector<PinGuardZone> other = zones;
    other[0].liftCoordinate = 1000;
    link->setEdgeClamp(other);
    // Lets the request for the other zones reach the helper while the refusal is still set, before
    // that entry is erased and the first zones are sent again.
    time.runUntilIdle();
    replies.erase(Kind::edgeClamp);
    link->setEdgeClamp(zones);
    time.advance(2);
    EXPECT_TRUE(link->edgeClampActive());

    // Ending the clamp: a done reply to no zones leaves it inactive.
    link->setEdgeClamp({});
    time.advance(2);
    EXPECT_FALSE(link->edgeClampActive());
    EXPECT_EQ(served.back(), HelperRequest::edgeClamp({}));

    // Nothing offered any more: the zones and the flag are forgotten.
    link->setEdgeClamp(zones);
    time.advance(2);
    helper->setSilent(true);
    link->refresh();
    // After five seconds without an answer the hello fails and the offer becomes empty, which is
    // what makes the link forget the zones.
    time.advance(5);
    EXPECT_EQ(link->sentZones(), std::nullopt);
    EXPECT_FALSE(link->edgeClampActive());
}

TEST_F(HelperLinkTest, TheMacOSDockStateFollowsTheHelpersReports) {
    const HelperSystemDock hidden{true, false, true, false, "bottom"};
    replies[Kind::systemDockState] = HelperReply::systemDock(hidden);
    startLink();
    // Connecting is enough to make the link ask for the dock state; nothing in the test requested
    // it.
    EXPECT_EQ(servedKinds(), std::vector<Kind>{Kind::systemDockState});
    EXPECT_EQ(link->dock(), hidden);
    const int before = changes;
    link->refreshDock();
    time.runUntilIdle();
    EXPECT_EQ(changes, before) << "an equal report changes nothing";

    served.clear();
    link->sendDock(HelperRequest::setSystemDockHidden(true));
    time.runUntilIdle();
    EXPECT_TRUE(link->mayHaveHiddenDock());
    // After the change is sent, the state is asked again, so that the link keeps what the helper
    // reports and not what it requested.
    EXPECT_EQ(servedKinds(), (std::vector<Kind>{Kind::setSystemDockHidden, Kind::systemDockState}));

    // A refused restore is not read, but the state is asked again.
    served.clear();
    replies[Kind::setSystemDockHidden] = HelperReply::failed(HelperFailure::systemRefused);
    link->sendDock(HelperRequest::setSystemDockHidden(false));
    time.runUntilIdle();
    EXPECT_EQ(servedKinds(), (std::vector<Kind>{Kind::setSystemDockHidden, Kind::systemDockState}));
}

TEST_F(HelperLinkTest, WindowWatchesFireOncePerProcessAndSurviveAReconnection) {
    helper->setHelloAnswer({4, {"windowEvents"}, {}});
    startLink();
    int firstFired = 0;
    int secondFired = 0;
    std::optional<std::function<void()>> endFirst;
    std::optional<std::function<void()>> endSecond;
    // The call waits for the helper's answer, which needs the main loop to run, so it has to come
    // from another thread.
    offMain([&] { endFirst = link->watchWindows(501, [&] { ++firstFired; }); });
    offMain([&] { endSecond = link->watchWindows(501, [&] { ++secondFired; }); });
    ASSERT_TRUE(endFirst && endSecond);
    EXPECT_EQ(servedKinds(), (std::vector<Kind>{Kind::watchWindows, Kind::watchWindows}));

    // The process is listed twice and another one is not watched at all; each callback must still
    // run exactly once.
    helper->sendEvent(HelperProtocol::encode(HelperEvent::windowsChanged({501, 501, 777})));
    time.runUntilIdle();
    EXPECT_EQ(firstFired, 1);
    EXPECT_EQ(secondFired, 1);
    const std::string junk = R"({"windowsChanged":{"pids":[0]}})";
    helper->sendEvent(Bytes(junk.begin(), junk.end()));
    time.runUntilIdle();
    EXPECT_EQ(firstFired, 1) << "an invalid event is dropped";

    // The helper goes away after a while and comes back: the watches are sent again and fired
    // once.
    time.advance(15);
    served.clear();
    // The connection has lasted 15 seconds by now, so the link reconnects at once. One that broke
    // right after its hello would be followed by a wait, which running until idle does not pass.
    helper->closeConnections();
    time.runUntilIdle();
    EXPECT_EQ(helper->connectionCount(), 2);
    // Two watches of the same process need one request on the new connection. Both callbacks run
    // then, because changes may have gone unseen while there was no connection.
    EXPECT_EQ(servedKinds(), std::vector<Kind>{Kind::watchWindows});
    EXPECT_EQ(firstFired, 2);
    EXPECT_EQ(secondFired, 2);
    link->refresh();
    time.runUntilIdle();
    EXPECT_EQ(servedKinds().size(), 1U) << "once per connection";

    served.clear();
    (*endFirst)();
    time.runUntilIdle();
    EXPECT_TRUE(served.empty()) << "another watch of the process remains";
    (*endSecond)();
    time.runUntilIdle();
    EXPECT_EQ(served, std::vector<HelperRequest>{HelperRequest::unwatchWindows(501)});
    helper->sendEvent(HelperProtocol::encode(HelperEvent::windowsChanged({501})));
    time.runUntilIdle();
    // Both counters stood at 2 after the reconnection, so a sum of 4 shows that the last event
    // reached neither ended watch.
    EXPECT_EQ(firstFired + secondFired, 4);

    // Refused by the helper: no watch.
    replies[Kind::watchWindows] = HelperReply::failed(HelperFailure::targetRefused);
    // Starts with a value, so that the check for none proves that the call returned it.
    std::optional<std::function<void()>> refused{[] {}};
    offMain([&] { refused = link->watchWindows(9, [] {}); });
    EXPECT_FALSE(refused.has_value());
    EXPECT_THROW(link->watchWindows(9, [] {}), std::logic_error) << "not on the main thread";
}

// The main loop does not get to the watch in time (it waits for the caller, say): the caller
// gives up after two seconds and nothing is left registered.
TEST_F(HelperLinkTest, AWatchThatTheMainLoopCannotTakeInTimeLeavesNothingBehind) {
    startLink();
    std::vector<std::function<void()>> held;
    // Collects the link's work without running it, which stands for a main loop that is busy.
    link->services().toMain = [&](std::function<void()> work) { held.push_back(std::move(work)); };
    std::optional<std::function<void()>> end{[] {}};
    const double start = time.now();
    offMain([&] { end = link->watchWindows(501, [] { FAIL() << "never registered"; }); });
    EXPECT_FALSE(end.has_value());
    EXPECT_LE(time.now() - start, 2.1);
    // Runs the held work after the caller has given up. A registration that arrives this late must
    // notice that and leave no watch, or the event sent next would call the failing callback.
    for (auto &work : held) {
        work();
    }
    time.runUntilIdle();
    helper->sendEvent(HelperProtocol::encode(HelperEvent::windowsChanged({501})));
    // Must be back before the loop runs, or the event would be held too and the check would prove
    // nothing. The earlier function also refers to the local list, which ends before the fixture's
    // link does.
    link->services().toMain = [&](std::function<void()> work) {
        time.mainLoop().post(std::move(work));
    };
    time.runUntilIdle();
}

TEST_F(HelperLinkTest, PermissionsAreAskedThroughTheHelperAndTheirPanesOpened) {
    helper->setHelloAnswer(
        {4, {"badges", "windowPicture", "windowList"}, {"accessibility", "screenRecording"}});
    startLink();
    EXPECT_FALSE(link->helperTrusts(Perm::accessibility));
    EXPECT_FALSE(link->helperTrusts(Perm::screenRecording));
    // The helper is made to need the permission by a request that uses it: badges for
    // accessibility, a small window picture for screen recording. The matching settings pane is
    // opened as well.
    link->askForPermission(Perm::accessibility);
    link->askForPermission(Perm::screenRecording);
    time.runUntilIdle();
    EXPECT_EQ(served, (std::vector<HelperRequest>{HelperRequest::badges(),
                                                  HelperRequest::windowPicture(1, 16)}));
    EXPECT_EQ(opened, (std::vector<std::string>{"x-apple.systempreferences:pane?accessibility",
                                                "x-apple.systempreferences:pane?screenRecording"}));

    helper->setHelloAnswer({4, {"quitApp"}, {"accessibility"}});
    link->refresh();
    time.runUntilIdle();
    served.clear();
    link->askForPermission(Perm::accessibility);
    time.runUntilIdle();
    EXPECT_TRUE(served.empty()) << "badges not offered: only the pane opens";
    EXPECT_EQ(opened.size(), 3U);
    // A permission the helper does not report as missing counts as granted, but only while the
    // link has an offer; the check after the stop shows the other half of this rule.
    EXPECT_TRUE(link->helperTrusts(Perm::screenRecording));
    EXPECT_FALSE(link->helperTrusts(Perm::accessibility));

    link->stop();
    EXPECT_FALSE(link->helperTrusts(Perm::screenRecording)) << "nothing offered";
}

TEST_F(HelperLinkTest, OpeningTheHelperOrItsSupportPage) {
    link->openHelper();
    EXPECT_EQ(helper->openCount(), 1);
    EXPECT_TRUE(opened.empty());

    helper->setInstalled(false);
    link->openHelper();
    EXPECT_TRUE(opened.empty()) << "the build names no web site: nothing opens";
    bundle->setInfo("MoorlaneWebSite", "https://moorlane.example/");
    link->openHelper();
    // With no helper installed, the link falls back to a support page, whose address is the
    // configured site, a language folder and a fixed page name.
    EXPECT_EQ(opened, std::vector<std::string>{"https://moorlane.example/de/moorlane-helper.html"});
    EXPECT_EQ(helper->openCount(), 1);

    // The site must be an https address without a path; with a path or plain http there is no
    // support address. A language without its own page, here "fr", leads to the English one.
    bundle->setInfo("MoorlaneWebSite", "https://moorlane.example/path");
    EXPECT_EQ(HelperLink::supportURL("en"), std::nullopt);
    bundle->setInfo("MoorlaneWebSite", "http://moorlane.example");
    EXPECT_EQ(HelperLink::supportURL("en"), std::nullopt);
    bundle->setInfo("MoorlaneWebSite", "https://moorlane.example");
    EXPECT_EQ(HelperLink::supportURL("fr")->absoluteString(),
              "https://moorlane.example/en/moorlane-helper.html");
}

TEST_F(HelperLinkTest, WakingTheHelperAtShutdownBlocksOnlyInItsOneCase) {
    // Inactive: at once.
    double start = time.now();
    // Virtual time moves only when something waits, so an unchanged clock proves that the call did
    // not block.
    link->wakeHelperToRestoreDock(0.5);
    EXPECT_EQ(time.now(), start);

    startLink();
    link->wakeHelperToRestoreDock(0.5);
    EXPECT_EQ(time.now(), start) << "no hide was ever sent";
    link->sendDock(HelperRequest::setSystemDockHidden(true));
    time.runUntilIdle();
    start = time.now();
    link->wakeHelperToRestoreDock(0.5);
    EXPECT_EQ(time.now(), start) << "the helper is answering";

    helper->setSilent(true);
    link->refresh();
    time.advance(5);
    // The wait needs two things: a hide was sent earlier, and the link currently offers nothing.
    // This makes sure of the second before the time is taken.
    ASSERT_TRUE(link->offered().empty());
    start = time.now();
    const auto hellosBefore = helper->received().size();
    link->wakeHelperToRestoreDock(0.5);
    EXPECT_DOUBLE_EQ(time.now() - start, 0.5) << "waited its whole time-out for a silent helper";
    EXPECT_EQ(helper->received().size(), hellosBefore + 1);
    EXPECT_EQ(helper->received().back().kind, platform::HelperFrameKind::hello);

    helper->setSilent(false);
    // The answer now comes after 0.1 s, well inside the 0.5 s limit, so the call has to end on the
    // answer and not on its time-out.
    helper->setHelloDelay(0.1);
    start = time.now();
    link->wakeHelperToRestoreDock(0.5);
    EXPECT_LT(time.now() - start, 0.5) << "returns once the helper answers";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
