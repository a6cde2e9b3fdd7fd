// The switcher panel over a recording host and a scripted catalogue: opening and its refusals,
// openings superseded inside host calls, placement, key focus, closing for every reason and what
// closing wipes, the catalogue's invalidations, activations, loss of key status, and the rows.
#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "core/windows/WindowSwitcherSearch.h"
#include "platform/Platform.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/Controls.h"
#include "platform/windows/SearchField.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/CatalogTestKit.h"
#include "tests/Moorlane/switcher/SwitcherPanelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace switchertest;
using Reason = WindowPanelCloseReason;

// The recorder logs the host calls by name, so this test fixes both which questions an opening
// asks and their order. The dock's id is mapped to display B before opening, because the
// controller turns the dock into a display through the host and places the panel there.
TEST_F(SwitcherPanel, OpeningAsksTheHostInOrderAndTakesKeyFocusOnTheDocksDisplay) {
    const Uuid dock = Uuid::random();
    recorder.dockDisplays[dock] = "B";
    controller->open(dock);

    ASSERT_TRUE(controller->isOpen());
    // The whole log is compared, so one question more or less fails as well. The host is asked
    // canOpen again after prepare and after pushHolder, since a host call may change its mind.
    // Observing begins before show, and the holder is pushed before both.
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{
                  "canOpen", "availability", "prepare", "canOpen", "frontmost", "dismissTransient",
                  "pushHolder", "availability", "canOpen", "canOpen", "availability", "announce",
                  "availability", "beginObserving", "show", "availability"}));
    // The observer is started with the identity of this opening. outsideFocusLost later compares
    // the identity it is given with the current one, so the two must be the same here.
    EXPECT_EQ(controller->opening(), recorder.observedOpening);
    // The application in front is noted before the panel is shown. It is the one that closing by
    // the user hands the focus back to.
    EXPECT_EQ(controller->initialFrontmost(), finder);
    EXPECT_EQ(controller->preferredDisplay(), "B");
    // 1000 × 400 at 90 % is 900 × 360, held to 640 wide, centred on B.
    EXPECT_EQ(controller->panel().frame(), (Rect{{1440 + 180, 20}, {640, 360}}));
    EXPECT_EQ(controller->panel().level(), WindowSwitcherPanelController::panelLevel);
    EXPECT_TRUE(controller->panel().hasCloseButton());
    EXPECT_TRUE(controller->panel().isResizable());
    EXPECT_FALSE(controller->panel().hidesOnDeactivate());
    // The field editor belonging to the search field means that typing goes there at once, without
    // a click.
    EXPECT_EQ(controller->panel().fieldEditorControl(), &controller->searchField());
    EXPECT_TRUE(rig.catalog->panelSnapshot().has_value()) << "the catalogue's panel opened";
}

// Two ways of having no window list. Both still open the panel, so that it can explain itself, but
// neither prepares the catalogue or opens its panel. They differ in who gets the keyboard: the
// permission button when a permission can be granted, nobody otherwise.
TEST_F(SwitcherPanel, WithoutTheWindowListThePanelOpensWithoutTheCataloguesPanel) {
    struct Case {
        const char *name;
        Availability availability;
        bool permissionButtonFirst;
    };
    // Both cases run on the same controller, so each one has to close the panel at its end.
    // Opening while open would close it instead.
    for (const Case &c :
         {Case{"needs Accessibility", Availability::needsPermission(Permission::accessibility),
               true},
          Case{"unavailable", Availability::unavailable(Unavailability::systemRefused), false}}) {
        SCOPED_TRACE(c.name);
        // Set before opening, because the opening asks the host for it and decides from the answer
        // whether to prepare the catalogue.
        recorder.availability = c.availability;
        recorder.calls.clear();
        // No dock is named, so the display comes from the pointer. For A, 90 % of 1440 × 875 is
        // 1296 × 787.5, held to 640 × 440. Half of what is left on each axis, 800 / 2 and 435 / 2,
        // gives the origin 400, 217.5.
        controller->open(std::nullopt);
        ASSERT_TRUE(controller->isOpen());
        EXPECT_EQ(recorder.count("prepare"), 0);
        EXPECT_FALSE(rig.catalog->panelSnapshot().has_value());
        if (c.permissionButtonFirst) {
            EXPECT_EQ(controller->panel().firstResponder(), &controller->permissionButton());
        } else {
            // Nothing to search: the disabled field does not take the keyboard.
            EXPECT_FALSE(controller->searchField().enabled);
            EXPECT_EQ(controller->panel().fieldEditorControl(), nullptr);
        }
        // Placed under the pointer, on the main display A: 1440 × 875 gives 640 × 440.
        EXPECT_EQ(controller->panel().frame(), (Rect{{400, 217.5}, {640, 440}}));
        controller->close(Reason::dismissed);
    }
}

// The host may refuse at several points, and what must be undone depends on how far the opening
// got: nothing at the first question, a closing without a holder after preparing, a closing with a
// holder to hand back after pushHolder.
TEST_F(SwitcherPanel, TheHostRefusingBeforeOrAfterTheOpeningBegan) {
    struct Case {
        const char *name;
        bool first;
        std::vector<bool> later;
        bool holderPushed;
    };
    // The flag `first` answers the first canOpen and `later` the ones after it, in turn. With
    // {true, false} the question after prepare passes and the next one, asked after pushHolder, is
    // refused; that is why only this case expects a holder.
    for (const Case &c :
         {Case{"before", false, {}, false}, Case{"after preparing", true, {false}, false},
          Case{"after the catalogue opened", true, {true, false}, true}}) {
        SCOPED_TRACE(c.name);
        // gtest runs SetUp once per test, not once per pass of a loop. The recorder is replaced
        // and SetUp is called by hand, so that no holder, call or opening of one case counts in
        // the next.
        recorder = RecordingHost{};
        recorder.canOpen = c.first;
        recorder.laterCanOpen = c.later;
        SetUp();
        controller->open(std::nullopt);
        EXPECT_FALSE(controller->isOpen());
        EXPECT_FALSE(controller->opening().has_value());
        EXPECT_EQ(recorder.count("show"), 0);
        // The last refusal comes after the holder was pushed, the other two before it.
        EXPECT_EQ(recorder.count("pushHolder"), c.holderPushed ? 1 : 0);
        // Both lists are compared whole, so a holder handed back twice fails like one that was
        // kept. In the first two cases both are empty.
        EXPECT_EQ(recorder.popped, recorder.holders) << "every holder handed back";
        EXPECT_FALSE(rig.catalog->panelSnapshot().has_value());
        // A refusal before anything changed does not close, so nothing is handed back.
        EXPECT_EQ(recorder.count("hide"), c.first ? 1 : 0);
        // In the last case the frontmost application is already known, and still it gets no focus
        // back: the panel was never shown, so it took none away.
        EXPECT_TRUE(recorder.focusReturned.empty());
    }
}

