// The settings model's state: what it reads from the user defaults at start (good, missing,
// wrong-typed values), refresh publishing only differences, an unseen change dropping the whole
// steps, the selection repaired when its dock leaves, the environment refresh, the work before
// each showing with the read-only export question, and the end of interactions in read-only mode.
#include "Moorlane/settings/model/SettingsModelState.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/system/LoginItemService.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;

// Each case builds a fresh SettingsStateRig, prepares stored defaults, the backend's document or
// the platform services, and calls start() before it reads rig.state. What is put in before
// start() shows what the model reads at start, while a change made to the backend later stays
// unseen until refresh(), refreshEnvironment() or prepareForShowing() runs. Edits that should
// count as steps go through rig.history, and those that should look foreign replace
// rig.backend.document directly. rig.announcements counts published changes, so it is set to zero
// right before the call being measured.
TEST(SettingsModelStart, TheTextScaleIsReadAsAQuarterStepBetweenOneAndTwo) {
    struct Case {
        nlohmann::json stored;
        double scale;
    };
    // The value is held between 1 and 2 and rounded to the nearest quarter. 1.125 is 4.5 quarters
    // and rounds up to 5, giving 1.25, and 7.0 is cut to 2.0. A string or a boolean is no number
    // and gives 1.0, while the integer 2 is accepted like a double.
    for (const Case &c : {Case{0.4, 1.0}, Case{1.13, 1.25}, Case{1.125, 1.25}, Case{7.0, 2.0},
                          Case{"large", 1.0}, Case{true, 1.0}, Case{1.5, 1.5}, Case{2, 2.0}}) {
        SCOPED_TRACE(c.stored.dump());
        SettingsStateRig rig;
        rig.defaults.set(SettingsModelState::Keys::textScale, c.stored);
        rig.start();
        // Quarter steps have an exact binary form, so the doubles can be compared without a
        // tolerance.
        EXPECT_EQ(rig.state.textScale(), c.scale);
    }
    SettingsStateRig missing;
    missing.start();
    EXPECT_EQ(missing.state.textScale(), 1.0);
}

// An unknown name, a value that is not a string and a page the backend does not offer all fall
// back to the docks page instead of failing the start.
TEST(SettingsModelStart, TheStoredPageMustNameAnOfferedPage) {
    struct Case {
        nlohmann::json stored;
        bool automation;
        SettingsPage page;
        bool defaultsExpanded;
    };
    // "appearance" is a known name but opens the docks page with its defaults expanded.
    // "automation" is stored the same way twice, and only the capability decides whether it is
    // taken.
    for (const Case &c : {Case{"general", true, SettingsPage::general, false},
                          Case{"appearance", true, SettingsPage::docks, true},
                          Case{"automation", false, SettingsPage::docks, false},
                          Case{"automation", true, SettingsPage::automation, false},
                          Case{"nowhere", true, SettingsPage::docks, false},
                          Case{3, true, SettingsPage::docks, false}}) {
        SCOPED_TRACE(c.stored.dump());
        SettingsStateRig rig;
        // This must be set before start(), because the stored page is judged against the
        // capabilities there.
        rig.backend.caps.automation = c.automation;
        rig.defaults.set(SettingsModelState::Keys::selectedPage, c.stored);
        rig.start();
        EXPECT_EQ(rig.state.page(), c.page);
        EXPECT_EQ(rig.state.appearanceDefaultsExpanded(), c.defaultsExpanded);
    }
}

TEST(SettingsModelStart, TheOverviewAndThePresetSlotComeFromTheirKeys) {
    struct Case {
        std::optional<nlohmann::json> collapsed;
        bool expected;
    };
    // Only a real boolean false opens the overview. 0 and "no" are not converted, so they count as
    // missing and leave it collapsed.
    for (const Case &c : {Case{std::nullopt, true}, Case{false, false}, Case{true, true},
                          Case{"no", true}, Case{0, true}}) {
        SettingsStateRig rig;
        if (c.collapsed) {
            rig.defaults.set(SettingsModelState::Keys::arrangementCollapsed, *c.collapsed);
        }
        rig.start();
        EXPECT_EQ(rig.state.arrangementCollapsed(), c.expected);
    }

    struct Slot {
        nlohmann::json stored;
        std::optional<std::int64_t> expected;
    };
    // The slot must be stored as an integer: 2.5 is not cut to 2, and the text "3" is not parsed.
    for (const Slot &c : {Slot{3, 3}, Slot{2.5, std::nullopt}, Slot{"3", std::nullopt}}) {
        SCOPED_TRACE(c.stored.dump());
        SettingsStateRig rig;
        rig.defaults.set(SettingsModelState::Keys::lastLoadedPresetSlot, c.stored);
        rig.start();
        EXPECT_EQ(rig.slot.get(), c.expected);
    }

    // A changed slot is stored; none removes the key.
    SettingsStateRig rig;
    rig.start();
    // The assignment alone has to reach the defaults; no call on rig.state comes between it and
    // the check.
    rig.slot = 4;
    EXPECT_EQ(rig.defaults.value(SettingsModelState::Keys::lastLoadedPresetSlot), 4);
    rig.slot.reset();
    EXPECT_FALSE(rig.defaults.value(SettingsModelState::Keys::lastLoadedPresetSlot));
}

