/*
 * Puts questions to the screens, window server, workspace, permissions and system dock of one
 * simulated desktop and checks that their answers fit together. The fixture's seams share one
 * Desktop over a JSON file: a test writes the file with describe, and the next question to any
 * seam reads it again, so nothing has to be reloaded. With no file the standard world answers; a
 * refused file gives empty answers, and the reason is asked for separately. What the workspace is
 * told to do ends up in the desktop's log. The last tests build a Desktop or a DesktopWorld
 * directly, without a file.
 */
#include "platform/sim/Desktop.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/DesktopPermissions.h"
#include "platform/sim/DesktopScreens.h"
#include "platform/sim/DesktopSystemDock.h"
#include "platform/sim/DesktopWindowServer.h"
#include "platform/sim/DesktopWorkspace.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

// The span points into the text and copies nothing, so the text must live until the call that uses
// the span has returned.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

Rect rect(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

// The seams over one desktop described by a file in the test's own folder.
class DesktopTest : public ::testing::Test {
  protected:
    // Replaces the whole file, and creates it the first time. A failed ASSERT leaves only this
    // function, so the test is marked as failed but carries on with the file as it was.
    void describe(std::string_view json) { ASSERT_TRUE(files->replace(file, bytesOf(json)).ok()); }

    TemporaryFolder temp;
    std::shared_ptr<Files> files = std::make_shared<LinuxFiles>();
    Path file = temp / "Moorlane" / std::string(DesktopFile::name);
    // Declared after files and file, which it is built from, and before the seams, which are each
    // built from it. Members are initialised in the order of declaration, so this order has to
    // stay.
    std::shared_ptr<Desktop> desktop = Desktop::described(files, file);
    DesktopScreens screens{desktop};
    DesktopWindowServer windowServer{desktop};
    DesktopWorkspace workspace{desktop};
    DesktopPermissions permissions{desktop};
    DesktopSystemDock systemDock{desktop};
};

// An application without a bundle ID is kept as "-", so that it still counts and the others keep
// their places.
std::vector<std::string> bundleIDs(const Workspace &workspace) {
    std::vector<std::string> ids;
    for (const auto &application : workspace.runningApplications()) {
        ids.push_back(application->bundleID().value_or("-"));
    }
    return ids;
}

// The dock at the left edge leaves the bottom, where a first start puts its own dock, free.
TEST_F(DesktopTest, WithoutTheFileTheStandardWorldHasOneDisplayAndTheDockAtItsLeftEdge) {
    const auto all = screens.screens();
    ASSERT_EQ(all.size(), 1u);
    // Screen space has its origin at the lower left with y counting up. The menu bar therefore
    // takes 24 points off the height and leaves y at 0 (900 - 24 = 876), while a dock at the left
    // moves x: 48 + 16 = 64, and 1440 - 64 = 1376 remain.
    EXPECT_EQ(all[0].frame, rect(0, 0, 1440, 900));
    // The menu bar at the top, the dock's band (48-point tiles and a margin) at the left.
    EXPECT_EQ(all[0].visibleFrame, rect(64, 0, 1376, 876));
    EXPECT_EQ(screens.onlineDisplayIDs(), (std::vector<std::uint32_t>{all[0].displayID}));
    const auto facts = screens.display(all[0].displayID);
    ASSERT_TRUE(facts.has_value());
    EXPECT_TRUE(facts->isMain);
    ASSERT_TRUE(facts->uuid.has_value());
    // The text form of a UUID has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(facts->uuid->size(), 36u);
    EXPECT_EQ(windowServer.mainDisplayID(), all[0].displayID);
    EXPECT_TRUE(screens.displaysHaveSeparateSpaces());

    EXPECT_EQ(bundleIDs(workspace),
              (std::vector<std::string>{"com.apple.dock", "com.apple.finder"}));
    const auto list = windowServer.windowList(0);
    ASSERT_TRUE(list && list->array());
    ASSERT_EQ(list->array()->size(), 1u);
    const RawValue &dockWindow = list->array()->front();
    EXPECT_EQ(dockWindow.find(windowKeys::layer)->integer(), windowServer.dockWindowLevel());
    // Taking the first running application relies on the dock being listed first, as the bundle
    // IDs above have shown.
    EXPECT_EQ(dockWindow.find(windowKeys::ownerPID)->integer(),
              workspace.runningApplications().front()->pid());
    // The dock's window covers the whole display and not just its band, so its bounds do not tell
    // how much room the dock takes.
    EXPECT_EQ(*dockWindow.find(windowKeys::bounds),
              RawValue(RawValue::Dictionary{
                  {"X", 0.0}, {"Y", 0.0}, {"Width", 1440.0}, {"Height", 900.0}}));

    const auto domain = systemDock.domain();
    ASSERT_TRUE(domain && domain->dictionary());
    EXPECT_EQ(*domain->find("orientation")->string(), "left");
    EXPECT_EQ(domain->find("autohide")->boolean(), false);
    EXPECT_FALSE(permissions.accessibilityTrusted(false));
    EXPECT_FALSE(permissions.screenCaptureGranted());
}

TEST_F(DesktopTest, ScreensAreTurnedIntoScreenSpaceAgainstTheFirstScreensHeight) {
    // Frames in the file count y downwards from the top of the first display; screens hands them
    // out with y counting up. The conversion is first height - y - own height, with a first height
    // of 600 here. Window server bounds stay as the file has them.
    describe(R"({
      "displays": [
        {"id": 5, "name": "Left", "frame": {"x": 0, "y": 0, "width": 800, "height": 600}},
        {"id": 6, "name": "Above", "uuid": "0b5e6a1c-0000-4000-8000-00000000000a",
         "frame": {"x": 0, "y": -600, "width": 800, "height": 600}, "builtIn": true,
         "asleep": true, "bounds": {"x": 0, "y": 0, "width": 0, "height": 0}},
        {"id": 7, "mirrorOf": 5, "frame": {"x": 0, "y": 0, "width": 800, "height": 600}},
        {"id": 8, "uuid": null, "online": false, "screen": true,
         "frame": {"x": 800, "y": 0, "width": 100, "height": 100},
         "visibleFrame": {"x": 810, "y": 0, "width": 90, "height": 100}}
      ],
      "mainDisplayID": 6,
      "separateSpaces": false,
      "systemDock": {"pid": 0}
    })");
    const auto all = screens.screens();
    // The mirroring display has no screen of its own.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].displayID, 5u);
    EXPECT_EQ(all[0].localizedName, "Left");
    EXPECT_EQ(all[0].visibleFrame, rect(0, 0, 800, 576)); // no dock runs: the menu bar only
    EXPECT_EQ(all[1].frame, rect(0, 600, 800, 600));      // above the first: y up
    // The menu bar's strip comes off the first screen only, even though mainDisplayID names this
    // one.
    EXPECT_EQ(all[1].visibleFrame, all[1].frame);
    // 600 - 0 - 100 = 500: tops that are level in the file stay level, so the shorter screen
    // starts higher up. A visibleFrame given in the file is turned the same way and is then used
    // as it stands.
    EXPECT_EQ(all[2].frame, rect(800, 500, 100, 100));
    EXPECT_EQ(all[2].visibleFrame, rect(810, 500, 90, 100));

    // Being online and having a screen are separate: 7 is online but mirrors 5 and has no screen,
    // while 8 is offline and has one because the file says so.
    EXPECT_EQ(screens.onlineDisplayIDs(), (std::vector<std::uint32_t>{5, 6, 7}));
    // The UUID is written in lower case in the file and comes back in upper case.
    EXPECT_EQ(screens.display(6), (DisplayFacts{.uuid = "0B5E6A1C-0000-4000-8000-00000000000A",
                                                .builtIn = true,
                                                .asleep = true}));
    EXPECT_EQ(screens.display(7)->mirrorOf, 5u);
    EXPECT_EQ(screens.display(8)->uuid, std::nullopt);
    EXPECT_EQ(screens.display(9), std::nullopt);
    // Explicit bounds win over the frame, and may be empty, whereas a frame without width or
    // height is refused. Display 5 has no bounds of its own and falls back to its frame.
    EXPECT_EQ(windowServer.displayBounds(6), rect(0, 0, 0, 0));
    EXPECT_EQ(windowServer.displayBounds(5), rect(0, 0, 800, 600));
    EXPECT_EQ(windowServer.mainDisplayID(), 6u);
    EXPECT_FALSE(screens.displaysHaveSeparateSpaces());
    // The dock does not run: no process, no window; its preferences stay.
    EXPECT_EQ(bundleIDs(workspace), (std::vector<std::string>{"com.apple.finder"}));
    // The list is present but empty, which differs from having no list at all.
    EXPECT_TRUE(windowServer.windowList(0)->array()->empty());
    EXPECT_TRUE(systemDock.domain().has_value());
}

