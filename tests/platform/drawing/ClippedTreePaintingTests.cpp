// Rich trees painted through small clips, as a window is painted for the pixel under the pointer
// and for the changed parts of a display: whatever the painter leaves out there, the pixels
// inside the clip are those of the whole picture, byte for byte. The clips sit where only
// something reaching past a frame shows (a shadow, the focus ring, a picture's strokes, a
// pop-up's text in a large font, a check box over a low row), at the edges of nodes, inside a
// scrolled area, under a popover and a sheet, and tile the whole window, on canvases scaled
// and turned.
#include "platform/drawing/CairoCanvas.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Transform.h"
#include "platform/ui/Host.h"
#include "platform/ui/TreePainter.h"
#include "tests/platform/SimulatedRecord.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Color;

const Color ink{0.15, 0.3, 0.8, 1};

// A picture whose strokes reach a fifth of its side past its square on every side, as a drawn
// picture may (the canvas keeps a quarter of its side of room around it).
std::shared_ptr<const platform::Image> reachingPicture() {
    return platform::Image::drawn({160, 160}, [](platform::Canvas &canvas, platform::Appearance) {
        canvas.stroke(platform::BezierPath::ellipse({{-26, -26}, {212, 212}}), {.width = 12},
                      Color{0.8, 0.2, 0.1, 1});
        canvas.fill(platform::BezierPath::rect({{50, 50}, {60, 60}}), Color{0.1, 0.6, 0.2, 1});
    });
}

// A settings page: a sidebar list with its selection, a card with a shadow, a scroll area
// scrolled part way holding controls of every kind, a text wider than its frame, a mark placed
// outside its parent, and a popover from a button inside the scroll area; the focus ring on
// the text field.
Node settingsPage() {
    const Binding<std::string> chosen{[] { return std::string("look"); },
                                      [](const std::string &) {}};
    const std::vector<PickerOption> sizes{{"s", "Small"}, {"l", "Large and roomy"}};
    Node rows = vstack(
        {.align = Alignment::leading, .spacing = 10},
        toggle("Magnify on hover", Binding<bool>::constant(true)).anchor("toggle"),
        picker("Icon size", Binding<std::string>::constant("l"), sizes).anchor("picker"),
        slider(Binding<double>::constant(0.4)).frame({.width = 200}).anchor("slider"),
        textField("Name", Binding<std::string>::constant("Studio"))
            .frame({.width = 180})
            .anchor("name"),
        text("A line that runs far past the narrow frame it was given")
            .lineLimit(1)
            .fixedSize()
            .frame({.width = 60, .align = Alignment::leading})
            .anchor("overflow"),
        zstack({shape({.shape = ShapeKind::circle, .fill = ink}).frame(12, 12).offset(230, -40),
                text("Placed beside")})
            .anchor("placed"),
        disclosure("More", Binding<bool>::constant(true), text("Inside")),
        hstack({.spacing = 8}, progress().frame(20, 20), divider().frame({.width = 120})),
        button("Options", [] {})
            .anchor("opener")
            .popover(Binding<bool>::constant(true), Edge::bottom,
                     vstack({.spacing = 6}, text("In the popover").anchor("inPopover"),
                            toggle("Also", Binding<bool>::constant(false)))
                         .padding(10)),
        menu("Actions", {MenuItem{.title = "Open"}}), text("The end of the list"));
    Node detail = vstack(
        {.align = Alignment::leading, .spacing = 14},
        text("Appearance")
            .font(TextStyle::title)
            .padding(16)
            .background(Paint{.shape = ShapeKind::roundedRectangle,
                              .cornerRadius = 10,
                              .fill = Color{1, 1, 1, 1},
                              .shadow = Shadow{.color = {0, 0, 0, 0.5}, .radius = 8, .y = 5}})
            .anchor("card"),
        scroll(std::move(rows).padding(12)).frame({.height = 190}).anchor("scroller"),
        hstack({.spacing = 24}, image(reachingPicture()).frame(160, 160).anchor("picture"),
               button("Apply", [] {}).anchor("apply"),
               image("trash").foreground(ink).frame(24, 24).anchor("symbol")));
    return hstack(
        {.spacing = 0},
        list(chosen, {{"general", label("General", "gearshape")},
                      {"look", label("Look", "paintbrush")},
                      {"docks", text("Docks")}})
            .frame({.width = 150})
            .anchor("sidebar"),
        std::move(detail).padding(20).frame({.maxWidth = infinity, .align = Alignment::top}));
}

// A sheet over a page: the page dimmed under it, a picker in a large font, a check box and a
// field's text in a large font over rows too low for them, and the focus ring on the picker's
// pop-up.
Node sheetOverPage() {
    const std::vector<PickerOption> days{{"m", "Monday"}, {"t", "Tuesday"}};
    return zstack(
        {vstack({.spacing = 12},
                shape({.shape = ShapeKind::roundedRectangle,
                       .cornerRadius = 6,
                       .fill = ink,
                       .shadow = Shadow{.radius = 12, .x = 6, .y = 6}})
                    .frame(120, 50)
                    .anchor("shadowed"),
                picker("Day", Binding<std::string>::constant("t"), days)
                    .textScale(2.2)
                    .anchor("bigPicker"),
                toggle("Low", Binding<bool>::constant(true)).frame({.height = 6}).anchor("low"),
                textField("Large", Binding<std::string>::constant("Large words"))
                    .textScale(6)
                    .frame({.width = 200, .height = 8})
                    .anchor("lowField"))
             .padding(24),
         sheet(vstack({.spacing = 10}, text("Replace the settings?").anchor("sheetTitle"),
                      button("Replace", [] {}))
                   .padding(20))});
}

