// The stack panel's entries view: where each entry lies in the three layouts, which entry a point
// hits, which entries a dirty rectangle can touch and only those drawn, the highlight across new
// cell lists, and grid titles fitted to two lines.
#include "Moorlane/stackpanel/StackEntriesView.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/input/Event.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Cells e0, e1 and so on, with the entry role and no URL. Their titles are what tells them apart,
// which the highlight test relies on.
std::vector<StackCell> namedCells(std::int64_t count) {
    std::vector<StackCell> cells;
    for (std::int64_t i = 0; i < count; ++i) {
        cells.push_back({.role = StackCell::Role::entry(), .title = "e" + std::to_string(i)});
    }
    return cells;
}

// Builds a view that is ready to be asked about its geometry. visibleArea has to be set before
// setCells(), since setCells() itself requests the pictures of the visible rows.
std::shared_ptr<StackEntriesView> viewOf(std::int64_t count, StackLayoutMode mode,
                                         Size size = {400, 300}) {
    auto view = std::make_shared<StackEntriesView>();
    view->setFrame({{0, 0}, size});
    view->visibleArea = [] { return Rect{}; }; // no pictures asked for
    view->setCells(namedCells(count), std::move(mode));
    return view;
}

// A grid cell here is 104 × 108 with a margin of 8 around the grid, and y counts downward. The
// cells keep that size whatever the view's width: four columns end at 8 + 4 × 104 = 424, past the
// view's 400. Ten cells in fours make three rows, so the content is 3 × 108 + 16 = 340 high.
TEST(StackEntriesView, GridGeometryAndHits) {
    const auto view = viewOf(10, StackLayoutMode::grid(4, 64));
    EXPECT_EQ(view->contentHeight(), 3 * 108 + 16);
    EXPECT_EQ(view->frameOf(5), (Rect{{104 + 8, 108 + 8}, {104, 108}}));
    // The first cell spans x from 8 to 112, so its middle is 60 and an icon of 64 starts at 28.
    // Its top is 6 points below the cell's.
    EXPECT_EQ(view->iconRect(0), (Rect{{60 - 32, 14}, {64, 64}}));
    // A cell owns its left and top edges but not its right and bottom ones: x = 111 is still in
    // entry 0, x = 112 is in entry 1. Points in the margin hit nothing, nor does the third place
    // of the last row, which would be entry 10 of 10. NaN must give no entry rather than be turned
    // into an index.
    const std::pair<Point, std::optional<std::int64_t>> hits[] = {
        {{8, 8}, 0},
        {{111, 8}, 0},
        {{112, 8}, 1},
        {{8 + 4 * 104, 20}, {}},
        {{7.9, 20}, {}},
        {{20, 7.9}, {}},
        {{8 + 2 * 104 + 5, 8 + 2 * 108 + 5}, {}},
        {{8 + 104 + 5, 8 + 2 * 108 + 5}, 9},
        {{NAN, 20}, {}},
    };
    for (const auto &[point, expected] : hits) {
        EXPECT_EQ(view->index(point), expected) << point.x << "," << point.y;
    }
    // Columns below 1 count as one.
    const auto single = viewOf(3, StackLayoutMode::grid(0, 64));
    EXPECT_EQ(single->frameOf(2).minY(), 8 + 2 * 108);
    EXPECT_EQ(single->contentHeight(), 3 * 108 + 16);
}

