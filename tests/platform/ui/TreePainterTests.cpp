// Small view trees drawn natively in a window of the simulated desktop, through the hosting view
// and the Cairo renderer, their pixels read: texts in their frames and colours, lines cut short
// inside their frames, rounded fills, tinted symbols, opacity, a button's bezel, and what is
// not drawn.
#include "platform/ui/TreePainter.h"

#include "platform/graphics/SystemColors.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

// The pixels inside a rectangle that pass a test: how many, and the points of their bounds.
struct Ink {
    int count = 0;
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
};

class TreePainterTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    TreePainterTest() : SimulatedRecord({.drawing = true, .install = true}) {}

    // The tree in a window of that size on its opaque plate (or without it), drawn once.
    platform::Bitmap draw(Node root, Size size, bool plate = true) {
        view = std::make_shared<HostingView>(std::move(root), "Painted", *platform->mainLoop, fonts,
                                             platform->symbols.get());
        view->drawsBackground = plate;
        window = platform->windows->makeWindow({.level = 30});
        window->setFrame({{300, 300}, size}, true);
        view->setFrame({{0, 0}, size});
        window->setContentView(view);
        window->orderFrontRegardless();
        const auto pixels = platform::Renderer::render(*window);
        EXPECT_TRUE(pixels.ok());
        return pixels.ok() ? pixels.value() : platform::Bitmap{};
    }

    // Scans a rectangle in points (y down, the tree's coordinates).
    static Ink scan(const platform::Bitmap &b, Rect area,
                    const std::function<bool(const std::uint8_t *)> &test) {
        Ink ink;
        const double s = b.scale;
        for (int y = std::max(0, int(area.minY() * s));
             y < std::min(b.height, int(area.maxY() * s)); ++y) {
            for (int x = std::max(0, int(area.minX() * s));
                 x < std::min(b.width, int(area.maxX() * s)); ++x) {
                if (test(b.pixel(x, y))) {
                    ++ink.count;
                    ink.minX = std::min(ink.minX, x / s);
                    ink.minY = std::min(ink.minY, y / s);
                    ink.maxX = std::max(ink.maxX, (x + 1) / s);
                    ink.maxY = std::max(ink.maxY, (y + 1) / s);
                }
            }
        }
        return ink;
    }

    static std::function<bool(const std::uint8_t *)> near(platform::Color c, int tolerance = 40) {
        return [c, tolerance](const std::uint8_t *p) {
            return p[3] > 200 && std::abs(p[0] - int(c.red * 255)) <= tolerance &&
                   std::abs(p[1] - int(c.green * 255)) <= tolerance &&
                   std::abs(p[2] - int(c.blue * 255)) <= tolerance;
        };
    }

    const Node *find(const Query &query) { return view->host().find(query); }

    const platform::PangoFonts fonts;
    std::shared_ptr<HostingView> view;
    std::shared_ptr<platform::Window> window;
};

const platform::Color red{0.9, 0.1, 0.1, 1};
const platform::Color blue{0.1, 0.2, 0.9, 1};

// A text's ink lies inside the line the layout placed, in the colour it was given; the label
// colour draws the next one, and a second line of a wrapped text lies under the first.
TEST_F(TreePainterTest, TextsAreDrawnInTheirFramesInTheirColours) {
    const platform::Bitmap b =
        draw(vstack({.align = Alignment::leading, .spacing = 6},
                    text("Oslo 12°").font(TextStyle::title).foreground(red).anchor("red"),
                    text("Clear sky").anchor("plain"),
                    text("Wind from the north and more words to wrap")
                        .frame({.width = 120})
                        .fixedSize(false, true)
                        .foreground(blue)
                        .anchor("wrapped"))
                 .padding(10),
             {240, 140});
    const Node *colored = find(Query::anchor("red"));
    ASSERT_NE(colored, nullptr);
    ASSERT_EQ(colored->placedLines.size(), 1u);
    const Rect line = colored->placedLines.front().frame;
    const Ink inside = scan(b, line.insetBy(-1, -1), near(red));
    EXPECT_GT(inside.count, 40) << "the text is not drawn in its colour";
    // Its glyphs span most of the measured width, and nothing red lies outside the line.
    EXPECT_GT(inside.maxX - inside.minX, line.width() * 0.8);
    EXPECT_EQ(scan(b, {{0, 0}, {240, 140}}, near(red)).count, inside.count);

    const Node *plain = find(Query::anchor("plain"));
    ASSERT_NE(plain, nullptr);
    const platform::Color label =
        platform::systemColor(platform::SystemColor::label, platform::Appearance::light);
    const Ink dark = scan(b, plain->placedLines.front().frame, near(label, 60));
    EXPECT_GT(dark.count, 20) << "the label colour is missing";

    const Node *wrapped = find(Query::anchor("wrapped"));
    ASSERT_NE(wrapped, nullptr);
    ASSERT_GE(wrapped->placedLines.size(), 2u);
    for (const TextLine &each : wrapped->placedLines) {
        EXPECT_GT(scan(b, each.frame.insetBy(-1, -1), near(blue)).count, 10) << each.text;
    }
}

