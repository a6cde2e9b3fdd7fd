// Menus on virtual time: a popUp that blocks while its script plays, the delegate's calls, the
// chosen handler run after the close, and the work that runs or waits while a menu tracks.
#include "platform/sim/SimulatedMenuHost.h"

#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Timer.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

// Writes what it hears, with the menu's title.
class LoggingDelegate final : public MenuDelegate {
  public:
    explicit LoggingDelegate(std::vector<std::string> &log) : log_(log) {}
    void menuNeedsUpdate(Menu &menu) override { log_.push_back("update " + menu.title); }
    void menuWillOpen(Menu &menu) override { log_.push_back("open " + menu.title); }
    void menuDidClose(Menu &menu) override { log_.push_back("close " + menu.title); }

  private:
    std::vector<std::string> &log_;
};

struct MenuFixture : ::testing::Test {
    VirtualTime time;
    SimulatedMenuHost menus{time.mainLoop()};
    std::vector<std::string> log;

    std::shared_ptr<Menu> menuNamed(const std::string &title) {
        auto menu = std::make_shared<Menu>();
        menu->title = title;
        menu->delegate = std::make_shared<LoggingDelegate>(log);
        return menu;
    }
    std::shared_ptr<MenuItem> add(Menu &menu, const std::string &title) {
        auto item = std::make_shared<MenuItem>(MenuItem{.title = title});
        item->handler = [this, title] { log.push_back("chose " + title); };
        menu.insert(item, menu.items.size());
        return item;
    }
    // "Dock" with "Keep", a disabled "Remove" and the submenu "Tabs" holding "New Tab".
    std::shared_ptr<Menu> dockMenu() {
        auto root = menuNamed("Dock");
        add(*root, "Keep");
        add(*root, "Remove")->enabled = false;
        auto tabs = menuNamed("Tabs");
        add(*tabs, "New Tab");
        add(*root, "Tabs")->submenu = tabs;
        return root;
    }
};

TEST_F(MenuFixture, WithoutAScriptTheMenuClosesAtOnceWithNoChoice) {
    menus.popUp(dockMenu(), {10, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"update Dock", "open Dock", "close Dock"}));
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].at, (Point{10, 20}));
    EXPECT_FALSE(menus.shown()[0].chosen);
    EXPECT_FALSE(menus.isTracking());
}

TEST_F(MenuFixture, AScriptOpensSubmenusWaitsAndChooses) {
    const double opened = time.now();
    menus.play(MenuScript().open({"Tabs"}).wait(2.5).choose({"Tabs", "New Tab"}));
    menus.popUp(dockMenu(), {});
    EXPECT_EQ(time.now() - opened, 2.5);
    // The handler runs once every menu has closed, innermost first.
    EXPECT_EQ(log, (std::vector<std::string>{"update Dock", "open Dock", "update Tabs", "open Tabs",
                                             "close Tabs", "close Dock", "chose New Tab"}));
    EXPECT_EQ(menus.shown()[0].chosen, (std::vector<std::string>{"Tabs", "New Tab"}));
}

TEST_F(MenuFixture, ChoicesThatCannotBeMadeCloseWithNoChoice) {
    const std::vector<std::vector<std::string>> paths = {
        {"Remove"}, {"Tabs"}, {"Missing"}, {"Keep", "Deeper"}, {}};
    for (const auto &path : paths) {
        log.clear();
        menus.play(MenuScript().choose(path));
        menus.popUp(dockMenu(), {});
        EXPECT_FALSE(menus.shown().back().chosen) << ::testing::PrintToString(path);
        EXPECT_EQ(log.back(), "close Dock") << ::testing::PrintToString(path);
    }
    // Scripts are played in order, one per popUp; an ended script closes with no choice.
    menus.play(MenuScript().choose({"Keep"}));
    menus.play(MenuScript().wait(1));
    menus.popUp(dockMenu(), {});
    EXPECT_EQ(menus.shown().back().chosen, (std::vector<std::string>{"Keep"}));
    menus.popUp(dockMenu(), {});
    EXPECT_FALSE(menus.shown().back().chosen);
}

TEST_F(MenuFixture, TimersAndTrackingWorkRunWhileDefaultWorkWaits) {
    MainLoop &loop = time.mainLoop();
    int ticks = 0;
    Timer timer = loop.startRepeating(1.0, 0, [&] { ++ticks; });
    std::vector<std::string> ran;
    loop.postAfter(0.5, [&] { ran.push_back("default"); });
    loop.postAfter(
        0.5, [&] { ran.push_back("tracking " + std::to_string(menus.isTracking())); },
        RunLoopModes::common);
    menus.play(MenuScript().wait(3.2).close());
    menus.popUp(dockMenu(), {});
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(ran, std::vector<std::string>{"tracking 1"});
    time.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"tracking 1", "default"}));
    timer.stop();
}

TEST_F(MenuFixture, CancellingClosesTheTrackingMenu) {
    menus.play(MenuScript().wait(60).choose({"Keep"}));
    time.mainLoop().postAfter(
        2, [&] { menus.cancelTracking(); }, RunLoopModes::eventTracking);
    const double opened = time.now();
    menus.popUp(dockMenu(), {});
    EXPECT_EQ(time.now() - opened, 2.0);
    EXPECT_FALSE(menus.shown().back().chosen);
    EXPECT_EQ(log.back(), "close Dock");
    // The cancelled script's wait no longer runs.
    time.advance(120);
    EXPECT_EQ(log.back(), "close Dock");
}

TEST(Menu, InsertAndRemoveKeepOrderAndIgnoreIndexesPastTheEnd) {
    Menu menu;
    for (const char *title : {"b", "d"}) {
        menu.insert(std::make_shared<MenuItem>(MenuItem{.title = title}), 99);
    }
    menu.insert(std::make_shared<MenuItem>(MenuItem{.title = "a"}), 0);
    menu.insert(std::make_shared<MenuItem>(MenuItem{.title = "c"}), 2);
    menu.remove(99);
    std::string titles;
    for (const auto &item : menu.items) {
        titles += item->title;
    }
    EXPECT_EQ(titles, "abcd");
    EXPECT_EQ(menu.item("c"), menu.items[2]);
    EXPECT_EQ(menu.item("z"), nullptr);
    menu.remove(0);
    EXPECT_EQ(menu.items.front()->title, "b");
    menu.removeAll();
    EXPECT_TRUE(menu.items.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
