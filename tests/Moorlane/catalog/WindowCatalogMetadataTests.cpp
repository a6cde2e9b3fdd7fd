// The window catalogue's window-list reads (delayed, spaced, coalesced, timed out, believed or
// not), the inputs that invalidate what it holds, the expiry wake and shutdown.
#include "tests/Moorlane/catalog/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace catalogtest;
using Issues = std::vector<CatalogIssue>;

// Drives the catalogue through `rig`, whose clock moves only when a test advances it. Tests read
// `sources.cgCalls` and `sources.axCalls` to see what was asked and when, and reply by index.
// `rig` must stay the first member, because the two references are bound to parts of it.
struct CatalogMetadata : ::testing::Test {
    CatalogRig rig;
    WindowCatalog &catalog = *rig.catalog;
    ScriptedSources &sources = rig.sources;
    // The names are in alphabetical order, which is also the order in which the catalogue sorts
    // and asks. Accessibility call 0 of a fresh panel is therefore for `apps[0]`.
    std::vector<CatalogProcess> apps{makeProcess("Atlas", 10), makeProcess("Brook", 11),
                                     makeProcess("Cedar", 12)};

    void SetUp() override {
        catalog.setProcesses(apps);
        // Replies are given by hand in these tests.
        sources.answerCG = nullptr;
    }
    // A visible dock limited to display "A": it wants the window list kept fresh.
    void addDemand() {
        const Uuid dock = Uuid::random();
        catalog.setDockConsumers({{.dockID = dock,
                                   .context = renderContextOf(dock),
                                   .displayUUID = "A",
                                   .filter = {.displayUUID = "A"},
                                   .visible = true}});
    }
    // Needs an open panel, since it dereferences the snapshot. An application without an entry
    // gives the same empty list as one whose entry is empty.
    Issues issuesOf(const CatalogProcess &app) const {
        const auto &issues = catalog.panelSnapshot()->perAppIssues;
        const auto found = issues.find(app.instance);
        return found == issues.end() ? Issues{} : found->second;
    }
};

// The delay runs from the first request and later ones do not extend it: the dock asks at 0, two
// requests follow at 0.005, nothing has started at 0.199, and one read starts at 0.2. Had the
// later requests restarted the delay, it would start at 0.205.
TEST_F(CatalogMetadata, RequestsAreDelayedAndCoalesced) {
    const double asked = rig.clock.now();
    addDemand();
    rig.clock.advance(0.005);
    catalog.requestMetadata();
    catalog.requestMetadata();
    rig.clock.advance(0.194);
    EXPECT_TRUE(sources.cgCalls.empty());
    rig.clock.advance(0.001);
    ASSERT_EQ(sources.cgCalls.size(), 1u);
    EXPECT_DOUBLE_EQ(sources.cgCalls[0].startedAt, asked + 0.2);
    // A read made for docks carries the stamp alone, with no panel or selection in its context.
    EXPECT_EQ(sources.cgCalls[0].context, (CatalogQueryContext{.stamp = catalog.stamp()}));
}

// The spacing counts from the start of a read, not from its reply. The first read is answered
// after 0.1 seconds, and the second still waits until a full second after the first began. The two
// requests made meanwhile lead to one read, not two.
TEST_F(CatalogMetadata, ReadsStartASecondApartAndOneFollowsARequestInFlight) {
    addDemand();
    rig.clock.advance(0.2);
    const double first = sources.cgCalls.at(0).startedAt;
    catalog.requestMetadata();
    catalog.requestMetadata();
    rig.clock.advance(0.1);
    sources.replyCG(0, sources.emptyReading(0));
    EXPECT_EQ(sources.cgCalls.size(), 1u);
    rig.clock.advance(0.899);
    EXPECT_EQ(sources.cgCalls.size(), 1u);
    rig.clock.advance(0.001);
    ASSERT_EQ(sources.cgCalls.size(), 2u);
    EXPECT_DOUBLE_EQ(sources.cgCalls[1].startedAt, first + 1);
    sources.replyCG(1, sources.emptyReading(1));
    // A request half a second after a read that started and finished waits for the spacing.
    rig.clock.advance(0.5);
    // The usual delay would end at `first + 1.7`, but the previous read began at `first + 1`, so
    // the spacing decides and the read starts at `first + 2`.
    catalog.requestMetadata();
    rig.clock.advance(0.5);
    ASSERT_EQ(sources.cgCalls.size(), 3u);
    EXPECT_DOUBLE_EQ(sources.cgCalls[2].startedAt, first + 2);
}

