// Pointer gestures on the tree: a press that moves is a drag past its minimum distance and a tap
// otherwise; locations in local, global and named spaces; gesture state reset on the release and
// on a cancel; a drag that keeps its node across rebuilds; continuous hover; onChange after the
// build; accessibility actions with their answers.
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;
using Phase = Host::PointerPhase;

// A host made in a test body is given this loop and these fonts, and as a local it is destroyed
// before the fixture's members.
struct GestureFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

std::string at(Point p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// A 100 × 40 handle at (50, 30) of a 200 × 100 canvas named "canvas", itself 10 points in.
Node canvasWith(DragGesture drag) {
    // position places the centre: 100 - 100 / 2 = 50 across and 50 - 40 / 2 = 30 down. The space
    // is named before the padding is put on, so its origin is the canvas's own corner, at (10, 10)
    // of the root, and not the corner of the padding.
    return zstack({shape({})
                       .frame(100, 40)
                       .position(100, 50)
                       .gesture(std::move(drag))
                       .anchor("handle")})
        .frame(200, 100)
        .coordinateSpace("canvas")
        .padding(10);
}

// The drag starts strictly beyond the minimum: a move of exactly 4 is a tap, one of 4.5 a drag.
// With a minimum of 0 a press that stays put is still a tap. A gesture hears either tap or changed
// and ended, and reset comes last in both.
TEST_F(GestureFixture, APressThatMovesPastTheMinimumDistanceIsADragAndOtherwiseATap) {
    const struct {
        double minimum;
        double dx;
        const char *heard;
    } cases[] = {
        {4, 4, "tap reset"},
        {4, 4.5, "changed ended reset"},
        {0, 0, "tap reset"},
        {0, 0.5, "changed ended reset"},
        // Beyond what the pointer can tell apart: held at 4.
        {10, 4.5, "changed ended reset"},
    };
    for (const auto &c : cases) {
        std::string heard;
        DragGesture drag{.minimumDistance = c.minimum,
                         .changed = [&heard](const DragValue &) { heard += "changed "; },
                         .ended = [&heard](const DragValue &) { heard += "ended "; },
                         .tap = [&heard] { heard += "tap "; },
                         .reset = [&heard] { heard += "reset"; }};
        Host host(canvasWith(std::move(drag)), time.mainLoop(), fonts);
        // The canvas and its padding come to 220 × 120, so the handle covers x 60 to 160 and y 40
        // to 80, and the press at (70, 50) falls inside it.
        host.layout({220, 120});
        ASSERT_TRUE(host.pointer(Phase::press, {70, 50}));
        host.pointer(Phase::move, {70 + c.dx, 50});
        host.pointer(Phase::release, {70 + c.dx, 50});
        EXPECT_EQ(heard, c.heard) << c.minimum << " " << c.dx;
    }
}

TEST_F(GestureFixture, ATapIsToldWhereThePressWasInTheGesturesSpace) {
    const struct {
        double minimum;
        double dx;
        std::optional<Point> tappedAt;
    } cases[] = {
        // The handle's frame starts at (60, 40) of the root: the press at (70, 50) is (10, 10).
        {0, 0, Point{10, 10}},
        {4, 3, Point{10, 10}},
        // A drag is no tap.
        {0, 0.5, std::nullopt},
    };
    for (const auto &c : cases) {
        std::optional<DragValue> tapped;
        int taps = 0;
        DragGesture drag{.minimumDistance = c.minimum,
                         .tap = [&taps] { ++taps; },
                         .tapAt = [&tapped](const DragValue &v) { tapped = v; }};
        Host host(canvasWith(std::move(drag)), time.mainLoop(), fonts);
        host.layout({220, 120});
        ASSERT_TRUE(host.pointer(Phase::press, {70, 50}));
        // In the second case this moves by 3, short of the minimum of 4. The tap is told the place
        // of the press, (10, 10), and not where the pointer was let go, (13, 10), with a
        // translation of zero.
        host.pointer(Phase::move, {70 + c.dx, 50});
        host.pointer(Phase::release, {70 + c.dx, 50});
        EXPECT_EQ(tapped.has_value(), c.tappedAt.has_value()) << c.minimum << " " << c.dx;
        EXPECT_EQ(taps, c.tappedAt ? 1 : 0);
        if (tapped && c.tappedAt) {
            EXPECT_EQ(at(tapped->location), at(*c.tappedAt));
            EXPECT_EQ(at(tapped->startLocation), at(*c.tappedAt));
            EXPECT_EQ(tapped->translation, (Size{0, 0}));
        }
    }
}

// The pointer goes from (70, 50) to (100, 45) of the root. Taking off the handle's (60, 40) gives
// (10, 10) and (40, 5); taking off the canvas's (10, 10) gives (60, 40) and (90, 35). The spaces
// differ by an offset alone, so the translation is (30, -5) in all three.
TEST_F(GestureFixture, LocationsAndTranslationsAreInTheGesturesSpace) {
    const struct {
        CoordinateSpace space;
        Point start;
        Point location;
    } cases[] = {
        // The handle's frame starts at (60, 40) of the root; the canvas at (10, 10).
        {CoordinateSpace::local(), {10, 10}, {40, 5}},
        {CoordinateSpace::global(), {70, 50}, {100, 45}},
        {CoordinateSpace::named("canvas"), {60, 40}, {90, 35}},
    };
    for (const auto &c : cases) {
        std::vector<DragValue> values;
        DragGesture drag{.space = c.space,
                         .changed = [&values](const DragValue &v) { values.push_back(v); },
                         .ended = [&values](const DragValue &v) { values.push_back(v); }};
        Host host(canvasWith(std::move(drag)), time.mainLoop(), fonts);
        host.layout({220, 120});
        host.pointer(Phase::press, {70, 50});
        // Shift is passed with the move and not with the release, so it is looked for in
        // values[0], the value the move adds.
        host.pointer(Phase::move, {100, 45}, platform::Modifier::shift);
        host.pointer(Phase::release, {100, 45});
        ASSERT_EQ(values.size(), 2u) << c.space.name;
        for (const DragValue &value : values) {
            EXPECT_EQ(at(value.startLocation), at(c.start)) << c.space.name;
            EXPECT_EQ(at(value.location), at(c.location)) << c.space.name;
            EXPECT_EQ(value.translation, (Size{30, -5})) << c.space.name;
        }
        EXPECT_TRUE(values[0].modifiers.contains(platform::Modifier::shift));
    }
}

// A 200-wide page: a 20-high header over a 100-high scroll area ("area") whose content
// ("page") is three 100-high panels, A, B and C; each tells where it was tapped, in that space.
Node scrolledPage(const CoordinateSpace &space, std::string &heard) {
    const auto panel = [&space, &heard](std::string name) {
        return shape({}).frame(200, 100).gesture(
            {.space = space,
             .tapAt = [&heard, name](const DragValue &v) { heard = name + "@" + at(v.location); }});
    };
    // With no spacing the header takes y 0 to 20 and the area 20 to 120. The space "page" is named
    // on the stack inside the scroll, so it moves with the content: B's middle is (50, 150) there
    // however far the area is scrolled.
    return vstack(
        {.spacing = 0},
        {panel("H").frame(200, 20),
         scroll(
             vstack({.spacing = 0}, {panel("A"), panel("B"), panel("C")}).coordinateSpace("page"))
             .frame(200, 100)
             .anchor("area")});
}

// A press in the area is carried into the content by taking off the header's 20 and adding the
// offset. (50, 70) with an offset of 100 gives 70 - 20 + 100 = 150, which is 50 into B; (50, 30)
// with 250 gives 260, 60 into C. In global space the place stays that of the pointer, (50, 70).
TEST_F(GestureFixture, APressInAScrolledAreaReachesTheContentShownThereAndIsToldItsPlace) {
    const struct {
        CoordinateSpace space;
        const char *area; // "area": the scroll area's identity; otherwise taken as it is
        Point offset;
        Point press;
        const char *heard;
    } cases[] = {
        {CoordinateSpace::local(), "", {}, {50, 70}, "A@50,50"},
        // Scrolled by 100, the point shows B's middle; by 250, C's upper part.
        {CoordinateSpace::local(), "area", {0, 100}, {50, 70}, "B@50,50"},
        {CoordinateSpace::local(), "area", {0, 250}, {50, 30}, "C@50,60"},
        {CoordinateSpace::named("page"), "area", {0, 100}, {50, 70}, "B@50,150"},
        {CoordinateSpace::global(), "area", {0, 100}, {50, 70}, "B@50,70"},
        // The header lies outside the area: unmoved.
        {CoordinateSpace::local(), "area", {0, 250}, {50, 10}, "H@50,10"},
        // An offset for a node that is no scroll area around the point changes nothing.
        {CoordinateSpace::local(), "elsewhere", {0, 100}, {50, 70}, "A@50,50"},
    };
    for (const auto &c : cases) {
        std::string heard;
        Host host(scrolledPage(c.space, heard), time.mainLoop(), fonts);
        host.layout({200, 120});
        // Offsets are keyed by identity, not by anchor, so the area is looked up in this host's
        // tree first.
        const Node *area = host.find(Query::anchor("area"));
        ASSERT_NE(area, nullptr);
        if (*c.area != '\0') {
            host.setScrollOffsets(
                {{std::string(c.area) == "area" ? area->identity : c.area, c.offset}});
        }
        ASSERT_TRUE(host.pointer(Phase::press, c.press));
        host.pointer(Phase::release, c.press);
        EXPECT_EQ(heard, c.heard) << c.space.name << " " << c.offset.y << " " << c.press.y;
    }
    // Each call replaces the offsets: none left, the area is at its start again.
    std::string heard;
    Host host(scrolledPage(CoordinateSpace::local(), heard), time.mainLoop(), fonts);
    host.layout({200, 120});
    host.setScrollOffsets({{host.find(Query::anchor("area"))->identity, {0, 100}}});
    host.setScrollOffsets({});
    host.pointer(Phase::press, {50, 70});
    host.pointer(Phase::release, {50, 70});
    EXPECT_EQ(heard, "A@50,50");
}

TEST_F(GestureFixture, ADragKeepsItsNodeAcrossRebuildsAndItsStateIsResetOnReleaseAndCancel) {
    // The bar follows the drag: its position is state, so every change rebuilds the tree and
    // lays the bar out somewhere else.
    std::vector<std::string> log;
    // x is where the bar rests and dragging how far the current drag has taken it; their sum is
    // where it is drawn. The handlers hold copies of the two state handles, yet what they set is
    // what the next build reads.
    Node root = component("map", [&log](Context &ctx) {
        State<double> x = ctx.state<double>("x", 50);
        State<double> dragging = ctx.state<double>("dragging", 0);
        // The canvas stands still while the bar moves. In the bar's own space the translation
        // could be taken against a frame that each change shifts, feeding the bar's motion back
        // into the drag.
        DragGesture drag{
            .space = CoordinateSpace::named("canvas"),
            .changed =
                [dragging](const DragValue &v) mutable { dragging.set(v.translation.width); },
            .ended =
                [x, &log](const DragValue &v) mutable {
                    log.push_back("ended " + at(v.location));
                    // The way covered is added to the resting place and reset then puts dragging
                    // back to 0, so the bar stays where it was let go: 50 + 140 = 190.
                    x.set(x.get() + v.translation.width);
                },
            .cancelled = [&log] { log.push_back("cancelled"); },
            .reset = [dragging]() mutable { dragging.set(0); }};
        return zstack({shape({})
                           .frame(20, 20)
                           .position(x.get() + dragging.get(), 50)
                           .gesture(std::move(drag))
                           .anchor("bar"),
                       text(std::to_string(static_cast<int>(dragging.get()))).anchor("state")})
            .frame(200, 100)
            .coordinateSpace("canvas");
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    // Setting a state queues the rebuild on the loop, so the loop runs first and the new tree is
    // laid out after it. Nodes are looked up again after each call, since a rebuild may replace
    // them.
    const auto settle = [&] {
        time.runUntilIdle();
        host.layout({200, 100});
    };
    settle();
    EXPECT_TRUE(host.pointer(Phase::press, {50, 50}));
    // These moves belong to the one press at (50, 50), although the bar is rebuilt and placed anew
    // between them. At 80, dragging is 30 and the bar's middle is 50 + 30 = 80.
    for (const double x : {60.0, 80.0, 120.0}) {
        host.pointer(Phase::move, {x, 50});
        settle();
        EXPECT_EQ(host.find(Query::anchor("bar"))->placedFrame.midX(), x);
        EXPECT_EQ(host.find(Query::anchor("state"))->text(), std::to_string(int(x - 50)));
    }
    // Released far outside the canvas: the drag still ends, and its state is back at 0.
    host.pointer(Phase::release, {190, 300});
    settle();
    EXPECT_EQ(host.find(Query::anchor("state"))->text(), "0");
    EXPECT_EQ(host.find(Query::anchor("bar"))->placedFrame.midX(), 190);
    EXPECT_EQ(log, (std::vector<std::string>{"ended 190,300"}));

    log.clear();
    // The bar now covers x 180 to 200 and y 40 to 60, so (10, 10) meets no gesture while (190, 50)
    // takes its middle.
    EXPECT_FALSE(host.pointer(Phase::press, {10, 10})) << "nothing to press there";
    EXPECT_TRUE(host.pointer(Phase::press, {190, 50}));
    host.pointer(Phase::move, {145, 50});
    settle();
    EXPECT_EQ(host.find(Query::anchor("state"))->text(), "-45");
    // A cancel runs cancelled and reset but not ended, so the 45 points to the left are not added
    // to x. The gesture is then over, and the release that follows finds nothing to finish.
    host.cancelGestures();
    settle();
    EXPECT_EQ(host.find(Query::anchor("state"))->text(), "0");
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled"}));
    EXPECT_FALSE(host.pointer(Phase::release, {150, 50}));
}

// The second view starts at x 50, so (60, 5) is (10, 5) in it. A move from one to the other tells
// the first that the hover ended before the second hears of its point. (150, 5) lies past the 100
// points of the row: the hover ends and the move answers false.
TEST_F(GestureFixture, ContinuousHoverEntersMovesAndEnds) {
    std::vector<std::string> heard;
    Node root = hstack({.spacing = 0},
                       shape({}).frame(50, 50).onContinuousHover([&heard](std::optional<Point> p) {
                           heard.push_back(p ? "a " + at(*p) : "a ended");
                       }),
                       shape({}).frame(50, 50).onContinuousHover([&heard](std::optional<Point> p) {
                           heard.push_back(p ? "b " + at(*p) : "b ended");
                       }));
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({100, 50});
    EXPECT_TRUE(host.pointer(Phase::move, {10, 20}));
    EXPECT_TRUE(host.pointer(Phase::move, {12, 22}));
    EXPECT_TRUE(host.pointer(Phase::move, {60, 5}));
    EXPECT_FALSE(host.pointer(Phase::move, {150, 5}));
    EXPECT_EQ(heard,
              (std::vector<std::string>{"a 10,20", "a 12,22", "a ended", "b 10,5", "b ended"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

TEST_F(GestureFixture, OnChangeRunsAfterTheBuildOnTheLoopNeverInsideTheSetter) {
    std::vector<std::string> log;
    std::function<void(int)> setCount;
    Node root = component("counter", [&](Context &ctx) {
        State<int> count = ctx.state<int>("count", 0);
        setCount = [count](int value) mutable { count.set(value); };
        log.push_back("build " + std::to_string(count.get()));
        return text(std::to_string(count.get()))
            .onChange(count.get(), [&log](const int &old, const int &now) {
                log.push_back("changed " + std::to_string(old) + " to " + std::to_string(now));
            });
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    host.tree();
    time.runUntilIdle();
    setCount(1);
    log.push_back("set");
    // Both sets happen before the loop runs, so they share one rebuild. The change is told as 0 to
    // 2; the 1 in between was never built.
    setCount(2);
    log.push_back("set");
    time.runUntilIdle();
    // The same value again is no change.
    setCount(2);
    time.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"build 0", "set", "set", "build 2", "changed 0 to 2",
                                             "build 2"}));
}

// An empty name asks for the default action. On the button, which the tree gives no accessibility
// action, that is a click and answers true; a name without a handler answers false. One of the six
// cases clicks, so clicks ends at 1.
TEST_F(GestureFixture, AccessibilityActionsAnswerWithTheirHandlersResult) {
    int clicks = 0;
    Node root = vstack({},
                       text("row")
                           .accessibilityAction("Move Left", [] { return false; })
                           .accessibilityAction("Move Right", [] { return true; })
                           .accessibilityDefaultAction([] { return true; })
                           .anchor("row"),
                       button("Plain", [&clicks] { ++clicks; }).anchor("plain"));
    Host host(std::move(root), time.mainLoop(), fonts);
    const struct {
        const char *anchor;
        const char *name;
        bool answer;
    } cases[] = {
        {"row", "Move Left", false}, {"row", "Move Right", true}, {"row", "Move Up", false},
        {"row", "", true},           {"plain", "", true},         {"plain", "Move Left", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(host.performAccessibilityAction(Query::anchor(c.anchor), c.name), c.answer)
            << c.anchor << " " << c.name;
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(host.find(Query::anchor("row"))->accessibility("defaultAction"), "true");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
