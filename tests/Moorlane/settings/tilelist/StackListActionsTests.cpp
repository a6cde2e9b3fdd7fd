// The tile-list commands through the settings model: a repeated key within 1.2 s is one undo
// step, a tile gone from the list is refused as stale; spacers and groups land before an ending
// Trash and a full list refuses them aloud; members go into a group up to its limit; a given
// context is followed, never replaced; and the one shared file chooser.
#include "Moorlane/settings/tilelist/StackListActions.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "core/model/TabError.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include "platform/desktop/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

DockItem pathItem(DockItemKind kind, std::string path) {
    DockItem item;
    item.id = Uuid::random();
    item.kind = kind;
    item.path = std::move(path);
    return item;
}

// Each test starts with the tile Atlas at the end of a shared tab's list. `tile` keeps the id that
// rename() and shownName() look for, whatever else a test puts into the list.
class StackListActionsTest : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items.push_back(tile); }));
        app.time.runUntilIdle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // Calls with the default key are candidates for one merged undo step; nullopt keeps each call
    // a step of its own. No context is given, so the edit goes to the list shown at that moment,
    // and the result is false when it was refused.
    bool rename(const std::string &name, const std::optional<std::string> &key = "name") {
        return StackListActions::update(tile.id, dock, model(), key, std::nullopt,
                                        [&](DockItem &item) { item.name = name; });
    }
    // Empty in two cases, when the tile is not in the list and when it is there without a name.
    std::optional<std::string> shownName() {
        for (const DockItem &item : manager->settings->layout(*manager->shownContent(dock)).items) {
            if (item.id == tile.id) {
                return item.name;
            }
        }
        return std::nullopt;
    }

    // Dereferences the shown context unchecked, as shownName() does, so neither may be called
    // while the dock has none.
    DockLayout shown() { return manager->settings->layout(*manager->shownContent(dock)); }
    void replaceShown(std::vector<DockItem> items) {
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items = items; }));
        app.time.runUntilIdle();
    }
    // The chooser answers `paths` (and runs `meanwhile` as if while the panel was open).
    void choose(std::vector<Path> paths, std::function<void()> meanwhile = {}) {
        // The answer and the callback are captured by value, since the chooser outlives this call.
        // Each title is recorded before anything else happens, so an empty `panelTitles` proves
        // that no panel was asked for.
        StackListActions::chooseItems = [this, paths, meanwhile](const std::string &title) {
            panelTitles.push_back(title);
            if (meanwhile) {
                meanwhile();
            }
            return paths;
        };
    }
    void TearDown() override { StackListActions::chooseItems = ItemChooser::openPanel; }
    std::string lastNotice() {
        const auto texts = noticeTexts();
        return texts.empty() ? "" : texts.back();
    }

    DockItem tile = DockItem::app("/Applications/Atlas.app", std::nullopt, "Atlas");
    Uuid dock;
    std::vector<std::string> panelTitles;
};

// Expected when there is no tab to edit at all, for example when a given context no longer
// resolves. The notice below it is for a tab that can still be reached but has lost the tile in
// question.
constexpr const char *noTab =
    "This dock shows no tab that could be changed, so nothing was changed.";
constexpr const char *staleTab = "This tab changed in the meantime, so nothing was changed. Look "
                                 "at the tab again, then try once more.";

TEST_F(StackListActionsTest, ARepeatedKeyWithinTheWindowIsOneStep) {
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(rename("W"));
    app.time.advance(0.5);
    ASSERT_TRUE(rename("Wo"));
    app.time.advance(1.0);
    // The three letters fall at 0, 0.5 and 1.5 s. The last is already more than 1.2 s after the
    // first and merges all the same, because the distance to the previous letter is what counts.
    ASSERT_TRUE(rename("Wor")) << "1.0 s after the last letter";
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    EXPECT_EQ(shownName(), "Wor");

    app.time.advance(1.3);
    ASSERT_TRUE(rename("Work"));
    EXPECT_EQ(model().undoStepCount(), steps + 2) << "after a pause";
    // No time passes after this call, so only the seal can keep the next letter from merging.
    model().sealLastStep();
    ASSERT_TRUE(rename("Works"));
    EXPECT_EQ(model().undoStepCount(), steps + 3) << "after a sealed step";
    ASSERT_TRUE(rename("Other", "another key"));
    ASSERT_TRUE(rename("Plain", std::nullopt));
    ASSERT_TRUE(rename("Plain again", std::nullopt));
    // Three more steps without any pause: another key does not join the step before it, and two
    // edits without a key do not join each other either.
    EXPECT_EQ(model().undoStepCount(), steps + 6) << "other keys and no key never merge";
}

