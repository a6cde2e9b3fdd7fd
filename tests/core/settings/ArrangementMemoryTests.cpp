/*
 * Tests how dock positions are remembered per set of connected displays. Activating a set
 * refreshes the entry of the set being left, then either saves the current positions for a new set
 * or puts the docks back where a known set had them. If the fingerprint is unusable or the change
 * fails, the docks and saved entries stay as they were and just the active set is cleared. The
 * tests compare the encoded documents to prove that.
 */
#include "core/settings/DockSettings.h"

#include "core/model/TabError.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Comparing the encoded text covers what would be stored, the saved entries included.
std::string bytes(const DockSettings &settings) { return writeDocument(encodeValue(settings)); }

// Checks nothing, so that tests can build fingerprints that the settings must turn down.
DisplaySet::Fingerprint print(std::vector<std::string> set, bool stable = true) {
    return {std::move(set), stable};
}

// Display IDs have to be in ascending order; the same two the other way round make an unusable
// fingerprint.
const std::vector<std::string> desk{"A", "B"};
const std::vector<std::string> road{"A"};

// At the desk (A and B): a bottom dock on B, a left dock on A and a free dock on A. The desk set
// is active and remembered.
struct Laptop {
    DockSettings settings;
    Uuid main, side, free;
    const DockZone zone{Rect{{0.1, 0.1}, {0.2, 0.2}}};

    // The order matters: the bottom dock is added first, so it is entry 0 in the saved positions
    // that the tests index. The set is activated last, so that its entry holds all three docks.
    Laptop() {
        main = *settings.addDock("B", DockEdge::bottom);
        side = *settings.addDock("A", DockEdge::left);
        free = *settings.addFreeDock("A", zone, false);
        settings.activateDisplaySet(print(desk));
    }
    // The reference points into the vector of docks, so look the dock up again after adding one.
    DockConfig &at(const Uuid &id) {
        for (DockConfig &dock : settings.docks) {
            if (dock.id == id) {
                return dock;
            }
        }
        throw std::logic_error("no such dock");
    }
};

TEST(ArrangementMemory, UnusableFingerprintOnlyClearsTheActiveSet) {
    // In order: an unstable set, an empty one, one out of order, one with a duplicate and one with
    // a line break in an ID.
    const DisplaySet::Fingerprint cases[] = {print(road, false), print({}), print({"B", "A"}),
                                             print({"A", "A"}), print({"A\n"})};
    for (const auto &fingerprint : cases) {
        Laptop laptop;
        // Without an active set at the start, clearing it would prove nothing.
        ASSERT_TRUE(laptop.settings.displayArrangements.active);
        DockSettings expected = laptop.settings;
        expected.displayArrangements.active.reset();
        EXPECT_NO_THROW(laptop.settings.activateDisplaySet(fingerprint));
        EXPECT_EQ(bytes(laptop.settings), bytes(expected));
    }
}

TEST(ArrangementMemory, ActivatingTheActiveSetChangesNothing) {
    Laptop laptop;
    // Edited directly, so the saved entry still says bottom. Saving again or restoring on this
    // activation would change the encoded text.
    laptop.at(laptop.main).edge = DockEdge::top; // not remembered yet
    const std::string before = bytes(laptop.settings);
    laptop.settings.activateDisplaySet(print(desk));
    EXPECT_EQ(bytes(laptop.settings), before);
}

TEST(ArrangementMemory, LeavingForANewSetSavesBothAndMovesNothing) {
    Laptop laptop;
    DockSettings &s = laptop.settings;
    // The desk's entry still has this dock on B. It reads A below because leaving the desk
    // refreshes its entry before the road's is made.
    s.moveDock(laptop.main, "A", DockEdge::bottom);
    const std::vector<DockConfig> docks = s.docks;
    s.activateDisplaySet(print(road));

    EXPECT_EQ(s.docks, docks);
    EXPECT_EQ(s.displayArrangements.active, road);
    ASSERT_EQ(s.displayArrangements.saved.size(), 2u);
    for (const auto &entry : s.displayArrangements.saved) {
        ASSERT_EQ(entry.positions.size(), 3u);
        EXPECT_EQ(entry.positions[0].displayUUID, "A"); // the desk's refreshed as it was left
        EXPECT_EQ(entry.positions[0].edge, DockEdge::bottom);
    }
    EXPECT_EQ(s.displayArrangements.saved[0].displays, desk);
    EXPECT_EQ(s.displayArrangements.saved[1].displays, road);

    // While a set is active, remembering follows the docks.
    s.moveDock(laptop.main, "A", DockEdge::top);
    // Writes to the active set's entry alone: the road's now says top, while the desk's keeps
    // bottom.
    s.rememberDisplayArrangement();
    EXPECT_EQ(s.displayArrangements.saved[1].positions[0].edge, DockEdge::top);
    EXPECT_EQ(s.displayArrangements.saved[0].positions[0].edge, DockEdge::bottom);
}

