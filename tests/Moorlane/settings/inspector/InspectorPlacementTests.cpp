// The inspector's placement and its full-screen and hiding options over a started manager: the
// display picker and its moves, the edge bar with its swap note, floating, alignment and the
// camera-housing note, the free area's sliders, and the two pickers that may follow the value
// set for all docks.
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/settings/inspector/DockInspector.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using InspectorPlacement = testing::InspectorFixture;

TEST_F(InspectorPlacement, TheDisplayPickerListsAMissingDisplayFirstAndMovesThroughTheModel) {
    const std::string studio = addDisplay();
    const std::string main = displayUUID();
    const std::optional<DockConfig> other = manager->settings->dock(studio, DockEdge::bottom);
    ASSERT_TRUE(other);
    open();
    EXPECT_EQ(entries("Display"), (std::vector<std::string>{model().displayName(main), "Studio"}));
    EXPECT_EQ(shown("Display"), model().displayName(main));

    // Both displays connected: the docks at that edge swap places.
    ASSERT_TRUE(choose("Display", "Studio"));
    EXPECT_EQ(config().displayUUID, studio);
    EXPECT_EQ(config(other->id).displayUUID, main);

    // From a missing display to a taken edge: another free edge, said in a toast.
    Uuid gone;
    edit([&](DockSettings &s) { gone = *s.addDock(missingDisplay, DockEdge::bottom); });
    dock = gone;
    open();
    const std::vector<std::string> listed = entries("Display");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], model().displayName(missingDisplay) + " (not connected)");
    EXPECT_EQ(shown("Display"), listed[0]);
    ASSERT_TRUE(choose("Display", "Studio"));
    EXPECT_EQ(config(gone).displayUUID, studio);
    EXPECT_NE(config(gone).edge, DockEdge::bottom);
    ASSERT_TRUE(model().toast());
    EXPECT_NE(model().toast()->text.find("was taken there"), std::string::npos);
}

TEST_F(InspectorPlacement, TheEdgeBarNotesASwapAndSwapsWithTheDockThere) {
    Uuid top;
    edit([&](DockSettings &s) { top = *s.addDock(displayUUID(), DockEdge::top); });
    open();
    const ui::Node *topButton = host->find(ui::Query::label("Top"));
    const ui::Node *leftButton = host->find(ui::Query::label("Left"));
    ASSERT_TRUE(topButton && leftButton);
    EXPECT_EQ(help(*topButton), "A dock is already there – the two swap places.");
    EXPECT_NE(help(*leftButton), "A dock is already there – the two swap places.");
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(host->click(ui::Query::label("Top")));
    settle();
    EXPECT_EQ(config().edge, DockEdge::top);
    EXPECT_EQ(config(top).edge, DockEdge::bottom);
    EXPECT_EQ(model().undoStepCount(), steps + 1);
}

TEST_F(InspectorPlacement, AFreeAreaShowsTheDragCaptionAndItsSlidersMergeIntoOneStep) {
    Uuid area;
    edit([&](DockSettings &s) {
        area = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.1, 0.1}, {0.5, 0.4}}), false);
    });
    dock = area;
    open();
    EXPECT_TRUE(hasText("Drag the area in the overview to move it. Drag its lower-right handle to "
                        "resize it. Edge docks keep their own places."));
    EXPECT_FALSE(host->find(ui::Query::label("Edge")));
    ASSERT_TRUE(openMoreOptions());
    EXPECT_FALSE(host->find(ui::Query::label("Free-floating")));
    EXPECT_FALSE(host->find(ui::Query::label("Alignment")));
    const DockInspector inspector{manager->settingsModel(), config(area)};
    EXPECT_DOUBLE_EQ(inspector.zoneExtent(DockInspector::ZoneAxis::width).get(), 0.5);
    EXPECT_DOUBLE_EQ(inspector.zoneExtent(DockInspector::ZoneAxis::height).get(), 0.4);

    const std::size_t steps = model().undoStepCount();
    for (const double width : {0.6, 0.7, 0.8}) {
        ASSERT_TRUE(host->set(ui::Query::label("Area width"), ui::Value(width)));
        settle();
        app.time.advance(0.1);
    }
    ASSERT_TRUE(config(area).zone);
    EXPECT_NEAR(config(area).zone->rect().size.width, 0.8, 1e-9);
    EXPECT_NEAR(config(area).zone->rect().origin.x, 0.1, 1e-9) << "the origin stays";
    EXPECT_NEAR(config(area).zone->rect().size.height, 0.4, 1e-9);
    EXPECT_EQ(model().undoStepCount(), steps + 1);

    // An edge dock has no area: the sliders read 0.35 and write nothing.
    const DockInspector bottom{manager->settingsModel(), manager->settings->docks.front()};
    ui::Binding<double> width = bottom.zoneExtent(DockInspector::ZoneAxis::width);
    EXPECT_DOUBLE_EQ(width.get(), 0.35);
    const DockSettings before = *manager->settings;
    width.set(0.9);
    settle();
    EXPECT_EQ(*manager->settings, before);
}

