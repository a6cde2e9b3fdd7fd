// The layout pass beyond stacks: canvases (pieces placed by their centres and moved by offsets,
// hit in z-order and by their hit shape), stroke numbers kept in the tree, layout priorities,
// views that fit, minimum scale factors, geometry readers and measured preferences settled within
// one layout, building again only what the layout's reports changed.
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

// Hosts run on this virtual main loop, so work put off to a later turn waits until a test calls
// runUntilIdle. That lets the tests tell what one layout settles by itself from what it leaves
// behind. Hosts are local to the tests and go before these members.
struct CanvasFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

// A filled shape of fixed size that can be found by its name. The tap handler does nothing, but
// gives the piece something to be hit for.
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
    // The canvas's own 200 x 100 plus 10 of padding on each side. Positions and offsets of the
    // pieces do not change it.
    EXPECT_EQ(host.fittingSize({}), (Size{220, 120}));
    host.layout({220, 120});
    // Frames are in the host's coordinates. "moved" has its centre at (60 - 30, 50 + 25) = (30,
    // 75), so its corner is at (25, 70). "shifted" starts centred at (110, 60), goes to (115, 55)
    // by its offset, and has its corner 4 points up and left of that, at (111, 51).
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
    // Before the offset the piece covered 106 to 114 across and 56 to 64 down, which holds this
    // point; now it starts at 111. The canvas does cover the point but is not returned, so empty
    // canvas is no hit.
    EXPECT_EQ(host.nodeAt({107, 62}), nullptr) << "where the shifted piece stood before its offset";
}

TEST_F(CanvasFixture, TheHighestZIndexIsHitFirstAndACircleIsHitOnlyInside) {
    // The three pieces share one frame, and the one with the highest index is written first, where
    // plain writing order would put it at the bottom.
    Node canvas = zstack({piece("top", 40, 40).zIndex(3), piece("middle", 40, 40).zIndex(1),
                          piece("plain", 40, 40)})
                      .frame(40, 40);
    Host host(std::move(canvas), time.mainLoop(), fonts);
    host.layout({40, 40});
    EXPECT_EQ(host.nodeAt({20, 20}), host.find(Query::anchor("top")));

    Host round(zstack({piece("under", 40, 40), piece("dot", 40, 40).contentShape("circle")}),
               time.mainLoop(), fonts);
    // The circle has its centre at (20, 20) and a radius of 20. The point (2, 2) is about 25.5
    // from the centre and so outside, while (20, 1) is 19 away and still inside.
    round.layout({40, 40});
    // The corner lies outside the circle: the piece beneath takes it.
    EXPECT_EQ(round.nodeAt({2, 2}), round.find(Query::anchor("under")));
    EXPECT_EQ(round.nodeAt({20, 20}), round.find(Query::anchor("dot")));
    EXPECT_EQ(round.nodeAt({20, 1}), round.find(Query::anchor("dot")));
}

