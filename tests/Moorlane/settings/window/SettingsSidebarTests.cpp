// The settings sidebar over a running manager's settings model: its four parts and their probes,
// the page list (order, sections, badges, choosing a page), the query choosing between page list
// and hits, and the keyboard flow between the search field and the hit list, Command-K included.
#include "Moorlane/settings/window/SettingsSidebar.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/settings/shell/SidebarRowTitle.h"
#include "Moorlane/settings/window/SidebarSearch.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/Image.h"
#include "platform/input/KeyCodes.h"
#include "platform/system/AppBundle.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "updates/UpdateChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::KeyCode;

// Depth-first search that tests the node itself before its children and returns the first match,
// or null. The pointer leads into the given tree, so it must not be used once that tree is rebuilt
// or destroyed.
const ui::Node *findKind(const ui::Node &node, ui::Kind kind) {
    if (node.kind == kind) {
        return &node;
    }
    for (const ui::Node &child : node.children) {
        if (const ui::Node *found = findKind(child, kind)) {
            return found;
        }
    }
    return nullptr;
}

// Appends rows in tree order and does not look inside a row once it has found one. The vector is
// not cleared first, so callers pass an empty one.
void collectRows(const ui::Node &node, std::vector<const ui::Node *> &rows) {
    if (node.kind == ui::Kind::listRow) {
        rows.push_back(&node);
        return;
    }
    for (const ui::Node &child : node.children) {
        collectRows(child, rows);
    }
}

// A row without a tag gives an empty string, which then shows up in the compared lists instead of
// being dropped.
std::string tagOf(const ui::Node &row) {
    const ui::Value *tag = row.prop("tag");
    return tag ? std::get<std::string>(*tag) : std::string();
}

// The tags of each section of a page list, in order.
std::vector<std::vector<std::string>> sectionTags(const ui::Node &list) {
    std::vector<const ui::Node *> sections;
    // Stops at a section just as collectRows stops at a row, so a nested section would count as
    // part of the outer one.
    const std::function<void(const ui::Node &)> collect = [&](const ui::Node &node) {
        if (node.kind == ui::Kind::listSection) {
            sections.push_back(&node);
            return;
        }
        for (const ui::Node &child : node.children) {
            collect(child);
        }
    };
    collect(list);
    std::vector<std::vector<std::string>> tags;
    for (const ui::Node *section : sections) {
        std::vector<const ui::Node *> rows;
        collectRows(*section, rows);
        // The group is added before its rows are read, so a section without rows appears as an
        // empty group and still counts.
        tags.emplace_back();
        for (const ui::Node *row : rows) {
            tags.back().push_back(tagOf(*row));
        }
    }
    return tags;
}

// A row that lacks the property counts as unselected.
bool isSelected(const ui::Node &row) {
    const ui::Value *selected = row.prop("selected");
    return selected && std::get<bool>(*selected);
}

// Hosts the sidebar alone over a running manager's settings model. Tests act through the host or
// the model's state, call settle(), then compare row tags: page names while pages are listed, hit
// ids while a query is. open() has to run before the helpers, because they dereference host.
class SettingsSidebarTest : public ManagerFixture {
  protected:
    void SetUp() override {
        startOnSharedTabs();
        model = manager->settingsModel();
        ASSERT_TRUE(model);
    }
    // The probe's switch and frames are static, so without this a test that turns it on would
    // leave them to the next one.
    void TearDown() override { LayoutProbe::reset(); }

