// A tile's identity for every source, and its signature: it changes with every drawn field,
// stays equal otherwise, and free texts holding its separators cannot make two drawings equal.
#include "Moorlane/tiles/Tile.h"

#include "core/model/DockLayout.h"
#include "platform/graphics/Image.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using tiletest::app;

// Parsed from lower case while the tests expect capitals, so identity() spells an ID in one case
// however it was typed.
const Uuid itemID = *Uuid::parse("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");

// Gives an item the fixed ID so that a test can write its whole signature out as a literal. The
// item comes by value, so the caller's own keeps its ID.
DockItem withID(DockItem item) {
    item.id = itemID;
    return item;
}

// Sets the source alone. Title, badge, icon key and the rest keep their defaults, so a signature
// shows just what the test filled in.
Tile itemTile(DockItem item) { return Tile{.source = Tile::Source::ofItem(std::move(item))}; }

TEST(Tile, IdentityOfEverySource) {
    Tile running{.source = Tile::Source::ofRunning(app(42, "/A.app"))};
    // The source and runningApp are separate fields, and the running flag in the signature follows
    // runningApp. The identity needs the source: without an application there it falls back to
    // pid:0.
    running.runningApp = running.source.running;
    const struct {
        const char *name;
        Tile tile;
        std::string identity;
        bool pinned;
    } cases[] = {
        {"item", itemTile(withID(DockItem::trash())), "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B", true},
        {"spacer", itemTile(withID(DockItem::spacer(SpacerSize::large))),
         "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B", true},
        {"running", running, "pid:42", false},
        {"running without an application", Tile{.source = Tile::Source::ofRunning(nullptr)},
         "pid:0", false},
        {"window", Tile{.source = Tile::Source::ofWindow(WindowViewEntry{.id = "w7"})}, "window:w7",
         false},
        {"placeholder window", Tile{.source = Tile::Source::ofWindow(std::nullopt)},
         "window:", false},
        {"tab tile", Tile{.source = Tile::Source::tabSelection()}, "tab-selection", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.tile.identity(), c.identity) << c.name;
        EXPECT_EQ(c.tile.isPinned(), c.pinned) << c.name;
        // Every signature starts with the identity and keeps its six separators.
        const std::string signature = c.tile.signature();
        // Searching backwards from position 0 can match only at the very start, so 0 means "is a
        // prefix" and anything else is npos.
        EXPECT_EQ(signature.rfind(c.identity, 0), 0u) << c.name;
        // At least six, not exactly: folders and groups add a part for their style, and a focused
        // window adds one more.
        EXPECT_GE(std::count(signature.begin(), signature.end(), '|'), 6) << c.name;
    }
}

// The fields are identity, icon key, running flag, badge, missing flag, title and status, in that
// order, joined by "|". An unset text leaves its place empty and an unset flag writes 0, so no
// field shifts into another's position.
TEST(Tile, SignatureSpellsEveryField) {
    Tile plain = itemTile(withID(DockItem::app("/A.app")));
    EXPECT_EQ(plain.signature(), "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B||0||0||");

    Tile full = plain;
    full.iconKey = "/A.app";
    full.runningApp = app(5, "/A.app");
    full.badge = "3";
    full.isMissing = true;
    full.title = "Atlas";
    full.status = "busy";
    EXPECT_EQ(full.signature(), "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B|/A.app|1|3|1|Atlas|busy");

    // A folder appends one more field of six values joined by ";". Unset values stay empty, which
    // keeps an unset sort direction apart from false, spelled "down" below. The path "/f" does not
    // appear.
    Tile folder = itemTile(withID(DockItem{.kind = DockItemKind::folder, .path = "/f"}));
    EXPECT_EQ(folder.signature(), "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B||0||0|||;;;;;");
    DockItem styled{.kind = DockItemKind::folder,
                    .path = "/f",
                    .stackStyle = StackStyle::grid,
                    .sortKey = StackSortKey::dateAdded,
                    .sortAscending = false,
                    .tileIcon = StackTileIcon::stack,
                    .symbol = "star",
                    .tint = StackTint::teal};
    EXPECT_EQ(itemTile(withID(styled)).signature(),
              "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B||0||0|||grid;dateAdded;down;stack;star;teal");

    // A group has one ";" more than a folder, because its member list follows the six style values
    // even when it is empty.
    Tile group = itemTile(withID(DockItem::group(std::nullopt, {})));
    EXPECT_EQ(group.signature(), "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B||0||0|||;;;;;;");
}

TEST(Tile, GroupMembersAndRunningMembers) {
    DockItem mail = DockItem::app("/Mail.app");
    mail.id = *Uuid::parse("00000000-0000-4000-8000-000000000001");
    DockItem group = withID(DockItem::group("G", {mail}));
    Tile tile = itemTile(group);
    tile.title = "G";
    const std::string idle = tile.signature();
    EXPECT_NE(idle.find("|0|"), std::string::npos);
    // A member is written as its ID, a colon and its path, after the last ";".
    EXPECT_TRUE(idle.ends_with(";00000000-0000-4000-8000-000000000001:/Mail.app")) << idle;

    // A running member sets the group's running flag from 0 to 1 although runningApp stays unset.
    // Its pid also becomes a field of its own after the empty status, hence "|G||77|".
    tile.runningMembers.push_back(app(77, "/Mail.app"));
    const std::string running = tile.signature();
    EXPECT_EQ(running.rfind("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B||1|", 0), 0u) << running;
    EXPECT_NE(running.find("|G||77|"), std::string::npos) << running;

    // Neither a member's badge nor the picture behind the same key is drawn from the signature.
    tile.memberBadges[mail.id] = "9";
    tile.icon = platform::Image::drawn({1, 1}, [](platform::Canvas &, platform::Appearance) {});
    EXPECT_EQ(tile.signature(), running);
}

