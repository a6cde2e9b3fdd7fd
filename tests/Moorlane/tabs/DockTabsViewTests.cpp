// The tab colour dots: size, system colour per appearance, the optional ring and the colour's
// name for VoiceOver.
#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tiles/TabCopy.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::RecordingCanvas;

TEST(DockTabsView, DotsInEveryColourWithAndWithoutRing) {
    SimulatedApplication app;
    for (const auto &[color, raw] : RawEnumTable<TabColor>::entries) {
        // Each tab colour is the system colour of the same name; both lists run red to gray.
        EXPECT_EQ(static_cast<int>(DockTabsView::systemColor(color)), static_cast<int>(color))
            << raw;
        for (const double diameter : {8.0, 11.0}) {
            for (const bool ring : {false, true}) {
                const auto dot = DockTabsView::dot(color, ring, diameter);
                ASSERT_TRUE(dot);
                EXPECT_EQ(dot->size(), (Size{diameter, diameter}));
                EXPECT_EQ(dot->accessibilityDescription(), TabCopy::colorName(color));
                const auto oval =
                    platform::BezierPath::ellipse(Rect{{0.5, 0.5}, {diameter - 1, diameter - 1}});
                for (const auto look : {platform::Appearance::light, platform::Appearance::dark}) {
                    RecordingCanvas canvas;
                    dot->draw(canvas, look);
                    const auto fills = canvas.callsOf<RecordingCanvas::Fill>();
                    ASSERT_EQ(fills.size(), 1u) << raw;
                    EXPECT_EQ(fills[0].path, oval);
                    EXPECT_EQ(fills[0].color,
                              platform::systemColor(DockTabsView::systemColor(color), look));
                    const auto strokes = canvas.callsOf<RecordingCanvas::Stroke>();
                    ASSERT_EQ(strokes.size(), ring ? 1u : 0u) << raw;
                    if (ring) {
                        EXPECT_EQ(strokes[0].path, oval);
                        EXPECT_EQ(strokes[0].style.width, 1);
                        EXPECT_EQ(strokes[0].color, platform::Color::white().withAlpha(0.9));
                    }
                }
            }
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
