// The launch bounce as keyed records on a tile's container: only after a launch began, with the
// option on and the application not running; by edge; a pulse with reduced motion.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/TileLayers.h"
#include "platform/windows/Animation.h"
#include "platform/windows/Layer.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The name gives both the path and the title, so two calls with one name describe the same
// application.
Tile bounceTile(const std::string &name) {
    Tile tile;
    tile.source = Tile::Source::ofItem(DockItem::app("/Applications/" + name + ".app"));
    tile.title = name;
    return tile;
}

class BarBounce : public ::testing::Test {
  protected:
    const platform::Layer &show(const Tile &tile, DockEdge edge) {
        bar->configure({tile}, edge, DockMetrics(50, 4, 0.1, 0.3, 1, std::nullopt, false),
                       std::nullopt, 300, std::nullopt);
        // Looks the container up by the tile's identity, and throws if the bar made no layers for
        // it. Each call configures the bar with that one tile, so a test fetches the container
        // anew for each case.
        return *bar->tileLayers().at(tile.identity())->container;
    }
    // The configuration reads the system's version and screens.
    SimulatedApplication app;
    // Declared after the application, so it is made later and destroyed earlier, while the
    // application it reads from still exists.
    std::shared_ptr<DockBarView> bar = std::make_shared<DockBarView>();
};

TEST_F(BarBounce, OnlyALaunchOfAnAppNotRunningYetBouncesWithTheOptionOn) {
    Tile running = bounceTile("Mail");
    running.runningApp = tiletest::app(7, "/Applications/Mail.app");
    Tile group = bounceTile("Group");
    // A running member alone must stop the bounce: this tile has no running application of its
    // own.
    group.runningMembers = {tiletest::app(8, "/Applications/Notes.app")};
    struct Case {
        const char *name;
        Tile tile;
        bool launched;
        bool option;
        bool bounces;
    };
    // The first three rows use the same application. The record left by the first must therefore
    // be gone by the time the second and third expect none.
    const std::vector<Case> cases{
        {"a launch", bounceTile("Maps"), true, true, true},
        {"no launch began", bounceTile("Maps"), false, true, false},
        {"the option is off", bounceTile("Maps"), true, false, false},
        {"already running", running, true, true, false},
        {"a group with a running member", group, true, true, false},
        {"a group with none running", bounceTile("Bundle"), true, true, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const platform::Layer &container = show(row.tile, DockEdge::bottom);
        bar->bounceOnLaunch = row.option;
        // The answer and the record on the layer must agree, so a bounce that is reported but
        // never added fails the next check.
        EXPECT_EQ(bar->bounceAfterActivation(row.tile, row.launched, 5), row.bounces);
        EXPECT_EQ(container.animation("bounce") != nullptr, row.bounces);
    }
}

TEST_F(BarBounce, TheBounceRisesAwayFromTheEdgeAndReducedMotionPulses) {
    struct Case {
        DockEdge edge;
        const char *keyPath;
        double height;
    };
    // Docks at the bottom and top move along y, those at the left and right along x. The sign
    // points into the screen: positive from the bottom and left, negative from the top and right.
    const std::vector<Case> cases{{DockEdge::bottom, "transform.translation.y", 21},
                                  {DockEdge::top, "transform.translation.y", -21},
                                  {DockEdge::left, "transform.translation.x", 21},
                                  {DockEdge::right, "transform.translation.x", -21}};
    for (const Case &row : cases) {
        const Tile tile = bounceTile("Maps");
        const platform::Layer &container = show(tile, row.edge);
        ASSERT_TRUE(bar->bounceAfterActivation(tile, true, 100));
        const platform::LayerAnimation *bounce = container.animation("bounce");
        ASSERT_TRUE(bounce);
        EXPECT_EQ(bounce->keyPath, row.keyPath);
        EXPECT_EQ(bounce->values, (std::vector<double>{0, row.height, 0}));
        EXPECT_EQ(bounce->keyTimes, (std::vector<double>{0, 0.5, 1}));
        EXPECT_DOUBLE_EQ(bounce->duration, 0.62);
        EXPECT_DOUBLE_EQ(bounce->repeatCount, 10);
        // The top of the first period, and nothing after the tenth.
        EXPECT_NEAR(*bounce->valueAt(100.31), row.height, 1e-9);
        EXPECT_FALSE(bounce->valueAt(100 + 6.3));
    }

    // Another application is used from here on, so no bounce of the earlier cases can be on its
    // container, and the pulse must come in place of the bounce.
    bar->reduceMotion = true;
    const Tile tile = bounceTile("Notes");
    const platform::Layer &container = show(tile, DockEdge::bottom);
    ASSERT_TRUE(bar->bounceAfterActivation(tile, true, 100));
    EXPECT_FALSE(container.animation("bounce"));
    const platform::LayerAnimation *pulse = container.animation("pulse");
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->keyPath, "opacity");
    EXPECT_EQ(pulse->values, (std::vector<double>{1, 0.45, 1}));
    EXPECT_DOUBLE_EQ(pulse->duration, 0.4);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