// Host calls can run code that closes or reopens the panel before they return. After such a call
// the opening has to check that it is still the current one, and otherwise stop without touching
// what the newer opening has set up.
TEST_F(SwitcherPanel, AnOpeningSupersededInsideAHostCallReturnsQuietlyAndHandsBackItsHolder) {
    // Closed and opened again while the first opening asks for its holder.
    recorder.during["pushHolder"] = [this] {
        controller->close(Reason::dismissed);
        controller->open(std::nullopt);
    };
    // Traced: the first opening calls pushHolder, the hook closes it and runs a second opening to
    // its end, then pushHolder returns into the first. That one finds itself superseded, pops its
    // own holder and goes no further. Two holders in all also mean that the hook ran for the first
    // call only.
    controller->open(std::nullopt);
    ASSERT_TRUE(controller->isOpen());
    ASSERT_EQ(recorder.holders.size(), 2u);
    EXPECT_EQ(recorder.popped, std::vector<Uuid>{recorder.holders[0]})
        << "the first opening's holder is handed back, the second one's is kept";
    // Only the second opening reached show; the first would otherwise have shown the panel over it
    // again.
    EXPECT_EQ(recorder.count("show"), 1);
    // The observer belongs to the second opening, so reports about lost focus carry the identity
    // that is still valid.
    EXPECT_EQ(recorder.observedOpening, controller->opening());

    // Closed while it dismisses the transient panels: the opening ends there.
    controller->close(Reason::dismissed);
    recorder.calls.clear();
    // dismissTransient comes before pushHolder in the opening's order, so an opening ended here
    // has no holder yet and must not ask for one.
    recorder.during["dismissTransient"] = [this] { controller->close(Reason::dismissed); };
    controller->open(std::nullopt);
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(recorder.count("pushHolder"), 0);
    EXPECT_EQ(recorder.count("show"), 0);
}

