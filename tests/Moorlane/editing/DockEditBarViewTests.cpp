// The edit bar: its model published on every set, Undo disabled at half opacity and Redo absent
// until the model says otherwise, the row's sizes from the fonts and the look's paddings (the hint
// wrapping under a width limit), the look as recorded drawing, and each button's command.
#include "Moorlane/editing/DockEditBarModel.h"
#include "Moorlane/editing/DockEditBarView.h"
#include "Moorlane/editing/EditBarButton.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/windows/Controls.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::BezierPath;
using platform::Color;
using platform::CornerStyle;
using platform::RecordingCanvas;

class EditBar : public ::testing::Test {
  protected:
    void SetUp() override {
        // Round widths: the hint 200, the titles as below.
        fonts.setWidth(std::string(DockEditBarView::hintText), 200);
        fonts.setWidth("Add Spacer", 60);
        fonts.setWidth("Undo", 30);
        fonts.setWidth("Redo", 30);
        fonts.setWidth("Done", 34);
    }
    std::shared_ptr<DockEditBarView> make(std::optional<bool> contrast = false) {
        auto bar = std::make_shared<DockEditBarView>(
            model,
            DockEditBarView::Actions{.addSpacer = [this] { ran.emplace_back("addSpacer"); },
                                     .undo = [this] { ran.emplace_back("undo"); },
                                     .redo = [this] { ran.emplace_back("redo"); },
                                     .done = [this] { ran.emplace_back("done"); }},
            fonts, &symbols, contrast);
        bar->setFrame({{0, 0}, bar->fittingSize()});
        bar->layout();
        return bar;
    }

    // The texts are looked up in the installed record's bundle.
    SimulatedApplication app;
    platform::sim::SimulatedFonts &fonts =
        static_cast<platform::sim::SimulatedFonts &>(*app.record->fonts);
    platform::DrawnSymbols symbols;
    std::shared_ptr<DockEditBarModel> model = std::make_shared<DockEditBarModel>();
    std::vector<std::string> ran;
};

TEST(DockEditBarModel, EverySetIsAnnouncedBeforeAndAfter) {
    DockEditBarModel model;
    std::vector<std::string> heard;
    const auto before = model.objectWillChange.subscribe(
        [&] { heard.push_back(std::string("will ") + (model.canUndo() ? "1" : "0")); });
    const auto after = model.didChange.subscribe(
        [&] { heard.push_back(std::string("did ") + (model.canUndo() ? "1" : "0")); });
    EXPECT_FALSE(model.canUndo());
    EXPECT_FALSE(model.canRedo());
    model.setCanUndo(true);
    model.setCanUndo(true);
    model.setCanRedo(true);
    EXPECT_TRUE(model.canRedo());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"will 0", "did 1", "will 1", "did 1", "will 1", "did 1"}));
}

// Before any change: Undo disabled at half opacity, no Redo. After one change and one undo:
// Undo disabled again, Redo there; it goes as soon as nothing is left to redo.
TEST_F(EditBar, UndoAndRedoFollowTheModel) {
    const auto bar = make();
    struct Step {
        bool canUndo;
        bool canRedo;
    };
    for (const Step step : {Step{false, false}, Step{true, false}, Step{false, true},
                            Step{true, true}, Step{true, false}}) {
        SCOPED_TRACE(::testing::Message() << step.canUndo << step.canRedo);
        model->setCanUndo(step.canUndo);
        model->setCanRedo(step.canRedo);
        EXPECT_EQ(bar->undoButton().isEnabled(), step.canUndo);
        EXPECT_EQ(bar->undoButton().alpha, step.canUndo ? 1.0 : 0.5);
        EXPECT_FALSE(bar->undoButton().hidden);
        EXPECT_EQ(bar->redoButton().hidden, !step.canRedo);
        // Redo sits between Undo and Done when it is there; Done moves over for it.
        const double doneX =
            bar->undoButton().frame().maxX() + DockEditBarView::rowSpacing +
            (step.canRedo ? bar->redoButton().frame().width() + DockEditBarView::rowSpacing : 0);
        EXPECT_EQ(bar->doneButton().frame().minX(), doneX);
    }
    // A click on a disabled Undo does nothing.
    model->setCanUndo(false);
    bar->undoButton().performClick();
    EXPECT_TRUE(ran.empty());
}

TEST_F(EditBar, TheRowTakesItsSizeFromTheFontsAndThePaddings) {
    const auto bar = make();
    // Capsules: 10 + symbol 12 + 4 + title + 10, 24 high. Done: 8 + 34 + 8, 13 × 1.2 + 6 high.
    EXPECT_EQ(bar->addSpacerButton().frame().size, (Size{96, 24}));
    EXPECT_EQ(bar->undoButton().frame().size, (Size{66, 24}));
    EXPECT_EQ(bar->doneButton().frame().width(), 50);
    EXPECT_DOUBLE_EQ(bar->doneButton().frame().height(), 21.6);
    // 14 + hint (200 + 4 of the label) + 4 + 8 + 96 + 8 + 66 + 8 + 50 + 6; 24 + 6 + 6 high.
    EXPECT_EQ(bar->fittingSize(), (Size{464, 36}));
    EXPECT_EQ(bar->hint().frame().minX(), 14);
    EXPECT_EQ(bar->addSpacerButton().frame().minX(), 14 + 204 + 4 + 8);
    // Vertically centred.
    for (const platform::View *view : std::vector<const platform::View *>{
             &bar->hint(), &bar->addSpacerButton(), &bar->undoButton(), &bar->doneButton()}) {
        EXPECT_DOUBLE_EQ(view->frame().midY(), 18);
    }

    // Limited to 364 points, the hint gets 100 and wraps onto more lines, keeping all of them.
    const Size limited = bar->fittingSize(364);
    EXPECT_EQ(limited.width, 364);
    const double lines = fonts.measure(bar->hint().text, bar->hint().font, 100).height;
    EXPECT_GT(lines, 12 * 1.2);
    EXPECT_DOUBLE_EQ(limited.height, lines + 2 + 12);
    bar->setFrame({{0, 0}, limited});
    bar->layout();
    EXPECT_EQ(bar->hint().frame().width(), 104);
    EXPECT_EQ(bar->doneButton().frame().maxX(), 364 - 6);
    // Narrower than the buttons: the hint has no room left, the buttons keep their sizes.
    EXPECT_EQ(bar->fittingSize(100).width, 264);
}

