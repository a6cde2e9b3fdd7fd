/*
 * Builds small trees of forms, sections, lists, scroll areas and stacks, lays them out in a Host,
 * and compares the placed frames with figures worked out by hand. A test hands its tree to a Host
 * together with the fixture's main loop and fonts, calls layout() with a window size, then looks
 * nodes up by anchor and reads their frames, cells or props. The list tests also click rows and
 * follow the selection through a shared string. When that state changes, the host has to be
 * invalidated, the loop run and layout() called again before the tree shows it.
 */
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

// Both members outlive the hosts, which are locals of the test bodies and are handed the loop and
// the fonts.
struct ContainerFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;

    // Frames are in window coordinates, y down from the top left, however deep the node sits. A
    // missing anchor ends this helper at once, because ASSERT returns from the function it stands
    // in: the remaining pairs go unchecked while the calling test carries on.
    void expectFrames(Host &host, const std::vector<std::pair<const char *, Rect>> &cases) {
        for (const auto &c : cases) {
            const Node *node = host.find(Query::anchor(c.first));
            ASSERT_NE(node, nullptr) << c.first;
            EXPECT_EQ(node->placedFrame, c.second) << c.first;
        }
    }
};

// Caption text: 6 points a grapheme, lines 12 high.
Node small(std::string content, std::string anchor) {
    return text(std::move(content)).font(TextStyle::caption).anchor(std::move(anchor));
}

// Down the page: 20 of form margin, a 12 high header, a gap of 6, then the cells from y = 38. A
// cell is its text plus 8 above and below, so 28 for one line and 40 for two. The footer starts 6
// under the last cell, at 38 + 28 + 40 + 6 = 112, and the next section 20 below that footer's end.
TEST_F(ContainerFixture, AFormStacksSectionsAndEachRowGetsItsCell) {
    // The empty() between the two texts gets no cell, which is why two cells are expected from
    // three rows. The long text is 30 graphemes, 180 points, against 140 available; its first line
    // breaks after "delta", 22 graphemes or 132 points.
    Node root = form({section({small("one", "one"), empty(),
                               small("alpha beta gamma delta epsilon", "wrapped")},
                              small("Head", "head"), small("Foot", "foot"))
                          .anchor("first"),
                      section({small("x", "x")}).anchor("second")})
                    .anchor("form");
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({200, 100});
    // The form fills the window; its content runs on below it, to be scrolled.
    expectFrames(host, {
                           {"form", {{0, 0}, {200, 100}}},
                           {"first", {{20, 20}, {160, 104}}},
                           {"head", {{30, 20}, {24, 12}}},
                           {"one", {{30, 46}, {18, 12}}},
                           // Rows wrap at the card's width less the insets.
                           {"wrapped", {{30, 74}, {132, 24}}},
                           {"foot", {{30, 112}, {24, 12}}},
                           {"second", {{20, 144}, {160, 28}}},
                           {"x", {{30, 152}, {6, 12}}},
                       });
    // Cells span the card's full 160 points and touch one another; the insets lie inside them.
    EXPECT_EQ(host.find(Query::anchor("first"))->placedCells,
              (std::vector<Rect>{{{20, 38}, {160, 28}}, {{20, 66}, {160, 40}}}));
    EXPECT_EQ(host.find(Query::anchor("second"))->placedCells,
              (std::vector<Rect>{{{20, 144}, {160, 28}}}));
    // Offered no height, the form is as tall as its content.
    EXPECT_EQ(host.fittingSize({200, std::nullopt}), (Size{200, 20 + 104 + 20 + 28 + 20}));
}

// The gap of 6 is added only between parts that exist: a header and footer alone make 12 + 6 + 12
// = 30, one row and a footer 28 + 6 + 12 = 46, and a lone header just its 12.
TEST_F(ContainerFixture, SectionPartsTakeRoomOnlyWhenPresent) {
    const struct {
        const char *name;
        Node section;
        double height;
        std::vector<Rect> cells;
    } cases[] = {
        {"rows only",
         section({small("a", "a"), small("b", "b")}),
         56,
         {{{0, 0}, {100, 28}}, {{0, 28}, {100, 28}}}},
        {"header, no rows", section({}, small("H", "h")), 12, {}},
        {"header and footer", section({}, small("H", "h"), small("F", "f")), 30, {}},
        {"rows and footer",
         section({small("a", "a")}, empty(), small("F", "f")),
         46,
         {{{0, 0}, {100, 28}}}},
    };
    for (const auto &c : cases) {
        // The section is copied because the table is const. The spacer takes the rest of the 200
        // points, so the section is measured at its own height.
        Host host(vstack({}, Node(c.section).anchor("s"), spacer()), time.mainLoop(), fonts);
        host.layout({100, 200});
        const Node *node = host.find(Query::anchor("s"));
        EXPECT_EQ(node->placedFrame, (Rect{{0, 0}, {100, c.height}})) << c.name;
        EXPECT_EQ(node->placedCells, c.cells) << c.name;
        // Its ideal width is its widest part with the insets.
        EXPECT_EQ(host.fittingSize({}).width, 26) << c.name;
    }
}