TEST_F(DesktopTest, TheDocksBandFollowsItsEdgeTileSizeAndDisplay) {
    struct Case {
        const char *dock;
        Rect visible; // of the second display, in screen space
    };
    // The second screen's full frame is (1000, -200, 400, 500), since 800 - 500 - 500 = -200. The
    // band is the tile size plus 16, with the tile size held between 16 and 128: 30 gives 46, 500
    // gives 128 + 16 = 144, and 2.5 gives 16 + 16 = 32. Preferences without an orientation put the
    // dock at the bottom, where the band raises y. A hidden dock, or one on the other display,
    // takes nothing.
    const Case cases[] = {
        {R"({"display": 2, "preferences": {"orientation": "left", "tilesize": 30}})",
         rect(1046, -200, 354, 500)},
        {R"({"display": 2, "preferences": {"orientation": "right", "tilesize": 500}})",
         rect(1000, -200, 256, 500)},
        {R"({"display": 2, "preferences": {"tilesize": 2.5}})", rect(1000, -168, 400, 468)},
        {R"({"display": 2, "preferences": {"autohide": true}})", rect(1000, -200, 400, 500)},
        {R"({"display": 1})", rect(1000, -200, 400, 500)},
    };
    for (const Case &test : cases) {
        describe(std::string(R"({"displays": [
            {"id": 1, "main": true, "frame": {"x": 0, "y": 0, "width": 1000, "height": 800}},
            {"id": 2, "frame": {"x": 1000, "y": 500, "width": 400, "height": 500}}],
          "systemDock": )") +
                 test.dock + "}");
        const auto all = screens.screens();
        ASSERT_EQ(all.size(), 2u) << test.dock;
        EXPECT_EQ(all[1].visibleFrame, test.visible) << test.dock;
    }
}

