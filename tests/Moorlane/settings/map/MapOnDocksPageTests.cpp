// The arrangement map where the Docks page shows it: an Action Pad added at a free edge from the
// map's menu opens the Action Pad editor over the page.
#include "Moorlane/settings/model/SettingsModelState.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "tests/Moorlane/settings/docks/DocksPageFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Phase = ui::Host::PointerPhase;

class MapOnDocksPage : public testing::DocksPageTest {
  protected:
    void SetUp() override {
        DocksPageTest::SetUp();
        state().setArrangementCollapsed(false);
        open();
    }
    // The map's add target at the display's edge, as the page placed it.
    const ui::Node *target(DockEdge edge) {
        const std::string id = "add " + displayUUID() + " " + std::string(rawValue(edge));
        std::function<const ui::Node *(const ui::Node &)> walk =
            [&](const ui::Node &node) -> const ui::Node * {
            const std::size_t at = node.identity.rfind("#" + id);
            if (at != std::string::npos && at + id.size() + 1 == node.identity.size()) {
                return &node;
            }
            for (const ui::Node &child : node.children) {
                if (const ui::Node *found = walk(child)) {
                    return found;
                }
            }
            return nullptr;
        };
        return walk(host->tree());
    }
    void click(Point at) {
        host->pointer(Phase::move, at);
        settle();
        host->pointer(Phase::press, at);
        host->pointer(Phase::release, at);
        settle();
    }
};

TEST_F(MapOnDocksPage, AnActionPadAddedAtAFreeEdgeOpensItsEditorSheet) {
    const ui::Node *top = target(DockEdge::top);
    ASSERT_NE(top, nullptr) << host->dump();
    const Point at{top->placedFrame.midX(), top->placedFrame.midY()};
    auto &menus = dynamic_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    ASSERT_FALSE(host->presentsSheet());
    menus.play(platform::sim::MenuScript().choose({"Action Pad"}));
    click(at);
    ASSERT_EQ(menus.shown().size(), 1u);
    ASSERT_EQ(manager->settings->docks.size(), 2u);
    const DockConfig pad = manager->settings->docks.back();
    EXPECT_TRUE(pad.actionPad);
    EXPECT_EQ(pad.displayUUID, displayUUID());
    ASSERT_TRUE(pad.zone);
    EXPECT_EQ(model().selectedDockID(), pad.id);
    ASSERT_TRUE(model().actionPadEditor());
    EXPECT_TRUE(host->presentsSheet());
    model().finishActionPadEditor(false);
    settle();
    EXPECT_FALSE(host->presentsSheet());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
