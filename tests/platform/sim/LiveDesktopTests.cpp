// The live simulated desktop of the application and the tests: one world that lives for the run,
// changes that are announced in order on virtual time, and the seams of a whole record over it.
#include "platform/sim/Desktop.h"

#include "foundation/PropertyList.h"
#include "foundation/Url.h"
#include "platform/desktop/AXClient.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/FileWatch.h"
#include "platform/files/Files.h"
#include "platform/files/WatchRenewal.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/DesktopServices.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/SimulatedFileWatch.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

Rect liveRect(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

// 1, 7.5: as short as the seconds allow.
std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

const char *eventName(SystemEvent event) {
    switch (event) {
    case SystemEvent::screenParametersChanged:
        return "screens";
    case SystemEvent::applicationLaunched:
        return "launched";
    case SystemEvent::applicationTerminated:
        return "terminated";
    case SystemEvent::applicationActivated:
        return "activated";
    case SystemEvent::applicationHidden:
        return "hidden";
    case SystemEvent::applicationUnhidden:
        return "unhidden";
    case SystemEvent::activeSpaceChanged:
        return "space";
    case SystemEvent::screensDidSleep:
        return "asleep";
    case SystemEvent::screensDidWake:
        return "awake";
    default:
        return "other";
    }
}

// Three displays: the main one at the origin, one to its left (negative x) asleep, and one that
// mirrors the main display.
DesktopWorld threeDisplays() {
    DesktopWorld world = DesktopWorld::standard();
    world.displays.front().vendor = 1552;
    world.displays.front().model = 41001;
    world.displays.front().serial = 7;
    world.displays.push_back({.id = 2,
                              .uuid = "22222222-2222-4222-8222-222222222222",
                              .name = "Left",
                              .frame = liveRect(-1920, -100, 1920, 1080),
                              .asleep = true,
                              .scale = 1});
    world.displays.push_back({.id = 3,
                              .uuid = "33333333-3333-4333-8333-333333333333",
                              .name = "Mirror",
                              .frame = liveRect(0, 0, 1440, 900),
                              .mirrorOf = 1,
                              .screen = false});
    return world;
}

class LiveDesktopTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    LiveDesktopTest() : SimulatedRecord({.world = threeDisplays()}) {}

    // Writes the description through the record's own files, as the application would.
    void describeThroughRecord(const Path &file, std::string_view json) {
        ASSERT_TRUE(
            platform->files
                ->replace(file,
                          std::span<const std::uint8_t>(
                              reinterpret_cast<const std::uint8_t *>(json.data()), json.size()),
                          ReplaceOptions{})
                .ok());
    }

    // Every announced event, "<name> <pid> @<seconds since the start>".
    void record(std::initializer_list<SystemEvent> events) {
        for (const SystemEvent event : events) {
            subscriptions.push_back(platform->systemEvents->subscribe(
                event, [this, event](const SystemEventInfo &info) {
                    heard.push_back(
                        std::string(eventName(event)) +
                        (info.application ? " " + std::to_string(info.application->pid()) : "") +
                        " @" + secondsText(time.now() - start));
                }));
        }
    }

    const double start = time.now();
    std::vector<Subscription> subscriptions;
    std::vector<std::string> heard;
};

