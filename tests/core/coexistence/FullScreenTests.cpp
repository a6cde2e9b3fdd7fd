#include "core/coexistence/FullScreenDetector.h"
#include "core/coexistence/FullScreenRoom.h"

#include "core/settings/DockSettings.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Windows = std::vector<WindowInfo>;
using PIDs = std::set<std::int32_t>;

// The level the window system answers for the pop-up-menu level key.
constexpr std::int64_t fsPopUpMenuLevel = 101;
const Rect fullDisplay{{0, 0}, {1920, 1080}};
constexpr std::int32_t fsApp = 100;
constexpr std::int32_t fsOther = 200;

WindowInfo windowAt(Rect bounds, std::int32_t owner = fsApp, std::int64_t layer = 0,
                    double alpha = 1) {
    return WindowInfo{layer, bounds, alpha, owner};
}

// A window as wide as the display, reaching its bottom, starting `top` points below its top.
WindowInfo belowTop(double top, std::int32_t owner = fsApp) {
    return windowAt({{0, top}, {1920, 1080 - top}}, owner);
}

std::optional<std::int32_t> ownerOn(const Rect &display, const Windows &windows,
                                    const PIDs &applications = {fsApp}, const PIDs &ignoring = {}) {
    return FullScreenDetector::fullScreenOwner(display, windows, applications, ignoring,
                                               fsPopUpMenuLevel);
}

TEST(FullScreenDetector, CoveringWindows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        WindowInfo window;
        PIDs applications;
        PIDs ignoring;
        std::optional<std::int32_t> owner;
    } cases[] = {
        {"covering, layer 0", windowAt(fullDisplay), {}, {}, fsApp},
        {"0.5 points narrower", windowAt({{0, 0}, {1919.5, 1080}}), {}, {}, fsApp},
        {"0.5 points to the right", windowAt({{0.5, 0}, {1920, 1080}}), {}, {}, fsApp},
        {"top 0.5 points lower", windowAt({{0, 0.5}, {1920, 1079.5}}), {}, {}, fsApp},
        {"top 0.5 points higher", windowAt({{0, -0.5}, {1920, 1080.5}}), {}, {}, fsApp},
        {"1 point narrower", windowAt({{0, 0}, {1919, 1080}}), {}, {}, std::nullopt},
        {"bottom 1 point short", windowAt({{0, 0}, {1920, 1079}}), {}, {}, std::nullopt},
        {"top 1 point above", windowAt({{0, -1}, {1920, 1081}}), {}, {}, std::nullopt},
        {"alpha 0", windowAt(fullDisplay, fsApp, 0, 0), {}, {}, std::nullopt},
        {"alpha not a number", windowAt(fullDisplay, fsApp, 0, nan), {}, {}, std::nullopt},
        {"layer 3 of an application", windowAt(fullDisplay, fsApp, 3), {fsApp}, {}, fsApp},
        {"layer 3 of another process",
         windowAt(fullDisplay, fsApp, 3),
         {fsOther},
         {},
         std::nullopt},
        {"the pop-up-menu level", windowAt(fullDisplay, fsApp, 101), {fsApp}, {}, fsApp},
        {"above the pop-up-menu level",
         windowAt(fullDisplay, fsApp, 102),
         {fsApp},
         {},
         std::nullopt},
        {"a negative layer", windowAt(fullDisplay, fsApp, -20), {fsApp}, {}, std::nullopt},
        {"the lowest layer",
         windowAt(fullDisplay, fsApp, std::numeric_limits<std::int64_t>::min()),
         {fsApp},
         {},
         std::nullopt},
        {"an ignored owner, even an application",
         windowAt(fullDisplay),
         {fsApp},
         {fsApp},
         std::nullopt},
        {"bounds not a number", windowAt({{0, nan}, {1920, 1080}}), {}, {}, std::nullopt},
        {"infinite bounds", windowAt({{0, 0}, {inf, inf}}), {}, {}, std::nullopt},
        {"the largest process ID",
         windowAt(fullDisplay, std::numeric_limits<std::int32_t>::max()),
         {},
         {},
         std::numeric_limits<std::int32_t>::max()},
        {"the smallest process ID",
         windowAt(fullDisplay, std::numeric_limits<std::int32_t>::min()),
         {},
         {},
         std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ownerOn(fullDisplay, {c.window}, c.applications, c.ignoring), c.owner) << c.name;
        EXPECT_EQ(FullScreenDetector::isFullScreen(fullDisplay, Windows{c.window}, c.applications,
                                                   c.ignoring, fsPopUpMenuLevel),
                  c.owner.has_value())
            << c.name;
    }
}

