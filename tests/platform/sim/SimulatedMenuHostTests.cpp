// Menus on virtual time: a popUp that blocks while its script plays, the delegate's calls, the
// chosen handler run after the close, and the work that runs or waits while a menu tracks.
#include "platform/sim/SimulatedMenuHost.h"

#include "platform/input/KeyCodes.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Timer.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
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

// Held open, the menu follows what a person does: here the rows of "Dock" opened at (100, 300)
// lie 22 points high from y 295 down (Keep, Remove, Tabs), its submenu to its right.
struct HeldMenuFixture : MenuFixture {
    SimulatedFonts fonts;
    const std::vector<Rect> displays{Rect{{0, 0}, {800, 500}}};
    static constexpr Point keep{110, 284};
    static constexpr Point remove{110, 262};
    static constexpr Point tabs{110, 240};

    // Opens the menu held, runs the person's part inside it, and returns what was chosen.
    std::optional<std::vector<std::string>> held(const std::function<void()> &person) {
        menus.holdOpen(true);
        menus.whenHeldOpen(person);
        menus.popUp(dockMenu(), {100, 300});
        EXPECT_FALSE(menus.isTracking());
        return menus.shown().back().chosen;
    }
};

TEST_F(HeldMenuFixture, ThePointerOpensASubmenuAndAReleaseOnItsItemChoosesIt) {
    std::vector<MenuLayout> seen;
    const auto chosen = held([&] {
        menus.pointerMoved(tabs, fonts, displays);
        seen = menus.openMenus(fonts, displays);
        ASSERT_EQ(seen.size(), 2u);
        const MenuLayout::Row *newTab = seen[1].rowOf(0);
        ASSERT_NE(newTab, nullptr);
        menus.pointerMoved({newTab->frame.midX(), newTab->frame.midY()}, fonts, displays);
        EXPECT_EQ(menus.openMenus(fonts, displays)[1].highlighted, 0u);
        menus.pointerReleased({newTab->frame.midX(), newTab->frame.midY()}, fonts, displays);
    });
    EXPECT_EQ(chosen, (std::vector<std::string>{"Tabs", "New Tab"}));
    EXPECT_EQ(log.back(), "chose New Tab");
    // The top menu's rows under its top left, Tabs highlighted while its submenu is open; the
    // submenu beside it, its first row level with Tabs.
    EXPECT_EQ(seen[0].frame.maxY(), 300);
    EXPECT_EQ(seen[0].frame.minX(), 100);
    EXPECT_EQ(seen[0].itemAt(keep), 0u);
    EXPECT_EQ(seen[0].itemAt(remove), 1u);
    EXPECT_EQ(seen[0].highlighted, 2u);
    EXPECT_EQ(seen[1].frame.minX(), seen[0].frame.maxX());
    EXPECT_EQ(seen[1].rowOf(0)->frame.maxY(), seen[0].rowOf(2)->frame.maxY());
}

TEST_F(HeldMenuFixture, WhatAPersonDoesClosesItOrChoosesAsOnTheDesktop) {
    struct Case {
        const char *name;
        std::function<void(HeldMenuFixture &)> person;
        std::optional<std::vector<std::string>> chosen;
    };
    const Case cases[] = {
        {"a press beside the menu closes it",
         [](HeldMenuFixture &f) {
             f.menus.pointerPressed({600, 100}, f.fonts, f.displays);
         },
         std::nullopt},
        {"a release on a disabled item chooses nothing, Escape closes",
         [](HeldMenuFixture &f) {
             f.menus.pointerReleased(remove, f.fonts, f.displays);
             EXPECT_TRUE(f.menus.isTracking());
             f.menus.key(KeyCode::escape);
         },
         std::nullopt},
        {"the arrows pass the disabled item and open the submenu, Return chooses",
         [](HeldMenuFixture &f) {
             f.menus.key(KeyCode::downArrow);
             f.menus.key(KeyCode::downArrow);
             EXPECT_EQ(f.menus.openMenus(f.fonts, f.displays)[0].highlighted, 2u);
             f.menus.key(KeyCode::rightArrow);
             f.menus.key(KeyCode::returnKey);
         },
         std::vector<std::string>{"Tabs", "New Tab"}},
        {"a title opens its submenu or chooses; a disabled one is refused",
         [](HeldMenuFixture &f) {
             EXPECT_FALSE(f.menus.choose("Remove"));
             EXPECT_FALSE(f.menus.choose("Missing"));
             EXPECT_TRUE(f.menus.choose("Tabs"));
             EXPECT_EQ(f.menus.openMenus(f.fonts, f.displays).size(), 2u);
             EXPECT_TRUE(f.menus.choose("Keep"));
         },
         std::vector<std::string>{"Keep"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(held([&] { c.person(*this); }), c.chosen) << c.name;
    }
}

TEST_F(HeldMenuFixture, TimeDrivenInsideTheMenuRunsTrackingWorkAndDefaultWorkAfter) {
    std::vector<std::string> ran;
    time.mainLoop().postAfter(0.5, [&] { ran.push_back("default"); });
    time.mainLoop().postAfter(
        0.5, [&] { ran.push_back("common"); }, RunLoopModes::common);
    held([&] {
        time.advance(1);
        EXPECT_EQ(ran, std::vector<std::string>{"common"});
        menus.key(KeyCode::escape);
    });
    time.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"common", "default"}));
}