// List rows are 28 high with 4 points above the first and below the last. Three rows end at 4 + 84
// = 88, and that point already hits nothing. An empty list still has its 8 points of margin.
TEST(StackEntriesView, ListAndFanGeometryAndHits) {
    const auto list = viewOf(3, StackLayoutMode::list());
    EXPECT_EQ(list->index({50, 3}), std::nullopt);
    EXPECT_EQ(list->index({50, 4}), 0);
    EXPECT_EQ(list->index({50, 32}), 1);
    EXPECT_EQ(list->index({50, 4 + 3 * 28}), std::nullopt);
    EXPECT_EQ(list->frameOf(1), (Rect{{0, 32}, {400, 28}}));
    EXPECT_EQ(list->iconRect(1), (Rect{{12, 36}, {20, 20}}));
    EXPECT_EQ(viewOf(0, StackLayoutMode::list())->contentHeight(), 8);

    // The fan's rectangles come unflipped and are turned on every use.
    const auto fan =
        viewOf(1, StackLayoutMode::fan({{{10, 250}, {200, 40}}}, {{{10, 250}, {40, 40}}}, false));
    // The top edge is 300 - 250 - 40 = 10.
    EXPECT_EQ(fan->frameOf(0), (Rect{{10, 10}, {200, 40}}));
    EXPECT_EQ(fan->iconRect(0), (Rect{{10, 10}, {40, 40}}));
    // An index past the last rectangle gives an empty rectangle instead of reading beyond the
    // list.
    EXPECT_EQ(fan->frameOf(1), Rect{});
    EXPECT_EQ(fan->index({10, 10}), 0);
    EXPECT_EQ(fan->index({210, 10}), std::nullopt);
    // A fan is as high as the view, not as the sum of its rows.
    EXPECT_EQ(fan->contentHeight(), 300);
    // The turning depends on the current height: 290 - 250 - 40 = 0. A rectangle turned once and
    // kept would still say 10.
    fan->setFrame({{0, 0}, {400, 290}});
    EXPECT_EQ(fan->frameOf(0).minY(), 0);
}

// A DropPlace holds two separate answers: the entry under the pointer, if there is one, and the
// gap, counted from 0 before the first entry up to the number of cells after the last.
TEST(StackEntriesView, ADropGoesToTheGapBeforeTheFirstEntryPastThePointer) {
    using Place = StackEntriesView::DropPlace;
    // A grid of 10 in rows of 4: past the pointer means a lower row, or this row to its right.
    const auto grid = viewOf(10, StackLayoutMode::grid(4, 64));
    // Entry 0 has its middle at x = 60, so x = 28 gives gap 0 and x = 68 gives gap 1. Beside entry
    // 9 there is no entry, but the gap is still 10. At (300, 116) the two answers come from
    // different rows: the entry is 6, as a cell owns its top edge, while the gap is 3, before the
    // first entry of the upper row whose middle (372) is right of the pointer.
    const std::pair<Point, Place> inGrid[] = {
        {{8 + 20, 8 + 20}, {0, 0}},
        {{8 + 60, 8 + 20}, {0, 1}},
        {{8 + 40, 8 + 108 + 20}, {4, 4}},
        {{8 + 104 + 70, 8 + 108 + 20}, {5, 6}},
        {{8 + 3 * 104 + 60, 8 + 108 + 20}, {7, 8}},
        {{8 + 104 + 70, 8 + 2 * 108 + 20}, {9, 10}},
        {{300, 8 + 2 * 108 + 20}, {std::nullopt, 10}},
        // On the line between two rows the upper row decides.
        {{300, 8 + 108}, {6, 3}},
        {{300, 1}, {std::nullopt, 0}},
    };
    for (const auto &[point, expected] : inGrid) {
        EXPECT_EQ(grid->dropPlace(point), expected) << point.x << "," << point.y;
    }
    // A list by the middles of its rows; no cells, gap 0.
    const auto list = viewOf(3, StackLayoutMode::list());
    const Rect second = list->frameOf(1);
    // Row 1 runs from 32 to 60 with its middle at 46. Both points hit entry 1, but 33 gives the
    // gap before it and 59 the gap after it.
    EXPECT_EQ(list->dropPlace({20, second.minY() + 1}), (Place{1, 1}));
    EXPECT_EQ(list->dropPlace({20, second.maxY() - 1}), (Place{1, 2}));
    EXPECT_EQ(list->dropPlace({20, 1000}), (Place{std::nullopt, 3}));
    EXPECT_EQ(viewOf(0, StackLayoutMode::list())->dropPlace({20, 20}), (Place{std::nullopt, 0}));
}

