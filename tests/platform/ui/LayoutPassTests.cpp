/*
 * Lays out small trees of nodes with simulated fonts and compares the frames, lines and sizes with
 * numbers worked out by hand. Tests of whole trees build a Host on the virtual main loop, call
 * layout with a window size, then read placedFrame or placedLines from the nodes that find
 * returns, so a layout has to come before those reads. Other tests go below the host, to
 * LayoutEngine, to the fonts' line breaking and to the table of weights. The arithmetic stays
 * simple because simulated glyphs have one width and one line height per font size.
 */
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"
#include "platform/ui/LayoutEngine.h"

#include <gtest/gtest.h>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Font;
using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

// GoogleTest builds a new fixture for each test, so no clock or font state carries over. Hosts and
// engines are locals of the test bodies and are destroyed before these members, which they are
// given at construction.
struct LayoutFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

// Caption text: 6 points a grapheme, lines 12 high.
Node small(std::string content) { return text(std::move(content)).font(TextStyle::caption); }

TEST_F(LayoutFixture, EveryNodeGetsItsFrameInWindowCoordinates) {
    // Padding of 10 leaves 80 of the 100 points of width. Down the stack, "abcd" takes y 10 to 22,
    // the row starts at 26 and is as high as the padded "c", 12 + 2 * 5 = 22, the framed text
    // starts at 52 and the wrapped one at 76. Across the row, 80 less two gaps of 10, 12 for "ab"
    // and 16 for "c" leaves the spacer 32. The row centres its children: "ab" lies at 26 + (22 -
    // 12) / 2 = 31.
    Node root = vstack({.align = Alignment::leading, .spacing = 4}, small("abcd").anchor("abcd"),
                       hstack({.spacing = 10}, small("ab").anchor("ab"), spacer().anchor("spacer"),
                              small("c").padding(5).anchor("c")),
                       small("x")
                           .frame({.width = 50, .height = 20, .align = Alignment::leading})
                           .anchor("framed"),
                       small("one two three four").anchor("wrapped"))
                    .padding(10);
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({100, 200});
    const struct {
        const char *anchor;
        Rect frame;
    } cases[] = {
        {"abcd", {{10, 10}, {24, 12}}},
        // The least flexible child is offered its share first; the spacer takes the rest.
        {"ab", {{10, 31}, {12, 12}}},
        {"spacer", {{32, 37}, {32, 0}}},
        {"c", {{74, 26}, {16, 22}}},
        {"framed", {{10, 52}, {50, 20}}},
        {"wrapped", {{10, 76}, {78, 24}}},
    };
    for (const auto &c : cases) {
        const Node *node = host.find(Query::anchor(c.anchor));
        ASSERT_NE(node, nullptr) << c.anchor;
        EXPECT_EQ(node->placedFrame, c.frame) << c.anchor;
    }
    // Inside the fixed frame, the text's line sits at the frame's leading edge, centred
    // vertically.
    EXPECT_EQ(host.find(Query::text("x"))->placedLines,
              (std::vector<TextLine>{{"x", {{10, 56}, {6, 12}}}}));
    // The whole text needs 18 * 6 = 108 points and has 80. "one two three" takes 13 * 6 = 78, so
    // "four" goes to a second line, and the node is as wide as its longest line, not as wide as
    // the offer.
    EXPECT_EQ(host.find(Query::anchor("wrapped"))->placedLines,
              (std::vector<TextLine>{{"one two three", {{10, 76}, {78, 12}}},
                                     {"four", {{10, 88}, {24, 12}}}}));
}

TEST_F(LayoutFixture, AnEngineMeasuresAfreshInTheTableAnEarlierOneLeft) {
    // The node keeps its address and changes its text between engines in a row, each taking
    // over the last one's table: what an earlier engine measured must not answer for it. A
    // node of the same text elsewhere gives the size it must have.
    const Proposal proposals[] = {{}, {40, std::nullopt}};
    // Both proposals give "ab" the same size, 12 by 12, while the longer text below measures
    // differently under either one. A stale entry would therefore show up in both passes of the
    // loop.
    Node node = small("ab");
    Size before[2];
    {
        // The block ends this engine's life before the next one is built, which is what lets its
        // table be taken over.
        const LayoutEngine first(fonts);
        for (int i = 0; i < 2; ++i) {
            before[i] = first.measure(node, proposals[i]);
        }
    }
    // Assigning to the existing variable changes the text at an unchanged address. A new variable
    // would not test this, since a table looked up by address would simply miss.
    node = small("abcdef abcdef");
    const Node same = small("abcdef abcdef");
    for (int engine = 0; engine < 3; ++engine) {
        // Built inside the loop, so each engine is gone before its successor starts and the
        // handover happens again on every pass.
        const LayoutEngine next(fonts);
        for (int i = 0; i < 2; ++i) {
            const Size size = next.measure(node, proposals[i]);
            EXPECT_EQ(size, next.measure(same, proposals[i])) << engine << " " << i;
            EXPECT_NE(size, before[i]) << engine << " " << i;
        }
    }
    // Two engines at once each keep a table of their own.
    const LayoutEngine one(fonts);
    // Both engines are alive here, so the second cannot take over the first one's table. The
    // measurements cross over between nodes and engines to show that neither disturbs the other.
    const LayoutEngine other(fonts);
    const Node shorter = small("ab");
    EXPECT_EQ(one.measure(node, {}), other.measure(same, {}));
    EXPECT_EQ(other.measure(shorter, {}), before[0]);
}

