/*
 * Checks an ordered list of dock tiles in which a group holds members one level down: inserting,
 * dragging, grouping, cleaning by sanitize and JSON coding. Most tests build a small layout, run
 * one operation and compare the order as the string that names returns; wrapping a member list in
 * a DockLayout lets the same helper read groups. Three limits come back throughout: 300 tiles, 64
 * members in a group and 600 members in the whole list. Positions far out of range are passed on
 * purpose, since they are clamped rather than refused.
 */
#include "core/model/DecodeLedger.h"
#include "core/model/DockLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

DockItem app(const std::string &name) {
    // The bundle ID follows from the name, so two calls with the same name give different IDs but
    // the same target. Tests below make their duplicates this way.
    return DockItem::app("/Applications/" + name + ".app", "com.example." + name, name);
}

DockItem folder(const std::string &name) {
    DockItem item = DockItem::app("/Users/u/" + name, std::nullopt, name);
    item.kind = DockItemKind::folder;
    return item;
}

DockItem ofKind(DockItemKind kind) { return DockItem{.id = Uuid::random(), .kind = kind}; }

DockItem action(DockAction value) {
    DockItem item = ofKind(DockItemKind::action);
    item.action = std::move(value);
    return item;
}

// The names (or kinds, for tiles without a name) of the top-level items, in order.
std::string names(const DockLayout &layout) {
    std::string text;
    for (const auto &item : layout.items) {
        // A tile without a name shows its kind, so a plain trash tile reads "trash". Names used
        // with this helper should have no spaces, or one tile would look like two in the result.
        text += (text.empty() ? "" : " ") + item.name.value_or(std::string(rawValue(item.kind)));
    }
    return text;
}

DockLayout appsNamed(std::initializer_list<const char *> list) {
    DockLayout layout;
    for (const char *name : list) {
        layout.items.push_back(app(name));
    }
    return layout;
}

DockLayout manyApps(int count) {
    DockLayout layout;
    for (int i = 0; i < count; ++i) {
        layout.items.push_back(app("a" + std::to_string(i)));
    }
    return layout;
}

TEST(DockLayout, QueriesAndTheApplicationEnd) {
    using K = DockItemKind;
    // The end lies behind the last app and moves on over groups that follow it. Spacers are
    // crossed only if a group comes after them: five apps, a spacer and a group give 7, but with a
    // folder in place of the group the result is 5. In the last row the last app is at index 2,
    // the groups at 3 and 5 carry the end to 6, and the two closing spacers stay outside.
    const struct {
        std::vector<DockItemKind> kinds;
        std::size_t appsEnd;
    } cases[] = {
        {{K::app, K::app, K::app, K::app, K::app, K::group, K::spacer, K::folder}, 6},
        {{K::app, K::app, K::app, K::app, K::app, K::spacer, K::group}, 7},
        {{K::app, K::app, K::app, K::app, K::app, K::spacer, K::folder}, 5},
        {{K::group}, 1},
        {{}, 0},
        {{K::folder, K::group}, 0},
        {{K::app, K::folder, K::app, K::group, K::spacer, K::group, K::spacer, K::spacer}, 6},
    };
    for (const auto &c : cases) {
        DockLayout layout;
        for (DockItemKind kind : c.kinds) {
            layout.items.push_back(ofKind(kind));
        }
        EXPECT_EQ(layout.appsEnd(), c.appsEnd) << layout.items.size();
    }

    DockItem group = DockItem::group("G", {app("m1"), app("m2")});
    DockLayout layout({app("a"), group, folder("f")});
    EXPECT_EQ(names(DockLayout(layout.allItems())), "a G m1 m2 f");
    EXPECT_EQ(layout.memberCount(), 2u);
    // index looks at the top level alone and by ID, contains compares targets and so finds "a"
    // under another path, and groupContaining gives the position of the group together with the
    // member's position in it.
    EXPECT_EQ(layout.index(group.id), 1u);
    EXPECT_EQ(layout.index(group.groupMembers()[0].id), std::nullopt) << "members are not searched";
    EXPECT_TRUE(layout.contains(DockItem::app("/elsewhere", "com.example.a")));
    EXPECT_FALSE(layout.contains(app("m1")));
    EXPECT_EQ(layout.groupContaining(group.groupMembers()[1].id),
              (DockLayout::MemberPosition{1, 1}));
    EXPECT_EQ(layout.groupContaining(layout.items[0].id), std::nullopt);
}

