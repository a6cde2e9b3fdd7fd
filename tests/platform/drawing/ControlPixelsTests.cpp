// The controls as Cairo and Pango draw them, each against its committed reference picture:
// bezels, the recessed on state, the pop-up's tail truncation and arrows, the glass material's
// flat stand-in with a label over it, in both appearances.
#include "platform/drawing/CairoCanvas.h"
#include "platform/drawing/PangoFonts.h"
#include "platform/windows/Controls.h"
#include "tests/platform/drawing/PixelTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr Rect frame{{0, 0}, {64, 24}};

// The views drawn in order, each over the whole frame.
using Controls = std::vector<std::shared_ptr<View>>;

struct Case {
    std::string reference;
    Appearance appearance;
    std::function<Controls(const Fonts &)> make;
};

TEST(ControlPixels, EachControlMatchesItsReference) {
    const PangoFonts fonts;
    const Case cases[] = {
        {"control-push-button.png", Appearance::light,
         [](const Fonts &fonts) { return Controls{std::make_shared<PushButton>(fonts, "Add")}; }},
        {"control-recessed-on.png", Appearance::dark,
         [](const Fonts &fonts) {
             auto tab = std::make_shared<PushButton>(fonts, "Tab");
             tab->bezel = PushButton::Bezel::recessed;
             tab->type = PushButton::Type::pushOnPushOff;
             tab->controlSize = ControlSize::small;
             tab->isOn = true;
             return Controls{tab};
         }},
        {"control-pop-up.png", Appearance::light,
         [](const Fonts &fonts) {
             auto popUp = std::make_shared<PopUpButton>(fonts);
             popUp->addItem({.title = "Downloads folder"});
             return Controls{popUp};
         }},
        {"control-glass-label.png", Appearance::dark,
         [](const Fonts &fonts) {
             auto glass = std::make_shared<EffectView>();
             glass->material = EffectView::Material::glass;
             glass->cornerRadius = 8;
             auto label = std::make_shared<Label>(fonts, "Mail");
             label->alignment = TextAlignment::center;
             return Controls{glass, label};
         }},
    };
    for (const Case &row : cases) {
        const Controls controls = row.make(fonts);
        for (const auto &control : controls) {
            control->setFrame(frame);
            control->setAppearance(row.appearance);
        }
        const auto pixels = CairoCanvas::draw(frame.size, 1, row.appearance, [&](Canvas &canvas) {
            for (const auto &control : controls) {
                control->draw(canvas);
            }
        });
        ASSERT_TRUE(pixels.has_value()) << row.reference;
        EXPECT_TRUE(moorlane::testing::matchesReference(*pixels, row.reference));
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