TEST_F(ContainerFixture, ListRowsSpanTheListAndAClickSelectsOne) {
    auto selected = std::make_shared<std::string>("b");
    // Both closures share ownership of the string, so the binding stays valid wherever the tree
    // keeps it, and the test can still read the value.
    const Binding<std::string> selection{[selected] { return *selected; },
                                         [selected](std::string tag) { *selected = tag; }};
    const auto tree = [&] {
        return list(selection, {{"a", small("Apple", "a")}, {"b", small("Banana split pie", "b")}})
            .anchor("list");
    };
    Host host(tree(), time.mainLoop(), fonts);
    host.layout({100, 30});
    // "Banana split pie" is 96 points wide and the row offers 100 - 16 = 84, so it breaks after
    // "split": 12 graphemes, 72 points, two lines.
    expectFrames(host, {{"list", {{0, 0}, {100, 30}}},
                        {"a", {{8, 4}, {30, 12}}},
                        // Wrapped at the row's width less its insets; past the list's end.
                        {"b", {{8, 24}, {72, 24}}}});
    // The rows sit in a stack that is the list's first child. Their frames include the insets of 8
    // and 4 that the text frames above leave out, so the second is 24 + 8 = 32 high.
    const Node &stack = host.tree().children.front();
    ASSERT_EQ(stack.children.size(), 2u);
    EXPECT_EQ(stack.children[0].placedFrame, (Rect{{0, 0}, {100, 20}}));
    EXPECT_EQ(stack.children[1].placedFrame, (Rect{{0, 20}, {100, 32}}));
    EXPECT_EQ(stack.children[1].props.at("selected"), Value(true));
    EXPECT_EQ(stack.children[0].props.at("selected"), Value(false));

    EXPECT_TRUE(host.click(Query::anchor("a")));
    EXPECT_EQ(*selected, "a");
    // A list without a selection has rows that nothing selects.
    Host plain(list({small("x", "x")}), time.mainLoop(), fonts);
    EXPECT_FALSE(plain.click(Query::anchor("x")));
    EXPECT_EQ(plain.fittingSize({}), (Size{6 + 16, 12 + 8}));
}

TEST_F(ContainerFixture, ListSectionsStandApartShareOneSelectionAndAreGroupsToAssistiveClients) {
    auto selected = std::make_shared<std::string>("c");
    const Binding<std::string> selection{[selected] { return *selected; },
                                         [selected](std::string tag) { *selected = tag; }};
    const auto tree = [&] {
        // The empty middle section is left out, so no gap stands for it.
        std::vector<ListSection> sections(3);
        sections[0].rows = {{"a", small("Apple", "a")}, {"b", small("Bean", "b")}};
        sections[2].rows = {{"c", small("Cherry", "c")}};
        return sectionedList(selection, std::move(sections)).anchor("list");
    };
    // Wrapping the tree in a component lets the host call tree() again after an invalidation,
    // which is how the rows pick up a changed selection.
    Host host(component("sections", [&](Context &) { return tree(); }), time.mainLoop(), fonts);
    host.layout({100, 200});
    // Looked up anew on each call, since a reference kept from before the rebuild might point into
    // the old tree.
    const auto groups = [&]() -> const Node & {
        return host.find(Query::anchor("list"))->children.front();
    };
    // Rows 20 high; the second section one gap under the first.
    expectFrames(host, {{"list", {{0, 0}, {100, 200}}},
                        {"a", {{8, 4}, {30, 12}}},
                        {"b", {{8, 24}, {24, 12}}},
                        {"c", {{8, 44 + ListMetrics::sectionSpacing}, {36, 12}}}});
    ASSERT_EQ(groups().children.size(), 2u);
    for (const Node &group : groups().children) {
        EXPECT_EQ(group.kind, Kind::listSection);
        EXPECT_EQ(group.placedFrame.size.width, 100);
    }
    EXPECT_EQ(groups().children[1].placedFrame.origin.y, 40 + ListMetrics::sectionSpacing);
    // Ideal height: both sections and the gap.
    EXPECT_EQ(host.fittingSize({100, std::nullopt}).height, 60 + ListMetrics::sectionSpacing);

    using Trait = AccessibilityTrait;
    // An unselected row is represented by its text alone; the selected one gets an element of its
    // own, carrying the trait, around its text.
    const std::vector<AccessibleNode> expected{
        {"", {Trait::group}, {{"Apple", {}, {}}, {"Bean", {}, {}}}},
        {"", {Trait::group}, {{"", {Trait::selected}, {{"Cherry", {}, {}}}}}},
    };
    EXPECT_EQ(host.accessibilityElements(), expected);

    // A row of the first section takes the selection from the second.
    EXPECT_TRUE(host.click(Query::anchor("a")));
    EXPECT_EQ(*selected, "a");
    // The click has changed only the string. The rows' props follow once the loop has run the
    // rebuild.
    host.invalidate();
    time.runUntilIdle();
    host.layout({100, 200});
    // The path runs from the group to its inner stack, then to the first row: "a" in group 0 and
    // "c" in group 1.
    const auto selectedOf = [&](std::size_t group) {
        return groups().children[group].children.front().children.front().props.at("selected");
    };
    EXPECT_EQ(selectedOf(0), Value(true));
    EXPECT_EQ(selectedOf(1), Value(false));
}