    // The scale reaches the view through the environment and the model's state is left alone, so a
    // test of another size sets both. A second call replaces the host, and with it the view's
    // focus and query.
    ui::Host &open(double textScale = 1) {
        host = std::make_unique<ui::Host>(
            // As the window's sidebar column holds it.
            ui::Node(SettingsSidebar{model})
                .frame(260, 700)
                .environment(settingsTextScaleKey(), textScale),
            app.time.mainLoop(), *app.record->fonts);
        settle();
        return *host;
    }
    void settle() {
        // Pending changes are applied before the layout, and the second run takes whatever the
        // layout itself queued, so callers see a tree at rest.
        app.time.runUntilIdle();
        host->layout({260, 700});
        app.time.runUntilIdle();
    }
    const ui::Node &list() {
        // The same probe marks the list of pages and the list of hits, so rowTags() and
        // selectedTags() serve both.
        const ui::Node *found = host->find(ui::Query::probe("settings.sidebar.list"));
        EXPECT_TRUE(found);
        return *found;
    }
    std::vector<std::string> rowTags() {
        std::vector<const ui::Node *> rows;
        collectRows(list(), rows);
        std::vector<std::string> tags;
        for (const ui::Node *row : rows) {
            tags.push_back(tagOf(*row));
        }
        return tags;
    }
    // Returns every selected row instead of the first, so a comparison with a single tag also
    // proves that nothing else is selected.
    std::vector<std::string> selectedTags() {
        std::vector<const ui::Node *> rows;
        collectRows(list(), rows);
        std::vector<std::string> tags;
        for (const ui::Node *row : rows) {
            if (isSelected(*row)) {
                tags.push_back(tagOf(*row));
            }
        }
        return tags;
    }
    const ui::Query field = ui::Query::label("Search settings");
    // A missing field or an unset focus handler reads as not focused.
    bool fieldFocused() {
        const ui::Node *node = host->find(field);
        return node && node->handlers->isFocused && node->handlers->isFocused();
    }
    bool listFocused() {
        const ui::Node &node = list();
        return node.handlers && node.handlers->isFocused && node.handlers->isFocused();
    }
    // "?" stands for a field or text that was not found, so that it cannot pass for an emptied
    // query.
    std::string query() {
        const ui::Node *node = host->find(field);
        const ui::Value *value = node ? node->prop("text") : nullptr;
        return value ? std::get<std::string>(*value) : std::string("?");
    }
    // Text is added to what the field holds: typing " \t" and then "icon size" leaves " \ticon
    // size".
    void type(const std::string &text) {
        ASSERT_TRUE(host->type(field, text));
        settle();
    }
    // Drops the host's answer on whether the key was taken. A test that needs it calls host->key
    // itself, as the Escape checks do.
    void key(std::uint16_t code) {
        host->key(code);
        settle();
    }
    // Past the model's check for a repeated jump.
    void later() { app.time.advance(2); }

    std::shared_ptr<SettingsModel> model;
    std::unique_ptr<ui::Host> host;
};

