// The information tiles' own context-menu entries and clicks, over a ticker with scripted
// readings: the entries of each kind in order, the countdown commands chosen through the
// simulated menus, the Bluetooth and address lists, the address alert declined and accepted,
// and what a click opens with and without the related applications installed.
#include "Moorlane/kit/ActionMenuItem.h"
#include "Moorlane/widgets/AIUsageSource.h"
#include "Moorlane/widgets/InformationWidgetMenu.h"
#include "Moorlane/widgets/InformationWidgetSource.h"
#include "Moorlane/widgets/PowerSource.h"
#include "Moorlane/widgets/SystemLoadSource.h"
#include "Moorlane/widgets/WidgetActions.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "core/widgets/WidgetContent.h"
#include "foundation/RawEnum.h"
#include "platform/desktop/Dialogs.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::MenuScript;

// Menus and clicks of the information tiles are compared as exact text over a real ticker, whose
// sources return canned readings and whose loop and clocks belong to the simulated application.
// The fixture builds that ticker, and tests change its device and address lists through a raw
// pointer between two menus. Commands run through the simulated menu host or through
// WidgetActions. Their effects are read back from the ticker, from a freshly built menu or from
// the desktop's call log.
class SteadyLoad final : public SystemLoadSource {
  public:
    SystemLoadReading reading() override { return SystemLoadReading(10, 50); }
};

// Has no reading for any widget, so the codex and claude kinds are tested without usage data.
class NoUsageFiles final : public AIUsageSource {
  public:
    std::optional<AIUsageReading> reading(DockWidget) override { return std::nullopt; }
};

// Both lists are public and returned as copies, so a test can change them after the ticker has
// taken the source over, and the next menu shows the change.
class ListedInformation final : public InformationWidgetSource {
  public:
    std::optional<std::int64_t> gpuPercent() override { return 20; }
    std::vector<BluetoothBatteryReading> bluetoothBatteries() override { return devices; }
    std::vector<LocalInterfaceAddress> localAddresses() override { return addresses; }
    std::vector<BluetoothBatteryReading> devices;
    std::vector<LocalInterfaceAddress> addresses;
};

// A menu as lines: "(off)" after a disabled entry, " ▸" after a submenu holder.
std::vector<std::string> lines(const platform::Menu &menu) {
    std::vector<std::string> out;
    for (const auto &item : menu.items) {
        std::string line = item->title;
        if (!item->enabled) {
            line += " (off)";
        }
        // Tested after the enabled state, so a disabled holder would read "Title (off) ▸" in that
        // order.
        if (item->submenu) {
            line += " ▸";
        }
        out.push_back(line);
    }
    return out;
}

// Starts with a machine that has no battery; a test that needs one replaces the ticker.
class WidgetMenus : public ::testing::Test {
  protected:
    WidgetMenus() { ticker = makeTicker(std::nullopt); }

    // Builds a ticker with fresh sources and points information at the new list source. Lists
    // filled in before a second call are not carried over. The clock callbacks capture this, so
    // the ticker must not outlive the fixture.
    std::shared_ptr<WidgetTicker> makeTicker(std::optional<BatteryReading> battery) {
        auto source = std::make_unique<ListedInformation>();
        // Taken before the move below, which leaves source empty.
        information = source.get();
        return WidgetTicker::make({.power = std::make_unique<FixedPowerSource>(battery),
                                   .load = std::make_unique<SteadyLoad>(),
                                   .usage = std::make_unique<NoUsageFiles>(),
                                   .information = std::move(source)},
                                  {.loop = &app.time.mainLoop(),
                                   .now = [this] { return app.time.clock().wall(); },
                                   .elapsedTime = [this] { return app.time.clock().continuous(); },
                                   .locale = [] { return WidgetLocale{.locale = "en_US"}; }});
    }
    // Builds the entries anew on every call, so a test sees the current state by calling it again.
    // A test that keeps pointers into the menu has to hold the returned pointer as well.
    std::shared_ptr<platform::Menu> menu(DockWidget widget) {
        auto made = std::make_shared<platform::Menu>();
        InformationWidgetMenu::append(*made, widget, ticker);
        return made;
    }
    // Pops the menu up and chooses along the path, as the user would.
    void choose(DockWidget widget, std::vector<std::string> path) {
        auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
        // The script has to be queued before the menu pops up, because popUp is what plays it.
        menus.play(MenuScript().choose(std::move(path)));
        menus.popUp(menu(widget), {});
        // Lets any work left on the loop finish before the caller checks the result.
        app.time.runUntilIdle();
    }
    // Has to be called before the action that shows the alert. An alert without a queued answer
    // counts as declined in the address test.
    void answerNextAlert(int response) {
        app.desktop->queueAlert({.answer = {.response = response}});
    }
    // Collects the message of each modal alert so far, oldest first. The log is never cleared
    // here, so a test looks at back() for the latest one.
    std::vector<std::string> alertTexts() {
        std::vector<std::string> texts;
        for (const auto &call : app.desktop->log().calls("dialogs")) {
            if (call.name == "runModal") {
                texts.push_back(call.arguments.at(1));
            }
        }
        return texts;
    }