TEST(SettingsModelStart, WithoutDefaultsNothingIsRememberedAndTheShownPresetIsTaken) {
    SettingsStateRig rig;
    // The document is shared as const, so a change means copying it, editing the copy and putting
    // a new pointer in the backend.
    DockSettings withPreset = *rig.backend.document;
    ASSERT_TRUE(withPreset.savePreset(2, std::string("Desk")));
    rig.backend.document = std::make_shared<const DockSettings>(withPreset);
    // The preset must already be in the document here, since with no stored slot to read the slot
    // is taken from the document during the start.
    rig.start(false);
    EXPECT_EQ(rig.state.page(), SettingsPage::docks);
    EXPECT_TRUE(rig.state.arrangementCollapsed());
    // The document shows preset 2, so that is the slot on screen.
    EXPECT_EQ(rig.slot.get(), std::optional<std::int64_t>(2));
    // Calling a setter whose value has a key of its own makes the check below cover writing as
    // well as reading.
    rig.state.setArrangementCollapsed(false);
    EXPECT_TRUE(rig.defaults.keys().empty());
}

TEST(SettingsModelRefresh, OnlyWhatDiffersIsPublished) {
    SettingsStateRig rig;
    const Uuid dock = rig.addDockUnseen("A", DockEdge::bottom);
    rig.start();
    // This first refresh takes in whatever start() left open, so the second one, which is counted,
    // meets an unchanged backend.
    rig.state.refresh();
    rig.announcements = 0;
    rig.state.refresh();
    EXPECT_EQ(rig.announcements, 0);

    rig.backend.screens = {DisplaySnapshot{.uuid = "A", .name = "Studio"}};
    rig.backend.hidden[dock] = "Hidden for the macOS Dock";
    rig.state.refresh();
    // Displays and hidden reasons both differ and are announced separately, which makes two. The
    // same refresh again must give none, as the values are compared with those already held.
    EXPECT_EQ(rig.announcements, 2);
    EXPECT_EQ(rig.state.displays().size(), 1U);
    EXPECT_EQ(rig.state.hiddenReasons().at(dock), "Hidden for the macOS Dock");
    rig.announcements = 0;
    rig.state.refresh();
    EXPECT_EQ(rig.announcements, 0);

    // The coexistence plan is read only by the environment refresh.
    rig.backend.plan = Coexistence::Plan{};
    rig.state.refresh();
    EXPECT_FALSE(rig.state.coexistence());
    rig.state.refreshEnvironment();
    EXPECT_TRUE(rig.state.coexistence());
    // The count covers the whole test, so neither start() nor the plain refreshes asked for the
    // status; only refreshEnvironment() did.
    EXPECT_EQ(rig.backend.statusRefreshes, 1);
}

TEST(SettingsModelRefresh, DerivedStateFollowsTheDocksOfTheSettings) {
    SettingsStateRig rig;
    const Uuid first = rig.addDockUnseen("A", DockEdge::bottom);
    const Uuid second = rig.addDockUnseen("A", DockEdge::left);
    // Only the first dock gets rows and only the second a map, so a mix-up of the identifiers
    // would show.
    rig.backend.rows[first] = {DockEntry{.id = Uuid::random(), .title = "Atlas"}};
    rig.backend.maps[second] = MapDockSnapshot{{MapDockEntry{.identity = "pid:7"}}, std::nullopt};
    rig.start();
    // A dock without rows still has its place in entries(), hence 2 with rows for one dock.
    // hiddenReasons() differs: it stays empty when no dock has a reason.
    EXPECT_EQ(rig.state.entries().size(), 2U);
    EXPECT_EQ(rig.state.entries().at(first).front().title, "Atlas");
    EXPECT_EQ(rig.state.mapSnapshots().at(second).entries.front().identity, "pid:7");
    EXPECT_TRUE(rig.state.hiddenReasons().empty());

    rig.removeDockUnseen(first);
    rig.state.refresh();
    EXPECT_FALSE(rig.state.entries().contains(first));
    EXPECT_FALSE(rig.state.mapSnapshots().contains(first));
}

