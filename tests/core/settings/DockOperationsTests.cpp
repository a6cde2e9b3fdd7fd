/*
 * Checks the operations that change a DockSettings document: adding, finding, moving, updating and
 * removing docks, setting overrides, and registering displays. Tests build a small document, apply
 * an operation, then compare single fields or the whole stored form. One rule runs through them: a
 * display edge holds at most one edge dock, while free docks may share the place. Operations that
 * are refused must leave the document as it was. The registration tests add a second theme,
 * handing everything recorded for a vanished display over to the display recognised as the same
 * device.
 */
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"

#include "tests/core/settings/SettingsTestDocuments.h"
#include "tests/foundation/TextMapPrinting.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;

// The stored form, so that "unchanged" means byte for byte.
std::string bytes(const DockSettings &settings) { return writeDocument(encodeValue(settings)); }

// The place given to free docks here. Tests compare a dock's zone with it to see that an operation
// left the place alone.
const DockZone someZone(Rect{{0.1, 0.2}, {0.3, 0.4}});

// Edge docks on A bottom and B left, and a free dock on A bottom.
struct Desk {
    DockSettings settings;
    // The docks are added in this order, so docks[0] is bottomA, docks[1] is leftB and docks[2] is
    // freeA; some tests use these indexes.
    Uuid bottomA, leftB, freeA;

    Desk() {
        // Set before the docks are added, because a new dock copies the document's size at that
        // moment.
        settings.iconSize = 60;
        bottomA = *settings.addDock("A", DockEdge::bottom);
        leftB = *settings.addDock("B", DockEdge::left);
        freeA = *settings.addFreeDock("A", someZone, false);
    }
    // The reference points into the dock list, so look the dock up again after an operation that
    // adds or removes docks.
    const DockConfig &at(const Uuid &id) const {
        for (const DockConfig &dock : settings.docks) {
            if (dock.id == id) {
                return dock;
            }
        }
        // An unknown ID ends the test as a failure instead of returning some other dock.
        throw std::logic_error("no such dock");
    }
};

TEST(DockOperations, NewEdgeDockFollowsTheDocument) {
    Desk desk;
    const DockConfig &dock = desk.at(desk.bottomA);
    EXPECT_EQ(dock.displayUUID, "A");
    EXPECT_EQ(dock.edge, DockEdge::bottom);
    EXPECT_EQ(dock.alignment, DockAlignment::center);
    EXPECT_TRUE(dock.enabled);
    EXPECT_FALSE(dock.usesOwnItems);
    EXPECT_FALSE(dock.ownTabs.isInitialized());
    // These are unset rather than false: an unset value lets the dock follow the document.
    EXPECT_FALSE(dock.selectedOwnTabID || dock.selectedSharedTabID || dock.tabStripVisibility ||
                 dock.tabSwitcher || dock.mirrorsSystemDock || dock.fullScreenBehavior ||
                 dock.autohide || dock.magnification());
    // The record of overrides exists but is empty, which differs from having no record at all.
    EXPECT_EQ(dock.appearanceOverrides, DockAppearanceOverrides());
    EXPECT_FALSE(dock.usesOwnIconSize());
    // The dock carries a copy of the document's size even though it does not use it yet.
    EXPECT_EQ(dock.iconSize(), 60);
    EXPECT_EQ(dock.runningAppMonitorScope, RunningAppMonitorScope::allDisplays);
    EXPECT_FALSE(dock.runningAppsOnCurrentDesktops);
    EXPECT_FALSE(dock.floating || dock.zone || dock.rows || dock.columns || dock.captions ||
                 dock.viewMode || dock.windowGrouping || dock.actionPad);
}

TEST(DockOperations, NewFreeDockHasItsOwnSetAndFixedLook) {
    for (const bool actionPad : {false, true}) {
        DockSettings settings;
        settings.iconSize = 60;
        const Uuid id = *settings.addFreeDock("A", someZone, actionPad);
        // Taken as a copy, so the checks below read one fixed state of the dock.
        const DockConfig dock = *settings.dock(id);
        EXPECT_EQ(dock.edge, DockEdge::bottom);
        EXPECT_EQ(dock.zone, someZone);
        EXPECT_TRUE(dock.usesOwnItems);
        const DockTabSet *own = dock.ownTabs.set();
        // Stops the test here, since the lines below read through the pointer.
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(own->tabs.size(), 1u);
        EXPECT_EQ(own->primaryTabID, own->tabs[0].id);
        // The set and its tab are identified separately, so they must not share an ID.
        EXPECT_NE(own->id, own->tabs[0].id);
        EXPECT_EQ(own->tabs[0].name, "Dock");
        EXPECT_FALSE(own->tabs[0].color);
        EXPECT_EQ(own->tabs[0].runningApps, RunningAppsChoice::inherit);
        EXPECT_EQ(own->tabs[0].contentRevision, 0u);
        EXPECT_TRUE(own->tabs[0].layout.items.empty());
        EXPECT_TRUE(dock.usesOwnIconSize());
        // A free dock stores its size twice, in its own field and in the overrides, and both start
        // from the document's 60.
        EXPECT_EQ(dock.iconSize(), 60);
        DockAppearanceOverrides overrides;
        overrides.iconSize = 60;
        overrides.magnification = false;
        EXPECT_EQ(dock.appearanceOverrides, overrides);
        EXPECT_EQ(dock.autohide, false);
        EXPECT_EQ(dock.magnification(), false);
        // An ordinary free dock starts with 2 rows. An action pad leaves the rows unset and
        // carries the flag instead, which is unset, not false, on the other kind.
        EXPECT_EQ(dock.rows, actionPad ? std::nullopt : std::optional<std::int64_t>(2));
        EXPECT_EQ(dock.actionPad, actionPad ? std::optional(true) : std::nullopt);
    }
}