// A Range runs from its first index up to, but not including, its second. It may hold more than
// the rectangle touches, but must not leave out an entry that needs drawing.
TEST(StackEntriesView, IndicesOfARectangle) {
    const auto grid = viewOf(10, StackLayoutMode::grid(4, 64));
    using Range = StackEntriesView::Range;
    EXPECT_EQ(grid->indices({{0, 0}, {400, 50}}), (Range{0, 4}));
    // The rectangle touches a single column, yet the whole of row 1 is returned: a range of
    // indices can be narrowed by rows but not by columns.
    EXPECT_EQ(grid->indices({{0, 120}, {10, 10}}), (Range{4, 8}));
    EXPECT_EQ(grid->indices({{0, 0}, {400, 10000}}), (Range{0, 10}));
    EXPECT_EQ(grid->indices({{0, 0}, {0, 0}}), (Range{}));
    const auto list = viewOf(100, StackLayoutMode::list());
    // The rectangle ends at 4 + 28 × 12 = 340, exactly where row 12 begins. That row is included,
    // so the range goes to 13 and not to 12.
    EXPECT_EQ(list->indices({{0, 4 + 28 * 10}, {10, 28 * 2}}), (Range{10, 13}));
    EXPECT_EQ(viewOf(0, StackLayoutMode::list())->indices({{0, 0}, {10, 10}}), (Range{}));
    const auto fan = viewOf(3, StackLayoutMode::fan({{}, {}, {}}, {{}, {}, {}}, true));
    // A fan's rectangles may lie in any order, so there is no row to work out and all its entries
    // are returned.
    EXPECT_EQ(fan->indices({{0, 0}, {1, 1}}), (Range{0, 3}));
    // row() has to give a usable index for values that cannot be converted to an integer: infinity
    // is held to the limit of 7 and NaN becomes 0. A row height of 0 gives the limit too, with no
    // division by zero.
    EXPECT_EQ(StackEntriesView::row(INFINITY, 28, 7), 7);
    EXPECT_EQ(StackEntriesView::row(NAN, 28, 7), 0);
    EXPECT_EQ(StackEntriesView::row(5, 0, 7), 7);
}

TEST(StackEntriesView, TheHighlightFollowsItsEntryAndFittedTitlesGoWithTheMode) {
    SimulatedApplication app;
    const auto view = viewOf(3, StackLayoutMode::grid(4, 64));
    view->highlighted = 1;
    view->twoLines("e1", 96);
    ASSERT_EQ(view->fitted().size(), 1u);
    std::vector<StackCell> turned = namedCells(3);
    // Reversing three cells leaves e1 at index 1. The swap that follows makes the order e1, e2,
    // e0, so the highlight has to move to 0; keeping the index would not be enough.
    std::reverse(turned.begin(), turned.end());
    view->setCells(turned, StackLayoutMode::grid(4, 64));
    EXPECT_EQ(view->highlighted, 1); // "e1" stays in the middle
    std::swap(turned[0], turned[1]);
    view->setCells(turned, StackLayoutMode::grid(4, 64));
    EXPECT_EQ(view->highlighted, 0);
    // The new cells came with the same grid, so the title fitted earlier is kept.
    EXPECT_EQ(view->fitted().size(), 1u);
    // Two changes in one step: e1 is gone, so nothing is highlighted, and three columns are a
    // different mode, so the fitted titles are dropped.
    turned.erase(turned.begin());
    view->setCells(turned, StackLayoutMode::grid(3, 64));
    EXPECT_EQ(view->highlighted, std::nullopt);
    EXPECT_TRUE(view->fitted().empty());
}

TEST(StackEntriesView, OnlyTheEntriesOfTheDirtyRectangleAreDrawn) {
    SimulatedApplication app;
    const auto view = viewOf(100, StackLayoutMode::list());
    platform::RecordingCanvas canvas;
    // The rectangle starts at row 10 and ends at the top edge of row 12, which is why e12 is drawn
    // too.
    view->drawDirty(canvas, {{0, 4 + 28 * 10}, {400, 28 * 2}});
    const auto texts = canvas.callsOf<platform::RecordingCanvas::DrawText>();
    std::vector<std::string> titles;
    for (const auto &text : texts) {
        titles.push_back(text.text);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"e10", "e11", "e12"}));
    // The text starts after the left margin of 12, the icon of 20 and a gap of 9, at x = 41, and
    // ends 14 before the right edge. Its 17 points are centred on the middle of the row, 284 + 14
    // = 298.
    EXPECT_EQ(texts[0].rect, (Rect{{12 + 20 + 9, 4 + 280 + 14 - 8.5}, {400 - 14 - 41, 17}}));

    // A highlighted entry gets its plate; the gap marker follows the entries.
    platform::RecordingCanvas marked;
    view->highlighted = 10;
    // Gap 100 follows the last of the 100 rows, at y = 2804, far outside the rectangle being
    // drawn. The marker is still issued, and after the plate, so it is the second fill.
    view->dropGap = 100;
    view->drawDirty(marked, {{0, 4 + 28 * 10}, {400, 10}});
    const auto fills = marked.callsOf<platform::RecordingCanvas::Fill>();
    ASSERT_EQ(fills.size(), 2u);
    using platform::BezierPath;
    EXPECT_EQ(fills[0].path, BezierPath::roundedRect(view->frameOf(10).insetBy(5, 1), 7));
    EXPECT_EQ(fills[1].path, BezierPath::roundedRect({{10, 4 + 28 * 100 - 1.5}, {380, 3}}, 1.5));
}

