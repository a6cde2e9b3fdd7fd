// The settings model's funnel and undo history over a backend that behaves like the manager:
// merging by key and time, sealing, qualified keys, the 60-step bound, undo and redo with their
// toasts, learned changes, dropped whole steps with selection steps kept, the chosen magnified
// size against outside writers, and an outside change that comes inside an open step.
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "tests/Moorlane/settings/model/SettingsFakeBackend.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsHistoryRig;

// Checks how the edit history turns changes of a settings document into undo steps. An edit made
// through the history goes to the fake backend, which swaps in the new document and calls back
// into the history before the call returns; a change from outside arrives by that same callback,
// with a kind that decides its fate. A test builds its own rig, so no steps leak between tests.
// Time moves only when a test moves the backend's clock, so two edits under one key with no clock
// change between them fall into one step unless the step is sealed.
const MergeKey sizeKey = MergeKey::text(SettingsFieldKeys::iconSize);

// The edits made here share one key, so a test that wants separate steps has to seal, move the
// clock or change the document's identity between calls.
void setSize(SettingsHistoryRig &rig, double size) {
    rig.history.mutate(sizeKey, [size](DockSettings &s) { s.iconSize = size; });
}

TEST(SettingsModelFunnel, EditsUnderOneKeyMergeStrictlyInsideTheWindow) {
    // Twenty edits 0.1 s apart: one step, back to where the drag began.
    SettingsHistoryRig drag;
    // A copy, not a reference: settings() refers into the current document, and the first edit
    // replaces that document.
    const DockSettings start = drag.settings();
    for (int i = 0; i < 20; ++i) {
        // The drag runs through sizes 40 to 59 and its last edit comes 1.9 s after its first,
        // longer than the merge window. It still counts as one step, so the window is measured
        // from the previous edit and not from the start of the step.
        setSize(drag, 40 + i);
        drag.backend.clock += 0.1;
    }
    EXPECT_EQ(drag.history.undoStepCount(), 1U);
    // Merging reduces the steps, not the count of changes: twenty accepted edits stay twenty.
    EXPECT_EQ(drag.history.changeCount(), 20U);
    ASSERT_TRUE(drag.history.undo());
    EXPECT_EQ(drag.settings(), start);

    struct Case {
        double gap;
        std::size_t steps;
    };
    // The limit itself is outside the window: a gap of 1.19 s merges, a gap of exactly 1.2 s
    // starts a second step.
    for (const Case c : {Case{1.19, 1}, Case{1.2, 2}, Case{5, 2}}) {
        SCOPED_TRACE(c.gap);
        SettingsHistoryRig rig;
        setSize(rig, 40);
        rig.backend.clock += c.gap;
        setSize(rig, 41);
        EXPECT_EQ(rig.history.undoStepCount(), c.steps);
    }

    // Sealed, or under another key, or without a key: a step of its own.
    SettingsHistoryRig rig;
    // The clock stands still from here on, so only the seal and the keys can keep these edits
    // apart: 40, 41 after the seal, the "spacing" edit and the two edits without a key make five.
    setSize(rig, 40);
    rig.history.sealLastStep();
    setSize(rig, 41);
    rig.history.mutate(MergeKey::text("spacing"),
                       [](DockSettings &s) { s.showLabels = !s.showLabels; });
    // Two edits without a key never merge, not even with each other. The second flips the labels
    // back to what they were before the first, so a merged pair would have no net change and would
    // leave no step.
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.showLabels = !s.showLabels; });
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.showLabels = !s.showLabels; });
    EXPECT_EQ(rig.history.undoStepCount(), 5U);
}

TEST(SettingsModelFunnel, AnotherDocumentIdentityQualifiesTheKeyApart) {
    SettingsHistoryRig rig;
    setSize(rig, 40);
    // The new identity is itself an edit, and so a step. Sizes 41 and 42 then merge with each
    // other under the new identity but not with 40, although the three carry the same key: three
    // steps in all.
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.documentID = Uuid::random(); });
    rig.history.sealLastStep();
    setSize(rig, 41);
    setSize(rig, 42);
    EXPECT_EQ(rig.history.undoStepCount(), 3U);

    DockSettings a;
    DockSettings b = a;
    b.documentID = Uuid::random();
    // Qualifying is repeatable for the same document, and both halves count: another identity or
    // another key gives a different result.
    EXPECT_EQ(SettingsEditHistory::qualify(sizeKey, a), SettingsEditHistory::qualify(sizeKey, a));
    EXPECT_NE(SettingsEditHistory::qualify(sizeKey, a), SettingsEditHistory::qualify(sizeKey, b));
    EXPECT_NE(SettingsEditHistory::qualify(sizeKey, a),
              SettingsEditHistory::qualify(MergeKey::text("spacing"), a));
}