TEST_F(SettingsSidebarTest, ItShowsBrandFieldPagesAndUndoBarWithOneRowPerOfferedPage) {
    // Turned on before open() so that the first layout already records its frames.
    LayoutProbe::setEnabled(true);
    open();
    for (const char *probe :
         {"settings.sidebar.brand", "settings.sidebar.list", "settings.sidebar.undo"}) {
        SCOPED_TRACE(probe);
        EXPECT_TRUE(host->find(ui::Query::probe(probe)));
        // Finding the node shows it carries the probe; the count shows that the layout also
        // recorded a frame for it.
        EXPECT_TRUE(LayoutProbe::frames().count(probe));
    }
    EXPECT_TRUE(host->find(ui::Query::text("Moorlane")));
    // The application's icon, as the workspace shows the running bundle, at 28 points.
    const ui::Node *brand = host->find(ui::Query::probe("settings.sidebar.brand"));
    ASSERT_NE(brand, nullptr);
    std::vector<const ui::Node *> pictures;
    const std::function<void(const ui::Node &)> collect = [&](const ui::Node &node) {
        if (node.picture) {
            pictures.push_back(&node);
        }
        for (const ui::Node &child : node.children) {
            collect(child);
        }
    };
    collect(*brand);
    // Exactly one picture, so the size checks below cannot be reading some other image in the
    // brand row.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->placedFrame.size, (Size{28, 28}));
    const auto icon = app.record->workspace->icon(app.record->bundle->bundlePath());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(pictures[0]->picture->size(), icon->size());
    EXPECT_TRUE(host->find(field));
    EXPECT_TRUE(host->find(ui::Query::label("Undo the last change")));
    EXPECT_TRUE(host->find(ui::Query::label("Redo the change")));

    // Automation is offered: it stands alone in the second section.
    EXPECT_EQ(rowTags(), (std::vector<std::string>{"docks", "behaviour", "windows", "presets",
                                                   "systemDock", "general", "automation"}));
    EXPECT_EQ(sectionTags(list()),
              (std::vector<std::vector<std::string>>{
                  {"docks", "behaviour", "windows", "presets", "systemDock", "general"},
                  {"automation"}}));
    // An assistive client hears the two sections as two groups of rows.
    std::vector<std::size_t> groupSizes;
    const std::function<void(const std::vector<ui::AccessibleNode> &)> groups =
        [&](const std::vector<ui::AccessibleNode> &elements) {
            for (const ui::AccessibleNode &element : elements) {
                // The traits must be exactly the one group trait; an element with a further trait
                // is not counted. The search goes on into the children either way, so nested
                // groups would add sizes of their own.
                if (element.traits ==
                    std::vector<ui::AccessibilityTrait>{ui::AccessibilityTrait::group}) {
                    groupSizes.push_back(element.children.size());
                }
                groups(element.children);
            }
        };
    groups(host->accessibilityElements());
    // The sizes match the two sections above: six pages, then automation alone.
    EXPECT_EQ(groupSizes, (std::vector<std::size_t>{6, 1}));
    for (const SettingsPage page : model->state().pages()) {
        EXPECT_TRUE(
            host->find(ui::Query::probe("settings.sidebar.title." + std::string(rawValue(page)))))
            << rawValue(page);
    }
    // From top to bottom.
    const ProbeFrames frames = LayoutProbe::frames();
    // Each part may overlap the next by a point at most, which leaves room for rounding.
    EXPECT_LT(frames.at("settings.sidebar.brand").maxY(),
              frames.at("settings.sidebar.list").minY() + 1);
    EXPECT_LE(frames.at("settings.sidebar.list").maxY(),
              frames.at("settings.sidebar.undo").minY() + 1);
    // 700 is the height the host is laid out at, so the undo bar sits on the bottom edge.
    EXPECT_NEAR(frames.at("settings.sidebar.undo").maxY(), 700, 1);
}

TEST_F(SettingsSidebarTest, ChoosingARowShowsItsPageAndTheSelectionFollowsThePage) {
    open();
    EXPECT_EQ(selectedTags(), std::vector<std::string>{"docks"});
    ASSERT_TRUE(host->click(ui::Query::probe("settings.sidebar.title.presets")));
    settle();
    EXPECT_EQ(model->state().page(), SettingsPage::presets);
    EXPECT_EQ(selectedTags(), std::vector<std::string>{"presets"});
    // The page changes without a click here, so the selection must come from the state and not
    // from the last row clicked.
    model->state().setPage(SettingsPage::general);
    settle();
    EXPECT_EQ(selectedTags(), std::vector<std::string>{"general"});
}

TEST_F(SettingsSidebarTest, BadgesFollowTheTextSizeWhileBrandAndFieldKeepTheirs) {
    // The badge sizes fit 16 + 6 × scale: 1.5 gives 16 + 9 = 25, and 2 gives 16 + 12 = 28.
    const struct {
        double scale;
        double badge;
    } cases[] = {{1, 22}, {1.5, 25}, {2, 28}};
    // Heights from the previous round. They are empty in the first round, where value_or makes
    // each height compare with itself; from the second on, a change of height fails.
    std::optional<double> brandHeight, fieldHeight;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(SettingsSidebar::badgeSize(c.scale), c.badge);
        // The state and the environment are given the same scale, since open() sets only the
        // latter.
        model->state().setTextScale(c.scale);
        open(c.scale);
        std::vector<const ui::Node *> rows;
        collectRows(list(), rows);
        ASSERT_FALSE(rows.empty());
        // The first shape found in a row is its badge.
        const ui::Node *badge = findKind(*rows.front(), ui::Kind::shape);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->placedFrame.size, (Size{c.badge, c.badge}));
        const double brand =
            host->find(ui::Query::probe("settings.sidebar.brand"))->placedFrame.size.height;
        const double fieldHigh = host->find(field)->placedFrame.size.height;
        EXPECT_EQ(brand, brandHeight.value_or(brand));
        EXPECT_EQ(fieldHigh, fieldHeight.value_or(fieldHigh));
        brandHeight = brand;
        fieldHeight = fieldHigh;
    }
}

