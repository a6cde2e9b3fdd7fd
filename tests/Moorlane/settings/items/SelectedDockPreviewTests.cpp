// The live preview over a running manager: focus and arrows move the cursor, Command or Option
// with an arrow moves the item (one undo step), a tap selects, a drag moves by its drop and is
// bound to the content it began on, Escape cancels it, accessibility actions move, and a
// mirrored dock is only shown.
#include "Moorlane/settings/items/SelectedDockPreview.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "platform/input/KeyCodes.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Puts the preview in a ui::Host over a running manager whose tab holds five named applications,
// then drives it with keys, pointer events and accessibility actions. SetUp fills the tab, and a
// test calls open() once its content and configuration are ready, because open() hands the view a
// copy of the DockConfig. Input helpers end in settle(), so the model and the layout have caught
// up before the next check. Results are read back through order() from the model's settings, not
// from what is drawn.
class SelectedDockPreviewTest : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        std::vector<DockItem> items;
        for (const char *name : {"Atlas", "Birch", "Cedar", "Dune", "Elm"}) {
            items.push_back(
                DockItem::app(std::string("/Applications/") + name + ".app", std::nullopt, name));
        }
        ids.clear();
        // The identifiers are kept in the starting order. Tiles carry them as their identity,
        // which lets centreOf find an item wherever it has moved.
        for (const DockItem &item : items) {
            ids.push_back(item.id);
        }
        // A change names the content it was based on, here what the dock shows now. A failure at
        // this point ends SetUp, and the test body is not run.
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items = items; }));
        app.time.advance(1);
        model = manager->settingsModel();
        model->refresh();
    }
    // Builds a new host each time and replaces the previous one, so a test may call it again after
    // changing the dock. The dock must exist in the model's settings, as the lookup is unwrapped
    // at once.
    void open() {
        const DockConfig config = *model->settings().dock(dock);
        host = std::make_unique<ui::Host>(ui::Node(SelectedDockPreview{model, config}),
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    // Lays out twice with the main loop emptied around it: work that runs after the first layout
    // can change what is shown, and the second pass places the result. The width of 600 must agree
    // with the one centreOf uses.
    void settle() {
        app.time.runUntilIdle();
        model->refresh();
        host->layout({600, 260});
        app.time.runUntilIdle();
        host->layout({600, 260});
    }
    std::vector<std::string> order() {
        std::vector<std::string> names;
        const DockSettings settings = model->settings();
        for (const DockItem &item : settings.layout(dock).items) {
            // An item without a name, such as a separator, appears as an empty string.
            names.push_back(item.name.value_or(""));
        }
        return names;
    }
    // The centre of the list item's tile on the host's canvas.
    Point centreOf(std::size_t item) {
        // Computes the resting layout again for the model's current order and moves the tile's
        // centre from canvas to host coordinates by adding the canvas origin. The item number
        // refers to the starting order: after Birch has moved, item 1 is still Birch, at its new
        // place.
        const ui::Node *canvas = host->find(ui::Query::anchor("preview"));
        // The fatal ASSERT macros need a function that returns void, so this records the failure
        // and the next line falls back to an empty origin.
        EXPECT_TRUE(canvas);
        const Point origin = canvas ? canvas->placedFrame.origin : Point{};
        const auto layout =
            SelectedDockPreviewLayout::make(*model, *model->settings().dock(dock),
                                            {600, SelectedDockPreview::canvasHeight}, std::nullopt);
        for (const auto &tile : layout.tiles) {
            if (tile.entry.identity == ids[item].text()) {
                return {origin.x + tile.rect.midX(), origin.y + tile.rect.midY()};
            }
        }
        ADD_FAILURE() << "no tile for item " << item;
        return origin;
    }
    bool press(std::uint16_t key, platform::ModifierFlags modifiers = {}) {
        // The answer is taken before settling and tells whether the preview used the key; the
        // tests check it apart from the effect on the order.
        const bool handled = host->key(ui::KeyPress{.keyCode = key, .modifiers = modifiers});
        settle();
        return handled;
    }
    // Leaves the button down, so the caller can look at the drag in progress and then ends it with
    // release() or Escape. Both points come from the layout as it was before the press.
    void dragTo(std::size_t from, Point to) {
        const Point start = centreOf(from);
        host->pointer(ui::Host::PointerPhase::press, start);
        // A short step comes before the jump, so the drag gets going beside its own tile.
        host->pointer(ui::Host::PointerPhase::move, {start.x + 6, start.y});
        host->pointer(ui::Host::PointerPhase::move, to);
        settle();
    }
    void release(Point at) {
        host->pointer(ui::Host::PointerPhase::release, at);
        settle();
    }
    bool markerShown() { return host->find(ui::Query::probe("preview.marker")) != nullptr; }

    Uuid dock;
    std::vector<Uuid> ids;
    std::shared_ptr<SettingsModel> model;
    // Declared last and therefore destroyed first, while the model its view uses is still there.
    std::unique_ptr<ui::Host> host;
};

const std::vector<std::string> initial{"Atlas", "Birch", "Cedar", "Dune", "Elm"};

TEST_F(SelectedDockPreviewTest, ArrowsWalkAndCommandOrOptionArrowsMoveTheCursorItem) {
    open();
    ASSERT_TRUE(host->focus(ui::Query::anchor("preview")));
    settle();
    // The count is compared with this starting value, because filling the tab in SetUp may have
    // left steps of its own.
    const std::size_t steps = model->undoStepCount();
    EXPECT_TRUE(press(platform::KeyCode::rightArrow, platform::Modifier::command));
    EXPECT_EQ(order(), (std::vector<std::string>{"Birch", "Atlas", "Cedar", "Dune", "Elm"}))
        << "focus put the cursor on the first item";
    EXPECT_EQ(model->undoStepCount(), steps + 1);
    EXPECT_TRUE(press(platform::KeyCode::rightArrow, platform::Modifier::option));
    EXPECT_EQ(order(), (std::vector<std::string>{"Birch", "Cedar", "Atlas", "Dune", "Elm"}))
        << "the cursor stayed on the moved item";

    // A plain arrow moves the cursor without touching the order: it goes from Atlas at index 2 to
    // Dune at 3. Command and the left arrow then carry Dune in front of Atlas.
    EXPECT_TRUE(press(platform::KeyCode::rightArrow));
    EXPECT_TRUE(press(platform::KeyCode::leftArrow, platform::Modifier::command));
    EXPECT_EQ(order(), (std::vector<std::string>{"Birch", "Cedar", "Dune", "Atlas", "Elm"}));

    // At an end the key is still handled and nothing changes.
    for (int i = 0; i < 4; ++i) {
        // Dune stands at index 2, so two presses reach the first item and the other two find the
        // cursor already at the end.
        press(platform::KeyCode::leftArrow);
    }
    const std::size_t before = model->undoStepCount();
    EXPECT_TRUE(press(platform::KeyCode::leftArrow, platform::Modifier::command));
    // A move that changes nothing must not leave an undo step, or the next undo would appear to do
    // nothing.
    EXPECT_EQ(model->undoStepCount(), before);
    EXPECT_FALSE(press(platform::KeyCode::escape)) << "no drag: Escape is left to the window";
}

TEST_F(SelectedDockPreviewTest, ATapSelectsAndADragMovesByWhereItIsDropped) {
    open();
    // Press and release at one point with no move between them make a tap, which puts the cursor
    // on Birch. The key press below proves it by moving Birch past Cedar.
    host->pointer(ui::Host::PointerPhase::press, centreOf(1));
    host->pointer(ui::Host::PointerPhase::release, centreOf(1));
    settle();
    EXPECT_TRUE(press(platform::KeyCode::rightArrow, platform::Modifier::command));
    EXPECT_EQ(order(), (std::vector<std::string>{"Atlas", "Cedar", "Birch", "Dune", "Elm"}));

    // The items are Atlas and Dune, whose places are looked up in the new order. Atlas goes from
    // index 0 to Dune's index 3, and the three items between move up by one.
    dragTo(0, centreOf(3));
    EXPECT_TRUE(markerShown());
    release(centreOf(3));
    EXPECT_FALSE(markerShown());
    EXPECT_EQ(order(), (std::vector<std::string>{"Cedar", "Birch", "Dune", "Atlas", "Elm"}))
        << "dropped on the middle of Dune: Dune's place";
}

TEST_F(SelectedDockPreviewTest, EscapeOrADropOutsideChangesNothing) {
    open();
    dragTo(0, centreOf(3));
    ASSERT_TRUE(markerShown());
    // The same key is handled here and left alone without a drag, so the result depends on a drag
    // being under way.
    EXPECT_TRUE(press(platform::KeyCode::escape));
    EXPECT_FALSE(markerShown());
    // The button is still down after Escape. Letting it go over a valid place must not bring the
    // cancelled drag back.
    release(centreOf(3));
    EXPECT_EQ(order(), initial);

    dragTo(0, centreOf(3));
    // The host is 600 by 260, so this point is beyond it in both directions. It also shows that a
    // new drag works after a cancelled one.
    release({700, 500});
    EXPECT_EQ(order(), initial) << "released outside the canvas";
    EXPECT_FALSE(markerShown());
}

TEST_F(SelectedDockPreviewTest, ADragIsBoundToTheContentItBeganOn) {
    open();
    dragTo(0, centreOf(3));
    // Changes the tab through the manager while the button is down. This change names the current
    // content and succeeds, whereas the drag still holds the content from its start.
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [](DockLayout &layout) {
        layout.items.push_back(DockItem::separator());
    }));
    app.time.runUntilIdle();
    // Counted right before the release, so a notice caused by the change above cannot pass for the
    // one the drop must give.
    const std::size_t notices = noticeTexts().size();
    release(centreOf(3));
    std::vector<std::string> expected = initial;
    // The separator added during the drag has no name, so order() reports it as an empty string.
    expected.push_back("");
    EXPECT_EQ(order(), expected) << "the stale drop moved nothing";
    // Besides proving that a notice came, this makes sure the list has a last element to read.
    ASSERT_GT(noticeTexts().size(), notices);
    EXPECT_EQ(noticeTexts().back(), "This tab changed in the meantime, so nothing was changed. "
                                    "Look at the tab again, then try once more.");
}