TEST_F(LayoutFixture, LinesTooLongAreCutShortWithAnEllipsis) {
    // At 40 points a line holds six graphemes, 36 points, and the ellipsis counts as one of them.
    // That leaves five letters: the first five for the tail, the last five for the head, and three
    // in front and two behind for the middle. In the two-line case no space is kept before the
    // ellipsis. "abcdef" is exactly six long and stays whole.
    const struct {
        const char *name;
        Node text;
        std::vector<std::string> lines;
    } cases[] = {
        {"tail", small("abcdefghij").lineLimit(1), {"abcde\u2026"}},
        {"middle",
         small("abcdefghij").lineLimit(1).truncation(Truncation::middle),
         {"abc\u2026ij"}},
        {"head", small("abcdefghij").lineLimit(1).truncation(Truncation::head), {"\u2026fghij"}},
        // The last line kept ends the text.
        {"two lines", small("aaaa bbbb cccc dddd").lineLimit(2), {"aaaa", "bbbb\u2026"}},
        {"fits", small("abcdef").lineLimit(1), {"abcdef"}},
    };
    for (const auto &c : cases) {
        // The cases are const, so the node is copied before the anchor is put on it.
        Host host(vstack({.align = Alignment::leading}, Node(c.text).anchor("t")), time.mainLoop(),
                  fonts);
        host.layout({40, 100});
        std::vector<std::string> lines;
        for (const TextLine &line : host.find(Query::anchor("t"))->placedLines) {
            lines.push_back(line.text);
            EXPECT_LE(line.frame.size.width, 40) << c.name;
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(LayoutFixture, ControlsTakeTheirMeasuredSizes) {
    // "Go" and "On" are two graphemes of 7.8 points, 15.6 wide, and a line is 15.6 high as well.
    // The sums keep the text's share apart from what the control adds around it: the button is
    // 15.6 + 16 by 15.6 + 6.
    const struct {
        const char *name;
        Node control;
        Size size;
    } cases[] = {
        {"button", button("Go", [] {}), {15.6 + 16, 15.6 + 6}},
        {"toggle", toggle("On", Binding<bool>::constant(true)), {14 + 6 + 15.6, 15.6}},
        {"text field", textField("Name", Binding<std::string>::constant("")), {200, 15.6 + 6}},
        {"progress", progress(), {16, 16}},
    };
    for (const auto &c : cases) {
        Host host(vstack({.align = Alignment::leading}, Node(c.control).anchor("control")),
                  time.mainLoop(), fonts);
        host.layout({200, 100});
        const Rect frame = host.find(Query::anchor("control"))->placedFrame;
        // Sums with 15.6 are not exact in binary, so sizes are compared within a tolerance here,
        // unlike the whole numbers of the other tests.
        EXPECT_NEAR(frame.size.width, c.size.width, 1e-9) << c.name;
        EXPECT_NEAR(frame.size.height, c.size.height, 1e-9) << c.name;
    }
}

TEST_F(LayoutFixture, SimulatedFontsBreakLinesAtSpacesAndWordsWiderThanTheLineAnywhere) {
    // At size 10 a grapheme is 6 wide, so 80 points hold 13 graphemes, 20 hold three and 12 hold
    // two. "three" is wider than 20 and splits into "thr" and "ee". Empty text still makes one
    // empty line and so has a height of 12.
    const struct {
        const char *text;
        std::optional<double> width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three four", std::nullopt, {"one two three four"}},
        {"one two three four", 80, {"one two three", "four"}},
        {"one two three four", 20, {"one", "two", "thr", "ee", "fou", "r"}},
        {"", 20, {""}},
        {"unbreakable", 12, {"un", "br", "ea", "ka", "bl", "e"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fonts.lines(c.text, Font::system(10), c.width), c.lines) << c.text;
        EXPECT_EQ(fonts.measure(c.text, Font::system(10), c.width).height,
                  12.0 * static_cast<double>(c.lines.size()))
            << c.text;
    }
}

TEST_F(LayoutFixture, TheWeightTableHasTwoFaces) {
    using platform::FontWeight;
    using platform::PinnedFace;
    // The two loops cover both sides of the step: medium is the last weight to get the book face,
    // semibold the first to get the bold one.
    for (const FontWeight w : {FontWeight::ultraLight, FontWeight::thin, FontWeight::light,
                               FontWeight::regular, FontWeight::medium}) {
        EXPECT_EQ(platform::pinnedFace(w), PinnedFace::book);
    }
    for (const FontWeight w :
         {FontWeight::semibold, FontWeight::bold, FontWeight::heavy, FontWeight::black}) {
        EXPECT_EQ(platform::pinnedFace(w), PinnedFace::bold);
    }
}

TEST_F(LayoutFixture, AViewThatFitsSwitchesCandidatesWithTheWindowWidth) {
    const auto tree = [] {
        return viewThatFits(Axis::horizontal,
                            {small("wide wide wide").anchor("wide"), small("narrow")});
    };
    Host host(tree(), time.mainLoop(), fonts);
    // Taken before any layout, as is the dump of the second host below, so the two are compared in
    // the same state.
    const std::string dumped = host.dump();
    const struct {
        double width;
        const char *shown;
        const char *hidden;
    } steps[] = {{100, "wide wide wide", "narrow"},
                 {83, "narrow", "wide wide wide"},
                 {84, "wide wide wide", "narrow"}};
    // "wide wide wide" is 14 * 6 = 84 points: it fits at exactly 84 and not at 83. Going back up
    // to 84 shows that the choice is made again at each layout and a candidate once dropped can
    // return.
    for (const auto &step : steps) {
        host.layout({step.width, 40});
        EXPECT_NE(host.find(Query::text(step.shown)), nullptr) << step.width;
        EXPECT_EQ(host.find(Query::text(step.hidden)), nullptr) << step.width;
    }
    EXPECT_EQ(host.find(Query::anchor("wide"))->placedFrame, (Rect{{0, 14}, {84, 12}}));
    // The same tree dumps the same text in another host.
    Host again(tree(), time.mainLoop(), fonts);
    EXPECT_EQ(again.dump(), dumped);
}

// Two children side by side when the width holds both, else one under the other.
class PairLayout final : public Layout {
  public:
    // Both children are measured without a limit, so they report their natural sizes. With no
    // width proposed there is nothing to overflow and they go side by side; that test must come
    // first, as it guards the dereference.
    Size sizeThatFits(const Proposal &proposal, const Subviews &views) const override {
        const Size a = views.sizeThatFits(0, {});
        const Size b = views.sizeThatFits(1, {});
        if (!proposal.width || *proposal.width >= a.width + b.width) {
            return {a.width + b.width, std::max(a.height, b.height)};
        }
        return {std::max(a.width, b.width), a.height + b.height};
    }
    // Decides again from the bounds, since nothing is kept from measuring. The comparison has to
    // match the one in sizeThatFits, equality included: bounds of exactly the measured 36 points
    // must still give one row, or the second child would land below the reported height.
    void placeSubviews(Rect bounds, const Subviews &views) const override {
        const Size a = views.sizeThatFits(0, {});
        const Size b = views.sizeThatFits(1, {});
        views.place(0, {bounds.origin, a});
        if (bounds.size.width >= a.width + b.width) {
            views.place(1, {{bounds.origin.x + a.width, bounds.origin.y}, b});
        } else {
            views.place(1, {{bounds.origin.x, bounds.origin.y + a.height}, b});
        }
    }
};

TEST_F(LayoutFixture, ACustomLayoutMeasuresAndPlacesItsSubviews) {
    Host host(customLayout(std::make_shared<PairLayout>(), {small("aaaa"), small("bb")}),
              time.mainLoop(), fonts);
    // "aaaa" is 24 wide and "bb" 12. Without a limit they need 36 by 12; 30 points are too few, so
    // they stack to 24 by 24.
    EXPECT_EQ(host.fittingSize({}), (Size{36, 12}));
    EXPECT_EQ(host.fittingSize({30, std::nullopt}), (Size{24, 24}));
    host.layout({100, 50});
    EXPECT_EQ(host.find(Query::text("bb"))->placedFrame, (Rect{{24, 0}, {12, 12}}));
    host.layout({30, 50});
    EXPECT_EQ(host.find(Query::text("aaaa"))->placedFrame, (Rect{{0, 0}, {24, 12}}));
    EXPECT_EQ(host.find(Query::text("bb"))->placedFrame, (Rect{{0, 12}, {12, 12}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
