// The catalogue's read entry: routing and early answers, the answer checked again on the main
// thread, the 512 bindings, and the permits that end with their tokens.
#include "Moorlane/catalog/CatalogBindings.h"

#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace SystemDockWindows;
using platform::sim::DesktopWorld;

// Drives catalogWindows() from the request to the bindings it leaves behind, both in process and
// through a helper double. The binding table, the services and the current environment are shared
// by the whole program, so SetUp replaces them and TearDown puts them back. readOnce() starts a
// read, notes whether the answer came within the call, then runs virtual time to let it finish.
// Tests compare the records in the answer with the table entries under the same tokens.
struct CatalogEntry : ::testing::Test {
    SimulatedApplication sim;
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
    // A copy taken before SetUp puts its double into the shared object; TearDown assigns it back.
    Services savedServices = services();
    std::shared_ptr<platform::RunningApplication> app;
    // The pid must equal that of the launched application, as a mismatch ends the read at once.
    CatalogProcess process{ProcessInstanceID(Uuid::random()), 42, "Atlas", false};
    CatalogQueryContext context{.stamp = {.safetyGeneration = 9}, .selectionID = Uuid::random()};
    std::vector<HelperReply> replies;
    int helperRequests = 0;

    void SetUp() override {
        // Tokens left by an earlier test would count against the 512 and spoil the size checks.
        catalogBindings().clear();
        app = sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        sim.desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = true; });
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        services().perform = [this](const HelperRequest &request,
                                    std::function<void(HelperReply)> reply) {
            EXPECT_EQ(request, HelperRequest::windows(42));
            // Answers inside the call, taking the replies in order. at() throws when a test causes
            // more requests than it has prepared.
            reply(replies.at(static_cast<std::size_t>(helperRequests++)));
        };
    }
    void TearDown() override {
        // Work still queued must run before the table is cleared and the environment restored, or
        // a late answer could bind into the next test.
        sim.time.runUntilIdle();
        catalogBindings().clear();
        AppEnvironment::setCurrent(savedEnvironment);
        services() = savedServices;
    }
    // Runs one read to its end; the result and whether it came within the call.
    std::pair<std::optional<AXQueryResult>, bool>
    readOnce(std::shared_ptr<CatalogReadPermit> permit = std::make_shared<CatalogReadPermit>()) {
        std::optional<AXQueryResult> got;
        catalogWindows(app, process, context, permit,
                       [&got](AXQueryResult result) { got = std::move(result); });
        // Noted before time moves, so a value here can only have come from within catalogWindows()
        // itself.
        const bool atOnce = got.has_value();
        // Long enough for the reads scripted here. The callback writes to a local, so a read must
        // not outlive this call.
        sim.time.advance(2);
        return {std::move(got), atOnce};
    }
    // Ids start at 1 and titles at W0: helperWindows(3, 1) gives the ids 1, 2 and 3 with the
    // second window as the main one. With -1 no window is the main one.
    static HelperReply helperWindows(int count, int mainAt = -1) {
        std::vector<HelperWindow> windows;
        for (int i = 0; i < count; ++i) {
            windows.push_back({.id = static_cast<std::uint32_t>(i + 1),
                               .title = "W" + std::to_string(i),
                               .frame = {{0, 0}, {100, 100}},
                               .main = i == mainAt});
        }
        return HelperReply::windows(std::move(windows));
    }
    // Bindings nobody reads, to fill the table.
    static void fill(std::size_t count) {
        // Random tokens are distinct in practice, so the table grows by `count`.
        for (std::size_t i = 0; i < count; ++i) {
            catalogBindings().insert_or_assign(
                WindowActionToken(Uuid::random()),
                CatalogAXBinding{{}, nullptr, ProcessInstanceID(Uuid::random()), 0, {}});
        }
    }
};