TEST_F(LiveDesktopTest, DisplaysShowTheirIdentityScaleSleepAndMirroring) {
    const auto screens = platform->screens->screens();
    ASSERT_EQ(screens.size(), 2u); // the mirror is no screen of its own
    EXPECT_EQ(screens[0].vendor, 1552u);
    EXPECT_EQ(screens[0].model, 41001u);
    EXPECT_EQ(screens[0].serial, 7u);
    EXPECT_EQ(screens[0].backingScale, 2.0);
    EXPECT_EQ(screens[0].pixelWidth, 2880);
    EXPECT_EQ(screens[0].pixelHeight, 1800);
    EXPECT_TRUE(screens[0].builtIn);
    // Screen space: y up from the bottom of the first screen.
    EXPECT_EQ(screens[1].frame, liveRect(-1920, -80, 1920, 1080));
    EXPECT_EQ(screens[1].pixelWidth, 1920);
    EXPECT_TRUE(screens[1].asleep);
    EXPECT_EQ(screens[1].displayUUID, "22222222-2222-4222-8222-222222222222");
    EXPECT_EQ(platform->screens->display(3)->mirrorOf, 1u);
    EXPECT_EQ(platform->screens->onlineDisplayIDs(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(platform->windowServer->displayBounds(2), liveRect(-1920, -100, 1920, 1080));
}

TEST_F(LiveDesktopTest, AnApplicationIsOneObjectUntilItQuitsAndKeepsItsPid) {
    const auto atlas = desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
    ASSERT_NE(atlas, nullptr);
    for (int question = 0; question < 3; ++question) {
        const auto running = platform->workspace->runningApplications();
        ASSERT_EQ(running.size(), 3u); // the dock, the file viewer, Atlas
        EXPECT_EQ(running.back(), atlas);
    }
    EXPECT_FALSE(atlas->isTerminated());
    EXPECT_EQ(atlas->launchDate(), time.clock().wall());
    EXPECT_TRUE(atlas->activate());
    EXPECT_TRUE(atlas->isActive());
    EXPECT_EQ(platform->workspace->frontmost(), atlas);
    EXPECT_TRUE(atlas->terminate());
    EXPECT_TRUE(atlas->isTerminated());
    EXPECT_FALSE(atlas->isActive());
    EXPECT_EQ(atlas->pid(), 42);
    EXPECT_EQ(platform->workspace->frontmost(), nullptr);
    // A later application with the same pid is another object.
    const auto reused = desktop->launch({.pid = 42, .bundleID = "org.example.globe"});
    EXPECT_NE(reused, atlas);
    EXPECT_TRUE(atlas->isTerminated());
    EXPECT_FALSE(atlas->activate());
}

TEST_F(LiveDesktopTest, ScreenSpaceAndListSpaceViewsOfOneWindowAgree) {
    const auto atlas = desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
    const Rect bounds = liveRect(-1500, 200, 400, 300); // on the display at negative x
    const std::uint32_t number = desktop->openWindow({.pid = 42, .bounds = bounds});
    desktop->change([&](DesktopWorld &world) {
        world.input.keyWindow = number;
        world.input.pointer = {bounds.midX(), bounds.midY()};
        world.input.pressedButtons = 1;
    });
    const auto list = platform->windowServer->windowList(WindowServer::includingWindow, number);
    ASSERT_TRUE(list && list->array() && list->array()->size() == 1);
    const RawValue *listed = list->array()->front().find(windowKeys::bounds);
    const Rect inList{{*listed->find("X")->number(), *listed->find("Y")->number()},
                      {*listed->find("Width")->number(), *listed->find("Height")->number()}};
    EXPECT_EQ(inList, bounds);
    // The pointer at the window's centre, read in screen space and turned back, is the centre.
    const double firstHeight = platform->screens->screens().front().frame.height();
    const Point pointer = platform->screens->pointerLocation();
    EXPECT_EQ(toListSpace(Rect{pointer, {0, 0}}, firstHeight).origin,
              (Point{bounds.midX(), bounds.midY()}));
    EXPECT_EQ(platform->screens->mainScreenID(), 2u);
    EXPECT_EQ(platform->screens->pressedMouseButtons(), 1u);
    // The screen that holds the window in screen space holds its converted frame.
    const Rect inScreen = toListSpace(bounds, firstHeight);
    EXPECT_TRUE(
        platform->screens->screens()[1].frame.contains(Point{inScreen.midX(), inScreen.midY()}));
    // Numbers are never given twice, even after the window is gone.
    desktop->change([&](DesktopWorld &world) { world.windows.clear(); });
    EXPECT_GT(desktop->openWindow({.pid = 42}), number);
    // Hiding the owner takes its windows off screen.
    EXPECT_TRUE(atlas->hide());
    EXPECT_TRUE(platform->windowServer->windowList(WindowServer::onScreenOnly)->array()->size() ==
                1u); // the dock's own window
}

TEST_F(LiveDesktopTest, ChangesAreAnnouncedInOrderOnVirtualTime) {
    record({SystemEvent::screenParametersChanged, SystemEvent::applicationLaunched,
            SystemEvent::applicationTerminated, SystemEvent::applicationActivated,
            SystemEvent::applicationHidden, SystemEvent::applicationUnhidden,
            SystemEvent::screensDidWake});
    desktop->script().add({.seam = "systemDock", .name = "restart", .latency = 1.5});
    const double t = start;
    desktop->at(t + 1, [&] {
        desktop->change([](DesktopWorld &world) {
            world.displays[1].frame.origin.x = -2560; // moved
        });
    });
    desktop->at(t + 2, [&] { desktop->launch({.pid = 42, .bundleID = "org.example.atlas"}); });
    desktop->at(t + 3, [&] { desktop->application(42)->activate(); });
    desktop->at(t + 4, [&] { desktop->application(42)->hide(); });
    desktop->at(t + 5, [&] { desktop->quit(42); });
    desktop->at(t + 6, [&] { platform->systemDock->restart(); });
    desktop->at(t + 9, [&] {
        desktop->change([](DesktopWorld &world) { world.displays[1].asleep = false; });
    });
    time.advance(10);
    // The dock's band goes while the dock restarts and comes back with it; all displays asleep
    // or awake would be announced too, but one display waking among awake ones is not.
    EXPECT_EQ(heard, (std::vector<std::string>{"screens @1", "launched 42 @2", "activated 42 @3",
                                               "hidden 42 @4", "terminated 42 @5",
                                               "terminated 200 @6", "screens @6",
                                               "launched 202 @7.5", "screens @7.5", "screens @9"}))
        << ::testing::PrintToString(heard);
    EXPECT_EQ(platform->systemDock->processID(), 202);
}

TEST_F(LiveDesktopTest, AWrittenDockValueShowsOnlyAfterARestart) {
    const auto visible = [&] { return platform->screens->screens().front().visibleFrame; };
    const Rect shown = visible();
    ASSERT_TRUE(platform->systemDock->setValue("autohide", RawValue(true)));
    ASSERT_TRUE(platform->systemDock->synchronize());
    EXPECT_EQ(platform->systemDock->domain()->find("autohide")->boolean(), true);
    EXPECT_EQ(visible(), shown);
    ASSERT_TRUE(platform->systemDock->restart());
    EXPECT_EQ(platform->systemDock->processID(), std::nullopt);
    time.runUntilIdle();
    EXPECT_EQ(visible().size.height, shown.size.height + 64); // the band is gone
    // In the mode that ignores a hide, the dock shows itself through one restart.
    desktop->change([](DesktopWorld &world) {
        world.systemDock->ignoresHide = true;
        world.systemDock->appliedPreferences.reset();
        world.systemDock->preferences->dictionary()->at("autohide") = false;
    });
    ASSERT_TRUE(platform->systemDock->setValue("autohide", RawValue(true)));
    platform->systemDock->restart();
    time.runUntilIdle();
    EXPECT_EQ(visible(), shown);
    platform->systemDock->restart();
    time.runUntilIdle();
    EXPECT_EQ(visible().size.height, shown.size.height + 64);
}

TEST_F(LiveDesktopTest, TheScriptRefusesAndDelaysCalls) {
    const auto atlas = desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
    desktop->script().add(
        {.seam = "workspace", .name = "activate", .pid = 42, .nthCall = 1, .refuse = true});
    desktop->script().add({.seam = "workspace", .name = "hide", .latency = 2});
    EXPECT_FALSE(atlas->activate());
    EXPECT_TRUE(atlas->activate()); // only the first call was refused
    EXPECT_TRUE(atlas->hide());
    EXPECT_FALSE(atlas->isHidden());
    time.advance(2);
    EXPECT_TRUE(atlas->isHidden());
    const auto calls = desktop->log().calls("workspace");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].result, "refused");
    EXPECT_EQ(calls[0].time, start);
    EXPECT_EQ(calls[0].queue, "main");
}