TEST(Tile, WindowFocusEndsTheSignature) {
    WindowViewEntry entry{.id = "w1", .pid = 3, .title = "Map"};
    Tile tile{.source = Tile::Source::ofWindow(entry), .title = "Map"};
    const std::string unfocused = tile.signature();
    entry.isFocused = true;
    // Only the source is replaced and the title stays, so focus is the one difference. An
    // unfocused window adds no field at all.
    tile.source = Tile::Source::ofWindow(entry);
    EXPECT_EQ(tile.signature(), unfocused + "|focused");
}

TEST(Tile, EveryDrawnFieldChangesTheSignatureAndOthersDoNot) {
    const Tile base = [] {
        Tile tile = itemTile(withID(DockItem::app("/A.app")));
        tile.title = "A";
        return tile;
    }();
    const struct {
        const char *name;
        std::function<void(Tile &)> change;
        bool drawn;
    } cases[] = {
        {"icon key", [](Tile &t) { t.iconKey = "k"; }, true},
        {"running", [](Tile &t) { t.runningApp = app(1, "/A.app"); }, true},
        {"badge", [](Tile &t) { t.badge = "1"; }, true},
        {"empty badge", [](Tile &t) { t.badge = ""; }, false},
        {"missing", [](Tile &t) { t.isMissing = true; }, true},
        {"title", [](Tile &t) { t.title = "B"; }, true},
        {"status", [](Tile &t) { t.status = "s"; }, true},
        {"url", [](Tile &t) { t.url = Path("/B.app"); }, false},
        {"slot", [](Tile &t) { t.slot = TileSlot::separator; }, false},
        {"widget face", [](Tile &t) { t.widgetFace = WidgetFace{.value = "x"}; }, false},
    };
    for (const auto &c : cases) {
        // Each case changes a fresh copy, so one case's change cannot hide or cause a difference
        // in the next.
        Tile changed = base;
        c.change(changed);
        // Comparing with the flag tests both directions: a drawn field must alter the signature
        // and any other must leave it alone. An empty badge counts as undrawn because it fills its
        // place just as no badge does.
        EXPECT_EQ(changed.signature() != base.signature(), c.drawn) << c.name;
    }
}

TEST(Tile, SeparatorsInFreeTextsCannotMakeTwoDrawingsEqual) {
    // One member whose path holds ",X:" against two members whose paths split there.
    const Uuid first = *Uuid::parse("00000000-0000-4000-8000-000000000001");
    const Uuid second = *Uuid::parse("00000000-0000-4000-8000-000000000002");
    DockItem a = DockItem::app("/a");
    a.id = first;
    DockItem joined = a;
    // Unescaped, both groups would list "…0001:/a,…0002:/b", as "," separates members and ":"
    // separates an ID from its path.
    joined.path = "/a,00000000-0000-4000-8000-000000000002:/b";
    DockItem b = DockItem::app("/b");
    b.id = second;
    const Tile one = itemTile(withID(DockItem::group("G", {joined})));
    const Tile two = itemTile(withID(DockItem::group("G", {a, b})));
    EXPECT_NE(one.signature(), two.signature());

    // A title and a badge that trade a "|".
    Tile left = itemTile(withID(DockItem::app("/A.app")));
    // Unescaped, both tiles would read "|1|0|0|T|": here badge "1|0", flag 0 and title "T", on the
    // right badge "1", flag 0 and title "0|T".
    left.badge = "1|0";
    left.title = "T";
    Tile right = left;
    right.badge = "1";
    right.isMissing = false;
    right.title = "0|T";
    EXPECT_NE(left.signature(), right.signature());

    // Texts without separators read as written; those with them are escaped.
    Tile escaped = itemTile(withID(DockItem::app("/A.app")));
    // The percent sign is escaped too, as %25. Otherwise a typed "%7C" would equal an escaped "|".
    // Spaces stay as they are.
    escaped.title = "50% a|b;c,d:e";
    EXPECT_NE(escaped.signature().find("|50%25 a%7Cb%3Bc%2Cd%3Ae|"), std::string::npos)
        << escaped.signature();
}

// The same item sits at index 0 in one layout and index 1 in the other, so the identity must come
// from the item's ID and not from its position.
TEST(Tile, SameItemInTwoDocksOrMovedKeepsItsIdentity) {
    const DockItem item = withID(DockItem::app("/A.app"));
    const DockLayout first({item, DockItem::separator()});
    const DockLayout moved({DockItem::separator(), item});
    EXPECT_EQ(itemTile(first.items[0]).identity(), itemTile(moved.items[1]).identity());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
