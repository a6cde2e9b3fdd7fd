// The adapters' system defaults over the simulated desktop: the window list read on its own
// queue and projected, an application's windows read through the catalogue's window reads, and
// a quit application answered at once.
#include "Moorlane/catalog/CatalogBindings.h"
#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/WindowCatalogAdapters.h"
#include "Moorlane/support/AppEnvironment.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(CatalogAdaptersLive, TheSystemDefaultsReadTheDesktopAndAnswerOnTheMainLoop) {
    SimulatedApplication sim;
    const RuntimeEnvironment saved = AppEnvironment::current();
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
    SystemDockWindows::catalogBindings().clear();
    sim.desktop->launch(platform::sim::ownApplication());
    const auto app = sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
    sim.desktop->openWindow(
        {.pid = 42, .bounds = {{0, 0}, {300, 200}}, .title = std::string("Report")});
    sim.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });

    auto registry = std::make_shared<CatalogProcessRegistry>();
    const CatalogProcess process = registry->bind(app);
    const CatalogQueryContext context{.stamp = {.safetyGeneration = 1}};
    const auto clock = [&sim] { return sim.time.now(); };
    auto adapters = WindowCatalogAdapters::make(
        {.registry = registry,
         .admission = std::make_shared<CatalogSourceAdmission>(),
         .currentContext = [context] { return std::optional<CatalogQueryContext>(context); },
         .now = clock});

    std::optional<CGQueryResult> list;
    adapters->readCG(context, [&list](CGQueryResult r) { list = std::move(r); });
    EXPECT_FALSE(list);
    sim.time.advance(1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, CatalogSourceStatus::complete);
    ASSERT_EQ(list->records.size(), 1u);
    EXPECT_EQ(list->records[0].process, process.instance);

    std::optional<AXQueryResult> windows;
    adapters->readAX(process, context, [&windows](AXQueryResult r) { windows = std::move(r); });
    sim.time.advance(2);
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->records.size(), 1u);
    EXPECT_EQ(windows->records[0].title, "Report");
    EXPECT_EQ(SystemDockWindows::catalogBindings().count(windows->records[0].token), 1u);
    adapters->sources().releaseTokens({windows->records[0].token});
    EXPECT_TRUE(SystemDockWindows::catalogBindings().empty());

    // A quit application is answered without a read.
    sim.time.advance(1);
    app->terminate();
    sim.time.runUntilIdle();
    windows.reset();
    adapters->readAX(process, context, [&windows](AXQueryResult r) { windows = std::move(r); });
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->issues, std::vector<CatalogIssue>{CatalogIssue::appEnded});

    sim.time.runUntilIdle();
    SystemDockWindows::catalogBindings().clear();
    AppEnvironment::setCurrent(saved);
}

// The window list held behind a gate on its queue: answered as missing after 3 s, the source
// closed until the call returns, and its late list dropped; a list that returns nothing is no
// reading either.
TEST(CatalogAdaptersLive, AHungWindowListIsAnsweredMissingAndHoldsTheSourceUntilItReturns) {
    SimulatedApplication sim;
    const RuntimeEnvironment saved = AppEnvironment::current();
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
    sim.desktop->openWindow({.pid = 201, .bounds = {{0, 40}, {300, 200}}});
    const auto gate = sim.time.gate("list");
    sim.desktop->script().add(
        {.seam = "windowServer", .name = "windowList", .nthCall = 1, .hangUntil = gate});
    sim.desktop->script().add(
        {.seam = "windowServer", .name = "windowList", .nthCall = 2, .refuse = true});
    const CatalogQueryContext context{.stamp = {.safetyGeneration = 1}};
    auto adapters = WindowCatalogAdapters::make(
        {.registry = std::make_shared<CatalogProcessRegistry>(),
         .admission = std::make_shared<CatalogSourceAdmission>(),
         .currentContext = [context] { return std::optional<CatalogQueryContext>(context); },
         .now = [&sim] { return sim.time.now(); }});
    const double start = sim.time.now();
    std::vector<std::pair<double, CGQueryResult>> answers;
    const auto read = [&] {
        adapters->readCG(context, [&](CGQueryResult r) {
            answers.emplace_back(sim.time.now() - start, std::move(r));
        });
    };

    read();
    sim.time.advance(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 3.0);
    EXPECT_EQ(answers[0].second.issues, std::vector<CatalogIssue>{CatalogIssue::responseMissing});
    // Still hanging: the next read is refused without reaching the system.
    read();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].second.issues, std::vector<CatalogIssue>{CatalogIssue::responseMissing});
    EXPECT_EQ(sim.desktop->log().calls("windowServer").size(), 1u);

    // The call returns: its list is dropped, and the source opens again.
    gate->open();
    sim.time.advance(1);
    EXPECT_EQ(answers.size(), 2u);
    read();
    sim.time.advance(1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[2].second.status, CatalogSourceStatus::complete);
    EXPECT_TRUE(answers[2].second.records.empty());
    sim.time.advance(1);
    read();
    sim.time.advance(1);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[3].second.status, CatalogSourceStatus::complete);
    EXPECT_EQ(sim.desktop->log().calls("windowServer").size(), 6u);

    sim.time.runUntilIdle();
    AppEnvironment::setCurrent(saved);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
