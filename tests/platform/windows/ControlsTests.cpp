// Controls: fitting sizes from the fonts plus fixed padding, a pop-up cutting its title at the
// tail, push buttons that toggle, effect views with one flat fill per material and appearance.
#include "platform/windows/Controls.h"

#include "platform/access/AccessibleElement.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Event.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedFonts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(Controls, FittingSizesAreTheFontsMeasuresPlusPadding) {
    // The fonts are declared ahead of the controls built on them, so they are destroyed last; the
    // other tests keep the same order.
    const sim::SimulatedFonts fonts;
    // Regular controls use 13-point text: 7.8 points per character, lines 15.6 high.
    Label label(fonts, "Downloads");
    // Nine characters give 70.2 points of text and 74.2 with the padding. The sums are written out
    // rather than precomputed so that a changed font measure or padding shows which term moved.
    EXPECT_DOUBLE_EQ(label.fittingSize().width, 9 * 7.8 + 4);
    EXPECT_DOUBLE_EQ(label.fittingSize().height, 15.6 + 2);

    PushButton button(fonts, "Add");
    button.controlSize = ControlSize::small; // 11 points: 6.6 per character, lines 13.2
    EXPECT_DOUBLE_EQ(button.fittingSize().width, 3 * 6.6 + 16);
    EXPECT_DOUBLE_EQ(button.fittingSize().height, 13.2 + 6);
    // A leading image takes the line's height and keeps its proportions.
    button.image = Image::drawn({20, 10}, [](Canvas &, Appearance) {});
    // The 20 by 10 image is twice as wide as it is high, so at the 13.2-point line height it
    // becomes 26.4 wide. The 4 is the gap between image and title, which brings the whole to 66.2.
    EXPECT_DOUBLE_EQ(button.fittingSize().width, 3 * 6.6 + 26.4 + 4 + 16);
    // With no title the gap goes as well as the text, leaving 26.4 + 16 = 42.4.
    button.title.clear();
    EXPECT_DOUBLE_EQ(button.fittingSize().width, 26.4 + 16);

    PopUpButton popUp(fonts);
    popUp.addItem({.title = "Work"});
    popUp.addItem({.title = "Everything else", .representedObject = std::string("rest")});
    // The width follows the longest item, here 15 characters, and not the selected "Work", so
    // choosing another item does not change the size the button asks for. One 16 is the padding, 8
    // on each side, and the other is room for the arrows.
    EXPECT_DOUBLE_EQ(popUp.fittingSize().width, 15 * 7.8 + 16 + 16);
    // Nothing has been selected by hand yet: the first item added becomes the selection.
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0U);
    popUp.selectItem(1);
    // The cast needs the exact type stored in the item, which is why the item was given a
    // std::string and not a bare literal; any other type would make it throw.
    EXPECT_EQ(std::any_cast<std::string>(popUp.selectedItem()->representedObject), "rest");
    // An index past the last item clears the selection instead of keeping the old one, so callers
    // of selectedItem() have to allow for null.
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
    // An assertion that stops the test, since the lines below index the first element.
    ASSERT_EQ(texts.size(), 1U);
    // The control hands over the whole string and leaves the cutting to the canvas, through the
    // style and the rectangle. At 7.8 points a character this text needs 273 points, far more than
    // the 48 between x 8 and x 56.
    EXPECT_EQ(texts[0].text, "A title far too long for the button");
    EXPECT_TRUE(texts[0].style.truncatesEnd);
    EXPECT_FALSE(texts[0].style.wraps);
    EXPECT_DOUBLE_EQ(texts[0].rect.minX(), 8);
    EXPECT_DOUBLE_EQ(texts[0].rect.maxX(), 80 - 8 - 16);
}