TEST_F(LiveDesktopTest, OpeningAnApplicationLaunchesItFromItsBundle) {
    temp.write("home/Applications/Globe.app/Contents/Info.plist",
               R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.globe</string>
<key>CFBundleName</key><string>Globe</string><key>CFBundlePackageType</key><string>APPL</string>
</dict></plist>)");
    const Path bundle = temp / "home/Applications/Globe.app";
    EXPECT_EQ(platform->workspace->applicationPath("org.example.globe"), bundle);
    EXPECT_EQ(platform->workspace->displayName(bundle), "Globe");
    std::shared_ptr<RunningApplication> opened;
    platform->workspace->openApplication(
        bundle, {.activates = true},
        [&](std::shared_ptr<RunningApplication> application, std::optional<std::string> error) {
            EXPECT_EQ(error, std::nullopt);
            opened = std::move(application);
        });
    EXPECT_EQ(opened, nullptr); // the completion comes on the loop
    time.runUntilIdle();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->bundleID(), "org.example.globe");
    EXPECT_TRUE(opened->isActive());
    // Opened again: the running one comes forward, no second instance.
    std::shared_ptr<RunningApplication> again;
    platform->workspace->openApplication(bundle, {},
                                         [&](auto application, auto) { again = application; });
    time.runUntilIdle();
    EXPECT_EQ(again, opened);
    // Two opens asked for before either finished start one instance between them.
    opened->terminate();
    time.runUntilIdle();
    std::vector<std::shared_ptr<RunningApplication>> both;
    for (int i = 0; i < 2; ++i) {
        platform->workspace->openApplication(
            bundle, {}, [&](auto application, auto) { both.push_back(application); });
    }
    time.runUntilIdle();
    ASSERT_EQ(both.size(), 2u);
    ASSERT_NE(both[0], nullptr);
    EXPECT_EQ(both[0], both[1]);
    EXPECT_NE(both[0], opened);
    std::optional<std::string> failed;
    platform->workspace->openApplication(temp / "none.app", {},
                                         [&](auto, auto error) { failed = error; });
    time.runUntilIdle();
    EXPECT_TRUE(failed.has_value());
}

TEST_F(LiveDesktopTest, DialogsDeclineByDefaultAndCarryScriptedAnswers) {
    const Alert alert{.message = "Name the link",
                      .buttons = {{"Save"}, {"Cancel"}},
                      .fields = {{.initialText = "https://"}, {.placeholder = "Title"}},
                      .checkbox = Checkbox{"Remember", true}};
    const AlertAnswer declined = platform->dialogs->runModal(alert);
    EXPECT_EQ(declined.response, Alert::closed);
    EXPECT_EQ(declined.fieldTexts, (std::vector<std::string>{"https://", ""}));
    EXPECT_EQ(platform->dialogs->chooseFiles({}), std::nullopt);
    EXPECT_EQ(platform->dialogs->chooseSaveLocation({}), std::nullopt);

    desktop->queueAlert({.answer = {.response = Alert::firstButton,
                                    .fieldTexts = {"https://a.example"},
                                    .checkboxOn = false}});
    const AlertAnswer saved = platform->dialogs->runModal(alert);
    EXPECT_EQ(saved.response, 1000);
    EXPECT_EQ(saved.fieldTexts, (std::vector<std::string>{"https://a.example", ""}));
    EXPECT_FALSE(saved.checkboxOn);
    desktop->queuePanel(std::vector<Path>{"/a", "/b"});
    EXPECT_EQ(platform->dialogs->chooseFiles({.allowsMultiple = false}), std::vector<Path>{"/a"});
    EXPECT_EQ(desktop->log().calls("dialogs")[1],
              (LoggedCall{"dialogs",
                          "runModal",
                          {"Name the link", "", "Save", "Cancel"},
                          "-1001",
                          start,
                          "main"}));
    // A save panel records what it proposes: name, starting folder, making folders.
    desktop->queuePanel(std::vector<Path>{"/x/Setup.json"});
    EXPECT_EQ(platform->dialogs->chooseSaveLocation({.title = "Export settings",
                                                     .suggestedName = "Setup.json",
                                                     .directory = Path("/d"),
                                                     .canCreateFolders = true}),
              Path("/x/Setup.json"));
    const LoggedCall panel = desktop->log().calls("dialogs").back();
    EXPECT_EQ(panel.arguments, (std::vector<std::string>{"Export settings", "Setup.json", "/d",
                                                         "folders may be created"}));
    EXPECT_EQ(panel.result, "/x/Setup.json");
}

TEST_F(LiveDesktopTest, APersonAnswersThePanelsNoTestAnsweredWhileTheModalAlertIsHeld) {
    auto &dialogs = dynamic_cast<DesktopDialogs &>(*platform->dialogs);
    temp.write("home/Desktop/old.json", "{}");
    LinuxFiles files;
    std::vector<std::string> shown;
    int modalWhileShown = -1;
    bool answers = true;
    dialogs.answerPanelsWith(files, temp / "home", [&](FilePanel &panel) {
        shown.push_back(panel.title() + " in " + panel.folder().native());
        modalWhileShown = desktop->openModalAlerts();
        if (!answers) {
            return false;
        }
        if (panel.kind() == FilePanel::Kind::save) {
            panel.setName("new.json");
        } else {
            panel.select(0, false);
        }
        panel.confirm();
        return true;
    });
    EXPECT_EQ(dialogs.chooseSaveLocation({.title = "Export settings",
                                          .suggestedName = "a.json",
                                          .directory = temp / "home/Desktop"}),
              temp / "home/Desktop/new.json");
    EXPECT_EQ(modalWhileShown, 1);
    EXPECT_EQ(desktop->openModalAlerts(), 0);
    EXPECT_EQ(dialogs.chooseFiles({.title = "Import settings", .directory = temp / "home/Desktop"}),
              std::vector<Path>{temp / "home/Desktop/old.json"});
    EXPECT_EQ(desktop->log().calls("dialogs").back().result,
              (temp / "home/Desktop/old.json").native());
    // A queued answer comes first and asks no one.
    desktop->queuePanel(std::nullopt);
    EXPECT_EQ(dialogs.chooseFiles({}), std::nullopt);
    EXPECT_EQ(shown.size(), 2U);
    // No one to ask: cancelled, as without the person; and none asked once they are gone.
    answers = false;
    EXPECT_EQ(dialogs.chooseFiles({}), std::nullopt);
    EXPECT_EQ(shown.back(), "Open in " + (temp / "home").native());
    dialogs.answerPanelsWith(files, Path(), nullptr);
    EXPECT_EQ(dialogs.chooseSaveLocation({.suggestedName = "a.json"}), std::nullopt);
    EXPECT_EQ(shown.size(), 3U);
}

