// The label beside a dock on the simulated desktop with its simulated fonts (0.6 × size per
// grapheme cluster, lines 1.2 × size): its window, its place beside a rectangle for every edge
// and confined to its screen, and flashed notices on virtual time, a repeated one included.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/LabelWindow.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/docks/PanelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr std::int64_t panelLevel = 22;

// "Mail" at 13 points: 31.2 × 15.6, the field 4 × 2 more, the window 22 × 10 more.
constexpr Size mailSize{57.2, 27.6};

class LabelWindowTest : public ::testing::Test {
  protected:
    LabelWindow::Services services() {
        LabelWindow::Services made = LabelWindow::Services::system();
        made.screenFrames = [this] { return screens; };
        return made;
    }

    SimulatedApplication app;
    std::vector<Rect> screens{{{0, 0}, {1440, 900}}, {{1440, 0}, {1280, 800}}};
    LabelWindow label{services()};
};

TEST_F(LabelWindowTest, ItIsANonActivatingRoundedPlateThatNeverTakesThePointerOrTheKeyboard) {
    ASSERT_TRUE(label.window());
    platform::Window &window = *label.window();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(label.lastFrame(), Rect{});
    EXPECT_EQ(window.collectionBehavior(), 329U);
    EXPECT_FALSE(window.isOpaque());
    EXPECT_TRUE(window.hasClearBackground());
    EXPECT_TRUE(window.hasShadow());
    EXPECT_FALSE(window.hidesOnDeactivate());
    EXPECT_TRUE(window.ignoresMouseEvents());
    const auto *effect = dynamic_cast<platform::EffectView *>(window.contentView().get());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->material, platform::EffectView::Material::hudWindow);
    EXPECT_EQ(effect->cornerRadius, 7);
    ASSERT_EQ(effect->subviews().size(), 1U);
    const auto *field = dynamic_cast<platform::Label *>(effect->subviews().front().get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->font, platform::Font::system(13, platform::FontWeight::medium));
    EXPECT_EQ(field->alignment, platform::TextAlignment::center);

    label.show("Mail", {{700, 400}, {40, 60}}, DockEdge::bottom, panelLevel);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.level(), panelLevel + 1);
    EXPECT_EQ(field->text, "Mail");
    EXPECT_EQ(field->frame(), (Rect{{11, 5}, {mailSize.width - 22, mailSize.height - 10}}));
    EXPECT_EQ(effect->frame(), (Rect{{0, 0}, mailSize}));
    const Point inside{window.frame().midX(), window.frame().midY()};
    EXPECT_NE(app.record->windows->windowAt(inside).get(), &window);
    window.makeKey();
    EXPECT_FALSE(window.isKey());
}

TEST_F(LabelWindowTest, ItStandsBesideTheRectangleOnTheScreenSideAndStaysInsideItsScreen) {
    struct Case {
        const char *name;
        Rect near;
        DockEdge edge;
        Point origin;
    };
    const Case cases[] = {
        // Centred, 8 points off, the origin rounded half away from zero.
        {"bottom", {{700, 400}, {40, 60}}, DockEdge::bottom, {691, 468}},
        {"top", {{700, 400}, {40, 60}}, DockEdge::top, {691, 364}},
        {"left", {{700, 400}, {40, 60}}, DockEdge::left, {748, 416}},
        {"right", {{700, 400}, {40, 60}}, DockEdge::right, {635, 416}},
        // Pushed in to 4 points from the screen's sides.
        {"at the very left", {{0, 0}, {10, 60}}, DockEdge::bottom, {4, 68}},
        {"at the very right", {{1430, 0}, {10, 60}}, DockEdge::bottom, {1379, 68}},
        {"at the very top", {{0, 890}, {60, 10}}, DockEdge::left, {68, 868}},
        {"below the screen", {{700, -40}, {40, 60}}, DockEdge::top, {691, 4}},
        // The first screen the rectangle overlaps; touching the first one is not overlapping.
        {"on the second screen", {{1440, 0}, {40, 60}}, DockEdge::bottom, {1444, 68}},
        {"on no screen", {{5000, 0}, {40, 60}}, DockEdge::bottom, {4991, 68}},
    };
    for (const Case &c : cases) {
        label.show("Mail", c.near, c.edge, panelLevel);
        EXPECT_EQ(label.window()->frame(), (Rect{c.origin, mailSize})) << c.name;
        EXPECT_EQ(label.lastFrame(), label.window()->frame()) << c.name;
    }
    // Half away from zero on both sides of the origin.
    EXPECT_EQ(LabelWindow::placement({10, 10}, {{-20, 0}, {1, 2}}, DockEdge::bottom, {}).origin,
              (Point{-25, 10}));
    EXPECT_EQ(LabelWindow::placement({10, 10}, {{20, 0}, {1, 2}}, DockEdge::bottom, {}).origin,
              (Point{16, 10}));
}