TEST(StackEntriesView, PicturesAreAskedForVisibleEntriesOnly) {
    SimulatedApplication app;
    std::vector<StackCell> cells;
    // The title doubles as the file name, so the keys of the picture requests can be compared as
    // plain numbers.
    for (int i = 0; i < 100; ++i) {
        cells.push_back({.role = StackCell::Role::entry(),
                         .title = std::to_string(i),
                         .url = app.temp.path() / std::to_string(i)});
    }
    cells[1].role = StackCell::Role::member(Uuid::random()); // brings its own picture
    auto view = std::make_shared<StackEntriesView>();
    view->setFrame({{0, 0}, {400, 28 * 100 + 8}});
    // Row 9 runs from 256 to 284 and is partly inside the 280 points, so it counts as visible. Row
    // 10 starts at 284 and does not. The view reads this variable through visibleArea, so changing
    // it later acts as scrolling.
    Rect visible{{0, 0}, {400, 28 * 10}};
    view->visibleArea = [&] { return visible; };
    view->setCells(cells, StackLayoutMode::list());
    const auto keys = [&] {
        std::vector<std::string> found;
        for (const auto &[key, token] : view->tokens()) {
            found.push_back(Path(key).filename().native());
        }
        // tokens() is sorted to make the comparison independent of its order. The sort is by text,
        // which agrees with the numbers here because the names in each set have the same length.
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(keys(), (std::vector<std::string>{"0", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // Scrolled away: those requests end, the new rows are asked for.
    visible = {{0, 4 + 28 * 50}, {400, 28 * 10 - 1}};
    // Nothing really scrolls in this test, so the view has to be told that the visible area has
    // changed.
    view->requestVisibleImages();
    EXPECT_EQ(keys().size(), 10u);
    EXPECT_EQ(keys().front(), "50");
    // A new list without an entry drops its request; the row it leaves is filled.
    cells.erase(cells.begin() + 50);
    view->setCells(cells, StackLayoutMode::list());
    const std::vector<std::string> left = keys();
    EXPECT_EQ(std::count(left.begin(), left.end(), "50"), 0);
    EXPECT_EQ(left.size(), 10u);
    EXPECT_EQ(left.back(), "60");
}

TEST(StackEntriesView, GridTitlesAreFittedToTwoLinesOnce) {
    SimulatedApplication app;
    const auto view = viewOf(1, StackLayoutMode::grid(4, 64));
    EXPECT_EQ(view->twoLines("Short", 96), "Short");
    const std::string longTitle = "An extraordinarily long file name that cannot fit.pdf";
    const std::string fitted = view->twoLines(longTitle, 96);
    EXPECT_NE(fitted, longTitle);
    // The title is cut in the middle: its beginning stays, and after the ellipsis come its last
    // nine bytes, "t fit.pdf", so the extension can still be read.
    EXPECT_TRUE(fitted.ends_with("…" + longTitle.substr(longTitle.size() - 9)));
    EXPECT_TRUE(fitted.starts_with("An")) << fitted;
    // Remembered by title, whatever the width, until the mode changes.
    EXPECT_EQ(view->twoLines(longTitle, 600), fitted);
}

// Both character fields get the same text, so a test does not depend on which of them the view
// reads. Arrow and page keys are sent without characters.
platform::Event keyEvent(std::uint16_t code, std::string characters = {},
                         platform::ModifierFlags modifiers = {}) {
    return {.type = platform::EventType::keyDown,
            .modifiers = modifiers,
            .keyCode = code,
            .characters = characters,
            .charactersIgnoringModifiers = characters};
}

// Where each key moves the highlight from a start, in each mode; nothing at the edges.
TEST(StackEntriesView, ArrowPageHomeAndEndKeysMoveTheHighlightByMode) {
    SimulatedApplication app;
    using platform::KeyCode;
    struct Case {
        StackLayoutMode mode;
        DockEdge edge;
        std::optional<std::int64_t> from;
        std::uint16_t key;
        std::optional<std::int64_t> to;
    };
    const auto grid = StackLayoutMode::grid(4, 64);
    const auto list = StackLayoutMode::list();
    // Rows climbing upward, as a fan beside a left dock goes; the second case falls.
    const std::vector<Rect> rising{{{0, 0}, {100, 40}}, {{0, 40}, {100, 40}}, {{0, 80}, {100, 40}}};
    const std::vector<Rect> falling{
        {{0, 80}, {100, 40}}, {{0, 40}, {100, 40}}, {{0, 0}, {100, 40}}};
    const auto fanUp = StackLayoutMode::fan(rising, rising, false);
    const auto fanDown = StackLayoutMode::fan(falling, falling, false);
    // Down from 6 would be 10, which does not exist, so the highlight stays instead of jumping to
    // the last entry. With nothing highlighted, Right picks entry 0. On a bottom dock Up leads to
    // the fan's next entry and on a top dock Down does, with the same rectangles, so there the
    // edge decides.
    const Case cases[] = {
        {grid, DockEdge::bottom, 5, KeyCode::downArrow, 9},
        {grid, DockEdge::bottom, 6, KeyCode::downArrow, 6},
        {grid, DockEdge::bottom, 3, KeyCode::upArrow, 3},
        {grid, DockEdge::bottom, 9, KeyCode::upArrow, 5},
        {grid, DockEdge::bottom, 0, KeyCode::leftArrow, 0},
        {grid, DockEdge::bottom, 9, KeyCode::rightArrow, 9},
        {grid, DockEdge::bottom, std::nullopt, KeyCode::rightArrow, 0},
        {list, DockEdge::bottom, 0, KeyCode::upArrow, 0},
        {list, DockEdge::bottom, 2, KeyCode::downArrow, 3},
        {list, DockEdge::bottom, 2, KeyCode::leftArrow, 2},
        {list, DockEdge::bottom, 2, KeyCode::home, 0},
        {list, DockEdge::bottom, 2, KeyCode::end, 9},
        {fanUp, DockEdge::bottom, 0, KeyCode::upArrow, 1},
        {fanUp, DockEdge::top, 0, KeyCode::downArrow, 1},
        {fanUp, DockEdge::top, 1, KeyCode::upArrow, 0},
        {fanUp, DockEdge::left, 0, KeyCode::upArrow, 1},
        {fanDown, DockEdge::right, 0, KeyCode::downArrow, 1},
        {fanUp, DockEdge::bottom, 1, KeyCode::leftArrow, 1},
    };
    for (const Case &c : cases) {
        // The fan modes above have three rectangles, so they get three cells; the others get ten,
        // whose last row in the grid is not full.
        const auto view = viewOf(c.mode.kind == StackLayoutMode::Kind::fan ? 3 : 10, c.mode);
        view->edge = c.edge;
        view->highlight(c.from, false);
        // The key counts as taken even where the highlight stays put.
        EXPECT_TRUE(view->handleKey(keyEvent(c.key)));
        EXPECT_EQ(view->highlighted, c.to)
            << static_cast<int>(c.mode.kind) << " from " << c.from.value_or(-1) << " key " << c.key;
    }
    // A page is the rows that show, times the columns of a grid.
    const auto paged = viewOf(40, list, {340, 290});
    EXPECT_TRUE(paged->handleKey(keyEvent(KeyCode::pageDown)));
    EXPECT_EQ(paged->highlighted, 10);
    EXPECT_TRUE(paged->handleKey(keyEvent(KeyCode::pageUp)));
    EXPECT_EQ(paged->highlighted, 0);
    // Three whole rows of 108 fit into 340, times four columns makes 12.
    const auto pagedGrid = viewOf(40, grid, {432, 340});
    EXPECT_TRUE(pagedGrid->handleKey(keyEvent(KeyCode::pageDown)));
    EXPECT_EQ(pagedGrid->highlighted, 12);
    const auto shortGrid = viewOf(5, grid, {432, 340});
    EXPECT_TRUE(shortGrid->handleKey(keyEvent(KeyCode::pageDown)));
    // Page Down stops at the last entry when a full page would go beyond it, where Down would not
    // have moved at all.
    EXPECT_EQ(shortGrid->highlighted, 4);
    // Keys that have nothing to act on are taken all the same; Command with a letter it does
    // not know is not.
    const auto empty = viewOf(0, list);
    EXPECT_TRUE(empty->handleKey(keyEvent(KeyCode::downArrow)));
    EXPECT_TRUE(empty->handleKey(keyEvent(KeyCode::returnKey)));
    EXPECT_EQ(empty->highlighted, std::nullopt);
    EXPECT_FALSE(empty->handleKey(keyEvent(KeyCode::leftArrow, {}, platform::Modifier::command)));
    EXPECT_FALSE(empty->handleKey(keyEvent(KeyCode::downArrow, {}, platform::Modifier::command)));
    EXPECT_FALSE(empty->handleKey(keyEvent(KeyCode::f, "f", platform::Modifier::command)));
}

TEST(StackEntriesView, TypingSelectsByTheStartOfTheTitleWithinASecond) {
    SimulatedApplication app;
    std::vector<StackCell> cells;
    for (const char *title : {"Notes", "Réponse.txt", "Report.pdf", "x-ray", "REQUEST"}) {
        cells.push_back({.title = title});
    }
    cells.push_back({.role = StackCell::Role::finder(3), .title = "3 more in Finder"});
    const std::string long63 = "n" + std::string(63, 'o');
    cells.push_back({.title = long63 + "a"});
    cells.push_back({.title = long63 + "z"});
    auto view = std::make_shared<StackEntriesView>();
    view->setFrame({{0, 0}, {340, 300}});
    view->visibleArea = [] { return Rect{}; };
    view->setCells(cells, StackLayoutMode::list());
    // Half a second passes after each key, so consecutive calls belong to one search. An extra 1.1
    // seconds between them starts a new one.
    const auto type = [&](std::string text) {
        const bool taken = view->handleKey(keyEvent(platform::KeyCode::f, std::move(text)));
        app.time.advance(0.5);
        return taken;
    };
    EXPECT_TRUE(type("r"));
    EXPECT_EQ(view->highlighted, 1); // accents and case are ignored
    EXPECT_TRUE(type("e"));
    EXPECT_TRUE(type("q"));
    // The search is now "req", which rules out both Réponse.txt and Report.pdf. Had each letter
    // been searched alone, REQUEST would not have been found.
    EXPECT_EQ(view->highlighted, 4);
    app.time.advance(1.1);
    EXPECT_TRUE(type("x"));
    EXPECT_EQ(view->highlighted, 3);
    // No match keeps the highlight; the finder entry is never chosen.
    app.time.advance(1.1);
    // The finder entry's title does start with 3, so it is skipped for its role and not for its
    // text.
    EXPECT_TRUE(type("3"));
    EXPECT_EQ(view->highlighted, 3);
    app.time.advance(1.1);
    // A space does not start a search; a function key or delete is never typed.
    EXPECT_FALSE(type(" "));
    EXPECT_FALSE(type("\uF700"));
    EXPECT_FALSE(type("\x7f"));
    EXPECT_FALSE(type(""));
    // A search of 64 bytes takes nothing more but still searches.
    app.time.advance(1.1);
    EXPECT_TRUE(type("n"));
    // One n and 63 o's make the 64 bytes. They take 32 seconds to type, so the time limit must run
    // from the last key and not from the first.
    for (int i = 0; i < 63; ++i) {
        EXPECT_TRUE(type("o"));
    }
    EXPECT_EQ(view->highlighted, 6);
    // Moving the highlight away makes the next check meaningful, and shows that highlight() does
    // not end the search. If the z were added, entry 7 would match; it is dropped, so the 64 bytes
    // are searched again and find entry 6.
    view->highlight(0, false);
    EXPECT_TRUE(type("z"));
    EXPECT_EQ(view->highlighted, 6);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
