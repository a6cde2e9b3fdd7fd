/*
 * Follows a key press through the dock's keyboard control. action() turns a key and the bar's edge
 * into an action, index() applies a step to the slots or finds the selection again after a
 * rebuild, and focusOrder(), bar() and startBar() choose among several docks. These functions get
 * all they need as arguments; TypeAheadBuffer is what remembers typed text between keys, and its
 * result goes into typeAheadIndex(). Times are passed in as plain numbers, so no test waits for a
 * clock.
 */
#include "core/model/KeyboardNavigation.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using K = DockKey::Kind;
using A = DockKeyAction::Kind;
using S = TileSlot;
using Nav = KeyboardNavigation;
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

TEST(KeyboardNavigation, ArrowsPerEdge) {
    // Arrows along the bar move the selection, the one pointing from the edge into the screen
    // opens the menu, and the one pointing at the edge does nothing. On the left edge, for
    // example, right opens the menu while up and down move.
    const DockKeyAction back = DockKeyAction::move(-1), fwd = DockKeyAction::move(1);
    const DockKeyAction menu = A::showMenu, none = A::none;
    const struct {
        DockEdge edge;
        DockKeyAction left, right, up, down;
    } cases[] = {
        {DockEdge::bottom, back, fwd, menu, none},
        {DockEdge::top, back, fwd, none, menu},
        {DockEdge::left, none, menu, back, fwd},
        {DockEdge::right, menu, none, back, fwd},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.edge));
        EXPECT_EQ(Nav::action(K::left, false, c.edge, false), c.left);
        EXPECT_EQ(Nav::action(K::right, false, c.edge, false), c.right);
        EXPECT_EQ(Nav::action(K::up, false, c.edge, false), c.up);
        EXPECT_EQ(Nav::action(K::down, false, c.edge, false), c.down);
        // Option turns the moves into shifts of the item and changes nothing else.
        const auto shifted = [](const DockKeyAction &a) {
            return a.kind() == A::move ? DockKeyAction::shiftItem(a.count()) : a;
        };
        // Typing ahead is switched on here as well, so the arrows must keep their meaning during a
        // search.
        EXPECT_EQ(Nav::action(K::left, true, c.edge, true), shifted(c.left));
        EXPECT_EQ(Nav::action(K::down, true, c.edge, true), shifted(c.down));
    }
}

TEST(KeyboardNavigation, OtherKeys) {
    // Space depends on the state: it opens the menu, but during a search it is typed, so that
    // titles with several words can be reached. A character key without text does nothing.
    const struct {
        DockKey key;
        bool typingAhead;
        DockKeyAction expected;
    } cases[] = {
        {K::home, false, A::moveToStart},
        {K::end, false, A::moveToEnd},
        {K::returnKey, false, A::activate},
        {K::space, false, A::showMenu},
        {K::space, true, DockKeyAction::typeAhead(" ")},
        {K::menu, true, A::showMenu},
        {K::tab, false, A::nextBar},
        {K::backTab, false, A::previousBar},
        {K::escape, false, A::leave},
        {K::other, false, A::none},
        {DockKey::character("a"), false, DockKeyAction::typeAhead("a")},
        {DockKey::character("a"), true, DockKeyAction::typeAhead("a")},
        {DockKey::character(""), true, A::none},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Nav::action(c.key, false, DockEdge::bottom, c.typingAhead), c.expected)
            << static_cast<int>(c.key.kind()) << " " << c.typingAhead;
    }
    // Both carry the count 1, so the kind has to take part in the comparison.
    EXPECT_NE(DockKeyAction::move(1), DockKeyAction::shiftItem(1));
    EXPECT_EQ(DockKey::character("\u00e9"), DockKey::character("e\u0301"));
}