TEST_F(LiveDesktopTest, APersonAnswersTheAlertsNoTestAnswered) {
    auto &dialogs = dynamic_cast<DesktopDialogs &>(*platform->dialogs);
    std::vector<std::shared_ptr<AlertWindow>> shown;
    int modalWhileShown = -1;
    bool answers = true;
    dialogs.answerAlertsWith([&](const std::shared_ptr<AlertWindow> &window, bool modal) {
        shown.push_back(window);
        modalWhileShown = desktop->openModalAlerts();
        if (answers && modal) {
            window->setFieldText(0, "Typed");
            window->press(1);
        }
        return answers;
    });
    const Alert alert{.message = "Rename", .buttons = {{"OK"}, {"Rename"}}, .fields = {{}}};
    const AlertAnswer renamed = dialogs.runModal(alert);
    EXPECT_EQ(renamed.response, Alert::firstButton + 1);
    EXPECT_EQ(renamed.fieldTexts, std::vector<std::string>{"Typed"});
    EXPECT_EQ(modalWhileShown, 1);
    EXPECT_EQ(desktop->log().calls("dialogs").back().result, "1001");
    // A queued answer comes first and asks no one.
    desktop->queueAlert({.answer = {.response = Alert::firstButton}});
    EXPECT_EQ(dialogs.runModal(alert).response, Alert::firstButton);
    EXPECT_EQ(shown.size(), 1U);

    // A presented alert is answered when the person presses, on a later turn; one the test
    // answers first leaves the person's window dismissed.
    std::vector<int> heard;
    const auto first = dialogs.present(alert, [&](const AlertAnswer &a) { heard.push_back(a.response); });
    const auto second = dialogs.present(alert, [&](const AlertAnswer &a) { heard.push_back(a.response); });
    ASSERT_EQ(shown.size(), 3U);
    time.runUntilIdle();
    EXPECT_TRUE(heard.empty()) << "nothing answers for the person";
    EXPECT_TRUE(shown[1]->pressReturn());
    dialogs.openAlerts().back()->close();
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<int>{Alert::firstButton, Alert::closed}));
    EXPECT_TRUE(shown[2]->dismissed());
    EXPECT_FALSE(first->isOpen() || second->isOpen());

    // No one to ask: closed at once, as without the person; and none asked once they are gone.
    answers = false;
    EXPECT_EQ(dialogs.runModal(alert).response, Alert::closed);
    dialogs.answerAlertsWith(nullptr);
    EXPECT_EQ(dialogs.runModal(alert).response, Alert::closed);
    EXPECT_EQ(shown.size(), 4U);
}

TEST_F(LiveDesktopTest, AnAlertHeldOpenLetsTimersRunWhileDefaultWorkWaits) {
    int ticks = 0;
    Timer timer = time.mainLoop().startRepeating(1.0, 0, [&] { ++ticks; });
    bool defaultRan = false;
    time.mainLoop().postAfter(1.0, [&] { defaultRan = true; });
    desktop->queueAlert({.answer = {.response = Alert::firstButton + 1}, .openFor = 3.5});
    AlertAnswer answer;
    time.mainLoop().post([&] {
        answer = platform->dialogs->runModal({.message = "Replace?"});
        EXPECT_FALSE(defaultRan);
    });
    time.runUntilIdle();
    EXPECT_EQ(answer.response, 1001);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(time.now() - start, 3.5);
    time.runUntilIdle();
    EXPECT_TRUE(defaultRan);
}

TEST_F(LiveDesktopTest, NotesReachEveryProcessOfTheDesktopWithTheSendersPid) {
    std::vector<DistributedNote> received;
    auto observed = platform->distributed->observe(
        "com.halvardsen.Moorlane.showSettings",
        [&](const DistributedNote &note) { received.push_back(note); });
    platform->distributed->post("com.halvardsen.Moorlane.showSettings", std::nullopt,
                                RawValue::Dictionary{{"page", "docks"}});
    platform->distributed->post("elsewhere", std::nullopt, {});
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].senderPID, simulatedProcessID);
    EXPECT_EQ(received[0].userInfo, RawValue(RawValue::Dictionary{{"page", "docks"}}));
    observed.reset();
    platform->distributed->post("com.halvardsen.Moorlane.showSettings", std::nullopt, {});
    EXPECT_EQ(received.size(), 1u);
}

// A watch of the live desktop hears of its changes on a later turn, once for all the changes of
// a turn: the application's window shown, moved and faded; another application's window that a
// thread of its own moves; a display moved. A pointer move alone is no change, a change the
// watch itself makes is heard on the next turn, and an ended watch hears nothing.
TEST_F(LiveDesktopTest, AWatchHearsEachTurnsChangesOnceOnALaterTurn) {
    int heardChanges = 0;
    bool changeWhenHeard = false;
    Subscription watch = desktop->watchChanges([&] {
        ++heardChanges;
        if (changeWhenHeard) {
            changeWhenHeard = false;
            desktop->change([](DesktopWorld &world) { world.displays[0].frame.origin.y += 1; });
        }
    });
    const std::shared_ptr<Window> panel = platform->windows->makeWindow({.level = 21});
    panel->setFrame(liveRect(0, 0, 300, 70), true);
    panel->orderFrontRegardless();
    panel->setAlpha(0);
    panel->animateAlpha(1, 0.12, nullptr);
    EXPECT_EQ(heardChanges, 0) << "heard inside the change";
    time.runUntilIdle();
    EXPECT_EQ(heardChanges, 1);

    desktop->movePointer({10, 10}, 0);
    time.runUntilIdle();
    EXPECT_EQ(heardChanges, 1) << "a pointer move was heard as a change";

    const std::uint32_t other = desktop->openWindow({.pid = 42, .bounds = liveRect(0, 0, 50, 50)});
    time.runUntilIdle();
    EXPECT_EQ(heardChanges, 2);
    std::thread([&] {
        EXPECT_TRUE(desktop->editWindow(other, [](DesktopWorld &world, std::size_t at) {
            world.windows[at].bounds.origin.x += 5;
        }));
    }).join();
    time.runUntilIdle();
    EXPECT_EQ(heardChanges, 3);

    changeWhenHeard = true;
    desktop->change([](DesktopWorld &world) { world.displays[1].frame.origin.x = -2560; });
    time.runUntilIdle();
    EXPECT_EQ(heardChanges, 5) << "the change the watch made was lost";

    watch.reset();
    panel->orderOut();
    time.runUntilIdle();
    EXPECT_EQ(heardChanges, 5);
}

