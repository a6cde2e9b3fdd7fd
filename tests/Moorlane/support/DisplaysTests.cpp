// The display helpers over the simulated desktop: the connected displays with their stable
// identifiers, the on-screen windows read from raw entries, and the full-screen displays.
#include "Moorlane/support/Displays.h"

#include "core/coexistence/WindowList.h"

#include "foundation/RawValue.h"
#include "platform/desktop/WindowServer.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;
using platform::sim::SimulatedApplication;
using platform::sim::SimulatedDisplay;
using platform::sim::SimulatedWindow;

// Builds desktops, screen records or raw window lists and checks what Displays and WindowList make
// of them. Displays::all() and onScreenWindows() read the simulated desktop, so a
// SimulatedApplication has to be made from the world first. Displays::from(), the WindowList
// functions and the longer form of fullScreenDisplays() work on their arguments alone. The
// identifier a display gets in the first step is the one under which fullScreenDisplays() later
// reports it.
Rect rect(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

// Adds three displays to the standard one, of which the last must not be listed. The order is part
// of the setup: tests expect number 7 at index 1 and the mirror at index 2.
DesktopWorld threeDisplays() {
    DesktopWorld world = DesktopWorld::standard();
    world.displays.front().uuid = "11111111-1111-1111-1111-111111111111";
    world.displays.front().name = "Built-in\tRetina";
    // No UUID from the system: named from vendor, model and serial.
    world.displays.push_back({.id = 7,
                              .name = "Studio",
                              .frame = rect(-1920, 0, 1920, 1080),
                              .vendor = 1552,
                              .model = 44,
                              .serial = 9});
    // A mirror of the first, listed as a screen of its own.
    world.displays.push_back({.id = 9,
                              .uuid = "33333333-3333-3333-3333-333333333333",
                              .name = "Projector",
                              .frame = rect(0, 0, 1440, 900),
                              .mirrorOf = world.displays.front().id});
    // Online, but not a screen windows can be put on.
    world.displays.push_back(
        {.id = 11, .uuid = "44444444-4444-4444-4444-444444444444", .screen = false});
    return world;
}

TEST(Displays, AllInSystemOrderWithStableNamesAndIdentities) {
    // The qualifier is needed because the using declaration above brings in platform::sim's class
    // of the same name, which hides this one.
    moorlane::SimulatedApplication app(threeDisplays());
    const std::vector<DisplayInfo> displays = Displays::all();

    ASSERT_EQ(displays.size(), 3U);
    EXPECT_EQ(displays[0].uuid, "11111111-1111-1111-1111-111111111111");
    // The tab in the name is removed and not turned into a space, and the identity carries the
    // same cleaned name.
    EXPECT_EQ(displays[0].name, "Built-inRetina");
    ASSERT_TRUE(displays[0].identity);
    EXPECT_EQ(displays[0].identity->name, "Built-inRetina");
    EXPECT_EQ(displays[0].identity->pixelWidth, 2880);
    // Vendor 1552, model 44 and serial 9 make up the whole name. Display number 7 is not in it, so
    // the name does not depend on how the system numbers its displays.
    EXPECT_EQ(displays[1].uuid, "display-v1552-m44-s9");
    EXPECT_EQ(displays[1].displayID, 7U);
    EXPECT_EQ(displays[1].identity->vendor, 1552U);
    // The mirror stays a display of its own, as the screens list it.
    EXPECT_EQ(displays[2].uuid, "33333333-3333-3333-3333-333333333333");
    EXPECT_EQ(displays[2].screen.mirrorOf, displays[0].displayID);

    // The same desktop read again names every display the same.
    const std::vector<DisplayInfo> again = Displays::all();
    for (std::size_t i = 0; i < displays.size(); ++i) {
        EXPECT_EQ(again[i].uuid, displays[i].uuid);
    }
}

TEST(Displays, ScreensWithoutNumberAreLeftOutAndNamesClipped) {
    platform::ScreenRecord numbered{.displayID = 3,
                                    .localizedName = std::string(300, 'x'),
                                    .frame = rect(0, 0, 800, 600),
                                    .vendor = 1,
                                    .model = 2};
    platform::ScreenRecord unnumbered{.displayID = 0,
                                      .localizedName = "Ghost",
                                      .frame = rect(800, 0, 800, 600),
                                      .displayUUID = "GHOST"};
    // Number 0 means that the screen has none, and it is left out even though it has a UUID.
    const auto displays = Displays::from({numbered, unnumbered}, {});
    ASSERT_EQ(displays.size(), 1U);
    EXPECT_EQ(displays[0].displayID, 3U);
    // The 300 characters are cut to 200.
    EXPECT_EQ(displays[0].name.size(), 200U);
    // No serial: a name that is not stable, made from the display number.
    EXPECT_EQ(displays[0].uuid.rfind("display-", 0), 0U);
}

TEST(Displays, TwoScreensOfOneIdentityAreToldApartByPlace) {
    platform::ScreenRecord left{
        .displayID = 4, .frame = rect(0, 0, 800, 600), .displayUUID = "AAAA"};
    platform::ScreenRecord right{
        .displayID = 5, .frame = rect(800, 0, 800, 600), .displayUUID = "AAAA"};
    // The right screen is passed first to show that place decides and not list order: the left one
    // at x 0 keeps AAAA, the one at x 800 becomes AAAA#2, and the result stays in the order given.
    const auto displays = Displays::from({right, left}, {});
    ASSERT_EQ(displays.size(), 2U);
    EXPECT_EQ(displays[0].uuid, "AAAA#2");
    EXPECT_EQ(displays[1].uuid, "AAAA");
}

RawValue entry(RawValue::Dictionary members) { return RawValue(std::move(members)); }

RawValue bounds(double x, double y, double w, double h) {
    return RawValue(RawValue::Dictionary{{"X", x}, {"Y", y}, {"Width", w}, {"Height", h}});
}

TEST(Displays, OnScreenWindowsSkipMalformedEntries) {
    namespace keys = platform::windowKeys;
    const RawValue good = entry({{std::string(keys::layer), 0},
                                 {std::string(keys::bounds), bounds(1, 2, 3, 4)},
                                 {std::string(keys::alpha), 0.5},
                                 {std::string(keys::ownerPID), 42}});
    // Two of the nine entries survive. The layer must be a whole number, so 0.5 and true are
    // refused, and bounds with a text value or without a size are refused too. The owner 1 << 31
    // is 2147483648, one more than a signed 32-bit integer holds.
    const RawValue list(RawValue::Array{
        good,
        // No alpha, an owner beyond 32 bits: listed opaque, owned by 0.
        entry({{std::string(keys::layer), 3},
               {std::string(keys::bounds), bounds(0, 0, 10, 10)},
               {std::string(keys::ownerPID), std::int64_t{1} << 31}}),
        entry({{std::string(keys::bounds), bounds(0, 0, 10, 10)}}), // no layer
        entry({{std::string(keys::layer), 0.5}, {std::string(keys::bounds), bounds(0, 0, 1, 1)}}),
        entry({{std::string(keys::layer), true}, {std::string(keys::bounds), bounds(0, 0, 1, 1)}}),
        entry({{std::string(keys::layer), 0}}), // no bounds
        entry({{std::string(keys::layer), 0},
               {std::string(keys::bounds), RawValue::Dictionary{{"X", 1}, {"Y", "2"}}}}),
        RawValue("not a dictionary"),
        RawValue(),
    });
    const auto windows = WindowList::windows(list);
    ASSERT_EQ(windows.size(), 2U);
    EXPECT_EQ(windows[0],
              (WindowInfo{.layer = 0, .bounds = rect(1, 2, 3, 4), .alpha = 0.5, .ownerPID = 42}));
    // An unusable owner or a missing alpha does not cost the window its place; defaults fill in,
    // unlike for layer and bounds.
    EXPECT_EQ(windows[1],
              (WindowInfo{.layer = 3, .bounds = rect(0, 0, 10, 10), .alpha = 1, .ownerPID = 0}));
    // A value that is no list gives an empty result here, whereas hasOnScreenWindow answers it
    // with nullopt.
    EXPECT_TRUE(WindowList::windows(RawValue("not a list")).empty());
}

TEST(Displays, AnOrdinaryWindowOfAtLeast100PointsCountsAsOnScreen) {
    namespace keys = platform::windowKeys;
    const auto window = [](RawValue owner, RawValue layer, RawValue frame) {
        RawValue::Dictionary members;
        // Elements of an initializer list are const, so the loop takes each pair by value; only
        // then can the value be moved into the dictionary.
        for (auto [key, value] : {std::pair{keys::ownerPID, owner}, std::pair{keys::layer, layer},
                                  std::pair{keys::bounds, frame}}) {
            // A null argument leaves its key out, which lets the cases below describe entries that
            // lack a member.
            if (!value.isNull()) {
                members.emplace(std::string(key), std::move(value));
            }
        }
        return RawValue(std::move(members));
    };
    struct Case {
        RawValue entry;
        bool counts;
    };
    // Each side must reach 100 by itself: 99 × 400 fails although its area is larger than that of
    // 100 × 100. The owner must be the number 42, not the text, and the layer must be 0.
    const std::vector<Case> cases = {
        {window(42, 0, bounds(0, 0, 100, 100)), true},
        {window(42, 0, bounds(0, 0, 100, 99)), false},
        {window(42, 0, bounds(0, 0, 99, 400)), false},
        {window(43, 0, bounds(0, 0, 500, 500)), false},
        {window(42, 3, bounds(0, 0, 500, 500)), false},
        {window(RawValue(), 0, bounds(0, 0, 500, 500)), false},
        {window("42", 0, bounds(0, 0, 500, 500)), false},
        {window(42, RawValue(), bounds(0, 0, 500, 500)), false},
        {window(42, 0, RawValue()), false},
        {window(42, 0, RawValue::Dictionary{{"X", 0}, {"Y", 0}, {"Width", 500}}), false},
        {RawValue("not a dictionary"), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each entry is the only one in its list, so a match in one case cannot cover for another.
        EXPECT_EQ(WindowList::hasOnScreenWindow(RawValue(RawValue::Array{cases[i].entry}), 42),
                  cases[i].counts)
            << "case " << i;
    }
    // An unreadable list is not the same as no window, so the answer is nullopt and not false; a
    // caller must check for it before using the value.
    EXPECT_EQ(WindowList::hasOnScreenWindow(RawValue("not a list"), 42), std::nullopt);
}

TEST(Displays, OnScreenWindowsFromTheDesktopFrontToBack) {
    DesktopWorld world = DesktopWorld::standard();
    world.systemDock.reset();
    world.windows.push_back({.number = 5, .pid = 10, .bounds = rect(0, 0, 100, 100)});
    // The window in the middle is off screen. Dropping it must leave the other two in the order in
    // which the world lists them.
    world.windows.push_back(
        {.number = 6, .pid = 11, .bounds = rect(10, 10, 50, 50), .onScreen = false});
    world.windows.push_back({.number = 7, .pid = 12, .bounds = rect(20, 20, 50, 50)});
    moorlane::SimulatedApplication app(world);
    const auto windows = Displays::onScreenWindows();
    ASSERT_EQ(windows.size(), 2U);
    EXPECT_EQ(windows[0].ownerPID, 10);
    EXPECT_EQ(windows[1].ownerPID, 12);
}

TEST(Displays, FullScreenDisplaysAmongTheGivenOnes) {
    DesktopWorld world = threeDisplays();
    world.systemDock.reset();
    world.applications.push_back({.pid = 50, .bundleID = "org.example.player"});
    world.applications.push_back({.pid = 51,
                                  .bundleID = "org.example.menu",
                                  .policy = platform::ActivationPolicy::accessory});
    // A full-screen window of a regular application on the second display (list space).
    world.windows.push_back({.number = 20, .pid = 50, .bounds = rect(-1920, 0, 1920, 1080)});
    // A full-screen panel of an accessory application on the first: it does not count.
    world.windows.push_back({.number = 21, .pid = 51, .layer = 8, .bounds = rect(0, 0, 1440, 900)});
    moorlane::SimulatedApplication app(world);

    EXPECT_TRUE(Displays::fullScreenApplicationPIDs().contains(50));
    // The accessory's window fills the first display, but its process is not in the set, so that
    // window cannot count.
    EXPECT_FALSE(Displays::fullScreenApplicationPIDs().contains(51));
    const auto displays = Displays::all();
    // The mirror shares the first display's frame and stays out for the same reason.
    EXPECT_EQ(Displays::fullScreenDisplays(displays),
              (std::set<std::string>{"display-v1552-m44-s9"}));
    // Only the displays passed in are judged, so an empty list gives an empty set even while a
    // full-screen window is open.
    EXPECT_TRUE(Displays::fullScreenDisplays({}).empty());
}

TEST(Displays, ThisProcessesWindowsNeverMakeAFullScreenDisplay) {
    const std::vector<DisplayInfo> displays = Displays::from(
        {{.displayID = 1, .frame = rect(0, 0, 1000, 800), .displayUUID = "MAIN"}}, {});
    // Supplies the display's bounds in the window list's space. The display number is ignored
    // because there is only one display.
    const auto listBounds = [](std::uint32_t) -> std::optional<Rect> {
        return rect(0, 0, 1000, 800);
    };
    const std::vector<WindowInfo> covering{
        {.layer = 0, .bounds = rect(0, 0, 1000, 800), .ownerPID = 400}};
    // Both calls get the same covering window of process 400, which is also among the permitted
    // ids. Only the last argument, this process's own id, differs: with 400 the window is passed
    // over, with 401 it makes MAIN full-screen.
    EXPECT_TRUE(Displays::fullScreenDisplays(displays, listBounds, covering, {400}, 400).empty());
    EXPECT_EQ(Displays::fullScreenDisplays(displays, listBounds, covering, {400}, 401),
              (std::set<std::string>{"MAIN"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
