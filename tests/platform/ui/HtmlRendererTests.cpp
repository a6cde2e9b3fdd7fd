/*
 * Checks the markup the HTML renderer writes for small trees, mostly by searching the page for
 * fragments and counting them. The fixture's page method lays a tree out in a host of a given size
 * and returns its HTML; tests that need the placed nodes, an altered tree or the list of dropped
 * values build their own host. Simulated fonts give fixed text sizes, so expected positions can be
 * worked out by hand. Many fragments span several attributes or style properties, so they depend
 * on the order in which the renderer writes them as well as on the values.
 */
#include "platform/ui/HtmlRenderer.h"

#include "foundation/Base64.h"
#include "foundation/ImageCodec.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

// The order of the members matters: they are built from top to bottom, and the renderer is
// constructed from the symbols, so symbols must stay above it.
struct HtmlFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
    platform::DrawnSymbols symbols;
    HtmlRenderer renderer{symbols};

    // Each call uses a new host, so nothing carries over from one page to the next within a test.
    // Only the HTML is returned; the list of dropped values is lost here, and a test about it has
    // to call the renderer itself.
    std::string page(Node root, Size size) {
        Host host(std::move(root), time.mainLoop(), fonts);
        host.layout(size);
        return renderer.render(host.tree()).html;
    }
};