TEST_F(LiveDesktopTest, PermissionsDeclineUnlessScriptedAndAutomationIsDenied) {
    EXPECT_FALSE(platform->permissions->accessibilityTrusted(true));
    EXPECT_FALSE(platform->permissions->requestScreenCapture());
    EXPECT_EQ(platform->permissions->automation("com.apple.finder", true),
              AutomationStatus::denied);
    desktop->script().add({.seam = "permissions", .name = "promptAutomation", .result = "granted"});
    EXPECT_EQ(platform->permissions->automation("com.apple.finder", true),
              AutomationStatus::granted);
    EXPECT_EQ(platform->permissions->automation("com.apple.finder", false),
              AutomationStatus::granted);
    EXPECT_TRUE(platform->permissions->openSettingsPane(
        *Url::parse("x-apple.systempreferences:com.apple.preference.security")));
}

// The application's desktop follows its description file: a rewrite is taken over as events,
// and the objects of applications that still run are kept.
TEST_F(LiveDesktopTest, RewritingTheFollowedFileIsTakenOverAsEvents) {
    const Path file = temp / "config/Moorlane/simulated-desktop.json";
    LinuxFiles files;
    const auto describe = [&](std::string_view json) {
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t *>(json.data()), json.size());
        ASSERT_TRUE(files.replace(file, bytes, ReplaceOptions{}).ok());
    };
    describe(R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 1440, "height": 900}}],
                 "applications": [{"pid": 42, "bundleID": "org.example.atlas"}]})");
    desktop->takeOver(DesktopFile::read(files, file));
    desktop->launch({.pid = 400, .bundleID = "com.halvardsen.Moorlane", .resident = true});
    ASSERT_TRUE(desktop->follow(std::make_shared<LinuxFiles>(), file));
    const auto atlas = desktop->application(42);
    time.runUntilIdle();
    record({SystemEvent::screenParametersChanged, SystemEvent::applicationLaunched,
            SystemEvent::applicationTerminated});

    describe(R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 1440, "height": 900}},
                              {"id": 2, "frame": {"x": 1440, "y": 0, "width": 800, "height": 600}}],
                 "applications": [{"pid": 42, "bundleID": "org.example.atlas"},
                                  {"pid": 43, "bundleID": "org.example.globe"}]})");
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"launched 43 @0", "screens @0"}));
    EXPECT_EQ(platform->screens->screens().size(), 2u);
    EXPECT_EQ(desktop->application(42), atlas);
    ASSERT_NE(desktop->application(400), nullptr); // this process runs on

    heard.clear();
    describe(R"({"displays": [{"id": 2, "frame": {"x": 0, "y": 0, "width": 800, "height": 600}}],
                 "applications": []})");
    time.runUntilIdle();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"terminated 42 @0", "terminated 43 @0", "screens @0"}));
    EXPECT_TRUE(atlas->isTerminated());
}

// What a person sees of other applications follows what was done to them: an activated
// application's windows come in front of the others of their level, in their own order; a raised
// window is its application's main and focused window, as Accessibility reads it; an opened
// folder shows in a window of the file viewer, titled with its name ("Trash" for the Trash's
// files), which comes forward when the folder is opened again; the window list names each
// window's title.
TEST_F(LiveDesktopTest, ActivatingRaisingAndOpeningAFolderShowInTheWindowList) {
    desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = true; });
    desktop->launch({.pid = 300, .bundleID = "org.example.atlas", .name = "Atlas"});
    desktop->launch({.pid = 301, .bundleID = "org.example.board", .name = "Board"});
    const auto open = [&](std::int32_t pid, const char *title) {
        return desktop->openWindow({.pid = pid,
                                    .bounds = liveRect(100, 100, 300, 200),
                                    .ownerName = pid == 300 ? "Atlas" : "Board",
                                    .title = title});
    };
    const std::uint32_t ledger = open(300, "Ledger");
    const std::uint32_t sums = open(300, "Sums");
    open(301, "Plan");
    time.runUntilIdle();
    // Front to back, the titles of the windows other than the system dock's.
    const auto titles = [&] {
        std::vector<std::string> out;
        const auto list = platform->windowServer->windowList(0);
        for (const RawValue &entry : *list->array()) {
            const RawValue *name = entry.find(windowKeys::name);
            if (name != nullptr && name->string() != nullptr) {
                out.push_back(*name->string());
            }
        }
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"Plan", "Sums", "Ledger"}));

    ASSERT_TRUE(desktop->application(300)->activate());
    time.runUntilIdle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Sums", "Ledger", "Plan"}));

    AXClient &ax = *platform->ax;
    const auto focusedOf = [&](std::int32_t pid) -> std::optional<AXElement> {
        const auto read = ax.copyAttribute(ax.application(pid), "AXFocusedWindow");
        const auto *value = std::get_if<AXValue>(&read);
        const auto *element = value != nullptr ? std::get_if<AXElement>(value) : nullptr;
        return element != nullptr ? std::optional(*element) : std::nullopt;
    };
    const AXElement ledgerElement = sim::SimulatedAXClient::windowElement(300, ledger);
    EXPECT_EQ(focusedOf(300), std::nullopt) << "no window was described as focused";
    ASSERT_EQ(ax.performAction(ledgerElement, "AXRaise"), AXError::success);
    EXPECT_EQ(focusedOf(300), ledgerElement);
    ASSERT_EQ(ax.performAction(sim::SimulatedAXClient::windowElement(300, sums), "AXRaise"),
              AXError::success);
    EXPECT_EQ(focusedOf(300), sim::SimulatedAXClient::windowElement(300, sums));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Sums", "Ledger", "Plan"}));

    const Path reports = temp.write("home/Reports/a.txt", "x").parent_path();
    const Path trash = temp / "home/.local/share/Trash";
    temp.write(trash / "files/b.txt", "x");
    temp.write(trash / "info/b.txt.trashinfo", "x");
    ASSERT_TRUE(platform->workspace->open(Url::fileURL(reports.native() + "/")));
    time.runUntilIdle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Reports", "Sums", "Ledger", "Plan"}));
    const auto front = platform->workspace->frontmost();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->bundleID(), "com.apple.finder");
    ASSERT_TRUE(platform->workspace->open(Url::fileURL((trash / "files").native())));
    ASSERT_TRUE(desktop->application(301)->activate());
    ASSERT_TRUE(platform->workspace->open(Url::fileURL(reports.native())));
    // A file and a place that is not there show nothing.
    ASSERT_TRUE(platform->workspace->open(Url::fileURL((reports / "a.txt").native())));
    static_cast<void>(platform->workspace->open(Url::fileURL((temp / "gone").native())));
    time.runUntilIdle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Reports", "Trash", "Plan", "Sums", "Ledger"}));
}

