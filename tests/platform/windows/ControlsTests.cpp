// Controls: fitting sizes from the fonts plus fixed padding, a pop-up cutting its title at the
// tail, push buttons that toggle, effect views with one flat fill per material and appearance.
#include "platform/windows/Controls.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/sim/SimulatedFonts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(Controls, FittingSizesAreTheFontsMeasuresPlusPadding) {
    const sim::SimulatedFonts fonts;
    // Regular controls use 13-point text: 7.8 points per character, lines 15.6 high.
    Label label(fonts, "Downloads");
    EXPECT_DOUBLE_EQ(label.fittingSize().width, 9 * 7.8 + 4);
    EXPECT_DOUBLE_EQ(label.fittingSize().height, 15.6 + 2);

    PushButton button(fonts, "Add");
    button.controlSize = ControlSize::small; // 11 points: 6.6 per character, lines 13.2
    EXPECT_DOUBLE_EQ(button.fittingSize().width, 3 * 6.6 + 16);
    EXPECT_DOUBLE_EQ(button.fittingSize().height, 13.2 + 6);
    // A leading image takes the line's height and keeps its proportions.
    button.image = Image::drawn({20, 10}, [](Canvas &, Appearance) {});
    EXPECT_DOUBLE_EQ(button.fittingSize().width, 3 * 6.6 + 26.4 + 4 + 16);
    button.title.clear();
    EXPECT_DOUBLE_EQ(button.fittingSize().width, 26.4 + 16);

    PopUpButton popUp(fonts);
    popUp.addItem({.title = "Work"});
    popUp.addItem({.title = "Everything else", .representedObject = std::string("rest")});
    EXPECT_DOUBLE_EQ(popUp.fittingSize().width, 15 * 7.8 + 16 + 16);
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0U);
    popUp.selectItem(1);
    EXPECT_EQ(std::any_cast<std::string>(popUp.selectedItem()->representedObject), "rest");
    popUp.selectItem(7);
    EXPECT_EQ(popUp.selectedItem(), nullptr);
}

TEST(Controls, APopUpCutsItsTitleAtTheTailBeforeTheArrows) {
    const sim::SimulatedFonts fonts;
    PopUpButton popUp(fonts);
    popUp.addItem({.title = "A title far too long for the button"});
    popUp.setFrame({{0, 0}, {80, 22}});
    RecordingCanvas canvas;
    popUp.draw(canvas);
    const auto texts = canvas.callsOf<RecordingCanvas::DrawText>();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0].text, "A title far too long for the button");
    EXPECT_TRUE(texts[0].style.truncatesEnd);
    EXPECT_FALSE(texts[0].style.wraps);
    EXPECT_DOUBLE_EQ(texts[0].rect.minX(), 8);
    EXPECT_DOUBLE_EQ(texts[0].rect.maxX(), 80 - 8 - 16);
}

TEST(Controls, PushOnPushOffButtonsToggleAndShowTheirAlternateImage) {
    const sim::SimulatedFonts fonts;
    PushButton button(fonts);
    const auto off = Image::drawn({10, 10}, [](Canvas &, Appearance) {});
    const auto on = Image::drawn({10, 10}, [](Canvas &, Appearance) {});
    button.image = off;
    button.alternateImage = on;
    button.type = PushButton::Type::pushOnPushOff;
    button.showsBorderOnlyWhileMouseInside = true;
    button.setFrame({{0, 0}, {30, 20}});
    int clicks = 0;
    button.action = [&] { ++clicks; };
    button.performClick();
    EXPECT_TRUE(button.isOn);
    EXPECT_EQ(clicks, 1);
    RecordingCanvas canvas;
    button.draw(canvas);
    const auto images = canvas.callsOf<RecordingCanvas::DrawImage>();
    ASSERT_EQ(images.size(), 1U);
    EXPECT_EQ(images[0].image, on);
    // No border until the pointer is inside.
    EXPECT_TRUE(canvas.callsOf<RecordingCanvas::Stroke>().empty());
    button.mouseInside = true;
    RecordingCanvas hovered;
    button.draw(hovered);
    EXPECT_FALSE(hovered.callsOf<RecordingCanvas::Stroke>().empty());
    button.type = PushButton::Type::momentary;
    button.performClick();
    EXPECT_TRUE(button.isOn);
    EXPECT_EQ(clicks, 2);
}