// A line cut short ends in the ellipsis the layout gave it and stays inside its frame.
TEST_F(TreePainterTest, ATruncatedLineStaysInsideItsFrame) {
    const platform::Bitmap b =
        draw(hstack({.spacing = 0},
                    text("A name far too long to fit on this one narrow line")
                        .lineLimit(1)
                        .foreground(red)
                        .frame({.width = 90})
                        .anchor("cut"),
                    spacer())
                 .padding(10),
             {240, 40});
    const Node *cut = find(Query::anchor("cut"));
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->placedLines.size(), 1u);
    const std::string &shown = cut->placedLines.front().text;
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    const Ink ink = scan(b, {{0, 0}, {240, 40}}, near(red));
    ASSERT_GT(ink.count, 40);
    EXPECT_LE(ink.maxX, 10 + 90 + 0.5);
    // The ellipsis reaches the end of the frame.
    EXPECT_GT(ink.maxX, 10 + 90 - 8);
}

// A rounded background fills its layer's frame but not the corners its radius cuts away; the
// opacity of a node blends its fill with what lies under it.
TEST_F(TreePainterTest, RoundedFillsKeepTheirCornersAndOpacityBlends) {
    const platform::Bitmap b =
        draw(vstack({.spacing = 10},
                    zstack({}).frame(100, 60).background(Paint{
                        .shape = ShapeKind::roundedRectangle, .cornerRadius = 20, .fill = blue}),
                    shape(Paint{.fill = red}).frame(100, 20).opacity(0.5))
                 .padding(10),
             {120, 110});
    const auto isBlue = near(blue, 12);
    // The card's frame is at (10, 10) to (110, 70).
    EXPECT_TRUE(isBlue(b.pixel(int(60 * b.scale), int(40 * b.scale)))) << "no fill";
    EXPECT_TRUE(isBlue(b.pixel(int(11 * b.scale), int(40 * b.scale)))) << "no fill at the side";
    EXPECT_FALSE(isBlue(b.pixel(int(11 * b.scale), int(11 * b.scale)))) << "a square corner";
    EXPECT_FALSE(isBlue(b.pixel(int(60 * b.scale), int(75 * b.scale)))) << "beyond the frame";
    // Half red over the window's light plate: a pink between the two.
    const std::uint8_t *half = b.pixel(int(60 * b.scale), int(90 * b.scale));
    const platform::Color plate = platform::EffectView::fill(
        platform::EffectView::Material::windowBackground, platform::Appearance::light);
    EXPECT_NEAR(half[0], (0.9 + plate.red) / 2 * 255, 6);
    EXPECT_NEAR(half[1], (0.1 + plate.green) / 2 * 255, 6);
}

