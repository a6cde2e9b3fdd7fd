// Catalogue reads on their real queue while the main thread withdraws their permits and gives
// tokens back at scattered moments: no read goes on calling Accessibility once its withdrawal
// was seen, and no window is changed once its token was given back.
#include "Moorlane/catalog/CatalogTargetActions.h"

#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/runtime/MainLoop.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace SystemDockWindows;
using platform::sim::DesktopWorld;

TEST(CatalogConcurrency, WithdrawnReadsAndReleasedTokensStopTheirCalls) {
    SimulatedApplication sim;
    const RuntimeEnvironment saved = AppEnvironment::current();
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
    catalogBindings().clear();
    sim.desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = true; });
    // Every Accessibility call takes this long, so main-loop work falls between them.
    constexpr double callTime = 0.01;
    sim.desktop->script().add({.seam = "ax", .latency = callTime});

    constexpr int applications = 6;
    std::vector<std::shared_ptr<platform::RunningApplication>> apps;
    std::vector<CatalogProcess> processes;
    for (int i = 0; i < applications; ++i) {
        const std::int32_t pid = 100 + i;
        apps.push_back(
            sim.desktop->launch({.pid = pid, .bundleID = "org.example.a" + std::to_string(i)}));
        processes.push_back({ProcessInstanceID(Uuid::random()), pid, "", false});
        for (int w = 0; w < 6; ++w) {
            sim.desktop->openWindow({.pid = pid,
                                     .bounds = {{10.0 * w, 0}, {100, 100}},
                                     .title = "W" + std::to_string(w)});
        }
    }
    const CatalogQueryContext query{.stamp = {.safetyGeneration = 1},
                                    .selectionID = Uuid::random()};
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> moment(0.0, 0.5);

    // Reads: each withdrawn at a scattered moment; when the withdrawal ran, by pid.
    std::map<std::int32_t, double> withdrawnAt;
    std::vector<std::optional<AXQueryResult>> results(applications);
    for (int i = 0; i < applications; ++i) {
        auto permit = std::make_shared<CatalogReadPermit>();
        catalogWindows(apps[i], processes[i], query, permit,
                       [&results, i](AXQueryResult result) { results[i] = std::move(result); });
        const std::int32_t pid = processes[i].pid;
        sim.record->mainLoop->postAfter(moment(random), [permit, pid, &withdrawnAt, &sim] {
            permit->revoke();
            withdrawnAt[pid] = sim.time.now();
        });
    }
    sim.time.advance(10);
    for (int i = 0; i < applications; ++i) {
        ASSERT_TRUE(results[i]) << i;
    }
    // Some reads ran before their withdrawal, some were ended by it.
    EXPECT_FALSE(sim.desktop->log().calls("ax").empty());
    EXPECT_TRUE(std::any_of(results.begin(), results.end(), [](const auto &result) {
        return result->issues == std::vector<CatalogIssue>{CatalogIssue::generationEnded};
    }));
    for (const auto &call : sim.desktop->log().calls("ax")) {
        const std::int32_t pid = std::stoi(call.arguments.at(0));
        const auto withdrawn = withdrawnAt.find(pid);
        ASSERT_NE(withdrawn, withdrawnAt.end());
        ASSERT_TRUE(call.time);
        // A call already on its way when the permit went may still end.
        EXPECT_LE(*call.time, withdrawn->second + callTime + 1e-9)
            << call.name << " of " << pid << " after its withdrawal";
    }

    // Tokens: one application read in full, then its windows raised while their tokens are
    // given back at scattered moments.
    std::optional<AXQueryResult> full;
    catalogWindows(apps[0], processes[0], query, std::make_shared<CatalogReadPermit>(),
                   [&full](AXQueryResult result) { full = std::move(result); });
    sim.time.advance(10);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->records.size(), 6u);
    std::map<std::string, double> releasedAt;
    for (const AXWindowRecord &record : full->records) {
        const WindowSwitchContext context{.selectionID = *query.selectionID,
                                          .token = record.token,
                                          .process = processes[0].instance,
                                          .safetyGeneration = 1};
        const auto &binding = catalogBindings().at(record.token);
        const std::string element = std::to_string(binding.identity.element->pid) + ":" +
                                    std::to_string(binding.identity.element->id);
        for (int step = 0; step < 4; ++step) {
            sim.record->mainLoop->postAfter(moment(random), [context, step] {
                catalogPerform(step % 2 == 0 ? WindowMutation::raise : WindowMutation::setMain,
                               context, std::make_shared<CatalogReadPermit>(),
                               [](WindowStepResult) {});
            });
        }
        sim.record->mainLoop->postAfter(moment(random), [context, element, &releasedAt, &sim] {
            releaseCatalogTokens({context.token});
            releasedAt[element] = sim.time.now();
        });
    }
    const double start = sim.time.now();
    sim.time.advance(10);
    std::size_t changes = 0;
    for (const auto &call : sim.desktop->log().calls("ax")) {
        if (!call.time || *call.time < start ||
            (call.name != "performAction" && call.name != "setAttribute")) {
            continue;
        }
        ++changes;
        const auto released = releasedAt.find(call.arguments.at(0));
        ASSERT_NE(released, releasedAt.end());
        EXPECT_LE(*call.time, released->second + callTime + 1e-9)
            << call.name << " of " << call.arguments.at(0) << " after its token was given back";
    }
    EXPECT_GT(changes, 0u) << "some steps ran before their token was given back";
    EXPECT_LT(changes, 24u) << "and some did not";
    catalogBindings().clear();
    AppEnvironment::setCurrent(saved);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
