// Read rounds of the window catalogue over scripted sources on virtual time: paging and its
// limits, deadlines, the spacing of first reads, ordering of rows, issues per application, and
// replies dropped for every reason with their tokens handed back.
#include "tests/Moorlane/catalog/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace catalogtest;

// Zero-padded names make text order equal index order, so apps[i] stays the i-th application once
// the catalogue has sorted by name. With plain numbers "App 10" would sort before "App 2", and the
// page tests would look at the wrong application.
std::vector<CatalogProcess> numberedApps(int count) {
    std::vector<CatalogProcess> apps;
    for (int index = 0; index < count; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "App %03d", index);
        apps.push_back(makeProcess(name, 100 + index));
    }
    return apps;
}

using Issues = std::vector<CatalogIssue>;

// Each test gets its own rig with virtual time. The two references point into rig, so rig has to
// be declared before them, and catalog must not be used after a test resets rig.catalog.
struct CatalogRounds : ::testing::Test {
    CatalogRig rig;
    WindowCatalog &catalog = *rig.catalog;
    ScriptedSources &sources = rig.sources;

    // Needs an open panel. The reference follows the catalogue's current state, so a test that
    // compares before and after has to take a copy first.
    const PanelCatalogSnapshot &snapshot() const {
        EXPECT_TRUE(catalog.panelSnapshot().has_value());
        return *catalog.panelSnapshot();
    }
    // An application without an entry gives an empty list. The result is a vector, so comparisons
    // also check the order in which the issues were recorded.
    Issues issuesOf(const CatalogProcess &app) const {
        const auto &issues = snapshot().perAppIssues;
        const auto found = issues.find(app.instance);
        return found == issues.end() ? Issues{} : found->second;
    }
    // Builds the expected unqueriedApps: the instances from index from to the end, in page order.
    // With nine applications and from = 8 the result holds just the ninth.
    std::vector<ProcessInstanceID> instances(const std::vector<CatalogProcess> &apps,
                                             std::size_t from = 0) const {
        std::vector<ProcessInstanceID> out;
        for (std::size_t index = from; index < apps.size(); ++index) {
            out.push_back(apps[index].instance);
        }
        return out;
    }
};

TEST_F(CatalogRounds, AnEmptyPageIsClampedAndEndsAtOnce) {
    catalog.openPanel(std::nullopt);
    // Opening the panel may report changes of its own. Counting from zero here leaves just those
    // of the choice below.
    rig.changes = 0;
    // With no processes there is no page 5, so the request falls back to page 0. The round then
    // has nobody to ask and is over before choose returns.
    catalog.choose(CatalogAppSelection::page(5), {});
    EXPECT_EQ(snapshot().selection, CatalogAppSelection::page(0));
    EXPECT_TRUE(snapshot().rows.empty());
    EXPECT_EQ(snapshot().status, CatalogSourceStatus::complete);
    EXPECT_EQ(snapshot().endedAt, rig.clock.now());
    // The round starts and ends inside one call, and listeners hear of it once, not once for each
    // step.
    EXPECT_EQ(rig.changes, 1);
    EXPECT_FALSE(catalog.roundInProgress());
    EXPECT_TRUE(sources.axCalls.empty());
}

