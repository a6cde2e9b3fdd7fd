/*
 * Checks how DockSettings moves docks between the shared list, a list of their own and a view of
 * the macOS Dock. The tests fill a Fixture with docks, run an operation on its settings and then
 * read the docks back by index or ID. A copied list has to match its source in content while
 * having no ID in common with it, which expectSameContent checks through idsOf and disjoint. A
 * refused operation has to leave the settings as they were, so those tests take a snapshot first
 * and compare the value, its encoded bytes or both.
 */
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"

#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;

// Encodes the value directly and not through SettingsEncoding::encode, so the tests can also take
// the bytes of a document that they made impossible to store.
std::string bytesOf(const DockSettings &settings) { return writeDocument(encodeValue(settings)); }

// The number and prefix go into the path, so lists made with different prefixes differ in content:
// apps(2, "B") gives B0.app and B1.app. A count of zero gives an empty list.
std::vector<DockItem> apps(int count, const std::string &prefix = "A") {
    std::vector<DockItem> items;
    for (int n = 0; n < count; ++n) {
        items.push_back(DockItem::app("/Applications/" + prefix + std::to_string(n) + ".app"));
    }
    return items;
}

// Sets neither an own list nor mirroring, so such a dock shows the shared list until a test
// changes it.
DockConfig dockOn(std::string display, DockEdge edge = DockEdge::bottom) {
    return DockConfig({.id = Uuid::random(), .displayUUID = std::move(display), .edge = edge});
}

DockConfig actionPad(std::string display) {
    DockConfig pad = dockOn(std::move(display));
    pad.actionPad = true;
    pad.zone = DockZone(Rect{{0.1, 0.1}, {0.5, 0.5}});
    return pad;
}

// Every item and tab ID of a set, and the set's own.
std::set<Uuid> idsOf(const DockTabSet &set) {
    // The set's own ID goes in first, so a copy that gave its tabs and items new IDs but kept the
    // set ID would still be caught.
    std::set<Uuid> ids{set.id};
    for (const DockTab &tab : set.tabs) {
        ids.insert(tab.id);
        for (const DockItem &item : tab.layout.allItems()) {
            ids.insert(item.id);
        }
    }
    return ids;
}

bool disjoint(const std::set<Uuid> &a, const std::set<Uuid> &b) {
    for (const Uuid &id : a) {
        if (b.count(id)) {
            return false;
        }
    }
    return true;
}

// The same tabs in the same order with the same content, identities aside.
void expectSameContent(const DockTabSet &copy, const DockTabSet &source) {
    // The loop indexes both sets with one counter, so the sizes must agree first. A failed ASSERT
    // leaves only this helper; the calling test carries on.
    ASSERT_EQ(copy.tabs.size(), source.tabs.size());
    for (std::size_t i = 0; i < copy.tabs.size(); ++i) {
        EXPECT_EQ(copy.tabs[i].name, source.tabs[i].name);
        // A copy starts at revision 0, whatever revision its source had reached.
        EXPECT_EQ(copy.tabs[i].contentRevision, 0u);
        EXPECT_TRUE(copy.tabs[i].layout.sameContent(source.tabs[i].layout));
        // Tab IDs differ between copy and source, so the primary tab is compared by position: the
        // tab at index i is primary in both sets or in neither.
        EXPECT_EQ(copy.tabs[i].id == copy.primaryTabID, source.tabs[i].id == source.primaryTabID);
    }
    EXPECT_TRUE(disjoint(idsOf(copy), idsOf(source)));
}

// The member shared keeps the shared tabs as they were at the start, so a test can compare against
// them after an operation has changed settings.sharedTabs.
struct Fixture {
    DockSettings settings;
    DockTabSet shared;

    Fixture() {
        shared = tabSet({tab("S1", apps(2)), tab("S2", apps(1, "B"))});
        settings.sharedTabs = shared;
    }
    // The reference points into the docks vector, and the next add may reallocate it. Finish with
    // the reference, or take the dock's ID, before adding another dock.
    DockConfig &add(DockConfig dock) {
        settings.docks.push_back(std::move(dock));
        return settings.docks.back();
    }
};