TEST_F(StackListActionsTest, AnItemGoneFromTheListIsRefusedAsStale) {
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
        std::erase_if(layout.items, [&](const DockItem &item) { return item.id == tile.id; });
    }));
    app.time.runUntilIdle();
    const DockSettings before = manager->settings.value();
    const std::size_t notices = noticeTexts().size();
    // The dock still shows its tab and no context was passed, so the missing tile is the only
    // ground for this refusal.
    EXPECT_FALSE(rename("Gone"));
    EXPECT_TRUE(manager->settings.value() == before);
    EXPECT_GT(noticeTexts().size(), notices) << "the refusal is reported";
}

TEST_F(StackListActionsTest, NewSpacersAndGroupsLandAtTheEndButBeforeAnEndingTrash) {
    const DockItem trash = DockItem::trash();
    struct Case {
        const char *name;
        std::vector<DockItem> items;
        std::size_t expected;
    };
    // The expected index is the length of the list, or one less when Trash is its last tile. With
    // Atlas and Trash that is 1, between the two; with Trash first it is 2, because only an ending
    // Trash is kept at the end.
    const Case cases[] = {
        {"empty", {}, 0},
        {"trash last", {tile, trash}, 1},
        {"trash in the middle", {trash, tile}, 2},
        {"no trash", {tile}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        replaceShown(c.items);
        StackListActions::addSpacer(SpacerSize::large, dock, model());
        const DockLayout withSpacer = shown();
        ASSERT_EQ(withSpacer.items.size(), c.items.size() + 1);
        const DockItem &spacer = withSpacer.items[c.expected];
        EXPECT_EQ(spacer.kind, DockItemKind::spacer);
        EXPECT_EQ(spacer.effectiveSpacerSize(), SpacerSize::large);

        // The same list is put back, so the group meets the same starting point as the spacer and
        // not a list that is one longer.
        replaceShown(c.items);
        const auto added = StackListActions::addGroup(dock, model());
        ASSERT_TRUE(added);
        const DockLayout withGroup = shown();
        ASSERT_EQ(withGroup.items.size(), c.items.size() + 1);
        EXPECT_EQ(withGroup.items[c.expected].id, added->id);
        EXPECT_EQ(withGroup.items[c.expected].kind, DockItemKind::group);
        // Adding the group moves the tab's revision on. The returned context is already the new
        // one, so it can be used for an edit of the group straight away.
        EXPECT_EQ(added->context, manager->shownContent(dock)) << "followed to the new revision";
    }
}

TEST_F(StackListActionsTest, AFullListRefusesSpacersAndGroupsAloudWithoutAStep) {
    std::vector<DockItem> full{tile};
    // The first tile counts towards the limit, so the loop stops with exactly as many items as a
    // list may hold and the next one is too many.
    while (full.size() < DockLayout::maxItemsPerList) {
        full.push_back(DockItem::spacer(SpacerSize::small));
    }
    replaceShown(full);
    const DockSettings before = manager->settings.value();
    const std::size_t steps = model().undoStepCount();
    const std::size_t notices = noticeTexts().size();

    StackListActions::addSpacer(SpacerSize::small, dock, model());
    // An empty result tells the caller that there is no new group to open; the notice tells the
    // user why.
    EXPECT_FALSE(StackListActions::addGroup(dock, model()));
    EXPECT_TRUE(manager->settings.value() == before);
    EXPECT_EQ(model().undoStepCount(), steps);
    EXPECT_EQ(noticeTexts().size(), notices + 2) << "each refusal is the full-list notice";
}

std::string unstorable(int count) {
    return "A path that is not valid text cannot be stored in the settings. Not added: " +
           std::to_string(count) + ". Rename the file or folder, then try again.";
}

TEST_F(StackListActionsTest, AddingToAGroupTakesWhatFitsSkipsMembersAndCountsTheRest) {
    DockItem group = DockItem::group("Work", {pathItem(DockItemKind::file, "/srv/kept.txt")});
    replaceShown({tile, group});
    std::vector<Path> chosen{"/srv/kept.txt"};          // already a member: skipped, not counted
    // The byte 0xFF never occurs in valid UTF-8, so this path cannot be written as text. It is
    // reported in a notice of its own and left out of the returned number.
    chosen.push_back(std::string("/srv/bad-\xff.txt")); // not storable: told, not counted
    for (int i = 0; i < 70; ++i) {
        chosen.push_back("/srv/file-" + std::to_string(i) + ".txt");
    }
    choose(chosen);
    const std::size_t steps = model().undoStepCount();

    // 63 of the 70 new files join the one member already there; 7 do not fit.
    EXPECT_EQ(StackListActions::addMembers(group.id, dock, model(), std::nullopt), 7);
    EXPECT_EQ(panelTitles, std::vector<std::string>{"Add to Group"});
    EXPECT_EQ(model().undoStepCount(), steps + 1) << "one step for the whole batch";
    const DockLayout after = shown();
    const std::vector<DockItem> &members = after.items[1].groupMembers();
    ASSERT_EQ(members.size(), static_cast<std::size_t>(DockSettings::maxGroupMembers));
    EXPECT_EQ(members.front().path, "/srv/kept.txt") << "not moved";
    EXPECT_EQ(members[1].path, "/srv/file-0.txt");
    // Places 1 to 63 hold file-0 to file-62 behind the member that was there first. The files
    // numbered 63 to 69 are the seven that were returned as not fitting.
    EXPECT_EQ(members.back().path, "/srv/file-62.txt") << "in the panel's order";
    EXPECT_EQ(lastNotice(), unstorable(1));

    // Cancelled or nothing usable: no edit; only unstorable paths are still told.
    const std::size_t notices = noticeTexts().size();
    choose({});
    EXPECT_EQ(StackListActions::addMembers(group.id, dock, model(), std::nullopt), 0);
    EXPECT_EQ(noticeTexts().size(), notices);
    // Both paths are dropped before anything is stored, so the notice appears although there is no
    // edit, no undo step and nothing that failed to fit.
    choose({std::string("/srv/\xfe-a"), std::string("/srv/\xfe-b")});
    EXPECT_EQ(StackListActions::addMembers(group.id, dock, model(), std::nullopt), 0);
    EXPECT_EQ(lastNotice(), unstorable(2));
    EXPECT_EQ(model().undoStepCount(), steps + 1);
}

TEST_F(StackListActionsTest, AGroupGoneWhileThePanelWasOpenIsStaleNotFull) {
    DockItem group = DockItem::group("Work", {});
    replaceShown({tile, group});
    const ContentContext taken = *manager->shownContent(dock);
    // The group is removed after addMembers() has begun and before it gets the paths, so finding
    // the group when the panel opens is not enough: it has to be found again once the choice is
    // back.
    choose({"/srv/a.txt", "/srv/b.txt"}, [&] {
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.remove(group.id); }));
    });
    // Zero, although neither file was added. The number means files a full group had no room for,
    // and a group that is gone must not be taken for a full one.
    EXPECT_EQ(StackListActions::addMembers(group.id, dock, model(), taken), 0);
    EXPECT_EQ(lastNotice(), staleTab);
    // Only Atlas is left, so the chosen files did not end up in the list in place of the lost
    // group.
    EXPECT_EQ(shown().items.size(), 1u);
}