TEST_F(CatalogRounds, PagesHoldSixtyFourApplicationsAndAreClamped) {
    // asked is the page requested and page the one expected after clamping. firstApp is page times
    // 64. limit says whether the last application of the page carries appLimit, which happens when
    // the page holds a full 64, even if no application follows.
    struct Case {
        int processes;
        std::int64_t asked;
        std::int64_t page;
        std::size_t firstApp;
        bool limit;
    };
    // The extreme page numbers need clamping before any index is worked out, because 64 times this
    // value does not fit in 64 bits. With 129 processes the last page is (129 - 1) / 64 = 2, which
    // holds just application 128.
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    for (const Case &c :
         {Case{64, 1, 0, 0, true}, Case{65, 1, 1, 64, false}, Case{70, 3, 1, 64, false},
          Case{65, -7, 0, 0, true}, Case{129, largest, 2, 128, false},
          Case{1, std::numeric_limits<std::int64_t>::min(), 0, 0, false}}) {
        // A new rig for each case keeps the spacing of first reads and the recorded calls of one
        // case out of the next.
        CatalogRig local;
        const auto apps = numberedApps(c.processes);
        local.catalog->setProcesses(apps);
        local.catalog->openPanel(std::nullopt);
        // Opening the panel has already started a read. First reads of two rounds must be a second
        // apart, so without this step the chosen page would not be read yet.
        local.clock.advance(1);
        local.catalog->choose(CatalogAppSelection::page(c.asked), {});
        local.clock.advance(1);
        const PanelCatalogSnapshot &shown = *local.catalog->panelSnapshot();
        EXPECT_EQ(shown.selection, CatalogAppSelection::page(c.page))
            << c.processes << " " << c.asked;
        ASSERT_FALSE(local.sources.axCalls.empty());
        // The first recorded call belongs to the round that opening the panel began on page 0, so
        // the chosen page's read is the last one.
        EXPECT_EQ(local.sources.axCalls.back().process, apps[c.firstApp]);
        // Index of the last application on the page. For 70 processes and firstApp 64 it is
        // min(70, 128) - 1 = 69; for 65 processes on page 0 it is min(65, 64) - 1 = 63.
        const std::size_t last = std::min<std::size_t>(apps.size(), c.firstApp + 64) - 1;
        const auto issues = shown.perAppIssues.find(apps[last].instance);
        EXPECT_EQ(issues != shown.perAppIssues.end(), c.limit);
        // No read is answered here and the three second wait has not run out, so the round is
        // still going. The limit and the status it causes are therefore set when the round starts,
        // and complete does not yet mean ended.
        EXPECT_EQ(shown.status,
                  c.limit ? CatalogSourceStatus::partial : CatalogSourceStatus::complete);
        if (c.limit) {
            EXPECT_EQ(issues->second, Issues{CatalogIssue::appLimit});
        }
    }
}

TEST_F(CatalogRounds, ASingleApplicationThatEndedIsAnEmptyRound) {
    const auto apps = numberedApps(2);
    catalog.setProcesses(apps);
    catalog.openPanel(std::nullopt);
    // A random instance matches neither application, as if the chosen one had quit. That counts as
    // a finished round with nothing in it, not as an error, and it also replaces the unanswered
    // round begun by opening the panel.
    catalog.choose(CatalogAppSelection::single(ProcessInstanceID(Uuid::random())), {});
    EXPECT_TRUE(snapshot().endedAt.has_value());
    EXPECT_EQ(snapshot().status, CatalogSourceStatus::complete);
    EXPECT_TRUE(snapshot().perAppIssues.empty());
    EXPECT_FALSE(catalog.roundInProgress());
}

TEST_F(CatalogRounds, WindowsBeyondTheAllowanceAreCutAndReleased) {
    const auto apps = numberedApps(1);
    catalog.setProcesses(apps);
    catalog.openPanel(std::nullopt);
    ASSERT_EQ(sources.axCalls.size(), 1u);
    // The reply is kept in a variable because its tokens are looked up after the catalogue has
    // taken it.
    const AXQueryResult reply = sources.windowsFor(0, 70);
    sources.replyAX(0, reply);
    EXPECT_EQ(snapshot().rows.size(), 64u);
    // Both issues appear although just 64 rows are in, because six windows were cut. In the next
    // test a reply of exactly 64 gets perAppWindowLimit alone until the total reaches 512.
    EXPECT_EQ(issuesOf(apps[0]),
              (Issues{CatalogIssue::perAppWindowLimit, CatalogIssue::totalWindowLimit}));
    // Records 64 to 69 get no row, so nothing would ever use their tokens. Each has to go back to
    // the source exactly once.
    for (std::size_t index = 64; index < 70; ++index) {
        EXPECT_EQ(sources.releasedCount(reply.records[index].token), 1);
    }
    rig.expectTokensAccountedFor();
}

