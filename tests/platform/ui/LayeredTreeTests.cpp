// Views carried beside a node: overlays and backgrounds at an alignment, safe-area bars that take
// room only while there, popovers beside their node with a binding cleared on closing; clipping
// to a shape; focusable nodes; the accessibility elements with traits and children.
#include "platform/graphics/DrawnSymbols.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"
#include "platform/ui/HtmlRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;
using Phase = Host::PointerPhase;

// A fresh fixture is built for each test, so the clock, fonts and symbols start anew every time.
// Hosts borrow the time's main loop and the fonts; being locals of a test body, they are gone
// before these members are destroyed.
struct LayeredFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
    platform::DrawnSymbols symbols;
    // Built from symbols, so it has to stay declared after it: members are initialised in
    // declaration order.
    HtmlRenderer renderer{symbols};
};

TEST_F(LayeredFixture, OverlaysAndBackgroundsSitAtTheirAlignmentAndKeepTheNodesSize) {
    // Body text: 7.8 points a grapheme, lines 15.6 high; "ab" is 15.6 × 15.6.
    const struct {
        const char *name;
        bool behind;
        UnitPoint align;
        // Top-left corner of the carried text inside the 100 × 50 base: the free room is 84.4
        // across and 34.4 down, multiplied by the alignment. The centre takes half of each, giving
        // 42.2 and 17.2.
        Point expected;
    } cases[] = {
        {"over, top trailing", false, {1, 0}, {84.4, 0}},
        {"over, centre", false, UnitPoint::center(), {42.2, 17.2}},
        {"behind, bottom leading", true, {0, 1}, {0, 34.4}},
    };
    for (const auto &c : cases) {
        // The nodes are moved into the tree, so each case builds its own.
        Node base = shape({}).frame(100, 50).anchor("base");
        Node carried = text("ab").anchor("carried");
        Node root = vstack({},
                           c.behind ? std::move(base).background(std::move(carried), c.align)
                                    : std::move(base).overlay(std::move(carried), c.align),
                           text("below").anchor("below"));
        Host host(std::move(root), time.mainLoop(), fonts);
        host.layout({100, 200});
        EXPECT_EQ(host.find(Query::anchor("base"))->placedFrame, (Rect{{0, 0}, {100, 50}}))
            << c.name;
        const Rect carriedFrame = host.find(Query::anchor("carried"))->placedFrame;
        EXPECT_NEAR(carriedFrame.origin.x, c.expected.x, 1e-9) << c.name;
        EXPECT_NEAR(carriedFrame.origin.y, c.expected.y, 1e-9) << c.name;
        // The base ends at 50 and the stack leaves 8 before the next row. A carried view that
        // counted towards the node's size would push this text elsewhere.
        EXPECT_NEAR(host.find(Query::anchor("below"))->placedFrame.origin.y, 58, 1e-9) << c.name;
    }
}

TEST_F(LayeredFixture, AnOverlayTakesThePointerOverItsNodeAndABackgroundUnderIt) {
    // Shared by both passes of the loop below, so the final check also covers the order: the
    // overlay's button first, then the base's.
    std::vector<std::string> clicked;
    // Both buttons are 100 × 50 and cover each other completely, so only which one lies in front
    // can decide who gets the pointer.
    const auto make = [&](bool behind) {
        Node base = button("Base", [&clicked] { clicked.push_back("base"); }).frame(100, 50);
        Node carried =
            button("Carried", [&clicked] { clicked.push_back("carried"); }).frame(100, 50);
        return behind ? std::move(base).background(std::move(carried))
                      : std::move(base).overlay(std::move(carried));
    };
    for (const bool behind : {false, true}) {
        Host host(make(behind), time.mainLoop(), fonts);
        host.layout({100, 50});
        const Node *hit = host.nodeAt({50, 25});
        ASSERT_NE(hit, nullptr);
        host.click(*hit);
        // The indices are those of the children: 0 is the base and 1 the carried view, whichever
        // way it is attached. A background is drawn first, so the base ends up in front of it.
        EXPECT_EQ(drawingOrder(host.tree()),
                  behind ? (std::vector<std::size_t>{1, 0}) : (std::vector<std::size_t>{0, 1}));
    }
    EXPECT_EQ(clicked, (std::vector<std::string>{"carried", "base"}));
}