TEST_F(CatalogEntry, InProcessRecordsAreBoundToTheirWindowsAndContext) {
    const std::uint32_t number = sim.desktop->openWindow(
        {.pid = 42, .bounds = {{0, 0}, {300, 200}}, .title = std::string("Report")});
    const auto [result, atOnce] = readOnce();
    ASSERT_TRUE(result);
    // An in-process read needs the loop to run, unlike the refusals and the helper double, which
    // answer within the call.
    EXPECT_FALSE(atOnce);
    ASSERT_EQ(result->records.size(), 1u);
    EXPECT_EQ(result->status, CatalogSourceStatus::complete);
    // at() throws if the token was never bound, so this line also checks that the entry exists.
    const CatalogAXBinding &binding = catalogBindings().at(result->records[0].token);
    EXPECT_EQ(binding.identity.element,
              platform::sim::SimulatedAXClient::windowElement(42, number));
    // The generation and the selection are those of the asking context, kept so that a later
    // action can be compared with them.
    EXPECT_EQ(binding.safetyGeneration, 9u);
    EXPECT_EQ(binding.selectionID, context.selectionID);
    EXPECT_EQ(binding.application, app);
    EXPECT_EQ(binding.process, process.instance);
}

TEST_F(CatalogEntry, EarlyAnswersComeAtOnce) {
    const auto expectEnded = [this](const char *name) {
        const auto [result, atOnce] = readOnce();
        ASSERT_TRUE(result) << name;
        EXPECT_TRUE(atOnce) << name;
        EXPECT_EQ(result->status, CatalogSourceStatus::unavailable) << name;
        EXPECT_EQ(result->issues, std::vector<CatalogIssue>{CatalogIssue::appEnded}) << name;
        // A refusal still carries the context it was asked with.
        EXPECT_EQ(result->context, context) << name;
    };
    // The application is still 42, so the process record and the running application no longer
    // belong together.
    process.pid = 43;
    expectEnded("another process");
    process.pid = 42;
    // Default facts offer no window tracking; the pid is right again, so this is the sole cause.
    AppEnvironment::setCurrent(RuntimeEnvironment(RuntimeFacts{}));
    expectEnded("window tracking not available");
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
    auto withdrawn = std::make_shared<CatalogReadPermit>();
    // Withdrawn before the read starts: this gives appEnded, while a withdrawal during the read
    // gives generationEnded, as the next test shows.
    withdrawn->revoke();
    const auto [result, atOnce] = readOnce(withdrawn);
    ASSERT_TRUE(result);
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(result->issues, std::vector<CatalogIssue>{CatalogIssue::appEnded});
    EXPECT_EQ(helperRequests, 0);
}

TEST_F(CatalogEntry, APermitWithdrawnDuringTheReadBindsNothing) {
    sim.desktop->openWindow(
        {.pid = 42, .bounds = {{0, 0}, {300, 200}}, .title = std::string("Report")});
    // The title takes 0.2 s, so at 0.1 s the read is under way and cannot have finished.
    sim.desktop->script().add({.seam = "ax", .name = "AXTitle", .latency = 0.2});
    const auto permit = std::make_shared<CatalogReadPermit>();
    std::optional<AXQueryResult> got;
    catalogWindows(app, process, context, permit,
                   [&got](AXQueryResult result) { got = std::move(result); });
    sim.time.advance(0.1);
    // The read itself is not interrupted. Its answer is dropped when the permit is checked again
    // at the end, before anything is bound.
    permit->revoke();
    sim.time.advance(2);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, CatalogSourceStatus::unavailable);
    EXPECT_EQ(got->issues, std::vector<CatalogIssue>{CatalogIssue::generationEnded});
    EXPECT_TRUE(got->records.empty());
    EXPECT_TRUE(catalogBindings().empty());

    // The application quitting meanwhile: appEnded.
    got.reset();
    // A fresh permit that stays allowed, so only the quit can end this read.
    catalogWindows(app, process, context, std::make_shared<CatalogReadPermit>(),
                   [&got](AXQueryResult result) { got = std::move(result); });
    sim.time.advance(0.1);
    sim.desktop->quit(42);
    sim.time.advance(2);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->issues, std::vector<CatalogIssue>{CatalogIssue::appEnded});
    EXPECT_TRUE(catalogBindings().empty());
}

