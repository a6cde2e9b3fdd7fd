// The bar's background per style and accessibility setting, its border, and the tint that keeps
// captions readable, checked on drawn pixels.
#include "Moorlane/docks/BarBackground.h"
#include "Moorlane/docks/DockBarView.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Appearance;
using platform::Color;
using Material = platform::EffectView::Material;

// Each row pairs a style, two accessibility settings and a system version with what must come out.
// The version changes only the material: glass at 26 is the glass material, at 25 hudWindow. Clear
// has no view at all until high contrast asks for one, and then it is hudWindow even at 26.
TEST(BarBackground, KindAlphaAndBorderPerStyleAndSetting) {
    struct Case {
        DockAppearance style;
        bool highContrast;
        bool reduceTransparency;
        int version;
        std::optional<Material> material;
        std::optional<Appearance> forced;
        double alpha;
    };
    const Case cases[] = {
        {DockAppearance::glass, false, false, 26, Material::glass, std::nullopt, 0.6},
        {DockAppearance::glass, false, false, 25, Material::hudWindow, std::nullopt, 0.6},
        {DockAppearance::glass, false, true, 25, Material::hudWindow, std::nullopt, 1.0},
        {DockAppearance::dark, false, false, 25, Material::hudWindow, Appearance::dark, 0.6},
        {DockAppearance::dark, true, false, 25, Material::hudWindow, Appearance::dark, 1.0},
        {DockAppearance::light, false, false, 25, Material::popover, Appearance::light, 0.6},
        {DockAppearance::light, false, true, 25, Material::popover, Appearance::light, 1.0},
        {DockAppearance::clear, false, false, 25, std::nullopt, std::nullopt, 0.6},
        {DockAppearance::clear, true, false, 25, Material::hudWindow, std::nullopt, 1.0},
        {DockAppearance::clear, true, true, 26, Material::hudWindow, std::nullopt, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.style) << " hc " << c.highContrast
                                          << " rt " << c.reduceTransparency << " v" << c.version);
        // Reduce transparency is not passed here, since it does not change which view is built; it
        // acts only through the alpha checked below.
        auto view = barBackground::make(c.style, c.highContrast, c.version);
        // A mismatch ends the test here, so the dereference of c.material below is reached only
        // when the row names a material.
        ASSERT_EQ(view != nullptr, c.material.has_value());
        if (view) {
            EXPECT_EQ(view->material, *c.material);
            EXPECT_EQ(view->appearance(), c.forced);
        }
        // The requested 0.6 survives only when both settings are off; either one alone raises it
        // to 1.0. This is checked for rows without a view too, because alpha does not depend on
        // the style.
        EXPECT_DOUBLE_EQ(barBackground::alpha(c.highContrast, c.reduceTransparency, 0.6), c.alpha);
    }
    const Color label = barBackground::labelColor(Appearance::dark);
    // The normal border is white at 18 % whatever the label colour; only the high-contrast border
    // takes its colour from the label passed in.
    EXPECT_EQ(barBackground::border(false, label),
              (barBackground::Border{0.5, Color::white().withAlpha(0.18)}));
    EXPECT_EQ(barBackground::border(true, label),
              (barBackground::Border{1.0, label.withAlpha(0.7)}));
}

TEST(BarBackground, TintFollowsStyleAndSystemAppearance) {
    EXPECT_FALSE(
        barBackground::tintColor(DockBackgroundTint::none, DockAppearance::glass, true, false));
    // The last two arguments are the system's darkness and high contrast. Clear takes no tint even
    // with high contrast on, although that setting does give it a background view.
    EXPECT_FALSE(
        barBackground::tintColor(DockBackgroundTint::blue, DockAppearance::clear, true, true));
    // Glass follows the system: a dark system gives a dark ground, a light one a light ground.
    const auto dark =
        barBackground::tintColor(DockBackgroundTint::blue, DockAppearance::glass, true, false);
    const auto light =
        barBackground::tintColor(DockBackgroundTint::blue, DockAppearance::glass, false, false);
    // Both optionals are dereferenced below, so an empty one has to stop the test here.
    ASSERT_TRUE(dark && light);
    // Comparing channel sums checks only which ground is darker, so the palette can be adjusted
    // without touching this line.
    EXPECT_LT(dark->red + dark->green + dark->blue, light->red + light->green + light->blue);
    EXPECT_EQ(dark->alpha, 1.0);
    // A dark style ignores the system.
    EXPECT_EQ(
        barBackground::tintColor(DockBackgroundTint::blue, DockAppearance::dark, false, false),
        dark);

    // Dark and light decide for the widgets regardless of the appearance passed; glass and clear
    // hand the decision to it.
    EXPECT_TRUE(barBackground::widgetsAreDark(DockAppearance::dark, Appearance::light));
    EXPECT_FALSE(barBackground::widgetsAreDark(DockAppearance::light, Appearance::dark));
    EXPECT_TRUE(barBackground::widgetsAreDark(DockAppearance::glass, Appearance::dark));
    EXPECT_FALSE(barBackground::widgetsAreDark(DockAppearance::clear, Appearance::light));

    // An appearance change gives the tile tints their other colour.
    const Color inLight =
        barBackground::resolvedTint(StackTint::red, 0.5, DockAppearance::glass, Appearance::light);
    const Color inDark =
        barBackground::resolvedTint(StackTint::red, 0.5, DockAppearance::glass, Appearance::dark);
    // The strength argument comes back as the alpha, so the two tints compared next can differ
    // only in their colour channels.
    EXPECT_EQ(inLight.alpha, 0.5);
    EXPECT_NE(inLight, inDark);
    EXPECT_EQ(
        barBackground::resolvedTint(StackTint::red, 0.5, DockAppearance::dark, Appearance::light),
        inDark);
}