// Focus is returned when three things hold together: the reason is dismissed or toggled, no switch
// was submitted, and the host allows it. The cases break these one at a time. After a submitted
// switch, for example, the focus belongs to the window switched to and must not be pulled back.
TEST_F(SwitcherPanel, FocusGoesBackOnlyForTheUsersClosingsAndOnlyWhenNothingWasSubmitted) {
    struct Case {
        Reason reason;
        bool submitted;
        bool mayReturn;
        bool returned;
    };
    for (const Case &c :
         {Case{Reason::dismissed, false, true, true}, Case{Reason::toggled, false, true, true},
          Case{Reason::dismissed, true, true, false}, Case{Reason::toggled, false, false, false},
          Case{Reason::focusLeft, false, true, false},
          Case{Reason::appActivated, false, true, false},
          Case{Reason::becameUnavailable, false, true, false},
          Case{Reason::switched, false, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        SCOPED_TRACE(c.submitted ? "submitted" : "nothing submitted");
        // The controller and the recorder live through all the cases. Both lists are emptied
        // because one is compared whole and the other is read at its end.
        recorder.calls.clear();
        recorder.focusReturned.clear();
        recorder.mayReturnFocus = c.mayReturn;
        controller->open(std::nullopt);
        ASSERT_TRUE(controller->isOpen());
        std::shared_ptr<WindowSwitchExecutor> executor;
        // The first argument says whether the switch has already been submitted, the second names
        // the process it aims at.
        if (c.submitted) {
            executor = switchInFlight(true, apps[1].instance);
        }
        // Toggling is not asked for by its reason here: a second open while the panel is open
        // closes it as toggled, the way a user would cause it.
        if (c.reason == Reason::toggled) {
            controller->open(std::nullopt);
        } else {
            controller->close(c.reason);
        }
        EXPECT_FALSE(controller->isOpen());
        EXPECT_EQ(recorder.focusReturned, c.returned ? std::vector<ProcessInstanceID>{finder}
                                                     : std::vector<ProcessInstanceID>{});
        // Whatever the reason, and whether or not focus was returned, clearing the focus is the
        // last thing the host hears. A call after it would show up here.
        EXPECT_EQ(recorder.calls.back(), "clearFocus");
        if (executor) {
            // Closing both cancels the switch and lets go of the executor. An invalidation, by
            // contrast, cancels it but keeps it, since the panel is still there to report the end.
            EXPECT_FALSE(executor->state().isBusy()) << "closing cancels the switch";
            EXPECT_EQ(controller->executor(), nullptr);
        }
    }
    // The holders are not cleared between the cases, so this covers all the openings above: each
    // holder was handed back once, in the order they were pushed.
    EXPECT_EQ(recorder.popped, recorder.holders);
}

// Window titles are the user's content, so closing has to wipe them from the controls as well as
// from the model. The test fills everything that can hold text, closes, and looks at each place.
TEST_F(SwitcherPanel, ClosingLeavesNothingOfTheOpeningBehind) {
    controller->open(std::nullopt);
    answerWindows({"Report draft", "Budget"});
    ASSERT_EQ(controller->rows().size(), 2u);
    // A null here means that the table built no cell or one of another type, and the assertion
    // stops the test before the pointer is used.
    auto *cell = dynamic_cast<platform::TableCellView *>(controller->table().viewAtRow(0));
    ASSERT_NE(cell, nullptr);
    // The title is compared with the row's own and not with a literal, so the test does not depend
    // on which window comes first.
    EXPECT_EQ(cell->textField->text, controller->rows()[0].window.title);
    EXPECT_EQ(cell->detailField->text, "Atlas · Monitor unknown");
    // Shares ownership of the cell. The table drops it when the rows change, and without this
    // reference `cell` would dangle by the time its texts are checked after closing.
    const std::shared_ptr<platform::View> held = cell->shared_from_this();
    controller->table().selectRow(0);
    EXPECT_TRUE(controller->selectedToken().has_value());
    // The items and the status text are put in directly, so that finding them empty later proves
    // that closing cleared them and not that they were empty all along.
    controller->appFilter().addItem({.title = "Atlas"});
    controller->displayFilter().addItem({.title = "All displays"});
    controller->statusField().text = "status";
    // A later refill makes new cells; the one held from the first is wiped at closing all the
    // same.
    controller->searchField().setText(controller->rows()[1].window.title);
    // The delegate is the way by which typing reaches the controller. The title of the second row
    // matches that row alone, so the table is refilled with one row and the cell held above is no
    // longer the current one.
    controller->searchField().delegate.textDidChange();
    ASSERT_EQ(controller->rows().size(), 1u);

    EXPECT_FALSE(controller->searchField().allowsUndo) << "typing leaves no undo history";
    // Typing records no undo steps, so one is planted here. Without it, canUndo would be false
    // whether closing clears the history or not.
    controller->searchField().undoManager().registerUndo([] {});
    // From here on each place that held something of the opening is checked: undo history, rows,
    // query, selection, snapshot, controls, and the cell held from outside.
    controller->close(Reason::dismissed);
    EXPECT_FALSE(controller->searchField().undoManager().canUndo());
    EXPECT_TRUE(controller->rows().empty());
    EXPECT_TRUE(controller->query().empty());
    EXPECT_FALSE(controller->selectedToken().has_value());
    EXPECT_FALSE(controller->snapshotIdentity().has_value());
    EXPECT_EQ(controller->table().numberOfRows(), 0u);
    EXPECT_TRUE(controller->searchField().text().empty());
    EXPECT_TRUE(controller->appFilter().items().empty());
    EXPECT_TRUE(controller->displayFilter().items().empty());
    EXPECT_TRUE(controller->statusField().text.empty());
    EXPECT_TRUE(controller->guidanceScroll().hidden);
    EXPECT_TRUE(cell->textField->text.empty()) << "a cell still held elsewhere is wiped too";
    EXPECT_TRUE(cell->detailField->text.empty());
    EXPECT_TRUE(cell->accessibilityLabel.empty());
    // A control left as first responder would still own the keyboard in a panel that is hidden and
    // used again for the next opening.
    EXPECT_EQ(controller->panel().firstResponder(), nullptr);
    EXPECT_FALSE(rig.catalog->panelSnapshot().has_value()) << "the catalogue's panel closed";
    // Observing and showing each ended exactly once. A closing that ran its steps twice would be
    // seen in these counts.
    EXPECT_EQ(recorder.count("endObserving"), 1);
    EXPECT_EQ(recorder.count("hide"), 1);
    EXPECT_EQ(recorder.popped, recorder.holders);

    // A second closing, or one asked for inside the closing, does nothing.
    recorder.calls.clear();
    // The panel is already closed, so not one host call may follow; another clearFocus could
    // disturb whoever has the focus by now.
    controller->close(Reason::dismissed);
    EXPECT_TRUE(recorder.calls.empty());
}

// The close button arrives through performClose. The controller answers false so that the platform
// does not close the window itself, and does its own closing as dismissed, which is why the focus
// goes back to the frontmost application.
TEST_F(SwitcherPanel, ThePanelsCloseButtonIsTheUserClosingAndKeepsTheWindow) {
    controller->open(std::nullopt);
    EXPECT_FALSE(controller->panel().performClose()) << "the window object stays";
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(recorder.focusReturned, std::vector<ProcessInstanceID>{finder});
}

// What an invalidation does depends on what the panel relies on. A desktop or display change
// cancels a switch only under a spatial filter, the end of a process only if it is the target, and
// a display change also places the panel again. Safety and replaced settings close it.
TEST_F(SwitcherPanel, InvalidationsCancelPlaceAgainOrClose) {
    struct Case {
        const char *name;
        CatalogInvalidation invalidation;
        bool spatialFilter;
        bool cancels;
        bool placedAgain;
        bool closes;
    };
    // The switch aims at the second application, so the end of the first one can serve as the case
    // that must change nothing.
    const ProcessInstanceID target = apps[1].instance;
    for (const Case &c :
         {Case{"desktop change without a filter", CatalogInvalidation::space(), false, false, false,
               false},
          Case{"desktop change with a filter", CatalogInvalidation::space(), true, true, false,
               false},
          Case{"display change without a filter", CatalogInvalidation::displays(), false, false,
               true, false},
          Case{"display change with a filter", CatalogInvalidation::displays(), true, true, true,
               false},
          Case{"the target ended", CatalogInvalidation::processEnded(target), false, true, false,
               false},
          Case{"another process ended", CatalogInvalidation::processEnded(apps[0].instance), false,
               false, false, false},
          Case{"safety", CatalogInvalidation::safety(), false, false, false, true},
          Case{"settings replaced", CatalogInvalidation::documentReplaced(), false, false, false,
               true}}) {
        SCOPED_TRACE(c.name);
        // The case before has left display C behind. A has to be back before opening, or the panel
        // would start at the frame that only a new placement should give.
        recorder.displays = {display("A", {{0, 0}, {1440, 875}}, true)};
        controller->open(std::nullopt);
        // The filter is set in the catalogue before the switch starts, since choosing makes a new
        // round.
        if (c.spatialFilter) {
            rig.catalog->choose(CatalogAppSelection::page(0), {.onCurrentDesktops = true});
        }
        // Not yet submitted, but busy. That makes cancelling visible as a change of state.
        const auto executor = switchInFlight(false, target);
        // The display it stood on is gone: a new one is the only one left.
        recorder.displays = {display("C", {{0, 0}, {1000, 400}}, true)};
        controller->invalidate(c.invalidation);

        // A case that closes also ends its switch, so the executor stays busy only if the case
        // neither cancels nor closes.
        EXPECT_EQ(controller->isOpen(), !c.closes);
        EXPECT_EQ(executor->state().isBusy(), !c.cancels && !c.closes);
        if (!c.closes) {
            EXPECT_EQ(controller->executor(), executor) << "kept, to report its end";
        }
        // C's 1000 × 400 gives 640 × 360; still on A it stays 640 × 440.
        EXPECT_EQ(controller->panel().frame(),
                  (c.placedAgain ? Rect{{180, 20}, {640, 360}} : Rect{{400, 217.5}, {640, 440}}));
        // Being closed by an invalidation is not the user's doing, so no focus goes back, even
        // though nothing was submitted.
        EXPECT_TRUE(recorder.focusReturned.empty());
        // focusLeft is a reason that returns no focus. The list of returned focus is not cleared
        // between the cases, so dismissed would leave an entry in it for the next one. Where the
        // invalidation already closed the panel, this does nothing.
        controller->close(Reason::focusLeft);
    }
    // Nothing happens while closed.
    recorder.calls.clear();
    controller->invalidate(CatalogInvalidation::safety());
    EXPECT_TRUE(recorder.calls.empty());
}

// A switch that succeeds takes the focus away from the panel, and that must not close it before
// the switch has ended. The exception is narrow: the switch was submitted and the application now
// active is its target. All else closes the panel, without returning focus.
TEST_F(SwitcherPanel, ActivationsAndLossOfKeyStatusCloseUnlessTheSwitchsTargetTookFocus) {
    const ProcessInstanceID target = apps[1].instance;
    const ProcessInstanceID other = apps[0].instance;
    struct Case {
        const char *name;
        bool hasSwitch;
        bool submitted;
        std::optional<ProcessInstanceID> active;
        bool staysOpen;
    };
    // Only the first case meets both conditions. The others each break one: nothing submitted,
    // another process, no process, no switch at all.
    for (const Case &c : {Case{"the target took focus", true, true, target, true},
                          Case{"not yet submitted", true, false, target, false},
                          Case{"another application", true, true, other, false},
                          Case{"no active application", true, true, std::nullopt, false},
                          Case{"no switch", false, false, target, false}}) {
        SCOPED_TRACE(c.name);
        recorder.calls.clear();
        controller->open(std::nullopt);
        if (c.hasSwitch) {
            switchInFlight(c.submitted, target);
        }
        // Copied before any report, because closing clears the controller's own value.
        const Uuid opening = *controller->opening();
        // A report can arrive late, after the panel was closed and opened again. The identity
        // tells such a report from one about the current opening.
        controller->outsideFocusLost(Uuid::random(), c.active);
        EXPECT_TRUE(controller->isOpen()) << "another opening's report is ignored";
        controller->outsideFocusLost(opening, c.active);
        EXPECT_EQ(controller->isOpen(), c.staysOpen);
        EXPECT_EQ(recorder.count("returnFocus"), 0);
        // Closes the panel in the case where it stayed open, for a reason that returns no focus,
        // so the next case opens anew and does not toggle.
        controller->close(Reason::switched);
    }

    controller->open(std::nullopt);
    switchInFlight(true, target);
    // An activation without a known process is passed over here, whereas outsideFocusLost closes
    // when there is no active application. Then the target is let through, and the last one, a
    // different process, closes the panel.
    controller->workspaceActivated(std::nullopt);
    controller->workspaceActivated(target);
    EXPECT_TRUE(controller->isOpen()) << "the switch's own activation";
    controller->workspaceActivated(other);
    EXPECT_FALSE(controller->isOpen());
    EXPECT_TRUE(recorder.focusReturned.empty());
}

// The rows are the snapshot narrowed by the query. The selection is kept as a window's token and
// not as a row number, so it survives rows moving within a round, but not a new round.
TEST_F(SwitcherPanel, RowsFollowTheSnapshotAndTheSearchAndANewRoundDropsTheSelection) {
    controller->open(std::nullopt);
    answerWindows({"Report draft", "Budget 2026", "Draft notes"});
    EXPECT_EQ(titles(), (std::vector<std::string>{"Budget 2026", "Draft notes", "Report draft"}));

    // The search ignores case and finds the word anywhere in the title: "draft" matches "Draft
    // notes" and "Report draft", but not "Budget 2026".
    controller->searchField().setText("draft");
    controller->searchField().delegate.textDidChange();
    ASSERT_EQ(titles(), (std::vector<std::string>{"Draft notes", "Report draft"}));
    EXPECT_EQ(controller->table().numberOfRows(), 2u);

    // The row that stays when the search narrows further.
    const std::size_t notes = controller->rows()[0].window.title == "Draft notes" ? 0 : 1;
    // The index was read from the rows and not assumed, so the selection falls on "Draft notes" in
    // either order.
    controller->table().selectRow(notes);
    const std::optional<WindowActionToken> chosen = controller->selectedToken();
    ASSERT_EQ(chosen, controller->rows()[notes].window.token);
    // The same round again keeps the selection, also when the row moves.
    controller->searchField().setText("notes");
    controller->searchField().delegate.textDidChange();
    EXPECT_EQ(controller->selectedToken(), chosen);
    // Only "Draft notes" is left, so it is now row 0, wherever it was when selected. The table's
    // selection has followed the token.
    EXPECT_EQ(controller->table().selectedRow(), 0u);

    // While a switch is in flight, typing and selecting are refused.
    const auto executor = switchInFlight(false, apps[0].instance);
    // Selection and query must not change under a switch that was started from them. The query
    // stays, and the field, which already shows the new text, is set back to it, so that the two
    // do not drift apart.
    controller->searchField().setText("budget");
    controller->searchField().delegate.textDidChange();
    EXPECT_EQ(controller->query(), "notes");
    EXPECT_EQ(controller->searchField().text(), "notes");
    // The same on the table's side: the table has already dropped its selection, and the
    // controller puts row 0 back.
    controller->table().selectRow(std::nullopt);
    EXPECT_EQ(controller->selectedToken(), chosen);
    EXPECT_EQ(controller->table().selectedRow(), 0u);
    // Ends the switch, so that the selection below is dropped by the new round and the refusals
    // above play no part.
    executor->cancel();

    // A new round: the selection belongs to the old one.
    rig.catalog->choose(CatalogAppSelection::page(0), {});
    // Rounds are kept at least roundSpacing apart. The clock is moved just past that, so that the
    // new round can start and ask for windows.
    rig.clock.advance(WindowCatalog::roundSpacing + 0.1);
    // The title is the same as that of the window chosen before. The selection still goes, because
    // a token belongs to its round and a title is not an identity.
    answerWindows({"Draft notes"});
    EXPECT_FALSE(controller->selectedToken().has_value());
    EXPECT_EQ(controller->table().selectedRow(), std::nullopt);
}

// The empty text, the status line and the guidance share the panel's explanations. This test goes
// through the states of one opening, then through openings without the list, and checks each time
// which of the three is shown and which are silent.
TEST_F(SwitcherPanel, StatusAndEmptyTextFollowTheRoundTheSearchAndThePermission) {
    const auto contains = [](const std::string &text, const std::string &part) {
        return text.find(part) != std::string::npos;
    };
    controller->open(std::nullopt);
    EXPECT_EQ(controller->emptyState(), WindowPanelEmptyState::reading);
    EXPECT_EQ(controller->emptyField().text, "Reading windows…");
    EXPECT_FALSE(controller->emptyField().hidden);
    // Compared whole while reading, with the count at 0. Once the round has been answered only the
    // part with the count is looked for.
    EXPECT_EQ(controller->statusField().text, "Snapshot · Reading windows… · 0 windows");
    EXPECT_TRUE(controller->guidanceScroll().hidden);

    answerWindows({"Report draft", "Budget 2026", "Draft notes"});
    EXPECT_EQ(controller->emptyState(), WindowPanelEmptyState::hasRows);
    EXPECT_TRUE(controller->emptyField().hidden);
    EXPECT_TRUE(contains(controller->statusField().text, " · 3 windows"));

    // The status line counts the snapshot's windows, not the search's.
    controller->searchField().setText("nothing like it");
    controller->searchField().delegate.textDidChange();
    // Having no rows is not one state: nothing found by the search is told apart from still
    // reading and from having no list, and each has its own text.
    EXPECT_EQ(controller->emptyState(), WindowPanelEmptyState::noMatches);
    EXPECT_EQ(controller->emptyField().text, "No matching windows.");
    EXPECT_FALSE(controller->emptyField().hidden);
    EXPECT_TRUE(contains(controller->statusField().text, " · 3 windows"));

    // A saved display that is gone is explained.
    rig.catalog->choose(CatalogAppSelection::page(0), {.displayUUID = "gone"});
    // The filter was changed in the catalogue behind the controller's back, so it has to be told
    // to read it again.
    controller->reload();
    EXPECT_TRUE(contains(controller->statusField().text,
                         " · The filter display is unavailable. The saved choice is retained."));
    // Takes the filter off again, which keeps the notice about the display out of the exact texts
    // compared below.
    rig.catalog->choose(CatalogAppSelection::page(0), {});
    controller->close(Reason::dismissed);
    EXPECT_TRUE(controller->statusField().text.empty());

    recorder.availability = Availability::unavailable(Unavailability::systemRefused);
    controller->open(std::nullopt);
    EXPECT_EQ(controller->emptyField().text, "The window list is unavailable.");
    EXPECT_EQ(controller->statusField().text, "Snapshot");
    EXPECT_TRUE(controller->guidanceScroll().hidden);
    controller->close(Reason::dismissed);

    // Without the permission the guidance replaces the empty text and the status.
    recorder.availability = Availability::needsPermission(Permission::accessibility);
    controller->open(std::nullopt);
    // The state is the same as for an unavailable list. Only the permission decides that the
    // guidance is shown in place of the empty text.
    EXPECT_EQ(controller->emptyState(), WindowPanelEmptyState::listUnavailable);
    EXPECT_FALSE(controller->guidanceScroll().hidden);
    // The first check ties the control to its source. The second looks for a real sentence, so
    // that an empty text on both sides would not pass.
    EXPECT_EQ(controller->guidanceText().text(), WindowPanelStatus::guidance());
    EXPECT_TRUE(contains(controller->guidanceText().text(), "1. Click “Open System Settings”."));
    EXPECT_TRUE(controller->emptyField().hidden);
    EXPECT_TRUE(controller->statusField().text.empty());
    controller->close(Reason::dismissed);
    EXPECT_TRUE(controller->guidanceScroll().hidden);
    EXPECT_TRUE(controller->guidanceText().text().empty());
}

// Fixed texts, labels for assistive technology, the key loop, and the two things decided when a
// controller is built: the name of the permission and the material behind the content.
TEST_F(SwitcherPanel, TheControlsCarryTheirTextsAndGoRoundInKeyOrder) {
    EXPECT_EQ(controller->panel().title(), "Window switcher");
    EXPECT_EQ(controller->searchField().placeholder, "Search windows");
    EXPECT_EQ(controller->searchField().accessibilityLabel, "Search windows");
    // Zero keeps the field from offering earlier searches, which may contain window titles.
    EXPECT_EQ(controller->searchField().maximumRecents, 0);
    EXPECT_EQ(controller->table().accessibilityLabel, "Windows in this snapshot");
    EXPECT_EQ(controller->table().rowHeight, 40);
    EXPECT_FALSE(controller->table().hasHeader);
    EXPECT_EQ(controller->table().columnIdentifier, "window");
    // Return presses this button from anywhere in the panel that does not use the key itself.
    EXPECT_EQ(controller->switchButton().keyEquivalent, platform::PushButton::returnKeyEquivalent);
    EXPECT_EQ(controller->permissionButton().accessibilityLabel,
              "Open System Settings for Accessibility");
    EXPECT_EQ(controller->appFilter().accessibilityLabel, "Choose apps");
    EXPECT_EQ(controller->displayFilter().accessibilityLabel, "Display filter");
    EXPECT_EQ(controller->desktopFilter().type, platform::PushButton::Type::checkBox);

    // Tab order: from the search field round all twelve controls and back.
    std::vector<std::string> order;
    const platform::View *view = &controller->searchField();
    // The count bounds the walk, so a chain that never comes back to the search field cannot run
    // forever. A broken chain ends at null and gives a list that is too short.
    for (int step = 0; step < 12 && view != nullptr; ++step) {
        // Buttons are named by their title. The pop-ups, the table and the search field have none
        // to go by, so they are recognised by address.
        if (const auto *button = dynamic_cast<const platform::PushButton *>(view)) {
            order.push_back(button->title);
        } else if (view == &controller->appFilter()) {
            order.emplace_back("apps");
        } else if (view == &controller->displayFilter()) {
            order.emplace_back("displays");
        } else if (view == &controller->table()) {
            order.emplace_back("table");
        } else if (view == &controller->searchField()) {
            order.emplace_back("search");
        }
        // The link is weak and the owner made by lock() is gone at the end of the statement. The
        // raw pointer stays valid because the controller keeps its controls alive.
        view = view->nextKeyView.lock().get();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"search", "apps", "displays", "On current desktops",
                                               "Refresh snapshot", "Previous apps", "More apps",
                                               "table", "Snapshot details", "Open System Settings",
                                               "Close", "Switch window"}));
    EXPECT_EQ(view, &controller->searchField()) << "the last leads back to the first";

    // A cast to a reference throws if the content is not an EffectView, so there is no null to
    // check.
    const auto &content = dynamic_cast<const platform::EffectView &>(controller->contentView());
    EXPECT_EQ(content.material, platform::EffectView::Material::popover);

    // From version 27 the permission has its new name, in the label too; without transparency
    // the content is the plain window background.
    platform::Platform::current().systemMajorVersion = 27;
    static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility)
        .setDisplayOption(platform::sim::DisplayOption::reduceTransparency, true);
    // A second controller, because the label and the material are set up during construction; the
    // fixture's was built under the earlier settings. It is never opened, so a clock stuck at zero
    // and a timer that never fires are enough for it.
    WindowSwitcherPanelController later(
        *rig.catalog, recorder.host(), held.backend(), [] { return 0.0; },
        [](double, std::function<void()>) { return Uuid::random(); }, [](const Uuid &) {});
    EXPECT_EQ(later.permissionButton().accessibilityLabel,
              "Open System Settings for Device Control and Data Access");
    EXPECT_EQ(dynamic_cast<const platform::EffectView &>(later.contentView()).material,
              platform::EffectView::Material::windowBackground);
    // The version was set on the current Platform and not on this controller, so it would outlast
    // the test if it were not put back.
    platform::Platform::current().systemMajorVersion = 26;
}