// Opening a panel starts its read at once, without the delay docks have, and no application is
// asked before the reading is there. After three seconds the catalogue gives up and puts an empty
// reading in its place, so that the panel does not wait forever.
TEST_F(CatalogMetadata, AReadThatNeverAnswersBecomesAnEmptyUnavailableReading) {
    catalog.openPanel(std::nullopt);
    ASSERT_EQ(sources.cgCalls.size(), 1u);
    EXPECT_TRUE(sources.axCalls.empty());
    const double started = rig.clock.now();
    rig.clock.advance(3);
    ASSERT_TRUE(catalog.metadata());
    EXPECT_TRUE(catalog.metadata()->records.empty());
    EXPECT_EQ(catalog.metadata()->status, CatalogSourceStatus::unavailable);
    EXPECT_EQ(catalog.metadata()->issues, Issues{CatalogIssue::responseMissing});
    // The time is that of the start, not of giving up three seconds later, so the replacement does
    // not pass for a fresh reading.
    EXPECT_EQ(catalog.metadata()->capturedAt, started);
    // The replacement counts as a reading and raises the revision from 0 to 1. The late answer
    // below must not raise it again.
    EXPECT_EQ(catalog.stamp().cgRevision, 1u);
    // The waiting round goes on, and the reading's issue is the application's too.
    ASSERT_EQ(sources.axCalls.size(), 1u);
    sources.replyAX(0, sources.windowsFor(0, 1));
    EXPECT_EQ(issuesOf(apps[0]), Issues{CatalogIssue::responseMissing});
    EXPECT_EQ(catalog.panelSnapshot()->status, CatalogSourceStatus::partial);
    // The abandoned read's answer comes too late.
    sources.replyCG(0, sources.emptyReading(0));
    EXPECT_EQ(catalog.stamp().cgRevision, 1u);
}

TEST_F(CatalogMetadata, AReadingOfTooManyRecordsIsCutAndMarkedOnce) {
    addDemand();
    rig.clock.advance(0.2);
    CGQueryResult reading = sources.emptyReading(0);
    // The source already reports the limit, and the catalogue reaches its own as well. The issue
    // must still be listed once.
    reading.issues = {CatalogIssue::metadataLimit};
    for (std::uint32_t index = 0; index < 3000; ++index) {
        reading.records.push_back({.windowID = index + 1,
                                   .process = apps[0].instance,
                                   .frame = {{0, 0}, {200, 200}},
                                   .capturedAt = reading.capturedAt});
    }
    sources.replyCG(0, reading);
    ASSERT_TRUE(catalog.metadata());
    // The first 2048 of the 3000 records stay and the last 952 go. IDs start at 1, so the last one
    // kept is 2048.
    EXPECT_EQ(catalog.metadata()->records.size(), 2048u);
    EXPECT_EQ(catalog.metadata()->records.back().windowID, 2048u);
    EXPECT_EQ(catalog.metadata()->status, CatalogSourceStatus::partial);
    EXPECT_EQ(catalog.metadata()->issues, Issues{CatalogIssue::metadataLimit});
    // The call was made under the stamp before this reading. The stored context has to carry the
    // raised revision, or the reading would look out of date as soon as it arrived.
    EXPECT_EQ(catalog.metadata()->context.stamp, catalog.stamp());
}