TEST_F(SettingsSidebarTest, WithoutAutomationThePageListHasOneSectionAndNoRowForAPageNotShown) {
    const std::vector<SettingsPage> pages{SettingsPage::docks, SettingsPage::behaviour,
                                          SettingsPage::general};
    std::vector<SettingsPage> chosen;
    // The list is built straight from its inputs, without a host. The selected page, appearance,
    // is not among the offered pages, so no row may be marked, and without automation there is no
    // second section.
    const ui::Node list = SettingsSidebar::pageList(
        {pages, SettingsPage::appearance, 1, {}, [&](SettingsPage p) { chosen.push_back(p); }});
    std::vector<const ui::Node *> rows;
    collectRows(list, rows);
    std::vector<std::string> tags;
    for (const ui::Node *row : rows) {
        tags.push_back(tagOf(*row));
        EXPECT_FALSE(isSelected(*row));
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"docks", "behaviour", "general"}));
    EXPECT_EQ(sectionTags(list),
              (std::vector<std::vector<std::string>>{{"docks", "behaviour", "general"}}));
    // The row's action is called directly, as there is no host to click in. Index 1 is behaviour,
    // and the callback must receive that page.
    rows[1]->handlers->action();
    EXPECT_EQ(chosen, std::vector<SettingsPage>{SettingsPage::behaviour});
}

TEST(SettingsSidebarQuery, OnlySpacesAndTabsKeepThePageList) {
    // Blank means spaces and tabs alone. The last query is a no-break space in UTF-8, which is
    // neither, so it brings up the hits.
    const struct {
        const char *query;
        bool hits;
    } cases[] = {{"", false},     {" ", false},     {" \t ", false},
                 {" icon", true}, {"icon\t", true}, {"\xC2\xA0", true}};
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsSidebar::showsHits(c.query), c.hits) << '"' << c.query << '"';
    }
}

TEST_F(SettingsSidebarTest, ABlankQueryKeepsThePagesAndALeadingSpaceSearchesAsTyped) {
    open();
    host->focus(field);
    type(" \t");
    EXPECT_EQ(rowTags().front(), "docks");
    // Added after the blanks already typed. The search below gets the same untrimmed text, so the
    // list must match what the query finds as typed.
    type("icon size");
    EXPECT_EQ(query(), " \ticon size");
    const std::vector<SettingsSearchEntry> hits =
        settingsSearchResults(*model, " \ticon size", UpdateChecker::shared());
    ASSERT_FALSE(hits.empty());
    const std::vector<std::string> tags = rowTags();
    ASSERT_FALSE(tags.empty());
    // A hit's row carries the hit's id as its tag, where a page's row carries the page's name.
    EXPECT_EQ(tags.front(), hits.front().id());
    // The label joins the hit's title and the name of its page, which tells apart hits with like
    // titles on different pages.
    EXPECT_TRUE(host->find(ui::Query::label(hits.front().title + ", Docks")));
}

TEST_F(SettingsSidebarTest, ReturnJumpsToTheFirstHitAndTypingClearsThePick) {
    open();
    host->focus(field);
    type("tour");
    key(KeyCode::returnKey);
    EXPECT_EQ(model->state().page(), SettingsPage::general);
    ASSERT_TRUE(model->state().jumpRequest());
    EXPECT_EQ(model->state().jumpRequest()->title, "Tour of the settings");
    // Return picks the hit while the focus stays in the field, so typing can go on.
    EXPECT_EQ(selectedTags().size(), 1u);
    EXPECT_TRUE(fieldFocused());
    EXPECT_FALSE(listFocused());
    // The query becomes "tour " and the pick is dropped, although the word searched for is the
    // same.
    type(" ");
    EXPECT_TRUE(selectedTags().empty());
}