TEST(DockOperations, EdgeLookupSkipsFreeDocksAndTakesTheFirst) {
    Desk desk;
    // freeA stands on A bottom as well, so the lookup has to tell the two kinds apart.
    EXPECT_EQ(desk.settings.dock("A", DockEdge::bottom)->id, desk.bottomA);
    EXPECT_FALSE(desk.settings.dock("A", DockEdge::top));
    EXPECT_FALSE(desk.settings.dock("C", DockEdge::bottom));
    // Only the free dock left on A bottom: it never answers for the edge.
    desk.settings.removeDock(desk.bottomA);
    EXPECT_FALSE(desk.settings.dock("A", DockEdge::bottom));
    // In a document that holds two (an invalid one), the first in the list answers.
    DockConfig second = desk.at(desk.leftB);
    // A new ID makes it visible which of the two docks answered.
    second.id = Uuid::random();
    // Put straight into the list, because addDock refuses an edge that is taken.
    desk.settings.docks.push_back(second);
    EXPECT_EQ(desk.settings.dock("B", DockEdge::left)->id, desk.leftB);
}

TEST(DockOperations, AddDockRefusesATakenEdgeButNotOneHeldByAFreeDock) {
    Desk desk;
    const std::string before = bytes(desk.settings);
    EXPECT_FALSE(desk.settings.addDock("A", DockEdge::bottom));
    EXPECT_FALSE(desk.settings.addDock("B", DockEdge::left));
    // The same display once normalisation has removed the invisible character.
    EXPECT_FALSE(desk.settings.addDock("A\u200B", DockEdge::bottom));
    EXPECT_EQ(bytes(desk.settings), before);

    // Now freeA is the one dock left on A bottom, and it must not block the edge.
    desk.settings.removeDock(desk.bottomA);
    const auto added = desk.settings.addDock("A", DockEdge::bottom);
    ASSERT_TRUE(added);
    // A new dock goes to the end of the list, which is the order that lookups and indexes follow.
    EXPECT_EQ(desk.settings.docks.back().id, *added);
    EXPECT_EQ(desk.settings.docks.size(), 3u);
}

TEST(DockOperations, NoDockBeyondSixtyFour) {
    DockSettings settings;
    for (int i = 0; i < 63; ++i) {
        // Alternates action pads and ordinary free docks, so both kinds are seen to count towards
        // the limit.
        ASSERT_TRUE(settings.addFreeDock("A", someZone, i % 2 == 0));
    }
    // 63 free docks plus this edge dock make 64, so edge docks count as well.
    ASSERT_TRUE(settings.addDock("A", DockEdge::top));
    ASSERT_EQ(settings.docks.size(), 64u);
    const std::string before = bytes(settings);
    // B bottom is free, so the full list is the one reason left to refuse.
    EXPECT_FALSE(settings.addDock("B", DockEdge::bottom));
    EXPECT_FALSE(settings.addFreeDock("B", someZone, false));
    EXPECT_FALSE(settings.addFreeDock("B", someZone, true));
    EXPECT_EQ(bytes(settings), before);
}

TEST(DockOperations, MoveSwapsEdgeDocksAndMovesFreeDocksAlone) {
    Desk desk;
    // leftB holds the target, so the two edge docks trade places: bottomA goes to B left and leftB
    // to A bottom. Refusing or overwriting would lose a dock or put two on one edge.
    desk.settings.moveDock(desk.bottomA, "B", DockEdge::left);
    EXPECT_EQ(desk.at(desk.bottomA).displayUUID, "B");
    EXPECT_EQ(desk.at(desk.bottomA).edge, DockEdge::left);
    EXPECT_EQ(desk.at(desk.leftB).displayUUID, "A");
    EXPECT_EQ(desk.at(desk.leftB).edge, DockEdge::bottom);
    EXPECT_EQ(desk.at(desk.freeA).displayUUID, "A"); // the free dock on A bottom is no partner

    // bottomA now stands on B left. A free dock neither takes its place nor sends it elsewhere, so
    // both end up there.
    desk.settings.moveDock(desk.freeA, "B", DockEdge::left);
    EXPECT_EQ(desk.at(desk.freeA).displayUUID, "B");
    EXPECT_EQ(desk.at(desk.freeA).edge, DockEdge::left);
    EXPECT_EQ(desk.at(desk.freeA).zone, someZone);
    EXPECT_EQ(desk.at(desk.bottomA).displayUUID, "B");
    EXPECT_EQ(desk.at(desk.bottomA).edge, DockEdge::left);

    // A display UUID is compared as normalisation will store it.
    desk.settings.moveDock(desk.leftB, "B\u200B", DockEdge::left);
    // leftB came from A bottom and met bottomA on B left. Had the raw text been compared, no
    // partner would have been found and normalising would have left two edge docks on B left.
    EXPECT_EQ(desk.at(desk.leftB).displayUUID, "B");
    EXPECT_EQ(desk.at(desk.bottomA).displayUUID, "A");
    EXPECT_EQ(desk.at(desk.bottomA).edge, DockEdge::bottom);
    // Swaps the pair back, so leftB is on A bottom again before the next moves.
    desk.settings.moveDock(desk.bottomA, "B", DockEdge::left);

    // Onto a free edge, and onto its own place.
    desk.settings.moveDock(desk.leftB, "C", DockEdge::top);
    EXPECT_EQ(desk.at(desk.leftB).displayUUID, "C");
    const std::string before = bytes(desk.settings);
    // The dock finds itself on the target edge; it must not be treated as its own swap partner.
    desk.settings.moveDock(desk.leftB, "C", DockEdge::top);
    EXPECT_EQ(bytes(desk.settings), before);
}

