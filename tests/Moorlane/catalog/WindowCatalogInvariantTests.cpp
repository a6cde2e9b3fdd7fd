// Random sequences of every input of the window catalogue (panel operations, invalidations,
// process and display changes, replies in any order, late or inside the call, clock jumps to
// NaN or backwards, counters near their largest values), checking after each step what must
// always hold: a round exists only with a snapshot of its ID, rows hold only unreleased tokens,
// every token is released at most once, and after shutdown no source is called.
#include "tests/Moorlane/catalog/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace catalogtest;

// One seeded run of the catalogue. `step()` feeds it a single random input and `check()` reads the
// result, so the test can alternate the two. The choices come from `random`, so a seed repeats
// them, while the IDs made with `Uuid::random()` do not depend on the seed. Tokens are minted and
// their releases counted in `rig.sources`, which is what the checks compare the shown rows with.
struct RandomRun {
    explicit RandomRun(unsigned seed) : random(seed), rig(origin(seed)) {
        for (int index = 0; index < 6; ++index) {
            pool.push_back(makeProcess("App " + std::to_string(index), 10 + index));
        }
        rig.catalog->setProcesses(pool);
        rig.catalog->setDisplays({{"A", {{0, 0}, {1000, 1000}}}, {"B", {{1000, 0}, {1000, 1000}}}});
        // Without this the rig would answer window-list reads inside the call. With it, a read
        // stays open until `step()` replies, so it can also be answered late, twice or not at all.
        rig.sources.answerCG = nullptr;
    }

    // Static, because the constructor calls it while the members are still being built. Seeds
    // divisible by three, 20 of the 60, start a few steps below the largest counter values, so
    // that 400 steps can reach them. The others start from the defaults.
    static WindowCatalogOrigin origin(unsigned seed) {
        constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
        if (seed % 3 != 0) {
            return {};
        }
        // `firstRank` leaves room for 40 steps, fewer than the 79 records that one large reply can
        // hold, so a single reply may run past the largest rank.
        return {.stamp = {.safetyGeneration = top - 4,
                          .displayRevision = top - 3,
                          .spaceRevision = top - 3,
                          .cgRevision = top - 5},
                .firstRank = top - 40};
    }

