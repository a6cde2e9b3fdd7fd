// The faces of information tiles as recorded drawing calls on the 128-point image (plate, bands,
// fitted texts, symbols, meters and their colours), a few bitmaps as real pixels, and the values
// VoiceOver reads.
#include "Moorlane/docks/WidgetArtwork.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/sim/SimulatedFonts.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Appearance;
using platform::Color;
using platform::RecordingCanvas;

// Draws widget faces through WidgetArtwork and compares what was recorded with rectangles worked
// out here from the plate's size. The geometry constants and the two band helpers give the
// expected places, elements() turns a drawn face into a flat list in drawing order, and expectIn
// or expectNear compares the two. Layout, colour and meter tests go through that list, while the
// plate test reads the gradient and stroke calls directly. The bitmap test rasterizes and looks at
// single pixels. The fixture's simulated application has to exist while faces are drawn, because
// its record holds the fonts the tests adjust. The side of 102.4 is 0.8 of 128, which leaves a
// margin of 12.8 all round.
constexpr double plateSide = 102.4;
constexpr Rect plateRect{{12.8, 12.8}, {plateSide, plateSide}};
// The plate inset by 0.11 of its width and 0.13 of its height.
constexpr Rect content{{12.8 + 11.264, 12.8 + 13.312}, {102.4 - 22.528, 102.4 - 26.624}};

// The y axis points up, so a band is placed by its lower edge: `below` is the distance from the
// content's top to the band's bottom, and `height` reaches back up from there, both as fractions
// of the content height of 75.776. fromTop(0.96, 0.14) therefore covers 0.82 to 0.96 of the way
// down: its origin is at 101.888 - 72.745 = 29.143 and it is 10.609 high.
Rect fromTop(double below, double height) {
    const double H = content.height();
    return {{content.minX(), content.maxY() - below * H}, {content.width(), height * H}};
}
// Sits on the content's lower edge, the same band as fromTop(1, height).
Rect atBottom(double height) {
    return {{content.minX(), content.minY()}, {content.width(), height * content.height()}};
}

// Reads the first element of the path and nothing after it. An empty path throws from at(0), and a
// shape that is neither a rounded nor a plain rectangle throws from std::get, so an unexpected
// shape fails the test and does not yield a made-up rectangle.
Rect shapeRect(const platform::BezierPath &path) {
    const auto &element = path.elements().at(0);
    if (const auto *rounded = std::get_if<platform::BezierPath::RoundedRectShape>(&element)) {
        return rounded->rect;
    }
    return std::get<platform::BezierPath::RectShape>(element).rect;
}

// What a drawn face element is, and the band it sits in.
enum class Shown { text, symbol, meter };
// Texts and meters keep the opacity of 1, as their transparency is part of the colour. A symbol's
// opacity belongs to the image call and is kept apart from the colour found inside the picture.
struct Drawn {
    Shown kind;
    Rect rect;
    std::string text{};
    Color color{};
    double opacity = 1;
};

// The colour a tinted symbol paints, read from its own picture.
Color symbolColor(const RecordingCanvas::DrawImage &call) {
    // The outer canvas records a symbol as one image call, so its fills show up when the picture
    // is drawn onto a canvas of its own. This is done in the light appearance whatever look the
    // face was drawn in, so compare symbol colours for light faces.
    RecordingCanvas inner;
    call.image->draw(inner, Appearance::light);
    const auto fills = inner.callsOf<RecordingCanvas::Fill>();
    // The last fill counts when a picture has several; a picture without fills reports clear.
    return fills.empty() ? Color::clear() : fills.back().color;
}

// The face's elements after the plate (gradient and outline), in drawing order; a meter's track
// and fill are kept apart.
std::vector<Drawn> elements(const WidgetFace &face, Appearance look = Appearance::light) {
    RecordingCanvas canvas;
    WidgetArtwork::image(face)->draw(canvas, look);
    std::vector<Drawn> found;
    // Calls of other kinds are passed over, which is how the plate's gradient and outline drop
    // out. Any plain fill counts as a meter, so a face that gains another filled shape adds an
    // element here and changes the counts the tests expect.
    for (const auto &call : canvas.calls()) {
        if (const auto *text = std::get_if<RecordingCanvas::DrawText>(&call)) {
            found.push_back({Shown::text, text->rect, text->text, text->style.color});
        } else if (const auto *image = std::get_if<RecordingCanvas::DrawImage>(&call)) {
            found.push_back({Shown::symbol, image->rect, "", symbolColor(*image), image->opacity});
        } else if (const auto *fill = std::get_if<RecordingCanvas::Fill>(&call)) {
            found.push_back({Shown::meter, shapeRect(fill->path), "", fill->color});
        }
    }
    return found;
}