// A dock can hold an own list and mirror the macOS Dock at once. Mirroring then decides the
// content source, and no tab counts as shown.
TEST(ContentSourceOperations, MirroringWinsOverOwnItems) {
    Fixture f;
    const DockTabSet own = tabSet({tab("Mine", apps(1, "M"))});
    DockConfig &dock = f.add(dockWithOwnTabs("D1", own));
    dock.mirrorsSystemDock = true;
    const Uuid id = dock.id;

    EXPECT_TRUE(f.settings.isMirroringSystemDock(id));
    EXPECT_FALSE(f.settings.isMirroringSystemDock(Uuid::random()));
    EXPECT_EQ(f.settings.shownTab(id), std::nullopt);
    EXPECT_EQ(f.settings.docks[0].contentSource(), DockContentSource::macOSDock);
    EXPECT_TRUE(f.settings.docksShowingSharedList().empty());

    // The dock already has an own list, so the three items and the name passed here go unused. The
    // final check compares the set with its IDs, so even a faithful copy would fail it.
    f.settings.setContentSource(DockContentSource::own, id, DockLayout(apps(3, "X")), "Dock");
    // Leaving the mirror resets the flag to nullopt; a stored false would not compare equal.
    EXPECT_EQ(f.settings.docks[0].mirrorsSystemDock, std::nullopt);
    EXPECT_TRUE(f.settings.docks[0].usesOwnItems);
    EXPECT_EQ(*f.settings.docks[0].ownTabs.set(), own);
}

// The first switch to own items has to create the list. A mirroring dock gets one tab made from
// the items passed in, while another dock gets a copy of the whole shared set.
TEST(ContentSourceOperations, FirstOwnListFromTheMacOSDockOrTheSharedList) {
    Fixture f;
    const Uuid mirror =
        f.add(DockConfig({.id = Uuid::random(), .displayUUID = "D1", .mirrorsSystemDock = true}))
            .id;
    // This ID belongs to no tab, so the new list has to replace the selection instead of leaving
    // it pointing at nothing.
    const Uuid stale = Uuid::random();
    f.settings.docks[0].selectedOwnTabID = stale;
    const Uuid plain = f.add(dockOn("D2")).id;
    const DockLayout systemItems(apps(3, "Sys"));

    // The name holds a tab character, which is removed and not replaced by a space: "Work\tList"
    // becomes "WorkList".
    f.settings.setContentSource(DockContentSource::own, mirror, systemItems, "Work\tList");
    const DockConfig &fromSystem = f.settings.docks[0];
    ASSERT_TRUE(fromSystem.ownTabs.isInitialized());
    const DockTabSet &made = *fromSystem.ownTabs.set();
    ASSERT_EQ(made.tabs.size(), 1u);
    EXPECT_EQ(made.tabs[0].name, "WorkList");
    EXPECT_EQ(made.primaryTabID, made.tabs[0].id);
    EXPECT_EQ(made.tabs[0].color, std::nullopt);
    EXPECT_EQ(made.tabs[0].runningApps, RunningAppsChoice::inherit);
    EXPECT_TRUE(made.tabs[0].layout.sameContent(systemItems));
    // The items are copied with new IDs, so the dock's list and the list passed in have no item
    // identity in common.
    for (std::size_t i = 0; i < systemItems.items.size(); ++i) {
        EXPECT_NE(made.tabs[0].layout.items[i].id, systemItems.items[i].id);
    }
    // A selection that names no tab of the new set falls back to its primary tab.
    EXPECT_EQ(fromSystem.selectedOwnTabID, made.primaryTabID);
    EXPECT_EQ(fromSystem.mirrorsSystemDock, std::nullopt);
    EXPECT_TRUE(fromSystem.usesOwnItems);

    // Items are only taken from a dock that mirrored them; otherwise the shared list is copied.
    f.settings.setContentSource(DockContentSource::own, plain, systemItems, "Ignored");
    const DockConfig &fromShared = f.settings.docks[1];
    expectSameContent(*fromShared.ownTabs.set(), f.shared);
    // This dock had no selection before, and making the list does not invent one. Only the stale
    // selection of the first dock was moved to a primary tab.
    EXPECT_EQ(fromShared.selectedOwnTabID, std::nullopt);
    EXPECT_EQ(f.settings.sharedTabs, f.shared);
}