TEST_F(CatalogRounds, TheRoundWindowLimitEndsTheRoundBeforeTheNinthApplication) {
    const auto apps = numberedApps(9);
    catalog.setProcesses(apps);
    // With this set, reads are answered without replyAX and without moving the clock, so the whole
    // round has run by the time openPanel returns.
    sources.answerAX = [&](const CatalogProcess &process, const CatalogQueryContext &context) {
        return std::optional<AXQueryResult>(sources.windowsFor(process, context, 64));
    };
    catalog.openPanel(std::nullopt);
    // Eight applications with 64 windows each make 512, which uses up the round's allowance. The
    // ninth is not asked at all, since none of its windows could be shown.
    EXPECT_EQ(sources.axCalls.size(), 8u);
    EXPECT_EQ(snapshot().rows.size(), 512u);
    // These seven gave exactly 64 windows, so nothing was cut. Reaching the limit is enough for
    // the issue, because the list may have been longer.
    for (int index = 0; index < 7; ++index) {
        EXPECT_EQ(issuesOf(apps[index]), Issues{CatalogIssue::perAppWindowLimit}) << index;
    }
    EXPECT_EQ(issuesOf(apps[7]),
              (Issues{CatalogIssue::perAppWindowLimit, CatalogIssue::totalWindowLimit}));
    // The ninth application gets the issue too, so that its missing windows are explained although
    // it was never asked.
    EXPECT_EQ(issuesOf(apps[8]), Issues{CatalogIssue::totalWindowLimit});
    EXPECT_EQ(snapshot().unqueriedApps, instances(apps, 8));
    EXPECT_FALSE(catalog.roundInProgress());
    rig.expectTokensAccountedFor();
}

TEST_F(CatalogRounds, AnApplicationThatDoesNotAnswerEndsTheRoundAfterThreeSeconds) {
    const auto apps = numberedApps(3);
    catalog.setProcesses(apps);
    catalog.openPanel(std::nullopt);
    // Copied while the round is running, because roundInProgress is empty once it ends and the ID
    // is needed to find the ended session.
    const Uuid round = *catalog.roundInProgress();
    // One millisecond short of the limit the round must still be waiting; the next step lands on
    // three seconds and ends it.
    rig.clock.advance(2.999);
    EXPECT_TRUE(catalog.roundInProgress());
    rig.clock.advance(0.001);
    EXPECT_FALSE(catalog.roundInProgress());
    EXPECT_EQ(issuesOf(apps[0]), Issues{CatalogIssue::responseMissing});
    // The silent application is listed along with the two that were never asked, since nothing is
    // known about its windows either.
    EXPECT_EQ(snapshot().unqueriedApps, instances(apps));
    EXPECT_EQ(snapshot().endedAt, rig.clock.now());
    // The source is told that the round's session is over, so it can stop work on a read whose
    // answer will not be used.
    EXPECT_NE(std::find(sources.endedSessions.begin(), sources.endedSessions.end(), round),
              sources.endedSessions.end());
    // An answer the source should not have given any more changes nothing but its tokens.
    const PanelCatalogSnapshot before = snapshot();
    const AXQueryResult late = sources.windowsFor(0, 2);
    sources.replyAX(0, late);
    EXPECT_EQ(snapshot().rows, before.rows);
    rig.expectTokensAccountedFor();
    // The late answer must not revive the round: no read of the second application follows it.
    EXPECT_EQ(sources.axCalls.size(), 1u);
}

