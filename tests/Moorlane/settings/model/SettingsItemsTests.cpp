// The settings model's edits of a dock's shown list over the fake backend: the tabs it shows and
// a kept own list, the guarded edit and its refusals, removal texts, preview moves (stale,
// vanished, unchanged, the separator's name and the position from 1), tab commands on a mirror,
// the add panel as one step, and a tile's own picture (cancelled, not an image, ready after the
// content changed, after only another tab was chosen, and the standard icon back).
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/tabs/TabCommand.h"
#include "core/icons/AppIconAssets.h"
#include "foundation/ImageCodec.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;
using Kind = TabError::Kind;

// Tests what the settings window's model does with a dock's list of items, on a rig that already
// has one dock. A test reads the address of the shown content, may change the document in between,
// and then edits with that address: a stale or missing one has to be refused and reported, with
// nothing changed. Outcomes are read from the document, the number of undo steps, the toast and
// the rejections the backend collected. Adding the dock is recorded as a step too, so tests
// compare step counts with an earlier reading and not with zero.
struct ItemsRig : SettingsStateRig {
    Uuid dock;
    ItemsRig() {
        start();
        history.mutate(std::nullopt,
                       [&](DockSettings &s) { dock = *s.addDock("A", DockEdge::left); });
        // Closes the step that added the dock, so a test's own edits can't join it.
        history.sealLastStep();
    }
    DockConfig config() const { return *backend.document->dock(dock); }
    // A reference into the current document; an edit replaces that document, so tests copy what
    // they need to compare later.
    const DockLayout &layout() const { return backend.document->layout(dock); }
    void outside(const std::function<void(DockSettings &)> &edit) {
        // The fake reports the change to the history only; the refresh brings the model's state up
        // to date with it.
        backend.outside(edit, SettingsChange::edit);
        state.refresh();
    }
    // The shown list set to these items, outside the history.
    void showItems(std::vector<DockItem> items) {
        outside([&](DockSettings &s) {
            s.updateShownTab(dock, [&](DockLayout &l) { l.items = items; });
        });
    }
    const std::optional<SettingsToast> &toast() const { return messages.toast(); }
    // The backend's list has optional entries, so the expected kinds are wrapped the same way to
    // be comparable.
    std::vector<std::optional<Kind>> rejected(std::initializer_list<Kind> kinds) const {
        return std::vector<std::optional<Kind>>(kinds.begin(), kinds.end());
    }
};

std::vector<DockItem> apps(int count) {
    std::vector<DockItem> items;
    for (int i = 0; i < count; ++i) {
        // apps(3) gives App0, App1 and App2 in that order; the names in the removal texts rely on
        // it.
        items.push_back(DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
    }
    return items;
}

TEST(SettingsItems, ShownTabsAndTheRestingOwnListFollowTheSource) {
    ItemsRig rig;
    const DockTabSet shared = rig.backend.document->sharedTabs;
    // A new dock follows the shared list, so its tabs and primary tab must equal the shared ones.
    auto tabs = rig.state.shownTabs(rig.dock);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabs, shared.tabs);
    EXPECT_EQ(tabs->primaryTabID, shared.primaryTabID);
    EXPECT_TRUE(tabs->shared);
    EXPECT_FALSE(rig.state.restingOwnTabCount(rig.dock)) << "no own list made yet";

    rig.outside([&](DockSettings &s) {
        s.setContentSource(DockContentSource::own, rig.dock, std::nullopt, "General");
    });
    tabs = rig.state.shownTabs(rig.dock);
    ASSERT_TRUE(tabs);
    EXPECT_FALSE(tabs->shared);
    EXPECT_EQ(tabs->tabs, rig.config().ownTabs.set()->tabs);
    EXPECT_FALSE(rig.state.restingOwnTabCount(rig.dock)) << "shown, not resting";

    // Back on the shared list, and mirroring: the own list rests with its tabs.
    for (const DockContentSource source :
         {DockContentSource::shared, DockContentSource::macOSDock}) {
        rig.outside([&](DockSettings &s) {
            s.setContentSource(source, rig.dock, std::nullopt, "General");
        });
        // The own list survives both switches. The mirror comes last in the loop because the check
        // after it needs the dock to be mirroring.
        EXPECT_EQ(rig.state.restingOwnTabCount(rig.dock),
                  static_cast<std::int64_t>(rig.config().ownTabs.set()->tabs.size()));
    }
    EXPECT_FALSE(rig.state.shownTabs(rig.dock)) << "a mirror shows no tabs of ours";
    EXPECT_FALSE(rig.state.shownTabs(Uuid::random()));
    EXPECT_FALSE(rig.state.restingOwnTabCount(Uuid::random()));
}