// A display text whose limited form is empty names no display. The store remembers every dock's
// place for the active display set and refuses a place on no display, so no dock may get there.
TEST(DockOperations, DisplayTextsThatNameNoDisplayPlaceNothing) {
    for (const std::string display : {"", "\u200b", "\u2060", "\x01"}) {
        for (const bool activeSet : {false, true}) {
            SCOPED_TRACE(::testing::PrintToString(display) + (activeSet ? " active set" : ""));
            Desk desk;
            DockSettings &s = desk.settings;
            if (activeSet) {
                // With an active set the document also remembers the places of the docks, so a
                // dock on no display would reach that record too.
                s.displayArrangements.active = std::vector<std::string>{"A", "B"};
            }
            // Updating a dock also normalises. Doing it beforehand means a difference in the bytes
            // can come only from the operations under test.
            s.normalize();
            // The starting document must encode, so that a throw further down is due to the
            // operations.
            ASSERT_NO_THROW((void)SettingsEncoding::encode(s));
            const std::string before = bytes(s);

            EXPECT_EQ(s.addDock(display, DockEdge::right), std::nullopt);
            EXPECT_EQ(s.addFreeDock(display, someZone, true), std::nullopt);
            s.moveDock(desk.bottomA, display, DockEdge::top);
            s.moveDock(desk.freeA, display, DockEdge::top);
            s.updateDock(desk.leftB, [&](DockConfig &dock) { dock.displayUUID = display; });
            // Asks for two things at once: a display that does not exist and the change to an edge
            // dock. The dock keeps display A, whose bottom edge bottomA holds, so the zone has to
            // stay as well.
            s.updateDock(desk.freeA, [&](DockConfig &dock) {
                dock.displayUUID = display;
                dock.zone.reset();
            });
            // A refused registration leaves no name, no identity and no dock for a new display.
            // The second call adds an identity and a connected set, so the recognition path is
            // covered too.
            s.registerDisplay(display, "Ghost");
            s.registerDisplay(display, "Ghost", DisplayDeviceIdentity(1, 2, 3, "Ghost", 10, 10),
                              std::set<std::string>{display, "A"});

            EXPECT_EQ(bytes(s), before);
            EXPECT_NO_THROW((void)SettingsEncoding::encode(s));
        }
    }

    // The rest of a change still applies.
    Desk desk;
    desk.settings.updateDock(desk.leftB, [](DockConfig &dock) {
        dock.displayUUID = "\u2060";
        dock.alignment = DockAlignment::end;
    });
    // The refused display goes back to B on its own; the alignment set in the same call is kept.
    EXPECT_EQ(desk.at(desk.leftB).displayUUID, "B");
    EXPECT_EQ(desk.at(desk.leftB).edge, DockEdge::left);
    EXPECT_EQ(desk.at(desk.leftB).alignment, DockAlignment::end);
}

TEST(DockOperations, UnknownDockIDsChangeNothing) {
    Desk desk;
    const std::string before = bytes(desk.settings);
    const Uuid unknown = Uuid::random();
    // A top is free, so nothing but the unknown ID keeps this move from happening.
    desk.settings.moveDock(unknown, "A", DockEdge::top);
    desk.settings.removeDock(unknown);
    EXPECT_EQ(bytes(desk.settings), before);
}

TEST(DockOperations, RemoveTakesEveryDockWithTheIDEvenTheLast) {
    Desk desk;
    // A copy with the same ID on another display, pushed directly because adding a dock would give
    // it a new ID.
    DockConfig twin = desk.at(desk.leftB);
    twin.displayUUID = "C";
    desk.settings.docks.push_back(twin);
    desk.settings.removeDock(desk.leftB);
    // Four docks less the two that share the ID.
    ASSERT_EQ(desk.settings.docks.size(), 2u);
    desk.settings.removeDock(desk.bottomA);
    desk.settings.removeDock(desk.freeA);
    // The list may become empty; no dock is kept back or made in its place.
    EXPECT_TRUE(desk.settings.docks.empty());
}