TEST_F(CatalogRounds, TheRoundDeadlineBlamesTheAwaitedApplication) {
    const auto apps = numberedApps(3);
    catalog.setProcesses(apps);
    catalog.openPanel(std::nullopt);
    // The first application answers within its own three seconds, which leaves the second one just
    // the rest of the round's time.
    rig.clock.advance(2.5);
    sources.replyAX(0, sources.windowsFor(0, 1));
    ASSERT_EQ(sources.axCalls.size(), 2u);
    // The round is now 2.5 + 1.5 = 4 seconds old, while the second application has been awaited
    // for 1.5. The limit that ends it is therefore the round's, and the issue is roundDeadline,
    // not responseMissing.
    rig.clock.advance(1.5);
    EXPECT_FALSE(catalog.roundInProgress());
    EXPECT_EQ(issuesOf(apps[1]), Issues{CatalogIssue::roundDeadline});
    EXPECT_EQ(snapshot().unqueriedApps, instances(apps, 1));
    // The row collected before the deadline stays, so a round that runs out of time still shows
    // what it found.
    EXPECT_EQ(snapshot().rows.size(), 1u);
}

TEST_F(CatalogRounds, AClockThatJumpsPastTheDeadlineEndsTheRoundAtTheNextStart) {
    const auto apps = numberedApps(2);
    catalog.setProcesses(apps);
    catalog.openPanel(std::nullopt);
    // The time read from the clock jumps without advance being called, so no timer has ended the
    // round. The catalogue has to compare the time itself before it starts the next read.
    rig.clock.forced = rig.clock.now() + 10;
    sources.replyAX(0, sources.windowsFor(0, 1));
    // The first application's reply arrives and the second read is due, but the deadline has
    // passed, so that read is never made.
    EXPECT_EQ(sources.axCalls.size(), 1u);
    EXPECT_EQ(issuesOf(apps[1]), Issues{CatalogIssue::roundDeadline});
    EXPECT_EQ(snapshot().unqueriedApps, instances(apps, 1));
}

TEST_F(CatalogRounds, InconsistentRepliesEndTheRoundWithInvalidElement) {
    const auto apps = numberedApps(2);
    using Spoil = std::function<void(AXQueryResult &, ScriptedSources &)>;
    // Each entry breaks a reply of two windows in one way: a repeated token, one window of another
    // process, or a reply that names another process as its subject.
    const std::vector<std::pair<const char *, Spoil>> spoilers{
        {"a token twice",
         [](AXQueryResult &reply, ScriptedSources &sources) {
             // The second token never leaves the source.
             sources.minted.erase(reply.records[1].token);
             reply.records[1].token = reply.records[0].token;
         }},
        {"another process's window",
         [&](AXQueryResult &reply, ScriptedSources &) {
             // Just one of the two records is wrong, yet no row may come from the other. One
             // contradiction makes the whole reply unusable.
             reply.records[1].process = apps[1].instance;
         }},
        {"another process named",
         [&](AXQueryResult &reply, ScriptedSources &) { reply.process = apps[1].instance; }}};
    for (const auto &[name, spoil] : spoilers) {
        CatalogRig local;
        local.catalog->setProcesses(apps);
        local.catalog->openPanel(std::nullopt);
        AXQueryResult reply = local.sources.windowsFor(0, 2);
        spoil(reply, local.sources);
        local.sources.replyAX(0, reply);
        const PanelCatalogSnapshot &shown = *local.catalog->panelSnapshot();
        EXPECT_TRUE(shown.rows.empty()) << name;
        EXPECT_EQ(shown.perAppIssues.at(apps[0].instance), Issues{CatalogIssue::invalidElement});
        // The application that sent the bad reply counts as unqueried, and the second is not
        // asked, because the round ends here.
        EXPECT_EQ(shown.unqueriedApps, instances(apps)) << name;
        EXPECT_FALSE(local.catalog->roundInProgress());
        local.expectTokensAccountedFor();
    }
}

