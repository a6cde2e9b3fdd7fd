// The dock selection of the settings window and the names it gives docks and displays: the
// selection rule, deselecting, the folded overview, display names among equal names in screen
// space, dock labels, kind and place titles, and the spoken selection.
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/DockTitles.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;

// Checks which dock the settings state selects and what it calls docks and displays. Docks,
// screens and stored defaults are put into the rig before start, mostly without telling the model,
// so that the state begins with them. Starting selects nothing; ensureSelection fills the gap,
// while select, deselect and folding the overview move the selection afterwards. The naming tests
// compare displayName, dockLabel and the title functions with fixed texts. screen builds a display
// for them, with an empty frame where its position does not matter.
DisplaySnapshot screen(const char *uuid, const char *name, Rect frame = {}) {
    return DisplaySnapshot{.uuid = uuid, .name = name, .frame = frame};
}

TEST(SettingsSelection, TheRulePrefersTheLastDockThenAConnectedOneThenTheFirst) {
    SettingsStateRig empty;
    empty.start();
    empty.state.ensureSelection();
    EXPECT_FALSE(empty.state.selectedDockID());
    EXPECT_TRUE(empty.state.arrangementShown());

    SettingsStateRig rig;
    // Added first and so first in the document, but “gone” is not among the screens, which is why
    // the rule passes over it.
    const Uuid away = rig.addDockUnseen("gone", DockEdge::bottom);
    const Uuid left = rig.addDockUnseen("A", DockEdge::left);
    const Uuid right = rig.addDockUnseen("A", DockEdge::right);
    rig.backend.screens = {screen("A", "Studio")};
    rig.start();
    // The first dock on a connected display, though one on a gone display comes first.
    EXPECT_FALSE(rig.state.selectedDockID());
    rig.state.ensureSelection();
    EXPECT_EQ(rig.state.selectedDockID(), left);
    rig.state.select(right);
    // deselect refuses while the overview is folded, so it is opened first. The selection then
    // comes back to right and not to left, which shows that the last dock goes before the first
    // connected one.
    rig.state.setArrangementCollapsed(false);
    ASSERT_TRUE(rig.state.deselect());
    rig.state.ensureSelection();
    EXPECT_EQ(rig.state.selectedDockID(), right);
    // A stale selection is filled as well.
    rig.state.select(Uuid::random());
    rig.state.ensureSelection();
    // The random id names no dock, and right is not returned to although it was selected earlier:
    // the rule goes on to the first dock on a connected display.
    EXPECT_EQ(rig.state.selectedDockID(), left);

    // No display connected: the first of the document.
    SettingsStateRig apart;
    const Uuid first = apart.addDockUnseen("gone", DockEdge::bottom);
    apart.addDockUnseen("also gone", DockEdge::bottom);
    apart.start();
    apart.state.ensureSelection();
    EXPECT_EQ(apart.state.selectedDockID(), first);
    static_cast<void>(away);
}

TEST(SettingsSelection, DeselectingNeedsTheDocksPageASelectionAndAnOpenOverview) {
    // The first four fields set the scene; cleared is what deselect has to return.
    struct Case {
        SettingsPage page;
        bool selected;
        bool collapsed;
        bool tour;
        bool cleared;
    };
    // The first row meets the conditions, and the next three break one each: the page, the
    // selection, the open overview. The last row is folded like the fourth, but the tour shows the
    // overview, so deselecting works again.
    for (const Case c : {Case{SettingsPage::docks, true, false, false, true},
                         Case{SettingsPage::general, true, false, false, false},
                         Case{SettingsPage::docks, false, false, false, false},
                         Case{SettingsPage::docks, true, true, false, false},
                         Case{SettingsPage::docks, true, true, true, true}}) {
        SettingsStateRig rig;
        const Uuid dock = rig.addDockUnseen("A", DockEdge::bottom);
        // Set through the defaults because setArrangementCollapsed would also select a dock when
        // it folds.
        rig.defaults.set(SettingsModelState::Keys::arrangementCollapsed, c.collapsed);
        rig.start();
        rig.state.setPage(c.page);
        rig.state.setTourShowsArrangement(c.tour);
        rig.state.select(c.selected ? std::optional(dock) : std::nullopt);
        EXPECT_EQ(rig.state.deselect(), c.cleared);
        // A dock remains selected if there was one and deselect refused: the fourth row gives
        // true, the third false.
        EXPECT_EQ(rig.state.selectedDockID().has_value(), c.selected && !c.cleared);
    }
}