TEST_F(LayeredFixture, ASafeAreaBarTakesRoomAtItsEdgeOnlyWhileItIsThere) {
    const struct {
        const char *name;
        Edge edge;
        bool present;
        // What is left for the content: at the bottom edge 100 - 15.6 - 4 = 80.4 high, at the
        // leading edge 200 - 23.4 - 4 = 172.6 wide and starting at 27.4. An absent bar takes back
        // its spacing too, so the content has the full 200 × 100.
        Rect content;
        // The bar keeps its own size and is centred along its edge: (200 - 23.4) / 2 = 88.3 across
        // for top and bottom, (100 - 15.6) / 2 = 42.2 down for the sides.
        Rect bar;
    } cases[] = {
        // "bar" is 23.4 × 15.6; 4 points of spacing.
        {"bottom", Edge::bottom, true, {{0, 0}, {200, 80.4}}, {{88.3, 84.4}, {23.4, 15.6}}},
        {"top", Edge::top, true, {{0, 19.6}, {200, 80.4}}, {{88.3, 0}, {23.4, 15.6}}},
        {"leading", Edge::leading, true, {{27.4, 0}, {172.6, 100}}, {{0, 42.2}, {23.4, 15.6}}},
        {"trailing", Edge::trailing, true, {{0, 0}, {172.6, 100}}, {{176.6, 42.2}, {23.4, 15.6}}},
        {"absent", Edge::bottom, false, {{0, 0}, {200, 100}}, {}},
    };
    for (const auto &c : cases) {
        // An absent bar is still handed to safeAreaInset, as an empty node without an anchor.
        Node bar = c.present ? text("bar").anchor("bar") : empty();
        Host host(shape({}).anchor("content").safeAreaInset(c.edge, std::move(bar), 4),
                  time.mainLoop(), fonts);
        host.layout({200, 100});
        const Rect content = host.find(Query::anchor("content"))->placedFrame;
        EXPECT_NEAR(content.origin.x, c.content.origin.x, 1e-9) << c.name;
        EXPECT_NEAR(content.origin.y, c.content.origin.y, 1e-9) << c.name;
        EXPECT_NEAR(content.size.width, c.content.size.width, 1e-9) << c.name;
        EXPECT_NEAR(content.size.height, c.content.size.height, 1e-9) << c.name;
        // Without a bar there is no "bar" anchor to find, and the result of find is dereferenced
        // unchecked.
        if (c.present) {
            // Hides the outer bar, which was moved into the host and must not be read any more.
            const Rect bar = host.find(Query::anchor("bar"))->placedFrame;
            EXPECT_NEAR(bar.origin.x, c.bar.origin.x, 1e-9) << c.name;
            EXPECT_NEAR(bar.origin.y, c.bar.origin.y, 1e-9) << c.name;
        }
    }
    // Measured, the bar adds its height and the spacing.
    Host measured(text("ab").safeAreaInset(Edge::bottom, text("bar"), 4), time.mainLoop(), fonts);
    EXPECT_NEAR(measured.fittingSize({}).height, 15.6 + 4 + 15.6, 1e-9);
    // Across the edge the wider of the two counts: "bar" at 23.4 against "ab" at 15.6.
    EXPECT_NEAR(measured.fittingSize({}).width, 23.4, 1e-9);
}

TEST_F(LayeredFixture, AClipShapeCutsOffHitsOutsideIt) {
    const struct {
        ShapeKind shape;
        // Only the rounded rectangle is given one here; the other shapes pass 0.
        double radius;
        Point at;
        // A point near a corner hits when it is within the radius of that corner's centre. For
        // radius 20, (2, 2) is about 25.5 from (20, 20) and misses, while (20, 2) is 18 away and
        // hits. The circle has radius 50: (8, 8) is about 59.4 from the middle.
        bool hits;
    } cases[] = {
        {ShapeKind::rectangle, 0, {1, 1}, true},
        {ShapeKind::circle, 0, {50, 50}, true},
        {ShapeKind::circle, 0, {8, 8}, false},
        {ShapeKind::roundedRectangle, 20, {2, 2}, false},
        {ShapeKind::roundedRectangle, 20, {20, 2}, true},
        {ShapeKind::roundedRectangle, 20, {97, 97}, false},
        // A capsule's ends are half circles of the shorter side.
        {ShapeKind::capsule, 0, {3, 3}, false},
        {ShapeKind::capsule, 0, {50, 1}, true},
    };
    for (const auto &c : cases) {
        // The button fills the whole 100 × 100, so a miss can only come from the clip.
        Host host(zstack({button("Inside", [] {}).frame(100, 100)})
                      .frame(100, 100)
                      .clipShape(c.shape, c.radius),
                  time.mainLoop(), fonts);
        host.layout({100, 100});
        EXPECT_EQ(host.nodeAt(c.at) != nullptr, c.hits)
            << static_cast<int>(c.shape) << " at " << c.at.x << "," << c.at.y;
    }
    // The renderer clips the subtree's boxes the same way.
    Host host(zstack({text("ab")}).frame(100, 40).clipShape(ShapeKind::capsule), time.mainLoop(),
              fonts);
    // The radius in the markup comes from the placed size, half of the shorter side of 40, so
    // layout has to run before rendering.
    host.layout({100, 40});
    EXPECT_NE(renderer.render(host.tree()).html.find("clip-path:inset(0 round 20px)"),
              std::string::npos);
}