// One icon object per path, whoever asks and however often; its plate is a system colour that
// follows the bundle identifier (else the path), so two copies of one application share a
// colour; an application's carries the display name's initial in bold and is described by that
// name, a file, a folder and the Trash carry their symbols.
TEST_F(LiveDesktopTest, TheWorkspaceHandsOutOneIconPerPath) {
    const std::string info = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.globe</string>
<key>CFBundleName</key><string>Écran</string></dict></plist>)";
    temp.write("home/Applications/Globe.app/Contents/Info.plist", info);
    temp.write("home/Copy/Globe.app/Contents/Info.plist", info);
    // The plate's fill, and the initial's text or the symbol drawn on it.
    struct Drawn {
        RecordingCanvas::Fill plate;
        std::vector<RecordingCanvas::DrawText> texts;
        std::vector<RecordingCanvas::DrawImage> images;
    };
    const auto drawing = [](const std::shared_ptr<const Image> &icon, Appearance look) {
        RecordingCanvas canvas;
        icon->draw(canvas, look);
        const auto fills = canvas.callsOf<RecordingCanvas::Fill>();
        EXPECT_EQ(fills.size(), 1U);
        return Drawn{fills.empty() ? RecordingCanvas::Fill{} : fills[0],
                     canvas.callsOf<RecordingCanvas::DrawText>(),
                     canvas.callsOf<RecordingCanvas::DrawImage>()};
    };
    const Path bundle = temp / "home/Applications/Globe.app";
    const auto icon = platform->workspace->icon(bundle);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(platform->workspace->icon(bundle), icon);
    EXPECT_EQ(icon->accessibilityDescription(), "Écran");
    EXPECT_EQ(icon->size(), (Size{32, 32}));
    const Drawn globe = drawing(icon, Appearance::light);
    EXPECT_EQ(globe.plate.path,
              BezierPath::roundedRect(Rect{{2, 2}, {28, 28}}, 6, CornerStyle::continuous));
    ASSERT_EQ(globe.texts.size(), 1U);
    EXPECT_EQ(globe.texts[0].text, "É");
    EXPECT_EQ(globe.texts[0].style.font, Font::system(16, FontWeight::bold));
    EXPECT_TRUE(globe.images.empty());
    // One of the named system colours, in the appearance it is drawn in.
    bool named = false;
    for (int index = 0; index <= static_cast<int>(SystemColor::gray); ++index) {
        const auto colour = static_cast<SystemColor>(index);
        if (systemColor(colour, Appearance::light) == globe.plate.color) {
            named = true;
            EXPECT_EQ(drawing(icon, Appearance::dark).plate.color,
                      systemColor(colour, Appearance::dark));
        }
    }
    EXPECT_TRUE(named);
    const auto copy = platform->workspace->icon(temp / "home/Copy/Globe.app");
    EXPECT_NE(copy, icon);
    EXPECT_EQ(drawing(copy, Appearance::light).plate.color, globe.plate.color);

    // Items without a bundle carry their kind's symbol.
    temp.write("home/.local/share/Trash/files/.keep", "");
    temp.write("home/.local/share/Trash/info/.keep", "");
    temp.write("home/Documents/.keep", "");
    const struct {
        Path item;
        std::string symbol;
    } kinds[] = {
        {temp.write("notes.txt", "x"), "doc"},
        {temp / "missing.txt", "doc"},
        {temp / "home/Documents", "folder"},
        {temp / "home/.local/share/Trash", "trash"},
    };
    DrawnSymbols symbols;
    for (const auto &row : kinds) {
        const auto made = platform->workspace->icon(row.item);
        EXPECT_NE(made, icon);
        const Drawn drawn = drawing(made, Appearance::light);
        EXPECT_TRUE(drawn.texts.empty()) << row.symbol;
        ASSERT_EQ(drawn.images.size(), 1U) << row.symbol;
        EXPECT_TRUE(drawn.images[0].image);
        // The same drawing as the symbol of that name.
        RecordingCanvas expected;
        RecordingCanvas actual;
        symbols.image(row.symbol, 18, FontWeight::bold)->draw(expected, Appearance::light);
        drawn.images[0].image->draw(actual, Appearance::light);
        EXPECT_EQ(actual.calls(), expected.calls()) << row.symbol;
    }
}

// An application that is not installed has one generic icon for the workspace's life: a gray
// plate in the appearance it is drawn in, with the dashed application symbol on it.
TEST_F(LiveDesktopTest, TheWorkspaceHasOneGenericApplicationIcon) {
    const auto generic = platform->workspace->genericApplicationIcon();
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(platform->workspace->genericApplicationIcon(), generic);
    EXPECT_NE(platform->workspace->icon(temp / "home/Applications/Missing.app"), generic);
    EXPECT_EQ(generic->accessibilityDescription(), "Application");
    EXPECT_EQ(generic->size(), (Size{32, 32}));
    DrawnSymbols symbols;
    RecordingCanvas symbol;
    symbols.image("app.dashed", 18, FontWeight::bold)->draw(symbol, Appearance::light);
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        RecordingCanvas canvas;
        generic->draw(canvas, look);
        const auto fills = canvas.callsOf<RecordingCanvas::Fill>();
        ASSERT_EQ(fills.size(), 1U);
        EXPECT_EQ(fills[0].color, systemColor(SystemColor::gray, look));
        EXPECT_EQ(fills[0].path,
                  BezierPath::roundedRect(Rect{{2, 2}, {28, 28}}, 6, CornerStyle::continuous));
        const auto images = canvas.callsOf<RecordingCanvas::DrawImage>();
        ASSERT_EQ(images.size(), 1U);
        EXPECT_EQ(images[0].rect, (Rect{{7, 7}, {18, 18}}));
        RecordingCanvas drawn;
        images[0].image->draw(drawn, Appearance::light);
        EXPECT_EQ(drawn.calls(), symbol.calls());
    }
}

