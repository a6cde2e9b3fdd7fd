/*
 * Checks the rules of keyboard editing in a dock: which action a key means, where the selection
 * goes, how an item moves and where a spacer lands. The functions get what they need as arguments,
 * such as the edge, the editable flags or the layout, so tables of inputs and expected results can
 * drive them. DockEditing::index has two forms, one that steps the selection and one that finds it
 * again after the tiles are rebuilt. Extreme 64-bit steps and positions appear in several tables
 * because the results must be clamped without overflow.
 */
#include "core/model/DockEditing.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using K = DockEditKey;
using A = DockEditAction::Kind;
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
constexpr DockEdge allEdges[] = {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right};

TEST(DockEditing, ArrowsPerEdge) {
    // The two arrows that run along the dock select the previous or next tile. The arrow pointing
    // away from the screen edge opens the menu, and the one pointing into the edge does nothing:
    // at the bottom, up is the menu and down is nothing.
    const DockEditAction back = DockEditAction::select(-1), fwd = DockEditAction::select(1);
    const DockEditAction menu = A::showMenu, none = A::none;
    const struct {
        DockEdge edge;
        DockEditAction left, right, up, down;
    } cases[] = {
        {DockEdge::bottom, back, fwd, menu, none},
        {DockEdge::top, back, fwd, none, menu},
        {DockEdge::left, none, menu, back, fwd},
        {DockEdge::right, menu, none, back, fwd},
    };
    // Option turns selecting into moving the item and changes nothing else.
    const auto withOption = [](const DockEditAction &a) {
        // The count is carried over, so select(-1) becomes move(-1), while showing the menu and
        // doing nothing stay as they are.
        return a.kind() == A::select ? DockEditAction::move(a.count()) : a;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.edge));
        const std::pair<K, DockEditAction> arrows[] = {
            {K::left, c.left}, {K::right, c.right}, {K::up, c.up}, {K::down, c.down}};
        for (const auto &[key, expected] : arrows) {
            SCOPED_TRACE(static_cast<int>(key));
            EXPECT_EQ(DockEditing::action(key, false, c.edge), expected);
            EXPECT_EQ(DockEditing::action(key, true, c.edge), withOption(expected));
        }
    }
    // Equality has to tell both the kind and the count apart, or the comparisons above would
    // accept a wrong action.
    EXPECT_NE(DockEditAction::select(1), DockEditAction::move(1));
    EXPECT_NE(DockEditAction::select(1), DockEditAction::select(-1));
}

TEST(DockEditing, OtherKeysAlikeOnEveryEdgeAndWithOption) {
    const struct {
        DockEditKey key;
        DockEditAction::Kind expected;
    } cases[] = {
        {K::home, A::selectFirst},   {K::end, A::selectLast},   {K::deleteKey, A::remove},
        {K::space, A::insertSpacer}, {K::returnKey, A::finish}, {K::escape, A::finish},
        {K::menu, A::showMenu},      {K::undo, A::undo},        {K::redo, A::redo},
        {K::other, A::none},
    };
    // Ten keys, four edges and both states of Option give 80 combinations, and only the key may
    // decide the result.
    for (const auto &c : cases) {
        for (const DockEdge edge : allEdges) {
            for (const bool option : {false, true}) {
                EXPECT_EQ(DockEditing::action(c.key, option, edge), c.expected)
                    << static_cast<int>(c.key) << " " << rawValue(edge) << " " << option;
            }
        }
    }
}

