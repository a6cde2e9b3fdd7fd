// The switcher's side of the window catalogue (opening, choosing, closing, switch contexts and
// every way they go stale, removing rows) and the docks that consume its window-list reading.
#include "tests/Moorlane/catalog/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace catalogtest;

// The dock sits on display "A" in every case. That is separate from `filter`, which says whether
// it limits its applications to a display or to the current desktops.
CatalogDockConsumer consumer(const Uuid &dock, WindowSpatialFilter filter, bool visible) {
    return CatalogDockConsumer{.dockID = dock,
                               .context = renderContextOf(dock),
                               .displayUUID = "A",
                               .filter = std::move(filter),
                               .visible = visible};
}

// Here the rig answers window-list reads inside the call, from `rig.windowList`, so opening a
// panel normally reaches the first application at once. Tests reply to the Accessibility calls
// themselves.
struct CatalogPanel : ::testing::Test {
    CatalogRig rig;
    WindowCatalog &catalog = *rig.catalog;
    ScriptedSources &sources = rig.sources;
    std::vector<CatalogProcess> apps{makeProcess("Atlas", 10), makeProcess("Brook", 11)};

    void SetUp() override { catalog.setProcesses(apps); }
    // Opens the panel and answers the first application with `count` windows.
    std::vector<WindowActionToken> openWithWindows(int count) {
        // The latest call must be the one this opening made. That holds for a first opening, but a
        // panel opened within a second of the last read has to wait for the spacing and has asked
        // nobody yet.
        catalog.openPanel(std::nullopt);
        // The reply is kept because its tokens, in record order, are what the tests later look up
        // and expect back.
        const AXQueryResult reply = sources.windowsFor(sources.axCalls.size() - 1, count);
        sources.replyAX(sources.axCalls.size() - 1, reply);
        std::vector<WindowActionToken> tokens;
        for (const AXWindowRecord &record : reply.records) {
            tokens.push_back(record.token);
        }
        return tokens;
    }
};

// The environment here is built from empty facts. The caller still gets a usable panel ID and one
// announcement, but no snapshot, and choosing a page afterwards does not create one or ask an
// application.
TEST_F(CatalogPanel, OpeningWithoutTrackingGivesAnIDButNoSnapshot) {
    CatalogRig local({}, RuntimeEnvironment(RuntimeFacts{}));
    local.catalog->setProcesses(apps);
    local.changes = 0;
    const Uuid panel = local.catalog->openPanel(std::nullopt);
    EXPECT_NE(panel, Uuid());
    EXPECT_FALSE(local.catalog->panelSnapshot().has_value());
    EXPECT_EQ(local.changes, 1);
    local.catalog->choose(CatalogAppSelection::page(0), {});
    EXPECT_FALSE(local.catalog->panelSnapshot().has_value());
    EXPECT_TRUE(local.sources.axCalls.empty());
}

TEST_F(CatalogPanel, OpeningAgainReleasesTheRowsAndStartsAfresh) {
    const auto first = openWithWindows(2);
    // A filter is set so that the next opening has something to reset. Choosing also clears the
    // rows, and together with the opening it must release each token once, not twice.
    catalog.choose(CatalogAppSelection::page(0), {.displayUUID = "A"});
    rig.clock.advance(1);
    const Uuid panel = catalog.openPanel(std::nullopt);
    for (const WindowActionToken &token : first) {
        EXPECT_EQ(sources.releasedCount(token), 1);
    }
    EXPECT_EQ(catalog.panelSnapshot()->panelID, panel);
    EXPECT_EQ(catalog.panelSnapshot()->selection, CatalogAppSelection::page(0));
    EXPECT_EQ(catalog.panelFilter(), WindowSpatialFilter{});
    // The new round has to wait for the spacing of reads, so its first question comes only within
    // the next second.
    const std::size_t calls = sources.axCalls.size();
    rig.clock.advance(1);
    ASSERT_EQ(sources.axCalls.size(), calls + 1);
    sources.replyAX(calls, sources.windowsFor(calls, 1));
    // Ranks start at 0 again with a new panel, although the earlier one had already used 0 and 1.
    EXPECT_EQ(catalog.panelSnapshot()->rows.at(0).stableRank, 0u);
    rig.expectTokensAccountedFor();
}