// Matches don't overlap, because the search goes on after the end of the last one: "aa" is found
// once in "aaa". The part must not be empty, or the search would never move forward.
std::size_t count(const std::string &text, const std::string &part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// The whole page is compared here, so this is the place to see how frames nest. Padding puts the
// first text at 10,10, where four characters of six points make it 24 wide. The second starts at
// 10 + 12 + 4 = 26. It has 80 points of width: "one two three" takes 78, while all eighteen
// characters would need 108, so "four" wraps to a second line at top 12, counted from the text's
// own box.
TEST_F(HtmlFixture, AStackAndItsTextSitAtTheirFrames) {
    const std::string html = page(vstack({.align = Alignment::leading, .spacing = 4},
                                         text("Mail").font(TextStyle::caption).anchor("title"),
                                         text("one two three four").font(TextStyle::caption))
                                      .padding(10),
                                  {100, 80});
    EXPECT_EQ(
        html,
        "<div data-node=\"/0.vstack\" data-kind=\"vstack\" "
        "style=\"position:absolute;left:0px;top:0px;width:100px;height:80px;\">"
        "<div data-node=\"/0.vstack/0.text\" data-kind=\"text\" data-anchor=\"title\" "
        "style=\"position:absolute;left:10px;top:10px;width:24px;height:12px;\">"
        "<span class=\"ml-line\" style=\"position:absolute;left:0px;top:0px;width:24px;height:12px;"
        "line-height:12px;white-space:pre;overflow:hidden;font-family:'DejaVu Sans';"
        "font-weight:400;font-size:10px;\">Mail</span></div>"
        "<div data-node=\"/0.vstack/1.text\" data-kind=\"text\" "
        "style=\"position:absolute;left:10px;top:26px;width:78px;height:24px;\">"
        "<span class=\"ml-line\" style=\"position:absolute;left:0px;top:0px;width:78px;height:12px;"
        "line-height:12px;white-space:pre;overflow:hidden;font-family:'DejaVu Sans';"
        "font-weight:400;font-size:10px;\">one two three</span>"
        "<span class=\"ml-line\" style=\"position:absolute;left:0px;top:12px;width:24px;"
        "height:12px;line-height:12px;white-space:pre;overflow:hidden;font-family:'DejaVu "
        "Sans';font-weight:400;font-size:10px;\">four</span></div></div>");
}

// Each raw string is used as a text, an accessibility label, an anchor, a button title and a help
// text, so element content and attribute values are both covered. The last case mixes a paragraph
// separator with a euro sign, whose UTF-8 form begins with the same byte: the first must become a
// reference and the second must pass unchanged, so looking at the leading byte alone isn't enough.
TEST_F(HtmlFixture, OutsideTextIsEscapedInTextsLabelsAndAnchors) {
    const struct {
        const char *raw;
        const char *escaped;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&#39;s"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"</style>", "&lt;/style&gt;"},
        {"line\xE2\x80\xA8next", "line&#x2028;next"},
        {"&<>'\"", "&amp;&lt;&gt;&#39;&quot;"},
        {"\xE2\x80\xA9 & 5 \xE2\x82\xAC", "&#x2029; &amp; 5 \xE2\x82\xAC"},
    };
    for (const auto &c : cases) {
        // The wide window keeps every string on one line. A wrapped text is written as several
        // spans, and the search for the whole string in one span would fail.
        const std::string html =
            page(hstack({}, text(c.raw).accessibilityLabel(c.raw).anchor(c.raw),
                        button(c.raw, [] {}).help(c.raw)),
                 {900, 40});
        const std::string escaped = c.escaped;
        // Two spans are expected, one for the text and one for the button's title.
        EXPECT_EQ(count(html, ">" + escaped + "</span>"), 2u) << c.raw;
        EXPECT_NE(html.find("aria-label=\"" + escaped + "\""), std::string::npos) << c.raw;
        EXPECT_NE(html.find("data-anchor=\"" + escaped + "\""), std::string::npos) << c.raw;
        EXPECT_NE(html.find("title=\"" + escaped + "\""), std::string::npos) << c.raw;
        // The raw string may not appear anywhere on the page, not even in an attribute that the
        // checks above don't name. This works because every raw string holds at least one
        // character that has to be escaped.
        EXPECT_EQ(html.find(c.raw), std::string::npos) << c.raw;
    }
}

// One page holds many kinds of node, and the fragments then show which element and attributes each
// became.
TEST_F(HtmlFixture, EveryNodeIsMarkedAndControlsAreNativeElements) {
    const std::string html =
        page(vstack({}, text("a"), image("no.such.symbol"), spacer(), divider(),
                    button("Go", [] {}).disabled(), toggle("Wi-Fi", Binding<bool>::constant(true)),
                    textField("Name", Binding<std::string>::constant("Ann")), progress(),
                    text("Head").accessibilityHeading().accessibilityHidden()),
             {300, 300});
    // The button's title is a node of its own and is counted, while the toggle and the text field
    // add only themselves.
    EXPECT_EQ(count(html, "data-node=\""), 11u); // the stack, nine children, a button's title
    EXPECT_NE(html.find("<button data-node="), std::string::npos);
    // The closing bracket is part of the fragment, so these must be the last attributes of the
    // tag.
    EXPECT_NE(html.find(" disabled type=\"button\">"), std::string::npos);
    EXPECT_NE(html.find("<input type=\"checkbox\" role=\"switch\""), std::string::npos);
    EXPECT_NE(html.find(" checked aria-label=\"Wi-Fi\""), std::string::npos);
    // Here the bracket shows that the value ends the input's tag, with the placeholder just before
    // it.
    EXPECT_NE(html.find(" placeholder=\"Name\" value=\"Ann\">"), std::string::npos);
    EXPECT_NE(html.find("<progress data-node="), std::string::npos);
    // A hidden heading keeps its role: hiding adds an attribute and takes none away.
    EXPECT_NE(html.find("role=\"heading\" aria-hidden=\"true\""), std::string::npos);
    // An unknown symbol is an empty square.
    EXPECT_NE(html.find("data-symbol=\"no.such.symbol\""), std::string::npos);
    EXPECT_NE(html.find("<rect "), std::string::npos);
}

// The expected number of paths isn't written down but taken from the symbol's own drawing,
// recorded on a canvas, so the test still holds if the first symbol in the list is drawn
// differently.
TEST_F(HtmlFixture, ASymbolIsReplayedFromItsDrawing) {
    const std::string name(platform::DrawnSymbols::names().front());
    const std::string html = page(vstack({}, image(name)), {100, 100});
    EXPECT_NE(html.find("data-symbol=\"" + name + "\""), std::string::npos);
    platform::RecordingCanvas canvas;
    // The size is the side of the square a symbol gets in a line of text in the default font,
    // which is what the page above uses.
    const auto drawn = symbols.image(name, 15.6);
    ASSERT_NE(drawn, nullptr);
    drawn->draw(canvas, platform::Appearance::light);
    // Each fill and each stroke is expected to become one path, whatever its colour.
    const std::size_t marks = canvas.callsOf<platform::RecordingCanvas::Fill>().size() +
                              canvas.callsOf<platform::RecordingCanvas::Stroke>().size();
    // Without this check a symbol that records nothing would pass, since zero marks would equal
    // zero paths.
    ASSERT_GT(marks, 0u);
    EXPECT_EQ(count(html, "<path d=\"M"), marks);
}

// A picture sits at its own size; a bitmap is written as a PNG of its pixels at twice the
// points, a drawing as SVG in its own colours.
TEST_F(HtmlFixture, APictureIsABitmapAsPngOrADrawingAsSvgAtItsOwnSize) {
    // Forty pixels at a scale of two make a picture of 20 by 20 points, the size the placed node
    // is checked against below.
    platform::Bitmap pixels{.width = 40, .height = 40, .scale = 2};
    pixels.rgbaPremultiplied.assign(40 * 40 * 4, 0);
    // Each pixel takes four bytes, so the loop steps from one red byte to the next and sets only
    // red and alpha. Premultiplied, full red at alpha 128 is stored as 255 × 128 / 255 = 128.
    for (std::size_t at = 0; at < pixels.rgbaPremultiplied.size(); at += 4) {
        pixels.rgbaPremultiplied[at] = 128; // red at half alpha, premultiplied
        pixels.rgbaPremultiplied[at + 3] = 128;
    }
    // The description given with the bitmap becomes the alt text of the img element.
    const auto bitmap = platform::Image::fromBitmap(pixels, std::string("App icon"));
    Host host(vstack({}, image(bitmap).anchor("icon")), time.mainLoop(), fonts);
    host.layout({100, 100});
    const Node *placed = host.find(Query::anchor("icon"));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->placedFrame.size, (Size{20, 20}));
    const std::string html = renderer.render(host.tree()).html;
    const std::string prefix = "src=\"data:image/png;base64,";
    // Stopping here matters: the offsets below are worked out from this position, and would be
    // meaningless if the picture weren't on the page.
    const std::size_t start = html.find(prefix);
    ASSERT_NE(start, std::string::npos) << html;
    EXPECT_NE(html.find("<img data-picture=\"bitmap\" alt=\"App icon\" width=\"20\""),
              std::string::npos);
    // The Base64 text runs from the end of the prefix to the next quote. Its alphabet has no
    // quote, so that one must close the attribute.
    const std::size_t end = html.find('"', start + prefix.size());
    const std::optional<Bytes> png =
        Base64::decode(html.substr(start + prefix.size(), end - start - prefix.size()));
    ASSERT_TRUE(png);
    const ImageDecode decoded = ImageCodec::decode(*png, {});
    ASSERT_EQ(decoded.outcome, ImageDecodeOutcome::decoded);
    // The PNG has all forty pixels a side although the element is 20 points wide, so no detail is
    // lost on a display with two pixels to the point.
    ASSERT_EQ(decoded.image.width, 40);
    ASSERT_EQ(decoded.image.height, 40);
    // The PNG holds what rasterizing gives, with the alpha made straight again.
    const std::optional<platform::Bitmap> raster = bitmap->rasterize(40);
    ASSERT_TRUE(raster);
    int compared = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const std::uint8_t *want = raster->pixel(x, y);
            // The decoded pixels lie row after row, four bytes each, so pixel 3 of row 2 starts at
            // (2 × 40 + 3) × 4 = 332.
            const std::uint8_t *got = decoded.image.rgba.get() + (y * 40 + x) * 4;
            ASSERT_EQ(got[3], want[3]) << x << "," << y;
            // With zero alpha the premultiplied colour is zero whatever the straight colour was,
            // so there is nothing to compare.
            if (want[3] == 0) {
                continue;
            }
            for (int channel = 0; channel < 3; ++channel) {
                // The decoded colour is straight and the raster premultiplied, so the first is
                // multiplied by alpha again: 255 × 128 / 255 gives 128. Both conversions round to
                // whole bytes, hence the tolerance of one step.
                EXPECT_NEAR(got[channel] * want[3] / 255.0, want[channel], 1.0) << x << "," << y;
            }
            ++compared;
        }
    }
    // If every pixel were transparent, the loop would have skipped them all and proved nothing
    // about colour.
    EXPECT_GT(compared, 0);

    // A drawing: its fills as paths in their own colour, labelled by its description.
    const auto drawn = platform::Image::drawn(
        {30, 30},
        [](platform::Canvas &canvas, platform::Appearance) {
            canvas.fill(platform::BezierPath::rect({{0, 0}, {30, 30}}),
                        platform::Color{1, 0, 0, 1});
            canvas.fill(platform::BezierPath::rect({{5, 5}, {10, 10}}),
                        platform::Color{0, 0, 1, 1});
        },
        std::string("Plate"));
    const std::string svg = page(vstack({}, image(drawn)), {100, 100});
    EXPECT_NE(svg.find("data-picture=\"drawing\" width=\"30\" height=\"30\""), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("role=\"img\" aria-label=\"Plate\""), std::string::npos);
    // One path for each of the two fills, and the next three checks tie each fill to its own
    // colour. None may use currentColor, or a tint from the surrounding page would replace the
    // picture's colours.
    EXPECT_EQ(count(svg, "<path d=\"M"), 2u);
    EXPECT_EQ(count(svg, "currentColor"), 0u);
    EXPECT_EQ(count(svg, "fill=\"rgba(255,0,0,1.000)\""), 1u);
    EXPECT_EQ(count(svg, "fill=\"rgba(0,0,255,1.000)\""), 1u);
    // No picture: an empty node, nothing drawn.
    const std::string none =
        page(vstack({}, image(std::shared_ptr<const platform::Image>())), {100, 100});
    // The null pointer is a valid argument here: the page is still written, just without a picture
    // element.
    EXPECT_EQ(none.find("data-picture"), std::string::npos);
}