TEST(ContentSourceOperations, LongTabNameIsClippedToTheNameLimit) {
    Fixture f;
    const Uuid mirror =
        f.add(DockConfig({.id = Uuid::random(), .displayUUID = "D1", .mirrorsSystemDock = true}))
            .id;
    // The limit is counted in bytes. The 150 letters and the two-byte character use 152 of the
    // 200, which leaves room for 48 of the 100 letters that follow. Counting characters would have
    // kept 49 and given 201 bytes.
    f.settings.makeOwnList(DockLayout(apps(1)), mirror,
                           std::string(150, 'a') + "\xC3\xA9" + std::string(100, 'b'));
    const std::string name = f.settings.docks[0].ownTabs.set()->tabs[0].name;
    EXPECT_EQ(name.size(), 200u);
    EXPECT_EQ(name, std::string(150, 'a') + "\xC3\xA9" + std::string(48, 'b'));
}

TEST(ContentSourceOperations, SwitchingBackAndForthKeepsTheOwnList) {
    Fixture f;
    const DockTabSet own = tabSet({tab("Mine", apps(1, "M"))});
    const Uuid id = f.add(dockWithOwnTabs("D1", own)).id;

    // Turning own items off only changes what the dock shows. The own set stays stored, which is
    // why turning them on again below brings back the same set with the same IDs.
    f.settings.setUsesOwnItems(false, id);
    EXPECT_FALSE(f.settings.docks[0].usesOwnItems);
    EXPECT_EQ(f.settings.docksShowingSharedList().size(), 1u);
    EXPECT_EQ(f.settings.shownTab(id)->setID, f.shared.id);

    f.settings.setUsesOwnItems(true, id);
    EXPECT_EQ(*f.settings.docks[0].ownTabs.set(), own);
    EXPECT_EQ(f.settings.shownTab(id), (DockSettings::ShownTab{own.id, own.tabs[0].id}));

    // Choosing the macOS Dock sets the mirror flag and leaves usesOwnItems alone, since mirroring
    // takes precedence anyway. Choosing the shared list afterwards has to clear both flags, or the
    // dock would fall back to its own items.
    f.settings.setContentSource(DockContentSource::macOSDock, id, std::nullopt, "General");
    EXPECT_EQ(f.settings.docks[0].mirrorsSystemDock, true);
    EXPECT_TRUE(f.settings.docks[0].usesOwnItems);
    f.settings.setContentSource(DockContentSource::shared, id, std::nullopt, "General");
    EXPECT_EQ(f.settings.docks[0].mirrorsSystemDock, std::nullopt);
    EXPECT_FALSE(f.settings.docks[0].usesOwnItems);
    EXPECT_EQ(*f.settings.docks[0].ownTabs.set(), own);
}

// Covers each content source and then setMode. The pad is the only dock here, so comparing the
// whole settings shows that neither its flags nor its lists were touched.
TEST(ContentSourceOperations, ActionPadsNeverSwitch) {
    Fixture f;
    const Uuid pad = f.add(actionPad("D1")).id;
    const DockSettings before = f.settings;
    for (const auto source :
         {DockContentSource::own, DockContentSource::macOSDock, DockContentSource::shared}) {
        f.settings.setContentSource(source, pad, std::nullopt, "General");
    }
    f.settings.setMode(DockMode::individual);
    EXPECT_EQ(f.settings, before);
}

// Individual mode also converts a dock that was mirroring the macOS Dock, and it copies the shared
// list for that dock as for the others. The Action Pad at index 3 is passed over.
TEST(ContentSourceOperations, SetModeGivesEachDockItsOwnCopy) {
    Fixture f;
    f.add(dockOn("D1"));
    f.add(dockOn("D2"));
    DockConfig &mirror = f.add(dockOn("D3"));
    mirror.mirrorsSystemDock = true;
    f.add(actionPad("D1"));

    f.settings.setMode(DockMode::individual);
    EXPECT_EQ(f.settings.uniformMode(), DockMode::individual);
    // Collects the IDs met so far, beginning with the shared set. Each copy is therefore checked
    // against the shared list and against the copies of the docks before it, not just against its
    // source.
    std::set<Uuid> seen = idsOf(f.shared);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DockConfig &dock = f.settings.docks[i];
        EXPECT_EQ(dock.contentSource(), DockContentSource::own);
        expectSameContent(*dock.ownTabs.set(), f.shared);
        const std::set<Uuid> ids = idsOf(*dock.ownTabs.set());
        EXPECT_TRUE(disjoint(ids, seen));
        seen.insert(ids.begin(), ids.end());
    }
    EXPECT_FALSE(f.settings.docks[3].ownTabs.isInitialized());

    f.settings.setMode(DockMode::mirrored);
    EXPECT_EQ(f.settings.uniformMode(), DockMode::mirrored);
    // The count is four and not three because the Action Pad shows the shared list too, although
    // switching modes never alters it.
    EXPECT_EQ(f.settings.docksShowingSharedList().size(), 4u);
    // Going back to mirrored mode keeps the copies made above, so a later switch can return to
    // them.
    EXPECT_TRUE(f.settings.docks[0].ownTabs.isInitialized());
}