// The dock's domain written to a real file reads back as the domain, in both formats, and a
// watch of that file hears each write on virtual time.
TEST_F(LiveDesktopTest, TheDocksDomainIsWrittenToARealPropertyListFile) {
    const Path file = temp / "home/Library/Preferences/com.apple.dock.plist";
    ASSERT_TRUE(desktop->writeDomainFile(file, PropertyList::Format::binary).ok());
    std::vector<FileChange::Kind> heard;
    ASSERT_TRUE(platform->fileWatch->watchFolder(
        file.parent_path(), Deliver{},
        [&](const FileChange &change) { heard.push_back(change.kind); }));
    const auto readBack = [&] {
        const auto bytes = platform->files->read(file, PropertyList::maxBytes);
        return bytes ? PropertyList::read(*bytes) : RawValue();
    };
    EXPECT_EQ(readBack(), platform->systemDock->domain());
    ASSERT_TRUE(platform->systemDock->setValue("orientation", RawValue("left")));
    ASSERT_TRUE(desktop->writeDomainFile(file, PropertyList::Format::xml).ok());
    time.runUntilIdle();
    EXPECT_EQ(heard, std::vector<FileChange::Kind>{FileChange::Kind::movedIn});
    const RawValue written = readBack();
    const RawValue *edge = written.find("orientation");
    ASSERT_TRUE(edge != nullptr && edge->string() != nullptr);
    EXPECT_EQ(*edge->string(), "left");
    EXPECT_EQ(platform->files->facts(file)->mode & 0777, 0600u);
    // Without a readable domain nothing is written.
    desktop->change([](DesktopWorld &world) { world.systemDock->preferences.reset(); });
    EXPECT_EQ(desktop->writeDomainFile(temp / "none.plist", PropertyList::Format::xml).error().code,
              ENOENT);
    EXPECT_FALSE(platform->files->facts(temp / "none.plist")->exists);
}

// Each display shows a Space of its own: a window is on screen only where its display shows
// its Space, and a switch is a Space event, not a change of the displays.
TEST_F(LiveDesktopTest, EachDisplayShowsItsOwnSpace) {
    desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
    const std::uint32_t onMain =
        desktop->openWindow({.pid = 42, .bounds = liveRect(100, 100, 300, 200), .space = 2});
    const std::uint32_t onLeft =
        desktop->openWindow({.pid = 42, .bounds = liveRect(-1500, 100, 300, 200), .space = 2});
    const std::uint32_t everywhere =
        desktop->openWindow({.pid = 42, .bounds = liveRect(-1500, 400, 300, 200), .space = 0});
    const auto onScreen = [&] {
        std::vector<std::uint32_t> numbers;
        const auto list = platform->windowServer->windowList(WindowServer::onScreenOnly);
        for (const RawValue &entry : *list->array()) {
            if (*entry.find(windowKeys::ownerPID)->integer() == 42) {
                numbers.push_back(
                    static_cast<std::uint32_t>(*entry.find(windowKeys::number)->integer()));
            }
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    EXPECT_EQ(onScreen(), std::vector<std::uint32_t>{everywhere});
    record({SystemEvent::activeSpaceChanged, SystemEvent::screenParametersChanged});
    ASSERT_TRUE(desktop->switchSpace(2, 2));
    EXPECT_EQ(onScreen(), (std::vector<std::uint32_t>{onLeft, everywhere}));
    ASSERT_TRUE(desktop->switchSpace(1, 2));
    EXPECT_EQ(onScreen(), (std::vector<std::uint32_t>{onMain, onLeft, everywhere}));
    EXPECT_FALSE(desktop->switchSpace(9, 2)); // no such display
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"space @0", "space @0"}));
    // Displays that share their Spaces switch together.
    desktop->change([](DesktopWorld &world) {
        world.separateSpaces = false;
        world.activeSpace = 1;
    });
    EXPECT_FALSE(platform->screens->displaysHaveSeparateSpaces());
    EXPECT_EQ(onScreen(), std::vector<std::uint32_t>{everywhere});
    ASSERT_TRUE(desktop->switchSpace(2, 2));
    EXPECT_EQ(onScreen(), (std::vector<std::uint32_t>{onMain, onLeft, everywhere}));
}

// A call held at a gate: other work and time go on, and the call takes effect when the gate
// opens, logged at that moment on the thread it ran on.
TEST_F(LiveDesktopTest, AScriptedCallHangsUntilItsGateOpens) {
    const auto atlas = desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
    const auto gate = time.gate("activation");
    desktop->script().add(
        {.seam = "workspace", .name = "activate", .pid = 42, .nthCall = 2, .hangUntil = gate});
    EXPECT_TRUE(atlas->activate()); // the first call passes
    int ticks = 0;
    Timer timer = time.mainLoop().startRepeating(1.0, 0, [&] { ++ticks; });
    desktop->at(start + 3.5, [&] { gate->open(); });
    EXPECT_TRUE(atlas->activate()); // held: the loop runs its work until the gate opens
    EXPECT_EQ(time.now() - start, 3.5);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(atlas->isActive());
    const auto calls = desktop->log().calls("workspace");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].time, start + 3.5);
    EXPECT_EQ(calls[1].queue, "main");
    // A prompt asked from a queue is held there while the main loop goes on.
    const auto prompt = time.gate("prompt");
    desktop->script().add({.seam = "permissions",
                           .name = "promptAccessibility",
                           .result = "granted",
                           .hangUntil = prompt});
    const auto queue = time.queues().serial("org.moorlane.windows");
    std::optional<bool> trusted;
    queue->async([&] { trusted = platform->permissions->accessibilityTrusted(true); });
    time.advance(2);
    EXPECT_EQ(trusted, std::nullopt);
    EXPECT_EQ(ticks, 5);
    prompt->open();
    time.runUntilIdle();
    EXPECT_EQ(trusted, false); // the answer is the state when asked; the grant comes after
    const auto asked = desktop->log().calls("permissions");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].queue, "org.moorlane.windows");
    EXPECT_EQ(asked[0].result, "granted");
    EXPECT_EQ(asked[0].time, start + 5.5);
}