// The layout is checked as distances between neighbours and not as absolute frames, for two
// heights of the same width. Y grows upwards: the top edge of a control is its maxY, and the
// header starts at height − 16.
TEST_F(SwitcherPanel, TheControlsFramesFollowThePanelsSize) {
    struct Case {
        const char *display;
        Size size;
    };
    std::vector<double> tableHeights;
    for (const Case &c : {Case{"A", {640, 440}}, Case{"B", {640, 360}}}) {
        SCOPED_TRACE(c.display);
        const Uuid dock = Uuid::random();
        // Naming a dock on the wanted display is how the test picks the panel's size, since the
        // size follows from the display.
        recorder.dockDisplays[dock] = c.display;
        controller->open(dock);
        // Everything below is worked out from this size, so a wrong one stops the test here.
        ASSERT_EQ(controller->panel().frame().size, c.size);
        EXPECT_EQ(controller->contentView().frame(), (Rect{{0, 0}, c.size}));
        const auto frame = [](const platform::View &view) { return view.frame(); };
        const Rect search = frame(controller->searchField());
        const Rect refresh = frame(controller->refreshButton());
        const Rect apps = frame(controller->appFilter());
        const Rect displays = frame(controller->displayFilter());
        const Rect desktops = frame(controller->desktopFilter());
        const Rect previous = frame(controller->previousButton());
        const Rect more = frame(controller->moreButton());
        const Rect scroll = frame(controller->tableScroll());
        const Rect status = frame(controller->statusField());
        const Rect details = frame(controller->detailButton());
        const Rect permission = frame(controller->permissionButton());
        const Rect closeButton = frame(controller->closeButton());
        const Rect switchButton = frame(controller->switchButton());
        const double width = c.size.width, height = c.size.height;

        // The header: 16 from the top and the sides, rows 8 apart.
        EXPECT_EQ(std::max(search.maxY(), refresh.maxY()), height - 16);
        EXPECT_EQ(search.minX(), 16);
        EXPECT_EQ(refresh.maxX(), width - 16);
        EXPECT_EQ(refresh.minX() - search.maxX(), 8);
        // The search field and the button may differ in height. They share a centre line, and the
        // gap to the next row is measured from the lower edge of whichever reaches further down.
        EXPECT_EQ(search.midY(), refresh.midY());
        EXPECT_EQ(std::min(search.minY(), refresh.minY()) - apps.maxY(), 8);
        EXPECT_EQ(apps.minX(), 16);
        EXPECT_EQ(displays.maxX(), width - 16);
        // The two pop-ups share the row evenly: 640 less two margins of 16 and a gap of 8 leaves
        // 600, so 300 each.
        EXPECT_EQ(apps.width(), displays.width());
        EXPECT_EQ(displays.minX() - apps.maxX(), 8);
        EXPECT_EQ(apps.minY() - std::max({desktops.maxY(), previous.maxY(), more.maxY()}), 8);
        EXPECT_EQ(desktops.minX(), 16);
        EXPECT_EQ(more.maxX(), width - 16);
        EXPECT_EQ(more.minX() - previous.maxX(), 8);
        // The buttons keep the size their title needs; only the search field, the pop-ups and the
        // table take up spare width.
        EXPECT_EQ(previous.size, controller->previousButton().fittingSize());

        // The table 12 below the header, the status 8 below it, the buttons 10 below that and
        // 16 above the bottom.
        const double headerBottom = std::min({desktops.minY(), previous.minY(), more.minY()});
        EXPECT_EQ(headerBottom - scroll.maxY(), 12);
        EXPECT_EQ(scroll.minX(), 16);
        // The full width between the margins, 640 − 32 = 608.
        EXPECT_EQ(scroll.width(), width - 32);
        EXPECT_EQ(scroll.minY() - status.maxY(), 8);
        EXPECT_EQ(status.minX(), 16);
        EXPECT_EQ(status.width(), width - 32);
        // The three buttons may differ in height, so the row's top is the highest of them and its
        // bottom, checked below, the lowest.
        const double buttonsTop =
            std::max({details.maxY(), closeButton.maxY(), switchButton.maxY()});
        EXPECT_EQ(status.minY() - buttonsTop, 10);
        EXPECT_EQ(std::min({details.minY(), closeButton.minY(), switchButton.minY()}), 16);
        EXPECT_EQ(details.minX(), 16);
        EXPECT_EQ(permission.minX() - details.maxX(), 8);
        EXPECT_EQ(switchButton.maxX(), width - 16);
        EXPECT_EQ(switchButton.minX() - closeButton.maxX(), 8);

        // The guidance covers the table, the empty text is centred on it, 12 clear of each side.
        EXPECT_EQ(frame(controller->guidanceScroll()), scroll);
        const Rect empty = frame(controller->emptyField());
        EXPECT_EQ(empty.midX(), scroll.midX());
        EXPECT_EQ(empty.midY(), scroll.midY());
        // 12 on each side of a 608 wide table leaves at most 584. A shorter text may be narrower,
        // so this is a limit and not an exact width.
        EXPECT_LE(empty.width(), scroll.width() - 24);
        tableHeights.push_back(scroll.height());
        // Needed before the next case: an open while the panel is open would close it.
        controller->close(Reason::dismissed);
    }
    // Only the table's height gives way: 80 points less panel, 80 points less table.
    ASSERT_EQ(tableHeights.size(), 2U);
    // 440 − 360 = 80. All other heights and gaps are fixed, so the whole difference lands on the
    // table, which must still have some height left at the smaller size.
    EXPECT_EQ(tableHeights[0] - tableHeights[1], 80);
    EXPECT_GT(tableHeights[1], 0);
}