TEST(KeyboardNavigation, MovingTheSelection) {
    // Only the icons at 1, 2 and 4 can be selected; separators and spacers are stepped over.
    const std::vector<S> slots = {S::separator, S::icon, S::icon, S::smallSpacer, S::icon};
    // Steps count selectable slots, not positions, so 1 by 2 goes over 2 to 4. Without a
    // selection, a step of 0 or more enters at the first icon and a negative one at the last. A
    // position that cannot be selected is first moved to the nearest icon, so 99 becomes 4 and one
    // step back gives 2. The extreme values guard the arithmetic: adding int64Max to a position,
    // or measuring the distance from int64Min to 1, would overflow.
    const struct {
        std::optional<std::int64_t> current;
        std::int64_t step;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {std::nullopt, 1, 1},
        {std::nullopt, -1, 4},
        {std::nullopt, 0, 1},
        {1, -1, 1},
        {4, 5, 4},
        {1, 2, 4},
        {0, 1, 2},  // from a separator: nearest focusable is 1
        {3, 0, 2},  // a spacer equally far from 2 and 4: the lower
        {-7, 1, 2}, // before the bar
        {99, -1, 2},
        {int64Max, int64Max, 4},
        {int64Min, int64Min, 1},
        {2, int64Min, 1},
        {2, int64Max, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.current ? std::to_string(*c.current) : "none") << " by " << c.step);
        EXPECT_EQ(Nav::index(c.current, c.step, slots), c.expected);
    }
    // Without an icon there is no selection to return, whatever the current position and step.
    const std::vector<S> noIcons = {S::separator, S::flexibleSpacer};
    EXPECT_EQ(Nav::index(std::nullopt, 1, noIcons), std::nullopt);
    EXPECT_EQ(Nav::index(std::optional<std::int64_t>(0), -1, noIcons), std::nullopt);
    EXPECT_EQ(Nav::index(std::nullopt, 1, std::vector<S>{}), std::nullopt);
    EXPECT_EQ(Nav::firstIndex(slots), 1);
    EXPECT_EQ(Nav::lastIndex(slots), 4);
    EXPECT_EQ(Nav::firstIndex(noIcons), std::nullopt);
    EXPECT_EQ(Nav::lastIndex(noIcons), std::nullopt);
}

TEST(KeyboardNavigation, KeepingTheSelectionAfterARebuild) {
    // The icons are at 0, 2, 3 and 4, and "b" occurs twice in the ids, first on the separator at
    // 1.
    const std::vector<S> slots = {S::icon, S::separator, S::icon, S::icon, S::icon};
    const std::vector<std::string> ids = {"a", "b", "c", "b", "d"};
    // The identity decides first, the previous position only when that fails. For "b" with
    // previous 4 the result is therefore 4. With previous 1, a separator as near to 0 as to 2, the
    // lower one wins. With neither to go by, the first icon is taken.
    const struct {
        std::optional<std::string> keeping;
        std::optional<std::int64_t> previous;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"c", 0, 2},
        {"d", std::nullopt, 4},
        // "b" now sits on a separator: the later "b" is not taken.
        {"b", 4, 4},
        {"b", 1, 0},
        {"gone", std::nullopt, 0},
        {std::nullopt, 1, 0},
        {std::nullopt, int64Min, 0},
        {std::nullopt, int64Max, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keeping.value_or("none"));
        EXPECT_EQ(Nav::index(c.keeping, c.previous, ids, slots), c.expected);
    }
    // An identity beyond the slots is not focusable.
    EXPECT_EQ(Nav::index(std::optional<std::string>("x"), 0,
                         std::vector<std::string>{"a", "b", "x"}, std::vector<S>{S::icon, S::icon}),
              0);
    // "a" is found at 0, but the only slot there is a separator and no icon is left to fall back
    // on.
    EXPECT_EQ(Nav::index(std::optional<std::string>("a"), 0, ids, std::vector<S>{S::separator}),
              std::nullopt);
}