TEST(DockOperations, EffectiveValuesFallBackToTheDocument) {
    Desk desk;
    DockSettings &s = desk.settings;
    s.autohide = true;
    s.magnification = true;
    s.tabStripVisibility = TabStripVisibility::onDemand;
    // docks[1] is leftB. It gets values of its own for autohide, tab strip and icon size, but none
    // for magnification.
    s.docks[1].autohide = false;
    s.docks[1].tabStripVisibility = TabStripVisibility::always;
    s.docks[1].appearanceOverrides->iconSize = 90;
    // bottomA has nothing of its own and takes all four values from the document. leftB takes just
    // magnification from there. freeA was created with size 60, magnification off and autohide
    // off, so the document's true does not reach it, while its tab strip still follows. An ID that
    // names no dock gets the document's values.
    const struct {
        Uuid id;
        double iconSize;
        bool magnification;
        TabStripVisibility strip;
        bool autohide;
    } cases[] = {
        {desk.bottomA, 60, true, TabStripVisibility::onDemand, true},
        {desk.leftB, 90, true, TabStripVisibility::always, false},
        {desk.freeA, 60, false, TabStripVisibility::onDemand, false},
        {Uuid::random(), 60, true, TabStripVisibility::onDemand, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.iconSizeFor(c.id), c.iconSize);
        EXPECT_EQ(s.magnificationFor(c.id), c.magnification);
        EXPECT_EQ(s.tabStripVisibilityFor(c.id), c.strip);
        EXPECT_EQ(s.autohideFor(c.id), c.autohide);
    }
}

// ---- Changing one dock ----

TEST(DockOperations, UpdateKeepsAnEdgeDockOffATakenEdgeButAppliesTheRest) {
    Desk desk;
    // Asks for a taken place, a new alignment and a new ID in one change; just the alignment may
    // get through.
    desk.settings.updateDock(desk.leftB, [](DockConfig &dock) {
        dock.displayUUID = "A";
        dock.edge = DockEdge::bottom;
        dock.alignment = DockAlignment::end;
        dock.id = Uuid::random();
    });
    const DockConfig &dock = desk.at(desk.leftB); // the ID stays
    // Display and edge are judged together: A bottom belongs to bottomA, so both go back. Keeping
    // one of them would put the dock on an edge nobody asked for.
    EXPECT_EQ(dock.displayUUID, "B");
    EXPECT_EQ(dock.edge, DockEdge::left);
    EXPECT_EQ(dock.alignment, DockAlignment::end);
    // The document must also pass validation as a whole, which a second edge dock on A bottom
    // would break.
    EXPECT_NO_THROW(desk.settings.validateTabs());

    // Onto a free edge the move is kept.
    desk.settings.updateDock(desk.leftB, [](DockConfig &dock) { dock.edge = DockEdge::top; });
    EXPECT_EQ(desk.at(desk.leftB).edge, DockEdge::top);
}

TEST(DockOperations, UpdateThatTurnsAFreeDockIntoAnEdgeDockOnATakenEdgeKeepsItFree) {
    Desk desk;
    // The free dock sits on A bottom, where the edge dock bottomA stands.
    desk.settings.updateDock(desk.freeA, [](DockConfig &dock) {
        dock.zone.reset();
        dock.alignment = DockAlignment::start;
    });
    const DockConfig &dock = desk.at(desk.freeA);
    // Without its zone the dock would be a second edge dock on A bottom, so the zone is put back
    // and the dock stays free.
    EXPECT_EQ(dock.zone, someZone);
    EXPECT_EQ(dock.displayUUID, "A");
    EXPECT_EQ(dock.edge, DockEdge::bottom);
    EXPECT_EQ(dock.alignment, DockAlignment::start);
    EXPECT_NO_THROW(desk.settings.validateTabs());

    // Where the edge is free, the free dock becomes an edge dock there.
    desk.settings.updateDock(desk.freeA, [](DockConfig &dock) {
        // A right is empty, so losing the zone and changing the edge in one step is accepted.
        dock.zone.reset();
        dock.edge = DockEdge::right;
    });
    EXPECT_FALSE(desk.at(desk.freeA).zone);
    EXPECT_EQ(desk.at(desk.freeA).edge, DockEdge::right);
}

TEST(DockOperations, UpdateNormalisesAndIgnoresUnknownDocks) {
    Desk desk;
    // Normalised first, so the comparison shows just what the call with an unknown ID does.
    desk.settings.normalize();
    const std::string before = bytes(desk.settings);
    desk.settings.updateDock(Uuid::random(), [](DockConfig &dock) { dock.displayUUID = "C"; });
    EXPECT_EQ(bytes(desk.settings), before);

    desk.settings.updateDock(desk.bottomA, [](DockConfig &dock) {
        dock.setUsesOwnIconSize(true);
        dock.setIconSize(500);
        dock.displayUUID = "A\u200B";
    });
    // The 500 set in the callback is brought down to the upper limit of 128 once the callback has
    // returned.
    EXPECT_EQ(desk.at(desk.bottomA).iconSize(), 128);
    EXPECT_EQ(desk.at(desk.bottomA).displayUUID, "A");
}