TEST_F(HtmlFixture, TheSameTreeGivesTheSameBytesAndNonFiniteNumbersAreLeftOut) {
    // The tree is built by a function because each host takes one over; every call gives an equal,
    // fresh tree.
    const auto tree = [] {
        return vstack({}, text("x"), text("y").opacity(0.5),
                      text("z").foreground(platform::Color{1, 0, 0, 1}));
    };
    EXPECT_EQ(page(tree(), {50, 80}), page(tree(), {50, 80}));

    Host host(tree(), time.mainLoop(), fonts);
    host.layout({50, 80});
    // The tree is copied after layout and then damaged, since a frame changed beforehand would be
    // replaced when the layout places the nodes.
    Node broken = host.tree();
    broken.children[0].placedFrame.size.width = std::numeric_limits<double>::infinity();
    // The last modifier is the one written last on that text above: the opacity of "y" here, and
    // the foreground of "z" on the next line.
    broken.children[1].modifiers.back().props["value"] = std::nan("");
    broken.children[2].modifiers.back().props["green"] = std::nan("");
    const HtmlRenderer::Result result = renderer.render(broken);
    // Paints too: a fill, a shadow and a gradient stop that are not numbers are left out.
    Host painted(
        vstack({}, shape({.fill = platform::Color{std::nan(""), 0, 0, 1}}),
               shape({.shadow = Shadow{.radius = std::numeric_limits<double>::infinity()}}),
               shape({.gradient = {{{0, 0, 0, 1}, 0}, {{1, 1, 1, 1}, std::nan("")}}})),
        time.mainLoop(), fonts);
    painted.layout({50, 80});
    const HtmlRenderer::Result paints = renderer.render(painted.tree());
    // No background at all is expected. One channel that isn't a number drops the whole fill, and
    // one such stop drops the whole gradient, although its other stop is sound.
    EXPECT_EQ(paints.html.find("background:"), std::string::npos);
    EXPECT_EQ(paints.html.find("box-shadow"), std::string::npos);
    // Each entry is the node's path followed by what was dropped, in the order of the tree. The
    // exact comparison also shows that nothing else was left out.
    EXPECT_EQ(paints.leftOut,
              (std::vector<std::string>{"/0.vstack/0.shape fill color", "/0.vstack/1.shape shadow",
                                        "/0.vstack/2.shape gradient location"}));
    EXPECT_EQ(result.html.find("inf"), std::string::npos);
    EXPECT_EQ(result.html.find("nan"), std::string::npos);
    // The whole property goes, not just its value: an "opacity:" with nothing behind it would fail
    // this too. In the same way a single bad green channel removes the entire colour.
    EXPECT_EQ(result.html.find("opacity"), std::string::npos);
    EXPECT_EQ(result.html.find("color:"), std::string::npos);
    EXPECT_EQ(result.leftOut,
              (std::vector<std::string>{"/0.vstack/0.text width", "/0.vstack/1.text opacity",
                                        "/0.vstack/2.text color"}));
}

