// The media bar: its layout at 200 × 36 points and when narrower than the buttons, the symbols,
// labels and line per playback state, its accessibility children with and without the line, and
// presses with and without a handler.
#include "Moorlane/widgets/media/MediaBarView.h"
#include "platform/access/AccessibleElement.h"
#include "platform/graphics/Symbols.h"
#include "platform/input/Event.h"
#include "platform/windows/Controls.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Builds a MediaBarView inside a simulated application, drives it through layout(), configure(),
// update() and button presses, and reads the result back from frames, images, tooltips and
// accessibility children. What a button shows comes from the last update(), while presses travel
// the other way, through onCommand, and leave that state alone. The fixture's helpers fetch the
// expected symbols and flatten the accessibility tree into strings that can be compared whole.
class MediaBar : public ::testing::Test {
  protected:
    // Asks the application's own symbol store, so an equal pointer means the button holds the very
    // image the store gives for this name, size and weight.
    std::shared_ptr<const platform::Image> symbol(const char *name, double size) {
        return app.record->symbols->image(name, size, platform::FontWeight::semibold);
    }
    // Gives "role label" for each child in order, such as "button Pause"; a child without a label
    // would leave just the role and a space.
    std::vector<std::string> children(MediaBarView &bar) {
        std::vector<std::string> out;
        for (const auto *child : bar.accessibilityElement()->children()) {
            out.push_back(std::string(rawValue(child->role())) + " " + child->label().value_or(""));
        }
        return out;
    }

    SimulatedApplication app;
};

TEST_F(MediaBar, ButtonsAndTheLineStandAtFixedPlaces) {
    const auto bar = MediaBarView::make({{0, 0}, {200, 36}});
    bar->layout();
    const auto &buttons = bar->buttons();
    ASSERT_EQ(buttons.size(), 3U);
    // Buttons are centred in the height, (36 - 28) / 2 = 4, and step by 28 + 2 = 30 points.
    EXPECT_EQ(buttons.at(MediaCommand::previous)->frame(), (Rect{{0, 4}, {28, 28}}));
    EXPECT_EQ(buttons.at(MediaCommand::playPause)->frame(), (Rect{{30, 4}, {28, 28}}));
    EXPECT_EQ(buttons.at(MediaCommand::next)->frame(), (Rect{{60, 4}, {28, 28}}));
    // The line begins 8 points after the last button, 60 + 28 + 8 = 96, and takes the remaining
    // 200 - 96 = 104.
    EXPECT_EQ(bar->label()->frame(), (Rect{{96, 10}, {104, 16}}));
    EXPECT_TRUE(bar->label()->truncatesMiddle);
    EXPECT_EQ(buttons.at(MediaCommand::next)->bezel, platform::PushButton::Bezel::borderless);
    EXPECT_TRUE(bar->acceptsFirstMouse({}));

    const auto narrow = MediaBarView::make({{0, 0}, {80, 25}});
    narrow->layout();
    // 80 - 96 is negative, so the width stops at 0; y is (25 - 16) / 2 = 4.5, rounded to 5.
    EXPECT_EQ(narrow->label()->frame(), (Rect{{96, 5}, {0, 16}})) << "halves round away from 0";
    // (25 - 28) / 2 = -1.5 becomes -2: the buttons keep their size and stick out of a low bar.
    EXPECT_EQ(narrow->buttons().at(MediaCommand::previous)->frame().minY(), -2);
}

TEST_F(MediaBar, EachStateShowsItsSymbolLabelAndLine) {
    const auto bar = MediaBarView::make({{0, 0}, {200, 36}});
    bar->configure("Music");
    EXPECT_EQ(bar->accessibilityElement()->label(), "Playback in Music");
    EXPECT_EQ(bar->accessibilityElement()->role(), platform::AccessibleRole::group);
    // Held across the updates below, so the bar has to alter this button in place, not replace it.
    const auto &play = *bar->buttons().at(MediaCommand::playPause);
    // Unknown from the start.
    EXPECT_EQ(bar->nowPlaying(), MediaNowPlaying::unknown());
    EXPECT_EQ(play.image, symbol("playpause.fill", 15));
    EXPECT_EQ(play.toolTip, "Play or Pause");
    EXPECT_TRUE(bar->label()->hidden);
    // The hidden line is left out of the children, not listed as empty.
    EXPECT_EQ(children(*bar),
              (std::vector<std::string>{"button Previous Track", "button Play or Pause",
                                        "button Next Track"}));
    EXPECT_EQ(bar->buttons().at(MediaCommand::previous)->image, symbol("backward.fill", 12));
    EXPECT_EQ(bar->buttons().at(MediaCommand::next)->image, symbol("forward.fill", 12));

    bar->update(MediaNowPlaying(MediaPlaybackState::playing, "Blue", "Joni"));
    EXPECT_EQ(play.image, symbol("pause.fill", 15));
    EXPECT_EQ(play.toolTip, "Pause");
    EXPECT_FALSE(bar->label()->hidden);
    EXPECT_EQ(bar->label()->text, "Blue – Joni");
    EXPECT_EQ(bar->label()->toolTip, "Blue – Joni");
    EXPECT_EQ(children(*bar),
              (std::vector<std::string>{"button Previous Track", "button Pause",
                                        "button Next Track", "staticText Blue – Joni"}));

    bar->update(MediaNowPlaying(MediaPlaybackState::playing, "", "Joni"));
    EXPECT_TRUE(bar->label()->hidden) << "no title, no line, although playing";
    EXPECT_EQ(play.image, symbol("pause.fill", 15));
    for (const auto state : {MediaPlaybackState::paused, MediaPlaybackState::stopped}) {
        // Both states have a title, yet only paused shows the line.
        bar->update(MediaNowPlaying(state, "Blue", ""));
        EXPECT_EQ(play.image, symbol("play.fill", 15));
        EXPECT_EQ(play.toolTip, "Play");
        EXPECT_EQ(bar->label()->hidden, state == MediaPlaybackState::stopped);
    }
    bar->configure("Spotify");
    EXPECT_EQ(bar->accessibilityElement()->label(), "Playback in Spotify");
    EXPECT_EQ(bar->appName(), "Spotify");
}

TEST_F(MediaBar, APressReportsItsCommandAndChangesNothing) {
    const auto bar = MediaBarView::make({{0, 0}, {200, 36}});
    bar->buttons().at(MediaCommand::next)->performClick(); // no handler: nothing happens
    std::vector<MediaCommand> pressed;
    bar->onCommand = [&](MediaCommand command) { pressed.push_back(command); };
    bar->buttons().at(MediaCommand::next)->performClick();
    bar->buttons().at(MediaCommand::previous)->performClick();
    // Child 1 is the middle button; an accessibility press must reach the same handler as a click.
    EXPECT_TRUE(
        bar->accessibilityElement()->children().at(1)->perform(platform::AccessibleAction::press));
    // Neither 3 nor -1 names one of the three commands, so the list below gains nothing from them.
    bar->pressed(3);
    bar->pressed(-1);
    EXPECT_EQ(pressed, (std::vector<MediaCommand>{MediaCommand::next, MediaCommand::previous,
                                                  MediaCommand::playPause}));
    // Even after play/pause the state stays unknown until an update() brings a new one.
    EXPECT_EQ(bar->nowPlaying(), MediaNowPlaying::unknown());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