TEST(SettingsModelFunnel, RefusedAndEmptyEditsRecordNothing) {
    SettingsHistoryRig rig;
    // The backend throws before it stores anything. The history must catch that, hand it over to
    // be reported once, and record neither a step nor a change.
    rig.backend.refuses = true;
    setSize(rig, 40);
    EXPECT_EQ(rig.backend.failures, 1);
    rig.backend.refuses = false;
    // The fake would still accept an apply after shutdown, so it is the history that has to ask
    // and hold the edit back.
    rig.backend.shutDown = true;
    setSize(rig, 40);
    rig.backend.shutDown = false;
    // An edit that sets the value already there, and a recorded body that answers false, both
    // count as no change.
    setSize(rig, rig.settings().iconSize);
    EXPECT_FALSE(rig.history.recordAccepted(sizeKey, [] { return false; }));
    EXPECT_EQ(rig.history.undoStepCount(), 0U);
    EXPECT_EQ(rig.history.changeCount(), 0U);
    EXPECT_FALSE(rig.history.canUndo());
}

TEST(SettingsHistorySteps, SixtyStepsAreKeptAndANewStepEmptiesRedo) {
    SettingsHistoryRig rig;
    for (int i = 0; i < 61; ++i) {
        // Sizes 30 to 90 make 61 steps, one over the bound, so the step from the starting size to
        // 30 falls out. Sixty undos then lead back to 30, not to the starting size.
        rig.history.mutate(std::nullopt, [i](DockSettings &s) { s.iconSize = 30 + i; });
    }
    EXPECT_EQ(rig.history.undoStepCount(), 60U);
    // undo() answers false once no step is left, which ends the loop.
    while (rig.history.undo()) {
    }
    // The oldest step is gone: the first edit stays.
    EXPECT_EQ(rig.settings().iconSize, 30);
    EXPECT_EQ(rig.history.redoStepCount(), 60U);
    EXPECT_TRUE(rig.history.canRedo());
    // Any newly recorded step cuts off the undone ones, since they no longer follow from the
    // current document.
    setSize(rig, 50);
    EXPECT_EQ(rig.history.redoStepCount(), 0U);
    EXPECT_FALSE(rig.history.canRedo());
    EXPECT_FALSE(rig.history.redo());
}

TEST(SettingsHistorySteps, UndoAndRedoToastAndSpeakAndWaitForAQuestion) {
    SettingsHistoryRig rig;
    const double start = rig.settings().iconSize;
    setSize(rig, 40);
    // While a question is open undo must refuse and leave both the document and the step alone;
    // the same step is undone below once the question is cleared.
    rig.messages.setConfirmation(ConfirmationRequest{.id = "q", .title = "t"});
    EXPECT_FALSE(rig.history.undo());
    EXPECT_EQ(rig.settings().iconSize, 40);
    rig.messages.setConfirmation(std::nullopt);

    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(rig.settings().iconSize, start);
    ASSERT_TRUE(rig.messages.toast());
    EXPECT_EQ(rig.messages.toast()->text, "Change undone");
    EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::redo);
    ASSERT_TRUE(rig.history.redo());
    EXPECT_EQ(rig.settings().iconSize, 40);
    EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::undo);
    // The spoken text adds the shortcut that reverses the action, while the toast carries the
    // short text and a button. Two entries only: the undo refused during the question said
    // nothing.
    EXPECT_EQ(rig.backend.spoken,
              (std::vector<std::string>{"Change undone Press Shift-Command-Z to redo.",
                                        "Change restored Press Command-Z to undo."}));
    // The history's own applies are replacements the history does not learn as steps.
    EXPECT_EQ(rig.backend.applies.back(), SettingsChange::automaticReplacement);
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
}