// The pop-ups mirror the catalogue's choice, and each has a list of ids beside its items, index by
// index. Item 0 has no id and stands for all. The test changes the choice step by step and checks
// that the items, the ids, the catalogue and the selection stay in step.
TEST_F(SwitcherPanel, FiltersFollowTheCatalogueAndKeepAGoneDisplayChosen) {
    controller->open(std::nullopt);
    // Hides the fixture's titles(), which is about rows, with one that reads a pop-up's items.
    const auto titles = [](const platform::PopUpButton &popUp) {
        std::vector<std::string> shown;
        for (const auto &item : popUp.items()) {
            shown.push_back(item.title);
        }
        return shown;
    };
    EXPECT_EQ(titles(controller->appFilter()),
              (std::vector<std::string>{"All apps, page 1", "Atlas", "Brook"}));
    // Same length and order as the items, with an empty id for the page item. A chosen index can
    // thus be turned into a process without looking at its title.
    EXPECT_EQ(controller->applicationIDs(), (std::vector<std::optional<ProcessInstanceID>>{
                                                std::nullopt, apps[0].instance, apps[1].instance}));
    EXPECT_EQ(controller->appFilter().indexOfSelectedItem(), 0U);
    EXPECT_EQ(titles(controller->displayFilter()),
              (std::vector<std::string>{"All displays", "A", "B"}));
    EXPECT_EQ(controller->displayIDs(),
              (std::vector<std::optional<std::string>>{std::nullopt, "A", "B"}));
    EXPECT_FALSE(controller->desktopFilter().isOn);

    // One application: chosen in the pop-up, its page item says page 1.
    answerWindows({"Report"});
    controller->table().selectRow(0);
    ASSERT_TRUE(controller->selectedToken().has_value());
    // Choosing applications starts a new round, and the selection made in the old one goes with
    // it.
    controller->chooseApps(CatalogAppSelection::single(apps[1].instance));
    EXPECT_FALSE(controller->selectedToken().has_value()) << "a new round";
    // One page item comes first, so the second application, apps[1], is at index 2.
    EXPECT_EQ(controller->appFilter().indexOfSelectedItem(), 2U);
    EXPECT_EQ(controller->appFilter().items()[0].title, "All apps, page 1");

    // A display and the desktops, under the same choice of applications.
    controller->setFilter({.displayUUID = "B", .onCurrentDesktops = true});
    EXPECT_EQ(rig.catalog->panelFilter(),
              (WindowSpatialFilter{.displayUUID = "B", .onCurrentDesktops = true}));
    // Setting the spatial filter leaves the choice of applications as it was; the two are set
    // apart from each other.
    EXPECT_EQ(*rig.catalog->panelSnapshot()->selection.singleProcess(), apps[1].instance);
    EXPECT_EQ(controller->displayFilter().indexOfSelectedItem(), 2U);
    EXPECT_TRUE(controller->desktopFilter().isOn);

    // B is disconnected: the choice stays, as an unavailable display, and is explained.
    recorder.displays.pop_back();
    // The host's list of displays has changed, but the controller learns of it only through this
    // call.
    controller->invalidate(CatalogInvalidation::displays());
    EXPECT_EQ(titles(controller->displayFilter()),
              (std::vector<std::string>{"All displays", "A", "Unavailable display"}));
    // Only the title has changed. The id behind the item is still "B", so the choice can be found
    // again and is not silently turned into all displays.
    EXPECT_EQ(controller->displayIDs().back(), "B");
    EXPECT_EQ(controller->displayFilter().indexOfSelectedItem(), 2U);
    EXPECT_EQ(rig.catalog->panelFilter().displayUUID, "B");
    EXPECT_NE(controller->statusField().text.find(
                  "The filter display is unavailable. The saved choice is retained."),
              std::string::npos);

    // A refresh is a new round of the same choice.
    const Uuid round = rig.catalog->panelSnapshot()->selectionID;
    controller->refresh();
    // The identity of the round is new while the applications and the filter are the same, which
    // is what tells a refresh from a change of choice.
    EXPECT_NE(rig.catalog->panelSnapshot()->selectionID, round);
    EXPECT_EQ(*rig.catalog->panelSnapshot()->selection.singleProcess(), apps[1].instance);
    EXPECT_EQ(rig.catalog->panelFilter().displayUUID, "B");
    // Both choices are taken back through the controller, and both pop-ups return to the item that
    // stands for all.
    controller->chooseApps(CatalogAppSelection::page(0));
    controller->setFilter({});
    EXPECT_EQ(controller->appFilter().indexOfSelectedItem(), 0U);
    EXPECT_EQ(controller->displayFilter().indexOfSelectedItem(), 0U);
    controller->close(Reason::dismissed);
}