TEST(Controls, PushOnPushOffButtonsToggleAndShowTheirAlternateImage) {
    const sim::SimulatedFonts fonts;
    PushButton button(fonts);
    // Both images have the same size and draw nothing, so the test can only pass by telling which
    // image object was drawn.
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
    // The flag is set directly in place of real pointer tracking. A fresh canvas is used because a
    // recording canvas keeps the calls of earlier draws.
    button.mouseInside = true;
    RecordingCanvas hovered;
    button.draw(hovered);
    EXPECT_FALSE(hovered.callsOf<RecordingCanvas::Stroke>().empty());
    button.type = PushButton::Type::momentary;
    // A momentary button still runs its action but leaves isOn alone, so the true seen below is
    // left over from the earlier toggle.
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
    // The 40 by 20 image is scaled by 28 / 40 = 0.7 to 28 by 14 and centred with (28 - 14) / 2 = 7
    // above and below. The 12 by 12 image already fits, keeps its size and gets a margin of (28 -
    // 12) / 2 = 8 on every side.
    for (const Case &c : {Case{{40, 20}, {{0, 7}, {28, 14}}}, Case{{12, 12}, {{8, 8}, {12, 12}}}}) {
        button.image = Image::drawn(c.image, [](Canvas &, Appearance) {});
        RecordingCanvas canvas;
        button.draw(canvas);
        const auto images = canvas.callsOf<RecordingCanvas::DrawImage>();
        ASSERT_EQ(images.size(), 1U);
        EXPECT_EQ(images[0].rect, c.drawn) << "scaled down only, never up";
        // This counts calls of every kind, so a stray fill, stroke or text would fail it too.
        EXPECT_EQ(canvas.calls().size(), 1U) << "no bezel";
    }
    // With neither image nor title a borderless button has nothing to draw, and a null image is a
    // permitted state.
    button.image = nullptr;
    RecordingCanvas empty;
    button.draw(empty);
    EXPECT_TRUE(empty.calls().empty());
}

