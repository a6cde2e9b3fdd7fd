// Addresses of the tab a dock shows: when they stay valid, when they go stale, how a render
// context follows its dock, and the message each failed tab edit gives.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/InsertionTargets.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/model/TabError.h"
#include "core/store/SettingsStore.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

// Drives the manager with a real dock list and checks which held addresses it still accepts. The
// tests take a ContentContext or RenderContext, change the settings through insert() or apply(),
// and then present the old address again. The fixture's dock must show a tab before a test starts,
// and the helpers turn thrown TabErrors and logged notices into values that can be compared. The
// derived fixture adds two more tabs to the same dock, so that switching, deferring and blocking a
// selection can be told apart. Order matters throughout: an address describes the state at the
// moment it was taken.
class TabAddresses : public ManagerFixture {
  protected:
    void SetUp() override {
        hideSystemDock();
        start();
        reconcile();
        // Fatal on purpose: front() on an empty dock list in the next step would be undefined
        // behaviour.
        ASSERT_FALSE(manager->settings->docks.empty());
        dock = manager->settings->docks.front().id;
        // The first dock of a first run may mirror the macOS Dock; these tests edit its list.
        if (!manager->shownContent(dock)) {
            ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.setUsesOwnItems(false, dock); }));
        }
        ASSERT_TRUE(manager->shownContent(dock));
    }
    // Hands a complete changed copy to the manager, which lets a test choose the kind of change.
    // The kind matters: after an edit an old address can still be followed, after an
    // automaticReplacement it cannot. The copy is normalized first, so a change callback may leave
    // details for normalize() to settle.
    void apply(const std::function<void(DockSettings &)> &change,
               SettingsChange kind = SettingsChange::edit) {
        DockSettings next = manager->settings.value();
        change(next);
        next.normalize();
        manager->applyChecked(next, true, kind);
    }
    // Returns the kind of the TabError that fn throws, or nullopt if it throws nothing. An
    // exception of another type is not caught here and fails the test by itself.
    std::optional<TabError::Kind> kindOf(const std::function<void()> &fn) {
        try {
            fn();
        } catch (const TabError &error) {
            return error.kind();
        }
        return std::nullopt;
    }
    // Returns the notice added by this one rejection. Comparing the log size before and after
    // keeps an older notice from being taken for the new one; an empty string means the rejection
    // was silent, as expected for a dock that mirrors the system Dock.
    std::string reported(const std::exception_ptr &error, std::optional<Uuid> at) {
        const std::size_t before = manager->noticeLog->size();
        manager->reportTabRejection(error, at);
        return manager->noticeLog->size() == before ? "" : manager->noticeLog->back().text;
    }

    Uuid dock;
};

TEST_F(TabAddresses, AnEditOfTheTabMakesItsAddressStaleAndFollowingFindsTheNewRevision) {
    const ContentContext before = manager->contentContext(dock);
    EXPECT_NO_THROW(manager->validate(before));
    ASSERT_TRUE(
        manager->insert({DockItem::app("/opt/New.app", "new")}, before, std::nullopt, dock));
    // The insertion above used this same address successfully, so one address is good for one edit
    // of the tab.
    EXPECT_EQ(kindOf([&] { manager->validate(before); }), TabError::Kind::staleContent);
    const auto followed = manager->following(before);
    ASSERT_TRUE(followed);
    // One insertion counts as exactly one revision, and following() carries the address over that
    // step.
    EXPECT_EQ(followed->contentRevision, before.contentRevision + 1);
    EXPECT_NO_THROW(manager->validate(*followed));
    // A stale address changes nothing.
    const DockSettings kept = manager->settings.value();
    // insert() does not throw on a stale address as validate() does: it returns false and leaves a
    // notice.
    EXPECT_FALSE(manager->insert({DockItem::separator()}, before, std::nullopt, dock));
    EXPECT_EQ(manager->settings.value(), kept);
    EXPECT_EQ(noticeTexts().back(), "This tab changed in the meantime, so nothing was changed. "
                                    "Look at the tab again, then try once more.");
}