TEST_F(CatalogRounds, FirstReadsOfTwoRoundsAreASecondApart) {
    catalog.setProcesses(numberedApps(1));
    catalog.openPanel(std::nullopt);
    const double firstStart = rig.clock.now();
    // The second round is chosen 0.4 seconds after the first read. Its own read has to wait until
    // 1.0, so it is still absent at 0.4 + 0.599 = 0.999 and present a millisecond later.
    rig.clock.advance(0.4);
    catalog.choose(CatalogAppSelection::page(0), {});
    EXPECT_EQ(sources.axCalls.size(), 1u);
    rig.clock.advance(0.599);
    EXPECT_EQ(sources.axCalls.size(), 1u);
    rig.clock.advance(0.001);
    ASSERT_EQ(sources.axCalls.size(), 2u);
    // The wait is measured from the first round's read, not from the moment of the new choice,
    // which would have given 1.4.
    EXPECT_EQ(rig.clock.now(), firstStart + 1);
    // The first round's read was ended with its round.
    const auto &ended = sources.endedSessions;
    EXPECT_NE(std::find(ended.begin(), ended.end(), *sources.axCalls[0].context.roundID),
              ended.end());
}

TEST_F(CatalogRounds, TheDesktopFilterCountsWindowsItCannotDecide) {
    const auto apps = numberedApps(1);
    catalog.setProcesses(apps);
    catalog.setDisplays({{"A", {{0, 0}, {2000, 2000}}}});
    const ProcessInstanceID app = apps[0].instance;
    const Rect shownFrame{{0, 0}, {500, 400}};
    const Rect hiddenFrame{{600, 0}, {500, 400}};
    // The window list knows two windows, one on screen and one not. The filter decides by matching
    // an application's windows to these entries.
    rig.windowList = {{.windowID = 1, .process = app, .frame = shownFrame, .isOnScreen = true},
                      {.windowID = 2, .process = app, .frame = hiddenFrame, .isOnScreen = false}};
    catalog.openPanel(std::nullopt);
    // An empty reply completes the opening round, so that the filtered round below starts from a
    // clean state.
    sources.replyAX(0, AXQueryResult{.process = app, .context = sources.axCalls[0].context});
    rig.clock.advance(1);
    catalog.choose(CatalogAppSelection::page(0), {.onCurrentDesktops = true});
    rig.clock.advance(1);
    ASSERT_EQ(sources.axCalls.size(), 2u);
    AXQueryResult reply{.process = app, .context = sources.axCalls[1].context};
    // The three frames give the three outcomes. The first matches the window on screen and is
    // shown, the second matches the one off screen and is left out, and the third matches no
    // entry. The third lies within display A, so its place is not what keeps it out.
    for (const Rect &frame : {shownFrame, hiddenFrame, Rect{{1200, 0}, {500, 400}}}) {
        reply.records.push_back({.token = sources.mint(),
                                 .process = app,
                                 .title = "W",
                                 .frame = frame,
                                 .capturedAt = rig.clock.now()});
    }
    sources.replyAX(1, reply);
    ASSERT_EQ(snapshot().rows.size(), 1u);
    EXPECT_EQ(snapshot().rows[0].window.token, reply.records[0].token);
    EXPECT_EQ(snapshot().rows[0].location->displayUUID, "A");
    // Just the unmatched window is counted. The hidden one was decided, so it is neither a row nor
    // unknown.
    EXPECT_EQ(snapshot().unknownLocationCount, 1);
    rig.expectTokensAccountedFor();
}

