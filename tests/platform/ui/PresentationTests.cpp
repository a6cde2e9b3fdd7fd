// Presenting on the tree: sheets that follow an identity, alerts with fields whose buttons act
// before the dismissal, menus with submenus, sections and pickers chosen by path, the open menu,
// and pointer menus through the menu host.
#include "platform/input/Menus.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::MenuScript;
using platform::sim::SimulatedFonts;
using platform::sim::SimulatedMenuHost;
using platform::sim::VirtualTime;

// The clock moves when a test runs it, so rebuilds happen at known points: a test changes
// something, calls invalidate if the host cannot know of it, and then runs the loop until idle.
struct PresentationFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

// Both closures share ownership of the value, so the binding stays usable however long the tree
// lives. Setting just stores the value and tells no host, which is why tests that change such a
// value call invalidate themselves.
template <class T> Binding<T> bind(std::shared_ptr<T> value) {
    return {[value] { return *value; }, [value](T now) { *value = std::move(now); }};
}

// A sheet for the document `item` holds, with a counter kept as the sheet's own state.
Node documentSheet(std::shared_ptr<std::optional<std::string>> item) {
    // The document's name is its identity. The component inside has the same key, "editor", for
    // any document, so it is the identity that keeps the counters of two documents apart. The
    // button's label joins name and count, which lets a test read both with one query.
    return vstack({}, text("page"),
                  sheet<std::string>(
                      bind(item), [](const std::string &name) { return name; },
                      [](const std::string &name) {
                          return component("editor", [name](Context &ctx) {
                              State<int> edits = ctx.state<int>("edits", 0);
                              return button(name + " " + std::to_string(edits.get()),
                                            [edits]() mutable { edits.set(edits.get() + 1); })
                                  .anchor("edit");
                          });
                      }));
}

TEST_F(PresentationFixture, ASheetFollowsItsItemAndANewIdentityStartsAfresh) {
    // The item lives outside the host's state, so writing to it does not cause a rebuild.
    auto item = std::make_shared<std::optional<std::string>>();
    Host host(component("page", [item](Context &) { return documentSheet(item); }), time.mainLoop(),
              fonts);
    EXPECT_FALSE(host.presentsSheet());

    *item = "Notes";
    host.invalidate();
    time.runUntilIdle();
    ASSERT_TRUE(host.presentsSheet());
    // Two clicks without a rebuild in between must count as two. The handler reads the state when
    // it runs; a count captured at build time would make both clicks store 1.
    host.click(Query::anchor("edit"));
    host.click(Query::anchor("edit"));
    time.runUntilIdle();
    EXPECT_NE(host.find(Query::label("Notes 2")), nullptr);

    // The same item kept across rebuilds keeps the sheet's state.
    host.invalidate();
    time.runUntilIdle();
    EXPECT_NE(host.find(Query::label("Notes 2")), nullptr);

    // Another one replaces the sheet and what it kept.
    *item = "Mail";
    host.invalidate();
    time.runUntilIdle();
    EXPECT_NE(host.find(Query::label("Mail 0")), nullptr);
    EXPECT_EQ(host.find(Query::label("Notes 2")), nullptr);

    *item = std::nullopt;
    host.invalidate();
    time.runUntilIdle();
    EXPECT_FALSE(host.presentsSheet());
    *item = "Notes";
    host.invalidate();
    time.runUntilIdle();
    // The same name as at the start, yet the count is back at 0: neither the replacement by "Mail"
    // nor the dismissal left the old counter behind.
    EXPECT_NE(host.find(Query::label("Notes 0")), nullptr) << "dismissed, its state went";
}