// The numbers follow from the caption font. A row is 12 high with 8 above and 8 below, so a cell
// is 28, and three cells make the card's 84. The header takes the first 18, which is where the
// card starts.
TEST_F(HtmlFixture, ASectionIsOneCardWithSeparatorsInAScrollingForm) {
    const auto caption = [](const char *content) { return text(content).font(TextStyle::caption); };
    const std::string html =
        page(form({section({caption("a"), caption("b"), caption("c")}, caption("H"))}), {200, 60});
    // The form keeps the window's height of 60 although its content is taller, so it has to scroll
    // vertically and clip sideways.
    EXPECT_NE(html.find("<div data-node=\"/0.form\" data-kind=\"form\" "
                        "style=\"position:absolute;left:0px;top:0px;width:200px;height:60px;"
                        "overflow-x:hidden;overflow-y:auto;\" role=\"form\" "
                        "data-scroll=\"vertical\">"),
              std::string::npos);
    // The card spans the three cells under the header, relative to the section's box.
    EXPECT_NE(html.find("<div class=\"ml-card\" aria-hidden=\"true\" "
                        "style=\"position:absolute;left:0px;top:18px;width:160px;height:84px;"
                        "border-radius:10px;"),
              std::string::npos);
    // Separators lie only between rows, so three rows give two.
    EXPECT_EQ(count(html, "class=\"ml-separator\""), 2u);
    // This is the second separator, at 18 + 2 × 28 = 74. It is inset by 10 on both sides of the
    // 160-wide card, which leaves 140.
    EXPECT_NE(html.find("class=\"ml-separator\" aria-hidden=\"true\" "
                        "style=\"position:absolute;left:10px;top:74px;width:140px;height:1px;"),
              std::string::npos);
    // The rows sit inside their cells: the last one at 18 + 2 × 28 + 8.
    EXPECT_NE(html.find("data-node=\"/0.form/0.vstack/0.section/3.text\" data-kind=\"text\" "
                        "style=\"position:absolute;left:10px;top:82px;"),
              std::string::npos);
}

TEST_F(HtmlFixture, ListRowsCarryTheirSelectionAndScrollAreasClip) {
    const std::string html = page(
        vstack({}, list(Binding<std::string>::constant("b"), {{"a", text("A")}, {"b", text("B")}}),
               scroll(text("wide"), Axis::horizontal)),
        {200, 200});
    // The list itself is the scrolling element and carries the listbox role.
    EXPECT_NE(html.find("role=\"listbox\" data-scroll=\"vertical\""), std::string::npos);
    // Every row states its selection, the unselected one included. With "b" bound, exactly one row
    // is false and one is true.
    EXPECT_EQ(count(html, "role=\"option\" aria-selected=\"false\""), 1u);
    EXPECT_EQ(count(html, "role=\"option\" aria-selected=\"true\""), 1u);
    // The selected row is filled with the accent colour, in the tree's terms, not the browser's.
    EXPECT_NE(html.find("overflow-x:hidden;overflow-y:auto;\" role=\"listbox\""),
              std::string::npos);
    EXPECT_NE(html.find("background:rgba("), std::string::npos);
    // The axes are swapped for a horizontal scroll area: it scrolls sideways and clips what is too
    // tall.
    EXPECT_NE(html.find("overflow-x:auto;overflow-y:hidden;\" data-scroll=\"horizontal\""),
              std::string::npos);
}

