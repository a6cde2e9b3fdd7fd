// The widget ticker on virtual time with fixed sources and the owner's hooks recorded: when it
// runs and wakes, which hook a change calls, the countdown through a whole minute and through
// sleep, the address switch, the placeholders, and the day's turn announced at local midnight.
#include "Moorlane/widgets/DayChangeNotifier.h"
#include "Moorlane/widgets/WidgetTicker.h"

#include "Moorlane/support/LocaleFormatModule.h"
#include "Moorlane/widgets/AIUsageSource.h"
#include "Moorlane/widgets/InformationWidgetSource.h"
#include "Moorlane/widgets/PowerSource.h"
#include "Moorlane/widgets/SystemLoadSource.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopServices.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::SystemEvent;

// The application's locale data, as it loads it from beside the program: zones and calendars
// as the faces really read them. Loaded once; the module stays for the process.
class WithLocaleData : public ::testing::Test {
  protected:
    void SetUp() override {
        static const LocaleFormatEntryPoints *const points = [] {
            SimulatedApplication app;
            app.record->plugins = std::make_unique<platform::LinuxPluginLoader>();
            app.record->processes = std::make_unique<platform::LinuxProcesses>();
            return LocaleFormatModule::loadBesideExecutable();
        }();
        ASSERT_NE(points, nullptr);
        LocaleFormat::install(points);
    }
    void TearDown() override { LocaleFormat::install(nullptr); }
};

class CountingLoad final : public SystemLoadSource {
  public:
    SystemLoadReading reading() override {
        ++reads;
        return SystemLoadReading(cpu, 50);
    }
    std::optional<std::int64_t> cpu = 10;
    int reads = 0;
};

class NoUsage final : public AIUsageSource {
  public:
    std::optional<AIUsageReading> reading(DockWidget) override { return std::nullopt; }
};

class ScriptedInformation final : public InformationWidgetSource {
  public:
    std::optional<std::int64_t> gpuPercent() override { return gpu; }
    std::vector<BluetoothBatteryReading> bluetoothBatteries() override { return devices; }
    std::vector<LocalInterfaceAddress> localAddresses() override { return {}; }
    std::optional<std::int64_t> gpu;
    std::vector<BluetoothBatteryReading> devices;
};

class WidgetTickerTest : public WithLocaleData {
  protected:
    WidgetTickerTest() {
        auto powerSource = std::make_unique<FixedPowerSource>(BatteryReading(80, false));
        auto loadSource = std::make_unique<CountingLoad>();
        auto informationSource = std::make_unique<ScriptedInformation>();
        power = powerSource.get();
        load = loadSource.get();
        information = informationSource.get();
        ticker = WidgetTicker::make({.power = std::move(powerSource),
                                     .load = std::move(loadSource),
                                     .usage = std::make_unique<NoUsage>(),
                                     .information = std::move(informationSource)},
                                    {.loop = &time.mainLoop(),
                                     .events = &events,
                                     .now = [this] { return time.clock().wall(); },
                                     .elapsedTime = [this] { return time.clock().continuous(); },
                                     .locale = [this] { return locale; }});
        ticker->onChange = [this] { ++rebuilds; };
        ticker->onLoadChange = [this] { ++redraws; };
    }

    // Runs what is queued, and gives the rebuilds and redraws called since the last look.
    std::pair<int, int> hooks() {
        time.runUntilIdle();
        return {std::exchange(rebuilds, 0), std::exchange(redraws, 0)};
    }

    // Texts are looked up in the installed application's bundle.
    SimulatedApplication app;
    platform::sim::VirtualTime &time = app.time;
    platform::SystemEvents &events = *app.record->systemEvents;
    WidgetLocale locale{.locale = "en_US", .calendar = {.identifier = "gregorian"}};
    FixedPowerSource *power = nullptr;
    CountingLoad *load = nullptr;
    ScriptedInformation *information = nullptr;
    std::shared_ptr<WidgetTicker> ticker;
    int rebuilds = 0;
    int redraws = 0;
};