TEST(DockOperations, SetIconSizeGoesToTheDockThatHasItsOwnElseToTheDocument) {
    Desk desk;
    DockSettings &s = desk.settings;
    // bottomA follows the global size; freeA uses its own; leftB has only an override.
    s.docks[1].appearanceOverrides->iconSize = 40;
    // leftB starts with 60 in its own field and 40 as override. Setting 80 for bottomA goes to the
    // document, as that dock has no size of its own. Setting 90 for leftB lands in both its field
    // and its override, because an override alone already counts as its own size. The document
    // keeps 80 until the unknown ID sends 500 there, stored as 128.
    const struct {
        Uuid dock;
        double size;
        double global, bottomA, leftB, freeA;
        std::optional<double> leftBOverride;
    } cases[] = {
        {desk.bottomA, 80, 80, 60, 60, 60, 40},
        {desk.leftB, 90, 80, 60, 90, 60, 90},
        {desk.freeA, 100, 80, 60, 90, 100, 90},
        {Uuid::random(), 500, 128, 60, 90, 100, 90}, // normalised into range
    };
    // The rows act on one document in turn, so each expected row includes the effects of those
    // before it.
    for (const auto &c : cases) {
        s.setIconSize(c.size, c.dock);
        EXPECT_EQ(s.iconSize, c.global);
        EXPECT_EQ(desk.at(desk.bottomA).iconSize(), c.bottomA);
        EXPECT_EQ(desk.at(desk.leftB).iconSize(), c.leftB);
        EXPECT_EQ(desk.at(desk.leftB).appearanceOverrides->iconSize, c.leftBOverride);
        EXPECT_EQ(desk.at(desk.freeA).iconSize(), c.freeA);
        // freeA's field and override must stay in step, whichever dock the size was set for.
        EXPECT_EQ(desk.at(desk.freeA).appearanceOverrides->iconSize, c.freeA);
    }
}

TEST(DockOperations, FirstOverrideFixesTheDocksPresentLookButNotItsTint) {
    Desk desk;
    DockSettings &s = desk.settings;
    // Removes the record that a new dock starts with, so that the next call really creates the
    // first one.
    s.docks[0].appearanceOverrides.reset();
    s.spacing = 0.1;
    // The pointer to member picks the field. A filled optional sets it, and an empty one clears
    // it.
    s.setAppearanceOverride(std::optional(false), desk.bottomA,
                            &DockAppearanceOverrides::showLabels);
    const DockAppearanceOverrides &record = *desk.at(desk.bottomA).appearanceOverrides;
    EXPECT_EQ(record.showLabels, false);
    // Only showLabels was set, yet the spacing was copied from the document when the record was
    // made. The tint is left unset on purpose of the same rule: it keeps following the document.
    EXPECT_EQ(record.spacing, 0.1);
    EXPECT_FALSE(record.backgroundTint);
    s.spacing = 0.3;
    s.backgroundTint = DockBackgroundTint::blue;
    // The document now says 0.3, but the dock holds the 0.1 it recorded.
    EXPECT_EQ(s.effectiveAppearance(desk.bottomA).spacing, 0.1);
    EXPECT_EQ(s.effectiveAppearance(desk.bottomA).backgroundTint, DockBackgroundTint::blue);
    EXPECT_FALSE(s.effectiveAppearance(desk.bottomA).showLabels);

    // Out of range values are brought into range; an unknown dock changes nothing.
    s.setAppearanceOverride(std::optional(5.0), desk.bottomA, &DockAppearanceOverrides::spacing);
    // 5.0 is cut to the upper limit for spacing.
    EXPECT_EQ(desk.at(desk.bottomA).appearanceOverrides->spacing, 0.4);
    const std::string before = bytes(s);
    s.setAppearanceOverride(std::optional(DockAppearance::dark), Uuid::random(),
                            &DockAppearanceOverrides::appearance);
    EXPECT_EQ(bytes(s), before);
}

TEST(DockOperations, IconSizeAndMagnificationOverridesCarryTheDocksOwnFields) {
    Desk desk;
    DockSettings &s = desk.settings;
    s.setAppearanceOverride(std::optional(70.0), desk.bottomA, &DockAppearanceOverrides::iconSize);
    // A copy, which does not follow later changes; it is fetched again after the next call.
    DockConfig dock = desk.at(desk.bottomA);
    EXPECT_TRUE(dock.usesOwnIconSize());
    EXPECT_EQ(dock.iconSize(), 70);
    EXPECT_EQ(dock.appearanceOverrides->iconSize, 70);

    // Clearing the override turns off the dock's own size, so the document's 60 applies again,
    // while the 70 remains in the field unused.
    s.setAppearanceOverride(std::optional<double>(), desk.bottomA,
                            &DockAppearanceOverrides::iconSize);
    dock = desk.at(desk.bottomA);
    EXPECT_FALSE(dock.usesOwnIconSize());
    EXPECT_EQ(dock.iconSize(), 70); // left as it was
    EXPECT_FALSE(dock.appearanceOverrides->iconSize);
    EXPECT_EQ(s.iconSizeFor(desk.bottomA), 60);

    s.setAppearanceOverride(std::optional(false), desk.bottomA,
                            &DockAppearanceOverrides::magnification);
    // Compared with false instead of using EXPECT_FALSE, which on an optional tests that no value
    // is set.
    EXPECT_EQ(desk.at(desk.bottomA).magnification(), false);
    EXPECT_EQ(desk.at(desk.bottomA).appearanceOverrides->magnification, false);
    s.setAppearanceOverride(std::optional<bool>(), desk.bottomA,
                            &DockAppearanceOverrides::magnification);
    // Here absence is meant. Unlike the icon size, clearing this override also empties the dock's
    // own field, so the dock follows the document again.
    EXPECT_FALSE(desk.at(desk.bottomA).magnification());
    EXPECT_FALSE(desk.at(desk.bottomA).appearanceOverrides->magnification);
}