TEST(DockEditing, GridSteps) {
    // On a horizontal edge left and right step by one tile, and up and down by a whole row. On a
    // side edge the roles swap: with 4 per row at the left edge, right is 4 and down is 1. A row
    // length below 2 counts as 1, so every arrow then steps by one.
    const struct {
        DockEdge edge;
        std::int64_t perRow;
        std::optional<std::int64_t> left, right, up, down;
    } cases[] = {
        {DockEdge::bottom, 4, -1, 1, -4, 4},
        {DockEdge::top, 4, -1, 1, -4, 4},
        {DockEdge::left, 4, -4, 4, -1, 1},
        {DockEdge::right, 3, -3, 3, -1, 1},
        // Fewer than two per row is a single row.
        {DockEdge::bottom, 1, -1, 1, -1, 1},
        {DockEdge::bottom, 0, -1, 1, -1, 1},
        {DockEdge::left, -5, -1, 1, -1, 1},
        {DockEdge::right, int64Min, -1, 1, -1, 1},
        {DockEdge::bottom, 2, -1, 1, -2, 2},
        {DockEdge::left, int64Max, -int64Max, int64Max, -1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << rawValue(c.edge) << " " << c.perRow);
        EXPECT_EQ(DockEditing::gridStep(K::left, c.edge, c.perRow), c.left);
        EXPECT_EQ(DockEditing::gridStep(K::right, c.edge, c.perRow), c.right);
        EXPECT_EQ(DockEditing::gridStep(K::up, c.edge, c.perRow), c.up);
        EXPECT_EQ(DockEditing::gridStep(K::down, c.edge, c.perRow), c.down);
    }
    // Keys other than arrows have no grid step, which differs from a step of 0.
    for (const DockEditKey key : {K::home, K::end, K::space, K::menu, K::other}) {
        EXPECT_EQ(DockEditing::gridStep(key, DockEdge::bottom, 4), std::nullopt);
    }
}

TEST(DockEditing, SelectionOverEditableTiles) {
    // Tiles 1, 2 and 4 can be edited. A step counts editable tiles and not positions, so 2 steps
    // from tile 1 pass tile 2 and end on 4.
    const std::vector<bool> editable = {false, true, true, false, true};
    // Without a selection, a forward step starts at the first editable tile and a backward step at
    // the last. A current tile that is not editable is first replaced by the nearest editable one,
    // and then the step is applied: from 0 the start is 1, and one step gives 2. Steps past either
    // end stop at the last editable tile on that side.
    const struct {
        std::optional<std::int64_t> current;
        std::int64_t step;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {std::nullopt, 1, 1},
        {std::nullopt, -1, 4},
        {1, -1, 1},
        {4, 5, 4},
        {0, 1, 2}, // from a tile that cannot be edited: the nearest editable is 1
        {3, 0, 2}, // equally far from 2 and 4: the lower
        {1, 2, 4},
        {2, int64Max, 4},
        {2, int64Min, 1},
        {int64Max, int64Max, 4},
        {int64Min, int64Min, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.current ? std::to_string(*c.current) : "none") << " by " << c.step);
        EXPECT_EQ(DockEditing::index(c.current, c.step, editable), c.expected);
    }
    // The very first forward step lands on the first editable tile and not on the one after it.
    EXPECT_EQ(DockEditing::index(std::nullopt, 1, {false, true, true}), 1);
    EXPECT_EQ(DockEditing::firstIndex(editable), 1);
    EXPECT_EQ(DockEditing::lastIndex(editable), 4);

    // With nothing to edit there is no selection, whatever the step or the current tile.
    const std::vector<bool> none = {false, false};
    EXPECT_EQ(DockEditing::index(std::nullopt, 1, none), std::nullopt);
    EXPECT_EQ(DockEditing::index(std::optional<std::int64_t>(1), -1, none), std::nullopt);
    EXPECT_EQ(DockEditing::firstIndex(none), std::nullopt);
    EXPECT_EQ(DockEditing::lastIndex(none), std::nullopt);
    EXPECT_EQ(DockEditing::firstIndex({}), std::nullopt);
}

TEST(DockEditing, KeepingTheSelectionAfterARebuild) {
    // The ID "b" appears twice on purpose, and only its first tile, at 1, is not editable.
    const std::vector<bool> editable = {true, false, true, true, true};
    const std::vector<std::string> ids = {"a", "b", "c", "b", "d"};
    // The kept ID wins if its first tile is editable, so "c" gives 2 although the previous
    // position was 0. Otherwise the editable tile nearest to the previous position is taken: for
    // 1, tiles 0 and 2 are equally near and the lower wins. With neither to go by, the first
    // editable tile is chosen.
    const struct {
        std::optional<std::string> keeping;
        std::optional<std::int64_t> previous;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"c", 0, 2},
        // "b" now stands on a tile that cannot be edited: the later "b" is not taken.
        {"b", 4, 4},
        {"b", 1, 0},
        {"gone", std::nullopt, 0},
        {std::nullopt, 3, 3},
        {"gone", int64Max, 4},
        {"gone", int64Min, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keeping.value_or("none"));
        EXPECT_EQ(DockEditing::index(c.keeping, c.previous, ids, editable), c.expected);
    }
    // The flags are shorter than the list of IDs here, and since none is set there is still no
    // selection.
    EXPECT_EQ(DockEditing::index(std::optional<std::string>("a"), 0, ids, {false, false}),
              std::nullopt);
}

