// The HTML renderer's pages compared byte for byte with golden files committed in golden/ beside
// this file (the build copies them beside the test program). After a change to the renderer or
// the layout, look at the differences and write the files afresh from the build folder:
//
//     MOORLANE_WRITE_GOLDEN=../../tests/platform/ui/golden \
//         ./moorlane_platform_tests --gtest_filter='HtmlGolden*'
//
// (MOORLANE_WRITE_GOLDEN names the folder each page is written to as well as compared.)
#include "platform/graphics/DrawnSymbols.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"
#include "platform/ui/HtmlRenderer.h"
#include "tests/platform/BuiltBeside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

::testing::AssertionResult matchesGolden(const std::string &name, const std::string &html) {
    // The added newline makes each golden file end with one. It takes part in the comparison, so a
    // golden file without it differs at its very end.
    const std::string page = html + "\n";
    // Writing comes before comparing and doesn't replace it. The comparison below still reads the
    // copy beside the test program, so a run that writes to another folder can go on reporting
    // differences until the build has copied the new files across.
    if (const char *folder = std::getenv("MOORLANE_WRITE_GOLDEN")) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything is read. Binary mode here and in the read below keeps line
        // endings untranslated, which a byte for byte comparison depends on.
        std::ofstream(std::string(folder) + "/" + name + ".html", std::ios::binary) << page;
    }
    std::ifstream in(testing::builtBeside("golden/" + name + ".html"), std::ios::binary);
    // A missing golden file is a failure, not a pass, so a newly added case stays red until its
    // page has been written and copied.
    if (!in) {
        return ::testing::AssertionFailure() << "no golden file " << name << ".html";
    }
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named golden instead of reading the file.
    const std::string golden((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    if (golden == page) {
        return ::testing::AssertionSuccess();
    }
    // The form of mismatch with four iterators stops at the end of the shorter text. If one page
    // is the beginning of the other, the position is the shorter one's length, and the message
    // then shows where the longer one goes on.
    const auto at = static_cast<std::size_t>(
        std::mismatch(golden.begin(), golden.end(), page.begin(), page.end()).first -
        golden.begin());
    // The excerpt starts 60 bytes before the difference: at byte 75 it starts at 15 and shows up
    // to 160 bytes. The test against 60 keeps the unsigned subtraction from wrapping round. The
    // start is at most the length of either text, so substr can't throw.
    const std::size_t from = at < 60 ? 0 : at - 60;
    return ::testing::AssertionFailure()
           << name << ".html differs at byte " << at << ":\n golden: …" << golden.substr(from, 160)
           << "\n drawn:  …" << page.substr(from, 160);
}

// Two children side by side when the width allows both, else one under the other.
class PairLayout final : public Layout {
  public:
    // Both children are asked for their size with an empty proposal, so the width on offer decides
    // only how they are arranged, not how they are measured.
    Size sizeThatFits(const Proposal &proposal, const Subviews &subviews) const override {
        const Size a = subviews.sizeThatFits(0, {});
        const Size b = subviews.sizeThatFits(1, {});
        // No proposed width counts as unlimited room. That test has to come first, because the
        // second half reads the optional width.
        if (!proposal.width || a.width + b.width <= *proposal.width) {
            return {a.width + b.width, std::max(a.height, b.height)};
        }
        // Stacked, the pair is as wide as its wider child and as tall as both together.
        return {std::max(a.width, b.width), a.height + b.height};
    }
    // The arrangement is decided afresh from the bounds, with the same measurements and the same
    // comparison as in sizeThatFits. The two must stay in step, or the children would be placed in
    // a shape other than the one reported.
    void placeSubviews(Rect bounds, const Subviews &subviews) const override {
        const Size a = subviews.sizeThatFits(0, {});
        const Size b = subviews.sizeThatFits(1, {});
        subviews.place(0, {bounds.origin, a});
        // Equality counts as fitting, so bounds of exactly the reported width keep the pair in one
        // row. In the customLayout case "alpha" is 30 wide and "beta" 24, at six points a
        // character; 54 fits into 60, so "beta" starts 30 to the right of "alpha".
        const bool across = a.width + b.width <= bounds.size.width;
        subviews.place(1, {{bounds.origin.x + (across ? a.width : 0),
                            bounds.origin.y + (across ? 0 : a.height)},
                           b});
    }
};

// The caption font keeps the pages small and easy to work out by hand: with the simulated fonts a
// character is six points wide and a line twelve high.
Node caption(std::string content) { return text(std::move(content)).font(TextStyle::caption); }

// Each case goes through the same steps: a host lays the tree out in its window, the renderer
// turns the placed tree into a page, and the page is compared with the golden file of the case's
// name.
TEST(HtmlGolden, OneSmallTreePerKindMatchesItsPage) {
    VirtualTime time;
    SimulatedFonts fonts;
    platform::DrawnSymbols symbols;
    const HtmlRenderer renderer(symbols);
    const auto on = Binding<bool>::constant(true);
    // An empty action will do, since the pages are only drawn and no button is pressed.
    const auto none = [] {};
    const struct {
        // The name is also the golden file's name, so it must be unique in the table; renaming a
        // case means renaming its file.
        const char *name;
        Node tree;
        // The window is the size the tree is laid out in, so changing it can move every frame on
        // the page.
        Size window;
    } cases[] = {
        {"stacks",
         vstack({.align = Alignment::leading, .spacing = 4},
                hstack({.spacing = 6}, caption("left"), spacer(), caption("right")),
                zstack({caption("under"), caption("over").opacity(0.5)}), divider(),
                caption("last").padding({.leading = 12}))
             .padding(8),
         {160, 100}},
        {"text",
         vstack(
             {}, caption("one two three four five six").multilineAlignment(Alignment::center),
             caption("cut after one line of text").lineLimit(1),
             text("Bold").font(TextStyle::headline).foreground(platform::Color{0.2, 0.4, 0.6, 1}))
             .frame({.width = 90}),
         {120, 100}},
        {"symbol", image(std::string(platform::DrawnSymbols::names().front())), {40, 40}},
        {"image", image("no.such.symbol").frame(20, 20), {40, 40}},
        {"shape",
         hstack({},
                shape({.shape = ShapeKind::roundedRectangle,
                       .cornerRadius = 6,
                       .gradient = {{{1, 1, 1, 1}, 0}, {{0.9, 0.9, 0.9, 1}, 1}},
                       .stroke = platform::Color{0, 0, 0, 0.2},
                       .strokeWidth = 0.5,
                       .shadow = Shadow{{0, 0, 0, 0.25}, 4, 0, 1}})
                    .frame(60, 24),
                shape({.shape = ShapeKind::capsule, .fill = platform::Color{0, 0.5, 1, 1}})
                    .frame(40, 16),
                shape({.shape = ShapeKind::circle, .fill = platform::Color{1, 0, 0, 1}})
                    .frame(12, 12)),
         {160, 40}},
        // Pieces placed by their centres and moved by offsets, drawn in z-order: the bar comes
        // last in the markup although it is written first.
        {"canvas",
         zstack({shape({.fill = platform::Color{0, 0.4, 1, 1}})
                     .frame(60, 8)
                     .position(60, 20)
                     .zIndex(2),
                 shape({.shape = ShapeKind::circle, .fill = platform::Color{1, 0.5, 0, 1}})
                     .frame(16, 16)
                     .position(20, 30),
                 caption("piece").position(100, 40).offset(-4, 2)})
             .frame(160, 60),
         {160, 60}},
        {"dashed",
         hstack({},
                shape({.shape = ShapeKind::roundedRectangle,
                       .cornerRadius = 8,
                       .stroke = platform::Color{0, 0, 0, 0.5},
                       .strokeWidth = 1.5,
                       .dash = {3, 2.5},
                       .dashPhase = 1,
                       .lineCap = LineCap::round})
                    .frame(80, 40),
                shape({.shape = ShapeKind::roundedRectangle,
                       .cornerRadius = 6,
                       .fill = platform::Color{1, 1, 1, 1},
                       .stroke = platform::Color{0, 0.4, 1, 1},
                       .strokeWidth = 2,
                       .dash = {4, 3},
                       .lineJoin = LineJoin::round,
                       .continuousCorners = false})
                    .frame(60, 30)),
         {160, 50}},
        {"gradient",
         shape({.shape = ShapeKind::capsule,
                .gradient = {{{0, 0.4, 1, 1}, 0}, {{0.5, 0.8, 1, 1}, 0.6}, {{1, 1, 1, 1}, 1}},
                .gradientAngle = 90})
             .frame(100, 20),
         {120, 30}},
        {"fittedLabel",
         text("A label fitted onto two lines and cut")
             .font(TextStyle::caption)
             .fontWeight(platform::FontWeight::bold)
             .lineLimit(2)
             .frame({.width = 90}),
         {100, 40}},
        {"button",
         hstack({}, button("Go", none).keyboardShortcut(ShortcutRole::defaultAction),
                button("Off", none).disabled(), button(label("Add", "plus"), none))
             .font(TextStyle::caption),
         {200, 40}},
        {"toggle", toggle("Wi-Fi", on).font(TextStyle::caption), {100, 30}},
        {"slider",
         slider(Binding<double>::constant(0.25), {.minimum = 0, .maximum = 1, .step = 0.05})
             .accessibilityLabel("Volume")
             .frame({.width = 120}),
         {140, 30}},
        {"picker",
         picker("Size", Binding<std::string>::constant("m"),
                {{"s", "Small"}, {"m", "Medium"}, {"l", "Large"}})
             .font(TextStyle::caption),
         {160, 30}},
        {"menu",
         menu("Actions",
              {{"Open", none}, {.separator = true}, {.title = "Remove", .enabled = false}})
             .font(TextStyle::caption),
         {120, 30}},
        {"disclosure",
         vstack({.align = Alignment::leading},
                disclosure("Details", on, caption("Hidden until open")),
                disclosure("Closed", Binding<bool>::constant(false), caption("never shown")))
             .font(TextStyle::caption),
         {160, 80}},
        {"list",
         list(Binding<std::string>::constant("b"),
              {{"a", caption("Apple")}, {"b", caption("Banana")}, {"c", caption("Cherry")}}),
         {120, 50}},
        {"section",
         section({caption("First row"), hstack({}, caption("Second"), spacer(), caption("on"))},
                 caption("Title").accessibilityHeading(), caption("A footer that explains."))
             .anchor("Title"),
         {180, 120}},
        {"form",
         form({section({caption("Row")}, caption("One")), section({caption("Other row")})}),
         {200, 110}},
        {"fields",
         vstack({}, textField("Name", Binding<std::string>::constant("Ann & \"Bo\"")),
                searchField("Search", Binding<std::string>::constant("")))
             .font(TextStyle::caption)
             .frame({.width = 140}),
         {160, 60}},
        {"alert",
         vstack(
             {}, caption("page"),
             alert("Delete the item?", "You cannot undo this.",
                   {{"Delete", none, AlertRole::destructive}, {"Cancel", none, AlertRole::cancel}})
                 .font(TextStyle::caption)),
         {300, 200}},
        {"sheet", zstack({caption("page"), sheet(caption("On a sheet").padding(12))}), {200, 100}},
        {"customLayout",
         customLayout(std::make_shared<PairLayout>(), {caption("alpha"), caption("beta")}),
         {60, 40}},
        {"viewThatFits",
         viewThatFits(Axis::horizontal,
                      {hstack({}, caption("a long wide row"), caption("end")), caption("short")}),
         {80, 30}},
    };
    for (const auto &c : cases) {
        // The table is const and the host takes a tree of its own, so each case hands over a copy.
        Host host(Node(c.tree), time.mainLoop(), fonts);
        // Layout has to run before rendering, because the positions and sizes written to the page
        // are the frames it places.
        host.layout(c.window);
        const HtmlRenderer::Result page = renderer.render(host.tree());
        // An expectation that lets the loop continue reports every page that differs in one run,
        // and lets a writing run reach all the cases.
        EXPECT_TRUE(matchesGolden(c.name, page.html));
        // The renderer lists here the values it had to drop, such as numbers that aren't finite.
        // These trees hold none, so an entry means that something a tree asked for is absent from
        // its page.
        EXPECT_TRUE(page.leftOut.empty()) << c.name;
        // A pure function of the tree.
        EXPECT_EQ(renderer.render(host.tree()).html, page.html) << c.name;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