// The page is one flat string, so nesting is checked through the order of positions: something
// found between the starts of the two groups belongs to the first.
TEST_F(HtmlFixture, ListSectionsAreGroupsOfOptionsAtTheirPlaces) {
    std::vector<ListSection> sections(2);
    sections[0].rows = {{"a", text("A").font(TextStyle::caption)}};
    sections[1].rows = {{"b", text("B").font(TextStyle::caption)}};
    const std::string html =
        page(sectionedList(Binding<std::string>::constant("b"), std::move(sections)), {100, 100});
    EXPECT_EQ(count(html, "role=\"group\""), 2u);
    // Each option inside its group, the second group one row and one gap down.
    const std::size_t first = html.find("data-kind=\"listSection\"");
    // The search starts one past the first match so as not to find it again.
    const std::size_t second = html.find("data-kind=\"listSection\"", first + 1);
    // This covers the first group too. If there were none, first would be npos, adding one would
    // wrap to zero, and the second search would fail as well.
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(html.find("role=\"option\" aria-selected=\"false\"", first), std::string::npos);
    // The unselected option "a" must start before the second group does; the selected one, "b", is
    // searched for only after that point.
    EXPECT_LT(html.find("role=\"option\" aria-selected=\"false\"", first), second);
    EXPECT_NE(html.find("role=\"option\" aria-selected=\"true\"", second), std::string::npos);
    EXPECT_NE(html.find("top:30px;", second), std::string::npos);
    // The listbox tag opens before the first group, so the groups are inside it.
    EXPECT_LT(html.find("role=\"listbox\""), first);
}

TEST_F(HtmlFixture, ADestructiveButtonIsRedAndOnlyAPlainListDrawsItsOwnBackground) {
    // The style of the first element of a kind.
    const auto styleOf = [](const std::string &html, const std::string &kind) {
        // The style has to follow the kind directly. An element with an attribute in between, such
        // as an anchor, would not be found and would give "(none)".
        const std::size_t at = html.find("data-kind=\"" + kind + "\" style=\"");
        if (at == std::string::npos) {
            return std::string("(none)");
        }
        // Seven is the length of style=" with its quote, so the result holds only the
        // declarations, up to the closing quote.
        const std::size_t start = html.find("style=\"", at) + 7;
        return html.substr(start, html.find('"', start) - start);
    };
    // Writes a colour the way the renderer does in styles: channels as whole numbers out of 255
    // and alpha without trailing zeros. A channel of 0.5 becomes round(127.5) = 128, and an alpha
    // of 1 is written as 1.
    const auto rgbaOf = [](platform::Color c) {
        const auto part = [](double v) {
            std::ostringstream out;
            out << v;
            return out.str();
        };
        return "rgba(" + part(std::round(c.red * 255)) + "," + part(std::round(c.green * 255)) +
               "," + part(std::round(c.blue * 255)) + "," + part(c.alpha) + ")";
    };
    // The expected colour is looked up, not written out, so the test follows the system palette.
    // The light one is used because the page sets no colour scheme.
    const std::string red = "color:" + rgbaOf(platform::systemColor(platform::SystemColor::red,
                                                                    platform::Appearance::light));
    EXPECT_NE(styleOf(page(button(
                               "Remove", [] {}, ButtonRole::destructive),
                           {100, 30}),
                      "button")
                  .find(red),
              std::string::npos);
    // An ordinary button sets no colour of its own and takes the one around it.
    EXPECT_EQ(styleOf(page(button("Keep", [] {}), {100, 30}), "button").find("color:"),
              std::string::npos);

    const std::string plain =
        "background:" + rgbaOf(platform::systemColor(platform::SystemColor::controlBackground,
                                                     platform::Appearance::light));
    // A plain list draws its background unless it is told not to. A sidebar list draws none, even
    // when asked to show it, which the last row checks.
    const struct {
        const char *name;
        Node list;
        bool drawn;
    } cases[] = {
        {"plain", list({text("A")}), true},
        {"plain, shown", list({text("A")}).scrollContentBackground(true), true},
        {"plain, hidden", list({text("A")}).scrollContentBackground(false), false},
        {"sidebar", list({text("A")}).listStyle(ListStyle::sidebar), false},
        {"sidebar, shown",
         list({text("A")}).listStyle(ListStyle::sidebar).scrollContentBackground(true), false},
    };
    for (const auto &c : cases) {
        const std::string style = styleOf(page(Node(c.list), {100, 100}), "list");
        // Comparing two truth values checks presence and absence with one line.
        EXPECT_EQ(style.find(plain) != std::string::npos, c.drawn) << c.name << ": " << style;
    }
}