    // Declared before the ticker and therefore destroyed after it, since the ticker's callbacks
    // reach this object's loop and clocks.
    SimulatedApplication app;
    // Not owned: the source belongs to the ticker, and this pointer dangles once that ticker is
    // gone.
    ListedInformation *information = nullptr;
    std::shared_ptr<WidgetTicker> ticker;
};

// Covers three outcomes: kinds that append nothing, kinds whose one entry is a disabled note, and
// the battery kind, whose note depends on the machine.
TEST_F(WidgetMenus, KindsWithoutEntriesAddNothingAndNotesAreDisabled) {
    for (const DockWidget kind : {DockWidget::clock, DockWidget::date, DockWidget::calendar,
                                  DockWidget::weather, DockWidget::cpu, DockWidget::memory,
                                  DockWidget::codex, DockWidget::claude, DockWidget::shelf}) {
        EXPECT_TRUE(menu(kind)->items.empty()) << rawValue(kind);
    }
    EXPECT_EQ(lines(*menu(DockWidget::gpu)),
              (std::vector<std::string>{
                  "Highest reported GPU load. Some drivers do not provide this value. (off)"}));
    EXPECT_EQ(lines(*menu(DockWidget::battery)),
              (std::vector<std::string>{"This Mac has no battery. (off)"}));
    // The power source is handed over when the ticker is made, so a machine with a battery needs a
    // new ticker. With a reading of 80 percent the note disappears.
    ticker = makeTicker(BatteryReading(80, false));
    EXPECT_TRUE(menu(DockWidget::battery)->items.empty()) << "a Mac with a battery";
}

TEST_F(WidgetMenus, TheBluetoothListNamesEachDeviceWithItsLevel) {
    const std::string note =
        "Connected Bluetooth input devices; battery levels depend on the device. (off)";
    EXPECT_EQ(lines(*menu(DockWidget::bluetoothBattery)),
              (std::vector<std::string>{note, "No battery level available (off)"}));
    // An empty list gave the placeholder entry above. A listed device without a level keeps its
    // own line and reads "Unavailable" instead.
    information->devices = {{"Keyboard", 35}, {"Mouse", std::nullopt}};
    // The percentage is formatted with the same function and session locale rather than written
    // out, so the expectation holds whatever locale the tests run in.
    EXPECT_EQ(
        lines(*menu(DockWidget::bluetoothBattery)),
        (std::vector<std::string>{
            note,
            "Keyboard: " + WidgetContent::percentText(35, WidgetTicker::sessionLocale()) + " (off)",
            "Mouse: Unavailable (off)"}));
}