TEST_F(PresentationFixture, AnAlertButtonReadsItsFieldBeforeTheDismissalClearsIt) {
    // Starts out true, so the alert is there from the first build without an invalidate.
    auto presented = std::make_shared<bool>(true);
    auto name = std::make_shared<std::string>();
    auto heard = std::make_shared<std::vector<std::string>>();
    // As a caller does: dismissing the alert also empties its field.
    Binding<bool> shown{[presented] { return *presented; },
                        [presented, name, heard](bool now) {
                            // Writes the dismissal into the same list as the button actions, which
                            // makes their order visible.
                            heard->push_back(now ? "shown" : "dismissed");
                            *presented = now;
                            if (!now) {
                                // This is what makes the order matter: if the dismissal came
                                // first, the action would find an empty name and record "rename "
                                // with nothing after it.
                                name->clear();
                            }
                        }};
    Node root = component("page", [=](Context &) {
        return vstack(
            {}, text("page"),
            alert(shown, "Rename the group", "Choose a new name.", {{"Name", bind(name)}},
                  {{"Rename", [name, heard] { heard->push_back("rename " + *name); }},
                   {"Cancel", [heard] { heard->push_back("cancel"); }, AlertRole::cancel}})
                .anchor("alert"));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({400, 300});
    ASSERT_TRUE(host.presentsSheet());
    // Typing writes through the binding at once; the check below does not run the loop first.
    EXPECT_TRUE(host.type(Query::label("Name"), "Work"));
    EXPECT_EQ(*name, "Work");
    EXPECT_TRUE(host.click(Query::label("Rename")));
    // Action and dismissal have both happened by the time click returns, in that order.
    EXPECT_EQ(*heard, (std::vector<std::string>{"rename Work", "dismissed"}));
    EXPECT_TRUE(name->empty());
    // The flag is already false, but it is a plain value outside the host, so the alert leaves the
    // tree with the next rebuild.
    host.invalidate();
    time.runUntilIdle();
    EXPECT_FALSE(host.presentsSheet());

    // The keys take the same way: Return the default button, Escape the cancel one.
    heard->clear();
    *presented = true;
    host.invalidate();
    time.runUntilIdle();
    EXPECT_TRUE(host.type(Query::label("Name"), "Home"));
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    *presented = true;
    host.invalidate();
    time.runUntilIdle();
    // Return has dismissed the alert, so it was presented again before this key. The cancel button
    // also runs its own action first and is then followed by the dismissal.
    EXPECT_TRUE(host.key(platform::KeyCode::escape));
    EXPECT_EQ(*heard,
              (std::vector<std::string>{"rename Home", "dismissed", "cancel", "dismissed"}));
}

// A menu of every kind of entry; what ran is written to `ran`.
std::vector<MenuItem> sampleMenu(std::shared_ptr<std::vector<std::string>> ran,
                                 std::shared_ptr<std::string> size) {
    // Makes an action that appends one word. It copies both the list's pointer and the word,
    // because the items outlive this function.
    const auto run = [ran](std::string what) { return [ran, what] { ran->push_back(what); }; };
    return {
        MenuItem{.title = "Open", .action = run("open"), .image = "doc", .subtitle = "In a tab"},
        menuDivider(),
        menuSection("Arrange", {MenuItem{.title = "Left", .action = run("left"), .checked = true},
                                MenuItem{.title = "Right", .action = run("right")}}),
        submenu("More", {MenuItem{.title = "Zoom", .action = run("zoom")},
                         submenu("Deeper", {MenuItem{.title = "Bottom", .action = run("bottom")}}),
                         MenuItem{.title = "Locked", .action = run("locked"), .enabled = false}}),
        pickerMenu("Size", bind(size), {{"s", "Small"}, {"l", "Large"}}),
    };
}

TEST_F(PresentationFixture, MenuEntriesAreChosenByTheirPathThroughSubmenusAndSections) {
    // The list records which actions ran, and the string is the picker's selection, starting at
    // "s".
    auto ran = std::make_shared<std::vector<std::string>>();
    auto size = std::make_shared<std::string>("s");
    Host host(menu("Actions", sampleMenu(ran, size)).anchor("menu"), time.mainLoop(), fonts);
    // A path names titles from the top level down and must end at an enabled entry that can be
    // chosen. "More" alone ends at a submenu, "Locked" is disabled, and "Open" has no submenu to
    // go on into.
    const struct {
        std::vector<std::string> path;
        bool chosen;
        const char *ran;
    } cases[] = {
        {{"Open"}, true, "open"},
        // A section's entries stand at the level of the section.
        {{"Right"}, true, "right"},
        {{"Arrange", "Right"}, false, ""},
        {{"More", "Zoom"}, true, "zoom"},
        {{"More", "Deeper", "Bottom"}, true, "bottom"},
        {{"More"}, false, ""},
        {{"More", "Locked"}, false, ""},
        {{"More", "Missing"}, false, ""},
        {{"Open", "Zoom"}, false, ""},
        {{}, false, ""},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so that a refused path is seen to run nothing and an accepted one
        // is not mistaken for an earlier one.
        ran->clear();
        EXPECT_EQ(host.chooseMenuPath(Query::anchor("menu"), c.path), c.chosen) << c.ran;
        EXPECT_EQ(ran->empty() ? "" : ran->front(), std::string(c.ran));
    }
    // The path uses the title shown, "Large", while the binding receives the value behind it, "l".
    host.chooseMenuPath(Query::anchor("menu"), {"Size", "Large"});
    EXPECT_EQ(*size, "l");

    // The tree holds every entry with what it shows.
    const Node *root = host.find(Query::anchor("menu"));
    // The five items of the sample become eight entries on one level, since the section is
    // flattened into a header, its two entries and a divider after them.
    std::vector<std::string> shown;
    for (const Node &entry : root->children) {
        // A divider has no text, so its line ends with the space added here, and the expected
        // strings have it too.
        std::string line = std::string(kindName(entry.kind)) + " " + entry.text();
        for (const char *flag : {"checked", "header"}) {
            // Tests that the property is there, not its value: "Left" has "checked", while "Right"
            // has no such property.
            if (entry.prop(flag)) {
                line += std::string(" ") + flag;
            }
        }
        if (const Value *subtitle = entry.prop("subtitle")) {
            line += " / " + std::get<std::string>(*subtitle);
        }
        shown.push_back(line);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "text Open / In a tab", "divider ", "text Arrange header",
                         "text Left checked", "text Right", "divider ", "menu More", "menu Size"}));
    const Node *deeper = host.find(Query::label("More"));
    ASSERT_NE(deeper, nullptr);
    // The submenu's entries are "Zoom", "Deeper" and "Locked", so index 2 is the disabled one.
    EXPECT_FALSE(deeper->children[2].enabled);
    // The picker's entries show its selection as it was at the build.
    const Node *sizes = host.find(Query::label("Size"));
    // The selection is "l" by now, but nothing has rebuilt the tree, so "Small" still has the
    // mark.
    EXPECT_TRUE(sizes->children[0].prop("checked"));
    EXPECT_FALSE(sizes->children[1].prop("checked"));
}