TEST_F(SelectedDockPreviewTest, TilesAreNamedAndMoveThroughTheirActions) {
    open();
    EXPECT_TRUE(host->find(ui::Query::text("Drag tiles to reorder them. Select a tile and press "
                                           "Command or Option with an arrow key to move it. "
                                           "Command-Z undoes the change.")));
    // The tile is found by its label, which is the item's name, so the same query still finds
    // Atlas after it has moved. settle() follows by hand, since this call goes straight to the
    // host.
    ASSERT_TRUE(host->performAccessibilityAction(ui::Query::label("Atlas"), "Move Right"));
    settle();
    EXPECT_EQ(order(), (std::vector<std::string>{"Birch", "Atlas", "Cedar", "Dune", "Elm"}));
    ASSERT_TRUE(host->performAccessibilityAction(ui::Query::label("Atlas"), "Move Left"));
    settle();
    EXPECT_EQ(order(), initial);
}

TEST_F(SelectedDockPreviewTest, AMirroredDockIsOnlyShown) {
    // The source is switched before open(), because the view keeps the configuration it is given.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.setContentSource(DockContentSource::macOSDock, dock, std::nullopt, "General");
    }));
    app.time.advance(1);
    model->refresh();
    open();
    EXPECT_FALSE(host->find(ui::Query::text("Drag tiles to reorder them. Select a tile and press "
                                            "Command or Option with an arrow key to move it. "
                                            "Command-Z undoes the change.")));
    EXPECT_FALSE(host->focus(ui::Query::anchor("preview")));
    const DockConfig config = *model->settings().dock(dock);
    std::optional<Uuid> cursor;
    // Calls the key handling directly, past the focus that was just refused: a mirrored dock turns
    // the move down there as well.
    EXPECT_FALSE(SelectedDockPreview::arrow(*model, config, DockEditKey::right, true, cursor));
}

