// The editor of a "Multiple Actions" tile on the view tree over a running manager's settings
// model: the empty editor, rows with their pause pickers and move buttons, the add menu and the
// limit of steps, moves and removals with their announcements, the name, device titles, the
// pause choices and the step count text, and edits refused after the list changed.
#include "Moorlane/actionpad/ActionSequenceEditor.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Builds one step of a sequence. A pause or device left out stays nullopt, meaning that none is
// stored.
DockActionStep step(DockActionKind kind, std::optional<double> pause = std::nullopt,
                    std::optional<std::string> device = std::nullopt) {
    return DockActionStep(DockAction(kind, std::move(device)), pause);
}

// Runs each test on a dock whose single item is a sequence tile. setSteps() replaces that tile,
// host() draws one editor and keeps it, and tile() reads back what was stored. After a click or a
// choice, settle() has to run before the result is read.
class ActionSequenceEditorTest : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        manager->seams.postAnnouncement = [this](const std::string &text) {
            spoken.push_back(text);
        };
        setSteps({});
    }
    // Writes a new tile under the same identifier, so an editor already open goes on showing it.
    // Whatever is not set here, such as the name, returns to its default. It settles, so callers
    // can read the rows at once.
    void setSteps(std::vector<DockActionStep> steps) {
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            DockItem tile{.id = tileID,
                          .kind = DockItemKind::action,
                          .action = DockAction(DockActionKind::sequence, std::nullopt, steps)};
            layout.items = {tile};
        }));
        settle();
    }
    // Built on the first call, so that a test can store its steps before the editor is drawn;
    // later calls return the same host.
    ui::Host &host() {
        if (!host_) {
            // The device callback reads the fixture's lists at each call: true gives the inputs,
            // false the outputs.
            host_ = std::make_unique<ui::Host>(
                ActionSequenceEditor::view(manager->settingsModel(), dock, tileID,
                                           [this](bool input) { return input ? inputs : outputs; }),
                app.time.mainLoop(), *app.record->fonts);
            host_->tree();
            settle();
        }
        return *host_;
    }
    void settle() { app.time.runUntilIdle(); }
    std::string lastSpoken() const { return spoken.empty() ? std::string() : spoken.back(); }
    // Looks in the stored settings, not in the view, so a change that was only drawn does not
    // count. The result is a copy that does not follow later edits; nullopt once the tile has left
    // the layout.
    std::optional<DockItem> tile() {
        for (const DockItem &item : manager->settings->layout(dock).items) {
            if (item.id == tileID) {
                return item;
            }
        }
        return std::nullopt;
    }
    // The tile has to be in the layout, as its action is read without a check.
    std::vector<DockActionKind> storedKinds() {
        std::vector<DockActionKind> kinds;
        const std::optional<DockItem> stored = tile();
        for (const DockActionStep &s : stored->action->sequenceSteps()) {
            kinds.push_back(s.action.kind);
        }
        return kinds;
    }
    // The button of that label inside the row of that label.
    const ui::Node *inRow(const std::string &rowLabel, const std::string &label) {
        // Labels such as "Move Up" occur in each row, so the search is confined to one row's
        // subtree. nullptr when the row or the button is not there.
        const ui::Node *row = host().find(ui::Query::label(rowLabel));
        if (row == nullptr) {
            return nullptr;
        }
        // Depth first, so the first match in child order wins. A std::function, because the lambda
        // calls itself by name.
        std::function<const ui::Node *(const ui::Node &)> seek =
            [&](const ui::Node &node) -> const ui::Node * {
            // The row itself is passed over, so the result is something inside it.
            if (&node != row && ui::Query::label(label).matches(node)) {
                return &node;
            }
            for (const ui::Node &child : node.children) {
                if (const ui::Node *found = seek(child)) {
                    return found;
                }
            }
            return nullptr;
        };
        return seek(*row);
    }
    // Collects rows at any depth, in tree order, by how their labels begin. "Pause after step 1"
    // does not begin with "Step " and stays out.
    std::vector<std::string> rowLabels() {
        std::vector<std::string> labels;
        std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            const auto label = node.accessibility("label");
            // With position 0, rfind can match only at the start, which makes this a prefix test.
            if (label && label->rfind("Step ", 0) == 0) {
                labels.push_back(*label);
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        walk(host().tree());
        return labels;
    }

    Uuid dock;
    // The same for the fixture's life: setSteps() puts it on each new tile, and the editor and
    // tile() find the tile by it.
    const Uuid tileID = Uuid::random();
    std::vector<std::string> spoken;
    // One device for each direction, with different names and identifiers, so a title or label
    // shows which list it came from.
    std::vector<DockAudioDevice> outputs{{"out-1", "Speakers", false}};
    std::vector<DockAudioDevice> inputs{{"in-1", "Desk Mic", true}};
    // Declared after the device lists its callback reads, so it is destroyed before them.
    std::unique_ptr<ui::Host> host_;
};