TEST(SettingsHistorySteps, AWholeStepOverAnotherDocumentIsDroppedWithoutAToast) {
    SettingsHistoryRig rig;
    setSize(rig, 40);
    // Changed behind the history's back, unreported.
    DockSettings changed = rig.settings();
    changed.showLabels = !changed.showLabels;
    // Swapping the pointer skips the callback, so the history still believes size 40 is current.
    // At undo the document no longer equals the one the step ended on, and writing the old one
    // back would lose the label change; the step is dropped instead.
    rig.backend.document = std::make_shared<const DockSettings>(changed);
    EXPECT_FALSE(rig.history.undo());
    EXPECT_EQ(rig.history.undoStepCount(), 0U);
    EXPECT_FALSE(rig.messages.toast());
    EXPECT_EQ(rig.settings(), changed);
}

TEST(SettingsHistorySteps, OutsideChangesDropWholeStepsAndKeepSelections) {
    SettingsHistoryRig rig;
    const TabSelectionPatch patch{
        .dockID = Uuid::random(), .setID = Uuid::random(), .after = Uuid::random()};
    // Two whole steps with a selection step between them. After the outside changes one step is
    // left, and undoing it reaches the backend as a patch, which shows that the survivor is the
    // selection: it holds no whole document that could overwrite the other writer's change.
    setSize(rig, 40);
    rig.history.recordSelection(patch);
    rig.history.sealLastStep();
    setSize(rig, 41);
    for (const SettingsChange change : {SettingsChange::external, SettingsChange::automatic,
                                        SettingsChange::automaticReplacement}) {
        rig.backend.outside([](DockSettings &s) { s.showLabels = !s.showLabels; }, change);
    }
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    ASSERT_TRUE(rig.history.undo());
    ASSERT_EQ(rig.backend.patches.size(), 1U);
    EXPECT_EQ(rig.backend.patches[0].first, patch);
    // The flag is true when the patch is applied in reverse, as an undo does.
    EXPECT_TRUE(rig.backend.patches[0].second);

    // Its tab gone: the step goes, with the reason; another failure keeps it.
    ASSERT_TRUE(rig.history.redo());
    // A failure that may pass keeps the step, so the user can try again, and is reported as a
    // rejection. A missing tab can't come back this way, so that step is removed and the toast
    // offers no action.
    rig.backend.patchFailure = TabError::Kind::capacityExceeded;
    EXPECT_FALSE(rig.history.undo());
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    EXPECT_EQ(rig.backend.rejections, 1);
    rig.backend.patchFailure = TabError::Kind::missingTab;
    EXPECT_FALSE(rig.history.undo());
    EXPECT_EQ(rig.history.undoStepCount(), 0U);
    EXPECT_EQ(rig.messages.toast()->text,
              "That step can no longer be taken back: the tab it chose is gone.");
    EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::none);
}

TEST(SettingsHistorySteps, LearnedChangesMergeWhileTheButtonIsHeld) {
    SettingsHistoryRig rig;
    const DockSettings start = rig.settings();
    const auto drag = [&rig](double size, bool held) {
        // These changes bypass mutate(): the history learns them only from the backend's report,
        // and the held flag tells it whether the drag is still going on.
        rig.backend.outside([size](DockSettings &s) { s.iconSize = size; }, SettingsChange::edit,
                            held);
        rig.backend.clock += 0.1;
    };
    drag(40, true);
    drag(45, true);
    drag(50, true);
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    ASSERT_TRUE(rig.history.newestKey());
    // Learned steps carry a key that begins with "app", which keeps them apart from the keys used
    // by edits made through the history.
    EXPECT_TRUE(rig.history.newestKey()->beginsWith(MergeKey::text("app")));
    // Back where the drag began: no step is left.
    drag(start.iconSize, true);
    EXPECT_EQ(rig.history.undoStepCount(), 0U);
    EXPECT_EQ(rig.history.changeCount(), 4U);

    // Released, or a replacement: steps of their own; a window edit and a bar drag never merge.
    drag(40, false);
    drag(41, false);
    rig.backend.outside([](DockSettings &s) { s.iconSize = 42; }, SettingsChange::replacement,
                        true);
    setSize(rig, 43);
    drag(44, true);
    EXPECT_EQ(rig.history.undoStepCount(), 5U);
}