void expectNear(Rect a, Rect b, const std::string &what) {
    EXPECT_NEAR(a.minX(), b.minX(), 1e-9) << what;
    EXPECT_NEAR(a.minY(), b.minY(), 1e-9) << what;
    EXPECT_NEAR(a.width(), b.width(), 1e-9) << what;
    EXPECT_NEAR(a.height(), b.height(), 1e-9) << what;
}

// A fitted text fills its band's height or width and is centred in it; a symbol is the square
// of the band's height centred in it.
void expectIn(const Drawn &drawn, Rect band, const std::string &what) {
    // With the centres equal and neither side longer than the band's, the drawn rectangle cannot
    // stick out of the band.
    EXPECT_NEAR(drawn.rect.midX(), band.midX(), 1e-9) << what;
    EXPECT_NEAR(drawn.rect.midY(), band.midY(), 1e-9) << what;
    EXPECT_LE(drawn.rect.width(), band.width() + 1e-9) << what;
    EXPECT_LE(drawn.rect.height(), band.height() + 1e-9) << what;
    if (drawn.kind == Shown::symbol) {
        EXPECT_NEAR(drawn.rect.height(), band.height(), 1e-9) << what;
    } else {
        // Fitting keeps the text's proportions, so one side meets the band and the other may stay
        // short: a short text is stopped by the height, a long one by the width.
        EXPECT_TRUE(std::abs(drawn.rect.height() - band.height()) < 1e-9 ||
                    std::abs(drawn.rect.width() - band.width()) < 1e-9)
            << what << ": fills neither the band's height nor its width";
    }
}

// GoogleTest builds a new fixture for each test, so the application is set up before the body runs
// and torn down after it.
class WidgetFaces : public ::testing::Test {
  protected:
    SimulatedApplication app;
    // Resolves for the light appearance, so compare the result with faces drawn light, which is
    // the default of elements().
    Color system(platform::SystemColor color) {
        return platform::systemColor(color, Appearance::light);
    }
};

TEST_F(WidgetFaces, ThePlateIsTheCentredSquareWithItsGradientFromTheTopAndAnOutline) {
    // The geometry has to be the same in both looks; the branch at the end checks the colours,
    // which are the part that differs.
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        RecordingCanvas canvas;
        const auto image = WidgetArtwork::image({.widget = DockWidget::clock, .value = "9:41"});
        EXPECT_EQ(image->size(), (Size{128, 128}));
        image->draw(canvas, look);
        const auto gradients = canvas.callsOf<RecordingCanvas::LinearGradient>();
        const auto strokes = canvas.callsOf<RecordingCanvas::Stroke>();
        ASSERT_EQ(gradients.size(), 1U);
        ASSERT_EQ(strokes.size(), 1U);
        // The outline runs along the very path the gradient fills, so the checks on the shape
        // below hold for both.
        EXPECT_EQ(gradients[0].area, strokes[0].path);
        const auto &shape =
            std::get<platform::BezierPath::RoundedRectShape>(gradients[0].area.elements().at(0));
        expectNear(shape.rect, plateRect, "plate");
        EXPECT_NEAR(shape.cornerWidth, 0.225 * plateSide, 1e-9);
        EXPECT_NEAR(shape.cornerHeight, 0.225 * plateSide, 1e-9);
        EXPECT_NEAR(gradients[0].from.x, 64, 1e-9);
        // With y pointing up, the top edge is 12.8 + 102.4 = 115.2 and the gradient runs down to
        // 12.8.
        EXPECT_NEAR(gradients[0].from.y, 115.2, 1e-9) << "the start colour at the top edge";
        EXPECT_NEAR(gradients[0].to.y, 12.8, 1e-9);
        EXPECT_EQ(strokes[0].style.width, 1) << "128 / 128";
        if (look == Appearance::light) {
            EXPECT_EQ(gradients[0].start, Color::white());
            EXPECT_EQ(gradients[0].end, (Color{0.92, 0.92, 0.94, 1}));
            EXPECT_EQ(strokes[0].color, Color::black().withAlpha(0.14));
        } else {
            EXPECT_EQ(gradients[0].start, (Color{0.25, 0.25, 0.27, 1}));
            EXPECT_EQ(gradients[0].end, (Color{0.11, 0.11, 0.12, 1}));
            EXPECT_EQ(strokes[0].color, Color::white().withAlpha(0.14));
        }
    }
}