// Seventy applications fill two pages, so page 3 is brought back to page 1, the last. The panel ID
// stays and the selection ID changes, which is how replies to the earlier choice can be told
// apart.
TEST_F(CatalogPanel, ChoosingKeepsThePanelAndRanksButRenewsTheSelection) {
    CatalogRig local;
    std::vector<CatalogProcess> many;
    for (int index = 0; index < 70; ++index) {
        many.push_back(makeProcess("App " + std::to_string(index), index + 1));
    }
    local.catalog->setProcesses(many);
    const Uuid panel = local.catalog->openPanel(std::nullopt);
    const AXQueryResult reply = local.sources.windowsFor(0, 2);
    local.sources.replyAX(0, reply);
    const Uuid selection = local.catalog->panelSnapshot()->selectionID;
    local.clock.advance(1);
    local.catalog->choose(CatalogAppSelection::page(3), {});
    const PanelCatalogSnapshot &shown = *local.catalog->panelSnapshot();
    EXPECT_EQ(shown.selection, CatalogAppSelection::page(1));
    EXPECT_EQ(shown.panelID, panel);
    EXPECT_NE(shown.selectionID, selection);
    EXPECT_TRUE(shown.rows.empty());
    local.sources.replyAX(local.sources.axCalls.size() - 1,
                          local.sources.windowsFor(local.sources.axCalls.size() - 1, 1));
    // The two windows shown before took ranks 0 and 1. They are gone, but their ranks are not used
    // again while the panel is open, so the next window gets 2.
    EXPECT_EQ(local.catalog->panelSnapshot()->rows.at(0).stableRank, 2u);
    // A refresh with the snapshot's own selection and the panel's own filter.
    const Uuid before = local.catalog->panelSnapshot()->selectionID;
    local.clock.advance(1);
    // Both arguments come from the very state that choosing replaces. The page must still be 1
    // afterwards, while the selection ID is new.
    local.catalog->choose(local.catalog->panelSnapshot()->selection, local.catalog->panelFilter());
    EXPECT_EQ(local.catalog->panelSnapshot()->selection, CatalogAppSelection::page(1));
    EXPECT_NE(local.catalog->panelSnapshot()->selectionID, before);
    local.expectTokensAccountedFor();
}

// A context can be built only for a token that a row holds: a random token gives none, and neither
// does a real one once the panel is closed.
TEST_F(CatalogPanel, SwitchContextsNameTheRowAndTheStateTheyWereBuiltIn) {
    const auto tokens = openWithWindows(2);
    EXPECT_FALSE(catalog.switchContext(WindowActionToken(Uuid::random())));
    const auto context = catalog.switchContext(tokens[1]);
    ASSERT_TRUE(context);
    const PanelCatalogSnapshot &shown = *catalog.panelSnapshot();
    EXPECT_EQ(context->panelID, shown.panelID);
    EXPECT_EQ(context->selectionID, shown.selectionID);
    EXPECT_EQ(context->token, tokens[1]);
    EXPECT_EQ(context->process, apps[0].instance);
    EXPECT_EQ(context->safetyGeneration, catalog.stamp().safetyGeneration);
    EXPECT_EQ(context->runtimeAccessGeneration, 1u);
    // Each call makes a new request ID, so two requests for the same row can be told apart.
    EXPECT_NE(catalog.switchContext(tokens[1])->requestID, context->requestID);
    EXPECT_TRUE(catalog.isCurrent(*context));
    catalog.closePanel();
    EXPECT_FALSE(catalog.switchContext(tokens[1]));
}

