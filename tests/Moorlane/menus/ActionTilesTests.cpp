// Action tiles end to end on the simulated desktop, through the shared action services: a click
// on a volume tile steps the simulated default output and the redrawn tile shows the new
// percentage; a copy tile without Accessibility trust shows why, says so when clicked, and its
// context menu shows the same text as its disabled state line.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/menus/TileMenuServices.h"
#include "platform/sim/SimulatedAudioSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/Moorlane/menus/MenuTesting.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Exercises a volume tile and a copy tile by reading their status from the bar, activating them
// through the manager and reading the results again. The fixture sets up one simulated stereo
// output at half volume, starts a dock, then appends both action items to its shared layout. Each
// test finds its tile by action kind and clicks it through the fixture, which also counts beeps.
constexpr const char *needsAccessibility =
    "Enable Accessibility for Moorlane in System Settings to send keyboard commands";

class ActionTiles : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        // Assigned anew before each test, because `current()` is shared state that outlives a
        // single fixture.
        TileMenuServices::current() = TileMenuServices::system();
        auto &audio = static_cast<platform::sim::SimulatedAudioSystem &>(*app.record->audio);
        speakers = &audio.addDevice({.uid = "spk",
                                     .name = "Speakers",
                                     .outputs = 1,
                                     .buffers = {2},
                                     .volumes = {{1, 0.5f}, {2, 0.5f}}});
        audio.setDefaultOutput(speakers->id);
        dock = startOnSharedTabs();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body. The layout is
        // edited as a copy, so it takes effect only through `setSharedLayout`.
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            DockLayout layout = s.sharedLayout();
            for (const auto kind : {DockActionKind::volumeUp, DockActionKind::copy}) {
                layout.items.push_back(DockItem{.id = Uuid::random(),
                                                .kind = DockItemKind::action,
                                                .action = DockAction(kind)});
            }
            s.setSharedLayout(layout);
        }));
        manager->seams.beep = [this] { ++beeps; };
        app.time.advance(0.5);
    }

    // Returns the first tile whose item carries this action, or null if there is none. The pointer
    // refers into the bar's own tiles, so look it up again after anything that may redraw them.
    const Tile *actionTile(DockActionKind kind) {
        for (const Tile &tile : manager->controller(dock)->barView().tiles) {
            if (tile.source.item && tile.source.item->action &&
                tile.source.item->action->kind == kind) {
                return &tile;
            }
        }
        return nullptr;
    }
    void click(DockActionKind kind) {
        const Tile *tile = actionTile(kind);
        ASSERT_NE(tile, nullptr);
        // Activation can redraw the bar, so it gets a copy rather than a reference into the bar's
        // tiles.
        const Tile clicked = *tile;
        manager->activate(clicked, dock, nullptr, {{0, 0}, {48, 48}}, {},
                          ActivationContext::Source::click);
        // Runs the pending work, so callers can check the outcome as soon as `click` returns.
        app.time.runUntilIdle();
    }

    platform::sim::SimulatedAudioDevice *speakers = nullptr;
    Uuid dock;
    int beeps = 0;
};

TEST_F(ActionTiles, AVolumeClickStepsTheDefaultOutputAndTheTileShowsTheNewPercent) {
    ASSERT_NE(actionTile(DockActionKind::volumeUp), nullptr);
    EXPECT_EQ(actionTile(DockActionKind::volumeUp)->status, "50 %");
    click(DockActionKind::volumeUp);
    // One step adds 1/16 to both channels: 0.5 + 0.0625 = 0.5625. These values are exact in
    // binary, so comparing floats for equality holds. The tile shows 56.25 % as "56 %".
    EXPECT_EQ(speakers->volumes, (std::map<std::uint32_t, float>{{1, 0.5625f}, {2, 0.5625f}}));
    EXPECT_EQ(actionTile(DockActionKind::volumeUp)->status, "56 %");
    EXPECT_EQ(beeps, 0);
}

TEST_F(ActionTiles, ACopyTileWithoutAccessibilityTellsWhyEverywhere) {
    const Tile *copy = actionTile(DockActionKind::copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->status, needsAccessibility);

    // Counting from here keeps notices raised earlier out of the check.
    const std::size_t before = noticeTexts().size();
    click(DockActionKind::copy);
    ASSERT_EQ(noticeTexts().size(), before + 1);
    EXPECT_EQ(noticeTexts().back(), needsAccessibility);
    EXPECT_EQ(beeps, 1);

    auto menu = std::make_shared<platform::Menu>();
    menu->autoenablesItems = false;
    // The tile is fetched again, since `copy` dates from before the click.
    DockMenus::addTileItems(*menu, manager, dock, *actionTile(DockActionKind::copy),
                            manager->shownContent(dock));
    const std::vector<std::string> lines = testing::menuLines(*menu);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(needsAccessibility) + " (off)");
    EXPECT_EQ(lines[2], "Run (off)");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