TEST_F(WidgetTickerTest, RunsWhileActiveAndWakesForTheEarliestChange) {
    ticker->update({DockWidget::clock, DockWidget::cpu}, true);
    EXPECT_TRUE(ticker->isRunning());
    // The load is read once for the whole pass, and the wake is the CPU's in 3 s.
    EXPECT_EQ(load->reads, 1);
    EXPECT_DOUBLE_EQ(*ticker->timerDelay(), 3.05);
    // The clock's first face does not update in place: one rebuild, which absorbs the redraw.
    EXPECT_EQ(hooks(), std::make_pair(1, 0));

    // The same set again does nothing at all.
    ticker->update({DockWidget::clock, DockWidget::cpu}, true);
    EXPECT_EQ(load->reads, 1);
    EXPECT_EQ(hooks(), std::make_pair(0, 0));

    // A new CPU figure at the wake is a redraw in place; the clock has not turned yet.
    load->cpu = 70;
    time.advance(3.05);
    EXPECT_EQ(load->reads, 2);
    EXPECT_EQ(ticker->face(DockWidget::cpu).meter, 70);
    EXPECT_EQ(hooks(), std::make_pair(0, 1));

    // While running, a face comes from the cache without touching a source.
    ticker->face(DockWidget::cpu);
    EXPECT_EQ(load->reads, 2);

    // The minute's end comes before the next CPU wake only at the minute's turn.
    time.advance(60);
    EXPECT_GE(load->reads, 20);

    ticker->update({DockWidget::clock, DockWidget::cpu}, false);
    EXPECT_FALSE(ticker->isRunning());
    EXPECT_FALSE(ticker->hasTimer());
    const int reads = load->reads;
    time.advance(120);
    EXPECT_EQ(load->reads, reads);
}

// A CPU figure needs two readings, the first only setting its baseline: until the refresh
// after the start has read the load again, the first readings are still awaited.
TEST_F(WidgetTickerTest, TheFirstReadingsAreAwaitedUntilTheLoadWasReadTwice) {
    EXPECT_FALSE(ticker->awaitingFirstReadings()) << "awaited before it runs";
    ticker->update({DockWidget::clock, DockWidget::cpu}, true);
    EXPECT_TRUE(ticker->awaitingFirstReadings());
    time.advance(1);
    EXPECT_TRUE(ticker->awaitingFirstReadings());
    time.advance(2.05);
    EXPECT_FALSE(ticker->awaitingFirstReadings());
    // Later starts count from the baseline kept since.
    ticker->update({DockWidget::cpu}, false);
    ticker->update({DockWidget::cpu}, true);
    EXPECT_FALSE(ticker->awaitingFirstReadings());
}

TEST_F(WidgetTickerTest, KindsThatChangeOnEventsSetNoTimer) {
    ticker->update({DockWidget::battery}, true);
    EXPECT_FALSE(ticker->hasTimer());
    EXPECT_TRUE(power->onChange) << "the battery is observed while shown";
    hooks();
    power->current = BatteryReading(79, false);
    power->onChange();
    EXPECT_EQ(ticker->face(DockWidget::battery).value.find("79"), 0U);
    EXPECT_EQ(hooks(), std::make_pair(1, 0));

    ticker->update({DockWidget::ipAddress}, true);
    EXPECT_FALSE(power->onChange) << "observing ends with the battery tile";
    EXPECT_FALSE(ticker->hasTimer());
    hooks();
    EXPECT_EQ(ticker->face(DockWidget::ipAddress).value, "Off");
    ticker->setLocalAddressesEnabled(true);
    const WidgetFace on = ticker->face(DockWidget::ipAddress);
    EXPECT_EQ(on.value, "On");
    EXPECT_EQ(on.spoken, "Local addresses enabled");
    EXPECT_EQ(hooks(), std::make_pair(0, 1));
    EXPECT_FALSE(ticker->hasTimer());
}

TEST_F(WidgetTickerTest, HooksComeOncePerTurnAndNeverFromInsideARefresh) {
    ticker->update({DockWidget::timer, DockWidget::gpu}, true);
    hooks();
    // Two in-place changes in one turn: one redraw, queued rather than called.
    information->gpu = 30;
    ticker->startCountdown(5);
    ticker->toggleCountdown();
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(hooks(), std::make_pair(0, 1));

    // A kind that does not update in place, in the same turn as one that does: the rebuild
    // absorbs the redraw.
    ticker->update({DockWidget::timer, DockWidget::gpu, DockWidget::date}, true);
    ticker->resetCountdown();
    EXPECT_EQ(hooks(), std::make_pair(1, 0));

    // A ticker that is gone when its queued hook runs is ignored.
    ticker->startCountdown(7);
    ticker.reset();
    EXPECT_EQ(hooks(), std::make_pair(0, 0));
}