TEST_F(TabAddresses, AnotherDocumentOrAReplacedArrangementInvalidatesEveryAddress) {
    const ContentContext before = manager->contentContext(dock);
    // A whole stored state put back, even one that brings the same tabs.
    apply(
        [](DockSettings &s) {
            // Flips a dock property that has nothing to do with the tab's items, so the address
            // fails because of the kind of change and not because its content differs.
            s.docks.front().autohide = !s.docks.front().autohide.value_or(false);
        },
        SettingsChange::automaticReplacement);
    EXPECT_EQ(kindOf([&] { manager->validate(before); }), TabError::Kind::replacedArrangement);
    // Unlike after an edit, there is no successor to find, even though the same tabs are back.
    EXPECT_FALSE(manager->following(before));

    // A fresh address is needed, since the first one is already invalid for another reason and
    // would hide the effect of the new document ID.
    const ContentContext second = manager->contentContext(dock);
    DockSettings foreign = manager->settings.value();
    foreign.documentID = Uuid::random();
    manager->applyChecked(foreign, false, SettingsChange::external);
    EXPECT_EQ(kindOf([&] { manager->validate(second); }), TabError::Kind::wrongDocument);
    EXPECT_FALSE(manager->insert({DockItem::trash()}, second, std::nullopt, dock));
    EXPECT_EQ(noticeTexts().back(),
              "The settings were replaced in the meantime – by a preset, an import, “Undo” or "
              "another program – so nothing was changed. Try again.");
}