TEST_F(DesktopTest, PreferenceValuesKeepThePropertyListKinds) {
    describe(R"({"systemDock": {"preferences": {
        "tilesize": 48, "largesize": 64.5, "big": 18446744073709551615, "autohide": true,
        "icon": {"$data": "AAEC"}, "when": {"$date": 12.5}, "name": "x",
        "persistent-apps": [{"tile-data": {"file-label": "Atlas"}}]}}})");
    const auto domain = systemDock.domain();
    ASSERT_TRUE(domain && domain->dictionary());
    // 48 and 64.5 must come out as different kinds, because a property list tells integers from
    // reals.
    EXPECT_EQ(domain->find("tilesize")->kind(), RawValue::Kind::integer);
    EXPECT_EQ(domain->find("largesize")->kind(), RawValue::Kind::real);
    // This is 2^64 - 1, which fits no signed 64-bit integer and would lose digits as a double, so
    // it has to be kept as unsigned.
    EXPECT_EQ(domain->find("big")->unsignedInteger(), 18446744073709551615ull);
    EXPECT_EQ(domain->find("autohide")->boolean(), true);
    // A JSON object with the single member $data holds base64 text, and $date holds a number. JSON
    // has neither kind, so the wrappers carry them: the four characters AAEC are the three bytes
    // 0, 1, 2.
    EXPECT_EQ(*domain->find("icon")->data(), (Bytes{0, 1, 2}));
    EXPECT_EQ(domain->find("when")->date(), RawValue::Date{12.5});
    EXPECT_EQ(*domain->find("persistent-apps")
                   ->array()
                   ->front()
                   .find("tile-data")
                   ->find("file-label")
                   ->string(),
              "Atlas");

    // Null preferences mean that the dock has no domain. A null systemDock goes further and means
    // no dock at all, so its window is gone as well.
    describe(R"({"systemDock": {"preferences": null}})");
    EXPECT_EQ(systemDock.domain(), std::nullopt);
    describe(R"({"systemDock": null})");
    EXPECT_EQ(systemDock.domain(), std::nullopt);
    EXPECT_TRUE(windowServer.windowList(0)->array()->empty());
}

