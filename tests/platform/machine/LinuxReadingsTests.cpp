// The machine's readings from fake /sys and /proc trees: how power supplies become power source
// descriptions, processor ticks that only go forward, memory figures, and power notices from a
// socket that stands in for the kernel's uevents.
#include "platform/linux/LinuxReadings.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/machine/FakeMachineTree.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using Files = std::map<std::string, std::string>;

// One row of the table below. The supplies map a folder name under power_supply to the files in
// it, and the whole vector of descriptions is compared, so an extra or missing battery fails the
// row too.
struct SupplyCase {
    const char *name;
    std::map<std::string, Files> supplies;
    std::vector<PowerSourceDescription> expected;
};

// Builds an expected description. Arguments left out stay unset, and the comparison covers them:
// battery(3000, 4000, "Battery Power") also demands that isPresent, isCharging and isCharged are
// unset, since that row's supply has neither a present nor a status file.
PowerSourceDescription battery(std::optional<std::int64_t> current,
                               std::optional<std::int64_t> maximum, const char *state,
                               std::optional<bool> present = std::nullopt,
                               std::optional<bool> charging = std::nullopt,
                               std::optional<bool> charged = std::nullopt) {
    return {.type = "InternalBattery",
            .isPresent = present,
            .currentCapacity = current,
            .maxCapacity = maximum,
            .powerSourceState = state,
            .isCharging = charging,
            .isCharged = charged};
}

TEST(LinuxReadingsTest, PowerSuppliesBecomeDescriptionsOfTheMachinesBatteries) {
    // The rows fix an order of preference for the figures: the energy pair, then the charge pair,
    // then capacity out of 100. A pair counts only when both halves are numbers, so energy_now 5
    // without energy_full and a charge_now of "many" end at 77 of 100. One Mains or USB supply
    // with online 1 is enough for "AC Power". A status of Full gives not charging and charged,
    // Charging the reverse, and Discharging neither, while no status leaves both unset. A battery
    // whose scope is Device is left out.
    const SupplyCase cases[] = {
        {"no supply at all", {}, {}},
        {"energy, full on the charger",
         {{"AC", {{"type", "Mains"}, {"online", "1"}}},
          {"BAT0",
           {{"type", "Battery"},
            {"present", "1"},
            {"energy_now", "50"},
            {"energy_full", "80"},
            {"charge_now", "7"},
            {"charge_full", "9"},
            {"status", "Full"}}}},
         {battery(50, 80, "AC Power", true, false, true)}},
        {"charge without energy, USB offline",
         {{"BAT1", {{"type", "Battery"}, {"charge_now", "3000"}, {"charge_full", "4000"}}},
          {"usb", {{"type", "USB"}, {"online", "0"}}}},
         {battery(3000, 4000, "Battery Power")}},
        {"only a percentage, charging from USB",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "42"}, {"status", "Charging"}}},
          {"ucsi", {{"type", "USB"}, {"online", "1"}}}},
         {battery(42, 100, "AC Power", std::nullopt, true, false)}},
        {"half an energy pair and an unreadable charge fall back to the percentage",
         {{"BAT0",
           {{"type", "Battery"},
            {"energy_now", "5"},
            {"charge_now", "many"},
            {"charge_full", "9"},
            {"capacity", "77"},
            {"present", "0"}}}},
         {battery(77, 100, "Battery Power", false)}},
        {"a device's battery and a system-scoped one",
         {{"hid-aa:bb-battery", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "30"}}},
          {"BAT0", {{"type", "Battery"}, {"scope", "System"}, {"capacity", "90"}}}},
         {battery(90, 100, "Battery Power")}},
        {"a battery without figures is still described",
         {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}},
         {battery(std::nullopt, std::nullopt, "Battery Power", std::nullopt, false, false)}},
    };
    for (const SupplyCase &row : cases) {
        SCOPED_TRACE(row.name);
        // A new tree for each row, so that no supply of an earlier row is still there to be read.
        FakeMachineTree tree;
        for (const auto &[name, files] : row.supplies) {
            tree.supply(name, files);
        }
        sim::VirtualTime time;
        LinuxFiles files;
        LinuxReadings readings(files, time.mainLoop(), tree.options());
        EXPECT_EQ(readings.powerSources(), row.expected);
    }
}

