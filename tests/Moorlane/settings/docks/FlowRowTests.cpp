// The flow row layout: children wrapped into rows by the width, the line gap, centred rows, a
// child wider than the width alone in its row, an open width and no children.
#include "Moorlane/settings/docks/FlowRow.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Children of fixed ideal sizes; `wrapsTo` gives a child's size when offered a width below its
// ideal one (none: it keeps its ideal size).
struct FixedChildren final : ui::Subviews {
    std::vector<Size> ideal;
    std::map<std::size_t, Size> wrapsTo;
    mutable std::map<std::size_t, Rect> placed;
    mutable int measured = 0;

    std::size_t size() const override { return ideal.size(); }
    Size sizeThatFits(std::size_t index, const ui::Proposal &proposal) const override {
        ++measured;
        if (proposal.width && *proposal.width < ideal[index].width && wrapsTo.count(index)) {
            return wrapsTo.at(index);
        }
        return ideal[index];
    }
    void place(std::size_t index, Rect frame) const override { placed[index] = frame; }
};

FixedChildren threeChildren() {
    FixedChildren children;
    children.ideal = {{40, 20}, {50, 20}, {30, 20}};
    return children;
}

TEST(FlowRowLayout, ChildrenWrapByTheWidthWithTheLineGap) {
    const struct {
        const char *name;
        std::optional<double> lineSpacing;
        double thirdY;
        Size size;
    } cases[] = {
        {"no line spacing: the spacing between rows", std::nullopt, 30, {100, 50}},
        {"line spacing 4", 4, 24, {100, 44}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FixedChildren children = threeChildren();
        const FlowRow layout(10, c.lineSpacing, FlowRow::RowAlignment::leading);
        EXPECT_EQ(layout.sizeThatFits({.width = 100}, children), c.size);
        layout.placeSubviews(Rect{{5, 7}, {100, 50}}, children);
        EXPECT_EQ(children.placed[0], (Rect{{5, 7}, {40, 20}}));
        EXPECT_EQ(children.placed[1], (Rect{{55, 7}, {50, 20}}));
        EXPECT_EQ(children.placed[2], (Rect{{5, 7 + c.thirdY}, {30, 20}}));
        const FlowRow::Arrangement arrangement = layout.arrange(100, children);
        EXPECT_EQ(arrangement.rowOf, (std::vector<std::size_t>{0, 0, 1}));
        EXPECT_EQ(arrangement.rowWidths, (std::vector<double>{100, 30}));
    }
}

TEST(FlowRowLayout, CentredRowsStandInTheMiddleButNeverLeftOfTheEdge) {
    const FixedChildren children = threeChildren();
    const FlowRow layout(10, std::nullopt, FlowRow::RowAlignment::center);
    layout.placeSubviews(Rect{{0, 0}, {120, 50}}, children);
    EXPECT_EQ(children.placed[0].origin.x, 10);
    EXPECT_EQ(children.placed[1].origin.x, 60);
    EXPECT_EQ(children.placed[2].origin.x, 45);

    // A child that stays wider than the width after wrapping: a row of its own from x = 0.
    FixedChildren wide;
    wide.ideal = {{40, 20}, {150, 30}, {30, 20}};
    wide.wrapsTo = {{1, {150, 30}}};
    EXPECT_EQ(layout.sizeThatFits({.width = 100}, wide), (Size{150, 20 + 10 + 30 + 10 + 20}));
    layout.placeSubviews(Rect{{0, 0}, {100, 90}}, wide);
    EXPECT_EQ(wide.placed[1], (Rect{{0, 30}, {150, 30}}));
    EXPECT_EQ(wide.placed[0].origin.x, 30);

    // One that wraps to the width takes the size it wrapped to.
    FixedChildren text;
    text.ideal = {{300, 16}};
    text.wrapsTo = {{0, {100, 48}}};
    EXPECT_EQ(layout.sizeThatFits({.width = 100}, text), (Size{100, 48}));
}

TEST(FlowRowLayout, AnOpenWidthMakesOneRowAndNoChildrenNothing) {
    const FixedChildren children = threeChildren();
    const FlowRow layout(10, 4, FlowRow::RowAlignment::leading);
    EXPECT_EQ(layout.sizeThatFits({}, children), (Size{40 + 10 + 50 + 10 + 30, 20}));
    // Measuring asks each child once when nothing needs wrapping.
    EXPECT_EQ(children.measured, 3);

    const FixedChildren none;
    EXPECT_EQ(layout.sizeThatFits({.width = 100}, none), (Size{0, 0}));
    EXPECT_EQ(layout.sizeThatFits({}, none), (Size{0, 0}));
    const FlowRow::Arrangement empty = layout.arrange(100, none);
    EXPECT_TRUE(empty.origins.empty());
    EXPECT_EQ(empty.rowWidths, std::vector<double>{0});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