TEST(DockLayout, InsertingRefusesDuplicatesAndFullLists) {
    DockLayout layout = appsNamed({"a", "b", "c", "d", "e"});
    // The same bundle ID under another path is the same target. insert leaves the list alone and
    // returns the ID of the tile already there, so a caller can go on with that tile.
    const DockItem duplicate = DockItem::app("/other/path", "com.example.b");
    EXPECT_EQ(layout.insert(duplicate, 0), layout.items[1].id);
    EXPECT_EQ(names(layout), "a b c d e");

    const DockItem f = app("f");
    EXPECT_EQ(layout.insert(f, 999), f.id);
    EXPECT_EQ(layout.insert(app("z"), -4), layout.items[0].id);
    EXPECT_EQ(names(layout), "z a b c d e f");
    DockItem uncanonical = app("u");
    uncanonical.tint = StackTint::red;
    layout.insert(uncanonical, 1);
    EXPECT_EQ(layout.items[1].tint, StackTint::red) << "inserted unchanged";

    DockLayout full = manyApps(300);
    EXPECT_EQ(full.insert(app("new"), 0), std::nullopt);
    // The search for a duplicate comes before the check for room; in the other order a full list
    // would answer nullopt for a tile it holds.
    EXPECT_EQ(full.insert(app("a7"), 0), full.items[7].id) << "a duplicate is found also when full";
    EXPECT_EQ(full.items.size(), 300u);

    DockLayout almost = manyApps(298);
    // Starting from 298 tiles, a3 and a5 are skipped as already present and take no room. n1 and
    // n2 bring the list to 300, and n3 no longer fits.
    const std::vector<DockItem> tiles = {app("n1"), app("a3"), app("n2"), app("a5"), app("n3")};
    EXPECT_EQ(almost.insert(tiles, 1, 300), 1);
    EXPECT_EQ(almost.items.size(), 300u);
    EXPECT_EQ(almost.items[1].name, "n1");
    EXPECT_EQ(almost.items[2].name, "n2");

    DockLayout empty;
    EXPECT_EQ(empty.insert({app("x"), app("x"), app("y")}, 5, 300), 0) << "duplicates in the call";
    EXPECT_EQ(names(empty), "x y");
}

TEST(DockLayout, MovingIsADrag) {
    // A target position is a gap counted before the tile is taken out. A to 2 is the gap between B
    // and C, so the result is B A C, not B C A. B to 1 and B to 2 are the gaps on either side of
    // B, and both leave the order as it is. X is not in the list, so its move does nothing.
    const struct {
        const char *moving;
        std::int64_t to;
        const char *result;
    } moves[] = {
        {"A", 2, "B A C"},  {"A", 3, "B C A"}, {"C", 0, "C A B"}, {"A", 99, "B C A"},
        {"C", -5, "C A B"}, {"B", 1, "A B C"}, {"B", 2, "A B C"}, {"X", 0, "A B C"},
    };
    for (const auto &m : moves) {
        DockLayout layout = appsNamed({"A", "B", "C"});
        const DockItem x = app("X");
        const Uuid id = std::string(m.moving) == "X" ? x.id : layout.items[m.moving[0] - 'A'].id;
        layout.move(id, m.to);
        EXPECT_EQ(names(layout), m.result) << m.moving << " to " << m.to;
    }
}

TEST(DockLayout, UpdatingKeepsTheIDAndStoresTheCanonicalForm) {
    DockItem file = folder("notes.txt");
    file.kind = DockItemKind::file;
    DockLayout layout({app("a"), file});
    // The edit may set anything, but the old ID is put back afterwards, so an ID held elsewhere
    // still finds the tile. The result is canonicalised, and a file has no tint in that form.
    layout.update(file.id, [](DockItem &item) {
        item.id = Uuid::random();
        item.tint = StackTint::red;
        item.name = "Notes";
    });
    EXPECT_EQ(layout.items[1].id, file.id);
    EXPECT_EQ(layout.items[1].tint, std::nullopt);
    EXPECT_EQ(layout.items[1].name, "Notes");
    const DockLayout before = layout;
    layout.update(Uuid::random(), [](DockItem &item) { item.name = "x"; });
    EXPECT_EQ(layout, before);
}