// Values on both sides of the page limit: 64 fit on one page, 65 need a second, and 129, two full
// pages and one more, give a middle page with neighbours on both sides. With a single application
// chosen there are no pages to turn.
TEST_F(SwitcherPanel, PagesOfSixtyFourApplications) {
    struct Case {
        int processes;
        CatalogAppSelection selection;
        bool previous;
        bool more;
        const char *pageItem;
    };
    for (const Case &c : {Case{64, CatalogAppSelection::page(0), false, false, "All apps, page 1"},
                          Case{65, CatalogAppSelection::page(0), false, true, "All apps, page 1"},
                          Case{65, CatalogAppSelection::page(1), true, false, "All apps, page 2"},
                          Case{129, CatalogAppSelection::page(1), true, true, "All apps, page 2"},
                          Case{129, CatalogAppSelection::single(apps[0].instance), false, false,
                               "All apps, page 1"}}) {
        SCOPED_TRACE(c.processes);
        // The list starts with apps[0], so that the case choosing it alone finds it among the
        // processes. The loop starts at 1 for the same reason and gives c.processes entries in
        // all.
        std::vector<CatalogProcess> many{apps[0]};
        for (int index = 1; index < c.processes; ++index) {
            many.push_back(makeProcess("App " + std::to_string(index), 100 + index));
        }
        rig.catalog->setProcesses(many);
        controller->open(std::nullopt);
        controller->chooseApps(c.selection);
        EXPECT_EQ(controller->previousButton().enabled, c.previous);
        EXPECT_EQ(controller->moreButton().enabled, c.more);
        // The pop-up lists the applications of all pages, not just the current one, and the page
        // item in front: 65 applications give 66 items.
        EXPECT_EQ(controller->appFilter().items().size(),
                  static_cast<std::size_t>(c.processes) + 1);
        EXPECT_EQ(controller->appFilter().items()[0].title, c.pageItem);
        controller->close(Reason::dismissed);
    }
}

