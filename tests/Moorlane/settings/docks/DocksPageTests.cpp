// The Docks page through a host over a started manager: the content arithmetic, the header's
// menus and their operations, the list's rows, selection and context menu, the Delete key in
// the focused list or map, the removal button and the question before a kept list goes, and the
// editor sheet.
#include "Moorlane/settings/docks/DocksPage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "QuilletUI/SettingsMetrics.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/settings/docks/DocksPageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::DocksPageTest;

TEST(DocksPageLayout, ContentSharesTheHeightBetweenMapAndLowerRow) {
    struct Case {
        double width, height, scale;
        bool docks, shown;
        double minimumMap, preferredMap;
        DocksContentMetrics expected;
    };
    const Case cases[] = {
        {1000, 700, 1, true, true, 0, 900, {980, 280, 315, 141}},
        {1000, 700, 2, true, true, 0, 900, {980, 280, 315, 124}},
        // Without docks or with the overview folded the lower row keeps q.
        {1000, 700, 2, false, true, 0, 900, {980, 280, 315, 175}},
        {1000, 700, 1, true, false, 0, 900, {980, 280, 315, 175}},
        // Short areas: the floors hold, the map's minimum wins over everything.
        {1000, 400, 1, true, true, 0, 900, {980, 280, 180, 124}},
        {1000, 400, 1, true, false, 250, 900, {980, 280, 250, 140}},
        // The preferred height caps the share; the list's width stays within 180 and 280.
        {500, 1400, 1, true, true, 0, 200, {480, 180, 200, 300 - 34}},
        {700, 700, 1, true, true, 0, 900, {680, 210, 315, 141}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DocksPageLayout::content(c.width, c.height, c.scale, c.docks, c.shown,
                                           c.minimumMap, c.preferredMap),
                  c.expected)
            << c.width << " x " << c.height << " at " << c.scale;
    }
}

TEST_F(DocksPageTest, AddDockOffersTheEdgesOfOneDisplayAndAddsThroughTheModel) {
    open();
    EXPECT_EQ(titles(host->menu(ui::Query::label("Add Dock"))),
              (std::vector<std::string>{"Add Free Area", "Bottom (off)", "Top", "Left", "Right",
                                        "—", "Action Pad"}));
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Add Dock"), "Top"));
    settle();
    ASSERT_EQ(manager->settings->docks.size(), 2u);
    const DockConfig added = manager->settings->docks.back();
    EXPECT_EQ(added.edge, DockEdge::top);
    EXPECT_EQ(model().selectedDockID(), added.id);
    EXPECT_EQ(titles(host->menu(ui::Query::label("Add Dock")))[2], "Top (off)");

    // A free area fills the standard zone with a list of its own.
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Add Dock"), "Add Free Area"));
    settle();
    const DockConfig area = manager->settings->docks.back();
    ASSERT_TRUE(area.zone);
    EXPECT_EQ(*area.zone, DocksPageLayout::newFreeZone());
    EXPECT_FALSE(area.actionPad);
    EXPECT_EQ(model().selectedDockID(), area.id);
    // A free dock never takes an edge.
    EXPECT_EQ(titles(host->menu(ui::Query::label("Add Dock")))[3], "Left");

    // Sandboxed, only the four edges stay.
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    settle();
    EXPECT_EQ(titles(host->menu(ui::Query::label("Add Dock"))),
              (std::vector<std::string>{"Bottom (off)", "Top (off)", "Left", "Right"}));
}

TEST_F(DocksPageTest, AnActionPadOpensTheEditorSheetUntilItCloses) {
    open();
    EXPECT_FALSE(host->presentsSheet());
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Add Dock"), "Action Pad"));
    settle();
    EXPECT_TRUE(manager->settings->docks.back().actionPad);
    ASSERT_TRUE(model().actionPadEditor());
    EXPECT_TRUE(host->presentsSheet());
    model().finishActionPadEditor(false);
    settle();
    EXPECT_FALSE(host->presentsSheet());
}