TEST_F(CatalogRounds, TheFocusedWindowOfTheFrontmostApplicationComesFirst) {
    // Sorted without regard to case these are alpha, Beta, Zed. A plain byte comparison would put
    // Beta and Zed before alpha.
    auto apps = std::vector<CatalogProcess>{makeProcess("Zed", 1), makeProcess("alpha", 2),
                                            makeProcess("Beta", 3)};
    catalog.setProcesses(apps);
    ASSERT_EQ(catalog.processes()[0].name, "alpha");
    const ProcessInstanceID zed = apps[0].instance;
    std::optional<WindowActionToken> focused;
    std::vector<WindowActionToken> twins;
    sources.answerAX = [&](const CatalogProcess &process, const CatalogQueryContext &context) {
        AXQueryResult reply{.process = process.instance, .context = context};
        // Adds a window to the reply and returns its token, so that a caller can mark it as
        // focused or compare it later.
        const auto add = [&](const std::string &title) {
            reply.records.push_back({.token = sources.mint(),
                                     .process = process.instance,
                                     .title = title,
                                     .frame = {{0, 0}, {300, 300}},
                                     .capturedAt = rig.clock.now()});
            return reply.records.back().token;
        };
        if (process.instance == zed) {
            // The focused window is given second, so its place at the top cannot come from the
            // order of the reply.
            add("Window 10");
            focused = add("Window 9");
            reply.focusedToken = focused;
        } else if (process.name == "Beta") {
            // Equal titles in one application force the last tie-break, which is by token.
            twins = {add("Same"), add("Same")};
        } else {
            // Given in reverse of the expected order and with mixed case, to show that titles are
            // sorted and that case is ignored.
            add("Window 2");
            add("window 1");
        }
        return std::optional<AXQueryResult>(reply);
    };
    catalog.openPanel(zed);
    std::vector<std::string> order;
    for (const PanelWindowRow &row : snapshot().rows) {
        order.push_back(row.appName + "/" + row.window.title);
    }
    // Just the focused window moves to the top. Zed's other window stays in its alphabetical
    // place, at the end.
    EXPECT_EQ(order, (std::vector<std::string>{"Zed/Window 9", "alpha/window 1", "alpha/Window 2",
                                               "Beta/Same", "Beta/Same", "Zed/Window 10"}));
    // Between equal titles the smaller raw token value comes first, so the order does not change
    // from one display to the next.
    EXPECT_EQ(snapshot().rows[3].window.token,
              std::min(twins[0], twins[1], [](auto a, auto b) { return a.rawValue < b.rawValue; }));
    // Ranks follow the order the rows were added, whatever the order shown.
    EXPECT_EQ(snapshot().rows[2].stableRank, 0u);
    EXPECT_EQ(snapshot().rows[1].stableRank, 1u);
    // The applications are read as alpha, Beta, Zed, so alpha's windows get 0 and 1, Beta's 2 and
    // 3, Zed's "Window 10" gets 4 and "Window 9" gets 5, although that one is shown first.
    EXPECT_EQ(snapshot().rows[0].stableRank, 5u);
}

TEST_F(CatalogRounds, RepliesThatNoLongerFitAreDroppedWithTheirTokens) {
    const auto apps = numberedApps(2);
    using Interfere = std::function<void(CatalogRig &)>;
    // Each case makes the outstanding read obsolete in another way. Choosing the same page again
    // counts as well: the selection is equal, but it starts a new round.
    const std::vector<std::pair<const char *, Interfere>> cases{
        {"round chosen again",
         [](CatalogRig &r) { r.catalog->choose(CatalogAppSelection::page(0), {}); }},
        {"panel closed", [](CatalogRig &r) { r.catalog->closePanel(); }},
        {"panel reopened", [](CatalogRig &r) { r.catalog->openPanel(std::nullopt); }},
        {"access withdrawn",
         [](CatalogRig &r) { r.catalog->setAccess(trustedEnvironment(), false, 1); }},
        {"safety", [](CatalogRig &r) { r.catalog->invalidate(CatalogInvalidation::safety()); }},
        {"application ended",
         [&](CatalogRig &r) {
             r.catalog->invalidate(CatalogInvalidation::processEnded(apps[0].instance));
         }},
        {"shut down", [](CatalogRig &r) { r.catalog->shutdown(); }}};
    for (const auto &[name, interfere] : cases) {
        CatalogRig local;
        local.catalog->setProcesses(apps);
        local.catalog->openPanel(std::nullopt);
        interfere(local);
        // Taken after the interference, which may itself change or remove the snapshot. Comparing
        // the optionals also covers the cases where no snapshot is left.
        const auto before = local.catalog->panelSnapshot();
        // Built for the first read, so it still carries the context of the round that was
        // overtaken.
        const AXQueryResult reply = local.sources.windowsFor(0, 3);
        local.sources.replyAX(0, reply);
        EXPECT_EQ(local.catalog->panelSnapshot(), before) << name;
        for (const AXWindowRecord &record : reply.records) {
            // Exactly one release is expected: none would leak the token, and two would hand back
            // something the source no longer lends out.
            EXPECT_EQ(local.sources.releasedCount(record.token), 1) << name;
        }
    }
}