// A folder's menu with two submenus one above the other, "View content as" over "Color", as the
// person moves from the first to the third row of its submenu along the diagonal, crossing
// "Color" on the way, or rests on "Color" or heads straight down to it.
struct AimFixture : HeldMenuFixture {
    std::shared_ptr<Menu> folderMenu() {
        auto root = menuNamed("Downloads");
        add(*root, "Open");
        auto view = menuNamed("View content as");
        for (const char *title : {"Automatic", "Fan", "Grid", "List"}) {
            add(*view, title);
        }
        add(*root, "View content as")->submenu = view;
        auto color = menuNamed("Color");
        for (const char *title : {"Orange", "Blue"}) {
            add(*color, title);
        }
        add(*root, "Color")->submenu = color;
        add(*root, "Remove from Dock");
        return root;
    }
    static Point middle(const MenuLayout &menu, std::size_t row) {
        const Rect frame = menu.rowOf(row)->frame;
        return {frame.midX(), frame.midY()};
    }
    // The pointer from `from` to `to` in `moves` even steps, `apart` seconds between them.
    void moveAlong(Point from, Point to, int moves, double apart) {
        for (int i = 1; i <= moves; ++i) {
            const double t = static_cast<double>(i) / moves;
            menus.pointerMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, fonts,
                               displays);
            time.advance(apart);
        }
    }
    // The titles of the open submenus from the top menu down.
    std::vector<std::string> openTitles() {
        std::vector<std::string> titles;
        for (const MenuLayout &menu : menus.openMenus(fonts, displays)) {
            titles.push_back(menu.menu->title);
        }
        return titles;
    }
};

TEST_F(AimFixture, ASubmenuStaysOpenWhileThePointerHeadsForItAndARestSwitches) {
    struct Case {
        const char *name;
        int moves;
        // Rests on "Color" on the way, for that long.
        double rest;
        std::optional<std::vector<std::string>> chosen;
    };
    const Case cases[] = {
        {"four moves along the diagonal reach Grid", 4, 0, {{"View content as", "Grid"}}},
        {"ten moves 30 ms apart reach Grid", 10, 0, {{"View content as", "Grid"}}},
        {"a rest on Color opens its submenu under the pointer", 10, 0.3, {{"Color", "Orange"}}},
    };
    for (const Case &c : cases) {
        menus.holdOpen(true);
        menus.whenHeldOpen([&] {
            const MenuLayout root = menus.openMenus(fonts, displays)[0];
            // From the left of "View content as": its submenu opens beside.
            const Point start{root.rowOf(1)->frame.minX() + 12, middle(root, 1).y};
            menus.pointerMoved(start, fonts, displays);
            time.advance(0.5);
            const std::vector<MenuLayout> open = menus.openMenus(fonts, displays);
            ASSERT_EQ(open.size(), 2u) << c.name;
            const Point grid = middle(open[1], 2);
            if (c.rest > 0) {
                // Halfway there, on "Color", the pointer rests.
                const Point onColor{(start.x + grid.x) / 2, middle(root, 2).y};
                moveAlong(start, onColor, c.moves / 2, 0.03);
                time.advance(c.rest);
                EXPECT_EQ(openTitles(), (std::vector<std::string>{"Downloads", "Color"})) << c.name;
                const Point orange = middle(menus.openMenus(fonts, displays)[1], 0);
                menus.pointerMoved(orange, fonts, displays);
                menus.pointerReleased(orange, fonts, displays);
                return;
            }
            moveAlong(start, grid, c.moves, 0.03);
            EXPECT_EQ(openTitles(), (std::vector<std::string>{"Downloads", "View content as"}))
                << c.name;
            EXPECT_EQ(menus.openMenus(fonts, displays)[1].highlighted, 2u) << c.name;
            menus.pointerReleased(grid, fonts, displays);
        });
        menus.popUp(folderMenu(), {100, 300});
        EXPECT_EQ(menus.shown().back().chosen, c.chosen) << c.name;
    }
}

// Away from the submenu the rows take the pointer at once: straight down from "View content as"
// to "Color", or back up to "Open".
TEST_F(AimFixture, APointerMovingAwayFromTheSubmenuSwitchesAtOnce) {
    menus.holdOpen(true);
    menus.whenHeldOpen([&] {
        const MenuLayout root = menus.openMenus(fonts, displays)[0];
        const Point view = middle(root, 1);
        menus.pointerMoved(view, fonts, displays);
        menus.pointerMoved(middle(root, 2), fonts, displays);
        EXPECT_EQ(openTitles(), (std::vector<std::string>{"Downloads", "Color"}));
        menus.pointerMoved(view, fonts, displays);
        menus.pointerMoved(middle(root, 0), fonts, displays);
        EXPECT_EQ(openTitles(), std::vector<std::string>{"Downloads"});
        EXPECT_EQ(menus.openMenus(fonts, displays)[0].highlighted, 0u);
        menus.key(KeyCode::escape);
    });
    menus.popUp(folderMenu(), {100, 300});
    EXPECT_FALSE(menus.shown().back().chosen);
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