TEST(SettingsItems, TheGuardedEditExplainsAMirrorAndReportsEveryRefusal) {
    ItemsRig rig;
    const auto append = [](DockLayout &l) { l.items.push_back(DockItem::separator()); };
    // Without an address there is nothing to edit, which is reported as a missing set and not
    // ignored.
    EXPECT_FALSE(rig.state.updateLayout(std::nullopt, rig.dock, std::nullopt, append));
    EXPECT_EQ(rig.backend.rejected, rig.rejected({Kind::missingSet}));

    const std::optional<ContentContext> read = rig.state.shownContent(rig.dock);
    ASSERT_TRUE(read);
    // The first edit succeeds and thereby changes the content the address was read for, so using
    // the same address again is stale.
    EXPECT_TRUE(rig.state.updateLayout(read, rig.dock, std::nullopt, append));
    const std::size_t steps = rig.history.undoStepCount();
    // The same address again: its content moved on meanwhile.
    EXPECT_FALSE(rig.state.updateLayout(read, rig.dock, std::nullopt, append));
    EXPECT_EQ(rig.backend.rejected, rig.rejected({Kind::missingSet, Kind::staleContent}));
    // A write that fails is not reported as done.
    rig.backend.refuses = true;
    // The backend throws here, so the failure is counted as a failed write and not as a rejection,
    // and the step count must not move.
    EXPECT_FALSE(rig.state.updateShownTab(rig.dock, std::nullopt, append));
    EXPECT_EQ(rig.backend.failures, 1);
    rig.backend.refuses = false;
    EXPECT_EQ(rig.history.undoStepCount(), steps);
    // An edit that changes nothing is no refusal.
    EXPECT_TRUE(rig.state.updateShownTab(rig.dock, std::nullopt, [](DockLayout &) {}));
    EXPECT_EQ(rig.history.undoStepCount(), steps);

    // A mirror is explained, never edited; a tab command on it runs nothing.
    rig.outside([&](DockSettings &s) {
        s.setContentSource(DockContentSource::macOSDock, rig.dock, std::nullopt, "General");
    });
    const DockSettings before = *rig.backend.document;
    EXPECT_FALSE(rig.state.updateShownTab(rig.dock, std::nullopt, append));
    ASSERT_TRUE(rig.messages.confirmation());
    EXPECT_EQ(rig.messages.confirmation()->confirmTitle, "Make Own List");
    // Cleared so that the question checked next can only come from the tab command.
    rig.messages.setConfirmation(std::nullopt);
    rig.state.runTabCommand(TabCommand::create(), rig.dock, std::nullopt);
    EXPECT_TRUE(rig.messages.confirmation());
    EXPECT_TRUE(rig.backend.candidates.empty());
    EXPECT_EQ(*rig.backend.document, before);
    // Still the two rejections from the start of the test: a mirror is answered with a question,
    // not an error.
    EXPECT_EQ(rig.backend.rejections, 2);
}

TEST(SettingsItems, ATabCommandIsBoundToWhatTheDockShowsNow) {
    ItemsRig rig;
    const std::size_t tabs = rig.backend.document->sharedTabs.tabs.size();
    // A number other than the default 0, so the test can tell that it was really passed on.
    rig.backend.selections[rig.dock] = 4;
    std::optional<RenderContext> bound;
    rig.state.tabCommandRunner = [&](const TabCommand &command, const RenderContext &render) {
        // Kept for the checks after the call; the command itself runs through the history, as an
        // edit that can be undone.
        bound = render;
        ASSERT_EQ(rig.history.perform(command, render, false, {}).kind,
                  TabCommandOutcome::Kind::applied);
    };
    // Read before the command, because adding a tab changes the document the command was bound to.
    const std::optional<ContentContext> shown = rig.state.shownContent(rig.dock);
    ASSERT_TRUE(shown);
    rig.state.runTabCommand(TabCommand::create(), rig.dock, std::nullopt);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->content, *shown);
    EXPECT_EQ(bound->dockID, rig.dock);
    EXPECT_EQ(bound->selectionGeneration, 4u);
    EXPECT_EQ(rig.backend.document->sharedTabs.tabs.size(), tabs + 1);

    // A dock whose list cannot be addressed is reported as showing no tab; nothing runs.
    bound.reset();
    rig.state.runTabCommand(TabCommand::create(), Uuid::random(), std::nullopt);
    EXPECT_FALSE(bound);
    EXPECT_EQ(rig.backend.rejected, rig.rejected({Kind::missingSet}));
}