TEST_F(WidgetMenus, TheCountdownEntriesFollowItsStateAndStartIt) {
    const auto idle = menu(DockWidget::timer);
    EXPECT_EQ(lines(*idle),
              (std::vector<std::string>{
                  "One countdown for all docks; resets when the app quits. (off)",
                  "Start or Resume Countdown", "Start Countdown ▸", "Reset Countdown"}));
    // A reference into the idle menu, which has to stay alive while the submenu is checked.
    const auto &lengths = idle->items[2]->submenu;
    // With automatic enabling on, the menu host could override the enabled state set on the
    // entries.
    EXPECT_FALSE(lengths->autoenablesItems);
    EXPECT_EQ(lines(*lengths),
              (std::vector<std::string>{"1 min", "5 min", "15 min", "25 min", "60 min"}));
    // The cast is unchecked, so entry 1 has to be an ActionMenuItem; entry 0 is the note.
    const auto *command = static_cast<const ActionMenuItem *>(idle->items[1].get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->preferredImageVisibility, std::nullopt) << "not sent before version 27";
    // The version is changed before a second menu is built, because the entry checked above was
    // made under the earlier one.
    app.record->systemMajorVersion = 27;
    const auto later = menu(DockWidget::timer);
    const auto *newer = static_cast<const ActionMenuItem *>(later->items[1].get());
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->preferredImageVisibility, 1);

    // The path names the submenu holder first and then the length. 25 minutes are 25 × 60 = 1500
    // seconds, and the virtual clock has not been advanced yet, so all of them are still shown.
    choose(DockWidget::timer, {"Start Countdown", "25 min"});
    EXPECT_TRUE(ticker->countdownRunning());
    EXPECT_EQ(ticker->countdownShownSeconds(), 1500) << "starts at once";
    EXPECT_EQ(menu(DockWidget::timer)->items[1]->title, "Pause Countdown");
    // Ten seconds of virtual time leave 1500 − 10 = 1490, and pausing keeps that figure.
    app.time.advance(10);
    choose(DockWidget::timer, {"Pause Countdown"});
    EXPECT_FALSE(ticker->countdownRunning());
    EXPECT_EQ(ticker->countdownShownSeconds(), 1490);
    EXPECT_EQ(menu(DockWidget::timer)->items[1]->title, "Start or Resume Countdown");
    // Resetting goes back from 1490 to the full 1500 seconds and leaves the countdown stopped.
    choose(DockWidget::timer, {"Reset Countdown"});
    EXPECT_FALSE(ticker->countdownRunning());
    EXPECT_EQ(ticker->countdownShownSeconds(), 1500);

    // A command of a menu that outlived its ticker does nothing.
    const auto stale = menu(DockWidget::timer);
    ticker.reset();
    stale->items[1]->handler();
}

// Walks through one consent cycle: hidden, declined twice, accepted, listed, and hidden again. The
// ticker keeps the choice, so the menu and the click on the tile follow the same state.
TEST_F(WidgetMenus, AddressesStayHiddenUntilTheUserAgreesInTheAlert) {
    information->addresses = {{"en0", "192.168.1.20"}, {"en1", "10.0.0.4"}};
    const std::vector<std::string> hidden{
        "Local addresses are hidden. No external service is contacted. (off)",
        "Show Local Addresses…"};
    EXPECT_EQ(lines(*menu(DockWidget::ipAddress)), hidden);

    // Declined by default, then cancelled: still hidden.
    choose(DockWidget::ipAddress, {"Show Local Addresses…"});
    // The first button is the one that declines; the second, answered further down, shows the
    // addresses.
    answerNextAlert(platform::Alert::firstButton);
    choose(DockWidget::ipAddress, {"Show Local Addresses…"});
    EXPECT_FALSE(ticker->localAddressesEnabled());
    EXPECT_EQ(lines(*menu(DockWidget::ipAddress)), hidden);
    // Both attempts must have raised an alert, so one refusal does not silence the question.
    ASSERT_EQ(alertTexts().size(), 2U);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The rest of the message is left open.
    EXPECT_EQ(alertTexts()[0].rfind("Show addresses assigned to this Mac’s local network", 0), 0U);

    answerNextAlert(platform::Alert::firstButton + 1);
    choose(DockWidget::ipAddress, {"Show Local Addresses…"});
    EXPECT_TRUE(ticker->localAddressesEnabled());
    EXPECT_EQ(lines(*menu(DockWidget::ipAddress)),
              (std::vector<std::string>{"Hide Local Addresses", "en0: 192.168.1.20 (off)",
                                        "en1: 10.0.0.4 (off)"}));

    // Shown: the alert lists them; a click on the tile does the same.
    WidgetActions::open(DockWidget::ipAddress, ticker.get());
    EXPECT_EQ(alertTexts().back(), "en0: 192.168.1.20\nen1: 10.0.0.4");
    // Consent stays given when the addresses vanish: the click and the menu then report that no
    // interface is active, and the entry to hide them remains.
    information->addresses.clear();
    WidgetActions::open(DockWidget::ipAddress, ticker.get());
    EXPECT_EQ(alertTexts().back(), "No active network interface");
    EXPECT_EQ(
        lines(*menu(DockWidget::ipAddress)),
        (std::vector<std::string>{"Hide Local Addresses", "No active network interface (off)"}));

    // No answer is queued for this step: hiding takes effect without the user's consent.
    choose(DockWidget::ipAddress, {"Hide Local Addresses"});
    EXPECT_FALSE(ticker->localAddressesEnabled());
}

