#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

struct ContainerFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;

    void expectFrames(Host &host, const std::vector<std::pair<const char *, Rect>> &cases) {
        for (const auto &c : cases) {
            const Node *node = host.find(Query::anchor(c.first));
            ASSERT_NE(node, nullptr) << c.first;
            EXPECT_EQ(node->placedFrame, c.second) << c.first;
        }
    }
};

// Caption text: 6 points a grapheme, lines 12 high.
Node small(std::string content, std::string anchor) {
    return text(std::move(content)).font(TextStyle::caption).anchor(std::move(anchor));
}

TEST_F(ContainerFixture, AFormStacksSectionsAndEachRowGetsItsCell) {
    Node root = form({section({small("one", "one"), empty(),
                               small("alpha beta gamma delta epsilon", "wrapped")},
                              small("Head", "head"), small("Foot", "foot"))
                          .anchor("first"),
                      section({small("x", "x")}).anchor("second")})
                    .anchor("form");
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({200, 100});
    // The form fills the window; its content runs on below it, to be scrolled.
    expectFrames(host, {
                           {"form", {{0, 0}, {200, 100}}},
                           {"first", {{20, 20}, {160, 104}}},
                           {"head", {{30, 20}, {24, 12}}},
                           {"one", {{30, 46}, {18, 12}}},
                           // Rows wrap at the card's width less the insets.
                           {"wrapped", {{30, 74}, {132, 24}}},
                           {"foot", {{30, 112}, {24, 12}}},
                           {"second", {{20, 144}, {160, 28}}},
                           {"x", {{30, 152}, {6, 12}}},
                       });
    EXPECT_EQ(host.find(Query::anchor("first"))->placedCells,
              (std::vector<Rect>{{{20, 38}, {160, 28}}, {{20, 66}, {160, 40}}}));
    EXPECT_EQ(host.find(Query::anchor("second"))->placedCells,
              (std::vector<Rect>{{{20, 144}, {160, 28}}}));
    // Offered no height, the form is as tall as its content.
    EXPECT_EQ(host.fittingSize({200, std::nullopt}), (Size{200, 20 + 104 + 20 + 28 + 20}));
}

TEST_F(ContainerFixture, SectionPartsTakeRoomOnlyWhenPresent) {
    const struct {
        const char *name;
        Node section;
        double height;
        std::vector<Rect> cells;
    } cases[] = {
        {"rows only",
         section({small("a", "a"), small("b", "b")}),
         56,
         {{{0, 0}, {100, 28}}, {{0, 28}, {100, 28}}}},
        {"header, no rows", section({}, small("H", "h")), 12, {}},
        {"header and footer", section({}, small("H", "h"), small("F", "f")), 30, {}},
        {"rows and footer",
         section({small("a", "a")}, empty(), small("F", "f")),
         46,
         {{{0, 0}, {100, 28}}}},
    };
    for (const auto &c : cases) {
        Host host(vstack({}, Node(c.section).anchor("s"), spacer()), time.mainLoop(), fonts);
        host.layout({100, 200});
        const Node *node = host.find(Query::anchor("s"));
        EXPECT_EQ(node->placedFrame, (Rect{{0, 0}, {100, c.height}})) << c.name;
        EXPECT_EQ(node->placedCells, c.cells) << c.name;
        // Its ideal width is its widest part with the insets.
        EXPECT_EQ(host.fittingSize({}).width, 26) << c.name;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