// ---- Display registration ----

const DisplayDeviceIdentity studio(1, 2, 3, "Studio", 5120, 2880);

TEST(DisplayRegistration, KnownDisplayIsUpdatedAndGetsNoDock) {
    DockSettings settings;
    settings.knownDisplays = {{"A", "Old name"}};
    settings.displayIdentities = {{"A", studio}};
    // A is known already, so it gets no dock even though the list is empty: a dock removed by hand
    // does not come back when its display is seen again.
    settings.registerDisplay("A", "New name", std::nullopt, std::set<std::string>{"A"});
    EXPECT_EQ(settings.knownDisplays.at("A"), "New name");
    EXPECT_EQ(settings.displayIdentities.at("A"), studio); // kept when none is given
    EXPECT_TRUE(settings.docks.empty());
    const DisplayDeviceIdentity other(4, 5, 6, "Other", 1920, 1080);
    // Leaves out the connected set, which a known display does not need for its update.
    settings.registerDisplay("A", "New name", other);
    EXPECT_EQ(settings.displayIdentities.at("A"), other);
    EXPECT_TRUE(settings.docks.empty());
}

// A copy of a document, as every edit and check makes one, shares its known displays with the
// document until one of the two records a display: then only that one holds it.
TEST(DisplayRegistration, ACopyOfTheDocumentSharesItsKnownDisplaysUntilOneRecordsADisplay) {
    DockSettings settings;
    for (int n = 0; n < 1000; ++n) {
        settings.knownDisplays["DISPLAY-" + std::to_string(n)] = "Display " + std::to_string(n);
    }
    DockSettings copy = settings;
    EXPECT_TRUE(copy.knownDisplays.sharesWith(settings.knownDisplays));
    // Sharing is about storage and equality is about content, so the two are checked separately.
    EXPECT_EQ(copy, settings);
    // DISPLAY-7 is already known, so this replaces a name. The copy must take storage of its own
    // first, or the original would change as well.
    copy.registerDisplay("DISPLAY-7", "Studio");
    EXPECT_FALSE(copy.knownDisplays.sharesWith(settings.knownDisplays));
    EXPECT_EQ(copy.knownDisplays.at("DISPLAY-7"), "Studio");
    EXPECT_EQ(settings.knownDisplays.at("DISPLAY-7"), "Display 7");
    EXPECT_NE(copy, settings);
    EXPECT_EQ(copy.knownDisplays.size(), settings.knownDisplays.size());
}

TEST(DisplayRegistration, NewDisplayGetsABottomDockWhenTheDocumentAsksForOne) {
    DockSettings settings;
    settings.iconSize = 70;
    // The UUID and the name are stored, and the dock made, under their limited forms.
    settings.registerDisplay("A\u200B\n", "Desk\x07 screen", studio);
    // The invisible character, the line break and the control character are dropped, with nothing
    // put in their place.
    EXPECT_EQ(settings.knownDisplays, (TextMap{{"A", "Desk screen"}}));
    EXPECT_EQ(settings.displayIdentities.at("A"), studio);
    ASSERT_EQ(settings.docks.size(), 1u);
    EXPECT_EQ(settings.docks[0].displayUUID, "A");
    EXPECT_EQ(settings.docks[0].edge, DockEdge::bottom);
    // The new dock copies the document's size of that moment, as one added by addDock does.
    EXPECT_EQ(settings.docks[0].iconSize(), 70);
    EXPECT_EQ(settings.docks[0].appearanceOverrides, DockAppearanceOverrides());

    // Not asked for; a display that already has a dock (a free one too); no room left.
    DockSettings off;
    // The setting is on by default, which is why the document above got its dock without asking.
    off.addDockForNewDisplays = false;
    off.registerDisplay("B", "B");
    EXPECT_TRUE(off.docks.empty());
    DockSettings hasDock;
    hasDock.addFreeDock("B", someZone, false);
    hasDock.registerDisplay("B", "B");
    EXPECT_EQ(hasDock.docks.size(), 1u);
    DockSettings full;
    for (int i = 0; i < 64; ++i) {
        // Fills the list to its limit, using another display so that B has no dock yet.
        full.addFreeDock("A", someZone, false);
    }
    full.registerDisplay("B", "Beamer");
    EXPECT_EQ(full.docks.size(), 64u);
    // The missing room costs the display its dock, not its entry among the known displays.
    EXPECT_EQ(full.knownDisplays.at("B"), "Beamer");
}