TEST(SettingsItems, RemovalNamesTheListItLeft) {
    ItemsRig rig;
    rig.showItems(apps(3));
    rig.state.removeItem(rig.layout().items[0].id, "App0", rig.dock);
    ASSERT_TRUE(rig.toast());
    // The text names the shared list because docks that follow it lose the item too; after the
    // switch to an own list, the shorter text is enough.
    EXPECT_EQ(rig.toast()->text, "“App0” removed from the shared list");
    EXPECT_EQ(rig.toast()->action, SettingsToast::Action::undo);
    EXPECT_EQ(rig.layout().items.size(), 2u);

    rig.outside([&](DockSettings &s) {
        s.setContentSource(DockContentSource::own, rig.dock, std::nullopt, "General");
    });
    rig.messages.dismissToast();
    // An unknown item leaves the list unchanged, and a toast with an undo button would then offer
    // to undo some other step.
    rig.state.removeItem(Uuid::random(), "Nothing", rig.dock);
    EXPECT_FALSE(rig.toast()) << "nothing was removed";
    rig.state.removeItem(rig.layout().items[0].id, "App1", rig.dock);
    ASSERT_TRUE(rig.toast());
    EXPECT_EQ(rig.toast()->text, "“App1” removed");
}

TEST(SettingsItems, APreviewMoveActsOnlyOnTheContentItBeganOn) {
    ItemsRig rig;
    std::vector<DockItem> items = apps(6);
    // The list becomes App0 to App2, the separator at index 3, then App3 to App5: seven items.
    items.insert(items.begin() + 3, DockItem::separator());
    rig.showItems(items);
    rig.backend.rows[rig.dock] = {};
    for (const DockItem &item : rig.layout().items) {
        // The fake does not derive its rows from the document, so the preview's entries have to be
        // filled in to match the list.
        rig.backend.rows[rig.dock].push_back(
            DockEntry{.id = item.id, .kind = item.kind, .title = item.path.value_or("")});
    }
    rig.state.refresh();
    ASSERT_EQ(rig.layout().items.size(), 7u);
    const Uuid separator = rig.layout().items[3].id;
    const Uuid last = rig.layout().items[6].id;

    std::optional<ContentContext> context = rig.state.shownContent(rig.dock);
    // From index 3 to index 0; the toast counts from 1, hence position 1 of 7.
    EXPECT_TRUE(rig.state.reorderPreviewItem(separator, 0, context, rig.dock));
    EXPECT_EQ(rig.layout().items[0].id, separator);
    ASSERT_TRUE(rig.toast());
    EXPECT_EQ(rig.toast()->text, "Separator moved to position 1 of 7");

    // Unchanged: nothing recorded, nothing said.
    rig.messages.dismissToast();
    // The move changed the content, so the address is read again; with the old one the next call
    // would be refused as stale and would not test an unmoved tile.
    context = rig.state.shownContent(rig.dock);
    const std::size_t steps = rig.history.undoStepCount();
    EXPECT_FALSE(rig.state.reorderPreviewItem(separator, 0, context, rig.dock));
    EXPECT_EQ(rig.history.undoStepCount(), steps);
    EXPECT_FALSE(rig.toast());
    EXPECT_TRUE(rig.backend.rejected.empty());

    // The content changed after the drag began, or the tile is gone: stale, nothing moves.
    rig.history.mutate(std::nullopt, [&](DockSettings &s) {
        // Makes the address above stale and removes the tile the next calls try to move. With a
        // fresh address, the vanished tile is still reported as stale; with no address, the error
        // is a missing set.
        s.updateShownTab(rig.dock, [&](DockLayout &l) { l.remove(last); });
    });
    const DockLayout before = rig.layout();
    EXPECT_FALSE(rig.state.reorderPreviewItem(separator, 4, context, rig.dock));
    context = rig.state.shownContent(rig.dock);
    EXPECT_FALSE(rig.state.reorderPreviewItem(last, 0, context, rig.dock));
    EXPECT_FALSE(rig.state.reorderPreviewItem(last, 0, std::nullopt, rig.dock));
    EXPECT_EQ(rig.layout(), before);
    EXPECT_EQ(rig.backend.rejected,
              rig.rejected({Kind::staleContent, Kind::staleContent, Kind::missingSet}));
}