TEST_F(TabAddresses, EveryRejectionHasItsMessage) {
    struct Case {
        // The error and the dock are the two arguments of reported(); text is the complete notice
        // expected, with an empty text for no notice.
        std::exception_ptr error;
        std::optional<Uuid> dock;
        std::string text;
    };
    // The count at the end is the number of items left out, not the limit: the capacity error with
    // 300 and 300 gives 1, and ListInsertionRefusal(2) gives 2.
    const std::string fullOne = "A dock list holds at most 300 items. Not added, because the list "
                                "is full: 1. Remove items you no longer need first.";
    // Shared by two causes, too many docks and a settings file that is too large.
    const std::string tooLarge =
        "That does not fit any more: the settings would become larger than Moorlane can read. "
        "Remove items or docks you no longer need, then try again.";
    const auto tab = [](TabError::Kind kind) {
        return std::make_exception_ptr(TabError::of(kind));
    };
    // For capacity errors the path picks the message: an items path gives the full-list text,
    // "tabs" names the limit of 32, and "docks" reads as settings that are too large. For
    // invalidStructure, "tabs[3]" and "selection" read as a tab that changed meanwhile, while
    // "sets.id" below falls through to the generic text.
    const Case cases[] = {
        {std::make_exception_ptr(TabError::capacityExceeded("docks[0].items", 300, 300)), dock,
         fullOne},
        {std::make_exception_ptr(ListInsertionRefusal(2)), dock,
         "A dock list holds at most 300 items. Not added, because the list is full: 2. Remove "
         "items you no longer need first."},
        {std::make_exception_ptr(TabError::capacityExceeded("tabs", 32, 33)), dock,
         "A list can hold at most 32 tabs. Remove a tab you no longer need, then try again."},
        {std::make_exception_ptr(TabError::capacityExceeded("docks", 64, 65)), dock, tooLarge},
        {std::make_exception_ptr(SettingsStoreError::tooLarge(1 << 30)), dock, tooLarge},
        {tab(TabError::Kind::lastTab), dock,
         "The last tab of a list cannot be removed. You can empty it instead."},
        {tab(TabError::Kind::missingDock), dock,
         "This dock shows no tab that could be changed, so nothing was changed."},
        {tab(TabError::Kind::missingSet), std::nullopt,
         "This dock shows no tab that could be changed, so nothing was changed."},
        {tab(TabError::Kind::missingTab), dock,
         "This tab no longer exists, so nothing was changed."},
        {std::make_exception_ptr(SettingsStoreError::conflict()), dock,
         "The settings changed in another program. Your last change was not saved. The current "
         "settings have been loaded; try your change again."},
        {std::make_exception_ptr(TabCommandRefusal::mirrorsSystemDock()), std::nullopt, ""},
        // A tab position or selection planned on a menu built before another change.
        {std::make_exception_ptr(TabError::invalidStructure("tabs[3]")), dock,
         "This tab changed in the meantime, so nothing was changed. Look at the tab again, then "
         "try once more."},
        {std::make_exception_ptr(TabError::invalidStructure("selection")), dock,
         "This tab changed in the meantime, so nothing was changed. Look at the tab again, then "
         "try once more."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(reported(c.error, c.dock), c.text) << c.text;
    }
    // Whatever else failed reads as a save that did not happen.
    for (const auto &error : {tab(TabError::Kind::revisionOverflow),
                              std::make_exception_ptr(TabError::invalidStructure("sets.id"))}) {
        const std::string generic = reported(error, dock);
        // rfind with position 0 can match only at the start, so this checks the opening sentences
        // and leaves the rest of the notice open.
        EXPECT_EQ(generic.rfind("The settings could not be saved. Your change was not applied.", 0),
                  0U)
            << generic;
    }
}

TEST_F(TabAddresses, ARenderContextFollowsItsDocksSelection) {
    ASSERT_TRUE(manager->insert({DockItem::group("G", {DockItem::app("/opt/A.app", "a.b")})},
                                manager->contentContext(dock), std::nullopt, dock));
    const RenderContext render = manager->renderContext(dock);
    EXPECT_NO_THROW(manager->requireCurrent(render));
    // The member's ID is read from the stored layout, because the check below must use the ID the
    // dock really holds.
    std::optional<Uuid> member;
    for (const DockItem &item : manager->settings->layout(dock).items) {
        if (item.kind == DockItemKind::group && item.name == "G") {
            member = item.members->front().id;
        }
    }
    ASSERT_TRUE(member);
    // An item inside a group counts as shown by the dock, not just the items at the top level.
    EXPECT_TRUE(manager->stillShows(render, *member));
    EXPECT_FALSE(manager->stillShows(render, Uuid::random()));

    // An edit keeps the tab shown; refreshed() carries the new revision.
    ASSERT_TRUE(manager->insert({DockItem::app("/opt/C.app", "c")}, manager->contentContext(dock),
                                std::nullopt, dock));
    // stillShows() asks whether the dock still shows the same tab and tolerates a new revision,
    // whereas requireCurrent() rejects the context as soon as the revision moved.
    EXPECT_TRUE(manager->stillShows(render));
    EXPECT_EQ(kindOf([&] { manager->requireCurrent(render); }), TabError::Kind::staleContent);
    const auto fresh = manager->refreshed(render);
    ASSERT_TRUE(fresh);
    EXPECT_NO_THROW(manager->requireCurrent(*fresh));

    // Switching away and back moves the dock's selection generation on.
    const ContentContext shown = manager->contentContext(dock);
    DockTab other;
    other.id = Uuid::random();
    other.name = "Other";
    // The new tab goes into the shared set, and select() writes selectedSharedTabID; both affect
    // this dock only while it shows that set.
    ASSERT_EQ(manager->settings->sharedTabs.id, shown.setID);
    apply([&](DockSettings &s) { s.sharedTabs.tabs.push_back(other); });
    const auto select = [&](const Uuid &tab) {
        apply([&](DockSettings &s) {
            for (DockConfig &d : s.docks) {
                if (d.id == dock) {
                    d.selectedSharedTabID = tab;
                }
            }
        });
    };
    // Adding a tab without selecting it leaves the context valid, so the failures below come from
    // the switch alone.
    EXPECT_TRUE(manager->stillShows(*fresh));
    select(other.id);
    EXPECT_FALSE(manager->stillShows(*fresh));
    select(shown.tabID);
    // The dock shows the original tab again, yet the context stays invalid. Comparing tab IDs
    // alone would accept it here, which is why the selection generation takes part.
    EXPECT_FALSE(manager->stillShows(*fresh));
    EXPECT_EQ(kindOf([&] { manager->requireCurrent(*fresh); }), TabError::Kind::staleContent);
}

TEST_F(TabAddresses, VisibleContextsLeaveOutDocksWithoutAPanelOrATab) {
    const auto visible = manager->visibleTabContexts();
    std::size_t expected = 0;
    for (const DockConfig &d : manager->settings->docks) {
        // A dock counts when it has both a controller and shown content, which is the rule
        // visibleTabContexts() is held to.
        expected += manager->controller(d.id) && manager->shownContent(d.id) ? 1 : 0;
    }
    // Keeps the comparison below from passing trivially with zero on both sides.
    EXPECT_GT(expected, 0U);
    EXPECT_EQ(visible.size(), expected);
    // The dock under test may have no controller, and then it need not be in the result.
    EXPECT_TRUE(visible.contains(manager->contentContext(dock)) || !manager->controller(dock));
    // An unknown dock makes contentContext() throw instead of returning an empty context.
    EXPECT_EQ(kindOf([&] { (void)manager->contentContext(Uuid::random()); }),
              TabError::Kind::missingDock);
}

// A second tab in the shared set, which the first dock shows.
class TabSelection : public TabAddresses {
  protected:
    void SetUp() override {
        // The base set-up has to run first: it picks the dock and makes sure it shows a tab whose
        // ID can be read.
        TabAddresses::SetUp();
        first = manager->contentContext(dock).tabID;
        ASSERT_EQ(manager->settings->sharedTabs.id, manager->contentContext(dock).setID);
        // Appends the tabs in this order, so the list ends with third; a later test relies on that
        // when it changes the last tab. The loop runs over pointers in order to store each ID in
        // its member.
        for (Uuid *tab : {&second, &third}) {
            *tab = Uuid::random();
            apply([&](DockSettings &s) {
                DockTab added;
                added.id = *tab;
                added.name = "Tab";
                s.sharedTabs.tabs.push_back(added);
            });
        }
    }
    // Dereferences the shown tab without a check, so it may be called only while the dock shows
    // one, as SetUp() ensures.
    Uuid shown() const { return manager->settings->shownTab(dock)->tabID; }

    Uuid first, second, third;
};

TEST_F(TabSelection, AMenuDefersAndTheLaterRequestForADockWins) {
    using Request = DockManager::TabSelectionRequest;
    // Asking for the tab that is already shown still counts as selected.
    EXPECT_EQ(manager->requestTabSelection(first, dock), Request::selected);
    manager->changeMenuTracking(1);
    // This ID belongs to no dock in the settings; the request is deferred all the same.
    const Uuid otherDock = Uuid::random();
    EXPECT_EQ(manager->requestTabSelection(second, dock), Request::deferred);
    EXPECT_EQ(manager->requestTabSelection(first, otherDock), Request::deferred);
    EXPECT_EQ(manager->requestTabSelection(third, dock), Request::deferred);
    EXPECT_EQ(shown(), first);
    // One request per dock is kept. The later one for dock replaces second with third and moves
    // behind otherDock; replacing it in place would have left dock in front.
    const std::vector<std::pair<Uuid, Uuid>> expected{{otherDock, first}, {dock, third}};
    EXPECT_EQ(manager->deferredTabSelections(), expected);
    // Menu tracking is a depth, not a flag: it goes 1, 2, 1, 0 here, and the deferred selection is
    // applied only on reaching 0.
    manager->changeMenuTracking(1);
    manager->changeMenuTracking(-1);
    EXPECT_EQ(shown(), first);
    manager->changeMenuTracking(-1);
    EXPECT_EQ(shown(), third);
    // The request for the unknown dock is gone too, so nothing lingers for the next menu.
    EXPECT_TRUE(manager->deferredTabSelections().empty());

    // A drag inside the docks blocks, menu or not.
    manager->changeInternalDrag(1);
    EXPECT_EQ(manager->requestTabSelection(second, dock), Request::draggingBlocked);
    EXPECT_EQ(shown(), third);
    manager->changeInternalDrag(-1);
    EXPECT_EQ(manager->requestTabSelection(second, dock), Request::selected);
    const DockSettings kept = manager->settings.value();
    EXPECT_EQ(manager->requestTabSelection(Uuid::random(), dock), Request::notApplied);
    EXPECT_EQ(manager->settings.value(), kept);
    EXPECT_EQ(noticeTexts().back(), "This tab no longer exists, so nothing was changed.");
}

TEST_F(TabSelection, ASelectionOnlyCandidateMayChangeNothingElse) {
    const RenderContext render = manager->renderContext(dock);
    DockSettings candidate = manager->settings.value();
    candidate.docks.front().selectedSharedTabID = second;
    // Renames third while the line above selects second, so the candidate holds one permitted
    // change and one that a selection must not carry.
    candidate.sharedTabs.tabs.back().name = "Renamed";
    const DockSettings kept = manager->settings.value();
    // Caught by hand instead of with kindOf(), because the whole error is compared, including its
    // "selection" path.
    try {
        manager->applyTabCandidate(candidate, render, true);
        ADD_FAILURE() << "a rename passed as a selection";
    } catch (const TabError &error) {
        EXPECT_EQ(error, TabError::invalidStructure("selection"));
    }
    EXPECT_EQ(manager->settings.value(), kept);
    // The same rename as a tab command of its own goes through.
    manager->applyTabCandidate(candidate, render, false);
    // The same render context is accepted here because the refused attempt left the settings
    // untouched.
    EXPECT_EQ(shown(), second);
    // The render context was planned for the tab shown before.
    EXPECT_THROW(manager->applyTabCandidate(manager->settings.value(), render, true), TabError);
}

TEST_F(TabSelection, DocksShowingAnotherTabListsNewDocksButNotRemovedOnes) {
    const DockSettings before = manager->settings.value();
    DockSettings after = before;
    const auto added = after.addDock(manager->displays->front().uuid, DockEdge::left);
    ASSERT_TRUE(added);
    after.normalize();
    // The result lists docks of the second argument. A dock that exists only there counts as
    // showing another tab; with the arguments swapped the added dock looks removed and is left
    // out.
    EXPECT_EQ(DockManager::docksShowingAnotherTab(before, after), std::vector<Uuid>{*added});
    EXPECT_TRUE(DockManager::docksShowingAnotherTab(after, before).empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
