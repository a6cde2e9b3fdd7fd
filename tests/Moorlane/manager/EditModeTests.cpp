// Edit mode on a running manager over the simulated desktop, on virtual time: beginning and
// finishing, the keys through the simulated keyboard, moves, removals and spacers with their
// announcements word for word, undo and redo through the settings model's shared history, the
// edit bar beside the dock, the custom actions through an assistive client, the context-menu
// entries and the recording of menu actions and drags, and what ends edit mode.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/editing/DockEditBarView.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/kit/DockPopover.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/kit/NoticePanel.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "core/environment/Capability.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DisplayLifecycle.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/Menus.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::KeyCode;
using platform::Modifier;
using platform::ModifierFlags;

// The tests compare the spoken list with this text for equality, so a change of wording or
// punctuation in the announcement has to be made here too.
constexpr const char *startText =
    "Editing the dock. Arrow keys choose, Option and an arrow key move, Delete removes, Space "
    "adds a spacer, Command-Z undoes, Esc finishes.";
// Spoken when the newest step can't be undone because the settings have changed since by another
// route. AnOutsideChangeAfterAStepCannotBeTakenBack leads to it.
constexpr const char *lostText = "That step can no longer be taken back: the tab it chose is gone.";

// The identifier is random, so two folders of the same name would still be two items. The name
// goes in as the last path component, and order() reads it back from there.
DockItem folderItem(const std::string &name) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::folder, .path = "/srv/" + name};
}

// A tile popover that only shows.
class EditPopover final : public DockPopover {
  public:
    // The window belongs to the popover itself, so the returned reference is good only while the
    // test holds the shared popover.
    DockPopoverPanel &panel() override { return panel_; }
    bool blocksHoverPreviews() const override { return true; }
    void willPresent(const PopoverAnchor &) override {}
    void didDismiss(PopoverDismissReason) override {}
    // Edit mode can rebuild the bar while the popover stands, and the test needs it still open
    // afterwards.
    bool staysOpenAcrossRebuilds() const override { return true; }

  private:
    DockPopoverPanel panel_;
};

// One running dock whose shown tab holds five folders, Alpha to Echo, with edit mode's ways out
// replaced by recorders: announcements collect in said, and process identifiers that would get
// focus back collect in returned. Tests name items by their starting index through id() and read
// the resulting list through order().
class EditMode : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        for (const char *name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"}) {
            items.push_back(folderItem(name));
        }
        // Replaces the whole list of the shown tab, so the positions the tests count on start at
        // zero with Alpha, whatever the fixture put there before.
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.updateShownTab(dock, [&](DockLayout &layout) { layout.items = items; });
        }));
        // The controller and its bar have to reflect the edit before they are looked up below.
        settle();
        ASSERT_TRUE(manager->controller(dock));
        // Set after the setup edits, so what was announced before this point is not in said. Tests
        // that compare a full list still empty it first with spoken().
        manager->seams.postAnnouncement = [this](const std::string &text) { said.push_back(text); };
        edit = manager->editMode();
        ASSERT_TRUE(edit);
        // Edit mode asks who is in front through this hook. A fixed answer lets the tests check
        // that the same process identifier, 4242, comes back through returnFocus.
        edit->frontmostApplication = [this] { return front; };
        edit->returnFocus = [this](platform::RunningApplication &application) {
            returned.push_back(application.pid());
        };
    }
    // Half a second of virtual time, enough for the panels to be rebuilt after an edit. press()
    // only runs until idle, so tests that look at the rebuilt bar call this as well.
    void settle() { app.time.advance(0.5); }
    // Looked up on each call, so a test reads the bar the dock has now. The dock must have a
    // controller, because the result is dereferenced unchecked.
    DockBarView &bar() { return manager->controller(dock)->barView(); }
    // The cast is unchecked: it holds because the fixture runs on the simulated desktop, whose
    // accessibility service is the simulated one.
    platform::sim::SimulatedAccessibility &accessibility() {
        return static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    }
    // Everything spoken since the last call.
    std::vector<std::string> spoken() { return std::exchange(said, {}); }
    // An item's tile has the text of the item's identifier as its identity, so this string serves
    // for selections, badges and accessibility nodes alike. The index is that of the starting
    // order: id(2) stays Charlie wherever Charlie is moved.
    std::string id(std::size_t index) const { return items.at(index).id.text(); }
    // The names of the shown list's items, in order.
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (const DockItem &item : manager->settings->layout(dock).items) {
            // "/srv/Alpha" gives "Alpha". A path without a slash would come out whole, since npos
            // plus one wraps to zero. An item without a path, such as a spacer, is listed by its
            // kind.
            names.push_back(item.path ? item.path->substr(item.path->rfind('/') + 1)
                                      : std::string(rawValue(item.kind)));
        }
        return names;
    }
    // Sends the key through the simulated keyboard, so it takes the route of a real key press, and
    // then runs what that set off. It can't tell whether edit mode took the key; tests that need
    // to know call keyDown themselves.
    void press(std::uint16_t code, ModifierFlags modifiers = {}, std::string characters = {}) {
        input.key(code, modifiers, std::move(characters));
        app.time.runUntilIdle();
    }
    // Begins without the optional third argument and hands back whether edit mode began. Time
    // moves on by the fade even when it was refused.
    bool begin(std::optional<std::string> tile) {
        const bool began = edit->begin(dock, std::move(tile), nullptr);
        // The edit bar has faded in and takes clicks.
        app.time.advance(NoticePanel::fadeDuration);
        return began;
    }

    Uuid dock;
    // The items as first inserted. Tests change the dock's list and not this copy, which is why
    // id() keeps its meaning after moves and removals.
    std::vector<DockItem> items;
    std::shared_ptr<DockEditFeature> edit;
    // The application taken to be in front when editing begins, and also the one that becomes
    // active in the test of outside events.
    std::shared_ptr<platform::RunningApplication> front = tiletest::app(4242, "/Apps/Atlas.app");
    std::vector<std::int32_t> returned;
    std::vector<std::string> said;
    // Built with the fixture object, before SetUp runs, so the base class must have created the
    // record and the desktop in its own construction.
    platform::sim::Input input{*app.record, *app.desktop};
};