TEST(Controls, ALabelTruncatedInTheMiddleAsksForOneLineCutInTheMiddle) {
    const sim::SimulatedFonts fonts;
    Label label(fonts, "A long title – An artist");
    label.truncatesMiddle = true;
    // Wrapping is switched on as well to show that cutting in the middle takes precedence: the
    // style must come out with wraps false.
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

// 7.8 points per character at 13 points: the text sets in lines of at most 16 characters as
// "one two three", "four five six", "seven eight".
TEST(Controls, AWrappingLabelFitsItsLinesUpToItsLimitAndAsksForIt) {
    const sim::SimulatedFonts fonts;
    Label label(fonts, "one two three four five six seven eight");
    label.wraps = true;
    // The limit given to fittingSize includes the label's padding, while fonts.lines below takes
    // the bare text width. Mixing the two up would shift where the lines break.
    const double width = 16 * 7.8 + Label::padding.width;
    const auto lineCount = fonts.lines(label.text, label.font, 16 * 7.8).size();
    // Checks the premise first: adding "four" to the first line would make 18 characters, over the
    // limit of 16, and the heights below depend on there being three lines.
    ASSERT_EQ(lineCount, 3U);
    EXPECT_DOUBLE_EQ(label.fittingSize(width).height, 3 * 15.6 + 2);
    label.maximumLines = 2;
    EXPECT_DOUBLE_EQ(label.fittingSize(width).height, 2 * 15.6 + 2);
    // Only an upper bound, because lines break between words and may end short of the limit.
    EXPECT_LE(label.fittingSize(width).width, width);
    // More lines than the text needs, or a label that does not wrap: the plain sizes.
    label.maximumLines = 5;
    EXPECT_DOUBLE_EQ(label.fittingSize(width).height, 3 * 15.6 + 2);
    label.wraps = false;
    // Without wrapping the width limit has no effect, and neither does the line limit of 5 still
    // set.
    EXPECT_EQ(label.fittingSize(width), label.fittingSize());

    label.wraps = true;
    label.maximumLines = 2;
    label.setFrame({{0, 0}, label.fittingSize(width)});
    RecordingCanvas canvas;
    label.draw(canvas);
    const auto texts = canvas.callsOf<RecordingCanvas::DrawText>();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_TRUE(texts[0].style.wraps);
    // The text needs three lines and may have two, so the style asks for a cut at the end along
    // with the wrapping.
    EXPECT_TRUE(texts[0].style.truncatesEnd);
    EXPECT_EQ(texts[0].style.maximumLines, 2);
}

TEST(Controls, EffectViewsAndSystemColoursHaveOneValuePerAppearance) {
    // A set drops duplicates, so its final size proves that the colours differ: four materials in
    // two appearances must leave eight entries. A new material has to be added to the list and to
    // the count.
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
    // The view is not told a colour; draw picks the fill from its material and the appearance set
    // here.
    glass.setAppearance(Appearance::dark);
    RecordingCanvas canvas;
    glass.draw(canvas);
    ASSERT_EQ(canvas.callsOf<RecordingCanvas::Fill>().size(), 1U);
    EXPECT_EQ(canvas.callsOf<RecordingCanvas::Fill>()[0].color,
              EffectView::fill(EffectView::Material::glass, Appearance::dark));

    // White is the same in the dark appearance, unlike the label colour checked next.
    EXPECT_EQ(systemColor(SystemColor::white, Appearance::dark), Color::white());
    EXPECT_NE(systemColor(SystemColor::label, Appearance::light),
              systemColor(SystemColor::label, Appearance::dark));
    std::set<std::tuple<double, double, double>> tabColours;
    // Walks the enumeration by number from 0 to gray inclusive, so it relies on the values being
    // contiguous and on gray closing the range. Alpha is left out of the tuple: two colours that
    // differ only in alpha would count as one and break the total of 13.
    for (int c = 0; c <= static_cast<int>(SystemColor::gray); ++c) {
        const Color colour = systemColor(static_cast<SystemColor>(c), Appearance::light);
        tabColours.insert({colour.red, colour.green, colour.blue});
    }
    EXPECT_EQ(tabColours.size(), 13U);
}

// A flipped document of a given height.
class Document : public View {
  public:
    // Flipped means y grows downward from the top edge, so offset 0 shows the top and a larger
    // offset shows what lies further down. The scroll figures in the test below depend on it.
    bool isFlipped() const override { return true; }
};

TEST(Controls, AScrollViewShowsPartOfItsDocumentAndScrollsAsLittleAsItTakes) {
    ScrollView scroll;
    auto document = std::make_shared<Document>();
    document->setFrame({{0, 0}, {200, 500}});
    scroll.setDocumentView(document);
    int told = 0;
    // Installed before the scroll view gets its size, so the first layout is counted as a change.
    scroll.contentView().onBoundsChange = [&told] { ++told; };
    scroll.setFrame({{0, 0}, {200, 100}});
    scroll.layout();
    EXPECT_EQ(scroll.documentView(), document.get());
    EXPECT_EQ(scroll.contentSize(), (Size{200, 100}));
    // The content takes the full 200 points of width: the scroller lies over it and takes no
    // space.
    EXPECT_EQ(scroll.contentView().frame(), (Rect{{0, 0}, {200, 100}}));
    // The document's top shows first, and only what the clip view shows is visible.
    EXPECT_EQ(scroll.documentVisibleRect(), (Rect{{0, 0}, {200, 100}}));
    EXPECT_EQ(document->visibleRect(), (Rect{{0, 0}, {200, 100}}));
    EXPECT_TRUE(scroll.contentView().clipsToBounds);
    EXPECT_EQ(told, 1);

    // Below the visible part: scrolled until its bottom shows; above it: until its top does.
    scroll.scrollRectToVisible({{0, 250}, {200, 28}});
    // The rectangle ends at 250 + 28 = 278, and the visible height is 100, so 178 is the smallest
    // offset that shows all of it.
    EXPECT_EQ(scroll.scrollOffset(), 278 - 100);
    EXPECT_EQ(document->visibleRect(), (Rect{{0, 178}, {200, 100}}));
    scroll.scrollRectToVisible({{0, 100}, {200, 28}});
    EXPECT_EQ(scroll.scrollOffset(), 100);
    scroll.scrollRectToVisible({{0, 110}, {200, 28}}); // already shows
    EXPECT_EQ(scroll.scrollOffset(), 100);
    // One for the layout and one for each of the two real scrolls; the request that was already
    // visible moved nothing and told nobody.
    EXPECT_EQ(told, 3);
    // Held within the document, whatever is asked.
    scroll.scrollTo(1000);
    // The largest offset is the document's height less the visible height, 500 - 100.
    EXPECT_EQ(scroll.scrollOffset(), 400);
    scroll.scrollTo(-5);
    EXPECT_EQ(scroll.scrollOffset(), 0);
    // A wheel turned toward the user goes down the document, a line at a time unless precise.
    Event wheel{.type = EventType::scroll, .scrollDY = -3};
    document->scrollWheel(wheel); // a plain view keeps it
    EXPECT_EQ(scroll.scrollOffset(), 0);
    scroll.contentView().scrollWheel(wheel);
    // The sign turns over: a delta of -3 raises the offset by three lines.
    EXPECT_EQ(scroll.scrollOffset(), 3 * ScrollView::lineScroll);
    wheel.precise = true;
    wheel.scrollDY = 12;
    scroll.scrollWheel(wheel);
    // A precise delta is taken in points and not multiplied by the line height. The offset was 30,
    // three lines of 10, and a positive 12 moves it back up to 18.
    EXPECT_EQ(scroll.scrollOffset(), 18);

    // The overlay scroller shows only while there is more to see, and not when switched off.
    const Scroller &scroller = scroll.verticalScroller();
    EXPECT_FALSE(scroller.hidden);
    // The proportion is the visible height over the document's, 100 / 500, whereas the position
    // below divides by the largest offset, 400, so that it reaches 1 at the very end.
    EXPECT_DOUBLE_EQ(scroller.proportion, 0.2);
    EXPECT_DOUBLE_EQ(scroller.position, 18.0 / 400);
    // The scroller lets hits through, so it does not take clicks from the document beneath it.
    EXPECT_EQ(const_cast<Scroller &>(scroller).hitTest({195, 50}), nullptr);
    scroll.setHasVerticalScroller(false);
    EXPECT_TRUE(scroller.hidden);
    scroll.setHasVerticalScroller(true);
    // A document that shrinks brings the offset back within it and the scroller goes.
    document->setFrame({{0, 0}, {200, 80}});
    // The test reports the new size itself after changing the frame. At 80 points the document is
    // shorter than the 100 visible, so the only offset left is 0.
    scroll.documentSizeChanged();
    EXPECT_EQ(scroll.scrollOffset(), 0);
    EXPECT_TRUE(scroller.hidden);
    // The knob spans the track for a document that fits, the top share of it otherwise.
    Scroller knob;
    knob.setFrame({{0, 0}, {7, 104}});
    // The track is inset by 1 point at the sides and 2 at the ends, so a 7 by 104 frame leaves 5
    // by 100.
    EXPECT_EQ(knob.knob(), (Rect{{1, 2}, {5, 100}}));
    knob.proportion = 0.25;
    knob.position = 1;
    // A quarter of the 100-point track is 25. Position 1 means scrolled to the end, and there the
    // knob starts at y 2, the low end of the track.
    EXPECT_EQ(knob.knob(), (Rect{{1, 2}, {5, 25}}));
}

TEST(Controls, ASpinnerDrawsItsSpokesOnlyWhileItTurns) {
    Spinner spinner;
    EXPECT_EQ(spinner.fittingSize(), (Size{16, 16}));
    spinner.setFrame({{0, 0}, {16, 16}});
    RecordingCanvas stopped;
    spinner.draw(stopped);
    EXPECT_TRUE(stopped.calls().empty());
    spinner.startAnimation();
    EXPECT_TRUE(spinner.isAnimating());
    RecordingCanvas turning;
    spinner.draw(turning);
    const auto spokes = turning.callsOf<RecordingCanvas::Stroke>();
    // Also guards the indexing below, which reaches as far as the eighth spoke.
    ASSERT_EQ(spokes.size(), static_cast<std::size_t>(Spinner::spokes));
    // The first spoke points up and is the darkest; they fade around the ring.
    EXPECT_EQ(spokes[0].path.segments().front(),
              BezierPath::Segment(BezierPath::MoveTo{{8, 8 + 8 * 0.45}}));
    EXPECT_GT(spokes[0].color.alpha, spokes[7].color.alpha);
    spinner.stopAnimation();
    // A spinner whose size was never set fits 16 points; the regular size doubles that.
    spinner.controlSize = ControlSize::regular;
    EXPECT_EQ(spinner.fittingSize(), (Size{32, 32}));
}

TEST(Controls, AButtonIsClickedByAReleaseOverItAndByAScreenReader) {
    const sim::SimulatedFonts fonts;
    PushButton button(fonts, "Open");
    int clicks = 0;
    button.action = [&clicks] { ++clicks; };
    button.setFrame({{10, 10}, {60, 20}});
    // The release alone decides, with no press sent first. The button covers x 10 to 70, so x 30
    // clicks it and x 90 on the next line does not.
    button.mouseUp(Event{.type = EventType::leftUp, .locationInWindow = {30, 20}});
    button.mouseUp(Event{.type = EventType::leftUp, .locationInWindow = {90, 20}});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button.acceptsFirstMouse({}));

    // The same pointer is used for the rest of the test while the button changes, because the
    // element reads the button's present state and not a copy made here.
    AccessibleElement *element = button.accessibilityElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), AccessibleRole::button);
    EXPECT_EQ(element->label(), "Open");
    // An explicit accessibility label takes precedence over the title "Open"; the tool tip is what
    // the element gives as help.
    button.accessibilityLabel = "Back";
    button.toolTip = "Back";
    EXPECT_EQ(element->label(), "Back");
    EXPECT_EQ(element->help(), "Back");
    EXPECT_EQ(element->screenFrame(), Rect{}); // in no window
    // A press from a screen reader runs the same action as the mouse, so both add to one count.
    EXPECT_TRUE(element->perform(AccessibleAction::press));
    EXPECT_EQ(clicks, 2);
    button.hidden = true;
    // A hidden button refuses the press, reports it by returning false and does not run its
    // action.
    EXPECT_FALSE(element->perform(AccessibleAction::press));
    EXPECT_EQ(clicks, 2);

    // Borderless, only the title is drawn.
    button.hidden = false;
    button.bezel = PushButton::Bezel::borderless;
    RecordingCanvas canvas;
    button.draw(canvas);
    EXPECT_TRUE(canvas.callsOf<RecordingCanvas::Stroke>().empty());
    EXPECT_EQ(canvas.callsOf<RecordingCanvas::DrawText>().size(), 1u);
}