TEST(SettingsItems, TheAddPanelIsOneStepAndARefusedDockOpensNoPanel) {
    ItemsRig rig;
    rig.showItems({});
    rig.backend.panelItems = apps(2);
    // The panel has two items ready, so the list staying empty shows that the panel was never
    // opened.
    rig.backend.refusedDocks = {rig.dock};
    rig.state.presentAddPanel(rig.dock);
    EXPECT_TRUE(rig.layout().items.empty());
    rig.backend.refusedDocks.clear();
    const std::size_t steps = rig.history.undoStepCount();
    rig.state.presentAddPanel(rig.dock);
    EXPECT_EQ(rig.layout().items.size(), 2u);
    // Two items but one step, and a single undo takes both away.
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_TRUE(rig.layout().items.empty());
}

TEST(SettingsItems, APictureLandsOnlyInTheContentItWasChosenFor) {
    ItemsRig rig;
    rig.showItems(apps(2));
    // The identifier is copied, since it has to outlive several replacements of the document.
    const Uuid tile = rig.layout().items[0].id;
    std::vector<bool> finished;
    const auto choose = [&] {
        rig.state.chooseAppIcon(tile, "App0", rig.dock, [&](bool ok) { finished.push_back(ok); });
    };

    // Cancelled: told at once, nothing changed.
    choose();
    // The callback has to come even for a cancelled choice, or a caller waiting for the end would
    // wait on.
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_FALSE(rig.backend.pendingPicture);

    // Not an image: the picture's error next to the dock.
    rig.backend.pictureError = std::make_exception_ptr(std::runtime_error("not an image"));
    choose();
    ASSERT_TRUE(rig.backend.pendingPicture);
    // Delivery happens here, not in choose(), which lets the later cases change the document in
    // between.
    rig.backend.pendingPicture();
    EXPECT_EQ(finished, (std::vector<bool>{false, false}));
    EXPECT_EQ(rig.backend.rejections, 1);
    rig.backend.pictureError = nullptr;

    // Four bytes for each of 128 by 128 pixels, 65,536 in all, encoded to a PNG and prepared as an
    // asset.
    std::vector<std::uint8_t> red(128 * 128 * 4, 255);
    rig.backend.pictureAsset = AppIconAssets::prepare(ImageCodec::encodePng(red, 128, 1 << 20).png);
    // Ready after the tab's content changed: refused as stale.
    choose();
    // The tile is still there, but its tab changed after the choice began, so the picture is
    // refused and the tile keeps its icon.
    rig.history.mutate(std::nullopt, [&](DockSettings &s) {
        s.updateShownTab(rig.dock, [](DockLayout &l) { l.items.push_back(DockItem::separator()); });
    });
    rig.backend.pendingPicture();
    EXPECT_EQ(finished.back(), false);
    EXPECT_EQ(rig.backend.rejected.back(), Kind::staleContent);
    EXPECT_FALSE(rig.layout().items[0].iconAssetID);

    // Ready after another tab was chosen: the content it was chosen for still gets it.
    choose();
    rig.outside([&](DockSettings &s) {
        DockTab second;
        second.id = Uuid::random();
        second.name = "Second";
        s.sharedTabs.tabs.push_back(second);
        // Only the selection moves to the new tab; the first tab's content is untouched, so its
        // address is still good. The picture must land there by address and not in the tab shown
        // at delivery.
        s.updateDock(rig.dock, [&](DockConfig &d) { d.selectedSharedTabID = second.id; });
    });
    const std::size_t steps = rig.history.undoStepCount();
    rig.backend.pendingPicture();
    EXPECT_EQ(finished.back(), true);
    const DockTab &first = rig.backend.document->sharedTabs.tabs.front();
    EXPECT_EQ(first.layout.items[0].iconAssetID, rig.backend.pictureAsset->id);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);
    ASSERT_TRUE(rig.toast());
    EXPECT_EQ(rig.toast()->text, "“App0” now shows the chosen icon.");

    // The standard icon back, in the list shown now.
    rig.outside([&](DockSettings &s) {
        // Reading first.id is still in time: the fake swaps the document only after the edit has
        // run.
        s.updateDock(rig.dock, [&](DockConfig &d) { d.selectedSharedTabID = first.id; });
    });
    // No asset means the standard icon. The address is read after switching back, so it points to
    // the first tab, where the tile is.
    EXPECT_TRUE(rig.state.setAppIcon(std::nullopt, tile, "App0", rig.state.shownContent(rig.dock),
                                     rig.dock));
    EXPECT_FALSE(rig.layout().items[0].iconAssetID);
    EXPECT_EQ(rig.toast()->text, "“App0” shows its standard icon again.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