TEST(DockLayout, GroupMembers) {
    DockItem group = DockItem::group("G", {});
    group.members.reset();
    DockLayout layout({app("a"), group, ofKind(DockItemKind::trash)});

    EXPECT_FALSE(layout.addMember(DockItem::link(*Url::parse("https://a.com")), group.id));
    EXPECT_FALSE(layout.addMember(DockItem::separator(), group.id));
    EXPECT_FALSE(layout.addMember(app("x"), layout.items[0].id)) << "not a group";
    EXPECT_FALSE(layout.addMember(app("x"), Uuid::random()));
    EXPECT_EQ(layout.items[1].members, std::nullopt) << "refusals change nothing";

    DockItem styled = folder("f");
    styled.stackStyle = StackStyle::grid;
    styled.tint = StackTint::red;
    styled.url = "https://a.com";
    // Accepted items are reduced to member form on the way in: the ID stays, while style, tint and
    // URL go. The group had no list until now, so this call also creates it.
    EXPECT_TRUE(layout.addMember(styled, group.id));
    ASSERT_EQ(layout.items[1].groupMembers().size(), 1u);
    const DockItem &member = layout.items[1].groupMembers()[0];
    EXPECT_EQ(member.id, styled.id);
    EXPECT_EQ(member.stackStyle, std::nullopt);
    EXPECT_EQ(member.tint, std::nullopt);
    EXPECT_EQ(member.url, std::nullopt);

    EXPECT_TRUE(layout.addMember(app("m1"), group.id));
    EXPECT_TRUE(layout.addMember(app("m0"), group.id, -3));
    EXPECT_EQ(names(DockLayout(layout.items[1].groupMembers())), "m0 f m1");
    // Already a member: moved to the position (clamped within the others), never added.
    EXPECT_FALSE(layout.addMember(app("m0"), group.id, 99));
    EXPECT_EQ(names(DockLayout(layout.items[1].groupMembers())), "f m1 m0");
    EXPECT_FALSE(layout.addMember(app("m0"), group.id));
    EXPECT_EQ(names(DockLayout(layout.items[1].groupMembers())), "f m1 m0");

    const Uuid m1 = layout.items[1].groupMembers()[1].id;
    layout.moveMember(m1, group.id, 0);
    EXPECT_EQ(names(DockLayout(layout.items[1].groupMembers())), "m1 f m0");
    layout.moveMember(m1, group.id, 3);
    EXPECT_EQ(names(DockLayout(layout.items[1].groupMembers())), "f m0 m1");
    EXPECT_EQ(layout.removeMember(m1, group.id)->name, "m1");
    EXPECT_EQ(layout.removeMember(m1, group.id), std::nullopt);
    EXPECT_EQ(layout.removeMember(layout.items[1].groupMembers()[0].id, Uuid::random()),
              std::nullopt);
    layout.removeMember(layout.items[1].groupMembers()[0].id, group.id);
    layout.removeMember(layout.items[1].groupMembers()[0].id, group.id);
    ASSERT_TRUE(layout.items[1].members);
    EXPECT_TRUE(layout.items[1].members->empty()) << "an emptied group stays";
}

TEST(DockLayout, MemberLimits) {
    DockLayout layout({DockItem::group("G", manyApps(64).items)});
    EXPECT_FALSE(layout.addMember(folder("f"), layout.items[0].id));

    // 600 members in the whole list close every group.
    DockLayout crowded;
    for (int g = 0; g < 10; ++g) {
        crowded.items.push_back(DockItem::group("g", manyApps(60).items));
    }
    crowded.items.push_back(DockItem::group("empty", {}));
    EXPECT_FALSE(crowded.addMember(app("late"), crowded.items.back().id));
    // One place is now free for the whole list, at 599 members, no matter which group gave it up.
    crowded.items[0].members->pop_back();
    EXPECT_TRUE(crowded.addMember(app("late"), crowded.items.back().id));
}

