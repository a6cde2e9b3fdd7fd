// The dock's own entries of a context menu through the simulated menus: which entries each kind
// of dock gets and what they mark, every option committed once through the settings funnel, the
// toggles and positions decided on the dock as the menu saw it, the content source handing over
// to the settings window, and a dock removed or read-only meanwhile.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/support/AppEnvironment.h"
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

using platform::sim::MenuScript;
using testing::menuLines;

// The complete menu in its order, against which the tests compare whole lists, so a moved entry
// fails as much as a missing one. In these lines a trailing ▸ stands for a submenu, a leading ✓
// for a checked entry and "(off)" for a disabled one.
const std::vector<std::string> allEntries{
    "Tabs ▸",           "What does this dock show? ▸", "Position on This Display ▸",
    "In Full Screen ▸", "Automatic Hiding ▸",          "Free-Floating",
    "Rows ▸",           "Captions under the buttons",  "Show Windows Instead of Items",
    "Remove This Dock…"};

class DockMenu : public testing::ContextMenuFixture {
  protected:
    // The base has to run first, because the subscription is made on the manager's settings. From
    // then on each publication counts, including those a test causes itself through change().
    void SetUp() override {
        ContextMenuFixture::SetUp();
        publications = manager->settings.onChange([this](const DockSettings &) { ++published; });
    }

    // Fills a new menu from the settings as they are at this moment and never refreshes it. A test
    // that keeps the result across an edit therefore holds a stale menu. Without an id the menu is
    // for the fixture's own dock.
    std::shared_ptr<platform::Menu> build(std::optional<Uuid> id = std::nullopt) {
        auto menu = std::make_shared<platform::Menu>();
        menu->autoenablesItems = false;
        DockMenus::addDockItems(*menu, manager, id.value_or(dock));
        return menu;
    }
    // Returns a copy, so a value kept by a test does not follow later edits. The dock must still
    // exist, since the lookup is dereferenced unchecked; tests that remove it ask the settings
    // directly.
    DockConfig config() const { return *manager->settings->dock(dock); }
    // Edits through the manager, so it adds to the publication count like a menu choice does. A
    // failed assertion here leaves only this helper, not the calling test.
    void change(const DockSettings::DockChange &edit) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.updateDock(dock, edit); }));
    }
    // Replaces only the environment the manager publishes. The process-wide AppEnvironment stays
    // as it was; the full-screen test sets that one separately.
    void sandbox() {
        RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    }
    // Works on its own copy and keeps the order of what remains. A label that matches no line is
    // skipped silently, so a misspelt one shows up as an extra expected entry.
    static std::vector<std::string> without(std::vector<std::string> lines,
                                            const std::vector<std::string> &left) {
        std::erase_if(lines, [&](const std::string &line) {
            return std::find(left.begin(), left.end(), line) != left.end();
        });
        return lines;
    }

    // Tests set this back to zero just before the step they measure, since set-up and preparing
    // edits may already have counted.
    int published = 0;
    // Declared after the counter and so destroyed before it, as the callback writes to that
    // counter.
    platform::Subscription publications;
};

