// The switcher panel over a recording host and a scripted catalogue: opening and its refusals,
// openings superseded inside host calls, placement, key focus, closing for every reason and what
// closing wipes, the catalogue's invalidations, activations, loss of key status, and the rows.
#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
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

TEST_F(SwitcherPanel, OpeningAsksTheHostInOrderAndTakesKeyFocusOnTheDocksDisplay) {
    const Uuid dock = Uuid::random();
    recorder.dockDisplays[dock] = "B";
    controller->open(dock);

    ASSERT_TRUE(controller->isOpen());
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"canOpen", "availability", "prepare", "canOpen",
                                        "frontmost", "dismissTransient", "pushHolder",
                                        "availability", "canOpen", "canOpen", "availability",
                                        "beginObserving", "show", "availability"}));
    EXPECT_EQ(controller->opening(), recorder.observedOpening);
    EXPECT_EQ(controller->initialFrontmost(), finder);
    EXPECT_EQ(controller->preferredDisplay(), "B");
    // 1000 × 400 at 90 % is 900 × 360, held to 640 wide, centred on B.
    EXPECT_EQ(controller->panel().frame(), (Rect{{1440 + 180, 20}, {640, 360}}));
    EXPECT_EQ(controller->panel().level(), WindowSwitcherPanelController::panelLevel);
    EXPECT_TRUE(controller->panel().hasCloseButton());
    EXPECT_TRUE(controller->panel().isResizable());
    EXPECT_FALSE(controller->panel().hidesOnDeactivate());
    EXPECT_EQ(controller->panel().fieldEditorControl(), &controller->searchField());
    EXPECT_TRUE(rig.catalog->panelSnapshot().has_value()) << "the catalogue's panel opened";
}

TEST_F(SwitcherPanel, WithoutTheWindowListThePanelOpensWithoutTheCataloguesPanel) {
    struct Case {
        const char *name;
        Availability availability;
        bool permissionButtonFirst;
    };
    for (const Case &c :
         {Case{"needs Accessibility", Availability::needsPermission(Permission::accessibility),
               true},
          Case{"unavailable", Availability::unavailable(Unavailability::systemRefused), false}}) {
        SCOPED_TRACE(c.name);
        recorder.availability = c.availability;
        recorder.calls.clear();
        controller->open(std::nullopt);
        ASSERT_TRUE(controller->isOpen());
        EXPECT_EQ(recorder.count("prepare"), 0);
        EXPECT_FALSE(rig.catalog->panelSnapshot().has_value());
        if (c.permissionButtonFirst) {
            EXPECT_EQ(controller->panel().firstResponder(), &controller->permissionButton());
        } else {
            EXPECT_EQ(controller->panel().fieldEditorControl(), &controller->searchField());
        }
        // Placed under the pointer, on the main display A: 1440 × 875 gives 640 × 440.
        EXPECT_EQ(controller->panel().frame(), (Rect{{400, 217.5}, {640, 440}}));
        controller->close(Reason::dismissed);
    }
}

TEST_F(SwitcherPanel, TheHostRefusingBeforeOrAfterTheOpeningBegan) {
    struct Case {
        const char *name;
        bool first;
        std::vector<bool> later;
        bool holderPushed;
    };
    for (const Case &c :
         {Case{"before", false, {}, false}, Case{"after preparing", true, {false}, false},
          Case{"after the catalogue opened", true, {true, false}, true}}) {
        SCOPED_TRACE(c.name);
        recorder = RecordingHost{};
        recorder.canOpen = c.first;
        recorder.laterCanOpen = c.later;
        SetUp();
        controller->open(std::nullopt);
        EXPECT_FALSE(controller->isOpen());
        EXPECT_FALSE(controller->opening().has_value());
        EXPECT_EQ(recorder.count("show"), 0);
        EXPECT_EQ(recorder.count("pushHolder"), c.holderPushed ? 1 : 0);
        EXPECT_EQ(recorder.popped, recorder.holders) << "every holder handed back";
        EXPECT_FALSE(rig.catalog->panelSnapshot().has_value());
        // A refusal before anything changed does not close, so nothing is handed back.
        EXPECT_EQ(recorder.count("hide"), c.first ? 1 : 0);
        EXPECT_TRUE(recorder.focusReturned.empty());
    }
}

