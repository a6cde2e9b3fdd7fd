/*
 * Checks the text shown for a dock. A table pairs an edge, an action pad flag and a free zone with
 * the expected title, and each row builds a dock for kindTitle; a last step looks one title up
 * through a German table. The bundle set on QuilletText is shared state, so it is set before the
 * first title is asked for and cleared at the end.
 */
#include "Moorlane/support/DockTitles.h"

#include "QuilletUI/QuilletText.h"
#include "core/model/DockConfig.h"
#include "core/model/DockZone.h"
#include "platform/sim/SimulatedAppBundle.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(DockTitles, AnActionPadComesBeforeAFreeDockAndTheEdge) {
    auto bundle = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    QuilletText::setBundle(bundle);
    const auto zone = DockZone(Rect{{0, 0}, {0.5, 1}});
    struct Case {
        DockEdge edge;
        bool actionPad;
        bool free;
        std::string title;
    };
    // The first row sets both the pad and a zone, so it is the one that fixes their order; the
    // second shows a zone winning over the edge.
    const Case cases[] = {
        {DockEdge::bottom, true, true, "Action Pad"},
        {DockEdge::left, false, true, "Free dock"},
        {DockEdge::bottom, false, false, "Bottom dock"},
        {DockEdge::top, false, false, "Top dock"},
        {DockEdge::left, false, false, "Left dock"},
        {DockEdge::right, false, false, "Right dock"},
    };
    for (const Case &c : cases) {
        DockConfig dock(DockConfig::Init{.edge = c.edge});
        dock.actionPad = c.actionPad ? std::optional<bool>(true) : std::nullopt;
        if (c.free) {
            dock.zone = zone;
        }
        EXPECT_EQ(kindTitle(dock), c.title);
    }
    bundle->setPreferredLocalizations({"de"});
    bundle->setTable("de", "Localizable", {{"Left dock", "Linkes Dock"}});
    EXPECT_EQ(dockTitle(DockEdge::left), "Linkes Dock");
    QuilletText::setBundle(nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
