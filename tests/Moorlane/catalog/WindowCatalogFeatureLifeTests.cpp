// The catalogue feature's life over a host double and scripted reads: access and its
// invalidations, the final stop, displays, the process list with relaunches, the hide and unhide
// observers that exist only while there is demand, and filtered docks leaving out applications a
// fresh window list proves to have no window there.
#include "Moorlane/catalog/WindowCatalogFeature.h"

#include "platform/desktop/WindowServer.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/AdapterTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using catalogtest::AdapterRig;
using catalogtest::CatalogClock;
using catalogtest::ScriptedAdapterIO;
namespace keys = platform::windowKeys;

// Runs the catalogue feature with its host, clock, system reads and workspace events all in the
// test's hands. HostDouble supplies the environment, the running applications and whether a render
// context is current, and counts list requests and rebuilds; FeatureRig connects the rest and
// collects the invalidations. Data flows from startWith, the displays and the synced consumers to
// a demand, which installs the observers and leads to a window-list read. That read waits in
// system.cgReads until the test replies, and the reply then decides what includeExtra and
// hasFallback say about a dock.
class HostDouble final : public CatalogFeatureHost {
  public:
    RuntimeEnvironment environment() const override { return env; }
    bool isActive() const override { return active; }
    std::vector<DisplayInfo> displays() const override { return {}; }
    std::vector<std::shared_ptr<platform::RunningApplication>> runningApps() const override {
        ++runningAppsCalls;
        return running;
    }
    bool isCurrent(const RenderContext &) const override { return current; }
    void scheduleRebuild() override { ++rebuilds; }

    RuntimeEnvironment env{windowsInProcess()};
    bool active = true;
    bool current = true;
    std::vector<std::shared_ptr<platform::RunningApplication>> running;
    // Mutable because the host interface makes runningApps const, while the tests have to count
    // how often the list is fetched.
    mutable int runningAppsCalls = 0;
    int rebuilds = 0;
};

// The feature's callbacks capture this, so a rig must not be moved or copied while in use. Members
// go in reverse order, which drops the rig's hold on the feature before the clock, system and
// counters those callbacks use.
struct FeatureRig {
    CatalogClock clock;
    ScriptedAdapterIO system;
    std::shared_ptr<HostDouble> host = std::make_shared<HostDouble>();
    int observed = 0;
    int ended = 0;
    // Holds the callback of the latest installation and is not cleared when the subscriptions end,
    // which lets a test deliver an event that comes too late.
    std::function<void()> handler;
    std::shared_ptr<WindowCatalogFeature> feature;
    std::vector<CatalogInvalidation> invalidations;
    std::shared_ptr<tiletest::FakeApp> atlas = AdapterRig::atlas();
    Uuid dock = Uuid::random();

