// The pieces the Docks page draws the arrangement with: the dock glyph's sizes and where its
// bar lies, as computed, as laid out and as drawn, and the map's preferred and minimum heights and
// its focus binding.
#include "Moorlane/settings/map/ArrangementMapView.h"
#include "Moorlane/settings/docks/DockGlyph.h"

#include "platform/graphics/DrawnSymbols.h"
#include "platform/ui/HtmlRenderer.h"
#include "tests/QuilletUI/KitFixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct DockGlyphTest : KitFixture {};

TEST_F(DockGlyphTest, TheBarLiesInsetAtItsEdgeAsComputedLaidOutAndDrawn) {
    const struct {
        DockEdge edge;
        double size;
        Rect bar;
    } cases[] = {
        {DockEdge::bottom, 30, {{6.6, 14.1}, {16.8, 4}}},
        {DockEdge::top, 30, {{6.6, 3.5}, {16.8, 4}}},
        {DockEdge::left, 30, {{3.5, 4.8}, {4, 12}}},
        {DockEdge::right, 30, {{22.5, 4.8}, {4, 12}}},
        {DockEdge::bottom, 50, {{11, 28.5}, {28, 4}}},
    };
    platform::DrawnSymbols symbols;
    const ui::HtmlRenderer renderer{symbols};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.edge) << " at " << c.size);
        const Size frame = DockGlyph::frameSize(c.size);
        EXPECT_DOUBLE_EQ(frame.width, c.size);
        EXPECT_DOUBLE_EQ(frame.height, 0.72 * c.size);
        const Rect bar = DockGlyph::barFrame(c.edge, c.size);
        EXPECT_NEAR(bar.origin.x, c.bar.origin.x, 1e-9);
        EXPECT_NEAR(bar.origin.y, c.bar.origin.y, 1e-9);
        EXPECT_NEAR(bar.size.width, c.bar.size.width, 1e-9);
        EXPECT_NEAR(bar.size.height, c.bar.size.height, 1e-9);

        // The view puts its bar where the arithmetic says.
        auto host = makeHost(ui::Node(DockGlyph{c.edge, c.size}).probe("glyph"));
        EXPECT_NEAR(host->fittingSize({}).width, frame.width, 1e-9);
        EXPECT_NEAR(host->fittingSize({}).height, frame.height, 1e-9);
        settle(*host, frame);
        const ui::Node *glyph = host->find(ui::Query::probe("glyph"));
        ASSERT_NE(glyph, nullptr);
        std::vector<const ui::Node *> shapes;
        std::function<void(const ui::Node &)> collect = [&](const ui::Node &node) {
            if (node.kind == ui::Kind::shape) {
                shapes.push_back(&node);
            }
            for (const ui::Node &child : node.children) {
                collect(child);
            }
        };
        collect(*glyph);
        ASSERT_EQ(shapes.size(), 2u);
        // Laid out there, and drawn there: a shape is drawn over its whole placed frame.
        for (const Rect placed : {shapes[1]->placedContent, shapes[1]->placedFrame}) {
            EXPECT_NEAR(placed.origin.x, bar.origin.x, 1e-9);
            EXPECT_NEAR(placed.origin.y, bar.origin.y, 1e-9);
            EXPECT_NEAR(placed.size.width, bar.size.width, 1e-9);
            EXPECT_NEAR(placed.size.height, bar.size.height, 1e-9);
        }
        // The page draws the white bar at the bar's size, over the dark screen.
        const std::string html = renderer.render(host->tree()).html;
        const std::size_t white = html.find("fill=\"rgba(255,255,255,0.9)\"");
        ASSERT_NE(white, std::string::npos) << html;
        const std::size_t picture = html.rfind("<svg", white);
        ASSERT_NE(picture, std::string::npos) << html;
        const std::string barPicture = html.substr(picture, white - picture);
        std::ostringstream size;
        size << "width=\"" << bar.size.width << "\" height=\"" << bar.size.height << "\"";
        EXPECT_NE(barPicture.find(size.str()), std::string::npos) << barPicture;
    }
}

DisplaySnapshot display(const std::string &uuid, Rect frame) {
    return {.uuid = uuid, .name = uuid, .frame = frame};
}

TEST(ArrangementMapHeights, PreferredAndMinimumFollowTheDisplaysAndTheWidth) {
    const DisplaySnapshot wide = display("A", {{0, 0}, {1920, 1080}});
    const DisplaySnapshot portrait = display("B", {{1920, 0}, {1080, 1920}});
    const DisplaySnapshot empty = display("C", {{5000, 0}, {0, 0}});
    const struct {
        const char *name;
        std::vector<DisplaySnapshot> displays;
        double width;
        double preferred;
        double minimum;
    } cases[] = {
        {"none", {}, 532, 200, 200},
        // 500 / 1920 of 1080 plus the margins; the tiles need only 88 / 1080, raised to 200.
        {"one wide display", {wide}, 532, 333.25, 200},
        // The portrait display's tile needs 143 / 1080: 1920 × that + 52, rounded up.
        {"a portrait display", {portrait}, 532, 620, 307},
        // Side by side, 3000 points wide: the width caps the scale at 1 / 8, below the tiles'
        // need.
        {"two displays", {wide, portrait}, 407, 292, 292},
        // Never above half size, nor above 620 points.
        {"a wide canvas", {portrait}, 4000, 620, 307},
        // A display of no size is kept by the preferred height and left out of the minimum.
        {"with a display of no size", {wide, empty}, 532, 180, 200},
        {"only a display of no size", {empty}, 532, 180, 200},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(ArrangementMapView::preferredHeight(c.displays, c.width), c.preferred)
            << c.name;
        EXPECT_DOUBLE_EQ(ArrangementMapView::minimumHeight(c.displays, c.width), c.minimum)
            << c.name;
    }
}

struct ArrangementMapFocusTest : KitFixture {};

TEST_F(ArrangementMapFocusTest, AClickOnTheCanvasTakesTheBoundFocus) {
    bool focused = false;
    ArrangementMapView map;
    map.mapFocused = {[&focused] { return focused; }, [&focused](bool value) { focused = value; }};
    auto host = makeHost(ui::Node(map).probe("map"));
    settle(*host, {400, 300});
    ASSERT_TRUE(host->click(ui::Query::probe("map")));
    EXPECT_TRUE(focused);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
