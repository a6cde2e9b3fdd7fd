// The stack panel's content view: what each state shows and which action its button sends, the
// header's parts and action, a fan without any chrome, the outline with its arrow on every edge,
// where the parts are laid out, materials per appearance, the tint band and border colours.
#include "Moorlane/stackpanel/StackContentView.h"
#include "Moorlane/stackpanel/StackEntriesView.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/windows/Controls.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <variant>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Action = StackPresentation::Action;
using platform::BezierPath;

// Fixture for the content view's tests. Views built by make() report into sent, so a test clicks a
// button and then compares sent with the exact list it expects, order included. The callbacks hold
// this fixture's pointer, so such a view must not outlive the test that made it.
class StackContent : public ::testing::Test {
  protected:
    // The contrast hook is set on the class, not on a view, so it would last into the tests that
    // follow and give them the wider hairline. Clearing it here also covers a test that stops
    // early at a failed ASSERT.
    void TearDown() override { QuilletAccessibility::setIncreaseContrast({}); }

    // The frame starts at the origin, so a test can read frames inside the view straight from the
    // size it passed. The default height of 200 includes the 7 points that the arrow takes.
    std::shared_ptr<StackContentView> make(Size size = {340, 200}) {
        auto view =
            std::make_shared<StackContentView>(*app.record->fonts, app.record->symbols.get());
        view->setFrame({{0, 0}, size});
        // The header's Back button reports through onBack and has no Action of its own. Recording
        // it as an empty optional keeps it apart from Action::back, which the state button of a
        // missing folder sends through onAction.
        view->onBack = [this] { sent.push_back(std::nullopt); };
        view->onAction = [this](Action action) { sent.push_back(action); };
        return view;
    }
    // Titles run e0, e1 and so on; the other fields keep their defaults.
    static std::vector<StackCell> cells(int count) {
        std::vector<StackCell> all;
        for (int i = 0; i < count; ++i) {
            all.push_back({.title = "e" + std::to_string(i)});
        }
        return all;
    }

    SimulatedApplication app;
    // The actions sent, in order; nothing stands for Back.
    std::vector<std::optional<Action>> sent;
};

TEST_F(StackContent, EveryStateShowsItsTextSpinnerAndButton) {
    // The first four fields go into the presentation, the last three are what the view must then
    // show. An empty button means a hidden button, and an empty sends means that a click reports
    // nothing.
    struct Case {
        StackContentState state;
        bool canGoBack = false;
        bool isGroup = false;
        bool sandboxed = false;
        std::optional<std::string> button{};
        std::optional<Action> sends{};
        platform::TextAlignment alignment = platform::TextAlignment::center;
    };
    // Two states appear twice because a second input changes the result. A missing folder offers
    // Back where there is a level to go back to, otherwise Remove from Dock. The denied text is
    // left-aligned, but centred when sandboxed.
    const Case cases[] = {
        {.state = StackContentState::loading(),
         .button = "Open in Finder",
         .sends = Action::openInFinder},
        {.state = StackContentState::entries()},
        {.state = StackContentState::emptyFolder(),
         .button = "Open in Finder",
         .sends = Action::openInFinder},
        {.state = StackContentState::emptyGroup(),
         .isGroup = true,
         .button = "Edit…",
         .sends = Action::edit},
        {.state = StackContentState::notResponding(),
         .button = "Open in Finder",
         .sends = Action::openInFinder},
        {.state = StackContentState::missing(),
         .canGoBack = true,
         .button = "Back",
         .sends = Action::back},
        {.state = StackContentState::missing(),
         .button = "Remove from Dock",
         .sends = Action::removeFromDock},
        {.state = StackContentState::denied(),
         .button = "Open in Finder",
         .sends = Action::openInFinder,
         .alignment = platform::TextAlignment::left},
        {.state = StackContentState::denied(),
         .sandboxed = true,
         .button = "Open in Finder",
         .sends = Action::openInFinder},
        {.state = StackContentState::unreadable("Input/output error"),
         .button = "Open in Finder",
         .sends = Action::openInFinder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state.kind));
        // A new view for each case, so that nothing shown for the previous state can make this one
        // pass.
        const auto view = make();
        // Two cells are passed in all states, also those that must not show them; a count of 0
        // further down then proves that the view held them back.
        const StackPresentation p{.title = "Inbox",
                                  .isGroup = c.isGroup,
                                  .state = c.state,
                                  .cells = cells(2),
                                  .canGoBack = c.canGoBack,
                                  .sandboxed = c.sandboxed,
                                  .missingName = "Inbox"};
        view->show(p);
        // The expected wording comes from the presentation itself. What is tested is that the view
        // shows that text, and hides the label when there is none, not how the text reads.
        const auto text = p.stateText();
        EXPECT_EQ(view->stateLabel().hidden, !text);
        EXPECT_EQ(view->stateLabel().text, text.value_or(""));
        EXPECT_EQ(view->stateLabel().alignment, c.alignment);
        EXPECT_EQ(view->spinner().isAnimating(), c.state.kind == StackContentState::Kind::loading);
        EXPECT_EQ(view->stateButton().hidden, !c.button);
        if (c.button) {
            EXPECT_EQ(view->stateButton().title, *c.button);
        }
        // Only entries scroll, and only they reach the entries view.
        const bool entries = c.state.kind == StackContentState::Kind::entries;
        EXPECT_EQ(view->scroll().hidden, !entries);
        EXPECT_EQ(view->entries().cells().size(), entries ? 2u : 0u);
        sent.clear();
        // The click is made even when the button is hidden. In the entries state, sent must stay
        // empty, so an action left on the hidden button would be noticed.
        view->stateButton().performClick();
        EXPECT_EQ(sent, c.sends ? std::vector<std::optional<Action>>{c.sends}
                                : std::vector<std::optional<Action>>{});
    }
    // Without callbacks the buttons do nothing.
    const auto bare = std::make_shared<StackContentView>(*app.record->fonts, nullptr);
    bare->show({.state = StackContentState::emptyFolder()});
    bare->stateButton().performClick();
    bare->headerButton().performClick();
    bare->backButton().performClick();
}