// A mode is reported only when the docks that count agree. Action Pads do not count, and a single
// mirroring dock is enough to leave no uniform mode.
TEST(ContentSourceOperations, UniformMode) {
    const auto shared = [] { return dockOn("D1"); };
    const auto own = [] { return dockWithOwnTabs("D2", tabSet({tab("O")})); };
    const auto mirroring = [] {
        DockConfig dock = dockOn("D3");
        dock.mirrorsSystemDock = true;
        return dock;
    };
    // This pad uses its own items. If pads counted, the row that pairs it with a shared dock would
    // be a mixture and give no mode; the expected result is mirrored.
    const auto ownPad = [] {
        DockConfig pad = actionPad("D4");
        pad.usesOwnItems = true;
        pad.ownTabs = OwnTabs::initialized(tabSet({tab("P")}));
        return pad;
    };
    const struct {
        const char *name;
        std::vector<DockConfig> docks;
        std::optional<DockMode> expected;
    } cases[] = {
        {"no docks", {}, std::nullopt},
        {"only Action Pads", {ownPad(), actionPad("D5")}, std::nullopt},
        {"shared and an own Action Pad", {shared(), ownPad()}, DockMode::mirrored},
        {"all own", {own(), own()}, DockMode::individual},
        {"a mixture", {shared(), own()}, std::nullopt},
        {"mirroring", {mirroring()}, std::nullopt},
        {"shared and mirroring", {shared(), mirroring()}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DockSettings settings;
        settings.docks = c.docks;
        EXPECT_EQ(settings.uniformMode(), c.expected);
    }
}

// The choice goes from the bottom dock of the main display, to the first dock on that display, to
// the first dock in the list. In the first row the bottom dock wins although it stands last.
TEST(ContentSourceOperations, MirrorSystemDockInFirstDockPicksTheTarget) {
    // The docks are made once, outside the table, because each has a random ID and the expected
    // column has to name the same ones.
    const auto top = dockOn("MAIN", DockEdge::top);
    const auto bottom = dockOn("MAIN", DockEdge::bottom);
    const auto left = dockOn("MAIN", DockEdge::left);
    const auto other = dockOn("OTHER", DockEdge::bottom);
    // In the Action Pad row the pad is first in the list and so becomes the target, and the call
    // then gives up. It does not go on to the ordinary dock behind it.
    const struct {
        const char *name;
        std::vector<DockConfig> docks;
        std::optional<std::string> main;
        std::optional<Uuid> expected;
    } cases[] = {
        {"bottom dock of the main display", {other, top, bottom}, "MAIN", bottom.id},
        {"first dock on the main display", {other, top, left}, "MAIN", top.id},
        {"no dock on the main display", {other, top}, "ELSEWHERE", other.id},
        {"no main display", {top, other}, std::nullopt, top.id},
        {"an Action Pad target", {actionPad("MAIN"), other}, std::nullopt, std::nullopt},
        {"no docks", {}, "MAIN", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.settings.docks = c.docks;
        const DockSettings before = f.settings;
        EXPECT_EQ(f.settings.mirrorSystemDockInFirstDock(c.main), c.expected);
        for (const DockConfig &dock : f.settings.docks) {
            // An empty optional equals no ID, so in the rows without a target this requires that
            // no dock mirrors. In the other rows exactly the expected dock has to.
            EXPECT_EQ(f.settings.isMirroringSystemDock(dock.id), c.expected == dock.id);
        }
        if (!c.expected) {
            EXPECT_EQ(f.settings, before);
        }
    }
}

// Any sign that a dock was already set up stops the automatic choice: an own list, even one not in
// use, the own items flag, or existing mirroring.
TEST(ContentSourceOperations, MirrorSystemDockInFirstDockOnlyInAnUntouchedDocument) {
    const struct {
        const char *name;
        std::function<void(DockConfig &)> touch;
    } cases[] = {
        {"own tabs made",
         [](DockConfig &d) { d.ownTabs = OwnTabs::initialized(tabSet({tab("O")})); }},
        {"uses its own items", [](DockConfig &d) { d.usesOwnItems = true; }},
        {"mirrors already", [](DockConfig &d) { d.mirrorsSystemDock = true; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.add(dockOn("MAIN"));
        // The change is made to the second dock, while the first is the bottom dock on the main
        // display and would be the target. The condition therefore covers all docks and not just
        // the chosen one.
        c.touch(f.add(dockOn("OTHER")));
        const std::string before = bytesOf(f.settings);
        EXPECT_EQ(f.settings.mirrorSystemDockInFirstDock(std::string("MAIN")), std::nullopt);
        EXPECT_EQ(bytesOf(f.settings), before);
    }
}

// Adopting replaces the shared set with a copy of one dock's own list. The copy has new IDs, so
// selections that named a tab of the old shared set no longer match anything and have to be moved.
TEST(ContentSourceOperations, AdoptAsSharedMovesSelectionsToTheNewPrimary) {
    Fixture f;
    const DockTabSet own = tabSet({tab("O1", apps(1, "O")), tab("O2", apps(2, "P"))});
    DockConfig &adopting = f.add(dockWithOwnTabs("D1", own));
    adopting.selectedSharedTabID = f.shared.tabs[1].id;
    const Uuid adopter = adopting.id;
    f.add(dockOn("D2")).selectedSharedTabID = f.shared.tabs[1].id;
    f.add(dockOn("D3"));

    f.settings.adoptAsShared(adopter);
    const DockTabSet &adopted = f.settings.sharedTabs;
    expectSameContent(adopted, own);
    EXPECT_EQ(f.settings.docks[0].selectedSharedTabID, adopted.primaryTabID);
    EXPECT_EQ(f.settings.docks[1].selectedSharedTabID, adopted.primaryTabID);
    // A dock that had selected nothing stays that way; only existing selections are rewritten.
    EXPECT_EQ(f.settings.docks[2].selectedSharedTabID, std::nullopt);
    // The adopting dock keeps its own list, IDs included, and goes on showing it. It does not
    // change over to the shared list it supplied.
    EXPECT_EQ(*f.settings.docks[0].ownTabs.set(), own);
    EXPECT_TRUE(f.settings.docks[0].usesOwnItems);
    EXPECT_EQ(f.settings.shownTab(f.settings.docks[1].id)->setID, adopted.id);

    // A dock without its own list, or no such dock, adopts nothing.
    const std::string before = bytesOf(f.settings);
    // The second dock exists but has no own list, and the random ID names no dock. Both calls
    // return without an exception and leave the bytes unchanged.
    f.settings.adoptAsShared(f.settings.docks[1].id);
    f.settings.adoptAsShared(Uuid::random());
    EXPECT_EQ(bytesOf(f.settings), before);
}

// A reset replaces the contents of the own list and leaves the content source alone. The mirror
// flag and usesOwnItems therefore have to come through unchanged.
TEST(ContentSourceOperations, ResetToSharedReplacesTheOwnList) {
    Fixture f;
    DockConfig &dock = f.add(dockWithOwnTabs("D1", tabSet({tab("O1"), tab("O2")})));
    // Selects a tab that the reset will discard, so the selection has to move to the primary tab
    // of the new copy.
    dock.selectedOwnTabID = dock.ownTabs.set()->tabs[1].id;
    dock.mirrorsSystemDock = true;
    const Uuid id = dock.id;
    const Uuid plain = f.add(dockOn("D2")).id;

    f.settings.resetToShared(id);
    const DockConfig &reset = f.settings.docks[0];
    expectSameContent(*reset.ownTabs.set(), f.shared);
    EXPECT_EQ(reset.selectedOwnTabID, reset.ownTabs.set()->primaryTabID);
    EXPECT_EQ(reset.mirrorsSystemDock, true);
    EXPECT_TRUE(reset.usesOwnItems);

    // A dock without its own list gets one, and keeps showing the shared list.
    f.settings.resetToShared(plain);
    EXPECT_TRUE(f.settings.docks[1].ownTabs.isInitialized());
    EXPECT_FALSE(f.settings.docks[1].usesOwnItems);
    EXPECT_EQ(f.settings.docks[1].selectedOwnTabID, std::nullopt);

    const std::string before = bytesOf(f.settings);
    f.settings.resetToShared(Uuid::random());
    EXPECT_EQ(bytesOf(f.settings), before);
}

// Each silent switch is kept only when the document before and after can be stored.
TEST(ContentSourceOperations, SwitchesThatCannotBeStoredChangeNothing) {
    // Bookmarks near their limit: 120 items make about 2.6 MB, and a second copy of them does
    // not fit in 4 MiB.
    std::vector<DockItem> heavy = apps(120, "H");
    // Each bookmark has the largest permitted size, so the size of the document depends almost
    // entirely on how many copies of these items it holds.
    for (DockItem &item : heavy) {
        item.bookmark = Bytes(DockSettings::maxBookmarkSize, 0x5a);
    }
    // The first three rows begin with a document that can be stored and would add a second copy of
    // the heavy list. The last two ask for small changes in a document that cannot be stored even
    // before the call.
    const struct {
        const char *name;
        bool brokenDocument;
        std::function<void(DockSettings &, const Uuid &)> run;
    } cases[] = {
        {"own list copied from a large shared list", false,
         [](DockSettings &s, const Uuid &id) { s.setUsesOwnItems(true, id); }},
        {"every dock its own copy", false,
         [](DockSettings &s, const Uuid &) { s.setMode(DockMode::individual); }},
        {"reset to a large shared list", false,
         [](DockSettings &s, const Uuid &id) { s.resetToShared(id); }},
        {"a fine switch in a document that cannot be stored", true,
         [](DockSettings &s, const Uuid &id) {
             s.setContentSource(DockContentSource::macOSDock, id, std::nullopt, "General");
         }},
        {"adopting in a document that cannot be stored", true,
         [](DockSettings &s, const Uuid &) { s.adoptAsShared(s.docks[1].id); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const Uuid id = f.add(dockOn("D1")).id;
        // This dock already has an own list, so it gives the adopting row something to adopt. It
        // also means that setMode only has to make a copy for the first dock.
        f.add(dockWithOwnTabs("D2", tabSet({tab("Own")})));
        if (c.brokenDocument) {
            f.settings.schema = "other";
        } else {
            f.settings.sharedTabs.tabs[0].layout.items = heavy;
            // Shows that the starting document fits. Without this check the operation might be
            // refused because of the document before the switch, and the row would not test the
            // extra copy.
            ASSERT_NO_THROW((void)SettingsEncoding::encode(f.settings));
        }
        const DockSettings before = f.settings;
        const std::string beforeBytes = bytesOf(f.settings);
        // These operations refuse silently: the call is not wrapped in a try block, so an
        // exception would fail the test. makeOwnList differs and reports some refusals by throwing
        // TabError.
        c.run(f.settings, id);
        EXPECT_EQ(f.settings, before);
        EXPECT_EQ(bytesOf(f.settings), beforeBytes);
    }
}

// With no own list yet, makeOwnList creates a set with one tab, fills it with copies of the items
// under new IDs and switches the dock from mirroring to its own list.
TEST(ContentSourceOperations, MakeOwnListForADockWithoutItsOwnList) {
    Fixture f;
    const Uuid mirror =
        f.add(DockConfig({.id = Uuid::random(), .displayUUID = "D1", .mirrorsSystemDock = true}))
            .id;
    const DockLayout items(apps(3, "Sys"));
    f.settings.makeOwnList(items, mirror, "Mirror");
    const DockConfig &dock = f.settings.docks[0];
    EXPECT_EQ(dock.contentSource(), DockContentSource::own);
    const DockTabSet &set = *dock.ownTabs.set();
    ASSERT_EQ(set.tabs.size(), 1u);
    EXPECT_EQ(set.tabs[0].name, "Mirror");
    EXPECT_EQ(set.tabs[0].contentRevision, 0u);
    EXPECT_TRUE(set.tabs[0].layout.sameContent(items));
    EXPECT_NE(set.tabs[0].layout.items[0].id, items.items[0].id);
    EXPECT_EQ(f.settings.layout(mirror), set.tabs[0].layout);
}

// When an own list exists, the items go into the tab that would be shown, here the selected second
// one. The set ID, the other tab and the tab's name stay, so the name passed in is ignored.
TEST(ContentSourceOperations, MakeOwnListFillsTheShownOwnTab) {
    Fixture f;
    const DockTabSet own = tabSet({tab("O1", apps(1, "O")), tab("O2", apps(2, "P"))});
    DockConfig &dock = f.add(dockWithOwnTabs("D1", own));
    dock.mirrorsSystemDock = true;
    dock.selectedOwnTabID = own.tabs[1].id;
    const Uuid id = dock.id;

    const DockLayout items(apps(4, "Sys"));
    f.settings.makeOwnList(items, id, "Ignored");
    const DockConfig &made = f.settings.docks[0];
    EXPECT_EQ(made.contentSource(), DockContentSource::own);
    const DockTabSet &set = *made.ownTabs.set();
    EXPECT_EQ(set.id, own.id);
    EXPECT_EQ(set.tabs[0], own.tabs[0]);
    EXPECT_EQ(set.tabs[1].name, "O2");
    // Filling an existing tab brings it to revision 1, whereas a newly made list begins at 0.
    EXPECT_EQ(set.tabs[1].contentRevision, 1u);
    EXPECT_TRUE(set.tabs[1].layout.sameContent(items));
    EXPECT_NE(set.tabs[1].layout.items[0].id, items.items[0].id);
}

// Covers calls that do nothing and calls that throw. In either case the settings must be unchanged
// afterwards, so nothing may be written before the checks have passed.
TEST(ContentSourceOperations, MakeOwnListRefusalsChangeNothing) {
    const auto mirroringOwn = [](DockTabSet own) {
        DockConfig dock = dockWithOwnTabs("D1", std::move(own));
        dock.mirrorsSystemDock = true;
        return dock;
    };
    const struct {
        const char *name;
        std::function<DockConfig()> dock;
        DockLayout items;
        std::optional<TabError> expected; // nothing: no error
    } cases[] = {
        {"a dock that does not mirror", [] { return dockOn("D1"); }, DockLayout(apps(1)),
         std::nullopt},
        {"no tab to show",
         [&] {
             // The primary ID names no tab and the dock has no selection to use instead, so there
             // is no tab to put the items into.
             DockTabSet own = tabSet({tab("O1")});
             own.primaryTabID = Uuid::random();
             return mirroringOwn(own);
         },
         DockLayout(apps(1)), TabError::invalidStructure("docks[1].ownTabs.set.primaryTabID")},
        {"too many items for a new list",
         [] {
             return DockConfig(
                 {.id = Uuid::random(), .displayUUID = "D1", .mirrorsSystemDock = true});
         },
         DockLayout(apps(301)), TabError::capacityExceeded("docks[1].ownTabs.set.items", 300, 301)},
        {"too many items for the shown tab",
         [&] {
             // The limit applies to the whole set and not to one tab. The 300 items for the shown
             // tab would fit alone, but with the one item in the other tab they make 301.
             return mirroringOwn(tabSet({tab("O1"), tab("O2", apps(1, "O"))}));
         },
         DockLayout(apps(300)), TabError::capacityExceeded("docks[1].ownTabs.set.items", 300, 301)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Takes index 0, so the dock under test lands at index 1. The error paths in the table
        // begin with docks[1] for that reason.
        f.add(dockOn("D0"));
        const Uuid id = f.add(c.dock()).id;
        const DockSettings before = f.settings;
        const std::string beforeBytes = bytesOf(f.settings);
        // Stays empty when nothing is thrown, which matches the row that expects no error. Only
        // TabError is caught, so another kind of exception fails the test.
        std::optional<TabError> error;
        try {
            f.settings.makeOwnList(c.items, id, "Mirror");
        } catch (const TabError &thrown) {
            error = thrown;
        }
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(f.settings, before);
        EXPECT_EQ(bytesOf(f.settings), beforeBytes);
    }
    // No such dock: nothing.
    Fixture f;
    const std::string before = bytesOf(f.settings);
    EXPECT_NO_THROW(f.settings.makeOwnList(DockLayout(apps(1)), Uuid::random(), "Mirror"));
    EXPECT_EQ(bytesOf(f.settings), before);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