    // An index from 0 to `size - 1`, both included. `size` must not be zero: the subtraction would
    // wrap to the largest value and the index would lie outside the container. Callers therefore
    // test for an empty list first.
    std::size_t pick(std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    }
    // The draw is 0 to 99, so `chance(30)` holds for 0 to 29, and 0 would never hold.
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; }

    AXQueryResult reply(const CatalogProcess &process, const CatalogQueryContext &context) {
        AXQueryResult result{.process = process.instance, .context = context};
        // Nine replies in ten have 0 to 4 windows, the tenth 0 to 79. An empty reply is therefore
        // a common input.
        const int count = static_cast<int>(pick(chance(10) ? 80 : 5));
        for (int index = 0; index < count; ++index) {
            result.records.push_back(
                {.token = rig.sources.mint(),
                 .process = process.instance,
                 .title = "W" + std::to_string(pick(4)),
                 .frame = {{100.0 * static_cast<double>(pick(15)), 50}, {300, 300}},
                 .capturedAt = rig.clock.now()});
        }
        if (!result.records.empty() && chance(20)) {
            result.focusedToken = result.records[pick(result.records.size())].token;
        }
        if (chance(5)) {
            result.issues.push_back(chance(50) ? CatalogIssue::responseMissing
                                               : CatalogIssue::appDeadline);
        }
        // Two records with one token, as a faulty source might send. The second record's own token
        // is taken off the minted list, because the catalogue never receives it and could not hand
        // it back. A focused token chosen above may then match no record.
        if (chance(5) && result.records.size() >= 2) {
            rig.sources.minted.erase(result.records[1].token);
            result.records[1].token = result.records[0].token;
        }
        // The reply now names a selection other than the one its call was made for.
        if (chance(5)) {
            result.context.selectionID = Uuid::random();
        }
        return result;
    }
    // Three records for each process of the pool, including those the catalogue no longer lists as
    // running. Window IDs are drawn from 1 to 1000 without a check, so two records may share one.
    // Left edges run from 0 to 1400 with a width of 300: those at 800 and 900 straddle the
    // displays, which meet at 1000.
    CGQueryResult reading(const ScriptedSources::CGCall &call) {
        CGQueryResult result{.capturedAt = rig.clock.now(), .context = call.context};
        for (const CatalogProcess &process : pool) {
            for (int index = 0; index < 3; ++index) {
                result.records.push_back(
                    {.windowID = static_cast<std::uint32_t>(pick(1000) + 1),
                     .process = process.instance,
                     .frame = {{100.0 * static_cast<double>(pick(15)), 50}, {300, 300}},
                     .isOnScreen = chance(70),
                     .capturedAt = rig.clock.now()});
            }
        }
        return result;
    }

    // One input out of sixteen equally likely numbers. Accessibility replies own three of them,
    // because rounds advance through them. Some steps do nothing, for example removing a window
    // when no row is shown.
    void step() {
        WindowCatalog &catalog = *rig.catalog;
        ScriptedSources &sources = rig.sources;
        switch (pick(16)) {
        case 0:
            catalog.openPanel(chance(50) ? std::optional(pool[pick(pool.size())].instance)
                                         : std::nullopt);
            break;
        case 1:
            // The cast comes before the subtraction so that 0 becomes page -1 and does not wrap.
            // Pages -1 and 1 both lie outside what six applications fill.
            catalog.choose(
                chance(70) ? CatalogAppSelection::page(static_cast<std::int64_t>(pick(3)) - 1)
                           : CatalogAppSelection::single(pool[pick(pool.size())].instance),
                WindowSpatialFilter{.displayUUID =
                                        chance(30) ? std::optional<std::string>("A") : std::nullopt,
                                    .onCurrentDesktops = chance(30)});
            break;
        case 2:
            catalog.closePanel();
            break;
        case 3:
            if (catalog.panelSnapshot() && !catalog.panelSnapshot()->rows.empty()) {
                const auto &rows = catalog.panelSnapshot()->rows;
                catalog.removeWindow(rows[pick(rows.size())].window.token);
            }
            break;
        case 4: {
            // The ended process is drawn from the whole pool, so it may be one that has already
            // gone.
            const CatalogInvalidation kinds[] = {
                CatalogInvalidation::space(), CatalogInvalidation::displays(),
                CatalogInvalidation::safety(), CatalogInvalidation::documentReplaced(),
                CatalogInvalidation::processEnded(pool[pick(pool.size())].instance)};
            catalog.invalidate(kinds[pick(std::size(kinds))]);
            break;
        }
        case 5: {
            // Each process stays with a chance of 80 percent, so all six remain in about one list
            // in four (0.8 to the sixth is 0.26). A process missing from one list can return in a
            // later one.
            std::vector<CatalogProcess> running;
            for (const CatalogProcess &process : pool) {
                if (chance(80)) {
                    running.push_back(process);
                }
            }
            catalog.setProcesses(running);
            break;
        }
        case 6:
        case 7:
        case 8:
            // An Accessibility reply, to any call: awaited, late, repeated.
            if (!sources.axCalls.empty() && !stopped()) {
                // Mostly the latest call. Otherwise any call made so far, including ones already
                // answered or belonging to a panel since closed.
                const std::size_t call =
                    chance(70) ? sources.axCalls.size() - 1 : pick(sources.axCalls.size());
                sources.replyAX(
                    call, reply(sources.axCalls[call].process, sources.axCalls[call].context));
            }
            break;
        case 9:
            if (!sources.cgCalls.empty() && !stopped()) {
                const std::size_t call = pick(sources.cgCalls.size());
                sources.replyCG(call, reading(sources.cgCalls[call]));
            }
            break;
        case 10:
            // Answers inside the call from now on, or no more.
            if (chance(50)) {
                // The function keeps `this`, so a `RandomRun` must not be moved while it is
                // installed. In four calls out of ten it gives no answer, and the call stays open
                // for a later reply.
                sources.answerAX = [this](const CatalogProcess &process,
                                          const CatalogQueryContext &context) {
                    return chance(60) ? std::optional(reply(process, context)) : std::nullopt;
                };
            } else {
                sources.answerAX = nullptr;
            }
            break;
        case 11:
            // From 0 to 2.499 seconds: one step can pass the spacing of reads and the age limit of
            // a reading, but the three-second limit of a read needs several.
            rig.clock.advance(static_cast<double>(pick(2500)) / 1000);
            break;
        case 12:
            // A forced value replaces what the clock reads. Steps back add up, since each starts
            // from the value already forced, and a draw of 0 just freezes the clock. NaN minus a
            // number is still NaN, so only the reset ends it.
            if (chance(4)) {
                rig.clock.forced = std::numeric_limits<double>::quiet_NaN();
            } else if (chance(50)) {
                rig.clock.forced = rig.clock.now() - static_cast<double>(pick(5));
            } else {
                rig.clock.forced.reset();
            }
            break;
        case 13: {
            const Uuid dock = Uuid::random();
            catalog.setDockConsumers({{.dockID = dock,
                                       .context = renderContextOf(dock),
                                       .displayUUID = "A",
                                       .filter = {.displayUUID = "A"},
                                       .visible = chance(50)}});
            break;
        }
        case 14:
            catalog.requestMetadata();
            break;
        default:
            // Number 15 lands here. Access is refused in 15 of 100 draws, and the generation, 0 to
            // 2, may also go down.
            catalog.setAccess(trustedEnvironment(), chance(85), pick(3));
            break;
        }
    }

    bool stopped() const { return rig.catalog->isStopped(); }

    // A failing ASSERT leaves only this method, so the caller has to ask for fatal failures
    // itself. The snapshot is asserted before it is dereferenced.
    void check() {
        const WindowCatalog &catalog = *rig.catalog;
        if (const auto round = catalog.roundInProgress()) {
            ASSERT_TRUE(catalog.panelSnapshot());
            ASSERT_EQ(catalog.panelSnapshot()->roundID, *round);
        }
        if (catalog.panelSnapshot()) {
            for (const PanelWindowRow &row : catalog.panelSnapshot()->rows) {
                ASSERT_EQ(rig.sources.releasedCount(row.window.token), 0);
                ASSERT_TRUE(rig.sources.minted.count(row.window.token));
            }
        }
        // The counts cover the whole run, so a second release shows up at the next check,
        // whichever step caused it.
        for (const auto &[token, times] : rig.sources.released) {
            ASSERT_EQ(times, 1);
        }
    }

    std::mt19937 random;
    CatalogRig rig;
    // All processes of the run, whether or not the catalogue currently lists them.
    std::vector<CatalogProcess> pool;
};

TEST(WindowCatalogInvariants, HoldUnderRandomSequencesOfInputs) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomRun run(seed);
        // -1 means that the catalogue has not stopped yet.
        int callsAtStop = -1;
        int jobsAtStop = -1;
        for (int stepIndex = 0; stepIndex < 400; ++stepIndex) {
            run.step();
            run.check();
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            // Taken once, right after the step that stopped the catalogue, so calls made by that
            // step still count as allowed. The remaining steps go on feeding inputs, and none of
            // them may move these numbers.
            if (run.stopped() && callsAtStop < 0) {
                callsAtStop = run.rig.sources.sourceCalls;
                jobsAtStop = run.rig.clock.scheduledJobs;
                run.rig.changes = 0;
            }
        }
        if (callsAtStop >= 0) {
            EXPECT_EQ(run.rig.sources.sourceCalls, callsAtStop);
            EXPECT_EQ(run.rig.clock.scheduledJobs, jobsAtStop);
            EXPECT_EQ(run.rig.changes, 0);
            run.rig.expectTokensAccountedFor();
        } else {
            // Closing hands every shown token back: then each minted token went back exactly once.
            run.rig.clock.forced.reset();
            run.rig.catalog->closePanel();
            run.rig.expectTokensAccountedFor();
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
