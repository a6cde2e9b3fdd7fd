// Where the switcher's panel goes: the display it is placed on and its size and position there.
#include "Moorlane/switcher/WindowPanelHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace WindowPanelPlacement;

// The displays stand side by side: x runs from -1280 to 0, from 0 to 1440 and from 1440 to 2440.
// The main one is deliberately not first in the list, so falling back to the main display and
// falling back to the first give different answers.
const std::vector<WindowPanelDisplay> threeDisplays{
    {"left", "Left", {{-1280, 0}, {1280, 775}}, false},
    {"main", "Built-in", {{0, 0}, {1440, 875}}, true},
    {"side", "Side", {{1440, 100}, {1000, 400}}, false},
};

TEST(WindowPanelPlacement, TheDocksDisplayWinsThenThePointersThenTheMainThenTheFirst) {
    struct Case {
        const char *name;
        std::vector<WindowPanelDisplay> displays;
        Point pointer;
        std::optional<std::string> preferred;
        std::optional<std::string> expected;
    };
    // With the flag cleared no display is main, and a pointer that is on none of them leaves only
    // the first entry, "left".
    std::vector<WindowPanelDisplay> noMain = threeDisplays;
    noMain[1].isMain = false;
    for (const Case &c : {
             // The pointer at (10, 10) is on the main display, so "side" can only come from the
             // preferred identifier.
             Case{"the dock's display", threeDisplays, {10, 10}, "side", "side"},
             Case{"a dock whose display is gone", threeDisplays, {-50, 300}, "gone", "left"},
             Case{"under the pointer", threeDisplays, {1500, 150}, std::nullopt, "side"},
             // Maximum edges lie outside: the pointer on the side display's top edge is on none.
             Case{"on no display", threeDisplays, {1500, 500}, std::nullopt, "main"},
             Case{"without a main display", noMain, {9000, 9000}, std::nullopt, "left"},
             Case{"no display at all", {}, {0, 0}, "main", std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        // The result is null when the list is empty, so it has to be tested before its uuid is
        // read.
        const WindowPanelDisplay *display = chosen(c.displays, c.pointer, c.preferred);
        EXPECT_EQ(display ? std::optional<std::string>(display->uuid) : std::nullopt, c.expected);
    }
}

TEST(WindowPanelPlacement, ThePanelIsAtMost640By440AndNineTenthsOfTheVisibleFrameCentred) {
    struct Case {
        Rect visible;
        std::optional<Rect> expected;
    };
    for (const Case &c : {
             // Nine tenths of 1440 by 875 is 1296 by 787.5, so the caps of 640 and 440 apply, and
             // centring gives x = (1440 - 640) / 2 = 400 and y = (875 - 440) / 2 = 217.5. In the
             // second case only the width is capped: the height is 0.9 * 400 = 360, and the
             // display's origin is added, so x = 1440 + 180 and y = 100 + 20.
             Case{{{0, 0}, {1440, 875}}, Rect{{400, 217.5}, {640, 440}}},
             Case{{{1440, 100}, {1000, 400}}, Rect{{1620, 120}, {640, 360}}},
             Case{{{0, 0}, {500, 300}}, Rect{{25, 15}, {450, 270}}},
             // An empty or inverted visible frame keeps the panel where it was.
             Case{{{0, 0}, {0, 800}}, std::nullopt},
             Case{{{0, 0}, {800, -600}}, std::nullopt},
             Case{{{0, 0}, {NAN, 600}}, std::nullopt},
         }) {
        SCOPED_TRACE(c.visible.size.width);
        // A single display marked as main is chosen wherever the pointer is, so only the size and
        // position rules are under test here.
        EXPECT_EQ(frame({{"one", "One", c.visible, true}}, {0, 0}, std::nullopt), c.expected);
    }
    EXPECT_EQ(frame({}, {0, 0}, std::nullopt), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