// A good reading comes first, so that there is something to lose. The second reply differs from
// its call only in the selection ID.
TEST_F(CatalogMetadata, RepliesUnderAnotherContextAreNotBelieved) {
    addDemand();
    rig.clock.advance(0.2);
    sources.replyCG(0, sources.emptyReading(0));
    ASSERT_TRUE(catalog.metadata());
    catalog.requestMetadata();
    rig.clock.advance(1);
    ASSERT_EQ(sources.cgCalls.size(), 2u);
    CGQueryResult reply = sources.emptyReading(1);
    reply.context.selectionID = Uuid::random();
    sources.replyCG(1, reply);
    // The mismatch also drops the earlier reading, and the rejected one does not count as a
    // revision.
    EXPECT_FALSE(catalog.metadata());
    EXPECT_EQ(catalog.stamp().cgRevision, 1u);
}

// Atlas has answered with two windows and Brook is being asked when the spaces or displays change.
// The reads are answered inside the call here, so opening the panel leads straight to the
// applications.
TEST_F(CatalogMetadata, LocationChangesEndTheRoundAndMarkTheShownApplications) {
    sources.answerCG = [&](const CatalogQueryContext &context) {
        return std::optional<CGQueryResult>(
            CGQueryResult{.capturedAt = rig.clock.now(), .context = context});
    };
    for (const auto &invalidation :
         {CatalogInvalidation::space(), CatalogInvalidation::displays()}) {
        catalog.openPanel(std::nullopt);
        rig.clock.advance(1);
        // The index is worked out afresh because the second pass adds to the calls of the first.
        sources.replyAX(sources.axCalls.size() - 1,
                        sources.windowsFor(sources.axCalls.size() - 1, 2));
        const CatalogStamp before = catalog.stamp();
        catalog.invalidate(invalidation);
        // Comparing the sum lets one line serve both kinds: a space change raises one counter, a
        // display change the other, and the total grows by one.
        EXPECT_EQ(catalog.stamp().spaceRevision + catalog.stamp().displayRevision,
                  before.spaceRevision + before.displayRevision + 1);
        EXPECT_FALSE(catalog.roundInProgress());
        // The rows stay, because the windows still exist and only their places are in doubt. Brook
        // is marked as well, since its question was under way, and it counts as unqueried along
        // with Cedar because its answer was never taken.
        EXPECT_EQ(catalog.panelSnapshot()->rows.size(), 2u);
        EXPECT_EQ(issuesOf(apps[0]), Issues{CatalogIssue::locationChanged});
        EXPECT_EQ(issuesOf(apps[1]), Issues{CatalogIssue::locationChanged});
        EXPECT_EQ(catalog.panelSnapshot()->unqueriedApps,
                  (std::vector<ProcessInstanceID>{apps[1].instance, apps[2].instance}));
        EXPECT_FALSE(catalog.metadata());
    }
}

TEST_F(CatalogMetadata, AnEndedApplicationLeavesTheRowsAndItsTokensGoBack) {
    sources.answerCG = [&](const CatalogQueryContext &context) {
        return std::optional<CGQueryResult>(
            CGQueryResult{.capturedAt = rig.clock.now(), .context = context});
    };
    catalog.openPanel(std::nullopt);
    const AXQueryResult reply = sources.windowsFor(0, 2);
    sources.replyAX(0, reply);
    ASSERT_TRUE(catalog.roundInProgress());
    // Atlas has already answered, so its end removes its rows and hands back both tokens, while
    // the round goes on waiting for Brook.
    catalog.invalidate(CatalogInvalidation::processEnded(apps[0].instance));
    EXPECT_TRUE(catalog.panelSnapshot()->rows.empty());
    EXPECT_EQ(issuesOf(apps[0]), Issues{CatalogIssue::appEnded});
    EXPECT_TRUE(catalog.roundInProgress());
    rig.expectTokensAccountedFor();
    // The awaited application ends: the round ends with it.
    catalog.invalidate(CatalogInvalidation::processEnded(apps[1].instance));
    EXPECT_FALSE(catalog.roundInProgress());
    EXPECT_EQ(issuesOf(apps[1]), Issues{CatalogIssue::appEnded});
    // Only Cedar is left.
    EXPECT_EQ(catalog.processes().size(), 1u);
}