// One reader takes all the samples, because the result depends on the ones before: each kernel
// counter adds only its forward step to what was last reported. The samples therefore can't be
// reordered or split into separate tests.
TEST(LinuxReadingsTest, TicksGoOnlyForwardInThirtyTwoBitCounters) {
    FakeMachineTree tree;
    sim::VirtualTime time;
    LinuxFiles files;
    LinuxReadings readings(files, time.mainLoop(), tree.options());
    EXPECT_EQ(readings.processorTicks(), std::nullopt); // no /proc/stat

    // Past 2^32 already: the first sample is the counters cut to 32 bits.
    const std::uint64_t big = 5'000'000'000;
    tree.stat(big, 10, 100, big, 40, 3, 2, 99);
    // User is 5,000,000,000 - 4,294,967,296 = 705,032,704. System takes in irq and softirq, 100 +
    // 3 + 2 = 105, and idle takes in iowait. The steal of 99 shows up in none of the four.
    const auto first = readings.processorTicks();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (ProcessorTicks{.user = static_cast<std::uint32_t>(big),
                                      .system = 105,
                                      .idle = static_cast<std::uint32_t>(big + 40),
                                      .nice = 10}));

    // iowait steps back by 30 while idle moves 100: idle gains 100, not 70 nor 2^32 - 30.
    tree.stat(big + 300, 10, 110, big + 100, 10, 4, 2, 500);
    // System gains 10 of its own and 1 from irq, which makes 11. Steps are taken for each counter
    // before they are summed, so the fall in iowait can't eat into the gain in idle. Steal jumps
    // from 99 to 500 and must still show nowhere.
    const auto second = readings.processorTicks();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->user - first->user, 300u);
    EXPECT_EQ(second->system - first->system, 11u);
    EXPECT_EQ(second->idle - first->idle, 100u);
    EXPECT_EQ(second->nice, first->nice);

    // A counter the kernel reset (or a lower one) moves nothing, and the next step counts from it.
    tree.stat(0, 0, 0, 0);
    EXPECT_EQ(readings.processorTicks(), second);
    // The sample of zeros has become the base, so user gains 7 - 0 = 7. Measured against the
    // earlier 5,000,000,300 it would gain nothing until the counter had caught up.
    tree.stat(7, 0, 0, 3);
    const auto fourth = readings.processorTicks();
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->user - second->user, 7u);
    EXPECT_EQ(fourth->idle - second->idle, 3u);

    // An unusable table gives no ticks at all, not the last good ones again. Here the cpu line
    // comes second, and in the next table one of its fields is not a number.
    tree.folder().write("proc/stat", "intr 1 2 3\ncpu  1 2 3 4 5 6 7\n");
    EXPECT_EQ(readings.processorTicks(), std::nullopt);
    tree.folder().write("proc/stat", "cpu  1 2 x 4 5 6 7\n");
    EXPECT_EQ(readings.processorTicks(), std::nullopt);
}

TEST(LinuxReadingsTest, MemoryComesFromTotalAndAvailable) {
    FakeMachineTree tree;
    sim::VirtualTime time;
    LinuxFiles files;
    LinuxReadings readings(files, time.mainLoop(), tree.options());
    // No meminfo has been written yet, so there is no reading, which is different from a reading
    // of zeros.
    EXPECT_EQ(readings.memory(), std::nullopt);
    tree.meminfo(16'000'000, 4'000'000);
    EXPECT_EQ(readings.memory(),
              (MemoryFigures{.totalKiB = 16'000'000, .availableKiB = 4'000'000}));
    tree.meminfo(1000, 5000); // never more available than there is
    EXPECT_EQ(readings.memory(), (MemoryFigures{.totalKiB = 1000, .availableKiB = 1000}));
    // MemFree does not stand in for a missing MemAvailable: without it there are no figures, even
    // though the total is known.
    tree.folder().write("proc/meminfo", "MemTotal: 1000 kB\nMemFree: 10 kB\n");
    EXPECT_EQ(readings.memory(), std::nullopt);
}

TEST(LinuxReadingsTest, UeventsAboutPowerSuppliesAreRecognised) {
    using namespace std::string_literals;
    // The fields of a notice are separated by NUL bytes, so the messages need the s suffix: built
    // from a plain literal, a string would end at the first NUL. Take care when adding a field
    // that starts with a digit from 0 to 7, as the \0 before it would swallow that digit. The
    // second row has no closing NUL and still counts. The fourth has the wanted text inside
    // another field's value and as the start of a longer one, so only a whole field may match.
    const struct {
        std::string message;
        bool power;
    } cases[] = {
        {"change@/devices/BAT0\0ACTION=change\0SUBSYSTEM=power_supply\0SEQNUM=7\0"s, true},
        {"change@/devices/BAT0\0ACTION=change\0SUBSYSTEM=power_supply"s, true},
        {"add@/devices/usb1\0ACTION=add\0SUBSYSTEM=usb\0"s, false},
        {"change@/x\0DEVPATH=SUBSYSTEM=power_supply\0SUBSYSTEM=power_supply_x\0"s, false},
        {""s, false},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(
            LinuxReadings::isPowerSupplyNotice(std::span(
                reinterpret_cast<const std::uint8_t *>(row.message.data()), row.message.size())),
            row.power)
            << row.message;
    }
}