TEST_F(CatalogEntry, HelperRepliesAndTheirFailures) {
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsThroughHelper()));
    // Each failure of the helper maps to one issue. The last row is a reply that succeeded but
    // holds no window list, and it counts as unavailable.
    const struct {
        HelperReply reply;
        std::vector<CatalogIssue> issues;
    } rows[] = {
        {HelperReply::failed(HelperFailure::noReply), {CatalogIssue::responseMissing}},
        {HelperReply::failed(HelperFailure::targetRefused), {CatalogIssue::invalidElement}},
        {HelperReply::failed(HelperFailure::systemRefused), {CatalogIssue::systemRefused}},
        {HelperReply::failed(HelperFailure::permissionMissing), {CatalogIssue::unavailable}},
        {HelperReply::done(), {CatalogIssue::unavailable}},
    };
    for (const auto &row : rows) {
        replies = {row.reply};
        // The double picks its reply by this counter, so it must go back to 0 whenever `replies`
        // is replaced.
        helperRequests = 0;
        const auto [result, atOnce] = readOnce();
        ASSERT_TRUE(result);
        EXPECT_TRUE(atOnce) << "the double answers at once";
        EXPECT_EQ(result->status, CatalogSourceStatus::unavailable);
        EXPECT_EQ(result->issues, row.issues);
    }
    // A list: bound like any other, the active application's main window focused.
    sim.desktop->activate(42);
    replies = {helperWindows(3, 1)};
    helperRequests = 0;
    const auto [result, atOnce] = readOnce();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->records.size(), 3u);
    // Index 1 was marked as main. The third record below carries helper id 3, its index plus one.
    EXPECT_EQ(result->focusedToken, result->records[1].token);
    EXPECT_EQ(catalogBindings().at(result->records[2].token).identity.helper, 3u);
}

TEST_F(CatalogEntry, AtMost512BindingsAndAFocusedTokenLeftOutIsCleared) {
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsThroughHelper()));
    sim.desktop->activate(42);
    // 500 entries leave room for 12 of the 20 windows in the first reply. The main one has index
    // 15, so it is among the 8 left out, and the focused token must not name a window that has no
    // record.
    fill(500);
    // One reply for each of the three reads below, taken in order.
    replies = {helperWindows(20, 15), helperWindows(20), helperWindows(20)};
    const auto cut = readOnce().first;
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->records.size(), 12u);
    EXPECT_EQ(cut->status, CatalogSourceStatus::partial);
    EXPECT_EQ(cut->issues, std::vector<CatalogIssue>{CatalogIssue::totalWindowLimit});
    EXPECT_FALSE(cut->focusedToken);
    EXPECT_EQ(catalogBindings().size(), 512u);

    // All 512 places are taken, so the second reply binds nothing.
    EXPECT_TRUE(readOnce().first->records.empty()) << "the table is full";
    // Giving 20 back makes room for 20.
    CatalogTokens back;
    // The tokens are copied out first, because releasing them erases entries from the table this
    // loop walks over.
    for (const auto &entry : catalogBindings()) {
        if (back.size() == 20) {
            break;
        }
        back.insert(entry.first);
    }
    releaseCatalogTokens(back);
    // 512 - 20 = 492, and the 20 new windows fill the table exactly to 512 again.
    EXPECT_EQ(readOnce().first->records.size(), 20u);
}

TEST_F(CatalogEntry, ReleasingATokenWithdrawsThePermitsBoundToIt) {
    const WindowActionToken token(Uuid::random());
    // Bound by hand, without a read, so that the test knows the token in advance.
    catalogBindings().insert_or_assign(
        token, CatalogAXBinding{{}, app, process.instance, 0, std::nullopt});
    auto kept = std::make_shared<CatalogReadPermit>();
    auto gone = std::make_shared<CatalogReadPermit>();
    catalogActionPermits().bind(kept, token);
    catalogActionPermits().bind(kept, token);
    EXPECT_EQ(catalogActionPermits().members(token), 1u) << "one member per permit";
    catalogActionPermits().bind(gone, token);
    // Drops the last owner. The permit table does not keep its members alive.
    gone.reset();
    // The dead member still counts: nothing is tidied until the next bind to this token.
    EXPECT_EQ(catalogActionPermits().members(token), 2u);
    auto later = std::make_shared<CatalogReadPermit>();
    catalogActionPermits().bind(later, token);
    // Kept and later remain: binding a new permit removed the dead one and added itself.
    EXPECT_EQ(catalogActionPermits().members(token), 2u) << "the gone one was dropped";

    // The second token was never bound; releasing it has no effect and does not disturb the first.
    releaseCatalogTokens({token, WindowActionToken(Uuid::random())});
    // The test still owns both permits, so they live on but no longer allow anything: work that
    // holds one can notice that its window was given back.
    EXPECT_FALSE(kept->isAllowed());
    EXPECT_FALSE(later->isAllowed());
    EXPECT_EQ(catalogBindings().count(token), 0u);
    EXPECT_EQ(catalogActionPermits().members(token), 0u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
