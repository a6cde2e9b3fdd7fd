// The settings model's content-source operations over the fake backend: choosing a source (the
// macOS Dock without access going through the connection), an own list made of a mirror, the
// mirror's explanation, the questions that replace one list with another and test it again at
// the click, the import from the macOS Dock, and bringing the macOS Dock back.
#include "Moorlane/settings/model/SettingsModelState.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;
using Access = SystemDockMirror::Access;

// Starts each test with one added dock and a shared list of two apps. The dock shows that shared
// list until a test changes its source, so `shared` is the starting point that the source and step
// checks build on.
struct ContentRig : SettingsStateRig {
    Uuid dock;
    ContentRig() {
        start();
        history.mutate(std::nullopt, [&](DockSettings &s) {
            dock = *s.addDock("A", DockEdge::left);
            DockLayout shared;
            shared.insert(DockItem::app("/Applications/Atlas.app"), 0);
            shared.insert(DockItem::app("/Applications/Mail.app"), 1);
            // Two known apps go into the shared list, so that copying it somewhere gives a result
            // that can be told apart from an empty list.
            s.setSharedLayout(shared);
        });
        // Closes the setup step, so that a test's first write cannot merge into it and upset the
        // step counts.
        history.sealLastStep();
    }
    DockConfig config() const { return *backend.document->dock(dock); }
    // Sets the source behind the model's back, as another page or program would.
    void outsideSource(DockContentSource source) {
        // The change goes through the backend and not through `history.mutate`, so the model has
        // not made it itself. The refresh that follows lets the state take in the new source,
        // along with any access value a test assigned beforehand.
        backend.outside(
            [&](DockSettings &s) { s.setContentSource(source, dock, std::nullopt, "General"); },
            SettingsChange::edit);
        state.refresh();
    }
    const std::optional<SettingsToast> &toast() const { return messages.toast(); }
    // Plays the user's click on the confirm button. Without a pending question the assertion
    // leaves only this helper; the test itself goes on with a recorded failure.
    void confirm() {
        ASSERT_TRUE(messages.confirmation());
        // Copied before the request is cleared, because the request owns the action and would take
        // it away. Clearing comes before the call, so the action runs with no question pending.
        const auto action = messages.confirmation()->action;
        messages.setConfirmation(std::nullopt);
        action();
    }
};

TEST(SettingsContent, ChoosingASourceIsOneStepAndTheMacOSDockWithoutAccessConnectsFirst) {
    ContentRig rig;
    // Later counts are relative to this one, since the setup has already recorded a step.
    const std::size_t steps = rig.history.undoStepCount();
    rig.state.chooseContent(DockContentSource::shared, rig.dock);
    EXPECT_EQ(rig.history.undoStepCount(), steps) << "the source it has already";

    rig.state.chooseContent(DockContentSource::own, rig.dock);
    EXPECT_TRUE(rig.config().usesOwnItems);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);

    // No access: the connection is offered instead; cancelled, the dock keeps its source.
    for (const Access access : {Access::notConnected, Access::lost}) {
        // The access value sits in the backend and reaches the state only with the refresh, so the
        // order of these two lines matters.
        rig.backend.access = access;
        rig.state.refresh();
        ASSERT_FALSE(rig.state.canReadSystemDock());
        rig.state.chooseContent(DockContentSource::macOSDock, rig.dock);
        EXPECT_EQ(rig.config().contentSource(), DockContentSource::own);
    }
    // One connection attempt for each of the two access values in the loop. Neither added a step,
    // so the count still stands at the one step that chose the own list.
    EXPECT_EQ(rig.backend.connections, 2);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);

    // Connected: the dock mirrors it, as one step that undo takes back.
    rig.backend.connectsTo = Access::connected;
    // `connectsTo` now lets the attempt succeed, so this one call both connects and changes the
    // source. That is the second step after the baseline: own list +1, mirror +2.
    rig.state.chooseContent(DockContentSource::macOSDock, rig.dock);
    EXPECT_TRUE(rig.state.canReadSystemDock()) << "published by the refresh after connecting";
    EXPECT_EQ(rig.config().contentSource(), DockContentSource::macOSDock);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 2);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(rig.config().contentSource(), DockContentSource::own);

    // Connecting again for a dock that mirrors already records nothing more.
    rig.outsideSource(DockContentSource::macOSDock);
    // Counted after the outside change, so that the comparison covers only what
    // `connectSystemDock` does.
    const std::size_t mirrored = rig.history.undoStepCount();
    rig.state.connectSystemDock(rig.dock);
    EXPECT_EQ(rig.history.undoStepCount(), mirrored);
    EXPECT_EQ(rig.config().contentSource(), DockContentSource::macOSDock);
}