TEST_F(EditMode, BeginsWithTheTileSelectedAndFinishesWithEscape) {
    // Drops what setup caused to be said, so that the comparison below sees the start text alone.
    spoken();
    ASSERT_TRUE(begin(id(1)));
    EXPECT_TRUE(edit->isEditing());
    EXPECT_TRUE(edit->isEditing(dock));
    EXPECT_EQ(edit->selection(), id(1));
    EXPECT_EQ(bar().keyboardSelection(), id(1));
    EXPECT_TRUE(bar().isEditing);
    EXPECT_FALSE(bar().removeBadges().empty());
    EXPECT_EQ(manager->keyFocus().stack().size(), 1U);
    EXPECT_EQ(manager->keyFocus().stack().front().name, "edit");
    // The hold keeps the dock from parking while it is edited. It must be gone after finishing, or
    // the dock would stay out for good; the matching check follows the Escape key.
    EXPECT_EQ(manager->controller(dock)->extraHolds.size(), 1U);
    EXPECT_TRUE(manager->controller(dock)->panel()->isKey());
    EXPECT_EQ(spoken(), std::vector<std::string>{startText});

    // Beginning again changes nothing, not even the selection.
    EXPECT_TRUE(begin(id(3)));
    // The second call still answers true, because the dock is being edited, but its tile is
    // ignored.
    EXPECT_EQ(edit->selection(), id(1));
    EXPECT_TRUE(spoken().empty());

    press(KeyCode::escape);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_FALSE(bar().isEditing);
    EXPECT_EQ(bar().keyboardSelection(), std::nullopt);
    EXPECT_TRUE(bar().removeBadges().empty());
    EXPECT_TRUE(manager->keyFocus().stack().empty());
    EXPECT_TRUE(manager->controller(dock)->extraHolds.empty());
    EXPECT_EQ(edit->panel(), nullptr);
    // One entry, so focus went back once.
    EXPECT_EQ(returned, std::vector<std::int32_t>{4242}) << "the application in front before";
    EXPECT_EQ(spoken(), std::vector<std::string>{"Done editing the dock."});
}

TEST_F(EditMode, BeginningWhereKeyboardNavigationIsTakesItsTileAndEndsIt) {
    std::shared_ptr<KeyboardFeature> keyboard;
    for (const auto &feature : manager->features()) {
        // Keeps the first feature that is a KeyboardFeature: once one is found, the later casts
        // are not tried.
        keyboard = keyboard ? keyboard : std::dynamic_pointer_cast<KeyboardFeature>(feature);
    }
    ASSERT_TRUE(keyboard);
    // Switches navigation on and steps right until the wanted tile is highlighted. Navigation must
    // be off beforehand, as toggle() would otherwise end it. A failed assertion leaves only the
    // lambda, not the test.
    const auto navigateTo = [&](const std::string &identity) {
        keyboard->toggle();
        app.time.runUntilIdle();
        ASSERT_TRUE(keyboard->state().active);
        ASSERT_EQ(keyboard->state().dockID, dock);
        while (keyboard->state().identity != identity) {
            // If a step changes nothing, the end of the bar is reached. Comparing with the
            // identity before the key turns what would be an endless loop into a failure.
            const auto before = keyboard->state().identity;
            press(KeyCode::rightArrow);
            ASSERT_NE(keyboard->state().identity, before) << "never reached " << identity;
        }
    };

    navigateTo(id(1));
    // No tile is named, so the selection has to come from keyboard navigation, which must still be
    // active at this moment. Edit mode then replaces it on the key focus stack, where one entry is
    // left.
    ASSERT_TRUE(begin(std::nullopt));
    EXPECT_EQ(edit->selection(), id(1)) << "the tile keyboard navigation highlighted";
    EXPECT_FALSE(keyboard->state().active);
    ASSERT_EQ(manager->keyFocus().stack().size(), 1U);
    EXPECT_EQ(manager->keyFocus().stack().front().name, "edit");
    edit->finish(false);

    navigateTo(id(1));
    // Navigation stands on Bravo again, but Delta is asked for: an explicit tile takes precedence
    // over the highlighted one.
    ASSERT_TRUE(begin(id(3)));
    EXPECT_EQ(edit->selection(), id(3)) << "the caller's tile wins";
    EXPECT_FALSE(keyboard->state().active);
}

