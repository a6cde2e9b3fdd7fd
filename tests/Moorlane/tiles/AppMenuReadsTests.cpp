// Reading another application's menus within the budget and pressing a planned item only
// after checking it again, over scripted Accessibility answers on virtual time.
#include "Moorlane/tiles/AppNewWindowCommand.h"
#include "helperkit/WindowReadBudget.h"

#include "platform/runtime/Clock.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace anw = AppNewWindowCommand;
using Item = platform::sim::SimulatedAXClient::MenuItem;

// `time` comes first because the desktop, the client and `uptime` all use it; it is therefore
// built before them and destroyed after them.
struct MenuReads : ::testing::Test {
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop = platform::sim::Desktop::live(
        platform::sim::DesktopWorld::standard(), time.mainLoop(), time.clock());
    platform::sim::SimulatedAXClient ax{desktop, time.queues()};
    // Reads the virtual clock, so a read budget is used up by scripted latency and not by how fast
    // the test machine runs.
    std::function<double()> uptime = [this] { return time.clock().uptime(); };

    void SetUp() override {
        desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        // Reading another application's menus needs this permission; without it readMenus() gives
        // nothing.
        desktop->change(
            [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
    }
    // In the Accessibility modifiers 0 means Command alone, 1 adds Shift and 2 adds Option, so the
    // default is a plain Command-N.
    static Item commandN(std::string title, std::int64_t modifiers = 0) {
        return {.title = std::move(title), .commandChar = "N", .modifiers = modifiers};
    }
    // Apple, the application's menu, File (45 items, submenus on every item), Edit, View and
    // a fourth menu whose Command-N is never read.
    void standardMenus() {
        Item file{.title = "File"};
        // The parent has no shortcut of its own; Command-N belongs to the item in its submenu.
        file.children.push_back(
            {.title = "New Window", .children = {commandN("New Window with Profile")}});
        // Starts at 1 because “New Window” is already item 0, which makes 45 in all.
        for (int i = 1; i < 45; ++i) {
            file.children.push_back(
                {.title = "Item " + std::to_string(i), .children = {{.title = "Child"}}});
        }
        ax.setMenuBar(42, {{.title = "Apple"},
                           {.title = "Atlas"},
                           file,
                           {.title = "Edit",
                            .children = {{.title = "Copy", .commandChar = "C", .modifiers = 0},
                                         commandN("New Note", 1)}},
                           {.title = "View"},
                           {.title = "Window", .children = {commandN("New Other")}}});
    }
};

TEST_F(MenuReads, ReadsThreeMenusWithinTheirLimitsAndPlans) {
    standardMenus();
    const auto menus = anw::readMenus(ax, 42, uptime);
    ASSERT_TRUE(menus);
    // Of the six menus the first two are skipped and the next three read, leaving out “Window”
    // with its Command-N.
    ASSERT_EQ(menus->size(), 3u);
    const auto &main = (*menus)[0];
    // The 45 items are cut to the limit, so the list is full but not complete.
    ASSERT_EQ(main.size(), anw::readItems);
    EXPECT_EQ(main[0].children.at(0).entry.title, "New Window with Profile");
    // Submenus are read for the first twelve items only: index 11 has its child, while index 12 is
    // empty although the application offers one there.
    EXPECT_EQ(main[11].children.size(), 1u);
    EXPECT_TRUE(main[12].children.empty());
    // Of Edit's two items only “New Note” is kept; “Copy” is dropped. View shows that a menu
    // without items still keeps its place, as an empty list.
    ASSERT_EQ((*menus)[1].size(), 1u);
    EXPECT_EQ((*menus)[1][0].entry.modifiers, 1);
    EXPECT_TRUE((*menus)[2].empty());

    const auto plan = anw::plan(*menus);
    ASSERT_TRUE(plan);
    // The plan picks the parent item, not “New Window with Profile” from its submenu.
    EXPECT_EQ(plan->newWindow.title, "New Window");
    // Every call was bounded by a messaging time-out first.
    const auto calls = desktop->log().calls("ax");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().name, "setMessagingTimeout");
}

TEST_F(MenuReads, SlowOrFailingApplicationsGiveNothing) {
    standardMenus();
    const struct {
        const char *name;
        platform::sim::ScriptRule rule;
        double maxElapsed;
    } cases[] = {
        // 0.02 s per call: the budget runs out in the main menu.
        {"slow titles", {.seam = "ax", .name = "AXTitle", .pid = 42, .latency = 0.02}, 0.55},
        // The per-call limit cuts a hung answer to 0.02 s.
        {"bar children time out",
         {.seam = "ax", .name = "AXChildren", .pid = 42, .nthCall = 1, .latency = 5},
         0.021},
        {"menu bar refused", {.seam = "ax", .name = "AXMenuBar", .refuse = true}, 0.001},
        {"menu bar of the wrong kind",
         {.seam = "ax", .name = "AXMenuBar", .result = "wrongKind"},
         0.001},
        {"timeout cannot be set",
         {.seam = "ax", .name = "setMessagingTimeout", .refuse = true},
         0.001},
    };
    // Each case gets its own clock, desktop and client, since a scripted rule and the time it uses
    // up would carry over into the next case.
    for (const auto &c : cases) {
        platform::sim::VirtualTime caseTime;
        auto caseDesktop = platform::sim::Desktop::live(platform::sim::DesktopWorld::standard(),
                                                        caseTime.mainLoop(), caseTime.clock());
        caseDesktop->launch({.pid = 42});
        caseDesktop->change(
            [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
        platform::sim::SimulatedAXClient caseAX{caseDesktop, caseTime.queues()};
        Item file{.title = "File"};
        for (int i = 0; i < 40; ++i) {
            file.children.push_back({.title = "Item"});
        }
        // A Command-N item does exist, so the empty result comes from the scripted trouble and not
        // from a menu with nothing to offer.
        file.children.push_back(commandN("New"));
        caseAX.setMenuBar(42, {{.title = "Apple"}, {.title = "Atlas"}, file});
        caseDesktop->script().add(c.rule);
        // Taken after the set-up, so that only the read counts. The limits are virtual seconds and
        // can be tight: a refused first call may take no more than 0.001.
        const double start = caseTime.now();
        // A read that breaks off gives no value at all, not the part read so far.
        EXPECT_FALSE(anw::readMenus(caseAX, 42, [&] { return caseTime.clock().uptime(); }))
            << c.name;
        EXPECT_LE(caseTime.now() - start, c.maxElapsed) << c.name;
    }
}

TEST_F(MenuReads, MalformedTreesAreReadWithinTheLimits) {
    // The Edit menu lists one item 10,000 times, and that item is its own submenu.
    standardMenus();
    // The returned elements follow the order of the menus, so bar[2] is File, the first one read
    // after the two that are skipped.
    const auto bar = ax.setMenuBar(42, {{.title = "Apple"}, {.title = "Atlas"}, {.title = "File"}});
    const platform::AXElement self =
        ax.addElement(42, {{"AXTitle", std::string("Loop")}, {"AXEnabled", true}});
    ax.putAttribute(self, "AXChildren", std::vector<platform::AXElement>{self});
    // The repeated item sits in a menu element of its own, because a bar entry holds a menu and
    // the menu holds the items.
    const platform::AXElement menu =
        ax.addElement(42, {{"AXChildren", std::vector<platform::AXElement>(10000, self)}});
    ax.putAttribute(bar[2], "AXChildren", std::vector<platform::AXElement>{menu});
    // A title of the wrong kind makes an empty entry.
    ax.putAttribute(self, "AXEnabled", std::string("yes"));

    const auto menus = anw::readMenus(ax, 42, uptime);
    ASSERT_TRUE(menus);
    ASSERT_EQ(menus->size(), 1u);
    // The limit applies to the items taken and not to distinct ones: 10,000 repeats end at
    // readItems, and the item that contains itself does not lead to endless descent.
    EXPECT_EQ((*menus)[0].size(), anw::readItems);
    // The title “Loop” was readable, but AXEnabled holds a string instead of a boolean, and that
    // empties the whole entry.
    EXPECT_EQ((*menus)[0][0].entry, anw::entryTitled("", false));
    EXPECT_FALSE(anw::plan(*menus));

    // The same tree that was just read gives nothing once the permission is withdrawn, so it is
    // not remembered from an earlier read.
    desktop->change([](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = false; });
    EXPECT_FALSE(anw::readMenus(ax, 42, uptime));
}

TEST_F(MenuReads, PressChecksTheItemAgainFirst) {
    ax.setMenuBar(42, {{.title = "Apple"},
                       {.title = "Atlas"},
                       {.title = "File",
                        .children = {commandN("New Window"),
                                     {.title = "New Tab", .commandChar = "T", .modifiers = 0}}}});
    const auto menus = anw::readMenus(ax, 42, uptime);
    ASSERT_TRUE(menus);
    const auto plan = anw::plan(*menus);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->others.size(), 1u);
    const anw::DockPlan::Item newWindow = plan->newWindow;
    const anw::DockPlan::Item newTab = plan->others[0];

    // The defaults describe a running application with a window list and a successful press, so a
    // case spells out only what departs from that.
    struct Case {
        const char *name;
        bool isNewWindow;
        std::function<void()> change;
        bool windowList = true;
        bool terminated = false;
        bool pressed = true;
    };
    const Case cases[] = {
        {"unchanged", true, [] {}},
        {"other unchanged", false, [] {}},
        {"title changed", true,
         [&] { ax.putAttribute(newWindow.handle, "AXTitle", std::string("Open")); }, true, false,
         false},
        {"shortcut changed", false,
         [&] { ax.putAttribute(newTab.handle, "AXMenuItemCmdModifiers", std::int64_t{2}); }, true,
         false, false},
        {"disabled", false, [&] { ax.putAttribute(newTab.handle, "AXEnabled", false); }, true,
         false, false},
        {"no window list", true, [] {}, false, false, false},
        {"quit", true, [] {}, true, true, false},
    };
    for (const Case &c : cases) {
        // The cases share one client, so the attributes they alter are put back first; otherwise
        // “title changed” would spoil each later press of the same item.
        ax.putAttribute(newWindow.handle, "AXTitle", std::string("New Window"));
        ax.putAttribute(newTab.handle, "AXEnabled", true);
        ax.putAttribute(newTab.handle, "AXMenuItemCmdModifiers", std::int64_t{0});
        c.change();
        // The client's list of presses grows over the whole loop, so only the difference belongs
        // to this case.
        const auto before = ax.pressed().size();
        int beeps = 0;
        int activations = 0;
        anw::PressServices services{[&] { return c.windowList; }, [&] { return c.terminated; },
                                    [&] { ++activations; }, [&] { ++beeps; }, uptime};
        anw::press(ax, c.isNewWindow ? newWindow : newTab, c.isNewWindow, services);
        EXPECT_EQ(ax.pressed().size() - before, c.pressed ? 1u : 0u) << c.name;
        EXPECT_EQ(beeps, c.pressed ? 0 : 1) << c.name;
        // Activation depends on the window list and on the application still running, not on the
        // item. With a changed title there is one activation, no press and one beep.
        EXPECT_EQ(activations, c.windowList && !c.terminated ? 1 : 0) << c.name;
    }

    // An application that answers too slowly for the 0.1 s check is not pressed.
    desktop->script().add({.seam = "ax", .name = "AXEnabled", .latency = 0.05});
    // The last case left both items as planned, so the added delay is the only reason for the
    // beep.
    int beeps = 0;
    anw::press(ax, newWindow, true,
               {[] { return true; }, [] { return false; }, [] {}, [&] { ++beeps; }, uptime});
    EXPECT_EQ(beeps, 1);
}

TEST_F(MenuReads, EntriesOfARunningApplicationPressThroughTheCheck) {
    standardMenus();
    auto app = desktop->application(42);
    int beeps = 0;
    const anw::EntryServices services{[] { return true; }, [&] { ++beeps; }, uptime};
    const auto entries = anw::entries(ax, app, services);
    // Must stop the test when empty, as the entry's action is called below.
    ASSERT_TRUE(entries.newWindow);
    EXPECT_EQ(entries.newWindow->title, "New Window");
    entries.newWindow->action();
    EXPECT_EQ(ax.pressed().size(), 1u);
    EXPECT_EQ(beeps, 0);

    desktop->quit(42);
    // Lets the work queued by the quit finish, so that the action below meets an application that
    // has ended.
    time.runUntilIdle();
    // The entry was made while the application ran and is used after it quit, like a menu still
    // open. The check at press time turns this into a beep, and the count of presses stays at 1.
    entries.newWindow->action();
    EXPECT_EQ(ax.pressed().size(), 1u);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(anw::entries(ax, app, services).isNone());
}

TEST(MenuReadsRecord, TheRecordReadsOtherApplicationsOnlyWhenTrusted) {
    SimulatedApplication app;
    ASSERT_TRUE(app.record->ax);
    // No permission is granted here, unlike in the fixture above.
    app.desktop->launch({.pid = 42});
    EXPECT_FALSE(anw::readMenus(*app.record->ax, 42, [&] { return app.time.clock().uptime(); }));
    const auto calls = app.desktop->log().calls("ax");
    ASSERT_FALSE(calls.empty());
    // The read did reach the client and was turned away there with this result; it was not skipped
    // beforehand.
    EXPECT_EQ(calls.front().result, "apiDisabled");
}

TEST(WindowReadBudget, TimeoutIsTheSmallerOfThePerCallLimitAndTheTimeLeft) {
    // Captured by reference below, so assigning to it moves the budget's clock.
    double now = 10;
    // The deadline is 10.5 and the limit per call 0.02. At 10 there is 0.5 left and the limit
    // applies; at 10.49 only 0.01 is left and that applies.
    const WindowReadBudget budget(10.5, 0.02, [&] { return now; });
    EXPECT_EQ(budget.timeout(), 0.02);
    now = 10.49;
    // Compared with a tolerance because 10.5 minus 10.49 is not exact in binary. The -1 makes a
    // missing value fail instead of being dereferenced.
    EXPECT_NEAR(budget.timeout().value_or(-1), 0.01, 1e-9);
    // Exactly at the deadline there is no time left, and the answer is no time-out rather than one
    // of zero.
    now = 10.5;
    EXPECT_FALSE(budget.timeout());
    // Comparisons with NaN are false, so a test for “deadline passed” alone would let it through;
    // a clock without a valid reading must count as no time left.
    now = std::nan("");
    EXPECT_FALSE(budget.timeout());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