    FeatureRig() {
        clock.advance(10);
        feature = std::make_shared<WindowCatalogFeature>(WindowCatalogFeature::Options{
            .now = [this] { return clock.now(); },
            .io = system.io(),
            .actionIO = system.actionIO(),
            .events = CatalogFeatureEvents{.observe =
                                               [this](std::function<void()> heard) {
                                                   ++observed;
                                                   handler = std::move(heard);
                                                   std::vector<platform::Subscription> tokens;
                                                   // An installation returns two subscriptions, and
                                                   // each raises ended when it goes. Removing one
                                                   // installation therefore shows as 2, and a partial
                                                   // removal as 1.
                                                   for (int i = 0; i < 2; ++i) {
                                                       tokens.emplace_back([this] { ++ended; });
                                                   }
                                                   return tokens;
                                               }},
            .schedule = [this](double at,
                               std::function<void()> work) { return clock.schedule(at, work); },
            .cancelScheduled = [this](const Uuid &id) { clock.cancel(id); }});
        feature->onInvalidation = [this](const CatalogInvalidation &v) {
            invalidations.push_back(v);
        };
        host->running = {atlas};
    }
    // Only visible varies; dock, context and filter stay the same. A difference between
    // consumer(true) and consumer(false) is thus down to demand alone.
    CatalogDockConsumer consumer(bool visible) const {
        return CatalogDockConsumer{.dockID = dock,
                                   .context = catalogtest::renderContextOf(dock),
                                   .displayUUID = "left",
                                   .filter = {.displayUUID = std::string("left")},
                                   .visible = visible};
    }
    // Access granted, the displays known and a visible dock limited to the left display.
    void consuming() {
        feature->startWith(host);
        // The displays lie side by side, left covering x from 0 to 1000 and right from 1000 to
        // 2000, so the x of a test window settles which one it is on.
        feature->catalog().setDisplays(
            {{"left", {{0, 0}, {1000, 800}}}, {"right", {{1000, 0}, {1000, 800}}}});
        feature->syncConsumers({consumer(true)});
    }
    // One ordinary window owned by process 7, the atlas application. Being 500 wide, it lies on a
    // single display for the x values used here.
    RawValue listWithWindowAt(double x) const {
        return RawValue(RawValue::Array{RawValue::Dictionary{
            {std::string(keys::layer), 0},
            {std::string(keys::ownerPID), 7},
            {std::string(keys::number), 3},
            {std::string(keys::bounds),
             RawValue::Dictionary{{"X", x}, {"Y", 10}, {"Width", 500}, {"Height", 400}}}}});
    }
};

// Access is compared by content: repeating it with a higher third argument tells nobody, while a
// changed second argument does, even with the same third one.
TEST(WindowCatalogFeatureLife, AccessInvalidatesOnlyWhenItChangesAndANewerCallWins) {
    FeatureRig rig;
    const RuntimeEnvironment trusted(windowsInProcess());
    rig.feature->setAccess(trusted, true, 1);
    rig.feature->setAccess(trusted, true, 2);
    EXPECT_EQ(rig.invalidations, std::vector<CatalogInvalidation>{CatalogInvalidation::safety()});
    rig.feature->setAccess(trusted, false, 2);
    EXPECT_EQ(rig.invalidations.size(), 2u);

    // The hook sets access again: the catalogue hears only the newer one.
    const RuntimeEnvironment sandboxed([] {
        RuntimeFacts facts;
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        return facts;
    }());
    bool again = true;
    rig.feature->onInvalidation = [&](const CatalogInvalidation &) {
        // The nested setAccess can raise an invalidation too; the exchange lets only the first one
        // re-enter.
        if (std::exchange(again, false)) {
            rig.feature->setAccess(trusted, true, 3);
        }
    };
    // The hook runs inside this call and sets trusted access. When control returns, the outer call
    // must not go on to apply its own, now older, sandboxed environment.
    rig.feature->setAccess(sandboxed, true, 3);
    // The dock has to be a consumer for the check below to mean anything, since hasFallback is
    // false for a dock the feature does not know.
    rig.feature->syncConsumers({rig.consumer(false)});
    // Window presence counts as available: the newer, trusted access is the one in force.
    EXPECT_FALSE(rig.feature->hasFallback(rig.dock));
}