// A 40 × 20 anchor centred at (x, 150) of a 400 × 300 window, with a 124 × 54 popover.
Node anchored(Binding<bool> shown, Edge edge, double x) {
    // The position is the anchor's centre, so it spans x - 20 to x + 20 and 140 to 160.
    return zstack(
               {shape({})
                    .frame(40, 20)
                    .anchor("anchor")
                    .popover(shown, edge, button("Inside", [] {}).frame(100, 30).anchor("inside"))
                    .position(x, 150)})
        .frame(400, 300);
}

TEST_F(LayeredFixture, APopoverSitsBeyondItsEdgeOfTheNodeHeldInTheWindow) {
    const struct {
        Edge edge;
        double x;
        // The popover stands 10 off the anchor and is centred on it along the edge: below, x is
        // 200 - 62 = 138 and y is 160 + 10 = 170; above, y is 140 - 10 - 54 = 76. The last two
        // cases would leave the window, at x 420 and -52, and are pushed back to 400 - 124 = 276
        // and to 0 rather than moved to the opposite edge.
        Point expected;
    } cases[] = {
        {Edge::bottom, 200, {138, 170}},   {Edge::top, 200, {138, 76}},
        {Edge::leading, 200, {46, 123}},   {Edge::trailing, 200, {230, 123}},
        {Edge::trailing, 390, {276, 123}}, {Edge::bottom, 10, {0, 170}},
    };
    for (const auto &c : cases) {
        Host host(anchored(Binding<bool>::constant(true), c.edge, c.x), time.mainLoop(), fonts);
        host.layout({400, 300});
        std::vector<const Node *> found = host.findAll(Query::anchor("inside"));
        ASSERT_EQ(found.size(), 1u);
        // The content's node carries the card's padding of 12 and its plate.
        const Rect card = found.front()->placedFrame;
        EXPECT_NEAR(card.origin.x, c.expected.x, 1e-9) << static_cast<int>(c.edge);
        EXPECT_NEAR(card.origin.y, c.expected.y, 1e-9) << static_cast<int>(c.edge);
        EXPECT_NEAR(card.size.width, 124, 1e-9);
        EXPECT_NEAR(card.size.height, 54, 1e-9);
        EXPECT_FALSE(host.presentsSheet()) << "a popover leaves the window's filter on";
    }
}

TEST_F(LayeredFixture, APopoverClosesOnEscapeOrAPressOutsideAndClearsItsBinding) {
    // Held by shared pointer because both closures of the binding, and every copy of them, must
    // see the same flag as the test.
    auto shown = std::make_shared<bool>(true);
    Binding<bool> binding{[shown] { return *shown; }, [shown](bool now) { *shown = now; }};
    Host host(
        component("page", [binding](Context &) { return anchored(binding, Edge::bottom, 200); }),
        time.mainLoop(), fonts);
    // The flag is set behind the host's back, so the host is told to rebuild, the loop runs the
    // rebuild, and a layout gives the popover its frame. Each way of closing clears the flag,
    // hence a call before each one.
    const auto reopen = [&] {
        *shown = true;
        host.invalidate();
        time.runUntilIdle();
        host.layout({400, 300});
    };
    reopen();
    // Inside, the pointer reaches the popover's own controls and leaves it open.
    const Rect inside = host.find(Query::anchor("inside"))->placedFrame;
    EXPECT_EQ(host.nodeAt({inside.midX(), inside.midY()}), host.find(Query::anchor("inside")));
    host.pointer(Phase::press, {inside.midX(), inside.midY()});
    EXPECT_TRUE(*shown);

    // (5, 5) lies outside both the popover and its anchor. The press counts as handled even though
    // it meets no control.
    EXPECT_TRUE(host.pointer(Phase::press, {5, 5}));
    EXPECT_FALSE(*shown);
    reopen();
    EXPECT_TRUE(host.key(platform::KeyCode::escape));
    EXPECT_FALSE(*shown);
    reopen();
    EXPECT_TRUE(host.closePopover());
    EXPECT_FALSE(*shown);
    // With the flag now false, a rebuild takes the content out of the tree, which the two checks
    // below rely on.
    host.invalidate();
    time.runUntilIdle();
    EXPECT_FALSE(host.closePopover()) << "none is presented";
    EXPECT_EQ(host.find(Query::anchor("inside")), nullptr);
}