// A dock that mirrors the macOS Dock is refused with the manager's explanation.
TEST_F(EditMode, RefusesADockThatMirrorsTheSystemDockOrHasNoPanel) {
    // Collects the kind of every question asked and declines it. The two refusals below lead to
    // one question: a dock without a panel is refused without a word, a mirroring one with an
    // explanation.
    std::vector<DockManager::Confirmation::Kind> asked;
    manager->confirmationHandler = [&asked](const DockManager::Confirmation &question) {
        asked.push_back(question.kind);
        return false;
    };
    EXPECT_FALSE(edit->begin(Uuid::random(), std::nullopt, nullptr));
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.docks.front().mirrorsSystemDock = true; }));
    EXPECT_FALSE(edit->begin(dock, id(0), nullptr));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_TRUE(manager->keyFocus().stack().empty());
    // Time moves on before the list is read, so a question that comes after begin() has returned
    // is counted too.
    settle();
    EXPECT_EQ(asked, std::vector{DockManager::Confirmation::Kind::mirrorIsReadOnly});
}

// Checks the static translation from event to key, for which no editing session is needed. Whether
// Option turns an arrow into a move is decided later: here Option with the left arrow is still
// plain left.
TEST_F(EditMode, KeysAreReadFromTheirCodesAndModifiers) {
    struct Case {
        std::uint16_t code;
        ModifierFlags modifiers;
        const char *characters;
        DockEditKey key;
    };
    const ModifierFlags none{};
    // Undo needs the character z with Command and nothing more: the same key code with x, or with
    // Option or Control, is not undo. Command or Control on an arrow also makes it a key edit mode
    // does not know.
    const Case cases[] = {
        {6, Modifier::command, "z", DockEditKey::undo},
        {6, Modifier::command | Modifier::shift, "Z", DockEditKey::redo},
        {6, Modifier::command | Modifier::option, "z", DockEditKey::other},
        {6, Modifier::control, "z", DockEditKey::other},
        {6, Modifier::command, "x", DockEditKey::other},
        {KeyCode::leftArrow, Modifier::command, "", DockEditKey::other},
        {KeyCode::leftArrow, Modifier::control, "", DockEditKey::other},
        {KeyCode::leftArrow, Modifier::option, "", DockEditKey::left},
        {KeyCode::rightArrow, Modifier::shift, "", DockEditKey::right},
        {KeyCode::upArrow, none, "", DockEditKey::up},
        {KeyCode::downArrow, none, "", DockEditKey::down},
        {KeyCode::returnKey, none, "\r", DockEditKey::returnKey},
        {KeyCode::keypadEnter, none, "\x03", DockEditKey::returnKey},
        {KeyCode::space, none, " ", DockEditKey::space},
        {KeyCode::deleteKey, none, "", DockEditKey::deleteKey},
        {KeyCode::forwardDelete, none, "", DockEditKey::deleteKey},
        {KeyCode::escape, none, "", DockEditKey::escape},
        {KeyCode::menu, none, "", DockEditKey::menu},
        {KeyCode::home, none, "", DockEditKey::home},
        {KeyCode::end, none, "", DockEditKey::end},
        {KeyCode::tab, none, "\t", DockEditKey::other},
        {0x7F, none, "", DockEditKey::other},
    };
    for (const Case &c : cases) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = c.code;
        event.modifiers = c.modifiers;
        event.characters = c.characters;
        // Both character fields get the same text, so the redo row carries a capital Z here, while
        // the tests that press redo send a small z. Both have to be understood.
        event.charactersIgnoringModifiers = c.characters;
        EXPECT_EQ(DockEditFeature::key(event), c.key) << "key code " << c.code;
    }
}

TEST_F(EditMode, ArrowsStopAtTheEndsAndKeysEditModeDoesNotTakeGoOn) {
    // A running application without an item cannot be selected.
    ASSERT_FALSE(bar().tiles.front().isPinned());
    // The first tile belongs to a running application and has no item behind it. Editing still
    // begins, but with nothing selected.
    ASSERT_TRUE(begin(bar().tiles.front().identity()));
    EXPECT_EQ(edit->selection(), std::nullopt);
    press(KeyCode::rightArrow);
    EXPECT_EQ(edit->selection(), id(0)) << "a forward step from nothing takes the first";
    edit->finish(false);

    ASSERT_TRUE(begin(std::nullopt));
    EXPECT_EQ(edit->selection(), std::nullopt);
    // The direction decides where a step from no selection lands: right took Alpha above, left
    // takes Echo here.
    press(KeyCode::leftArrow);
    EXPECT_EQ(edit->selection(), id(4)) << "a backward step from nothing takes the last";
    press(KeyCode::rightArrow);
    EXPECT_EQ(edit->selection(), id(4)) << "no wrapping around";
    press(KeyCode::home);
    EXPECT_EQ(edit->selection(), id(0));
    press(KeyCode::leftArrow);
    EXPECT_EQ(edit->selection(), id(0));
    press(KeyCode::end);
    EXPECT_EQ(edit->selection(), id(4));

    // Down on a bottom dock is not edit mode's: the key goes on, nothing changes.
    platform::Event down;
    down.type = platform::EventType::keyDown;
    down.keyCode = KeyCode::downArrow;
    // Called directly, because the return value is what matters: false hands the key on to whoever
    // comes next.
    EXPECT_FALSE(edit->keyDown(down, bar()));
    platform::Event unknown = down;
    unknown.keyCode = 0x7F;
    EXPECT_FALSE(edit->keyDown(unknown, bar())) << "an unknown key is passed on";
    EXPECT_EQ(edit->selection(), id(4));
    EXPECT_TRUE(edit->isEditing());
}