TEST(FullScreenDetector, AWindowBelowATitleStripNeedsItsCompanion) {
    // A window 40 points below the top and a 52-point strip of the same process from 28 down.
    const WindowInfo window = belowTop(40);
    const WindowInfo strip = windowAt({{0, 28}, {1920, 52}});
    const struct {
        const char *name;
        Windows windows;
        std::optional<std::int32_t> owner;
    } cases[] = {
        {"with its companion", {window, strip}, fsApp},
        {"the companion first in the list", {strip, window}, fsApp},
        {"an invisible companion still counts",
         {window, windowAt(strip.bounds, fsApp, 0, 0)},
         fsApp},
        {"without one", {window}, std::nullopt},
        {"a companion 170 points high", {window, windowAt({{0, 28}, {1920, 170}})}, std::nullopt},
        {"a narrower companion", {window, windowAt({{0, 28}, {1900, 52}})}, std::nullopt},
        {"a companion of another process", {window, windowAt(strip.bounds, fsOther)}, std::nullopt},
        {"a companion above layer 0", {window, windowAt(strip.bounds, fsApp, 3)}, std::nullopt},
        {"a companion at the very top", {window, windowAt({{0, 0.5}, {1920, 52}})}, std::nullopt},
        {"a companion starting 61 points down",
         {belowTop(70), windowAt({{0, 61}, {1920, 52}})},
         std::nullopt},
        {"a companion ending above the window's top",
         {belowTop(90), windowAt({{0, 28}, {1920, 52}})},
         std::nullopt},
        {"the window's top within a point below the companion",
         {belowTop(80.5), windowAt({{0, 28}, {1920, 52}})},
         fsApp},
        {"221 points below the top",
         {belowTop(221), windowAt({{0, 28}, {1920, 160}})},
         std::nullopt},
        {"220 points below the top", {belowTop(220), windowAt({{0, 60}, {1920, 160}})}, fsApp},
        {"an identical twin is no companion", {window, window}, std::nullopt},
        {"above layer 0 a companion does not help",
         {windowAt(window.bounds, fsApp, 3), strip},
         std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ownerOn(fullDisplay, c.windows), c.owner) << c.name;
    }

    // The companion must be less than half as high as the window.
    const Rect shortDisplay{{0, 0}, {1920, 300}};
    const WindowInfo shortWindow = windowAt({{0, 40}, {1920, 260}});
    EXPECT_EQ(ownerOn(shortDisplay, {shortWindow, windowAt({{0, 28}, {1920, 129}})}), fsApp);
    EXPECT_EQ(ownerOn(shortDisplay, {shortWindow, windowAt({{0, 28}, {1920, 130}})}), std::nullopt);
}

TEST(FullScreenDetector, TheFirstPassingWindowWins) {
    EXPECT_EQ(ownerOn(fullDisplay, {windowAt(fullDisplay, fsOther), windowAt(fullDisplay, fsApp)}),
              fsOther);
    // A window that fails does not hide a later one that passes.
    EXPECT_EQ(ownerOn(fullDisplay, {windowAt(fullDisplay, fsOther, 0, 0), windowAt(fullDisplay)}),
              fsApp);
}

TEST(FullScreenDetector, FullScreenDisplays) {
    const Rect second{{1920, -200}, {2560, 1440}};
    const Windows windows{windowAt({{1920, -200}, {2560, 1440}}, fsOther), belowTop(300)};
    EXPECT_EQ(FullScreenDetector::fullScreenDisplays({{"A", fullDisplay}, {"B", second}}, windows,
                                                     {}, {}, fsPopUpMenuLevel),
              std::set<std::string>{"B"});
    EXPECT_EQ(FullScreenDetector::fullScreenDisplays({{"A", fullDisplay}, {"B", second}}, windows,
                                                     {}, {fsOther}, fsPopUpMenuLevel),
              std::set<std::string>{});
    EXPECT_EQ(FullScreenDetector::fullScreenDisplays({}, windows, {}, {}, fsPopUpMenuLevel),
              std::set<std::string>{});
}

