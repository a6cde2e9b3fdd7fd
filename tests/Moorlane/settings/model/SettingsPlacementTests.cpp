// The settings model's placement operations over the fake backend: adding at an edge and in a
// zone, reshaping with the smallest size and one step per gesture, the free edge for a hidden
// dock, moves to another display (swap, free edge with its toast, the question that acts only on
// the docks it asked about), the mode, and removal with and without a question.
#include "Moorlane/settings/model/MergeKey.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;

DisplaySnapshot screen(std::string uuid, double x, bool isMain) {
    return DisplaySnapshot{.uuid = std::move(uuid),
                           .name = "Screen",
                           .frame = Rect{{x, 0}, {1440, 900}},
                           .isMain = isMain,
                           .visibleFrame = Rect{{x, 0}, {1440, 875}}};
}

// Displays A and B (the main one) connected; Z is remembered only.
struct PlacementRig : SettingsStateRig {
    PlacementRig() {
        backend.screens = {screen("A", 0, false), screen("B", 1440, true)};
        start();
    }
    Uuid add(const std::string &display, DockEdge edge, bool ownItems = false) {
        std::optional<Uuid> id;
        history.sealLastStep();
        history.mutate(std::nullopt, [&](DockSettings &s) {
            id = s.addDock(display, edge);
            if (ownItems) {
                s.updateDock(*id, [](DockConfig &d) { d.usesOwnItems = true; });
            }
        });
        return *id;
    }
    DockConfig dock(const Uuid &id) const { return *backend.document->dock(id); }
};

TEST(SettingsPlacement, AddingAtATakenEdgeOrReadOnlyAddsNothingAndKeepsTheSelection) {
    PlacementRig rig;
    rig.state.addDock(MapSlot{"A", DockEdge::left});
    ASSERT_EQ(rig.backend.document->docks.size(), 1u);
    const Uuid first = rig.backend.document->docks.front().id;
    EXPECT_EQ(rig.state.selectedDockID(), first);
    EXPECT_EQ(rig.history.undoStepCount(), 1u);

    rig.state.select(std::nullopt);
    rig.state.addDock(MapSlot{"A", DockEdge::left});
    EXPECT_EQ(rig.backend.document->docks.size(), 1u);
    EXPECT_FALSE(rig.state.selectedDockID());

    // 64 docks: no more, even at a free edge.
    rig.history.mutate(std::nullopt, [](DockSettings &s) {
        while (s.addFreeDock("B", DockZone(Rect{{0, 0}, {0.5, 0.5}}), false)) {
        }
    });
    ASSERT_EQ(rig.backend.document->docks.size(), 64u);
    rig.state.select(std::nullopt);
    rig.state.addDock(MapSlot{"A", DockEdge::right});
    EXPECT_EQ(rig.backend.document->docks.size(), 64u);
    EXPECT_FALSE(rig.state.selectedDockID());
    EXPECT_EQ(rig.history.undoStepCount(), 2u);
    ASSERT_TRUE(rig.history.undo());

    rig.backend.refuses = true;
    rig.state.addDock(MapSlot{"A", DockEdge::right});
    EXPECT_EQ(rig.backend.document->docks.size(), 1u);
    EXPECT_FALSE(rig.state.selectedDockID());
    EXPECT_EQ(rig.history.undoStepCount(), 1u);
}