TEST_F(SettingsSidebarTest, ClickingAHitPicksItAndGoesToItsPage) {
    open();
    type("presets");
    // The expected hit is taken from the search itself, so the test does not depend on its title
    // or rank. Hits may belong to other pages, hence the search for the first one on presets.
    const std::vector<SettingsSearchEntry> hits =
        settingsSearchResults(*model, "presets", UpdateChecker::shared());
    const auto onPresets = std::find_if(
        hits.begin(), hits.end(), [](const SettingsSearchEntry &e) { return e.page == "presets"; });
    ASSERT_NE(onPresets, hits.end());
    ASSERT_TRUE(host->click(ui::Query::label(onPresets->title + ", Presets")));
    settle();
    EXPECT_EQ(model->state().page(), SettingsPage::presets);
    EXPECT_EQ(selectedTags(), std::vector<std::string>{onPresets->id()});
    // Picking a hit leaves the query, and so the list of hits, in place.
    EXPECT_EQ(query(), "presets");
}

TEST_F(SettingsSidebarTest, AQueryWithoutHitsChangesNothingOnReturnOrDown) {
    open();
    // A page other than the initial docks, so that a jump or a reset to the start would be
    // noticed.
    model->state().setPage(SettingsPage::presets);
    host->focus(field);
    type("qqzzxx");
    EXPECT_TRUE(host->find(ui::Query::text("No Results for “qqzzxx”")));
    key(KeyCode::returnKey);
    key(KeyCode::downArrow);
    EXPECT_EQ(model->state().page(), SettingsPage::presets);
    EXPECT_FALSE(model->state().jumpRequest());
    EXPECT_TRUE(fieldFocused());
    EXPECT_EQ(query(), "qqzzxx");
}

TEST_F(SettingsSidebarTest, DownEntersTheHitsAndUpOrEscapeLeaveThem) {
    open();
    host->focus(field);
    type("icon");
    // Down does three things at once: it moves the focus into the list, picks the first hit and
    // asks for the jump to it.
    key(KeyCode::downArrow);
    EXPECT_TRUE(listFocused());
    EXPECT_FALSE(fieldFocused());
    EXPECT_EQ(selectedTags().size(), 1u);
    EXPECT_EQ(selectedTags().front(), rowTags().front());
    EXPECT_TRUE(model->state().jumpRequest());

    // Up on the first hit: back in the field, the query and its hits kept.
    key(KeyCode::upArrow);
    EXPECT_TRUE(fieldFocused());
    EXPECT_FALSE(listFocused());
    EXPECT_EQ(query(), "icon");
    EXPECT_FALSE(rowTags().empty());
    // The first row is not the docks page, so the list still shows hits and has not gone back to
    // pages.
    EXPECT_NE(rowTags().front(), "docks");

    // Escape in the hits: the query emptied, the pages back, focus in the field.
    later();
    key(KeyCode::downArrow);
    ASSERT_TRUE(listFocused());
    key(KeyCode::escape);
    EXPECT_EQ(query(), "");
    EXPECT_EQ(rowTags().front(), "docks");
    EXPECT_TRUE(fieldFocused());

    // Escape in a field with text empties it; in an empty one it is not taken.
    type("dock");
    // Called on the host directly because the answer matters here: true while there is text to
    // empty, false once the field is empty.
    EXPECT_TRUE(host->key(KeyCode::escape));
    settle();
    EXPECT_EQ(query(), "");
    EXPECT_FALSE(host->key(KeyCode::escape));
}

TEST_F(SettingsSidebarTest, CommandKFocusesTheFieldFromAnywhereTheHitsIncluded) {
    open();
    EXPECT_FALSE(fieldFocused());
    // Stands in for the shortcut: the test raises the request in the state and sends no key.
    model->state().requestSearchFocus();
    settle();
    EXPECT_TRUE(fieldFocused());

    // The second half starts from the hit list, where the focus has to be taken away from the list
    // and the query kept.
    type("icon");
    key(KeyCode::downArrow);
    ASSERT_TRUE(listFocused());
    model->state().requestSearchFocus();
    settle();
    EXPECT_TRUE(fieldFocused());
    EXPECT_FALSE(listFocused());
    EXPECT_EQ(query(), "icon");
}