// One table of situations against what each control may do. `list` stands for all the controls
// that work on the window list, which go on and off together; the permission, switch and close
// buttons follow rules of their own.
TEST_F(SwitcherPanel, EveryControlIsEnabledOnlyWhenItMayBeUsed) {
    enum class Situation { idle, busy, needsPermission, unavailable, closed };
    struct Case {
        const char *name;
        Situation situation;
        bool list;
        bool permissionShown;
        bool permissionEnabled;
        bool switchEnabled;
        bool closeEnabled;
    };
    for (const Case &c :
         {Case{"idle with a selection", Situation::idle, true, false, false, true, true},
          Case{"a switch in flight", Situation::busy, false, false, false, false, true},
          Case{"Accessibility missing", Situation::needsPermission, false, true, true, false, true},
          Case{"window list unavailable", Situation::unavailable, false, false, false, false, true},
          Case{"closed", Situation::closed, false, false, false, false, false}}) {
        SCOPED_TRACE(c.name);
        // Each opening's round starts at once.
        rig.clock.advance(WindowCatalog::roundSpacing + 0.1);
        // Set before opening. Idle, busy and closed all open with the list available and part ways
        // only afterwards.
        recorder.availability =
            c.situation == Situation::needsPermission
                ? Availability::needsPermission(Permission::accessibility)
                : (c.situation == Situation::unavailable
                       ? Availability::unavailable(Unavailability::systemRefused)
                       : Availability::available());
        controller->open(std::nullopt);
        std::shared_ptr<WindowSwitchExecutor> executor;
        if (c.situation == Situation::idle || c.situation == Situation::busy) {
            answerWindows({"Report", "Budget"});
            controller->table().selectRow(1);
            ASSERT_TRUE(controller->selectedToken().has_value());
        }
        if (c.situation == Situation::busy) {
            // The switch is started after the selection was made, because selecting is refused
            // while one is in flight.
            executor = switchInFlight(false, apps[0].instance);
        }
        // The reload after closing shows that filling the controls again does not switch them back
        // on in a closed panel.
        if (c.situation == Situation::closed) {
            controller->close(Reason::dismissed);
            controller->reload();
        }
        // The list's type is spelled out because the addresses are of different control types and
        // have to become pointers to their common base.
        for (platform::Control *control : std::initializer_list<platform::Control *>{
                 &controller->detailButton(), &controller->searchField(), &controller->appFilter(),
                 &controller->displayFilter(), &controller->desktopFilter(),
                 &controller->refreshButton(), &controller->table()}) {
            EXPECT_EQ(control->enabled, c.list);
        }
        // The two applications fit on one page, so neither button has anywhere to go, even when
        // idle.
        EXPECT_FALSE(controller->moreButton().enabled) << "one page";
        EXPECT_FALSE(controller->previousButton().enabled);
        EXPECT_EQ(!controller->permissionButton().hidden, c.permissionShown);
        EXPECT_EQ(controller->permissionButton().enabled, c.permissionEnabled);
        EXPECT_EQ(controller->switchButton().enabled, c.switchEnabled);
        EXPECT_EQ(controller->closeButton().enabled, c.closeEnabled);

        if (c.situation == Situation::busy || c.situation == Situation::unavailable) {
            // Refused: nothing of the search, the choice or the round changes.
            const std::optional<PanelCatalogSnapshot> before = rig.catalog->panelSnapshot();
            // These calls bypass the controls. The controller itself has to refuse, and must not
            // count on a disabled control to keep them away.
            controller->setQuery("budget");
            controller->chooseApps(CatalogAppSelection::single(apps[1].instance));
            controller->setFilter({.onCurrentDesktops = true});
            controller->refresh();
            controller->select(std::nullopt);
            EXPECT_TRUE(controller->query().empty());
            // Without a window list there was no snapshot before and there must be none now. With
            // one, the unchanged selectionID shows that no new round was started.
            EXPECT_EQ(rig.catalog->panelSnapshot().has_value(), before.has_value());
            if (before) {
                EXPECT_EQ(rig.catalog->panelSnapshot()->selectionID, before->selectionID);
            }
            EXPECT_EQ(controller->executor(), executor);
        }
        if (c.situation == Situation::idle) {
            // The row's selection counts until it goes away.
            controller->select(WindowActionToken(Uuid::random()));
            // Selecting a token that no row has does not keep the old selection but leaves none,
            // and the switch button goes off with it.
            EXPECT_FALSE(controller->selectedToken().has_value()) << "a window no row shows";
            EXPECT_FALSE(controller->switchButton().enabled);
            controller->setQuery(std::string(600, 'x'));
            // The query is cut to the search's own limit. The expected text comes from the same
            // function, so the test does not repeat the number.
            EXPECT_EQ(controller->query(), WindowSwitcherSearch::limited(std::string(600, 'x')));
            // The field shows the cut text too, so what is seen is what is searched for.
            EXPECT_EQ(controller->searchField().text(), controller->query());
        }
        controller->close(Reason::dismissed);
        if (executor) {
            executor->cancel();
        }
    }
}

