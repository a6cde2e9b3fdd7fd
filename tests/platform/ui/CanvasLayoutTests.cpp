// Canvases on the tree: pieces placed by their centres and moved by offsets, hit in z-order and
// by their hit shape, and the stroke numbers kept in the tree for tests to read.
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

struct CanvasFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

Node piece(const char *name, double width, double height) {
    return shape({.fill = platform::Color{0, 0, 0, 1}})
        .frame(width, height)
        .anchor(name)
        .onTap(1, [] {});
}

TEST_F(CanvasFixture, PiecesSitAtTheirPositionsAndOffsetsAndTheCanvasKeepsItsSize) {
    Node canvas = zstack({piece("centred", 20, 10).position(50, 40),
                          piece("moved", 10, 10).position(50, 40).offset(-30, 25),
                          piece("shifted", 8, 8).offset(5, -5)})
                      .frame(200, 100)
                      .padding(10);
    Host host(std::move(canvas), time.mainLoop(), fonts);
    EXPECT_EQ(host.fittingSize({}), (Size{220, 120}));
    host.layout({220, 120});
    const struct {
        const char *anchor;
        Rect frame;
    } cases[] = {
        // From the canvas's top-left corner (10, 10): the centre at (60, 50).
        {"centred", {{50, 45}, {20, 10}}},
        {"moved", {{25, 70}, {10, 10}}},
        // An offset moves the piece from where the stack centred it, without the stack noticing.
        {"shifted", {{111, 51}, {8, 8}}},
    };
    for (const auto &c : cases) {
        const Node *node = host.find(Query::anchor(c.anchor));
        ASSERT_NE(node, nullptr) << c.anchor;
        EXPECT_EQ(node->placedFrame, c.frame) << c.anchor;
        // Drawn and hit where it was moved to.
        EXPECT_EQ(host.nodeAt({c.frame.midX(), c.frame.midY()}), node) << c.anchor;
    }
    EXPECT_EQ(host.nodeAt({107, 62}), nullptr) << "where the shifted piece stood before its offset";
}

TEST_F(CanvasFixture, TheHighestZIndexIsHitFirstAndACircleIsHitOnlyInside) {
    Node canvas = zstack({piece("top", 40, 40).zIndex(3), piece("middle", 40, 40).zIndex(1),
                          piece("plain", 40, 40)})
                      .frame(40, 40);
    Host host(std::move(canvas), time.mainLoop(), fonts);
    host.layout({40, 40});
    EXPECT_EQ(host.nodeAt({20, 20}), host.find(Query::anchor("top")));

    Host round(zstack({piece("under", 40, 40), piece("dot", 40, 40).contentShape("circle")}),
               time.mainLoop(), fonts);
    round.layout({40, 40});
    // The corner lies outside the circle: the piece beneath takes it.
    EXPECT_EQ(round.nodeAt({2, 2}), round.find(Query::anchor("under")));
    EXPECT_EQ(round.nodeAt({20, 20}), round.find(Query::anchor("dot")));
    EXPECT_EQ(round.nodeAt({20, 1}), round.find(Query::anchor("dot")));
}

TEST_F(CanvasFixture, DrawingOrderIsByZIndexThenAsWritten) {
    Node stack = zstack(
        {text("a"), text("b").zIndex(2), text("c").zIndex(-1), text("d"), text("e").zIndex(2)});
    EXPECT_EQ(drawingOrder(stack), (std::vector<std::size_t>{2, 0, 3, 1, 4}));
}

TEST_F(CanvasFixture, TheTreeKeepsTheStrokesNumbers) {
    Host host(shape({.shape = ShapeKind::roundedRectangle,
                     .cornerRadius = 8,
                     .stroke = platform::Color{0, 0, 0, 1},
                     .strokeWidth = 1,
                     .dash = {3, 2.5},
                     .dashPhase = 0.5,
                     .lineCap = LineCap::round,
                     .lineJoin = LineJoin::bevel,
                     .miterLimit = 4})
                  .anchor("edge"),
              time.mainLoop(), fonts);
    const Node *edge = host.find(Query::anchor("edge"));
    ASSERT_NE(edge, nullptr);
    const std::pair<const char *, Value> expected[] = {
        {"dashCount", 2.0},
        {"dash0", 3.0},
        {"dash1", 2.5},
        {"dashPhase", 0.5},
        {"lineCap", std::string("round")},
        {"lineJoin", std::string("bevel")},
        {"miterLimit", 4.0},
    };
    for (const auto &entry : expected) {
        const Value *value = edge->prop(entry.first);
        ASSERT_NE(value, nullptr) << entry.first;
        EXPECT_EQ(*value, entry.second) << entry.first;
    }
    // A solid mitred stroke names none of them.
    Host solid(shape({.stroke = platform::Color{0, 0, 0, 1}}).anchor("solid"), time.mainLoop(),
               fonts);
    const Node *plain = solid.find(Query::anchor("solid"));
    ASSERT_NE(plain, nullptr);
    for (const char *key : {"dashCount", "lineCap", "lineJoin", "miterLimit"}) {
        EXPECT_EQ(plain->prop(key), nullptr) << key;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