TEST_F(StackListActionsTest, AMirroredDockOrAStaleContextGetsNoPanel) {
    DockItem group = DockItem::group("Work", {});
    replaceShown({tile, group});
    choose({"/srv/a.txt"});
    const ContentContext before = *manager->shownContent(dock);
    // The whole document put back: no earlier context resolves any more.
    DockSettings next = manager->settings.value();
    // Flips the flag, reading an absent one as off, so that the replacement differs from the
    // document in force.
    next.docks.front().autohide = !next.docks.front().autohide.value_or(false);
    manager->applyChecked(next, true, SettingsChange::automaticReplacement);
    app.time.runUntilIdle();
    // The refusals below rest on this: the context leads nowhere although the dock goes on showing
    // a list with the same tiles.
    ASSERT_FALSE(manager->following(before));

    EXPECT_EQ(StackListActions::addMembers(group.id, dock, model(), before), 0);
    EXPECT_EQ(lastNotice(), noTab) << "not replaced by the list shown now";
    // The tile is still in the list on show, so an update that fell back to that list would
    // succeed here and rename it.
    EXPECT_FALSE(StackListActions::update(tile.id, dock, model(), std::nullopt, before,
                                          [](DockItem &item) { item.name = "Never"; }));
    EXPECT_EQ(lastNotice(), noTab);
    EXPECT_EQ(shownName(), "Atlas");

    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.setContentSource(DockContentSource::macOSDock, dock, std::nullopt, "General");
    }));
    app.time.runUntilIdle();
    ASSERT_TRUE(manager->settings->isMirroringSystemDock(dock));
    EXPECT_EQ(StackListActions::addMembers(group.id, dock, model(), std::nullopt), 0);
    // On a mirroring dock the explanation comes as a confirmation on the model, not as a notice.
    ASSERT_TRUE(model().confirmation());
    EXPECT_EQ(model().confirmation()->title, "This dock shows your macOS Dock.");
    // Covers both attempts to add members. The edit has to be ruled out before the chooser is
    // called, or the user would pick files that cannot be added.
    EXPECT_TRUE(panelTitles.empty());
}