TEST_F(WidgetTickerTest, TheCountdownShowsEverySecondOfAMinuteAndFinishes) {
    ticker->update({DockWidget::timer}, true);
    ticker->startCountdown(1);
    WidgetFace face = ticker->face(DockWidget::timer);
    EXPECT_EQ(face.top, "Running");
    EXPECT_EQ(face.value, "1:00");
    EXPECT_EQ(face.symbol, "timer");
    EXPECT_EQ(face.spoken, "Running, 1:00");

    std::vector<std::string> shown{face.value};
    for (int wake = 0; wake < 200 && ticker->hasTimer(); ++wake) {
        time.advance(*ticker->timerDelay());
        const std::string value = ticker->face(DockWidget::timer).value;
        if (value != shown.back()) {
            shown.push_back(value);
        }
    }
    ASSERT_EQ(shown.size(), 61U);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto left = static_cast<int>(60 - i);
        EXPECT_EQ(shown[i], std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") +
                                std::to_string(left % 60));
    }
    face = ticker->face(DockWidget::timer);
    EXPECT_EQ(face.top, "Finished");
    EXPECT_FALSE(ticker->hasTimer()) << "a finished countdown is no longer ticked";

    // Toggling a finished countdown starts it again from its full length.
    ticker->toggleCountdown();
    EXPECT_EQ(ticker->face(DockWidget::timer).value, "1:00");
    EXPECT_TRUE(ticker->countdownRunning());
}

TEST_F(WidgetTickerTest, TheCountdownCommands) {
    ticker->update({DockWidget::timer}, true);
    EXPECT_EQ(ticker->face(DockWidget::timer).top, "Paused");
    EXPECT_EQ(ticker->face(DockWidget::timer).value, "5:00");

    // Paused with 42.5 s left, it resumes with them.
    ticker->startCountdown(1);
    time.advance(17.5);
    ticker->toggleCountdown();
    EXPECT_FALSE(ticker->countdownRunning());
    EXPECT_FALSE(ticker->hasTimer());
    time.advance(100);
    EXPECT_EQ(ticker->face(DockWidget::timer).value, "0:43");
    ticker->toggleCountdown();
    EXPECT_EQ(ticker->face(DockWidget::timer).top, "Running");
    EXPECT_EQ(ticker->face(DockWidget::timer).value, "0:43");

    ticker->startCountdown(25);
    ticker->resetCountdown();
    EXPECT_EQ(ticker->face(DockWidget::timer).top, "Paused");
    EXPECT_EQ(ticker->face(DockWidget::timer).value, "25:00");

    // Out of range, including a count whose seconds would overflow: ignored.
    for (const std::int64_t minutes : {std::int64_t{0}, std::int64_t{1441}, std::int64_t{-5},
                                       std::numeric_limits<std::int64_t>::max()}) {
        ticker->startCountdown(minutes);
        EXPECT_EQ(ticker->face(DockWidget::timer).value, "25:00") << minutes;
        EXPECT_FALSE(ticker->countdownRunning());
    }
    ticker->startCountdown(1440);
    EXPECT_EQ(ticker->face(DockWidget::timer).value, "1440:00");
}

TEST_F(WidgetTickerTest, TheCountdownRunsThroughSleepAndTheFaceFollowsTheWake) {
    ticker->update({DockWidget::timer}, true);
    ticker->startCountdown(10);
    hooks();
    // Ten minutes asleep: the continuous clock moved on, the loop did not.
    time.setContinuousOffset(300);
    events.post(SystemEvent::didWake);
    EXPECT_EQ(hooks(), std::make_pair(0, 1));
    EXPECT_EQ(ticker->face(DockWidget::timer).value, "5:00");
}

TEST_F(WidgetTickerTest, LocaleZoneAndDayChangesRefreshAndRescheduleAtOnce) {
    time.setWall(1767225600 + 30); // 00:00:30 UTC
    ticker->update({DockWidget::clock}, true);
    EXPECT_DOUBLE_EQ(*ticker->timerDelay(), 30.05);
    const WidgetFace utc = ticker->face(DockWidget::clock);
    hooks();

    locale.calendar.timeZone = "Asia/Kolkata"; // half an hour off the minute's turn, too
    events.post(SystemEvent::timeZoneChanged);
    EXPECT_EQ(hooks(), std::make_pair(1, 0));
    EXPECT_NE(ticker->face(DockWidget::clock), utc);
    EXPECT_TRUE(ticker->hasTimer());

    ticker->update({DockWidget::clock, DockWidget::memory}, true);
    for (const SystemEvent event :
         {SystemEvent::localeChanged, SystemEvent::systemClockChanged, SystemEvent::dayChanged}) {
        const int reads = load->reads;
        events.post(event);
        time.runUntilIdle();
        EXPECT_EQ(load->reads, reads + 1) << "refreshed on the event";
    }
    // Stopped, it no longer listens.
    ticker->stop();
    const int reads = load->reads;
    events.post(SystemEvent::localeChanged);
    time.runUntilIdle();
    EXPECT_EQ(load->reads, reads);
}