// One view is shown twice, so the second show() has to replace the header's title and action and
// not just fill them in the first time. Although isGroup is true both times, canGoBack turns Edit…
// into Open in Finder: below the root, the group itself is not what is on show.
TEST_F(StackContent, TheHeaderOffersEditAtAGroupsRootAndBackBelowIt) {
    const auto view = make();
    view->show({.title = "Tools",
                .isGroup = true,
                .state = StackContentState::entries(),
                .cells = cells(3)});
    EXPECT_EQ(view->titleLabel().text, "Tools");
    EXPECT_EQ(view->headerButton().title, "Edit…");
    EXPECT_TRUE(view->backButton().hidden);
    view->headerButton().performClick();

    view->show({.title = "Sub",
                .isGroup = true,
                .state = StackContentState::entries(),
                .cells = cells(3),
                .canGoBack = true});
    EXPECT_EQ(view->headerButton().title, "Open in Finder");
    EXPECT_FALSE(view->backButton().hidden);
    EXPECT_EQ(view->backButton().toolTip, "Back");
    EXPECT_TRUE(view->backButton().image);
    view->headerButton().performClick();
    view->backButton().performClick();
    // The two clicks on the header button send different actions, so the action follows the
    // presentation shown last. The header's Back comes last, as the empty optional.
    EXPECT_EQ(sent, (std::vector<std::optional<Action>>{Action::edit, Action::openInFinder,
                                                        std::nullopt}));
}

