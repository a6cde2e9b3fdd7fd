// The stack panel's entries view: where each entry lies in the three layouts, which entry a point
// hits, which entries a dirty rectangle can touch and only those drawn, the highlight across new
// cell lists, and grid titles fitted to two lines.
#include "Moorlane/stackpanel/StackEntriesView.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/RecordingCanvas.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::vector<StackCell> namedCells(std::int64_t count) {
    std::vector<StackCell> cells;
    for (std::int64_t i = 0; i < count; ++i) {
        cells.push_back({.role = StackCell::Role::entry(), .title = "e" + std::to_string(i)});
    }
    return cells;
}

std::shared_ptr<StackEntriesView> viewOf(std::int64_t count, StackLayoutMode mode,
                                         Size size = {400, 300}) {
    auto view = std::make_shared<StackEntriesView>();
    view->setFrame({{0, 0}, size});
    view->visibleArea = [] { return Rect{}; }; // no pictures asked for
    view->setCells(namedCells(count), std::move(mode));
    return view;
}

TEST(StackEntriesView, GridGeometryAndHits) {
    const auto view = viewOf(10, StackLayoutMode::grid(4, 64));
    EXPECT_EQ(view->contentHeight(), 3 * 108 + 16);
    EXPECT_EQ(view->frameOf(5), (Rect{{104 + 8, 108 + 8}, {104, 108}}));
    EXPECT_EQ(view->iconRect(0), (Rect{{60 - 32, 14}, {64, 64}}));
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
    EXPECT_EQ(fan->frameOf(0), (Rect{{10, 10}, {200, 40}}));
    EXPECT_EQ(fan->iconRect(0), (Rect{{10, 10}, {40, 40}}));
    EXPECT_EQ(fan->frameOf(1), Rect{});
    EXPECT_EQ(fan->index({10, 10}), 0);
    EXPECT_EQ(fan->index({210, 10}), std::nullopt);
    EXPECT_EQ(fan->contentHeight(), 300);
    fan->setFrame({{0, 0}, {400, 290}});
    EXPECT_EQ(fan->frameOf(0).minY(), 0);
}

TEST(StackEntriesView, IndicesOfARectangle) {
    const auto grid = viewOf(10, StackLayoutMode::grid(4, 64));
    using Range = StackEntriesView::Range;
    EXPECT_EQ(grid->indices({{0, 0}, {400, 50}}), (Range{0, 4}));
    EXPECT_EQ(grid->indices({{0, 120}, {10, 10}}), (Range{4, 8}));
    EXPECT_EQ(grid->indices({{0, 0}, {400, 10000}}), (Range{0, 10}));
    EXPECT_EQ(grid->indices({{0, 0}, {0, 0}}), (Range{}));
    const auto list = viewOf(100, StackLayoutMode::list());
    EXPECT_EQ(list->indices({{0, 4 + 28 * 10}, {10, 28 * 2}}), (Range{10, 13}));
    EXPECT_EQ(viewOf(0, StackLayoutMode::list())->indices({{0, 0}, {10, 10}}), (Range{}));
    const auto fan = viewOf(3, StackLayoutMode::fan({{}, {}, {}}, {{}, {}, {}}, true));
    EXPECT_EQ(fan->indices({{0, 0}, {1, 1}}), (Range{0, 3}));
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
    std::reverse(turned.begin(), turned.end());
    view->setCells(turned, StackLayoutMode::grid(4, 64));
    EXPECT_EQ(view->highlighted, 1); // "e1" stays in the middle
    std::swap(turned[0], turned[1]);
    view->setCells(turned, StackLayoutMode::grid(4, 64));
    EXPECT_EQ(view->highlighted, 0);
    EXPECT_EQ(view->fitted().size(), 1u);
    turned.erase(turned.begin());
    view->setCells(turned, StackLayoutMode::grid(3, 64));
    EXPECT_EQ(view->highlighted, std::nullopt);
    EXPECT_TRUE(view->fitted().empty());
}

TEST(StackEntriesView, OnlyTheEntriesOfTheDirtyRectangleAreDrawn) {
    SimulatedApplication app;
    const auto view = viewOf(100, StackLayoutMode::list());
    platform::RecordingCanvas canvas;
    view->drawDirty(canvas, {{0, 4 + 28 * 10}, {400, 28 * 2}});
    const auto texts = canvas.callsOf<platform::RecordingCanvas::DrawText>();
    std::vector<std::string> titles;
    for (const auto &text : texts) {
        titles.push_back(text.text);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"e10", "e11", "e12"}));
    EXPECT_EQ(texts[0].rect, (Rect{{12 + 20 + 9, 4 + 280 + 14 - 8.5}, {400 - 14 - 41, 17}}));

    // A highlighted entry gets its plate; the gap marker follows the entries.
    platform::RecordingCanvas marked;
    view->highlighted = 10;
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
    for (int i = 0; i < 100; ++i) {
        cells.push_back({.role = StackCell::Role::entry(),
                         .title = std::to_string(i),
                         .url = app.temp.path() / std::to_string(i)});
    }
    cells[1].role = StackCell::Role::member(Uuid::random()); // brings its own picture
    auto view = std::make_shared<StackEntriesView>();
    view->setFrame({{0, 0}, {400, 28 * 100 + 8}});
    Rect visible{{0, 0}, {400, 28 * 10}};
    view->visibleArea = [&] { return visible; };
    view->setCells(cells, StackLayoutMode::list());
    const auto keys = [&] {
        std::vector<std::string> found;
        for (const auto &[key, token] : view->tokens()) {
            found.push_back(Path(key).filename().native());
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(keys(), (std::vector<std::string>{"0", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // Scrolled away: those requests end, the new rows are asked for.
    visible = {{0, 4 + 28 * 50}, {400, 28 * 10 - 1}};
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
    EXPECT_TRUE(fitted.ends_with("…" + longTitle.substr(longTitle.size() - 9)));
    EXPECT_TRUE(fitted.starts_with("An")) << fitted;
    // Remembered by title, whatever the width, until the mode changes.
    EXPECT_EQ(view->twoLines(longTitle, 600), fitted);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