TEST_F(CanvasFixture, DrawingOrderIsByZIndexThenAsWritten) {
    Node stack = zstack(
        {text("a"), text("b").zIndex(2), text("c").zIndex(-1), text("d"), text("e").zIndex(2)});
    // The result holds indices into the children, from the bottom up: c at -1, then a and d at 0,
    // then b and e at 2. Children with equal indices keep their written order, so the sort has to
    // be stable.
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
    // The dash lengths are spread over numbered properties, with dashCount telling how many there
    // are. Cap and join are kept by name, not by number.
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
    // A stroke property left at its default is absent from the tree, so whoever reads the tree has
    // to take a null here as the default.
    for (const char *key : {"dashCount", "lineCap", "lineJoin", "miterLimit"}) {
        EXPECT_EQ(plain->prop(key), nullptr) << key;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

// Caption text: 6 points a grapheme, lines 12 high.
Node caption(std::string content) {
    return text(std::move(content)).font(TextStyle::caption).lineLimit(1);
}

TEST_F(CanvasFixture, HigherPrioritiesAreOfferedTheRoomFirstLessWhatLowerOnesNeed) {
    struct Case {
        const char *name;
        // Nodes are made by functions because the table is const and each host takes over a fresh
        // tree.
        std::function<Node()> a;
        std::function<Node()> b;
        double aWidth;
        double bWidth;
    };
    // Both texts want 60 and share 90. Without priorities each gets 45. With b first, b takes its
    // full 60 and a is left 30. Where a must have 40, that is set aside before b is served, so b
    // gets 90 - 40 = 50.
    const Case cases[] = {
        {"equal", [] { return caption("aaaaaaaaaa"); }, [] { return caption("bbbbbbbbbb"); }, 45,
         45},
        {"b first", [] { return caption("aaaaaaaaaa"); },
         [] { return caption("bbbbbbbbbb").layoutPriority(1); }, 30, 60},
        {"b first, a keeps its least",
         [] { return caption("aaaaaaaaaa").frame({.minWidth = 40, .maxWidth = 60}); },
         [] { return caption("bbbbbbbbbb").layoutPriority(1); }, 40, 50},
    };
    for (const Case &c : cases) {
        Host host(hstack({.spacing = 0}, c.a().anchor("a"), c.b().anchor("b")), time.mainLoop(),
                  fonts);
        host.layout({90, 20});
        // The frame is the width the text was given, not a whole number of graphemes: 45 would be
        // seven and a half.
        EXPECT_EQ(host.find(Query::anchor("a"))->placedFrame.size.width, c.aWidth) << c.name;
        EXPECT_EQ(host.find(Query::anchor("b"))->placedFrame.size.width, c.bWidth) << c.name;
    }
}

TEST_F(CanvasFixture, AVerticalStackWithPrioritiesSharesItsHeightByThem) {
    // Shapes take whatever height they are offered, and 10 points when offered none.
    const auto fill = [] { return shape({}); };
    struct Case {
        const char *name;
        std::function<Node()> a;
        std::function<Node()> b;
        double aHeight;
        double bHeight;
    };
    // The height to share is 90. With no priority in the stack, both shapes take their ideal 10
    // and the rest stays empty. As soon as one child has a priority, the whole height is dealt
    // out, highest first, after setting aside what the lower ones need at least: 0 for a bare
    // shape, 40 for a minimum, 12 for a line of text. A child held at its maximum of 30 passes the
    // other 60 on.
    const Case cases[] = {
        {"no priorities: ideal heights", fill, fill, 10, 10},
        {"equal priorities", [&] { return fill().layoutPriority(1); },
         [&] { return fill().layoutPriority(1); }, 45, 45},
        {"b first", fill, [&] { return fill().layoutPriority(1); }, 0, 90},
        {"b first, a keeps its least", [&] { return fill().frame({.minHeight = 40}); },
         [&] { return fill().layoutPriority(1); }, 40, 50},
        {"b first, a text keeps its line", [] { return caption("aaaa"); },
         [&] { return fill().layoutPriority(1); }, 12, 78},
        {"a first, held at its ceiling, leaves the rest to b",
         [&] { return fill().frame({.maxHeight = 30}).layoutPriority(2); },
         [&] { return fill().layoutPriority(1); }, 30, 60},
    };
    for (const Case &c : cases) {
        Host host(vstack({.spacing = 0}, {c.a().anchor("a"), c.b().anchor("b")}), time.mainLoop(),
                  fonts);
        host.layout({40, 90});
        const Node *a = host.find(Query::anchor("a"));
        const Node *b = host.find(Query::anchor("b"));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Heights are compared exactly, so a share that was off by a rounding step would fail.
        EXPECT_EQ(a->placedFrame.size.height, c.aHeight) << c.name;
        EXPECT_EQ(b->placedFrame.size.height, c.bHeight) << c.name;
        // Stacked in order: b starts where a ends.
        EXPECT_EQ(b->placedFrame.origin.y, a->placedFrame.origin.y + c.aHeight) << c.name;
    }
}

TEST_F(CanvasFixture, AViewThatFitsOnBothAxesChecksTheWidthAndTheHeight) {
    // The candidates go from largest to smallest, because the first one that fits is shown.
    // Without an axis both are checked.
    const auto tree = [](bool both) {
        std::vector<Node> candidates;
        candidates.push_back(shape({}).frame(100, 50).anchor("big"));
        candidates.push_back(shape({}).frame(100, 20).anchor("flat"));
        candidates.push_back(shape({}).frame(40, 20).anchor("small"));
        return both ? viewThatFits(std::move(candidates))
                    : viewThatFits(Axis::horizontal, std::move(candidates));
    };
    // At 120 x 30 "big" is too high, so "flat" is shown if both axes count, but "big" if only the
    // width does. At 30 x 10 nothing fits and the last candidate is shown anyway.
    const struct {
        bool both;
        Size offered;
        const char *shown;
    } cases[] = {
        {true, {120, 60}, "big"},  {true, {120, 30}, "flat"}, {true, {50, 60}, "small"},
        {true, {30, 10}, "small"}, {false, {120, 30}, "big"}, {false, {50, 60}, "small"},
    };
    for (const auto &c : cases) {
        Host host(tree(c.both), time.mainLoop(), fonts);
        host.layout(c.offered);
        EXPECT_NE(host.find(Query::anchor(c.shown)), nullptr)
            << c.both << " " << c.offered.width << " x " << c.offered.height;
        // The candidates that were not chosen must be missing from the tree, not merely hidden,
        // since find would still return them.
        for (const char *other : {"big", "flat", "small"}) {
            if (std::string(other) != c.shown) {
                EXPECT_EQ(host.find(Query::anchor(other)), nullptr) << other;
            }
        }
    }
}

TEST_F(CanvasFixture, AMinimumScaleFactorShrinksATextUntilItFitsButNoFurther) {
    // At width 45 the scale is 45 / 60 = 0.75. At width 20 it would have to be a third, but the
    // factor stops it at 0.5, where the text is still 30 wide and gets cut.
    const struct {
        const char *content;
        double factor;
        double width;
        double scale;
    } cases[] = {
        // 10 graphemes at 6 points: 60 wide at full size.
        {"abcdefghij", 0.5, 60, 1},
        {"abcdefghij", 0.5, 45, 0.75},
        {"abcdefghij", 0.5, 20, 0.5},
    };
    for (const auto &c : cases) {
        Host host(text(c.content)
                      .font(TextStyle::caption)
                      .lineLimit(1)
                      .minimumScaleFactor(c.factor)
                      .anchor("label"),
                  time.mainLoop(), fonts);
        host.layout({c.width, 40});
        const Node *label = host.find(Query::anchor("label"));
        ASSERT_NE(label, nullptr);
        // The tolerance leaves room for a scale that is only approached, not hit exactly.
        EXPECT_NEAR(label->placedFontScale, c.scale, 0.002) << c.width;
        ASSERT_EQ(label->placedLines.size(), 1u);
        // Cut short only where even the smallest size does not fit.
        EXPECT_EQ(label->placedLines[0].text == c.content, c.scale * 60 <= c.width + 0.1)
            << c.width;
        // The line stays within the offered width even when the scale has reached its lower limit,
        // since the text is then cut.
        EXPECT_LE(label->placedLines[0].frame.size.width, c.width);
    }
    // Two lines allowed: it shrinks only as far as two lines need.
    Host twoLines(text("abcde fghij klmno")
                      .font(TextStyle::caption)
                      .lineLimit(2)
                      .minimumScaleFactor(0.5)
                      .anchor("label"),
                  time.mainLoop(), fonts);
    // At full size a line of 50 holds eight graphemes, so the three words of five would need three
    // lines, one more than allowed. The text has to shrink until two words share the first line.
    twoLines.layout({50, 40});
    const Node *label = twoLines.find(Query::anchor("label"));
    ASSERT_NE(label, nullptr);
    // "abcde fghij" (11 graphemes) on the first line needs 50 / 66 of the size.
    EXPECT_NEAR(label->placedFontScale, 50.0 / 66, 0.002);
    EXPECT_EQ(label->placedLines.size(), 2u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

// The casts cut off fractions, so the expected texts are exact only for whole sizes.
std::string sizeText(Size size) {
    return std::to_string(static_cast<int>(size.width)) + " x " +
           std::to_string(static_cast<int>(size.height));
}

TEST_F(CanvasFixture, AGeometryReadersContentIsBuiltWithTheOfferedSizeWithinOneLayout) {
    // Collects the size of each build, so a needless build shows as an extra entry even if the
    // final text is right.
    std::vector<Size> built;
    Host host(
        hstack({.spacing = 0}, text("title").frame(100, 20), geometryReader([&built](Size offered) {
                   built.push_back(offered);
                   return text(sizeText(offered)).anchor("inside");
               })),
        time.mainLoop(), fonts);
    host.layout({200, 100});
    ASSERT_NE(host.find(Query::anchor("inside")), nullptr);
    // The title takes 100 of the 200 points, and the reader is offered the other 100 at the full
    // height. At a window width of 150 it is offered 50.
    EXPECT_EQ(host.find(Query::anchor("inside"))->text(), "100 x 100");
    EXPECT_EQ(host.find(Query::anchor("inside"))->placedFrame.origin, (Point{100, 0}));
    host.layout({150, 100});
    EXPECT_EQ(host.find(Query::anchor("inside"))->text(), "50 x 100");
    // Built once for each size it is placed at, never at no size first; a layout at the same
    // size builds nothing.
    host.layout({150, 100});
    EXPECT_EQ(built, (std::vector<Size>{{100, 100}, {50, 100}}));
    time.runUntilIdle();
    // Running the loop afterwards must not build the content again, which would mean that the
    // layout had left work behind.
    EXPECT_EQ(built.size(), 2u);
}

TEST_F(CanvasFixture, AReaderIsBuiltAtNoSizeUntilALayoutOffersItOne) {
    std::vector<Size> built;
    Host host(vstack({.spacing = 0}, text("title"), geometryReader([&built](Size offered) {
                         built.push_back(offered);
                         return text(sizeText(offered)).anchor("inside");
                     })),
              time.mainLoop(), fonts);
    // The tree asked for before any layout holds the reader's content.
    ASSERT_NE(host.find(Query::anchor("inside")), nullptr);
    // Asking for a node forces the tree to be built, and with no layout so far the reader has no
    // size to give its content but zero. In the test above the layout came first, so no such build
    // took place.
    EXPECT_EQ(host.find(Query::anchor("inside"))->text(), "0 x 0");
    host.layout({80, 60});
    // The expected text is taken from the last recorded size, since the room left under the title
    // is not what is being checked.
    EXPECT_EQ(host.find(Query::anchor("inside"))->text(), sizeText(built.back()));
    EXPECT_EQ(built.front(), (Size{0, 0}));
    EXPECT_NE(built.back(), (Size{0, 0}));
}

TEST_F(CanvasFixture, NestedReadersAreBuiltAtTheirSizesWhereTheyArePlacedWithinOneLayout) {
    std::vector<Size> outerBuilt;
    std::vector<Size> inner;
    Host host(geometryReader([&outerBuilt, &inner](Size outer) {
                  outerBuilt.push_back(outer);
                  // The inner reader gets what the outer one leaves under the 20-point text: 100 -
                  // 20 = 80. The max keeps the height from going negative when the outer size is
                  // lower than 20, as it is for a build at no size.
                  return vstack({.spacing = 0}, text("top").frame(outer.width, 20),
                                geometryReader([&inner](Size offered) {
                                    inner.push_back(offered);
                                    return text(sizeText(offered)).anchor("inner");
                                }).frame(outer.width, std::max(0.0, outer.height - 20)));
              }),
              time.mainLoop(), fonts);
    // The host logs a layout that is cut off after too many passes, so an empty log shows that two
    // levels of readers settle before that limit.
    std::vector<std::string> log;
    host.setLog([&log](const std::string &line) { log.push_back(line); });
    host.layout({200, 100});
    ASSERT_NE(host.find(Query::anchor("inner")), nullptr);
    EXPECT_EQ(host.find(Query::anchor("inner"))->text(), "200 x 80");
    EXPECT_EQ(host.find(Query::anchor("inner"))->placedFrame.origin, (Point{0, 20}));
    EXPECT_EQ(inner.back(), (Size{200, 80}));
    // Each reader is built once, at the size it is placed at.
    EXPECT_EQ(outerBuilt, (std::vector<Size>{{200, 100}}));
    EXPECT_EQ(inner, (std::vector<Size>{{200, 80}}));
    EXPECT_TRUE(log.empty());
    // Settled: nothing is left for a later turn, and a layout at the same size builds nothing.
    const std::uint64_t builds = host.rebuildCount();
    const std::size_t made = inner.size();
    time.runUntilIdle();
    host.layout({200, 100});
    EXPECT_EQ(host.rebuildCount(), builds);
    EXPECT_EQ(inner.size(), made);
    // A new size builds both readers again: 60 - 20 leaves 40 for the inner one.
    host.layout({120, 60});
    EXPECT_EQ(host.find(Query::anchor("inner"))->text(), "120 x 40");
}

TEST_F(CanvasFixture, AStateALayoutReportChangesBuildsItsComponentAgainNotTheTreeAroundIt) {
    // These count how often each component's body runs, which shows how far a rebuild reaches.
    int outerBodies = 0;
    int innerBodies = 0;
    int siblingBodies = 0;
    Host host(
        component("outer",
                  [&](Context &) {
                      ++outerBodies;
                      return vstack(
                          {.spacing = 0},
                          component(
                              "sibling",
                              [&](Context &ctx) {
                                  ++siblingBodies;
                                  State<int> kept = ctx.state<int>("kept", 7);
                                  return text("kept " + std::to_string(kept.get())).anchor("kept");
                              }),
                          component("inner", [&](Context &ctx) {
                              ++innerBodies;
                              State<double> width = ctx.state<double>("width", 0);
                              return vstack(
                                  {.spacing = 0},
                                  text("width " + std::to_string(static_cast<int>(width.get())))
                                      .anchor("width"),
                                  shape({}).frame(40, 10).onGeometry([width](Rect frame) mutable {
                                      // The comparison lets the layout settle. The first report
                                      // changes 0 to 40 and causes a second build; the report
                                      // after that build is 40 again and sets nothing.
                                      if (width.get() != frame.size.width) {
                                          width.set(frame.size.width);
                                      }
                                  }));
                          }));
                  }),
        time.mainLoop(), fonts);
    host.layout({200, 100});
    EXPECT_EQ(host.find(Query::anchor("width"))->text(), "width 40");
    EXPECT_EQ(host.find(Query::anchor("kept"))->text(), "kept 7");
    EXPECT_EQ(outerBodies, 1);
    EXPECT_EQ(siblingBodies, 1);
    // One build with the initial width 0 and one after the reported 40, both inside the single
    // layout call. The parent and the sibling ran once.
    EXPECT_EQ(innerBodies, 2);
    // The rebuilt part is laid out with the rest: its new text has its frame.
    EXPECT_GT(host.find(Query::anchor("width"))->placedFrame.size.width, 0);
    time.runUntilIdle();
    EXPECT_EQ(innerBodies, 2);
    // Anything else asking for a rebuild still builds the whole tree.
    host.invalidate();
    time.runUntilIdle();
    EXPECT_EQ(outerBodies, 2);
    EXPECT_EQ(siblingBodies, 2);
    // The state outlives a rebuild of the whole tree: the width still reads 40, not its initial 0.
    EXPECT_EQ(host.find(Query::anchor("width"))->text(), "width 40");
}

// Every node's frames and lines, by identity, as a layout left them.
std::vector<std::string> placements(const Node &node) {
    std::vector<std::string> out;
    // A lambda cannot call itself by name, so it goes through a std::function. Parents come before
    // their children, which gives equal trees equal lists.
    const std::function<void(const Node &)> visit = [&](const Node &n) {
        const auto rect = [](Rect r) {
            // std::to_string writes six decimals, so frames that differ by less than that compare
            // as equal.
            return std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + " " +
                   std::to_string(r.size.width) + "x" + std::to_string(r.size.height);
        };
        // The identity leads the line, so a node that was replaced by another at the same place
        // shows up as a difference too.
        std::string line = n.identity + " " + rect(n.placedFrame) + " in " + rect(n.placedContent);
        for (const TextLine &l : n.placedLines) {
            line += " [" + l.text + " " + rect(l.frame) + "]";
        }
        out.push_back(std::move(line));
        for (const Node &child : n.children) {
            visit(child);
        }
    };
    visit(node);
    return out;
}

TEST_F(CanvasFixture, ALayoutSettledInSeveralPassesPlacesEveryNodeAsAFreshLayoutDoes) {
    // A reader first measured empty, then built with wrapping text that grows the stack around
    // it; a view that fits inside it; a component that a reported frame builds again; and
    // siblings that nothing changes. Later passes keep what did not change: whatever they keep
    // must be what a layout of the settled tree from scratch gives.
    Node root = component("page", [](Context &) {
        return vstack(
            {.align = Alignment::leading, .spacing = 4}, text("header").anchor("header"),
            hstack({.spacing = 6}, text("left").frame(40, 20), text("right side")),
            geometryReader([](Size offered) {
                std::string words;
                // One word for every 10 points offered: a width of 160 gives 16 words, and a
                // reader built at no size has none. The text's height therefore depends on the
                // offered width.
                for (int i = 0; i < static_cast<int>(offered.width / 10); ++i) {
                    words += "word ";
                }
                return vstack(
                    {.align = Alignment::leading, .spacing = 2}, text(words).anchor("wrapped"),
                    viewThatFits(Axis::horizontal,
                                 {text("a long line of text here"), text("short")}),
                    component("echo", [](Context &ctx) {
                        State<double> seen = ctx.state<double>("seen", 0);
                        // The reported width feeds the shape's height and not its width: a seen
                        // width of 160 makes it 160 / 4 + 5 = 45 high. The report therefore
                        // changes the layout around it, but the next one brings the same width and
                        // the loop ends.
                        return vstack({.spacing = 0},
                                      text("seen " + std::to_string(static_cast<int>(seen.get())))
                                          .anchor("seen"),
                                      shape({})
                                          .frame({.height = seen.get() / 4 + 5})
                                          .onGeometry([seen](Rect frame) mutable {
                                              if (seen.get() != frame.size.width) {
                                                  seen.set(frame.size.width);
                                              }
                                          }));
                    }));
            }),
            text("footer").anchor("footer"));
    });
    // Each window size gets its own host with a copy of the tree, so no state or placement carries
    // over from the window before.
    for (const Size window : {Size{160, 300}, Size{97, 240}, Size{300, 120}}) {
        Host host(root, time.mainLoop(), fonts);
        host.layout(window);
        // Taken right after the first layout, before the loop has had a turn, so it holds what the
        // passes alone achieved.
        const std::vector<std::string> settled = placements(host.tree());
        const std::uint64_t builds = host.rebuildCount();
        // Nothing is left for a later turn, and a layout at the same size of the same tree,
        // which keeps nothing from before, places every node where the passes did.
        time.runUntilIdle();
        host.layout(window);
        EXPECT_EQ(host.rebuildCount(), builds) << window.width;
        EXPECT_EQ(placements(host.tree()), settled) << window.width;
        ASSERT_NE(host.find(Query::anchor("seen")), nullptr);
        // Still reading 0 would mean that no report had arrived, and the comparison above would
        // have said nothing about layouts of several passes.
        EXPECT_NE(host.find(Query::anchor("seen"))->text(), "seen 0") << window.width;
    }
}

TEST_F(CanvasFixture, ALayoutThatFeedsItselfIsCutAfterThreePassesAndLogged) {
    Node root = component("grower", [](Context &ctx) {
        // The report asks for one point more than it was given, so this component has no settled
        // state.
        State<double> width = ctx.state<double>("width", 10);
        return shape({})
            .frame(width.get(), 10)
            .anchor("grower")
            .onGeometry([width](Rect frame) mutable { width.set(frame.size.width + 1); });
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    std::vector<std::string> log;
    host.setLog([&log](const std::string &line) { log.push_back(line); });
    // Builds the tree before the count is taken, so the first build is not counted among the
    // layout's rebuilds.
    host.tree();
    const std::uint64_t before = host.rebuildCount();
    host.layout({200, 100});
    // The first pass places 10 and reports 11, the second places 11 and reports 12, the third
    // places 12 and reports 13. Between three passes lie two rebuilds, and the frame stays at 12.
    EXPECT_EQ(host.rebuildCount() - before, 2u);
    EXPECT_EQ(host.find(Query::anchor("grower"))->placedFrame.size.width, 12);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log.front().find("3 passes"), std::string::npos) << log.front();
    // What is left waits for the next turn's rebuild.
    time.runUntilIdle();
    // One more rebuild takes up the pending 13. No layout follows it here, so nothing is reported
    // and the loop goes idle.
    EXPECT_EQ(host.rebuildCount() - before, 3u);
}

TEST_F(CanvasFixture, AMeasuredHeightIsRoundedUpAndTheLargestWinsOrTheDefaultWhenNoneReports) {
    // The default is -1 and values are combined by the larger one. The key is static, so the
    // lambdas below can use it without capturing it.
    static const PreferenceKey<double> tallest{"tallest", -1,
                                               [](double a, double b) { return std::max(a, b); }};
    Node root = component("rows", [](Context &ctx) {
        // Starts at -2, apart from the key's default of -1, so "heard -1" can only come from a
        // reported change and not from the initial state.
        State<double> heard = ctx.state<double>("heard", -2);
        State<bool> shown = ctx.state<bool>("shown", true);
        std::vector<Node> rows;
        rows.push_back(
            text("heard " + std::to_string(static_cast<int>(heard.get()))).anchor("heard"));
        rows.push_back(button("Hide", [shown]() mutable { shown.set(false); }));
        if (shown.get()) {
            // Rounded up, the heights are 11, 21 and 15, and the largest is 21. Without rounding,
            // the cast in the text would turn 20.4 into 20.
            for (const double height : {10.2, 20.4, 15.0}) {
                rows.push_back(
                    shape({}).frame(40, height).measuredPreference(tallest, [](Size size) {
                        return std::ceil(size.height);
                    }));
            }
        }
        return vstack({}, std::move(rows))
            .onPreferenceChange(tallest,
                                [heard](const double &value) mutable { heard.set(value); });
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({200, 200});
    EXPECT_EQ(host.find(Query::anchor("heard"))->text(), "heard 21");
    ASSERT_TRUE(host.click(Query::label("Hide")));
    // The click sets the state, and the rebuild without the shapes is due on the next turn, so the
    // loop has to run before the layout.
    time.runUntilIdle();
    host.layout({200, 200});
    // With no row left to report, the listener hears the key's default instead of keeping the old
    // 21.
    EXPECT_EQ(host.find(Query::anchor("heard"))->text(), "heard -1");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