// While an area's size is dragged the sections that do not show it are kept as built; the page
// must still be what a page built afresh shows, after the drag and after later changes of what
// the kept sections show (the dock's own values, the environment).
TEST_F(InspectorPlacement, AZoneDragKeepsThePageAsAFreshPageDrawsIt) {
    Uuid area;
    edit([&](DockSettings &s) {
        area = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.1, 0.1}, {0.5, 0.4}}), false);
    });
    dock = area;
    open();
    for (const double width : {0.55, 0.6, 0.65}) {
        state().updateZone(area, displayUUID(), DockZone(Rect{{0.1, 0.1}, {width, 0.4}}));
        settle();
        app.time.advance(0.1);
    }
    ASSERT_NEAR(config(area).zone->rect().size.width, 0.65, 1e-9);
    EXPECT_EQ(host->dump(), freshPage()) << "after the drag";

    editDock(area, [](DockConfig &d) {
        d.setUsesOwnIconSize(true);
        d.setIconSize(40);
    });
    EXPECT_EQ(host->dump(), freshPage()) << "after the dock's own size";
    sandbox();
    EXPECT_EQ(host->dump(), freshPage()) << "sandboxed";
    state().updateZone(area, displayUUID(), DockZone(Rect{{0.1, 0.1}, {0.7, 0.4}}));
    settle();
    EXPECT_EQ(host->dump(), freshPage()) << "after another drag";
}

// Two docks that look alike: once the other is selected, every kept section shows it and its
// controls change it, not the dock selected before.
TEST_F(InspectorPlacement, AnotherSelectedDockKeepsNoSectionOfTheOneBefore) {
    Uuid top;
    edit([&](DockSettings &s) { top = *s.addDock(displayUUID(), DockEdge::top); });
    const Uuid bottom = dock;
    open();
    model().select(top);
    settle();
    EXPECT_EQ(host->dump(), freshPage());

    const double before = config(bottom).iconSize();
    ASSERT_TRUE(host->set(ui::Query::label("Icon size"), ui::Value(before + 20)));
    settle();
    EXPECT_DOUBLE_EQ(config(top).iconSize(), before + 20);
    EXPECT_DOUBLE_EQ(config(bottom).iconSize(), before);
    ASSERT_TRUE(host->click(ui::Query::label("Left")));
    settle();
    EXPECT_EQ(config(top).edge, DockEdge::left);
    EXPECT_EQ(config(bottom).edge, DockEdge::bottom);
}