TEST_F(DesktopTest, WindowsAreListedRawWithTheDocksFirstAndCanBeAskedOneByOne) {
    describe(R"({
      "displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 800, "height": 600}}],
      "systemDock": {"pid": 40},
      "applications": [{"pid": 41, "bundleID": "org.example.atlas", "name": "Atlas"}],
      "windows": [
        {"number": 1, "pid": 41, "bounds": {"x": 10, "y": 20, "width": 300, "height": 200},
         "ownerName": "Atlas"},
        {"number": 3, "pid": 40, "layer": 20, "onScreen": false, "alpha": 0.5}
      ]
    })");
    const auto list = windowServer.windowList(0);
    // Two windows are described, and the running dock adds one of its own.
    ASSERT_EQ(list->array()->size(), 3u);
    const RawValue &dock = (*list->array())[0];
    // The first free number goes to the dock's own window.
    EXPECT_EQ(dock.find(windowKeys::number)->integer(), 2);
    EXPECT_EQ(dock.find(windowKeys::ownerPID)->integer(), 40);
    EXPECT_EQ(*dock.find(windowKeys::ownerName)->string(), "Dock");
    const RawValue &atlas = (*list->array())[1];
    // Layer and visibility are not in the file, so these are the defaults: layer 0 and on screen.
    EXPECT_EQ(atlas.find(windowKeys::layer)->integer(), 0);
    EXPECT_EQ(atlas.find(windowKeys::isOnscreen)->boolean(), true);
    // Window bounds are not turned into screen space: 20 is still the distance from the top.
    EXPECT_EQ(atlas.find(windowKeys::bounds)->find("Y")->number(), 20.0);

    // Asking for one window by number finds it even though it is off screen. The on-screen list
    // below leaves it out, 3 - 1 = 2, and a number nobody has gives an empty list, not a missing
    // one.
    const auto one = windowServer.windowList(WindowServer::includingWindow, 3);
    ASSERT_EQ(one->array()->size(), 1u);
    EXPECT_EQ(one->array()->front().find(windowKeys::alpha)->real(), 0.5);
    EXPECT_EQ(windowServer.windowList(WindowServer::onScreenOnly)->array()->size(), 2u);
    EXPECT_TRUE(windowServer.windowList(WindowServer::includingWindow, 9)->array()->empty());
}