TEST(SettingsModelRefresh, AnUnseenChangeDropsTheWholeStepsAndTakesItsMagnifiedSize) {
    SettingsStateRig rig;
    rig.start();
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = 50; });
    // The history now holds two kinds of step, one for the whole settings and one for a selection,
    // which the refresh below must tell apart.
    rig.history.recordSelection(TabSelectionPatch{});
    ASSERT_EQ(rig.history.undoStepCount(), 2U);

    DockSettings copy = *rig.backend.document;
    // With the icon size at 50 this asks for 90, a value the history has not seen, so finding it
    // there later proves that the refresh took it over.
    copy.magnifiedSize = copy.iconSize + 40;
    copy.normalize();
    rig.backend.document = std::make_shared<const DockSettings>(copy);
    rig.state.refresh();
    // Of the two steps one is left: the whole step is dropped and the selection step survives.
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    EXPECT_EQ(rig.history.chosenMagnifiedSize(), copy.magnifiedSize);
    EXPECT_EQ(rig.state.settings(), copy);
}

TEST(SettingsModelRefresh, ASelectedDockThatLeftPassesTheSelectionOn) {
    struct Case {
        std::size_t removed;
        std::optional<std::size_t> selected;
    };
    // With docks 0, 1, 2, removing 1 leaves 0, 2, and index 1 is the old dock 2, the one that
    // followed. Removing 2 leaves 0, 1, and index 1 is the dock before it, as none follows.
    for (const Case c : {Case{1, 1}, Case{2, 1}}) {
        SCOPED_TRACE(c.removed);
        SettingsStateRig rig;
        std::vector<Uuid> docks = {rig.addDockUnseen("A", DockEdge::bottom),
                                   rig.addDockUnseen("A", DockEdge::left),
                                   rig.addDockUnseen("A", DockEdge::right)};
        rig.start();
        rig.state.select(docks[c.removed]);
        rig.removeDockUnseen(docks[c.removed]);
        // The local list has to shrink in step with the document, because the expected index
        // counts the docks that remain.
        docks.erase(docks.begin() + static_cast<std::ptrdiff_t>(c.removed));
        rig.state.refresh();
        EXPECT_EQ(rig.state.selectedDockID(), docks[*c.selected]);
    }
    SettingsStateRig rig;
    const Uuid only = rig.addDockUnseen("A", DockEdge::bottom);
    rig.start();
    rig.state.select(only);
    rig.removeDockUnseen(only);
    rig.state.refresh();
    EXPECT_FALSE(rig.state.selectedDockID());
    // The last selected dock is remembered even though it is gone and nothing is selected any
    // more.
    EXPECT_EQ(rig.state.lastSelectedDockID(), only);
}

// The switch is a public field, so a test can flip it without going through setEnabled(), just as
// a change made outside the model would.
class FakeLoginItems final : public platform::LoginItemService {
  public:
    bool enabled = false;
    bool isEnabled() const override { return enabled; }
    Result<void> setEnabled(bool value) override {
        enabled = value;
        return {};
    }
};

TEST(SettingsModelRefresh, ALoginItemSwitchedElsewhereClearsAStaleError) {
    SettingsStateRig rig;
    auto service = std::make_unique<FakeLoginItems>();
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // object where it is, so the reference holds for as long as the rig keeps the service.
    FakeLoginItems &items = *service;
    rig.bare.loginItems = std::move(service);
    auto bundle = std::make_unique<platform::sim::SimulatedAppBundle>(1, 0);
    bundle->setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
    bundle->setInfo("MoorlaneChannel", "live");
    rig.bare.bundle = std::move(bundle);
    rig.start();
    EXPECT_FALSE(rig.state.loginItemEnabled());
    rig.state.setLoginItemError(std::string("macOS says: no"));
    rig.state.refreshEnvironment();
    // The service still reports the same state, so the error stays. Only a changed state, as
    // below, clears it.
    EXPECT_TRUE(rig.state.loginItemError());
    items.enabled = true;
    rig.state.refreshEnvironment();
    EXPECT_TRUE(rig.state.loginItemEnabled());
    EXPECT_FALSE(rig.state.loginItemError());
}