TEST_F(SwitcherPanel, AnOpeningSupersededInsideAHostCallReturnsQuietlyAndHandsBackItsHolder) {
    // Closed and opened again while the first opening asks for its holder.
    recorder.during["pushHolder"] = [this] {
        controller->close(Reason::dismissed);
        controller->open(std::nullopt);
    };
    controller->open(std::nullopt);
    ASSERT_TRUE(controller->isOpen());
    ASSERT_EQ(recorder.holders.size(), 2u);
    EXPECT_EQ(recorder.popped, std::vector<Uuid>{recorder.holders[0]})
        << "the first opening's holder is handed back, the second one's is kept";
    EXPECT_EQ(recorder.count("show"), 1);
    EXPECT_EQ(recorder.observedOpening, controller->opening());

    // Closed while it dismisses the transient panels: the opening ends there.
    controller->close(Reason::dismissed);
    recorder.calls.clear();
    recorder.during["dismissTransient"] = [this] { controller->close(Reason::dismissed); };
    controller->open(std::nullopt);
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(recorder.count("pushHolder"), 0);
    EXPECT_EQ(recorder.count("show"), 0);
}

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
        recorder.calls.clear();
        recorder.focusReturned.clear();
        recorder.mayReturnFocus = c.mayReturn;
        controller->open(std::nullopt);
        ASSERT_TRUE(controller->isOpen());
        std::shared_ptr<WindowSwitchExecutor> executor;
        if (c.submitted) {
            executor = switchInFlight(true, apps[1].instance);
        }
        if (c.reason == Reason::toggled) {
            controller->open(std::nullopt);
        } else {
            controller->close(c.reason);
        }
        EXPECT_FALSE(controller->isOpen());
        EXPECT_EQ(recorder.focusReturned, c.returned ? std::vector<ProcessInstanceID>{finder}
                                                     : std::vector<ProcessInstanceID>{});
        EXPECT_EQ(recorder.calls.back(), "clearFocus");
        if (executor) {
            EXPECT_FALSE(executor->state().isBusy()) << "closing cancels the switch";
            EXPECT_EQ(controller->executor(), nullptr);
        }
    }
    EXPECT_EQ(recorder.popped, recorder.holders);
}