struct Scene {
    const char *name;
    std::function<Node()> root;
    Size size;
    const char *ring;
    // The anchored nodes around whose edges the clips are laid; those in the scroll area are
    // drawn where its content is scrolled to.
    std::vector<const char *> around;
    std::vector<const char *> scrolledAround{};
};

// How the canvas is set before the tree: its scale and a turn about the window's middle.
struct Placing {
    const char *name;
    double scale;
    double turn;
};

struct Box {
    int x, y, width, height;
};

// The Cairo canvas that does not tell its clip, so that the painter leaves nothing out: what
// painting through a clip gave before anything was left out.
class TellsNoClip final : public platform::Canvas {
  public:
    explicit TellsNoClip(platform::Canvas &canvas) : canvas_(canvas) {}
    void save() override { canvas_.save(); }
    void restore() override { canvas_.restore(); }
    void concat(const platform::Transform &t) override { canvas_.concat(t); }
    void fill(const platform::BezierPath &path, Color color, platform::FillRule rule) override {
        canvas_.fill(path, color, rule);
    }
    void stroke(const platform::BezierPath &path, const platform::StrokeStyle &style,
                Color color) override {
        canvas_.stroke(path, style, color);
    }
    void clip(const platform::BezierPath &path, platform::FillRule rule) override {
        canvas_.clip(path, rule);
    }
    void linearGradient(const platform::BezierPath &area, Point from, Point to, Color start,
                        Color end) override {
        canvas_.linearGradient(area, from, to, start, end);
    }
    void drawImage(const platform::Image &image, Rect rect, double opacity) override {
        canvas_.drawImage(image, rect, opacity);
    }
    void drawText(std::string_view text, Rect rect, const platform::TextStyle &style) override {
        canvas_.drawText(text, rect, style);
    }
    void setShadow(std::optional<platform::Shadow> shadow) override { canvas_.setShadow(shadow); }
    void setBlendMode(platform::BlendMode mode) override { canvas_.setBlendMode(mode); }

  private:
    platform::Canvas &canvas_;
};

// How far the page's scroll area is scrolled down.
constexpr double scrolledBy = 70;

class ClippedPaintingTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    ClippedPaintingTest() : SimulatedRecord({.drawing = true, .install = true}) {}

    void lay(const Scene &scene) {
        host = std::make_unique<Host>(scene.root(), *platform->mainLoop, fonts);
        host->layout(scene.size);
        size = scene.size;
        painter.focusRing.clear();
        if (const Node *ringed = host->find(Query::anchor(scene.ring))) {
            painter.focusRing = ringed->identity;
        }
        scrolled.clear();
        if (const Node *area = host->find(Query::anchor("scroller"))) {
            scrolled[area->identity] = {0, scrolledBy};
        }
    }

    // The tree's point (y down) at its pixel on the whole surface.
    platform::Transform toPixels(const Placing &placing) const {
        const double s = placing.scale;
        const Point middle{size.width * s / 2, size.height * s / 2};
        return platform::Transform::scaling(s, s)
            .concatenating(platform::Transform::translation(-middle.x, -middle.y))
            .concatenating(platform::Transform::rotation(placing.turn))
            .concatenating(platform::Transform::translation(middle.x, middle.y));
    }

    // The tree painted on the pixels of `box` alone, the surface's edges its clip; `culled`:
    // leaving out what the clip cannot show.
    platform::Bitmap paint(const Placing &placing, Box box, bool culled = true) {
        const platform::Transform t = toPixels(placing);
        const auto drawn = platform::CairoCanvas::paintInto(
            box.width, box.height, placing.scale, [&](cairo_t *context) {
                cairo_translate(context, -box.x, -box.y);
                cairo_matrix_t matrix;
                cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
                cairo_transform(context, &matrix);
                // As a flipped view is drawn: its user space is the tree's points, y down.
                platform::CairoCanvas canvas(context, placing.scale, platform::Appearance::light);
                TellsNoClip unculled(canvas);
                painter.paint(culled ? static_cast<platform::Canvas &>(canvas) : unculled,
                              host->tree(), scrolled);
            });
        EXPECT_TRUE(drawn.has_value());
        return drawn.value_or(platform::Bitmap{});
    }

    Box whole(const Placing &placing) const {
        return {0, 0, static_cast<int>(std::lround(size.width * placing.scale)),
                static_cast<int>(std::lround(size.height * placing.scale))};
    }

    // Every channel of the part's pixels within `tolerance` of the other picture's, whose pixel
    // (0, 0) lies at `from` (the whole picture's at the part's box, or another part's); else
    // the pixel where they first differ.
    static ::testing::AssertionResult
    matches(const platform::Bitmap &part, const platform::Bitmap &other, Box from, int tolerance) {
        const bool whole =
            from.x != 0 || from.y != 0 || other.width != part.width || other.height != part.height;
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                const int wx = from.x + x;
                const int wy = from.y + y;
                // A clip at the window's edge reaches past the whole picture.
                if (wx < 0 || wy < 0 || wx >= other.width || wy >= other.height) {
                    continue;
                }
                const std::uint8_t *expected = other.pixel(wx, wy);
                const std::uint8_t *got = part.pixel(x, y);
                bool near = true;
                for (int c = 0; c < 4; ++c) {
                    near = near && std::abs(int(expected[c]) - int(got[c])) <= tolerance;
                }
                if (!near) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << wx << ", " << wy << ") is " << int(got[0]) << ","
                           << int(got[1]) << "," << int(got[2]) << "," << int(got[3])
                           << " through the clip, " << int(expected[0]) << "," << int(expected[1])
                           << "," << int(expected[2]) << "," << int(expected[3])
                           << (whole ? " in the whole picture" : " with nothing left out");
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    const platform::PangoFonts fonts;
    TreePainter painter{platform->symbols.get(), {}, &fonts};
    std::unique_ptr<Host> host;
    Size size;
    TreePainter::ScrollOffsets scrolled;
};