TEST_F(DockMenu, EachKindOfDockGetsItsEntries) {
    struct Case {
        const char *name;
        std::function<void(DockConfig &)> edit;
        bool sandboxed;
        std::vector<std::string> expected;
    };
    // The sandbox does not treat all docks alike. The Action Pad loses three of the ten entries
    // and keeps Rows and Captions, while the plain dock also ends with seven but loses
    // Free-Floating, Rows and Captions and has its windows entry disabled.
    const Case cases[] = {
        {"an edge dock", [](DockConfig &) {}, false, allEntries},
        {"an Action Pad", [](DockConfig &d) { d.actionPad = true; }, true,
         without(allEntries, {"What does this dock show? ▸", "Free-Floating",
                              "Show Windows Instead of Items"})},
        {"a mirror of the macOS Dock", [](DockConfig &d) { d.mirrorsSystemDock = true; }, false,
         without(allEntries, {"Show Windows Instead of Items"})},
        {"a dock in the sandbox",
         [](DockConfig &) {},
         true,
         {"Tabs ▸", "What does this dock show? ▸", "Position on This Display ▸", "In Full Screen ▸",
          "Automatic Hiding ▸", "Show Windows Instead of Items (off)", "Remove This Dock…"}},
        // Settings in force stay offered so that they can be switched off.
        {"a floating dock of two rows with captions in the sandbox",
         [](DockConfig &d) {
             // These three values are the only difference from the row before, and each brings
             // back its own entry. Rows carries no check itself, because the count is marked
             // inside its submenu.
             d.floating = DockFloat(0.5, 0.5);
             d.rows = 2;
             d.captions = true;
         },
         true,
         {"Tabs ▸", "What does this dock show? ▸", "Position on This Display ▸", "In Full Screen ▸",
          "Automatic Hiding ▸", "✓Free-Floating", "Rows ▸", "✓Captions under the buttons",
          "Show Windows Instead of Items (off)", "Remove This Dock…"}},
    };
    const DockConfig original = config();
    for (const Case &row : cases) {
        change([&](DockConfig &d) {
            // Assigning the whole saved config wipes what the row before had set. Without it the
            // mirror row, for instance, would still be an Action Pad.
            d = original;
            row.edit(d);
        });
        // Also undone for each row, because a sandbox set by one row would otherwise last into the
        // next: the Action Pad row is sandboxed and the mirror row after it is not.
        manager->publishedEnvironment.set(RuntimeEnvironment::unrestricted());
        if (row.sandboxed) {
            sandbox();
        }
        const auto menu = build();
        EXPECT_FALSE(menu->autoenablesItems);
        EXPECT_EQ(menuLines(*menu, true), row.expected) << row.name;
        for (const auto &item : menu->items) {
            // An entry with a submenu only leads there. It has no handler of its own, and the
            // submenu repeats its title and has automatic enabling off like the menu that build()
            // made.
            if (item->submenu) {
                EXPECT_FALSE(item->submenu->autoenablesItems) << row.name << item->title;
                EXPECT_EQ(item->submenu->title, item->title);
                EXPECT_FALSE(item->handler);
            }
        }
    }
    // A mirror marks its source.
    change([&](DockConfig &d) {
        // Starts from the saved config again, since the last row left the dock floating with two
        // rows and captions. The manager's environment is still that row's sandbox.
        d = original;
        d.mirrorsSystemDock = true;
    });
    EXPECT_EQ(menuLines(*build()->item("What does this dock show?")->submenu),
              (std::vector<std::string>{"✓Same as the macOS Dock", "The shared Moorlane list",
                                        "A list of its own"}));
    // No such dock: nothing at all.
    EXPECT_TRUE(build(Uuid::random())->items.empty());
}

TEST_F(DockMenu, AFreeDockHasNeitherPositionNorFloating) {
    std::optional<Uuid> free;
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        // The new dock goes on the same display as the fixture's dock. Its id leaves the edit
        // through the captured optional, which is checked before it is dereferenced.
        free = s.addFreeDock(config().displayUUID, DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}}), false);
    }));
    ASSERT_TRUE(free);
    EXPECT_EQ(menuLines(*build(*free), true),
              without(allEntries, {"Position on This Display ▸", "Free-Floating"}));
}

TEST_F(DockMenu, RowsMarkTheStoredCountAndChoosingOneStoresIt) {
    // The mark is derived from the stored value rather than equal to it: no value counts as one
    // row, and a stored 7 is brought down to 4, so the submenu has a mark even for a count it does
    // not show.
    const struct {
        std::optional<std::int64_t> stored;
        std::string marked;
    } marks[] = {{std::nullopt, "1"}, {1, "1"}, {3, "3"}, {7, "4"}};
    for (const auto &row : marks) {
        change([&](DockConfig &d) { d.rows = row.stored; });
        const auto lines = menuLines(*build()->item("Rows")->submenu);
        // The two counts belong together. The first finds the expected mark and the second rules
        // out another one beside it.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "✓" + row.marked), 1) << row.marked;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string &line) { return line.starts_with("✓"); }),
                  1);
    }
    choose(build(), {"Rows", "4"});
    EXPECT_EQ(config().rows, 4);
    choose(build(), {"Rows", "1"});
    // Choosing one row clears the value instead of storing 1, in keeping with an absent value
    // being marked as 1 above.
    EXPECT_EQ(config().rows, std::nullopt);
}