// The coordinates here count upward from the bottom edge. The body runs from y = 7 to 135, its
// header from 99 to 135 with the middle at 117, and the content takes what is left, 7 to 99.
TEST_F(StackContent, PartsAreLaidOutInTheBodyBelowTheHeader) {
    // A list of three on a bottom dock: 36 + 3 × 28 + 8 high, and 7 more for the arrow.
    const auto view = make({340, 128 + 7});
    view->show({.title = "Inbox",
                .state = StackContentState::entries(),
                .cells = cells(3),
                .canGoBack = true,
                .notch = 100});
    EXPECT_EQ(StackContentView::body(view->bounds(), DockEdge::bottom), (Rect{{0, 7}, {340, 128}}));
    // Header (0, 99, 340, 36): Back, the title beside it, the action 10 points in from the right.
    EXPECT_EQ(view->backButton().frame(), (Rect{{8, 117 - 11}, {22, 22}}));
    // The button's width depends on its title and font, so the test fixes its right edge, 340 - 10
    // = 330, and its middle, and measures the title's width from the frame it finds.
    const Rect action = view->headerButton().frame();
    EXPECT_EQ(action.maxX(), 330);
    EXPECT_EQ(action.midY(), 117);
    // The title starts 4 points after Back, at 8 + 22 + 4 = 34, and stops 8 points before the
    // action. Its height of 18 around the middle at 117 puts it at y = 108.
    EXPECT_EQ(view->titleLabel().frame(), (Rect{{34, 108}, {action.minX() - 34 - 8, 18}}));
    // The entries scroll in the rest of the body, as tall as their rows at least.
    EXPECT_EQ(view->scroll().frame(), (Rect{{0, 7}, {340, 92}}));
    // The rows need 3 × 28 + 8 = 92 points, exactly the scroll view's height of 128 - 36. That is
    // why the scroller exists but stays hidden.
    EXPECT_EQ(view->entries().frame(), (Rect{{0, 0}, {340, 3 * 28 + 8}}));
    EXPECT_TRUE(view->scroll().hasVerticalScroller());
    EXPECT_TRUE(view->scroll().verticalScroller().hidden); // all rows show

    // A cut-off listing puts the note under the header, and the entries below it.
    view->show({.title = "Inbox",
                .state = StackContentState::entries(),
                .cells = cells(3),
                .truncatedAt = 3});
    EXPECT_FALSE(view->noteLabel().hidden);
    EXPECT_EQ(view->noteLabel().text,
              "Showing the first 3 items. Open the folder in Finder to see all.");
    // The note takes a strip of 30 points under the header, from 69 to 99, with 1 point free above
    // and below its 28. The scroll view loses the same 30: 92 - 30 = 62.
    EXPECT_EQ(view->noteLabel().frame(), (Rect{{12, 99 - 30 + 1}, {316, 28}}));
    EXPECT_EQ(view->scroll().frame(), (Rect{{0, 7}, {340, 62}}));
    EXPECT_EQ(view->backButton().hidden, true);
    // Without Back the title moves left from 34 to 12, so no gap is left where the button was.
    EXPECT_EQ(view->titleLabel().frame().minX(), 12);

    // Loading: spinner, text and button centred together in the content area (0, 7, 340, 92).
    view->show({.title = "Inbox", .state = StackContentState::loading()});
    // Label and button heights depend on the font, so they are read from the view and the rest is
    // worked out from them.
    const double label = view->stateLabel().frame().height();
    const Size button = view->stateButton().fittingSize();
    // The area's middle is 7 + 92 / 2 = 53. The group is 22 points for the spinner, the label, a
    // gap of 8 and the button; top lies half that height above the middle, and the parts are then
    // placed downward from it.
    const double top = 7 + 46 + (button.height + 8 + label + 22) / 2;
    EXPECT_EQ(view->spinner().frame(), (Rect{{170 - 8, top - 18}, {16, 16}}));
    EXPECT_EQ(view->stateLabel().frame(), (Rect{{16, top - 22 - label}, {308, label}}));
    EXPECT_EQ(view->stateButton().frame(),
              (Rect{{170 - button.width / 2, top - 22 - label - 8 - button.height}, button}));

    // A layout without width or height moves nothing.
    const Rect before = view->stateLabel().frame();
    // The width is 0 but the height is still 135, so a single missing side is enough for layout()
    // to leave the frames as they were.
    view->setFrame({{0, 0}, {0, 135}});
    view->layout();
    EXPECT_EQ(view->stateLabel().frame(), before);
    EXPECT_EQ(view->scroll().frame(), (Rect{{0, 7}, {340, 92}}));
}