// A desk of two displays: "OLD", now gone, and "X". Everything that can name a display names
// OLD somewhere.
DockSettings deskWithOldDisplay() {
    DockSettings s;
    s.knownDisplays = {{"OLD", "Studio"}, {"X", "Laptop"}};
    // X gets no identity, so OLD is the one entry that can be matched by device.
    s.displayIdentities = {{"OLD", studio}};
    s.addDock("OLD", DockEdge::bottom);
    s.addFreeDock("OLD", someZone, true);
    s.addDock("X", DockEdge::left);
    s.windowPlacementDisplayUUID = "OLD";
    s.pinSystemDockDisplayUUID = "OLD";
    // Must come before remember, which stores the docks' places under the active set.
    s.displayArrangements.active = std::vector<std::string>{"OLD", "X"};
    s.displayArrangements.remember(s.docks);
    // Made last, because it captures the document as it stands: its docks and window placement
    // name OLD as well.
    s.presets = {DockPreset{1, "Desk", {{"OLD", "X"}}, PresetContent::capturing(s), {}}};
    return s;
}

TEST(DisplayRegistration, ReturningDisplayTakesOverEverythingOfItsOldUUID) {
    DockSettings settings = deskWithOldDisplay();
    // The start has to be valid, since a hand-over that leads to an invalid document is not
    // carried out.
    ASSERT_NO_THROW(settings.validateTabs());
    // OLD is missing from the connected set and its recorded identity equals the one seen, so ZED
    // takes over.
    settings.registerDisplay("ZED", "Studio", studio, std::set<std::string>{"ZED", "X"});

    EXPECT_EQ(settings.knownDisplays, (TextMap{{"X", "Laptop"}, {"ZED", "Studio"}}));
    EXPECT_EQ(settings.displayIdentities,
              (std::map<std::string, DisplayDeviceIdentity>{{"ZED", studio}}));
    ASSERT_EQ(settings.docks.size(), 3u); // no dock added
    // The docks keep their order in the list: the two that stood on OLD, then the one on X.
    const std::vector<std::string> expectedDocks{"ZED", "ZED", "X"};
    const std::vector<std::string> set{"X", "ZED"}; // canonical again: sorted
    // The list, the preset and the remembered places hold the docks in the same order, so one
    // index serves all three.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(settings.docks[i].displayUUID, expectedDocks[i]);
        EXPECT_EQ(settings.presets[0].content.docks[i].displayUUID, expectedDocks[i]);
        EXPECT_EQ(settings.displayArrangements.saved[0].positions[i].displayUUID, expectedDocks[i]);
    }
    EXPECT_EQ(settings.windowPlacementDisplayUUID, "ZED");
    EXPECT_EQ(settings.pinSystemDockDisplayUUID, "ZED");
    EXPECT_EQ(settings.presets[0].content.windowPlacementDisplayUUID, "ZED");
    // Putting ZED where OLD stood would give ZED, X; the set has to be sorted again, as sets are
    // compared in sorted form.
    EXPECT_EQ(settings.presets[0].displaySets, std::vector<std::vector<std::string>>{set});
    EXPECT_EQ(settings.displayArrangements.active, set);
    EXPECT_EQ(settings.displayArrangements.saved[0].displays, set);
}