// Every option is one edit of the settings, published once; the row's check reads the result.
TEST_F(DockMenu, EveryOptionIsCommittedOnceThroughTheFunnel) {
    // The labels of the inherited choices quote the global value, and a path below contains "(Make
    // room)". With another global value that entry would have another title and the path would not
    // lead to it.
    ASSERT_TRUE(manager->edit(
        [](DockSettings &s) { s.fullScreenBehavior = FullScreenBehavior::makeRoom; }));
    struct Case {
        std::vector<std::string> path;
        std::function<void(const DockConfig &)> check;
    };
    // The order matters, because all rows act on the same dock and each must really change it.
    // Free-Floating, the captions and the windows view appear twice, first switched on and then
    // off; the inherited choices follow a row that stored a value of the dock's own.
    const Case cases[] = {
        {{"In Full Screen", "Always show"},
         [](const DockConfig &d) { EXPECT_EQ(d.fullScreenBehavior, FullScreenBehavior::show); }},
        {{"In Full Screen", "As set for all docks (Make room)"},
         [](const DockConfig &d) { EXPECT_FALSE(d.fullScreenBehavior); }},
        {{"In Full Screen", "Hide the dock"},
         [](const DockConfig &d) { EXPECT_EQ(d.fullScreenBehavior, FullScreenBehavior::hide); }},
        {{"Automatic Hiding", "Hide automatically"},
         [](const DockConfig &d) { EXPECT_EQ(d.autohide, true); }},
        {{"Automatic Hiding", "Always visible"},
         [](const DockConfig &d) { EXPECT_EQ(d.autohide, false); }},
        {{"Automatic Hiding", "As set for all docks (Always visible)"},
         [](const DockConfig &d) { EXPECT_FALSE(d.autohide); }},
        {{"Free-Floating"},
         [](const DockConfig &d) { EXPECT_EQ(d.floating, DockFloat(0.5, 0.12)); }},
        {{"Free-Floating"}, [](const DockConfig &d) { EXPECT_FALSE(d.floating); }},
        {{"Rows", "3"}, [](const DockConfig &d) { EXPECT_EQ(d.rows, 3); }},
        {{"Captions under the buttons"}, [](const DockConfig &d) { EXPECT_EQ(d.captions, true); }},
        {{"Captions under the buttons"}, [](const DockConfig &d) { EXPECT_FALSE(d.captions); }},
        {{"Show Windows Instead of Items"},
         [](const DockConfig &d) { EXPECT_EQ(d.viewMode, DockViewMode::windows); }},
        {{"Show Windows Instead of Items"}, [](const DockConfig &d) { EXPECT_FALSE(d.viewMode); }},
        {{"What does this dock show?", "A list of its own"},
         [](const DockConfig &d) { EXPECT_TRUE(d.usesOwnItems); }},
        {{"What does this dock show?", "The shared Moorlane list"},
         [](const DockConfig &d) { EXPECT_FALSE(d.usesOwnItems); }},
        {{"Position on This Display", "Left"},
         [](const DockConfig &d) { EXPECT_EQ(d.edge, DockEdge::left); }},
    };
    for (const Case &row : cases) {
        // Built anew for each row, so a toggle sees the result of the row before. The second
        // Free-Floating finds the entry checked and therefore clears the position the first one
        // stored.
        const auto menu = build();
        const auto before = fileBytes();
        // Reset only after the menu is built, so that the count covers the choice alone. Exactly
        // one publication rules out an option stored in two steps, and the changed file bytes show
        // that it was also saved.
        published = 0;
        choose(menu, row.path);
        EXPECT_EQ(published, 1) << row.path.back();
        EXPECT_NE(fileBytes(), before) << row.path.back();
        row.check(config());
    }
    // The two content sources among the rows could be set directly, so neither handed over to the
    // settings window.
    EXPECT_TRUE(settingsWindow.empty());
}

TEST_F(DockMenu, FullScreenFollowsTheGlobalValueUntilTheDockHasItsOwn) {
    ASSERT_TRUE(manager->edit(
        [](DockSettings &s) { s.fullScreenBehavior = FullScreenBehavior::makeRoom; }));
    EXPECT_EQ(menuLines(*build()->item("In Full Screen")->submenu),
              (std::vector<std::string>{"✓As set for all docks (Make room)", "-", "Hide the dock",
                                        "Show at the edge", "Always show", "Make room"}));
    // Both submenus now have a value of the dock's own. The check moves to it, while the first
    // line goes on quoting the global value in its brackets.
    change([](DockConfig &d) {
        d.fullScreenBehavior = FullScreenBehavior::reveal;
        d.autohide = true;
    });
    EXPECT_EQ(menuLines(*build()->item("In Full Screen")->submenu),
              (std::vector<std::string>{"As set for all docks (Make room)", "-", "Hide the dock",
                                        "✓Show at the edge", "Always show", "Make room"}));
    EXPECT_EQ(menuLines(*build()->item("Automatic Hiding")->submenu),
              (std::vector<std::string>{"As set for all docks (Always visible)", "-",
                                        "Always visible", "✓Hide automatically"}));
    // An edition without it offers "Make room" disabled.
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    // The full-screen submenu is tested against the process-wide environment, not the one
    // sandbox() publishes through the manager. The menu is built afterwards, because titles and
    // enabled states are fixed at that point.
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    EXPECT_EQ(menuLines(*build()->item("In Full Screen")->submenu).back(),
              "Make room (not available in this edition) (off)");
}