TEST_F(ActionSequenceEditorTest, AMissingTileOrAMirroringDockGivesAnEmptyEditor) {
    // Seen once first, so that its absence below comes from the change and not from an editor that
    // never drew.
    ASSERT_TRUE(host().find(ui::Query::text("Multiple Actions")));
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                [](DockLayout &layout) { layout.items.clear(); }));
    settle();
    EXPECT_FALSE(host().find(ui::Query::text("Multiple Actions"))) << "the tile went away";

    // The tile returns under its identifier and the same host shows it again, so an emptied editor
    // can recover.
    setSteps({});
    ASSERT_TRUE(host().find(ui::Query::text("Multiple Actions")));
    // No layout is touched this time: the mirroring flag alone empties the editor.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.updateDock(dock, [](DockConfig &d) { d.mirrorsSystemDock = true; });
    }));
    settle();
    EXPECT_FALSE(host().find(ui::Query::text("Multiple Actions"))) << "mirroring";
}

TEST_F(ActionSequenceEditorTest, RowsOfferPausesAndMovesExceptAtTheEnds) {
    // SetUp stored a sequence without steps: a text takes the place of the rows, and steps can
    // still be added.
    EXPECT_TRUE(host().find(ui::Query::text("No steps yet")));
    EXPECT_TRUE(rowLabels().empty());
    const ui::Node *add = host().find(ui::Query::label("Add Step"));
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->enabled);

    // Both steps store a pause, though only the first is offered one: a pause lies between a step
    // and the next.
    setSteps({step(DockActionKind::volumeUp, 1.0), step(DockActionKind::toggleMute, 0.3)});
    EXPECT_FALSE(host().find(ui::Query::text("No steps yet")));
    EXPECT_EQ(rowLabels(),
              (std::vector<std::string>{"Step 1 of 2: Volume Up", "Step 2 of 2: Mute / Unmute"}));
    EXPECT_TRUE(host().find(ui::Query::label("Pause after step 1")));
    EXPECT_FALSE(host().find(ui::Query::label("Pause after step 2"))) << "never on the last row";
    // At the ends the button is disabled rather than left out, so inRow() finds it in both rows.
    EXPECT_FALSE(inRow("Step 1 of 2: Volume Up", "Move Up")->enabled);
    EXPECT_TRUE(inRow("Step 1 of 2: Volume Up", "Move Down")->enabled);
    EXPECT_TRUE(inRow("Step 2 of 2: Mute / Unmute", "Move Up")->enabled);
    EXPECT_FALSE(inRow("Step 2 of 2: Mute / Unmute", "Move Down")->enabled);

    // The last step's pause stays stored, and is offered once the step moves up.
    ASSERT_TRUE(host().click(*inRow("Step 2 of 2: Mute / Unmute", "Move Up")));
    settle();
    EXPECT_EQ(lastSpoken(), "1 of 2");
    EXPECT_EQ(storedKinds(),
              (std::vector<DockActionKind>{DockActionKind::toggleMute, DockActionKind::volumeUp}));
    // The pause travels with its step: 0.3 came with Mute / Unmute from second place to index 0.
    EXPECT_EQ(tile()->action->sequenceSteps()[0].pause, 0.3);
    // The picker is set by the choice's index, as text. 0.3 is not among the nine fixed choices,
    // so it is appended as the tenth, at index 9.
    ASSERT_TRUE(host().set(ui::Query::label("Pause after step 1"), std::string("9")))
        << "the stored 0.3, offered last";
    settle();
    EXPECT_EQ(tile()->action->sequenceSteps()[0].pause, 0.3);
    // Index 0 is "No pause", which clears the stored pause to nullopt instead of storing a zero.
    ASSERT_TRUE(host().set(ui::Query::label("Pause after step 1"), std::string("0")));
    settle();
    EXPECT_EQ(tile()->action->sequenceSteps()[0].pause, std::nullopt);
}