TEST_F(SwitcherPanel, ClosingLeavesNothingOfTheOpeningBehind) {
    controller->open(std::nullopt);
    answerWindows({"Report draft", "Budget"});
    ASSERT_EQ(controller->rows().size(), 2u);
    auto *cell = dynamic_cast<platform::TableCellView *>(controller->table().viewAtRow(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textField->text, controller->rows()[0].window.title);
    EXPECT_EQ(cell->detailField->text, "Atlas · Monitor unknown");
    const std::shared_ptr<platform::View> held = cell->shared_from_this();
    controller->table().selectRow(0);
    EXPECT_TRUE(controller->selectedToken().has_value());
    controller->appFilter().addItem({.title = "Atlas"});
    controller->displayFilter().addItem({.title = "All displays"});
    controller->statusField().text = "status";
    // A later refill makes new cells; the one held from the first is wiped at closing all the
    // same.
    controller->searchField().setText(controller->rows()[1].window.title);
    controller->searchField().delegate.textDidChange();
    ASSERT_EQ(controller->rows().size(), 1u);

    controller->close(Reason::dismissed);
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
    EXPECT_EQ(controller->panel().firstResponder(), nullptr);
    EXPECT_FALSE(rig.catalog->panelSnapshot().has_value()) << "the catalogue's panel closed";
    EXPECT_EQ(recorder.count("endObserving"), 1);
    EXPECT_EQ(recorder.count("hide"), 1);
    EXPECT_EQ(recorder.popped, recorder.holders);

    // A second closing, or one asked for inside the closing, does nothing.
    recorder.calls.clear();
    controller->close(Reason::dismissed);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(SwitcherPanel, ThePanelsCloseButtonIsTheUserClosingAndKeepsTheWindow) {
    controller->open(std::nullopt);
    EXPECT_FALSE(controller->panel().performClose()) << "the window object stays";
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(recorder.focusReturned, std::vector<ProcessInstanceID>{finder});
}

TEST_F(SwitcherPanel, InvalidationsCancelPlaceAgainOrClose) {
    struct Case {
        const char *name;
        CatalogInvalidation invalidation;
        bool spatialFilter;
        bool cancels;
        bool placedAgain;
        bool closes;
    };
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
        recorder.displays = {display("A", {{0, 0}, {1440, 875}}, true)};
        controller->open(std::nullopt);
        if (c.spatialFilter) {
            rig.catalog->choose(CatalogAppSelection::page(0), {.onCurrentDesktops = true});
        }
        const auto executor = switchInFlight(false, target);
        // The display it stood on is gone: a new one is the only one left.
        recorder.displays = {display("C", {{0, 0}, {1000, 400}}, true)};
        controller->invalidate(c.invalidation);

        EXPECT_EQ(controller->isOpen(), !c.closes);
        EXPECT_EQ(executor->state().isBusy(), !c.cancels && !c.closes);
        if (!c.closes) {
            EXPECT_EQ(controller->executor(), executor) << "kept, to report its end";
        }
        // C's 1000 × 400 gives 640 × 360; still on A it stays 640 × 440.
        EXPECT_EQ(controller->panel().frame(),
                  (c.placedAgain ? Rect{{180, 20}, {640, 360}} : Rect{{400, 217.5}, {640, 440}}));
        EXPECT_TRUE(recorder.focusReturned.empty());
        controller->close(Reason::focusLeft);
    }
    // Nothing happens while closed.
    recorder.calls.clear();
    controller->invalidate(CatalogInvalidation::safety());
    EXPECT_TRUE(recorder.calls.empty());
}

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
        const Uuid opening = *controller->opening();
        controller->outsideFocusLost(Uuid::random(), c.active);
        EXPECT_TRUE(controller->isOpen()) << "another opening's report is ignored";
        controller->outsideFocusLost(opening, c.active);
        EXPECT_EQ(controller->isOpen(), c.staysOpen);
        EXPECT_EQ(recorder.count("returnFocus"), 0);
        controller->close(Reason::switched);
    }

    controller->open(std::nullopt);
    switchInFlight(true, target);
    controller->workspaceActivated(std::nullopt);
    controller->workspaceActivated(target);
    EXPECT_TRUE(controller->isOpen()) << "the switch's own activation";
    controller->workspaceActivated(other);
    EXPECT_FALSE(controller->isOpen());
    EXPECT_TRUE(recorder.focusReturned.empty());
}