TEST(DockLayout, MakingGroups) {
    DockLayout layout = appsNamed({"a0", "a1", "a2", "a3", "a4", "a5"});
    layout.items.insert(layout.items.begin() + 3, DockItem::widgetItem(DockWidget::cpu));
    // a0 a1 a2 widget a3 a4 a5: applications at 2 and 5 and the widget, at position 5.
    const Uuid widget = layout.items[3].id;
    // The position counts in the list before anything is taken out. Of the two apps, a2 at index 2
    // stood before position 5 and a4 at index 5 did not, so the group lands at 5 - 1 = 4. The
    // widget cannot be a member and stays a tile.
    const auto id = layout.makeGroup("G", {layout.items[2].id, layout.items[5].id, widget}, 5);
    ASSERT_TRUE(id);
    EXPECT_EQ(names(layout), "a0 a1 widget a3 G a5");
    EXPECT_EQ(layout.items[4].id, *id);
    EXPECT_EQ(names(DockLayout(layout.items[4].groupMembers())), "a2 a4");
    EXPECT_EQ(layout.makeGroup("W", {widget, Uuid::random()}, 0), std::nullopt);

    DockLayout many = manyApps(70);
    std::vector<Uuid> ids;
    for (const auto &item : many.items) {
        ids.push_back(item.id);
    }
    // The group takes the first 64 of the 70 apps, and the other six remain as tiles, which with
    // the group makes 7. The largest integer as position means the end, and clamping has to cope
    // with it without overflow.
    const auto big = many.makeGroup(std::nullopt, ids, std::numeric_limits<std::int64_t>::max());
    ASSERT_TRUE(big);
    ASSERT_EQ(many.items.size(), 7u);
    EXPECT_EQ(many.items[0].name, "a64");
    EXPECT_EQ(many.items.back().groupMembers().size(), 64u);
    EXPECT_EQ(many.items.back().groupMembers().back().name, "a63");

    DockLayout start = appsNamed({"a", "b"});
    start.makeGroup("G", {start.items[1].id}, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(names(start), "G a");
}

TEST(DockLayout, MakingBundlesAndUngrouping) {
    DockLayout layout({folder("f"), app("mail"), app("notes")});
    EXPECT_EQ(layout.makeBundle(layout.items[0].id, {app("x")}, "B"), std::nullopt);

    const Uuid mail = layout.items[1].id;
    const std::vector<DockItem> running = {app("safari"), app("mail"), folder("g"), app("music")};
    // The bundle replaces the mail tile in place, and mail becomes its first member with its ID
    // intact. Of the running items, mail is a duplicate and folder g does not qualify, so safari
    // and music are added as copies.
    const auto bundle = layout.makeBundle(mail, running, "Work");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(names(layout), "f Work notes");
    const DockItem &made = layout.items[1];
    EXPECT_TRUE(made.isBundle());
    EXPECT_EQ(names(DockLayout(made.groupMembers())), "mail safari music");
    EXPECT_EQ(made.groupMembers()[0].id, mail);
    EXPECT_NE(made.groupMembers()[1].id, running[0].id) << "copies get new IDs";

    DockLayout huge({app("main")});
    // The main app counts towards the limit of 64, so 63 of the 100 are added.
    EXPECT_TRUE(huge.makeBundle(huge.items[0].id, manyApps(100).items, std::nullopt));
    EXPECT_EQ(huge.items[0].groupMembers().size(), 64u);

    // Members already in the list are skipped when a group is dissolved.
    DockLayout grouped(
        {app("notes"), DockItem::group("G", {app("a"), app("notes"), app("b")}), app("c")});
    grouped.ungroup(grouped.items[0].id);
    EXPECT_EQ(names(grouped), "notes G c") << "not a group";
    const Uuid memberA = grouped.items[1].groupMembers()[0].id;
    // The members take the group's place and keep their IDs. notes is on the top level already, so
    // its member is not brought out; a and b go between notes and c.
    grouped.ungroup(grouped.items[1].id);
    EXPECT_EQ(names(grouped), "notes a b c");
    EXPECT_EQ(grouped.items[1].id, memberA);
}

TEST(DockLayout, SameContentAndFreshIDs) {
    const DockLayout layout({app("a"), DockItem::group("G", {app("m")}), DockItem::trash()});
    const DockLayout fresh = layout.withFreshIDs();
    // sameContent ignores the IDs of tiles and members but not their order or names, as the moved
    // and the renamed copy show; operator== does compare IDs.
    EXPECT_TRUE(layout.sameContent(fresh));
    EXPECT_NE(layout, fresh);
    EXPECT_NE(fresh.items[0].id, layout.items[0].id);
    EXPECT_NE(fresh.items[1].groupMembers()[0].id, layout.items[1].groupMembers()[0].id);

    DockLayout moved = fresh;
    moved.move(moved.items[0].id, 3);
    EXPECT_FALSE(layout.sameContent(moved));
    DockLayout renamed = fresh;
    renamed.items[1].members->front().name = "other";
    EXPECT_FALSE(layout.sameContent(renamed));
    EXPECT_FALSE(layout.sameContent(DockLayout()));
}

TEST(DockLayout, SanitizeCutsFirstThenDropsWhatCannotBeStored) {
    DockLayout long310 = manyApps(310);
    long310.sanitize();
    EXPECT_EQ(long310.items.size(), 300u);
    EXPECT_EQ(long310.items.back().name, "a299");

    DockItem twin = app("twin");
    DockItem relative = DockItem::app("Applications/X.app");
    DockItem noPath = ofKind(DockItemKind::app);
    DockItem controlPath = DockItem::app("/tmp/a\tb");
    // These two paths lie one byte apart around the limit: the slash and 4096 letters are 4097
    // bytes and too long, the slash and 4095 letters are 4096 and pass. The second tile also has a
    // bundle ID and a bookmark that cannot be kept; they are removed without losing the tile.
    DockItem longPath = DockItem::app("/" + std::string(4096, 'p'));
    DockItem longestPath = DockItem::app("/" + std::string(4095, 'p'), "\u200b");
    longestPath.bookmark = Bytes(16385, 0);
    DockItem emptyLink = ofKind(DockItemKind::link);
    emptyLink.url = "";
    DockItem bareLink = ofKind(DockItemKind::link);
    bareLink.url = "example.com";
    DockItem named = DockItem::trash();
    named.name = "\u200e\u200f";
    DockItem group = DockItem::group(
        "G", {DockItem::link(*Url::parse("https://a.com")), DockItem::app("relative")});
    group.symbol = "Star";
    // A tile goes if its target is missing or unusable: a relative path, a link not in its stored
    // form, a widget or action tile without a value. The repeated twin stays, because at the top
    // level sanitize replaces the ID and does not remove equal targets.
    DockLayout layout({twin, twin, relative, noPath, controlPath, longPath, longestPath, emptyLink,
                       bareLink, ofKind(DockItemKind::widget), ofKind(DockItemKind::action), named,
                       group, DockItem::link(*Url::parse("https://b.com")),
                       DockItem::spacer(SpacerSize::small)});
    layout.sanitize();
    EXPECT_EQ(names(layout), "twin twin app trash G link spacer");
    EXPECT_EQ(layout.items[0].id, twin.id);
    EXPECT_NE(layout.items[1].id, twin.id) << "a repeated ID is replaced";
    EXPECT_EQ(layout.items[2].bundleID, std::nullopt);
    EXPECT_EQ(layout.items[2].bookmark, std::nullopt);
    EXPECT_EQ(layout.items[3].name, std::nullopt);
    ASSERT_TRUE(layout.items[4].members);
    EXPECT_TRUE(layout.items[4].members->empty()) << "a group keeps its place without members";
    EXPECT_EQ(layout.items[4].symbol, std::nullopt);
}

TEST(DockLayout, TargetsMustBeStorableText) {
    // Ill-formed UTF-8 and control characters are refused. The path with 4093 letters is exactly
    // 4096 bytes with its slash and two last bytes, so it fails for the unfinished character and
    // not for its length.
    const std::string unstorable[] = {
        "/tmp/caf\xE9",
        "/a\xFF",
        "/a\xC0\xAF",
        "/a\xED\xA0\x80",
        "/" + std::string(4093, 'p') + "\xE2\x82",
        "/a\x01",
        "/a\x7F",
    };
    for (const std::string &path : unstorable) {
        SCOPED_TRACE(::testing::PrintToString(path.substr(0, 20)));
        DockItem item = DockItem::app(path);
        EXPECT_FALSE(DockLayout::cleanTarget(item));
        // The same path goes in as a tile and as a member, because sanitize must refuse it on both
        // levels. The group itself remains.
        DockLayout layout({DockItem::app(path), DockItem::group("G", {DockItem::app(path)})});
        layout.sanitize();
        EXPECT_EQ(names(layout), "G");
        EXPECT_TRUE(layout.items[0].groupMembers().empty());
    }
    for (const std::string path : {"/Users/u/Caf\u00e9", "/Users/u/Cafe\u0301"}) {
        DockItem item = DockItem::app(path);
        EXPECT_TRUE(DockLayout::cleanTarget(item));
        EXPECT_EQ(item.path, path) << "the path is never rewritten";
    }
}

TEST(DockLayout, SanitizeRebuildsMembersWithinTheirLimits) {
    DockLayout layout({DockItem::group("G", manyApps(70).items)});
    for (auto &member : *layout.items[0].members) {
        member.tint = StackTint::blue;
        member.kind = DockItemKind::folder;
        member.sortKey = StackSortKey::kind;
    }
    layout.sanitize(300, 64, 600);
    const auto &members = layout.items[0].groupMembers();
    ASSERT_EQ(members.size(), 64u);
    EXPECT_EQ(members.front().name, "a0");
    EXPECT_EQ(members.back().name, "a63");
    for (const auto &member : members) {
        EXPECT_EQ(member.tint, std::nullopt);
        EXPECT_EQ(member.sortKey, std::nullopt);
    }

    // The member budget is shared by the whole list.
    DockLayout crowded;
    for (int g = 0; g < 11; ++g) {
        crowded.items.push_back(DockItem::group("g", manyApps(60).items));
    }
    // Eleven groups of 60 hold 660 members. The first ten use up the 600, so the last one ends
    // with an empty list but keeps its tile.
    crowded.sanitize();
    EXPECT_EQ(crowded.memberCount(), 600u);
    EXPECT_TRUE(crowded.items.back().members->empty());

    // Members: ineligible kinds and duplicate targets skipped, IDs unique across the list.
    const DockItem top = app("top");
    DockItem clash = app("clash");
    // The member shares its ID with a tile outside its group. IDs must be unique over both levels,
    // and the tile comes first, so the member gets the new one.
    clash.id = top.id;
    DockLayout mixed({top, DockItem::group("G", {clash, DockItem::trash(), app("x"), app("x")})});
    mixed.sanitize();
    const auto &kept = mixed.items[1].groupMembers();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[0].id, top.id);
    EXPECT_EQ(kept[1].name, "x");

    // Without cutting, only cleaning applies.
    constexpr auto all = std::numeric_limits<std::int64_t>::max();
    DockLayout uncut = manyApps(310);
    uncut.sanitize(all, all, all);
    EXPECT_EQ(uncut.items.size(), 310u);
}