// The path and bundle ID are built from the name, so items with different names differ in those
// too.
DockItem app(const std::string &name) {
    return DockItem::app("/Applications/" + name + ".app", "com.example." + name, name);
}

// Starts from an application item without a bundle ID and then changes its kind, so it does not
// count as an application in the layout.
DockItem folder(const std::string &name) {
    DockItem item = DockItem::app("/Users/u/" + name, std::nullopt, name);
    item.kind = DockItemKind::folder;
    return item;
}

// With one-letter names the whole order fits into a short string such as "abcde". An item without
// a name shows as "?".
std::string names(const DockLayout &layout) {
    std::string text;
    for (const auto &item : layout.items) {
        text += item.name.value_or("?");
    }
    return text;
}

TEST(DockEditing, MovingAnItemByAStep) {
    const DockLayout five({app("a"), app("b"), app("c"), app("d"), app("e")});
    // The target position is clamped to the list: "c" at 2 with a huge step ends last, giving
    // "abdec". The result is false when the item stays where it was, as with a step of 0 or a step
    // past the end it already stands at.
    const struct {
        std::size_t position;
        std::int64_t step;
        bool moved;
        const char *order;
    } cases[] = {
        {0, -1, false, "abcde"},       {0, 0, false, "abcde"},       {4, 1, false, "abcde"},
        {0, 10, true, "bcdea"},        {2, 1, true, "abdce"},        {2, -1, true, "acbde"},
        {1, 2, true, "acdbe"},         {3, -10, true, "dabce"},      {2, int64Max, true, "abdec"},
        {2, int64Min, true, "cabde"},  {4, int64Min, true, "eabcd"}, {0, int64Max, true, "bcdea"},
        {4, int64Max, false, "abcde"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position << " by " << c.step);
        // Each row starts from a new copy, so the order left by one move does not affect the next.
        DockLayout layout = five;
        EXPECT_EQ(DockEditing::move(layout.items[c.position].id, c.step, layout), c.moved);
        EXPECT_EQ(names(layout), c.order);
    }

    DockLayout layout = five;
    // An ID that is not in the layout is refused and leaves the layout untouched.
    EXPECT_FALSE(DockEditing::move(Uuid::random(), 1, layout));
    EXPECT_EQ(layout, five);

    // Only top-level items move; a group's member is not one of them.
    DockLayout grouped({app("a"), DockItem::group("g", {folder("m"), folder("n")}), app("b")});
    const DockLayout before = grouped;
    EXPECT_FALSE(DockEditing::move(grouped.items[1].groupMembers()[0].id, 1, grouped));
    EXPECT_EQ(grouped, before);

    // Even the largest step cannot move the only item, and an empty layout must be handled too.
    DockLayout single({app("a")});
    EXPECT_FALSE(DockEditing::move(single.items[0].id, int64Max, single));
    DockLayout empty;
    EXPECT_FALSE(DockEditing::move(Uuid::random(), 1, empty));
}

TEST(DockEditing, WhereASpacerGoes) {
    // The applications end after "c", before the trailing folder.
    const DockLayout layout({app("a"), app("b"), folder("x"), app("c"), folder("y")});
    // The end of the applications is the index after the last one: "c" stands at 3, so it is 4,
    // even though folder "x" lies between them.
    ASSERT_EQ(layout.appsEnd(), 4u);
    // A known item gets the spacer directly after it, whatever its kind: after "x" at 2 it goes to
    // 3, and after "y" at 4 it goes to 5, beyond the applications. With no item or an unknown ID
    // it goes to the end of the applications.
    const struct {
        std::optional<Uuid> after;
        std::int64_t expected;
    } cases[] = {
        {std::nullopt, 4},       {Uuid::random(), 4},     {layout.items[2].id, 3},
        {layout.items[0].id, 1}, {layout.items[4].id, 5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DockEditing::spacerIndex(c.after, layout), c.expected)
            << (c.after ? c.after->text() : "none");
    }
    EXPECT_EQ(DockEditing::spacerIndex(Uuid::random(), DockLayout()), 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