TEST_F(EditMode, MovesAnnounceThePositionAndUndoAndRedoGoThroughTheSettingsModel) {
    ASSERT_TRUE(begin(id(2)));
    spoken();
    // Setup may have left steps of its own in the shared history, so the counts below are relative
    // to this one.
    const std::size_t modelSteps = manager->settingsModel()->undoStepCount();
    // Charlie goes from index 2 to index 1. The announcement counts from one, hence position 2 of
    // 5.
    press(KeyCode::leftArrow, Modifier::option);
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Charlie", "Bravo", "Delta", "Echo"}));
    EXPECT_EQ(spoken(), std::vector<std::string>{"Charlie, position 2 of 5"});
    EXPECT_EQ(edit->undoSteps().size(), 1U);
    EXPECT_EQ(manager->settingsModel()->undoStepCount(), modelSteps + 1) << "one shared history";
    EXPECT_TRUE(edit->barModel()->canUndo());
    EXPECT_FALSE(edit->barModel()->canRedo());

    settle();
    EXPECT_EQ(edit->selection(), id(2)) << "the rebuilt bar keeps the moved tile selected";
    // This index counts tiles and not items: Charlie is at 1 in the list, and the running
    // application's tile in front makes it 2.
    EXPECT_EQ(edit->selectionIndex(), 2) << "behind the running application's tile";

    // The first press takes Charlie from index 1 to 0. The second finds no room, so it neither
    // speaks nor records a step, and two steps remain in all.
    press(KeyCode::leftArrow, Modifier::option);
    press(KeyCode::leftArrow, Modifier::option);
    EXPECT_EQ(spoken(), std::vector<std::string>{"Charlie, position 1 of 5"})
        << "a move at the end of the list says nothing";
    EXPECT_EQ(edit->undoSteps().size(), 2U);

    press(6, Modifier::command, "z");
    press(6, Modifier::command, "z");
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Change undone", "Change undone"}));
    EXPECT_EQ(manager->settingsModel()->undoStepCount(), modelSteps);
    EXPECT_FALSE(edit->barModel()->canUndo());
    EXPECT_TRUE(edit->barModel()->canRedo());

    press(6, Modifier::command, "z");
    EXPECT_EQ(spoken(), std::vector<std::string>{"Nothing to undo."});
    // Redo goes one step at a time: of the two moves undone, the first comes back, which puts
    // Charlie at position 2 again and leaves the second still to be redone.
    press(6, Modifier::command | Modifier::shift, "z");
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Charlie", "Bravo", "Delta", "Echo"}));
    EXPECT_EQ(spoken(), std::vector<std::string>{"Change restored"});

    // A new step drops what could be redone, and Redo leaves the edit bar.
    press(KeyCode::rightArrow, Modifier::option);
    EXPECT_TRUE(edit->redoSteps().empty());
    EXPECT_FALSE(edit->barModel()->canRedo());
    // The move to position 3 has cleared the redo list, so this key changes nothing. The one
    // announcement found below is that of the move, since spoken() was last emptied before it.
    press(6, Modifier::command | Modifier::shift, "z");
    EXPECT_EQ(spoken(), std::vector<std::string>{"Charlie, position 3 of 5"})
        << "nothing to redo says nothing";
}

TEST_F(EditMode, DeleteRemovesAndTheSelectionMovesToTheNearestItem) {
    ASSERT_TRUE(begin(id(2)));
    spoken();
    press(KeyCode::deleteKey);
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Echo"}));
    EXPECT_EQ(spoken(), std::vector<std::string>{"Charlie removed. Press Command-Z to undo."});
    settle();
    // Charlie was at index 2. Once it is gone Delta has that index, so a second Delete would go on
    // with the next item. The selection is checked after settling, when the bar has been rebuilt.
    EXPECT_EQ(edit->selection(), id(3)) << "the item now at the removed tile's place";

    press(6, Modifier::command, "z");
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    EXPECT_EQ(spoken(), std::vector<std::string>{"Change undone"});
    press(6, Modifier::command | Modifier::shift, "z");
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Echo"}));
    EXPECT_EQ(spoken(), std::vector<std::string>{"Change restored"});
}

// Covers both ways a new spacer gets selected: later, through pendingSelection, while the panels
// are held back, and at once when the bar can be rebuilt straight away.
TEST_F(EditMode, SpaceInsertsASmallSpacerAndSelectsItOnceTheBarShowsIt) {
    ASSERT_TRUE(begin(std::nullopt));
    spoken();
    // The panels wait for the displays to settle: the bar shows the spacer only later.
    manager->handleDisplayLifecycle(DisplayLifecycle::Event::screensChanged);
    press(KeyCode::space, {}, " ");
    auto shown = manager->settings->layout(dock).items;
    ASSERT_EQ(shown.size(), 6U);
    EXPECT_EQ(shown.front().kind, DockItemKind::spacer)
        << "no selection: at the end of the applications, of which there are none";
    EXPECT_EQ(shown.front().spacerSize, std::nullopt) << "small";
    EXPECT_EQ(spoken(), std::vector<std::string>{"Spacer added."});
    // The settings already have the spacer but the bar has no tile for it, so its identity waits
    // here. The rebuild inside reconcile() then turns it into the selection and clears it.
    EXPECT_EQ(edit->pendingSelection(), shown.front().id.text());
    EXPECT_EQ(edit->selection(), std::nullopt);
    reconcile();
    EXPECT_EQ(edit->selection(), shown.front().id.text());
    EXPECT_EQ(edit->pendingSelection(), std::nullopt);

    // Selects Echo, the last item, so that the spacer placed after it ends the list.
    press(KeyCode::end);
    ASSERT_EQ(edit->selection(), id(4));
    press(KeyCode::space, {}, " ");
    shown = manager->settings->layout(dock).items;
    ASSERT_EQ(shown.size(), 7U);
    EXPECT_EQ(shown.back().kind, DockItemKind::spacer) << "right after the selected tile";
    EXPECT_EQ(edit->selection(), shown.back().id.text()) << "the bar shows it at once";
}