// A symbol takes the colour its node is drawn in; a bordered button draws its bezel around its
// title, a plain one none; a divider is a line.
TEST_F(TreePainterTest, SymbolsButtonsAndDividersAreDrawnAsTheirKinds) {
    const platform::Bitmap b =
        draw(vstack({.align = Alignment::leading, .spacing = 8},
                    image("trash").foreground(red).frame(24, 24).anchor("symbol"),
                    button("Today", [] {}).anchor("bordered"),
                    button("Plain", [] {}).buttonStyle(ButtonStyle::plain).anchor("plain"),
                    divider().frame({.width = 100}).anchor("divider"))
                 .padding(10),
             {160, 170});
    const Node *symbol = find(Query::anchor("symbol"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_GT(scan(b, symbol->placedFrame, near(red)).count, 20) << "the symbol is not tinted";

    const auto plate = platform::EffectView::fill(platform::EffectView::Material::windowBackground,
                                                  platform::Appearance::light);
    const auto differs = [plate](const std::uint8_t *p) {
        return std::abs(p[0] - int(plate.red * 255)) > 8 ||
               std::abs(p[1] - int(plate.green * 255)) > 8 ||
               std::abs(p[2] - int(plate.blue * 255)) > 8;
    };
    for (const char *name : {"bordered", "plain"}) {
        const Node *button = find(Query::anchor(name));
        ASSERT_NE(button, nullptr);
        const Rect frame = button->placedContent;
        // The top edge of the frame, above the title's glyphs.
        const Ink edge =
            scan(b, {{frame.minX() + 2, frame.minY()}, {frame.width() - 4, 1}}, differs);
        if (std::string(name) == "bordered") {
            EXPECT_GT(edge.count, 20) << "no bezel";
        } else {
            EXPECT_EQ(edge.count, 0) << "a bezel on a plain button";
        }
        ASSERT_FALSE(button->children.empty());
        const Node &title = button->children.front();
        ASSERT_FALSE(title.placedLines.empty());
        EXPECT_GT(scan(b, title.placedLines.front().frame, differs).count, 20) << name;
    }
    const Node *line = find(Query::anchor("divider"));
    ASSERT_NE(line, nullptr);
    const Ink rule = scan(b, line->placedFrame.insetBy(0, -1), differs);
    EXPECT_GT(rule.maxX - rule.minX, 90) << "no divider";
}

// A picker shows its title and, on its pop-up's bezel, the chosen option's title with the
// chevrons at its end; a pull-down shows its own title so; a text field its text, or its
// placeholder dimmer; a slider its track filled in the accent colour up to its value.
TEST_F(TreePainterTest, PopUpsFieldsAndSlidersAreDrawnAsTheirControls) {
    const std::vector<PickerOption> days{{"s", "Sun"}, {"w", "Wednesday afternoon"}};
    const platform::Bitmap b =
        draw(vstack({.align = Alignment::leading, .spacing = 8},
                    picker("Day", Binding<std::string>::constant("s"), days).anchor("short"),
                    picker("Day", Binding<std::string>::constant("w"), days).anchor("long"),
                    menu("Actions", {MenuItem{.title = "Open"}}).anchor("menu"),
                    textField("Search", Binding<std::string>::constant(""))
                        .frame({.width = 160})
                        .anchor("empty"),
                    textField("Search", Binding<std::string>::constant("typed words"))
                        .frame({.width = 160})
                        .anchor("typed"),
                    slider(Binding<double>::constant(0.75)).frame({.width = 160}).anchor("slider"),
                    menu("Bare", {MenuItem{.title = "Open"}})
                        .buttonStyle(ButtonStyle::plain)
                        .anchor("bare"))
                 .padding(10),
             {280, 250});
    const auto dark = [](const std::uint8_t *p) {
        return p[3] > 200 && p[0] < 110 && p[1] < 110 && p[2] < 110;
    };
    const auto light = platform::systemColor(platform::SystemColor::controlBackground,
                                             platform::Appearance::light);
    const auto greyed = [light](const std::uint8_t *p) {
        return p[3] > 200 && p[0] < light.red * 255 - 30 && p[0] > 110;
    };
    // The text after the padding, and the chevrons in the room kept for them.
    const auto popUp = [&](const Rect &box) {
        const Ink text =
            scan(b, {{box.minX() + 6, box.minY() + 2}, {box.width() - 30, box.height() - 4}}, dark);
        const Ink chevrons =
            scan(b, {{box.maxX() - 20, box.minY() + 2}, {12, box.height() - 4}}, dark);
        EXPECT_GT(chevrons.count, 6) << "no chevrons";
        EXPECT_GT(scan(b, {{box.minX() + 6, box.minY()}, {box.width() - 12, 1}},
                       [](const std::uint8_t *p) { return p[0] < 225; })
                      .count,
                  20)
            << "no bezel";
        return text;
    };
    const Node *shortPicker = find(Query::anchor("short"));
    const Node *longPicker = find(Query::anchor("long"));
    ASSERT_TRUE(shortPicker && longPicker);
    ASSERT_FALSE(shortPicker->placedCells.empty() || shortPicker->placedLines.empty());
    EXPECT_GT(scan(b, shortPicker->placedLines.front().frame, dark).count, 20) << "no title";
    const Ink sun = popUp(shortPicker->placedCells.front());
    const Ink wednesday = popUp(longPicker->placedCells.front());
    EXPECT_GT(sun.count, 20);
    // The chosen option's title, not another's.
    EXPECT_GT(wednesday.maxX - wednesday.minX, sun.maxX - sun.minX + 60);
    const Node *menuNode = find(Query::anchor("menu"));
    ASSERT_NE(menuNode, nullptr);
    EXPECT_GT(popUp(menuNode->placedContent).count, 20) << "no title on the pull-down";

    const Node *empty = find(Query::anchor("empty"));
    const Node *typed = find(Query::anchor("typed"));
    ASSERT_TRUE(empty && typed);
    EXPECT_GT(scan(b, typed->placedContent, dark).count, 20) << "no text in the field";
    EXPECT_EQ(scan(b, empty->placedContent, dark).count, 0) << "the placeholder is not dimmed";
    EXPECT_GT(scan(b, empty->placedContent, greyed).count, 20) << "no placeholder";

    const Node *track = find(Query::anchor("slider"));
    ASSERT_NE(track, nullptr);
    const Rect box = track->placedContent;
    const Ink accent = scan(b, box,
                            near(platform::systemColor(platform::SystemColor::controlAccent,
                                                       platform::Appearance::light)));
    EXPECT_LT(accent.minX, box.minX() + 6);
    // Up to the knob, drawn over it at its value.
    EXPECT_NEAR(accent.maxX, box.minX() + 0.75 * (box.width() - 16), 3) << "not at its value";

    // A plain menu is its title alone: a look drawn around it holds the bezel and chevron.
    const Node *bare = find(Query::anchor("bare"));
    ASSERT_NE(bare, nullptr);
    const Rect title = bare->placedContent;
    EXPECT_GT(scan(b, title, dark).count, 20) << "no title on the plain menu";
    EXPECT_EQ(scan(b, {{title.minX() + 1, title.minY()}, {title.width() - 2, 1}},
                   [](const std::uint8_t *p) { return p[0] < 225; })
                  .count,
              0)
        << "a bezel on the plain menu";
}

// An empty check box is outlined at 3:1 or more against the plate it sits on, so it reads as a
// box to tick.
TEST_F(TreePainterTest, AnEmptyCheckBoxIsOutlinedPlainly) {
    const platform::Bitmap b =
        draw(toggle("Off", Binding<bool>::constant(false)).anchor("box").padding(10), {120, 40});
    const Node *box = find(Query::anchor("box"));
    ASSERT_NE(box, nullptr);
    const auto luminance = [](const std::uint8_t *p) {
        const auto channel = [](double c) {
            c /= 255;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
    };
    // The darkest pixel of the box's edge, against the plate beside the box.
    const Rect content = box->placedContent;
    double darkest = 1;
    const double s = b.scale;
    for (int x = int(content.minX() * s); x < int((content.minX() + 14) * s); ++x) {
        const int y = int((content.midY() - 7) * s) + 1;
        darkest = std::min(darkest, luminance(b.pixel(x, y)));
    }
    const double plate = luminance(b.pixel(int((content.minX() - 4) * s), int(content.midY() * s)));
    EXPECT_GE((plate + 0.05) / (darkest + 0.05), 3);
}

// A shape fills what its innermost frame gives it: neither its padding nor the outer frames
// around that are painted.
TEST_F(TreePainterTest, AShapeFillsItsInnermostFrameOnly) {
    const platform::Bitmap b =
        draw(hstack({.spacing = 0},
                    shape({.shape = ShapeKind::circle, .fill = red})
                        .frame(20, 20)
                        .padding(10)
                        .anchor("padded"),
                    shape({.fill = blue}).frame(20, 20).frame(60, 40).anchor("framed")),
             {100, 40});
    for (const auto &[name, colour] : {std::pair{"padded", red}, std::pair{"framed", blue}}) {
        const Node *node = find(Query::anchor(name));
        ASSERT_NE(node, nullptr);
        const Rect inner = node->placedContent;
        ASSERT_EQ(inner.size, (Size{20, 20})) << name;
        const Ink ink = scan(b, node->placedFrame, near(colour));
        EXPECT_GT(ink.count, 100) << name;
        EXPECT_GE(ink.minX, inner.minX() - 0.5) << name;
        EXPECT_LE(ink.maxX, inner.maxX() + 0.5) << name;
        EXPECT_GE(ink.minY, inner.minY() - 0.5) << name;
        EXPECT_LE(ink.maxY, inner.maxY() + 0.5) << name;
    }
}

// A selected list row draws its texts white on the selection, those given a named shade too,
// as the pages draw it; a row not selected keeps the shade's grey, and a colour of its own stays
// that colour on the selection.
TEST_F(TreePainterTest, ASelectedRowsTextsAreWhiteWhateverTheirShade) {
    const Binding<std::string> chosen{[] { return std::string("b"); }, [](const std::string &) {}};
    const auto row = [](const std::string &tag) {
        return vstack({.align = Alignment::leading, .spacing = 2},
                      text("Bottom dock").foreground(Shade::primary).anchor(tag + ".title"),
                      text("Studio display").foreground(Shade::secondary).anchor(tag + ".display"),
                      text("Own red").foreground(red).anchor(tag + ".red"));
    };
    const platform::Bitmap b =
        draw(list(chosen, {{"a", row("a")}, {"b", row("b")}}).frame(200, 160), {200, 160});
    const platform::Color white{1, 1, 1, 1};
    const auto lineOf = [&](const std::string &anchor) {
        const Node *node = find(Query::anchor(anchor));
        EXPECT_TRUE(node && !node->placedLines.empty()) << anchor;
        return node && !node->placedLines.empty() ? node->placedLines.front().frame
                                                  : Rect{{0, 0}, {0, 0}};
    };
    for (const char *line : {"b.title", "b.display"}) {
        EXPECT_GT(scan(b, lineOf(line), near(white, 30)).count, 15) << line;
    }
    EXPECT_GT(scan(b, lineOf("b.red"), near(red)).count, 15);
    // Off the selection the shade's grey ink lies on the light list.
    const auto grey = [](const std::uint8_t *p) {
        return p[3] > 200 && p[0] < 190 && std::abs(p[0] - p[1]) < 20 && std::abs(p[1] - p[2]) < 20;
    };
    EXPECT_GT(scan(b, lineOf("a.display"), grey).count, 15);
}

// Without its plate, what the tree leaves undrawn stays clear (a popover's material shows
// there); with it, the view is opaque everywhere.
TEST_F(TreePainterTest, WithoutThePlateOnlyTheTreeIsDrawn) {
    const auto card = [] {
        return text("Shelf").padding(20).background(
            Paint{.shape = ShapeKind::roundedRectangle, .cornerRadius = 14, .fill = blue});
    };
    const platform::Bitmap clear = draw(card(), {100, 60}, false);
    EXPECT_EQ(clear.pixel(0, 0)[3], 0) << "the corner is drawn";
    EXPECT_EQ(clear.pixel(clear.width / 2, clear.height / 2)[3], 255);
    const platform::Bitmap plated = draw(card(), {100, 60}, true);
    EXPECT_EQ(plated.pixel(0, 0)[3], 255);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