TEST(SettingsHistorySteps, ReplacementsRecordOneStepWithAnUndoToastOnlyWhenTheyChange) {
    SettingsHistoryRig rig;
    EXPECT_TRUE(rig.history.replaceSettings("Loaded", [&rig] {
        // The depth is raised only while the body runs and must be back at 0 afterwards. The body
        // names no kind itself; the history marks its apply as a replacement.
        EXPECT_EQ(rig.backend.replacementDepth(), 1);
        rig.history.funnel([](DockSettings &s) {
            s.iconSize = 40;
            s.showLabels = !s.showLabels;
        });
    }));
    EXPECT_EQ(rig.backend.replacement, 0);
    EXPECT_EQ(rig.backend.applies.back(), SettingsChange::replacement);
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    ASSERT_TRUE(rig.messages.toast());
    EXPECT_EQ(rig.messages.toast()->text, "Loaded");
    EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::undo);

    rig.messages.dismissToast();
    // A body that changes nothing gives no step and no toast, and the answer is false, so a caller
    // can tell.
    EXPECT_FALSE(rig.history.replaceSettings("Loaded", [] {}));
    EXPECT_FALSE(rig.messages.toast());
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
}

TEST(SettingsMagnifiedSize, TheChoiceSurvivesARaiseAndFollowsAnOutsideWriter) {
    SettingsHistoryRig rig;
    rig.history.setMagnifiedSize(70);
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = 50; });
    EXPECT_EQ(rig.settings().magnifiedSize, 70);

    // Raised by a larger icon size from outside: still 70 once the size allows it.
    rig.backend.outside([](DockSettings &s) { s.iconSize = 90; }, SettingsChange::edit);
    EXPECT_EQ(rig.settings().magnifiedSize, 90);
    EXPECT_EQ(rig.history.chosenMagnifiedSize(), 70);
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = 50; });
    EXPECT_EQ(rig.settings().magnifiedSize, 70);

    // Set by another writer, even one whose steps are dropped: the next edit keeps it.
    for (const SettingsChange change : {SettingsChange::external, SettingsChange::edit}) {
        // Different sizes, 100 and then 110, so that each pass really changes the value. The
        // second one is the choice that the undo below must bring back.
        const double size = change == SettingsChange::edit ? 110 : 100;
        rig.backend.outside([size](DockSettings &s) { s.magnifiedSize = size; }, change);
        rig.history.mutate(std::nullopt, [](DockSettings &s) { s.showLabels = !s.showLabels; });
        EXPECT_EQ(rig.settings().magnifiedSize, size);
    }

    // Undo restores the choice from before the step.
    rig.history.setMagnifiedSize(120);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(rig.history.chosenMagnifiedSize(), 110);
}

TEST(SettingsHistorySteps, AnOutsideChangeInsideAnOpenStepRecordsNothing) {
    SettingsHistoryRig rig;
    setSize(rig, 40);
    rig.history.sealLastStep();
    rig.history.record(std::nullopt, [&rig] {
        // Inside record() the funnel only applies; the step belongs to the enclosing record.
        rig.history.funnel([](DockSettings &s) { s.iconSize = 45; });
        // While a question waits in a nested loop, another program rewrites the file.
        rig.backend.outside([](DockSettings &s) { s.showLabels = !s.showLabels; },
                            SettingsChange::external);
        // The body's own applies of other kinds still count as the user's.
        rig.backend.outside([](DockSettings &s) { s.showLabels = !s.showLabels; },
                            SettingsChange::automaticReplacement);
    });
    // The external change drops the earlier step to 40 and also voids the open one, since undoing
    // that would take the other program's change with it. What the body applied stays: the size is
    // 45.
    EXPECT_EQ(rig.history.undoStepCount(), 0U);
    EXPECT_EQ(rig.settings().iconSize, 45);

    // Without an outside change the open step is recorded as usual.
    rig.history.record(std::nullopt, [&rig] {
        rig.backend.outside([](DockSettings &s) { s.showLabels = !s.showLabels; },
                            SettingsChange::automaticReplacement);
    });
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
}

