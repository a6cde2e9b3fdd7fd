// The tab menu of a dock through the simulated menus: what it lists and marks, every command
// chosen from it reaching the settings file once through the settings model, renaming through
// the dialog, removing after the question, and a menu chosen from after another change.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/tabs/TabCommand.h"
#include "Moorlane/tiles/TabCopy.h"
#include "platform/graphics/Image.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/Moorlane/menus/MenuTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::MenuItemState;
using platform::sim::MenuScript;
using testing::ManagerFixture;

constexpr const char *staleText = "This tab changed in the meantime, so nothing was changed. Look "
                                  "at the tab again, then try once more.";

class TabSelectionMenu : public testing::MenuFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        ASSERT_TRUE(manager->shownContent(dock));
    }

    DockConfig config() const { return *manager->settings->dock(dock); }
    const DockTabSet &shared() const { return manager->settings->sharedTabs; }
    std::shared_ptr<platform::Menu> build() {
        return DockMenus::tabSelectionMenu(manager, config());
    }
    void run(const TabCommand &command) {
        manager->settingsModel()->run(command, manager->renderContext(dock));
    }
    // Three shared tabs, the one at `shownIndex` shown.
    void threeTabs(std::size_t shownIndex) {
        run(TabCommand::create());
        run(TabCommand::create());
        ASSERT_EQ(shared().tabs.size(), 3u);
        run(TabCommand::select(shared().tabs[shownIndex].id));
    }
    const DockTab &shownTab() const {
        const Uuid id = manager->settings->shownTab(dock)->tabID;
        for (const DockTab &tab : shared().tabs) {
            if (tab.id == id) {
                return tab;
            }
        }
        throw std::logic_error("no shown tab");
    }
    std::size_t shownIndex() const {
        const Uuid id = shownTab().id;
        std::size_t index = 0;
        while (shared().tabs[index].id != id) {
            ++index;
        }
        return index;
    }
    static std::vector<std::string> titles(const platform::Menu &menu) {
        return testing::menuLines(menu);
    }
    static std::shared_ptr<const platform::Image> image(const platform::Menu &menu,
                                                        const std::string &title) {
        // Tab entries and colours are always action items.
        const auto item = std::static_pointer_cast<ActionMenuItem>(menu.item(title));
        return item ? item->image : nullptr;
    }
    std::size_t applied() const { return manager->model()->applied().size(); }

    Uuid dock;
};

TEST_F(TabSelectionMenu, ListsTheTabsAndOffersTheCommandsOfTheShownOne) {
    const std::string first = shared().tabs.front().name;
    auto menu = build();
    EXPECT_EQ(menu->title, "Tabs");
    EXPECT_FALSE(menu->autoenablesItems);
    EXPECT_EQ(titles(*menu),
              (std::vector<std::string>{"Shared tabs – choosing one changes this dock only (off)",
                                        "✓" + first, "-", "New Tab", "Rename Tab…", "Tab Color",
                                        "Running Apps", "Duplicate Tab", "Move Tab Left (off)",
                                        "Move Tab Right (off)", "Remove Tab…"}));
    EXPECT_FALSE(image(*menu, first));

    const platform::Menu &colors = *menu->item("Tab Color")->submenu;
    EXPECT_EQ(colors.title, "Tab Color");
    EXPECT_FALSE(colors.autoenablesItems);
    ASSERT_EQ(colors.items.size(), 15u);
    EXPECT_EQ(titles(colors)[0], "✓No Color");
    EXPECT_EQ(titles(colors)[1], "-");
    std::size_t index = 2;
    for (const auto &[color, raw] : RawEnumTable<TabColor>::entries) {
        const std::string name = TabCopy::colorName(color);
        EXPECT_EQ(colors.items[index++]->title, name);
        const auto dot = image(colors, name);
        ASSERT_TRUE(dot) << raw;
        EXPECT_EQ(dot->size(), (Size{11, 11}));
        EXPECT_EQ(dot->accessibilityDescription(), name);
    }
    const platform::Menu &running = *menu->item("Running Apps")->submenu;
    EXPECT_FALSE(running.autoenablesItems);
    EXPECT_EQ(titles(running),
              (std::vector<std::string>{"✓As set for all docks (Show running apps)", "-",
                                        "Show running apps", "Hide running apps"}));

    // Three tabs: the middle one can move both ways, the last one only left; a coloured tab
    // shows its dot, and its colour is marked.
    threeTabs(1);
    run(TabCommand::setColor(TabColor::mint));
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.showRunningApps = false; }));
    menu = build();
    EXPECT_EQ(menu->item("Move Tab Left")->enabled, true);
    EXPECT_EQ(menu->item("Move Tab Right")->enabled, true);
    const auto dot = image(*menu, shownTab().name);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->size(), (Size{11, 11}));
    EXPECT_EQ(menu->item("Tab Color")->submenu->item("Mint")->state, MenuItemState::on);
    EXPECT_EQ(menu->item("Tab Color")->submenu->item("No Color")->state, MenuItemState::off);
    EXPECT_EQ(titles(*menu->item("Running Apps")->submenu)[0],
              "✓As set for all docks (Hide running apps)");
    run(TabCommand::select(shared().tabs[2].id));
    menu = build();
    EXPECT_TRUE(menu->item("Move Tab Left")->enabled);
    EXPECT_FALSE(menu->item("Move Tab Right")->enabled);

    // The dock menu reaches the same menu through one item without action.
    platform::Menu dockMenu;
    DockMenus::addTabItems(dockMenu, manager, config());
    ASSERT_EQ(dockMenu.items.size(), 1u);
    EXPECT_EQ(dockMenu.items[0]->title, "Tabs");
    EXPECT_FALSE(dockMenu.items[0]->handler);
    ASSERT_TRUE(dockMenu.items[0]->submenu);
    EXPECT_EQ(titles(*dockMenu.items[0]->submenu), titles(*build()));

    // A dock on its own tabs has no header.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.setUsesOwnItems(true, dock); }));
    menu = build();
    EXPECT_NE(menu->items.front()->title, "Shared tabs – choosing one changes this dock only");
}