TEST_F(DocksPageTest, SeveralDisplaysGetOneSubmenuEach) {
    addDisplay();
    ASSERT_EQ(state().displays().size(), 2u);
    open();
    const ui::Node *menu = host->find(ui::Query::label("Add Dock"));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> names, expected;
    for (const ui::Node &child : menu->children) {
        if (child.kind == ui::Kind::menu) {
            names.push_back(child.text());
        }
    }
    for (const DisplaySnapshot &display : state().displays()) {
        expected.push_back(model().displayName(display.uuid));
    }
    EXPECT_EQ(names, expected);
    ASSERT_NE(std::find(names.begin(), names.end(), "Studio"), names.end());
    // The native window's menu lists what the menu's own entries hold: the displays, each
    // with its edges.
    const std::optional<std::vector<ui::MenuItem>> entries =
        host->openMenu(ui::Query::label("Add Dock"));
    ASSERT_TRUE(entries);
    EXPECT_EQ(titles(*entries), expected);
    for (const ui::MenuItem &entry : *entries) {
        EXPECT_FALSE(entry.submenu.empty()) << entry.title;
    }
    host->closeMenu();
    // The submenu adds on its own display; its bottom edge is taken by the new display's dock.
    EXPECT_EQ(titles(host->menu(ui::Query::label("Studio")))[1], "Bottom (off)");
    ASSERT_TRUE(host->chooseMenuPath(ui::Query::label("Add Dock"), {"Studio", "Left"}));
    settle();
    const DockConfig added = manager->settings->docks.back();
    EXPECT_EQ(added.edge, DockEdge::left);
    EXPECT_EQ(model().displayName(added.displayUUID), "Studio");
}

TEST_F(DocksPageTest, AddDockTakesTheScaledLookWithOneDisplayAndWithSeveral) {
    // The scaled look draws its own chevron beside the title; the platform's menu draws none.
    const std::function<bool(const ui::Node &)> chevron = [&](const ui::Node &node) {
        const ui::Value *symbol = node.kind == ui::Kind::image ? node.prop("symbol") : nullptr;
        const auto *name = symbol ? std::get_if<std::string>(symbol) : nullptr;
        if (name && *name == "chevron.up.chevron.down") {
            return true;
        }
        return std::any_of(node.children.begin(), node.children.end(), chevron);
    };
    for (const bool several : {false, true}) {
        if (several) {
            addDisplay();
        }
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(::testing::Message()
                         << (several ? "two displays" : "one display") << " at " << scale);
            open(scale);
            const ui::Node *menu = host->find(ui::Query::probe("docks.menu"));
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(chevron(*menu), scale > 1);
        }
    }
    // The submenus of the displays still add, in the scaled look too.
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Studio"), "Left"));
    settle();
    EXPECT_EQ(manager->settings->docks.back().edge, DockEdge::left);
}

TEST_F(DocksPageTest, SwitchAllIsDisabledByTheUniformModeAndWithoutDocks) {
    open();
    const auto entries = [&] { return titles(DocksMenus::allDocks(manager->settingsModel())); };
    EXPECT_EQ(entries(), (std::vector<std::string>{"All Docks: The Shared List (off)",
                                                   "All Docks: A List of Their Own"}));
    std::vector<ui::MenuItem> items = DocksMenus::allDocks(manager->settingsModel());
    // Each entry's second line says what it does.
    EXPECT_EQ(items[0].subtitle, "All docks show the shared list. A change in one dock appears in "
                                 "all of them. Own lists are kept for later.");
    EXPECT_EQ(items[1].subtitle, "Every dock gets its own list – a copy of the shared list, or the "
                                 "own list it had before.");
    items[1].action();
    settle();
    EXPECT_TRUE(config(dock).usesOwnItems);
    EXPECT_EQ(entries(), (std::vector<std::string>{"All Docks: The Shared List",
                                                   "All Docks: A List of Their Own (off)"}));
    // Mixed docks enable both.
    edit([&](DockSettings &s) { s.addDock(displayUUID(), DockEdge::top); });
    EXPECT_EQ(entries(), (std::vector<std::string>{"All Docks: The Shared List",
                                                   "All Docks: A List of Their Own"}));

    const auto switchAll = [&] { return host->find(ui::Query::label("Switch All")); };
    ASSERT_NE(switchAll(), nullptr);
    EXPECT_TRUE(switchAll()->enabled);
    edit([&](DockSettings &s) {
        for (const DockConfig &d : std::vector<DockConfig>(s.docks)) {
            s.removeDock(d.id);
        }
    });
    ASSERT_NE(switchAll(), nullptr);
    EXPECT_FALSE(switchAll()->enabled);
}