// Whether a new display "NEW" is taken for the unconnected known display "OLD".
TEST(DisplayRegistration, RecognitionNeedsExactlyOneMatch) {
    // The third number is the serial, and 0 stands for a device that reports none.
    const DisplayDeviceIdentity noSerial(1, 2, 0, "Studio", 5120, 2880);
    // A recorded serial decides by device numbers, whatever the name. Without one, a non-empty
    // name and a known size must agree. Matching by name alone is left for known displays with no
    // identity on record. Two candidates, or a candidate that is still connected, mean no match.
    const struct {
        const char *what;
        std::map<std::string, DisplayDeviceIdentity> identities; // of the known displays
        std::optional<DisplayDeviceIdentity> seen;
        std::string name;
        // Without a value it is not known whether OLD is still connected, so nothing may be taken
        // over.
        std::optional<std::set<std::string>> connected;
        bool takesOver;
    } cases[] = {
        {"same serial", {{"OLD", studio}}, studio, "Other name", {{"NEW"}}, true},
        {"other serial",
         {{"OLD", studio}},
         DisplayDeviceIdentity(1, 2, 4, "Studio", 5120, 2880),
         "Studio",
         {{"NEW"}},
         false},
        {"other model",
         {{"OLD", studio}},
         DisplayDeviceIdentity(1, 9, 3, "Studio", 5120, 2880),
         "Studio",
         {{"NEW"}},
         false},
        {"no serial, same name and size", {{"OLD", noSerial}}, studio, "Studio", {{"NEW"}}, true},
        {"no serial, other size",
         {{"OLD", noSerial}},
         DisplayDeviceIdentity(1, 2, 3, "Studio", 2560, 1440),
         "Studio",
         {{"NEW"}},
         false},
        {"no serial, size unknown",
         {{"OLD", DisplayDeviceIdentity(1, 2, 0, "Studio", 0, 0)}},
         DisplayDeviceIdentity(1, 2, 0, "Studio", 0, 0),
         "Studio",
         {{"NEW"}},
         false},
        {"no serial, no name",
         {{"OLD", DisplayDeviceIdentity(1, 2, 0, "", 5120, 2880)}},
         DisplayDeviceIdentity(1, 2, 0, "", 5120, 2880),
         "",
         {{"NEW"}},
         false},
        {"two identity matches",
         {{"OLD", studio}, {"OLD2", studio}},
         studio,
         "Studio",
         {{"NEW"}},
         false},
        {"recorded identity is never matched by name",
         {{"OLD", studio}},
         std::nullopt,
         "Studio",
         {{"NEW"}},
         false},
        {"by name without an identity on record", {}, std::nullopt, "Studio", {{"NEW"}}, true},
        {"by name when no identity matches", {}, studio, "Studio", {{"NEW"}}, true},
        {"empty name never matches", {}, std::nullopt, "", {{"NEW"}}, false},
        {"the old display is connected",
         {{"OLD", studio}},
         studio,
         "Studio",
         {{"NEW", "OLD"}},
         false},
        {"connected displays unknown", {{"OLD", studio}}, studio, "Studio", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DockSettings settings;
        // OLD is given the empty name when the new display has one. The two names are then equal,
        // and just their emptiness can prevent the match.
        settings.knownDisplays = {{"OLD", c.name == "" ? "" : "Studio"}, {"OLD2", "Second"}};
        settings.displayIdentities = c.identities;
        // The dock is followed by its ID, which a hand-over leaves unchanged while its display
        // changes.
        const Uuid oldDock = *settings.addDock("OLD", DockEdge::bottom);
        settings.registerDisplay("NEW", c.name, c.seen, c.connected);
        EXPECT_EQ(settings.dock(oldDock)->displayUUID, c.takesOver ? "NEW" : "OLD");
        // The old entry disappears exactly when it is taken over; otherwise both displays stay on
        // record.
        EXPECT_EQ(settings.knownDisplays.contains("OLD"), !c.takesOver);
        EXPECT_EQ(settings.knownDisplays.at("NEW"), c.name);
        // A display not recognised is new and gets its own dock.
        EXPECT_EQ(settings.docks.size(), c.takesOver ? 1u : 2u);
    }
}

// All connected displays at once come out as each registered in turn with all of them as the
// connected set: a display taken over is gone for the next one.
TEST(DisplayRegistration, ConnectedDisplaysAtOnceAsOneByOne) {
    // ZED and ZED2 report the same identity and compete for OLD. X is known already, and NEW
    // matches nothing.
    const std::vector<DockSettings::ConnectedDisplay> connected{{"ZED", "Studio", studio},
                                                                {"X", "Laptop", std::nullopt},
                                                                {"ZED2", "Studio", studio},
                                                                {"NEW", "Beamer", std::nullopt}};
    DockSettings atOnce = deskWithOldDisplay();
    atOnce.registerConnectedDisplays(connected);
    DockSettings oneByOne = deskWithOldDisplay();
    for (const auto &display : connected) {
        // The full connected set goes with each call, as in the call for all at once, so X is
        // never mistaken for a display that has gone.
        oneByOne.registerDisplay(display.uuid, display.name, display.identity,
                                 std::set<std::string>{"ZED", "X", "ZED2", "NEW"});
    }
    // Lists the display of each dock in list order. Dock IDs are left out because docks made
    // separately in the two documents have different ones.
    const auto places = [](const DockSettings &s) {
        std::vector<std::string> uuids;
        for (const DockConfig &dock : s.docks) {
            uuids.push_back(dock.displayUUID);
        }
        return uuids;
    };
    EXPECT_EQ(atOnce.knownDisplays, oneByOne.knownDisplays);
    EXPECT_EQ(atOnce.displayIdentities, oneByOne.displayIdentities);
    EXPECT_EQ(places(atOnce), places(oneByOne));
    EXPECT_EQ(atOnce.displayArrangements.active, oneByOne.displayArrangements.active);
    // The studio took over OLD's two docks; neither the second display of the same device nor
    // the beamer took anything over: each got a dock of its own.
    EXPECT_FALSE(atOnce.knownDisplays.contains("OLD"));
    // ZED comes first and takes OLD's two docks, X keeps its own, and the docks made for ZED2 and
    // NEW follow at the end in order of registration.
    EXPECT_EQ(places(atOnce), (std::vector<std::string>{"ZED", "ZED", "X", "ZED2", "NEW"}));
}

TEST(DisplayRegistration, HandOverThatWouldNotValidateLeavesTheOldDisplayAlone) {
    DockSettings settings = deskWithOldDisplay();
    // A bottom dock already stands on the new UUID: taking over OLD's bottom dock would give the
    // edge two docks.
    settings.addDock("ZED", DockEdge::bottom);
    // Copied after ZED's dock was added, so the two documents differ just by what the registration
    // does.
    DockSettings expected = settings;
    // The identity matches and OLD is not connected, so nothing but the clash on the bottom edge
    // stops the hand-over.
    settings.registerDisplay("ZED", "Studio", studio, std::set<std::string>{"ZED", "X"});
    // Treated as new: recorded, but it has a dock already.
    expected.knownDisplays["ZED"] = "Studio";
    expected.displayIdentities["ZED"] = studio;
    // Comparing the stored form covers the docks, the preset and the remembered places: all of
    // them must still name OLD.
    EXPECT_EQ(bytes(settings), bytes(expected));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