TEST_F(SelectedDockPreviewTest, ADockWithoutTilesSaysHowToFillIt) {
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                [](DockLayout &layout) { layout.items.clear(); }));
    // Running applications can add tiles of their own, so clearing the items alone would not be
    // sure to leave the dock empty.
    manager->seams.runningAppsProvider = [] { return std::vector<Tile::App>{}; };
    app.time.advance(1);
    model->refresh();
    // The empty bar and the text apart: the text below the bar, both centred across and
    // inside the canvas, on a dock and on an Action Pad.
    for (const bool pad : {false, true}) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.updateDock(dock, [pad](DockConfig &d) { d.actionPad = pad; });
        }));
        app.time.advance(1);
        model->refresh();
        // Opened again in each round, as the view from the round before holds a configuration with
        // the other actionPad value.
        open();
        // The message is expected for a dock without entries, so this condition is checked before
        // the text is looked up.
        ASSERT_TRUE(model->state().mapSnapshot(dock).entries.empty()) << pad;
        const ui::Node *text = host->find(ui::Query::text("Add tiles to see this dock here."));
        const ui::Node *bar = host->find(ui::Query::probe("preview.bar"));
        const ui::Node *canvas = host->find(ui::Query::anchor("preview"));
        // The pointers are read right below; stopping here keeps a missing element from turning
        // into a null access.
        ASSERT_TRUE(text && bar && canvas) << pad;
        const Rect said = text->placedContent;
        const Rect drawn = bar->placedContent;
        EXPECT_GT(drawn.height(), 0) << pad;
        EXPECT_FALSE(said.intersects(drawn)) << pad;
        // Not overlapping would also hold for a text above or beside the bar. This check fixes it
        // below.
        EXPECT_GE(said.minY(), drawn.maxY()) << pad;
        EXPECT_NEAR(said.midX(), drawn.midX(), 0.5) << pad;
        EXPECT_NEAR(said.midX(), canvas->placedFrame.midX(), 0.5) << pad;
        EXPECT_TRUE(canvas->placedFrame.contains(said)) << pad;
        EXPECT_TRUE(canvas->placedFrame.contains(drawn)) << pad;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
