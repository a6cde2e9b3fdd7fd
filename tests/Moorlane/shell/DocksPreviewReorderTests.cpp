// The Docks page's preview in the shown settings window, end to end: a tap on the second tile
// and Command-Right sent to the window reorder the shared list, the built control command reads
// the new order from the settings file, and the undo bar's Undo puts the old order back.
#include "Moorlane/settings/window/SettingsWindow.h"

#include "control/foundation/JSONValue.h"
#include "platform/input/KeyCodes.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// The built control command as its own process, in a test home of its own, pointed at the
// settings file of the window's manager.
class ListCommand final : public RadozovCommand {
    void TestBody() override {}
};

const std::vector<std::string> names{"Atlas", "Birch", "Cedar", "Dune", "Elm"};

class DocksPreviewReorderTest : public SettingsWindowRig {
  protected:
    void SetUp() override {
        SettingsWindowRig::SetUp();
        std::vector<DockItem> items;
        for (const std::string &name : names) {
            items.push_back(DockItem::app("/Applications/" + name + ".app", std::nullopt, name));
        }
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items = items; }));
        command.SetUp();
        show(dock);
        state().setPage(SettingsPage::docks);
        tall();
    }
    // The page laid out tall enough that the preview needs no scrolling, so that a press at a
    // tile's frame reaches it.
    void tall() {
        for (int round = 0; round < 3; ++round) {
            app.time.runUntilIdle();
            host().layout({SettingsWindow::contentWidth, 4000});
        }
    }
    // The names in the order `radozov item list --json` reads them from the file.
    std::vector<std::string> listed() {
        const Outcome list =
            command.run({"item", "list", "--json"}, {{"MOORLANE_SETTINGS", requested().native()}});
        EXPECT_EQ(list.status, 0) << list.out << list.err;
        const JSONValue result = RadozovCommand::json(list);
        std::vector<std::string> order;
        const JSONValue *items = result["items"];
        for (const JSONValue &item :
             items && items->arrayValue() ? *items->arrayValue() : std::vector<JSONValue>{}) {
            const std::string *name = item["name"] ? item["name"]->stringValue() : nullptr;
            order.push_back(name ? *name : "<no name>");
        }
        return order;
    }
    // The preview's tile of that name: the node with its label and a drag gesture inside the
    // preview's frame (the list row of the same name lies elsewhere).
    const ui::Node *tile(const std::string &name) {
        const ui::Node *preview = host().find(ui::Query::anchor("preview"));
        if (!preview) {
            return nullptr;
        }
        for (const ui::Node *node : host().findAll(ui::Query::label(name))) {
            if (node->handlers && node->handlers->dragGesture &&
                preview->placedFrame.contains(
                    Point{node->placedFrame.midX(), node->placedFrame.midY()})) {
                return node;
            }
        }
        return nullptr;
    }

    ListCommand command;
};

TEST_F(DocksPreviewReorderTest, ATappedTileMovesWithCommandRightAndUndoPutsItBack) {
    ASSERT_EQ(listed(), names);
    const ui::Node *birch = tile("Birch");
    ASSERT_NE(birch, nullptr);
    const Point centre{birch->placedFrame.midX(), birch->placedFrame.midY()};
    host().pointer(ui::Host::PointerPhase::press, centre);
    host().pointer(ui::Host::PointerPhase::release, centre);
    tall();

    key(platform::KeyCode::rightArrow, {}, platform::Modifier::command);
    tall();
    const std::vector<std::string> moved{"Atlas", "Cedar", "Birch", "Dune", "Elm"};
    EXPECT_EQ(listed(), moved);
    ASSERT_NE(tile("Birch"), nullptr);
    EXPECT_GT(tile("Birch")->placedFrame.midX(), tile("Cedar")->placedFrame.midX())
        << "the preview shows the new order";

    ASSERT_TRUE(host().click(ui::Query::label("Undo the last change")));
    tall();
    EXPECT_EQ(listed(), names);
    EXPECT_LT(tile("Birch")->placedFrame.midX(), tile("Cedar")->placedFrame.midX());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