// One change at a time, each in a rig of its own, so that no case can pass because of an earlier
// one. Choosing the same page with the same filter counts as a change too: nothing looks
// different, but the selection ID is new.
TEST_F(CatalogPanel, EveryChangeOfWhatAContextNamesMakesItStale) {
    using Change = std::function<void(CatalogRig &, const WindowSwitchContext &)>;
    const std::vector<std::pair<const char *, Change>> changes{
        {"closed", [](CatalogRig &r, auto &) { r.catalog->closePanel(); }},
        {"chosen again",
         [](CatalogRig &r, auto &) { r.catalog->choose(CatalogAppSelection::page(0), {}); }},
        {"filter changed",
         [](CatalogRig &r, auto &) {
             r.catalog->choose(CatalogAppSelection::page(0), {.onCurrentDesktops = true});
         }},
        {"safety",
         [](CatalogRig &r, auto &) { r.catalog->invalidate(CatalogInvalidation::safety()); }},
        {"document replaced",
         [](CatalogRig &r, auto &) {
             r.catalog->invalidate(CatalogInvalidation::documentReplaced());
         }},
        {"access generation",
         [](CatalogRig &r, auto &) { r.catalog->setAccess(trustedEnvironment(), true, 2); }},
        {"not granted",
         [](CatalogRig &r, auto &) { r.catalog->setAccess(trustedEnvironment(), false, 1); }},
        {"application ended",
         [](CatalogRig &r, auto &c) {
             r.catalog->invalidate(CatalogInvalidation::processEnded(c.process));
         }},
        {"row removed", [](CatalogRig &r, auto &c) { r.catalog->removeWindow(c.token); }},
        {"shut down", [](CatalogRig &r, auto &) { r.catalog->shutdown(); }}};
    for (const auto &[name, change] : changes) {
        CatalogRig local;
        local.catalog->setProcesses(apps);
        local.catalog->openPanel(std::nullopt);
        local.sources.replyAX(0, local.sources.windowsFor(0, 2));
        // Built from row 0, so the cases that end the application or remove the row can take their
        // target from the context itself.
        const auto context =
            local.catalog->switchContext(local.catalog->panelSnapshot()->rows[0].window.token);
        // The context must be current before the change. Otherwise finding it stale afterwards
        // would prove nothing.
        ASSERT_TRUE(context && local.catalog->isCurrent(*context)) << name;
        change(local, *context);
        EXPECT_FALSE(local.catalog->isCurrent(*context)) << name;
    }
}

// The generation goes from 1 to 7 with access still granted. Contexts built earlier turn stale, as
// the table above shows, but the panel and the stamp stay, and a new context for the same row
// carries 7.
TEST_F(CatalogPanel, ANewAccessGenerationAloneKeepsThePanel) {
    const auto tokens = openWithWindows(1);
    const CatalogStamp stamp = catalog.stamp();
    catalog.setAccess(trustedEnvironment(), true, 7);
    EXPECT_EQ(catalog.stamp(), stamp);
    ASSERT_TRUE(catalog.panelSnapshot());
    EXPECT_EQ(catalog.switchContext(tokens[0])->runtimeAccessGeneration, 7u);
}

TEST_F(CatalogPanel, RemovingAWindowReleasesItAndKeepsTheIssues) {
    const auto tokens = openWithWindows(1);
    // Moving to another space leaves the row in place and gives its application an issue, which
    // the removal must then preserve.
    catalog.invalidate(CatalogInvalidation::space());
    const auto issues = catalog.panelSnapshot()->perAppIssues;
    ASSERT_FALSE(issues.empty());
    rig.changes = 0;
    // A token that no row holds changes nothing and is not announced.
    catalog.removeWindow(WindowActionToken(Uuid::random()));
    EXPECT_EQ(rig.changes, 0);
    catalog.removeWindow(tokens[0]);
    EXPECT_EQ(rig.changes, 1);
    EXPECT_TRUE(catalog.panelSnapshot()->rows.empty());
    // The application has no rows left, yet its issues stay, since they describe how it was read
    // and not the window removed.
    EXPECT_EQ(catalog.panelSnapshot()->perAppIssues, issues);
    EXPECT_EQ(sources.releasedCount(tokens[0]), 1);
    rig.expectTokensAccountedFor();
}

TEST_F(CatalogPanel, RemovingByTheTokenOfARowItselfRemovesThatRowOnly) {
    const auto tokens = openWithWindows(3);
    // A reference to the live rows, so the size checked below is the one after the removal: three
    // rows become two.
    const auto &rows = catalog.panelSnapshot()->rows;
    // Copied before the removal, because afterwards `rows[0]` holds a different window.
    const WindowActionToken first = rows[0].window.token;
    // The switcher may hand over the very token its row holds, which removal moves over.
    catalog.removeWindow(rows[0].window.token);
    ASSERT_EQ(rows.size(), 2u);
    for (const PanelWindowRow &row : rows) {
        EXPECT_NE(row.window.token, first);
        EXPECT_EQ(sources.releasedCount(row.window.token), 0);
    }
    EXPECT_EQ(sources.releasedCount(first), 1);
    rig.expectTokensAccountedFor();
}

