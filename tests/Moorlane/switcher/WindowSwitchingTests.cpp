// Switching to the selected row's window through the panel, with the backend's answers held by
// the test: a confirmed switch closes without giving focus back, a rejection and a refusal keep
// the panel with their sentence before the status line, an unknown outcome blocks the row until
// a new round, a gone window's row goes, the requested application ending cancels, and nothing
// starts while a switch is in flight.
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "platform/input/KeyCodes.h"
#include "platform/windows/Controls.h"
#include "platform/windows/TableView.h"
#include "tests/Moorlane/switcher/SwitcherPanelRig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace switchertest;
using platform::KeyCode;
using Failure = WindowValidationFailure;

struct Switching : SwitcherPanel {
    // Opens with three rows and selects the second.
    void openAndSelect() {
        controller->open(std::nullopt);
        answerWindows({"One", "Two", "Three"});
        ASSERT_EQ(controller->rows().size(), 3u);
        controller->table().selectRow(1);
        token = *controller->selectedToken();
    }
    // Return: a switch of the selected row starts validating.
    void startSwitch() {
        const std::size_t before = held.validations.size();
        controller->navigate(KeyCode::returnKey);
        ASSERT_EQ(held.validations.size(), before + 1);
        ASSERT_TRUE(controller->isSwitchInFlight());
    }
    // Validated, and every step accepted.
    void executeAllSteps() {
        held.validations.back()(ValidatedWindow{});
        std::size_t answered = 0;
        while (answered < held.steps.size()) {
            held.steps[answered++](WindowStepResult::accepted());
        }
        ASSERT_EQ(answered, 3u);
    }
    std::string status() const { return controller->statusField().text; }
    bool hasRow(const WindowActionToken &wanted) const {
        for (const PanelWindowRow &row : controller->rows()) {
            if (row.window.token == wanted) {
                return true;
            }
        }
        return false;
    }

    WindowActionToken token{Uuid::random()};
};

TEST_F(Switching, AConfirmedSwitchClosesThePanelWithoutGivingFocusBack) {
    openAndSelect();
    startSwitch();
    executeAllSteps();
    rig.clock.advance(0.3);
    ASSERT_FALSE(held.focusReads.empty());
    held.focusReads.back()(WindowFocusResult::sameWindowAndActive);
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(recorder.count("hide"), 1);
    EXPECT_TRUE(recorder.focusReturned.empty()) << "the switched window keeps the focus";
    EXPECT_EQ(held.ended, 1);
}

TEST_F(Switching, ARejectionOrARefusalKeepsThePanelAndPutsItsSentenceBeforeTheStatus) {
    openAndSelect();
    startSwitch();
    held.validations.back()(ValidatedWindow{});
    held.steps.back()(WindowStepResult::rejected(CatalogIssue::systemRefused));
    EXPECT_TRUE(controller->isOpen());
    EXPECT_EQ(status().rfind("macOS refused the window operation.\nSnapshot", 0), 0u) << status();
    EXPECT_EQ(controller->selectedToken(), token);

    // The next switch clears it; a busy source refuses and the row stays switchable.
    startSwitch();
    EXPECT_EQ(status().find("macOS refused"), std::string::npos);
    held.validations.back()(Failure::of(Failure::Kind::sourceBusy));
    EXPECT_EQ(status().rfind("The window source is busy. No switch was sent.\n", 0), 0u);
    EXPECT_TRUE(hasRow(token));
    startSwitch();
    held.validations.back()(Failure::notConfirmed(CatalogIssue::responseMissing));
    EXPECT_EQ(status().rfind("macOS did not confirm the window operation.\n", 0), 0u);
}

TEST_F(Switching, AnUnknownOutcomeBlocksTheRowUntilANewRound) {
    openAndSelect();
    startSwitch();
    executeAllSteps();
    // No read of the focus ever answers.
    rig.clock.advance(2);
    EXPECT_FALSE(controller->isSwitchInFlight());
    EXPECT_EQ(controller->blockedToken(), token);
    EXPECT_EQ(status().rfind("The outcome of the window switch is unknown\n", 0), 0u);
    // Selected again: Return and the button do nothing.
    const std::size_t before = held.validations.size();
    controller->navigate(KeyCode::returnKey);
    controller->switchButton().performClick();
    EXPECT_EQ(held.validations.size(), before);

    // A new round of the same choice: the row can be switched to again.
    rig.catalog->choose(CatalogAppSelection::page(0), rig.catalog->panelFilter());
    answerWindows({"One", "Two", "Three"});
    EXPECT_FALSE(controller->blockedToken().has_value());
    controller->table().selectRow(0);
    startSwitch();
}

TEST_F(Switching, AGoneWindowsRowIsRemovedAndTheSelectionCleared) {
    openAndSelect();
    startSwitch();
    held.validations.back()(Failure::of(Failure::Kind::windowGone));
    EXPECT_FALSE(hasRow(token));
    EXPECT_EQ(controller->rows().size(), 2u);
    EXPECT_FALSE(controller->selectedToken().has_value());
    EXPECT_EQ(status().rfind("The selected window is no longer available.\n", 0), 0u);
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(Switching, TheRequestedApplicationEndingCancelsTheSwitch) {
    openAndSelect();
    const ProcessInstanceID process = controller->rows()[1].window.process;
    startSwitch();
    held.validations.back()(ValidatedWindow{});
    ASSERT_TRUE(controller->isSwitchInFlight());
    controller->invalidate(CatalogInvalidation::processEnded(process));
    EXPECT_FALSE(controller->isSwitchInFlight());
    EXPECT_EQ(status().rfind("The window switch was cancelled.\n", 0), 0u);
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(Switching, NothingStartsWhileASwitchIsInFlightOrWithoutASelection) {
    controller->open(std::nullopt);
    answerWindows({"One", "Two"});
    controller->navigate(KeyCode::returnKey);
    EXPECT_TRUE(held.validations.empty()) << "no selection";
    controller->table().selectRow(0);
    startSwitch();
    // A double click on the other row while busy changes nothing.
    controller->table().selectRow(1);
    ASSERT_TRUE(controller->table().doubleAction);
    controller->table().doubleAction();
    controller->navigate(KeyCode::keypadEnter);
    EXPECT_EQ(held.validations.size(), 1u);
    EXPECT_EQ(controller->table().selectedRow(), 0u);

    // Closing cancels it; its late answer touches nothing of the next opening.
    const auto late = held.validations.back();
    controller->close(WindowPanelCloseReason::dismissed);
    controller->open(std::nullopt);
    late(ValidatedWindow{});
    EXPECT_TRUE(held.steps.empty());
    EXPECT_TRUE(controller->statusField().text.find("cancelled") == std::string::npos);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