TEST_F(DesktopTest, WhatIsNotDescribedOrCannotBeReadIsNoDesktopSession) {
    // The brackets are balanced, so it is the depth of nesting that gets this text refused, not
    // its syntax.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Several cases sit just past a limit: 4294967296 is 2^32, one more than a 32-bit ID can hold,
    // and 1e400 is beyond a double. Others miss a required member or give one the wrong type. The
    // last text is built with its length, 19, because it holds a zero byte: 16 characters of valid
    // JSON, the zero, and then {}. Reading must not stop at the zero and accept the first part.
    const std::string cases[] = {
        "not json",
        "[]",
        R"({"display": []})",
        R"({"displays": [{"id": 0}]})",
        R"({"displays": [{"id": 4294967296}]})",
        R"({"displays": [{"id": 1}, {"id": 1}]})",
        R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 1}}]})",
        R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": -1600, "height": 0}}]})",
        R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 1600, "height": 0}}]})",
        R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 0, "height": 900}}]})",
        R"({"displays": [{"id": 1, "bounds": {"x": 0, "y": 0, "width": 10, "height": -1}}]})",
        R"({"windows": [{"number": 1, "pid": 2, "bounds": {"x": 0, "y": 0, "width": -5,
            "height": 5}}]})",
        R"({"displays": [{"id": 1, "frame": {"x": 0, "y": 0, "width": 1e400, "height": 9}}]})",
        R"({"displays": [{"id": 1, "uuid": "not a uuid"}]})",
        R"({"displays": [{"id": 1, "main": "yes"}]})",
        R"({"systemDock": {"preferences": {"icon": {"$data": "A"}}}})",
        R"({"systemDock": {"preferences": []}})",
        R"({"windows": [{"number": 1}]})",
        R"({"windows": [{"number": 1, "pid": 2, "subrole": 5}]})",
        R"({"systemDock": {"statusLabels": {"/Applications/Mail.app": 3}}})",
        R"({"systemDock": {"statusLabels": []}})",
        R"({"permissions": {"accessibility": 1}})",
        R"({"systemDock": {"preferences": {"x": )" + deep + "}}}",
        std::string("{\"displays\": []}\0{}", 19),
    };
    const std::string named = "the simulated desktop " + file.native() + " is refused: ";
    for (const auto &text : cases) {
        const auto parsed = DesktopFile::parse(text);
        // parse and the live desktop must refuse the same texts, and the message parse gives is
        // used below as the end of the expected reason.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
        describe(text);
        // The seams report no error themselves. They answer as if nothing were there, and only
        // unavailableReason tells a refusal from an empty desktop.
        EXPECT_TRUE(screens.screens().empty()) << text;
        EXPECT_TRUE(workspace.runningApplications().empty()) << text;
        EXPECT_EQ(systemDock.domain(), std::nullopt) << text;
        // Whoever reports the missing displays can say which file to mend, and why.
        EXPECT_EQ(screens.unavailableReason(), named + std::get<std::string>(parsed)) << text;
    }
    // Too large to be read at all, though it would parse.
    describe(R"({"applications": [], "windows": [)" + std::string(DesktopFile::maxBytes, ' ') +
             "]}");
    EXPECT_EQ(systemDock.domain(), std::nullopt);
    // The limit is spelt out, so changing DesktopFile::maxBytes means changing this text too.
    EXPECT_EQ(screens.unavailableReason(), named + "it is larger than 1048576 bytes");
    // A folder where the file should be.
    ASSERT_TRUE(files->remove(file, false).ok());
    // The file had to be removed first, since a folder cannot be made where a file of that name
    // exists.
    temp.folder(file.lexically_relative(temp.path()));
    EXPECT_EQ(systemDock.domain(), std::nullopt);
    const auto folder = screens.unavailableReason();
    ASSERT_TRUE(folder.has_value());
    // Only the beginning is compared, because the text inside the brackets is not fixed by this
    // test.
    EXPECT_TRUE(folder->starts_with(named + "it cannot be read (")) << *folder;
}

// The update plug-in's development stand-in is taken only from a desktop that is read whole; a
// wrong stand-in refuses the desktop, as any other misdescribed member does.
TEST_F(DesktopTest, TheScriptedUpdaterIsReadOnlyFromAnAcceptedDescription) {
    using Scripted = DesktopFile::ScriptedUpdater;
    EXPECT_EQ(DesktopFile::scriptedUpdater(*files, file), std::nullopt); // no file
    struct Case {
        std::string text;
        std::optional<Scripted> scripted;
    };
    // The build may be as large as 999999999 but not 0, and must be a number. The version may be
    // neither empty nor 41 characters long. An installer that is not given counts as false, and an
    // unknown member such as host refuses the whole description.
    const Case cases[] = {
        {R"({})", std::nullopt},
        {R"({"updater": {"version": "1.4", "build": 420}})", Scripted{"1.4", 420, false}},
        {R"({"updater": {"version": "2.0", "build": 999999999, "installer": true}})",
         Scripted{"2.0", 999999999, true}},
        {R"({"updater": {"version": "", "build": 420}})", std::nullopt},
        {R"({"updater": {"version": ")" + std::string(41, '9') + R"(", "build": 420}})",
         std::nullopt},
        {R"({"updater": {"version": "1.4"}})", std::nullopt},
        {R"({"updater": {"version": "1.4", "build": 0}})", std::nullopt},
        {R"({"updater": {"version": "1.4", "build": "420"}})", std::nullopt},
        {R"({"updater": {"version": "1.4", "build": 420, "installer": "yes"}})", std::nullopt},
        {R"({"updater": {"version": "1.4", "build": 420, "host": "elsewhere.example"}})",
         std::nullopt},
        {R"({"updater": true})", std::nullopt},
        // A stand-in beside a refused member is not taken either.
        {R"({"displays": [{"id": 0}], "updater": {"version": "1.4", "build": 420}})", std::nullopt},
    };
    for (const auto &c : cases) {
        describe(c.text);
        EXPECT_EQ(DesktopFile::scriptedUpdater(*files, file), c.scripted) << c.text;
        const bool refused = std::holds_alternative<std::string>(DesktopFile::parse(c.text));
        // Only the valid descriptions and the one without a stand-in are a desktop.
        EXPECT_EQ(refused, !c.scripted && c.text != "{}") << c.text;
    }
}