// Members are rebuilt against hash sets of their targets; what they skip must be exactly what
// comparing with every kept member by sameTarget would skip.
TEST(DockLayout, SanitizeSkipsExactlyTheMembersWithTheTargetOfAKeptOne) {
    // Small pools, so that targets meet in every way sameTarget tells apart: identifiers against
    // paths, canonically equal spellings, one path under several kinds.
    const std::optional<std::string> bundles[] = {std::nullopt, "com.a", "com.b", "com.\u00e9",
                                                  "com.e\u0301"};
    const std::string paths[] = {"/p/a", "/p/b", "/p/\u00e9", "/p/e\u0301"};
    const DockItemKind kinds[] = {DockItemKind::app, DockItemKind::app, DockItemKind::folder,
                                  DockItemKind::file};
    // A fixed seed repeats the same numbers on each run. The unsigned arithmetic wraps at 32 bits
    // by definition, and the shift drops the lowest bits, which repeat after short cycles in such
    // a generator.
    std::uint32_t state = 12345;
    const auto next = [&](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<DockItem> members;
        for (int m = 0; m < 10; ++m) {
            DockItem member = DockItem::app(paths[next(4)], bundles[next(5)]);
            member.kind = kinds[next(4)];
            members.push_back(std::move(member).canonicalized());
        }
        std::vector<Uuid> expected;
        std::vector<DockItem> kept;
        // A member is compared with the kept ones, not with all before it, which matters because
        // sameTarget is not transitive. On one path, an app without a bundle ID matches both com.a
        // and com.b, yet those two differ. In the order com.a, none, com.b two are kept; in the
        // order none, com.a, com.b just one.
        for (const DockItem &member : members) {
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const DockItem &k) { return k.sameTarget(member); })) {
                kept.push_back(member);
                expected.push_back(member.id);
            }
        }
        DockLayout layout({DockItem::group("G", members)});
        layout.sanitize();
        std::vector<Uuid> actual;
        for (const DockItem &member : layout.items[0].groupMembers()) {
            actual.push_back(member.id);
        }
        ASSERT_EQ(actual, expected) << "round " << round;
    }
}