TEST_F(SwitcherPanel, RowsFollowTheSnapshotAndTheSearchAndANewRoundDropsTheSelection) {
    controller->open(std::nullopt);
    answerWindows({"Report draft", "Budget 2026", "Draft notes"});
    EXPECT_EQ(titles(), (std::vector<std::string>{"Budget 2026", "Draft notes", "Report draft"}));

    controller->searchField().setText("draft");
    controller->searchField().delegate.textDidChange();
    ASSERT_EQ(titles(), (std::vector<std::string>{"Draft notes", "Report draft"}));
    EXPECT_EQ(controller->table().numberOfRows(), 2u);

    // The row that stays when the search narrows further.
    const std::size_t notes = controller->rows()[0].window.title == "Draft notes" ? 0 : 1;
    controller->table().selectRow(notes);
    const std::optional<WindowActionToken> chosen = controller->selectedToken();
    ASSERT_EQ(chosen, controller->rows()[notes].window.token);
    // The same round again keeps the selection, also when the row moves.
    controller->searchField().setText("notes");
    controller->searchField().delegate.textDidChange();
    EXPECT_EQ(controller->selectedToken(), chosen);
    EXPECT_EQ(controller->table().selectedRow(), 0u);

    // While a switch is in flight, typing and selecting are refused.
    const auto executor = switchInFlight(false, apps[0].instance);
    controller->searchField().setText("budget");
    controller->searchField().delegate.textDidChange();
    EXPECT_EQ(controller->query(), "notes");
    EXPECT_EQ(controller->searchField().text(), "notes");
    controller->table().selectRow(std::nullopt);
    EXPECT_EQ(controller->selectedToken(), chosen);
    EXPECT_EQ(controller->table().selectedRow(), 0u);
    executor->cancel();

    // A new round: the selection belongs to the old one.
    rig.catalog->choose(CatalogAppSelection::page(0), {});
    rig.clock.advance(WindowCatalog::roundSpacing + 0.1);
    answerWindows({"Draft notes"});
    EXPECT_FALSE(controller->selectedToken().has_value());
    EXPECT_EQ(controller->table().selectedRow(), std::nullopt);
}

TEST_F(SwitcherPanel, StatusAndEmptyTextFollowTheRoundTheSearchAndThePermission) {
    const auto contains = [](const std::string &text, const std::string &part) {
        return text.find(part) != std::string::npos;
    };
    controller->open(std::nullopt);
    EXPECT_EQ(controller->emptyState(), WindowPanelEmptyState::reading);
    EXPECT_EQ(controller->emptyField().text, "Reading windows…");
    EXPECT_FALSE(controller->emptyField().hidden);
    EXPECT_EQ(controller->statusField().text, "Snapshot · Reading windows… · 0 windows");
    EXPECT_TRUE(controller->guidanceScroll().hidden);

    answerWindows({"Report draft", "Budget 2026", "Draft notes"});
    EXPECT_EQ(controller->emptyState(), WindowPanelEmptyState::hasRows);
    EXPECT_TRUE(controller->emptyField().hidden);
    EXPECT_TRUE(contains(controller->statusField().text, " · 3 windows"));

    // The status line counts the snapshot's windows, not the search's.
    controller->searchField().setText("nothing like it");
    controller->searchField().delegate.textDidChange();
    EXPECT_EQ(controller->emptyState(), WindowPanelEmptyState::noMatches);
    EXPECT_EQ(controller->emptyField().text, "No matching windows.");
    EXPECT_FALSE(controller->emptyField().hidden);
    EXPECT_TRUE(contains(controller->statusField().text, " · 3 windows"));

    // A saved display that is gone is explained.
    rig.catalog->choose(CatalogAppSelection::page(0), {.displayUUID = "gone"});
    controller->reload();
    EXPECT_TRUE(contains(controller->statusField().text,
                         " · The filter display is unavailable. The saved choice is retained."));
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
    EXPECT_EQ(controller->emptyState(), WindowPanelEmptyState::listUnavailable);
    EXPECT_FALSE(controller->guidanceScroll().hidden);
    EXPECT_EQ(controller->guidanceText().text, WindowPanelStatus::guidance());
    EXPECT_TRUE(contains(controller->guidanceText().text, "1. Click “Open System Settings”."));
    EXPECT_TRUE(controller->emptyField().hidden);
    EXPECT_TRUE(controller->statusField().text.empty());
    controller->close(Reason::dismissed);
    EXPECT_TRUE(controller->guidanceScroll().hidden);
    EXPECT_TRUE(controller->guidanceText().text.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