TEST_F(LayeredFixture, AFocusableNodeTakesTheFocusOnAClickAndThenHearsKeys) {
    std::vector<std::uint16_t> heard;
    Host host(component("canvas",
                        [&heard](Context &ctx) {
                            // The focus state comes from the component's context, which is why the
                            // shape is wrapped in a component.
                            FocusState<bool> focus = ctx.focusState<bool>("focus");
                            return shape({})
                                .frame(50, 50)
                                .onKeyPress([&heard](const KeyPress &press) {
                                    heard.push_back(press.keyCode);
                                    return true;
                                })
                                .focused(focus, true)
                                .focusable()
                                .anchor("canvas");
                        }),
              time.mainLoop(), fonts);
    host.layout({50, 50});
    EXPECT_FALSE(host.key(platform::KeyCode::leftArrow)) << "not focused yet";
    const Node *hit = host.nodeAt({25, 25});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(host.click(*hit));
    // Lets the work queued by the click finish before the next key is sent.
    time.runUntilIdle();
    EXPECT_TRUE(host.key(platform::KeyCode::leftArrow));
    // A single entry also shows that the key sent before the click never reached the handler.
    EXPECT_EQ(heard, (std::vector<std::uint16_t>{platform::KeyCode::leftArrow}));
    // Drawn without the focus ring.
    host.layout({50, 50});
    const std::string html = renderer.render(host.tree()).html;
    // Matches the two attributes side by side, so it depends on the order in which the renderer
    // writes them.
    EXPECT_NE(html.find("tabindex=\"0\" data-focus-effect=\"none\""), std::string::npos);
    EXPECT_NE(html.find("outline:none;"), std::string::npos);
}

TEST_F(LayeredFixture, AccessibilityElementsCarryTraitsAndCombineContainOrIgnoreChildren) {
    using Trait = AccessibilityTrait;
    Host host(vstack({}, text("Title").accessibilityAddTraits(Trait::header),
                     hstack({}, image("star"), text("Five"), button("stars", [] {}))
                         .accessibilityElement(AccessibilityChildren::combine),
                     hstack({}, text("A"), text("B"))
                         .accessibilityElement(AccessibilityChildren::contain)
                         .accessibilityLabel("Group"),
                     hstack({}, text("left out"))
                         .accessibilityElement(AccessibilityChildren::ignore)
                         .accessibilityLabel("Only"),
                     text("row")
                         .accessibilityAddTraits(Trait::selected)
                         .accessibilityAddTraits(Trait::button),
                     text("gone").accessibilityHidden()),
              time.mainLoop(), fonts);
    // Label, traits, children. Combining joins the labels with a comma, skips the image and takes
    // over the button's trait; containing keeps the texts as children; ignoring drops them and
    // leaves the given label. Traits added one after another accumulate, the hidden text has no
    // entry, and neither has the outer stack.
    const std::vector<AccessibleNode> expected{
        {"Title", {Trait::header}, {}},
        {"Five, stars", {Trait::button}, {}},
        {"Group", {}, {{"A", {}, {}}, {"B", {}, {}}}},
        {"Only", {}, {}},
        {"row", {Trait::selected, Trait::button}, {}},
    };
    // Compared before any layout, so the elements do not depend on placed frames.
    EXPECT_EQ(host.accessibilityElements(), expected);
    host.layout({300, 300});
    const std::string html = renderer.render(host.tree()).html;
    // Only "row" has both traits; the combined element is a button but not selected, so it cannot
    // satisfy this.
    EXPECT_NE(html.find("role=\"button\" aria-selected=\"true\""), std::string::npos);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