TEST(DockLayout, SanitizeDropsAudioActionsWithoutAUsableDevice) {
    using K = DockActionKind;
    // A device ID is cleaned first and judged afterwards: Built and In join once the invisible
    // character is gone, while blanks or an invisible character alone leave nothing to use. 201
    // characters drop the tile, since a clipped ID could stand for another device.
    const struct {
        std::optional<std::string> device;
        std::optional<std::string> stored; // nullopt: the tile is dropped
    } cases[] = {
        {"BuiltInSpeakerDevice", "BuiltInSpeakerDevice"},
        {"Built\u200bIn", "BuiltIn"},
        {std::string(200, 'd'), std::string(200, 'd')},
        {std::string(201, 'd'), std::nullopt},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \n\t", std::nullopt},
        {"\u200b", std::nullopt},
    };
    for (const auto &c : cases) {
        for (K kind : {K::audioOutput, K::audioInput}) {
            DockLayout layout({action(DockAction(kind, c.device))});
            layout.sanitize();
            ASSERT_EQ(layout.items.size(), c.stored ? 1u : 0u) << c.device.value_or("<none>");
            if (c.stored) {
                EXPECT_EQ(layout.items[0].action->deviceUID, c.stored);
            }
        }
    }
    // Other kinds keep whatever device they carry.
    DockLayout copy({action(DockAction(K::copy, "\u200b"))});
    copy.sanitize();
    EXPECT_EQ(copy.items[0].action->deviceUID, "\u200b");
}