TEST(FullScreenRoom, MakesRoom) {
    using B = FullScreenBehavior;
    const struct {
        std::vector<B> behaviors;
        bool canMakeRoom, makesRoom;
    } cases[] = {
        {{B::show, B::makeRoom}, true, true},
        {{B::show, B::makeRoom}, false, false},
        {{B::hide, B::reveal}, true, false},
        {{}, true, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FullScreenRoom::makesRoom(c.behaviors, c.canMakeRoom), c.makesRoom);
    }
}

TEST(FullScreenRoom, WantsRoomFromTheDocksThatStayOnScreen) {
    using B = FullScreenBehavior;
    const struct {
        const char *name;
        bool globalAutohide;
        B globalBehavior;
        DockConfig::Init dock;
        bool canMakeRoom;
        bool wanted;
    } cases[] = {
        {"its own makeRoom",
         false,
         B::show,
         {.displayUUID = "D1", .fullScreenBehavior = B::makeRoom},
         true,
         true},
        {"the capability is not usable",
         false,
         B::show,
         {.displayUUID = "D1", .fullScreenBehavior = B::makeRoom},
         false,
         false},
        {"the global makeRoom", false, B::makeRoom, {.displayUUID = "D1"}, true, true},
        {"its own behaviour over the global one",
         false,
         B::makeRoom,
         {.displayUUID = "D1", .fullScreenBehavior = B::show},
         true,
         false},
        {"hides by its own setting",
         false,
         B::show,
         {.displayUUID = "D1", .fullScreenBehavior = B::makeRoom, .autohide = true},
         true,
         false},
        {"hides by the global setting",
         true,
         B::show,
         {.displayUUID = "D1", .fullScreenBehavior = B::makeRoom},
         true,
         false},
        {"stays by its own setting against the global one",
         true,
         B::show,
         {.displayUUID = "D1", .fullScreenBehavior = B::makeRoom, .autohide = false},
         true,
         true},
        {"disabled",
         false,
         B::show,
         {.displayUUID = "D1", .enabled = false, .fullScreenBehavior = B::makeRoom},
         true,
         false},
        {"on another display",
         false,
         B::show,
         {.displayUUID = "D2", .fullScreenBehavior = B::makeRoom},
         true,
         false},
    };
    for (const auto &c : cases) {
        DockSettings settings;
        settings.autohide = c.globalAutohide;
        settings.fullScreenBehavior = c.globalBehavior;
        settings.docks.emplace_back(DockConfig::Init{
            .displayUUID = "D1", .edge = DockEdge::left, .fullScreenBehavior = B::show});
        DockConfig::Init init = c.dock;
        init.id = Uuid::random();
        settings.docks.emplace_back(init);
        EXPECT_EQ(FullScreenRoom::wantsRoom("D1", settings, c.canMakeRoom), c.wanted) << c.name;
    }
    EXPECT_FALSE(FullScreenRoom::wantsRoom("D1", DockSettings{}, true));
}

TEST(FullScreenRoom, WindowFrameSnapsInwardToWholePoints) {
    using Footprint = DockGeometry::Footprint;
    const struct {
        const char *name;
        Rect visibleFrame;
        std::vector<Footprint> bars;
        std::optional<Rect> frame;
    } cases[] = {
        {"10.2 to 500.7 in x", {{10.2, 0}, {490.5, 800}}, {}, Rect{{11, 0}, {489, 800}}},
        {"docks on two edges",
         {{0, 25}, {1440, 875}},
         {{DockEdge::bottom, 80.5}, {DockEdge::left, 64}, {DockEdge::bottom, 60}},
         Rect{{64, 106}, {1376, 794}}},
        {"rounding noise is no point lost",
         {{0, 0}, {100.0000000001, 99.9999999999}},
         {},
         Rect{{0, 0}, {100, 100}}},
        {"0.4 points left", {{0, 0}, {100, 800}}, {{DockEdge::left, 99.6}}, std::nullopt},
        {"nothing left", {{0, 0}, {100, 800}}, {{DockEdge::bottom, 900}}, std::nullopt},
        {"a frame that is not a number",
         {{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 800}},
         {},
         std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FullScreenRoom::windowFrame(c.visibleFrame, c.bars), c.frame) << c.name;
    }
}

TEST(FullScreenRoom, WindowServerRect) {
    EXPECT_EQ(FullScreenRoom::windowServerRect({{0, 0}, {100, 50}}, 1080),
              (Rect{{0, 1030}, {100, 50}}));
    EXPECT_EQ(FullScreenRoom::windowServerRect({{-1440, 1080}, {1440, 900}}, 1080),
              (Rect{{-1440, -900}, {1440, 900}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