TEST_F(StackListActionsTest, AContextIsFollowedAcrossEditsOfItsList) {
    // Taken before the spacer is added, so its revision is out of date by the time the update uses
    // it.
    const ContentContext taken = *manager->shownContent(dock);
    StackListActions::addSpacer(SpacerSize::small, dock, model());
    EXPECT_TRUE(StackListActions::update(tile.id, dock, model(), std::nullopt, taken,
                                         [](DockItem &item) { item.name = "Followed"; }));
    EXPECT_EQ(shownName(), "Followed");
    // The changed tile is stored in its canonical form.
    const DockItem folder = pathItem(DockItemKind::folder, "/srv/Plans");
    replaceShown({tile, folder});
    EXPECT_TRUE(StackListActions::update(folder.id, dock, model(), std::nullopt, std::nullopt,
                                         [](DockItem &item) {
                                             // Automatic style and sorting by name are what absent
                                             // fields stand for, so setting them outright must
                                             // leave both fields empty in the stored tile.
                                             item.stackStyle = StackStyle::automatic;
                                             item.sortKey = StackSortKey::name;
                                         }));
    EXPECT_FALSE(shown().items[1].stackStyle);
    EXPECT_FALSE(shown().items[1].sortKey);
}

// Dialogs that keep every open panel's settings and answer each with the next queued choice.
class PanelRecorder final : public platform::Dialogs {
  public:
    platform::AlertAnswer runModal(const platform::Alert &) override { return {}; }
    std::shared_ptr<platform::PresentedAlert>
    present(const platform::Alert &, std::function<void(const platform::AlertAnswer &)>) override {
        return nullptr;
    }
    std::optional<std::vector<Path>>
    chooseFiles(const platform::OpenPanelOptions &options) override {
        // Recorded before the queue is looked at, so a panel that gets no answer is counted too.
        // An empty queue behaves like a cancelled panel.
        panels.push_back(options);
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::optional<Path> chooseSaveLocation(const platform::SavePanelOptions &) override {
        return std::nullopt;
    }
    void beep() override {}

    std::vector<platform::OpenPanelOptions> panels;
    std::vector<std::optional<std::vector<Path>>> answers;
};

TEST_F(StackListActionsTest, TheChooserIsTheSharedOpenPanelInItsOrder) {
    auto owned = std::make_unique<PanelRecorder>();
    // Moving the pointer into the record does not move the object, so this reference stays valid
    // for as long as the record keeps these dialogs.
    PanelRecorder &dialogs = *owned;
    app.record->dialogs = std::move(owned);
    const std::vector<Path> chosen{"/Applications/Zed.app", "/Users/me/Plans", "/tmp/a.txt"};
    dialogs.answers = {chosen, std::nullopt};

    EXPECT_EQ(StackListActions::chooseItems("Add to Group"), chosen);
    // The dialogs answer a cancelled panel with nullopt, and the chooser turns that into an empty
    // list, so its callers have one case for nothing chosen.
    EXPECT_EQ(StackListActions::chooseItems("Choose Apps to Bundle"), std::vector<Path>{})
        << "cancelled";
    ASSERT_EQ(dialogs.panels.size(), 2u);
    const platform::OpenPanelOptions &panel = dialogs.panels[0];
    EXPECT_EQ(panel.title, "Add to Group");
    EXPECT_EQ(dialogs.panels[1].title, "Choose Apps to Bundle");
    EXPECT_EQ(panel.prompt, "Add");
    EXPECT_EQ(panel.directory, Path("/Applications"));
    EXPECT_TRUE(panel.allowsFiles);
    EXPECT_TRUE(panel.allowsFolders);
    EXPECT_TRUE(panel.allowsMultiple);
    EXPECT_FALSE(panel.treatsPackagesAsDirectories) << "an application is chosen as one item";

    // One value for every caller: a replacement is what the tile menus' chooser answers too.
    const ItemChooser::Choose saved = StackListActions::chooseItems;
    // The replacement works the title into its path, so the answer "/replaced/x" shows that the
    // call made through the other name reached this function with its argument.
    StackListActions::chooseItems = [](const std::string &title) {
        return std::vector<Path>{Path("/replaced/" + title)};
    };
    const std::vector<Path> replaced = ItemChooser::chooseItems("x");
    StackListActions::chooseItems = saved;
    EXPECT_EQ(replaced, std::vector<Path>{Path("/replaced/x")});
    EXPECT_EQ(dialogs.panels.size(), 2u) << "the replaced chooser opens no panel";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