TEST_F(SettingsSidebarTest, WithTheModelGoneItShowsNoPagesAndDoesNothing) {
    std::weak_ptr<SettingsModel> gone;
    {
        // The only owner goes at the end of the block, so `gone` has expired before the sidebar is
        // built.
        auto orphan = std::make_shared<SettingsModel>();
        gone = orphan;
    }
    // Built by hand, because open() would pass the fixture's living model.
    host =
        std::make_unique<ui::Host>(SettingsSidebar{gone}, app.time.mainLoop(), *app.record->fonts);
    settle();
    // rowTags() goes through list(), so the list itself must still be there, only without rows.
    EXPECT_TRUE(rowTags().empty());
    host->focus(field);
    type("icon");
    key(KeyCode::returnKey);
    // The field still takes text with no model behind it, and the query simply finds nothing.
    EXPECT_TRUE(host->find(ui::Query::text("No Results for “icon”")));
}

TEST(SidebarRowTitleColour, TheStrongTitleReadsOnTheSelectionOrTurnsBlack) {
    // Symmetric, and the linear part of the sRGB curve ends at 0.04045.
    const platform::Color a{0.04, 0.2, 0.6, 1}, b{0.9, 0.85, 0.3, 1};
    EXPECT_DOUBLE_EQ(contrastRatio(a, b), contrastRatio(b, a));
    const platform::Color dim{0.04, 0.04, 0.04, 1};
    // With equal channels the luminance equals one linearised channel. 0.04 lies on the linear
    // part, so it is 0.04 / 12.92, about 0.0031, and the ratio comes to about 1.062.
    EXPECT_NEAR(contrastRatio(dim, platform::Color::black()), (0.04 / 12.92 + 0.05) / 0.05, 1e-12);
    const struct {
        platform::Color selection;
        platform::Color expected;
    } cases[] = {
        {{0.0, 0.35, 0.8, 1}, platform::Color::white()}, // contrast about 6.5
        {{0.3, 0.6, 1.0, 1}, platform::Color::black()},  // about 2.9
    };
    for (const auto &c : cases) {
        // White is the title asked for in both cases. It is kept at the higher contrast and gives
        // way to black at the lower, so the limit lies between the two.
        EXPECT_EQ(sidebarSelectionText(platform::Color::white(), c.selection), c.expected);
    }
}

// A selected row's title is white on the selection whether or not the list has the focus, in
// either appearance, as the dock list's rows; an unselected one is in the label colour.
TEST(SidebarRowTitleColour, ASelectedTitleIsWhiteOnTheSelectionFocusedOrNot) {
    // These tests have no fixture, so this one makes its own application for the main loop and
    // fonts.
    SimulatedApplication app;
    for (const platform::Appearance scheme :
         {platform::Appearance::light, platform::Appearance::dark}) {
        for (const bool selected : {false, true}) {
            for (const bool focused : {false, true}) {
                ui::Host host(
                    ui::Node(SidebarRowTitle{"Docks", selected, focused}).colorScheme(scheme),
                    app.time.mainLoop(), *app.record->fonts);
                // The colour the title is given, on the node that carries it.
                const ui::Modifier *ink = nullptr;
                const std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
                    if (const ui::Modifier *own = node.modifier(ui::ModifierKind::foreground)) {
                        // Keeps the first foreground met from the top down, so a colour set
                        // further inside does not replace it.
                        ink = ink ? ink : own;
                    }
                    for (const ui::Node &child : node.children) {
                        walk(child);
                    }
                };
                walk(host.tree());
                ASSERT_NE(ink, nullptr);
                const double red = std::get<double>(ink->props.at("red"));
                // Blue is read as well as red, since a colour with full red alone could otherwise
                // pass for white.
                const double blue = std::get<double>(ink->props.at("blue"));
                SCOPED_TRACE(::testing::Message()
                             << "dark " << (scheme == platform::Appearance::dark) << " selected "
                             << selected << " focused " << focused);
                if (selected) {
                    EXPECT_EQ(red, 1);
                    EXPECT_EQ(blue, 1);
                } else {
                    // The label colour is light on dark and dark on light, so red is 1 in the dark
                    // appearance and 0 in the light one, whatever the focus.
                    EXPECT_EQ(red, scheme == platform::Appearance::dark ? 1 : 0);
                }
            }
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