TEST(ArrangementMemory, ReturningPutsSavedDocksBackAndLeavesNewOnesWhereTheyAre) {
    Laptop laptop;
    DockSettings &s = laptop.settings;
    s.activateDisplaySet(print(road));
    // On the road everything goes to A, differently placed.
    s.moveDock(laptop.main, "A", DockEdge::bottom);
    laptop.at(laptop.main).alignment = DockAlignment::end;
    laptop.at(laptop.main).floating = DockFloat{0.5, 0.5};
    laptop.at(laptop.free).zone = DockZone(Rect{{0.6, 0.6}, {0.3, 0.3}});
    // The desk's entry does not know this dock, so the return has no position for it and leaves it
    // on A.
    const Uuid added = *s.addDock("A", DockEdge::top);

    s.activateDisplaySet(print(desk));
    EXPECT_EQ(s.displayArrangements.active, desk);
    // Taken after the last dock was added, so the reference stays valid.
    const DockConfig &main = laptop.at(laptop.main);
    EXPECT_EQ(main.displayUUID, "B");
    EXPECT_EQ(main.edge, DockEdge::bottom);
    EXPECT_EQ(main.alignment, DockAlignment::center);
    EXPECT_FALSE(main.floating); // absent values are restored too
    EXPECT_EQ(laptop.at(laptop.free).zone, laptop.zone);
    EXPECT_EQ(laptop.at(added).displayUUID, "A");
    EXPECT_EQ(laptop.at(added).edge, DockEdge::top);
    // The desk's entry now lists the added dock as well.
    EXPECT_EQ(s.displayArrangements.saved[0].positions.size(), 4u);
}

TEST(ArrangementMemory, RestoreThatPutsTwoEdgeDocksOnOneEdgeFailsAndOnlyClearsTheActiveSet) {
    Laptop laptop;
    DockSettings &s = laptop.settings;
    s.activateDisplaySet(print(road));
    // Moving the main dock away frees the bottom edge of B for the new dock, and the desk's entry
    // will claim that edge again.
    s.moveDock(laptop.main, "A", DockEdge::top);
    // Added on the road where main will come back to.
    s.addDock("B", DockEdge::bottom);
    // Copied before the failing call, so the comparison also catches a dock already moved back or
    // an entry refreshed before the error.
    DockSettings expected = s;
    expected.displayArrangements.active.reset();
    try {
        s.activateDisplaySet(print(desk));
        FAIL() << "restored two docks onto one edge";
    } catch (const TabError &error) {
        EXPECT_EQ(error, TabError::invalidStructure("displayArrangements.positions"));
    }
    EXPECT_EQ(bytes(s), bytes(expected));
}

TEST(ArrangementMemory, ABoundPresetKeepsTheDocksWhenSwitchingIsNotManual) {
    for (const PresetSwitching switching :
         {PresetSwitching::manual, PresetSwitching::ask, PresetSwitching::automatic}) {
        Laptop laptop;
        DockSettings &s = laptop.settings;
        s.presetSwitching = switching;
        // Bound to the desk set and captured while the main dock is on B.
        s.presets = {DockPreset{1, "Desk", {desk}, PresetContent::capturing(s), {}}};
        s.activateDisplaySet(print(road));
        s.moveDock(laptop.main, "A", DockEdge::top);
        s.activateDisplaySet(print(desk));
        // With manual switching the remembered positions come back. Otherwise the bound preset
        // takes precedence and the main dock stays on A; activating the set does not itself apply
        // the preset.
        const bool restored = switching == PresetSwitching::manual;
        EXPECT_EQ(laptop.at(laptop.main).displayUUID, restored ? "B" : "A");
        // Either way the desk's entry now holds where the docks are.
        EXPECT_EQ(s.displayArrangements.saved[0].positions[0].displayUUID,
                  laptop.at(laptop.main).displayUUID);
    }
}

TEST(ArrangementMemory, ThirtyThirdSetExceedsTheLimitKnownSetsStillWork) {
    Laptop laptop;
    DockSettings &s = laptop.settings;
    // The desk and these 31 sets, S100 to S130, fill the 32 places.
    for (int i = 0; i < 31; ++i) {
        s.activateDisplaySet(print({"S" + std::to_string(100 + i)}));
    }
    ASSERT_EQ(s.displayArrangements.saved.size(), 32u);
    DockSettings expected = s;
    expected.displayArrangements.active.reset();
    try {
        s.activateDisplaySet(print({"NEW"}));
        FAIL() << "a 33rd set was saved";
    } catch (const TabError &error) {
        EXPECT_EQ(error, TabError::capacityExceeded("displayArrangements", 32, 33));
    }
    EXPECT_EQ(bytes(s), bytes(expected));
    // Returning to a known set needs no new entry, so it works at the limit, and also after the
    // failure left no set active.
    s.activateDisplaySet(print(desk));
    EXPECT_EQ(s.displayArrangements.active, desk);
    EXPECT_EQ(s.displayArrangements.saved.size(), 32u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