TEST_F(WidgetFaces, EveryKindLaysOutTheRowsOfItsGroupInOrder) {
    struct Expected {
        Shown kind;
        Rect band;
    };
    struct Case {
        std::string name;
        WidgetFace face;
        std::vector<Expected> shown;
    };
    const auto T = Shown::text;
    const auto S = Shown::symbol;
    const auto M = Shown::meter;
    // A meter level of 0 draws the track without a fill, so these faces have three elements; a
    // positive level would add a fourth.
    const auto load = [&](DockWidget kind) {
        return Case{std::string(rawValue(kind)),
                    {.widget = kind, .top = "TOP", .value = "42%", .meter = 0},
                    {{T, fromTop(0.24, 0.24)}, {T, fromTop(0.72, 0.44)}, {M, fromTop(0.96, 0.14)}}};
    };
    // The value ends at 0.76 and the symbol starts at 0.80 of the content height, so the two rows
    // leave a gap of 0.04.
    const auto status = [&](DockWidget kind) {
        return Case{std::string(rawValue(kind)),
                    {.widget = kind, .top = "T", .value = "5:00", .symbol = "timer"},
                    {{T, fromTop(0.24, 0.24)}, {T, fromTop(0.76, 0.46)}, {S, atBottom(0.20)}}};
    };
    // The bands depend on which fields are set as well as on the kind. A clock with its time alone
    // uses 0.18 to 0.82 of the height; with a day period the time moves up to 0.08 to 0.64 and the
    // period takes 0.66 to 0.92. A battery without a reading lets its symbol grow from 0.46 to
    // 0.70. Leaving out the caption of a cpu tile, in contrast, moves neither its value nor its
    // meter.
    const std::vector<Case> cases = {
        {"clock", {.widget = DockWidget::clock, .value = "9:41"}, {{T, fromTop(0.82, 0.64)}}},
        {"clock, day period",
         {.widget = DockWidget::clock, .value = "9:41", .bottom = "AM"},
         {{T, fromTop(0.64, 0.56)}, {T, fromTop(0.92, 0.26)}}},
        {"clock, empty day period",
         {.widget = DockWidget::clock, .value = "9:41", .bottom = ""},
         {{T, fromTop(0.64, 0.56)}}},
        {"date",
         {.widget = DockWidget::date, .top = "MON", .value = "3"},
         {{T, fromTop(0.30, 0.30)}, {T, atBottom(0.68)}}},
        {"calendar",
         {.widget = DockWidget::calendar, .top = "MAR", .value = "31"},
         {{T, fromTop(0.30, 0.30)}, {T, atBottom(0.68)}}},
        {"weather",
         {.widget = DockWidget::weather, .value = "12°", .symbol = "cloud.fill"},
         {{S, fromTop(0.34, 0.32)}, {T, fromTop(0.80, 0.42)}}},
        {"weather, note",
         {.widget = DockWidget::weather, .value = "12°", .bottom = "Oslo", .symbol = "cloud.fill"},
         {{S, fromTop(0.34, 0.32)}, {T, fromTop(0.80, 0.42)}, {T, atBottom(0.18)}}},
        {"battery",
         {.widget = DockWidget::battery, .value = "80%", .symbol = "battery.75percent"},
         {{S, fromTop(0.48, 0.46)}, {T, fromTop(0.98, 0.44)}}},
        {"battery, no reading",
         {.widget = DockWidget::battery, .symbol = "powerplug"},
         {{S, fromTop(0.85, 0.70)}}},
        load(DockWidget::cpu),
        load(DockWidget::memory),
        load(DockWidget::codex),
        load(DockWidget::claude),
        load(DockWidget::gpu),
        status(DockWidget::bluetoothBattery),
        status(DockWidget::timer),
        status(DockWidget::ipAddress),
        {"shelf",
         {.widget = DockWidget::shelf, .value = "3", .symbol = "tray.full"},
         {{S, fromTop(0.52, 0.50)}, {T, fromTop(0.98, 0.40)}}},
        {"shelf, empty",
         {.widget = DockWidget::shelf, .symbol = "tray"},
         {{S, fromTop(0.85, 0.70)}}},
        // Fields a kind does not list are not drawn; an empty text is left out.
        {"date without texts", {.widget = DockWidget::date, .bottom = "x", .symbol = "timer"}, {}},
        {"cpu without a caption",
         {.widget = DockWidget::cpu, .value = "7%", .symbol = "timer"},
         {{T, fromTop(0.72, 0.44)}, {M, fromTop(0.96, 0.14)}}},
    };
    for (const Case &c : cases) {
        const auto found = elements(c.face);
        // The counts must match before the loop indexes both lists. A mismatch ends the whole
        // test, so the cases after it do not run.
        ASSERT_EQ(found.size(), c.shown.size()) << c.name;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::string what = c.name + ", element " + std::to_string(i);
            ASSERT_EQ(found[i].kind, c.shown[i].kind) << what;
            // A meter's track covers its band exactly, while texts and symbols are fitted into
            // theirs and need the looser check.
            if (found[i].kind == Shown::meter) {
                expectNear(found[i].rect, c.shown[i].band, what);
            } else {
                expectIn(found[i], c.shown[i].band, what);
            }
        }
    }
}

