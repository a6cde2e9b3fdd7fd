// "Edit Group…" in a dock's tile menu, end to end: through the stacks feature's request and the
// settings window presenter the application installs, the window opens on the Docks page with
// that dock selected and the group editor sheet for the group, whether the window was closed or
// already showing the dock, and also for a request that carries no context.
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/menus/TileMenuServices.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "Moorlane/tiles/Tile.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class EditGroupFromDock : public testing::SettingsWindowRig {
  protected:
    void SetUp() override {
        SettingsWindowRig::SetUp();
        TileMenuServices::current() = TileMenuServices::system();
        // As the application delegate wires it.
        const std::weak_ptr<DockManager> weak = manager;
        manager->settingsWindowPresenter = [weak](const Uuid &dockID) {
            if (const auto live = weak.lock()) {
                SettingsWindow::show(*live, dockID);
            }
        };
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            layout.items = {DockItem::app("/opt/Atlas.app", std::nullopt, "Atlas"), tools};
        }));
        app.time.runUntilIdle();
    }
    void TearDown() override {
        TileMenuServices::current() = TileMenuServices::system();
        StackEditorRequest &pending = StackEditorRequest::shared();
        if (pending.dockID()) {
            pending.take(*pending.dockID());
        }
        SettingsWindowRig::TearDown();
    }
    // Chooses "Edit Group…" in the group tile's menu, built as the dock builds it.
    void editGroupFromTheDock() {
        platform::Menu menu;
        menu.autoenablesItems = false;
        DockMenus::addTileItems(menu, manager, dock,
                                Tile{.source = Tile::Source::ofItem(tools), .title = "Tools"},
                                manager->shownContent(dock));
        const auto entry = menu.item("Edit Group…");
        ASSERT_TRUE(entry && entry->handler);
        entry->handler();
        settle();
    }
    // The editor sheet's name field in the window; nothing without the sheet.
    std::optional<std::string> editedName() {
        if (!SettingsWindow::isVisible() || !host().presentsSheet() ||
            !host().find(ui::Query::probe("group.done"))) {
            return std::nullopt;
        }
        for (const ui::Node *node : host().findAll(ui::Query::label("Group"))) {
            if (node->kind == ui::Kind::textField) {
                return std::get<std::string>(*node->prop("text"));
            }
        }
        return std::nullopt;
    }

    DockItem tools =
        DockItem::group("Tools", {DockItem::app("/opt/Mail.app", std::nullopt, "Mail")});
};

TEST_F(EditGroupFromDock, TheWindowOpensAtTheDockWithTheGroupEditor) {
    ASSERT_FALSE(SettingsWindow::isVisible());
    editGroupFromTheDock();
    ASSERT_TRUE(SettingsWindow::isVisible());
    EXPECT_EQ(state().page(), SettingsPage::docks);
    EXPECT_EQ(model().selectedDockID(), dock);
    EXPECT_EQ(editedName(), "Tools");
    EXPECT_FALSE(StackEditorRequest::shared().groupID()) << "the request was taken";

    // The sheet edits the group in the dock's list.
    ASSERT_TRUE(host().set(ui::Query::label("Bundle: a click opens all apps"), true));
    settle();
    const DockLayout &list = manager->settings->layout(dock);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_TRUE(list.items[1].isBundle());
    ASSERT_TRUE(host().click(ui::Query::label("Done")));
    settle();
    EXPECT_FALSE(host().presentsSheet());

    // Asked again while the window already shows the dock: the open section takes it.
    editGroupFromTheDock();
    EXPECT_EQ(editedName(), "Tools");
}

TEST_F(EditGroupFromDock, ARequestWithoutAContextEditsTheListTheDockShows) {
    StackEditorRequest::shared().request(tools.id, dock, std::nullopt);
    manager->settingsWindowPresenter(dock);
    settle();
    EXPECT_EQ(editedName(), "Tools");
    EXPECT_FALSE(host().find(ui::Query::text("This group no longer exists.")));
    ASSERT_TRUE(host().click(ui::Query::label("Ungroup")));
    settle();
    EXPECT_FALSE(host().presentsSheet());
    const DockLayout &list = manager->settings->layout(dock);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].name, "Mail");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