// Each command chosen from a fresh menu reaches the settings file once.
TEST_F(TabSelectionMenu, EveryChoiceGoesThroughTheSettingsModelOnce) {
    threeTabs(1);
    manager->confirmationHandler = [](const DockManager::Confirmation &) { return true; };
    struct Case {
        std::vector<std::string> path;
        std::function<void()> check;
    };
    const Uuid middle = shared().tabs[1].id;
    // Where the shown tab was before the row's choice.
    std::size_t position = 0;
    const Case cases[] = {
        {{"New Tab"}, [&] { EXPECT_EQ(shared().tabs.size(), 4u); }},
        {{"Tab Color", "Mint"}, [&] { EXPECT_EQ(shownTab().color, TabColor::mint); }},
        {{"Tab Color", "No Color"}, [&] { EXPECT_FALSE(shownTab().color); }},
        {{"Running Apps", "Hide running apps"},
         [&] { EXPECT_EQ(shownTab().runningApps, RunningAppsChoice::off); }},
        {{"Running Apps", "As set for all docks (Show running apps)"},
         [&] { EXPECT_EQ(shownTab().runningApps, RunningAppsChoice::inherit); }},
        {{"Duplicate Tab"}, [&] { EXPECT_EQ(shared().tabs.size(), 5u); }},
        {{"Move Tab Left"}, [&] { EXPECT_EQ(shownIndex(), position - 1); }},
        {{"Move Tab Right"}, [&] { EXPECT_EQ(shownIndex(), position + 1); }},
        {{"Remove Tab…"}, [&] { EXPECT_EQ(shared().tabs.size(), 4u); }},
        {{"Tab Color", "Teal"}, [&] { EXPECT_EQ(shownTab().color, TabColor::teal); }},
    };
    for (const Case &row : cases) {
        const auto before = fileBytes();
        const std::size_t count = applied();
        position = shownIndex();
        choose(build(), row.path);
        EXPECT_EQ(applied(), count + 1) << row.path.back();
        EXPECT_NE(fileBytes(), before) << row.path.back();
        row.check();
    }
    // A tab entry shows that tab.
    const std::string name = shared().tabs.back().name;
    const std::size_t count = applied();
    choose(build(), {name});
    EXPECT_EQ(shownTab().id, shared().tabs.back().id);
    EXPECT_EQ(applied(), count + 1);
    EXPECT_NE(shownTab().id, middle);
}