TEST_F(DockMenu, FloatingStartsFromTheEdgesOwnPosition) {
    // The start lies a little inside the dock's edge and halfway along it. Opposite edges mirror
    // each other: 0.12 and 1 - 0.12 = 0.88 for bottom and top, 0.08 and 1 - 0.08 = 0.92 for left
    // and right. The vertical share thus grows upwards.
    const struct {
        DockEdge edge;
        DockFloat start;
    } rows[] = {{DockEdge::bottom, {0.5, 0.12}},
                {DockEdge::top, {0.5, 0.88}},
                {DockEdge::left, {0.08, 0.5}},
                {DockEdge::right, {0.92, 0.5}}};
    for (const auto &row : rows) {
        change([&](DockConfig &d) {
            d.edge = row.edge;
            // The row before left the dock floating. Without the reset the entry would be checked,
            // and choosing it would end the floating instead of starting it.
            d.floating.reset();
        });
        choose(build(), {"Free-Floating"});
        EXPECT_EQ(config().floating, row.start) << rawValue(row.edge);
    }
}

// A menu left open across a change: the toggles write what the menu showed into the dock as it
// is now, leaving the other change alone.
TEST_F(DockMenu, TogglesAreDecidedOnTheDockTheMenuSaw) {
    const auto menu = build();
    change([](DockConfig &d) {
        d.captions = true;
        d.rows = 3;
    });
    choose(menu, {"Captions under the buttons"});
    // The menu showed the captions as off, so choosing the entry asks for on. Inverting the
    // present value, which is on by now, would have switched them off.
    EXPECT_EQ(config().captions, true);
    // Still 3, so the handler changes one field of the present dock and does not write back the
    // config from which the menu was built.
    EXPECT_EQ(config().rows, 3);
    // Marked as not floating: choosing it makes the dock float even though it floats now.
    const auto stale = build();
    change([](DockConfig &d) { d.floating = DockFloat(0.3, 0.3); });
    choose(stale, {"Free-Floating"});
    // The position set meanwhile, 0.3 and 0.3, gives way to the start position of the bottom edge.
    EXPECT_EQ(config().floating, DockFloat(0.5, 0.12));
}

TEST_F(DockMenu, ChoosingAnOccupiedEdgeSwapsTheDocks) {
    std::optional<Uuid> top;
    ASSERT_TRUE(manager->edit(
        [&](DockSettings &s) { top = s.addDock(config().displayUUID, DockEdge::top); }));
    ASSERT_TRUE(top);
    // The occupied edge is offered like the free ones, neither marked nor disabled.
    EXPECT_EQ(menuLines(*build()->item("Position on This Display")->submenu),
              (std::vector<std::string>{"✓Bottom", "Top", "Left", "Right"}));
    choose(build(), {"Position on This Display", "Top"});
    EXPECT_EQ(config().edge, DockEdge::top);
    // The other dock takes the edge that was given up: bottom and top become top and bottom in one
    // choice, so the two never end on the same edge.
    EXPECT_EQ(manager->settings->dock(*top)->edge, DockEdge::bottom);
}

// The macOS Dock's items are out of reach here.
class DockMenuWithoutSystemDock : public DockMenu {
  protected:
    void SetUp() override {
        // Has to come before the base set-up, so that the preferences are already missing when the
        // manager is brought up.
        app.withoutSystemDockPreferences();
        DockMenu::SetUp();
    }
};

TEST_F(DockMenuWithoutSystemDock, ASourceThatCannotBeSetNowOpensTheSettingsWindowAtTheDock) {
    published = 0;
    choose(build(), {"What does this dock show?", "Same as the macOS Dock"});
    EXPECT_EQ(published, 0);
    EXPECT_NE(config().mirrorsSystemDock, true);
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});
    // False is the answer for an unknown dock. The shared source below is accepted although no
    // edit gets published, so true does not mean that something changed.
    EXPECT_FALSE(manager->chooseContent(DockContentSource::own, Uuid::random()));
    EXPECT_TRUE(manager->chooseContent(DockContentSource::shared, dock));
    EXPECT_EQ(published, 0);
}