// A pending identity left over from one session would take the selection at the next rebuild, even
// in a later session. Finishing therefore has to clear it.
TEST_F(EditMode, APendingSpacerDoesNotOutliveEditMode) {
    ASSERT_TRUE(begin(std::nullopt));
    manager->handleDisplayLifecycle(DisplayLifecycle::Event::screensChanged);
    ASSERT_TRUE(edit->insertSpacer(std::nullopt));
    ASSERT_TRUE(edit->pendingSelection());
    edit->finish(false);
    EXPECT_EQ(edit->pendingSelection(), std::nullopt);
    // Lets the bar show the spacer, so that its tile exists and could be selected by mistake when
    // the panels are rebuilt below.
    reconcile();
    ASSERT_TRUE(begin(id(3)));
    manager->rebuildPanels();
    EXPECT_EQ(edit->selection(), id(3)) << "the tile chosen now, not the old spacer";
}

TEST_F(EditMode, KeepsTheNewestSixtySteps) {
    ASSERT_TRUE(begin(id(0)));
    // Even rounds move Alpha right and odd ones move it back, so it swaps between index 0 and 1
    // and no move fails for lack of room. That makes 61 steps, one more than are kept.
    for (int i = 0; i < 61; ++i) {
        ASSERT_TRUE(edit->move(id(0), i % 2 == 0 ? 1 : -1)) << i;
    }
    EXPECT_EQ(edit->undoSteps().size(), DockEditFeature::stepLimit);
    // The first move has been dropped, so the oldest step left starts from the state after it,
    // with Alpha at index 1. Undoing everything ends there and not at the original order.
    const DockSettings oldestKept = edit->undoSteps().front().before;
    int undone = 0;
    while (edit->undo()) {
        ++undone;
    }
    EXPECT_EQ(undone, 60);
    EXPECT_EQ(manager->settings.value(), oldestKept);
}

TEST_F(EditMode, AnOutsideChangeAfterAStepCannotBeTakenBack) {
    ASSERT_TRUE(begin(id(0)));
    press(KeyCode::rightArrow, Modifier::option);
    ASSERT_EQ(edit->undoSteps().size(), 1U);
    // Goes through the manager and not through edit mode, so it is not recorded as a step. It
    // drops Echo, the last item.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.updateShownTab(dock, [](DockLayout &layout) { layout.items.pop_back(); });
    }));
    const DockSettings changed = manager->settings.value();
    spoken();
    press(6, Modifier::command, "z");
    // Undo would have to put back the settings from before the move and thereby lose the removal.
    // It refuses instead, and the step is discarded, so the bar no longer offers Undo.
    EXPECT_EQ(spoken(), std::vector<std::string>{lostText});
    EXPECT_EQ(manager->settings.value(), changed) << "the other change stays";
    EXPECT_TRUE(edit->undoSteps().empty());
    EXPECT_FALSE(edit->barModel()->canUndo());
}

TEST_F(EditMode, TheEditBarStandsBesideTheDockAndFollowsTheModel) {
    ASSERT_TRUE(begin(id(0)));
    ASSERT_TRUE(edit->panel());
    ASSERT_TRUE(edit->barFrame());
    const auto controller = manager->controller(dock);
    // The bar is measured from the frame the dock has when fully out, where a placement gives one,
    // and not from the panel's momentary frame.
    const Rect reference = controller->placement()
                               ? controller->placement()->expandedWindowFrame(controller->edge())
                               : controller->baseFrame;
    ASSERT_EQ(controller->edge(), DockEdge::bottom);
    // The y axis points up, so 44 points above the dock's top edge is the larger y. The centre
    // below is compared with half a point of tolerance, which leaves room for rounding.
    EXPECT_DOUBLE_EQ(edit->barFrame()->minY(), reference.maxY() + 44);
    EXPECT_NEAR(edit->barFrame()->midX(), reference.midX(), 0.5);
    EXPECT_LE(edit->barFrame()->size.width, 620);
    EXPECT_EQ(edit->panel()->window().title(), "Edit Dock");
    EXPECT_TRUE(edit->panel()->window().isVisible());
    EXPECT_FALSE(edit->barModel()->canUndo());
    EXPECT_FALSE(edit->barModel()->canRedo());

    // The bar's buttons act through edit mode.
    const auto bar =
        std::dynamic_pointer_cast<DockEditBarView>(edit->panel()->host().contentView());
    ASSERT_TRUE(bar);
    // Goes the way of a press on the bar's button. The bar model has to change with each action,
    // since it is what the buttons take their enabled state from.
    edit->perform(DockEditAction::Kind::insertSpacer);
    EXPECT_TRUE(edit->barModel()->canUndo());
    edit->perform(DockEditAction::Kind::undo);
    EXPECT_FALSE(edit->barModel()->canUndo());
    EXPECT_TRUE(edit->barModel()->canRedo());
}