TEST_F(PresentationFixture, AnOpenMenuShowsItsSubmenusAndClosesBeforeAChoiceRuns) {
    auto ran = std::make_shared<std::vector<std::string>>();
    auto size = std::make_shared<std::string>("s");
    // The action of "Check" needs the host, and the host is built from the items. The action
    // therefore refers to this pointer, which is filled in once the host exists and before
    // anything can be chosen.
    Host *hostSeen = nullptr;
    // Has three outcomes: empty if the action did not run, true if the menu was still open, and
    // false, as expected, if it had closed first.
    auto openWhileRunning = std::make_shared<std::optional<bool>>();
    std::vector<MenuItem> items = sampleMenu(ran, size);
    items.push_back(MenuItem{.title = "Check", .action = [&hostSeen, openWhileRunning] {
                                 *openWhileRunning = hostSeen->openedMenu().has_value();
                             }});
    Host host(vstack({}, text("page"), menu("Actions", items).anchor("menu")), time.mainLoop(),
              fonts);
    hostSeen = &host;
    EXPECT_FALSE(host.openMenu(Query::anchor("menu"), {"Open"}).has_value())
        << "an entry without a submenu opens nothing";
    EXPECT_FALSE(host.openedMenu().has_value());

    // Returns the entries of the last submenu on the path, here the single "Bottom", while
    // openedMenu gives the path itself.
    const auto deeper = host.openMenu(Query::anchor("menu"), {"More", "Deeper"});
    ASSERT_TRUE(deeper.has_value());
    ASSERT_EQ(deeper->size(), 1u);
    EXPECT_EQ(deeper->front().title, "Bottom");
    EXPECT_EQ(host.openedMenu(), (std::vector<std::string>{"More", "Deeper"}));
    // Paths here start at the top of the menu even with a submenu open, so "More" has to be named
    // again.
    EXPECT_FALSE(host.chooseInOpenMenu({"More", "Locked"}));
    EXPECT_TRUE(host.openedMenu().has_value()) << "a refused choice leaves the menu open";
    EXPECT_TRUE(host.chooseInOpenMenu({"More", "Deeper", "Bottom"}));
    EXPECT_EQ(*ran, (std::vector<std::string>{"bottom"}));
    EXPECT_FALSE(host.openedMenu().has_value());

    // Without a path the menu opens at its top level, and openedMenu has a value then too.
    ASSERT_TRUE(host.openMenu(Query::anchor("menu")).has_value());
    EXPECT_TRUE(host.chooseInOpenMenu({"Check"}));
    EXPECT_EQ(*openWhileRunning, std::optional<bool>(false));
    // "Open" is an entry that could be chosen, so the refusal comes from the menu being closed
    // after the last choice.
    EXPECT_FALSE(host.chooseInOpenMenu({"Open"})) << "nothing is open any more";
}

