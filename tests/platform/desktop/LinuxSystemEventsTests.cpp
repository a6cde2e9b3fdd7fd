// The real sources of system events: the clock set, the time zone changed, the machine woken.
#include "platform/linux/LinuxSystemEvents.h"

#include "platform/linux/LinuxFileWatch.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopServices.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Runs LinuxSystemEvents on a virtual main loop, with a temporary localtime file and clocks the
// tests steer, and records the events it reports in heard. The constructor puts these sources in
// and subscribes, so a test only has to change one of them, let the loop run and compare heard.
class LinuxSystemEventsTest : public ::testing::Test {
  protected:
    LinuxSystemEventsTest() {
        temp.write("etc/localtime", "UTC0\n");
        LinuxSystemEventSources sources;
        sources.localtime = temp / "etc/localtime";
        // Fails one read the way a Linux timer descriptor does when the clock is set under it: -1
        // with ECANCELED. The flag clears itself, so the read after that reaches the real
        // descriptor.
        sources.readTimer = [this](int fd, void *buffer, std::size_t size) -> ssize_t {
            if (cancelNextRead) {
                cancelNextRead = false;
                errno = ECANCELED;
                return -1;
            }
            return ::read(fd, buffer, size);
        };
        // Both clocks share one virtual now, so their difference is exactly asleep, and raising it
        // looks like sleep that the monotonic clock did not count.
        sources.bootTime = [this] { return time.now() + asleep; };
        sources.monotonic = [this] { return time.now(); };
        events =
            std::make_unique<LinuxSystemEvents>(std::make_unique<sim::DesktopSystemEvents>(desktop),
                                                time.mainLoop(), watch, std::move(sources));
        for (const SystemEvent event : {SystemEvent::systemClockChanged,
                                        SystemEvent::timeZoneChanged, SystemEvent::didWake}) {
            subscriptions.push_back(events->subscribe(
                event, [this, event](const SystemEventInfo &) { heard.push_back(event); }));
        }
    }

    TemporaryFolder temp;
    // Order matters: desktop and watch are built on this loop, and events, declared after them, is
    // destroyed before them.
    sim::VirtualTime time;
    std::shared_ptr<sim::Desktop> desktop =
        sim::Desktop::live(sim::DesktopWorld::standard(), time.mainLoop(), time.clock());
    LinuxFileWatch watch{time.mainLoop()};
    bool cancelNextRead = false;
    double asleep = 100; // seconds the machine slept before the test
    std::unique_ptr<LinuxSystemEvents> events;
    std::vector<Subscription> subscriptions;
    std::vector<SystemEvent> heard;
};

TEST_F(LinuxSystemEventsTest, ACancelledClockTimerIsTheClockSet) {
    events->readClockTimer(); // nothing to read: nothing happened
    time.runUntilIdle();
    EXPECT_TRUE(heard.empty());
    cancelNextRead = true;
    events->readClockTimer();
    time.runUntilIdle();
    // Comparing the whole list also shows that the other two subscribed events stayed silent.
    EXPECT_EQ(heard, std::vector<SystemEvent>{SystemEvent::systemClockChanged});
    // Armed again: the next read finds nothing.
    events->readClockTimer();
    time.runUntilIdle();
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(LinuxSystemEventsTest, AReplacedLocaltimeIsATimeZoneChange) {
    temp.write("etc/localtime.new", "CET-1CEST\n");
    ASSERT_EQ(rename((temp / "etc/localtime.new").c_str(), (temp / "etc/localtime").c_str()), 0);
    // A neighbour in the same folder changes too, and must not add a second event.
    temp.write("etc/other", "x");
    time.runUntilIdle();
    EXPECT_EQ(heard, std::vector<SystemEvent>{SystemEvent::timeZoneChanged});
}

TEST_F(LinuxSystemEventsTest, AGapThatGrewByMoreThanTwoSecondsIsAWake) {
    time.advance(5); // a check: the gap stayed
    asleep += 2;     // 2 s more: not yet sleep
    time.advance(5);
    EXPECT_TRUE(heard.empty());
    // The gap goes from 102 to 104.5, which is 2.5 s more than at the last check and so over the
    // limit that exactly 2 did not pass.
    asleep += 2.5;
    time.advance(5);
    EXPECT_EQ(heard, std::vector<SystemEvent>{SystemEvent::didWake});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