TEST(KeyboardNavigation, TypeAheadWalksThroughMatches) {
    const std::vector<std::string> titles = {"Mail", "Maps", "Music", "\u00c9tudes"};
    const std::vector<S> slots(4, S::icon);
    TypeAheadBuffer buffer;
    std::optional<std::int64_t> selection = 0;
    double now = 100;
    // Each key comes half a second after the last, within the buffer's one second, so letters join
    // into one text. The result becomes the next starting selection, as it would for a user
    // typing.
    const auto type = [&](std::string_view text) {
        now += 0.5;
        selection = Nav::typeAheadIndex(buffer.feed(text, now), titles, slots, selection);
        return selection;
    };
    // Repeating one letter keeps the text at "m" and walks on through the matches: from Mail to
    // Maps, to Music and round to Mail. Case does not matter.
    EXPECT_EQ(type("m"), 1);
    EXPECT_EQ(type("m"), 2);
    EXPECT_EQ(type("M"), 0);

    buffer.reset();
    selection = 0;
    // A single letter looks beyond the selected tile, while a longer text begins with the tile
    // itself. So "m" leaves Mail for Maps, and "ma" can stay there.
    EXPECT_EQ(type("m"), 1);
    EXPECT_EQ(type("a"), 1); // "ma" still matches the selected tile
    EXPECT_EQ(type("i"), 0); // "mai" matches Mail after wrapping around
    EXPECT_EQ(type("x"), std::nullopt);

    // Case and accents are ignored, so a plain "e" finds the title that starts with U+00C9.
    EXPECT_EQ(Nav::typeAheadIndex("e", titles, slots, std::nullopt), 3);
    EXPECT_EQ(Nav::typeAheadIndex("\uff4d", titles, slots, std::nullopt), 0); // full-width m
    // An empty text is the start of every title, yet it must select nothing.
    EXPECT_EQ(Nav::typeAheadIndex("", titles, slots, 0), std::nullopt);
    // Only icon slots with a title take part.
    EXPECT_EQ(Nav::typeAheadIndex("mu", titles, std::vector<S>{S::icon, S::icon, S::separator},
                                  std::nullopt),
              std::nullopt);
    // The search starts next to the selection, and int64Max + 1 would overflow. Positions outside
    // the list lead to the first match instead.
    EXPECT_EQ(Nav::typeAheadIndex("m", titles, slots, int64Max), 0);
    EXPECT_EQ(Nav::typeAheadIndex("ma", titles, slots, int64Min), 0);
}

TEST(TypeAheadBuffer, FeedingRules) {
    TypeAheadBuffer buffer;
    EXPECT_FALSE(buffer.isTyping(0));
    EXPECT_EQ(buffer.feed("a", 10), "a");
    // The limit of one second is inclusive: 11 still counts after a key at 10, 11.001 does not.
    EXPECT_TRUE(buffer.isTyping(11));
    EXPECT_FALSE(buffer.isTyping(11.001));
    EXPECT_EQ(buffer.feed("A", 10.5), "a");  // the same letter again
    // The second runs from the latest key, not the first. The repeated letter at 10.5 added
    // nothing to the text but did renew the time, otherwise "b" would come 1.5 seconds late and
    // start afresh.
    EXPECT_EQ(buffer.feed("b", 11.5), "ab"); // exactly one second later: continued
    EXPECT_EQ(buffer.feed("c", 12.6), "c");  // more than a second: afresh

    buffer.reset();
    std::string expected;
    double now = 0;
    // The limit counts characters as a reader sees them. A flag is two code points in eight bytes
    // and the accented e two in three, so the 64 characters make 128 code points and 352 bytes.
    // Alternating them keeps the same-letter rule out of play.
    for (int i = 0; i < 64; ++i) {
        const std::string letter = (i % 2 == 0) ? "\U0001F1EB\U0001F1F7" : "e\u0301";
        expected += letter;
        buffer.feed(letter, now += 0.1);
    }
    EXPECT_EQ(buffer.text(), expected);
    EXPECT_EQ(buffer.feed("z", now += 0.1), expected); // a 65th character is not added
    buffer.reset();
    EXPECT_EQ(buffer.text(), "");
    // The time is that of the last key, so only the reset can have ended the typing.
    EXPECT_FALSE(buffer.isTyping(now));
}