TEST(DockLayout, SanitizeBringsSequencesBackIntoShape) {
    using K = DockActionKind;
    DockAction sequence(K::sequence, std::nullopt,
                        std::vector<DockActionStep>{{DockAction(K::copy), 0.5},
                                                    {DockAction(K::audioOutput), 1},
                                                    {DockAction(K::audioInput, "Mic"), 2}});
    // Assigned after construction, past the normalising constructors.
    sequence.steps->push_back(DockActionStep(DockAction(K::paste)));
    // Writing to the fields directly passes by the constructors, so sanitize itself has to lower
    // this pause from 50 to 10 and remove the sequence inside a sequence and the launcher step
    // added below.
    sequence.steps->back().pause = 50;
    sequence.steps->push_back(DockActionStep(DockAction(K::volumeUp)));
    sequence.steps->back().action.kind = K::sequence;
    sequence.steps->push_back(DockActionStep(DockAction(K::launcher)));
    for (int i = 0; i < 25; ++i) {
        sequence.steps->push_back(DockActionStep(DockAction(K::redo)));
    }
    DockLayout layout({action(sequence)});
    layout.sanitize();
    ASSERT_EQ(layout.items.size(), 1u);
    const auto &steps = layout.items[0].action->sequenceSteps();
    // 31 steps go in. The output without a device, the nested sequence and the launcher are
    // dropped first, then the 28 left are cut to 20; cutting first would have left 17.
    ASSERT_EQ(steps.size(), 20u);
    EXPECT_EQ(steps[0].action.kind, K::copy);
    EXPECT_EQ(steps[1].action.kind, K::audioInput) << "the output step had no device";
    EXPECT_EQ(steps[1].action.deviceUID, "Mic");
    EXPECT_EQ(steps[2].action.kind, K::paste);
    EXPECT_EQ(steps[2].pause, 10);
    EXPECT_EQ(steps[3].action.kind, K::redo);

    DockAction volume(K::volumeUp);
    volume.steps = std::vector<DockActionStep>{{DockAction(K::copy)}};
    DockLayout single({action(volume)});
    single.sanitize();
    EXPECT_EQ(single.items[0].action->steps, std::nullopt);
}