TEST_F(TabSelectionMenu, RenamesThroughTheDialogAndRemovesAfterTheQuestion) {
    threeTabs(0);
    const std::string name = shownTab().name;
    const std::size_t count = applied();
    // Declined (no answer queued: the alert closes): nothing changes.
    choose(build(), {"Rename Tab…"});
    EXPECT_EQ(shownTab().name, name);
    EXPECT_EQ(applied(), count);
    app.desktop->queueAlert(
        {.answer = {.response = platform::Alert::firstButton, .fieldTexts = {"Mail"}}});
    choose(build(), {"Rename Tab…"});
    EXPECT_EQ(shownTab().name, "Mail");
    EXPECT_EQ(applied(), count + 1);

    // Removing the primary tab asks first; no removes nothing, yes removes it.
    std::vector<std::string> asked;
    bool agree = false;
    manager->confirmationHandler = [&](const DockManager::Confirmation &question) {
        asked.push_back(question.confirmTitle);
        return agree;
    };
    choose(build(), {"Remove Tab…"});
    EXPECT_EQ(shared().tabs.size(), 3u);
    agree = true;
    choose(build(), {"Remove Tab…"});
    EXPECT_EQ(shared().tabs.size(), 2u);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(applied(), count + 2);

    // The last tab is refused with its own text.
    choose(build(), {"Remove Tab…"});
    ASSERT_EQ(shared().tabs.size(), 1u);
    choose(build(), {"Remove Tab…"});
    EXPECT_EQ(shared().tabs.size(), 1u);
    EXPECT_EQ(noticeTexts().back(),
              "The last tab of a list cannot be removed. You can empty it instead.");
}

TEST_F(TabSelectionMenu, AMenuBuiltBeforeAnotherChangeChangesNothing) {
    threeTabs(1);
    // Chooses from the old menu: nothing changes, and the stale menu is named as such.
    const auto expectStale = [&](const std::shared_ptr<platform::Menu> &stale,
                                 std::vector<std::string> path) {
        const DockSettings before = manager->settings.value();
        const std::size_t count = applied();
        const std::size_t notices = noticeTexts().size();
        choose(stale, path);
        EXPECT_EQ(manager->settings.value(), before) << path.back();
        EXPECT_EQ(applied(), count) << path.back();
        ASSERT_GT(noticeTexts().size(), notices) << path.back();
        EXPECT_EQ(noticeTexts().back(), staleText) << path.back();
    };
    // The first tab goes away: the old menu's move to the last place no longer fits.
    auto stale = build();
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        s.sharedTabs.tabs.erase(s.sharedTabs.tabs.begin());
        s.sharedTabs.primaryTabID = s.sharedTabs.tabs.front().id;
    }));
    ASSERT_EQ(shared().tabs.size(), 2u);
    expectStale(stale, {"Move Tab Right"});

    // Another tab was shown meanwhile: the old menu's tab entries no longer choose.
    stale = build();
    run(TabCommand::select(shared().tabs[1].id));
    expectStale(stale, {shared().tabs[0].name});
}

TEST_F(TabSelectionMenu, ADockWithoutContentReportsInsteadOfChanging) {
    // A dock the settings no longer hold: no tabs, no header marks, and every command reported.
    DockConfig gone = config();
    gone.id = Uuid::random();
    const auto menu = DockMenus::tabSelectionMenu(manager, gone);
    EXPECT_EQ(titles(*menu),
              (std::vector<std::string>{"Shared tabs – choosing one changes this dock only (off)",
                                        "New Tab", "Rename Tab…", "Tab Color", "Running Apps",
                                        "Duplicate Tab", "Remove Tab…"}));
    for (const auto *submenu : {"Tab Color", "Running Apps"}) {
        for (const auto &item : menu->item(submenu)->submenu->items) {
            EXPECT_EQ(item->state, MenuItemState::off) << item->title;
        }
    }
    const DockSettings before = manager->settings.value();
    for (const std::vector<std::string> &path :
         {std::vector<std::string>{"New Tab"}, {"Tab Color", "Mint"}, {"Remove Tab…"}}) {
        choose(menu, path);
        EXPECT_EQ(manager->settings.value(), before);
        ASSERT_FALSE(noticeTexts().empty());
        EXPECT_EQ(noticeTexts().back(),
                  "This dock shows no tab that could be changed, so nothing was changed.");
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