TEST(SettingsContent, AnOwnListIsMadeOnlyOfAMirrorAndTheExplanationOffersIt) {
    ContentRig rig;
    rig.state.makeOwnList(rig.dock);
    EXPECT_FALSE(rig.toast()) << "a dock that shows the shared list changes nothing";
    EXPECT_EQ(rig.config().contentSource(), DockContentSource::shared);

    // Set before `outsideSource`, whose closing refresh then picks up the access and the new
    // source together.
    rig.backend.access = Access::preferences;
    rig.outsideSource(DockContentSource::macOSDock);
    rig.state.explainSystemDockMirror(rig.dock);
    ASSERT_TRUE(rig.messages.confirmation());
    // Refers to the pending request, which `confirm` clears, so it must not be read after that
    // call.
    const ConfirmationRequest &asked = *rig.messages.confirmation();
    EXPECT_EQ(asked.title, "This dock shows your macOS Dock.");
    EXPECT_EQ(asked.message, "Change it there – or turn it into an own list.");
    EXPECT_EQ(asked.confirmTitle, "Make Own List");
    EXPECT_FALSE(asked.isDestructive);
    // Taken with the question already open, so the one added step belongs to the confirmed action
    // alone.
    const std::size_t steps = rig.history.undoStepCount();
    rig.confirm();
    EXPECT_EQ(rig.config().contentSource(), DockContentSource::own);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);
    ASSERT_TRUE(rig.toast());
    EXPECT_EQ(rig.toast()->text,
              "This dock now has its own list – a copy of what it showed. You can change it now.");
    EXPECT_EQ(rig.toast()->action, SettingsToast::Action::undo);
}

TEST(SettingsContent, ReplacingAListCountsWhatItCopiesAndReplaces) {
    ContentRig rig;
    const DockTabSet &shared = rig.backend.document->sharedTabs;
    // The expected numbers are computed from the document instead of written out, so the texts
    // below stay right if the setup gets other tabs or items.
    const auto sharedTabs = static_cast<long long>(shared.tabs.size());
    long long sharedItems = 0;
    for (const DockTab &tab : shared.tabs) {
        sharedItems += static_cast<long long>(tab.layout.items.size());
    }
    // With no items the expected text would end in 0, and a message that failed to count them
    // would pass unnoticed.
    ASSERT_GT(sharedItems, 0);
    // No own list yet: nothing to copy, nothing replaced in the dock.
    rig.state.requestAdoptAsShared(rig.dock);
    ASSERT_TRUE(rig.messages.confirmation());
    EXPECT_EQ(rig.messages.confirmation()->title, "Make this list the shared list");
    EXPECT_EQ(rig.messages.confirmation()->confirmTitle, "Replace Shared List");
    EXPECT_TRUE(rig.messages.confirmation()->isDestructive);
    EXPECT_EQ(rig.messages.confirmation()->message,
              "The shared list is replaced by the list of this dock. Every dock that shows the "
              "shared list shows it at once. Tabs copied: 0. Replaced in the shared list – tabs: " +
                  std::to_string(sharedTabs) + ", items: " + std::to_string(sharedItems) + ".");
    // Asked while the first question is still unanswered; the new request takes its place, as the
    // title shows.
    rig.state.requestResetToShared(rig.dock);
    EXPECT_EQ(rig.messages.confirmation()->title, "Reset this dock to the shared list?");
    EXPECT_EQ(rig.messages.confirmation()->confirmTitle, "Reset List");
    // The counts swap sides here: the shared tabs are what is copied, and the dock has no own list
    // yet, so zero tabs and items are replaced.
    EXPECT_EQ(rig.messages.confirmation()->message,
              "The own list of this dock is replaced by a copy of the shared list. Tabs copied: " +
                  std::to_string(sharedTabs) + ". Replaced in this dock – tabs: 0, items: 0.");
}