// The order of modifiers decides the covered area. The text is 6 by 12, and 10 of padding on each
// side makes it 26 by 32, which is also the window's size.
TEST_F(HtmlFixture, ABackgroundCoversTheFrameItWasSetOn) {
    const Paint red{.fill = platform::Color{1, 0, 0, 1}};
    // Set outside the padding, it is the box's own; inside it, a box of its own behind the text.
    const std::string outside =
        page(vstack({}, text("x").font(TextStyle::caption).padding(10).background(red)), {26, 32});
    EXPECT_NE(outside.find("width:26px;height:32px;background:rgba(255,0,0,1);\""),
              std::string::npos);
    // A background over the whole frame needs no extra element, so no layer may appear.
    EXPECT_EQ(outside.find("ml-layer"), std::string::npos);
    // Set before the padding, the background covers only the text's 6 by 12 at 10,10. The layer
    // comes before the span in the markup, so the text is painted on top of it.
    const std::string inside =
        page(vstack({}, text("x").font(TextStyle::caption).background(red).padding(10)), {26, 32});
    EXPECT_NE(inside.find("<div class=\"ml-layer\" aria-hidden=\"true\" style=\"position:absolute;"
                          "left:10px;top:10px;width:6px;height:12px;background:rgba(255,0,0,1);\">"
                          "</div><span class=\"ml-line\""),
              std::string::npos);
    // Just one background shows that the outer box wasn't filled as well.
    EXPECT_EQ(count(inside, "background:"), 1u);
}

// A shape's SVG fills what its innermost frame gives it, inside its padding and outer frames,
// while its box keeps the node's whole frame; without either it lies at the box's corner.
TEST_F(HtmlFixture, AShapeIsDrawnInsideItsPaddingAndOuterFrames) {
    const Paint red{.shape = ShapeKind::circle, .fill = platform::Color{1, 0, 0, 1}};
    // The offsets can be worked out: padding moves the shape by 10 each way, and a frame of 60 by
    // 40 centres it at (60 − 20) / 2 = 20 and (40 − 20) / 2 = 10. The drawing stays 20 by 20 in
    // each case. The corner case is matched as written, without units.
    const struct {
        Node shape;
        const char *svg;
    } rows[] = {
        {shape(red).frame(20, 20).padding(10),
         "width=\"20\" height=\"20\" viewBox=\"0 0 20 20\" style=\"position:absolute;"
         "left:10px;top:10px;overflow:visible;\""},
        {shape(red).frame(20, 20).frame(60, 40),
         "width=\"20\" height=\"20\" viewBox=\"0 0 20 20\" style=\"position:absolute;"
         "left:20px;top:10px;overflow:visible;\""},
        {shape(red).frame(20, 20),
         "width=\"20\" height=\"20\" viewBox=\"0 0 20 20\" style=\"position:absolute;"
         "left:0;top:0;overflow:visible;\""},
    };
    for (const auto &row : rows) {
        // The stack around the shape makes it an ordinary child, and the window is as large as the
        // largest shape in the table, so none is squeezed.
        const std::string html = page(vstack({}, Node(row.shape)), {60, 40});
        EXPECT_NE(html.find(row.svg), std::string::npos) << html;
    }
    // The box is the node's frame, padding included.
    EXPECT_NE(page(vstack({}, shape(red).frame(20, 20).padding(10)), {40, 40})
                  .find("data-kind=\"shape\" style=\"position:absolute;left:0px;top:0px;"
                        "width:40px;height:40px;"),
              std::string::npos);
}

// A symbol's lines are as wide at its drawn size as in its unit square, with their caps; one
// with cut-outs (or text) is the drawing library's picture, tinted through its alpha.
TEST_F(HtmlFixture, SymbolLinesScaleWithTheSymbolAndCutOutsAreDrawnAsPictures) {
    const std::string lines = page(vstack({}, image("xmark.circle").frame(20, 20)), {100, 100});
    // The 21 characters compared below run up to the space after the closing quote, so extra
    // digits would fail. The frame of 20 must not widen the line: 0.07 × 20 would give 1.4.
    const std::size_t at = lines.find("stroke-width=\"");
    ASSERT_NE(at, std::string::npos) << lines;
    // 0.07 of the side at the regular weight: 1.092 points in the line's square of 15.6.
    EXPECT_EQ(lines.substr(at, 21), "stroke-width=\"1.092\" ");
    EXPECT_NE(lines.find("stroke-linecap=\"round\" stroke-linejoin=\"round\""), std::string::npos);

    struct Case {
        const char *symbol;
        // Says whether the symbol is expected as a picture; if not, it must be written as paths.
        bool cut;
    };
    for (const Case c : {Case{"minus.circle.fill", true}, Case{"xmark.circle.fill", true},
                         Case{"questionmark.circle", true}, Case{"folder", false}}) {
        const std::string plain = page(vstack({}, image(c.symbol).frame(20, 20)), {100, 100});
        const std::string tinted =
            page(vstack({}, image(c.symbol).frame(20, 20).foreground(platform::Color{1, 0, 0, 1})),
                 {100, 100});
        // Together with the next check this allows exactly one form: a cut-out symbol has a
        // picture and no paths, and "folder" has paths and no picture.
        EXPECT_EQ(plain.find("<image href=\"data:image/png;base64,") != std::string::npos, c.cut)
            << c.symbol;
        EXPECT_EQ(plain.find("<path d=\"M") == std::string::npos, c.cut) << c.symbol;
        // Under a tint the picture is the mask of a rectangle in the tint.
        EXPECT_EQ(tinted.find("style=\"mask-type:alpha\"><image href=\"data:image/png") !=
                      std::string::npos,
                  c.cut)
            << c.symbol;
        EXPECT_EQ(tinted.find("fill=\"currentColor\" mask=\"url(#ml-mask-1)\"") !=
                      std::string::npos,
                  c.cut)
            << c.symbol;
    }
}