TEST(TypeAheadBuffer, AListSearchingTheWholeTextNeitherCyclesNorGrowsBeyondItsBytes) {
    // With cycling off a repeated letter is added like any other, so "rr" can be searched for.
    TypeAheadBuffer buffer({.cyclesSameLetter = false, .maxBytes = 4});
    EXPECT_EQ(buffer.feed("r", 0), "r");
    EXPECT_EQ(buffer.feed("r", 0.5), "rr");
    EXPECT_EQ(buffer.feed("\u00e9", 0.9), "rr\u00e9"); // two bytes: exactly four in all
    EXPECT_EQ(buffer.feed("x", 1.2), "rr\u00e9");      // a fifth byte is not added
    // 2.1 is 0.9 seconds after the refused key at 1.2, but 1.2 seconds after the last accepted one
    // at 0.9.
    EXPECT_TRUE(buffer.isTyping(2.1));                 // the refused byte still counted as a key
}

using TestBar = KeyboardNavigation::Bar<std::string>;

// The frame may be left out because the focus order depends on the origin and edge alone;
// startBar() is what needs it.
TestBar makeBar(std::string id, bool main, Point origin, DockEdge edge, Rect frame = {}) {
    return {std::move(id), main, origin, edge, frame};
}

TEST(KeyboardNavigation, FocusOrderAcrossDocks) {
    // Listed out of order on purpose of the sort: bars on the main display come first, then the
    // others by x and, for equal x, by y. Within one display the order is bottom, left, top,
    // right.
    const std::vector<TestBar> bars = {
        makeBar("right-top", false, {-1920, 0}, DockEdge::top),
        makeBar("main-top", true, {0, 0}, DockEdge::top),
        makeBar("main-left", true, {0, 0}, DockEdge::left),
        makeBar("below", false, {-1920, 1080}, DockEdge::bottom),
        makeBar("main-right", true, {0, 0}, DockEdge::right),
        makeBar("main-bottom", true, {0, 0}, DockEdge::bottom),
        makeBar("far", false, {2560, 0}, DockEdge::bottom),
    };
    EXPECT_EQ(Nav::focusOrder(bars),
              (std::vector<std::string>{"main-bottom", "main-left", "main-top", "main-right",
                                        "right-top", "below", "far"}));

    EXPECT_EQ(Nav::bar(std::string("far"), 1, bars), "main-bottom");
    EXPECT_EQ(Nav::bar(std::string("main-bottom"), -1, bars), "far");
    // The step wraps round the seven bars: main-left is at 1, and 1 + 9 = 10 leaves 3, which is
    // main-right.
    EXPECT_EQ(Nav::bar(std::string("main-left"), 9, bars), "main-right");
    // 2^63 leaves 1 when divided by the 7 bars.
    EXPECT_EQ(Nav::bar(std::string("main-left"), int64Min, bars), "main-bottom");
    // int64Max is 2^63 - 1 and so a multiple of 7, which leads back to the same bar. The step has
    // to be reduced before it is added, or the sum would overflow.
    EXPECT_EQ(Nav::bar(std::string("main-left"), int64Max, bars), "main-left");
    // An unknown bar leads to the first in order, and the step of 3 is not applied.
    EXPECT_EQ(Nav::bar(std::string("unknown"), 3, bars), "main-bottom");
    EXPECT_EQ(Nav::bar(std::string("x"), 1, std::vector<TestBar>{}), std::nullopt);
}

TEST(KeyboardNavigation, StartBar) {
    // The side bar is listed first, so falling back to "main" shows that the focus order decides,
    // not the order of the list.
    const std::vector<TestBar> bars = {
        makeBar("side", false, {1920, 0}, DockEdge::left, Rect{{1920, 0}, {60, 600}}),
        makeBar("main", true, {0, 0}, DockEdge::bottom, Rect{{0, 0}, {800, 60}}),
    };
    // A bar under the point wins over the main display's. Its frame runs from 1920 up to but not
    // including 1980.
    EXPECT_EQ(Nav::startBar(bars, Point{1930, 10}), "side");
    EXPECT_EQ(Nav::startBar(bars, Point{1980, 10}), "main"); // on the maximum edge: outside
    EXPECT_EQ(Nav::startBar(bars, std::nullopt), "main");
    EXPECT_EQ(Nav::startBar(std::vector<TestBar>{}, Point{0, 0}), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
