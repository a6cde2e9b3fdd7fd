// The battery and load sources over the platform's readings: the battery rules on fake /sys
// trees, the CPU baseline and the memory share on fake /proc trees, and the one notice source
// however often observing starts.
#include "Moorlane/widgets/PowerSource.h"
#include "Moorlane/widgets/SystemLoadSource.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxReadings.h"
#include "platform/sim/SimulatedReadings.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/machine/FakeMachineTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Supply = std::map<std::string, std::string>;

// Battery and load rules run over LinuxReadings on fake /sys and /proc files, while the observing
// tests use SimulatedReadings, where a notice can be sent or a change scheduled. A processor
// figure needs two samples, so the load tests rewrite the tree between readings of one
// PlatformSystemLoad, which keeps the earlier sample as its baseline. Notices travel through the
// virtual loop, and a callback is heard once that loop runs.
class MachineTreeTest : public ::testing::Test {
  protected:
    platform::FakeMachineTree tree;
    platform::sim::VirtualTime time;
    platform::LinuxFiles files;
    // Has to stay last: its initializer uses the three members above, which are built before it
    // and destroyed after it.
    platform::LinuxReadings readings{files, time.mainLoop(), tree.options()};
};

TEST_F(MachineTreeTest, TheFirstUsableBatteryGivesTheReading) {
    // The share comes from energy, charge or a ready percentage: 50 of 80 is 62.5 and rounds to
    // 63, and 90 of 80 is held at 100. A maximum of 0 cannot be divided by, so that battery is
    // skipped and the next one tried. A full battery counts as charging just when the charger is
    // online, while the status "Charging" suffices by itself.
    const struct {
        const char *name;
        std::map<std::string, Supply> supplies;
        std::optional<BatteryReading> expected;
    } cases[] = {
        {"no battery", {{"AC", {{"type", "Mains"}, {"online", "1"}}}}, std::nullopt},
        {"50 of 80 rounds half away from zero",
         {{"BAT0", {{"type", "Battery"}, {"energy_now", "50"}, {"energy_full", "80"}}}},
         BatteryReading(63, false)},
        {"a maximum of 0 is skipped for the next battery",
         {{"BAT0", {{"type", "Battery"}, {"energy_now", "50"}, {"energy_full", "0"}}},
          {"BAT1", {{"type", "Battery"}, {"charge_now", "30"}, {"charge_full", "60"}}}},
         BatteryReading(50, false)},
        {"only a maximum of 0",
         {{"BAT0", {{"type", "Battery"}, {"charge_now", "5"}, {"charge_full", "0"}}}},
         std::nullopt},
        {"more than the maximum is 100",
         {{"BAT0", {{"type", "Battery"}, {"charge_now", "90"}, {"charge_full", "80"}}}},
         BatteryReading(100, false)},
        {"full on the charger is charging",
         {{"AC", {{"type", "Mains"}, {"online", "1"}}},
          {"BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Full"}}}},
         BatteryReading(100, true)},
        {"full on battery is not",
         {{"AC", {{"type", "Mains"}, {"online", "0"}}},
          {"BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Full"}}}},
         BatteryReading(100, false)},
        {"charging without a charger listed",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "41"}, {"status", "Charging"}}}},
         BatteryReading(41, true)},
        {"a battery that is not present is skipped",
         {{"BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "80"}}},
          {"BAT1", {{"type", "Battery"}, {"present", "1"}, {"capacity", "20"}}}},
         BatteryReading(20, false)},
        {"a device's battery is not the machine's",
         {{"hid-00:11-battery", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "80"}}}},
         std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // A tree of its own for each row, so that supplies from one row cannot show up in the
        // next.
        platform::FakeMachineTree machine;
        for (const auto &[name, supply] : row.supplies) {
            machine.supply(name, supply);
        }
        platform::LinuxReadings own(files, time.mainLoop(), machine.options());
        PlatformPowerSource power(own);
        EXPECT_EQ(power.reading(), row.expected);
    }
}

TEST(PowerSourceRulesTest, CapacitiesFarOutOfRangeStayWithinAPercentage) {
    using Description = platform::PowerSourceDescription;
    // Multiplying this capacity by 100 would overflow 64 bits, yet the result has to come out as
    // 100.
    const Description huge{.type = "InternalBattery",
                           .currentCapacity = std::numeric_limits<std::int64_t>::max(),
                           .maxCapacity = 1};
    // −5 of 10 would be −50 percent and is raised to 0.
    const Description negative{.type = "InternalBattery", .currentCapacity = -5, .maxCapacity = 10};
    // Has a plausible 50 percent, so the type alone must rule it out.
    const Description other{.type = "UPS", .currentCapacity = 5, .maxCapacity = 10};
    EXPECT_EQ(PlatformPowerSource::batteryReading({huge}), BatteryReading(100, false));
    EXPECT_EQ(PlatformPowerSource::batteryReading({negative}), BatteryReading(0, false));
    EXPECT_EQ(PlatformPowerSource::batteryReading({other}), std::nullopt);
}

