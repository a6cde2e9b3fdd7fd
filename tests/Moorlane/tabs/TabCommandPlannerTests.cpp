// Planning the tab commands against the settings: the common checks, each command's own rules,
// the questions before a tab is removed, the size check, and the selection patch both ways.
#include "Moorlane/tabs/TabCommand.h"

#include "Moorlane/tiles/TabCopy.h"
#include "core/model/TabError.h"
#include "core/settings/SettingsEncoding.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/tabs/TabSets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = TabError::Kind;

// One dock on the shared set, showing its first tab, and a second dock.
struct Tabs {
    SimulatedApplication app;
    DockSettings settings;
    Uuid dockID = Uuid::random();
    Uuid otherID = Uuid::random();

    // The default docks are cleared so that docks[0] is `dockID` and docks[1] is `otherID`, which
    // the tests index directly. Neither is given a selection: the first tab shows although
    // selectedSharedTabID is unset.
    explicit Tabs(const std::vector<std::string> &names) {
        settings.sharedTabs = testing::tabSetNamed(names);
        settings.docks.clear();
        settings.docks.push_back(DockConfig({.id = dockID, .displayUUID = "A"}));
        settings.docks.push_back(DockConfig({.id = otherID, .displayUUID = "B"}));
    }
    const DockTabSet &set() const { return settings.sharedTabs; }
    Uuid tab(std::size_t i) const { return set().tabs.at(i).id; }
    // Built from the settings as they are at the call, so plan() stays current after a test edits
    // them. A test of stale content has to keep an older context and call the planner itself.
    RenderContext context() const {
        const auto shown = settings.shownTab(dockID);
        return {settings.context(shown->setID, shown->tabID, ArrangementScope::current(),
                                 StoreIdentity::unboundSource(), 0),
                dockID, 0};
    }
    TabCommandPlanner::Plan plan(const TabCommand &command, bool confirmed = false) const {
        return TabCommandPlanner::plan(command, settings, context(), confirmed, TabNaming{});
    }
    // Takes the settings as an argument so that a plan's candidate can be listed as well as the
    // starting state. Tabs owned by a dock are not included.
    std::vector<std::string> names(const DockSettings &s) const {
        std::vector<std::string> out;
        for (const DockTab &t : s.sharedTabs.tabs) {
            out.push_back(t.name);
        }
        return out;
    }
};