// A window-list call held at a gate on a queue, and one refused: each is logged as it begins and
// as it answers, so a test can tell how long it was in flight.
TEST_F(LiveDesktopTest, AWindowListCallHangsBehindAGateOrReturnsNothing) {
    desktop->openWindow({.pid = 201, .bounds = liveRect(0, 40, 300, 200)});
    const auto gate = time.gate("list");
    desktop->script().add(
        {.seam = "windowServer", .name = "windowList", .nthCall = 1, .hangUntil = gate});
    desktop->script().add(
        {.seam = "windowServer", .name = "windowList", .nthCall = 2, .refuse = true});
    const auto queue = time.queues().serial("org.moorlane.catalog.cg");
    std::optional<std::optional<RawValue>> held;
    queue->async([&] { held = platform->windowServer->windowList(WindowServer::onScreenOnly); });
    time.advance(4);
    EXPECT_FALSE(held);
    desktop->at(start + 6, [&] { gate->open(); });
    time.advance(3);
    ASSERT_TRUE(held && *held);
    EXPECT_FALSE((*held)->array()->empty());
    EXPECT_EQ(platform->windowServer->windowList(0), std::nullopt);
    const auto third = platform->windowServer->windowList(0);
    ASSERT_TRUE(third);

    std::vector<std::tuple<std::string, double, std::string>> calls;
    for (const auto &call : desktop->log().calls("windowServer")) {
        calls.emplace_back(call.result, call.time.value_or(-1) - start, call.queue);
    }
    const std::string answered = std::to_string((*held)->array()->size()) + " entries";
    using Call = std::tuple<std::string, double, std::string>;
    EXPECT_EQ(calls, (std::vector<Call>{
                         {"began", 0, "org.moorlane.catalog.cg"},
                         {answered, 6, "org.moorlane.catalog.cg"},
                         {"began", 7, "main"},
                         {"nothing", 7, "main"},
                         {"began", 7, "main"},
                         {std::to_string(third->array()->size()) + " entries", 7, "main"}}));
}

// A lost watch of the description is made again, and what was written while nothing was heard
// is taken in: the folder removed and made again with another description, through the real
// watch. Without the renewal the desktop stayed on what it read last, whatever came later.
TEST_F(LiveDesktopTest, ALostWatchOfTheDescriptionIsRenewedAndTheFileTakenInAgain) {
    const Path folder = temp / "config/Moorlane";
    const Path file = folder / "simulated-desktop.json";
    LinuxFiles files;
    const auto describe = [&](int displays) {
        std::string list;
        for (int id = 1; id <= displays; ++id) {
            list += (id == 1 ? "" : ",") + std::string(R"({"id": )") + std::to_string(id) +
                    R"(, "frame": {"x": )" + std::to_string((id - 1) * 800) +
                    R"(, "y": 0, "width": 800, "height": 600}})";
        }
        const std::string json = R"({"displays": [)" + list + "]}";
        ASSERT_TRUE(files.makeFolder(folder, 0700, true).ok());
        ASSERT_TRUE(
            files
                .replace(file,
                         std::span<const std::uint8_t>(
                             reinterpret_cast<const std::uint8_t *>(json.data()), json.size()),
                         ReplaceOptions{})
                .ok());
    };
    describe(1);
    desktop->takeOver(DesktopFile::read(files, file));
    ASSERT_TRUE(desktop->follow(std::make_shared<LinuxFiles>(), file));
    time.runUntilIdle();

    ASSERT_TRUE(files.remove(file, false).ok());
    ASSERT_TRUE(files.remove(folder, false).ok());
    time.runUntilIdle();
    time.advance(watchRenewalDelays.back());
    describe(2);
    time.runUntilIdle();
    time.advance(watchRenewalDelays.back());
    EXPECT_EQ(platform->screens->screens().size(), 2u);
    // The renewed watch hears the next rewrite.
    describe(3);
    time.runUntilIdle();
    EXPECT_EQ(platform->screens->screens().size(), 3u);
}

// The record's watch, lost: renewed after the first pause (each time, since each renewal
// succeeds), the file is read again and later writes are heard as before.
TEST_F(LiveDesktopTest, TheRecordsWatchIsRenewedWithBackOffAfterItIsLost) {
    const Path file = temp / "config/Moorlane/simulated-desktop.json";
    auto &watch = static_cast<SimulatedFileWatch &>(*platform->fileWatch);
    const auto describe = [&](std::string_view json) { describeThroughRecord(file, json); };
    describe(
        R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 1440, "height": 900}}]})");
    desktop->takeOver(DesktopFile::read(*platform->files, file));
    ASSERT_TRUE(desktop->follow(watch, desktop->sharedFiles(), file));
    time.runUntilIdle();

    const auto loseAndRenew = [&](double pause, std::string_view json) {
        watch.loseWatch(file.parent_path());
        time.runUntilIdle();
        // Written while no watch is there: nothing tells the desktop yet.
        temp.write("config/Moorlane/simulated-desktop.json", std::string(json));
        const auto before = desktop->world();
        time.advance(pause * 0.9);
        EXPECT_EQ(desktop->world(), before) << pause;
        time.advance(pause * 0.2);
    };
    loseAndRenew(watchRenewalDelays[0], R"({"displays": []})");
    EXPECT_TRUE(platform->screens->screens().empty());
    loseAndRenew(watchRenewalDelays[0], R"({"displays": [{"id": 4}]})");
    EXPECT_EQ(platform->screens->screens().size(), 1u);
    describe(R"({"displays": [{"id": 4}, {"id": 5}]})");
    time.runUntilIdle();
    EXPECT_EQ(platform->screens->screens().size(), 2u);
}

// The record's own watch follows the description on virtual time: a rewrite through the
// record's files is taken over on the next turn, with no real watch involved.
TEST_F(LiveDesktopTest, TheRecordsWatchFollowsTheDescriptionOnVirtualTime) {
    const Path file = temp / "config/Moorlane/simulated-desktop.json";
    const auto describe = [&](std::string_view json) { describeThroughRecord(file, json); };
    describe(
        R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 1440, "height": 900}}]})");
    ASSERT_TRUE(desktop->follow(*platform->fileWatch, desktop->sharedFiles(), file));
    record({SystemEvent::screenParametersChanged});
    describe(R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 1440, "height": 900}},
                              {"id": 2, "frame": {"x": 1440, "y": 0, "width": 800, "height": 600}}]})");
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"screens @0"}));
    EXPECT_EQ(platform->screens->screens().size(), 2u);
    // Written elsewhere, the file is read again once the watch tells of it.
    const auto before = desktop->world();
    temp.write("config/Moorlane/simulated-desktop.json", R"({"displays": []})");
    time.runUntilIdle();
    EXPECT_EQ(desktop->world(), before); // nothing told the simulated watch
    static_cast<SimulatedFileWatch &>(*platform->fileWatch)
        .emit(file.parent_path(), {FileChange::Kind::written, "simulated-desktop.json"});
    time.runUntilIdle();
    EXPECT_TRUE(platform->screens->screens().empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