// Gives the readings one end of a socket pair as their notice socket and keeps the other to write
// notices into. Time is virtual, so the tests decide when a poll falls due.
class PowerNoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Datagrams keep each write a message of its own, and the non-blocking ends let a read
        // with nothing waiting return instead of stopping the test.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
        tree.supply("BAT0", {{"type", "Battery"}, {"capacity", "50"}});
    }
    void TearDown() override {
        close(ends[1]);
        // Once handed over, the end is closed by the readings when the observation ends. Closing
        // it here again could hit an unrelated descriptor that has since been given the same
        // number.
        if (!handedOver) {
            close(ends[0]);
        }
    }
    void send(const std::string &message) {
        ASSERT_EQ(write(ends[1], message.data(), message.size()),
                  static_cast<ssize_t>(message.size()));
    }

    int ends[2] = {-1, -1};
    bool handedOver = false;
    int opened = 0;
    FakeMachineTree tree;
    sim::VirtualTime time;
    LinuxFiles files;
    // Declared last, as it is built from the files, time and tree above and must be destroyed
    // before them. The lambda reads ends[0] only when called: the members are built before SetUp
    // makes the pair, when both ends are still -1.
    LinuxReadings readings{files, time.mainLoop(), tree.options([this] {
                               ++opened;
                               handedOver = true;
                               return ends[0];
                           })};
};

TEST_F(PowerNoticeTest, APowerNoticeCallsOnceAndOtherNoticesNever) {
    using namespace std::string_literals;
    int calls = 0;
    // The supply files stay as SetUp left them throughout this test, so a call can only come from
    // a notice and not from a changed reading.
    Subscription power = readings.observePower([&] { ++calls; });
    EXPECT_EQ(opened, 1);

    send("add@/devices/usb1\0SUBSYSTEM=usb\0"s);
    time.runUntilIdle();
    EXPECT_EQ(calls, 0);

    // Two notices waiting together are one change.
    send("change@/devices/BAT0\0SUBSYSTEM=power_supply\0"s);
    send("change@/devices/AC\0SUBSYSTEM=power_supply\0"s);
    time.runUntilIdle();
    EXPECT_EQ(calls, 1);

    // Ending it closes the notice socket: nothing is left to hear.
    power.reset();
    const std::string late = "change@/devices/BAT0\0SUBSYSTEM=power_supply\0"s;
    // The write fails because the other end of the pair is closed, which shows that the readings
    // gave up the descriptor they were handed.
    EXPECT_LT(write(ends[1], late.data(), late.size()), 0);
    time.advance(LinuxReadings::pollInterval * 3);
    EXPECT_EQ(calls, 1);
}

TEST_F(PowerNoticeTest, ThePollPassesOnOnlyAChangedReading) {
    int calls = 0;
    Subscription power = readings.observePower([&] { ++calls; });
    time.advance(LinuxReadings::pollInterval * 2);
    EXPECT_EQ(calls, 0);

    tree.supply("BAT0", {{"capacity", "49"}});
    // The clock stands exactly on the second poll, so the next is a full interval away: one unit
    // short of it nothing may be reported, and the last unit brings the call.
    time.advance(LinuxReadings::pollInterval - 1);
    EXPECT_EQ(calls, 0);
    time.advance(1);
    EXPECT_EQ(calls, 1);
    // The reading of 49 is now the one compared against, so further polls that find 49 again stay
    // silent.
    time.advance(LinuxReadings::pollInterval * 2);
    EXPECT_EQ(calls, 1);

    // The charger came and the notice was missed.
    tree.supply("AC", {{"type", "Mains"}, {"online", "1"}});
    // The capacity is still 49. What differs is the power source state, which goes from "Battery
    // Power" to "AC Power".
    time.advance(LinuxReadings::pollInterval);
    EXPECT_EQ(calls, 2);

    power.reset();
    // A drop from 49 to 10 would be reported if the poll were still running, so silence here shows
    // that the reset ended it as well.
    tree.supply("BAT0", {{"capacity", "10"}});
    time.advance(LinuxReadings::pollInterval * 2);
    EXPECT_EQ(calls, 2);
}

TEST_F(PowerNoticeTest, WithoutANoticeSocketThePollStillWatches) {
    // A second reader over the same tree. The fixture's own is never observed here, so its socket
    // end is not handed over and TearDown closes it.
    LinuxReadings deaf(files, time.mainLoop(), tree.options([] { return -1; }));
    int calls = 0;
    Subscription power = deaf.observePower([&] { ++calls; });
    // The battery had no status before, so isCharging goes from unset to true, and that alone is a
    // changed reading.
    tree.supply("BAT0", {{"status", "Charging"}});
    time.advance(LinuxReadings::pollInterval);
    EXPECT_EQ(calls, 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