TEST_F(CatalogMetadata, ARoundWaitingForTheWindowListIsNotLeftWaitingByAnEndedApplication) {
    catalog.openPanel(std::nullopt);
    ASSERT_EQ(sources.cgCalls.size(), 1u);
    catalog.invalidate(CatalogInvalidation::processEnded(apps[2].instance));
    // The first read was abandoned; another starts once the spacing allows.
    rig.clock.advance(1);
    ASSERT_EQ(sources.cgCalls.size(), 2u);
    // The reply to the abandoned read must not set the round going, which is why no application
    // has been asked yet. Only the reply to the second read does that.
    sources.replyCG(0, sources.emptyReading(0));
    EXPECT_TRUE(sources.axCalls.empty());
    sources.replyCG(1, sources.emptyReading(1));
    EXPECT_EQ(sources.axCalls.size(), 1u);
}

// Six entries go in and five come out: two share an instance and the first one wins, so "Other"
// does not appear.
TEST_F(CatalogMetadata, ProcessesAreCleanedOnceEachAndSorted) {
    const ProcessInstanceID twice(Uuid::random());
    std::string longName;
    for (int index = 0; index < 100; ++index) {
        longName += "\u00e9\u00e9\u00e9"; // 6 bytes a round: 600 bytes
    }
    // Each name tests one rule. The tab and the space in "App\t 9" become a single space, and the
    // zero-width characters around "Z" disappear. Numbers sort by value, so 9 comes before 10,
    // where a comparison by characters would put "1" first.
    catalog.setProcesses(
        {{.instance = twice, .pid = 1, .name = "mail"},
         {.instance = twice, .pid = 2, .name = "Other"},
         {.instance = ProcessInstanceID(Uuid::random()), .pid = 3, .name = "Mail"},
         {.instance = ProcessInstanceID(Uuid::random()), .pid = 4, .name = "App 10"},
         {.instance = ProcessInstanceID(Uuid::random()), .pid = 5, .name = "App\t 9"},
         {.instance = ProcessInstanceID(Uuid::random()),
          .pid = 6,
          .name = "\u200dZ\u200c" + longName}});
    std::vector<std::string> names;
    for (const CatalogProcess &process : catalog.processes()) {
        names.push_back(process.name);
    }
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "App 9");
    EXPECT_EQ(names[1], "App 10");
    // "Mail" and "mail" are told apart by their bytes: upper case first.
    EXPECT_EQ(names[2], "Mail");
    EXPECT_EQ(names[3], "mail");
    EXPECT_EQ(names[4].substr(0, 1), "Z");
    // The limit is 200 bytes, but "Z" plus two-byte characters has an odd length, at most 1 + 99 *
    // 2 = 199. A cut at exactly 200 would split a character, and the odd remainder checked next
    // rules that out.
    EXPECT_LE(names[4].size(), 200u);
    EXPECT_EQ(names[4].size() % 2, 1u); // "Z" and whole two-byte characters
}