TEST(SettingsPlacement, AFreeDockIsAStepOfItsOwnAndOneGestureIsOneStep) {
    PlacementRig rig;
    // An edit under a key just before: the addition must not merge into it.
    rig.history.mutate(MergeKey::text("iconSize"), [](DockSettings &s) { s.iconSize = 40; });
    const std::optional<Uuid> pad =
        rig.state.addFreeDock("A", DockZone(Rect{{0.1, 0.1}, {0.5, 0.5}}), true);
    ASSERT_TRUE(pad);
    EXPECT_EQ(rig.state.selectedDockID(), pad);
    EXPECT_TRUE(rig.dock(*pad).isActionPad());
    EXPECT_EQ(rig.history.undoStepCount(), 2u);

    // Too small on a 1440 by 875 point area: 180 by 160 points at least.
    const DockZone start = *rig.dock(*pad).zone;
    rig.state.updateZone(*pad, "A", DockZone(Rect{{0.2, 0.3}, {0.05, 0.05}}));
    rig.state.updateZone(*pad, "A", DockZone(Rect{{0.25, 0.3}, {0.06, 0.5}}));
    const Rect sized = rig.dock(*pad).zone->rect();
    EXPECT_DOUBLE_EQ(sized.size.width, 180.0 / 1440);
    EXPECT_DOUBLE_EQ(sized.size.height, 0.5);
    EXPECT_DOUBLE_EQ(sized.origin.x, 0.25);
    EXPECT_EQ(rig.history.undoStepCount(), 3u);

    // On a display that is not connected the zone is taken as it is.
    const DockZone given(Rect{{0.2, 0.3}, {0.05, 0.05}});
    rig.state.updateZone(*pad, "Z", given);
    EXPECT_EQ(*rig.dock(*pad).zone, given);
    EXPECT_EQ(rig.dock(*pad).displayUUID, "Z");
    EXPECT_EQ(rig.history.undoStepCount(), 3u);

    // Another dock's gesture in between starts a new step.
    const Uuid other = *rig.state.addFreeDock("B", DockZone(Rect{{0, 0}, {0.5, 0.5}}), false);
    rig.state.updateZone(other, "B", DockZone(Rect{{0.1, 0}, {0.5, 0.5}}));
    rig.state.updateZone(*pad, "A", DockZone(Rect{{0.1, 0.1}, {0.5, 0.5}}));
    EXPECT_EQ(rig.history.undoStepCount(), 6u);
    ASSERT_TRUE(rig.history.undo());
    ASSERT_TRUE(rig.history.undo());
    ASSERT_TRUE(rig.history.undo());
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(*rig.dock(*pad).zone, start);
    EXPECT_EQ(rig.dock(*pad).displayUUID, "A");
}

TEST(SettingsPlacement, TheFreeEdgeForAHiddenDockIsOnItsDisplayOrTheMainOne) {
    PlacementRig rig;
    const Uuid lost = rig.add("Z", DockEdge::bottom);
    EXPECT_EQ(rig.state.freeEdgeDestination(lost), (MapSlot{"B", DockEdge::top}));

    rig.add("B", DockEdge::top);
    EXPECT_EQ(rig.state.freeEdgeDestination(lost), (MapSlot{"B", DockEdge::bottom}));
    // Where the macOS Dock would hide it, the next edge; a switched-off dock is not hidden so.
    rig.backend.hiddenPlaces = {{"B", DockEdge::bottom}};
    EXPECT_EQ(rig.state.freeEdgeDestination(lost), (MapSlot{"B", DockEdge::left}));
    rig.state.setEnabled(false, lost);
    EXPECT_EQ(rig.state.freeEdgeDestination(lost), (MapSlot{"B", DockEdge::bottom}));

    const Uuid onA = rig.add("A", DockEdge::top);
    EXPECT_EQ(rig.state.freeEdgeDestination(onA), (MapSlot{"A", DockEdge::bottom}));

    rig.backend.screens.clear();
    rig.state.refresh();
    EXPECT_FALSE(rig.state.freeEdgeDestination(lost));
    EXPECT_FALSE(rig.state.freeEdgeDestination(Uuid::random()));
}

TEST(SettingsPlacement, MovingToAnotherDisplaySwapsTakesAFreeEdgeOrAsks) {
    PlacementRig rig;
    const Uuid onA = rig.add("A", DockEdge::bottom);
    const Uuid onB = rig.add("B", DockEdge::bottom);
    rig.state.moveDock(onA, std::string("B"));
    EXPECT_FALSE(rig.messages.confirmation());
    EXPECT_EQ(rig.dock(onA).displayUUID, "B");
    EXPECT_EQ(rig.dock(onB).displayUUID, "A");
    EXPECT_EQ(rig.dock(onB).edge, DockEdge::bottom);

    // From a display that is not connected: the first free edge, said in a toast.
    const Uuid lost = rig.add("Z", DockEdge::bottom);
    rig.state.moveDock(lost, std::string("B"));
    EXPECT_EQ(rig.dock(lost).displayUUID, "B");
    EXPECT_EQ(rig.dock(lost).edge, DockEdge::top);
    ASSERT_TRUE(rig.messages.toast());
    EXPECT_EQ(rig.messages.toast()->text,
              "“Bottom” was taken there – the dock is now at the edge “Top”.");
    EXPECT_EQ(rig.dock(onA).displayUUID, "B");

    // Every edge of B taken: asked, and only the swap asked about happens.
    rig.add("B", DockEdge::left);
    rig.add("B", DockEdge::right);
    const Uuid other = rig.add("Z", DockEdge::bottom);
    const DockSettings before = *rig.backend.document;
    rig.messages.dismissToast();
    rig.state.moveDock(other, std::string("B"));
    ASSERT_TRUE(rig.messages.confirmation());
    EXPECT_EQ(rig.messages.confirmation()->title, "Swap places with the dock that is there?");
    EXPECT_EQ(rig.messages.confirmation()->confirmTitle, "Swap Places");
    EXPECT_FALSE(rig.messages.confirmation()->isDestructive);
    EXPECT_EQ(*rig.backend.document, before);
    const ConfirmationRequest swap = *rig.messages.confirmation();

    rig.state.moveDock(onA, MapSlot{"A", DockEdge::left});
    swap.action();
    EXPECT_EQ(rig.dock(other).displayUUID, "Z");
    // The alert closes as the user answers.
    rig.messages.setConfirmation(std::nullopt);
    ASSERT_TRUE(rig.history.undo());
    swap.action();
    EXPECT_EQ(rig.dock(other).displayUUID, "B");
    EXPECT_EQ(rig.dock(onA).displayUUID, "Z");
}