TEST_F(DockMenu, RemovalAsksFirstAndOnlyYesRemoves) {
    std::vector<DockManager::Confirmation::Kind> asked;
    // Captured by reference, so the one handler says no to the first removal and yes to the
    // second.
    bool answer = false;
    manager->confirmationHandler = [&](const DockManager::Confirmation &question) {
        asked.push_back(question.kind);
        return answer;
    };
    choose(build(), {"Remove This Dock…"});
    EXPECT_TRUE(manager->settings->dock(dock));
    answer = true;
    choose(build(), {"Remove This Dock…"});
    EXPECT_FALSE(manager->settings->dock(dock));
    // The question came once for each choice, and a refusal is not remembered for the next time.
    EXPECT_EQ(asked, (std::vector<DockManager::Confirmation::Kind>(
                         2, DockManager::Confirmation::Kind::removeDock)));
}

// A dock removed while its menu was open: options change nothing, the removal asks nothing, and
// the content source sends the user to the settings window.
TEST_F(DockMenu, AMenuOfARemovedDockChangesNothing) {
    int asked = 0;
    manager->confirmationHandler = [&](const DockManager::Confirmation &) {
        ++asked;
        return true;
    };
    std::vector<std::shared_ptr<platform::Menu>> stale;
    // One menu for each path below, all built while the dock exists. Afterwards build() would
    // return an empty menu with nothing to choose, so this count has to match the number of paths.
    for (int i = 0; i < 6; ++i) {
        stale.push_back(build());
    }
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.removeDock(dock); }));
    // Taken after the removal, so the comparison covers only what the stale menus do.
    const auto before = manager->settings.value();
    published = 0;
    const std::vector<std::string> paths[] = {{"Rows", "2"},
                                              {"Free-Floating"},
                                              {"Captions under the buttons"},
                                              {"Automatic Hiding", "Hide automatically"},
                                              {"Remove This Dock…"},
                                              {"What does this dock show?", "A list of its own"}};
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        choose(stale[i], paths[i]);
    }
    EXPECT_EQ(manager->settings.value(), before);
    EXPECT_EQ(published, 0);
    // The handler would have agreed, so the zero shows that the question is never reached for a
    // dock that is gone.
    EXPECT_EQ(asked, 0);
    // Only the last path leads here, and it passes on the id of the removed dock.
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});
}

// Once the manager has shut down, the entries of a menu still open do nothing.
TEST_F(DockMenu, AfterShutdownTheEntriesDoNothing) {
    int asked = 0;
    manager->confirmationHandler = [&](const DockManager::Confirmation &) {
        ++asked;
        return true;
    };
    const std::vector<std::string> paths[] = {
        {"Rows", "2"},
        {"Position on This Display", "Top"},
        {"Remove This Dock…"},
        {"What does this dock show?", "A list of its own"},
        {"What does this dock show?", "Same as the macOS Dock"}};
    std::vector<std::shared_ptr<platform::Menu>> menus;
    // The menus must exist before the shutdown, one for each path, since it is their handlers that
    // are tested.
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        menus.push_back(build());
    }
    manager->shutdown();
    const auto before = manager->settings.value();
    published = 0;
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        choose(menus[i], paths[i]);
    }
    EXPECT_EQ(manager->settings.value(), before);
    EXPECT_EQ(published, 0);
    EXPECT_EQ(asked, 0);
    // Unlike for a removed dock, the content source does not hand over to the settings window
    // either.
    EXPECT_TRUE(settingsWindow.empty());
}

TEST_F(DockMenu, ReadOnlySettingsRefuseTheOptionWithANotice) {
    // Built while the settings could still be written, so the refusal has to come when the entry
    // is chosen.
    const auto menu = build();
    manager->enterReadOnly("The settings file belongs to another user.");
    const auto before = manager->settings.value();
    choose(menu, {"Rows", "2"});
    EXPECT_EQ(manager->settings.value(), before);
    // Stops the test when there is no notice, because back() on an empty list is undefined.
    ASSERT_FALSE(noticeTexts().empty());
    EXPECT_TRUE(noticeTexts().back().starts_with("Nothing was changed"));
}

TEST_F(DockMenu, ShowingWindowsIsDisabledOnlyWhereWindowTrackingIsUnavailable) {
    // Untrusted: it needs a permission, which the user can still give.
    EXPECT_TRUE(build()->item("Show Windows Instead of Items")->enabled);
    // The environment is read when a menu is built, so the sandbox has to be set before the next
    // build().
    sandbox();
    EXPECT_FALSE(build()->item("Show Windows Instead of Items")->enabled);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