// The controller remembers the last text it announced and keeps quiet when a reload comes to the
// same one. Closing forgets it, so the next opening speaks even if its text is the same.
TEST_F(SwitcherPanel, EachTextIsAnnouncedOnceAndEveryOpeningAnnouncesAfresh) {
    // One application, so that its answer ends the round.
    rig.catalog->setProcesses({apps[0]});
    controller->open(std::nullopt);
    EXPECT_EQ(recorder.announced, std::vector<std::string>{"Reading windows…"});
    controller->reload();
    EXPECT_EQ(recorder.announced.size(), 1U) << "the same text again is not said";
    answerWindows({"Report", "Budget"});
    EXPECT_EQ(recorder.announced.back(), controller->statusField().text);
    EXPECT_EQ(controller->lastAnnouncement(), controller->statusField().text);
    // The count is taken after the round's answer. Selecting a row, starting a switch and
    // reloading may together add one announcement and no more.
    const std::size_t said = recorder.announced.size();
    controller->table().selectRow(0);
    const auto executor = switchInFlight(false, apps[0].instance);
    // The reload makes the controller look at its state again; the switch in flight now decides
    // the text.
    controller->reload();
    EXPECT_EQ(recorder.announced.size(), said + 1);
    EXPECT_EQ(recorder.announced.back(), "Checking the selected window…");
    executor->cancel();
    controller->close(Reason::dismissed);
    // A text left over from this opening would silence the next one if it began with the same
    // words.
    EXPECT_FALSE(controller->lastAnnouncement().has_value());

    recorder.availability = Availability::needsPermission(Permission::accessibility);
    // Emptied after closing, so the list holds only what the new opening says, and its reload must
    // add nothing to the one sentence.
    recorder.announced.clear();
    controller->open(std::nullopt);
    controller->reload();
    EXPECT_EQ(recorder.announced,
              std::vector<std::string>{
                  "Window switcher needs Accessibility. No windows have been read."});
    controller->close(Reason::dismissed);
    // Without a snapshot nothing is said.
    recorder.availability = Availability::unavailable(Unavailability::systemRefused);
    recorder.announced.clear();
    controller->open(std::nullopt);
    // An opening without a snapshot and without a permission to ask for shows its text in the
    // panel but announces nothing.
    EXPECT_TRUE(recorder.announced.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