// No real desktop comes near either limit; the reason names the limit, and the file is named as
// for every refusal.
TEST_F(DesktopTest, DisplaysBeyondTheLimitsAreRefusedWithTheLimitNamed) {
    // Numbers the displays from 1 and puts the frame text in unchanged. That lets a caller close
    // the frame and add members after it, as huge does with its scale.
    const auto displays = [](std::size_t count, std::string_view frame) {
        std::string list;
        for (std::size_t id = 1; id <= count; ++id) {
            list += (id == 1 ? "" : ",") + std::string(R"({"id": )") + std::to_string(id) +
                    R"(, "frame": )" + std::string(frame) + "}";
        }
        return R"({"displays": [)" + list + "]}";
    };
    const std::string named = "the simulated desktop " + file.native() + " is refused: ";
    // Small enough that only the count can be at fault: even at scale 16, 4097 displays of 160 ×
    // 160 pixels make about 105 million, far below the pixel limit.
    const std::string small = R"({"x": 0, "y": 0, "width": 10, "height": 10})";
    describe(displays(DesktopFile::maxDisplays, small));
    // The limit itself is still allowed; one more display is refused.
    EXPECT_EQ(screens.screens().size(), DesktopFile::maxDisplays);
    describe(displays(DesktopFile::maxDisplays + 1, small));
    EXPECT_TRUE(screens.screens().empty());
    EXPECT_EQ(screens.unavailableReason(),
              named + "the desktop.displays lists 4097 displays, more than the 4096 a desktop "
                      "may have");

    // 2^34 pixels: four displays of 65536 × 65536 points at scale 1 fill them exactly.
    const std::string huge = R"({"x": 0, "y": 0, "width": 65536, "height": 65536}, "scale": 1)";
    describe(displays(4, huge));
    EXPECT_EQ(screens.screens().size(), 4u);
    // The pixels are added up display by display, even where displays lie over each other as here.
    // The reason names the one that goes over the limit: the fifth, which is index 4.
    describe(displays(5, huge));
    EXPECT_TRUE(screens.screens().empty());
    EXPECT_EQ(screens.unavailableReason(),
              named + "the desktop.displays hold more than the 17179869184 pixels a desktop may "
                      "have (at the desktop.displays[4])");
    // The largest scale squares the pixels of one display.
    describe(R"({"displays": [{"id": 1, "scale": 16,
                 "frame": {"x": 0, "y": 0, "width": 100000, "height": 100000}}]})");
    // 100000 × 16 = 1600000 pixels a side, or 2.56 × 10^12 in all, so a single display can break
    // the limit.
    EXPECT_TRUE(screens.screens().empty());

    // A display described without a frame has the standard display's size.
    describe(R"({"displays": [{"id": 7}]})");
    ASSERT_EQ(screens.screens().size(), 1u);
    EXPECT_EQ(screens.screens()[0].frame, rect(0, 0, 1440, 900));
}

TEST_F(DesktopTest, AMisspeltMemberIsNamedWithItsPlace) {
    // One unknown member refuses the whole file, so the correct first display is gone too. The
    // index in the reason counts from 0.
    describe(R"({"displays": [{"id": 1, "name": "A"}, {"id": 2, "nmae": "B"}]})");
    EXPECT_TRUE(screens.screens().empty());
    EXPECT_EQ(screens.unavailableReason(), "the simulated desktop " + file.native() +
                                               " is refused: the desktop.displays[1] has no "
                                               "member \"nmae\"");
    // A described desktop, and the standard one, give no reason.
    describe(R"({"displays": []})");
    // An empty list of displays is a valid description, so having no screens is not in itself a
    // refusal.
    EXPECT_EQ(screens.unavailableReason(), std::nullopt);
    ASSERT_TRUE(files->remove(file, false).ok());
    EXPECT_EQ(screens.unavailableReason(), std::nullopt);
}