// What a person does on the page one step after another, among docks that look alike and a free
// area: after each step the page is the one a page built afresh shows.
TEST_F(InspectorPlacement, EveryStepLeavesThePageAsAFreshPageDrawsIt) {
    Uuid top;
    Uuid area;
    edit([&](DockSettings &s) {
        top = *s.addDock(displayUUID(), DockEdge::top);
        area = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.1, 0.1}, {0.5, 0.4}}), false);
    });
    const Uuid bottom = dock;
    open();
    const auto select = [&](const Uuid &id) {
        return [&, id] {
            model().select(id);
            settle();
        };
    };
    const auto drag = [&](double width) {
        return [&, width] {
            model().select(area);
            state().updateZone(area, displayUUID(), DockZone(Rect{{0.1, 0.1}, {width, 0.4}}));
            settle();
        };
    };
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"the top dock selected", select(top)},
        {"the area selected", select(area)},
        {"the area's size dragged", drag(0.6)},
        {"the bottom dock selected", select(bottom)},
        {"the area dragged again", drag(0.7)},
        {"the top dock's own size",
         [&] {
             editDock(top, [](DockConfig &d) {
                 d.setUsesOwnIconSize(true);
                 d.setIconSize(40);
             });
         }},
        {"the top dock selected again", select(top)},
        {"the top dock at the left",
         [&] { editDock(top, [](DockConfig &d) { d.edge = DockEdge::left; }); }},
        {"the bottom dock switched off",
         [&] { editDock(bottom, [](DockConfig &d) { d.enabled = false; }); }},
        {"the bottom dock selected", select(bottom)},
        {"the last change undone",
         [&] {
             model().undo();
             settle();
         }},
        {"the area selected after the undo", select(area)},
    };
    for (const auto &[what, step] : steps) {
        step();
        ASSERT_EQ(host->dump(), freshPage()) << "after " << what;
    }
}

TEST_F(InspectorPlacement, FloatingStartsAtTheEdgesPlaceAndTheSandboxOnlyLetsItStop) {
    editDock(dock, [](DockConfig &d) { d.edge = DockEdge::left; });
    open();
    ASSERT_TRUE(openMoreOptions());
    EXPECT_TRUE(hasText("The dock sits at its edge."));
    ASSERT_TRUE(host->set(ui::Query::label("Free-floating"), ui::Value(true)));
    settle();
    ASSERT_TRUE(config().floating);
    EXPECT_EQ(*config().floating, DockInspector::defaultFloat(DockEdge::left));
    EXPECT_DOUBLE_EQ(config().floating->x(), 0.08);
    EXPECT_DOUBLE_EQ(config().floating->y(), 0.5);
    EXPECT_EQ(DockInspector::defaultFloat(DockEdge::top), (DockFloat{0.5, 0.88}));
    EXPECT_EQ(DockInspector::defaultFloat(DockEdge::right), (DockFloat{0.92, 0.5}));

    // A floating dock's alignment has no effect.
    const ui::Node *alignment = host->find(ui::Query::probe("inspector.alignment"));
    ASSERT_NE(alignment, nullptr);
    EXPECT_FALSE(alignment->enabled);
    EXPECT_TRUE(hasText("No effect while the dock floats freely."));

    // Sandboxed, a floating dock keeps the switch to stop; once stopped, the switch goes.
    sandbox();
    ASSERT_TRUE(host->set(ui::Query::label("Free-floating"), ui::Value(false)));
    settle();
    EXPECT_FALSE(config().floating);
    EXPECT_FALSE(host->find(ui::Query::label("Free-floating")));
}

