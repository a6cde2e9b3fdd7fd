// The settings model's Action Pad operations over a running manager: the orientation change,
// asking for the editor, adding a new pad with it, and finishing the editor with OK or Cancel,
// including the fallback when the undo steps do not lead back and the pad shows another tab.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

class SettingsModelActionPad : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.updateDock(dock, [](DockConfig &d) { d.actionPad = true; });
        }));
        app.time.runUntilIdle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    DockConfig config() const { return *manager->settings->dock(dock); }
    bool add(DockWidget widget) {
        return model().appendStreamDeckItem(DockItem::widgetItem(widget), dock,
                                            model().shownContent(dock));
    }
    std::vector<DockItem> items(const Uuid &tabID) {
        for (const DockTab &tab : manager->settings->sharedTabs.tabs) {
            if (tab.id == tabID) {
                return tab.layout.items;
            }
        }
        return {};
    }
    // A change the undo history does not record, as a change from elsewhere would be.
    void unrecorded(const std::function<void(DockSettings &)> &change) {
        DockSettings copy = manager->settings.value();
        change(copy);
        manager->applyChecked(std::move(copy), true, SettingsChange::automatic);
        app.time.runUntilIdle();
    }

    Uuid dock;
};

TEST_F(SettingsModelActionPad, OnlyAnActionPadGetsAnEditorAndCancelUndoesItsAdditions) {
    const DockSettings before = manager->settings.value();
    model().openActionPadEditor(Uuid::random());
    EXPECT_FALSE(model().actionPadEditor());

    model().openActionPadEditor(dock);
    ASSERT_TRUE(model().actionPadEditor());
    const ActionPadEditorRequest request = *model().actionPadEditor();
    EXPECT_EQ(request.dockID, dock);
    EXPECT_FALSE(request.isNew);
    EXPECT_TRUE(request.before == before);

    ASSERT_TRUE(add(DockWidget::clock));
    ASSERT_TRUE(add(DockWidget::date));
    model().setActionPadVertical(true, dock);
    EXPECT_EQ(config().edge, DockEdge::left);
    model().finishActionPadEditor(true);
    EXPECT_FALSE(model().actionPadEditor());
    EXPECT_TRUE(manager->settings.value() == before);
    EXPECT_EQ(model().redoStepCount(), 3U) << "taken back step by step, so it can be redone";

    // OK keeps everything; a later change starts a step of its own.
    model().openActionPadEditor(dock);
    ASSERT_TRUE(add(DockWidget::clock));
    const std::size_t steps = model().undoStepCount();
    model().finishActionPadEditor(false);
    EXPECT_FALSE(manager->settings.value() == before);
    ASSERT_TRUE(add(DockWidget::date));
    EXPECT_EQ(model().undoStepCount(), steps + 1);
}

// A full pad refuses one more tile with the notice of a full list.
TEST_F(SettingsModelActionPad, AFullPadRefusesATileWithTheFullListNotice) {
    const Uuid shown = manager->settings->sharedTabs.tabs.front().id;
    unrecorded([](DockSettings &s) {
        std::vector<DockItem> full;
        for (std::size_t i = 0; i < DockLayout::maxItemsPerList; ++i) {
            full.push_back(DockItem::app("/Applications/App " + std::to_string(i) + ".app"));
        }
        s.sharedTabs.tabs.front().layout.items = std::move(full);
    });
    ASSERT_EQ(items(shown).size(), DockLayout::maxItemsPerList);
    EXPECT_FALSE(add(DockWidget::clock));
    app.time.runUntilIdle();
    EXPECT_EQ(items(shown).size(), DockLayout::maxItemsPerList);
    ASSERT_FALSE(noticeTexts().empty());
    EXPECT_EQ(noticeTexts().back(), "A dock list holds at most 300 items. Not added, because the "
                                    "list is full: 1. Remove items you no longer need first.");
}