TEST_F(CatalogRounds, AReplyUnderAnotherContextIsDroppedAndTheRoundKeepsWaiting) {
    const auto apps = numberedApps(2);
    catalog.setProcesses(apps);
    catalog.openPanel(std::nullopt);
    // Each change alters one part of the context: the selection, the round, or the revision of the
    // window list. A difference in any one of them is enough for a drop.
    for (const auto &change : std::vector<std::function<void(CatalogQueryContext &)>>{
             [](CatalogQueryContext &c) { c.selectionID = Uuid::random(); },
             [](CatalogQueryContext &c) { c.roundID.reset(); },
             [](CatalogQueryContext &c) { ++c.stamp.cgRevision; }}) {
        AXQueryResult reply = sources.windowsFor(0, 2);
        change(reply.context);
        // The same read is answered three times here. A dropped reply does not use up the place of
        // the expected one.
        sources.replyAX(0, reply);
        EXPECT_TRUE(snapshot().rows.empty());
        for (const AXWindowRecord &record : reply.records) {
            EXPECT_EQ(sources.releasedCount(record.token), 1);
        }
    }
    EXPECT_TRUE(catalog.roundInProgress());
    EXPECT_EQ(sources.axCalls.size(), 1u);
    // No time has passed since the read began, so this reaches its three second limit. The
    // mismatched replies have neither ended nor extended the wait.
    rig.clock.advance(3);
    EXPECT_EQ(issuesOf(apps[0]), Issues{CatalogIssue::responseMissing});
    // The one expected reply, answered after all, is a second answer and dropped too.
    sources.replyAX(0, sources.windowsFor(0, 1));
    rig.expectTokensAccountedFor();
}

TEST_F(CatalogRounds, IssuesOfRepliesAndOfTheWindowListAreRecordedOnceEach) {
    const auto apps = numberedApps(3);
    catalog.setProcesses(apps);
    // The window list comes with an issue of its own, which the catalogue then records against the
    // applications it reads.
    sources.answerCG = [&](const CatalogQueryContext &context) {
        return std::optional<CGQueryResult>(CGQueryResult{.status = CatalogSourceStatus::partial,
                                                          .issues = {CatalogIssue::invalidFrame},
                                                          .capturedAt = rig.clock.now(),
                                                          .context = context});
    };
    catalog.openPanel(std::nullopt);
    AXQueryResult first = sources.windowsFor(0, 1);
    first.status = CatalogSourceStatus::partial;
    // appDeadline is given twice, and invalidFrame also comes from the window list. Each must be
    // kept once, in the order first seen.
    first.issues = {CatalogIssue::appDeadline, CatalogIssue::invalidFrame,
                    CatalogIssue::appDeadline};
    sources.replyAX(0, first);
    EXPECT_EQ(issuesOf(apps[0]), (Issues{CatalogIssue::appDeadline, CatalogIssue::invalidFrame}));
    EXPECT_EQ(snapshot().status, CatalogSourceStatus::partial);
    AXQueryResult second = sources.windowsFor(1, 0);
    second.issues = {CatalogIssue::responseMissing};
    sources.replyAX(1, second);
    // A reply that says the source gave no answer ends the round.
    EXPECT_FALSE(catalog.roundInProgress());
    // The reply's own issue comes first and the window list's is added after it.
    EXPECT_EQ(issuesOf(apps[1]),
              (Issues{CatalogIssue::responseMissing, CatalogIssue::invalidFrame}));
    // The second application did reply, so it is not listed. That differs from one that stays
    // silent until its time runs out.
    EXPECT_EQ(snapshot().unqueriedApps, instances(apps, 2));
    EXPECT_EQ(sources.axCalls.size(), 2u);
}