TEST_F(PresentationFixture, APointerMenuPopsUpThroughTheMenuHostDismissedUnlessScripted) {
    auto ran = std::make_shared<std::vector<std::string>>();
    auto size = std::make_shared<std::string>("s");
    SimulatedMenuHost menus(time.mainLoop());
    // Two kinds of menu in one window: a context menu on the text, given as a function that makes
    // its items, and a pull-down whose items are given directly. Both have an entry "Open", so the
    // pull-down records a different word to show which one ran.
    Host host(
        vstack({}, text("Dock").frame(200, 40).contextMenu([ran, size] {
            return sampleMenu(ran, size);
        }),
               menu("Actions", {MenuItem{.title = "Open",
                                         .action = [ran] { ran->push_back("pull-down open"); }}})),
        time.mainLoop(), fonts);
    host.layout({200, 100});
    EXPECT_FALSE(host.popUpMenu({10, 10})) << "no menu host yet";
    // The function turns window points into the menu host's coordinates. The offsets are large and
    // unequal, so a point left unconverted, or with x and y swapped, would not pass: 10, 10
    // becomes 1010, 510.
    host.setMenuHost(&menus, [](Point p) { return Point{p.x + 1000, p.y + 500}; });
    // The text's frame is 40 high, so y 10 falls on it and y 90 is well past it.
    EXPECT_FALSE(host.popUpMenu({10, 90})) << "nothing there has a menu";

    // Unscripted, the menu closes at once with no choice.
    EXPECT_TRUE(host.popUpMenu({10, 10}));
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].at, (Point{1010, 510}));
    // popUpMenu answers whether a menu was shown. It is true here although nothing was chosen.
    EXPECT_FALSE(menus.shown()[0].chosen.has_value());
    EXPECT_TRUE(ran->empty());

    // The platform's menu carries the tree's entries.
    const platform::Menu &shown = *menus.shown()[0].menu;
    std::vector<std::string> lines;
    // Turns each item into a line with marks for what it carries, so that one comparison covers
    // title, state, subtitle and submenu size. The separators and the section's header are
    // disabled, and "More" counts its three entries, the locked one included.
    for (const auto &item : shown.items) {
        std::string line = item->separator ? "---" : item->title;
        line += item->enabled ? "" : " (off)";
        line += item->state == platform::MenuItemState::on ? " (on)" : "";
        line += item->subtitle ? " / " + *item->subtitle : "";
        line += item->submenu ? " >" + std::to_string(item->submenu->items.size()) : "";
        lines.push_back(line);
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Open / In a tab", "--- (off)", "Arrange (off)",
                                        "Left (on)", "Right", "--- (off)", "More >3", "Size >2"}));

    // The script has to be given before the pop-up, because the choice is made while popUpMenu
    // runs.
    menus.play(MenuScript().choose({"More", "Deeper", "Bottom"}));
    EXPECT_TRUE(host.popUpMenu({10, 10}));
    // Exactly one entry: the earlier unscripted pop-up added nothing.
    EXPECT_EQ(*ran, (std::vector<std::string>{"bottom"}));

    // A pull-down opens under its button.
    menus.play(MenuScript().choose({"Open"}));
    const Rect button = host.find(Query::label("Actions"))->placedFrame;
    EXPECT_TRUE(host.popUpMenu({button.midX(), button.midY()}));
    // The menu is placed at the button's lower left corner, converted like any other point, and
    // not where the pointer was, in the middle of the button.
    EXPECT_EQ(menus.shown().back().at, (Point{button.minX() + 1000, button.maxY() + 500}));
    EXPECT_EQ(ran->back(), "pull-down open");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