// A view filled with one colour.
class Swatch final : public platform::View {
  public:
    explicit Swatch(Color colour) : colour_(colour) {}
    // The fill covers the bounds, so the frame given to a swatch decides which pixels it colours.
    void draw(platform::Canvas &canvas) override {
        canvas.fill(platform::BezierPath::rect(bounds()), colour_);
    }

  private:
    Color colour_;
};

// Undoes the multiplication by alpha in a rendered RGBA pixel: a channel of 100 at alpha 200 gives
// 100/255 / (200/255) = 0.5. An alpha of 0 would divide by zero, so callers check the alpha first.
RGBColor unpremultiplied(const std::uint8_t *pixel) {
    const double a = pixel[3] / 255.0;
    return {pixel[0] / 255.0 / a, pixel[1] / 255.0 / a, pixel[2] / 255.0 / a};
}

TEST(BarBackground, CaptionsOnEveryTintReachTheMinimumContrastOnDrawnPixels) {
    SimulatedApplication app;
    platform::CairoDrawingInstalled drawing;
    auto window = app.record->windows->makeWindow({});
    window->setFrame({{0, 0}, {4, 2}}, false);
    // Two contrast settings, two system appearances and eight tints make 32 combinations, each
    // drawn afresh in the same window.
    for (bool highContrast : {false, true}) {
        for (bool systemDark : {false, true}) {
            // The loop runs over the enum's numeric values, starting after none. A tint added with
            // a value above 8 is not covered until this bound is raised.
            for (int t = 1; t <= 8; ++t) {
                const auto tint = static_cast<DockBackgroundTint>(t);
                SCOPED_TRACE(::testing::Message()
                             << "tint " << t << " hc " << highContrast << " dark " << systemDark);
                const auto ground =
                    barBackground::tintColor(tint, DockAppearance::glass, systemDark, highContrast);
                ASSERT_TRUE(ground);
                const Color label =
                    barBackground::labelColor(systemDark ? Appearance::dark : Appearance::light);
                // The caption is drawn no stronger than the label colour itself. Without high
                // contrast it is also capped at 0.85, so a label at alpha 1 is tested at 0.85, the
                // harder case for contrast.
                const double foregroundAlpha = std::min(label.alpha, highContrast ? 1.0 : 0.85);
                // The ground, with a caption-coloured block over its right half.
                auto ground_ = std::make_shared<Swatch>(*ground);
                ground_->setFrame({{0, 0}, {4, 2}});
                auto caption = std::make_shared<Swatch>(label.withAlpha(foregroundAlpha));
                // The block covers x from 2 to 4 of a 4-point window, so the first pixel of a row
                // is pure ground and the last is caption blended over ground. Blending is left to
                // the renderer, so the ratio is measured on the colour that results.
                caption->setFrame({{2, 0}, {2, 2}});
                ground_->addSubview(caption);
                window->setContentView(ground_);
                const auto pixels = platform::Renderer::render(*window);
                ASSERT_TRUE(pixels);
                // Taken from the rendered width, because the picture is measured in backing pixels
                // and not in the window's 4 points.
                const int right = pixels->width - 1;
                // Nearly full alpha shows that the ground was really painted, and keeps the
                // division in unpremultiplied well defined.
                ASSERT_GT(pixels->pixel(0, 0)[3], 250) << pixels->width << "x" << pixels->height;
                ASSERT_GT(pixels->pixel(right, 0)[3], 250);
                const double ratio = dockBackgroundTint::contrast(
                    unpremultiplied(pixels->pixel(0, 0)), unpremultiplied(pixels->pixel(right, 0)));
                // Eight-bit pixels round each channel by up to half a step.
                EXPECT_GE(ratio, highContrast ? 6.95 : 4.45);
            }
        }
    }
}