TEST_F(DocksPageTest, RowsNameTheirDockAndSayWhyItIsNotShown) {
    Uuid gone, off;
    edit([&](DockSettings &s) {
        gone = *s.addDock("0000AAAA-0000-4000-8000-00000000DEAD", DockEdge::bottom);
        off = *s.addDock(displayUUID(), DockEdge::left);
        s.updateDock(off, [](DockConfig &d) {
            d.enabled = false;
            d.actionPad = true;
        });
    });
    open();
    ASSERT_NE(row(dock), nullptr);
    EXPECT_EQ(row(dock)->accessibility("value"), "Visible");
    ASSERT_NE(row(gone), nullptr);
    EXPECT_EQ(row(gone)->accessibility("value"), "Not connected");
    EXPECT_EQ(host->findAll(ui::Query::probe("docks.list.disconnected")).size(), 1u);
    ASSERT_NE(row(off), nullptr);
    const ui::Node *offRow = row(off);
    std::function<bool(const ui::Node &)> hasSymbol = [&](const ui::Node &node) {
        const auto symbol = node.props.find("symbol");
        if (symbol != node.props.end() && std::get<std::string>(symbol->second) == "eye.slash") {
            return true;
        }
        return std::any_of(node.children.begin(), node.children.end(), hasSymbol);
    };
    EXPECT_TRUE(hasSymbol(*offRow));
    EXPECT_FALSE(hasSymbol(*row(dock)));
}

TEST_F(DocksPageTest, SelectingARowSelectsAndAnnouncesClearingDoesNot) {
    Uuid second;
    edit([&](DockSettings &s) { second = *s.addDock(displayUUID(), DockEdge::top); });
    model().select(dock);
    open();
    spoken.clear();
    ASSERT_TRUE(clickRow(second));
    settle();
    EXPECT_EQ(model().selectedDockID(), second);
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_NE(spoken.front().find(state().dockLabel(config(second))), std::string::npos);

    // The row's context menu removes that row's dock, not the selected one.
    ASSERT_NE(row(dock), nullptr);
    ASSERT_TRUE(host->chooseMenuPath(*row(dock), {"Remove"}));
    settle();
    EXPECT_FALSE(manager->settings->dock(dock));
    EXPECT_TRUE(manager->settings->dock(second));
}

// The page shown twice over one model, as the settings window and the browser's page show it:
// Delete removes the selected dock from the one whose list or map has the focus, whichever was
// built last, and from no other.
TEST_F(DocksPageTest, DeleteRemovesTheSelectionOnlyWhereTheListOrTheMapHasTheFocus) {
    Uuid second;
    edit([&](DockSettings &s) { second = *s.addDock(displayUUID(), DockEdge::top); });
    model().select(second);
    // Unfolded, so that the map stays in sight with a dock selected.
    state().setArrangementCollapsed(false);
    open();
    const std::unique_ptr<ui::Host> first = std::move(host);
    open();
    const auto buildLast = [&](ui::Host &last) {
        last.invalidate();
        last.layout(size);
        app.time.runUntilIdle();
    };
    const auto pressDelete = [&](ui::Host &in) {
        in.key(platform::KeyCode::deleteKey);
        settle();
    };
    pressDelete(*host);
    EXPECT_TRUE(manager->settings->dock(second)) << "nothing has the focus";

    for (const auto &[focused, query] : {std::pair{"list", ui::Query::anchor("docks.list")},
                                         std::pair{"map", ui::Query::probe("map")}}) {
        const Uuid selected = *model().selectedDockID();
        buildLast(*first);
        ASSERT_TRUE(first->focus(query)) << focused;
        buildLast(*first);
        buildLast(*host);
        pressDelete(*host);
        EXPECT_TRUE(manager->settings->dock(selected)) << focused << " focused in the other";
        pressDelete(*first);
        EXPECT_FALSE(manager->settings->dock(selected)) << focused;
        model().select(dock);
        settle();
    }
}