TEST(SettingsModelShowing, TheExportQuestionNeedsReadOnlyAnOriginalAndNoOtherQuestion) {
    struct Case {
        bool readOnly;
        bool original;
        bool asking;
        bool offered;
    };
    // The first row meets all three conditions and each other row breaks exactly one, so a
    // condition that is no longer checked fails its own row.
    for (const Case c : {Case{true, true, false, true}, Case{false, true, false, false},
                         Case{true, false, false, false}, Case{true, true, true, false}}) {
        SettingsStateRig rig;
        rig.start();
        if (c.readOnly) {
            rig.backend.readOnly = "The settings file could not be opened safely.";
        }
        rig.backend.offersExport = c.original;
        if (c.asking) {
            rig.messages.setConfirmation(ConfirmationRequest{.title = "Remove this dock?"});
        }
        // The toast is raised so that its absence after prepareForShowing() means it was taken
        // down.
        rig.messages.raise("Saved", SettingsToast::Action::undo);
        rig.state.prepareForShowing();
        EXPECT_FALSE(rig.messages.toast());
        // In the asking row a question is present although none is offered, so the presence alone
        // has to match either flag.
        ASSERT_EQ(rig.messages.confirmation().has_value(), c.offered || c.asking);
        if (!c.offered) {
            continue;
        }
        const ConfirmationRequest &asked = *rig.messages.confirmation();
        EXPECT_EQ(asked.title, "The settings can only be read");
        EXPECT_EQ(asked.message, *rig.backend.readOnly);
        EXPECT_EQ(asked.confirmTitle, "Export…");
        EXPECT_FALSE(asked.isDestructive);
        // The action is run directly, in place of a press on the confirm button, and must lead to
        // exactly one export.
        asked.action();
        EXPECT_EQ(rig.backend.exports, 1);
    }
}

TEST(SettingsModelShowing, ShowingRefreshesAndSelectsADock) {
    SettingsStateRig rig;
    // This dock comes first in the document, but its display is never among the connected screens.
    const Uuid away = rig.addDockUnseen("gone", DockEdge::bottom);
    rig.start();
    // It is added after start() without notice, so it can only be selected if the showing
    // refreshes the settings first.
    const Uuid shown = rig.addDockUnseen("A", DockEdge::bottom);
    rig.backend.screens = {DisplaySnapshot{.uuid = "A", .name = "Studio"}};
    rig.state.setLoginItemError(std::string("stale"));
    rig.state.prepareForShowing();
    // The first dock on a connected display, though a dock on a gone display comes first.
    EXPECT_EQ(rig.state.selectedDockID(), shown);
    EXPECT_NE(rig.state.selectedDockID(), away);
    // An environment refresh with an unchanged login item keeps the error, so the showing has to
    // clear it itself.
    EXPECT_FALSE(rig.state.loginItemError());
    EXPECT_EQ(rig.backend.statusRefreshes, 1);
}

TEST(SettingsModelShowing, ReadOnlyModeEndsTheQuestionTheToastAndTheHistory) {
    SettingsStateRig rig;
    rig.start();
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = 50; });
    // Two edits and one undo leave a step on each side, so the test can see both the undo and the
    // redo steps go.
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = 58; });
    ASSERT_TRUE(rig.history.undo());
    ASSERT_TRUE(rig.history.canUndo() && rig.history.canRedo());
    ASSERT_TRUE(rig.messages.toast());
    rig.messages.setConfirmation(ConfirmationRequest{.title = "Remove this dock?"});
    // The question, the toast and the history each announce their change once.
    rig.announcements = 0;
    rig.state.endInteractionsForReadOnly();
    // Undo and redo are emptied together under one announcement; one for each side would make
    // four.
    EXPECT_EQ(rig.announcements, 3);
    EXPECT_FALSE(rig.messages.confirmation());
    EXPECT_FALSE(rig.messages.toast());
    EXPECT_FALSE(rig.history.canUndo());
    EXPECT_FALSE(rig.history.canRedo());
    // The steps themselves must be gone, beyond canUndo() and canRedo() answering no.
    EXPECT_EQ(rig.history.undoStepCount() + rig.history.redoStepCount(), 0U);
}

TEST(SettingsModelNotices, ClearingReadsTheLogAgainAndASuccessOutsideTheSandboxAsksNothing) {
    SettingsStateRig rig;
    rig.backend.log = {SettingsNotice{0, 5.0, "Nothing to open"}};
    rig.start();
    ASSERT_EQ(rig.state.notices().size(), 1U);
    rig.state.clearNotices();
    EXPECT_EQ(rig.backend.noticeClearings, 1);
    // The list is empty without a refresh() in between, so clearNotices() has read the log again
    // itself.
    EXPECT_TRUE(rig.state.notices().empty());

    // The count is taken before the edit, so noteSuccess() is given a span in which a change did
    // happen, and a lack of changes cannot be why no review is requested.
    const std::uint64_t since = rig.history.changeCount();
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = 50; });
    rig.state.noteSuccess(since);
    EXPECT_FALSE(rig.state.reviewRequested());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