TEST_F(EditMode, TheEditBarFollowsTheDockToAnotherEdge) {
    ASSERT_TRUE(begin(id(0)));
    // Changed during editing: the session must survive the rebuild, and the bar must move to the
    // new side.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.docks.front().edge = DockEdge::left; }));
    settle();
    ASSERT_TRUE(edit->isEditing(dock));
    const auto controller = manager->controller(dock);
    ASSERT_EQ(controller->edge(), DockEdge::left);
    const Rect reference = controller->placement()
                               ? controller->placement()->expandedWindowFrame(DockEdge::left)
                               : controller->baseFrame;
    ASSERT_TRUE(edit->barFrame());
    // On a left dock the gap of 44 points runs sideways from the dock's right edge, and the bar is
    // centred on the dock's height.
    EXPECT_DOUBLE_EQ(edit->barFrame()->minX(), reference.maxX() + 44);
    EXPECT_NEAR(edit->barFrame()->midY(), reference.midY(), 0.5);
    const Rect area = controller->screen()->visibleFrame;
    EXPECT_TRUE(area.contains(edit->barFrame()->origin));
}

TEST_F(EditMode, TheSelectedTileTakesTheScreenReadersFocusAndUpAsksForItsMenu) {
    const auto panel = manager->controller(dock)->panel();
    // Created before editing begins, so that it is already listening when the selection moves the
    // focus.
    platform::sim::AssistiveClient client(*panel, accessibility());
    ASSERT_TRUE(begin(id(2)));
    const auto focused = client.notices(platform::AccessibleNotification::focusedElementChanged);
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back().identifier, id(2));

    // Up on a bottom dock asks for the selected tile's menu: edit mode takes the key.
    platform::Event up;
    up.type = platform::EventType::keyDown;
    up.keyCode = KeyCode::upArrow;
    EXPECT_TRUE(edit->keyDown(up, bar()));
    EXPECT_EQ(edit->selection(), id(2));
    EXPECT_TRUE(edit->isEditing());
    // Not while a context menu is open: the menu has the keyboard.
    bar().isShowingMenu = true;
    platform::Event right = up;
    right.keyCode = KeyCode::rightArrow;
    EXPECT_FALSE(edit->keyDown(right, bar()));
    EXPECT_EQ(edit->selection(), id(2));
    bar().isShowingMenu = false;
}

TEST_F(EditMode, TheBarIsPlacedBesideEveryEdgeAndNotAtAllWithoutRoom) {
    const Rect area{{0, 0}, {1000, 800}};
    const Rect dockFrame{{400, 0}, {200, 60}};
    // Stands in for measuring the bar: it is offered a width and takes at most 300 of it, at a
    // height of 40.
    const auto fitted = [](double width) { return Size{std::min(width, 300.0), 40}; };
    struct Case {
        DockEdge edge;
        Rect reference;
        Rect expected;
    };
    // For the bottom dock the centre is x 500, so a bar 300 wide starts at 350, and y is 60 + 44 =
    // 104. At the top, y is 740 - 44 - 40 = 656. At the left, x is 60 + 44 = 104; at the right,
    // 940 - 44 - 300 = 596. On both sides y is 400 - 20 = 380.
    const Case cases[] = {
        {DockEdge::bottom, dockFrame, {{350, 104}, {300, 40}}},
        {DockEdge::top, Rect{{400, 740}, {200, 60}}, {{350, 656}, {300, 40}}},
        {DockEdge::left, Rect{{0, 300}, {60, 200}}, {{104, 380}, {300, 40}}},
        {DockEdge::right, Rect{{940, 300}, {60, 200}}, {{596, 380}, {300, 40}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DockEditFeature::barRect(c.reference, c.edge, area, fitted), c.expected)
            << rawValue(c.edge);
    }
    // At most 620 wide, whatever the bar would take.
    const auto wide = DockEditFeature::barRect(dockFrame, DockEdge::bottom, area, [](double width) {
        return Size{width, 40};
    });
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size.width, 620);
    // An area narrower than the margin leaves no width: no bar, never a negative size.
    for (const double width : {40.0, 30.0, 0.0}) {
        // Minus one can't come from a real request, so the check for zero below also proves that
        // the bar was measured, with the width held at zero instead of going negative.
        double asked = -1;
        EXPECT_EQ(DockEditFeature::barRect(dockFrame, DockEdge::bottom, Rect{{0, 0}, {width, 800}},
                                           [&](double w) {
                                               asked = w;
                                               return Size{w, 40};
                                           }),
                  std::nullopt);
        EXPECT_EQ(asked, 0) << width;
    }
}