// A click on a row focuses the list, as a pointer's click on a list does, so that the Delete
// key then removes the dock chosen.
TEST_F(DocksPageTest, AClickOnARowGivesTheListTheFocusForTheDeleteKey) {
    Uuid second;
    edit([&](DockSettings &s) { second = *s.addDock(displayUUID(), DockEdge::top); });
    model().select(dock);
    open();
    host->key(platform::KeyCode::deleteKey);
    settle();
    EXPECT_TRUE(manager->settings->dock(dock));
    ASSERT_TRUE(clickRow(second));
    settle();
    host->key(platform::KeyCode::deleteKey);
    settle();
    EXPECT_FALSE(manager->settings->dock(second));
    EXPECT_TRUE(manager->settings->dock(dock));
}

TEST_F(DocksPageTest, RemovalAsksFirstWheneverAListOfItsOwnWouldGo) {
    struct Case {
        const char *name;
        bool usesOwn;
        bool keptSet;
        bool keptItems;
        bool asks;
    };
    const Case cases[] = {{"shared", false, false, false, false},
                          {"own list", true, true, false, true},
                          {"kept empty list", false, true, false, false},
                          {"kept list with items", false, true, true, true}};
    for (const Case &c : cases) {
        DockConfig d = config(dock);
        d.usesOwnItems = c.usesOwn;
        d.ownTabs = OwnTabs::uninitialized();
        if (c.keptSet) {
            DockLayout layout;
            if (c.keptItems) {
                layout.items.push_back(DockItem::app("/Applications/Notes.app"));
            }
            d.ownTabs = OwnTabs::initialized(DockConfig::singleTabSet(layout));
        }
        EXPECT_EQ(SettingsModelState::removalAsksFirst(d), c.asks) << c.name;
        EXPECT_EQ(RemoveDockButton::title(d, model()), c.asks ? "Remove…" : "Remove") << c.name;
    }
    EXPECT_EQ(RemoveDockButton::title(std::nullopt, model()), "Remove");
    EXPECT_FALSE(RemoveDockButton::isAvailable(std::nullopt));
    EXPECT_EQ(RemoveDockButton::help(std::nullopt), "Select a dock in the overview first.");
    EXPECT_NE(RemoveDockButton::help(config(dock)).find("Delete key"), std::string::npos);

    // A dock that went back to the shared list keeps its list: removing it asks.
    edit([&](DockSettings &s) {
        s.updateDock(dock, [](DockConfig &d) {
            DockLayout layout;
            layout.items.push_back(DockItem::app("/Applications/Notes.app"));
            d.ownTabs = OwnTabs::initialized(DockConfig::singleTabSet(layout));
        });
    });
    model().select(dock);
    open();
    const ui::Node *button = host->find(ui::Query::probe("docks.remove"));
    ASSERT_NE(button, nullptr);
    // The header's button has the destructive role.
    std::function<bool(const ui::Node &)> destructive = [&](const ui::Node &node) {
        const ui::Value *flag = node.kind == ui::Kind::button ? node.prop("destructive") : nullptr;
        return (flag && std::get<bool>(*flag)) ||
               std::any_of(node.children.begin(), node.children.end(), destructive);
    };
    EXPECT_TRUE(destructive(*button));
    ASSERT_TRUE(host->click(ui::Query::label("Remove…")));
    settle();
    EXPECT_TRUE(manager->settings->dock(dock));
    ASSERT_TRUE(model().confirmation());
    model().confirmation()->action();
    settle();
    EXPECT_FALSE(manager->settings->dock(dock));
    // Nothing selected: the button is there but does nothing.
    EXPECT_FALSE(host->click(ui::Query::label("Remove")));
}