TEST_F(MachineTreeTest, TheFirstLoadReadingHasNoCPUFigureAndTheNextBoth) {
    // The first sample merely sets the baseline. Memory needs no earlier sample: 250 of 1000
    // available means 75 percent used.
    tree.stat(100, 0, 50, 800);
    tree.meminfo(1000, 250);
    PlatformSystemLoad load(readings);
    EXPECT_EQ(load.reading(), SystemLoadReading(std::nullopt, 75));

    // Against the baseline the busy counters grow by 60 and 20 and the idle one by 20, so 80 of
    // 100 ticks were busy.
    tree.stat(160, 0, 70, 820);
    EXPECT_EQ(load.reading(), SystemLoadReading(80, 75));

    // Nothing passed: no CPU figure, and the baseline stays where it was.
    EXPECT_EQ(load.reading(), SystemLoadReading(std::nullopt, 75));
}

TEST_F(MachineTreeTest, AnIowaitStepBackDoesNotReadAsAnIdleMachine) {
    tree.stat(1000, 0, 0, 1000, 500);
    tree.meminfo(1000, 500);
    PlatformSystemLoad load(readings);
    (void)load.reading();
    // Busy time grows by 90 and idle time by 10, while the fifth counter falls by 100. The fall
    // must not enter the sum: 90 + 10 − 100 would leave a total of 0, whereas ignoring it gives 90
    // of 100.
    tree.stat(1090, 0, 0, 1010, 400);
    EXPECT_EQ(load.reading().cpuPercent(), 90);
}

// The two figures fail independently. No memory file exists at first, so the second reading has a
// processor figure alone: 50 busy of 100 ticks.
TEST_F(MachineTreeTest, AFailedFigureLeavesTheOtherAndKeepsTheBaseline) {
    tree.stat(100, 0, 0, 100);
    PlatformSystemLoad load(readings);
    EXPECT_EQ(load.reading(), SystemLoadReading());
    tree.stat(150, 0, 0, 150);
    EXPECT_EQ(load.reading(), SystemLoadReading(50, std::nullopt));

    // Unreadable counters leave the previous sample as the baseline.
    tree.folder().write("proc/stat", "cpu  garbage\n");
    tree.meminfo(100, 10);
    EXPECT_EQ(load.reading(), SystemLoadReading(std::nullopt, 90));
    // Measured against the last readable sample, 150 busy and 150 idle: all 100 new ticks are
    // busy, hence 100 percent. Had the garbage cleared the baseline, there would be no figure
    // here.
    tree.stat(250, 0, 0, 150);
    EXPECT_EQ(load.reading(), SystemLoadReading(100, 90));
}

TEST(PowerObservingTest, OneNoticeSourceHoweverOftenObservingStarts) {
    platform::sim::VirtualTime time;
    platform::sim::SimulatedReadings readings(time.mainLoop());
    // Lives outside the block below, because the callbacks hold a reference to it and it is
    // checked after the power source is gone.
    std::vector<std::string> heard;
    {
        PlatformPowerSource power(readings);
        power.startObserving([&] { heard.push_back("first"); });
        // Replaces the first callback instead of adding to it: one observer stays registered, and
        // the notice reaches "second" alone.
        power.startObserving([&] { heard.push_back("second"); });
        EXPECT_EQ(readings.observerCount(), 1u);
        readings.sendPowerNotice();
        time.runUntilIdle();
        EXPECT_EQ(heard, std::vector<std::string>{"second"});

        power.stopObserving();
        EXPECT_EQ(readings.observerCount(), 0u);
        // With nobody registered, this notice must leave the list at its single entry.
        readings.sendPowerNotice();
        time.runUntilIdle();
        EXPECT_EQ(heard.size(), 1u);

        // Observing again after a stop makes a source again; destruction ends it.
        power.startObserving([&] { heard.push_back("third"); });
        EXPECT_EQ(readings.observerCount(), 1u);
        // The loop is deliberately not run before the block ends, so this notice is still pending
        // when the power source is destroyed. Running the loop afterwards must not call "third".
        readings.sendPowerNotice();
    }
    EXPECT_EQ(readings.observerCount(), 0u);
    time.runUntilIdle();
    EXPECT_EQ(heard.size(), 1u);
}

TEST(PowerObservingTest, AScriptedChangeReachesTheObserverWithTheNewReading) {
    platform::sim::VirtualTime time;
    platform::sim::SimulatedReadings readings(time.mainLoop());
    readings.setPowerSources({{.type = "InternalBattery",
                               .currentCapacity = 30,
                               .maxCapacity = 100,
                               .powerSourceState = "Battery Power"}});
    PlatformPowerSource power(readings);
    std::vector<std::optional<BatteryReading>> seen;
    // The callback reads the source itself, so the new state has to be in place before the notice
    // arrives.
    power.startObserving([&] { seen.push_back(power.reading()); });
    readings.changeAfter(
        30,
        [](platform::sim::SimulatedReadings &machine) {
            // A copy is edited and then set as a whole; changing it alone would not alter the
            // simulated machine.
            auto sources = machine.powerSources();
            sources[0].powerSourceState = "AC Power";
            sources[0].isCharging = true;
            machine.setPowerSources(sources);
        },
        true);
    // Stops one second short of the change to show that nothing is reported early. The next second
    // brings exactly one reading, still 30 percent but now charging.
    time.advance(29);
    EXPECT_TRUE(seen.empty());
    time.advance(1);
    EXPECT_EQ(seen, (std::vector<std::optional<BatteryReading>>{BatteryReading(30, true)}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