TEST_F(EditMode, ScreenReaderActionsOfTilesAndTheBar) {
    ASSERT_TRUE(begin(id(0)));
    const auto panel = manager->controller(dock)->panel();
    platform::sim::AssistiveClient client(*panel, accessibility());
    const auto node = client.tree().front();
    EXPECT_EQ(node.value, "Editing");
    EXPECT_EQ(node.customActions, (std::vector<std::string>{"Add Spacer", "Finish Editing"}))
        << "Undo only after a change";
    const auto tile = std::find_if(node.children.begin(), node.children.end(),
                                   [&](const auto &child) { return child.identifier == id(3); });
    ASSERT_NE(tile, node.children.end());
    EXPECT_EQ(tile->customActions,
              (std::vector<std::string>{"Move Left", "Move Right", "Remove from Dock",
                                        "Add Spacer After"}));

    // Delta goes from index 3 to 2, past Charlie. The action names its own tile, so it works
    // although Alpha is the one selected.
    EXPECT_TRUE(client.invoke(id(3), "Move Left"));
    EXPECT_EQ(edit->selection(), id(3)) << "the ring follows the screen reader";
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Charlie", "Echo"}));
    EXPECT_FALSE(client.invoke(id(0), "Move Left")) << "at the start: nothing moves";
    // Add Spacer and Finish Editing stay, while Undo or Redo appears between them only when there
    // is such a step. The failed move above left none, so a single Undo empties the list and
    // brings Redo.
    EXPECT_EQ(client.tree().front().customActions,
              (std::vector<std::string>{"Add Spacer", "Undo", "Finish Editing"}));
    EXPECT_TRUE(client.invoke(node.identifier, "Undo"));
    EXPECT_EQ(client.tree().front().customActions,
              (std::vector<std::string>{"Add Spacer", "Redo", "Finish Editing"}));
    EXPECT_TRUE(client.invoke(node.identifier, "Finish Editing"));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_TRUE(client.tree().front().customActions.empty());
}

TEST_F(EditMode, ALeftDockNamesItsMovesUpAndDownAndARunningAppHasNone) {
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.docks.front().edge = DockEdge::left; }));
    settle();
    ASSERT_TRUE(begin(id(0)));
    const auto names = [](const std::vector<platform::CustomAction> &actions) {
        std::vector<std::string> out;
        for (const auto &action : actions) {
            out.push_back(action.name);
        }
        return out;
    };
    EXPECT_EQ(
        names(edit->accessibilityActions(id(1))),
        (std::vector<std::string>{"Move Up", "Move Down", "Remove from Dock", "Add Spacer After"}));
    // An identity that belongs to a process and not to an item: there is nothing in the list to
    // move or remove.
    EXPECT_TRUE(edit->accessibilityActions("pid:1").empty());
    edit->finish(false);
    EXPECT_TRUE(edit->accessibilityActions(id(1)).empty());
}

TEST_F(EditMode, MenuEntriesBeginAndFinishAndAdoptedActionsBecomeSteps) {
    BarInteraction interaction{.dockID = dock};
    // Tile 0 is the running application's, so tile 3 is the third item, Charlie.
    interaction.tile = bar().tiles.at(3);
    auto sections = edit->menuSections(interaction);
    ASSERT_EQ(sections.size(), 1U);
    ASSERT_EQ(sections[0].items.size(), 1U);
    EXPECT_EQ(sections[0].items[0]->title, "Edit Dock");
    sections[0].items[0]->handler();
    EXPECT_FALSE(edit->isEditing()) << "begins once the menu's action has returned";
    app.time.runUntilIdle();
    EXPECT_TRUE(edit->isEditing(dock));
    EXPECT_EQ(edit->selection(), bar().tiles.at(3).identity());

    // A menu action of the edited dock, in a submenu too, becomes one step.
    int ran = 0;
    auto menu = std::make_shared<platform::Menu>();
    auto submenu = std::make_shared<platform::Menu>();
    submenu->insert(
        ActionMenuItem::make("Remove from Dock", platform::MenuItemState::off, true, nullptr,
                             [&] {
                                 ++ran;
                                 manager->remove(items[4].id, manager->shownContent(dock), dock);
                             }),
        0);
    auto holder = std::make_shared<platform::MenuItem>();
    holder->title = "Options";
    holder->submenu = submenu;
    menu->insert(holder, 0);
    // Adoption reaches into submenus and makes each action record what it changes as a step.
    // Adopting the submenu a second time must not wrap the action again, or one removal would
    // leave two steps.
    edit->adopt(*menu, dock);
    edit->adopt(*menu, Uuid::random()); // another dock: left alone
    edit->adopt(*submenu, dock);        // the submenu again, as a builder that filled it late
    submenu->items[0]->handler();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(edit->undoSteps().size(), 1U) << "one change, one step";
    EXPECT_TRUE(edit->undo());
    EXPECT_EQ(manager->settings->layout(dock).items.size(), 5U);
    EXPECT_FALSE(edit->barModel()->canUndo());

    sections = edit->menuSections(interaction);
    ASSERT_EQ(sections.size(), 1U);
    EXPECT_EQ(sections[0].items[0]->title, "Finish Editing");
    sections[0].items[0]->handler();
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(returned, std::vector<std::int32_t>{4242});

    // Adopted after edit mode ended, an action runs without a step.
    submenu->items[0]->handler();
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(edit->undoSteps().empty());
}

TEST_F(EditMode, ADockThatShowsWindowsOffersNoEntryAndIsNotEdited) {
    // Showing windows needs window tracking, which is usable once Accessibility is trusted.
    // Without it the refusal below could have another cause, hence the assertion that follows.
    manager->publishedEnvironment.set(RuntimeEnvironment([] {
        RuntimeFacts facts;
        facts.accessibilityTrusted = true;
        return facts;
    }()));
    ASSERT_TRUE(manager->environment().usable(Capability::windowTracking).isAvailable());
    ASSERT_TRUE(
        manager->edit([&](DockSettings &s) { s.docks.front().viewMode = DockViewMode::windows; }));
    settle();
    EXPECT_TRUE(edit->menuSections(BarInteraction{.dockID = dock}).empty());
    // Earlier notices may still be listed, so the number before and after is compared instead of
    // expecting none.
    const std::size_t notices = noticeTexts().size();
    EXPECT_FALSE(edit->begin(dock, std::nullopt, nullptr));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(noticeTexts().size(), notices) << "refused silently";
}