TEST_F(DocksPageTest, TheEmptyStateHelpsToAddTheFirstDockOnTheMainDisplay) {
    std::vector<DisplaySnapshot> displays(2);
    displays[0].uuid = "A";
    displays[1].uuid = "B";
    EXPECT_EQ(DocksPageLayout::firstDockDisplay(displays)->uuid, "A");
    displays[1].isMain = true;
    EXPECT_EQ(DocksPageLayout::firstDockDisplay(displays)->uuid, "B");
    EXPECT_FALSE(DocksPageLayout::firstDockDisplay({}));

    // Docks, none selected: the tips and no add button.
    model().select(std::nullopt);
    open();
    ASSERT_NE(host->find(ui::Query::probe("inspector.empty")), nullptr);
    EXPECT_TRUE(host->find(ui::Query::text("No dock selected")));
    EXPECT_TRUE(host->find(ui::Query::label("Move")) || host->find(ui::Query::text("Move")));
    EXPECT_FALSE(host->find(ui::Query::text("No dock yet")));

    edit([&](DockSettings &s) { s.removeDock(dock); });
    EXPECT_TRUE(host->find(ui::Query::text("No dock yet")));
    EXPECT_FALSE(host->find(ui::Query::text("Move")));
    const std::string add =
        "Add a Dock at the Bottom of “" + model().displayName(state().displays()[0].uuid) + "”";
    ASSERT_TRUE(host->click(ui::Query::label(add)));
    settle();
    ASSERT_EQ(manager->settings->docks.size(), 1u);
    EXPECT_EQ(manager->settings->docks[0].edge, DockEdge::bottom);
    EXPECT_EQ(model().selectedDockID(), manager->settings->docks[0].id);
    EXPECT_FALSE(host->find(ui::Query::probe("inspector.empty")));
    EXPECT_TRUE(host->find(ui::Query::probe("inspector.viewport")));
}

TEST_F(DocksPageTest, TheDefaultsRowOpensAndSaysSo) {
    open();
    const auto row = [&] { return host->find(ui::Query::anchor("For all docks (Defaults)")); };
    ASSERT_NE(row(), nullptr);
    EXPECT_TRUE(host->find(ui::Query::probe("docks.defaults")));
    const bool before = state().appearanceDefaultsExpanded();
    EXPECT_EQ(row()->accessibility("value"), before ? "Expanded" : "Collapsed");
    ASSERT_TRUE(host->click(ui::Query::anchor("For all docks (Defaults)")));
    settle();
    EXPECT_EQ(state().appearanceDefaultsExpanded(), !before);
    EXPECT_EQ(row()->accessibility("value"), before ? "Collapsed" : "Expanded");
}

// The selected dock's inspector is far taller than the window: it scrolls inside the row, which
// reaches the page's bottom edge, and the list stands beside it from the row's top.
TEST_F(DocksPageTest, TheListAndTheInspectorFillTheHeightTheOverviewLeaves) {
    state().select(dock);
    for (const bool collapsed : {true, false}) {
        state().setArrangementCollapsed(collapsed);
        open();
        const ui::Node *list = host->find(ui::Query::anchor("docks.list"));
        const ui::Node *inspector = host->find(ui::Query::anchor("inspector.viewport"));
        ASSERT_TRUE(list && inspector) << collapsed;
        const Rect l = list->placedFrame;
        const Rect i = inspector->placedFrame;
        EXPECT_NEAR(l.minY(), i.minY(), 1e-6) << collapsed;
        EXPECT_NEAR(l.maxY(), size.height, 1e-6) << collapsed;
        EXPECT_NEAR(i.maxY(), size.height, 1e-6) << collapsed;
        // The inspector's own content runs on below the window, where its form scrolls.
        const ui::Node *header = host->find(ui::Query::probe("inspector.options"));
        ASSERT_NE(header, nullptr);
        EXPECT_GT(header->placedFrame.maxY(), size.height) << collapsed;
    }
}

TEST_F(DocksPageTest, TheHeadersControlsStackAboveAQuarterStepOfTextScale) {
    for (const double scale : {1.25, 1.3}) {
        open(scale);
        const ui::Node *menu = host->find(ui::Query::label("Add Dock"));
        const ui::Node *remove = host->find(ui::Query::probe("docks.remove"));
        ASSERT_TRUE(menu && remove);
        const bool column = remove->placedFrame.minY() >= menu->placedFrame.maxY();
        EXPECT_EQ(column, scale > 1.25) << scale;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