TEST(SettingsHistorySteps, RunsOfWholeStepsAreTakenBackOnlyWhenTheyLeadThere) {
    SettingsHistoryRig rig;
    std::vector<DockSettings> states{rig.settings()};
    for (double size : {40.0, 50.0, 60.0}) {
        rig.history.mutate(std::nullopt, [size](DockSettings &s) { s.iconSize = size; });
        states.push_back(rig.settings());
    }
    // The arguments are the documents before and after the run. The current document is states[3]
    // at size 60, so a run ending at states[2] does not lead here and is refused; the next call
    // takes back two steps, from 60 to 40.
    EXPECT_FALSE(rig.history.undoSteps(states[0], states[2]));
    ASSERT_TRUE(rig.history.undoSteps(states[1], states[3]));
    EXPECT_EQ(rig.settings(), states[1]);
    // The current document is now states[1], so a redo has to start there; one step is redone and
    // one remains.
    EXPECT_FALSE(rig.history.redoSteps(states[2], states[3]));
    ASSERT_TRUE(rig.history.redoSteps(states[1], states[2]));
    EXPECT_EQ(rig.history.redoStepCount(), 1U);
    // A selection step in the way ends the run.
    rig.history.recordSelection(TabSelectionPatch{.dockID = Uuid::random()});
    EXPECT_FALSE(rig.history.undoSteps(states[1], states[2]));
    EXPECT_TRUE(rig.history.undoLastStep());
    EXPECT_TRUE(rig.history.undoSteps(states[1], states[2]));
}

TEST(SettingsHistorySteps, OnlyTheNamedNewestStepIsTakenBackAlone) {
    SettingsHistoryRig rig;
    std::vector<DockSettings> states{rig.settings()};
    for (double size : {40.0, 50.0}) {
        rig.history.mutate(std::nullopt, [size](DockSettings &s) { s.iconSize = size; });
        states.push_back(rig.settings());
    }
    // A newer step, or not exactly the newest step's documents.
    EXPECT_FALSE(rig.history.undoLastStep(states[0], states[1]));
    EXPECT_FALSE(rig.history.undoLastStep(states[0], states[2]));
    ASSERT_TRUE(rig.history.undoLastStep(states[1], states[2]));
    EXPECT_EQ(rig.settings(), states[1]);

    // A change the history never saw leaves a gap: nothing leads to the settings now.
    rig.backend.document = std::make_shared<const DockSettings>(states[2]);
    // Unlike a plain undo, which drops a step that no longer fits, these calls refuse and leave
    // the remaining step in place.
    EXPECT_FALSE(rig.history.undoSteps(states[0], states[2]));
    EXPECT_FALSE(rig.history.undoLastStep(states[0], states[2]));
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
}

TEST(SettingsChangeSignature, NamesThePartsThatDiffer) {
    DockSettings a;
    DockSettings b = a;
    EXPECT_TRUE(SettingsEditHistory::changeSignature(a, b).empty());
    b.sharedTabs.id = Uuid::random();
    EXPECT_EQ(SettingsEditHistory::changeSignature(a, b), std::vector<std::string>{"shared"});
    b.iconSize = 40;
    // The order of the parts matters too, because whole vectors are compared.
    EXPECT_EQ(SettingsEditHistory::changeSignature(a, b),
              (std::vector<std::string>{"shared", "options"}));
    b = a;
    b.showLabels = !b.showLabels;
    EXPECT_EQ(SettingsEditHistory::changeSignature(a, b), std::vector<std::string>{"options"});
}

TEST(MergeKeys, EqualOnlyForTheSameValueOfTheSameKind) {
    const Uuid id = Uuid::random();
    // Built twice from scratch, so equality has to come from the contents.
    EXPECT_EQ(MergeKey::list({MergeKey::text("zone-"), MergeKey::uuid(id)}),
              MergeKey::list({MergeKey::text("zone-"), MergeKey::uuid(id)}));
    // Near misses on purpose: the text "1", the number 1 and true; an identifier and its text;
    // "ab" in one part against "a" and "b" in two; a nested list against a flat one. The checks
    // after the loop use positions 9 and 10, so keep the order.
    const std::vector<MergeKey> distinct{
        MergeKey::none(),
        MergeKey::text(""),
        MergeKey::text("1"),
        MergeKey::integer(1),
        MergeKey::boolean(true),
        MergeKey::uuid(id),
        MergeKey::text(id.text()),
        MergeKey::list({}),
        MergeKey::list({MergeKey::none()}),
        MergeKey::list({MergeKey::text("ab")}),
        MergeKey::list({MergeKey::text("a"), MergeKey::text("b")}),
        MergeKey::list({MergeKey::list({MergeKey::text("a")}), MergeKey::text("b")}),
    };
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        for (std::size_t j = 0; j < distinct.size(); ++j) {
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
        }
    }
    EXPECT_TRUE(distinct[10].beginsWith(MergeKey::text("a")));
    // A prefix is made of whole parts: "ab" does not begin with "a".
    EXPECT_FALSE(distinct[9].beginsWith(MergeKey::text("a")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