TEST_F(WidgetTickerTest, AKindThatLeftKeepsItsFaceUntilTheNextRefresh) {
    information->gpu = 20;
    ticker->update({DockWidget::gpu, DockWidget::clock}, true);
    ticker->update({DockWidget::clock}, true);
    information->gpu = 90;
    EXPECT_EQ(ticker->face(DockWidget::gpu).meter, 20);
    ticker->update({DockWidget::gpu, DockWidget::clock}, true);
    EXPECT_EQ(ticker->face(DockWidget::gpu).meter, 90);
}

TEST_F(WidgetTickerTest, GpuAndBluetoothFacesAndTheirPlaceholders) {
    WidgetFace face = ticker->face(DockWidget::gpu);
    EXPECT_EQ(face.top, "GPU");
    EXPECT_EQ(face.value, "\u2026");
    EXPECT_EQ(face.spoken, "GPU load unavailable");
    EXPECT_FALSE(face.meter);

    face = ticker->face(DockWidget::bluetoothBattery);
    EXPECT_EQ(face.top, "Bluetooth");
    EXPECT_EQ(face.value, "\u2026");
    EXPECT_EQ(face.symbol, "battery.0percent");
    EXPECT_EQ(face.spoken, "No battery level available");

    information->devices = {
        {"Keyboard", 40}, {"Mouse", 20}, {"Pad", std::nullopt}, {"Trackpad", 20}};
    face = ticker->face(DockWidget::bluetoothBattery);
    EXPECT_EQ(face.top, "Mouse") << "the lowest, the first of equals";
    EXPECT_EQ(face.symbol, "battery.100percent");
    EXPECT_EQ(face.spoken, "Mouse, " + face.value);
    EXPECT_NE(face.value.find("20"), std::string::npos);
}

TEST(WidgetLocaleTest, TheSessionLocaleComesFromTheEnvironment) {
    const struct {
        std::map<std::string, std::string> environment;
        std::string locale;
    } cases[] = {
        {{{"LC_ALL", "de_DE.UTF-8@euro"}, {"LANG", "fr_FR"}}, "de_DE"},
        {{{"LC_ALL", ""}, {"LC_TIME", "ja_JP.UTF-8"}, {"LANG", "fr_FR"}}, "ja_JP"},
        {{{"LANG", "pt_BR"}}, "pt_BR"},
        {{{"LANG", "C.UTF-8"}}, "en_US_POSIX"},
        {{}, "en_US_POSIX"},
    };
    for (const auto &row : cases) {
        const WidgetLocale locale = WidgetTicker::environmentLocale(row.environment, "Europe/Oslo");
        EXPECT_EQ(locale.locale, row.locale);
        EXPECT_EQ(locale.calendar.timeZone, "Europe/Oslo");
    }
}

using DayChangeNotifierTest = WithLocaleData;

TEST_F(DayChangeNotifierTest, AnnouncesEachLocalMidnightAndFollowsTheClockAndZone) {
    platform::sim::VirtualTime time;
    const auto desktop = platform::sim::Desktop::live(platform::sim::DesktopWorld::standard(),
                                                      time.mainLoop(), time.clock());
    platform::sim::DesktopSystemEvents events(desktop);
    int turns = 0;
    const platform::Subscription heard =
        events.subscribe(SystemEvent::dayChanged, [&](const auto &) { ++turns; });

    time.setWall(1767225600 + 86400 - 10); // 23:59:50 UTC
    DayChangeNotifier days(time.clock(), time.mainLoop(), events);
    EXPECT_EQ(days.nextTurn(), 1767225600 + 86400);
    time.advance(9.9);
    EXPECT_EQ(turns, 0);
    time.advance(0.2);
    EXPECT_EQ(turns, 1);
    time.advance(86400);
    EXPECT_EQ(turns, 2) << "armed again for the next midnight";

    // The clock set back an hour before midnight: the old wake would come an hour early.
    time.setWall(*days.nextTurn() - 3600);
    events.post(SystemEvent::systemClockChanged);
    time.advance(3599);
    EXPECT_EQ(turns, 2);
    time.advance(2);
    EXPECT_EQ(turns, 3);

    // A zone five and a half hours ahead moves the next midnight.
    time.setTimeZone("Asia/Kolkata");
    events.post(SystemEvent::timeZoneChanged);
    time.runUntilIdle();
    EXPECT_EQ(std::fmod(*days.nextTurn() + 19800, 86400), 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