TEST_F(LabelWindowTest, TheSameTextAtTheSamePlaceLeavesTheWindowAlone) {
    const Rect near{{700, 0}, {40, 60}};
    label.show("Mail", near, DockEdge::bottom, panelLevel);
    const Rect placed = label.window()->frame();
    // Moved behind the label's back: showing the same again does not put it back.
    label.window()->setFrame({{10, 10}, mailSize}, false);
    label.show("Mail", near, DockEdge::bottom, panelLevel);
    EXPECT_EQ(label.window()->frame(), (Rect{{10, 10}, mailSize}));
    // Hidden, or at another place, it is placed again.
    label.orderOut();
    label.show("Mail", near, DockEdge::bottom, panelLevel);
    EXPECT_EQ(label.window()->frame(), placed);
    label.show("Mail", near.offsetBy(100, 0), DockEdge::bottom, panelLevel);
    EXPECT_EQ(label.window()->frame(), placed.offsetBy(100, 0));
    // A longer text widens it about the same centre.
    label.show("Mail and more", near, DockEdge::bottom, panelLevel);
    EXPECT_NEAR(label.window()->frame().midX(), near.midX(), 0.5);
    EXPECT_GT(label.window()->frame().width(), mailSize.width);
    // A rectangle that is not finite shows nothing new.
    const Rect before = label.window()->frame();
    label.show("Mail", {{std::nan(""), 0}, {40, 60}}, DockEdge::bottom, panelLevel);
    EXPECT_EQ(label.window()->frame(), before);
    EXPECT_EQ(label.text(), "Mail and more");
}

// ---- Flashed notices ----

class FlashedNotice : public testing::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        pass();
    }
    bool shown() { return controller()->label().isVisible(); }
};

TEST_F(FlashedNotice, ANoticeStaysForItsGraphemeCountedTime) {
    struct Case {
        std::string text;
        double seconds;
    };
    std::string flags;
    for (int i = 0; i < 100; ++i) {
        flags += "🇳🇴"; // one character to the user, two scalars, eight bytes
    }
    const Case cases[] = {{"", 4},
                          {std::string(10, 'x'), 4},
                          {std::string(100, 'x'), 8},
                          {std::string(250, 'x'), 15},
                          {std::string(1000, 'x'), 15},
                          {flags, 8}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(DockPanelController::flashDuration(c.text), c.seconds) << c.seconds;
    }

    const std::string text(100, 'x');
    controller()->flash(text);
    EXPECT_TRUE(shown());
    EXPECT_EQ(controller()->labelText(), text);
    // Beside the whole bar, on the screen side of its bottom edge.
    const Rect frame = controller()->label().window()->frame();
    EXPECT_EQ(frame.minY(), controller()->barFrame.maxY() + LabelWindow::gap);
    EXPECT_EQ(controller()->label().window()->level(), controller()->panel()->level() + 1);
    app.time.advance(7.9);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(controller()->flashing);
    app.time.advance(0.2);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(controller()->flashing);
}

TEST_F(FlashedNotice, ARepeatedNoticeStaysItsOwnFullTimeAndANewOneEndsItself) {
    controller()->flash("Saved.");
    app.time.advance(3);
    controller()->flash("Saved.");
    // The first notice's time is over; the second's is not.
    app.time.advance(3);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(controller()->flashing);
    app.time.advance(1.1);
    EXPECT_FALSE(shown());

    controller()->flash("Could not open “Atlas”.");
    app.time.advance(1);
    controller()->flash("Removed.");
    app.time.advance(3.5);
    EXPECT_TRUE(shown()) << "the old notice's time ends nothing";
    EXPECT_EQ(controller()->labelText(), "Removed.");
    app.time.advance(0.6);
    EXPECT_FALSE(shown());
}

TEST_F(FlashedNotice, AHoverLabelTakesOverANoticeAndParkingHidesIt) {
    controller()->flash("Saved.");
    controller()->showLabel("App 1", {{60, 8}, {48, 48}});
    EXPECT_FALSE(controller()->flashing);
    app.time.advance(5);
    EXPECT_TRUE(shown()) << "the hover label is not the notice's to end";
    EXPECT_EQ(controller()->labelText(), "App 1");

    controller()->flash("Saved.");
    pass(/*parks=*/true);
    EXPECT_TRUE(controller()->isParked);
    EXPECT_FALSE(shown());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