TEST_F(CatalogRounds, WithoutWindowPresenceRowsCarryNoLocation) {
    // In this environment window presence cannot be read. The round must then go straight to the
    // applications instead of waiting for a window list that never comes.
    CatalogRig local({}, sandboxedHelperEnvironment());
    local.catalog->setProcesses(numberedApps(1));
    local.catalog->openPanel(std::nullopt);
    EXPECT_TRUE(local.sources.cgCalls.empty());
    ASSERT_EQ(local.sources.axCalls.size(), 1u);
    local.sources.replyAX(0, local.sources.windowsFor(0, 2));
    ASSERT_EQ(local.catalog->panelSnapshot()->rows.size(), 2u);
    EXPECT_FALSE(local.catalog->panelSnapshot()->rows[0].location.has_value());
}

TEST_F(CatalogRounds, ARoundWaitsForAFreshWindowList) {
    // Removes the automatic answer to window list reads, so that the test decides when the list
    // arrives.
    sources.answerCG = nullptr;
    catalog.setProcesses(numberedApps(1));
    catalog.openPanel(std::nullopt);
    ASSERT_EQ(sources.cgCalls.size(), 1u);
    EXPECT_TRUE(sources.axCalls.empty());
    // The reading is empty but still an answer: it raises cgRevision to 1 and releases the held
    // application read.
    sources.replyCG(0, sources.emptyReading(0));
    EXPECT_EQ(sources.axCalls.size(), 1u);
    EXPECT_EQ(catalog.stamp().cgRevision, 1u);
}

TEST_F(CatalogRounds, ARankAtItsLargestValueStopsTheCatalogue) {
    // Three windows would need the ranks max - 1, max and one beyond, which would wrap round to 0
    // and repeat old ranks.
    CatalogRig local({.firstRank = std::numeric_limits<std::uint64_t>::max() - 1});
    local.catalog->setProcesses(numberedApps(1));
    local.catalog->openPanel(std::nullopt);
    local.sources.replyAX(0, local.sources.windowsFor(0, 3));
    EXPECT_TRUE(local.catalog->isStopped());
    // Stopping takes the panel down too, so no half-filled list remains, and the tokens of the
    // reply still have to be accounted for.
    EXPECT_FALSE(local.catalog->panelSnapshot().has_value());
    local.expectTokensAccountedFor();
}

TEST_F(CatalogRounds, AClockThatIsNotANumberAtTheStartOfARoundStopsTheCatalogue) {
    catalog.setProcesses(numberedApps(1));
    // Comparisons with NaN are false, so a deadline computed from such a time would never be
    // reached. The catalogue stops before it starts a read.
    rig.clock.forced = std::numeric_limits<double>::quiet_NaN();
    catalog.openPanel(std::nullopt);
    EXPECT_TRUE(catalog.isStopped());
    EXPECT_TRUE(sources.axCalls.empty());
}

TEST_F(CatalogRounds, AReplyAfterTheCatalogueIsGoneReleasesItsTokens) {
    catalog.setProcesses(numberedApps(1));
    catalog.openPanel(std::nullopt);
    const AXQueryResult reply = sources.windowsFor(0, 2);
    // The read is still outstanding when the catalogue is destroyed. From here on the test may use
    // the rig and its sources, but not the catalog reference.
    rig.catalog.reset();
    sources.replyAX(0, reply);
    for (const AXWindowRecord &record : reply.records) {
        EXPECT_EQ(sources.releasedCount(record.token), 1);
    }
    // Runs past the application and round limits, so that a timer still pointing at the destroyed
    // catalogue would fire within the test.
    rig.clock.advance(10);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