// Gives nullopt when nothing is thrown, which then fails the comparison with an expected kind. An
// exception other than TabError passes through and fails the test by itself.
std::optional<Kind> errorOf(const std::function<void()> &run) {
    try {
        run();
    } catch (const TabError &error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(TabCommandPlanner, CommonChecks) {
    Tabs tabs({"One", "Two"});
    const RenderContext good = tabs.context();

    // Only the dock identifier is changed; the content part stays current, so the missing dock is
    // the sole reason for the error.
    RenderContext noDock = good;
    noDock.dockID = Uuid::random();
    EXPECT_EQ(errorOf([&] {
                  TabCommandPlanner::plan(TabCommand::create(), tabs.settings, noDock, false, {});
              }),
              Kind::missingDock);

    // Another tab selected since the context was made.
    DockSettings moved = tabs.settings;
    // The kept context names the first tab while this copy shows the second. The change is made on
    // a copy so that the later checks start from untouched settings.
    moved.docks[0].selectedSharedTabID = tabs.tab(1);
    EXPECT_EQ(
        errorOf([&] { TabCommandPlanner::plan(TabCommand::create(), moved, good, false, {}); }),
        Kind::staleContent);

    // A mirroring dock is refused before anything else is looked at.
    DockSettings mirroring = tabs.settings;
    mirroring.docks[0].mirrorsSystemDock = true;
    // This context is stale too, and would give staleContent if that check came first; getting the
    // refusal instead fixes the order of the two.
    RenderContext stale = good;
    stale.content.tabID = Uuid::random();
    EXPECT_THROW(TabCommandPlanner::plan(TabCommand::create(), mirroring, stale, false, {}),
                 TabCommandRefusal);

    DockSettings ownless = tabs.settings;
    // The dock now claims tabs of its own, but none were set up. The answer is missingSet and not
    // staleContent, although the context was made for the shared set.
    ownless.docks[0].usesOwnItems = true;
    EXPECT_EQ(
        errorOf([&] { TabCommandPlanner::plan(TabCommand::create(), ownless, good, false, {}); }),
        Kind::missingSet);
}

TEST(TabCommandPlanner, RenameColorAndRunningApps) {
    Tabs tabs({"One", "Two"});
    // `holds` is null exactly where `changes` is false. Blanks give “Tab 1” because the number
    // comes from the renamed tab's own position, the first.
    const struct {
        const char *name;
        TabCommand command;
        bool changes;
        std::function<bool(const DockTab &)> holds;
    } cases[] = {
        {"rename", TabCommand::rename("  Mail "), true,
         [](const DockTab &t) { return t.name == "Mail"; }},
        {"rename to blanks gives the automatic name", TabCommand::rename(" \n"), true,
         [](const DockTab &t) { return t.name == "Tab 1"; }},
        {"rename to its own name", TabCommand::rename("One"), false, nullptr},
        {"colour", TabCommand::setColor(TabColor::mint), true,
         [](const DockTab &t) { return t.color == TabColor::mint; }},
        {"no colour stays none", TabCommand::setColor(std::nullopt), false, nullptr},
        {"running apps", TabCommand::setRunningApps(RunningAppsChoice::off), true,
         [](const DockTab &t) { return t.runningApps == RunningAppsChoice::off; }},
        {"running apps unchanged", TabCommand::setRunningApps(RunningAppsChoice::inherit), false,
         nullptr},
    };
    for (const auto &c : cases) {
        const auto plan = tabs.plan(c.command);
        // Comparing whole settings also covers the revision: renaming “One” to “One” must not
        // count as an edit, or the candidate would differ.
        EXPECT_EQ(plan.candidate == tabs.settings, !c.changes) << c.name;
        EXPECT_FALSE(plan.selectionOnly) << c.name;
        if (c.holds) {
            const DockTab &after = plan.candidate.sharedTabs.tabs[0];
            EXPECT_TRUE(c.holds(after)) << c.name;
            // The revision goes up once for a real change, from 0 to 1 here.
            EXPECT_EQ(after.contentRevision, 1u) << c.name;
        }
    }
}

TEST(TabCommandPlanner, Move) {
    Tabs tabs({"One", "Two", "Three"});
    // The argument is the final index, not a gap between tabs: moving “One” from 0 to 2 shifts
    // “Two” and “Three” one place left. With three tabs the valid range is 0 to 2.
    EXPECT_EQ(tabs.names(tabs.plan(TabCommand::move(2)).candidate),
              (std::vector<std::string>{"Two", "Three", "One"}));
    EXPECT_TRUE(tabs.plan(TabCommand::move(0)).candidate == tabs.settings);
    // The first value is one past the last index and the second is below zero, so both ends of the
    // range are tried.
    for (const std::int64_t bad : {std::int64_t{3}, std::int64_t{-1}}) {
        // Caught by hand and not through errorOf() because the path is checked as well: it repeats
        // the rejected index, as in “tabs[3]” or “tabs[-1]”.
        try {
            tabs.plan(TabCommand::move(bad));
            ADD_FAILURE() << bad;
        } catch (const TabError &error) {
            EXPECT_EQ(error.kind(), Kind::invalidStructure);
            EXPECT_EQ(error.path(), "tabs[" + std::to_string(bad) + "]");
        }
    }
}

TEST(TabCommandPlanner, SelectAndThePatchBothWays) {
    Tabs tabs({"One", "Two"});
    const auto plan = tabs.plan(TabCommand::select(tabs.tab(1)));
    // An assertion that stops the test, since the patch is dereferenced right after it.
    ASSERT_TRUE(plan.selectionOnly);
    ASSERT_TRUE(plan.selectionPatch);
    // The first tab was shown without a stored selection, so the patch must record “none” and not
    // the first tab's identifier. Otherwise undoing it would leave a selection that was not there
    // before.
    EXPECT_EQ(plan.selectionPatch->before, std::nullopt);
    EXPECT_EQ(plan.candidate.docks[0].selectedSharedTabID, tabs.tab(1));
    // Reversing a patch whose dock had no selection clears the field again.
    EXPECT_TRUE(plan.selectionPatch->applied(plan.candidate, true) == tabs.settings);

    // Selecting the tab already shown leaves nothing to switch, so the plan is not marked as a
    // selection.
    EXPECT_FALSE(tabs.plan(TabCommand::select(tabs.tab(0))).selectionOnly);
    EXPECT_EQ(errorOf([&] { tabs.plan(TabCommand::select(Uuid::random())); }), Kind::missingTab);
    // A patch is tied to the set it was made for. Applied to a dock that shows another set it must
    // fail, not write an identifier foreign to that set.
    TabSelectionPatch other = *plan.selectionPatch;
    other.setID = Uuid::random();
    EXPECT_EQ(errorOf([&] { other.applied(tabs.settings, false); }), Kind::missingSet);
}

TEST(TabCommandPlanner, CreateAndDuplicate) {
    Tabs tabs({"One", "Two"});
    // A group with a member, plus a separator, gives the copy identifiers to renew on two levels.
    tabs.settings.sharedTabs.tabs[0].layout.items = {
        DockItem::group("G", {DockItem::app("/A.app")}), DockItem::separator()};
    tabs.settings.sharedTabs.tabs[0].color = TabColor::teal;

    const auto created = tabs.plan(TabCommand::create());
    // The new tab goes right after the shown one, not to the end, while its number comes from the
    // count: two tabs exist, so it is “Tab 3”.
    EXPECT_EQ(tabs.names(created.candidate), (std::vector<std::string>{"One", "Tab 3", "Two"}));
    // The created tab is also selected, at index 1 where it was inserted.
    EXPECT_EQ(created.candidate.docks[0].selectedSharedTabID,
              created.candidate.sharedTabs.tabs[1].id);

    // Planning leaves the settings alone, so this starts again from the two original tabs and the
    // copy is at index 1 as well.
    const auto copied = tabs.plan(TabCommand::duplicate());
    const DockTab &copy = copied.candidate.sharedTabs.tabs[1];
    const DockTab &original = tabs.set().tabs[0];
    EXPECT_EQ(copy.name, "One copy");
    EXPECT_EQ(copy.color, TabColor::teal);
    // The copy starts its own revision count instead of taking over that of its source.
    EXPECT_EQ(copy.contentRevision, 0u);
    ASSERT_EQ(copy.layout.items.size(), 2u);
    // Fresh identifiers are needed for the group and for the member inside it; renewing only the
    // top level would leave two members sharing one.
    EXPECT_NE(copy.layout.items[0].id, original.layout.items[0].id);
    EXPECT_NE(copy.layout.items[0].groupMembers()[0].id,
              original.layout.items[0].groupMembers()[0].id);

    // The two sides of the limit: 11 tabs grow to 12 and pass, 12 would grow to 13 and are
    // refused.
    for (const std::size_t count : {std::size_t{11}, std::size_t{12}}) {
        // Parentheses are needed here: they select the constructor that repeats “T” `count` times.
        Tabs full(std::vector<std::string>(count, "T"));
        for (const TabCommand &command : {TabCommand::create(), TabCommand::duplicate()}) {
            try {
                const auto plan = full.plan(command);
                // Reached only if the plan succeeded, so accepting a thirteenth tab fails here,
                // just as refusing the twelfth fails in the handler.
                EXPECT_EQ(count, 11u);
                EXPECT_EQ(plan.candidate.sharedTabs.tabs.size(), 12u);
            } catch (const TabError &error) {
                EXPECT_EQ(count, 12u);
                EXPECT_EQ(error.kind(), Kind::capacityExceeded);
                EXPECT_EQ(error.path(), "tabs");
                EXPECT_EQ(error.limit(), 12);
                // The error reports the size the set would have had, 13, and not the 12 tabs
                // present.
                EXPECT_EQ(error.actual(), 13);
            }
        }
    }
}

TEST(TabCommandPlanner, RemoveAsksThenMovesEveryDockToTheSuccessor) {
    Tabs tabs({"One", "Two", "Three"});
    // A lone tab is an error straight away, even without confirmation, so no question is asked
    // about a removal that cannot happen.
    EXPECT_EQ(errorOf([] { Tabs({"Only"}).plan(TabCommand::remove()); }), Kind::lastTab);

    // The primary tab asks even when empty.
    const auto asked = tabs.plan(TabCommand::remove());
    ASSERT_TRUE(asked.question);
    // With a question pending the candidate equals the input, so storing it by mistake removes
    // nothing. The removal itself comes from planning again with `confirmed` set.
    EXPECT_TRUE(asked.candidate == tabs.settings);
    EXPECT_EQ(asked.question->title, "Remove the tab “One”?");
    // The last argument is the number of items lost, 0 for this empty tab; “Two” is the tab that
    // takes over.
    EXPECT_EQ(asked.question->message, TabCopy::removePrimaryMessage("One", "Two", 0));
    EXPECT_EQ(asked.question->confirmTitle, "Remove Tab");

    const auto removed = tabs.plan(TabCommand::remove(), true);
    EXPECT_FALSE(removed.question);
    EXPECT_EQ(tabs.names(removed.candidate), (std::vector<std::string>{"Two", "Three"}));
    // Removing the primary tab must name another one, or the set would point at a tab it no longer
    // has. The next tab takes both the primary role and the dock's selection.
    EXPECT_EQ(removed.candidate.sharedTabs.primaryTabID, tabs.tab(1));
    EXPECT_EQ(removed.candidate.docks[0].selectedSharedTabID, tabs.tab(1));

    // A non-primary tab asks only when it holds items; the other dock that showed it follows.
    Tabs second({"One", "Two", "Three"});
    // Both docks show the last tab. It has no tab after it, so the one before, index 1, has to
    // take over for both.
    second.settings.docks[0].selectedSharedTabID = second.tab(2);
    second.settings.docks[1].selectedSharedTabID = second.tab(2);
    const auto quiet = second.plan(TabCommand::remove());
    EXPECT_FALSE(quiet.question);
    EXPECT_EQ(quiet.candidate.docks[0].selectedSharedTabID, second.tab(1));
    EXPECT_EQ(quiet.candidate.docks[1].selectedSharedTabID, second.tab(1));
    // Even a lone separator counts as content: the same removal that was silent a moment ago now
    // asks, with a count of 1.
    second.settings.sharedTabs.tabs[2].layout.items = {DockItem::separator()};
    const auto full = second.plan(TabCommand::remove());
    ASSERT_TRUE(full.question);
    EXPECT_EQ(full.question->message, TabCopy::removeMessage("Three", 1));
}

TEST(TabCommandPlanner, ACommandThatOutgrowsTheFileIsRefused) {
    Tabs tabs({"One", "Two"});
    // Long paths fill the document to 100 bytes below 4 MiB: a new tab no longer fits, a name
    // 50 bytes longer still does. Groups first (the members of two sets), then single files.
    std::string folder;
    // Nineteen components of 200 letters and a slash make 3,819 bytes, so each path is long while
    // no single component exceeds 200.
    for (int i = 0; i < 19; ++i) {
        folder += "/" + std::string(200, static_cast<char>('a' + i));
    }
    std::size_t made = 0;
    // The running number makes each path different, so no entry repeats another.
    const auto app = [&] { return DockItem::app(folder + "/" + std::to_string(made++) + ".app"); };
    DockConfig &other = tabs.settings.docks[1];
    other.usesOwnItems = true;
    other.ownTabs = OwnTabs::initialized(DockSettings::singleSharedTabSet(DockLayout()));
    // These point into the tabs of both docks' sets. Appending items is fine, but adding a tab or
    // a dock while filling could move the lists and leave the pointers dangling.
    std::vector<DockItem> *lists[] = {&tabs.settings.sharedTabs.tabs[1].layout.items,
                                      &other.ownTabs.set()->tabs[0].layout.items};
    const auto size = [&] { return SettingsEncoding::encodedSize(tabs.settings); };
    const auto group = [&] {
        std::vector<DockItem> members;
        // Sixty members of more than 3,819 bytes come to over 229,000 bytes per group, so few
        // groups are needed.
        for (int m = 0; m < 60; ++m) {
            members.push_back(app());
        }
        return DockItem::group("G", std::move(members));
    };
    // Encoding 4 MiB is slow under the sanitizers: sizes are measured a few times and the
    // growth per entry estimated from them.
    const std::int64_t empty = size();
    for (int g = 0; g < 10; ++g) {
        lists[0]->push_back(group());
    }
    std::int64_t now = size();
    const std::int64_t perGroup = (now - empty) / 10;
    // `now` is an estimate here. The spare 300,000 bytes, more than the paths of one group, absorb
    // its error so that the loop does not overshoot.
    while (now + perGroup + 300000 < SettingsEncoding::maxFileSize) {
        lists[1]->push_back(group());
        now += perGroup;
    }
    // Measured afresh, because the estimate from the loop above is not exact enough for the finer
    // steps that follow.
    now = size();
    lists[0]->push_back(app());
    const std::int64_t perApp = size() - now;
    now += perApp;
    while (now + perApp + 4200 < SettingsEncoding::maxFileSize) {
        lists[0]->push_back(app());
        now += perApp;
    }
    // The last entries are added against true sizes. The margin of 4,200 exceeds the roughly 3,830
    // bytes of one path, leaving a remainder that the final file can fill.
    while (size() + 4200 < SettingsEncoding::maxFileSize) {
        lists[0]->push_back(app());
    }
    // A last file whose path takes up exactly what is left.
    lists[0]->push_back(DockItem{.id = Uuid::random(), .kind = DockItemKind::file, .path = "/p"});
    // The placeholder path “/p” is already part of size(), so `extra` is just the number of
    // characters still to append.
    const std::int64_t extra = SettingsEncoding::maxFileSize - 100 - size();
    ASSERT_GE(extra, 0);
    std::string path = "/p";
    for (std::int64_t i = 0; i < extra; ++i) {
        // A slash at i = 199, 399 and so on keeps components within 200 characters: the first is
        // the initial “p” plus 199 more.
        path += i % 200 == 199 ? '/' : 'p';
    }
    lists[0]->back().path = path;
    // Confirms that each appended character took one byte in the encoding; otherwise the two
    // checks below would not sit on either side of the limit.
    ASSERT_EQ(size(), SettingsEncoding::maxFileSize - 100);

    // “One” and 50 letters make 53, and 50 more bytes fit into the 100 left free.
    EXPECT_EQ(tabs.plan(TabCommand::rename("One" + std::string(50, 'x')))
                  .candidate.sharedTabs.tabs[0]
                  .name.size(),
              53u);
    // A further tab needs more than the 100 bytes left. Any exception satisfies this check; its
    // type is not fixed here.
    EXPECT_ANY_THROW(tabs.plan(TabCommand::create()));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