// A button draws its bezel unless it asks for another style; a pop-up's text is in the font the
// layout measured it in.
TEST_F(HtmlFixture, BorderedButtonsCarryTheirBezelAndMenusTheirFont) {
    const std::string html =
        page(vstack({}, button("Import…", [] {}).id("bordered"),
                    button("Plain", [] {}).buttonStyle(ButtonStyle::plain).id("plain"),
                    button("Borderless", [] {}).buttonStyle(ButtonStyle::borderless).id("none"),
                    menu("Tabs", {MenuItem{.title = "New Tab"}}).font(TextStyle::caption)),
             {300, 200});
    // Returns a button's opening tag. The id is found inside the node's path, with the closing
    // quote keeping the button's children from matching; searching backwards from there gives the
    // start of the tag, and the next bracket its end.
    const auto tagOf = [&html](const std::string &id) {
        const std::size_t at = html.rfind("<button", html.find("/#" + id + "\""));
        return html.substr(at, html.find('>', at) - at);
    };
    EXPECT_NE(tagOf("bordered").find(" data-bezel=\"light\""), std::string::npos);
    EXPECT_EQ(tagOf("plain").find("data-bezel"), std::string::npos);
    EXPECT_EQ(tagOf("none").find("data-bezel"), std::string::npos);
    // The menu is written as a select element, and its opening tag is cut out the same way, so a
    // font set on some other element can't satisfy the check.
    const std::size_t select = html.find("<select");
    ASSERT_NE(select, std::string::npos);
    const std::string tag = html.substr(select, html.find('>', select) - select);
    EXPECT_NE(tag.find("font-weight:400;font-size:10px;"), std::string::npos) << tag;
}

// Four nodes are tested against one another: a symbol with its own tint, one tinted by the stack
// around it, one without a tint, and a tinted text beside that one.
TEST_F(HtmlFixture, ASymbolTakesTheForegroundInForceAndOnlyThere) {
    const std::string name(platform::DrawnSymbols::names().front());
    const platform::Color red{1, 0, 0, 1};
    // The tint set on the symbol itself, on a stack around it, and beside it (not over it).
    const std::string html = page(vstack({}, image(name).foreground(red).id("own"),
                                         vstack({}, image(name).id("inner")).foreground(red),
                                         image(name).id("plain"), text("t").foreground(red)),
                                  {100, 300});
    // Cuts out the first drawing after the id, which belongs to that symbol. If the id or the
    // drawing is absent, the result is an empty string, and the check that there are paths reports
    // it.
    const auto svgOf = [&html](const std::string &id) {
        const std::size_t at = html.find("<svg", html.find("/#" + id + "\""));
        return at == std::string::npos ? std::string()
                                       : html.substr(at, html.find("</svg>", at) - at);
    };
    for (const char *tinted : {"own", "inner"}) {
        const std::string svg = svgOf(tinted);
        EXPECT_GT(count(svg, "<path d=\"M"), 0u) << tinted;
        // Equal counts mean one currentColor for each path, so no part of the symbol keeps a
        // colour of its own.
        EXPECT_EQ(count(svg, "=\"currentColor\""), count(svg, "<path d=\"M")) << tinted;
        EXPECT_EQ(svg.find("rgba("), std::string::npos) << tinted;
    }
    const std::string plain = svgOf("plain");
    EXPECT_EQ(plain.find("currentColor"), std::string::npos);
    // Untinted, the symbol is drawn in explicit black and doesn't depend on the colour of the text
    // around it.
    EXPECT_NE(plain.find("=\"rgba(0,0,0,1.000)\""), std::string::npos);
    // The colour is written where it was set: on the first symbol, on the inner stack and on the
    // text. The symbol in the stack doesn't repeat it, since currentColor takes it from the
    // element around it.
    EXPECT_EQ(count(html, "color:rgba(255,0,0,1);"), 3u);
}