TEST_F(ActionSequenceEditorTest, MovesAndRemovalsAreAnnouncedOnlyWhenApplied) {
    // Five steps let the third move both ways without reaching an end. Row labels carry the
    // position, so each click names the row where the last move left it: 3, 2, 3, then 4.
    setSteps({step(DockActionKind::volumeUp), step(DockActionKind::volumeDown),
              step(DockActionKind::toggleMute), step(DockActionKind::brightnessUp),
              step(DockActionKind::brightnessDown)});
    ASSERT_TRUE(host().click(*inRow("Step 3 of 5: Mute / Unmute", "Move Up")));
    settle();
    EXPECT_EQ(lastSpoken(), "2 of 5");
    ASSERT_TRUE(host().click(*inRow("Step 2 of 5: Mute / Unmute", "Move Down")));
    settle();
    EXPECT_EQ(lastSpoken(), "3 of 5");
    ASSERT_TRUE(host().click(*inRow("Step 3 of 5: Mute / Unmute", "Move Down")));
    settle();
    EXPECT_EQ(lastSpoken(), "4 of 5");
    ASSERT_TRUE(host().click(*inRow("Step 4 of 5: Mute / Unmute", "Remove")));
    settle();
    EXPECT_EQ(lastSpoken(), "Removed: Mute / Unmute");
    EXPECT_EQ(storedKinds(), (std::vector<DockActionKind>{
                                 DockActionKind::volumeUp, DockActionKind::volumeDown,
                                 DockActionKind::brightnessUp, DockActionKind::brightnessDown}));

    // The tile went away after the rows were drawn: the click is refused and nobody hears it.
    const ui::Node *stale = inRow("Step 1 of 4: Volume Up", "Remove");
    ASSERT_TRUE(stale);
    // No settle() follows, so the click below uses a button drawn while the tile was still there.
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                [](DockLayout &layout) { layout.items.clear(); }));
    // Drops the earlier "Removed: Mute / Unmute", which would fail the loop below.
    spoken.clear();
    // Copied after the tile has gone, so equality shows that the click itself changed nothing.
    const DockSettings before = manager->settings.value();
    host().click(*stale);
    settle();
    EXPECT_TRUE(manager->settings.value() == before);
    // Other announcements are allowed; only a text that begins with "Removed" fails.
    for (const std::string &text : spoken) {
        EXPECT_EQ(text.rfind("Removed", 0), std::string::npos) << text;
    }
}

