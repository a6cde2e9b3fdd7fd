// The General page over a running manager: its sections in order; the login item's problem row
// after a refusal and its button; the text-size stepper; the messages with their times, copied
// and cleared; the event history switch and deletion over the real journal; the weather row
// read at every drawing; the report buttons side by side or stacked; quitting, the tour and the
// steps to uninstall.
#include "Moorlane/settings/generalpage/GeneralPage.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/LocaleFormatModule.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "QuilletUI/LayoutProbe.h"
#include "core/widgets/LocaleFormat.h"
#include "platform/input/Pasteboard.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "updates/UpdateChecker.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Builds the General page in a simulated host over a started manager, acts on it through queries,
// and compares what it draws with what reaches the model, the manager and MachineState. A test
// calls show() to create the host, uses the host's click or set, then settle() so that queued work
// and layout catch up before the next look. The page and model() share the manager's one settings
// model, so a change made on the page can be read back there. MachineState, LayoutProbe and the
// page's hooks are statics that outlive a test, which is why the fixture resets them. The two
// plain TESTs call static functions of the page and draw nothing.
class GeneralPageTest : public testing::ManagerFixture {
  protected:
    // Memory is forgotten before start(), so that the manager does not come up on values from an
    // earlier test. The sandbox facts follow start(), because they are published through the
    // manager that start() provides.
    explicit GeneralPageTest(bool sandboxed = false) {
        MachineState::forgetMemory();
        start();
        if (sandboxed) {
            // As the manager publishes it; the model reads it at its next refresh.
            RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
            // Only this fact differs from the unrestricted environment, so whatever the sandboxed
            // test sees change comes from it.
            facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
            manager->publishedEnvironment.set(RuntimeEnvironment(facts));
            model().refresh();
        }
        // On before a test builds its host, because the test of the section order reads the frames
        // collected during layout.
        LayoutProbe::setEnabled(true);
    }
    ~GeneralPageTest() override {
        LayoutProbe::setEnabled(false);
        LayoutProbe::reset();
        // A test's terminate hook may capture its own locals by reference. Left in the shared
        // hooks, it would point at a finished stack frame when the next test presses Quit.
        GeneralPageHooks::shared() = {};
        MachineState::forgetMemory();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // Replaces the host, so the page starts again with its initial view state, such as which rows
    // are open. Node pointers taken from the previous host are no longer valid after this call.
    ui::Host &show(Size size = {640, 2400}) {
        host = std::make_unique<ui::Host>(GeneralPage{.model = manager->settingsModel(),
                                                      .manager = manager,
                                                      .updates = &UpdateChecker::shared(),
                                                      .startTour = [this] { ++tours; }},
                                          app.time.mainLoop(), *app.record->fonts);
        settle(size);
        return *host;
    }
    // Running work can change the page and laying it out can queue more work, so the two
    // alternate. The six rounds are a fixed number, not a test for rest, and the last
    // runUntilIdle() handles what the final layout queued. A test that needs time to pass advances
    // the clock itself.
    void settle(Size size = {640, 2400}) {
        for (int round = 0; round < 6; ++round) {
            app.time.runUntilIdle();
            host->layout(size);
        }
        app.time.runUntilIdle();
    }
    // Accepts a match by text or by label, so a caller need not know which of the two carries the
    // string.
    bool shows(const std::string &text) {
        return host->find(ui::Query::text(text)) || host->find(ui::Query::label(text));
    }
    // The cast is unchecked: it relies on the application's record holding the simulated bundle.
    platform::sim::SimulatedAppBundle &bundle() {
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }

    // Null until show() runs. As a member of the derived class it is destroyed before the
    // inherited manager and application, so the page never outlives what it points to.
    std::unique_ptr<ui::Host> host;
    int tours = 0;
};

// The test framework creates fixtures without arguments, so the sandboxed variant needs a class of
// its own to pass the flag.
struct SandboxedGeneralPage : GeneralPageTest {
    SandboxedGeneralPage() : GeneralPageTest(true) {}
};

TEST_F(GeneralPageTest, TheSectionsStandInOrderWithTheirRows) {
    show();
    const ProbeFrames frames = LayoutProbe::frames();
    // The comparison below is strict, so starting under zero lets the first section sit at y = 0.
    double last = -1;
    for (const char *name : {"general.behaviour", "general.updates", "general.help",
                             "general.privacy", "general.quit"}) {
        // Stops here if the frame was not recorded; frames.at() would otherwise throw.
        ASSERT_TRUE(frames.count(name)) << name;
        EXPECT_GT(frames.at(name).origin.y, last) << name;
        last = frames.at(name).origin.y;
    }
    for (const char *text :
         {"Open at login", "Show the icon in the menu bar", "Settings text size", "Version",
          "Tour of the settings", "Report for support", "Copy Report",
          "Create a Report for Support…", "Messages", "Keep a local event history",
          "Delete Event History", "Privacy Policy", "Terms and License Conditions", "Quit Moorlane",
          "How to uninstall Moorlane", "Reveal Settings File in Finder"}) {
        EXPECT_TRUE(shows(text)) << text;
    }
    // No support address in this build: nobody to write to.
    EXPECT_FALSE(host->click(ui::Query::label("Report a Problem…")));
    // Start Tour and Quit go to the tour and the application.
    int quits = 0;
    // Counts the presses of Quit through the hook, in the same way as `tours` counts those of
    // Start Tour.
    GeneralPageHooks::shared().terminate = [&] { ++quits; };
    ASSERT_TRUE(host->click(ui::Query::label("Start Tour")));
    ASSERT_TRUE(host->click(ui::Query::label("Quit")));
    EXPECT_EQ(tours, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(GeneralPageTest, ARefusedLoginItemShowsTheProblemRowUntilTheNextSuccess) {
    show();
    // Looked for before the first attempt, so that finding the row later shows that the refusal
    // brought it.
    EXPECT_FALSE(host->find(ui::Query::probe("general.loginItemProblem")));
    // The simulated bundle is no release build: refused in the fixed sentence.
    ASSERT_TRUE(host->set(ui::Query::label("Open at login"), ui::Value(true)));
    settle();
    // The switch was set to true, yet the model stays at false: a refused request leaves no trace
    // in the state.
    EXPECT_FALSE(model().state().loginItemEnabled());
    EXPECT_TRUE(host->find(ui::Query::probe("general.loginItemProblem")));
    EXPECT_TRUE(shows("macOS says: Nur Moorlane Live kann als Anmeldeobjekt eingerichtet werden."));
    ASSERT_TRUE(host->click(ui::Query::label("Open Login Items")));
    // Takes the latest recorded call, which the button just made, whatever the refused attempt
    // recorded before it.
    EXPECT_EQ(app.desktop->log().calls("loginItems").back().name, "openSystemSettings");

    // Only these two values change between the attempts, and the same switch then succeeds. The
    // success also has to take the problem row away without any further click.
    bundle().setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
    bundle().setInfo("MoorlaneChannel", "live");
    ASSERT_TRUE(host->set(ui::Query::label("Open at login"), ui::Value(true)));
    settle();
    EXPECT_TRUE(model().state().loginItemEnabled());
    EXPECT_FALSE(host->find(ui::Query::probe("general.loginItemProblem")));
}

TEST_F(GeneralPageTest, TheStepperMovesTheTextSizeByQuartersWithinItsRange) {
    show();
    // Looks the stepper up at each call, because a redraw may replace its node. An absent stepper
    // gives "none" and one without a value gives an empty string, so a failure tells the two
    // apart.
    const auto stepperSize = [this] {
        const ui::Node *stepper = host->find(ui::Query::anchor("general.textSize.stepper"));
        return stepper ? stepper->accessibility("value").value_or("") : std::string("none");
    };
    EXPECT_EQ(stepperSize(), GeneralPage::percentText(1.0));
    // 1.0 is the lower end of the range, so the decrement button takes no click.
    EXPECT_FALSE(host->click(ui::Query::anchor("general.textSize.decrement")));
    ASSERT_TRUE(host->click(ui::Query::anchor("general.textSize.increment")));
    settle();
    // Quarters are exact in binary floating point, so the scales can be compared with == and need
    // no tolerance.
    EXPECT_EQ(model().state().textScale(), 1.25);
    EXPECT_EQ(stepperSize(), GeneralPage::percentText(1.25));
    EXPECT_TRUE(shows(GeneralPage::percentText(1.25)));
    // From 1.25 three presses give 1.5, 1.75 and 2.0. The remaining two meet the upper end, which
    // is why the result of click() is not asserted in this loop.
    for (int press = 0; press < 5; ++press) {
        host->click(ui::Query::anchor("general.textSize.increment"));
        settle();
    }
    EXPECT_EQ(model().state().textScale(), 2.0);
    EXPECT_FALSE(host->click(ui::Query::anchor("general.textSize.increment")));
}

TEST_F(GeneralPageTest, MessagesShowTheirTimesAndAreCopiedAndCleared) {
    // Starting the manager may have left messages, and the closed row checked below needs an empty
    // list.
    model().clearNotices();
    app.time.advance(1);
    show();
    // Without messages the row starts closed.
    EXPECT_FALSE(shows("First"));
    ASSERT_TRUE(host->click(ui::Query::label("Messages")));
    settle();
    EXPECT_TRUE(shows("No messages. If something goes wrong, the messages stay here with their "
                      "time until you clear them."));
    // Reports go to the manager, not to the model. The idle run and refresh() carry them over
    // before the page is built again; the clock moves on in between, so the two messages are a
    // second apart.
    manager->report("First", std::nullopt, false);
    app.time.advance(1);
    manager->report("Second", std::nullopt, false);
    app.time.runUntilIdle();
    model().refresh();
    // Shown again: the row starts open now that there are messages.
    show();
    EXPECT_TRUE(shows("First"));
    EXPECT_TRUE(shows("Second"));
    ASSERT_TRUE(host->click(ui::Query::label("Copy All")));
    const auto copied =
        app.record->pasteboards->general().string(platform::PasteboardItem::textType);
    ASSERT_TRUE(copied);
    // Each message is one line of time, tab and text. The line break only separates, so two
    // messages hold exactly one, after "First", and the text ends with "Second".
    EXPECT_EQ(std::count(copied->begin(), copied->end(), '\n'), 1);
    EXPECT_NE(copied->find("\tFirst\n"), std::string::npos);
    EXPECT_TRUE(copied->ends_with("\tSecond"));
    ASSERT_TRUE(host->click(ui::Query::label("Clear Messages")));
    settle();
    EXPECT_FALSE(shows("First"));
    // A later message must stand alone. This shows that clearing emptied the list for good and
    // that the next refresh does not bring the earlier two back.
    app.time.advance(1);
    manager->report("Third", std::nullopt, false);
    app.time.runUntilIdle();
    model().refresh();
    settle();
    ASSERT_EQ(model().state().notices().size(), 1U);
    EXPECT_EQ(model().state().notices().front().text, "Third");
}

TEST(GeneralPageTexts, NoticesAsTextAndTimeText) {
    const auto time = [](std::optional<double> moment) {
        return moment ? std::string("T") : std::string("\u2013");
    };
    // No messages give an empty string, without a line break.
    EXPECT_EQ(GeneralPage::noticesAsText({}, time), "");
    EXPECT_EQ(GeneralPage::noticesAsText({{0, std::nullopt, "a"}, {1, 5.0, "b"}}, time),
              "\u2013\ta\nT\tb");
    EXPECT_EQ(GeneralPage::timeText(std::nullopt), "\u2013");

    SimulatedApplication app;
    // Real dates need the locale module. The Linux plugin loader and process access go into the
    // record first, so that they are there when the module is loaded.
    app.record->plugins = std::make_unique<platform::LinuxPluginLoader>();
    app.record->processes = std::make_unique<platform::LinuxProcesses>();
    // Drops whatever an earlier test installed, so the data asserted below comes from the loader
    // set next.
    LocaleFormat::install(nullptr);
    LocaleFormat::setLoader(&LocaleFormatModule::loadBesideExecutable);
    // The strings below depend on real locale data, so the test ends here if none could be loaded.
    ASSERT_TRUE(LocaleFormat::hasLocaleData());
    const WidgetLocale us{.locale = "en_US", .calendar = {.timeZone = "UTC"}};
    const WidgetLocale de{.locale = "de_DE", .calendar = {.timeZone = "Europe/Berlin"}};
    const double evening = 1741041720; // 2025-03-03T22:42:00Z
    // 22:42 UTC is 10:42 PM on the twelve-hour clock, with a narrow no-break space before PM.
    // Berlin is one hour ahead in early March, hence 23:42 in the next line.
    EXPECT_EQ(GeneralPage::timeText(evening, us), "Mar 3, 10:42\u202FPM");
    EXPECT_EQ(GeneralPage::timeText(evening, de), "3. März, 23:42");
    // A value that is not a number counts as no time and gives the same dash.
    EXPECT_EQ(GeneralPage::timeText(std::numeric_limits<double>::quiet_NaN(), us), "\u2013");
    // Loader and data are shared by the whole process, so both are cleared before the application
    // they were loaded through goes away.
    LocaleFormat::setLoader(nullptr);
    LocaleFormat::install(nullptr);
}

TEST_F(GeneralPageTest, TheEventHistorySwitchDeletesTheJournal) {
    show();
    // A fresh installation records.
    const ui::Node *toggle = host->find(ui::Query::label("Keep a local event history"));
    ASSERT_TRUE(toggle);
    ASSERT_EQ(toggle->kind, ui::Kind::toggle);
    EXPECT_TRUE(std::get<bool>(toggle->props.at("isOn")));
    ASSERT_TRUE(host->set(ui::Query::label("Keep a local event history"), ui::Value(false)));
    // The deletion may still be running when set() returns, and the counter stays above zero until
    // it ends. The limit of 20 steps of 0.1 s, two simulated seconds in all, makes a deletion that
    // never ends fail the checks below instead of hanging the test.
    for (int i = 0; i < 20 && manager->diagnosticsErasing.value() > 0; ++i) {
        app.time.advance(0.1);
    }
    app.time.runUntilIdle();
    settle();
    // An unset key would give no value, which is not equal to false, so the switch must have
    // stored its choice.
    EXPECT_EQ(MachineState::optionalBool(MachineState::Key::localDiagnosticsEnabled), false);
    // Asks the real file system, and for the folder itself: emptying it would not be enough.
    EXPECT_FALSE(std::filesystem::exists(manager->diagnosticsFolder().native()));
    EXPECT_TRUE(shows("The event history was deleted."));
}

TEST_F(GeneralPageTest, TheWeatherRowFollowsTheStoredConsent) {
    show();
    ASSERT_TRUE(shows("Allow weather data transfer"));
    // Given elsewhere (the Action Pad's weather picker): the page shows it at its next drawing.
    MachineState::set(true, MachineState::Key::weatherTransferConsent);
    // The value was written past the page, so the test asks for the drawing at which the page
    // reads it.
    host->invalidate();
    settle();
    ASSERT_TRUE(host->set(ui::Query::label("Allow weather data transfer"), ui::Value(false)));
    EXPECT_FALSE(MachineState::boolean(MachineState::Key::weatherTransferConsent));
}

TEST_F(GeneralPageTest, AFailedDeletionWarnsAndKeepsRecordingOffUntilOneSucceeds) {
    manager->setLocalDiagnostics(false);
    app.time.runUntilIdle();
    // Recording is already off at this point, so the folder is created by hand to give the button
    // something to delete.
    ASSERT_TRUE(app.record->files->makeFolder(manager->diagnosticsFolder(), 0700, false));
    // The wrapper keeps a reference to these files, so they stay owned here for as long as it is
    // in use.
    std::unique_ptr<platform::Files> inner = std::move(app.record->files);
    auto faulty = std::make_unique<platform::sim::FaultyFiles>(*inner);
    // Taken before ownership moves to the record. The object itself stays where it is, so the
    // faults can still be changed through this reference.
    platform::sim::FaultyFiles &files = *faulty;
    app.record->files = std::move(faulty);
    // Only removing a path that ends in /diagnostics fails, and it does so each time until
    // clear().
    files.failAlways(platform::sim::FileOp::remove, "*/diagnostics", EBUSY);
    show();
    const std::string warning =
        "The event history could not be fully deleted. Recording is off. Some data may remain "
        "on this Mac. Try Delete Event History again. If it still fails, contact support.";
    ASSERT_TRUE(host->click(ui::Query::label("Delete Event History")));
    app.time.runUntilIdle();
    settle();
    EXPECT_TRUE(shows(warning));
    // Switching on has no effect while the last deletion failed.
    ASSERT_TRUE(host->set(ui::Query::label("Keep a local event history"), ui::Value(true)));
    settle();
    // The page accepted the click, but the stored choice is still false and the warning stays.
    EXPECT_EQ(MachineState::optionalBool(MachineState::Key::localDiagnosticsEnabled), false);
    EXPECT_TRUE(shows(warning));

    // With the fault gone, the same button works and its success message replaces the warning.
    files.clear();
    ASSERT_TRUE(host->click(ui::Query::label("Delete Event History")));
    app.time.runUntilIdle();
    settle();
    EXPECT_FALSE(shows(warning));
    EXPECT_TRUE(shows("The event history was deleted."));
    // Puts the inner files back before this local ends. Otherwise the record would keep a wrapper
    // around destroyed files while the fixture shuts down. `files` dangles from here on.
    app.record->files = std::move(inner);
}

// No consent is stored here, and the weather row shows all the same; in the sandbox the row
// depends on the consent.
TEST_F(GeneralPageTest, AnUnsandboxedBuildShowsTheUpdateRowsAndTheWeatherRow) {
    show();
    EXPECT_TRUE(host->find(ui::Query::anchor("general.updateRows")));
    EXPECT_TRUE(shows("Allow weather data transfer"));
}

TEST_F(SandboxedGeneralPage, ShowsTheVersionAloneAndTheWeatherRowOnlyWithConsent) {
    show();
    // Makes sure that the sandbox facts reached the model, since the absent rows below are only
    // meaningful then.
    ASSERT_TRUE(model().state().environment().sandboxed());
    EXPECT_TRUE(shows("Version"));
    EXPECT_FALSE(host->find(ui::Query::anchor("general.updateRows")));
    EXPECT_FALSE(shows("Allow weather data transfer"));
    // A consent given earlier can be taken back here, not newly given.
    MachineState::set(true, MachineState::Key::weatherTransferConsent);
    host->invalidate();
    settle();
    ASSERT_TRUE(host->set(ui::Query::label("Allow weather data transfer"), ui::Value(false)));
    settle();
    // Withdrawing the consent removes the row, so the page offers no way to give it again.
    EXPECT_FALSE(shows("Allow weather data transfer"));
}

// Only the width decides: at 900 the buttons share a row, at 250 they form a column.
TEST_F(GeneralPageTest, TheReportButtonsStandSideBySideOrStacked) {
    show({900, 2400});
    EXPECT_TRUE(host->find(ui::Query::anchor("general.report.row")));
    show({250, 3000});
    EXPECT_TRUE(host->find(ui::Query::anchor("general.report.column")));
}

TEST(GeneralPageSteps, TheUninstallStepsFollowTheBuild) {
    SimulatedApplication app;
    const std::string path = "/home/me/.config/Moorlane/settings.json";
    const auto full = GeneralPage::uninstallSteps(true, false, true, 26, path);
    // The size is asserted because the lines below index up to the last step.
    ASSERT_EQ(full.size(), 6U);
    EXPECT_EQ(full[1], "Quit Moorlane with the button above. A hidden macOS Dock comes back when "
                       "it quits.");
    // The step names the folder, not the file: the last part of the path, settings.json, is cut
    // off.
    EXPECT_EQ(full[3], "To remove your settings as well, delete the folder that holds the "
                       "settings file: /home/me/.config/Moorlane");
    EXPECT_EQ(full[4], "If you granted it: remove “Moorlane” under System Settings › Privacy & "
                       "Security › Accessibility.");
    EXPECT_EQ(full[5], "If you connected an assistant: remove the entry “moorlane” there again.");
    // Only the fourth argument differs from `full`, so the name of the settings pane depends on
    // it: 26 gives Accessibility, 27 the newer wording.
    EXPECT_NE(GeneralPage::uninstallSteps(true, false, true, 27, path)[4].find(
                  "Device Control and Data Access"),
              std::string::npos);
    // With all three flags reversed, two steps drop out and the second loses its sentence about
    // the hidden macOS Dock.
    const auto shortest = GeneralPage::uninstallSteps(false, true, false, 26, path);
    ASSERT_EQ(shortest.size(), 4U);
    EXPECT_EQ(shortest[1], "Quit Moorlane with the button above.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