// The presentation also has a title, a cut-off count and a tint, each of which shows something in
// the other modes. The fan must hide all of it, and must not keep the 7 points for an arrow:
// scroll view and entries fill the whole 300 × 400.
TEST_F(StackContent, AFanShowsItsEntriesAlone) {
    const auto view = make({300, 400});
    view->show({.title = "Inbox",
                .state = StackContentState::entries(),
                .cells = cells(2),
                .mode = StackLayoutMode::fan({{{0, 0}, {200, 60}}, {{0, 60}, {200, 60}}},
                                             {{{140, 6}, {48, 48}}, {{140, 66}, {48, 48}}}, true),
                .truncatedAt = 2,
                .tint = StackTint::teal});
    EXPECT_TRUE(view->background().hidden);
    EXPECT_TRUE(view->border().hidden);
    EXPECT_TRUE(view->titleLabel().hidden);
    EXPECT_TRUE(view->backButton().hidden);
    EXPECT_TRUE(view->headerButton().hidden);
    EXPECT_TRUE(view->noteLabel().hidden);
    EXPECT_TRUE(view->headerTint().hidden);
    EXPECT_TRUE(view->stateButton().hidden);
    EXPECT_FALSE(view->scroll().hidden);
    EXPECT_FALSE(view->scroll().hasVerticalScroller());
    EXPECT_EQ(view->scroll().frame(), (Rect{{0, 0}, {300, 400}}));
    EXPECT_EQ(view->entries().frame(), (Rect{{0, 0}, {300, 400}}));
    // The fan's unflipped rows, turned for the flipped entries view.
    EXPECT_EQ(view->entries().frameOf(0), (Rect{{0, 340}, {200, 60}}));
}

// The body gives up 7 points on the dock's side and the arrow fills them. The notch is measured
// along that edge, as x for bottom and top and as y for left and right. With the notch at 40 the
// arrow's base runs from 32 to 48 and its tip touches the bounds.
TEST_F(StackContent, TheOutlineHasItsArrowAtTheNotchOnTheTilesSide) {
    const Rect bounds{{0, 0}, {200, 100}};
    using platform::BezierPath;
    struct Case {
        DockEdge edge;
        Rect body;
        Point a, tip, b;
    };
    const Case cases[] = {
        {DockEdge::bottom, {{0, 7}, {200, 93}}, {32, 7}, {40, 0}, {48, 7}},
        {DockEdge::top, {{0, 0}, {200, 93}}, {32, 93}, {40, 100}, {48, 93}},
        {DockEdge::left, {{7, 0}, {193, 100}}, {7, 32}, {0, 40}, {7, 48}},
        {DockEdge::right, {{0, 0}, {193, 100}}, {193, 32}, {200, 40}, {193, 48}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StackContentView::body(bounds, c.edge), c.body);
        // The arrow is a second closed piece added to the rounded rectangle. The paths are
        // compared whole, so the corner radius of 12 and the order a, tip, b count as well.
        const BezierPath expected =
            BezierPath::roundedRect(c.body, 12, 12).moveTo(c.a).lineTo(c.tip).lineTo(c.b).close();
        EXPECT_EQ(StackContentView::outline(bounds, c.edge, 40), expected)
            << static_cast<int>(c.edge);
    }
    // Small bodies hold their corners to half their sides.
    const auto corners = std::get<BezierPath::RoundedRectShape>(
        StackContentView::outline({{0, 0}, {16, 20}}, DockEdge::bottom, 8).elements()[0]);
    EXPECT_EQ(corners.cornerWidth, 8);
    EXPECT_EQ(corners.cornerHeight, 6.5);

    // The material is masked to the same outline; the hairline follows it above every part.
    const auto view = make({200, 100});
    view->show({.state = StackContentState::emptyFolder(), .edge = DockEdge::left, .notch = 30});
    // ASSERT rather than EXPECT, because the lines below dereference the mask image.
    ASSERT_TRUE(view->background().maskImage);
    EXPECT_EQ(view->background().maskImage->size(), (Size{200, 100}));
    platform::RecordingCanvas mask;
    view->background().maskImage->draw(mask, platform::Appearance::light);
    const auto fills = mask.callsOf<platform::RecordingCanvas::Fill>();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].path, StackContentView::outline(view->bounds(), DockEdge::left, 30));
    EXPECT_EQ(fills[0].rule, platform::FillRule::winding);
    EXPECT_EQ(view->border().path, fills[0].path);
    // The last subview is drawn on top, so the hairline is not covered by the material or the
    // tint. It also lies in front for hit testing.
    EXPECT_EQ(view->subviews().back().get(), static_cast<platform::View *>(&view->border()));
}