TEST_F(CatalogMetadata, EqualDisplaysAndUnchangedAccessChangeNothing) {
    const std::vector<CatalogDisplay> displays{{"A", {{0, 0}, {100, 100}}}};
    catalog.setDisplays(displays);
    const CatalogStamp stamp = catalog.stamp();
    rig.changes = 0;
    catalog.setDisplays(displays);
    // These are the values the rig starts with, so nothing may be announced and no counter may
    // move.
    catalog.setAccess(trustedEnvironment(), true, 1);
    EXPECT_EQ(catalog.stamp(), stamp);
    EXPECT_EQ(rig.changes, 0);
    // A reading and an open panel are set up first, so that losing access has something to clear.
    addDemand();
    rig.clock.advance(0.2);
    sources.replyCG(0, sources.emptyReading(0));
    catalog.openPanel(std::nullopt);
    ASSERT_TRUE(catalog.metadata() && catalog.panelSnapshot());
    catalog.setAccess(trustedEnvironment(), false, 1);
    // Only the safety counter is compared, because the reading above has raised the revision in
    // the same stamp.
    EXPECT_EQ(catalog.stamp().safetyGeneration, stamp.safetyGeneration + 1);
    EXPECT_FALSE(catalog.panelSnapshot());
    EXPECT_FALSE(catalog.metadata());
}

// Reaching the largest value is enough here: the counter starts one below it and a single safety
// invalidation stops the catalogue. The stop is announced once.
TEST_F(CatalogMetadata, ASafetyGenerationAtItsLargestStopsTheCatalogue) {
    CatalogRig local(
        {.stamp = {.safetyGeneration = std::numeric_limits<std::uint64_t>::max() - 1}});
    local.catalog->setProcesses(apps);
    local.catalog->openPanel(std::nullopt);
    local.changes = 0;
    local.catalog->invalidate(CatalogInvalidation::safety());
    EXPECT_TRUE(local.catalog->isStopped());
    EXPECT_EQ(local.changes, 1);
    // Read after the stop, so that the inputs and the ten seconds that follow must add no source
    // call, no scheduled job and no announcement.
    const int calls = local.sources.sourceCalls;
    const int jobs = local.clock.scheduledJobs;
    local.catalog->setProcesses(apps);
    local.catalog->setDisplays({{"A", {{0, 0}, {10, 10}}}});
    local.catalog->openPanel(std::nullopt);
    local.catalog->requestMetadata();
    local.catalog->invalidate(CatalogInvalidation::space());
    local.clock.advance(10);
    EXPECT_EQ(local.changes, 1);
    EXPECT_EQ(local.sources.sourceCalls, calls);
    EXPECT_EQ(local.clock.scheduledJobs, jobs);
    EXPECT_FALSE(local.catalog->panelSnapshot());
    EXPECT_TRUE(local.catalog->processes().empty());
}

// Each case puts one counter at its largest value and then gives an input that needs the next one.
// Wrapping to 0 would let old stamps match new ones, so the catalogue stops instead. Opening a
// panel stands for the revision because it starts a read at once.
TEST_F(CatalogMetadata, OtherCountersAtTheirLargestStopTheCatalogue) {
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        CatalogStamp stamp;
        std::function<void(CatalogRig &)> input;
    };
    const Case cases[] = {
        {{.spaceRevision = largest},
         [](CatalogRig &r) { r.catalog->invalidate(CatalogInvalidation::space()); }},
        {{.displayRevision = largest},
         [](CatalogRig &r) {
             r.catalog->setDisplays({{"A", {{0, 0}, {10, 10}}}});
         }},
        {{.cgRevision = largest}, [](CatalogRig &r) { r.catalog->openPanel(std::nullopt); }},
    };
    for (const Case &c : cases) {
        CatalogRig local({.stamp = c.stamp});
        local.catalog->setProcesses(apps);
        c.input(local);
        EXPECT_TRUE(local.catalog->isStopped());
    }
    // A clock that is not finite where a read is about to start.
    rig.clock.forced = std::numeric_limits<double>::infinity();
    addDemand();
    EXPECT_TRUE(catalog.isStopped());
    EXPECT_TRUE(sources.cgCalls.empty());
}