// After the stop, calls may still arrive from every side, so each entry point has to cope with a
// feature that is finished.
TEST(WindowCatalogFeatureLife, TheFinalStopHappensOnceAndLeavesOnlyDisplaysForwarded) {
    SimulatedApplication sim;
    FeatureRig rig;
    rig.consuming();
    ASSERT_TRUE(rig.feature->observing());
    // Starting up and syncing may have raised invalidations of their own; clearing them lets the
    // counts below cover only the display changes.
    rig.invalidations.clear();
    const std::vector<DisplayInfo> displays{DisplayInfo{.uuid = "A", .displayID = 4242}};
    rig.feature->displaysChanged(displays);
    rig.feature->displaysChanged(displays);
    // The second, identical list is recognised as unchanged and raises nothing.
    EXPECT_EQ(rig.invalidations.size(), 1u);
    EXPECT_EQ(rig.invalidations.back(), CatalogInvalidation::displays());
    ASSERT_EQ(rig.feature->catalog().displays().size(), 1u);
    EXPECT_EQ(rig.feature->catalog().displays()[0].uuid, "A");

    rig.invalidations.clear();
    rig.feature->finishShutdown();
    rig.feature->finishShutdown();
    // One safety invalidation for two calls: repeating the final stop is harmless and not
    // announced again.
    EXPECT_EQ(rig.invalidations, std::vector<CatalogInvalidation>{CatalogInvalidation::safety()});
    EXPECT_TRUE(rig.feature->catalog().isStopped());
    EXPECT_FALSE(rig.feature->observing());
    EXPECT_EQ(rig.ended, 2);
    EXPECT_TRUE(rig.feature->consumers().empty());

    rig.feature->invalidate(CatalogInvalidation::space());
    rig.feature->setAccess(RuntimeEnvironment(windowsInProcess()), false);
    rig.feature->syncConsumers({rig.consumer(true)});
    rig.feature->shutdown();
    rig.feature->workspaceChanged();
    // The one entry is still the safety invalidation of the stop. None of the five calls above
    // added another, and the visible dock was not taken as a consumer.
    EXPECT_EQ(rig.invalidations.size(), 1u);
    EXPECT_TRUE(rig.feature->consumers().empty());
    // The catalogue is stopped for good: the displays still reach it, and it keeps none.
    rig.feature->displaysChanged({DisplayInfo{.uuid = "B", .displayID = 4243}});
    EXPECT_EQ(rig.invalidations.back(), CatalogInvalidation::displays());
    EXPECT_TRUE(rig.feature->catalog().displays().empty());
}

TEST(WindowCatalogFeatureLife, ObserversLiveOnlyWhileAVisibleDockConsumes) {
    FeatureRig rig;
    rig.feature->startWith(rig.host);
    // No demand: a workspace change reads nothing.
    rig.feature->workspaceChanged();
    // The list of applications is not even fetched, so a workspace change costs nothing while no
    // dock needs window data.
    EXPECT_EQ(rig.host->runningAppsCalls, 0);
    EXPECT_EQ(rig.observed, 0);

    rig.feature->syncConsumers({rig.consumer(true)});
    EXPECT_EQ(rig.observed, 1);
    EXPECT_EQ(rig.host->runningAppsCalls, 1);
    ASSERT_EQ(rig.feature->catalog().processes().size(), 1u);
    // The read is scheduled rather than made within syncConsumers, so the clock has to move before
    // a call is recorded.
    rig.clock.advance(1);
    ASSERT_EQ(rig.system.cgReads.size(), 1u);
    rig.system.cgReads[0](RawValue(RawValue::Array{}), rig.clock.now());
    // The same list again, and another update while in force, install nothing more.
    rig.feature->syncConsumers({rig.consumer(true)});
    rig.feature->setAccess(RuntimeEnvironment(windowsInProcess()), true);
    EXPECT_EQ(rig.observed, 1);

    // A hide event refreshes the list and asks for a window-list reading.
    rig.clock.advance(5);
    // Leaves no call in flight, since a running one would keep the source closed to the read the
    // hide event asks for. The first entry gets its reply a second time here, which must do no
    // harm.
    for (const auto &read : rig.system.cgReads) {
        read(RawValue(RawValue::Array{}), rig.clock.now());
    }
    // Compared with a count taken just before the event, because the five seconds may already have
    // brought further reads.
    const std::size_t readsBefore = rig.system.cgReads.size();
    rig.handler();
    EXPECT_EQ(rig.host->runningAppsCalls, 2);
    rig.clock.advance(1.5);
    EXPECT_GT(rig.system.cgReads.size(), readsBefore);

    rig.feature->syncConsumers({rig.consumer(false)});
    EXPECT_EQ(rig.ended, 2);
    EXPECT_FALSE(rig.feature->observing());
    // A late event of the removed installation does nothing.
    rig.handler();
    // The count stays at 2 although the callback still exists and was called: it has to notice
    // that its installation is gone.
    EXPECT_EQ(rig.host->runningAppsCalls, 2);
}