TEST_F(WidgetFaces, TextsTakeTheirFontsAndColoursFromTheRow) {
    RecordingCanvas canvas;
    WidgetArtwork::image({.widget = DockWidget::date, .top = "MON", .value = "3"})
        ->draw(canvas, Appearance::light);
    const auto texts = canvas.callsOf<RecordingCanvas::DrawText>();
    ASSERT_EQ(texts.size(), 2U);
    // Colour, weight and digit style belong to the row: the caption is red and semibold with
    // ordinary digits, the value regular in ink with digits of equal width.
    EXPECT_EQ(texts[0].style.color, system(platform::SystemColor::red));
    EXPECT_EQ(texts[0].style.font.weight, platform::FontWeight::semibold);
    EXPECT_FALSE(texts[0].style.font.monospacedDigits);
    EXPECT_EQ(texts[1].style.color, (Color{0.12, 0.12, 0.12, 1})) << "the light ink";
    EXPECT_EQ(texts[1].style.font.weight, platform::FontWeight::regular);
    EXPECT_TRUE(texts[1].style.font.monospacedDigits);

    // Drawn dark, the ink becomes white, and the day period is the same white at 0.7 opacity.
    const auto clock =
        elements({.widget = DockWidget::clock, .value = "9:41", .bottom = "PM"}, Appearance::dark);
    ASSERT_EQ(clock.size(), 2U);
    EXPECT_EQ(clock[0].color, Color::white());
    EXPECT_EQ(clock[1].color, Color::white().withAlpha(0.7));
}

TEST_F(WidgetFaces, ALongValueShrinksWithoutLimitAndStaysCentred) {
    // The band is 79.872 points wide, so 400 digits get about 0.2 points each. A lower limit on
    // the font size would make the text overflow its band.
    const std::string value(400, '8');
    const auto found = elements({.widget = DockWidget::cpu, .value = value});
    // No caption is set, so the value is the first element; the meter's track comes after it.
    ASSERT_EQ(found[0].kind, Shown::text);
    const Rect band = fromTop(0.72, 0.44);
    EXPECT_NEAR(found[0].rect.width(), band.width(), 1e-9) << "as wide as the band";
    EXPECT_LT(found[0].rect.height(), 1);
    EXPECT_NEAR(found[0].rect.midX(), band.midX(), 1e-9);
    EXPECT_NEAR(found[0].rect.midY(), band.midY(), 1e-9);
}

TEST_F(WidgetFaces, ATextThatCannotBeMeasuredIsLeftOutAndTheRestIsDrawn) {
    // The cast to a reference throws if the record holds another kind of fonts, which ends the
    // test before any width is set.
    auto &fonts = dynamic_cast<platform::sim::SimulatedFonts &>(*app.record->fonts);
    // None of these widths gives a usable scale for fitting: two are not finite and the third
    // would divide by zero. The day period keeps its own width and must still appear.
    for (const double width :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0}) {
        fonts.setWidth("9:41", width);
        const auto found = elements({.widget = DockWidget::clock, .value = "9:41", .bottom = "AM"});
        ASSERT_EQ(found.size(), 1U) << width;
        EXPECT_EQ(found[0].text, "AM");
    }
}