// Dark and light fix the view's own appearance along with the material. Glass and clear leave it
// unset, so the view takes its appearance from its parent.
TEST_F(StackContent, MaterialsFollowTheAppearance) {
    using Material = platform::EffectView::Material;
    struct Case {
        DockAppearance appearance;
        Material material;
        std::optional<platform::Appearance> own;
    };
    const Case cases[] = {
        {DockAppearance::dark, Material::hudWindow, platform::Appearance::dark},
        {DockAppearance::light, Material::popover, platform::Appearance::light},
        {DockAppearance::glass, Material::menu, std::nullopt},
        {DockAppearance::clear, Material::menu, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto view = make();
        view->show({.state = StackContentState::emptyFolder(), .appearance = c.appearance});
        EXPECT_EQ(view->background().material, c.material);
        EXPECT_EQ(view->appearance(), c.own);
        EXPECT_FALSE(view->background().hidden);
    }
}

TEST_F(StackContent, TheTintBandAndTheBorderFollowContrastAndAppearance) {
    auto parent = std::make_shared<platform::View>();
    // The view inherits its appearance from this parent, which lets the test switch to dark later
    // without touching the presentation.
    parent->setAppearance(platform::Appearance::light);
    const auto view = make({340, 200});
    parent->addSubview(view);
    StackPresentation p{.state = StackContentState::emptyFolder()};
    view->show(p);
    EXPECT_TRUE(view->headerTint().hidden);
    EXPECT_EQ(view->border().width, 0.5);
    EXPECT_EQ(view->border().color, platform::Color::white().withAlpha(0.18));

    p.tint = StackTint::red;
    view->show(p);
    const Rect body{{0, 7}, {340, 193}};
    EXPECT_FALSE(view->headerTint().hidden);
    // The header is the body's top 36 points, 164 to 200. It is a plain rectangle; the rounding
    // comes from clipping it to the body when drawn.
    EXPECT_EQ(view->headerTint().header, (Rect{{0, 200 - 36}, {340, 36}}));
    EXPECT_EQ(view->headerTint().body, BezierPath::roundedRect(body, 12, 12));
    const auto red = [](platform::Appearance appearance) {
        return platform::systemColor(platform::SystemColor::red, appearance).withAlpha(0.22);
    };
    EXPECT_EQ(view->headerTint().color, red(platform::Appearance::light));
    // The band is the header cut to the body's rounded top, and takes no clicks.
    platform::RecordingCanvas canvas;
    view->headerTint().draw(canvas);
    ASSERT_EQ(canvas.callsOf<platform::RecordingCanvas::Clip>().size(), 1u);
    EXPECT_EQ(canvas.callsOf<platform::RecordingCanvas::Clip>()[0].path,
              BezierPath::roundedRect(body, 12, 12));
    EXPECT_EQ(canvas.callsOf<platform::RecordingCanvas::Fill>()[0].path,
              BezierPath::rect(view->headerTint().header));
    // The point lies inside the header band. The border spans the view as its topmost part, so if
    // it answered hit tests, the buttons under it would get no clicks.
    EXPECT_EQ(view->headerTint().hitTest({100, 190}), nullptr);
    EXPECT_EQ(view->border().hitTest({100, 190}), nullptr);

    // Dark mode resolves the colours again on the next layout; increased contrast thickens the
    // hairline in the label colour.
    QuilletAccessibility::setIncreaseContrast([] { return true; });
    // There is no new show() from here on. The parent's change alone has to lead to a layout in
    // which tint and border take their new values.
    parent->setAppearance(platform::Appearance::dark);
    parent->layoutIfNeeded();
    EXPECT_EQ(view->headerTint().color, red(platform::Appearance::dark));
    EXPECT_EQ(view->border().width, 1);
    EXPECT_EQ(view->border().color,
              platform::systemColor(platform::SystemColor::label, platform::Appearance::dark)
                  .withAlpha(0.7));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