TEST_F(InspectorPlacement, AlignmentFollowsTheAxisAndAFlexibleSpacerAtTheTopLevel) {
    open();
    ASSERT_TRUE(openMoreOptions());
    ASSERT_TRUE(clickWithin("inspector.alignment", ui::Query::label("Right")));
    EXPECT_EQ(config().alignment, DockAlignment::end);
    EXPECT_EQ(config().edge, DockEdge::bottom);
    EXPECT_TRUE(host->find(ui::Query::probe("inspector.alignment"))->enabled);
    EXPECT_EQ(help(*host->find(ui::Query::probe("inspector.alignment"))), "");

    // A flexible spacer in the shown list stretches the bar: the alignment has no effect.
    edit([&](DockSettings &s) {
        DockLayout layout = s.layout(dock);
        layout.items.push_back(DockItem::spacer(SpacerSize::flexible));
        s.setSharedLayout(layout);
    });
    const ui::Node *row = host->find(ui::Query::probe("inspector.alignment"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->enabled);
    EXPECT_TRUE(hasText("No effect while the list of this dock has a flexible spacer."));
    EXPECT_EQ(help(*row), "A flexible spacer makes this dock as long as its screen edge and "
                          "pushes the items apart. The alignment setting then has no effect.");

    // Side edges name the ends top and bottom.
    editDock(dock, [](DockConfig &d) { d.edge = DockEdge::right; });
    row = host->find(ui::Query::probe("inspector.alignment"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(within(*row, ui::Query::label("Top")) && within(*row, ui::Query::label("Bottom")));
    EXPECT_FALSE(within(*row, ui::Query::label("Left")));
}

TEST_F(InspectorPlacement, TheCameraHousingNoteStandsOnlyForAFixedTopDockUnderShow) {
    DockConfig top = config();
    top.edge = DockEdge::top;
    DockConfig bottom = top;
    bottom.edge = DockEdge::bottom;
    DockConfig floating = top;
    floating.floating = DockFloat{0.5, 0.5};
    DockConfig area = top;
    area.zone = DockZone(Rect{{0, 0}, {0.5, 0.5}});
    EXPECT_TRUE(DockInspector::cameraHousingAlignmentNote(top, CameraHousingMode::show));
    EXPECT_FALSE(DockInspector::cameraHousingAlignmentNote(top, CameraHousingMode::hide));
    EXPECT_FALSE(DockInspector::cameraHousingAlignmentNote(bottom, CameraHousingMode::show));
    EXPECT_FALSE(DockInspector::cameraHousingAlignmentNote(floating, CameraHousingMode::show));
    EXPECT_FALSE(DockInspector::cameraHousingAlignmentNote(area, CameraHousingMode::show));
}

TEST_F(InspectorPlacement, FullScreenFollowsTheDefaultUntilTheDockHasItsOwnBehaviour) {
    edit([](DockSettings &s) { s.fullScreenBehavior = FullScreenBehavior::reveal; });
    open();
    ASSERT_TRUE(openMoreOptions());
    EXPECT_EQ(shown("Full screen"), "As set for all docks (Show at the edge)");
    EXPECT_EQ(entries("Full screen"),
              (std::vector<std::string>{"As set for all docks (Show at the edge)", "Hide the dock",
                                        "Show at the edge", "Always show", "Make room"}));
    EXPECT_TRUE(hasText(dockExplanation(FullScreenBehavior::reveal)));

    // Make room needs a permission here: chosen, the hint to grant it follows.
    ASSERT_TRUE(choose("Full screen", "Make room"));
    EXPECT_EQ(config().fullScreenBehavior, FullScreenBehavior::makeRoom);
    EXPECT_TRUE(host->find(ui::Query::label("Open System Settings")));
    // The first entry follows the default again.
    ASSERT_TRUE(choose("Full screen", "As set for all docks (Show at the edge)"));
    EXPECT_EQ(config().fullScreenBehavior, std::nullopt);

    // Sandboxed it is not available: refused without a step, and the reason shows for a dock
    // that already has it.
    sandbox();
    const std::string unavailable = "Make room (not available in this edition)";
    EXPECT_EQ(entries("Full screen").back(), unavailable);
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(choose("Full screen", unavailable));
    EXPECT_EQ(config().fullScreenBehavior, std::nullopt);
    EXPECT_EQ(model().undoStepCount(), steps);
    editDock(dock, [](DockConfig &d) { d.fullScreenBehavior = FullScreenBehavior::makeRoom; });
    EXPECT_EQ(shown("Full screen"), unavailable);
    EXPECT_FALSE(host->find(ui::Query::label("Open System Settings")));
    EXPECT_TRUE(hasText(*AvailabilityRow::reasonText(
        state().environment().availability(Capability::fullScreenMakeRoom))));
}

TEST_F(InspectorPlacement, AutomaticHidingTellsTheEffectiveValueAndClearsTheDocksOwn) {
    edit([](DockSettings &s) { s.autohide = true; });
    open();
    ASSERT_TRUE(openMoreOptions());
    EXPECT_EQ(shown("Automatic hiding"), "As set for all docks (Hide automatically)");
    EXPECT_TRUE(
        hasText("This dock slides out of view and returns when the pointer touches its edge."));
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(choose("Automatic hiding", "Always visible"));
    EXPECT_EQ(config().autohide, false);
    EXPECT_TRUE(manager->settings->autohide);
    EXPECT_TRUE(hasText("This dock stays in view."));
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    ASSERT_TRUE(choose("Automatic hiding", "As set for all docks (Hide automatically)"));
    EXPECT_EQ(config().autohide, std::nullopt);
    EXPECT_EQ(model().undoStepCount(), steps + 2) << "every choice a step of its own";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