TEST(SettingsPlacement, AFreeDockKeepsItsZoneAndARefusedMoveSaysNothing) {
    PlacementRig rig;
    const Uuid free = *rig.state.addFreeDock("A", DockZone(Rect{{0.1, 0.2}, {0.3, 0.4}}), false);
    const DockConfig was = rig.dock(free);
    rig.state.moveDock(free, std::string("B"));
    EXPECT_EQ(rig.dock(free).displayUUID, "B");
    EXPECT_EQ(rig.dock(free).zone, was.zone);
    EXPECT_EQ(rig.dock(free).edge, was.edge);

    rig.add("B", DockEdge::bottom);
    const Uuid lost = rig.add("Z", DockEdge::bottom);
    rig.backend.refuses = true;
    rig.state.moveDock(lost, std::string("B"));
    EXPECT_EQ(rig.dock(lost).displayUUID, "Z");
    EXPECT_FALSE(rig.messages.toast());
}

TEST(SettingsPlacement, TheModeSaysWhatChangedOnlyWhenItChanged) {
    PlacementRig rig;
    rig.add("A", DockEdge::bottom);
    rig.state.setMode(DockMode::individual);
    ASSERT_TRUE(rig.messages.toast());
    EXPECT_EQ(rig.messages.toast()->text, "Every dock now has its own list");
    EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::undo);
    rig.state.setMode(DockMode::mirrored);
    EXPECT_EQ(rig.messages.toast()->text, "All docks now show the shared list");
    rig.messages.dismissToast();
    rig.backend.refuses = true;
    rig.state.setMode(DockMode::individual);
    EXPECT_FALSE(rig.messages.toast());
}

TEST(SettingsPlacement, RemovalAsksOnlyWhenAnOwnListGoes) {
    PlacementRig rig;
    const Uuid shared = rig.add("A", DockEdge::bottom);
    const Uuid own = rig.add("B", DockEdge::left, true);
    const std::string label = rig.state.dockLabel(rig.dock(shared));
    rig.state.requestRemoval(shared);
    EXPECT_FALSE(rig.messages.confirmation());
    EXPECT_FALSE(rig.backend.document->dock(shared));
    ASSERT_TRUE(rig.messages.toast());
    EXPECT_EQ(rig.messages.toast()->text, "Removed: " + label);

    // By key: only on the docks page with no question showing.
    rig.state.select(own);
    EXPECT_TRUE(rig.state.requestRemovalOfSelection());
    ASSERT_TRUE(rig.messages.confirmation());
    EXPECT_EQ(rig.messages.confirmation()->title, "Remove this dock?");
    EXPECT_TRUE(rig.messages.confirmation()->isDestructive);
    EXPECT_NE(rig.messages.confirmation()->message.find("“Screen"), std::string::npos);
    EXPECT_FALSE(rig.state.requestRemovalOfSelection());
    EXPECT_TRUE(rig.backend.document->dock(own));

    const std::string ownLabel = rig.state.dockLabel(rig.dock(own));
    const ConfirmationRequest remove = *rig.messages.confirmation();
    rig.messages.setConfirmation(std::nullopt);
    remove.action();
    EXPECT_FALSE(rig.backend.document->dock(own));
    EXPECT_EQ(rig.messages.toast()->text, "Removed: " + ownLabel);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_TRUE(rig.backend.document->dock(own));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