TEST_F(DesktopTest, AFileWithoutDisplaysHasNoScreensAndNoDockWindow) {
    describe(R"({"displays": []})");
    EXPECT_TRUE(screens.screens().empty());
    EXPECT_EQ(screens.onlineDisplayIDs(), std::vector<std::uint32_t>{});
    // 0 stands for no display. It cannot be mistaken for a real one, because a display with ID 0
    // is refused in the file.
    EXPECT_EQ(windowServer.mainDisplayID(), 0u);
    // Without a display there is nothing for the dock's window to cover.
    EXPECT_TRUE(windowServer.windowList(0)->array()->empty());
}

TEST_F(DesktopTest, TheFileIsReadAfreshAtEveryQuestion) {
    EXPECT_EQ(screens.screens().size(), 1u);
    describe(R"({"displays": [{"id": 1}, {"id": 2}], "permissions": {"accessibility": true,
                 "screenCapture": true}})");
    EXPECT_EQ(screens.screens().size(), 2u);
    EXPECT_TRUE(permissions.accessibilityTrusted(true));
    EXPECT_TRUE(permissions.screenCaptureGranted());
    ASSERT_TRUE(files->remove(file, false).ok());
    // Removing the file brings the standard world back, with its one display and its permissions
    // not granted. Nothing of the earlier description is kept.
    EXPECT_EQ(screens.screens().size(), 1u);
    EXPECT_FALSE(permissions.accessibilityTrusted(false));
}

TEST_F(DesktopTest, TheWorkspaceLogsWhatItWouldDoAndDoesNothing) {
    describe(R"({"applications": [{"pid": 50, "bundleID": "org.example.atlas",
                                    "bundlePath": "/Applications/Atlas.app"}]})");
    const auto running = workspace.runningApplications();
    // Stops the test here if the count is wrong, because index 1 is used below.
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[1]->bundlePath(), Path("/Applications/Atlas.app"));
    // A name left out of the file is reported as absent, not as an empty string.
    EXPECT_EQ(running[1]->localizedName(), std::nullopt);
    EXPECT_TRUE(running[1]->activate());
    workspace.openApplication("/Applications/Globe.app", {.activates = true});
    workspace.openApplication("/Applications/Quiet.app", {.activates = false});
    EXPECT_TRUE(workspace.open(*Url::parse("https://example.com/a")));
    // Only a question that may prompt is logged, so these two calls leave a single
    // promptAccessibility entry. The answer is the same either way.
    EXPECT_FALSE(permissions.accessibilityTrusted(true));
    EXPECT_FALSE(permissions.accessibilityTrusted(false));

    // The log keeps the order of the calls, and calls picks out the entries of one seam. The
    // activates option is logged as words.
    EXPECT_EQ(
        desktop->log().calls("workspace"),
        (std::vector<LoggedCall>{
            {"workspace", "activate", {"50", "org.example.atlas"}},
            {"workspace", "openApplication", {"/Applications/Globe.app", "activates"}},
            {"workspace", "openApplication", {"/Applications/Quiet.app", "in the background"}},
            {"workspace", "open", {"https://example.com/a"}}}));
    EXPECT_EQ(desktop->log().calls("permissions"),
              (std::vector<LoggedCall>{{"permissions", "promptAccessibility"}}));
}

// Readers on several threads while the file is replaced: every reading sees one whole world.
TEST_F(DesktopTest, SeveralThreadsReadWhileTheFileChanges) {
    const std::string one = R"({"displays": [{"id": 1}]})";
    const std::string two = R"({"displays": [{"id": 1}, {"id": 2}]})";
    describe(one);
    // The threads share these by reference, so both must be atomic and must outlive the joins
    // below.
    std::atomic<bool> done{false};
    std::atomic<int> odd{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader) {
        readers.emplace_back([&] {
            // At least one reading each, even when the changes end before the thread starts.
            do {
                // Both versions of the file have one or two displays. A half-written text would be
                // refused and give 0 screens, which is counted as odd.
                const auto count = screens.screens().size();
                odd += count == 1 || count == 2 ? 0 : 1;
                windowServer.windowList(0);
                // Writes to the desktop's log from all the readers at once, so the log is tried
                // under concurrent use along with the readings.
                workspace.open(Url::fileURL("/tmp"));
            } while (!done);
        });
    }
    for (int round = 0; round < 20; ++round) {
        // The file already holds one, so the first round writes two and each round really changes
        // it. Only this thread writes.
        describe(round % 2 == 0 ? two : one);
    }
    done = true;
    for (auto &reader : readers) {
        reader.join();
    }
    // Read after the joins, when no reader can still add to it.
    EXPECT_EQ(odd, 0);
    EXPECT_FALSE(desktop->log().calls("workspace").empty());
}