TEST_F(SettingsModelActionPad, ANewPadIsSelectedAndCancelRemovesItEvenWhenUndoCannot) {
    const std::string display = config().displayUUID;
    const DockZone zone(Rect{{0.1, 0.1}, {0.3, 0.3}});
    for (const bool undoable : {true, false}) {
        const DockSettings before = manager->settings.value();
        const auto added = model().addFreeDock(display, zone, true);
        ASSERT_TRUE(added);
        app.time.runUntilIdle();
        EXPECT_EQ(model().selectedDockID(), added);
        ASSERT_TRUE(model().actionPadEditor());
        EXPECT_TRUE(model().actionPadEditor()->isNew);
        EXPECT_TRUE(model().actionPadEditor()->before == before);
        ASSERT_TRUE(manager->settings->dock(*added));
        if (!undoable) {
            unrecorded([](DockSettings &s) {
                s.tabStripVisibility = s.tabStripVisibility == TabStripVisibility::never
                                           ? TabStripVisibility::always
                                           : TabStripVisibility::never;
            });
        }
        model().finishActionPadEditor(true);
        app.time.runUntilIdle();
        EXPECT_FALSE(manager->settings->dock(*added)) << undoable;
    }
    // A free dock that is no Action Pad asks for no editor.
    ASSERT_TRUE(model().addFreeDock(display, zone, false));
    EXPECT_FALSE(model().actionPadEditor());
}

// The dock selected before the new pad is selected again once Cancel took the pad away, whether
// by undoing or by removing it, not the dock listed where the pad was.
TEST_F(SettingsModelActionPad, CancellingANewPadSelectsTheDockSelectedBeforeIt) {
    const std::string display = config().displayUUID;
    std::optional<Uuid> other;
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { other = s.addDock(display, DockEdge::top); }));
    ASSERT_TRUE(other);
    app.time.runUntilIdle();
    for (const bool undoable : {true, false}) {
        model().select(dock);
        const auto added =
            model().addFreeDock(display, DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}}), true);
        ASSERT_TRUE(added);
        app.time.runUntilIdle();
        if (!undoable) {
            unrecorded([](DockSettings &s) {
                s.tabStripVisibility = s.tabStripVisibility == TabStripVisibility::never
                                           ? TabStripVisibility::always
                                           : TabStripVisibility::never;
            });
        }
        model().finishActionPadEditor(true);
        app.time.runUntilIdle();
        ASSERT_FALSE(manager->settings->dock(*added)) << undoable;
        EXPECT_EQ(model().selectedDockID(), dock) << undoable;
    }
}

TEST_F(SettingsModelActionPad, CancelPutsBackOnlyTheTabThePadShowedWhenUndoCannot) {
    addSharedTabsOnStrip({"Second"});
    const Uuid first = manager->settings->sharedTabs.tabs.front().id;
    const Uuid second = manager->settings->sharedTabs.tabs.back().id;
    ASSERT_NE(first, second);
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.updateDock(dock, [&](DockConfig &d) {
            d.selectedSharedTabID = first;
            d.rows = 2;
        });
    }));
    app.time.runUntilIdle();
    const std::vector<DockItem> firstBefore = items(first);
    const auto rowsBefore = config().rows;

    model().openActionPadEditor(dock);
    ASSERT_TRUE(add(DockWidget::clock));
    model().setActionPadVertical(true, dock);
    // Another tab comes forward outside the history, and gets a tile of its own.
    unrecorded([&](DockSettings &s) {
        s.updateDock(dock, [&](DockConfig &d) { d.selectedSharedTabID = second; });
    });
    ASSERT_TRUE(add(DockWidget::date));
    const std::vector<DockItem> secondNow = items(second);
    ASSERT_FALSE(secondNow.empty());

    model().finishActionPadEditor(true);
    app.time.runUntilIdle();
    EXPECT_EQ(items(first), firstBefore) << "the tab shown at the start is put back";
    EXPECT_EQ(items(second), secondNow) << "the other tab keeps its items";
    EXPECT_EQ(config().edge, DockEdge::bottom);
    EXPECT_EQ(config().rows, rowsBefore);

    // The tab the pad showed is gone by the time of Cancel: the lists stay, only edge and rows
    // go back.
    unrecorded([&](DockSettings &s) {
        s.updateDock(dock, [&](DockConfig &d) { d.selectedSharedTabID = second; });
    });
    model().openActionPadEditor(dock);
    model().setActionPadVertical(true, dock);
    unrecorded([&](DockSettings &s) {
        std::erase_if(s.sharedTabs.tabs, [&](const DockTab &tab) { return tab.id == second; });
        s.updateDock(dock, [&](DockConfig &d) { d.selectedSharedTabID = first; });
    });
    ASSERT_TRUE(items(second).empty());
    const std::vector<DockItem> firstNow = items(first);
    model().finishActionPadEditor(true);
    app.time.runUntilIdle();
    EXPECT_EQ(items(first), firstNow);
    EXPECT_EQ(config().edge, DockEdge::bottom);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