TEST_F(WidgetFaces, TheMeterFillsItsTrackByLevelInTheColourOfItsRange) {
    // A track is drawn even without a level, and a fill joins it from level 1 up.
    const Rect track = fromTop(0.96, 0.14);
    const Color ink{0.12, 0.12, 0.12, 1};
    struct Case {
        std::optional<std::int64_t> level;
        // Without a value no fill is expected, so the face has one element, not two.
        std::optional<double> width;
        platform::SystemColor color = platform::SystemColor::green;
    };
    // One percent of the track would be 0.8 points, less than its height of 10.609, so the fill is
    // widened to that height. Level 50 gives 39.936, half of 79.872, and 150 is capped at the full
    // width. The pairs 69 and 70, 89 and 90 pin the colour changes: green up to 69, orange from
    // 70, red from 90.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},
        {-4, std::nullopt},
        {1, track.height()},
        {50, track.width() / 2},
        {69, 0.69 * track.width()},
        {70, 0.70 * track.width(), platform::SystemColor::orange},
        {89, 0.89 * track.width(), platform::SystemColor::orange},
        {90, 0.90 * track.width(), platform::SystemColor::red},
        {150, track.width(), platform::SystemColor::red},
    };
    for (const Case &c : cases) {
        const auto found = elements({.widget = DockWidget::memory, .meter = c.level});
        const std::string what = c.level ? std::to_string(*c.level) : "no meter";
        ASSERT_EQ(found.size(), c.width ? 2U : 1U) << what;
        expectNear(found[0].rect, track, what + ", track");
        EXPECT_EQ(found[0].color, ink.withAlpha(0.14)) << what;
        if (c.width) {
            // The fill shares the track's origin and height, so it grows from the left edge.
            expectNear(found[1].rect, {track.origin, {*c.width, track.height()}}, what);
            EXPECT_EQ(found[1].color, system(c.color)) << what;
        }
    }
}

TEST_F(WidgetFaces, BatteryAndShelfSymbolsTakeTheirAccentColours) {
    const Color ink{0.12, 0.12, 0.12, 1};
    struct Case {
        WidgetFace face;
        Color color;
        double opacity;
    };
    // Each case must name a symbol, since the failure messages below dereference it. The plug,
    // shown without a reading, is dimmed to 0.75 through the image's opacity while its colour
    // stays plain ink.
    const std::vector<Case> cases = {
        {{.widget = DockWidget::battery, .value = "100%", .symbol = "battery.100percent.bolt"},
         system(platform::SystemColor::green),
         1},
        {{.widget = DockWidget::battery, .value = "3%", .symbol = "battery.0percent"},
         system(platform::SystemColor::red),
         1},
        {{.widget = DockWidget::battery, .value = "50%", .symbol = "battery.50percent"}, ink, 1},
        {{.widget = DockWidget::battery, .symbol = "powerplug"}, ink, 0.75},
        {{.widget = DockWidget::shelf, .value = "2", .symbol = "exclamationmark.triangle"},
         system(platform::SystemColor::orange),
         1},
        {{.widget = DockWidget::shelf, .symbol = "tray"}, system(platform::SystemColor::blue), 1},
        {{.widget = DockWidget::weather, .value = "3°", .symbol = "sun.max.fill"},
         system(platform::SystemColor::blue),
         1},
    };
    for (const Case &c : cases) {
        const auto found = elements(c.face);
        ASSERT_FALSE(found.empty());
        // Searched by kind, because a symbol's place in the drawing order differs between groups
        // of tiles.
        const auto symbol = std::find_if(found.begin(), found.end(),
                                         [](const Drawn &d) { return d.kind == Shown::symbol; });
        ASSERT_NE(symbol, found.end()) << *c.face.symbol;
        EXPECT_EQ(symbol->color, c.color) << *c.face.symbol;
        EXPECT_DOUBLE_EQ(symbol->opacity, c.opacity) << *c.face.symbol;
    }
    // An unknown symbol name costs the face its symbol but not its value, which is the one element
    // left.
    EXPECT_TRUE(
        elements({.widget = DockWidget::weather, .value = "3°", .symbol = "no.such"}).size() == 1)
        << "a symbol without a drawing is left out";
}

