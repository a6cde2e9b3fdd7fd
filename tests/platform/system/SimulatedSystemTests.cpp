// The simulated processes, signals, plug-ins and login item of a test's platform.
#include "platform/sim/SimulatedProcesses.h"
#include "platform/sim/SimulatedSignals.h"
#include "platform/sim/SimulatedSystemServices.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(SimulatedProcesses, TheTestsTableAnswersAndSpawnsAreLogged) {
    CallLog log;
    // The 400 is the simulated process itself: it is listed below without having been added.
    SimulatedProcesses processes(log, 400, 501);
    processes.add({.pid = 77,
                   .arguments = {"moorlane"},
                   .executable = "/opt/moorlane",
                   .startTicks = 5000,
                   .startTime = 1767225600});
    EXPECT_TRUE(processes.isAlive(77));
    // The identifiers come in ascending order, not in the order they were entered.
    EXPECT_EQ(processes.processIDs(), (std::vector<std::int32_t>{77, 400}));
    EXPECT_EQ(processes.startTicks(77), 5000u);
    EXPECT_EQ(processes.arguments(77), (std::vector<std::string>{"moorlane"}));
    processes.end(77);
    EXPECT_FALSE(processes.isAlive(77));
    // An ended process has no start ticks, which is told apart from a start at 0.
    EXPECT_EQ(processes.startTicks(77), std::nullopt);
    EXPECT_EQ(processes.processIDs(), (std::vector<std::int32_t>{400}));

    const auto spawned = processes.spawnDetached("/usr/bin/xdg-open", {"xdg-open", "a b"});
    ASSERT_TRUE(spawned.ok());
    // A spawned process joins the same table, so the queries answer for it as they do for an added
    // one.
    EXPECT_TRUE(processes.isAlive(*spawned));
    EXPECT_EQ(processes.executable(*spawned), Path("/usr/bin/xdg-open"));
    // In place of ending the test binary, exitNow throws Exited with the status, so code after the
    // call stays unreached as it would in a real exit.
    try {
        processes.exitNow(3);
        ADD_FAILURE() << "exitNow returned";
    } catch (const Exited &exited) {
        EXPECT_EQ(exited.status, 3);
    }
    // Spawning and exiting are logged; adding, ending and asking are not. The spawn's entry ends
    // with the new process identifier as its result.
    EXPECT_EQ(log.calls(), (std::vector<LoggedCall>{{"processes",
                                                     "spawnDetached",
                                                     {"/usr/bin/xdg-open", "xdg-open", "a b"},
                                                     std::to_string(*spawned)},
                                                    {"processes", "exitNow", {"3"}}}));
}

TEST(SimulatedSignals, SignalsRunOnTheLoopAndTheWatchdogKeepsItsFirstDeadline) {
    VirtualTime time;
    CallLog log;
    SimulatedSignals signals(time.mainLoop(), time.clock(), log);
    signals.blockEarly({SIGTERM, SIGINT, SIGHUP});
    std::vector<int> received;
    auto taken =
        signals.takeOver({SIGTERM, SIGINT}, [&](int signal) { received.push_back(signal); });
    EXPECT_TRUE(signals.deliver(SIGTERM));
    EXPECT_TRUE(received.empty()); // on the loop, not inside the delivery
    // SIGHUP was blocked early but not taken over, so no handler accepts it.
    EXPECT_FALSE(signals.deliver(SIGHUP));
    time.runUntilIdle();
    EXPECT_EQ(received, std::vector<int>{SIGTERM});

    const double armed = time.now();
    signals.armExitWatchdog(2.0, 0);
    // The second arming has the shorter deadline on purpose. If it replaced the first, the
    // watchdog would fire after 0.5 s with status 7, yet nothing has happened at 1.999 s.
    signals.armExitWatchdog(0.5, 7);
    time.advance(1.999);
    EXPECT_EQ(signals.watchdogExit(), std::nullopt);
    time.advance(0.001);
    ASSERT_TRUE(signals.watchdogExit().has_value());
    EXPECT_EQ(signals.watchdogExit()->status, 0);
    // The deadline counts from the arming, not from the start of the virtual clock.
    EXPECT_DOUBLE_EQ(signals.watchdogExit()->at, armed + 2.0);

    // Dropping the handle ends the takeover, so SIGINT, which was covered until now, is refused.
    taken.reset();
    EXPECT_FALSE(signals.deliver(SIGINT));
}

// Nothing calls this; its address stands in for a plug-in's symbol.
int fakeEntry() { return 7; }

TEST(SimulatedSystemServices, PluginsAreTheRegisteredFakesAndTheLoginItemAFlag) {
    CallLog log;
    SimulatedPlugins plugins(log);
    plugins.add("/Moorlane.app/Wendrel.so",
                {{"wendrel_start", reinterpret_cast<void *>(&fakeEntry)}});
    const auto plugin = plugins.load("/Moorlane.app/Wendrel.so");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->symbol("wendrel_start"), reinterpret_cast<void *>(&fakeEntry));
    EXPECT_EQ(plugin->symbol("other"), nullptr);
    // A path that was not registered gives null, and the attempt is still logged, as "refused".
    EXPECT_EQ(plugins.load("/elsewhere.so"), nullptr);

    SimulatedLoginItems loginItems(log);
    EXPECT_FALSE(loginItems.isEnabled());
    EXPECT_TRUE(loginItems.setEnabled(true).ok());
    EXPECT_TRUE(loginItems.isEnabled());
    EXPECT_EQ(log.calls("plugins").back(),
              (LoggedCall{"plugins", "load", {"/elsewhere.so"}, "refused"}));
    // The two isEnabled calls leave no entry, so the change is the whole log.
    EXPECT_EQ(log.calls("loginItems"),
              (std::vector<LoggedCall>{{"loginItems", "setEnabled", {"true"}}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