// The row joins two captures: the window at `t0` and the reading at `t0 + 0.5`. The older one
// decides, so the wake is due at `t0 + 2.000001`. With one application, its reply also completes
// the round.
TEST_F(CatalogMetadata, TheExpiryWakeTellsWhenAShownLocationTurnsOld) {
    catalog.setProcesses({apps[0]});
    catalog.setDisplays({{"A", {{0, 0}, {1000, 1000}}}});
    const double t0 = rig.clock.now();
    const Rect frame{{10, 10}, {400, 300}};
    catalog.openPanel(std::nullopt);
    rig.clock.advance(0.5);
    CGQueryResult reading = sources.emptyReading(0);
    reading.records = {{.windowID = 1,
                        .process = apps[0].instance,
                        .frame = frame,
                        .isOnScreen = true,
                        .capturedAt = t0 + 0.5}};
    sources.replyCG(0, reading);
    rig.clock.advance(0.5);
    sources.replyAX(0, AXQueryResult{.records = {{.token = sources.mint(),
                                                  .process = apps[0].instance,
                                                  .title = "W",
                                                  .frame = frame,
                                                  .capturedAt = t0}},
                                     .process = apps[0].instance,
                                     .context = sources.axCalls[0].context});
    // A copy on purpose: the state is worked out from the location, the stamp and the time, so the
    // same row turns from current to outdated merely because time passes.
    const PanelWindowRow row = catalog.panelSnapshot()->rows.at(0);
    EXPECT_EQ(WindowCatalogProjection::state(row.location, catalog.stamp(), rig.clock.now()),
              WindowLocationState::current);
    // Due at the earlier capture plus 2.000001 seconds, and only then.
    rig.changes = 0;
    // The clock stands at `t0 + 1`. This takes it to 2.0000009, just short of the limit, and the
    // next step to 2.0000011, just past it.
    rig.clock.advance(1.0000009);
    EXPECT_EQ(rig.changes, 0);
    rig.clock.advance(0.0000002);
    EXPECT_EQ(rig.changes, 1);
    EXPECT_EQ(WindowCatalogProjection::state(row.location, catalog.stamp(), rig.clock.now()),
              WindowLocationState::outdated);
    // The wake must not set itself again for a location it has already announced.
    rig.clock.advance(10);
    EXPECT_EQ(rig.changes, 1);
}

// No panel is open, so only the dock's use of the reading can cause the wake. The same limit of
// 2.000001 seconds lies between the two advances.
TEST_F(CatalogMetadata, TheExpiryWakeTellsConsumerDocksWhenTheirReadingTurnsOld) {
    addDemand();
    rig.clock.advance(0.2);
    sources.replyCG(0, sources.emptyReading(0));
    rig.changes = 0;
    rig.clock.advance(2.0000009);
    EXPECT_EQ(rig.changes, 0);
    rig.clock.advance(0.0000002);
    EXPECT_EQ(rig.changes, 1);
}

// The scheduler is the judge of when a wake is due: a clock that reads earlier than the
// scheduler (a step back, rounding) must not make a wake set itself again without time passing.
TEST_F(CatalogMetadata, WakesOfAClockBehindTheSchedulerRunOnce) {
    addDemand();
    rig.clock.advance(0.2);
    ASSERT_EQ(sources.cgCalls.size(), 1u);
    const double captured = rig.clock.now();
    sources.replyCG(0, sources.emptyReading(0));
    // From here the clock keeps reading the time of the capture while `advance` still runs the
    // scheduled jobs.
    rig.clock.forced = captured;
    catalog.requestMetadata();
    rig.changes = 0;
    // Counted after the request has set its wake. A wake that trusted the clock would find itself
    // too early and set itself again and again, so a small bound on new jobs is enough to notice
    // it.
    const int jobsBefore = rig.clock.scheduledJobs;
    // The read's wake (a spacing later) and the reading's expiry wake both fall due.
    rig.clock.advance(2.5);
    EXPECT_EQ(sources.cgCalls.size(), 2u);
    EXPECT_EQ(rig.changes, 1);
    EXPECT_LE(rig.clock.scheduledJobs - jobsBefore, 3);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