TEST_F(ActionSequenceEditorTest, TheAddMenuOffersStepsUpToTheLimit) {
    std::vector<std::string> titles;
    for (const ui::MenuItem &item : host().menu(ui::Query::label("Add Step"))) {
        titles.push_back(item.title);
    }
    // "Multiple Actions" is this tile's own kind: a sequence is not offered as a step of a
    // sequence.
    for (const char *never : {"Multiple Actions", "Eject Drives", "Launcher"}) {
        EXPECT_EQ(std::find(titles.begin(), titles.end(), never), titles.end()) << never;
    }
    for (const char *offered :
         {"Volume Up", "Audio Output", "Audio Input", "Speakers", "Desk Mic"}) {
        EXPECT_NE(std::find(titles.begin(), titles.end(), offered), titles.end()) << offered;
    }

    ASSERT_TRUE(host().chooseMenuItem(ui::Query::label("Add Step"), "Volume Up"));
    settle();
    EXPECT_EQ(lastSpoken(), "Added: Volume Up");
    // A device's title adds kind and device together: "Desk Mic" becomes an audio input step with
    // the identifier "in-1".
    ASSERT_TRUE(host().chooseMenuItem(ui::Query::label("Add Step"), "Desk Mic"));
    settle();
    EXPECT_EQ(lastSpoken(), "Added: Audio Input, Desk Mic");
    ASSERT_EQ(tile()->action->sequenceSteps().size(), 2u);
    EXPECT_EQ(tile()->action->sequenceSteps()[1].action.deviceUID, "in-1");
    // The first step still has no pause, even now that another follows it.
    EXPECT_EQ(tile()->action->sequenceSteps()[0].pause, std::nullopt);

    // An output step named by a device of the input list, and one of no known device.
    setSteps({step(DockActionKind::audioOutput, std::nullopt, "in-1"),
              step(DockActionKind::audioOutput, std::nullopt, "gone")});
    // The name is looked up by identifier in both lists: "in-1" reads Desk Mic even on an output
    // step, while "gone" is in neither and gets the disconnected text.
    EXPECT_EQ(rowLabels(),
              (std::vector<std::string>{
                  "Step 1 of 2: Audio Output, Desk Mic",
                  "Step 2 of 2: Audio Output, The selected audio device is disconnected"}));

    // At the limit: the menu is disabled, the note says so, and an edit past it is cut.
    std::vector<DockActionStep> twenty(20, step(DockActionKind::copy));
    setSteps(twenty);
    EXPECT_FALSE(host().find(ui::Query::label("Add Step"))->enabled);
    EXPECT_TRUE(host().find(ui::Query::text("A tile runs at most 20 steps.")));
    // One below the limit, the menu is enabled again, and Paste becomes the twentieth step.
    setSteps(std::vector<DockActionStep>(19, step(DockActionKind::copy)));
    ASSERT_TRUE(host().find(ui::Query::label("Add Step"))->enabled);
    ASSERT_TRUE(host().chooseMenuItem(ui::Query::label("Add Step"), "Paste"));
    settle();
    EXPECT_EQ(tile()->action->sequenceSteps().size(), 20u);
    EXPECT_EQ(lastSpoken(), "Added: Paste");
}

TEST_F(ActionSequenceEditorTest, TheNameIsStoredUntrimmedAndClearedToNone) {
    const ui::Query field = ui::Query::label("Name (optional)");
    // Two spaces count as a name; only the empty string, set at the end, clears it to nullopt.
    ASSERT_TRUE(host().set(field, std::string("  ")));
    settle();
    EXPECT_EQ(tile()->name, "  ");
    // The keystrokes of one naming are one undo step.
    const std::size_t steps = manager->settingsModel()->undoStepCount();
    // The undo count was taken after the two spaces were stored, so these three inputs must add
    // nothing to it. Typing appends: "  " with "Q", "u" and "iet" gives "  Quiet".
    for (const char *typed : {"Q", "u", "iet"}) {
        ASSERT_TRUE(host().type(field, typed));
        settle();
    }
    EXPECT_EQ(tile()->name, "  Quiet");
    EXPECT_EQ(manager->settingsModel()->undoStepCount(), steps);
    ASSERT_TRUE(host().set(field, std::string()));
    settle();
    EXPECT_EQ(tile()->name, std::nullopt);
}

TEST_F(ActionSequenceEditorTest, StepCountsAndPauseChoices) {
    EXPECT_EQ(ActionSequenceEditor::stepCount(0), "No steps yet");
    EXPECT_EQ(ActionSequenceEditor::stepCount(1), "1 step");
    EXPECT_EQ(ActionSequenceEditor::stepCount(2), "2 steps");

    // Nine choices are fixed, from "No pause" to "10 s pause". A stored 1.0 is one of them and
    // adds nothing; 0.3 is not, so it comes last as a tenth and the picker can still show it.
    const struct {
        std::optional<double> stored;
        std::size_t count;
        std::string last;
    } cases[] = {
        {std::nullopt, 9, "10 s pause"},
        {1.0, 9, "10 s pause"},
        {0.3, 10, "0.3 s pause"},
    };
    for (const auto &c : cases) {
        const auto choices = ActionSequenceEditor::pauseChoices(c.stored);
        // Asserted, not just expected, because the lines below index up to 4.
        ASSERT_EQ(choices.size(), c.count);
        EXPECT_EQ(choices.front().title, "No pause");
        EXPECT_EQ(choices.front().pause, std::nullopt);
        // Indexes 2 and 4 hold the same choices in all three cases: an extra pause goes to the end
        // and shifts nothing.
        EXPECT_EQ(choices[2].title, "0.25 s pause");
        EXPECT_EQ(choices[4].title, "1 s pause");
        EXPECT_EQ(choices.back().title, c.last);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