TEST_F(EditMode, ADragWhileEditingIsOneStep) {
    ASSERT_TRUE(begin(id(0)));
    const auto controller = manager->controller(dock);
    // The controller's two drag calls bracket the change. What differs in the settings between
    // them becomes one step, and no difference becomes none.
    controller->dragWillBegin();
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.updateShownTab(dock,
                         [](DockLayout &layout) { std::swap(layout.items[0], layout.items[4]); });
    }));
    controller->dragDidEnd();
    ASSERT_EQ(edit->undoSteps().size(), 1U);
    EXPECT_TRUE(edit->undo());
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));

    controller->dragWillBegin();
    controller->dragDidEnd();
    EXPECT_TRUE(edit->undoSteps().empty()) << "a drag that changed nothing";
}

// Drags with the simulated pointer, unlike the test before it, so the removal comes from the bar's
// own drag handling.
TEST_F(EditMode, ATileDraggedOffTheDocksWhileEditingComesBackWithUndo) {
    ASSERT_TRUE(begin(id(0)));
    const Rect tile = bar().screenRect(id(2));
    input.moveTo({tile.midX(), tile.midY()});
    input.down();
    // A short move first, to turn the press into a drag, and then a long one well away from the
    // dock, where letting go removes the tile.
    input.moveTo({tile.midX(), tile.midY() + 10});
    input.moveTo({tile.midX(), tile.midY() + 300});
    input.up();
    app.time.runUntilIdle();
    ASSERT_EQ(order(), (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Echo"}));
    EXPECT_TRUE(edit->isEditing());
    ASSERT_EQ(edit->undoSteps().size(), 1U);
    press(6, Modifier::command, "z");
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
}

// Each event ends editing because the user or the dock has gone elsewhere. Handing focus back then
// would pull it away from where it now belongs, so returned has to stay empty.
TEST_F(EditMode, EndsWithoutReturningFocusOnOutsideEvents) {
    struct Case {
        const char *name;
        std::function<void()> event;
    };
    // The cases share one fixture, and each begins editing anew. Mirroring comes last because a
    // mirroring dock refuses to be edited, so no case could follow it.
    const Case cases[] = {
        {"a click in another application",
         [this] {
             input.moveTo({5, 700});
             input.click();
         }},
        {"another application became active",
         [this] {
             app.record->systemEvents->post(platform::SystemEvent::applicationActivated,
                                            {.application = front});
         }},
        {"the bar closes", [this] { edit->barWillClose(dock); }},
        {"the dock mirrors the macOS Dock",
         [this] {
             ASSERT_TRUE(
                 manager->edit([&](DockSettings &s) { s.docks.front().mirrorsSystemDock = true; }));
         }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(begin(id(0))) << c.name;
        c.event();
        app.time.runUntilIdle();
        EXPECT_FALSE(edit->isEditing()) << c.name;
        EXPECT_TRUE(returned.empty()) << c.name;
        EXPECT_TRUE(manager->keyFocus().stack().empty()) << c.name;
    }
}

TEST_F(EditMode, AClickOnTheDockOrTheEditBarKeepsEditing) {
    ASSERT_TRUE(begin(id(0)));
    // The edit bar has a window of its own, outside the dock's panel. A click there must not count
    // as a click elsewhere, which would end editing.
    const Rect onBar = edit->panel()->window().frame();
    input.moveTo({onBar.midX(), onBar.midY()});
    input.click();
    app.time.runUntilIdle();
    EXPECT_TRUE(edit->isEditing());
    const Rect tile = bar().screenRect(id(2));
    input.moveTo({tile.midX(), tile.midY()});
    input.click();
    app.time.runUntilIdle();
    EXPECT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->selection(), id(2)) << "a press selects the item tile";
}

TEST_F(EditMode, AnOpenPopoverKeepsEditingAndHasTheKeys) {
    ASSERT_TRUE(begin(id(1)));
    const auto popover = std::make_shared<EditPopover>();
    popover->panel().window().setFrame(Rect{{300, 300}, {200, 150}}, false);
    // The popover does not take key focus, so edit mode itself has to notice that one is open and
    // leave the keys alone.
    manager->popovers().present(popover, {.dockID = dock, .screenRect = bar().screenRect(id(1))},
                                /*takesKeyFocus=*/false);
    app.time.runUntilIdle();
    ASSERT_EQ(manager->popovers().current(), popover);
    // The middle of the popover's frame: 300 + 100 across and 300 + 75 up.
    input.moveTo({400, 375});
    input.click();
    app.time.runUntilIdle();
    EXPECT_TRUE(edit->isEditing()) << "a click inside the open popover";

    platform::Event right;
    right.type = platform::EventType::keyDown;
    right.keyCode = KeyCode::rightArrow;
    // Called directly to see the answer: false although the right arrow is a key that edit mode
    // otherwise takes, and the selection stays on Bravo.
    EXPECT_FALSE(edit->keyDown(right, bar())) << "the popover has the keyboard";
    EXPECT_EQ(edit->selection(), id(1));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