TEST_F(HtmlFixture, AnOutsetBackgroundIsDrawnLargerThanItsFrameBehindTheContent) {
    struct Case {
        const char *what;
        double outset;
        const char *layer; // the layer's box, or nothing when the box itself is filled
    };
    // The text is 6 by 12. An outset of 4 moves the layer to −4 and adds 8 to both sides, giving
    // 14 by 20; half a point gives 7 by 13. An infinite outset is treated like none, so the fill
    // stays on the box.
    const Case cases[] = {
        {"outset 4", 4, "left:-4px;top:-4px;width:14px;height:20px;"},
        {"outset 0.5", 0.5, "left:-0.5px;top:-0.5px;width:7px;height:13px;"},
        {"no outset", 0, nullptr},
        {"outset not finite", std::numeric_limits<double>::infinity(), nullptr},
    };
    for (const Case &c : cases) {
        Paint paint{.shape = ShapeKind::roundedRectangle,
                    .cornerRadius = 6,
                    .fill = platform::Color{0, 0, 1, 0.25}};
        paint.outset = c.outset;
        const std::string html =
            page(vstack({}, text("x").font(TextStyle::caption).background(paint)), {6, 12});
        const std::string fill = "border-radius:6px;background:rgba(0,0,255,0.25);";
        // The fill is written once in every case, either on the layer or on the box itself.
        EXPECT_EQ(count(html, fill), 1u) << c.what;
        EXPECT_EQ(html.find("inf"), std::string::npos) << c.what;
        // With an outset, the layer must come directly before the text's span, so the larger shape
        // is painted behind it.
        if (c.layer) {
            EXPECT_NE(html.find(std::string("<div class=\"ml-layer\" aria-hidden=\"true\" "
                                            "style=\"position:absolute;") +
                                c.layer + fill + "\"></div><span class=\"ml-line\""),
                      std::string::npos)
                << c.what << "\n"
                << html;
        } else {
            // Without an outset, the box carries the fill at the size of the text, and an extra
            // layer would be a mistake.
            EXPECT_EQ(html.find("ml-layer"), std::string::npos) << c.what;
            EXPECT_NE(html.find("width:6px;height:12px;" + fill + "\""), std::string::npos)
                << c.what << "\n"
                << html;
        }
    }
}

TEST_F(HtmlFixture, MonospacedDigitsReachTheTextsInsideOnly) {
    const std::string html =
        page(vstack({}, text("12.5").monospacedDigit(),
                    hstack({}, text("3"), text("4")).monospacedDigit(), text("7")),
             {200, 100});
    // Each text fits on one line, so spans and texts can be counted as the same thing: four spans,
    // of which one gets the setting directly and two through their stack.
    EXPECT_EQ(count(html, "class=\"ml-line\""), 4u);
    EXPECT_EQ(count(html, "font-variant-numeric:tabular-nums;"), 3u);
    // A text outside the two modified nodes is left as the font draws it.
    const std::size_t last = html.find(">7</span>");
    ASSERT_NE(last, std::string::npos);
    // The excerpt runs from the opening span of "7" to the end of the page. That works because it
    // is the last text; one added after it would be searched too.
    EXPECT_EQ(html.substr(html.rfind("<span", last)).find("tabular-nums"), std::string::npos);
}

TEST_F(HtmlFixture, AnIncreasedContrastCardHasTheStrongerFillAndEdge) {
    struct Case {
        platform::Appearance scheme;
        bool increased;
        const char *look;
    };
    // Each look is a background followed directly by its inset edge. In light mode, increased
    // contrast makes the fill opaque. In dark mode the fill hardly changes, from 0.05 to 0.055,
    // and the edge does most of the work, going from 0.1 to 0.4675.
    const Case cases[] = {
        {platform::Appearance::light, false,
         "background:rgba(255,255,255,0.75);box-shadow:inset 0 0 0 1px rgba(0,0,0,0.08);"},
        {platform::Appearance::dark, false,
         "background:rgba(255,255,255,0.05);box-shadow:inset 0 0 0 1px rgba(255,255,255,0.1);"},
        {platform::Appearance::light, true,
         "background:rgba(255,255,255,1);box-shadow:inset 0 0 0 1px rgba(0,0,0,0.4675);"},
        {platform::Appearance::dark, true,
         "background:rgba(255,255,255,0.055);box-shadow:inset 0 0 0 1px "
         "rgba(255,255,255,0.4675);"},
    };
    for (const Case &c : cases) {
        // Both settings are applied to the form, outside the section that draws the card, so the
        // test also shows that they reach nodes further in.
        const std::string html = page(form({section({text("a"), text("b")})})
                                          .colorScheme(c.scheme)
                                          .increasedContrast(c.increased),
                                      {200, 100});
        const std::size_t card = html.find("class=\"ml-card\"");
        ASSERT_NE(card, std::string::npos);
        // The excerpt ends at the first closing tag after the card's class, which keeps the styles
        // of the rows behind it out of the comparison.
        const std::string style = html.substr(card, html.find("</div>", card) - card);
        EXPECT_NE(style.find(c.look), std::string::npos) << c.increased << "\n" << style;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