// Demand needs a dock that is visible and has a filter. The cases share one dock ID, and when a
// list names it twice the later entry replaces the earlier: filter then no filter gives no demand,
// and the reverse order gives demand.
TEST_F(CatalogPanel, VisibleSpatialConsumersMakeDemandAndTheLaterEntryWins) {
    const Uuid dock = Uuid::random();
    struct Case {
        std::vector<CatalogDockConsumer> consumers;
        bool demand;
    };
    const Case cases[] = {
        {{consumer(dock, {}, true)}, false},
        {{consumer(dock, {.displayUUID = "A"}, false)}, false},
        {{consumer(dock, {.onCurrentDesktops = true}, true)}, true},
        {{consumer(dock, {.displayUUID = "A"}, true), consumer(dock, {}, true)}, false},
        {{consumer(dock, {}, true), consumer(dock, {.displayUUID = "A"}, true)}, true}};
    for (const Case &c : cases) {
        catalog.setDockConsumers(c.consumers);
        EXPECT_EQ(catalog.hasVisibleDockDemand(), c.demand);
    }
    // The last case left demand in place, so this shows that losing access removes it without any
    // change to the docks.
    catalog.setAccess(trustedEnvironment(), false, 1);
    EXPECT_FALSE(catalog.hasVisibleDockDemand());
}

// Window 1 spans 10 to 310 and lies on display "A"; window 2 spans 1010 to 1310 and lies on "B". A
// dock limited to "A" should therefore include the first application and exclude the second, but
// only while the reading is fresh.
TEST_F(CatalogPanel, DockDecisionsNeedAFreshReading) {
    catalog.setDisplays({{"A", {{0, 0}, {1000, 1000}}}, {"B", {{1000, 0}, {1000, 1000}}}});
    const Uuid filtered = Uuid::random();
    const Uuid open = Uuid::random();
    rig.windowList = {{.windowID = 1,
                       .process = apps[0].instance,
                       .frame = {{10, 10}, {300, 300}},
                       .isOnScreen = true},
                      {.windowID = 2,
                       .process = apps[1].instance,
                       .frame = {{1010, 10}, {300, 300}},
                       .isOnScreen = true}};
    // The dock is not registered yet, and an unknown dock filters nothing. Once registered with a
    // filter but without a reading, it gets the undecided answer instead of a guess.
    EXPECT_EQ(catalog.decision(apps[0].instance, filtered), RunningAppFilterDecision::include);
    catalog.setDockConsumers(
        {consumer(filtered, {.displayUUID = "A"}, true), consumer(open, {}, true)});
    EXPECT_EQ(catalog.decision(apps[0].instance, filtered),
              RunningAppFilterDecision::fallbackUnknown);
    // The delay before a dock's read. The rig answers inside the call, so the reading is there as
    // soon as this returns.
    rig.clock.advance(0.2);
    ASSERT_EQ(sources.cgCalls.size(), 1u);
    EXPECT_EQ(catalog.decision(apps[0].instance, filtered), RunningAppFilterDecision::include);
    EXPECT_EQ(catalog.decision(apps[1].instance, filtered), RunningAppFilterDecision::exclude);
    // The same application is excluded from one dock and included in the other, because the
    // decision follows the filter of the dock that asks.
    EXPECT_EQ(catalog.decision(apps[1].instance, open), RunningAppFilterDecision::include);
    EXPECT_EQ(catalog.decision(apps[1].instance, Uuid::random()),
              RunningAppFilterDecision::include);
    // Nobody asks for another reading: 2.5 seconds later it no longer decides.
    rig.clock.advance(2.5);
    EXPECT_EQ(sources.cgCalls.size(), 1u);
    EXPECT_EQ(catalog.decision(apps[1].instance, filtered),
              RunningAppFilterDecision::fallbackUnknown);
    catalog.shutdown();
    // After shutdown the answer is to include, not the undecided one given a moment ago for the
    // old reading: with no catalogue to ask, no application is hidden.
    EXPECT_EQ(catalog.decision(apps[1].instance, filtered), RunningAppFilterDecision::include);
    EXPECT_FALSE(catalog.hasVisibleDockDemand());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