TEST(BarBackground, AMaterialBackgroundIsDrawnWithItsFillAndBorder) {
    SimulatedApplication app;
    // Has to be set before updateBackground builds the view: at version 25 the dark style uses
    // hudWindow, the material whose fill is compared below.
    app.record->systemMajorVersion = 25;
    platform::CairoDrawingInstalled drawing;
    auto window = app.record->windows->makeWindow({});
    window->setFrame({{0, 0}, {40, 20}}, false);
    auto bar = std::make_shared<DockBarView>();
    window->setContentView(bar);
    bar->setFrame({{0, 0}, {40, 20}});
    bar->setAppearance(Appearance::dark);
    // An alpha of 1.0 keeps the view from fading its fill, so the pixel can be compared with the
    // fill's own alpha.
    bar->updateBackground(DockAppearance::dark, 1.0, false);
    ASSERT_TRUE(bar->background);
    DockBarView::fillFrame(*bar->background, {{0, 0}, {40, 20}});
    const auto pixels = platform::Renderer::render(*window);
    ASSERT_TRUE(pixels);
    // Inside the border: the material's fill over the faint pointer tint, not the tint alone.
    const std::uint8_t *inside = pixels->pixel(pixels->width / 2, pixels->height / 2);
    const Color fill =
        platform::EffectView::fill(platform::EffectView::Material::hudWindow, Appearance::dark);
    // Keeps the next check meaningful. With a fill above 0.1 the expected alpha is at least 0.118,
    // so a pixel holding only the 0.02 pointer tint falls outside the tolerance.
    ASSERT_GT(fill.alpha, 0.1);
    // Alpha of one layer over another: the fill, plus the 0.02 tint as far as the fill lets it
    // through. A fill of 0.5 would give 0.5 + 0.02 × 0.5 = 0.51.
    EXPECT_NEAR(inside[3] / 255.0, fill.alpha + 0.02 * (1 - fill.alpha), 0.02);
}

TEST(BarBackground, BarKeepsItsBackgroundUntilItsKeyChangesAndRetintsOnAppearance) {
    SimulatedApplication app;
    app.record->systemMajorVersion = 25;
    auto bar = std::make_shared<DockBarView>();
    bar->setAppearance(Appearance::light);
    bar->backgroundTint = DockBackgroundTint::blue;
    bar->updateBackground(DockAppearance::glass, 0.6, false);
    const auto first = bar->background;
    ASSERT_TRUE(first);
    // The key holds the style and the contrast setting but not the alpha, which is why the 0.3
    // call below may change the alpha without building a new view.
    EXPECT_EQ(bar->backgroundKey(), "glass|false");
    EXPECT_FALSE(bar->stripBackground);
    EXPECT_EQ(first->layer()->borderWidth, 0.5);
    bar->updateBackground(DockAppearance::glass, 0.3, false);
    // Compares pointers: the same view object must stay, not merely one that looks alike.
    EXPECT_EQ(bar->background, first);
    EXPECT_DOUBLE_EQ(first->alpha, 0.3);
    // The second updateBackground must reuse the tint overlay; adding another would stack two
    // tints on the same view.
    ASSERT_EQ(first->subviews().size(), 1U);
    const auto overlay = first->subviews().front();
    EXPECT_EQ(overlay->identifier, "backgroundTint");
    const auto lightTint = overlay->layer()->background;
    EXPECT_EQ(lightTint, barBackground::tintColor(DockBackgroundTint::blue, DockAppearance::glass,
                                                  false, false));

    // The system turns dark: the same overlay takes the dark ground.
    bar->setAppearance(Appearance::dark);
    // Only setAppearance was called since the last check, so the retint has to come from the
    // appearance change itself, without another updateBackground.
    ASSERT_EQ(first->subviews().size(), 1U);
    EXPECT_NE(overlay->layer()->background, lightTint);
    EXPECT_EQ(
        overlay->layer()->background,
        barBackground::tintColor(DockBackgroundTint::blue, DockAppearance::glass, true, false));
    // No tint hides the overlay; a tint again shows the same one.
    bar->backgroundTint = DockBackgroundTint::none;
    bar->applyBackgroundTint();
    EXPECT_TRUE(overlay->hidden);
    bar->backgroundTint = DockBackgroundTint::pink;
    bar->applyBackgroundTint();
    EXPECT_FALSE(overlay->hidden);
    // Hiding and showing again must leave one overlay, so switching tints repeatedly does not pile
    // up subviews.
    EXPECT_EQ(first->subviews().size(), 1U);

    // Clear drops the background; with increase contrast it comes back opaque with a 1-point
    // border.
    bar->updateBackground(DockAppearance::clear, 0.6, false);
    EXPECT_FALSE(bar->background);
    // Set before the update because updateBackground reads it from the bar; it takes no contrast
    // argument.
    bar->highContrast = true;
    bar->updateBackground(DockAppearance::clear, 0.6, false);
    ASSERT_TRUE(bar->background);
    // The 0.6 passed in is overridden, following the same rule as barBackground::alpha in the
    // first test.
    EXPECT_EQ(bar->background->alpha, 1.0);
    EXPECT_EQ(bar->background->layer()->borderWidth, 1.0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