TEST(SettingsSelection, OnlyAMovedSelectionWithdrawsAJump) {
    SettingsStateRig rig;
    platform::sim::VirtualTime time;
    rig.state.jumpLoop = &time.mainLoop();
    const Uuid first = rig.addDockUnseen("A", DockEdge::bottom);
    const Uuid second = rig.addDockUnseen("A", DockEdge::left);
    rig.start();
    rig.state.select(first);
    rig.state.requestJump(SettingsJumpRequest{Uuid::random(), {"Icon size"}, {}, "Icon size"});
    // Selecting the dock that is selected already is no move, so the request stays.
    rig.state.select(first);
    EXPECT_TRUE(rig.state.jumpRequest());
    rig.state.select(second);
    EXPECT_FALSE(rig.state.jumpRequest());
    EXPECT_EQ(rig.state.lastSelectedDockID(), second);
}

TEST(SettingsSelection, FoldingSelectsFirstEndsTheToursHoldAndIsRemembered) {
    SettingsStateRig rig;
    const Uuid dock = rig.addDockUnseen("A", DockEdge::bottom);
    rig.defaults.set(SettingsModelState::Keys::arrangementCollapsed, false);
    rig.start();
    rig.state.setTourShowsArrangement(true);
    // The overview is unfolded already, yet the call still ends the tour's hold. Unfolding selects
    // nothing.
    rig.state.setArrangementCollapsed(false);
    EXPECT_FALSE(rig.state.tourShowsArrangement());
    EXPECT_FALSE(rig.state.selectedDockID());
    rig.state.setArrangementCollapsed(true);
    EXPECT_EQ(rig.state.selectedDockID(), dock);
    EXPECT_FALSE(rig.state.arrangementShown());
    EXPECT_EQ(rig.defaults.value(SettingsModelState::Keys::arrangementCollapsed), true);
}

TEST(SettingsNames, EqualNamesAreNumberedInScreenSpace) {
    SettingsStateRig rig;
    // Two stacked at x 0 (y up: the one at y 1080 is the upper), one to the right.
    rig.backend.screens = {screen("low", "Studio", {{0, 0}, {1920, 1080}}),
                           screen("right", "Studio", {{1920, 0}, {1920, 1080}}),
                           screen("high", "Studio", {{0, 1080}, {1920, 1080}}),
                           screen("own", "Atlas", {{-1000, 0}, {1000, 800}})};
    // The document is shared as const, so a changed copy replaces it before the state starts.
    DockSettings remembered = *rig.backend.document;
    remembered.knownDisplays["kept"] = "Projector";
    remembered.knownDisplays["blank"] = "";
    rig.backend.document = std::make_shared<const DockSettings>(remembered);
    rig.start();
    struct Case {
        const char *uuid;
        const char *name;
    };
    // Numbers go by x, then from the top down: high and low share x 0 and high lies above, so they
    // get 1 and 2, and right at x 1920 gets 3. own lies furthest left but has a name to itself, so
    // it neither gets nor uses up a number. A remembered empty name counts as unknown.
    for (const Case c :
         {Case{"high", "Studio (1)"}, Case{"low", "Studio (2)"}, Case{"right", "Studio (3)"},
          Case{"own", "Atlas"}, Case{"kept", "Projector"}, Case{"blank", "Unknown display"},
          Case{"never", "Unknown display"}}) {
        EXPECT_EQ(rig.state.displayName(c.uuid), c.name) << c.uuid;
    }
}

TEST(SettingsNames, LabelsTitlesAndTheSpokenSelection) {
    SettingsStateRig rig;
    rig.backend.screens = {screen("A", "Studio")};
    rig.start();
    DockConfig pad(
        DockConfig::Init{.displayUUID = "A", .zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}})});
    // Copied before the flag is set, so free keeps the same zone without being an Action Pad.
    DockConfig free = pad;
    pad.actionPad = true;
    const DockConfig top(DockConfig::Init{.displayUUID = "gone", .edge = DockEdge::top});
    EXPECT_EQ(kindTitle(pad), "Action Pad");
    EXPECT_EQ(placeTitle(free), "Free dock");
    EXPECT_EQ(placeTitle(top), "Top");
    EXPECT_EQ(kindTitle(top), "Top dock");
    EXPECT_EQ(rig.state.dockLabel(pad), "Action Pad on Studio");
    EXPECT_EQ(rig.state.dockLabel(top), "Top dock on Unknown display");
    rig.state.announceSelection(top);
    EXPECT_EQ(rig.backend.spoken.back(),
              "Top dock on Unknown display, " + title(top.contentSource()) + ", selected");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