TEST(Desktop, AHoldAnswersEveryQuestionFromOneReading) {
    // Counts how often the desktop asks its source for a world. The number also goes into the
    // display's name, so an answer shows which reading it came from.
    int reads = 0;
    const auto desktop = std::make_shared<Desktop>([&reads] {
        ++reads;
        DesktopWorld world = DesktopWorld::standard();
        world.displays.front().name = "reading " + std::to_string(reads);
        return world;
    });
    DesktopScreens screens(desktop);
    DesktopWindowServer windowServer(desktop);
    DesktopSystemDock systemDock(desktop);
    screens.screens();
    screens.display(1);
    // Without a hold, two questions cost two readings.
    EXPECT_EQ(reads, 2);
    {
        Subscription call = desktop->hold();
        EXPECT_EQ(screens.screens().front().localizedName, "reading 3");
        {
            // Holds nest: this one takes no reading of its own, and its end must not release the
            // outer one. Each ends with its scope, when the Subscription is destroyed.
            Subscription inner = desktop->hold();
            screens.display(1);
            windowServer.windowList(0);
        }
        // The inner hold ended, the outer one still holds the same reading.
        systemDock.domain();
        windowServer.displayBounds(1);
        EXPECT_EQ(screens.screens().front().localizedName, "reading 3");
        // Six questions were put under the outer hold, to four different methods of the screens
        // and window server and to the system dock, and they cost one reading together.
        EXPECT_EQ(reads, 3);
    }
    // Once every hold has ended, each question reads again.
    EXPECT_EQ(screens.screens().front().localizedName, "reading 4");
}

TEST(Desktop, DisplaysAreFoundByIDInAnyOrderAndAfterChanges) {
    DesktopWorld world;
    // IDs run downwards from 14000 to 7 in steps of 7, so neither their order nor their value
    // matches the position in the list.
    for (std::uint32_t id = 2000; id >= 1; --id) {
        world.displays.push_back({.id = id * 7});
    }
    world.indexDisplays();
    for (std::uint32_t id = 1; id <= 2000; ++id) {
        const SimulatedDisplay *found = world.display(id * 7);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(found->id, id * 7);
    }
    // No multiple of 7, so it lies in a gap between known IDs.
    EXPECT_EQ(world.display(8), nullptr);
    // Changed after indexing: the answers still follow the list.
    world.displays.front().id = 8;
    // Takes out 13993, after 14000 has become 8. The displays behind it move up one place, so
    // positions noted by indexDisplays no longer fit: 7 was at 1999 and is now at 1998. The old
    // IDs must not be found any more.
    world.displays.erase(world.displays.begin() + 1);
    ASSERT_NE(world.display(8), nullptr);
    EXPECT_EQ(world.display(8)->id, 8u);
    EXPECT_EQ(world.display(14000), nullptr);
    EXPECT_EQ(world.display(13993), nullptr);
    EXPECT_EQ(world.display(7)->id, 7u);
}

TEST(Desktop, AFixedWorldIsTheSameAtEveryQuestion) {
    auto world = DesktopWorld::standard();
    world.displays.push_back({.id = 9, .frame = rect(1440, 0, 100, 100)});
    const auto desktop = Desktop::of(world);
    DesktopScreens screens(desktop);
    EXPECT_EQ(screens.screens().size(), 2u);
    // Turned against the first display's height, 900 - 0 - 100 = 800. The world is fixed, so this
    // second question gets the same answer as the one before.
    EXPECT_EQ(screens.screens()[1].frame, rect(1440, 800, 100, 100));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