TEST(Controls, ABorderlessImageButtonDrawsOnlyItsImageFittedAndCentred) {
    const sim::SimulatedFonts fonts;
    PushButton button(fonts);
    button.bezel = PushButton::Bezel::borderless;
    button.setFrame({{0, 0}, {28, 28}});
    struct Case {
        Size image;
        Rect drawn;
    };
    for (const Case &c : {Case{{40, 20}, {{0, 7}, {28, 14}}}, Case{{12, 12}, {{8, 8}, {12, 12}}}}) {
        button.image = Image::drawn(c.image, [](Canvas &, Appearance) {});
        RecordingCanvas canvas;
        button.draw(canvas);
        const auto images = canvas.callsOf<RecordingCanvas::DrawImage>();
        ASSERT_EQ(images.size(), 1U);
        EXPECT_EQ(images[0].rect, c.drawn) << "scaled down only, never up";
        EXPECT_EQ(canvas.calls().size(), 1U) << "no bezel";
    }
    button.image = nullptr;
    RecordingCanvas empty;
    button.draw(empty);
    EXPECT_TRUE(empty.calls().empty());
}

TEST(Controls, ALabelTruncatedInTheMiddleAsksForOneLineCutInTheMiddle) {
    const sim::SimulatedFonts fonts;
    Label label(fonts, "A long title – An artist");
    label.truncatesMiddle = true;
    label.wraps = true;
    label.setFrame({{0, 0}, {60, 16}});
    RecordingCanvas canvas;
    label.draw(canvas);
    const auto texts = canvas.callsOf<RecordingCanvas::DrawText>();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_TRUE(texts[0].style.truncatesMiddle);
    EXPECT_FALSE(texts[0].style.truncatesEnd);
    EXPECT_FALSE(texts[0].style.wraps);
}

TEST(Controls, EffectViewsAndSystemColoursHaveOneValuePerAppearance) {
    std::set<std::tuple<double, double, double, double>> fills;
    for (auto material : {EffectView::Material::menu, EffectView::Material::popover,
                          EffectView::Material::hudWindow, EffectView::Material::glass}) {
        for (auto appearance : {Appearance::light, Appearance::dark}) {
            const Color c = EffectView::fill(material, appearance);
            EXPECT_GT(c.alpha, 0);
            fills.insert({c.red, c.green, c.blue, c.alpha});
        }
    }
    EXPECT_EQ(fills.size(), 8U);
    EffectView glass;
    glass.material = EffectView::Material::glass;
    glass.setFrame({{0, 0}, {40, 20}});
    glass.setAppearance(Appearance::dark);
    RecordingCanvas canvas;
    glass.draw(canvas);
    ASSERT_EQ(canvas.callsOf<RecordingCanvas::Fill>().size(), 1U);
    EXPECT_EQ(canvas.callsOf<RecordingCanvas::Fill>()[0].color,
              EffectView::fill(EffectView::Material::glass, Appearance::dark));

    EXPECT_EQ(systemColor(SystemColor::white, Appearance::dark), Color::white());
    EXPECT_NE(systemColor(SystemColor::label, Appearance::light),
              systemColor(SystemColor::label, Appearance::dark));
    std::set<std::tuple<double, double, double>> tabColours;
    for (int c = 0; c <= static_cast<int>(SystemColor::gray); ++c) {
        const Color colour = systemColor(static_cast<SystemColor>(c), Appearance::light);
        tabColours.insert({colour.red, colour.green, colour.blue});
    }
    EXPECT_EQ(tabColours.size(), 13U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