TEST_F(WidgetMenus, AClickOpensTheRelatedApplicationOrRunsTheTilesCommand) {
    // Reads the whole log on each call and keeps the two kinds of opening request in the order
    // they were made, each with its first argument.
    const auto opened = [this] {
        std::vector<std::string> calls;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            if (call.name == "openApplication" || call.name == "open") {
                calls.push_back(call.name + " " + call.arguments.at(0));
            }
        }
        return calls;
    };
    // Nothing related is installed on the simulated desktop.
    for (const auto &entry : rawEnumEntries<DockWidget>()) {
        // Clicks every kind without a ticker, so the kinds that act on the ticker must accept null
        // and do nothing. Of all these clicks, just one leaves a request in the log below.
        WidgetActions::open(entry.value, nullptr);
    }
    // Indexed by the enumerator's numeric value, so the order has to follow the enumeration, whose
    // values must run from 0 to 13. A new kind needs its entry here, or the lookup below runs past
    // the end.
    const bool expectedWithout[] = {false, false, true,  true,  true, false, false,
                                    false, false, false, false, true, true,  true};
    for (const auto &entry : rawEnumEntries<DockWidget>()) {
        EXPECT_EQ(WidgetActions::canOpen(entry.value),
                  expectedWithout[static_cast<std::size_t>(entry.value)])
            << entry.raw;
    }
    EXPECT_EQ(opened(),
              (std::vector<std::string>{
                  "open x-apple.systempreferences:com.apple.Battery-Settings.extension"}));

    // Two clicks on a timer tile toggle the countdown twice.
    WidgetActions::open(DockWidget::timer, ticker.get());
    EXPECT_TRUE(ticker->countdownRunning());
    WidgetActions::open(DockWidget::timer, ticker.get());
    EXPECT_FALSE(ticker->countdownRunning());
}

TEST_F(WidgetMenus, RelatedApplicationsOpenWhenTheyAreInstalled) {
    // Writes a minimal bundle into the temporary folder and returns the bundle's own path. Two
    // steps up from Clock.app/Contents/Info.plist lead to Contents and then to Clock.app.
    const auto install = [this](const std::string &name, const std::string &bundleID) {
        return app.temp
            .write("Applications/" + name + ".app/Contents/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundlePackageType</key><string>APPL</string>"
                   "<key>CFBundleIdentifier</key><string>" +
                       bundleID + "</string></dict></plist>")
            .parent_path()
            .parent_path();
    };
    const Path clock = install("Clock", "com.apple.clock");
    const Path monitor = install("Activity Monitor", "com.apple.ActivityMonitor");
    // Two installed bundles cover four kinds: the processor, memory and graphics tiles share
    // Activity Monitor.
    for (const DockWidget kind :
         {DockWidget::clock, DockWidget::cpu, DockWidget::memory, DockWidget::gpu}) {
        EXPECT_TRUE(WidgetActions::canOpen(kind)) << rawValue(kind);
    }
    EXPECT_FALSE(WidgetActions::canOpen(DockWidget::date)) << "the calendar is not there";
    WidgetActions::open(DockWidget::clock, nullptr);
    WidgetActions::open(DockWidget::gpu, nullptr);
    // Has no installed application to open, so three clicks leave two paths in the list below.
    WidgetActions::open(DockWidget::date, nullptr);
    std::vector<std::string> opened;
    for (const auto &call : app.desktop->log().calls("workspace")) {
        if (call.name == "openApplication") {
            opened.push_back(call.arguments.at(0));
        }
    }
    EXPECT_EQ(opened, (std::vector<std::string>{clock.native(), monitor.native()}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