TEST(SettingsContent, AReplacementActsOnlyOnTheListsAndAddressItAskedAbout) {
    using Kind = TabError::Kind;
    struct Case {
        const char *name;
        // Runs between the question and the click, standing for whatever changes while the
        // question is open.
        std::function<void(ContentRig &)> meanwhile;
        // Empty means that the replacement goes through; otherwise it is the single refusal
        // expected.
        std::optional<Kind> rejection;
    };
    const Case cases[] = {
        {"unchanged", [](ContentRig &) {}, std::nullopt},
        {"own list edited",
         [](ContentRig &rig) {
             rig.backend.outside(
                 [&](DockSettings &s) {
                     s.updateShownTab(rig.dock,
                                      [](DockLayout &l) { l.insert(DockItem::separator(), 0); });
                 },
                 SettingsChange::edit);
         },
         Kind::staleContent},
        {"shared list edited",
         [](ContentRig &rig) {
             rig.backend.outside([](DockSettings &s) { s.setSharedLayout({}); },
                                 SettingsChange::edit);
         },
         Kind::staleContent},
        {"source changed", [](ContentRig &rig) { rig.outsideSource(DockContentSource::shared); },
         Kind::staleContent},
        {"arrangement replaced", [](ContentRig &rig) { ++rig.backend.generation; },
         Kind::replacedArrangement},
        {"another document",
         [](ContentRig &rig) {
             // A new `documentID` alone is enough for the refusal, although both lists still have
             // the same content.
             rig.backend.outside([](DockSettings &s) { s.documentID = Uuid::random(); },
                                 SettingsChange::external);
         },
         Kind::wrongDocument},
    };
    for (const bool adopting : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (adopting ? " adopt" : " reset"));
            // Built anew for each of the twelve runs, six cases in both directions, so refusals,
            // toasts and steps cannot carry over.
            ContentRig rig;
            rig.state.chooseContent(DockContentSource::own, rig.dock);
            // The own list differs from the shared one, so either replacement changes something.
            rig.history.mutate(std::nullopt, [&](DockSettings &s) {
                s.updateShownTab(rig.dock, [](DockLayout &l) { l = DockLayout{}; });
            });
            if (adopting) {
                rig.state.requestAdoptAsShared(rig.dock);
            } else {
                rig.state.requestResetToShared(rig.dock);
            }
            c.meanwhile(rig);
            // Taken after the outside change, so a refusal must leave that change in place and add
            // nothing to it.
            const DockSettings before = *rig.backend.document;
            rig.confirm();
            if (c.rejection) {
                EXPECT_EQ(*rig.backend.document, before);
                // Comparing the whole vector also proves that the refusal was reported exactly
                // once.
                EXPECT_EQ(rig.backend.rejected, (std::vector<std::optional<Kind>>{*c.rejection}));
                EXPECT_FALSE(rig.toast());
                continue;
            }
            EXPECT_TRUE(rig.backend.rejected.empty());
            const DockSettings &after = *rig.backend.document;
            if (adopting) {
                // The own list was emptied above, so adopting it turns the shared list from two
                // apps into none.
                EXPECT_TRUE(after.sharedTabs.tabs.front().layout.items.empty());
            } else {
                EXPECT_FALSE(after.layout(rig.dock).items.empty());
                // Reset copies the shared items into the dock's own list; the dock does not go
                // back to showing the shared list itself.
                EXPECT_TRUE(after.dock(rig.dock)->usesOwnItems);
            }
            ASSERT_TRUE(rig.toast());
            EXPECT_EQ(rig.toast()->text,
                      adopting ? "Shared list replaced" : "List reset to the shared list");
            // A single undo must restore the whole document, which shows that the replacement was
            // one step.
            ASSERT_TRUE(rig.history.undo());
            EXPECT_EQ(*rig.backend.document, before);
        }
    }
}

TEST(SettingsContent, TheImportIsOneStepAndTheMacOSDockComesBackWithAToastOnlyWhereItCan) {
    ContentRig rig;
    // Declined: no step, no toast.
    rig.state.importFromSystemDock(std::nullopt);
    EXPECT_FALSE(rig.toast());
    DockLayout items;
    items.insert(DockItem::app("/Applications/Atlas.app"), 0);
    items.insert(DockItem::app("/Applications/Mail.app"), 1);
    // Gives the backend something to import; the call before this had no items and therefore ended
    // without a step.
    rig.backend.systemDockItems = items;
    const std::size_t steps = rig.history.undoStepCount();
    rig.state.importFromSystemDock(rig.dock);
    // The declined call is recorded too, so the list starts with its empty target, followed by the
    // dock.
    EXPECT_EQ(rig.backend.reimports, (std::vector<std::optional<Uuid>>{std::nullopt, rig.dock}));
    EXPECT_EQ(rig.backend.document->layout(rig.dock).items.size(), 2u);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);
    ASSERT_TRUE(rig.toast());
    EXPECT_EQ(rig.toast()->text, "List replaced with the items of the macOS Dock");

    // Hiding on: turned off as a step, with Undo.
    ASSERT_TRUE(rig.backend.document->hideSystemDock);
    rig.state.restoreSystemDock();
    EXPECT_FALSE(rig.backend.document->hideSystemDock);
    ASSERT_TRUE(rig.toast());
    EXPECT_EQ(rig.toast()->text, "The macOS Dock is back. Hiding it is now turned off.");
    EXPECT_EQ(rig.toast()->action, SettingsToast::Action::undo);

    // Hiding off: shown, no step; said only where the macOS Dock can be controlled.
    for (const bool controllable : {true, false}) {
        // Removes the toast left by the previous call. Otherwise the pass without control would
        // find the old one and fail, and the other could pass on a leftover.
        rig.messages.dismissToast();
        rig.backend.facts.systemDockPreferencesReadable = controllable;
        const std::size_t before = rig.history.undoStepCount();
        rig.state.restoreSystemDock();
        EXPECT_EQ(rig.history.undoStepCount(), before);
        if (controllable) {
            ASSERT_TRUE(rig.toast());
            EXPECT_EQ(rig.toast()->text, "The macOS Dock has been made visible.");
            // No step was recorded, so the toast has nothing to offer for undo.
            EXPECT_EQ(rig.toast()->action, SettingsToast::Action::none);
        } else {
            EXPECT_FALSE(rig.toast());
        }
    }
    // One call with hiding on and two in the loop. The pass without control counts as well: only
    // its toast is left out, not the restoration.
    EXPECT_EQ(rig.backend.restorations, 3);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