TEST(Controls, AMaskedEffectViewDrawsItsFillThroughTheMaskAsOnePicture) {
    EffectView view;
    view.setFrame({{0, 0}, {40, 30}});
    view.maskImage = Image::drawn({40, 30}, [](Canvas &, Appearance) {});
    RecordingCanvas canvas;
    view.draw(canvas);
    ASSERT_EQ(canvas.callsOf<RecordingCanvas::DrawImage>().size(), 1u);
    EXPECT_TRUE(canvas.callsOf<RecordingCanvas::Fill>().empty());
    // Inside: the fill over everything, then kept only where the mask covers.
    RecordingCanvas inner;
    // The picture is drawn again into a second canvas to see what it is made of. The appearance
    // passed here selects the fill, and popover is expected below because the view's material was
    // never set.
    canvas.callsOf<RecordingCanvas::DrawImage>()[0].image->draw(inner, Appearance::light);
    ASSERT_EQ(inner.callsOf<RecordingCanvas::Fill>().size(), 1u);
    EXPECT_EQ(inner.callsOf<RecordingCanvas::Fill>()[0].color,
              EffectView::fill(EffectView::Material::popover, Appearance::light));
    ASSERT_EQ(inner.callsOf<RecordingCanvas::DrawImage>().size(), 1u);
    EXPECT_EQ(inner.callsOf<RecordingCanvas::DrawImage>()[0].image, view.maskImage);
}

TEST(Controls, TheSimulatedScreenReaderIsOffUntilATestTurnsItOn) {
    sim::CallLog log;
    sim::SimulatedAccessibility accessibility(log);
    // The state is read through the general interface, while the switch that sets it belongs to
    // the simulation.
    const Accessibility &base = accessibility;
    EXPECT_FALSE(base.voiceOverRunning());
    accessibility.setVoiceOverRunning(true);
    EXPECT_TRUE(base.voiceOverRunning());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