TEST_F(ContainerFixture, AScrollAreaGivesItsContentItsIdealLengthAlongItsAxis) {
    const struct {
        const char *name;
        Axis axis;
        Rect content;
    } cases[] = {
        // Centred across the axis, from the start along it, however long.
        {"vertical", Axis::vertical, {{20, 0}, {60, 72}}},
        {"horizontal", Axis::horizontal, {{0, 0}, {108, 40}}},
    };
    for (const auto &c : cases) {
        const auto line = [](const char *content) {
            return text(content).font(TextStyle::caption);
        };
        // Both contents are longer than the 100 by 40 area along their axis: six lines make 72
        // points, 18 graphemes make 108. Across it, the column is centred at (100 - 60) / 2 = 20,
        // while the row, held 40 high by its framed spacer, fills the area exactly.
        Node content = c.axis == Axis::vertical
                           ? vstack({.spacing = 0}, line("aaaaaaaaaa"), line("b"), line("c"),
                                    line("d"), line("e"), line("f"))
                           : hstack({.spacing = 0}, line("aaaaaaaaaaaaaaaaaa"),
                                    spacer().frame({.height = 40}));
        Host host(scroll(std::move(content).anchor("content"), c.axis).anchor("area"),
                  time.mainLoop(), fonts);
        host.layout({100, 40});
        expectFrames(host, {{"area", {{0, 0}, {100, 40}}}, {"content", c.content}});
    }
}

TEST_F(ContainerFixture, AHorizontalStackPlacesItsChildrenAtTheWidthsItMeasured) {
    // Too wide together: the fixed control keeps its width and the text wraps in what is left.
    Host row(hstack({.align = Alignment::top}, small("aaaa bbbb cccc dddd", "label"),
                    shape({}).frame(40, 12).anchor("control")),
             time.mainLoop(), fonts);
    // The label is left 100 - 40 - 8 = 52 points. Two words need 54, so it breaks after each word
    // into four lines, 24 wide, and the control follows at 24 + 8.
    row.layout({100, 60});
    expectFrames(row, {{"label", {{0, 0}, {24, 48}}}, {"control", {{32, 0}, {40, 12}}}});
    // A spacer gives way before a text wraps: the text keeps its one line while it fits.
    Host spaced(hstack({}, small("aaaa bbbb cccc", "label"), spacer().anchor("spacer"),
                       shape({}).frame(10, 12).anchor("control")),
                time.mainLoop(), fonts);
    // An exact fit: 84 of text, two gaps of 8 and 10 of control make 110, leaving the spacer no
    // width but still a gap on both sides.
    spaced.layout({110, 12});
    expectFrames(spaced, {{"label", {{0, 0}, {84, 12}}},
                          {"spacer", {{92, 6}, {0, 0}}},
                          {"control", {{100, 0}, {10, 12}}}});
    // A frame without a maximum width takes what the others leave.
    Host filled(hstack({}, small("ab", "ab"),
                       shape({}).frame({.height = 12, .maxWidth = infinity}).anchor("fill")),
                time.mainLoop(), fonts);
    // The fill gets 100 - 12 - 8 = 80.
    filled.layout({100, 12});
    expectFrames(filled, {{"ab", {{0, 0}, {12, 12}}}, {"fill", {{20, 0}, {80, 12}}}});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