TEST(DockLayout, Coding) {
    EXPECT_EQ(writeCompact(encodeValue(DockLayout())), R"({"items":[]})");
    const DockLayout layout({app("a"), DockItem::group("G", {app("m")})});
    EXPECT_EQ(decodeValue<DockLayout>(parseDocument(writeDocument(encodeValue(layout)))), layout);
    // A missing list and a null one read as an empty layout, but a value of the wrong type throws,
    // so damaged input is not mistaken for an empty dock.
    EXPECT_TRUE(decodeValue<DockLayout>(parseDocument("{}")).items.empty());
    EXPECT_TRUE(decodeValue<DockLayout>(parseDocument(R"({"items":null})")).items.empty());
    EXPECT_THROW(decodeValue<DockLayout>(parseDocument(R"({"items":{}})")), DecodingError);
    EXPECT_THROW(decodeValue<DockLayout>(parseDocument(R"([])")), DecodingError);

    const auto root = parseDocument(
        R"({"layout":{"items":[{"kind":"trash"},{"kind":"clock"},{"kind":"separator"}]}})");
    // With a ledger, an item that cannot be read is recorded and skipped, and the rest is kept.
    // The index 1 in the path is the place in the document, not in the result, and the path begins
    // with layout because the second read descends from the root.
    DecodeLedger ledger;
    const auto read = decodeValue<DockLayout>(root["layout"], {&ledger});
    EXPECT_EQ(read.items.size(), 2u);
    ASSERT_EQ(ledger.issues().size(), 1u);
    EXPECT_EQ(Decoder(root, {&ledger})["layout"].as<DockLayout>().items.size(), 2u);
    EXPECT_EQ(ledger.issues().back().path, "layout.items[1]");
}

TEST(DockLayout, CompactMapItemsReplacesOrDropsItemsAndMembersInOrder) {
    DockItem memberless = DockItem::group("Empty", {});
    memberless.members.reset();
    const DockLayout layout(
        {app("Mail"), DockItem::group("G", {app("Notes"), app("Drop")}), app("Drop"), memberless});
    // The function is applied to tiles and members alike: nullopt removes a "Drop" on either
    // level, and a returned item takes the old one's place in the order.
    const DockLayout mapped = layout.compactMapItems([](DockItem item) -> std::optional<DockItem> {
        if (item.name == "Drop") {
            return std::nullopt;
        }
        item.bookmark = Bytes{1};
        return item;
    });
    ASSERT_EQ(mapped.items.size(), 3u);
    EXPECT_EQ(mapped.items[0].id, layout.items[0].id);
    EXPECT_EQ(mapped.items[0].bookmark, Bytes{1});
    ASSERT_EQ(mapped.items[1].members->size(), 1u);
    EXPECT_EQ(mapped.items[1].members->front().name, "Notes");
    EXPECT_EQ(mapped.items[1].members->front().bookmark, Bytes{1});
    EXPECT_EQ(mapped.items[2].members, std::vector<DockItem>{}); // an absent list comes out empty
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