const Scene scenes[] = {
    {"page",
     settingsPage,
     {640, 500},
     "name",
     {"card", "scroller", "picture", "apply", "symbol", "inPopover", "sidebar"},
     {"toggle", "picker", "slider", "name", "overflow", "placed", "opener"}},
    {"sheet",
     sheetOverPage,
     {360, 280},
     "bigPicker",
     {"shadowed", "bigPicker", "low", "lowField", "sheetTitle"}},
};

const Placing placings[] = {
    {"upright at 2", 2, 0},
    {"turned at 1", 1, 0.3},
    {"at 1.5", 1.5, 0},
};

TEST_F(ClippedPaintingTest, EveryClipShowsThePixelsOfTheWholePicture) {
    // Points past each edge of a node: on it, on the focus ring, and out where only a shadow
    // or a picture's strokes reach; and the sides of the clips laid there, in pixels.
    const double past[] = {0, 3.5, 9, 20};
    const int sides[] = {1, 16};
    for (const Scene &scene : scenes) {
        lay(scene);
        for (const Placing &placing : placings) {
            SCOPED_TRACE(std::string(scene.name) + ", " + placing.name);
            const platform::Bitmap all = paint(placing, whole(placing));
            ASSERT_GT(all.width, 0);
            const platform::Transform t = toPixels(placing);
            const auto at = [&](Point p, int side) {
                const Point pixel = t.apply(p);
                const int left = static_cast<int>(std::floor(pixel.x)) - (side - 1) / 2;
                const int top = static_cast<int>(std::floor(pixel.y)) - (side - 1) / 2;
                return Box{left, top, side, side};
            };
            std::vector<std::pair<std::string, Box>> clips;
            std::vector<std::pair<const char *, double>> anchors;
            for (const char *name : scene.around) {
                anchors.emplace_back(name, 0);
            }
            for (const char *name : scene.scrolledAround) {
                anchors.emplace_back(name, scrolledBy);
            }
            for (const auto &[name, up] : anchors) {
                const Node *node = host->find(Query::anchor(name));
                ASSERT_NE(node, nullptr) << name;
                const Rect f = node->placedFrame;
                for (const double d : past) {
                    const Point points[] = {
                        {f.minX() - d, f.midY() - up},     {f.maxX() + d, f.midY() - up},
                        {f.midX(), f.minY() - d - up},     {f.midX(), f.maxY() + d - up},
                        {f.minX() - d, f.minY() - d - up}, {f.maxX() + d, f.maxY() + d - up}};
                    for (const Point &p : points) {
                        for (const int side : sides) {
                            clips.emplace_back(std::string(name) + " past " + std::to_string(d),
                                               at(p, side));
                        }
                    }
                }
            }
            // Tiles over the whole window, their edges off the nodes' own.
            const Box all_ = whole(placing);
            for (int y = -7; y < all_.height; y += 80) {
                for (int x = -7; x < all_.width; x += 80) {
                    clips.emplace_back("tile", Box{x, y, 80, 80});
                }
            }
            for (const auto &[where, box] : clips) {
                const platform::Bitmap part = paint(placing, box);
                const platform::Bitmap unculled = paint(placing, box, false);
                ASSERT_TRUE(matches(part, unculled, {0, 0, 0, 0}, 0))
                    << where << ": a clip of " << box.width << " x " << box.height << " at ("
                    << box.x << ", " << box.y << ")";
                // Cairo rounds a pixel of a clipped drawing apart from the whole picture's,
                // culled or not (by up to about a tenth of the range).
                ASSERT_TRUE(matches(part, all, box, 24))
                    << where << ": a clip of " << box.width << " x " << box.height << " at ("
                    << box.x << ", " << box.y << ")";
            }
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