TEST_F(WidgetFaces, BitmapsAreDrawnAtTheirPixelsInTheAppearanceNamed) {
    std::size_t rasterized = 0;
    // The counting rasterizer shows that a refused size is turned down before any drawing starts.
    // It holds a reference to the local counter, so the previous one must be put back before this
    // test ends.
    const auto previous = platform::Image::setRasterizer(
        [&rasterized](const platform::Image &image, int pixels, Appearance look) {
            ++rasterized;
            return platform::Image::simulatedRaster(image, pixels, look);
        });
    const WidgetFace face{.widget = DockWidget::cpu, .top = "CPU", .value = "42%", .meter = 42};
    // The sizes lie just outside the accepted range on both sides, plus one far too large for the
    // int the rasterizer takes. That last one has to be refused as a 64-bit number, since
    // narrowing it first would change its value.
    for (const std::int64_t pixels :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{platform::Image::maxRasterPixels + 1},
          std::numeric_limits<std::int64_t>::max()}) {
        // These are EXPECT checks, so a failure still reaches the line that restores the
        // rasterizer.
        EXPECT_EQ(WidgetArtwork::bitmap(face, pixels, false), nullptr) << pixels;
        EXPECT_EQ(WidgetArtwork::bitmap(*WidgetArtwork::image(face), pixels, true), nullptr);
    }
    EXPECT_EQ(rasterized, 0U) << "nothing drawn for a size refused";
    platform::Image::setRasterizer(previous);

    platform::CairoDrawingInstalled drawing;
    const auto light = WidgetArtwork::bitmap(face, 64, false);
    const auto dark = WidgetArtwork::bitmap(face, 64, true);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(light->width, 64);
    EXPECT_EQ(light->height, 64);
    // At 64 pixels a point is half a pixel, so the plate starts 6.4 pixels in from each edge.
    // Pixel (1, 1) lies in the transparent margin.
    EXPECT_EQ(light->pixel(1, 1)[3], 0) << "outside the plate";
    // Just below the plate's top edge, on the gradient's start.
    const auto lightTop = light->pixel(32, 8);
    // Row 8 is 1.6 pixels inside the plate, past the outline of half a pixel. The gradient there
    // is near its start: white, or 255, when light and 0.25 × 255, about 64, when dark. The limits
    // of 240 and 80 leave room for the gradient's change and for rounding.
    const auto darkTop = dark->pixel(32, 8);
    EXPECT_GT(lightTop[0], 240);
    EXPECT_LT(darkTop[0], 80);
    EXPECT_EQ(darkTop[3], 255);

    // The same image drawn light and dark shows both plates.
    const auto image = WidgetArtwork::image(face);
    const auto imageLight = WidgetArtwork::bitmap(*image, 64, false);
    const auto imageDark = WidgetArtwork::bitmap(*image, 64, true);
    ASSERT_NE(imageLight, nullptr);
    ASSERT_NE(imageDark, nullptr);
    EXPECT_GT(imageLight->pixel(32, 8)[0], 240);
    EXPECT_LT(imageDark->pixel(32, 8)[0], 80);
}

TEST_F(WidgetFaces, SpokenValuesNameTheKindsThatUpdateInPlaceAndTheBatteryState) {
    struct Case {
        WidgetFace face;
        std::string spoken;
    };
    // The cpu and timer tiles put a name before the spoken value, and cpu keeps its name when
    // there is none. A battery gives its reading, with the charging state added for the bolt
    // symbol, and says so when it has neither reading nor symbol. The clock speaks its value
    // alone, and weather without one yields an empty text.
    const std::vector<Case> cases = {
        {{.widget = DockWidget::cpu}, "CPU Load"},
        {{.widget = DockWidget::cpu, .spoken = "42%"}, "CPU Load, 42%"},
        {{.widget = DockWidget::timer, .spoken = "5 minutes"}, "Countdown, 5 minutes"},
        {{.widget = DockWidget::battery}, "No battery"},
        {{.widget = DockWidget::battery, .symbol = "battery.100percent.bolt", .spoken = "100%"},
         "100%, Charging"},
        {{.widget = DockWidget::battery, .symbol = "battery.50percent", .spoken = "50%"}, "50%"},
        {{.widget = DockWidget::clock, .spoken = "9:41"}, "9:41"},
        {{.widget = DockWidget::weather}, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WidgetArtwork::spokenValue(c.face), c.spoken) << rawValue(c.face.widget);
    }
    // The image carries the same text as its description, so a view showing it needs no separate
    // call to spokenValue.
    EXPECT_EQ(WidgetArtwork::image({.widget = DockWidget::clock, .spoken = "9:41"})
                  ->accessibilityDescription(),
              "9:41");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