// The look as drawn: the dark capsule under its shadow, the border inside its edge (stronger with
// increased contrast), the faint capsule buttons with white semibold callout titles and the
// accent-filled Done.
TEST_F(EditBar, TheLookAsRecordedDrawing) {
    for (const bool contrast : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "increased contrast " << contrast);
        const auto bar = make(contrast);
        EXPECT_EQ(bar->effectiveAppearance(), platform::Appearance::dark);
        RecordingCanvas canvas;
        bar->draw(canvas);
        const Rect b = bar->bounds();
        const auto shadows = canvas.callsOf<RecordingCanvas::SetShadow>();
        ASSERT_FALSE(shadows.empty());
        ASSERT_TRUE(shadows[0].shadow);
        EXPECT_EQ(*shadows[0].shadow, (platform::Shadow{.color = Color::black().withAlpha(0.28),
                                                        .offset = {0, -3},
                                                        .blurRadius = 10}));
        const auto fills = canvas.callsOf<RecordingCanvas::Fill>();
        ASSERT_EQ(fills.size(), 1U);
        EXPECT_EQ(fills[0].path, BezierPath::roundedRect(b, 18, CornerStyle::continuous));
        EXPECT_EQ(fills[0].color, (Color{0.17, 0.17, 0.17, 1}));
        const auto strokes = canvas.callsOf<RecordingCanvas::Stroke>();
        ASSERT_EQ(strokes.size(), 1U);
        EXPECT_EQ(strokes[0].path,
                  BezierPath::roundedRect(b.insetBy(0.5, 0.5), 17.5, CornerStyle::continuous));
        EXPECT_EQ(strokes[0].style.width, 1);
        EXPECT_EQ(strokes[0].color, Color::white().withAlpha(contrast ? 0.6 : 0.14));
    }
    // The provider is read when the bar is made.
    QuilletAccessibility::setIncreaseContrast([] { return true; });
    EXPECT_TRUE(make(std::nullopt)->increasedContrast());
    QuilletAccessibility::setIncreaseContrast(nullptr);
    EXPECT_FALSE(make(std::nullopt)->increasedContrast());

    const auto bar = make();
    RecordingCanvas capsule;
    bar->undoButton().draw(capsule);
    const Rect undo = bar->undoButton().bounds();
    const auto fills = capsule.callsOf<RecordingCanvas::Fill>();
    ASSERT_EQ(fills.size(), 1U);
    EXPECT_EQ(fills[0].path, BezierPath::roundedRect(undo, 12, CornerStyle::continuous));
    EXPECT_EQ(fills[0].color, Color::white().withAlpha(0.18));
    const auto images = capsule.callsOf<RecordingCanvas::DrawImage>();
    ASSERT_EQ(images.size(), 1U);
    EXPECT_EQ(images[0].rect, (Rect{{10, 6}, {12, 12}}));
    const auto texts = capsule.callsOf<RecordingCanvas::DrawText>();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0].text, "Undo");
    EXPECT_EQ(texts[0].rect.minX(), 26);
    EXPECT_EQ(texts[0].style.font, platform::Font::system(12, platform::FontWeight::semibold));
    EXPECT_EQ(texts[0].style.color, Color::white());

    RecordingCanvas done;
    bar->doneButton().draw(done);
    const auto doneFills = done.callsOf<RecordingCanvas::Fill>();
    ASSERT_EQ(doneFills.size(), 1U);
    EXPECT_EQ(doneFills[0].color, platform::systemColor(platform::SystemColor::controlAccent,
                                                        platform::Appearance::dark));
}

TEST_F(EditBar, EachButtonAsksForItsCommand) {
    model->setCanUndo(true);
    model->setCanRedo(true);
    const auto bar = make();
    struct Case {
        EditBarButton *button;
        const char *title;
        const char *help;
        const char *command;
    };
    const Case cases[] = {
        {&bar->addSpacerButton(), "Add Spacer", "Adds a spacer after the selected item (Space)",
         "addSpacer"},
        {&bar->undoButton(), "Undo", "Undo the last change (⌘Z)", "undo"},
        {&bar->redoButton(), "Redo", "Redo the change (⇧⌘Z)", "redo"},
        {&bar->doneButton(), "Done", "Finish editing (Esc)", "done"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.title);
        ran.clear();
        EXPECT_EQ(c.button->title(), c.title);
        EXPECT_EQ(c.button->toolTip, c.help);
        c.button->performClick();
        EXPECT_EQ(ran, std::vector<std::string>{c.command});
    }
    EXPECT_EQ(bar->hint().text, "Drag to move, click \u2212 to remove.");
    EXPECT_EQ(bar->hint().color, Color::white());
    EXPECT_TRUE(bar->hint().wraps);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