// Instances follow the application object: the same object keeps its ID through repeated updates,
// and another object gets a new one.
TEST(WindowCatalogFeatureLife, ARelaunchIsANewInstanceAndItsPredecessorEndsOnce) {
    FeatureRig rig;
    rig.feature->updateProcesses({rig.atlas});
    const ProcessInstanceID first = rig.feature->catalog().processes().at(0).instance;
    rig.feature->updateProcesses({rig.atlas});
    EXPECT_EQ(rig.feature->catalog().processes().at(0).instance, first);
    EXPECT_TRUE(rig.invalidations.empty());

    // Built by the same factory as the first, so nothing but the object itself tells the
    // relaunched application from its predecessor.
    const auto relaunched = AdapterRig::atlas();
    rig.feature->updateProcesses({relaunched});
    ASSERT_EQ(rig.feature->catalog().processes().size(), 1u);
    EXPECT_NE(rig.feature->catalog().processes()[0].instance, first);
    // The invalidation carries the old instance, so whoever holds data for it can drop exactly
    // that. The new instance is not announced here.
    EXPECT_EQ(rig.invalidations,
              std::vector<CatalogInvalidation>{CatalogInvalidation::processEnded(first)});
    rig.feature->updateProcesses({relaunched});
    EXPECT_EQ(rig.invalidations.size(), 1u);
    // The registry must forget the predecessor too, or its old ID would still lead to an
    // application that has ended.
    EXPECT_EQ(rig.feature->registry().application(first), nullptr);
}

// Leaving an application out needs proof; without a consumer, a known process, a reading or a
// current context, the answer is to show it.
TEST(WindowCatalogFeatureLife, AFilteredDockLeavesOutOnlyWhatAFreshReadingProves) {
    FeatureRig rig;
    // Gets its own process ID and is never put into the host's list, so the feature has no entry
    // for it even once consumers exist.
    const auto stranger = AdapterRig::atlas();
    stranger->processID = 8;
    // No consumer, an unknown application: always shown.
    EXPECT_TRUE(rig.feature->includeExtra(*rig.atlas, rig.dock));
    EXPECT_FALSE(rig.feature->hasFallback(rig.dock));
    rig.consuming();
    EXPECT_TRUE(rig.feature->includeExtra(*stranger, rig.dock));
    // Before a reading nothing is proven.
    EXPECT_TRUE(rig.feature->includeExtra(*rig.atlas, rig.dock));
    // The dock wants filtering but has no reading to filter by, so it shows everything for now and
    // reports that as a fallback.
    EXPECT_TRUE(rig.feature->hasFallback(rig.dock));

    rig.clock.advance(1);
    ASSERT_FALSE(rig.system.cgReads.empty());
    // At x 1200 the window covers 1200 to 1700, entirely on the right display, while the dock is
    // limited to the left one. The reading therefore proves that atlas has no window there.
    rig.system.cgReads.back()(rig.listWithWindowAt(1200), rig.clock.now());
    EXPECT_FALSE(rig.feature->includeExtra(*rig.atlas, rig.dock));
    EXPECT_FALSE(rig.feature->hasFallback(rig.dock));
    EXPECT_GT(rig.host->rebuilds, 0);
    // A stale render context keeps it.
    rig.host->current = false;
    EXPECT_TRUE(rig.feature->includeExtra(*rig.atlas, rig.dock));
    rig.host->current = true;

    // The window moves to the dock's display: back at the next reading.
    rig.clock.advance(1.5);
    // Asks for a new reading; the half second after it lets the scheduled call go out before its
    // reply is played.
    rig.feature->pollMetadata();
    rig.clock.advance(0.5);
    ASSERT_GE(rig.system.cgReads.size(), 2u);
    // Now the window covers 100 to 600, inside the left display, so the earlier proof no longer
    // holds.
    rig.system.cgReads.back()(rig.listWithWindowAt(100), rig.clock.now());
    EXPECT_TRUE(rig.feature->includeExtra(*rig.atlas, rig.dock));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
